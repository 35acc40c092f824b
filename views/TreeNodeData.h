// The data that every node of the model tree carries.
#pragma once

#include <wx/treebase.h>

class ModelItem;
class PermissionChecker;

/// The model item a tree node stands for (none for the root and the group
/// nodes). The tree owns its node data; the item belongs to the model.
class TreeNodeData : public wxTreeItemData {
public:
    explicit TreeNodeData(ModelItem* item = nullptr) : item_(item) {}

    virtual void SetItem(ModelItem* item) { item_ = item; }
    virtual ModelItem* GetItem() const { return item_; }
    /// The item's kind; 0 without an item.
    virtual int GetKind() const;
    /// The delete permission for the node's kind: never the root criterion
    /// nor another decision maker's read-only rating.
    virtual bool CanDelete() const;

private:
    ModelItem* item_;
};

/// The open model's permission checker for the capability tests; none
/// while no model is open, and then every test answers false.
void SetTreePermissionChecker(PermissionChecker* checker);
PermissionChecker* GetTreePermissionChecker();
/// True exactly while a drag that started in the model tree is running.
void SetTreeDragging(bool dragging);
bool IsTreeDragging();
