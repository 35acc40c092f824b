// The server login for a model, and the status pane for progress texts.
#pragma once

#include "storage/ModelConnectionManager.h"

#include <wx/dialog.h>

class ModelStore;
class wxInitDialogEvent;
class wxStatusBar;
class wxTextCtrl;

/// Asks for the user name and password with which the model store opens a
/// model held by a server, and keeps the store's answer for the opener.
class WinDBLogin : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinDBLogin);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_OK = 10055;
    static constexpr int ID_USER = 10056;
    static constexpr int ID_PASSWORD = 10058;
    static constexpr int ID_CANCEL = 10059;
    static constexpr int TextMaxLength = 60;

    WinDBLogin();
    WinDBLogin(wxWindow* parent, ModelStore* target, const wxString& modelName, wxWindowID id = wxID_ANY,
               const wxString& caption = wxString(), const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~WinDBLogin() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    /// The model error code of the last attempt; 0 when the model was opened.
    int GetResult() const { return result_; }

    /// The status bar and pane that show the connection's progress.
    void SetStatusBar(wxStatusBar* statusBar, int pane);
    /// Writes into the kept pane; nothing without a status bar.
    void SetStatusText(const wxString& text);

private:
    wxStatusBar* statusBar_ = nullptr;
    int statusPane_ = 0;

    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void EnableInputs(bool enable);
    void ClearPassword();

    ModelConnectionManager connections_;
    ModelStore* target_ = nullptr;
    wxString modelName_;
    wxString user_;
    wxString password_;
    int result_ = 0;
    wxTextCtrl* userText_ = nullptr;
    wxTextCtrl* passwordText_ = nullptr;
};
