/*
 * Logs the user in to a model held on a server. OnInitDialog fills in the user name the connection
 * manager last remembered and adds the decoded model name to the title. OnOK opens the model in
 * the store under that user and checks the password. It then either ends the dialog, keeping the
 * store's code in result_, or stays open for another try. The store and the model name come from
 * the constructor; the status bar is optional.
 */
#include "dialogs/WinDBLogin.h"

#include "dialogs/DialogSkeleton.h"

#include "model/Model.h"
#include "model/ModelStore.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

namespace {} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(WinDBLogin, wxDialog);

wxBEGIN_EVENT_TABLE(WinDBLogin, wxDialog)
    EVT_INIT_DIALOG(WinDBLogin::OnInitDialog)
    EVT_BUTTON(WinDBLogin::ID_OK, WinDBLogin::OnOK)
    EVT_BUTTON(WinDBLogin::ID_CANCEL, WinDBLogin::OnCancel)
wxEND_EVENT_TABLE()

WinDBLogin::WinDBLogin() {
    // The connection manager reads and writes the remembered login through the global config;
    // passing false keeps Get from creating a config when none exists yet.
    connections_.SetConfig(wxConfigBase::Get(false));
}

WinDBLogin::WinDBLogin(wxWindow* parent, ModelStore* target, const wxString& modelName, wxWindowID id,
                       const wxString& caption, const wxPoint& pos, const wxSize& size, long style) {
    connections_.SetConfig(wxConfigBase::Get(false));
    Create(parent, id, caption, pos, size, style);
    // Set after Create, which is enough because both are read only when the dialog starts and when
    // OK is pressed.
    modelName_ = modelName;
    target_ = target;
}

WinDBLogin::~WinDBLogin() {
    ClearPassword();
}

bool WinDBLogin::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style) {
    if (!CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); }))
        return false;
    // Escape presses Cancel: GTK's dialog finds no button of the standard
    // cancel id to press by itself.
    SetEscapeId(ID_CANCEL);
    return true;
}

void WinDBLogin::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxFlexGridSizer* grid = AddFieldGrid(top);
    userText_ = AddTextRow(this, grid, _("Username:"), ID_USER, &user_, 0, TextMaxLength);
    passwordText_ = AddTextRow(this, grid, _("User Password:"), ID_PASSWORD, &password_, wxTE_PASSWORD, TextMaxLength);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    buttons->Add(5, 5, 1, wxALL, 5);
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), wxSizerFlags().CentreVertical().Border(wxALL, 5));
}

void WinDBLogin::SetStatusBar(wxStatusBar* bar, int pane) {
    statusBar_ = bar;
    statusPane_ = pane;
}

void WinDBLogin::SetStatusText(const wxString& text) {
    if (statusBar_)
        statusBar_->SetStatusText(text, statusPane_);
}

void WinDBLogin::OnInitDialog(wxInitDialogEvent&) {
    // An empty decoded name leaves the caption as it is; otherwise the name is appended straight
    // onto it, with no separator.
    const wxString decoded = connections_.DecodeConnectionName(modelName_, false);
    if (!decoded.empty())
        SetTitle(GetTitle() + decoded);
    user_ = connections_.GetLoginUser();
    // Pushes the remembered user into its field; the password row stays empty.
    TransferDataToWindow();
}

void WinDBLogin::EnableInputs(bool enable) {
    for (wxTextCtrl* text : {userText_, passwordText_})
        if (text)
            text->Enable(enable);
}

void WinDBLogin::ClearPassword() {
    password_.clear();
    if (passwordText_)
        passwordText_->ChangeValue(wxString());
}

void WinDBLogin::OnOK(wxCommandEvent&) {
    TransferDataFromWindow();
    // Without a store nothing can be opened, so the press only empties the password and the dialog
    // stays open.
    if (!target_) {
        ClearPassword();
        return;
    }
    // The inputs stay disabled until one of the paths below turns them back on.
    EnableInputs(false);
    SetStatusText(wxS("Connecting to server..."));
    if (user_.empty()) {
        wxMessageBox(wxS("You must enter a username."), GetTitle(), wxOK | wxICON_ERROR, this);
    } else {
        {
            // The busy cursor lasts only for the open and the check, so it is gone before any box
            // below appears.
            wxBusyCursor busy;
            // Only a user the model holds may log in: one added here would
            // get in with an empty password.
            result_ = target_->Open(modelName_, user_, NewUser::Refuse);
            // Opening names the user; only the password lets them in. The
            // store checks it against the user's stored form.
            if (result_ == ModelErrorNone)
                result_ = target_->CheckPassword(user_, password_);
            // The opener never gets a half-open store.
            if (result_ != ModelErrorNone)
                target_->Close();
        }
        // No attempt keeps the password, whatever its outcome.
        ClearPassword();
        // Only an open failure or a wrong password counts as a retry: ModelErrorOpen, for example,
        // shows the box below and leaves the dialog open, while any other code ends it.
        if (result_ != ModelErrorOpen && result_ != ModelErrorWrongPassword) {
            // The user name is remembered only after a successful login.
            if (result_ == ModelErrorNone)
                connections_.SetLoginUser(user_);
            EnableInputs(true);
            SetStatusText(wxString());
            // Any other failure ends the login as one: the opener reads its code.
            EndModal(result_ == ModelErrorNone ? wxID_OK : wxID_CANCEL);
            return;
        }
        wxMessageBox(wxS("Cannot open model.  Please ensure that the user password is correct."), GetTitle(),
                     wxOK | wxICON_ERROR, this);
    }
    // Reached after the empty-name box or the retry box; emptying the password a second time after
    // the earlier clear does no harm.
    ClearPassword();
    EnableInputs(true);
    SetStatusText(wxString());
}

void WinDBLogin::OnCancel(wxCommandEvent&) {
    ClearPassword();
    // result_ keeps whatever the last attempt left in it.
    EndModal(wxID_CANCEL);
}
