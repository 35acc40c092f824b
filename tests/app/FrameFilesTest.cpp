// The main window around a model's file: what it finds at start (recent
// models, working copies that ended runs left), files that are refused
// before the open model is touched, read-only files, and the extension a
// typed name gets.
#include "OrvexAppRun.h"

#include "app/CaptionBar.h"
#include "app/CommandIds.h"
#include "dialogs/ProgressShower.h"
#include "views/tree/KZTreeCtrl.h"
#include "app/MainFrame.h"
#include "dialogs/ModelFileDialogs.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"
#include "solve/gui/WinModelItemFilter.h"
#include "tests/model/XmlModelFixture.h"

#include "TestEnvironment.h"
#include "ScopedSeam.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/wxsqlite3.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

using namespace xmltest;
namespace ids = CommandIds;

// All model files sit in one subfolder of the test's temporary folder, which the save chooser is
// expected to be offered.
wxString Folder() {
    return testenv::TempDir() + wxS("/models");
}
wxString WorkPath() {
    return Folder() + wxS("/Work.orvex");
}
wxString OtherPath() {
    return Folder() + wxS("/Other.orvex");
}
wxString ReadOnlyPath() {
    return Folder() + wxS("/Shared sample.orvex");
}
// A line of text under the model extension, so the extension alone does not make a file a model.
wxString TextPath() {
    return Folder() + wxS("/notes.orvex");
}
// Made in ScenarioOptions as a sparse 100 MB file.
wxString LargePath() {
    return Folder() + wxS("/large.orvex");
}
// Built as a model, then WeightRulerValues dropped.
wxString DamagedPath() {
    return Folder() + wxS("/damaged.orvex");
}
// Built as a model, then its VER property set to 1.4.
wxString NewerPath() {
    return Folder() + wxS("/newer.orvex");
}

// Working copies planted as if a run that was killed had left them.
pid_t g_deadProcess = 0;
// A working copy in the system temp folder named ~OVX<pid>-<tail> with the pid of a child already
// reaped, so it looks left by an ended run; pid 4321 and tail Recent give ~OVX4321-Recent.
wxString LeftCopy(const wxChar* tail) {
    return wxFileName::GetTempDir() + wxString::Format(wxS("/~OVX%ld-"), static_cast<long>(g_deadProcess)) + tail;
}
// The hidden file beside a copy that holds the user path of its model; /tmp/~OVX4321-Recent gives
// /tmp/.~OVX4321-Recent.model.
wxString SideFile(const wxString& copy) {
    const wxFileName name(copy);
    return name.GetPathWithSep() + wxS(".") + name.GetFullName() + wxS(".model");
}

using apprun::OpenModel;

wxString UserPath() {
    return apprun::Frame()->GetModelFile().GetUserPath();
}

// The frame's output pane, where start-up reports on the copies it found.
wxString Output() {
    return apprun::Frame()->GetOutputText()->GetValue();
}

// Runs one statement on a file with wxSQLite3 directly, outside the model code, to alter a built
// model.
void Sql(const wxString& path, const char* statement) {
    wxSQLite3Database db;
    db.Open(path);
    db.ExecuteUpdate(wxString::FromUTF8(statement));
    db.Close();
}

// Recent names Budget and keeps the current time, so it is listed and kept; Old001 names Archive
// and is dated eight days back, so start-up removes it with its side file and says so in the
// output.
TEST(FrameFiles, StartListsCopiesOfEndedRunsAndRemovesTheOld) {
    const wxString output = Output();
    const wxString recent = LeftCopy(wxS("Recent"));
    const wxString old = LeftCopy(wxS("Old001"));
    EXPECT_NE(wxNOT_FOUND, output.Find(wxS("model 'Budget'"))) << output;
    EXPECT_NE(wxNOT_FOUND, output.Find(recent)) << output;
    EXPECT_NE(wxNOT_FOUND, output.Find(wxS("Removed the working copy of model 'Archive'"))) << output;
    EXPECT_NE(wxNOT_FOUND, output.Find(old)) << output;
    EXPECT_TRUE(wxFileExists(recent));
    EXPECT_FALSE(wxFileExists(old));
    EXPECT_FALSE(wxFileExists(SideFile(old)));
}

