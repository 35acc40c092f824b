/*
 * Shows the open model's decision makers as a tree under a root named after the model, beside a
 * panel that edits the selected one. Selecting a node loads it into the panel through
 * ShowDecisionMaker; the text, choice and password handlers only set modified_ and
 * passwordChanged_, and ApplyChanges later checks the panel's values and writes them through the
 * item commands. Leaving a node, adding one or closing first runs ApplyChanges with a prompt, so
 * pending edits are saved, dropped or keep the user where he is. SetModel and SetController must
 * come before the dialog initialises, since FillTree does nothing without a model.
 */
#include "views/itemdialogs/WinEditDecisionMakers.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/WorkArea.h"
#include "dialogs/ItemValidation.h"
#include "model/DecisionMaker.h"
#include "model/Model.h"
#include "platform/ProductSettingsKeys.h"
#include "views/commands/ItemCommands.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/valtext.h>

namespace {

// Positions in the image list given to SetImageList.
constexpr int RootImage = 0;
constexpr int DecisionMakerImage = 16;
// Type values equal positions in the type choice (0 Read Only, 1 Decision Maker, 2 Model Owner),
// so a selection index is passed on as a type and compared with one directly.
constexpr int TypeModelOwner = 2;

/// The decision maker a node stands for (not owned).
class DecisionMakerItemData : public wxTreeItemData {
public:
    // DeleteSelected sets the pointer to none while the decision maker is being removed and puts
    // it back if the removal fails.
    explicit DecisionMakerItemData(DecisionMaker* decisionMaker) : decisionMaker_(decisionMaker) {}
    DecisionMaker* GetDecisionMaker() const { return decisionMaker_; }
    void SetDecisionMaker(DecisionMaker* decisionMaker) { decisionMaker_ = decisionMaker; }

private:
    DecisionMaker* decisionMaker_;
};

// Used both when a node is added and after an applied rename, so a node's label follows the name.
wxString NodeLabel(const DecisionMaker* decisionMaker) {
    return decisionMaker->GetName().empty() ? _("<No Name>") : decisionMaker->GetName();
}

} // namespace

wxIMPLEMENT_CLASS(WinEditDecisionMakers, wxDialog);

// The selection-changing event lets ApplyChanges veto a move off a node with unsaved edits; the
// update-UI entries enable Apply and Delete on each UI update.
wxBEGIN_EVENT_TABLE(WinEditDecisionMakers, wxDialog)
    EVT_INIT_DIALOG(WinEditDecisionMakers::OnInitDialog)
    EVT_BUTTON(WinEditDecisionMakers::ID_NEW, WinEditDecisionMakers::OnNew)
    EVT_BUTTON(WinEditDecisionMakers::ID_DELETE, WinEditDecisionMakers::OnDelete)
    EVT_UPDATE_UI(WinEditDecisionMakers::ID_DELETE, WinEditDecisionMakers::OnUpdateDelete)
    EVT_TREE_SEL_CHANGED(WinEditDecisionMakers::ID_TREE, WinEditDecisionMakers::OnSelChanged)
    EVT_TREE_SEL_CHANGING(WinEditDecisionMakers::ID_TREE, WinEditDecisionMakers::OnSelChanging)
    EVT_TREE_KEY_DOWN(WinEditDecisionMakers::ID_TREE, WinEditDecisionMakers::OnTreeKeyDown)
    EVT_TEXT(WinEditDecisionMakers::ID_NAME, WinEditDecisionMakers::OnNameText)
    EVT_TEXT(WinEditDecisionMakers::ID_PASSWORD, WinEditDecisionMakers::OnPasswordText)
    EVT_TEXT(WinEditDecisionMakers::ID_COMMENTS, WinEditDecisionMakers::OnCommentsText)
    EVT_CHOICE(WinEditDecisionMakers::ID_TYPE, WinEditDecisionMakers::OnTypeChoice)
    EVT_BUTTON(WinEditDecisionMakers::ID_OK, WinEditDecisionMakers::OnOK)
    EVT_BUTTON(WinEditDecisionMakers::ID_CANCEL, WinEditDecisionMakers::OnCancel)
    EVT_BUTTON(WinEditDecisionMakers::ID_APPLY, WinEditDecisionMakers::OnApply)
    EVT_UPDATE_UI(WinEditDecisionMakers::ID_APPLY, WinEditDecisionMakers::OnUpdateApply)
    EVT_CLOSE(WinEditDecisionMakers::OnClose)
