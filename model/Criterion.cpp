/*
 * Implements the nodes of the criteria tree, each owning its child criteria and its measurements
 * in sorted owner arrays. The add and set methods keep each child's parent pointer and each
 * measurement's criterion link in step with the arrays. Lookups by id and key build a temporary
 * key object for the array's sorted search, while lookups by name scan the array in order.
 * MergeMeasurements compares the held measurements with a freshly loaded set and sorts them into
 * removed, added and refreshed ones.
 */
#include "model/Criterion.h"

#include "model/DecisionMaker.h"
#include "model/ItemKindNames.h"
#include "model/NameOrder.h"
#include "model/ModelStoreInterface.h"

int CompareCriteriaByID(const Criterion* first, const Criterion* second) {
    return CompareItemsByID(first, second);
}

int CompareCriteriaByName(const Criterion* first, const Criterion* second) {
    if (!first || !second)
        return 0;
    return nameorder::Compare(first->GetName(), second->GetName());
}

// Both arrays exist from the start. Only a release in ClearChildren or ClearMeasurements, or a
// null passed to SetChildren or SetMeasurements, leaves one null; AddChild and AddMeasurement then
// answer null until a new array is set.
Criterion::Criterion(int id, const wxString& name, bool preferredHigher)
    : ModelItem(id, name), preferredHigher_(preferredHigher), children_(std::make_unique<OwnedCriteria>()),
      measurements_(std::make_unique<OwnedMeasurements>()) {}

Criterion::~Criterion() {
    if (measurements_)
        measurements_->DeleteContents();
    if (children_)
        children_->DeleteContents();
}

// The dynamic_cast means a target that is not a criterion only gets the ModelItem fields.
void Criterion::CopyTo(ModelItem* other) const {
    ModelItem::CopyTo(other);
    if (auto* criterion = dynamic_cast<Criterion*>(other))
        criterion->SetPreferredHigher(preferredHigher_);
}

void Criterion::CopyFrom(const ModelItem* other) {
    ModelItem::CopyFrom(other);
    if (const auto* criterion = dynamic_cast<const Criterion*>(other))
        preferredHigher_ = criterion->IsPreferredHigher();
}

wxString Criterion::GetKindName() const {
    return ItemTypeNames::CriterionName;
}

Criterion* Criterion::AddChild(std::unique_ptr<Criterion> child) {
    if (!children_ || !child)
        return nullptr;
    // The raw pointer is taken before the move, because child is empty once it has been moved into
    // the array.
    Criterion* added = child.get();
    added->SetParent(this);
    children_->Adopt(std::move(child));
    return added;
}

std::unique_ptr<Criterion> Criterion::RemoveChild(Criterion* child) {
    return children_ ? children_->Release(child) : nullptr;
}

Criterion* Criterion::GetChild(size_t index) const {
    if (!children_ || index >= children_->GetCount())
        return nullptr;
    return children_->Item(index);
}

void Criterion::SetChildren(std::unique_ptr<OwnedCriteria> children) {
    if (children_)
        children_->DeleteContents();
    children_ = std::move(children);
    // Every adopted child points back here, so GetPath and IsLeaf work for it.
    if (children_)
        for (Criterion* child : *children_)
            child->SetParent(this);
}

void Criterion::ClearChildren(bool releaseArray) {
    if (children_)
        children_->DeleteContents();
    // Without a release the empty array stays, and AddChild still works.
    if (releaseArray)
        children_.reset();
}

Measurement* Criterion::AddMeasurement(std::unique_ptr<Measurement> measurement) {
    if (!measurements_ || !measurement)
        return nullptr;
    Measurement* added = measurement.get();
    measurements_->Adopt(std::move(measurement));
    added->SetCriterion(this);
    return added;
}

std::unique_ptr<Measurement> Criterion::RemoveMeasurement(Measurement* measurement) {
    return measurements_ ? measurements_->Release(measurement) : nullptr;
}

Measurement* Criterion::GetMeasurement(size_t index) const {
    if (!measurements_ || index >= measurements_->GetCount())
        return nullptr;
    return measurements_->Item(index);
}

void Criterion::SetMeasurements(std::unique_ptr<OwnedMeasurements> measurements) {
    if (measurements_)
        measurements_->DeleteContents();
    if (measurements)
        for (Measurement* measurement : *measurements)
            measurement->SetCriterion(this);
    measurements_ = std::move(measurements);
}

void Criterion::ClearMeasurements(bool releaseArray) {
    if (!measurements_)
        return;
    // The weights node is dropped together with the measurements, so HasWeightsItem answers false
    // afterwards.
    weightsItem_.Unset();
    measurements_->DeleteContents();
    if (releaseArray)
        measurements_.reset();
}

