#include "app/Application.h"

#include "model/TextConstants.h"
#include "platform/ConfigStore.h"
#include "platform/RegistrySettings.h"

#include <wx/fileconf.h>
#include <wx/frame.h>

Application::Application() = default;

Application::~Application() {
    delete registrySettings_;
    registrySettings_ = nullptr;
    // Detach the global store before deleting it; deleting flushes it.
    wxConfigBase::Set(nullptr);
    delete config_;
    config_ = nullptr;
}

void Application::InitConfig() {
    SetVendorName(ProductSettingsKeys::VendorName);
    SetAppName(ProductSettingsKeys::AppName);
    config_ = ConfigStore::CreateUserStore(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName);
    wxConfigBase::Set(config_);
    config_->SetPath(wxString(wxS("/")) + ProductSettingsKeys::Version);
    registrySettings_ = new RegistrySettings(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName,
                                             ProductSettingsKeys::Version, config_);
}

bool Application::OnInit() {
    InitConfig();
    auto* frame = new wxFrame(nullptr, wxID_ANY, ProductSettingsKeys::AppTitle, wxDefaultPosition,
                              wxSize(900, 650));
    frame->Show();
    SetTopWindow(frame);
    return true;
}

int Application::OnExit() {
    return wxApp::OnExit();
}
