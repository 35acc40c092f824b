// The undo record of a ruler and the interface it undoes through.
#pragma once

#include <vector>

/// What a ruler edit did; the number is the record's kind.
enum class PositionChangeKind : int {
    Added = 1,    ///< an item was placed
    Removed = 2,  ///< an item was taken off
    Moved = 3,    ///< an item was dragged or typed to another value
    AddedAll = 4, ///< Add All placed every unplaced candidate
};

/// The operations a ruler offers to its undo record.
class PositionChangeTarget {
public:
    /// Places the candidate with this id again at the value; false when the
    /// id is no longer a candidate.
    virtual bool ReAddPosition(int id, double value) = 0;
    /// Moves the item's position to the value; false when it is not placed.
    virtual bool MovePositionTo(int id, double value) = 0;
    /// Takes the item's position off; false when it is not placed.
    virtual bool RemovePositionOf(int id) = 0;
    /// RemovePositionOf for every id, whatever the earlier answers; true when
    /// each of them succeeded (also for no ids).
    virtual bool RemovePositionsOf(const std::vector<int>& ids) = 0;

protected:
    ~PositionChangeTarget() = default;
};

/// One undoable ruler edit. Add All keeps the ids it placed, so that its
/// undo takes off only those and leaves earlier placements alone.
class PositionChange {
public:
    PositionChange(PositionChangeTarget* target, int itemId, double value, PositionChangeKind kind);
    /// An Add All that placed the items with these ids.
    PositionChange(PositionChangeTarget* target, std::vector<int> addedIds);
    virtual ~PositionChange() = default;

    PositionChange(const PositionChange&) = delete;
    PositionChange& operator=(const PositionChange&) = delete;

    /// Reverses the edit through the target; false without a target or when
    /// the reversal found nothing to act on.
    virtual bool Execute();

    PositionChangeKind GetKind() const { return kind_; }
    int GetItemID() const { return itemId_; }
    double GetValue() const { return value_; }
    const std::vector<int>& GetAddedIDs() const { return addedIds_; }

private:
    PositionChangeTarget* target_;
    int itemId_;
    double value_;
    PositionChangeKind kind_;
    std::vector<int> addedIds_;
};
