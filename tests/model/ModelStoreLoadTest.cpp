/*
 * Tests how ModelStore reads a model file back into objects. The fixture opens a new file, adds a
 * small model through the store's own connection, and loads the decision makers and alternatives
 * once. Each test then asks the store for criteria, rulers, values or counts and checks the
 * returned objects against the fixture rows. The rows include dangling ids, repeated values and
 * loops on purpose. Loaded arrays and positions are freed by the tests themselves, and TearDown
 * frees the fixture's own.
 */
#include "model/ModelStore.h"
#include "storage/ModelItemID.h"

#include "ModelStoreTestSupport.h"
#include "storage/WeightingMode.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using storetest::NewPath;
using storetest::Rows;
using storetest::Sql;

namespace {

// A small model; the store's user is "Default User" (id 1, owner).
//   decision makers: 1 Default User (2), 2 Ann (1), 3 Bob (0)
//   alternatives: 1 Car, 2 Bike, 3 Ref (reference)
//   criteria: 10 Goal (root) > 11 Cost > 13 Fuel; 10 > 12 Comfort
//   ratings on 12: 20 by user, 21 by Ann; reference rating 22; none on 13
//   weighting 30 on the root by the user; decision-maker weighting 40 on the root
class ModelStoreLoad : public ::testing::Test {
protected:
    // Open returning 0 means success. The current user must be id 1 before the inserts, because
    // the rows name 1 as owner and evaluator. Some rows point at items that do not exist on
    // purpose: ruler 20 rates alternative 99, and weighting 40 weighs decision maker 99. Only
    // criterion 11 gets a CriterionWeights row, so criterion 12 exercises the fallback in
    // FileQuestions. 'O''Comfort' is SQL quoting for a name holding an apostrophe.
    void SetUp() override {
        path = NewPath();
        ASSERT_EQ(0, store.Open(path));
        ASSERT_EQ(1, store.GetCurrentUser().GetID());
        Sql(store, {
                       "INSERT INTO DecisionMaker(ID, Name, Password, Type, Comments) VALUES (2, 'Ann', '', 1, 'a')",
                       "INSERT INTO DecisionMaker(ID, Name, Password, Type, Comments) VALUES (3, 'Bob', '', 0, '')",
                       "INSERT INTO Alternative(ID, Name, Comments, Type) VALUES (1, 'Car', 'fast', 0)",
                       "INSERT INTO Alternative(ID, Name, Comments, Type) VALUES (2, 'Bike', '', 0)",
                       "INSERT INTO Alternative(ID, Name, Comments, Type) VALUES (3, 'Ref', '', 1)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) "
                       "VALUES (10, 2147483647, 'Goal', 'top', 1, 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) "
                       "VALUES (11, 10, 'Cost', '', 0, 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) "
                       "VALUES (12, 10, 'O''Comfort', '', 1, 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) "
                       "VALUES (13, 11, 'Fuel', '', 1, 0)",
                       "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (20, 1, 12, "
                       "'Mine', 'c', 0)",
                       "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (21, 2, 12, "
                       "'Anns', '', 0)",
                       "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) "
                       "VALUES (22, 1, 2147483647, 'Reference', '', 5)",
                       "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (20, 1, 10.5)",
                       "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (20, 2, 20)",
                       "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (20, 3, 30)",
                       "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (20, 99, 40)",
                       "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (21, 1, 5)",
                       "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (22, 3, 50)",
                       "INSERT INTO WeightRuler(ID, DMOwnerID, DMEvaluatorID, CriterionID, Name, Comments, Type) "
                       "VALUES (30, 1, 1, 10, 'Weights', '', 0)",
                       "INSERT INTO WeightRulerValues(WeightRulerID, CriterionID, Val) VALUES (30, 11, 1)",
                       "INSERT INTO WeightRulerValues(WeightRulerID, CriterionID, Val) VALUES (30, 12, 2)",
                       "INSERT INTO WeightRulerValues(WeightRulerID, CriterionID, Val) VALUES (30, 13, 7)",
                       "INSERT INTO DMRuler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) "
                       "VALUES (40, 1, 10, 'People', '', 0)",
                       "INSERT INTO DMRulerValues(DMRulerID, DecisionMakerID, Val) VALUES (40, 1, 0.5)",
                       "INSERT INTO DMRulerValues(DMRulerID, DecisionMakerID, Val) VALUES (40, 2, 0.25)",
                       "INSERT INTO DMRulerValues(DMRulerID, DecisionMakerID, Val) VALUES (40, 99, 0.1)",
                       "INSERT INTO CriterionWeights(DecisionMakerID, CriterionID, GlobalWeight, LocalWeight) "
                       "VALUES (1, 11, 0.3, 0.6)",
                   });
        // Decision makers are loaded first because later rating loads are given this list. Rating
        // 21's decision maker, for example, is looked up in it. LoadAlternatives splits the rows
        // into ordinary ones (1, 2) and reference ones (3).
        decisionMakers = store.LoadDecisionMakers();
        ASSERT_TRUE(decisionMakers);
        ASSERT_TRUE(store.LoadAlternatives(&ordinary, &reference));
    }

