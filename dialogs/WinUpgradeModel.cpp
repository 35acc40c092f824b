/*
 * Asks for a model server's administration username and password and tries to open the database
 * with them. Run stores the database and model name; PrepareText finds the model's server through
 * a ModelConnectionManager on the global config and fills either the message or the error.
 * Validators move message_, error_, user_ and password_ between the members and the controls.
 * Upgrade either ends the dialog with wxID_OK or shows the failure text and stays open for another
 * try. The password is emptied after each attempt, on Cancel and in the destructor.
 */
#include "dialogs/WinUpgradeModel.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/WorkArea.h"

#include "storage/ModelConnectionManager.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

#include <initializer_list>

namespace {
const wchar_t* const kMessage = L"This model needs to be upgraded to a new format.";
// The %s is filled with the server's decoded connection name.
const wchar_t* const kServerPrompt =
    L"\n\nPlease enter the administration username and password for the model server '%s'.";
const wchar_t* const kNoServer = L"No model server could be associated with this model.  Please define a server "
                                 L"connection in the Orvex Administration tool.";
const wchar_t* const kOpenFailed =
    L"Please ensure that the username and password are correct, and that the model server is accessible.";
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(WinUpgradeModel, wxDialog);

wxBEGIN_EVENT_TABLE(WinUpgradeModel, wxDialog)
    EVT_INIT_DIALOG(WinUpgradeModel::OnInitDialog)
    EVT_BUTTON(WinUpgradeModel::ID_UPGRADE, WinUpgradeModel::OnUpgrade)
    EVT_BUTTON(WinUpgradeModel::ID_CANCEL, WinUpgradeModel::OnCancel)
wxEND_EVENT_TABLE()

WinUpgradeModel::WinUpgradeModel() = default;

WinUpgradeModel::WinUpgradeModel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

WinUpgradeModel::~WinUpgradeModel() {
    // Empties the password when the dialog goes, as Upgrade and Cancel do.
    password_.clear();
}

bool WinUpgradeModel::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style) {
    if (!CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); }))
        return false;
    // Escape presses Cancel: GTK's dialog finds no button of the standard
    // cancel id to press by itself.
    SetEscapeId(ID_CANCEL);
    // errorText_ is made in CreateControls, so the bold face can only be set once the controls
    // exist.
    wxFont bold = errorText_->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    errorText_->SetFont(bold);
    return true;
}

void WinUpgradeModel::CreateControls() {
    topSizer_ = new wxBoxSizer(wxVERTICAL);
    SetSizer(topSizer_);
    messageText_ = new wxStaticText(this, ID_MESSAGE, _("Message Text"));
    // A generic validator on static text sets its label from message_ on TransferDataToWindow; it
    // is not read back.
    messageText_->SetValidator(wxGenericValidator(&message_));
    topSizer_->Add(messageText_, wxSizerFlags().Expand().Border(wxALL, 5));
    errorText_ = new wxStaticText(this, ID_ERROR, _("Error Text"));
    errorText_->SetForegroundColour(wxColour(128, 0, 0));
    errorText_->SetValidator(wxGenericValidator(&error_));
    topSizer_->Add(errorText_, wxSizerFlags().Expand().Border(wxALL, 5));

    auto* block = new wxBoxSizer(wxVERTICAL);
    topSizer_->Add(block, wxSizerFlags().Expand().Border(wxALL, 5));
    const wxSizerFlags centred = wxSizerFlags().CentreVertical().Border(wxALL, 5);
    // Each row is a label and a 150-pixel field, aligned right, bound unfiltered to the given
    // string; the field is returned so its pointer can be kept.
    auto addRow = [&](const wxString& label, int id, long style, wxString* value) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        block->Add(row, wxSizerFlags().Right());
        row->Add(new wxStaticText(this, wxID_STATIC, label), centred);
        auto* field = new wxTextCtrl(this, id, wxString(), wxDefaultPosition, wxSize(150, -1), style,
                                     wxTextValidator(wxFILTER_NONE, value));
        row->Add(field, centred);
        return field;
    };
    userText_ = addRow(_("Admin username:"), ID_USER, 0, &user_);
    passwordText_ = addRow(_("Admin password:"), ID_PASSWORD, wxTE_PASSWORD, &password_);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    block->Add(buttons, wxSizerFlags().Right().Border(wxALL, 5));
    upgradeButton_ = new wxButton(this, ID_UPGRADE, _("Upgrade"));
    upgradeButton_->SetDefault();
    buttons->Add(upgradeButton_, centred);
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), centred);
}

// Shows nothing and returns false for a null database or an empty name; true only when Upgrade
// opened the database.
bool WinUpgradeModel::Run(DBManager* database, const wxString& modelName) {
    if (!database || modelName.empty())
        return false;
    database_ = database;
    modelName_ = modelName;
    PrepareText();
    return ShowModal() == wxID_OK;
}

void WinUpgradeModel::PrepareText() {
    ModelConnectionManager connections;
    // Get(false) creates no config when none exists yet.
    connections.SetConfig(wxConfigBase::Get(false));
    server_ = connections.GetModelServer(modelName_);
    if (!server_.empty()) {
        const wxString decoded = connections.DecodeConnectionName(server_, true);
        user_ = connections.GetAdminUser(server_);
        message_ = wxString(kMessage) + wxString::Format(kServerPrompt, decoded);
        return;
    }
    // Without a server, every input and Upgrade are disabled, so only Cancel is left.
    error_ = kNoServer;
    for (wxWindow* input : std::initializer_list<wxWindow*>{userText_, passwordText_, upgradeButton_})
        if (input)
            input->Disable();
}

// Pushes the members into the controls and sizes the window to the new text. Example: after a
// failed open, the longer error text makes the sizer's minimum taller, and the client area grows
// to match.
void WinUpgradeModel::UpdateLayout() {
    TransferDataToWindow();
    messageText_->Wrap(WrapWidth);
    errorText_->Wrap(WrapWidth);
    topSizer_->Layout();
    const wxSize minimum = topSizer_->GetMinSize();
    SetMinClientSize(minimum);
    SetClientSize(minimum);
    KeepInWorkArea(this);
    Refresh();
    if (!error_.empty())
        wxBell();
}

void WinUpgradeModel::OnInitDialog(wxInitDialogEvent&) {
    UpdateLayout();
}

void WinUpgradeModel::OnUpgrade(wxCommandEvent&) {
    TransferDataFromWindow();
    // With no server or no database, Open is never called and the attempt counts as failed.
    const bool opened = !server_.empty() && database_ && database_->Open(server_, user_, password_);
    // The administration password is wanted for this one attempt only.
    password_.clear();
    // ChangeValue clears the field without sending a text event, so each attempt needs the
    // password typed again.
    passwordText_->ChangeValue(wxString());
    if (opened) {
        EndModal(wxID_OK);
        return;
    }
    // The dialog stays open with the failure text, and the user can try again.
    error_ = kOpenFailed;
    UpdateLayout();
}

void WinUpgradeModel::OnCancel(wxCommandEvent&) {
    password_.clear();
    EndModal(wxID_CANCEL);
}
