/*
 * Walks the KZTreeCtrl in display order and selects what it finds. The criteria are loaded only as
 * they are reached: CanEnter opens a criterion before any descent, and SiblingOf loads the parent
 * before stepping sideways, so that lazily added children are seen. NextLeaf and PreviousLeaf step
 * from leaf to leaf, FindLeafOfKind repeats them until a wanted kind turns up, and GoToNext and
 * GoToPrevious add one wrap-around. NextInOrder and PreviousInOrder step node by node in preorder
 * for the item-by-item walks. The only state is the tree pointer, which is not owned.
 */
#include "views/tree/TreeNavigator.h"

#include "model/Criterion.h"
#include "model/PermissionChecker.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/tree/TreeNodeData.h"

#include <wx/colour.h>

#include <algorithm>
#include <functional>

// The tree may be null; each public walk and HighlightCriterionPath then returns an invalid id or
// false before touching it.
TreeNavigator::TreeNavigator(KZTreeCtrl* tree) : tree_(tree) {}

// Built once on first use and returned by reference, so callers may keep the reference.
const TreeNavigator::KindList& TreeNavigator::RatingNavigationKinds() {
    static const KindList kinds = {ItemKindRating, ItemKindCriterion};
    return kinds;
}

const TreeNavigator::KindList& TreeNavigator::WeightingNavigationKinds() {
    static const KindList kinds = {ItemKindWeighting, ItemKindDMWeighting, ItemKindWeightsNode};
    return kinds;
}

// ---- building blocks ----

bool TreeNavigator::CanEnter(const wxTreeItemId& item) {
    // An item without node data cannot be entered, so every descent stops there. A criterion whose
    // load fails also answers false, which makes the walks treat it as a leaf.
    TreeNodeData* node = tree_ ? tree_->GetNodeData(item) : nullptr;
    if (!node)
        return false;
    // Only a criterion is opened here: opening a ruler would start its editor.
    return node->GetKind() != ItemKindCriterion || node->Open();
}

bool TreeNavigator::HasChildNodes(const wxTreeItemId& item) const {
    // The expand button of an unloaded criterion is no child.
    wxTreeItemIdValue cookie;
    return tree_->GetFirstChild(item, cookie).IsOk();
}

wxTreeItemId TreeNavigator::SiblingOf(const wxTreeItemId& item, bool next) {
    // A criterion shown before its parent loaded the other children would
    // otherwise look like the last (or first) of its siblings.
    if (const wxTreeItemId parent = tree_->GetItemParent(item); parent.IsOk())
        CanEnter(parent);
    // The result of loading the parent is ignored; when the load fails, the siblings already in
    // the tree are used.
    return next ? tree_->GetNextSibling(item) : tree_->GetPrevSibling(item);
}

// For example, suppose unloaded criterion A gets children B and C once CanEnter(A) loads it. The
// walk goes A, then B, and then into B's first child, and it stops at the first node that has no
// children or cannot be loaded.
wxTreeItemId TreeNavigator::DescendFirst(wxTreeItemId item) {
    while (item.IsOk() && CanEnter(item) && HasChildNodes(item)) {
        wxTreeItemIdValue cookie;
        item = tree_->GetFirstChild(item, cookie);
    }
    return item;
}

// This is the mirror of DescendFirst. GetLastChild needs no cookie.
wxTreeItemId TreeNavigator::DescendLast(wxTreeItemId item) {
    while (item.IsOk() && CanEnter(item) && HasChildNodes(item))
        item = tree_->GetLastChild(item);
    return item;
}

// An item without node data matches no kind.
bool TreeNavigator::IsOfKind(const wxTreeItemId& item, const KindList& kinds) const {
    const TreeNodeData* node = tree_->GetNodeData(item);
    return node && std::find(kinds.begin(), kinds.end(), node->GetKind()) != kinds.end();
}

// The item is shown and selected before it is opened. Without node data it is only selected.
void TreeNavigator::Reach(const wxTreeItemId& item, bool open) {
    tree_->EnsureVisible(item);
    tree_->SelectItem(item);
    if (TreeNodeData* node = tree_->GetNodeData(item); node && open)
        node->Open();
}

