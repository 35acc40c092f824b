#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/ModelStoreInterface.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <memory>
#include <vector>

namespace {

Measurement* MakeMeasurement(MeasurementKind kind, int id, DecisionMaker* owner = nullptr, const wchar_t* name = L"m") {
    auto* m = new Measurement(id, name, kind, false);
    m->SetDecisionMaker(owner);
    return m;
}

std::vector<int> Keys(const MeasurementArray* array) {
    std::vector<int> keys;
    for (const Measurement* m : *array)
        keys.push_back(m->GetMeasurementKind() * 1000 + m->GetID());
    return keys;
}

TEST(Criterion, LeafAndBranch) {
    Criterion root(1, wxS("Goal"), true);
    EXPECT_TRUE(root.IsBranch());
    EXPECT_FALSE(root.IsLeaf());
    auto* child = new Criterion(2, wxS("Price"), false);
    root.AddChild(child);
    EXPECT_EQ(&root, child->GetParent());
    EXPECT_TRUE(child->IsLeaf());
    EXPECT_FALSE(child->IsBranch());
    child->ClearChildren(true);
    EXPECT_EQ(nullptr, child->GetChildren());
    EXPECT_TRUE(child->IsLeaf());
    EXPECT_EQ(0u, child->GetChildCount());
    EXPECT_EQ(nullptr, child->GetChild(0));
    Criterion orphan(3, wxS("x"), true);
    child->AddChild(&orphan); // no array: not adopted
    EXPECT_EQ(nullptr, orphan.GetParent());
    EXPECT_EQ(0u, child->GetChildCount());
    EXPECT_EQ(wxS("Criterion"), root.GetKindName());
    EXPECT_EQ(2, root.GetItemKind());
}

TEST(Criterion, ChildrenStayInIdOrderAndAreFoundByIdAndExactName) {
    Criterion root(1, wxS("Goal"), true);
    for (int id : {30, 10, 20})
        root.AddChild(new Criterion(id, wxString::Format(wxS("C%d"), id), true));
    ASSERT_EQ(3u, root.GetChildCount());
    EXPECT_EQ(10, root.GetChild(0)->GetID());
    EXPECT_EQ(30, root.GetChild(2)->GetID());
    EXPECT_EQ(nullptr, root.GetChild(3));
    EXPECT_EQ(20, root.FindChildByID(20)->GetID());
    EXPECT_EQ(nullptr, root.FindChildByID(25));
    EXPECT_EQ(10, root.FindChildByName(wxS("C10"))->GetID());
    EXPECT_EQ(nullptr, root.FindChildByName(wxS("c10")));
    Criterion lower(5, wxS("c10"), true);
    EXPECT_EQ(0, CompareCriteriaByName(root.GetChild(0), &lower));
    EXPECT_EQ(0, CompareCriteriaByName(nullptr, &lower));

    Criterion* middle = root.GetChild(1);
    root.RemoveChild(middle);
    EXPECT_EQ(2u, root.GetChildCount());
    EXPECT_EQ(&root, middle->GetParent()); // unlinking is the caller's step
    delete middle;
}

TEST(Criterion, PathJoinsNamesFromTheRoot) {
    Criterion root(1, wxS("Goal"), true);
    auto* cost = new Criterion(2, wxS("Cost"), true);
    auto* rent = new Criterion(3, wxS("Rent"), true);
    root.AddChild(cost);
    cost->AddChild(rent);
    EXPECT_EQ(wxS("Goal"), root.GetPath());
    EXPECT_EQ(wxS("Goal\\Cost\\Rent"), rent->GetPath());
}

TEST(Criterion, MeasurementsComeRatingsThenWeightingsThenDecisionMakerWeightings) {
    DecisionMaker ann(7, wxS("Ann"), 2), bob(8, wxS("Bob"), 1);
    Criterion criterion(1, wxS("Goal"), true);
    criterion.AddMeasurement(MakeMeasurement(MeasurementDMWeighting, 9, &ann));
    criterion.AddMeasurement(MakeMeasurement(MeasurementRating, 12, &ann, L"Ratings"));
    criterion.AddMeasurement(MakeMeasurement(MeasurementCriteriaWeighting, 3, &ann));
    criterion.AddMeasurement(MakeMeasurement(MeasurementRating, 4, &bob, L"Ratings"));
    EXPECT_EQ((std::vector<int>{4, 12, 1003, 2009}), Keys(criterion.GetMeasurements()));
    EXPECT_EQ(&criterion, criterion.GetMeasurement(0)->GetCriterion());
    EXPECT_EQ((1 << 28) | 3, MeasurementSortKey(criterion.GetMeasurement(2)));
    EXPECT_EQ(0, MeasurementSortKey(nullptr));

    EXPECT_EQ(3, criterion.FindMeasurementByKey(3, MeasurementCriteriaWeighting)->GetID());
    EXPECT_EQ(nullptr, criterion.FindMeasurementByKey(3, MeasurementRating));
    EXPECT_EQ(12, criterion.FindMeasurementByName(7, wxS("Ratings"))->GetID());
    EXPECT_EQ(4, criterion.FindMeasurementByName(8, wxS("Ratings"))->GetID());
    EXPECT_EQ(nullptr, criterion.FindMeasurementByName(7, wxS("ratings")));
    EXPECT_EQ(1, criterion.CountMeasurements(7, MeasurementRating));
    EXPECT_EQ(1, criterion.CountMeasurements(8, MeasurementRating));
    EXPECT_EQ(1, criterion.CountMeasurements(7, MeasurementDMWeighting));
    EXPECT_EQ(0, criterion.CountMeasurements(8, MeasurementCriteriaWeighting));

    Measurement* first = criterion.NextMeasurementOfKind(nullptr, MeasurementRating);
    EXPECT_EQ(4, first->GetID());
    EXPECT_EQ(12, criterion.NextMeasurementOfKind(first, MeasurementRating)->GetID());
    EXPECT_EQ(nullptr, criterion.NextMeasurementOfKind(criterion.GetMeasurement(1), MeasurementRating));
    Measurement stranger(99, wxS("s"), MeasurementRating, false);
    EXPECT_EQ(4, criterion.NextMeasurementOfKind(&stranger, MeasurementRating)->GetID());

    EXPECT_EQ(4u, criterion.GetRatingCount(nullptr)); // no store: every kind held counts
}

class CountingStore : public ModelStoreInterface {
public:
    unsigned CountRatingsOfCriterion(int criterionId) override {
        asked.push_back(criterionId);
        return 17;
    }
    std::unique_ptr<DecisionMakerArray> LoadDecisionMakers() override { return nullptr; }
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
    EXPECT_EQ(0u, criterion.GetRatingCount(nullptr));
}

TEST(Criterion, MergeReportsVanishedAndNewMeasurementsAndRefreshesTheRest) {
    struct Listener : ModelItemListener {
        void ItemChanged(ModelItem*) override { ++changes; }
        void ItemDeleted(ModelItem*) override {}
        int changes = 0;
    } listener; // outlives the criterion and its rulers
    Criterion criterion(1, wxS("Price"), true);
    Measurement* keptRating = MakeMeasurement(MeasurementRating, 5, nullptr, L"old name");
    Measurement* vanished = MakeMeasurement(MeasurementRating, 6);
    criterion.AddMeasurement(keptRating);
    criterion.AddMeasurement(vanished);
    keptRating->AddListener(&listener);

    MeasurementArray fresh, added, removed;
    fresh.Add(MakeMeasurement(MeasurementRating, 5, nullptr, L"new name"));
    Measurement* newWeighting = MakeMeasurement(MeasurementCriteriaWeighting, 6); // same id, other kind: new
    fresh.Add(newWeighting);

    criterion.MergeMeasurements(&fresh, &added, &removed);

    EXPECT_EQ((std::vector<int>{5, 6}), Keys(criterion.GetMeasurements())); // unchanged
    ASSERT_EQ(1u, removed.GetCount());
    EXPECT_EQ(vanished, removed[0]);
    ASSERT_EQ(1u, added.GetCount());
    EXPECT_EQ(newWeighting, added[0]);
    EXPECT_EQ(1u, fresh.GetCount());
    EXPECT_EQ(wxS("new name"), keptRating->GetName());
    EXPECT_EQ(1, listener.changes);

    fresh.DeleteContents();
    added.DeleteContents();
    removed.Clear(); // still owned by the criterion
}

TEST(Criterion, MergeWithoutOutArraysOnlyRefreshes) {
    Criterion criterion(1, wxS("Price"), true);
    criterion.AddMeasurement(MakeMeasurement(MeasurementRating, 5, nullptr, L"a"));
    MeasurementArray fresh;
    fresh.Add(MakeMeasurement(MeasurementRating, 5, nullptr, L"b"));
    fresh.Add(MakeMeasurement(MeasurementRating, 8));
    criterion.MergeMeasurements(&fresh, nullptr, nullptr);
    EXPECT_EQ(2u, fresh.GetCount());
    EXPECT_EQ(wxS("b"), criterion.GetMeasurement(0)->GetName());
    fresh.DeleteContents();
}

TEST(Criterion, ClearMeasurementsClearsTheWeightsNodeEvenWhenEmpty) {
    Criterion criterion(1, wxS("Price"), true);
    int node = 0;
    criterion.SetWeightsItem(ModelTreeItemId(&node));
    EXPECT_TRUE(criterion.HasWeightsItem());
    criterion.ClearMeasurements(false);
    EXPECT_FALSE(criterion.HasWeightsItem());
    EXPECT_NE(nullptr, criterion.GetMeasurements());

    criterion.SetWeightsItem(ModelTreeItemId(&node));
    criterion.ClearMeasurements(true);
    EXPECT_EQ(nullptr, criterion.GetMeasurements());
    criterion.SetWeightsItem(ModelTreeItemId(&node));
    criterion.ClearMeasurements(false); // no array: nothing at all
    EXPECT_TRUE(criterion.HasWeightsItem());
    EXPECT_EQ(0u, criterion.GetMeasurementCount());
    EXPECT_EQ(nullptr, criterion.GetMeasurement(0));
}

TEST(Criterion, ReplacingArraysAdoptsAndLinks) {
    Criterion root(1, wxS("Goal"), true);
    root.AddChild(new Criterion(2, wxS("old"), true));
    auto children = std::make_unique<CriterionArray>();
    auto* fresh = new Criterion(3, wxS("new"), true);
    children->Add(fresh);
    root.SetChildren(std::move(children));
    EXPECT_EQ(&root, fresh->GetParent());
    EXPECT_EQ(1u, root.GetChildCount());

    auto measurements = std::make_unique<MeasurementArray>();
    Measurement* m = MakeMeasurement(MeasurementCriteriaWeighting, 4);
    measurements->Add(m);
    root.SetMeasurements(std::move(measurements));
    EXPECT_EQ(&root, m->GetCriterion());
    root.SetMeasurements(nullptr);
    EXPECT_EQ(nullptr, root.GetMeasurements());
    root.AddMeasurement(nullptr);
}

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
    auto* root = new Criterion(1, wxS("Goal"), true);
    auto* cost = new Criterion(2, wxS("Cost"), true);
    auto* size = new Criterion(3, wxS("Size"), true);
    root->AddChild(cost);
    root->AddChild(size);
    // The criteria weighting places the root's own children.
    Measurement* weighting = MakeMeasurement(MeasurementCriteriaWeighting, 10);
    root->AddMeasurement(weighting);
    weighting->AddPosition(new Position(cost, 60));
    weighting->AddPosition(new Position(size, 40));
    Alternative house(5, wxS("House"));
    Measurement* rating = MakeMeasurement(MeasurementRating, 11);
    cost->AddMeasurement(rating);
    rating->AddPosition(new Position(&house, 80));

    // Deleting one child takes its position off the parent's weighting.
    root->RemoveChild(size);
    delete size;
    EXPECT_EQ(1u, weighting->GetPositionCount());

    delete root;
    Measurement afterwards(12, wxS("later"), MeasurementRating, false);
    afterwards.AddPosition(new Position(&house, 1)); // the house holds no stale listener
}

} // namespace