// ScenarioOptions wrote two history entries; the history and the Recent Models submenu each hold
// them once, Work first, and the first entry reopens Work.
TEST(FrameFiles, RecentModelsAreListedOnceAfterARestart) {
    MainFrame* frame = apprun::Frame();
    wxFileHistory* history = frame->GetFileHistory();
    ASSERT_EQ(2u, history->GetCount());
    wxMenuItem* recent = frame->GetMenuBar()->FindItem(ids::FileRecentModels);
    ASSERT_NE(nullptr, recent);
    ASSERT_NE(nullptr, recent->GetSubMenu());
    std::vector<wxString> labels;
    for (wxMenuItem* item : recent->GetSubMenu()->GetMenuItems())
        if (!item->IsSeparator())
            labels.push_back(item->GetItemLabelText());
    ASSERT_EQ(2u, labels.size());
    EXPECT_NE(wxNOT_FOUND, labels[0].Find(wxS("Work.orvex"))) << labels[0];
    EXPECT_NE(wxNOT_FOUND, labels[1].Find(wxS("Other.orvex"))) << labels[1];

    ASSERT_TRUE(apprun::Command(ids::FileRecentFirst));
    ASSERT_NE(nullptr, OpenModel());
    EXPECT_EQ(WorkPath(), UserPath());
}

