// The working copy of a model file, its choosers and its error box.
#include "model/ModelFile.h"

#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

mode_t ModeOf(const wxString& path) {
    struct stat st {};
    stat(path.fn_str(), &st);
    return st.st_mode & 07777;
}

wxArrayString WorkingCopies() {
    wxArrayString files;
    wxDir::GetAllFiles(wxFileName::GetTempDir(), &files, wxS("~OVX*"), wxDIR_FILES);
    return files;
}

// A chooser that records what it was asked and answers from the test.
struct ScriptedChooser {
    ScriptedChooser() {
        previous = SetSaveModelFileChooser(
            [this](wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName) {
                ++calls;
                seenParent = parent;
                seenFolder = folder;
                seenFileName = fileName;
                if (answer.empty())
                    return false;
                path = answer;
                return true;
            });
    }
    ~ScriptedChooser() { SetSaveModelFileChooser(previous); }
    ModelFileChooser previous;
    wxString answer; // empty: the user cancels
    int calls = 0;
    wxWindow* seenParent = nullptr;
    wxString seenFolder, seenFileName;
};

struct ModelFileFixture : ::testing::Test {
    void SetUp() override {
        const wxString name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = testenv::TempDir() + wxS("/models-") + name;
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Main"));
        frame->Show(); // message boxes only take shown parents
        copiesBefore = WorkingCopies().size();
    }
    void TearDown() override {
        frame->Destroy();
        guitest::Pump(20);
    }
    wxString folder;
    wxFrame* frame = nullptr;
    size_t copiesBefore = 0;
};

TEST_F(ModelFileFixture, NewModelIsAPrivateEmptyCopySavedThroughSaveAs) {
    guitest::ModalScript noDialogs;
    ScriptedChooser chooser;
    {
        ModelFile file;
        EXPECT_EQ(wxS("New Model"), file.GetDisplayPath());
        EXPECT_EQ(wxString(), file.GetWorkingPath());
        ASSERT_TRUE(file.NewWorkingCopy());
        const wxString working = file.GetWorkingPath();
        EXPECT_TRUE(wxFileName(working).GetFullName().StartsWith(wxS("~OVX")));
        EXPECT_EQ(0u, wxFileName::GetSize(working).GetValue());
        EXPECT_EQ(0600u, ModeOf(working));
        EXPECT_EQ(wxS("New Model"), file.GetDisplayPath());

        // The first Save asks where, in the documents folder, with no name.
        EXPECT_FALSE(file.Save(frame));
        EXPECT_EQ(1, chooser.calls);
        EXPECT_EQ(frame, chooser.seenParent);
        EXPECT_EQ(wxStandardPaths::Get().GetDocumentsDir(), chooser.seenFolder);
        EXPECT_EQ(wxString(), chooser.seenFileName);
        EXPECT_EQ(wxS("New Model"), file.GetDisplayPath());

        WriteBytes(working, "model bytes");
        chooser.answer = folder + wxS("/House.orvex");
        ASSERT_TRUE(file.Save(frame));
        EXPECT_EQ(chooser.answer, file.GetDisplayPath());
        EXPECT_EQ("model bytes", ReadBytes(chooser.answer));

        // Save As starts where the model lives now.
        chooser.answer.clear();
        EXPECT_FALSE(file.SaveAs(frame));
        EXPECT_EQ(folder, chooser.seenFolder);
        EXPECT_EQ(wxS("House.orvex"), chooser.seenFileName);
    }
    // The destructor removes the working copy.
    EXPECT_EQ(copiesBefore, WorkingCopies().size());
    EXPECT_EQ(0u, noDialogs.Messages().size());
}

