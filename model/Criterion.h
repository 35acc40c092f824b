// A node of the criteria tree with its child criteria and measurements.
#pragma once

#include "model/Measurement.h"
#include "model/ModelItem.h"

#include <memory>

class Criterion;
class ModelStoreInterface;

int CompareCriteriaByID(const Criterion* first, const Criterion* second);
/// Names ignoring case; 0 when either is null.
int CompareCriteriaByName(const Criterion* first, const Criterion* second);

/// Criteria sorted by id.
using CriterionArray = SortedItemArray<Criterion, CompareCriteriaByID>;
using CriterionRefs = SortedItemRefs<Criterion, CompareCriteriaByID>;
using OwnedCriteria = SortedItemOwner<Criterion, CompareCriteriaByID>;

/// A node of the criteria tree. It owns its children and the measurements
/// attached to it: ratings on a leaf, criteria weightings of its children and
/// the decision-maker weightings made for it.
class Criterion : public ModelItem {
public:
    Criterion(int id, const wxString& name, bool preferredHigher);
    /// Deletes the measurements, then the children.
    ~Criterion() override;

    /// Name, comments and the direction of preference.
    void CopyTo(ModelItem* other) const override;
    void CopyFrom(const ModelItem* other) override;
    ModelItemKind GetItemKind() const override { return ItemKindCriterion; }
    wxString GetKindName() const override;

    Criterion* GetParent() const { return parent_; }
    /// Touches no array.
    void SetParent(Criterion* parent) { parent_ = parent; }

    /// Takes the child over, inserts it in id order and becomes its parent;
    /// answers the child (null when there is none or no array to hold it).
    Criterion* AddChild(std::unique_ptr<Criterion> child);
    /// Hands the child back without unlinking it; null when not held.
    std::unique_ptr<Criterion> RemoveChild(Criterion* child);
    CriterionArray* GetChildren() const { return children_.get(); }
    size_t GetChildCount() const { return children_ ? children_->GetCount() : 0; }
    Criterion* GetChild(size_t index) const;
    /// Deletes the current children and adopts the new array (may be null).
    void SetChildren(std::unique_ptr<OwnedCriteria> children);
    void ClearChildren(bool releaseArray);

    /// Takes the measurement over, inserts it in CompareMeasurements order
    /// and links it here; answers it (null when there is none).
    Measurement* AddMeasurement(std::unique_ptr<Measurement> measurement);
    /// Hands the measurement back; null when not held.
    std::unique_ptr<Measurement> RemoveMeasurement(Measurement* measurement);
    MeasurementArray* GetMeasurements() const { return measurements_.get(); }
    size_t GetMeasurementCount() const { return measurements_ ? measurements_->GetCount() : 0; }
    Measurement* GetMeasurement(size_t index) const;
    /// Deletes the current measurements and adopts the new array (may be null).
    void SetMeasurements(std::unique_ptr<OwnedMeasurements> measurements);
    /// Clears the weights node, then deletes every measurement.
    void ClearMeasurements(bool releaseArray);

    /// Has a parent and no children.
    bool IsLeaf() const;
    /// Has children or is the root.
    bool IsBranch() const;
    bool IsLoaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }
    bool IsPreferredHigher() const { return preferredHigher_; }
    void SetPreferredHigher(bool preferredHigher) { preferredHigher_ = preferredHigher; }
    /// The tree's "Weights" node under this criterion.
    ModelTreeItemId GetWeightsItem() const { return weightsItem_; }
    void SetWeightsItem(const ModelTreeItemId& item) { weightsItem_ = item; }
    bool HasWeightsItem() const { return weightsItem_.IsOk(); }

    /// Names from the root down to this criterion joined by backslashes.
    wxString GetPath() const;
    Criterion* FindChildByID(int id) const;
    /// Exact, case-sensitive name among the direct children.
    Criterion* FindChildByName(const wxString& name) const;
    Measurement* FindMeasurementByKey(int id, MeasurementKind measurementKind) const;
    /// Exact name among the measurements of one decision maker.
    Measurement* FindMeasurementByName(int decisionMakerId, const wxString& name) const;
    /// The next measurement of a kind after the given one (from the start
    /// when it is null or not held).
    Measurement* NextMeasurementOfKind(const Measurement* measurement, MeasurementKind measurementKind) const;
    int CountMeasurements(int decisionMakerId, MeasurementKind measurementKind) const;
    /// The count the model's store holds; without a store, the measurements
    /// held.
    unsigned GetRatingCount(ModelStoreInterface* store) const;
    /// Compares the held measurements with a fresh load: vanished ones are
    /// listed in removed (still owned here), new ones move from fresh into
    /// added (owned by the caller), and the rest refresh name and comments
    /// of their held counterparts. The criterion's own array is not changed.
    void MergeMeasurements(OwnedMeasurements* fresh, OwnedMeasurements* added, MeasurementRefs* removed);

private:
    bool loaded_ = false;
    bool preferredHigher_;
    Criterion* parent_ = nullptr;
    std::unique_ptr<OwnedCriteria> children_;
    std::unique_ptr<OwnedMeasurements> measurements_;
    ModelTreeItemId weightsItem_;
};
