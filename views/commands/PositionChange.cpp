/*
 * Each record reverses its edit by calling the opposite ruler operation on its target: Added takes
 * the position off, Removed places it again at the stored value, Moved sends it back there, and
 * AddedAll takes off only its kept ids.
 */
#include "views/commands/PositionChange.h"

#include <utility>

PositionChange::PositionChange(PositionChangeTarget* target, int itemId, double value, PositionChangeKind kind)
    : target_(target), itemId_(itemId), value_(value), kind_(kind) {}

// An Add All has no single item, so the id -1 and value 0 go unused; Execute reads only the ids.
PositionChange::PositionChange(PositionChangeTarget* target, std::vector<int> addedIds)
    : target_(target), itemId_(-1), value_(0.0), kind_(PositionChangeKind::AddedAll), addedIds_(std::move(addedIds)) {}

bool PositionChange::Execute() {
    if (!target_)
        return false;
    switch (kind_) {
        case PositionChangeKind::Added:
            return target_->RemovePositionOf(itemId_);
        case PositionChangeKind::Removed:
            return target_->ReAddPosition(itemId_, value_);
        case PositionChangeKind::Moved:
            return target_->MovePositionTo(itemId_, value_);
        case PositionChangeKind::AddedAll:
            return target_->RemovePositionsOf(addedIds_);
    }
    return false;
}