TEST_F(ModelFileFixture, OpenedModelIsEditableEvenFromAReadOnlyFileAndSavesBack) {
    guitest::ModalScript noDialogs;
    const wxString user = folder + wxS("/House.orvex");
    WriteBytes(user, "original");
    ASSERT_EQ(0, chmod(user.fn_str(), 0444));

    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(user));
    const wxString working = file.GetWorkingPath();
    EXPECT_EQ(user, file.GetDisplayPath());
    EXPECT_EQ("original", ReadBytes(working));
    EXPECT_EQ(0600u, ModeOf(working));

    ASSERT_EQ(0, chmod(user.fn_str(), 0640));
    WriteBytes(working, "edited");
    ASSERT_TRUE(file.Save(frame));
    EXPECT_EQ("edited", ReadBytes(user));
    EXPECT_EQ(0640u, ModeOf(user));

    // A cancelled Save As writes nothing and keeps the binding.
    ScriptedChooser chooser;
    EXPECT_FALSE(file.SaveAs(frame));
    EXPECT_EQ(user, file.GetDisplayPath());
    WriteBytes(working, "edited again");
    ASSERT_TRUE(file.Save(frame));
    EXPECT_EQ("edited again", ReadBytes(user));
    EXPECT_EQ(0u, noDialogs.Messages().size());
}

TEST_F(ModelFileFixture, FailedOpenLeavesNothingBoundAndNoCopyBehind) {
    guitest::ModalScript noDialogs; // a failed open shows nothing
    const wxString first = folder + wxS("/First.orvex");
    WriteBytes(first, "first");
    const wxString precious = folder + wxS("/Precious.orvex");
    WriteBytes(precious, "precious");

    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(first));
    const wxString firstCopy = file.GetWorkingPath();
    ASSERT_TRUE(file.OpenWorkingCopy(precious));
    EXPECT_FALSE(wxFileExists(firstCopy)); // one model after another: no old copy left
    EXPECT_EQ(copiesBefore + 1, WorkingCopies().size());

    struct Case {
        wxString path;
        const char* why;
    };
    const Case cases[] = {{folder + wxS("/Missing.orvex"), "missing"}, {folder, "a folder"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(file.OpenWorkingCopy(c.path)) << c.why;
        EXPECT_EQ(wxString(), file.GetWorkingPath()) << c.why;
        EXPECT_EQ(wxS("New Model"), file.GetDisplayPath()) << c.why;
        EXPECT_EQ(copiesBefore, WorkingCopies().size()) << c.why;
    }

    // Nothing bound, so Save can only ask for a new place; the user's file
    // is not overwritten with an empty model.
    ScriptedChooser chooser;
    EXPECT_FALSE(file.Save(frame));
    EXPECT_EQ(1, chooser.calls);
    EXPECT_EQ("precious", ReadBytes(precious));
    EXPECT_EQ(0u, noDialogs.Messages().size());
}

TEST_F(ModelFileFixture, CloseRemovesTheCopyAndToleratesItsAbsence) {
    ModelFile file;
    ASSERT_TRUE(file.NewWorkingCopy());
    const wxString working = file.GetWorkingPath();
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(wxFileExists(working));

    ASSERT_TRUE(file.NewWorkingCopy());
    wxRemoveFile(file.GetWorkingPath());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(wxString(), file.GetWorkingPath());
    EXPECT_EQ(wxString(), file.GetUserPath());
}

TEST_F(ModelFileFixture, FailedSaveAsShowsTheFolderAndStaysBoundToTheChoice) {
    const wxString user = folder + wxS("/House.orvex");
    WriteBytes(user, "original");
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(user));
    WriteBytes(file.GetWorkingPath(), "edited");

    guitest::ModalScript script;
    long style = 0;
    wxWindow* parent = nullptr;
    script.Then([&](wxDialog* box) {
        parent = box->GetParent();
        if (auto* message = dynamic_cast<wxMessageDialogBase*>(box))
            style = message->GetMessageDialogStyle();
        return wxID_OK;
    });
    script.Then(wxID_OK);

    ScriptedChooser chooser;
    const wxString gone = folder + wxS("/gone");
    chooser.answer = gone + wxS("/Elsewhere.orvex");
    EXPECT_FALSE(file.SaveAs(frame));
    ASSERT_EQ(1u, script.Messages().size());
    EXPECT_EQ(wxS("Error saving the model.  Please ensure '") + gone + wxS("' is writable."), script.Messages()[0]);
    EXPECT_EQ(wxS("Orvex UVR"), script.Titles()[0]);
    EXPECT_EQ(frame, parent);
    EXPECT_TRUE(style & wxICON_ERROR);
    EXPECT_TRUE(style & wxOK);

    // Bound to the chosen place: the next Save tries it again, and the
    // working copy is untouched.
    EXPECT_EQ(chooser.answer, file.GetDisplayPath());
    EXPECT_EQ("edited", ReadBytes(file.GetWorkingPath()));
    EXPECT_FALSE(file.Save(frame));
    EXPECT_EQ(2u, script.Messages().size());
    EXPECT_EQ(1, chooser.calls);
    EXPECT_EQ("original", ReadBytes(user));

    // Without a parent window the error is not shown.
    file.ShowFileError(nullptr, wxS("saving"), user);
    EXPECT_EQ(2u, script.Messages().size());
}

