/*
 * Holds a measurement's positions, each a value tied to one model item, keeps them sorted by value
 * and at most one per item, with byItem_ indexing them by item pointer. While observingItems_ is
 * on, the measurement listens to each position's item, so that ItemDeleted can drop that item's
 * position and tell the MeasurementListeners. orphans_ lists items still listened to whose
 * position was taken out without unregistering, so that StopObservingAll can still unregister
 * them. SetPositions adopts a loaded array and enforces the one-per-item rule on it; the free
 * functions map between measurement kinds, item kinds and their names, and order and find
 * measurements.
 */
#include "model/Measurement.h"

#include "model/ItemKindNames.h"
#include "model/NameOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include <wx/debug.h>

namespace {
// Positions handled between two calls of a load's tick.
constexpr size_t kTickEvery = 4096;
} // namespace

// ---- Position ----

Position::Position(ModelItem* item, double value) : value_(std::isfinite(value) ? value : 0.0), item_(item) {}

Position::~Position() {
    item_ = nullptr;
}

// A value that is not finite is refused and the old value stays; the constructor stores 0 for one
// instead.
bool Position::SetValue(double value) {
    if (!std::isfinite(value))
        return false;
    value_ = value;
    return true;
}

// A position without an item reports id -1.
int Position::GetItemID() const {
    return item_ ? item_->GetID() : -1;
}

wxString Position::GetItemName() const {
    return item_ ? item_->GetName() : wxString();
}

void Position::SetItemTag(int tag) {
    if (item_)
        item_->SetTag(tag);
}

int Position::GetItemTag() const {
    return item_ ? item_->GetTag() : 0;
}

// Only drops the item pointer; the item is neither touched nor unregistered from.
void Position::Reset() {
    type_ = 0;
    flagA_ = true;
    flagB_ = true;
    value_ = 0.0;
    item_ = nullptr;
}

// Zero and positive values below a million use fixed notation (2.5 gives "2.500000"); negative and
// larger values use an exponent (-3 gives "-3.000000e+00").
wxString Position::GetValueText() const {
    if (value_ == 0.0 || (value_ > 0.0 && value_ < 1000000.0))
        return wxString::Format(wxS("%f"), value_);
    return wxString::Format(wxS("%e"), value_);
}

int ComparePositionsByValue(const Position* first, const Position* second) {
    // A null on either side compares as equal.
    if (!first || !second)
        return 0;
    const double a = first->GetValue();
    const double b = second->GetValue();
    // Values that are not numbers go last, so the order stays an order.
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    // A NaN sorts after every number; two NaNs, or two equal values, are then ordered by item
    // name.
    if (aNaN != bNaN)
        return aNaN ? 1 : -1;
    if (!aNaN && a != b)
        return a < b ? -1 : 1;
    return nameorder::Compare(first->GetItemName(), second->GetItemName());
}

int ComparePositionsByName(const Position* first, const Position* second) {
    if (!first || !second)
        return 0;
    return nameorder::Compare(first->GetItemName(), second->GetItemName());
}

// With countedOnly, only positions whose FlagB is set add to the sum; null entries never do.
double SumPositionValues(const PositionArray* positions, bool countedOnly) {
    if (!positions)
        return 0.0;
    double sum = 0.0;
    for (const Position* position : *positions)
        if (position && (!countedOnly || position->GetFlagB()))
            sum += position->GetValue();
    return sum;
}

// ---- Measurement kinds ----

bool MeasurementKindFromNumber(int number, MeasurementKind* kind) {
    // Asserts in debug builds and returns false when no result pointer is given.
    wxCHECK_MSG(kind, false, "MeasurementKindFromNumber needs a result");
    // Only 0, 1 and 2 name a kind; any other number leaves *kind as it was.
    if (number < MeasurementRating || number > MeasurementDMWeighting)
        return false;
    *kind = static_cast<MeasurementKind>(number);
    return true;
}

// Only ratings split by the reference flag; both weighting kinds ignore it.
ModelItemKind ItemKindOfMeasurement(MeasurementKind measurementKind, bool reference) {
    switch (measurementKind) {
        case MeasurementRating:
            return reference ? ItemKindReferenceRating : ItemKindRating;
        case MeasurementCriteriaWeighting:
            return ItemKindWeighting;
        case MeasurementDMWeighting:
            return ItemKindDMWeighting;
        default:
            return ItemKindNone;
    }
}

