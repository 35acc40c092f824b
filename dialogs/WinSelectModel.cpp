/*
 * A dialog for picking a model connection by name from a ModelConnectionManager, optionally
 * narrowed to one server. SetConnections is to be called after Create: it fills the server choice
 * and the list, or in list-only mode hides the server and name controls and leaves the caller to
 * add names through SetModelNames. OnInitDialog restores the icon or list view from the
 * configuration and preselects the given name. The name field is bound to modelName_, which holds
 * the result; Open is enabled only while it is non-empty. The dialog ends with ID_OPEN or
 * ID_CANCEL, and the destructor writes the view back to the configuration.
 */
#include "dialogs/WinSelectModel.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/WorkArea.h"
#include "platform/ConfigAccess.h"
#include "platform/ProductSettingsKeys.h"
#include "rc/graphics/Images.h"
#include "storage/ModelConnectionManager.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

wxIMPLEMENT_CLASS(WinSelectModel, wxDialog);

wxBEGIN_EVENT_TABLE(WinSelectModel, wxDialog)
    EVT_INIT_DIALOG(WinSelectModel::OnInitDialog)
    EVT_CHOICE(WinSelectModel::ID_SERVER, WinSelectModel::OnServerChoice)
    EVT_BUTTON(WinSelectModel::ID_REMOVE, WinSelectModel::OnRemoveConnection)
    EVT_UPDATE_UI(WinSelectModel::ID_REMOVE, WinSelectModel::OnUpdateRemove)
    EVT_BUTTON(WinSelectModel::ID_ICON_VIEW, WinSelectModel::OnIconView)
    EVT_BUTTON(WinSelectModel::ID_LIST_VIEW, WinSelectModel::OnListView)
    EVT_LIST_ITEM_SELECTED(WinSelectModel::ID_LIST, WinSelectModel::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(WinSelectModel::ID_LIST, WinSelectModel::OnItemDeselected)
    EVT_LIST_ITEM_ACTIVATED(WinSelectModel::ID_LIST, WinSelectModel::OnItemActivated)
    EVT_TEXT(WinSelectModel::ID_MODEL_NAME, WinSelectModel::OnNameText)
    EVT_BUTTON(WinSelectModel::ID_OPEN, WinSelectModel::OnOpen)
    EVT_UPDATE_UI(WinSelectModel::ID_OPEN, WinSelectModel::OnUpdateOpen)
    EVT_BUTTON(WinSelectModel::ID_CANCEL, WinSelectModel::OnCancel)
wxEND_EVENT_TABLE()

namespace {

// Only the width is compared; a picture of another width is scaled to a size-by-size square.
wxBitmap ModelPicture(int size) {
    wxImage image = wxBitmap(Images::OpenModel).ConvertToImage();
    if (image.GetWidth() != size)
        image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

} // namespace

WinSelectModel::WinSelectModel() = default;

WinSelectModel::WinSelectModel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

WinSelectModel::~WinSelectModel() {
    // The view is remembered from our own flag: the list may be gone by now.
    if (list_)
        WriteConfigLong(ProductSettingsKeys::SelectDialogViewValue, listView_ ? 1 : 0);
}

bool WinSelectModel::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style) {
    if (!CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); }))
        return false;
    // Escape presses Cancel: GTK's dialog finds no button of the standard
    // cancel id to press by itself.
    SetEscapeId(ID_CANCEL);
    // Both lists hold one picture at index 0, the index InsertName gives every item;
    // AssignImageList makes the list control their owner.
    if (list_) {
        auto* small = new wxImageList(16, 16, true, 1);
        small->Add(ModelPicture(16));
        auto* large = new wxImageList(32, 32, true, 1);
        large->Add(ModelPicture(32));
        list_->AssignImageList(small, wxIMAGE_LIST_SMALL);
        list_->AssignImageList(large, wxIMAGE_LIST_NORMAL);
    }
    return true;
}

