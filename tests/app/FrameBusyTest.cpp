// The main window where the file or the folder is not free: another program
// in the middle of writing the model file, no private folder for a new
// model, and a temporary folder that fills while a model is open.
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/CaptionBar.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "storage/PrivateFolder.h"

#include "TestEnvironment.h"
#include "HeldWriter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/html/helpctrl.h>
#include <wx/progdlg.h>
#include <wx/sstream.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every alternative renamed, and the file padded, in one transaction whose
// pages spill into the file under its write lock.
const char* const kSpillingRenames =
    "PRAGMA cache_size=5; BEGIN; UPDATE Alternative SET Name = Name || ' (never "
    "committed)'; CREATE TABLE Pad(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
    "SELECT i + 1 FROM n WHERE i < 300) INSERT INTO Pad SELECT randomblob(1000) FROM n";

// The same renames held in the writer's cache: its journal lies beside the
// file, and the file itself is as it was.
const char* const kHeldRenames = "BEGIN IMMEDIATE; UPDATE Alternative SET Name = Name || ' (never committed)'";

wxString Folder() {
    return testenv::TempDir() + wxS("/models");
}

wxWindow* ShownProgress() {
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown())
            return window;
    return nullptr;
}

bool ProgressShown() {
    return ShownProgress() != nullptr;
}

// The help book's page on model files, as the help window reads it.
wxString HelpOnFiles() {
    wxHtmlHelpController* help = apprun::Frame()->GetHelpController();
    if (!help || help->GetHelpData()->GetBookRecArray().empty())
        return wxString();
    wxFileSystem files;
    std::unique_ptr<wxFSFile> page(
        files.OpenFile(help->GetHelpData()->GetBookRecArray()[0].GetBasePath() + wxS("files.html")));
    if (!page)
        return wxString();
    wxStringOutputStream text;
    page->GetStream()->Read(text);
    return text.GetString();
}

wxString ChangedQuestion(const wxString& path) {
    return wxS("The model file '") + path +
           wxS("' was changed by another program since the model was opened or last saved.\n\nReplace it with this "
               "model?  What the other program wrote to it will be lost.");
}

std::string NeverCommitted(const wxString& path) {
    return testfiles::Rows(path, "SELECT count(*) FROM Alternative WHERE Name LIKE '%never committed%'");
}

