// The preferences dialog over real settings, folders and an open model.
#include "DialogTestSupport.h"
#include "XmlModelFixture.h"

#include "dialogs/WinOptions.h"
#include "model/ModelChangeLog.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"

#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/log.h>

namespace {

using dialogtest::Click;
using dialogtest::RunModal;
using dialogtest::Text;

wxString Folder(const wxString& name) {
    // Every folder and file these tests use lives under the test temp directory.
    return testenv::TempDir() + wxS("/") + name;
}

void Touch(const wxString& path) {
    wxFile file;
    // Overwriting is allowed, so touching an existing file succeeds; the file is closed again when
    // it goes out of scope.
    ASSERT_TRUE(file.Create(path, true));
}

/// What a run of the dialog left behind.
struct Outcome {
    int result = 0;
    std::vector<wxString> messages;
    // The other fields record, in turn, the stored folder, the settings object's folder, and the
    // model's change-log state and folder after the run.
    wxString storedLogging; // as the configuration store holds it; "" when never written
    wxString storedFolder;
    wxString settingsFolder;
    bool logEnabled = false;
    bool logOpen = false;
    wxString logFolder;
};

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetActiveTarget returns the previous target, which is deleted; wx log output goes to
        // standard error instead of the GUI target.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Owner"), wxPoint(20, 20), wxSize(500, 400));
        frame->Show();
        oldFolder = Folder(wxS("Logs"));
        // The old folder is rebuilt each time with two .log files and one .txt, so the copy tests
        // can check that only .log files move.
        wxFileName::Rmdir(oldFolder, wxPATH_RMDIR_RECURSIVE);
        wxFileName::Mkdir(oldFolder, 0777, wxPATH_MKDIR_FULL);
        Touch(oldFolder + wxS("/Options.log"));
        Touch(oldFolder + wxS("/Other.log"));
        Touch(oldFolder + wxS("/notes.txt"));
        const wxString file = Folder(wxS("settings.conf"));
        // The settings file is removed so that nothing has been written to the store when a test
        // starts, and unwritten values read back as "".
        if (wxFileExists(file))
            wxRemoveFile(file);
        store = std::make_unique<wxFileConfig>(wxS("Orvex UVR"), wxS("Norvane Systems Inc."), file, wxString(),
                                               wxCONFIG_USE_LOCAL_FILE);
        registry = std::make_unique<RegistrySettings>(wxS("Norvane Systems Inc."), wxS("Orvex UVR"), wxS("3.7.0"),
                                                      store.get());
        model = xmltest::OpenModel(wxS("Options"));
    }
    void TearDown() override {
        model->Close();
        frame->Destroy();
        guitest::Settle();
    }

    /// Logging as given, the old folder, the model's log following them.
    void Start(bool logging) {
        // Logging and the folder are set only in memory, and the model's change log is made to
        // follow them; it is opened only when logging is on.
        settings.Load(registry.get());
        settings.SetLoggingOn(logging);
        settings.SetLogDir(oldFolder, false);
        ModelChangeLog& log = model->GetChangeLog();
        log.SetFolder(settings.GetLogDir());
        log.SetEnabled(logging);
        if (logging)
            model->OpenChangeLog();
    }

    /// Sets the box and the folder field as the user would, presses OK and
    /// answers the questions in turn.
    Outcome Run(bool logging, const wxString& folder, std::vector<int> answers, bool withModel = true) {
        Outcome outcome;
        WinOptions dialog(frame, WinOptions::ID_DIALOG, wxS("Preferences"));
        dialog.SetModel(withModel ? model.get() : nullptr);
        dialog.SetChangeLogSettings(&settings);
        outcome.result = RunModal(dialog, [&] {
            auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(WinOptions::ID_LOGGING));
            // The event is sent by hand because wxCheckBox::SetValue emits no wxEVT_CHECKBOX, and
            // it is sent only when the value changes.
            if (box->GetValue() != logging) {
                box->SetValue(logging);
                wxCommandEvent clicked(wxEVT_CHECKBOX, WinOptions::ID_LOGGING);
                clicked.SetInt(logging ? 1 : 0);
                clicked.SetEventObject(box);
                box->GetEventHandler()->ProcessEvent(clicked);
            }
            if (!folder.empty())
                Text(dialog, WinOptions::ID_LOG_DIR)->SetValue(folder);
            // The script is set up before OK is clicked, so every box that OK raises takes the
            // next answer in order.
            guitest::ModalScript script;
            for (int answer : answers)
                script.Then(answer);
            Click(dialog, WinOptions::ID_OK);
            outcome.messages = script.Messages();
        });
        // The stored values are read after the dialog has closed, so they show only what OK wrote
        // to the store.
        registry->ReadString(RegistrySettings::UserScope, ProductSettingsKeys::OptionsGroup,
                             ProductSettingsKeys::LoggingOnValue, outcome.storedLogging);
        registry->ReadString(RegistrySettings::UserScope, ProductSettingsKeys::OptionsGroup,
                             ProductSettingsKeys::LogDirValue, outcome.storedFolder);
        outcome.settingsFolder = settings.GetLogDir();
        outcome.logEnabled = model->GetChangeLog().IsEnabled();
        outcome.logOpen = model->GetChangeLog().IsOpen();
        outcome.logFolder = model->GetChangeLog().GetFolder();
        return outcome;
    }

    wxFrame* frame = nullptr;
    wxString oldFolder;
    std::unique_ptr<wxFileConfig> store;
    std::unique_ptr<RegistrySettings> registry;
    ChangeLogSettings settings;
    std::unique_ptr<Model> model;
};

