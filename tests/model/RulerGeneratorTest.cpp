/*
 * Tests RulerGenerator through ModelStore against a small model file. GenerateRatings adds a
 * zero-valued ratings ruler for each leaf criterion the current user has no ruler on yet, and
 * GenerateWeightings adds a unit-valued weights ruler for each parent criterion. The fixture opens
 * a fresh store and inserts the criteria tree, alternatives and two existing rulers with plain
 * SQL. The tests read the file back by SQL to check the rows, that a second run changes nothing,
 * that a failure undoes everything, and that a generator without a database refuses.
 */
#include "model/ModelStore.h"
#include "model/RulerGenerator.h"

#include "ModelStoreTestSupport.h"

#include <gtest/gtest.h>

using storetest::Count;
using storetest::Dump;
using storetest::NewPath;
using storetest::Rows;
using storetest::Sql;

namespace {

// Root 10 > 11 Cost > 13 Fuel, 14 Tax; 10 > 12 Comfort. Leaves 12, 13, 14;
// parents 10, 11. Alternatives 1 Car, 2 Bike and reference 3.
class RulerGeneration : public ::testing::Test {
protected:
    // NewPath gives each test its own file, so rows written by one test never reach another.
    void SetUp() override {
        path = NewPath();
        ASSERT_EQ(0, store.Open(path));
        user = store.GetCurrentUser().GetID();
        // Decision maker 2 is inserted beside the current user so that a ruler belonging to
        // someone else exists. Alternative 3 has Type 1 and is still expected to receive rating
        // values.
        Sql(store, {
                       "INSERT INTO DecisionMaker(ID, Name, Password, Type, Comments) VALUES (2, 'Ann', '', 1, '')",
                       "INSERT INTO Alternative(ID, Name, Comments, Type) VALUES (1, 'Car', '', 0)",
                       "INSERT INTO Alternative(ID, Name, Comments, Type) VALUES (2, 'Bike', '', 0)",
                       "INSERT INTO Alternative(ID, Name, Comments, Type) VALUES (3, 'Ref', '', 1)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) "
                       "VALUES (10, 2147483647, 'Goal', '', 1, 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) VALUES (11, 10, "
                       "'Cost', '', 1, 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) VALUES (12, 10, "
                       "'Comfort', '', 1, 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) VALUES (13, 11, "
                       "'Fuel', '', 1, 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) VALUES (14, 11, "
                       "'Tax', '', 1, 0)",
                       // The user already rates Fuel; Ann's ruler on Tax does not count for the user.
                       "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (50, 1, 13, "
                       "'Own', '', 0)",
                       "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (51, 2, 14, "
                       "'Anns', '', 0)",
                   });
    }