wxEND_EVENT_TABLE()

WinEditDecisionMakers::WinEditDecisionMakers() = default;

// Two-step construction: the default constructor leaves Create to the caller.
WinEditDecisionMakers::WinEditDecisionMakers(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

// Clears the password buffers that the validators wrote into.
WinEditDecisionMakers::~WinEditDecisionMakers() {
    password_.clear();
    confirmPassword_.clear();
}

bool WinEditDecisionMakers::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style) {
    // CreateControls runs inside the skeleton; if the skeleton fails, none of the settings below
    // are applied.
    if (!CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); }))
        return false;
    // The fields sit on a panel inside the splitter.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    // Escape leaves like Cancel, without asking.
    SetEscapeId(ID_CANCEL);
    // Its own size, centred again, within the work area.
    SetSize(size);
    Centre(wxBOTH);
    KeepInWorkArea(this);
    return true;
}

void WinEditDecisionMakers::CreateControls() {
    // A row of New and Delete buttons above a splitter with the tree on the left (125 pixels wide
    // at first) and the detail panel on the right.
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* commands = new wxBoxSizer(wxHORIZONTAL);
    top->Add(commands, wxSizerFlags().Border(wxALL, 5));
    commands->Add(new wxButton(this, ID_NEW, _("New Decision Maker")), wxSizerFlags().Border(wxALL, 5));
    commands->Add(new wxButton(this, ID_DELETE, _("Delete Decision Maker")), wxSizerFlags().Border(wxALL, 5));

    auto* splitter =
        new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition, wxSize(100, 100), wxSP_3DSASH | wxNO_BORDER);
    splitter->SetMinimumPaneSize(0);
    tree_ = new wxTreeCtrl(splitter, ID_TREE, wxDefaultPosition, wxSize(100, 100), wxTR_DEFAULT_STYLE,
                           wxDefaultValidator, wxS("treeCtrl"));
    auto* panel = new wxPanel(splitter, ID_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("panel"));
    splitter->SplitVertically(tree_, panel, 125);
    top->Add(splitter, wxSizerFlags(1).Expand().Border(wxALL, 5));

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(panelSizer);
    // Two columns, labels and fields; column 1 stretches with the width, and row 4 is the comments
    // row (name 0, password 1, confirmation 2, type 3, comments 4), which takes the spare height.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->AddGrowableRow(4);
    panelSizer->Add(grid, wxSizerFlags(1).Expand().Border(wxALL, 5));
    const wxSizerFlags label = wxSizerFlags().Border(wxALL, 5);
    const wxSizerFlags field = wxSizerFlags().Expand().Border(wxALL, 5);
    // Each field is bound to a member string by a validator without a filter, so
    // TransferDataFromWindow copies all fields into name_, password_, confirmPassword_ and
    // comments_ together.
    auto addText = [&](const wxString& text, int id, long style, wxString* value) {
        grid->Add(new wxStaticText(panel, wxID_STATIC, text), label);
        auto* edit = new wxTextCtrl(panel, id, wxString(), wxDefaultPosition, wxDefaultSize, style,
                                    wxTextValidator(wxFILTER_NONE, value));
        grid->Add(edit, field);
        return edit;
    };
    nameText_ = addText(_("Name:"), ID_NAME, 0, &name_);
    passwordText_ = addText(_("New Password:"), ID_PASSWORD, wxTE_PASSWORD, &password_);
    passwordText_->SetMaxLength(PasswordMaxLength);
    confirmText_ = addText(_("Confirm Password:"), ID_CONFIRM_PASSWORD, wxTE_PASSWORD, &confirmPassword_);
    confirmText_->SetMaxLength(PasswordMaxLength);
    grid->Add(new wxStaticText(panel, wxID_STATIC, _("Type:")), label);
    // Only the first layout; ShowDecisionMaker rebuilds the list with two or three entries for
    // each decision maker shown.
    const wxString types[] = {_("Read Only"), _("Decision Maker"), _("Model Owner")};
    typeChoice_ = new wxChoice(panel, ID_TYPE, wxDefaultPosition, wxDefaultSize, WXSIZEOF(types), types);
    typeChoice_->SetSelection(1);
    grid->Add(typeChoice_, field);
    commentsText_ = addText(_("Comments:"), ID_COMMENTS, wxTE_MULTILINE, &comments_);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    panelSizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(panel, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, wxSizerFlags().Border(wxALL, 5));
    buttons->Add(new wxButton(panel, ID_CANCEL, _("Cancel")), wxSizerFlags().Border(wxALL, 5));
    buttons->Add(new wxButton(panel, ID_APPLY, _("Apply")), wxSizerFlags().Border(wxALL, 5));
}

