/*
 * Asks a yes-or-no question whose answer can also cover every later item. The message constructor
 * builds the controls around a placeholder, then puts in the caller's title, message and question
 * icon and refits the box. Each of the four buttons ends the modal loop with its own code. Ask and
 * AskingOver wrap building and showing the dialog into a single call that the import rules can
 * hold.
 */
#include "dialogs/WinConfirmAction.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/WorkArea.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(WinConfirmAction, wxDialog);

wxBEGIN_EVENT_TABLE(WinConfirmAction, wxDialog)
    EVT_BUTTON(WinConfirmAction::ID_YES, WinConfirmAction::OnYes)
    EVT_BUTTON(WinConfirmAction::ID_YES_TO_ALL, WinConfirmAction::OnYesToAll)
    EVT_BUTTON(WinConfirmAction::ID_NO, WinConfirmAction::OnNo)
    EVT_BUTTON(WinConfirmAction::ID_NO_TO_ALL, WinConfirmAction::OnNoToAll)
    EVT_CLOSE(WinConfirmAction::OnClose)
wxEND_EVENT_TABLE()

WinConfirmAction::WinConfirmAction() = default;

WinConfirmAction::WinConfirmAction(wxWindow* parent, const wxString& message, const wxString& title) {
    // The caption given here is replaced straight away by the caller's title.
    Create(parent, ID_WINCONFIRMACTION, _("Confirm Action"), wxDefaultPosition, wxSize(400, 300), Style);
    SetTitle(title);
    if (message_)
        message_->SetLabelText(message);
    if (icon_)
        icon_->SetBitmap(wxArtProvider::GetBitmap(wxART_QUESTION, wxART_CMN_DIALOG));
    // The box was fitted to the placeholder; a long question makes it grow.
    if (GetSizer()) {
        GetSizer()->SetSizeHints(this);
        Fit();
    }
    Centre(wxBOTH);
    KeepInWorkArea(this);
}

WinConfirmAction::WinConfirmAction(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool WinConfirmAction::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style) {
    return CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); });
}

void WinConfirmAction::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(messageRow, 0, wxEXPAND | wxALL, 5);
    icon_ = new wxStaticBitmap(this, wxID_STATIC, wxNullBitmap);
    messageRow->Add(icon_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    message_ = new wxStaticText(this, wxID_STATIC, _("A message"));
    messageRow->Add(message_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* yes = new wxButton(this, ID_YES, _("&Yes"));
    yes->SetDefault();
    buttonRow->Add(yes, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttonRow->Add(new wxButton(this, ID_YES_TO_ALL, _("Ye&s To All")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttonRow->Add(new wxButton(this, ID_NO, _("&No")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttonRow->Add(new wxButton(this, ID_NO_TO_ALL, _("N&o To All")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

int WinConfirmAction::Ask(wxWindow* parent, const wxString& message, const wxString& title) {
    // The dialog lives on the stack for a single question, so every call builds and fits a fresh
    // one.
    WinConfirmAction dialog(parent, message, title);
    return dialog.ShowModal();
}

ConfirmActionFunction WinConfirmAction::AskingOver(wxWindow* parent) {
    // The function keeps the raw parent pointer, so that window must still exist whenever the
    // function is called.
    return [parent](const wxString& message, const wxString& title) {
        return Ask(parent, message, title);
    };
}

void WinConfirmAction::OnYes(wxCommandEvent&) {
    // The answers are the dialog's own return codes, not wx ids: 0 for Yes, counting up to 3 for
    // No To All.
    EndModal(0);
}

void WinConfirmAction::OnYesToAll(wxCommandEvent&) {
    EndModal(1);
}

void WinConfirmAction::OnNo(wxCommandEvent&) {
    EndModal(2);
}

void WinConfirmAction::OnNoToAll(wxCommandEvent&) {
    EndModal(3);
}

void WinConfirmAction::OnClose(wxCloseEvent& event) {
    // Closing a modal question counts as No, so the caller only ever gets an answer from 0 to 3; a
    // modeless dialog is left to the default close handling.
    if (IsModal())
        EndModal(2);
    else
        event.Skip();
}
