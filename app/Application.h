// The application object: process-wide services, start-up and shutdown.
#pragma once

#include "app/StartupOptions.h"
#include "model/XmlParserGuard.h"
#include "solve/SolverLibrary.h"
#include "storage/DBManager.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

class InstanceServer;
class MainFrame;
class ModalWatch;
class RegistrySettings;
class wxConfigBase;
class wxSingleInstanceChecker;

/// Whether another process holds the checker's name; false without a checker.
bool CheckRunningInstance(wxSingleInstanceChecker* checker);

/// Owns what exists before any window: the per-user configuration store
/// (kept below the version key), the settings object, the XML parser
/// library's lifetime and the solver library. Start-up shows the main
/// window with the splash above it; the destructor releases everything in a
/// fixed order.
class Application : public wxApp {
public:
    Application();
    ~Application() override;

    bool OnInit() override;
    /// Declares only the "input file" parameter (no switches of the toolkit).
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    /// Keeps count of the pop-up menus that are up, which run a loop of
    /// their own under the window that showed them.
    int FilterEvent(wxEvent& event) override;

    /// Creates, lays out and shows the main window, then the splash.
    virtual void CreateMainFrame();
    /// Names the program, attaches the configuration store at the version
    /// key, creates the settings object and moves into the installation folder.
    virtual void InitConfig();
    /// Detaches the global configuration store and deletes it, which flushes it.
    virtual void ReleaseConfig();

    /// Opens the model named on the command line, or a new one, in the main window.
    void OpenStartupModel();

    /// SIGTERM and SIGHUP (the desktop's logout) end the program as Close
    /// does, without questions and with status 0: see RequestEnd.
    void CatchEndSignals();
    /// Starts the end without questions: hand-overs stop, dialogs that are
    /// up are cancelled and new ones are refused; the main window ends,
    /// keeping unsaved work in its working copy, as soon as no dialog, open,
    /// save or yield is under way, and the main loop then ends.
    void RequestEnd();
    bool IsEnding() const { return endRequested_; }

    /// True when the administration tool runs; its message has then been shown.
    bool CheckAdminToolRunning();
    /// Takes this program's single-instance name; true when another copy of
    /// this user holds it.
    bool IsAnotherInstanceRunning();
    /// Hands the start-up model (or nothing) to the running copy; true when
    /// that copy took it. A named model that a copy holding the name did not
    /// take (no answer, or not listening yet) is named in a message box.
    bool ForwardFileToInstance();
    /// Ends the launcher's busy feedback for this start (the desktop entry
    /// asks for it), which GTK does only once a window shows: a start that
    /// hands its file over shows none. Raises nothing.
    static void CompleteStartupNotification();

    MainFrame* GetMainFrame() const { return mainFrame_; }
    StartupOptions& GetStartupOptions() { return startupOptions_; }
    RegistrySettings* GetRegistrySettings() const { return settings_.get(); }
    wxConfigBase* GetConfig() const { return config_; }
    /// The solver library's loader; VLMLib stays loaded until the
    /// application object goes, after every window.
    SolverLibrary* GetSolverLibrary() { return &solverLibrary_; }

private:
    /// Loads the translation catalogue of the user's language.
    void InitTranslations();
    /// Lets later copies hand their files to the main window.
    void ListenForOtherInstances();
    /// The per-user folder of the instance names and the socket, found once.
    wxString InstanceFolder();
    /// The end RequestEnd started, once nothing is under way; tried again
    /// a moment later while something is.
    void TryEnd();
    static void OnEndSignal(int signal);
    /// Takes down the pop-up menus that are up.
    void TakeDownPopups();
    /// A pop-up menu's own loop is running.
    bool AnyPopupUp() const;

    // Made first of all, so that it is the last modal-dialog hook asked.
    std::unique_ptr<ModalWatch> modalWatch_;
    MainFrame* mainFrame_ = nullptr;
    std::unique_ptr<RegistrySettings> settings_;
    StartupOptions startupOptions_;
    std::unique_ptr<wxSingleInstanceChecker> instanceChecker_;
    std::unique_ptr<InstanceServer> instanceServer_;
    wxString instanceFolder_;
    bool instanceFolderKnown_ = false;
    bool endRequested_ = false;
    wxTimer endRetry_;
    // Loads VLMLib when constructed, before any window exists; declared
    // first of the members with a lifetime so that it is unloaded last.
    SolverLibrary solverLibrary_;
    // Destroyed after the XML parser guard and before the solver library.
    DBEnvironment dbEnvironment_;
    XmlParserGuard xmlParserGuard_;
    wxConfigBase* config_ = nullptr;
};

wxDECLARE_APP(Application);