void WinEditDecisionMakers::SetImageList(wxImageList* images) {
    if (tree_)
        tree_->SetImageList(images);
}

// Guards the methods that tests or events may reach before CreateControls has run.
bool WinEditDecisionMakers::HasControls() const {
    return tree_ && nameText_ && passwordText_ && confirmText_ && typeChoice_ && commentsText_;
}

bool WinEditDecisionMakers::IsCurrentUser(const DecisionMaker* decisionMaker) {
    // By id: a name can be shared in letter case variants.
    return model_ && decisionMaker && decisionMaker->GetID() == model_->GetCurrentUser().GetID();
}

// ---- the tree ----

void WinEditDecisionMakers::OnInitDialog(wxInitDialogEvent& event) {
    // Skip lets the dialog's default initialisation go on after the tree is filled.
    FillTree();
    event.Skip();
}

void WinEditDecisionMakers::FillTree() {
    if (!HasControls() || !model_)
        return;
    // Every node goes, so shown_ cannot keep pointing at a decision maker whose node is gone.
    tree_->DeleteAllItems();
    shown_ = nullptr;
    root_ = tree_->AddRoot(model_->GetName(), RootImage);
    // When the model gives no list, the tree holds only the root.
    if (DecisionMakerArray* all = model_->GetDecisionMakers().GetAll())
        for (size_t i = 0; i < all->GetCount(); ++i)
            AddDecisionMakerNode(all->Item(i), false);
    tree_->Expand(root_);
    tree_->SelectItem(root_);
    ClearDetails();
}

wxTreeItemId WinEditDecisionMakers::AddDecisionMakerNode(DecisionMaker* decisionMaker, bool select) {
    if (!tree_ || !decisionMaker || !root_.IsOk())
        return wxTreeItemId();
    // The node id is kept on the decision maker so that ApplyChanges can relabel and re-sort the
    // node after a rename.
    const wxTreeItemId node = tree_->AppendItem(root_, NodeLabel(decisionMaker), DecisionMakerImage, -1,
                                                new DecisionMakerItemData(decisionMaker));
    decisionMaker->SetTreeItemId(node);
    // Sorted after each append, so the order is by label whatever order the model lists them in.
    tree_->SortChildren(root_);
    if (select) {
        tree_->Expand(root_);
        tree_->SelectItem(node);
        ShowDecisionMaker(decisionMaker);
    }
    return node;
}

