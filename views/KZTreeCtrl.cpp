/*
 * Shows a model as a tree in which each item carries a TreeNodeData, and that data does the real
 * work. Tree events act on the event's node, and menu commands act on the selected node's data:
 * open, expand, tooltip, menus, renaming, deleting, clipboard and properties. LoadModel makes the
 * root and three fixed group nodes, then has the ModelController insert the model's items.
 * Permission checks that only decide whether something is enabled run inside a PermissionScope of
 * LockContext::Held. Sorting orders siblings by sort key, case-insensitively, with creation order
 * breaking ties.
 */
#include "views/KZTreeCtrl.h"

#include "model/PermissionChecker.h"
#include "views/ItemIcons.h"
#include "views/ClipboardObjects.h"
#include "views/ModelController.h"
#include "views/TreeDragDrop.h"
#include "views/TreeCommandIds.h"
#include "views/TreeNodeData.h"
#include "views/ViewTexts.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/menu.h>

wxIMPLEMENT_DYNAMIC_CLASS(KZTreeCtrl, wxTreeCtrl);

// clang-format off
wxBEGIN_EVENT_TABLE(KZTreeCtrl, wxTreeCtrl)
    EVT_TREE_ITEM_ACTIVATED(wxID_ANY, KZTreeCtrl::OnItemChosen)
    EVT_TREE_ITEM_EXPANDING(wxID_ANY, KZTreeCtrl::OnItemExpanding)
    EVT_TREE_ITEM_GETTOOLTIP(wxID_ANY, KZTreeCtrl::OnGetTooltip)
    EVT_TREE_ITEM_RIGHT_CLICK(wxID_ANY, KZTreeCtrl::OnItemRightClick)
    EVT_TREE_BEGIN_LABEL_EDIT(wxID_ANY, KZTreeCtrl::OnBeginLabelEdit)
    EVT_TREE_END_LABEL_EDIT(wxID_ANY, KZTreeCtrl::OnEndLabelEdit)
    EVT_TREE_KEY_DOWN(wxID_ANY, KZTreeCtrl::OnKeyDown)
    EVT_TREE_BEGIN_DRAG(wxID_ANY, KZTreeCtrl::OnBeginDrag)

    EVT_MENU(TreeCommandIds::Cut, KZTreeCtrl::OnCut)
    EVT_MENU(TreeCommandIds::Copy, KZTreeCtrl::OnCopy)
    EVT_MENU(TreeCommandIds::Paste, KZTreeCtrl::OnPaste)
    EVT_MENU(TreeCommandIds::Rename, KZTreeCtrl::OnRename)
    EVT_MENU(TreeCommandIds::Delete, KZTreeCtrl::OnDelete)
    EVT_MENU(TreeCommandIds::Properties, KZTreeCtrl::OnProperties)
    EVT_UPDATE_UI_RANGE(TreeCommandIds::Cut, TreeCommandIds::EditLast, KZTreeCtrl::OnUpdateEditCommands)
wxEND_EVENT_TABLE()
// clang-format on

KZTreeCtrl::KZTreeCtrl() = default;

KZTreeCtrl::KZTreeCtrl(wxWindow* parent, wxMenuBar* menuBar, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style)
    : wxTreeCtrl(parent, id, pos, size, style, wxDefaultValidator, wxS("treeCtrl")), menuBar_(menuBar) {
    // SetDropTarget hands the target to wxWidgets, which takes ownership of it. dropTarget_ keeps
    // a plain pointer for the drag code.
    dropTarget_ = new TreeDropTarget(this);
    SetDropTarget(dropTarget_);
}

KZTreeCtrl::~KZTreeCtrl() {
    // The controller is detached before the control's items go away.
    SetTreeNodeController(nullptr);
    menuBar_ = nullptr;
}

TreeNodeData* KZTreeCtrl::GetNodeData(const wxTreeItemId& item) const {
    // An invalid id gives null. The cast relies on every item being given a TreeNodeData when it
    // is made.
    return item.IsOk() ? static_cast<TreeNodeData*>(GetItemData(item)) : nullptr;
}

