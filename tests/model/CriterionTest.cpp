/*
 * Unit tests that pin down how a Criterion keeps its tree of child criteria and its list of
 * measurements: ordering, lookup, ownership hand-off, merging, copying and teardown. Two helpers
 * build detached measurements and flatten a measurement array into comparable integer keys, so an
 * order check is a plain vector comparison. A small store fake records which criterion a rating
 * count is asked for, and a local listener counts change notices during a merge. Each test builds
 * its own criteria, so no state is shared between tests.
 */
#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/ModelStoreInterface.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <memory>
#include <vector>

namespace {

// Builds a measurement that belongs to no criterion yet. A null owner leaves it without a decision
// maker. The caller owns it until AddMeasurement or Adopt takes it.
std::unique_ptr<Measurement> MakeMeasurement(MeasurementKind kind, int id, DecisionMaker* owner = nullptr,
                                             const wchar_t* name = L"m") {
    auto m = std::make_unique<Measurement>(id, name, kind, false);
    m->SetDecisionMaker(owner);
    return m;
}

std::vector<int> Keys(const MeasurementArray* array) {
    std::vector<int> keys;
    for (const Measurement* m : *array)
        keys.push_back(m->GetMeasurementKind() * 1000 + m->GetID());
    return keys;
}

// The constructor's third argument decides the shape: true gives a branch, false a leaf.
TEST(Criterion, LeafAndBranch) {
    Criterion root(1, wxS("Goal"), true);
    EXPECT_TRUE(root.IsBranch());
    EXPECT_FALSE(root.IsLeaf());
    Criterion* child = root.AddChild(std::make_unique<Criterion>(2, wxS("Price"), false));
    EXPECT_EQ(&root, child->GetParent());
    EXPECT_TRUE(child->IsLeaf());
    EXPECT_FALSE(child->IsBranch());
    // ClearChildren(true) drops the child array itself, not just its contents. After that every
    // child getter answers null or zero.
    child->ClearChildren(true);
    EXPECT_EQ(nullptr, child->GetChildren());
    EXPECT_TRUE(child->IsLeaf());
    EXPECT_EQ(0u, child->GetChildCount());
    EXPECT_EQ(nullptr, child->GetChild(0));
    EXPECT_EQ(nullptr, child->AddChild(std::make_unique<Criterion>(3, wxS("x"), true))); // no array: not adopted
    EXPECT_EQ(0u, child->GetChildCount());
    EXPECT_EQ(wxS("Criterion"), root.GetKindName());
    EXPECT_EQ(2, root.GetItemKind());
}

// Children are kept sorted by ID whatever the insertion order, so inserting 30, 10, 20 yields 10,
// 20, 30.
TEST(Criterion, ChildrenStayInIdOrderAndAreFoundByIdAndExactName) {
    Criterion root(1, wxS("Goal"), true);
    for (int id : {30, 10, 20})
        root.AddChild(std::make_unique<Criterion>(id, wxString::Format(wxS("C%d"), id), true));
    ASSERT_EQ(3u, root.GetChildCount());
    EXPECT_EQ(10, root.GetChild(0)->GetID());
    EXPECT_EQ(30, root.GetChild(2)->GetID());
    EXPECT_EQ(nullptr, root.GetChild(3));
    EXPECT_EQ(20, root.FindChildByID(20)->GetID());
    EXPECT_EQ(nullptr, root.FindChildByID(25));
    EXPECT_EQ(10, root.FindChildByName(wxS("C10"))->GetID());
    // FindChildByName matches case exactly, while CompareCriteriaByName below treats "C10" and
    // "c10" as equal.
    EXPECT_EQ(nullptr, root.FindChildByName(wxS("c10")));
    Criterion lower(5, wxS("c10"), true);
    EXPECT_EQ(0, CompareCriteriaByName(root.GetChild(0), &lower));
    EXPECT_EQ(0, CompareCriteriaByName(nullptr, &lower));

    Criterion* middle = root.GetChild(1);
    // RemoveChild returns ownership to the caller but leaves the child's parent pointer set. A
    // second call finds nothing and returns null.
    const std::unique_ptr<Criterion> handedBack = root.RemoveChild(middle);
    EXPECT_EQ(middle, handedBack.get());
    EXPECT_EQ(2u, root.GetChildCount());
    EXPECT_EQ(&root, middle->GetParent());        // unlinking is the caller's step
    EXPECT_EQ(nullptr, root.RemoveChild(middle)); // no longer held: nothing handed back
}

TEST(Criterion, PathJoinsNamesFromTheRoot) {
    Criterion root(1, wxS("Goal"), true);
    Criterion* cost = root.AddChild(std::make_unique<Criterion>(2, wxS("Cost"), true));
    Criterion* rent = cost->AddChild(std::make_unique<Criterion>(3, wxS("Rent"), true));
    EXPECT_EQ(wxS("Goal"), root.GetPath());
    // Names are joined with a backslash, starting from the root.
    EXPECT_EQ(wxS("Goal\\Cost\\Rent"), rent->GetPath());
}

// Measurements are ordered first by kind (ratings, then criteria weightings, then decision-maker
// weightings) and then by ID. This is why Bob's rating 4 comes before Ann's rating 12, whatever
// the decision maker or the order of insertion.
TEST(Criterion, MeasurementsComeRatingsThenWeightingsThenDecisionMakerWeightings) {
    DecisionMaker ann(7, wxS("Ann"), 2), bob(8, wxS("Bob"), 1);
    Criterion criterion(1, wxS("Goal"), true);
    criterion.AddMeasurement(MakeMeasurement(MeasurementDMWeighting, 9, &ann));
    criterion.AddMeasurement(MakeMeasurement(MeasurementRating, 12, &ann, L"Ratings"));
    criterion.AddMeasurement(MakeMeasurement(MeasurementCriteriaWeighting, 3, &ann));
    criterion.AddMeasurement(MakeMeasurement(MeasurementRating, 4, &bob, L"Ratings"));
    EXPECT_EQ((std::vector<int>{4, 12, 1003, 2009}), Keys(criterion.GetMeasurements()));
    EXPECT_EQ(&criterion, criterion.GetMeasurement(0)->GetCriterion());
    // The sort key puts the kind from bit 28 upward and the ID below it: a criteria weighting with
    // ID 3 gives (1 << 28) | 3.
    EXPECT_EQ((1 << 28) | 3, MeasurementSortKey(criterion.GetMeasurement(2)));
    EXPECT_EQ(0, MeasurementSortKey(nullptr));

    // A lookup by key must match both the ID and the kind, so ID 3 is not found as a rating.
    EXPECT_EQ(3, criterion.FindMeasurementByKey(3, MeasurementCriteriaWeighting)->GetID());
    EXPECT_EQ(nullptr, criterion.FindMeasurementByKey(3, MeasurementRating));
    // A lookup by name matches the decision maker's ID together with the exact-case name. The same
    // name therefore finds a different measurement for Ann (7) and for Bob (8).
    EXPECT_EQ(12, criterion.FindMeasurementByName(7, wxS("Ratings"))->GetID());
    EXPECT_EQ(4, criterion.FindMeasurementByName(8, wxS("Ratings"))->GetID());
    EXPECT_EQ(nullptr, criterion.FindMeasurementByName(7, wxS("ratings")));
    EXPECT_EQ(1, criterion.CountMeasurements(7, MeasurementRating));
    EXPECT_EQ(1, criterion.CountMeasurements(8, MeasurementRating));
    EXPECT_EQ(1, criterion.CountMeasurements(7, MeasurementDMWeighting));
    EXPECT_EQ(0, criterion.CountMeasurements(8, MeasurementCriteriaWeighting));

    // A null start gives the first measurement of the kind, and a held measurement gives the next
    // one of that kind. After the last one the result is null, and a measurement the criterion
    // does not hold starts again from the first.
    Measurement* first = criterion.NextMeasurementOfKind(nullptr, MeasurementRating);
    EXPECT_EQ(4, first->GetID());
    EXPECT_EQ(12, criterion.NextMeasurementOfKind(first, MeasurementRating)->GetID());
    EXPECT_EQ(nullptr, criterion.NextMeasurementOfKind(criterion.GetMeasurement(1), MeasurementRating));
    Measurement stranger(99, wxS("s"), MeasurementRating, false);
    EXPECT_EQ(4, criterion.NextMeasurementOfKind(&stranger, MeasurementRating)->GetID());

    // Without a store the count is simply the number of held measurements, here 4 across three
    // kinds.
    EXPECT_EQ(4u, criterion.GetRatingCount(nullptr)); // no store: every kind held counts
}

// Answers every count with 17 and records the criterion ID it was asked for. The other overrides
// do nothing and report failure.
class CountingStore : public ModelStoreInterface {
public:
    unsigned CountRatingsOfCriterion(int criterionId) override {
        asked.push_back(criterionId);
        return 17;
    }
    std::unique_ptr<OwnedDecisionMakers> LoadDecisionMakers() override { return nullptr; }
    bool InsertDecisionMaker(DecisionMaker*) override { return false; }
    bool UpdateDecisionMaker(DecisionMaker*) override { return false; }
    bool DeleteDecisionMaker(DecisionMaker*) override { return false; }
    std::vector<int> asked;
};

TEST(Criterion, RatingCountAsksTheGivenStore) {
    CountingStore store;
    Criterion criterion(6, wxS("Price"), true);
    EXPECT_EQ(17u, criterion.GetRatingCount(&store));
    EXPECT_EQ(std::vector<int>{6}, store.asked);
    // With no store and no measurements the count is 0.
    EXPECT_EQ(0u, criterion.GetRatingCount(nullptr));
}

// MergeMeasurements matches fresh entries by ID and kind without changing the criterion's own
// list. A match refreshes the held measurement in place, once, and stays in fresh. A fresh entry
// with no match moves into added, and a held measurement with no fresh match is listed in removed.
TEST(Criterion, MergeReportsVanishedAndNewMeasurementsAndRefreshesTheRest) {
    struct Listener : ModelItemListener {
        void ItemChanged(ModelItem*) override { ++changes; }
        void ItemDeleted(ModelItem*) override {}
        int changes = 0;
    } listener; // outlives the criterion and its rulers
    Criterion criterion(1, wxS("Price"), true);
    Measurement* keptRating = criterion.AddMeasurement(MakeMeasurement(MeasurementRating, 5, nullptr, L"old name"));
    Measurement* vanished = criterion.AddMeasurement(MakeMeasurement(MeasurementRating, 6));
    keptRating->AddListener(&listener);

    OwnedMeasurements fresh, added;
    MeasurementRefs removed; // still owned by the criterion
    fresh.Adopt(MakeMeasurement(MeasurementRating, 5, nullptr, L"new name"));
    auto weighting = MakeMeasurement(MeasurementCriteriaWeighting, 6); // same id, other kind: new
    Measurement* newWeighting = weighting.get();
    fresh.Adopt(std::move(weighting));

    criterion.MergeMeasurements(&fresh, &added, &removed);

    EXPECT_EQ((std::vector<int>{5, 6}), Keys(criterion.GetMeasurements())); // unchanged
    ASSERT_EQ(1u, removed.GetCount());
    EXPECT_EQ(vanished, removed[0]);
    ASSERT_EQ(1u, added.GetCount());
    EXPECT_EQ(newWeighting, added[0]);
    EXPECT_EQ(1u, fresh.GetCount());
    EXPECT_EQ(wxS("new name"), keptRating->GetName());
    EXPECT_EQ(1, listener.changes);
}

// Passing null out-arrays leaves unmatched entries in fresh, so both remain there. Matched
// measurements are still refreshed.
TEST(Criterion, MergeWithoutOutArraysOnlyRefreshes) {
    Criterion criterion(1, wxS("Price"), true);
    criterion.AddMeasurement(MakeMeasurement(MeasurementRating, 5, nullptr, L"a"));
    OwnedMeasurements fresh;
    fresh.Adopt(MakeMeasurement(MeasurementRating, 5, nullptr, L"b"));
    fresh.Adopt(MakeMeasurement(MeasurementRating, 8));
    criterion.MergeMeasurements(&fresh, nullptr, nullptr);
    EXPECT_EQ(2u, fresh.GetCount());
    EXPECT_EQ(wxS("b"), criterion.GetMeasurement(0)->GetName());
}

// ClearMeasurements(false) empties the array but keeps it, and always resets the weights node.
// ClearMeasurements(true) deletes the array.
TEST(Criterion, ClearMeasurementsClearsTheWeightsNodeEvenWhenEmpty) {
    Criterion criterion(1, wxS("Price"), true);
    int node = 0;
    // The address of a local int serves only as a non-null tree item id.
    criterion.SetWeightsItem(ModelTreeItemId(&node));
    EXPECT_TRUE(criterion.HasWeightsItem());
    criterion.ClearMeasurements(false);
    EXPECT_FALSE(criterion.HasWeightsItem());
    EXPECT_NE(nullptr, criterion.GetMeasurements());

    criterion.SetWeightsItem(ModelTreeItemId(&node));
    criterion.ClearMeasurements(true);
    EXPECT_EQ(nullptr, criterion.GetMeasurements());
    criterion.SetWeightsItem(ModelTreeItemId(&node));
    // With no array, nothing happens, so the weights node set just before survives.
    criterion.ClearMeasurements(false); // no array: nothing at all
    EXPECT_TRUE(criterion.HasWeightsItem());
    EXPECT_EQ(0u, criterion.GetMeasurementCount());
    EXPECT_EQ(nullptr, criterion.GetMeasurement(0));
}

// SetChildren replaces the old child list and points each new child back at this criterion.
// SetMeasurements does the same for each measurement's criterion.
TEST(Criterion, ReplacingArraysAdoptsAndLinks) {
    Criterion root(1, wxS("Goal"), true);
    root.AddChild(std::make_unique<Criterion>(2, wxS("old"), true));
    auto children = std::make_unique<OwnedCriteria>();
    auto child = std::make_unique<Criterion>(3, wxS("new"), true);
    Criterion* fresh = child.get();
    children->Adopt(std::move(child));
    root.SetChildren(std::move(children));
    EXPECT_EQ(&root, fresh->GetParent());
    EXPECT_EQ(1u, root.GetChildCount());

    auto measurements = std::make_unique<OwnedMeasurements>();
    auto weighting = MakeMeasurement(MeasurementCriteriaWeighting, 4);
    Measurement* m = weighting.get();
    measurements->Adopt(std::move(weighting));
    root.SetMeasurements(std::move(measurements));
    EXPECT_EQ(&root, m->GetCriterion());
    // Once the measurement array is dropped, AddMeasurement cannot adopt anything and returns
    // null.
    root.SetMeasurements(nullptr);
    EXPECT_EQ(nullptr, root.GetMeasurements());
    EXPECT_EQ(nullptr, root.AddMeasurement(nullptr));
}

// CopyTo and CopyFrom carry the name, the comments and the direction of preference. The backup's
// ID of -1 does not stop the round trip.
TEST(Criterion, CopyCarriesTheDirectionOfPreference) {
    Criterion source(1, wxS("Price"), false);
    source.SetComments(wxS("lower is better"));
    Criterion backup(-1, wxString(), true);
    source.CopyTo(&backup);
    EXPECT_FALSE(backup.IsPreferredHigher());
    EXPECT_EQ(wxS("lower is better"), backup.GetComments());
    Criterion target(2, wxS("x"), true);
    target.CopyFrom(&backup);
    EXPECT_FALSE(target.IsPreferredHigher());
    EXPECT_EQ(wxS("Price"), target.GetName());
}

TEST(Criterion, DestroyingATreeTakesItsRulersOffTheItems) {
    auto root = std::make_unique<Criterion>(1, wxS("Goal"), true);
    Criterion* cost = root->AddChild(std::make_unique<Criterion>(2, wxS("Cost"), true));
    Criterion* size = root->AddChild(std::make_unique<Criterion>(3, wxS("Size"), true));
    // The criteria weighting places the root's own children.
    Measurement* weighting = root->AddMeasurement(MakeMeasurement(MeasurementCriteriaWeighting, 10));
    // A criteria weighting places the root's own children, so its positions refer to the criteria
    // that the tree owns.
    weighting->AddPosition(new Position(cost, 60));
    weighting->AddPosition(new Position(size, 40));
    Alternative house(5, wxS("House"));
    Measurement* rating = cost->AddMeasurement(MakeMeasurement(MeasurementRating, 11));
    rating->AddPosition(new Position(&house, 80));

    // Deleting one child takes its position off the parent's weighting.
    root->RemoveChild(size).reset();
    EXPECT_EQ(1u, weighting->GetPositionCount());

    root.reset();
    // A new position for the house after the whole tree is gone touches the house's state left
    // behind by teardown. The rating that placed the house must no longer be reachable from it.
    Measurement afterwards(12, wxS("later"), MeasurementRating, false);
    afterwards.AddPosition(new Position(&house, 1)); // the house holds no stale listener
}

} // namespace
