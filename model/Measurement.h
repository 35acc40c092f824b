// Rulers (ratings and weightings) and the positions placed on them.
#pragma once

#include "model/ModelItem.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Criterion;
class DecisionMaker;
class Measurement;
class Position;

/// Listener of a rating or weighting. Only these may be registered on a
/// measurement. The program registers none: ruler views hear position changes
/// as a `ModelObserver` of the whole model; a listener here is for code that
/// follows one measurement alone (the tests do).
class MeasurementListener : public ModelItemListener {
public:
    /// The position is about to be removed from the measurement and deleted.
    virtual void PositionRemoving(Measurement* measurement, Position* position) = 0;
    /// The set of positions has changed.
    virtual void PositionsChanged(Measurement* measurement) = 0;
};

/// One item placed on a ruler with its value. The item is not owned.
class Position {
public:
    Position() = default;
    /// A non-finite value is taken as 0: rulers order their positions by value.
    Position(ModelItem* item, double value);
    virtual ~Position();

    Position(const Position&) = delete;
    Position& operator=(const Position&) = delete;

    /// Refuses a non-finite value (answers false and keeps the old one).
    virtual bool SetValue(double value);
    virtual double GetValue() const { return value_; }
    /// Shown on its ruler.
    virtual void SetFlagA(bool shown) { flagA_ = shown; }
    virtual bool GetFlagA() const { return flagA_; }
    virtual void SetType(int type) { type_ = type; }
    virtual int GetType() const { return type_; }
    /// Counted in the ruler's total; only such positions can be moved.
    virtual void SetFlagB(bool counted) { flagB_ = counted; }
    virtual bool GetFlagB() const { return flagB_; }
    virtual ModelItem* GetItem() const { return item_; }
    /// The item's id; -1 without an item.
    virtual int GetItemID() const;
    virtual wxString GetItemName() const;
    virtual wxString GetLabel() const { return GetItemName(); }
    virtual void SetItemTag(int tag);
    virtual int GetItemTag() const;
    /// Type 0, both flags set, value 0, no item.
    virtual void Reset();

    // The ruler views' names for the two flags.
    bool IsShown() const { return GetFlagA(); }
    void SetShown(bool shown) { SetFlagA(shown); }
    bool IsEditable() const { return GetFlagB(); }
    void SetEditable(bool editable) { SetFlagB(editable); }

    /// "%f" for 0 and values strictly between 0 and 1000000, else "%e".
    wxString GetValueText() const;

private:
    double value_ = 0.0;
    bool flagA_ = true;
    bool flagB_ = true;
    int type_ = 0;
    ModelItem* item_ = nullptr;
};

/// Positions of one measurement, owned by it.
using PositionArray = std::vector<Position*>;

/// Order of a criterion's measurements: (kind << 28) | id, as a 32-bit value.
int MeasurementSortKey(const Measurement* measurement);
/// Ratings, then criteria weightings, then decision-maker weightings, each by id.
int CompareMeasurements(const Measurement* first, const Measurement* second);

using MeasurementArray = SortedItemArray<Measurement, CompareMeasurements>;
using MeasurementRefs = SortedItemRefs<Measurement, CompareMeasurements>;
using OwnedMeasurements = SortedItemOwner<Measurement, CompareMeasurements>;

/// One ruler: a rating, a criteria weighting or a decision-maker weighting.
/// It owns its positions, holds at most one per item, and listens to the
/// placed items so that a deleted item leaves every ruler at once.
class Measurement : public ModelItem, public ModelItemListener {
public:
    Measurement(int id, const wxString& name, MeasurementKind measurementKind, bool reference);
    /// Deletes the positions, then tells its own listeners ItemDeleted.
    ~Measurement() override;

    wxString GetDisplayName() const override { return GetLongName(false); }
    ModelItemKind GetItemKind() const override;
    wxString GetKindName() const override;
    virtual void SetMeasurementKind(MeasurementKind kind) { measurementKind_ = kind; }
    virtual MeasurementKind GetMeasurementKind() const { return measurementKind_; }
    virtual bool IsWeighting() const;
    /// [criterion ":"] [decision maker ":" for another's read-only ruler] name.
    virtual wxString GetLongName(bool withCriterion) const;

    // As the observer of the placed items.
    void ItemChanged(ModelItem* item) override;
    /// Drops the deleted item's position, telling this ruler's listeners
    /// PositionRemoving first and PositionsChanged after.
    void ItemDeleted(ModelItem* item) override;