TreeNodeData* KZTreeCtrl::GetSelectedNodeData() const {
    return GetNodeData(GetSelection());
}

bool KZTreeCtrl::LoadModel(const wxString& rootText, AlternativeArray* alternatives,
                           AlternativeArray* referenceAlternatives, Criterion* rootCriterion,
                           MeasurementArray* referenceRatings, ModelController* controller) {
    // Any earlier model's items are removed first. The root carries plain TreeNodeData, and the
    // groups carry group data over the arrays passed in.
    DeleteAllItems();
    modelNode_ = AddRoot(rootText, IconIndex(ItemIcon::ModelRoot), -1, new TreeNodeData());
    SetItemBold(modelNode_, true);
    alternativesNode_ =
        AppendItem(modelNode_, wxGetTranslation(UiTexts::Alternatives), IconIndex(ItemIcon::Alternatives), -1,
                   new AlternativeGroupNodeData(alternatives, false));
    referenceAlternativesNode_ = AppendItem(modelNode_, wxGetTranslation(UiTexts::ReferenceAlternatives),
                                            IconIndex(ItemIcon::ReferenceAlternatives), -1,
                                            new AlternativeGroupNodeData(referenceAlternatives, true));
    referenceRatingsNode_ =
        AppendItem(modelNode_, wxGetTranslation(UiTexts::ReferenceRatings), IconIndex(ItemIcon::ReferenceRatings), -1,
                   new ReferenceRatingGroupNodeData(referenceRatings));
    // The controller is attached before the loops below insert nodes through it.
    SetTreeNodeController(controller);

    // Without a controller or both alternative arrays, only the root and the three empty groups
    // are made. referenceRatings and rootCriterion may each be null.
    if (controller && alternatives && referenceAlternatives) {
        for (size_t i = 0; i < alternatives->GetCount(); ++i)
            controller->InsertAlternativeNode(alternatives->Item(i), false);
        for (size_t i = 0; i < referenceAlternatives->GetCount(); ++i)
            controller->InsertAlternativeNode(referenceAlternatives->Item(i), false);
        for (size_t i = 0; referenceRatings && i < referenceRatings->GetCount(); ++i)
            controller->InsertMeasurementNode(referenceRatings->Item(i), false);
        if (rootCriterion)
            controller->LoadCriterion(rootCriterion, false);
    }

    Expand(modelNode_);
    SelectItem(modelNode_);
    SetFocus();
    wxTreeItemIdValue cookie;
    // The root is expanded and selected first, then each top-level branch is expanded to its full
    // depth; a depth of -1 never counts down to zero.
    for (wxTreeItemId child = GetFirstChild(modelNode_, cookie); child.IsOk(); child = GetNextChild(modelNode_, cookie))
        ExpandRecursively(true, child, -1);
    const wxTreeItemId selection = GetSelection();
    ScrollTo(selection.IsOk() ? selection : modelNode_);
    return true;
}

// depth counts down by one per level, and zero stops the descent. For example, 2 reaches the item
// and its children, while the grandchildren get 0 and return false. A negative depth never reaches
// zero, so it has no limit. An invalid item returns true when depth is not zero.
bool KZTreeCtrl::ExpandRecursively(bool expand, const wxTreeItemId& item, int depth) {
    if (depth == 0 || !item.IsOk())
        return depth != 0;
    if (expand) {
        // Loading never rests on the expanding event alone.
        if (TreeNodeData* node = GetNodeData(item); node && node->GetKind() == ItemKindCriterion)
            node->Expand();
        if (ItemHasChildren(item))
            Expand(item);
    } else if (ItemHasChildren(item) && IsExpanded(item)) {
        Collapse(item);
    }
    wxTreeItemIdValue cookie;
    // The children are visited after this item is expanded, so those just added by Expand are
    // included.
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        ExpandRecursively(expand, child, depth - 1);
    return true;
}

void KZTreeCtrl::ExpandModel() {
    if (!modelNode_.IsOk())
        return;
    // Unlike the load, this expands from the root itself.
    ExpandRecursively(true, modelNode_, -1);
    const wxTreeItemId selection = GetSelection();
    ScrollTo(selection.IsOk() ? selection : modelNode_);
}