TEST(FrameFiles, FilesThatAreNoModelAreRefusedAndTheOpenModelStays) {
    MainFrame* frame = apprun::Frame();
    // Opens Work only if an earlier test left another file bound.
    ASSERT_TRUE(UserPath() == WorkPath() || frame->OpenModelFile(WorkPath()));
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    // An unsaved change: an open that got as far as replacing the model would first ask about
    // saving, which the box count would catch.
    apprun::Command(ids::ModelNewAlternative);
    guitest::Settle();
    ASSERT_TRUE(model->IsModified());
    // A refused open must make no working copy.
    const std::vector<wxString> copies = apprun::WorkingCopies();

    struct Case {
        wxString path;
        wxString message;
    };
    const Case cases[] = {
        {TextPath(), wxS("The file '") + TextPath() + wxS("' is not an Orvex model file and cannot be opened.")},
        {LargePath(), wxS("The file '") + LargePath() + wxS("' is not an Orvex model file and cannot be opened.")},
        {DamagedPath(), wxS("The model file '") + DamagedPath() +
                            wxS("' is damaged and cannot be opened.  Missing tables: WeightRulerValues.")},
        {NewerPath(), wxS("The model file '") + NewerPath() +
                          wxS("' was saved in a newer format (1.4) than this version of Orvex reads and cannot be "
                              "opened.")},
    };
    // One scripted OK per file, and exactly one box each, so the refusal comes before any question
    // about the modified model.
    for (const Case& c : cases) {
        const size_t seen = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_OK);
        EXPECT_FALSE(frame->OpenModelFile(c.path)) << c.path;
        // One box, the refusal: the open model was not even asked about.
        ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size()) << c.path;
        EXPECT_EQ(c.message, apprun::Boxes().Messages().back());
        EXPECT_EQ(model, OpenModel()) << c.path;
        EXPECT_EQ(WorkPath(), UserPath()) << c.path;
        EXPECT_TRUE(model->IsModified()) << c.path;
        EXPECT_EQ(copies, apprun::WorkingCopies()) << c.path;
    }
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// Saving the read-only file first asks to save elsewhere; Yes goes through the chooser and rebinds
// to the copy with the extension added, No leaves the file bound, unchanged and the model
// modified.
TEST(FrameFiles, ReadOnlyFileSaysSoAndSaveGoesToSaveAs) {
    MainFrame* frame = apprun::Frame();
    apprun::Boxes().Then(wxID_NO); // not saving the work of the test before
    ASSERT_TRUE(frame->OpenModelFile(ReadOnlyPath()));
    EXPECT_EQ(wxS("Read-only"), frame->GetCaptionBar()->GetRightText());
    const wxWindowList& notices = WinToast::GetOpenNotices();
    ASSERT_EQ(1u, notices.GetCount());
    guitest::Settle();
    guitest::SaveScreenshot(notices.GetFirst()->GetData(), wxS("read_only_notice"));

    apprun::Command(ids::ModelNewAlternative);
    guitest::Settle();
    const std::string before = apprun::Bytes(ReadOnlyPath());
    const wxString copy = Folder() + wxS("/My sample");
    const size_t seen = apprun::Boxes().Messages().size();
    {
        // Stands in for the save dialog while chooser lives, and checks that it is offered the
        // file's folder and name.
        const auto chooser = testseam::Swap(
            SetSaveModelFileChooser, [&](wxWindow*, wxString& path, const wxString& folder, const wxString& name) {
                EXPECT_EQ(Folder(), folder);
                EXPECT_EQ(wxS("Shared sample.orvex"), name);
                path = copy;
                return true;
            });
        apprun::Boxes().Then(wxID_YES);
        EXPECT_TRUE(frame->SaveModel(false));
    }
    ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxS("The model file '") + ReadOnlyPath() +
                  wxS("' is read-only and was not replaced.\n\nSave the model under another name?"),
              apprun::Boxes().Messages().back());
    EXPECT_EQ(before, apprun::Bytes(ReadOnlyPath()));
    // My sample gets .orvex appended, as a typed name does.
    EXPECT_EQ(copy + wxS(".orvex"), UserPath());
    EXPECT_FALSE(OpenModel()->IsModified());
    EXPECT_TRUE(frame->GetCaptionBar()->GetRightText().empty());
    // The notice went with the read-only file.
    EXPECT_EQ(0u, notices.GetCount());

    // No: the read-only file stays bound and unchanged, the model modified.
    ASSERT_TRUE(frame->OpenModelFile(ReadOnlyPath()));
    apprun::Command(ids::ModelNewAlternative);
    guitest::Settle();
    apprun::Boxes().Then(wxID_NO);
    EXPECT_FALSE(frame->SaveModel(false));
    EXPECT_EQ(before, apprun::Bytes(ReadOnlyPath()));
    EXPECT_EQ(ReadOnlyPath(), UserPath());
    EXPECT_TRUE(OpenModel()->IsModified());
    // Reopening the read-only file shows its notice again.
    EXPECT_EQ(1u, notices.GetCount());
    // Closes the notices so none carry into later tests.
    WinToast::CloseAll();
}