// A root without children is a branch and never a leaf. A child without children is a leaf.
bool Criterion::IsLeaf() const {
    return parent_ != nullptr && GetChildCount() == 0;
}

bool Criterion::IsBranch() const {
    return GetChildCount() > 0 || parent_ == nullptr;
}

wxString Criterion::GetPath() const {
    wxString path = GetName();
    // Each ancestor's name is put in front. Example: root "Goal", parent "Cost" and this "Price"
    // give "Goal\Cost\Price".
    for (const Criterion* node = parent_; node; node = node->parent_)
        path = node->GetName() + wxS("\\") + path;
    return path;
}

Criterion* Criterion::FindChildByID(int id) const {
    if (!children_)
        return nullptr;
    // The sorted search compares with CompareCriteriaByID, so only the id of this temporary key
    // takes part in it.
    const Criterion key(id, wxString(), false);
    return children_->FindSorted(&key);
}

Criterion* Criterion::FindChildByName(const wxString& name) const {
    if (!children_)
        return nullptr;
    for (Criterion* child : *children_)
        if (child->GetName() == name)
            return child;
    return nullptr;
}

Measurement* Criterion::FindMeasurementByKey(int id, MeasurementKind measurementKind) const {
    if (!measurements_)
        return nullptr;
    const Measurement key(id, wxString(), measurementKind, false);
    return measurements_->FindSorted(&key);
}

Measurement* Criterion::FindMeasurementByName(int decisionMakerId, const wxString& name) const {
    if (!measurements_)
        return nullptr;
    // The search is linear, and a measurement without a decision maker never matches.
    for (Measurement* measurement : *measurements_) {
        const DecisionMaker* owner = measurement->GetDecisionMaker();
        if (owner && owner->GetID() == decisionMakerId && measurement->GetName() == name)
            return measurement;
    }
    return nullptr;
}

Measurement* Criterion::NextMeasurementOfKind(const Measurement* measurement, MeasurementKind measurementKind) const {
    if (!measurements_)
        return nullptr;
    // A null measurement gives -1, so the search starts at index 0. Example: a measurement held at
    // index 2 makes the search start at 3.
    const int held = measurement ? measurements_->Index(measurement) : -1;
    for (size_t i = static_cast<size_t>(held + 1); i < measurements_->GetCount(); ++i)
        if (measurements_->Item(i)->GetMeasurementKind() == measurementKind)
            return measurements_->Item(i);
    return nullptr;
}

int Criterion::CountMeasurements(int decisionMakerId, MeasurementKind measurementKind) const {
    if (!measurements_)
        return 0;
    int count = 0;
    for (const Measurement* measurement : *measurements_) {
        const DecisionMaker* owner = measurement->GetDecisionMaker();
        if (measurement->GetMeasurementKind() == measurementKind && owner && owner->GetID() == decisionMakerId)
            ++count;
    }
    return count;
}

unsigned Criterion::GetRatingCount(ModelStoreInterface* store) const {
    // The store counts by the criterion's id. Without a store the count covers every held
    // measurement, whatever its kind.
    if (store)
        return store->CountRatingsOfCriterion(GetID());
    return static_cast<unsigned>(GetMeasurementCount());
}

void Criterion::MergeMeasurements(OwnedMeasurements* fresh, OwnedMeasurements* added, MeasurementRefs* removed) {
    // Walking backwards over the held array, each held measurement that fresh lacks is listed in
    // removed and stays owned here.
    if (fresh && removed && measurements_) {
        for (size_t i = measurements_->GetCount(); i-- > 0;) {
            Measurement* held = measurements_->Item(i);
            if (!fresh->FindSorted(held))
                removed->Add(held);
        }
    }
    if (fresh && added) {
        // The walk goes downwards because ReleaseAt shrinks fresh, and the indexes below i stay
        // valid.
        for (size_t i = fresh->GetCount(); i-- > 0;) {
            Measurement* candidate = fresh->Item(i);
            if (!measurements_ || !measurements_->FindSorted(candidate))
                added->Adopt(fresh->ReleaseAt(i));
        }
    }
    // Only measurements already held are left in fresh, since new ones moved to added. Without
    // added, new ones stay in fresh and find no held counterpart here. Example: held {1, 2} and
    // fresh {2, 3} give removed {1} and added {3}, and held 2 copies from fresh 2.
    if (fresh) {
        for (Measurement* update : *fresh)
            if (Measurement* held = FindMeasurementByKey(update->GetID(), update->GetMeasurementKind()))
                held->CopyFrom(update);
    }
}
