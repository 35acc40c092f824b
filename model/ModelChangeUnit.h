// Changes to an open model that stand or fall together.
#pragma once

#include "storage/StoreTransaction.h"

class Model;

/// One unit in the model file for a change made of many steps (an import, a
/// move). Kept, it is committed; taken back, the file is rolled back and the
/// model read again from it, since the items in memory are then the ones the
/// steps deleted or half made. The model's modified and stale-weights flags
/// come back as they were before the unit began.
class ModelChangeUnit {
public:
    explicit ModelChangeUnit(Model* model);

    ModelChangeUnit(const ModelChangeUnit&) = delete;
    ModelChangeUnit& operator=(const ModelChangeUnit&) = delete;

    /// False when the unit could not begin: nothing may be written.
    bool IsActive() const { return unit_.IsActive(); }
    /// Keeps the work; false (and the work rolled back in the file) when
    /// the file would not keep it, after which TakeBack is still owed.
    bool Commit() { return unit_.Commit(); }
    /// Rolls the file back and reads the model again; answers whether the
    /// model could be read.
    bool TakeBack();

private:
    Model* model_;
    bool wasModified_;
    bool wasStale_;
    StoreTransaction unit_;
};
