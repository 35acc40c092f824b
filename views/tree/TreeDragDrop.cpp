/*
 * Carries a drag of a tree node as a 16-byte token, made of a process id and a drag serial, and
 * lets the tree's drop target accept or refuse it. The tree gives the target its dragged node and
 * expected token through SetDraggedNode. While the pointer moves, OnDragOver asks Accepts, which
 * checks that the host is dragging, that a token is expected and that the node data allows the
 * paste or move. On the drop, OnData fetches the data into data_, and DropOn compares the token it
 * read with the expected one, clears it, then pastes for a copy or moves the item through the
 * gestures. ClearDraggedNode resets both tokens once the drag ends.
 */
#include "views/tree/TreeDragDrop.h"

#include "views/tree/TreeGestures.h"
#include "views/tree/TreeNodeData.h"

#include <wx/treectrl.h>

#include <wx/utils.h>

#include <cstring>

const wchar_t* const TreeDragFormatName = L"VOZodaVivuVizo";

namespace {
// The size of the data: processId then serial, 8 bytes each, so 16.
constexpr size_t kTokenSize = 2 * sizeof(std::uint64_t);
} // namespace

TreeDragToken MakeTreeDragToken(std::uint64_t serial) {
    TreeDragToken token;
    // With the process id, a drag from another process compares unequal even when its serial is
    // the same.
    token.processId = static_cast<std::uint64_t>(wxGetProcessId());
    token.serial = serial;
    return token;
}

// ---- TreeDragData ----

TreeDragData::TreeDragData(const TreeDragToken& token)
    : wxDataObjectSimple(wxDataFormat(wxString(TreeDragFormatName))), token_(token) {}

size_t TreeDragData::GetDataSize() const {
    return kTokenSize;
}

bool TreeDragData::GetDataHere(void* buffer) const {
    if (!buffer)
        return false;
    auto* bytes = static_cast<unsigned char*>(buffer);
    // The layout written here is exactly the one SetData reads back: processId at offset 0, serial
    // at offset 8.
    std::memcpy(bytes, &token_.processId, sizeof(token_.processId));
    std::memcpy(bytes + sizeof(token_.processId), &token_.serial, sizeof(token_.serial));
    return true;
}

bool TreeDragData::SetData(size_t length, const void* buffer) {
    // The token is cleared first, so a null or wrongly sized buffer leaves an unset token with
    // serial 0, which DropOn never matches.
    token_ = TreeDragToken();
    if (!buffer || length != kTokenSize)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::memcpy(&token_.processId, bytes, sizeof(token_.processId));
    std::memcpy(&token_.serial, bytes + sizeof(token_.processId), sizeof(token_.serial));
    return true;
}

// ---- TreeDropTarget ----

TreeDropTarget::TreeDropTarget(wxTreeCtrl* tree, TreeNodeHost* host)
    : tree_(tree), host_(host), data_(new TreeDragData()) {
    // The base takes ownership, and data_ stays the pointer this target reads the fetched token
    // from.
    SetDataObject(data_);
}

void TreeDropTarget::SetDraggedNode(const wxTreeItemId& item, const TreeDragToken& token) {
    draggedNode_ = item;
    expected_ = token;
}

void TreeDropTarget::ClearDraggedNode() {
    draggedNode_ = wxTreeItemId();
    expected_ = TreeDragToken();
    // The data object is wiped too, so a token fetched during the ended drag cannot match a later
    // one.
    data_->SetToken(TreeDragToken());
}

wxTreeItemId TreeDropTarget::ItemAt(wxCoord x, wxCoord y) const {
    int flags = 0;
    return tree_ ? tree_->HitTest(wxPoint(x, y), flags) : wxTreeItemId();
}

bool TreeDropTarget::IsSameOrDescendant(const wxTreeItemId& target) const {
    if (!tree_ || !draggedNode_.IsOk())
        return false;
    const wxTreeItemId root = tree_->GetRootItem();
    // Walks up from the target, stopping at the root. For example, a target two levels below the
    // dragged node meets it on the second step up.
    for (wxTreeItemId item = target; item.IsOk() && item != root; item = tree_->GetItemParent(item))
        if (item == draggedNode_)
            return true;
    return false;
}

bool TreeDropTarget::CanDropOn(const wxTreeItemId& target) const {
    if (!host_ || !draggedNode_.IsOk() || !target.IsOk())
        return false;
    TreeNodeData* node = host_->GetNodeData(target);
    TreeNodeData* dragged = host_->GetNodeData(draggedNode_);
    // While the drag runs, the target asks about the dragged item's payload.
    if (!node || !dragged || !node->CanPaste())
        return false;
    // Only a criterion is refused onto itself or its own branch; other kinds need only a node that
    // can paste.
    return dragged->GetKind() != ItemKindCriterion || !IsSameOrDescendant(target);
}

bool TreeDropTarget::Accepts(const wxTreeItemId& target, wxDragResult suggested) const {
    if (!host_ || !host_->IsDragging() || !expected_.IsSet() || !CanDropOn(target))
        return false;
    // A copy needs nothing beyond CanDropOn, and any suggestion other than copy or move is
    // refused.
    if (suggested == wxDragCopy)
        return true;
    if (suggested != wxDragMove)
        return false;
    // Moving an item to where it already is would only give it new ids; an
    // item the user may not delete can only be copied.
    TreeGestures* gestures = host_->GetGestures();
    TreeNodeData* dragged = host_->GetNodeData(draggedNode_);
    return gestures && dragged && dragged->CanCut() && !gestures->IsCurrentParent(dragged, host_->GetNodeData(target));
}

wxDragResult TreeDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult suggested) {
    return OnDragOver(x, y, suggested);
}

wxDragResult TreeDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) {
    // The token can only be read once the data is fetched on the drop; until
    // then, a drag that this tree did not start is never accepted.
    return Accepts(ItemAt(x, y), suggested) ? suggested : wxDragNone;
}

wxDragResult TreeDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult suggested) {
    if (!host_ || !host_->IsDragging() || !draggedNode_.IsOk())
        return wxDragNone;
    // GetData fills data_ through SetData; if the read fails, the drop is refused.
    if (!GetData())
        return wxDragNone;
    return DropOn(ItemAt(x, y), suggested);
}

wxDragResult TreeDropTarget::DropOn(const wxTreeItemId& target, wxDragResult suggested) {
    // The match is taken before the reset below wipes the token. For example, serial 3 from this
    // process matches only an expected token with the same process id and serial 3.
    const bool matches = expected_.IsSet() && data_->GetToken() == expected_;
    // One drop per drag.
    data_->SetToken(TreeDragToken());
    if (!matches || !Accepts(target, suggested))
        return wxDragNone;
    TreeNodeData* node = host_->GetNodeData(target);
    TreeNodeData* dragged = host_->GetNodeData(draggedNode_);
    TreeGestures* gestures = host_->GetGestures();
    if (!node || !dragged || !dragged->GetItem() || !gestures)
        return wxDragNone;
    bool done = false;
    if (suggested == wxDragCopy) {
        done = node->Paste();
    } else {
        done = gestures->MoveItem(dragged, node, dragged->GetItem()->GetItemKind());
        // The dragged node went with its item.
        draggedNode_ = wxTreeItemId();
    }
    if (!done)
        return wxDragNone;
    // The target is expanded so the pasted or moved item shows.
    node->Expand();
    return suggested;
}
