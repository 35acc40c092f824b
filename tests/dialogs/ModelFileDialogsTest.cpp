// The model file's choosers, its saves through them and the error box that
// words a failed save.
#include "dialogs/ModelFileDialogs.h"
#include "model/Model.h"
#include "storage/DBManager.h"

#include "GuiTestSupport.h"
#include "ScopedSeam.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

// A chooser that records what it was asked and answers from the test.
struct ScriptedChooser {
    testseam::Restore kept =
        testseam::Swap(SetSaveModelFileChooser,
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
    wxString answer; // empty: the user cancels
    int calls = 0;
    wxWindow* seenParent = nullptr;
    wxString seenFolder, seenFileName;
};

struct ModelFileDialogs : ::testing::Test {
    void SetUp() override {
        const wxString name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = testenv::TempDir() + wxS("/models-") + name;
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Main"));
        frame->Show(); // message boxes only take shown parents
    }
    void TearDown() override {
        frame->Destroy();
        guitest::Settle();
    }
    wxString folder;
    wxFrame* frame = nullptr;
};

TEST_F(ModelFileDialogs, NewModelAsksWhereAndSaveAsStartsWhereTheModelLives) {
    guitest::ModalScript noDialogs;
    ScriptedChooser chooser;
    ModelFile file;
    ASSERT_TRUE(file.NewWorkingCopy());

    // The first Save asks where, in the home folder, with no name; a cancel
    // is no failure to report.
    EXPECT_FALSE(SaveModelFile(file, frame));
    EXPECT_EQ(1, chooser.calls);
    EXPECT_EQ(frame, chooser.seenParent);
    EXPECT_EQ(wxGetHomeDir(), chooser.seenFolder);
    EXPECT_EQ(wxString(), chooser.seenFileName);
    EXPECT_EQ(wxS("New Model"), file.GetDisplayPath());

    WriteBytes(file.GetWorkingPath(), "model bytes");
    chooser.answer = folder + wxS("/House.orvex");
    ASSERT_TRUE(SaveModelFile(file, frame));
    EXPECT_EQ(chooser.answer, file.GetDisplayPath());
    EXPECT_EQ("model bytes", ReadBytes(chooser.answer));

    // A bound model saves without asking.
    WriteBytes(file.GetWorkingPath(), "edited");
    ASSERT_TRUE(SaveModelFile(file, frame));
    EXPECT_EQ(2, chooser.calls);
    EXPECT_EQ("edited", ReadBytes(chooser.answer));

    // Save As starts where the model lives now; a cancel keeps the binding.
    const wxString user = chooser.answer;
    chooser.answer.clear();
    EXPECT_FALSE(SaveModelFileAs(file, frame));
    EXPECT_EQ(folder, chooser.seenFolder);
    EXPECT_EQ(wxS("House.orvex"), chooser.seenFileName);
    EXPECT_EQ(user, file.GetDisplayPath());
    EXPECT_EQ(0u, noDialogs.Messages().size());
}

// A model opened from a folder the user cannot write (the installed sample)
// is saved elsewhere: the chooser must not open where no file can be made.
TEST_F(ModelFileDialogs, SaveChoosersOpenInTheModelsFolderOnlyWhenItIsWritable) {
    const wxString readOnly = folder + wxS("/read-only");
    ASSERT_TRUE(wxFileName::Mkdir(readOnly));
    const wxString model = readOnly + wxS("/HousePurchase.orvex");
    WriteBytes(model, "sample");
    ASSERT_EQ(0, chmod(readOnly.fn_str(), 0555));

    // The program's private folder, where a working copy lies and where a
    // start's sweep takes what the program made: no place to offer.
    ModelFile fresh;
    ASSERT_TRUE(fresh.NewWorkingCopy());
    const wxString privateFolder = wxFileName(fresh.GetWorkingPath()).GetPath();
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();

    struct FolderCase {
        const char* what;
        wxString modelPath;
        wxString expected;
    };
    const FolderCase cases[] = {
        {"writable folder", folder + wxS("/House.orvex"), folder},
        {"a working copy, as the notice names it", fresh.GetWorkingPath(), documents},
        {"a model saved in a private folder", privateFolder + wxS("/recovered.orvex"), documents},
        {"a copy a logout kept", folder + wxS("/~OVX123-Ab12Cd.orvex"), documents},
        {"read-only folder", model, wxGetHomeDir()},
        {"missing folder", folder + wxS("/gone/House.orvex"), wxGetHomeDir()},
        {"relative path", wxS("House.orvex"), wxGetHomeDir()},
        {"no file yet", wxString(), wxGetHomeDir()},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(c.expected, SaveFolderFor(c.modelPath)) << c.what;
    EXPECT_FALSE(IsWritableFolder(model)) << "a file is no folder";

    // Save As from the read-only sample: the home folder, the sample's name.
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(model));
    ScriptedChooser chooser;
    EXPECT_FALSE(SaveModelFileAs(file, frame));
    EXPECT_EQ(wxGetHomeDir(), chooser.seenFolder);
    EXPECT_EQ(wxS("HousePurchase.orvex"), chooser.seenFileName);
    chmod(readOnly.fn_str(), 0755);
}

TEST_F(ModelFileDialogs, FailedSaveShowsTheFolderOverTheParentEachTime) {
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
    EXPECT_FALSE(SaveModelFileAs(file, frame));
    ASSERT_EQ(1u, script.Messages().size());
    EXPECT_EQ(wxS("The model was not saved: the folder '") + gone + wxS("' no longer exists."), script.Messages()[0]);
    EXPECT_EQ(wxS("Orvex UVR"), script.Titles()[0]);
    EXPECT_EQ(frame, parent);
    EXPECT_TRUE(style & wxICON_ERROR);
    EXPECT_TRUE(style & wxOK);

    // The next Save tries the chosen place again without asking.
    EXPECT_FALSE(SaveModelFile(file, frame));
    EXPECT_EQ(2u, script.Messages().size());
    EXPECT_EQ(1, chooser.calls);
    EXPECT_EQ("original", ReadBytes(user));

    // Without a parent window the error is not shown.
    EXPECT_FALSE(SaveModelFile(file, nullptr));
    ShowModelFileError(nullptr, wxS("saving"), user);
    EXPECT_EQ(2u, script.Messages().size());
}

// The real file dialogs behind the two choosers, seen through the modal hook
// (a native chooser cannot be answered with a path, only cancelled).
TEST_F(ModelFileDialogs, ChoosersShowTheModelFileDialogs) {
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
    // No folder given: the documents folder, as for opening.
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

void BuildModel(const wxString& path) {
    Model model;
    ASSERT_EQ(ModelErrorNone, model.Open(path));
    model.Close();
}

// Each message names the file or folder that is the cause, so that the user
// knows what to fix, and never blames the model file when it can be read.
TEST_F(ModelFileDialogs, MessagesNameTheFileOrFolderThatIsTheCause) {
    struct Shown {
        wxString text;
        wxString cause; // the file or folder the text must name
    };
    // An open whose working copy cannot be made in the given temporary folder.
    const auto openWithTemporaryFolder = [](const wxString& model, const wxString& temporaryFolder) {
        BuildModel(model);
        ModelFile file;
        const auto kept = testseam::KeepEnv(wxS("TMPDIR"));
        wxSetEnv(wxS("TMPDIR"), temporaryFolder);
        // The toolkit takes another folder for one that is not there.
        if (wxFileName::GetTempDir() != temporaryFolder)
            return Shown{wxS("the temporary folder was not taken: ") + wxFileName::GetTempDir(), temporaryFolder};
        EXPECT_FALSE(file.OpenWorkingCopy(model));
        return Shown{ModelFileFailureText(file, model, false), temporaryFolder};
    };
    struct SituationCase {
        const char* what;
        std::function<Shown(const wxString& model)> show;
        int systemError; // whose words the text carries; 0: none asked
        bool needsAUserBoundByPermissions;
    };
    const SituationCase cases[] = {
        {"no room for a working copy's name in the temporary folder",
         [&](const wxString& model) {
             return openWithTemporaryFolder(model, testfiles::FolderWithNoRoomBelow(folder + wxS("/deep")));
         },
         ENAMETOOLONG, false},
        {"a temporary folder nobody may write",
         [&](const wxString& model) {
             const wxString closed = folder + wxS("/closed");
             EXPECT_TRUE(wxFileName::Mkdir(closed, 0500));
             return openWithTemporaryFolder(model, closed);
         },
         EACCES, true},
        {"a folder where the model's journal goes",
         [](const wxString& model) {
             BuildModel(model);
             EXPECT_TRUE(wxFileName::Mkdir(model + wxS("-journal")));
             return Shown{ModelFileRefusalText(CheckModelFile(model), model), model + wxS("-journal")};
         },
         EISDIR, false},
        {"a journal that may not be read",
         [](const wxString& model) {
             BuildModel(model);
             const wxString journal = model + wxS("-journal");
             WriteBytes(journal, std::string(4096, 'j'));
             EXPECT_EQ(0, chmod(journal.fn_str(), 0));
             return Shown{ModelFileRefusalText(CheckModelFile(model), model), journal};
         },
         EACCES, true},
        {"a save over a model with a folder where its journal goes",
         [this](const wxString& model) {
             BuildModel(model);
             ModelFile file;
             EXPECT_TRUE(file.OpenWorkingCopy(model));
             testfiles::Sql(file.GetWorkingPath(), {"PRAGMA user_version = 7"});
             EXPECT_TRUE(wxFileName::Mkdir(model + wxS("-journal")));
             const std::string bytes = ReadBytes(model);
             guitest::ModalScript script;
             script.Then(wxID_OK);
             EXPECT_FALSE(SaveModelFile(file, frame));
             EXPECT_EQ(bytes, ReadBytes(model));
             EXPECT_EQ(1u, script.Messages().size());
             return Shown{script.Messages().empty() ? wxString() : script.Messages()[0], model + wxS("-journal")};
         },
         0, false},
        // The save checks a log beside the model on a private copy first.
        {"a save whose check of a log beside the model has no room for its copy",
         [this](const wxString& model) {
             BuildModel(model);
             testfiles::Sql(model, {"PRAGMA journal_mode=WAL"});
             ModelFile file;
             EXPECT_TRUE(file.OpenWorkingCopy(model));
             WriteBytes(model + wxS("-wal"), std::string(4096, 'w'));
             const wxString privateFolder = wxFileName(file.GetWorkingPath()).GetPath();
             EXPECT_EQ(0, chmod(privateFolder.fn_str(), 0500));
             guitest::ModalScript script;
             script.Then(wxID_OK);
             EXPECT_FALSE(SaveModelFile(file, frame));
             chmod(privateFolder.fn_str(), 0700);
             EXPECT_EQ(1u, script.Messages().size());
             return Shown{script.Messages().empty() ? wxString() : script.Messages()[0], privateFolder};
         },
         EACCES, true},
    };
    const bool root = geteuid() == 0;
    int index = 0;
    for (const SituationCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsAUserBoundByPermissions && root)
            continue;
        const wxString model = folder + wxString::Format(wxS("/Case%d.orvex"), ++index);
        const Shown shown = c.show(model);
        const wxString& text = shown.text;
        EXPECT_NE(wxNOT_FOUND, text.Find(wxS("'") + shown.cause + wxS("'"))) << text;
        EXPECT_NE(wxNOT_FOUND, text.Find(wxS("'") + model + wxS("'"))) << text;
        EXPECT_EQ(wxNOT_FOUND, text.Find(wxS("'") + model + wxS("' cannot be read"))) << text;
        EXPECT_FALSE(text.StartsWith(wxS("Error saving the model"))) << text;
        if (c.systemError != 0) {
            EXPECT_NE(wxNOT_FOUND, text.Find(wxSysErrorMsgStr(c.systemError))) << text;
        }
    }
    chmod(wxString(folder + wxS("/closed")).fn_str(), 0700);
}

} // namespace

namespace {

// A save through a link writes in the target's folder: that is the folder
// the message asks the user to make writable, not the link's.
TEST(ModelFileErrorTexts, ASaveThroughALinkNamesTheTargetsFolder) {
    const wxString base = testenv::TempDir() + wxS("/through-link");
    const wxString links = base + wxS("/links");
    const wxString shelf = base + wxS("/shelf");
    ASSERT_TRUE(wxFileName::Mkdir(links, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(shelf, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString link = links + wxS("/House.orvex");
    ASSERT_EQ(0, symlink("../shelf/House.orvex", link.fn_str()));
    EXPECT_EQ(wxS("Error saving the model.  Please ensure '") + shelf + wxS("' is writable."),
              ModelFileErrorText(wxS("saving"), link));
    EXPECT_EQ(wxS("Error saving the model.  Please ensure '") + shelf + wxS("' is writable."),
              ModelFileErrorText(wxS("saving"), shelf + wxS("/House.orvex")));
}

} // namespace
