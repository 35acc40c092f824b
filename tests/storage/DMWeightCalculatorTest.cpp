/*
 * Tests DMWeightCalculator, which turns decision makers' stored weightings into one share per
 * criterion and decision maker, and DMInfoQuery's count. Each case builds a model file from a
 * fixed base of three decision makers and three criteria, adds its own weighting rows, sets the id
 * lists and weighting mode, calls Load and reads GetWeight. The cases check normalization to a sum
 * of one, equal shares when no weighting is usable, per-criterion weightings, which duplicate
 * wins, the name lists, and that a bad id list or connection fails and clears the results.
 */
#include <vector>

#include <gtest/gtest.h>

#include "SqlFixture.h"
#include "storage/DMWeightCalculator.h"
#include "storage/WeightingMode.h"

namespace {

// Type is what decides between two owners' weightings for the same criterion in the per-criterion
// duplicate case.
wxString DecisionMaker(int id, const wxString& name, int type) {
    return wxString::Format(
        L"INSERT INTO DecisionMaker(ID, Name, Password, Type, Comments) VALUES (%d, '%s', '', %d, '')", id, name, type);
}

// One weighting, owned by decision maker owner, for one criterion; its name is W followed by its
// id.
wxString Ruler(int id, int owner, int criterion) {
    return wxString::Format(L"INSERT INTO DMRuler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) "
                            L"VALUES (%d, %d, %d, 'W%d', '', 0)",
                            id, owner, criterion, id);
}

// FromCDouble writes the value with a dot, whatever the locale.
wxString Value(int ruler, int decisionMaker, double value) {
    return L"INSERT INTO DMRulerValues(DMRulerID, DecisionMakerID, Val) VALUES (" +
           wxString::Format(L"%d, %d, ", ruler, decisionMaker) + wxString::FromCDouble(value) + L")";
}

// Three decision makers (owner types 2, 1, 1) and criteria 4, 5 and 9.
std::vector<wxString> Base() {
    return {
        sqlfixture::kCriterionTable,
        sqlfixture::kDecisionMakerTable,
        sqlfixture::kDMRulerTable,
        sqlfixture::kDMRulerValuesTable,
        DecisionMaker(1, L"Ann", 2),
        DecisionMaker(2, L"Bob", 1),
        DecisionMaker(3, L"Cy", 1),
        sqlfixture::Criterion(4, 2147483647, L"Cost"),
        sqlfixture::Criterion(5, 4, L"Price"),
        sqlfixture::Criterion(9, 4, L"Upkeep"),
    };
}

// Each model gets its own file holding the base rows and the case's rows, committed before the
// calculator reads them.
std::unique_ptr<DBConnection> OpenModel(const wxString& name, std::vector<wxString> extra) {
    auto db = sqlfixture::Open(name, {});
    std::vector<wxString> all = Base();
    all.insert(all.end(), extra.begin(), extra.end());
    for (const wxString& sql : all)
        EXPECT_TRUE(db->ExecSql(sql)) << sql;
    db->CommitTrans();
    return db;
}

struct Weight {
    int criterion;
    int decisionMaker;
    double weight;
};

struct WeightCase {
    const char* label;
    std::vector<wxString> rows;
    WeightingMode mode;
    const wchar_t* decisionMakers;
    const wchar_t* criteria;
    std::vector<Weight> expected;
};

} // namespace