TEST_F(ModelFileFixture, SaveThatFailsHalfWayKeepsTheUserFileAndTheWorkingCopy) {
    const wxString user = folder + wxS("/House.orvex");
    const std::string original(4000, 'o');
    WriteBytes(user, original);
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(user));
    const std::string edited(400 * 1024, 'e');
    WriteBytes(file.GetWorkingPath(), edited);

    guitest::ModalScript script;
    script.Then(wxID_OK);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    const bool ok = file.Save(frame);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    ASSERT_EQ(1u, script.Messages().size());
    EXPECT_EQ(wxS("Error saving the model.  Please ensure '") + folder + wxS("' is writable."), script.Messages()[0]);
    EXPECT_EQ(original, ReadBytes(user));
    EXPECT_EQ(edited, ReadBytes(file.GetWorkingPath()));
    wxArrayString left;
    EXPECT_EQ(1u, wxDir::GetAllFiles(folder, &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN));

    // Once there is room again the same Save goes through.
    EXPECT_TRUE(file.Save(frame));
    EXPECT_EQ(edited, ReadBytes(user));
}

// The real file dialogs behind the two choosers, seen through the modal hook
// (a native chooser cannot be answered with a path, only cancelled).
TEST_F(ModelFileFixture, ChoosersShowTheModelFileDialogs) {
    struct Seen {
        wxString title, folder, name, wildcard;
        long style = 0;
    };
    auto record = [](Seen& seen) {
        return [&seen](wxDialog* dialog) {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
                seen.title = chooser->GetMessage();
                seen.folder = chooser->GetDirectory();
                seen.name = chooser->GetFilename();
                seen.wildcard = chooser->GetWildcard();
                seen.style = chooser->GetWindowStyle();
            }
            return wxID_CANCEL;
        };
    };
    Seen save, open;
    guitest::ModalScript script;
    script.Then(record(save)).Then(record(open));

    wxString path = wxS("untouched");
    EXPECT_FALSE(ChooseModelFileToSave(frame, path, wxString(), wxString()));
    EXPECT_EQ(wxS("untouched"), path);
    EXPECT_FALSE(ChooseModelFileToOpen(frame, path, folder, wxS("House.orvex")));
    EXPECT_EQ(wxString(), path);

    const wxString filter = wxS("Orvex Models (*.orvex)|*.orvex|All Files (*.*)|*.*");
    EXPECT_EQ(wxS("Save Model As"), save.title);
    EXPECT_EQ(wxStandardPaths::Get().GetDocumentsDir(), save.folder);
    EXPECT_EQ(wxString(), save.name);
    EXPECT_EQ(filter, save.wildcard);
    EXPECT_TRUE(save.style & wxFD_SAVE);
    EXPECT_TRUE(save.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(wxS("Open Model"), open.title);
    EXPECT_EQ(folder, open.folder);
    EXPECT_EQ(wxS("House.orvex"), open.name);
    EXPECT_EQ(filter, open.wildcard);
    EXPECT_TRUE(open.style & wxFD_OPEN);
    EXPECT_TRUE(open.style & wxFD_FILE_MUST_EXIST);
}

} // namespace