    Criterion* GetCriterion() const { return criterion_; }
    void SetCriterion(Criterion* criterion) { criterion_ = criterion; }
    DecisionMaker* GetDecisionMaker() const { return decisionMaker_; }
    void SetDecisionMaker(DecisionMaker* decisionMaker) { decisionMaker_ = decisionMaker; }
    bool IsReference() const { return reference_; }
    void SetReference(bool reference) { reference_ = reference; }
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool IsLoaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }
    /// Has a criterion or is a reference rating: only then are values loaded.
    bool IsAttached() const { return criterion_ != nullptr || reference_; }

    PositionArray* GetPositions() const { return positions_.get(); }
    size_t GetPositionCount() const { return positions_ ? positions_->size() : 0; }
    /// Null without an array or for an index past the end.
    Position* GetPosition(size_t index) const;
    /// Appends the position, which the measurement then owns, and listens to
    /// its item. A position for an item already placed replaces the old one
    /// in its place (listeners hear PositionRemoving for the old one).
    void AddPosition(Position* position);
    /// Takes a held position out; with stopListening unregisters from its
    /// item, with deletePosition deletes it. A position this measurement does
    /// not hold is left alone (answers false).
    bool RemovePosition(Position* position, bool deletePosition, bool stopListening);
    /// Replaces the positions by the given array (null: none), marks loaded
    /// when an array is given, sorts it and listens to every item. tick,
    /// when given, is called every few thousand positions.
    void SetPositions(std::unique_ptr<PositionArray> positions, const std::function<void()>& tick = {});
    /// Unregisters from every item and deletes every position; with
    /// releaseArray also frees the array.
    void DeletePositions(bool releaseArray);
    void SortPositions();
    /// Forgets the values so that the next use loads them again.
    void Unload();
    Position* FindPositionByItemID(int id) const;
    /// The position of that very item, looked up in an index: a ruler may
    /// place a hundred thousand items.
    Position* FindPositionOf(const ModelItem* item) const;
    void SetListening(Position* position, bool on);
    /// Tells the listeners that the set of positions changed, for a change
    /// made without them (a value put back by the model).
    void TellPositionsChanged();
    /// Off for a snapshot of values that lives only while a table is built
    /// from it and so cannot outlive its items: its positions register on no
    /// item. Turning it off lets go of the items observed so far.
    void SetObservingItems(bool observing);
    bool IsObservingItems() const { return observingItems_; }

private:
    void TellPositionRemoving(Position* position);
    void Observe(ModelItem* item);
    void StopObserving(ModelItem* item);
    /// Unregisters from every item observed, positions' and orphans'.
    void StopObservingAll();

    bool loaded_ = false;
    bool readOnly_ = false;
    bool observingItems_ = true;
    MeasurementKind measurementKind_;
    bool reference_;
    Criterion* criterion_ = nullptr;
    DecisionMaker* decisionMaker_ = nullptr;
    std::unique_ptr<PositionArray> positions_;
    // The held position of each placed item.
    std::unordered_map<const ModelItem*, Position*> byItem_;
    // While it observes items, the measurement is registered on the item of
    // every position it holds, and on these: items whose position was taken
    // out without unregistering, so that none keeps a pointer to it once it
    // is gone. Rare, unlike the hundred thousand positions a ruler may hold,
    // which need no set of their own.
    std::unordered_set<ModelItem*> orphans_;
};

ModelItemKind ItemKindOfMeasurement(MeasurementKind measurementKind, bool reference);
/// The ruler kind of an item kind; a rating for every kind that is no weighting.
MeasurementKind MeasurementKindOfItemKind(ModelItemKind itemKind);
bool IsWeightingKind(MeasurementKind measurementKind);
wxString MeasurementItemKindName(ModelItemKind itemKind);
/// Inverse of MeasurementItemKindName by exact comparison; ItemKindNone for
/// other texts.
ModelItemKind ItemKindFromName(const wxString& name);

/// First measurement, in array order, linked to a criterion and a decision
/// maker with these ids.
Measurement* FindMeasurement(const MeasurementArray* measurements, int criterionId, int decisionMakerId);
/// Bisection for a rating (kind 0) with this id.
Measurement* FindMeasurementByID(const MeasurementArray* measurements, int id);
/// First measurement whose name equals the given one ignoring case.
Measurement* FindMeasurementByName(const MeasurementArray* measurements, const wxString& name);
/// Deletes every measurement of the array and empties it.
void DeleteMeasurements(OwnedMeasurements* measurements);

/// Ascending by value (values that are not numbers last), equal values by
/// item name ignoring case; 0 when either is null.
int ComparePositionsByValue(const Position* first, const Position* second);
int ComparePositionsByName(const Position* first, const Position* second);
/// Sum of the values, or of the counted ones only; 0 for a null array.
double SumPositionValues(const PositionArray* positions, bool countedOnly);
