// Another model's hot journal put beside the open model's file, as a sync
// tool or a restore can: F4 and Ctrl+S must refuse, naming it, and leave the
// user's file and the journal byte for byte as they were, with the change
// still unsaved in the window.
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "views/tree/KZTreeCtrl.h"

#include "CrashVfs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include <string>

namespace {

const wxString kNewName = wxS("Lakeside Cottage");

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Lakeside.orvex");
}

wxString JournalPath() {
    return ModelPath() + wxS("-journal");
}

// The hot journal a killed writer left beside another model, laid out in
// pages of another size: played into this model, it breaks it.
std::string ForeignHotJournal() {
    const wxString other = testenv::TempDir() + wxS("/other/Other.orvex");
    if (!wxFileName::Mkdir(wxFileName(other).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) ||
        !apprun::CopySample(other))
        return std::string();
    testfiles::Sql(other, {"PRAGMA page_size=1024", "VACUUM"});
    if (!crashvfs::KillChildWriting(std::string(other.utf8_str()),
                                    "PRAGMA cache_size=5; BEGIN; DELETE FROM RulerValues; DELETE FROM Alternative; "
                                    "COMMIT;",
                                    3))
        return std::string();
    return testfiles::ReadBytes(other + wxS("-journal"));
}

TEST(FrameForeignJournal, ASaveRefusesToPlayAnotherModelsJournalIntoTheFileAndSaysWhy) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(ModelPath(), frame->GetModelFile().GetUserPath());
    const std::string journal = ForeignHotJournal();
    ASSERT_FALSE(journal.empty());

    const size_t before = model->GetAlternativeCount();
    ASSERT_TRUE(apprun::NewAlternativeWithKeys(kNewName));

    // The journal appears while the model is open, before the save.
    testfiles::WriteBytes(JournalPath(), journal);
    const std::string file = apprun::Bytes(ModelPath());

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "first Ctrl+S" : "second Ctrl+S");
        const size_t seen = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_OK);
        apprun::PressCtrl('s');
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > seen; }, "the save's answer"));
        const wxString said = apprun::Boxes().Messages().back();
        EXPECT_TRUE(said.StartsWith(wxS("The model was not saved: '") + JournalPath() +
                                    wxS("' lies beside the model "
                                        "file '") +
                                    ModelPath() + wxS("'")))
            << said;
        EXPECT_TRUE(said.Contains(wxS("would be damaged"))) << said;
        EXPECT_TRUE(said.Contains(wxS("has not been changed"))) << said;
        EXPECT_FALSE(said.Contains(wxS("SQLite"))) << said;
        EXPECT_TRUE(file == apprun::Bytes(ModelPath())) << "the model file was written";
        EXPECT_TRUE(journal == apprun::Bytes(JournalPath())) << "the journal was changed or played";
        EXPECT_TRUE(model->IsModified());
        EXPECT_NE(nullptr, model->FindAlternative(kNewName));
    }
    capture::SavePng(capture::ClientImage(frame), wxS("foreign_journal_refused"));

    // Moved away by the user, the journal is nobody's, and the save holds all.
    ASSERT_TRUE(wxRenameFile(JournalPath(), testenv::TempDir() + wxS("/moved-journal")));
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(frame); }, "the keyboard in the main window"));
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    ASSERT_TRUE(guitest::PumpUntil([&] { return !model->IsModified(); }, "the model saved"));
    EXPECT_EQ(std::to_string(before + 1), testfiles::Rows(ModelPath(), "SELECT COUNT(*) FROM Alternative"));
    EXPECT_EQ("1", testfiles::Rows(ModelPath(), "SELECT COUNT(*) FROM Alternative WHERE Name = 'Lakeside Cottage'"));
    EXPECT_EQ("ok", testfiles::Rows(ModelPath(), "PRAGMA integrity_check"));
    EXPECT_EQ("", testfiles::SideFilesBeside(ModelPath()));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    return StartOnSampleCopy(ModelPath());
}