void WinSelectModel::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    serverRow_ = new wxBoxSizer(wxHORIZONTAL);
    top->Add(serverRow_, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, 5));
    serverLabel_ = new wxStaticText(this, wxID_STATIC, _("Server:"));
    serverRow_->Add(serverLabel_, wxSizerFlags().CentreVertical().Border(wxALL, 3));
    serverChoice_ = new wxChoice(this, ID_SERVER);
    serverRow_->Add(serverChoice_, wxSizerFlags(1).CentreVertical().Border(wxLEFT | wxTOP | wxBOTTOM, 5));

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    top->Add(header, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, 5));
    header->Add(new wxStaticText(this, ID_HEADER, _("Select the model to open:")),
                wxSizerFlags().CentreVertical().Border(wxALL, 3));
    header->Add(5, 5, 1);
    auto button = [&](int id, const wxBitmap& picture, const wxString& tip) {
        auto* made =
            new wxBitmapButton(this, id, picture, wxDefaultPosition, wxSize(20, 20), wxBU_AUTODRAW | wxBORDER_NONE);
        made->SetToolTip(tip);
        return made;
    };
    removeButton_ = button(ID_REMOVE, wxBitmap(Images::Delete), _("Remove Model from list."));
    header->Add(removeButton_, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    iconViewButton_ = button(ID_ICON_VIEW, wxArtProvider::GetBitmap(wxART_REPORT_VIEW, wxART_BUTTON, wxSize(16, 16)),
                             _("Click to change Model list to Icon view."));
    header->Add(iconViewButton_, wxSizerFlags().CentreVertical().Border(wxLEFT | wxTOP | wxBOTTOM, 3));
    listViewButton_ = button(ID_LIST_VIEW, wxArtProvider::GetBitmap(wxART_LIST_VIEW, wxART_BUTTON, wxSize(16, 16)),
                             _("Click to change Model list to List view."));
    header->Add(listViewButton_, wxSizerFlags().CentreVertical().Border(wxRIGHT | wxTOP | wxBOTTOM, 3));

    // Starts in icon style with single selection; OnInitDialog switches to the remembered view.
    list_ = new wxListCtrl(this, ID_LIST, wxDefaultPosition, wxSize(365, 165),
                           wxLC_ICON | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING | wxLC_ALIGN_LEFT);
    list_->SetToolTip(_("Select a model"));
    top->Add(list_, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 5));

    nameRow_ = new wxBoxSizer(wxHORIZONTAL);
    top->Add(nameRow_, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 5));
    nameLabel_ = new wxStaticText(this, wxID_STATIC, _("Model name:"));
    nameRow_->Add(nameLabel_, wxSizerFlags().CentreVertical().Border(wxALL, 3));
    // The ASCII filter refuses other characters as they are typed; transfers move the text to and
    // from modelName_.
    nameText_ = new wxTextCtrl(this, ID_MODEL_NAME, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               wxTextValidator(wxFILTER_ASCII, &modelName_));
    nameRow_->Add(nameText_, wxSizerFlags(1).CentreVertical().Border(wxLEFT | wxTOP | wxBOTTOM, 5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    buttons->Add(5, 5, 1);
    auto* open = new wxButton(this, ID_OPEN, _("Open"), wxDefaultPosition, wxSize(70, 25));
    open->SetDefault();
    buttons->Add(open, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel"), wxDefaultPosition, wxSize(70, 25)),
                 wxSizerFlags().CentreVertical().Border(wxALL, 5));
}

void WinSelectModel::SetConnections(ModelConnectionManager* manager, const wxString& modelName, wxFileHistory* history,
                                    bool listOnly) {
    manager_ = manager;
    modelName_ = modelName;
    history_ = history;
    listOnly_ = listOnly;
    // In list-only mode the list stays empty here: the caller supplies names through
    // SetModelNames.
    if (listOnly_) {
        HideServerControls();
        // Read after HideServerControls has laid out again, so hidden controls add nothing to the
        // minimum size.
        const wxSize minimum = GetSizer()->GetMinSize();
        SetMinClientSize(minimum);
        SetClientSize(minimum);
        KeepInWorkArea(this);
        return;
    }
    if (serverChoice_ && manager_)
        FillServers();
    // The empty server name is the same value choosing "All servers" passes.
    FillModels(wxString());
}

void WinSelectModel::HideServerControls() {
    // All or nothing: if any of these controls is missing, none is hidden.
    if (!serverLabel_ || !serverChoice_ || !removeButton_ || !nameLabel_ || !nameText_)
        return;
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{serverLabel_, serverChoice_, removeButton_, nameLabel_, nameText_})
        control->Hide();
    Layout();
}

