// What the open model tells the windows that show its items.
#pragma once

class Criterion;
class Measurement;
class ModelItem;

/// Told by the Model after each change it makes, so that every view of its
/// items keeps itself true instead of being pushed to by each command. An
/// item removed is still alive during the call and is freed after it: a
/// view drops every pointer to it (and, for a criterion, to its subtree)
/// there and then.
class ModelObserver {
public:
    /// A new alternative, criterion or measurement, stored and in place.
    virtual void ItemAdded(ModelItem*) {}
    /// A criterion's children and measurements were read in.
    virtual void CriterionLoaded(Criterion*) {}
    /// The item (an alternative, criterion, ruler or decision maker) left
    /// the model; for a criterion, its whole subtree with it. The rulers
    /// placing it drop its positions right after this call.
    virtual void ItemRemoving(ModelItem*) {}
    /// Name, comments or another shown property changed.
    virtual void ItemChanged(ModelItem*) {}
    /// A ruler's values were stored.
    virtual void ValuesChanged(Measurement*) {}
    /// Every item is about to be dropped and read again from the file.
    virtual void ModelReloading() {}
    /// Every item is about to be dropped (a close, or a reopen).
    virtual void ModelClosing() {}
    /// The items were read again; nothing held from before is valid.
    virtual void ModelReloaded() {}
    /// A change of many steps begins that may yet be taken back as a whole,
    /// with a reload: a view keeps now what it holds unsaved.
    virtual void ChangeUnitBeginning() {}
    /// The change stood, or was taken back and the model read again.
    virtual void ChangeUnitEnded() {}

protected:
    ~ModelObserver() = default;
};