void KZTreeCtrl::CollapseModel() {
    if (!modelNode_.IsOk())
        return;
    if (GetEditControl())
        EndEditLabel(GetSelection(), true);
    wxTreeItemIdValue cookie;
    // The root stays open; only what lies below it is collapsed.
    for (wxTreeItemId child = GetFirstChild(modelNode_, cookie); child.IsOk(); child = GetNextChild(modelNode_, cookie))
        ExpandRecursively(false, child, -1);
}

bool KZTreeCtrl::IsCriterionSelected(bool excludeRoot) {
    TreeNodeData* node = GetSelectedNodeData();
    if (!node || node->GetKind() != ItemKindCriterion)
        return false;
    // The root criterion has no parent criterion, so it fails the test only when excludeRoot is
    // set.
    return !excludeRoot || static_cast<CriterionNodeData*>(node)->HasParentCriterion();
}

void KZTreeCtrl::OpenNodeEditor(const wxTreeItemId& item) {
    if (TreeNodeData* node = GetNodeData(item))
        node->Open();
}

// An item without data sorts before one with data, so a null first with a non-null second gives
// -1. Otherwise the sort keys are compared without regard to case, and on a tie the lower sequence
// comes first.
int KZTreeCtrl::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) {
    const TreeNodeData* a = GetNodeData(first);
    const TreeNodeData* b = GetNodeData(second);
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    const int byKey = a->GetSortKey().CmpNoCase(b->GetSortKey());
    if (byKey != 0)
        return byKey;
    // The toolkit's sort is not stable: the order of making stands in.
    return a->GetSequence() < b->GetSequence() ? -1 : (a->GetSequence() > b->GetSequence() ? 1 : 0);
}

// ---- events ----

void KZTreeCtrl::OnItemChosen(wxTreeEvent& event) {
    if (TreeNodeData* node = GetNodeData(event.GetItem()))
        node->Open();
}

void KZTreeCtrl::OnItemExpanding(wxTreeEvent& event) {
    if (TreeNodeData* node = GetNodeData(event.GetItem()))
        node->Expand();
}

void KZTreeCtrl::OnGetTooltip(wxTreeEvent& event) {
    if (TreeNodeData* node = GetNodeData(event.GetItem()))
        event.SetToolTip(node->GetTooltip());
}

void KZTreeCtrl::OnItemRightClick(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk())
        return;
    // The item is selected first, so that commands from the popup, which act on the selection,
    // reach the clicked node.
    SelectItem(item);
    TreeNodeData* node = GetNodeData(item);
    if (!node)
        return;
    wxMenu menu;
    node->AppendMenuItems(&menu, menuBar_);
    // No menu pops up when the node appended no entries.
    if (menu.GetMenuItemCount() > 0)
        PopupMenu(&menu, event.GetPoint());
}

void KZTreeCtrl::OnBeginLabelEdit(wxTreeEvent& event) {
    TreeNodeData* node = GetNodeData(event.GetItem());
    // Unlike the rename at the end of the edit, this check runs in the Held context, as it only
    // decides whether editing may begin.
    PermissionScope scope(GetTreePermissionChecker(), LockContext::Held);
    if (!node || !node->CanRename())
        event.Veto();
}

void KZTreeCtrl::OnEndLabelEdit(wxTreeEvent& event) {
    // The controller sets the new label and order itself; the tree never
    // takes the typed text on its own.
    event.Veto();
    if (event.IsEditCancelled())
        return;
    TreeNodeData* node = GetNodeData(event.GetItem());
    // Outside a permission scope: a model owner may be asked for the lock here.
    if (!node || !node->CanRename())
        return;
    wxString text = event.GetLabel();
    // Control characters are stripped from the typed text before the node receives it.
    StripControlCharacters(text, true);
    node->Rename(text);
}

