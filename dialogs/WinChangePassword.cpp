/*
 * Lets the logged-in user replace their password. CreateControls builds three masked rows that
 * fill the member strings, and OnOK reads them back, checks the old password through the model,
 * hashes the new one and stores it. The change goes through the decision-maker list on a bare copy
 * of the user, after which the session's user and the listed entry both get the new stored form.
 * Whichever way OnOK or OnCancel finishes after reading the fields, the strings and fields are
 * emptied, and the destructor empties the strings again.
 */
#include "dialogs/WinChangePassword.h"

#include "dialogs/DialogSkeleton.h"

#include "model/Model.h"
#include "platform/ProductSettingsKeys.h"
#include "storage/DBManager.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

wxIMPLEMENT_DYNAMIC_CLASS(WinChangePassword, wxDialog);

wxBEGIN_EVENT_TABLE(WinChangePassword, wxDialog)
    EVT_BUTTON(WinChangePassword::ID_OK, WinChangePassword::OnOK)
    EVT_BUTTON(WinChangePassword::ID_CANCEL, WinChangePassword::OnCancel)
wxEND_EVENT_TABLE()

WinChangePassword::WinChangePassword() = default;

WinChangePassword::WinChangePassword(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

// Empties the strings once more as the dialog goes, so they hold no password past it, whichever
// way it ended.
WinChangePassword::~WinChangePassword() {
    oldPassword_.clear();
    newPassword_.clear();
    confirmPassword_.clear();
}

bool WinChangePassword::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style) {
    if (!CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); }))
        return false;
    // Escape presses Cancel: GTK's dialog finds no button of the standard
    // cancel id to press by itself.
    SetEscapeId(ID_CANCEL);
    return true;
}

void WinChangePassword::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxFlexGridSizer* grid = AddFieldGrid(top);
    // Each row is masked, capped at PasswordMaxLength (60) characters, and given the address of
    // the string it fills; only the first row sets a width (150 pixels), and the others take the
    // default size.
    auto addRow = [&](const wxString& text, int id, wxString* value, const wxSize& size) {
        return AddTextRow(this, grid, text, id, value, wxTE_PASSWORD, PasswordMaxLength, size);
    };
    oldText_ = addRow(_("Old Password:"), ID_OLD_PASSWORD, &oldPassword_, wxSize(150, -1));
    newText_ = addRow(_("New Password:"), ID_NEW_PASSWORD, &newPassword_, wxDefaultSize);
    confirmText_ = addRow(_("Confirm New Password:"), ID_CONFIRM_PASSWORD, &confirmPassword_, wxDefaultSize);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    buttons->Add(5, 5, 1, wxALL, 5);
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), wxSizerFlags().CentreVertical().Border(wxALL, 5));
}

void WinChangePassword::ClearPasswords() {
    oldPassword_.clear();
    newPassword_.clear();
    confirmPassword_.clear();
    // The controls are null until CreateControls has run, so each one is checked before it is
    // emptied.
    for (wxTextCtrl* text : {oldText_, newText_, confirmText_})
        if (text)
            text->ChangeValue(wxString());
}

void WinChangePassword::OnOK(wxCommandEvent&) {
    // Copies the three fields into their strings before any comparison.
    TransferDataFromWindow();
    if (!oldText_ || !newText_ || !confirmText_ || !model_)
        return;
    ModelError code = ModelErrorNone;
    wxString message;
    long icon = wxICON_ERROR;
    // A mismatch is settled here with no model call: its message is shown, and the dialog stays
    // open for another try unless the model already holds an access error.
    if (newPassword_ != confirmPassword_) {
        code = ModelErrorWrongPassword;
        message = _("The entered new password and confirmation do not match.  Please reenter the new password.");
    } else {
        model_->CheckPassword(oldPassword_);
        // A wrong old password leaves its own code in the model, and its text is later shown
        // through GetErrorText.
        code = model_->GetLastError();
        if (code == ModelErrorNone) {
            DecisionMaker& user = model_->GetCurrentUser();
            wxString storedForm;
            // A hash that cannot be made counts as a failed change to the decision maker.
            if (!HashPassword(newPassword_, storedForm)) {
                code = ModelErrorModifyDecisionMaker;
            } else {
                // A working copy without listeners takes the change, so
                // nothing watching the user hears of it.
                DecisionMaker copy(user.GetID(), user.GetName(), user.GetType());
                copy.SetComments(user.GetComments());
                copy.SetPasswordHash(user.GetPasswordHash());
                // Name, comments and type are passed back unchanged, so the stored form is the
                // only thing that differs.
                code = model_->GetDecisionMakers().UpdateDecisionMaker(&copy, copy.GetName(), storedForm,
                                                                       copy.GetComments(), copy.GetType(), true);
                if (code == ModelErrorNone) {
                    // The session's user and the listed one must check the
                    // next change against the new password.
                    user.SetPasswordHash(storedForm);
                    if (DecisionMaker* listed = model_->GetDecisionMakers().FindById(user.GetID()))
                        listed->SetPasswordHash(storedForm);
                }
            }
            // The outcome is written back, so GetErrorText and HasAccessError below describe this
            // attempt and not the earlier password check.
            model_->SetLastError(code);
        }
        if (code == ModelErrorNone) {
            message = _("The password was successfully changed.");
            icon = wxICON_INFORMATION;
        } else {
            message = model_->GetErrorText();
        }
    }
    ClearPasswords();
    // An access error is left for the opener to report, so no box is shown for it here.
    if (!message.empty() && !model_->HasAccessError())
        wxMessageBox(message, ProductSettingsKeys::AppTitle, wxOK | icon, this);
    // Any other failure passes both tests, so the dialog stays open with empty fields.
    if (code == ModelErrorNone)
        EndModal(ResultChanged);
    else if (model_->HasAccessError())
        EndModal(ResultModelError);
}

void WinChangePassword::OnCancel(wxCommandEvent&) {
    ClearPasswords();
    EndModal(wxID_CANCEL);
}
