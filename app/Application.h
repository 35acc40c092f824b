// The application object: settings, main window, shutdown.
#pragma once

#include <wx/app.h>

#include <memory>

class RegistrySettings;
class wxConfigBase;

class Application : public wxApp {
public:
    Application();
    ~Application() override;

    bool OnInit() override;
    int OnExit() override;

    RegistrySettings* GetRegistrySettings() const { return registrySettings_; }

private:
    void InitConfig();

    RegistrySettings* registrySettings_ = nullptr;
    wxConfigBase* config_ = nullptr;
};

wxDECLARE_APP(Application);
