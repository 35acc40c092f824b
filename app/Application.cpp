#include "app/Application.h"

#include "app/MainFrame.h"
#include "app/ModalWatch.h"
#include "dialogs/WinAbout.h"
#include "platform/ConfigStore.h"
#include "platform/InstallFolder.h"
#include "platform/InstanceHandOver.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"

#include <wx/cmdline.h>
#include <wx/confbase.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/snglinst.h>
#include <wx/translation.h>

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
    helpShown_ = PrintUsageIfAsked();
    if (helpShown_)
        return true; // OnRun ends the program at once
    // A command line the parser rejects never stops start-up: the toolkit
    // has shown its usage text and nothing was named.
    wxApp::OnInit();
    // One copy per user: a refused start hands its file over and ends
    // without a window.
    if (CheckAdminToolRunning() || IsAnotherInstanceRunning()) {
        ForwardFileToInstance();
        return false;
    }
    CreateMainFrame();
    ListenForOtherInstances();
    OpenStartupModel();
    return true;
}

void Application::OnInitCmdLine(wxCmdLineParser& parser) {
    // Not the base: the toolkit's own switches are not offered.
    startupOptions_.OnInitCmdLine(parser);
}

bool Application::OnCmdLineParsed(wxCmdLineParser& parser) {
    return startupOptions_.OnCmdLineParsed(parser);
}

bool Application::PrintUsageIfAsked() {
    for (int i = 1; i < argc; ++i) {
        const wxString arg = argv[i];
        if (arg == wxS("--help") || arg == wxS("-h")) {
            wxCmdLineParser parser(argc, argv);
            OnInitCmdLine(parser);
            parser.Usage();
            return true;
        }
    }
    return false;
}

int Application::OnRun() {
    if (helpShown_)
        return 0;
    return wxApp::OnRun();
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