void WinSelectModel::SetModelNames(const wxArrayString& names) {
    // Adds to whatever the list already holds; duplicate names are not checked.
    for (const wxString& name : names)
        InsertName(name);
}

void WinSelectModel::InsertName(const wxString& name) {
    if (!list_)
        return;
    // GTK's generic list does not keep itself sorted.
    long index = 0;
    const long count = list_->GetItemCount();
    // Case-insensitive linear scan that stops after equal names, so equals keep their arrival
    // order. For list "alpha", "Beta", "delta", inserting "beta" passes "alpha" and "Beta"
    // (compare 0) and stops at "delta", landing at index 2.
    while (index < count && list_->GetItemText(index).CmpNoCase(name) <= 0)
        ++index;
    list_->InsertItem(index, name, 0);
}

void WinSelectModel::SetIconView(bool iconView) {
    // Set before the list check so the destructor records the choice even without a list.
    listView_ = !iconView;
    if (!list_)
        return;
    // The old mode bit is cleared before the new one is set, so both are never set together.
    list_->SetSingleStyle(iconView ? wxLC_LIST : wxLC_ICON, false);
    list_->SetSingleStyle(iconView ? wxLC_ICON : wxLC_LIST, true);
}

void WinSelectModel::FillServers() {
    if (!serverChoice_ || !manager_)
        return;
    wxArrayString servers;
    manager_->GetServerNames(servers);
    servers.Sort();
    serverChoice_->Clear();
    // "All servers" sits at index 0; SelectedServer and OnServerChoice read index 0 as no server
    // filter.
    serverChoice_->Append(_("All servers"));
    for (const wxString& server : servers)
        serverChoice_->Append(server);
    serverChoice_->SetSelection(0);
}

void WinSelectModel::FillModels(const wxString& serverName) {
    if (!list_ || !manager_)
        return;
    wxArrayString names;
    manager_->GetModelNames(names, serverName);
    // Cleared first, so switching servers replaces the list instead of adding to it.
    list_->DeleteAllItems();
    SetModelNames(names);
}

wxString WinSelectModel::SelectedServer() const {
    // Index 0 ("All servers") and no selection (-1) both answer empty.
    if (!serverChoice_ || serverChoice_->GetSelection() <= 0)
        return wxString();
    return serverChoice_->GetString(serverChoice_->GetSelection());
}

