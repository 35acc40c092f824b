// Changes to an open model that stand or fall together.
#pragma once

#include "storage/StoreTransaction.h"

class Model;

/// One unit in the model file for a change made of many steps (an import, a
/// move). Kept, it is committed; taken back, the file is rolled back and the
/// model read again from it, since the items in memory are then the ones the
/// steps deleted or half made. The model's modified and stale-weights flags
/// come back as they were before the unit began. The model's observers hear
/// when the unit begins and ends, so that what a window holds unsaved (a
/// ruler's edits) can be carried across the reload of a take-back.
class ModelChangeUnit {
public:
    explicit ModelChangeUnit(Model* model);
    /// A unit that ends neither kept nor taken back is taken back here, so
    /// that no caller can leave the file and the model apart.
    ~ModelChangeUnit();

    ModelChangeUnit(const ModelChangeUnit&) = delete;
    ModelChangeUnit& operator=(const ModelChangeUnit&) = delete;

    /// False when the unit could not begin, as inside a transaction that is
    /// already open (units do not nest): nothing may be written.
    bool IsActive() const { return state_ == State::Open; }
    /// Keeps the work; false (and the work rolled back in the file) when
    /// the file would not keep it, after which TakeBack is still owed.
    bool Commit();
    /// Rolls the file back and reads the model again; answers whether the
    /// model could be read. A unit that never began has nothing to take back.
    bool TakeBack();

private:
    enum class State { NotBegun, Open, Kept, TakenBack };
    void End(State state);

    Model* model_;
    bool wasModified_;
    bool wasStale_;
    StoreTransaction unit_;
    State state_;
};