// An enterable node with children leads to its first leaf. Otherwise the walk climbs from the item
// through its ancestors until one has a next sibling, then descends to that sibling's first leaf.
// The result is invalid past the tree's last leaf.
wxTreeItemId TreeNavigator::NextLeaf(const wxTreeItemId& item) {
    if (!tree_ || !item.IsOk())
        return wxTreeItemId();
    if (CanEnter(item) && HasChildNodes(item))
        return DescendFirst(item);
    for (wxTreeItemId ancestor = item; ancestor.IsOk(); ancestor = tree_->GetItemParent(ancestor)) {
        const wxTreeItemId sibling = SiblingOf(ancestor, true);
        if (sibling.IsOk())
            return DescendFirst(sibling);
    }
    return wxTreeItemId();
}

// For example, from the first child of P, there is no previous sibling, so the walk climbs to P
// and descends to the last leaf of P's previous sibling. Ancestors themselves are never returned.
wxTreeItemId TreeNavigator::PreviousLeaf(const wxTreeItemId& item) {
    if (!tree_ || !item.IsOk())
        return wxTreeItemId();
    // A node's own children never precede it.
    for (wxTreeItemId ancestor = item; ancestor.IsOk(); ancestor = tree_->GetItemParent(ancestor)) {
        const wxTreeItemId sibling = SiblingOf(ancestor, false);
        if (sibling.IsOk())
            return DescendLast(sibling);
    }
    return wxTreeItemId();
}

// The start itself is never tested, only the leaves after or before it. A leaf without node data
// also ends the search and is reached like a match.
wxTreeItemId TreeNavigator::FindLeafOfKind(const wxTreeItemId& start, bool forward, const KindList& kinds, bool open) {
    if (!tree_ || !start.IsOk())
        return wxTreeItemId();
    wxTreeItemId leaf = forward ? NextLeaf(start) : PreviousLeaf(start);
    while (leaf.IsOk() && tree_->GetNodeData(leaf) && !IsOfKind(leaf, kinds))
        leaf = forward ? NextLeaf(leaf) : PreviousLeaf(leaf);
    if (leaf.IsOk())
        Reach(leaf, open);
    return leaf;
}

// This is a preorder step. The item itself is not loaded here, so an unloaded criterion counts as
// childless; NextItemNode loads its start first.
wxTreeItemId TreeNavigator::NextInOrder(const wxTreeItemId& item) {
    if (!tree_ || !item.IsOk())
        return wxTreeItemId();
    wxTreeItemIdValue cookie;
    const wxTreeItemId child = tree_->GetFirstChild(item, cookie);
    if (child.IsOk())
        return child;
    for (wxTreeItemId ancestor = item; ancestor.IsOk(); ancestor = tree_->GetItemParent(ancestor)) {
        const wxTreeItemId sibling = SiblingOf(ancestor, true);
        if (sibling.IsOk())
            return sibling;
    }
    return wxTreeItemId();
}

// This is a reverse preorder step: the previous sibling's last descendant, otherwise the parent.
// At the root it yields the root's parent, which is invalid.
wxTreeItemId TreeNavigator::PreviousInOrder(const wxTreeItemId& item) {
    if (!tree_ || !item.IsOk())
        return wxTreeItemId();
    const wxTreeItemId sibling = SiblingOf(item, false);
    return sibling.IsOk() ? DescendLast(sibling) : tree_->GetItemParent(item);
}

// ---- walks ----

wxTreeItemId TreeNavigator::GoToNext(const wxTreeItemId& start, const KindList& kinds, bool open) {
    if (!tree_ || !start.IsOk())
        return wxTreeItemId();
    // When the start is the only match in the tree, the wrap-around finds it again.
    const wxTreeItemId found = FindLeafOfKind(start, true, kinds, open);
    if (found.IsOk())
        return found;
    // Once round from the top.
    return FindLeafOfKind(tree_->GetRootItem(), true, kinds, open);
}