TEST(FrameFiles, TypedNamesGetTheirExtension) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    {
        wxString answer;
        // One chooser for the whole block, handing back whatever answer holds at each call.
        const auto chooser =
            testseam::Swap(SetSaveModelFileChooser, [&](wxWindow*, wxString& path, const wxString&, const wxString&) {
                path = answer;
                return true;
            });
        // A name that, completed, is an existing file: asked first; No keeps it.
        const std::string other = apprun::Bytes(OtherPath());
        // Other is completed to Other.orvex, which already exists.
        answer = Folder() + wxS("/Other");
        const size_t seen = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_NO);
        EXPECT_FALSE(frame->SaveModel(true));
        ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size());
        EXPECT_EQ(wxS("The file '") + OtherPath() + wxS("' already exists.  Do you want to replace it?"),
                  apprun::Boxes().Messages().back());
        EXPECT_EQ(other, apprun::Bytes(OtherPath()));

        // No extension: .orvex is appended and no file with the bare name is made.
        answer = Folder() + wxS("/acceptance");
        EXPECT_TRUE(frame->SaveModel(true));
        EXPECT_EQ(answer + wxS(".orvex"), UserPath());
        EXPECT_TRUE(wxFileExists(answer + wxS(".orvex")));
        EXPECT_FALSE(wxFileExists(answer));
        // An extension of the user's own is kept.
        answer = Folder() + wxS("/plan.v2.orvex");
        EXPECT_TRUE(frame->SaveModel(true));
        EXPECT_EQ(answer, UserPath());
    }

    const wxString exported = Folder() + wxS("/items");
    // Export has its own chooser and its own extension, .orvexexp.
    frame->SetExportFileChooser([&](wxWindow*, wxString& chosen, const wxString&, const wxString&) {
        chosen = exported;
        return true;
    });
    // Puts the default export chooser back when the test ends, even after a failed assertion.
    const testseam::Restore noChooser([frame] { frame->SetExportFileChooser({}); });
    // The first answer ends the item filter with OK, the second answers the box after the export.
    apprun::Boxes().Then(WinModelItemFilter::ID_OK).Then(wxID_OK);
    apprun::Command(ids::FileExport);
    EXPECT_TRUE(wxFileExists(exported + wxS(".orvexexp")));
    EXPECT_FALSE(wxFileExists(exported));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
    WinToast::CloseAll();
}

// With the delay at zero the dialog shows on the first update; after the block the usual delay is
// back, and a copy that ends at once shows nothing.
TEST(FrameFiles, LongCopyShowsProgress) {
    MainFrame* frame = apprun::Frame();
    {
        const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
        {
            ProgressShower shower(frame, wxS("Opening..."));
            shower.Update(40, 100);
            ASSERT_TRUE(shower.WasShown());
            shower.Update(100, 100);
            guitest::Settle();
            wxWindow* dialog = nullptr;
            // The shown progress dialog is looked up among the top-level windows.
            for (wxWindow* window : wxTopLevelWindows)
                if (dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown())
                    dialog = window;
            ASSERT_NE(nullptr, dialog);
            guitest::SaveScreenshot(dialog, wxS("open_copy_progress"));
        }
        {
            // A step that cannot tell its end shows the dialog moving all the same.
            ProgressShower pulsing(frame, wxS("Solving..."));
            pulsing.Pulse();
            EXPECT_TRUE(pulsing.WasShown());
        }
    }
    // A quick copy under the usual delay shows nothing.
    ProgressShower quick(frame, wxS("Opening..."));
    quick.Update(100, 100);
    EXPECT_FALSE(quick.WasShown());
}

// The dialog disables the main window under it, which GTK takes for the
// end of the tree's focus: the keyboard is handed back once it goes.
TEST(FrameFiles, AfterProgressTheKeyboardIsWhereItWas) {
    MainFrame* frame = apprun::Frame();
    frame->GetTree()->SetFocus();
    // The tree must really hold the focus before the dialog, so the later check starts from a
    // known place.
    ASSERT_TRUE(guitest::PumpUntil([frame] { return wxWindow::FindFocus() == frame->GetTree(); }, "the tree focused"));
    const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
    {
        ProgressShower shower(frame, wxS("Saving..."));
        shower.Update(1, 2);
        ASSERT_TRUE(shower.WasShown());
        guitest::Settle();
    }
    EXPECT_TRUE(guitest::PumpUntil([frame] { return wxWindow::FindFocus() == frame->GetTree(); },
                                   "the keyboard back in the tree"));
}

