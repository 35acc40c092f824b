#include "app/Application.h"

#include "app/ShellFrame.h"
#include "dialogs/WinAbout.h"
#include "platform/ConfigStore.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"

#include <wx/confbase.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/translation.h>

Application::Application() {
    InitConfig();
}

Application::~Application() {
    // The windows are gone by now; the toolkit destroyed them.
    mainFrame_ = nullptr;
    delete settings_;
    settings_ = nullptr;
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

    settings_ = new RegistrySettings(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName,
                                     ProductSettingsKeys::Version, config_);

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
    // A command line the parser rejects never stops start-up: the toolkit
    // has shown its usage text and nothing was named.
    wxApp::OnInit();
    CreateMainFrame();
    return true;
}

void Application::CreateMainFrame() {
    auto* frame = new ShellFrame(settings_);
    mainFrame_ = frame;
    SetTopWindow(frame);
    frame->Layout();
    frame->Show();
    // The splash shows itself and goes after two seconds on its own.
    new WinAbout(frame, settings_, false);
}