// Every other item kind, reference rating 5 included, maps to the rating kind.
MeasurementKind MeasurementKindOfItemKind(ModelItemKind itemKind) {
    switch (itemKind) {
        case ItemKindWeighting:
            return MeasurementCriteriaWeighting;
        case ItemKindDMWeighting:
            return MeasurementDMWeighting;
        default:
            return MeasurementRating;
    }
}

bool IsWeightingKind(MeasurementKind measurementKind) {
    return measurementKind == MeasurementCriteriaWeighting || measurementKind == MeasurementDMWeighting;
}

wxString MeasurementItemKindName(ModelItemKind itemKind) {
    switch (itemKind) {
        case ItemKindRating:
            return ItemTypeNames::RatingName;
        case ItemKindWeighting:
            return ItemTypeNames::WeightingName;
        case ItemKindReferenceRating:
            return ItemTypeNames::ReferenceRatingName;
        case ItemKindDMWeighting:
            return ItemTypeNames::DecisionMakerWeightingName;
        default:
            return wxString();
    }
}

// Compares exactly against the English names; any other text, "Criterion" included, gives
// ItemKindNone.
ModelItemKind ItemKindFromName(const wxString& name) {
    if (name == ItemTypeNames::RatingName)
        return ItemKindRating;
    if (name == ItemTypeNames::ReferenceRatingName)
        return ItemKindReferenceRating;
    if (name == ItemTypeNames::WeightingName)
        return ItemKindWeighting;
    if (name == ItemTypeNames::DecisionMakerWeightingName)
        return ItemKindDMWeighting;
    return ItemKindNone;
}

// The kind sits above bit 28 and the id below it: kind 1 with id 5 gives 0x10000005, so for ids
// from 0 to 2^28-1 the key orders by kind first, then by id.
int MeasurementSortKey(const Measurement* measurement) {
    if (!measurement)
        return 0;
    const std::uint32_t key = (static_cast<std::uint32_t>(measurement->GetMeasurementKind()) << 28) |
                              static_cast<std::uint32_t>(measurement->GetID());
    return static_cast<int>(key);
}

int CompareMeasurements(const Measurement* first, const Measurement* second) {
    return CompareIDs(MeasurementSortKey(first), MeasurementSortKey(second));
}

// ---- Measurement ----

Measurement::Measurement(int id, const wxString& name, MeasurementKind measurementKind, bool reference)
    : ModelItem(id, name), measurementKind_(measurementKind), reference_(reference),
      positions_(std::make_unique<PositionArray>()) {}

// Positions are deleted and unregistered first; StopObservingAll then unregisters the orphans and
// clears them.
Measurement::~Measurement() {
    DeletePositions(true);
    StopObservingAll();
}

ModelItemKind Measurement::GetItemKind() const {
    return ItemKindOfMeasurement(measurementKind_, reference_);
}

wxString Measurement::GetKindName() const {
    return MeasurementItemKindName(GetItemKind());
}

bool Measurement::IsWeighting() const {
    return IsWeightingKind(measurementKind_);
}

void Measurement::ItemChanged(ModelItem*) {}

void Measurement::ItemDeleted(ModelItem* item) {
    // The item drops its listener array by itself; unregistering here would
    // disturb the walk over that array that is calling us.
    orphans_.erase(item);
    if (!positions_)
        return;
    // The very item that goes, not merely its id: two items may share an id
    // (a ruler's end points both have id 0) and each must lose its own position.
    Position* position = FindPositionOf(item);
    if (!position)
        return;
    // Listeners hear of the removal while the position still exists and can be read.
    TellPositionRemoving(position);
    RemovePosition(position, true, false);
    // Taken out without unregistering, but no orphan: the item is going.
    orphans_.erase(item);
    TellPositionsChanged();
}

// An index past the end gives null, not an error.
Position* Measurement::GetPosition(size_t index) const {
    if (!positions_ || index >= positions_->size())
        return nullptr;
    return (*positions_)[index];
}

