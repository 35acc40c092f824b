/*
 * Lets the user pick one criterion from a tree that is filled only as it is opened. FillTree loads
 * the start criterion and shows it as a collapsed root. Each expansion then loads the opened
 * node's children through the loader and also prepares the level beneath, so branch nodes show
 * their expand buttons. Every node carries its Criterion pointer in its item data, which
 * NodeCriterion reads back, and OnOK keeps the selected node's criterion for GetSelectedCriterion.
 * FillTree must run before the dialog is shown, because it sets the loader that every expansion
 * uses.
 */
#include "dialogs/WinCriteriaBrowser.h"

#include "dialogs/WorkArea.h"

#include "model/Criterion.h"
#include "model/ItemCommandsInterface.h"
#include "platform/ProductSettingsKeys.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace {

// Indexes into the caller's image list: branches take 4, and children take 3 until they are
// prepared and found to be branches.
constexpr int kBranchImage = 4;
constexpr int kChildImage = 3;

/// The criterion a node shows; the tree deletes it with the node.
class CriterionTreeItemData : public wxTreeItemData {
public:
    explicit CriterionTreeItemData(Criterion* criterion) : criterion_(criterion) {}
    Criterion* GetCriterion() const { return criterion_; }

private:
    // Not owned: deleting the item data leaves the criterion itself alone.
    Criterion* criterion_;
};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(WinCriteriaBrowser, wxDialog);

wxBEGIN_EVENT_TABLE(WinCriteriaBrowser, wxDialog)
    EVT_TREE_ITEM_EXPANDING(WinCriteriaBrowser::ID_TREE, WinCriteriaBrowser::OnItemExpanding)
    EVT_BUTTON(WinCriteriaBrowser::ID_OK, WinCriteriaBrowser::OnOK)
    EVT_BUTTON(WinCriteriaBrowser::ID_CANCEL, WinCriteriaBrowser::OnCancel)
wxEND_EVENT_TABLE()

WinCriteriaBrowser::WinCriteriaBrowser() = default;

WinCriteriaBrowser::WinCriteriaBrowser(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool WinCriteriaBrowser::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                const wxSize& size, long style) {
    // Set before the window exists, so command events from the tree and the buttons stop at this
    // dialog and do not reach the parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog")))
        return false;
    CreateControls();
    // GTK closes nothing on Escape by itself when no button has the
    // standard cancel id.
    SetEscapeId(ID_CANCEL);
    if (GetSizer()) {
        // Fit sizes the box to its controls, then SetSizeHints makes that the smallest size the
        // user can shrink it to.
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    Centre(wxBOTH);
    KeepInWorkArea(this);
    return true;
}

void WinCriteriaBrowser::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    tree_ = new wxTreeCtrl(this, ID_TREE, wxDefaultPosition, wxSize(250, 200), wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
    top->Add(tree_, wxSizerFlags().Expand().Border(wxALL, 5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxTOP | wxBOTTOM, 5));
    buttons->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, wxSizerFlags().CentreVertical().Border(wxLEFT | wxTOP | wxBOTTOM, 5));
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), wxSizerFlags().CentreVertical().Border(wxALL, 5));
}

bool WinCriteriaBrowser::FillTree(ItemCommandsInterface* loader, Criterion* start, wxImageList* images) {
    loader_ = loader;
    if (!tree_ || !loader || !start)
        return false;
    if (!loader->LoadCriterion(start, false))
        return false;
    tree_->SetImageList(images);
    // The root always gets the branch image; SetItemHasChildren gives it an expand button even
    // though none of its children are appended yet.
    const wxTreeItemId root = tree_->AddRoot(start->GetName(), kBranchImage, -1, new CriterionTreeItemData(start));
    if (start->IsBranch())
        tree_->SetItemHasChildren(root, true);
    return true;
}

Criterion* WinCriteriaBrowser::NodeCriterion(const wxTreeItemId& node) const {
    if (!tree_ || !node.IsOk())
        return nullptr;
    auto* data = dynamic_cast<CriterionTreeItemData*>(tree_->GetItemData(node));
    return data ? data->GetCriterion() : nullptr;
}

bool WinCriteriaBrowser::ExpandNode(const wxTreeItemId& node) {
    Criterion* criterion = NodeCriterion(node);
    if (!loader_ || !tree_ || !criterion)
        return false;
    // A node that already has children was filled earlier, so a later expansion neither loads nor
    // appends them again.
    if (tree_->GetChildrenCount(node, false) > 0)
        return true;
    // A criterion that cannot be loaded simply shows no children.
    if (loader_->LoadCriterion(criterion, false)) {
        for (size_t i = 0; i < criterion->GetChildCount(); ++i) {
            Criterion* child = criterion->GetChild(i);
            if (child)
                tree_->AppendItem(node, child->GetName(), kChildImage, -1, new CriterionTreeItemData(child));
        }
        // Sorted by label, whatever order the criterion keeps its children in.
        tree_->SortChildren(node);
    }
    // A child appended with image 3 switches to the branch image here, once it is prepared and
    // turns out to be a branch itself.
    if (criterion->IsBranch()) {
        tree_->SetItemImage(node, kBranchImage);
        tree_->SetItemHasChildren(node, true);
    }
    return true;
}

void WinCriteriaBrowser::OnItemExpanding(wxTreeEvent& event) {
    const wxTreeItemId node = event.GetItem();
    if (!tree_ || !node.IsOk() || !ExpandNode(node)) {
        // A node that cannot be prepared ends the whole dialog with wxID_NO rather than showing a
        // tree with gaps in it.
        EndModal(wxID_NO);
        return;
    }
    // One level below the visible one is prepared, so every branch shows
    // its expand button before it is opened.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree_->GetFirstChild(node, cookie); child.IsOk();
         child = tree_->GetNextChild(node, cookie)) {
        // The first child that cannot be prepared stops the loop; its later siblings are tried
        // again the next time this node is expanded.
        if (!ExpandNode(child))
            break;
    }
}

void WinCriteriaBrowser::OnOK(wxCommandEvent&) {
    selected_ = nullptr;
    // The generic tree keeps its current item after the selection is cleared.
    const wxTreeItemId node = tree_ ? tree_->GetSelection() : wxTreeItemId();
    // With no node truly selected, the box below is shown and the dialog stays open.
    if (node.IsOk() && tree_->IsSelected(node)) {
        selected_ = NodeCriterion(node);
        EndModal(ID_OK);
        return;
    }
    wxMessageBox(_("There is no valid criterion selected.  You must select a criterion."),
                 ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
}

void WinCriteriaBrowser::OnCancel(wxCommandEvent&) {
    // Cancel clears any earlier pick, so GetSelectedCriterion answers null.
    selected_ = nullptr;
    EndModal(ID_CANCEL);
}