void WinEditDecisionMakers::ShowDecisionMaker(DecisionMaker* decisionMaker) {
    if (!HasControls() || !decisionMaker)
        return;
    shown_ = decisionMaker;
    // Enables all fields first; the two belonging to the current user are disabled again below.
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{nameText_, passwordText_, confirmText_, typeChoice_, commentsText_})
        control->Enable();
    typeChoice_->Clear();
    typeChoice_->Append(_("Read Only"));
    typeChoice_->Append(_("Decision Maker"));
    const bool self = IsCurrentUser(decisionMaker);
    // Another owner keeps an entry for his type, so that a later Apply
    // neither demotes him nor writes a position outside the list.
    if (self || decisionMaker->GetType() == TypeModelOwner)
        typeChoice_->Append(_("Model Owner"));
    // Nobody changes his own name or role here.
    nameText_->Enable(!self);
    typeChoice_->Enable(!self);
    name_ = decisionMaker->GetName();
    password_.clear();
    confirmPassword_.clear();
    comments_ = decisionMaker->GetComments();
    const int type = decisionMaker->GetType();
    // A stored type outside the rebuilt list leaves nothing selected. Example: type 5 gives a
    // selection of wxNOT_FOUND, and ApplyChanges then keeps type 5. An owner other than the user,
    // type 2, gets three entries and position 2.
    typeChoice_->SetSelection(type >= 0 && type < static_cast<int>(typeChoice_->GetCount()) ? type : wxNOT_FOUND);
    // ChangeValue sends no text event, so loading the fields does not mark anything as modified.
    nameText_->ChangeValue(name_);
    passwordText_->ChangeValue(wxString());
    confirmText_->ChangeValue(wxString());
    commentsText_->ChangeValue(comments_);
    // Resets the modified flag that OnPasswordText reads, so only typing after this point counts
    // as a new password.
    passwordText_->DiscardEdits();
    modified_ = false;
    passwordChanged_ = false;
}

// Used when the root is selected and after a deletion: empties and disables the panel, and puts
// the type choice back on Decision Maker when that entry exists.
void WinEditDecisionMakers::ClearDetails() {
    if (!HasControls())
        return;
    shown_ = nullptr;
    name_.clear();
    comments_.clear();
    ClearPasswords();
    nameText_->ChangeValue(wxString());
    commentsText_->ChangeValue(wxString());
    if (typeChoice_->GetCount() > 1)
        typeChoice_->SetSelection(1);
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{nameText_, passwordText_, confirmText_, typeChoice_, commentsText_})
        control->Disable();
    modified_ = false;
    passwordChanged_ = false;
}

void WinEditDecisionMakers::ClearPasswords() {
    password_.clear();
    confirmPassword_.clear();
    // Both controls are checked for null because this may run before the controls exist.
    for (wxTextCtrl* text : {passwordText_, confirmText_})
        if (text) {
            text->ChangeValue(wxString());
            text->DiscardEdits();
        }
}

void WinEditDecisionMakers::OnSelChanged(wxTreeEvent& event) {
    if (deleting_ || !tree_)
        return;
    // The root has no item data, so the cast gives none and the panel is cleared.
    auto* data = dynamic_cast<DecisionMakerItemData*>(tree_->GetItemData(event.GetItem()));
    if (data)
        ShowDecisionMaker(data->GetDecisionMaker());
    else
        ClearDetails();
}

void WinEditDecisionMakers::OnSelChanging(wxTreeEvent& event) {
    if (deleting_)
        return;
    // False means the user chose to stay or a check refused the edits; the veto keeps the
    // selection on the node being edited.
    if (!ApplyChanges(true))
        event.Veto();
}

void WinEditDecisionMakers::OnTreeKeyDown(wxTreeEvent& event) {
    const int key = event.GetKeyCode();
    // Other keys are skipped so the tree keeps its own navigation.
    if (key == WXK_DELETE || key == WXK_NUMPAD_DELETE)
        DeleteSelected();
    else
        event.Skip();
}

// ---- tracking edits ----

void WinEditDecisionMakers::OnNameText(wxCommandEvent& event) {
    // Skipped first so the default handling goes on even when the handler returns early.
    event.Skip();
    if (!HasControls() || !shown_)
        return;
    // Reads every bound field, not just the name. modified_ is only ever set here, so typing the
    // original name back still leaves Apply enabled.
    TransferDataFromWindow();
    if (name_ != shown_->GetName())
        modified_ = true;
}

void WinEditDecisionMakers::OnPasswordText(wxCommandEvent& event) {
    event.Skip();
    if (!HasControls() || !shown_)
        return;
    TransferDataFromWindow();
    // Only typing counts; a stored form is never compared with a password.
    if (passwordText_->IsModified()) {
        modified_ = true;
        passwordChanged_ = true;
    }
}

void WinEditDecisionMakers::OnCommentsText(wxCommandEvent& event) {
    event.Skip();
    if (!HasControls() || !shown_)
        return;
    TransferDataFromWindow();
    if (comments_ != shown_->GetComments())
        modified_ = true;
}

