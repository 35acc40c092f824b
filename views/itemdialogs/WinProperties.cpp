/*
 * Edits one model item's name and description. Text validators bind the two controls to name_ and
 * description_. SetItem loads the item's texts and keeps copies of them. Apply writes the texts
 * through ModifyItem only when they differ from those copies. Update-UI events enable the fields
 * and the OK button according to the permission checker. SetController registers the dialog with
 * its host, and EndModal and the destructor both end that registration.
 */
#include "views/itemdialogs/WinProperties.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/ItemValidation.h"
#include "model/Measurement.h"
#include "model/PermissionChecker.h"
#include "views/commands/ItemCommands.h"
#include "views/itemdialogs/ItemDialogHost.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/tree/TreeNavigator.h"
#include "views/tree/TreeNodeData.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

wxIMPLEMENT_CLASS(WinProperties, wxDialog);

wxBEGIN_EVENT_TABLE(WinProperties, wxDialog)
    EVT_TEXT(WinProperties::ID_NAME, WinProperties::OnNameText)
    EVT_UPDATE_UI(WinProperties::ID_NAME, WinProperties::OnUpdateText)
    EVT_UPDATE_UI(WinProperties::ID_DESCRIPTION, WinProperties::OnUpdateText)
    EVT_BUTTON(WinProperties::ID_PREVIOUS, WinProperties::OnPrevious)
    EVT_BUTTON(WinProperties::ID_NEXT, WinProperties::OnNext)
    EVT_BUTTON(WinProperties::ID_OK, WinProperties::OnOK)
    EVT_UPDATE_UI(WinProperties::ID_OK, WinProperties::OnUpdateOK)
    EVT_BUTTON(WinProperties::ID_CANCEL, WinProperties::OnCancel)
wxEND_EVENT_TABLE()

WinProperties::WinProperties() = default;

WinProperties::WinProperties(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

WinProperties::~WinProperties() {
    // The host holds this dialog as its modal dialog, so the registration ends before the window
    // is destroyed.
    Unregister();
}

bool WinProperties::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style) {
    // The fields sit on a notebook page, so validation must reach them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    if (!CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); }))
        return false;
    // The flag is set again after the skeleton's creation, so it holds whatever that step did to
    // the extra style.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    // GTK closes nothing on Escape by itself when no button has the
    // standard cancel id.
    SetEscapeId(ID_CANCEL);
    return true;
}

void WinProperties::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxSize(250, 200), wxBK_TOP, wxS("notebook"));
    auto* page = new wxPanel(notebook, ID_PANEL, wxDefaultPosition, wxSize(100, 80), wxTAB_TRAVERSAL);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(pageSizer);

    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    pageSizer->Add(nameRow, wxSizerFlags().Expand().Border(wxALL, 5));
    nameRow->Add(new wxStaticText(page, wxID_STATIC, _("Name:")),
                 wxSizerFlags().CentreVertical().Border(wxTOP | wxBOTTOM | wxRIGHT, 5));
    // The validator copies between the control and name_ on TransferDataToWindow and
    // TransferDataFromWindow; Apply depends on that copy.
    nameText_ = new wxTextCtrl(page, ID_NAME, wxString(), wxDefaultPosition, wxSize(180, -1), 0,
                               wxTextValidator(wxFILTER_NONE, &name_));
    nameRow->Add(nameText_, wxSizerFlags(1).CentreVertical().Border(wxALL, 5));

    pageSizer->Add(new wxStaticText(page, wxID_STATIC, _("Description:")),
                   wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, 5));
    descriptionText_ = new wxTextCtrl(page, ID_DESCRIPTION, wxString(), wxDefaultPosition, wxDefaultSize,
                                      wxTE_MULTILINE, wxTextValidator(wxFILTER_NONE, &description_));
    SetMinTextLines(descriptionText_, 3);
    pageSizer->Add(descriptionText_, wxSizerFlags(1).Expand().Border(wxALL, 5));
    // The toolkit places the page's controls where they were laid out before
    // the page gets its real size: laid out at the least size that holds
    // them, a long description's scrollbar has its room from the start.
    pageSizer->Fit(page);
    page->Layout();

    notebook->AddPage(page, _("General"));
    top->Add(notebook, wxSizerFlags(1).Expand().FixedMinSize().Border(wxALL, 5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    const wxSizerFlags button = wxSizerFlags().CentreVertical().Border(wxALL, 5);
    buttons->Add(new wxButton(this, ID_PREVIOUS, _("Previous")), button);
    buttons->Add(new wxButton(this, ID_NEXT, _("Next")), button);
    // The stretching spacer pushes OK and Cancel to the right and leaves Previous and Next on the
    // left.
    buttons->Add(30, 5, 1, wxALL, 5);
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    // As the default button, OK is what Enter presses; it still goes through Apply.
    ok->SetDefault();
    buttons->Add(ok, button);
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), button);
}

void WinProperties::SetController(ItemDialogHost* dialogHost) {
    // Any registration with an earlier host ends first; a null host therefore only unregisters.
    Unregister();
    dialogHost_ = dialogHost;
    if (dialogHost_)
        dialogHost_->SetModalDialog(this);
}

void WinProperties::Unregister() {
    // A model error may already have ended the registration, or another
    // dialog may hold it by now: only our own is ended.
    if (dialogHost_ && dialogHost_->GetModalDialog() == this)
        dialogHost_->SetModalDialog(nullptr);
}

