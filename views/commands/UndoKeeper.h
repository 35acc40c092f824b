// The single level of undo of the main window.
#pragma once

#include <memory>
#include <vector>

class PositionChange;
class RulerView;
class UndoRecord;

/// Owns what Undo takes back: the last item command's record and the last
/// edit on the current ruler. The ruler's edit goes first, the item record
/// after it; a new item record drops the ruler's edit, as the item command
/// came later. Rulers and commands hand their records here and ask here
/// whether they can undo.
class UndoKeeper {
public:
    UndoKeeper();
    ~UndoKeeper();

    UndoKeeper(const UndoKeeper&) = delete;
    UndoKeeper& operator=(const UndoKeeper&) = delete;

    /// An item command's record (none clears); a ruler's edit goes. While a
    /// record runs, what its reversal hands over is kept aside and dropped
    /// with it: a reversal is not undoable in its turn.
    void SetRecord(std::unique_ptr<UndoRecord> record);
    UndoRecord* GetRecord() const { return record_.get(); }

    /// The ruler's edit (none drops the ruler's own); the item record stays.
    void SetRulerChange(const RulerView* ruler, std::unique_ptr<PositionChange> change);
    /// The held edit when it was made on that ruler.
    PositionChange* GetRulerChange(const RulerView* ruler) const;
    /// Drops the ruler's edit, if the held one is its; for a ruler that
    /// closes or stops being the current page.
    void ForgetRuler(const RulerView* ruler);

    /// The ruler's edit when it holds one, else the item record.
    bool CanUndo(const RulerView* currentRuler) const;
    /// Runs the ruler's edit when it holds one, else the item record; what
    /// ran is dropped, with whatever its reversal recorded.
    bool Undo(const RulerView* currentRuler);
    /// True while an item record runs.
    bool IsUndoing() const { return undoing_; }
    void Clear();

private:
    std::unique_ptr<UndoRecord> record_;
    std::unique_ptr<PositionChange> change_;
    const RulerView* changeOwner_ = nullptr;
    std::vector<std::unique_ptr<UndoRecord>> aside_;
    bool undoing_ = false;
};