TEST(DMWeightCalculator, WeightsByMode) {
    const double third = 1.0 / 3.0;
    // Values 30 and 10 give 30/40 = 0.75 and 10/40 = 0.25, and a decision maker with no value gets
    // 0. In the shared modes one weighting serves any criterion id, even 123, which is not in the
    // model. Without a weighting, or with all values 0, each of n decision makers gets 1/n.
    const WeightCase cases[] = {
        {"one weighting serves every criterion",
         {Ruler(1, 1, 4), Value(1, 1, 30), Value(1, 2, 10)},
         WeightingModeDefault,
         L"",
         L"",
         {{4, 1, 0.75}, {4, 2, 0.25}, {9, 1, 0.75}, {123, 2, 0.25}, {5, 3, 0.0}}},
        {"the other shared mode behaves alike",
         {Ruler(1, 1, 9), Value(1, 1, 30), Value(1, 2, 10)},
         WeightingModeEditWeightings,
         L"",
         L"",
         {{4, 1, 0.75}, {4, 2, 0.25}}},
        {"no weighting: equal shares over every decision maker",
         {},
         WeightingModeDefault,
         L"",
         L"",
         {{4, 1, third}, {4, 2, third}, {4, 3, third}}},
        {"no weighting: equal shares over the listed decision makers",
         {},
         WeightingModeDefault,
         L"(1,2)",
         L"",
         {{4, 1, 0.5}, {4, 2, 0.5}}},
        {"all-zero weighting: equal shares",
         {Ruler(1, 1, 4), Value(1, 1, 0), Value(1, 2, 0)},
         WeightingModeDefault,
         L"",
         L"",
         {{4, 1, third}, {4, 3, third}}},
        {"per criterion: each criterion its own weighting, equal shares without one",
         {Ruler(1, 1, 4), Value(1, 1, 30), Value(1, 2, 10), Ruler(2, 1, 9), Value(2, 1, 10), Value(2, 3, 30)},
         WeightingModePerCriterion,
         L"",
         L"",
         {{4, 1, 0.75}, {4, 2, 0.25}, {9, 1, 0.25}, {9, 3, 0.75}, {9, 2, 0.0}, {5, 1, third}, {5, 2, third}}},
        {"per criterion: the criterion list restricts the weightings",
         {Ruler(1, 1, 4), Value(1, 1, 30), Value(1, 2, 10), Ruler(2, 1, 9), Value(2, 1, 10), Value(2, 3, 30)},
         WeightingModePerCriterion,
         L"",
         L"(9)",
         {{4, 1, third}, {9, 1, 0.25}}},
        {"per criterion: the owner of the higher type wins a duplicate",
         {Ruler(1, 2, 4), Value(1, 1, 10), Value(1, 2, 30), Ruler(2, 1, 4), Value(2, 1, 30), Value(2, 2, 10)},
         WeightingModePerCriterion,
         L"",
         L"",
         {{4, 1, 0.75}, {4, 2, 0.25}}},
        {"a duplicate pair that does not follow its first row still sums to one",
         {Ruler(1, 1, 4), Value(1, 1, 30), Value(1, 2, 10), Ruler(2, 1, 4), Value(2, 3, 50), Value(2, 1, 90)},
         WeightingModeDefault,
         L"",
         L"",
         {{4, 1, 30.0 / 90.0}, {4, 2, 10.0 / 90.0}, {4, 3, 50.0 / 90.0}}},
    };

    // Per criterion, criterion 9's own values 10 and 30 give 0.25 and 0.75, and criterion 5, which
    // has none, gets thirds. With the list (9) only that weighting is read, so criterion 4 falls
    // back to thirds. In the duplicate case decision maker 1, of type 2, wins over decision maker
    // 2, of type 1. In the last case decision maker 1's second value, 90, is dropped, so the
    // shares are 30, 10 and 50 over 90.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto db = OpenModel(L"weights", c.rows);
        DMWeightCalculator calculator;
        calculator.SetIDLists(c.decisionMakers, c.criteria);
        calculator.SetWeightingMode(c.mode);
        EXPECT_TRUE(calculator.Load(db.get(), false));
        for (const auto& w : c.expected)
            EXPECT_NEAR(w.weight, calculator.GetWeight(w.criterion, w.decisionMaker), 1e-12)
                << "criterion " << w.criterion << ", decision maker " << w.decisionMaker;
    }
}

TEST(DMWeightCalculator, ListsNamesAndReload) {
    auto db = OpenModel(L"names", {Ruler(1, 1, 9), Value(1, 3, 20), Value(1, 1, 60), Ruler(2, 1, 4), Value(2, 2, 5)});
    DMWeightCalculator calculator;
    EXPECT_EQ(0.0, calculator.GetWeight(4, 1)); // nothing loaded yet
    calculator.SetWeightingMode(WeightingModePerCriterion);
    // With names requested, the criteria list holds 4 and 9, the two criteria that have a
    // weighting in this model, in id order.
    ASSERT_TRUE(calculator.Load(db.get(), true));

    const ModelItemIDList& criteria = calculator.GetCriteria();
    ASSERT_EQ(2u, criteria.size());
    EXPECT_EQ(4, criteria[0]->id);
    EXPECT_EQ(L"Cost", criteria[0]->name);
    EXPECT_EQ(L"Upkeep", criteria[1]->name);
    const ModelItemIDList& decisionMakers = calculator.GetDecisionMakers();
    ASSERT_EQ(3u, decisionMakers.size());
    EXPECT_EQ(1, decisionMakers[0]->id);
    EXPECT_EQ(L"Ann", decisionMakers[0]->name);
    EXPECT_EQ(L"Cy", decisionMakers[2]->name);

    // Without names the lists hold ids only; loading again starts afresh.
    ASSERT_TRUE(calculator.Load(db.get(), false));
    EXPECT_EQ(2u, calculator.GetCriteria().size());
    EXPECT_EQ(wxString(), calculator.GetCriteria()[0]->name);
    // Criterion 9's values 60 and 20 give decision maker 1 60/80 = 0.75.
    EXPECT_DOUBLE_EQ(0.75, calculator.GetWeight(9, 1));
}