void WinEditDecisionMakers::OnTypeChoice(wxCommandEvent& event) {
    event.Skip();
    if (!HasControls() || !shown_)
        return;
    TransferDataFromWindow();
    // The selection index is compared with the stored type because positions equal type values.
    if (typeChoice_->GetSelection() != shown_->GetType())
        modified_ = true;
}

void WinEditDecisionMakers::OnUpdateApply(wxUpdateUIEvent& event) {
    event.Enable(modified_);
}

void WinEditDecisionMakers::OnUpdateDelete(wxUpdateUIEvent& event) {
    const wxTreeItemId selection = tree_ ? tree_->GetSelection() : wxTreeItemId();
    event.Enable(selection.IsOk() && selection != root_);
}

// ---- applying ----

bool WinEditDecisionMakers::ApplyChanges(bool prompt) {
    // True whenever there is nothing to write: no controls, no model, nothing shown or no edits.
    if (!HasControls())
        return true;
    TransferDataFromWindow();
    if (!model_ || !shown_ || !modified_)
        return true;
    wxString name = name_;
    wxString comments = comments_;
    const int picked = typeChoice_->GetSelection();
    // wxNOT_FOUND, from a stored type outside the list, keeps the stored type.
    const int type = picked == wxNOT_FOUND ? shown_->GetType() : picked;
    // Control characters are removed before the checks, so the checks and the store both see the
    // cleaned text.
    StripControlCharacters(name, true);
    StripControlCharacters(comments, false);

    if (prompt) {
        const int answer = wxMessageBox(
            _("There have been changes to the selected decision maker.\n\nWould you like to save the changes?"),
            ProductSettingsKeys::AppTitle, wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        // Discarding clears the flags and passwords only; the caller moves on by selecting, adding
        // or closing, and that reloads or clears the other fields.
        if (answer == wxNO) {
            modified_ = false;
            passwordChanged_ = false;
            ClearPasswords();
            return true;
        }
        // Cancel, or closing the question box, returns false so that the caller stays put.
        if (answer != wxYES)
            return false;
    }
    if (!ValidateItemName(*shown_, name, this) || !ValidateItemComments(*shown_, comments, this))
        return false;
    // Another decision maker holding the name is refused; finding the one being edited, by its id,
    // is allowed.
    DecisionMaker* holder = model_->GetDecisionMakers().FindByName(name, true);
    if (holder && holder->GetID() != shown_->GetID()) {
        wxMessageBox(_("A decision maker with the specified name already exists."), ProductSettingsKeys::AppTitle,
                     wxOK | wxICON_ERROR, this);
        return false;
    }
    // Both strings are empty when neither field was typed in, so an untouched password passes this
    // check.
    if (password_ != confirmPassword_) {
        wxMessageBox(_("The entered password and confirmation do not match.  Please reenter the password."),
                     ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
        return false;
    }
    // Starts as the current stored form, so without a new password the command gets the old one
    // back; on a new password HashPassword replaces it.
    wxString storedForm = shown_->GetPasswordHash();
    if (passwordChanged_ && !HashPassword(password_, storedForm)) {
        // The failure is recorded on the model so that ReportUpdateError has an error text to
        // show.
        model_->SetLastError(ModelErrorModifyDecisionMaker);
        ReportUpdateError();
        return false;
    }
    // The list writes the decision maker only after the store took the
    // change, so a refusal leaves it as it was.
    if (!commands_ || !commands_->ModifyDecisionMaker(shown_, name, storedForm, comments, type)) {
        ReportUpdateError();
        return false;
    }
    // After success the fields show the cleaned text, without events, and the node is relabelled
    // and re-sorted, since a new name may change its place.
    modified_ = false;
    passwordChanged_ = false;
    ClearPasswords();
    name_ = name;
    comments_ = comments;
    if (shown_->GetTreeItemId().IsOk()) {
        tree_->SetItemText(shown_->GetTreeItemId(), NodeLabel(shown_));
        tree_->SortChildren(root_);
    }
    nameText_->ChangeValue(name_);
    commentsText_->ChangeValue(comments_);
    return true;
}

void WinEditDecisionMakers::ReportUpdateError() {
    if (!model_)
        return;
    // An access error ends a modal dialog with ResultModelError and shows nothing here; a modeless
    // dialog just returns and the error stays set.
    if (model_->HasAccessError()) {
        if (IsModal())
            EndModal(ResultModelError);
        return;
    }
    // Nothing is shown when no error was recorded, for example when the commands are missing.
    if (model_->GetLastError() == ModelErrorNone)
        return;
    wxMessageBox(model_->GetErrorText(), ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
    model_->SetLastError(ModelErrorNone);
}

void WinEditDecisionMakers::OnApply(wxCommandEvent&) {
    // Failures have already been shown or have ended the dialog, so the result is not needed here.
    ApplyChanges(false);
}

// ---- new and delete ----

void WinEditDecisionMakers::OnNew(wxCommandEvent&) {
    // Pending edits are resolved first; if the user stays, nothing is added.
    if (!model_ || !commands_ || !ApplyChanges(true))
        return;
    if (DecisionMaker* added = commands_->NewDecisionMaker()) {
        // Selects the new node and loads it into the panel.
        AddDecisionMakerNode(added, true);
        return;
    }
    ReportUpdateError();
}

void WinEditDecisionMakers::OnDelete(wxCommandEvent&) {
    DeleteSelected();
}

void WinEditDecisionMakers::DeleteSelected() {
    if (!model_ || !tree_)
        return;
    const wxTreeItemId node = tree_->GetSelection();
    auto* data = node.IsOk() ? dynamic_cast<DecisionMakerItemData*>(tree_->GetItemData(node)) : nullptr;
    // The root and the empty tree have nothing to delete.
    if (!data || !data->GetDecisionMaker())
        return;
    DecisionMaker* decisionMaker = data->GetDecisionMaker();
    // Compared by id, so the user's own entry can never be deleted here.
    if (IsCurrentUser(decisionMaker)) {
        wxMessageBox(_("You are currently logged in as this decision maker.  The delete operation is disallowed."),
                     ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
        return;
    }
    if (wxMessageBox(_("Deleting a decision maker will delete all of the ratings owned by the decision maker.  "
                       "Would you like to continue?"),
                     ProductSettingsKeys::AppTitle, wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    // Its node goes first: the decision maker it names is freed with his
    // removal.
    data->SetDecisionMaker(nullptr);
    if (!commands_ || !commands_->DeleteDecisionMaker(decisionMaker)) {
        // On failure the node names its decision maker again and stays in the tree.
        data->SetDecisionMaker(decisionMaker);
        ReportUpdateError();
        return;
    }
    if (shown_ == decisionMaker)
        shown_ = nullptr;
    {
        // Edits pending for the one that goes are dropped with it: the
        // selection moving off its node must not ask about them.
        deleting_ = true;
        modified_ = false;
        tree_->Delete(node);
        // Selecting the root raises no details update while deleting_ is set, so the panel is
        // cleared explicitly below.
        tree_->SelectItem(root_);
        deleting_ = false;
    }
    ClearDetails();
}

// ---- closing ----

void WinEditDecisionMakers::OnOK(wxCommandEvent&) {
    // Close runs OnClose, which applies with a prompt before the dialog ends with this code.
    closeCode_ = wxID_OK;
    Close();
}

void WinEditDecisionMakers::OnCancel(wxCommandEvent&) {
    // Marks the close so that OnClose skips applying and ends with Cancel.
    cancelled_ = true;
    Close();
}

void WinEditDecisionMakers::OnClose(wxCloseEvent& event) {
    // A refused apply vetoes only a close that can be vetoed; closeCode_ goes back to Cancel, so a
    // later close by other means does not end with OK. A close that cannot be vetoed goes on and
    // drops the edits.
    if (!cancelled_ && !ApplyChanges(true) && event.CanVeto()) {
        event.Veto();
        closeCode_ = wxID_CANCEL;
        return;
    }
    // The typed passwords are cleared from the fields and members on every close.
    ClearPasswords();
    // An access error inside the last apply has ended the dialog already.
    if (IsModal())
        EndModal(cancelled_ ? wxID_CANCEL : closeCode_);
}
