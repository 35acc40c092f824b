// Dragging nodes of the model tree onto other nodes of the same tree.
#pragma once

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/treebase.h>

#include <cstdint>

class TreeNodeData;
class TreeNodeHost;
class wxTreeCtrl;

/// The format under which the tree's drags travel.
extern const wchar_t* const TreeDragFormatName;

/// Which drag of which process this is. The bytes that travel with a drag
/// are only ever compared with the token the tree remembers, never taken
/// for a reference to anything: data from another process or an earlier
/// drag simply does not match.
struct TreeDragToken {
    std::uint64_t processId = 0;
    std::uint64_t serial = 0;

    bool IsSet() const { return serial != 0; }
    bool operator==(const TreeDragToken& other) const { return processId == other.processId && serial == other.serial; }
};

/// The data of a tree drag: the token alone, 16 bytes.
class TreeDragData : public wxDataObjectSimple {
public:
    explicit TreeDragData(const TreeDragToken& token = TreeDragToken());

    const TreeDragToken& GetToken() const { return token_; }
    void SetToken(const TreeDragToken& token) { token_ = token; }

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    /// Refuses any length but its own; a refused read leaves no token.
    bool SetData(size_t length, const void* buffer) override;

    size_t GetDataSize(const wxDataFormat&) const override { return GetDataSize(); }
    bool GetDataHere(const wxDataFormat&, void* buffer) const override { return GetDataHere(buffer); }
    bool SetData(const wxDataFormat&, size_t length, const void* buffer) override { return SetData(length, buffer); }

private:
    TreeDragToken token_;
};

/// The tree's drop target. It accepts only while the tree's own drag runs,
/// and drops only data whose token is that drag's; the dragged node is its
/// own remembered one, forgotten when the drag ends.
class TreeDropTarget : public wxDropTarget {
public:
    /// tree: the window drops land on; host: the same tree as its nodes
    /// see it.
    TreeDropTarget(wxTreeCtrl* tree, TreeNodeHost* host);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult suggested) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    void OnLeave() override {}
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;

    /// The drag that starts now: its node and its token.
    void SetDraggedNode(const wxTreeItemId& item, const TreeDragToken& token);
    /// The drag has ended.
    void ClearDraggedNode();
    wxTreeItemId GetDraggedNode() const { return draggedNode_; }
    /// The target is the dragged node or lies below it.
    bool IsSameOrDescendant(const wxTreeItemId& target) const;
    /// The target node accepts the dragged item, and is not (for a
    /// criterion) the dragged node or below it.
    bool CanDropOn(const wxTreeItemId& target) const;
    /// What dropping the data object's content on the target does: a copy
    /// pastes there, a move moves the dragged item there (never onto its
    /// current parent). wxDragNone when the token does not match, no drag
    /// runs, or the paste or move fails.
    wxDragResult DropOn(const wxTreeItemId& target, wxDragResult suggested);
    TreeDragData* GetDragData() const { return data_; }

private:
    /// Whether a drop of that kind may happen on the target now.
    bool Accepts(const wxTreeItemId& target, wxDragResult suggested) const;
    wxTreeItemId ItemAt(wxCoord x, wxCoord y) const;

    wxTreeCtrl* tree_;
    TreeNodeHost* host_;
    TreeDragData* data_; // owned through the base
    wxTreeItemId draggedNode_;
    TreeDragToken expected_;
};

/// This process's token for the drag of that serial number (the tree
/// counts its drags).
TreeDragToken MakeTreeDragToken(std::uint64_t serial);