void KZTreeCtrl::OnKeyDown(wxTreeEvent& event) {
    const int key = event.GetKeyCode();
    const bool isDelete = key == WXK_DELETE || key == WXK_NUMPAD_DELETE;
    TreeNodeData* node = GetSelectedNodeData();
    if (!node || (!isDelete && key != WXK_F2)) {
        // Navigation keys go on to the tree.
        event.Skip();
        return;
    }
    // The scope closes before the action, so Delete and EditLabel run outside the Held context.
    bool allowed = false;
    {
        PermissionScope scope(GetTreePermissionChecker(), LockContext::Held);
        allowed = isDelete ? node->CanDelete() : node->CanRename();
    }
    if (!allowed)
        return;
    if (isDelete)
        node->Delete();
    else
        EditLabel(GetSelection());
}

void KZTreeCtrl::OnBeginDrag(wxTreeEvent& event) {
    DragNode(event.GetItem());
}

// Returns false without starting a drag when the drop target, node, model item or controller is
// missing, copying is not allowed, or the item's text cannot be written. Otherwise the payload and
// the dragged node are registered under a fresh token, so the drop target can tell a drag from
// this tree. The drag runs through dragLoop_ when one is set, and through DoDragDrop otherwise;
// the state is then cleared, and the result is true whether or not a drop happened.
bool KZTreeCtrl::DragNode(const wxTreeItemId& item) {
    TreeNodeData* node = GetNodeData(item);
    ModelController* controller = GetTreeNodeController();
    if (!dropTarget_ || !node || !node->GetItem() || !controller || !node->CanCopy())
        return false;
    wxString format;
    wxString text;
    if (!controller->WriteItemText(node, &format, &text))
        return false;
    const TreeDragToken token = NextTreeDragToken();
    TreeDragData data(token);
    SetTreeDragPayload(format, text);
    dropTarget_->SetDraggedNode(item, token);
    SetTreeDragging(true);
    if (dragLoop_) {
        dragLoop_(data);
    } else {
        wxDropSource source(data, this);
        // DoDragDrop blocks until the drag ends, offering a move by default.
        source.DoDragDrop(wxDrag_DefaultMove);
    }
    SetTreeDragging(false);
    dropTarget_->ClearDraggedNode();
    ClearTreeDragPayload();
    // The node may be gone now: a move deletes it.
    return true;
}

void KZTreeCtrl::OnCut(wxCommandEvent&) {
    if (TreeNodeData* node = GetSelectedNodeData())
        node->Cut();
}

void KZTreeCtrl::OnCopy(wxCommandEvent&) {
    if (TreeNodeData* node = GetSelectedNodeData())
        node->Copy();
}

void KZTreeCtrl::OnPaste(wxCommandEvent&) {
    if (TreeNodeData* node = GetSelectedNodeData())
        node->Paste();
}

void KZTreeCtrl::OnRename(wxCommandEvent&) {
    const wxTreeItemId selection = GetSelection();
    if (selection.IsOk())
        EditLabel(selection);
}

void KZTreeCtrl::OnDelete(wxCommandEvent&) {
    if (TreeNodeData* node = GetSelectedNodeData())
        node->Delete();
}

void KZTreeCtrl::OnProperties(wxCommandEvent&) {
    if (TreeNodeData* node = GetSelectedNodeData())
        node->ShowProperties();
}

// Handles every id from Cut to EditLast. An id not listed, or no selected node, leaves the command
// disabled. Properties is enabled only for nodes whose kind passes IsItemKind.
void KZTreeCtrl::OnUpdateEditCommands(wxUpdateUIEvent& event) {
    PermissionScope scope(GetTreePermissionChecker(), LockContext::Held);
    TreeNodeData* node = GetSelectedNodeData();
    bool enable = false;
    if (node) {
        switch (event.GetId()) {
            case TreeCommandIds::Cut:
                enable = node->CanCut();
                break;
            case TreeCommandIds::Copy:
                enable = node->CanCopy();
                break;
            case TreeCommandIds::Paste:
                enable = node->CanPaste();
                break;
            case TreeCommandIds::Rename:
                enable = node->CanRename();
                break;
            case TreeCommandIds::Delete:
                enable = node->CanDelete();
                break;
            case TreeCommandIds::Properties:
                enable = IsItemKind(node->GetKind());
                break;
            default:
                break;
        }
    }
    event.Enable(enable);
}