    // TearDown also runs when SetUp stopped at an assertion, so decisionMakers may still be null
    // here. The two alternative arrays exist in every case.
    void TearDown() override {
        ordinary.DeleteContents();
        reference.DeleteContents();
        if (decisionMakers)
            decisionMakers->DeleteContents();
    }

    // "id:value:item" per position, in array order.
    static std::string Describe(const PositionArray* positions) {
        // Each position becomes "id:value " with a trailing space, so ratings on alternatives 1
        // and 2 read "1:10.5 2:20 ". FromCDouble formats in the C locale, so the decimal point
        // does not depend on the machine's locale.
        std::string out;
        for (const Position* p : *positions)
            out += std::to_string(p->GetItemID()) + ":" + std::string(wxString::FromCDouble(p->GetValue()).utf8_str()) +
                   " ";
        return out;
    }

    // Keeps array order, so comparing id vectors checks load order as well as membership.
    static std::vector<int> Ids(const MeasurementArray& measurements) {
        std::vector<int> ids;
        for (const Measurement* m : measurements)
            ids.push_back(m->GetID());
        return ids;
    }

    wxString path;
    ModelStore store;
    // Null when LoadDecisionMakers fails; TearDown checks for that.
    std::unique_ptr<OwnedDecisionMakers> decisionMakers;
    OwnedAlternatives ordinary;
    OwnedAlternatives reference;
};

// Item(1) is Ann because the decision makers come back in id order 1, 2, 3.
TEST_F(ModelStoreLoad, DecisionMakersAndAlternativesComeWithTheirFields) {
    ASSERT_EQ(3u, decisionMakers->GetCount());
    const DecisionMaker* ann = decisionMakers->Item(1);
    EXPECT_EQ(2, ann->GetID());
    EXPECT_EQ(wxS("Ann"), ann->GetName());
    EXPECT_EQ(1, ann->GetType());
    EXPECT_EQ(wxS("a"), ann->GetComments());

    ASSERT_EQ(2u, ordinary.GetCount());
    ASSERT_EQ(1u, reference.GetCount());
    EXPECT_EQ(wxS("fast"), ordinary[0]->GetComments());
    EXPECT_TRUE(reference[0]->IsReference());
    EXPECT_EQ(3, reference[0]->GetID());

    OwnedAlternatives more;
    // Without a reference array the call fails as a whole and leaves the ordinary array empty; it
    // does not fill it partly.
    EXPECT_FALSE(store.LoadAlternatives(&more, nullptr));
    EXPECT_TRUE(more.IsEmpty());
}

TEST_F(ModelStoreLoad, FileQuestions) {
    // Criterion 12 has rulers 20 and 21. On the root, only decision-maker weighting 40 is counted,
    // not weighting 30. Reference ruler 22 hangs on no criterion, so it counts nowhere.
    EXPECT_EQ(2u, store.CountRatingsOfCriterion(12));
    EXPECT_EQ(1u, store.CountRatingsOfCriterion(10)) << "the decision-maker weighting";
    EXPECT_EQ(0u, store.CountRatingsOfCriterion(13));
    EXPECT_EQ(4, store.CountCriteria());
    EXPECT_EQ(WeightingModeDefault, store.GetWeightParadigm());

    // Names match without regard to case and must match whole: "Comfort" does not match
    // "O'Comfort". A name written as an SQL condition is looked up as a literal name and finds
    // nothing.
    struct NameCase {
        const wchar_t* name;
        bool exists;
    };
    const NameCase names[] = {
        {L"Cost", true},      {L"cOST", true},     {L"O'Comfort", true},
        {L"o'comfort", true}, {L"Comfort", false}, {L"x') OR ('1'='1", false},
    };
    for (const auto& c : names)
        EXPECT_EQ(c.exists, store.CriterionNameExists(c.name)) << c.name;

    // The stored row for criterion 11 has global 0.3 and local 0.6; the call returns local first.
    // Criterion 12 has no row, yet the call still succeeds and gives 1.0 for both.
    double local = 0, global = 0;
    ASSERT_TRUE(store.GetCriterionWeights(11, 1, &local, &global));
    EXPECT_DOUBLE_EQ(0.6, local);
    EXPECT_DOUBLE_EQ(0.3, global);
    ASSERT_TRUE(store.GetCriterionWeights(12, 1, &local, &global));
    EXPECT_DOUBLE_EQ(1.0, local);
    EXPECT_DOUBLE_EQ(1.0, global);
}

// Children come back in id order, 11 before 12. Cost's stored 0 reads as not preferred higher.
TEST_F(ModelStoreLoad, RootAndChildrenInIdOrder) {
    std::unique_ptr<Criterion> root = store.LoadRootCriterion();
    ASSERT_TRUE(root);
    EXPECT_EQ(10, root->GetID());
    EXPECT_EQ(wxS("top"), root->GetComments());

    std::unique_ptr<OwnedCriteria> children = store.LoadChildCriteria(10);
    ASSERT_TRUE(children);
    ASSERT_EQ(2u, children->GetCount());
    EXPECT_EQ(11, children->Item(0)->GetID());
    EXPECT_FALSE(children->Item(0)->IsPreferredHigher());
    EXPECT_EQ(wxS("O'Comfort"), children->Item(1)->GetName());
    children->DeleteContents();

    // A second root: the lower id is used.
    Sql(store, {"INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) "
                "VALUES (5, 2147483647, 'Other', '', 1, 0)"});
    // Both 5 and 10 now have the "no item" parent, and the lower id wins.
    EXPECT_EQ(5, store.LoadRootCriterion()->GetID());
}

// Making 10 its own parent leaves no row with the "no item" parent. The store then adds a root
// with an id above 13, and Rows reads it back over a separate connection to show it was written.
TEST_F(ModelStoreLoad, FileWithoutRootGetsANewStoredRoot) {
    Sql(store, {"UPDATE Criterion SET ParentID = 10 WHERE ID = 10"});
    std::unique_ptr<Criterion> root = store.LoadRootCriterion();
    ASSERT_TRUE(root);
    EXPECT_GT(root->GetID(), 13);
    EXPECT_EQ(wxS("Criteria"), root->GetName());
    EXPECT_TRUE(root->IsPreferredHigher());
    EXPECT_EQ("Criteria|2147483647|1",
              Rows(path, ("SELECT Name || '|' || ParentID || '|' || IsPreferredHigher FROM Criterion WHERE ID = " +
                          std::to_string(root->GetID()))
                             .c_str()));
}

// The walk asserts a depth below 10 so that a loop fails the test instead of recursing forever.
// The expected {10, 11, 12} shows two things: 13 is not listed under 11 once it is its own parent,
// and the row with id 2147483647 is not given as a child of 12.
TEST_F(ModelStoreLoad, CriterionLoopsInADamagedFileDoNotHangTheTreeWalk) {
    // 13 names itself as parent; 2147483647, the "no item" id, hangs below the
    // root and would bring the root back as its own child.
    Sql(store, {"UPDATE Criterion SET ParentID = 13 WHERE ID = 13",
                "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) "
                "VALUES (2147483647, 12, 'Loop', '', 1, 0)"});
    std::unique_ptr<Criterion> root = store.LoadRootCriterion();
    ASSERT_TRUE(root);
    ASSERT_EQ(10, root->GetID());

    std::vector<int> seen;
    // An ASSERT inside the lambda leaves only the current call; the outer walk goes on.
    std::function<void(int, int)> walk = [&](int id, int depth) {
        ASSERT_LT(depth, 10) << "the walk loops";
        seen.push_back(id);
        std::unique_ptr<OwnedCriteria> children = store.LoadChildCriteria(id);
        ASSERT_TRUE(children);
        for (const Criterion* child : *children)
            walk(child->GetID(), depth + 1);
        children->DeleteContents();
    };
    walk(root->GetID(), 0);
    EXPECT_EQ((std::vector<int>{10, 11, 12}), seen);
}

TEST_F(ModelStoreLoad, RatingsOfACriterionForTheUserOrForAll) {
    // With false, only the current user's rulers come back, so only 20 and not 21. The rating is
    // loaded without positions; its values come from LoadRatingValues.
    std::unique_ptr<OwnedMeasurements> own = store.LoadRatingsOfCriterion(12, decisionMakers.get(), false);
    ASSERT_TRUE(own);
    EXPECT_EQ(std::vector<int>{20}, Ids(*own));
    EXPECT_FALSE(own->Item(0)->IsReadOnly());
    EXPECT_EQ(0u, own->Item(0)->GetPositionCount()) << "no values";
    EXPECT_EQ(wxS("c"), own->Item(0)->GetComments());
    DeleteMeasurements(own.get());

    // With true, Ann's ruler 21 is added after 20. It is linked to Ann's object from the fixture
    // list and is read-only for this user. Reference ruler 22 is in neither result.
    std::unique_ptr<OwnedMeasurements> all = store.LoadRatingsOfCriterion(12, decisionMakers.get(), true);
    ASSERT_TRUE(all);
    ASSERT_EQ((std::vector<int>{20, 21}), Ids(*all));
    EXPECT_EQ(2, all->Item(1)->GetDecisionMaker()->GetID());
    EXPECT_TRUE(all->Item(1)->IsReadOnly()) << "another decision maker's ruler";
    DeleteMeasurements(all.get());
}

// Bob has type 0 and opens the same file as a second store. His own ruler 23 is still read-only.
TEST_F(ModelStoreLoad, OwnRulersOfAReadOnlyUserAreReadOnly) {
    Sql(store, {"INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (23, 3, 12, 'Bobs', "
                "'', 0)"});
    ModelStore bob;
    ASSERT_EQ(0, bob.Open(path, wxS("Bob")));
    std::unique_ptr<OwnedMeasurements> own = bob.LoadRatingsOfCriterion(12, decisionMakers.get(), false);
    ASSERT_TRUE(own);
    ASSERT_EQ(std::vector<int>{23}, Ids(*own));
    EXPECT_TRUE(own->Item(0)->IsReadOnly());
    DeleteMeasurements(own.get());
}

// A value given twice for one alternative on one ruler: named by ruler and
// alternative in order, odd bytes decoded as every name of the file is.
TEST_F(ModelStoreLoad, RepeatedRatingValuesAreNamedByRulerAndAlternative) {
    // Rows (20,2) and (20,1) now each have two values. Ann's repeat on ruler 21 is not reported
    // for decision maker 1. Bike is listed before Car although its id is higher.
    Sql(store, {
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (20, 2, 21)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (20, 1, 11)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (21, 1, 6)", // Ann's
                   "UPDATE Alternative SET Name = CAST(X'42696B65FF' AS TEXT) WHERE ID = 2",
               });
    wxArrayString rulers;
    wxArrayString alternatives;
    ASSERT_TRUE(store.FindRepeatedRatingValues(1, 12, rulers, alternatives));
    EXPECT_EQ((std::vector<wxString>{wxS("Mine"), wxS("Mine")}), std::vector<wxString>(rulers.begin(), rulers.end()));
    EXPECT_EQ((std::vector<wxString>{wxString::FromUTF8("Bike\xEF\xBF\xBD"), wxS("Car")}),
              std::vector<wxString>(alternatives.begin(), alternatives.end()));

    // A search that finds nothing still succeeds and leaves both arrays empty.
    ASSERT_TRUE(store.FindRepeatedRatingValues(2, 13, rulers, alternatives));
    EXPECT_TRUE(rulers.empty() && alternatives.empty());

    // The stale entry shows that a failed call on a closed store still clears both arrays.
    rulers.Add(wxS("stale"));
    store.Close();
    EXPECT_FALSE(store.FindRepeatedRatingValues(1, 12, rulers, alternatives));
    EXPECT_TRUE(rulers.empty() && alternatives.empty());
}

TEST_F(ModelStoreLoad, WeightingsAndDecisionMakerWeightingsOfACriterion) {
    // The weighting loads alone first. LoadDMWeightingsOfCriterion then appends 40 to the same
    // array instead of replacing its contents.
    std::unique_ptr<OwnedMeasurements> measurements = store.LoadWeightingsOfCriterion(10, decisionMakers.get(), false);
    ASSERT_TRUE(measurements);
    ASSERT_EQ(std::vector<int>{30}, Ids(*measurements));
    EXPECT_EQ(MeasurementCriteriaWeighting, measurements->Item(0)->GetMeasurementKind());
    ASSERT_TRUE(store.LoadDMWeightingsOfCriterion(measurements.get(), 10, decisionMakers.get(), true));
    ASSERT_EQ((std::vector<int>{30, 40}), Ids(*measurements));
    EXPECT_EQ(MeasurementDMWeighting, measurements->Item(1)->GetMeasurementKind());
    EXPECT_FALSE(measurements->Item(1)->IsReadOnly());
    // A null output array makes the call fail.
    EXPECT_FALSE(store.LoadDMWeightingsOfCriterion(nullptr, 10, decisionMakers.get(), true));
    DeleteMeasurements(measurements.get());
}

TEST_F(ModelStoreLoad, ValuesOfTheThreeRulerKinds) {
    // Alternative 3 is a reference alternative and 99 does not exist, so both values of ruler 20
    // are dropped. Positions belong to the caller, who deletes them one by one.
    std::unique_ptr<PositionArray> ratings = store.LoadRatingValues(20, &ordinary);
    ASSERT_TRUE(ratings);
    EXPECT_EQ("1:10.5 2:20 ", Describe(ratings.get())) << "values of other alternatives are left out";
    for (Position* p : *ratings)
        delete p;

    // Ruler 99 has no rows, yet the call gives an empty array, not null.
    std::unique_ptr<PositionArray> none = store.LoadRatingValues(99, &ordinary);
    ASSERT_TRUE(none) << "an empty array, not null";
    EXPECT_TRUE(none->empty());

    // LoadWeightingValues matches against the root's children, so they are set first. 13's value 7
    // is dropped because 13 is a grandchild.
    std::unique_ptr<Criterion> root = store.LoadRootCriterion();
    root->SetChildren(store.LoadChildCriteria(10));
    std::unique_ptr<PositionArray> weights = store.LoadWeightingValues(30, root.get());
    ASSERT_TRUE(weights);
    EXPECT_EQ("11:1 12:2 ", Describe(weights.get())) << "only direct sub-criteria";
    for (Position* p : *weights)
        delete p;

    // Unlike ratings, the value for unknown decision maker 99 is kept, with item id -1.
    std::unique_ptr<PositionArray> people = store.LoadDMWeightingValues(40, decisionMakers.get());
    ASSERT_TRUE(people);
    EXPECT_EQ("1:0.5 2:0.25 -1:0.1 ", Describe(people.get())) << "an unknown decision maker gives no item";
    for (Position* p : *people)
        delete p;
}

TEST_F(ModelStoreLoad, ReferenceRatingsAreReadOnlyAsAsked) {
    OwnedMeasurements out;
    // Measurement 77 is there to show that the output is emptied before loading.
    out.Adopt(std::make_unique<Measurement>(77, wxS("stale"), MeasurementRating, false));
    // The read-only state follows the last argument; the second call with false replaces the
    // single reference rating with an editable one.
    ASSERT_TRUE(store.LoadReferenceRatings(&out, decisionMakers.get(), true));
    ASSERT_EQ(std::vector<int>{22}, Ids(out)) << "emptied first";
    EXPECT_TRUE(out[0]->IsReference());
    EXPECT_TRUE(out[0]->IsReadOnly());
    EXPECT_EQ(ItemKindReferenceRating, out[0]->GetItemKind());
    ASSERT_TRUE(store.LoadReferenceRatings(&out, decisionMakers.get(), false));
    EXPECT_FALSE(out[0]->IsReadOnly());
    DeleteMeasurements(&out);
}

// Lists are parenthesised id lists: decision makers 1 and 2, criterion 12, alternative 1. Both
// ratings point at the one loaded criterion object and hold one position, for alternative 1.
TEST_F(ModelStoreLoad, RatingsForReportsFollowTheThreeIdLists) {
    OwnedCriteria criteria;
    OwnedMeasurements ratings;
    ASSERT_TRUE(
        store.LoadRatings(decisionMakers.get(), &criteria, &ordinary, &ratings, wxS("(1,2)"), wxS("(12)"), wxS("(1)")));
    ASSERT_EQ((std::vector<int>{20, 21}), Ids(ratings));
    ASSERT_EQ(1u, criteria.GetCount());
    for (const Measurement* m : ratings) {
        EXPECT_EQ(criteria[0], m->GetCriterion());
        ASSERT_EQ(1u, m->GetPositionCount());
        EXPECT_EQ(1, m->GetPosition(0)->GetItemID());
        EXPECT_TRUE(m->IsLoaded());
    }

    // No criterion list: every ruler of the chosen decision makers, without criteria.
    ASSERT_TRUE(
        store.LoadRatings(decisionMakers.get(), &criteria, &ordinary, &ratings, wxS("(2)"), wxString(), wxString()));
    ASSERT_EQ(std::vector<int>{21}, Ids(ratings));
    EXPECT_TRUE(criteria.IsEmpty());
    EXPECT_EQ(nullptr, ratings[0]->GetCriterion());

    // Only id lists reach the statement.
    EXPECT_FALSE(store.LoadRatings(decisionMakers.get(), &criteria, &ordinary, &ratings, wxS("(1) OR 1=1"), wxS("(12)"),
                                   wxString()));
    EXPECT_TRUE(ratings.IsEmpty());
    DeleteMeasurements(&ratings);
    criteria.DeleteContents();
}

// The report streams the values of the rulers that LoadRatings would load:
// whatever the lists, it must see what the loaded ratings hold.
TEST_F(ModelStoreLoad, StreamedRatingValuesMatchTheLoadedRatings) {
    // Eight rulers exist after these inserts (20 to 27). Values are given several times, and some
    // are NULL, text, or out of range as ±9e999. Ruler 99 does not exist.
    Sql(store, {
                   "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) "
                   "VALUES (23, 3, 13, 'Bobs', '', 0)",
                   "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) "
                   "VALUES (24, 2, 13, 'Anns fuel', '', 0)",
                   "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) "
                   "VALUES (25, 2, 12, 'Anns second', '', 0)",
                   "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) "
                   "VALUES (26, 1, 13, 'Mine fuel', '', 0)",
                   "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) "
                   "VALUES (27, 3, 12, 'Bobs comfort', '', 0)",
                   // A later row for the same alternative wins; one without a
                   // usable value (NULL, text, infinite) is no value at all.
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (23, 1, 1.25)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (23, 2, 3.5)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (23, 2, NULL)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (23, 1, 2.5)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (23, 1, 'abc')",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (23, 2, 9e999)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (24, 2, 7)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (24, 2, 'abc')",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (24, 1, -9e999)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (25, 1, 3)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (25, 2, 4)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (25, 2, NULL)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (26, 2, -0.0004)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (26, 1, 8)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (99, 1, 6)",
                   // Ruler 20's values again, out of their ruler's run.
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (20, 2, 21)",
               });
    using Values = std::map<std::pair<int, int>, double>;
    // The map keeps the last value sent for each (ruler, alternative) pair.
    struct Sink : RatingValueSink {
        void TakeValue(int rulerId, int alternativeId, double value) override {
            taken[{rulerId, alternativeId}] = value;
        }
        void TakeProgress(long long, long long) override {}
        Values taken;
    };
    struct Case {
        const wchar_t* decisionMakers;
        const wchar_t* criteria;
        const wchar_t* alternatives;
    };
    // An empty list puts no limit on that field. The (2),(11) case finds no ruler, so an empty id
    // list is streamed.
    const Case cases[] = {
        {L"", L"(11,12,13)", L""},    {L"(1,3)", L"(12,13)", L""},
        {L"(3)", L"(13)", L""},                                 // one ruler of eight: read through the index
        {L"(2)", L"(12,13)", L"(2)"}, {L"", L"(12)", L"(1,3)"}, // 3 is a reference alternative
        {L"(2)", L"(11)", L""},                                 // no ruler
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.decisionMakers) + wxS(" ") + c.criteria + wxS(" ") + c.alternatives);
        OwnedCriteria loadedCriteria, criteria;
        OwnedMeasurements loaded, rulers;
        // LoadRatings loads rulers with their values, and LoadRatingRulers loads the same rulers
        // without values. Both must agree on ids, names, criteria and decision maker objects.
        ASSERT_TRUE(store.LoadRatings(decisionMakers.get(), &loadedCriteria, &ordinary, &loaded, c.decisionMakers,
                                      c.criteria, c.alternatives));
        ASSERT_TRUE(store.LoadRatingRulers(decisionMakers.get(), &criteria, &rulers, c.decisionMakers, c.criteria));
        EXPECT_EQ(Ids(loaded), Ids(rulers));
        EXPECT_EQ(loadedCriteria.GetCount(), criteria.GetCount());
        Values expected;
        std::vector<int> rulerIds;
        // Expected values come from the positions LoadRatings kept, keyed by ruler and
        // alternative. The loop stops at the shorter array if the counts differ.
        for (size_t i = 0; i < loaded.GetCount() && i < rulers.GetCount(); ++i) {
            EXPECT_EQ(loaded[i]->GetName(), rulers[i]->GetName());
            ASSERT_TRUE(rulers[i]->GetCriterion() && rulers[i]->GetDecisionMaker());
            EXPECT_EQ(loaded[i]->GetCriterion()->GetID(), rulers[i]->GetCriterion()->GetID());
            EXPECT_EQ(loaded[i]->GetDecisionMaker(), rulers[i]->GetDecisionMaker());
            // Rulers loaded only for streaming do not observe the items.
            EXPECT_FALSE(rulers[i]->IsObservingItems());
            rulerIds.push_back(rulers[i]->GetID());
            for (size_t p = 0; p < loaded[i]->GetPositionCount(); ++p)
                expected[{loaded[i]->GetID(), loaded[i]->GetPosition(p)->GetItemID()}] =
                    loaded[i]->GetPosition(p)->GetValue();
        }
        Sink sink;
        ASSERT_TRUE(store.ReadRatingValues(rulerIds, sink));
        // The report keeps the alternatives of the model and of the list.
        const wxString list = wxString(wxS(",")) + wxString(c.alternatives).Mid(1).BeforeLast(')') + wxS(",");
        Values streamed;
        // The stream may send values for alternatives that LoadRatings drops, such as 99 or
        // reference 3, so only ordinary, listed alternatives are compared.
        for (const auto& [key, value] : sink.taken)
            if (FindAlternativeByID(&ordinary, key.second) &&
                (list == wxS(",,") || list.Contains(wxString::Format(wxS(",%d,"), key.second))))
                streamed[key] = value;
        EXPECT_EQ(expected, streamed);
        DeleteMeasurements(&loaded);
        DeleteMeasurements(&rulers);
        loadedCriteria.DeleteContents();
        criteria.DeleteContents();
    }

    // Only id lists reach the statement; no ruler, nothing to read.
    OwnedCriteria criteria;
    OwnedMeasurements rulers;
    // Text beyond a bare id list makes LoadRatingRulers fail with no rulers. An empty id list
    // streams nothing and still succeeds.
    EXPECT_FALSE(store.LoadRatingRulers(decisionMakers.get(), &criteria, &rulers, wxS("(1) OR 1=1"), wxS("(12)")));
    EXPECT_TRUE(rulers.IsEmpty());
    Sink sink;
    EXPECT_TRUE(store.ReadRatingValues({}, sink));
    EXPECT_TRUE(sink.taken.empty());
    criteria.DeleteContents();
}

// Once closed, the loaders return null or false, the counts return 0 and the paradigm falls back
// to the default. The sink fails the test if any value arrives.
TEST_F(ModelStoreLoad, ClosedStoreAnswersFailureValues) {
    store.Close();
    EXPECT_FALSE(store.LoadDecisionMakers());
    EXPECT_FALSE(store.LoadChildCriteria(10));
    EXPECT_FALSE(store.LoadRatingValues(20, &ordinary));
    EXPECT_EQ(0u, store.CountRatingsOfCriterion(12));
    EXPECT_EQ(0, store.CountCriteria());
    EXPECT_EQ(WeightingModeDefault, store.GetWeightParadigm());
    double local = 0, global = 0;
    EXPECT_FALSE(store.GetCriterionWeights(11, 1, &local, &global));
    std::vector<CriterionWeightRow> weights;
    EXPECT_FALSE(store.LoadCriterionWeights(weights));
    struct : RatingValueSink {
        void TakeValue(int, int, double) override { ADD_FAILURE(); }
        void TakeProgress(long long, long long) override {}
    } sink;
    EXPECT_FALSE(store.ReadRatingValues({20}, sink));
    EXPECT_FALSE(store.LoadRootCriterion());
}

} // namespace