const wxString kCopyQuestion = wxS("Would you like to copy existing log files to the new log folder?\n\nNote:  if log "
                                   "files already exist in the new folder they may be overwritten.");
const wxString kCreateQuestion = wxS("The specified log directory does not exist.  Would you like to create it?");

TEST_F(OptionsTest, FolderAndLoggingChanges) {
    const struct {
        const char* label;
        bool loggingBefore;
        bool logging;
        wxString folder; // typed; empty leaves the field as shown
        std::vector<int> answers;
        std::vector<wxString> messages;
        bool folderTaken;
        bool logOpen;
    } cases[] = {
        {"box cleared after the folder was edited", true, false, Folder(wxS("Elsewhere")), {}, {}, false, false},
        {"switched on, same folder", false, true, wxString(), {}, {}, false, true},
        {"trailing separator alone", true, true, Folder(wxS("Logs")), {}, {}, false, true},
        {"dots in the path", true, true, Folder(wxS("Logs/./")), {}, {}, false, true},
        {"letter case differs",
         true,
         true,
         Folder(wxS("LOGS")),
         {wxID_YES, wxID_NO},
         {kCreateQuestion, kCopyQuestion},
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // These folders are removed before each case, so the LOGS case is asked to create its
        // folder every time.
        wxFileName::Rmdir(Folder(wxS("LOGS")), wxPATH_RMDIR_RECURSIVE);
        wxFileName::Rmdir(Folder(wxS("Elsewhere")), wxPATH_RMDIR_RECURSIVE);
        Start(c.loggingBefore);
        const Outcome outcome = Run(c.logging, c.folder, c.answers);
        EXPECT_EQ(WinOptions::ID_OK, outcome.result);
        EXPECT_EQ(c.messages, outcome.messages);
        EXPECT_EQ(c.logging ? wxS("1") : wxS("0"), outcome.storedLogging);
        // The expected folder always ends with a separator: for example, typing Folder("Logs")
        // still stores oldFolder plus "/".
        const wxString expectedFolder = c.folderTaken ? Folder(wxS("LOGS/")) : oldFolder + wxS("/");
        EXPECT_EQ(expectedFolder, outcome.storedFolder);
        EXPECT_EQ(expectedFolder, outcome.settingsFolder);
        EXPECT_EQ(c.logging, outcome.logEnabled);
        EXPECT_EQ(c.logOpen, outcome.logOpen);
        // Nothing was copied anywhere.
        EXPECT_FALSE(wxFileExists(Folder(wxS("LOGS/Other.log"))));
    }
}

TEST_F(OptionsTest, ANewFolderIsCreatedAndTheLogsCopied) {
    Start(true);
    const wxString target = Folder(wxS("new/logs"));
    // Removing "new" makes both levels of new/logs missing, so the create question comes before
    // the copy question.
    wxFileName::Rmdir(Folder(wxS("new")), wxPATH_RMDIR_RECURSIVE);
    const Outcome outcome = Run(true, target, {wxID_YES, wxID_YES});
    EXPECT_EQ(WinOptions::ID_OK, outcome.result);
    EXPECT_EQ((std::vector<wxString>{kCreateQuestion, kCopyQuestion}), outcome.messages);
    EXPECT_TRUE(wxFileExists(target + wxS("/Options.log")));
    EXPECT_TRUE(wxFileExists(target + wxS("/Other.log")));
    EXPECT_FALSE(wxFileExists(target + wxS("/notes.txt")));
    EXPECT_EQ(target + wxS("/"), outcome.storedFolder);
    // The stored folder ends with a separator, while the model's log folder is the target without
    // one.
    EXPECT_EQ(target, outcome.logFolder);
    EXPECT_TRUE(outcome.logOpen);

    // A copy from a folder without log files is a success too.
    EXPECT_TRUE(WinOptions::CopyLogFiles(Folder(wxS("new")), oldFolder));
    EXPECT_FALSE(WinOptions::CopyLogFiles(Folder(wxS("missing")), oldFolder));
    EXPECT_FALSE(WinOptions::CopyLogFiles(oldFolder, Folder(wxS("missing"))));
}

TEST_F(OptionsTest, ACopyFailureKeepsTheOldFolderAndLog) {
    Start(true);
    // A folder matching the pattern cannot be copied as a file.
    wxFileName::Mkdir(oldFolder + wxS("/archive.log"), 0777, wxPATH_MKDIR_FULL);
    const wxString target = Folder(wxS("Target"));
    wxFileName::Mkdir(target, 0777, wxPATH_MKDIR_FULL);
    // The target already exists, so no create question is asked; Yes accepts the copy, and OK
    // closes the failure box.
    const Outcome outcome = Run(true, target, {wxID_YES, wxID_OK});
    // A failed step ends with ID_LOG_DIR; nothing is stored, and the settings and the open log
    // keep the old folder.
    EXPECT_EQ(WinOptions::ID_LOG_DIR, outcome.result);
    EXPECT_EQ((std::vector<wxString>{kCopyQuestion, wxS("The log files could not be copied to the new log folder.")}),
              outcome.messages);
    EXPECT_EQ(wxString(), outcome.storedFolder);
    EXPECT_EQ(wxString(), outcome.storedLogging);
    EXPECT_EQ(oldFolder + wxS("/"), outcome.settingsFolder);
    EXPECT_EQ(oldFolder + wxS("/"), outcome.logFolder);
    EXPECT_TRUE(outcome.logOpen);
}

TEST_F(OptionsTest, RefusalsStoreNothing) {
    Start(true);
    const wxString missing = Folder(wxS("never"));
    wxFileName::Rmdir(missing, wxPATH_RMDIR_RECURSIVE);
    Outcome outcome = Run(true, missing, {wxID_NO});
    EXPECT_EQ(WinOptions::ID_LOG_DIR, outcome.result);
    EXPECT_EQ(std::vector<wxString>{kCreateQuestion}, outcome.messages);
    EXPECT_EQ(wxString(), outcome.storedFolder);
    EXPECT_FALSE(wxDirExists(missing));

    // A folder under a file cannot be made.
    Touch(Folder(wxS("plain")));
    outcome = Run(true, Folder(wxS("plain/sub")), {wxID_YES, wxID_OK});
    EXPECT_EQ(WinOptions::ID_LOG_DIR, outcome.result);
    EXPECT_EQ((std::vector<wxString>{kCreateQuestion, wxS("The log directory could not be created.")}),
              outcome.messages);
    EXPECT_EQ(wxString(), outcome.storedLogging);

    // Without settings OK ends as Cancel does.
    WinOptions dialog(frame, WinOptions::ID_DIALOG, wxS("Preferences"));
    // Without SetChangeLogSettings, OK ends the dialog with ID_CANCEL.
    EXPECT_EQ(WinOptions::ID_CANCEL, RunModal(dialog, [&] { Click(dialog, WinOptions::ID_OK); }));
}

TEST_F(OptionsTest, EscapeCancelsAndStoresNothing) {
    Start(false);
    const wxString folder = settings.GetLogDir();
    WinOptions dialog(frame, WinOptions::ID_DIALOG, wxS("Preferences"));
    dialog.SetModel(model.get());
    dialog.SetChangeLogSettings(&settings);
    EXPECT_EQ(WinOptions::ID_CANCEL, RunModal(dialog, [&] {
                  // The typed folder is discarded by Escape, so the settings keep their folder and
                  // logging stays off.
                  Text(dialog, WinOptions::ID_LOG_DIR)->SetValue(wxS("/nowhere"));
                  dialogtest::PressEscape(dialog);
              }));
    EXPECT_EQ(folder, settings.GetLogDir());
    EXPECT_FALSE(settings.IsLoggingOn());
}

TEST_F(OptionsTest, WithoutAModelOnlyTheSettingsChange) {
    Start(false);
    // Without a model the stored flag becomes "1", but the model's change log stays disabled and
    // closed.
    const Outcome outcome = Run(true, wxString(), {}, false);
    EXPECT_EQ(WinOptions::ID_OK, outcome.result);
    EXPECT_EQ(wxS("1"), outcome.storedLogging);
    EXPECT_FALSE(outcome.logEnabled);
    EXPECT_FALSE(outcome.logOpen);
}

TEST_F(OptionsTest, BrowseFillsTheFieldAndLoggingEnablesIt) {
    Start(false);
    WinOptions dialog(frame, WinOptions::ID_DIALOG, wxS("Preferences"), wxDefaultPosition, wxSize(300, 200));
    dialog.SetChangeLogSettings(&settings);
    wxString start;
    // The chooser records the folder it is started from and returns a fixed pick, so no real
    // folder dialog opens.
    dialog.SetFolderChooser([&](const wxString&, const wxString& from) {
        start = from;
        return Folder(wxS("Picked"));
    });
    RunModal(dialog, [&] {
        // UpdateWindowUI runs the update-UI handlers now, so enabled states can be checked without
        // waiting for idle time.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(Text(dialog, WinOptions::ID_LOG_DIR)->IsEnabled());
        EXPECT_FALSE(dialog.FindWindow(WinOptions::ID_BROWSE)->IsEnabled());
        auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(WinOptions::ID_LOGGING));
        box->SetValue(true);
        wxCommandEvent clicked(wxEVT_CHECKBOX, WinOptions::ID_LOGGING);
        clicked.SetInt(1);
        box->GetEventHandler()->ProcessEvent(clicked);
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(Text(dialog, WinOptions::ID_LOG_DIR)->IsEnabled());
        Click(dialog, WinOptions::ID_BROWSE);
        EXPECT_EQ(Folder(wxS("Picked")), Text(dialog, WinOptions::ID_LOG_DIR)->GetValue());
        guitest::Settle();
        guitest::SaveScreenshot(&dialog, wxS("preferences"));
    });
    // The chooser starts from the settings' folder, which ends with a separator.
    EXPECT_EQ(oldFolder + wxS("/"), start);
}

} // namespace