// Past the delay, a part whose measured pace says it is nearly done shows nothing, while one with
// no pace yet, or a new total, shows.
TEST(FrameFiles, ProgressOfAPartAboutToEndShowsNothing) {
    MainFrame* frame = apprun::Frame();
    const auto delay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
    const wxStopWatch watch;
    {
        ProgressShower shower(frame, wxS("Reading..."));
        shower.Update(0, 1000);
        ASSERT_TRUE(shower.WasShown()); // no pace to go by yet
    }
    // With 5 ms, 998 thousandths done in about 10 ms give about 0.01 ms for the last one, far
    // under the delay, so the update at 999 stays hidden.
    ProgressShower::SetDelayMilliseconds(5);
    {
        ProgressShower shower(frame, wxS("Reading..."));
        shower.Update(1, 1000); // the pace is measured from here
        const long start = watch.Time();
        // A busy wait, so the elapsed time surely passes the 5 ms delay.
        while (watch.Time() < start + 10)
            ;
        shower.Update(999, 1000);
        EXPECT_FALSE(shower.WasShown()); // the last thousandth takes a moment
        // A different total counts as a new part with no known pace, so past the delay it shows.
        shower.Update(1, 50000);
        EXPECT_TRUE(shower.WasShown()); // a new part, whose pace is not known
    }
}

} // namespace

// Everything the start reads is made before the application object exists: the history, the files
// to open or refuse, and the copies of an ended run.
apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        // The history that the last run left (the store is read when the
        // application object is made, so it is put there).
        wxConfigBase* store = wxConfigBase::Get(false);
        // A failed write of either history entry fails the start.
        if (!store || !store->Write(wxS("/3.7.0/Settings/file1"), WorkPath()) ||
            !store->Write(wxS("/3.7.0/Settings/file2"), OtherPath()))
            return false;

        apprun::BuildModel(WorkPath(), [](Model& model) { AddAlternative(model, wxS("House")); });
        apprun::BuildModel(OtherPath(), [](Model& model) { AddAlternative(model, wxS("Only")); });
        apprun::BuildModel(ReadOnlyPath(), [](Model& model) { AddAlternative(model, wxS("Sample")); });
        // Read-only for everyone, so saving in place is refused.
        chmod(ReadOnlyPath().fn_str(), 0444);
        apprun::BuildModel(DamagedPath(), [](Model&) {});
        Sql(DamagedPath(), "DROP TABLE WeightRulerValues");
        apprun::BuildModel(NewerPath(), [](Model&) {});
        Sql(NewerPath(), "UPDATE Properties SET Val = '1.4' WHERE Name = 'VER'");
        testfiles::WriteBytes(TextPath(), "Price, Location, Size\n");
        // 100 MB that are not a model: sparse, so cheap to make.
        const int fd = open(LargePath().fn_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        // ftruncate extends the file to 100 MiB without writing data.
        if (fd < 0 || ftruncate(fd, 100L * 1024 * 1024) != 0)
            return false;
        close(fd);

        // Copies of a run that ended: a child that was waited for.
        g_deadProcess = fork();
        // The child exits at once and is reaped by waitpid, so its pid names an ended process when
        // the copies are made.
        if (g_deadProcess == 0)
            _exit(0);
        waitpid(g_deadProcess, nullptr, 0);
        testfiles::WriteBytes(LeftCopy(wxS("Recent")), "copy");
        testfiles::WriteBytes(SideFile(LeftCopy(wxS("Recent"))),
                              std::string((Folder() + wxS("/Budget.orvex")).utf8_str()));
        testfiles::WriteBytes(LeftCopy(wxS("Old001")), "copy");
        testfiles::WriteBytes(SideFile(LeftCopy(wxS("Old001"))),
                              std::string((Folder() + wxS("/Archive.orvex")).utf8_str()));
        // Eight days back in seconds, set as Old001's times so start-up takes it as old, while
        // Recent keeps the current time.
        const time_t old = std::time(nullptr) - 8 * 24 * 60 * 60;
        const utimbuf stamp{old, old};
        utime(LeftCopy(wxS("Old001")).fn_str(), &stamp);
        // True only if nothing in the building raised a gtest failure.
        return !::testing::Test::HasFailure();
    };
    return options;
}