void Measurement::AddPosition(Position* position) {
    if (!positions_ || !position)
        return;
    // Adding the same pointer twice is ignored.
    if (std::find(positions_->begin(), positions_->end(), position) != positions_->end())
        return;
    ModelItem* item = position->GetItem();
    if (Position* old = FindPositionOf(item)) {
        // One position per item: a second one would dangle once the item goes.
        TellPositionRemoving(old);
        *std::find(positions_->begin(), positions_->end(), old) = position;
        byItem_[item] = position;
        delete old;
        // The item is already listened to through the old position, so no second Observe follows.
        return;
    }
    // Appended without sorting; SortPositions restores value order.
    positions_->push_back(position);
    if (item)
        byItem_[item] = position;
    Observe(item);
}

// Returns false for a position this measurement does not hold. The byItem_ entry goes only when it
// points at this very position. With stopListening false the item is kept in orphans_, so a later
// StopObservingAll still unregisters it.
bool Measurement::RemovePosition(Position* position, bool deletePosition, bool stopListening) {
    if (!positions_ || !position)
        return false;
    const auto it = std::find(positions_->begin(), positions_->end(), position);
    if (it == positions_->end())
        return false;
    positions_->erase(it);
    if (const auto held = byItem_.find(position->GetItem()); held != byItem_.end() && held->second == position)
        byItem_.erase(held);
    if (stopListening)
        SetListening(position, false);
    else if (observingItems_ && position->GetItem())
        orphans_.insert(position->GetItem());
    if (deletePosition)
        delete position;
    return true;
}

// The current positions go first; a null array leaves the measurement unloaded and without an
// array at all.
void Measurement::SetPositions(std::unique_ptr<PositionArray> positions, const std::function<void()>& tick) {
    DeletePositions(true);
    loaded_ = positions != nullptr;
    if (!positions)
        return;
    // Keep the one-position-per-item rule on whatever a load hands over:
    // null entries go, and a later position for an item replaces an earlier one.
    // Looked up by item, not by walking the array: a ruler may hold a
    // hundred thousand values, and the index by item is built in the same
    // pass.
    auto adopted = std::make_unique<PositionArray>();
    adopted->reserve(positions->size());
    byItem_.reserve(positions->size());
    // Rare: positions without an item, and positions a later one of their
    // item replaced (a pointer given again after that is not adopted).
    std::unordered_set<const Position*> itemless;
    std::unordered_set<const Position*> replaced;
    size_t done = 0;
    // One counter runs through both passes, so the tick comes every 4096 positions across the
    // whole load.
    const auto step = [&tick, &done] {
        if (tick && ++done % kTickEvery == 0)
            tick();
    };
    for (Position* position : *positions) {
        step();
        // A pointer a later position already replaced is not adopted again, since it is about to
        // be deleted.
        if (!position || replaced.count(position) > 0)
            continue;
        const ModelItem* item = position->GetItem();
        if (!item) {
            // The set stops an itemless pointer given twice from being adopted twice.
            if (itemless.insert(position).second)
                adopted->push_back(position);
            continue;
        }
        const auto held = byItem_.emplace(item, position);
        if (held.second) {
            adopted->push_back(position);
            continue;
        }
        // The same pointer listed again for its item is skipped.
        if (held.first->second == position)
            continue;
        // For [A1, B, A2] with A1 and A2 on item A, A2 takes A's index entry, and A1 is marked,
        // erased from the adopted array below and deleted.
        replaced.insert(held.first->second);
        held.first->second = position;
        adopted->push_back(position);
    }
    if (!replaced.empty()) {
        adopted->erase(std::remove_if(adopted->begin(), adopted->end(),
                                      [&replaced](const Position* p) { return replaced.count(p) > 0; }),
                       adopted->end());
        for (const Position* old : replaced)
            delete old;
    }
    positions_ = std::move(adopted);
    // Sorting happens before any listening starts; the extra tick covers the sort, which ticks
    // nothing by itself.
    SortPositions();
    if (tick)
        tick();
    // Listening is registered only once the array is final.
    for (Position* position : *positions_) {
        step();
        SetListening(position, true);
    }
}