wxTreeItemId TreeNavigator::GoToPrevious(const wxTreeItemId& start, const KindList& kinds, bool open) {
    if (!tree_ || !start.IsOk())
        return wxTreeItemId();
    const wxTreeItemId found = FindLeafOfKind(start, false, kinds, open);
    if (found.IsOk())
        return found;
    // Once round from the end: the tree's last leaf may itself be the one.
    const wxTreeItemId last = DescendLast(tree_->GetRootItem());
    if (!last.IsOk())
        return wxTreeItemId();
    if (IsOfKind(last, kinds)) {
        Reach(last, open);
        return last;
    }
    return FindLeafOfKind(last, false, kinds, open);
}

wxTreeItemId TreeNavigator::NextItemNode(const wxTreeItemId& start, bool select) {
    // A start without node data, or a criterion that fails to load, yields nothing.
    if (!tree_ || !start.IsOk() || !CanEnter(start))
        return wxTreeItemId();
    wxTreeItemId item = NextInOrder(start);
    // This skips the root, group and "Weights" nodes. It stops at an invalid item or at one
    // without node data.
    for (const TreeNodeData* node = tree_->GetNodeData(item); node && !IsItemKind(node->GetKind());
         node = tree_->GetNodeData(item))
        item = NextInOrder(item);
    if (item.IsOk() && select) {
        tree_->EnsureVisible(item);
        tree_->SelectItem(item);
    }
    return item;
}

wxTreeItemId TreeNavigator::PreviousItemNode(const wxTreeItemId& start, bool select) {
    if (!tree_ || !start.IsOk() || !CanEnter(start))
        return wxTreeItemId();
    // PreviousInOrder may return a parent such as a group node; the loop below skips it.
    wxTreeItemId item = PreviousInOrder(start);
    for (const TreeNodeData* node = tree_->GetNodeData(item); node && !IsItemKind(node->GetKind());
         node = tree_->GetNodeData(item))
        item = PreviousInOrder(item);
    if (item.IsOk() && select) {
        tree_->EnsureVisible(item);
        tree_->SelectItem(item);
    }
    return item;
}

// ---- highlighting ----

bool TreeNavigator::HighlightCriterionPath(Criterion* rootCriterion, const ModelItemIDList& path) {
    // The path runs from the wanted criterion at index 0 up to the root criterion at the last
    // index, so it is read backwards. For example, with {C, B, Root}, i=2 matches and loads Root
    // and finds B; i=1 does the same for B and finds C; i=0 matches and loads C. On a mismatch,
    // the criteria loaded so far stay loaded.
    if (!tree_ || !rootCriterion || path.empty())
        return false;
    Criterion* criterion = rootCriterion;
    // This counts i from size-1 down to 0 without letting the unsigned value underflow.
    for (size_t i = path.size(); i-- > 0;) {
        if (!criterion || !path[i] || criterion->GetID() != path[i]->id)
            return false;
        TreeNodeData* node = tree_->GetNodeData(criterion->GetTreeItemId());
        if (!node || !node->Open())
            return false;
        if (i > 0) {
            if (!path[i - 1])
                return false;
            // A missing child gives null, which the next round's check rejects.
            criterion = criterion->FindChildByID(path[i - 1]->id);
        }
    }
    // Here criterion is the one matching path[0]; the check at i=0 proved it non-null.
    const wxTreeItemId item = criterion->GetTreeItemId();
    tree_->SetItemBold(item, true);
    tree_->SetItemTextColour(item, *wxRED);
    tree_->Expand(item);
    tree_->EnsureVisible(item);
    tree_->SelectItem(item);
    // The tree records the item and id so that ResetHighlightedTreeItems can undo the bold red
    // later.
    tree_->AddHighlight(item, criterion->GetID());
    if (criterion->HasWeightsItem())
        tree_->Expand(criterion->GetWeightsItem());
    return true;
}

// A null tree is ignored.
void ResetHighlightedTreeItems(KZTreeCtrl* tree) {
    if (tree)
        tree->ResetHighlights();
}