// File > Open of a file another program is writing: the wait is shown under
// the open's progress; a writer that rolls back meanwhile lets the open
// take the last commit, one that holds on is named as the reason. The model
// that was open is closed first, after the question about its changes, and
// a refusal leaves none open, as the help says.
TEST(FrameBusy, AnOpenWaitsUnderProgressForAWriterThenTakesTheLastCommitOrSaysTheFileIsBusy) {
    MainFrame* frame = apprun::Frame();
    wxFileName::Mkdir(Folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    struct Case {
        const char* what;
        bool rollBackWhenShown;
    };
    const Case cases[] = {
        {"the writer holds on", false},
        {"the writer rolls back while the open waits", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = Folder() + wxString::Format(wxS("/Written%d.orvex"), ++index);
        ASSERT_TRUE(apprun::CopySample(path));
        // A model with a change is open when the user asks for the file.
        if (!apprun::OpenModel()) {
            ASSERT_TRUE(frame->OpenModelFile(wxString()));
        }
        ASSERT_TRUE(apprun::NewAlternativeWithKeys(wxString::Format(wxS("Unsaved %d"), index)));
        const std::string committed = testfiles::Rows(path, "SELECT group_concat(Name) FROM Alternative");
        testfiles::HeldWriter writer(path, kSpillingRenames);
        ASSERT_TRUE(writer.Holding());

        bool shown = false;
        wxTimer watch;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (shown || !ProgressShown())
                return;
            shown = true;
            if (c.rollBackWhenShown)
                writer.RollBack();
        });
        watch.Start(20);
        const size_t boxes = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_NO);
        if (!c.rollBackWhenShown)
            apprun::Boxes().Then(wxID_OK);
        {
            const auto chooser = apprun::ChooseToOpen(path);
            apprun::PressCtrl('o');
            ASSERT_TRUE(guitest::PumpUntil(
                [&] {
                    return apprun::Boxes().Messages().size() > boxes + 1 ||
                           (apprun::OpenModel() && frame->GetModelFile().GetUserPath() == path);
                },
                "the open's end"));
        }
        watch.Stop();
        EXPECT_TRUE(shown);
        ASSERT_LT(boxes, apprun::Boxes().Messages().size());
        EXPECT_EQ(wxS("Save changes before closing?"), apprun::Boxes().Messages()[boxes]);
        if (c.rollBackWhenShown) {
            ASSERT_EQ(boxes + 1, apprun::Boxes().Messages().size()) << apprun::Boxes().Messages().back();
            const wxString working = frame->GetModelFile().GetWorkingPath();
            EXPECT_EQ(committed, testfiles::Rows(working, "SELECT group_concat(Name) FROM Alternative"));
            EXPECT_EQ("0", NeverCommitted(working));
        } else {
            ASSERT_EQ(boxes + 2, apprun::Boxes().Messages().size());
            EXPECT_EQ(wxS("The model file '") + path +
                          wxS("' is being written by another program.  Try again when it is done."),
                      apprun::Boxes().Messages().back());
            EXPECT_EQ(wxString(), frame->GetModelFile().GetWorkingPath());
            EXPECT_EQ(nullptr, apprun::OpenModel());
            EXPECT_EQ(wxS("No Model Opened"), frame->GetCaptionBar()->GetLeftText());
            // What the help tells the user to expect.
            const wxString help = HelpOnFiles();
            EXPECT_NE(wxNOT_FOUND, help.Find(wxS("A refusal met while copying leaves no model open: a file another "
                                                 "program is still writing after a wait of up to 5 seconds")))
                << help;
            EXPECT_EQ(wxNOT_FOUND, help.Find(wxS("is refused with the reason, and the model that was open stays open")))
                << help;
        }
        writer.RollBack();
        EXPECT_EQ(committed, testfiles::Rows(path, "SELECT group_concat(Name) FROM Alternative"));
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// Ctrl+S over a file in log mode that another program has open: turning the
// file to log mode wrote it, which the save asks about first; then the box
// names the cause, the file is as it was, and once the program lets go the
// same keys save without asking again.
TEST(FrameBusy, ASaveOverAFileAnotherProgramHoldsInLogModeSaysSo) {
    MainFrame* frame = apprun::Frame();
    wxFileName::Mkdir(Folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = Folder() + wxS("/Held.orvex");
    ASSERT_TRUE(apprun::CopySample(path));
    if (apprun::OpenModel() && apprun::OpenModel()->IsModified())
        apprun::Boxes().Then(wxID_NO);
    ASSERT_TRUE(frame->OpenModelFile(path));
    sqlite3* holder = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.utf8_str(), &holder));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(holder, "PRAGMA journal_mode=WAL; SELECT count(*) FROM Alternative", nullptr,
                                      nullptr, nullptr));
    const std::string before = apprun::Bytes(path);

    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_YES).Then(wxID_OK);
    apprun::PressCtrl('s');
    const bool said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes + 1; }, "two boxes");
    sqlite3_close(holder);
    ASSERT_TRUE(said);
    EXPECT_EQ(ChangedQuestion(path), apprun::Boxes().Messages()[boxes]);
    EXPECT_EQ(wxS("The model was not saved: another program has the model file '") + path +
                  wxS("' open.  Close it there, then save again."),
              apprun::Boxes().Messages().back());
    EXPECT_EQ(before, apprun::Bytes(path));
    EXPECT_TRUE(apprun::SaveWithKeys(path));
    EXPECT_EQ("ok", testfiles::Rows(path, "PRAGMA integrity_check"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// Ctrl+S while another program holds a change to the model file that it has
// not committed: the save waits under a progress that says so and, while the
// change is held, refuses in the open's words, the model open and unsaved,
// with the file and the other program's journal as they were and its commit
// still good. Its commit, made while the save waits or after the save gave
// up, is never saved over unasked: No leaves it and the model as they are,
// Yes replaces it.
TEST(FrameBusy, ASaveWaitsUnderProgressForAnotherProgramsChangeAndNeverTakesIt) {
    MainFrame* frame = apprun::Frame();
    wxFileName::Mkdir(Folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    struct Case {
        const char* what;
        const char* writer;
        bool commitWhenShown;
    };
    const Case cases[] = {
        {"a change held in the writer's cache", kHeldRenames, false},
        {"a change spilled into the file", kSpillingRenames, false},
        {"a change committed while the save waits", kHeldRenames, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = Folder() + wxString::Format(wxS("/Pending%d.orvex"), ++index);
        const wxString journal = path + wxS("-journal");
        const wxString ours = wxString::Format(wxS("Saved over a writer %d"), index);
        ASSERT_TRUE(apprun::CopySample(path));
        if (apprun::OpenModel() && apprun::OpenModel()->IsModified())
            apprun::Boxes().Then(wxID_NO);
        ASSERT_TRUE(frame->OpenModelFile(path));
        ASSERT_TRUE(apprun::NewAlternativeWithKeys(ours));
        Model* model = apprun::OpenModel();
        const wxString working = frame->GetModelFile().GetWorkingPath();

        testfiles::HeldWriter writer(path, c.writer);
        ASSERT_TRUE(writer.Holding());
        const std::string file = apprun::Bytes(path);
        const std::string theirs = apprun::Bytes(journal);
        ASSERT_FALSE(theirs.empty());

        bool shown = false;
        bool committed = false;
        int ticksShown = 0;
        std::set<wxString> said;
        wxTimer watch;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // A picture of the wait, once the dialog has had time to paint.
            if (shown && index == 1 && ++ticksShown == 10 && ShownProgress())
                capture::SavePng(capture::ClientImage(ShownProgress()), wxS("save_waits_for_writer"));
            if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(ShownProgress()))
                said.insert(dialog->GetMessage());
            if (shown || !ProgressShown())
                return;
            shown = true;
            if (c.commitWhenShown)
                committed = writer.Commit();
        });
        watch.Start(20);
        size_t boxes = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(c.commitWhenShown ? wxID_NO : wxID_OK);
        apprun::PressCtrl('s');
        ASSERT_TRUE(guitest::PumpUntil(
            [&] { return apprun::Boxes().Messages().size() > boxes || !model->IsModified(); }, "the save's end"));
        watch.Stop();
        EXPECT_TRUE(shown) << "no progress while the save waited";
        EXPECT_EQ(1u,
                  said.count(wxS("Saving '") + path + wxS("': waiting for another program to finish writing it...")))
            << (said.empty() ? wxString() : *said.begin());
        ASSERT_EQ(boxes + 1, apprun::Boxes().Messages().size());
        if (c.commitWhenShown) {
            EXPECT_TRUE(committed);
        } else {
            EXPECT_EQ(wxS("The model was not saved: the model file '") + path +
                          wxS("' is being written by another program.  Try again when it is done."),
                      apprun::Boxes().Messages().back());
            EXPECT_TRUE(file == apprun::Bytes(path)) << "the model file was written";
            EXPECT_TRUE(theirs == apprun::Bytes(journal)) << "the other program's journal was touched";
            // Its change is its own to finish; the next Ctrl+S finds it.
            EXPECT_TRUE(writer.Commit());
            boxes = apprun::Boxes().Messages().size();
            apprun::Boxes().Then(wxID_NO);
            apprun::PressCtrl('s');
            ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box"));
        }
        EXPECT_EQ(ChangedQuestion(path), apprun::Boxes().Messages().back());
        // No: the other program's commit stays, and so does the model.
        EXPECT_NE("0", NeverCommitted(path));
        EXPECT_EQ(model, apprun::OpenModel());
        EXPECT_TRUE(model->IsModified());
        EXPECT_EQ(working, frame->GetModelFile().GetWorkingPath());
        EXPECT_NE(nullptr, model->FindAlternative(ours));
        // Yes, at the next Ctrl+S: the model replaces it.
        guitest::Settle();
        apprun::Boxes().Then(wxID_YES);
        EXPECT_TRUE(apprun::SaveWithKeys(path));
        EXPECT_FALSE(model->IsModified());
        const std::string sql = "SELECT count(*) FROM Alternative WHERE Name = '" + std::string(ours.utf8_str()) + "'";
        EXPECT_EQ("1", testfiles::Rows(path, sql.c_str()));
        EXPECT_EQ("0", NeverCommitted(path));
        EXPECT_EQ("ok", testfiles::Rows(path, "PRAGMA integrity_check"));
        EXPECT_EQ("", testfiles::SideFilesBeside(path));
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// Ctrl+S after the model's folder was renamed away or removed, and over a
// file the system will not let be replaced (a mount point): the box says
// which, and the model stays open with its change.
TEST(FrameBusy, ASaveWhoseFolderIsGoneOrWhoseRenameIsRefusedSaysWhy) {
    MainFrame* frame = apprun::Frame();
    struct Case {
        const char* what;
        // Does it to the model at path.
        std::function<bool(const wxString& path)> act;
        // Only the superuser may mount: elsewhere the row is left out.
        bool needsSuperuser;
        // The box, for the model at path.
        std::function<wxString(const wxString& path)> said;
    };
    const auto folderOf = [](const wxString& path) {
        return wxFileName(path).GetPath();
    };
    const Case cases[] = {
        {"the folder renamed away",
         [&](const wxString& path) { return wxRenameFile(folderOf(path), folderOf(path) + wxS("-moved")); }, false,
         [&](const wxString& path) {
             return wxS("The model was not saved: the folder '") + folderOf(path) + wxS("' no longer exists.");
         }},
        {"the folder removed",
         [&](const wxString& path) {
             return wxRemoveFile(path) && wxFileName::Rmdir(folderOf(path), wxPATH_RMDIR_RECURSIVE);
         },
         false,
         [&](const wxString& path) {
             return wxS("The model was not saved: the folder '") + folderOf(path) + wxS("' no longer exists.");
         }},
        {"the file a mount point",
         [](const wxString& path) { return mount(path.fn_str(), path.fn_str(), nullptr, MS_BIND, nullptr) == 0; }, true,
         [](const wxString& path) {
             return wxS("The model was not saved: its new copy could not take the place of the model file '") + path +
                    wxS("', which has not been changed.  ") + wxSysErrorMsgStr(EBUSY);
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString folder = Folder() + wxString::Format(wxS("/Shelf%d"), ++index);
        const wxString path = folder + wxS("/Cottage.orvex");
        ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(apprun::CopySample(path));
        if (apprun::OpenModel() && apprun::OpenModel()->IsModified())
            apprun::Boxes().Then(wxID_NO);
        ASSERT_TRUE(frame->OpenModelFile(path));
        const wxString ours = wxS("Kept in the window");
        ASSERT_TRUE(apprun::NewAlternativeWithKeys(ours));
        if (!c.act(path)) {
            if (c.needsSuperuser && errno == EPERM)
                std::cout << "left out, no mount allowed: " << c.what << std::endl;
            else
                ADD_FAILURE() << "could not lay out: " << std::strerror(errno);
            continue;
        }
        const size_t boxes = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_OK);
        apprun::PressCtrl('s');
        const bool said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
        umount2(path.fn_str(), MNT_DETACH);
        ASSERT_TRUE(said);
        EXPECT_EQ(c.said(path), apprun::Boxes().Messages().back());
        ASSERT_NE(nullptr, apprun::OpenModel());
        EXPECT_TRUE(apprun::OpenModel()->IsModified());
        EXPECT_NE(nullptr, apprun::OpenModel()->FindAlternative(ours));
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// Ctrl+N where no private folder can be made: a box says where and why.
TEST(FrameBusy, ANewModelWithoutAPrivateFolderSaysWhereAndWhy) {
    const wxString noRoom = testfiles::FolderWithNoRoomBelow(testenv::TempDir() + wxS("/deep"));
    const wxString kept = wxFileName::GetTempDir();
    wxSetEnv(wxS("TMPDIR"), noRoom);
    ASSERT_EQ(noRoom, wxFileName::GetTempDir());
    // The open model is not the question here.
    if (apprun::OpenModel() && apprun::OpenModel()->IsModified())
        apprun::Boxes().Then(wxID_NO);
    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    apprun::PressCtrl('n');
    const bool said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
    wxSetEnv(wxS("TMPDIR"), kept);
    ASSERT_TRUE(said);
    EXPECT_EQ(wxS("A new model could not be made: its working copy could not be made in the folder '") + noRoom +
                  wxS("'.  ") + wxSysErrorMsgStr(ENAMETOOLONG),
              apprun::Boxes().Messages().back());
    EXPECT_EQ(nullptr, apprun::OpenModel());
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// A temporary folder that fills while a model is open: F4 cannot write its
// change, and says so, naming the folder and the reason; an open and a new
// model into the full folder name the reason too. The folder is a small file system of
// its own, which only the superuser may mount.
TEST(FrameBusy, AChangeAnOpenOrANewModelThatAFullFolderRefusesSaysSoAndNamesTheFolder) {
    const wxString small = testenv::TempDir() + wxS("/small");
    ASSERT_TRUE(wxFileName::Mkdir(small, 0700, wxPATH_MKDIR_FULL));
    if (mount("tmpfs", small.fn_str(), "tmpfs", 0, "size=2m,mode=0700") != 0)
        GTEST_SKIP() << "no small file system to fill: mount failed, " << std::strerror(errno);
    const wxString kept = wxFileName::GetTempDir();
    wxSetEnv(wxS("TMPDIR"), small);
    MainFrame* frame = apprun::Frame();
    const wxString path = Folder() + wxS("/Full.orvex");
    wxFileName::Mkdir(Folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(apprun::CopySample(path));
    if (apprun::OpenModel() && apprun::OpenModel()->IsModified())
        apprun::Boxes().Then(wxID_NO);
    ASSERT_TRUE(frame->OpenModelFile(path));
    const wxString folder = PrivateFolder::Path();
    ASSERT_TRUE(folder.StartsWith(small)) << folder;
    const size_t alternatives = apprun::OpenModel()->GetAlternatives()->GetCount();
    const wxString working = frame->GetModelFile().GetWorkingPath();

    // One change written while there is room, and not saved.
    ASSERT_TRUE(guitest::PumpUntil([frame] { return guitest::FocusWithin(frame); }, "the keyboard in the window"));
    wxUIActionSimulator keys;
    keys.Char(WXK_F4);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return apprun::OpenModel()->GetAlternatives()->GetCount() == alternatives + 1 && !frame->IsBusy(); },
        "the first new alternative"));

    std::string filler = testfiles::FillFileSystem(small, 0);
    size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    ASSERT_TRUE(guitest::PumpUntil([frame] { return guitest::FocusWithin(frame); }, "the keyboard in the window"));
    keys.Char(WXK_F4);
    bool said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
    unlink(filler.c_str());
    EXPECT_TRUE(said);
    if (said) {
        EXPECT_EQ(wxS("Unable to create the new alternative.  The change could not be written in the folder '") +
                      folder + wxS("', where the model is worked on.  ") + wxSysErrorMsgStr(ENOSPC) +
                      wxS(".  The model's other changes are kept: free some space there, then try again."),
                  apprun::Boxes().Messages().back());
    }
    // Only the refused change is missing: the unsaved one stays, in the same
    // working copy, and is not read away from the user's file.
    ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::OpenModel() && !frame->IsBusy(); }, "the box gone"));
    EXPECT_EQ(working, frame->GetModelFile().GetWorkingPath());
    EXPECT_EQ(alternatives + 1, apprun::OpenModel()->GetAlternatives()->GetCount());
    EXPECT_TRUE(apprun::OpenModel()->IsModified());
    apprun::Boxes().Then(wxID_NO);
    ASSERT_TRUE(frame->CloseModel(true));

    // Room for a little of the copy only: the write stops short, then fails.
    filler = testfiles::FillFileSystem(small, 16 * 1024);
    boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    {
        const auto chooser = apprun::ChooseToOpen(path);
        apprun::PressCtrl('o');
        said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
    }
    unlink(filler.c_str());
    EXPECT_TRUE(said);
    if (said) {
        EXPECT_EQ(wxS("The model file '") + path +
                      wxS("' could not be opened: its working copy could not be made in ") + wxS("the folder '") +
                      folder + wxS("'.  ") + wxSysErrorMsgStr(ENOSPC),
                  apprun::Boxes().Messages().back());
    }
    EXPECT_EQ(nullptr, apprun::OpenModel());

    // No room at all for a new model's first writes: Ctrl+N says where and why.
    filler = testfiles::FillFileSystem(small, 0);
    boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    apprun::PressCtrl('n');
    said = guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > boxes; }, "a box");
    unlink(filler.c_str());
    EXPECT_TRUE(said);
    if (said) {
        EXPECT_EQ(wxS("A new model could not be made: its working copy could not be made in the folder '") + folder +
                      wxS("'.  ") + wxSysErrorMsgStr(ENOSPC),
                  apprun::Boxes().Messages().back());
    }
    EXPECT_EQ(nullptr, apprun::OpenModel());

    wxSetEnv(wxS("TMPDIR"), kept);
    umount2(small.fn_str(), MNT_DETACH);
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    return Options();
}