// With releaseArray false an empty array stays, so AddPosition keeps working afterwards.
void Measurement::DeletePositions(bool releaseArray) {
    if (positions_) {
        for (Position* position : *positions_)
            SetListening(position, false);
        for (Position* position : *positions_)
            delete position;
        positions_->clear();
    }
    byItem_.clear();
    if (releaseArray)
        positions_.reset();
}

void Measurement::SortPositions() {
    if (!positions_)
        return;
    std::sort(positions_->begin(), positions_->end(),
              [](const Position* a, const Position* b) { return ComparePositionsByValue(a, b) < 0; });
}

// Marks the positions unloaded but keeps the empty array, so positions can still be added.
void Measurement::Unload() {
    loaded_ = false;
    DeletePositions(false);
}

// A linear walk that returns the first match; when items share an id, as a ruler's end points do,
// the earlier position wins.
Position* Measurement::FindPositionByItemID(int id) const {
    if (!positions_)
        return nullptr;
    for (Position* position : *positions_)
        if (position->GetItemID() == id)
            return position;
    return nullptr;
}

void Measurement::SetListening(Position* position, bool on) {
    if (!position || !position->GetItem())
        return;
    if (on)
        Observe(position->GetItem());
    else
        StopObserving(position->GetItem());
}

// Unregistering runs before the flag changes, because StopObserving does nothing once
// observingItems_ is false.
void Measurement::SetObservingItems(bool observing) {
    if (!observing)
        StopObservingAll();
    observingItems_ = observing;
}

void Measurement::Observe(ModelItem* item) {
    // An item already listened to is not listed twice.
    if (item && observingItems_)
        item->AddListener(this);
}

void Measurement::StopObserving(ModelItem* item) {
    // A snapshot's items were never registered on, and may be gone already.
    if (!item || !observingItems_)
        return;
    // The item leaves orphans_ too, so StopObservingAll does not unregister it a second time.
    orphans_.erase(item);
    item->RemoveListener(this);
}

// The orphan list is cleared even when nothing was being observed.
void Measurement::StopObservingAll() {
    if (observingItems_) {
        if (positions_)
            for (Position* position : *positions_)
                SetListening(position, false);
        for (ModelItem* item : orphans_)
            item->RemoveListener(this);
    }
    orphans_.clear();
}

// A lookup in byItem_ instead of a walk over the array.
Position* Measurement::FindPositionOf(const ModelItem* item) const {
    if (!positions_ || !item)
        return nullptr;
    const auto held = byItem_.find(item);
    return held == byItem_.end() ? nullptr : held->second;
}

// Only listeners that are MeasurementListeners are told; others are passed over.
void Measurement::TellPositionRemoving(Position* position) {
    for (size_t i = 0; i < GetListenerCount(); ++i)
        if (auto* listener = dynamic_cast<MeasurementListener*>(GetListener(i)))
            listener->PositionRemoving(this, position);
}

void Measurement::TellPositionsChanged() {
    for (size_t i = 0; i < GetListenerCount(); ++i)
        if (auto* listener = dynamic_cast<MeasurementListener*>(GetListener(i)))
            listener->PositionsChanged(this);
}

// ---- Lookups ----

Measurement* FindMeasurementByID(const MeasurementArray* measurements, int id) {
    if (!measurements)
        return nullptr;
    // A temporary measurement with that id serves as the key for the array's sorted lookup.
    const Measurement key(id, wxString(), MeasurementRating, false);
    return measurements->FindSorted(&key);
}

Measurement* FindMeasurementByName(const MeasurementArray* measurements, const wxString& name) {
    // An empty name never matches; otherwise lengths are compared first, then the text ignoring
    // case.
    if (!measurements || name.empty())
        return nullptr;
    for (Measurement* measurement : *measurements) {
        const wxString candidate = measurement->GetName();
        if (candidate.length() == name.length() && candidate.CmpNoCase(name) == 0)
            return measurement;
    }
    return nullptr;
}

// A null list is ignored.
void DeleteMeasurements(OwnedMeasurements* measurements) {
    if (measurements)
        measurements->DeleteContents();
}
