// The current user's password change.
#pragma once

#include "dialogs/DialogResult.h"

#include <wx/dialog.h>

class Model;
class wxTextCtrl;

/// Old password, new password and its confirmation for the user logged in
/// to the open model. Ends with 4 after a change, 8 after a model-file error
/// (the opener reports it); any other refusal keeps the dialog open.
class WinChangePassword : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinChangePassword);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10060;
    static constexpr int ID_OLD_PASSWORD = 10061;
    static constexpr int ID_NEW_PASSWORD = 10062;
    static constexpr int ID_CONFIRM_PASSWORD = 10063;
    static constexpr int ID_OK = 10064;
    static constexpr int ID_CANCEL = 10065;
    static constexpr int ResultChanged = 4;
    static constexpr int ResultModelError = 8;
    static constexpr int PasswordMaxLength = 60;

    WinChangePassword();
    WinChangePassword(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxString(),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                      long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~WinChangePassword() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    void SetModel(Model* model) { model_ = model; }

    /// It ends with ResultModelError only while the model holds an access error.
    static DialogResult ResultOf(int code) {
        return code == ResultChanged      ? DialogResult::OK
               : code == ResultModelError ? DialogResult::ModelError
                                          : DialogResult::Cancel;
    }

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    /// Empties the strings and the fields, so no password outlives an attempt.
    void ClearPasswords();

    Model* model_ = nullptr;
    wxTextCtrl* oldText_ = nullptr;
    wxTextCtrl* newText_ = nullptr;
    wxTextCtrl* confirmText_ = nullptr;
    wxString oldPassword_;
    wxString newPassword_;
    wxString confirmPassword_;
};