void WinProperties::EndModal(int code) {
    Unregister();
    wxDialog::EndModal(code);
}

void WinProperties::SetItem(TreeNodeData* node) {
    node_ = node;
    ModelItem* item = node_ ? node_->GetItem() : nullptr;
    // Without an item, node_ is still replaced, but the fields keep the previous item's texts.
    if (!item)
        return;
    // The working texts and the reference copies start equal, so Apply sees no change until the
    // user types.
    name_ = loadedName_ = item->GetName();
    description_ = loadedDescription_ = item->GetComments();
    {
        // Looking at an item must never ask for the exclusive model lock;
        // an edit asks for it when it is made.
        PermissionScope scope(checker_, LockContext::Held);
        readOnly_ = !node_->CanRename();
    }
    const int kind = node_->GetKind();
    // For a measurement, the measurement's own read-only flag replaces the rename verdict. The
    // cast assumes every kind in this range is a Measurement.
    if (kind >= ItemKindRating && kind <= ItemKindDMWeighting)
        readOnly_ = static_cast<Measurement*>(item)->IsReadOnly();
    Refresh();
    // The validator sets the controls' values, and the name control's text event then lets
    // OnNameText retitle the dialog.
    TransferDataToWindow();
}

bool WinProperties::EditingPermitted(bool ignoreReadOnly) const {
    // Without a node or a checker nothing may be edited, so the fields stay disabled and OK stays
    // off.
    if ((readOnly_ && !ignoreReadOnly) || !node_ || !checker_)
        return false;
    // Asking must never request the exclusive model lock.
    PermissionScope scope(checker_, LockContext::Held);
    return checker_->CheckPermission(Operation::Edit, node_->GetKind());
}

void WinProperties::OnNameText(wxCommandEvent& event) {
    if (nameText_)
        SetTitle(wxString::Format(_("Properties for \"%s\""), nameText_->GetValue()));
    event.Skip();
}

void WinProperties::OnUpdateText(wxUpdateUIEvent& event) {
    auto* text = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
    if (!text)
        return;
    const bool permitted = EditingPermitted(false);
    // The control is touched only when its state differs, because update-UI events arrive
    // repeatedly while the dialog is idle.
    if (text->IsEditable() != permitted) {
        text->SetEditable(permitted);
        text->Enable(permitted);
    }
}

void WinProperties::OnUpdateOK(wxUpdateUIEvent& event) {
    // OK ignores readOnly_. Take a read-only rating whose kind may be edited: the fields are
    // disabled, but OK stays enabled, and Apply finds no change and returns true, so the dialog
    // closes.
    event.Enable(EditingPermitted(true));
}

bool WinProperties::Apply() {
    if (!dialogHost_ || !node_ || !nameText_ || !descriptionText_ || !Validate())
        return false;
    // These are local copies used to restore the fields if the write fails.
    const wxString loadedName = loadedName_;
    const wxString loadedDescription = loadedDescription_;
    if (!TransferDataFromWindow())
        return false;
    // The change test compares against the texts loaded or last written, not against the item as
    // it is now.
    const bool changed = name_ != loadedName || description_ != loadedDescription;
    ModelItem* item = node_->GetItem();
    if (!item)
        return true;
    // An invalid name stays in the field so the user can correct it.
    if (!ValidateItemName(*item, name_, this)) {
        nameText_->SetFocus();
        return false;
    }
    if (!ValidateItemComments(*item, description_, this)) {
        // An invalid description reverts to the loaded text. ChangeValue sends no text event.
        description_ = loadedDescription;
        descriptionText_->ChangeValue(loadedDescription);
        descriptionText_->SetFocus();
        return false;
    }
    // If nothing changed, nothing is written, and true still lets OK close the dialog or lets Step
    // move on.
    if (!changed)
        return true;
    if (!dialogHost_->GetCommands().ModifyItem(item, name_, description_)) {
        // A model error may have closed the dialog already; the fields then
        // show nothing anyone sees, which is harmless.
        name_ = loadedName;
        description_ = loadedDescription;
        // Both controls show the loaded texts again.
        TransferDataToWindow();
        return false;
    }
    // The commands cleaned the texts; what they stored is the new reference.
    loadedName_ = item->GetName();
    loadedDescription_ = item->GetComments();
    return true;
}

void WinProperties::OnOK(wxCommandEvent&) {
    // A failed Apply keeps the dialog open on the same item.
    if (Apply())
        EndModal(ID_OK);
}

void WinProperties::OnCancel(wxCommandEvent&) {
    EndModal(ID_CANCEL);
}

void WinProperties::Step(bool forward) {
    // A failed Apply keeps the dialog on the current item, so unsaved edits are never dropped by
    // moving.
    if (!Apply() || !tree_ || !node_ || !node_->GetItem())
        return;
    const wxTreeItemId start = node_->GetItem()->GetTreeItemId();
    TreeNavigator navigator(tree_);
    const wxTreeItemId found = forward ? navigator.NextItemNode(start, true) : navigator.PreviousItemNode(start, true);
    // At either end of the tree nothing moves, and the dialog stays on the item it shows.
    if (!found.IsOk())
        return;
    if (TreeNodeData* data = tree_->GetNodeData(found))
        SetItem(data);
}

void WinProperties::OnPrevious(wxCommandEvent&) {
    Step(false);
}

void WinProperties::OnNext(wxCommandEvent&) {
    Step(true);
}
