// The About box, and the same box shown briefly as the start-up splash.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

class RegistrySettings;
class wxStaticText;

/// Product logo, edition line and version line. Built as the modal About
/// box, or as a caption-less splash that removes itself after two seconds.
class WinAbout : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinAbout);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_EDITION_TEXT = 10008;
    static constexpr int ID_VERSION_TEXT = 10001;
    static constexpr int SplashMilliseconds = 2000;
    static constexpr long AboutStyle = wxDEFAULT_DIALOG_STYLE;
    static constexpr long SplashStyle = wxSIMPLE_BORDER | wxSTAY_ON_TOP;

    WinAbout();
    /// With `about` set this shows the box modally and returns once the user
    /// closed it (the caller then destroys it); otherwise it shows the splash
    /// and returns at once, and the splash destroys itself.
    WinAbout(wxWindow* parent, RegistrySettings* settings, bool about);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = AboutStyle);
    void CreateControls();

    /// "Version 3.7.0 Build 295 (64-bit)".
    static wxString VersionLine();
    static wxString EditionLine();

    /// The About box's Close button, which Escape presses too.
    void AddCloseButton();

    wxStaticText* GetEditionText() const { return editionText_; }
    wxStaticText* GetVersionText() const { return versionText_; }

private:
    void OnTimer(wxTimerEvent& event);

    wxTimer timer_;
    wxStaticText* editionText_ = nullptr;
    wxStaticText* versionText_ = nullptr;
};
