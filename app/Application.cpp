#include "app/Application.h"

#include "app/MainFrame.h"
#include "app/ModalWatch.h"
#include "dialogs/WinAbout.h"
#include "platform/ConfigStore.h"
#include "platform/InstallFolder.h"
#include "platform/InstanceHandOver.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"
#include "platform/ToolkitFunction.h"

#include <wx/cmdline.h>
#include <wx/confbase.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/snglinst.h>
#include <wx/translation.h>

#include <algorithm>
#include <csignal>

Application::Application() : modalWatch_(std::make_unique<ModalWatch>()) {
    // Start-up moves into the installation folder; a relative name on the
    // command line still means the folder the user started from.
    startupOptions_.SetLaunchFolder(wxGetCwd());
    InitConfig();
}

Application::~Application() {
    // The windows are gone by now; the toolkit destroyed them.
    mainFrame_ = nullptr;
    settings_.reset();
    // Gives up the single-instance name and removes the socket.
    instanceServer_.reset();
    instanceChecker_.reset();
    ReleaseConfig();
}

void Application::InitConfig() {
    SetVendorName(ProductSettingsKeys::VendorName);
    SetAppName(ProductSettingsKeys::AppName);

    wxConfigBase* store = wxConfigBase::Get(false);
    if (!store) {
        store = ConfigStore::CreateUserStore(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName);
        wxConfigBase::Set(store);
    }
    config_ = store;
    // Every per-user setting lives below the version.
    config_->SetPath(wxS("/") + wxString(ProductSettingsKeys::Version) + wxS("/"));

    settings_ = std::make_unique<RegistrySettings>(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName,
                                                   ProductSettingsKeys::Version, config_);
    settings_->SetOwnInstallPath(InstallFolder::Find());

    // Files named without a folder (the quick-start guide, a relative file
    // on the command line) are the installed ones.
    const wxString installFolder = settings_->GetInstallPath();
    if (!installFolder.empty())
        wxSetWorkingDirectory(installFolder);
}

void Application::ReleaseConfig() {
    config_ = nullptr;
    delete wxConfigBase::Set(nullptr);
}

void Application::InitTranslations() {
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage(wxLANGUAGE_DEFAULT);
    // A catalogue shipped in the installation folder takes precedence.
    if (settings_) {
        const wxString folder = settings_->GetInstallPath();
        if (!folder.empty())
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
    }
    translations->AddStdCatalog();
    translations->AddCatalog(ProductSettingsKeys::ProductName);
}

bool Application::OnInit() {
    InitTranslations();
    // Options were answered before the toolkit started: the parser sees
    // file names only.
    wxApp::OnInit();
    // One copy per user: a refused start hands its file over and ends
    // without a window.
    if (CheckAdminToolRunning() || IsAnotherInstanceRunning()) {
        ForwardFileToInstance();
        CompleteStartupNotification();
        return false;
    }
    CreateMainFrame();
    CatchEndSignals();
    ListenForOtherInstances();
    OpenStartupModel();
    return true;
}

void Application::CatchEndSignals() {
    endRetry_.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { TryEnd(); }, endRetry_.GetId());
    // The toolkit calls the handler from its event loop, not from inside
    // the signal, so it may do all that Close does.
    SetSignalHandler(SIGTERM, &Application::OnEndSignal);
    SetSignalHandler(SIGHUP, &Application::OnEndSignal);
}

void Application::OnEndSignal(int) {
    wxGetApp().RequestEnd();
}

namespace {
// Takes a pop-up menu down as a click beside it would.
void TakeDownPopup(wxMenu* menu) {
    using Popdown = void (*)(void* gtkMenu);
    static const auto popdown = FindToolkitFunction<Popdown>("gtk_menu_popdown");
    if (popdown && menu && menu->m_menu)
        popdown(menu->m_menu);
}
} // namespace

int Application::FilterEvent(wxEvent& event) {
    // A pop-up menu that comes up while the program ends is taken down.
    if (endRequested_ && event.GetEventType() == wxEVT_MENU_OPEN && static_cast<wxMenuEvent&>(event).IsPopup())
        CallAfter([this] { TakeDownPopups(); });
    return wxApp::FilterEvent(event);
}

void Application::TakeDownPopups() {
    for (wxMenu* menu : modalWatch_->OpenPopups())
        if (menu->m_popupShown)
            TakeDownPopup(menu);
}

bool Application::AnyPopupUp() const {
    const std::vector<wxMenu*> menus = modalWatch_->OpenPopups();
    return std::any_of(menus.begin(), menus.end(), [](const wxMenu* menu) { return menu->m_popupShown; });
}

void Application::RequestEnd() {
    if (endRequested_)
        return;
    endRequested_ = true;
    // A file handed over now would never be looked at; the socket goes.
    instanceServer_.reset();
    // Nobody is there to answer: what is up is cancelled, what comes is refused.
    modalWatch_->RefuseAll();
    modalWatch_->CancelAll();
    TakeDownPopups();
    // The handler may run inside any loop, a dialog's or a yield's: the
    // window ends from the main loop only.
    CallAfter(&Application::TryEnd);
}

void Application::TryEnd() {
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    const wxEventLoopBase* main = GetMainLoop();
    // A pop-up menu runs GTK's loop under the window that showed it.
    const bool nested = (active && ((main && active != main) || active->IsYielding())) || AnyPopupUp();
    // The user may have closed the window already.
    MainFrame* frame =
        mainFrame_ && wxTopLevelWindows.Find(mainFrame_) && !mainFrame_->IsBeingDeleted() ? mainFrame_ : nullptr;
    if (frame && (nested || frame->IsBusy())) {
        // A cancelled dialog's caller, or an open or save, is still on its
        // way back; one more moment.
        endRetry_.StartOnce(50);
        return;
    }
    if (frame)
        frame->EndKeepingWork();
    // Gives up the single-instance name: its lock file goes.
    instanceChecker_.reset();
    ExitMainLoop();
}

void Application::OnInitCmdLine(wxCmdLineParser& parser) {
    // Not the base: the toolkit's own switches are not offered.
    startupOptions_.OnInitCmdLine(parser);
}

bool Application::OnCmdLineParsed(wxCmdLineParser& parser) {
    return startupOptions_.OnCmdLineParsed(parser);
}

void Application::OpenStartupModel() {
    if (mainFrame_)
        mainFrame_->OpenModelFile(startupOptions_.GetStartupModelPath());
}

void Application::CreateMainFrame() {
    auto* frame = new MainFrame(settings_.get(), modalWatch_.get());
    mainFrame_ = frame;
    SetTopWindow(frame);
    frame->Layout();
    frame->Show();
    // The splash shows itself and goes after two seconds on its own. Files
    // handed over meanwhile wait for it, as under any dialog, so that of
    // several only the last opens and the others are named.
    modalWatch_->Hold(new WinAbout(frame, settings_.get(), false));
}