TEST(DMWeightCalculator, Failures) {
    auto db = OpenModel(L"failures", {Ruler(1, 1, 4), Value(1, 1, 30), Value(1, 2, 10)});
    DMWeightCalculator calculator;
    ASSERT_TRUE(calculator.Load(db.get(), false));
    EXPECT_DOUBLE_EQ(0.75, calculator.GetWeight(4, 1));

    // A null connection is the caller's bug: asserted, and still resets everything.
    EXPECT_EQ(1, testenv::CountAsserts([&] { EXPECT_FALSE(calculator.Load(nullptr, true)); }));
    EXPECT_TRUE(calculator.GetCriteria().empty());
    EXPECT_TRUE(calculator.GetDecisionMakers().empty());
    EXPECT_EQ(0.0, calculator.GetWeight(4, 1));

    // An id list that is not a list of integers never reaches the SQL.
    calculator.SetIDLists(L"(1) OR 1=1", L"");
    // The rejected list also clears the results of the previous successful load.
    EXPECT_FALSE(calculator.Load(db.get(), false));
    EXPECT_TRUE(calculator.GetCriteria().empty());
    EXPECT_EQ(0.0, calculator.GetWeight(4, 1));
    calculator.SetIDLists(L"", L"(4);DELETE FROM DMRuler");
    calculator.SetWeightingMode(WeightingModePerCriterion);
    EXPECT_FALSE(calculator.Load(db.get(), false));

    // Without the weighting tables the query fails and every decision maker
    // gets the equal share.
    auto bare = sqlfixture::Open(
        L"bare", {sqlfixture::kDecisionMakerTable, DecisionMaker(1, L"Ann", 2), DecisionMaker(2, L"Bob", 1)});
    calculator.SetIDLists(L"", L"");
    calculator.SetWeightingMode(WeightingModeDefault);
    // Two decision makers, so the equal share is 0.5 even though the load answers false.
    EXPECT_FALSE(calculator.Load(bare.get(), false));
    EXPECT_DOUBLE_EQ(0.5, calculator.GetWeight(4, 2));

    // Names that cannot be loaded make the load answer false.
    auto noCriteria = sqlfixture::Open(L"nocriteria", {sqlfixture::kDecisionMakerTable, sqlfixture::kDMRulerTable,
                                                       sqlfixture::kDMRulerValuesTable, DecisionMaker(1, L"Ann", 2),
                                                       Ruler(1, 1, 4), Value(1, 1, 5)});
    // The weights load without the Criterion table; only the name lookup needs it. The single
    // value 5 gives decision maker 1 the whole weight, 5/5 = 1.
    EXPECT_TRUE(calculator.Load(noCriteria.get(), false));
    EXPECT_FALSE(calculator.Load(noCriteria.get(), true));
    EXPECT_DOUBLE_EQ(1.0, calculator.GetWeight(4, 1));
}

TEST(DMWeightCalculator, InfoQueryCount) {
    auto db = OpenModel(L"count", {});
    DMInfoQuery query(db.get());
    // Three in the base, (1,3) counts two, (-1) matches none, and a text that is not a
    // parenthesized list counts 0 instead of reaching the SQL.
    EXPECT_EQ(3, query.CountDecisionMakers(L""));
    EXPECT_EQ(2, query.CountDecisionMakers(L"(1,3)"));
    EXPECT_EQ(0, query.CountDecisionMakers(L"(-1)"));
    EXPECT_EQ(0, query.CountDecisionMakers(L"1 OR 1=1"));
}
