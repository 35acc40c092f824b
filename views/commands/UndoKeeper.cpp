/*
 * Holds one item record and one ruler edit tagged with its ruler, and Undo prefers the current
 * ruler's edit. The undoing_ flag guards a running record: records handed over during its Execute
 * wait in aside_ and are dropped after it.
 */
#include "views/commands/UndoKeeper.h"

#include "views/commands/PositionChange.h"
#include "views/commands/UndoRecord.h"

UndoKeeper::UndoKeeper() = default;

UndoKeeper::~UndoKeeper() = default;

void UndoKeeper::SetRecord(std::unique_ptr<UndoRecord> record) {
    // The running record must outlive its own execution.
    if (undoing_) {
        if (record)
            aside_.push_back(std::move(record));
        return;
    }
    // A new item record is the latest command, so an older ruler edit must not run before it; a
    // null record clears only the item record.
    if (record) {
        change_.reset();
        changeOwner_ = nullptr;
    }
    record_ = std::move(record);
}

void UndoKeeper::SetRulerChange(const RulerView* ruler, std::unique_ptr<PositionChange> change) {
    if (!change) {
        ForgetRuler(ruler);
        return;
    }
    change_ = std::move(change);
    changeOwner_ = ruler;
}

PositionChange* UndoKeeper::GetRulerChange(const RulerView* ruler) const {
    return ruler && ruler == changeOwner_ ? change_.get() : nullptr;
}

void UndoKeeper::ForgetRuler(const RulerView* ruler) {
    if (!ruler || ruler != changeOwner_)
        return;
    change_.reset();
    changeOwner_ = nullptr;
}

bool UndoKeeper::CanUndo(const RulerView* currentRuler) const {
    return GetRulerChange(currentRuler) != nullptr || record_ != nullptr;
}

bool UndoKeeper::Undo(const RulerView* currentRuler) {
    if (GetRulerChange(currentRuler)) {
        // The change calls back into its ruler, which may record anew.
        std::unique_ptr<PositionChange> change = std::move(change_);
        changeOwner_ = nullptr;
        const bool done = change->Execute();
        // What the reversal recorded is not undoable in its turn.
        ForgetRuler(currentRuler);
        return done;
    }
    // A second Undo from inside a running record returns false instead of running it again.
    if (!record_ || undoing_)
        return false;
    undoing_ = true;
    const bool done = record_->Execute();
    record_.reset();
    aside_.clear();
    undoing_ = false;
    return done;
}

void UndoKeeper::Clear() {
    // Resetting record_ mid-run would destroy the record whose Execute is still on the stack.
    if (!undoing_)
        record_.reset();
    change_.reset();
    changeOwner_ = nullptr;
}