    wxString path;
    ModelStore store;
    int user = 0;
};

// Leaves 12, 13 and 14, minus 13, which already has the user's ruler 50, leave 12 and 14; ruler 51
// on 14 belongs to decision maker 2 and does not count. Two new rulers × three alternatives give
// six 0.0 values, ordered by ruler, hence 1, 2, 3 twice.
TEST_F(RulerGeneration, RatingsForEveryLeafWithoutAUserRulerWithZeroValues) {
    ASSERT_TRUE(store.GenerateRatings(true));
    EXPECT_EQ("12|1|Ratings|0\n14|1|Ratings|0",
              Rows(path, "SELECT CriterionID || '|' || DecisionMakerID || '|' || Name || '|' || Type FROM Ruler "
                         "WHERE ID > 51 ORDER BY CriterionID"));
    EXPECT_EQ("1|0.0\n2|0.0\n3|0.0\n1|0.0\n2|0.0\n3|0.0",
              Rows(path, "SELECT AlternativeID || '|' || Val FROM RulerValues ORDER BY RulerID, AlternativeID"))
        << "every alternative, reference alternatives included";

    // Dump captures the whole file, so the comparison after the second run catches any extra or
    // changed row, not just extra rulers.
    const std::string once = Dump(path);
    ASSERT_TRUE(store.GenerateRatings(true));
    EXPECT_EQ(once, Dump(path)) << "the second run adds nothing";
}

// Parents 10 and 11 get one ruler each, owned and evaluated by decision maker 1. Values go only to
// direct children, so 10 weighs 11 and 12 but not 13 or 14.
TEST_F(RulerGeneration, WeightingsForEveryParentWithUnitValuesOnDirectChildren) {
    ASSERT_TRUE(store.GenerateWeightings(true));
    EXPECT_EQ("10|1|1|Criteria Weights|0\n11|1|1|Criteria Weights|0",
              Rows(path, "SELECT CriterionID || '|' || DMOwnerID || '|' || DMEvaluatorID || '|' || Name || '|' || Type "
                         "FROM WeightRuler ORDER BY CriterionID"));
    EXPECT_EQ("10|11|1.0\n10|12|1.0\n11|13|1.0\n11|14|1.0",
              Rows(path, "SELECT WeightRuler.CriterionID || '|' || WeightRulerValues.CriterionID || '|' || Val "
                         "FROM WeightRulerValues, WeightRuler WHERE WeightRuler.ID = WeightRulerID "
                         "ORDER BY 1"));
    const std::string once = Dump(path);
    ASSERT_TRUE(store.GenerateWeightings(true));
    EXPECT_EQ(once, Dump(path));
}

// With false only the rulers are written: 2 existing plus 2 new Ruler rows, 2 WeightRuler rows and
// no values. Any row still of Type 8, the tag the test name refers to, would fail the last two
// checks.
TEST_F(RulerGeneration, WithoutValuesOnlyRulersAndNeverATagLeft) {
    ASSERT_TRUE(store.GenerateRatings(false));
    ASSERT_TRUE(store.GenerateWeightings(false));
    EXPECT_EQ(4, Count(path, "Ruler"));
    EXPECT_EQ(2, Count(path, "WeightRuler"));
    EXPECT_EQ(0, Count(path, "RulerValues"));
    EXPECT_EQ(0, Count(path, "WeightRulerValues"));
    EXPECT_EQ(0, Count(path, "Ruler", "Type = 8"));
    EXPECT_EQ(0, Count(path, "WeightRuler", "Type = 8"));
}

TEST_F(RulerGeneration, ModelWithoutCriteriaGetsNothing) {
    // With no criteria there are no leaves or parents, so both calls still succeed and add no
    // rows.
    Sql(store, {"DELETE FROM Ruler", "DELETE FROM Criterion"});
    ASSERT_TRUE(store.GenerateRatings(true));
    ASSERT_TRUE(store.GenerateWeightings(true));
    EXPECT_EQ(0, Count(path, "Ruler"));
    EXPECT_EQ(0, Count(path, "WeightRuler"));
}

TEST_F(RulerGeneration, AFailingValuesStatementLeavesNoRulerAndNoTag) {
    // The trigger aborts only the value for alternative 3, which may come after values for 1 and 2
    // are written. An unchanged dump afterwards shows the new rulers, their values and any tag are
    // all undone together.
    Sql(store, {"CREATE TRIGGER refuse BEFORE INSERT ON RulerValues WHEN NEW.AlternativeID = 3 BEGIN "
                "SELECT RAISE(ABORT, 'no'); END"});
    // The dump is taken after the trigger is created, so the trigger itself is not counted as a
    // change.
    const std::string before = Dump(path);
    EXPECT_FALSE(store.GenerateRatings(true));
    EXPECT_EQ(before, Dump(path));
}

TEST_F(RulerGeneration, NoDatabaseNoGeneration) {
    // Each call on a generator without a database either fails or returns an empty prefix, without
    // touching any file.
    RulerGenerator nothing(nullptr);
    EXPECT_FALSE(nothing.GenerateRatings(1, true));
    EXPECT_FALSE(nothing.GenerateWeightings(1, true));
    EXPECT_FALSE(nothing.ClearGeneratedTag(wxS("Ruler")));
    EXPECT_EQ(wxString(), nothing.KeyColumnPrefix());
    EXPECT_EQ(wxString(), nothing.KeyValuePrefix(0));

    RulerGenerator generator(&store.GetDatabase());
    EXPECT_EQ(wxString(), generator.KeyColumnPrefix()) << "no sequences on the file store";
    EXPECT_EQ(wxString(), generator.KeyValuePrefix(1));
}

} // namespace
