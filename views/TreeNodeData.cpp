/*
 * Holds the model tree's permission checker and drag flag in file statics behind plain accessors,
 * and answers a node's item kind and delete permission.
 */
#include "views/TreeNodeData.h"

#include "model/Criterion.h"
#include "model/Measurement.h"
#include "storage/PermissionChecker.h"

namespace {
PermissionChecker* treePermissionChecker = nullptr;
bool treeDragging = false;
} // namespace

void SetTreePermissionChecker(PermissionChecker* checker) {
    treePermissionChecker = checker;
}

PermissionChecker* GetTreePermissionChecker() {
    return treePermissionChecker;
}

void SetTreeDragging(bool dragging) {
    treeDragging = dragging;
}

bool IsTreeDragging() {
    return treeDragging;
}

int TreeNodeData::GetKind() const {
    return item_ ? item_->GetItemKind() : 0;
}

bool TreeNodeData::CanDelete() const {
    const int kind = GetKind();
    // The kind guards each cast; both refusals come before the checker is asked, and with no
    // checker set deletion is refused.
    if (kind == ItemKindCriterion && !static_cast<Criterion*>(item_)->GetParent())
        return false;
    if (IsMeasurementKind(kind) && static_cast<Measurement*>(item_)->IsReadOnly())
        return false;
    return treePermissionChecker && treePermissionChecker->CheckPermission(OperationDelete, kind);
}