void WinSelectModel::OnInitDialog(wxInitDialogEvent& event) {
    // Skipped so the default handling runs after this handler returns, transferring modelName_
    // (cleared or respelled below) into the name field.
    event.Skip();
    // A missing setting reads 0, which opens in icon view.
    SetIconView(ReadConfigLong(ProductSettingsKeys::SelectDialogViewValue, 0) == 0);
    if (modelName_.empty() || !nameText_ || !list_)
        return;
    long found = -1;
    for (long i = 0; i < list_->GetItemCount() && found < 0; ++i)
        if (list_->GetItemText(i).CmpNoCase(modelName_) == 0)
            found = i;
    if (found < 0) {
        // An unknown name is dropped, so the field comes up empty and Open stays disabled.
        modelName_.clear();
        return;
    }
    list_->SetItemState(found, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list_->EnsureVisible(found);
    // Takes the list's spelling; ChangeValue sends no text event, so no completion runs.
    modelName_ = list_->GetItemText(found);
    nameText_->ChangeValue(modelName_);
}

void WinSelectModel::OnServerChoice(wxCommandEvent& event) {
    FillModels(event.GetSelection() <= 0 ? wxString() : event.GetString());
}

void WinSelectModel::OnRemoveConnection(wxCommandEvent&) {
    if (!manager_ || !list_ || !nameText_)
        return;
    // Acts on the selected item's label, not on the typed name.
    const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0)
        return;
    const wxString label = list_->GetItemText(item);
    const wxString question =
        wxString::Format(_("Are you sure you want to remove the model connection for '%s'?\n\nNote:  this does not "
                           "delete the model from the server.  Use the Orvex Administration tool to delete the "
                           "model."),
                         label);
    if (wxMessageBox(question, ProductSettingsKeys::AppTitle, wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    // A refused removal leaves the list, the name and the file history untouched.
    if (!manager_->RemoveConnection(label)) {
        wxMessageBox(_("The selected model connection could not be removed."), ProductSettingsKeys::AppTitle,
                     wxOK | wxICON_ERROR, this);
        return;
    }
    nameText_->ChangeValue(wxString());
    modelName_.clear();
    list_->DeleteItem(item);
    if (history_) {
        // The history is changed and saved only when a file history was given.
        manager_->RemoveFromHistory(*history_, label);
        manager_->SaveFileHistory(*history_);
    }
}

void WinSelectModel::OnUpdateRemove(wxUpdateUIEvent& event) {
    // Always disabled in list-only mode, and whenever no item is selected.
    event.Enable(list_ && !listOnly_ && list_->GetSelectedItemCount() > 0);
}

void WinSelectModel::OnIconView(wxCommandEvent&) {
    SetIconView(true);
}

void WinSelectModel::OnListView(wxCommandEvent&) {
    SetIconView(false);
}

void WinSelectModel::OnItemSelected(wxListEvent& event) {
    if (nameText_)
        nameText_->ChangeValue(event.GetText().empty() ? list_->GetItemText(event.GetIndex()) : event.GetText());
}

void WinSelectModel::OnItemDeselected(wxListEvent&) {
    modelName_.clear();
    // Clears the name field too, which disables Open.
    TransferDataToWindow();
}

void WinSelectModel::OnItemActivated(wxListEvent& event) {
    // Activation opens at once, without the validation OnOpen runs.
    modelName_ = list_ ? list_->GetItemText(event.GetIndex()) : event.GetText();
    EndModal(ID_OPEN);
}

void WinSelectModel::OnNameText(wxCommandEvent& event) {
    event.Skip();
    if (!nameText_)
        return;
    const wxString typed = nameText_->GetValue().Lower();
    const size_t length = typed.length();
    // Only a single added character completes: deleting or pasting does not.
    if (serverChoice_ && manager_ && length != 0 && length == lastLength_ + 1) {
        wxArrayString names;
        manager_->GetModelNames(names, SelectedServer());
        for (const wxString& name : names)
            if (name.Lower().StartsWith(typed)) {
                nameText_->ChangeValue(name);
                nameText_->SetSelection(static_cast<long>(length), static_cast<long>(name.length()));
                break;
            }
    }
    // Records the typed length, not the completed one, so the next keystroke counts as a single
    // addition.
    lastLength_ = length;
}

void WinSelectModel::OnOpen(wxCommandEvent&) {
    // Validation applies the ASCII filter; the transfer sets modelName_ as the result.
    if (Validate() && TransferDataFromWindow())
        EndModal(ID_OPEN);
}

void WinSelectModel::OnUpdateOpen(wxUpdateUIEvent& event) {
    // Runs on every UI update, keeping modelName_ in step with the field as the user types.
    TransferDataFromWindow();
    event.Enable(!modelName_.empty());
}

void WinSelectModel::OnCancel(wxCommandEvent&) {
    EndModal(ID_CANCEL);
}
