// Criteria weights generated through the loaded library.
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "SolverTestSupport.h"
#include "storage/SolutionContainer.h"
#include "storage/WeightingMode.h"

using namespace solvertest;

namespace {

// Each test gets the library with all eight entry points, one generator bound to the fixture's
// model, and a root criterion "Goal" in that model. TearDown releases the generator after every
// test.
class WeightGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vlm.IsComplete());
        generator = vlm.wgCreate();
        ASSERT_NE(nullptr, generator);
        // The generator reads and writes through this DBManager; tests that build their own file
        // rebind it with the same call.
        vlm.setDBManager(nullptr, generator, &model.Db());
        root = model.Criterion(L"Goal");
    }

    void TearDown() override { vlm.wgRelease(generator); }

    // defaultsUsed is reset before each run, so a true value always comes from this run; the
    // container receives the run's solvability report.
    bool Generate(const wxString& decisionMaker) {
        defaultsUsed = false;
        return vlm.wgGenerateWeights(generator, decisionMaker, &defaultsUsed, &container);
    }

    /// The criteria under `parent`, named with the prefix.
    std::vector<int> Children(int parent, int count, const wxString& prefix) {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(model.Criterion(wxString::Format(L"%s%d", prefix, i), parent));
        return ids;
    }

    // Pairs ids and values by position and stops at the shorter list, so extra values are dropped.
    static std::vector<std::pair<int, double>> Placed(const std::vector<int>& ids, const std::vector<double>& values) {
        std::vector<std::pair<int, double>> placed;
        for (size_t i = 0; i < ids.size() && i < values.size(); ++i)
            placed.emplace_back(ids[i], values[i]);
        return placed;
    }

    // The state of each solvability item in report order, for comparison against an expected list
    // of states.
    std::vector<int> States() {
        std::vector<int> states;
        for (const auto& row : container.GetSolvability().items)
            states.push_back(row->state);
        return states;
    }

    VLMModule vlm;
    TestModel model;
    WeightGenerator* generator = nullptr;
    SolutionContainer container;
    bool defaultsUsed = false;
    int root = 0;
};

// One complete weighting gives every child its share of the values.
TEST_F(WeightGeneratorTest, ASingleWeightingGivesTheShareOfEachValue) {
    // Each case builds its own numbered file and rebinds the generator, so weightings from earlier
    // cases cannot mix in. Expected shares put a floor of 1e-6 under each value: for {0, 100} the
    // sum is 100.000001 and the first child expects about 1e-8. Under a root criterion the global
    // weight equals the local one.
    const std::vector<std::vector<double>> cases = {{80, 20}, {50, 50, 50}, {50, 30, 20}, {0, 100}, {100, 1, 40, 7}};
    int run = 0;
    for (const std::vector<double>& values : cases) {
        TestModel fresh(wxString::Format(L"single%d", run++));
        vlm.setDBManager(nullptr, generator, &fresh.Db());
        const int dm = fresh.DecisionMaker(L"Ann");
        const int top = fresh.Criterion(L"Goal");
        std::vector<int> ids;
        for (size_t i = 0; i < values.size(); ++i)
            ids.push_back(fresh.Criterion(wxString::Format(L"C%zu", i), top));
        fresh.Weighting(dm, top, Placed(ids, values));

        ASSERT_TRUE(Generate(L"Ann"));
        EXPECT_FALSE(defaultsUsed);
        double sum = 0.0;
        for (double v : values)
            sum += std::max(v, 1e-6);
        const auto weights = fresh.Weights();
        for (size_t i = 0; i < ids.size(); ++i) {
            const auto& w = weights.at({dm, ids[i]});
            EXPECT_NEAR(std::max(values[i], 1e-6) / sum, w.local, 1e-6) << run << "/" << i;
            EXPECT_NEAR(w.local, w.global, 1e-12);
        }
        // A child placed at 0 weighs next to nothing, but not nothing.
        if (values[0] == 0) {
            EXPECT_GT(weights.at({dm, ids[0]}).local, 0.0);
        }
    }
}

// Expected weights are the cube roots of each child's three values, normalized. Child 0 has
// cbrt(80·20·50) ≈ 43.09, child 1 cbrt(40·60·50) ≈ 49.32 and child 2 cbrt(10·30·90) = 30, for a
// sum of ≈ 122.41, so child 0 expects about 0.352.
TEST_F(WeightGeneratorTest, SeveralCompleteWeightingsGiveTheGeometricMean) {
    const int dm = model.DecisionMaker(L"Ann");
    const std::vector<int> ids = Children(root, 3, L"C");
    const std::vector<std::vector<double>> weightings = {{80, 40, 10}, {20, 60, 30}, {50, 50, 90}};
    for (const auto& values : weightings)
        model.Weighting(dm, root, Placed(ids, values));

    ASSERT_TRUE(Generate(L"Ann"));
    std::vector<double> means;
    double sum = 0.0;
    for (size_t i = 0; i < ids.size(); ++i) {
        means.push_back(std::cbrt(weightings[0][i] * weightings[1][i] * weightings[2][i]));
        sum += means.back();
    }
    const auto weights = model.Weights();
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_NEAR(means[i] / sum, weights.at({dm, ids[i]}).local, 1e-6) << i;
}

// The root's four children have no weighting, so each gets 1/4 and defaultsUsed turns true. "Only"
// gets local 1 and global 0.25 · 1 = 0.25.
TEST_F(WeightGeneratorTest, NodesWithoutWeightingsGetEqualWeights) {
    const int dm = model.DecisionMaker(L"Ann");
    const std::vector<int> top = Children(root, 4, L"C");
    const int only = model.Criterion(L"Only", top[0]);
    // A node with one child weighs it 1, with or without a weighting.
    model.Weighting(dm, top[0], {{only, 30}});

    ASSERT_TRUE(Generate(L"Ann"));
    EXPECT_TRUE(defaultsUsed);
    const auto weights = model.Weights();
    for (int id : top)
        EXPECT_DOUBLE_EQ(0.25, weights.at({dm, id}).local);
    EXPECT_DOUBLE_EQ(1.0, weights.at({dm, only}).local);
    EXPECT_DOUBLE_EQ(0.25, weights.at({dm, only}).global);
    // The program's table object keeps no condition of ours.
    EXPECT_TRUE(model.Tables().criterion->GetWhereClause().empty());
}

// The apostrophes put quote characters into the decision maker and criterion names, and the run
// must still match them. Global weights: Cost 0.5, Rent 0.5 · 0.4 = 0.2, Repairs 0.5 · 0.6 = 0.3.
TEST_F(WeightGeneratorTest, GlobalWeightsMultiplyAlongThePath) {
    const int dm = model.DecisionMaker(L"O'Brien");
    const int cost = model.Criterion(L"Cost's share", root);
    const int comfort = model.Criterion(L"Comfort", root);
    const int rent = model.Criterion(L"Rent", cost);
    const int repairs = model.Criterion(L"Repairs", cost);
    model.Weighting(dm, root, {{cost, 50}, {comfort, 50}});
    model.Weighting(dm, cost, {{rent, 40}, {repairs, 60}});

    ASSERT_TRUE(Generate(L"O'Brien"));
    EXPECT_FALSE(defaultsUsed);
    const auto weights = model.Weights();
    EXPECT_NEAR(0.5, weights.at({dm, cost}).global, 1e-9);
    EXPECT_NEAR(0.4, weights.at({dm, rent}).local, 1e-9);
    EXPECT_NEAR(0.2, weights.at({dm, rent}).global, 1e-9);
    EXPECT_NEAR(0.3, weights.at({dm, repairs}).global, 1e-9);
}

// After Initialize, each run in this mode writes rows for all three decision makers, Cid included
// though it has no weighting, and Bob's later run replaces Ann's. Three decision makers times two
// children makes six rows, so the root itself gets no row and no pair is written twice.
TEST_F(WeightGeneratorTest, DefaultModeLeavesEveryoneWithTheLastWeights) {
    const int ann = model.DecisionMaker(L"Ann");
    const int bob = model.DecisionMaker(L"Bob");
    const int cid = model.DecisionMaker(L"Cid");
    const std::vector<int> ids = Children(root, 2, L"C");
    model.Weighting(ann, root, Placed(ids, {80, 20}));
    model.Weighting(bob, root, Placed(ids, {30, 70}));

    ASSERT_TRUE(vlm.wgInitialize(generator));
    ASSERT_TRUE(Generate(L"Ann"));
    ASSERT_TRUE(Generate(L"Bob"));
    int duplicates = 0;
    const auto weights = model.Weights(&duplicates);
    EXPECT_EQ(0, duplicates);
    EXPECT_EQ(6u, weights.size());
    for (int dm : {ann, bob, cid}) {
        EXPECT_NEAR(0.3, weights.at({dm, ids[0]}).local, 1e-6) << dm;
        EXPECT_NEAR(0.7, weights.at({dm, ids[1]}).global, 1e-6) << dm;
    }
}

TEST_F(WeightGeneratorTest, OtherModesKeepEachDecisionMakersOwnWeights) {
    // Set before any weighting or run, so every Generate call below sees this mode.
    model.Tables().properties->SetWeightingMode(WeightingModeEditWeightings);
    const int ann = model.DecisionMaker(L"Ann");
    const int bob = model.DecisionMaker(L"Bob");
    const std::vector<int> ids = Children(root, 2, L"C");
    model.Weighting(ann, root, Placed(ids, {80, 20}));
    model.Weighting(bob, root, Placed(ids, {30, 70}));

    ASSERT_TRUE(vlm.wgInitialize(generator));
    ASSERT_TRUE(Generate(L"Ann"));
    const auto afterAnn = model.Weights();
    ASSERT_TRUE(Generate(L"Bob"));
    ASSERT_TRUE(Generate(L"Bob")); // a rerun replaces only Bob's rows
    const auto weights = model.Weights();
    // Four distinct pairs, two decision makers times two children. Ann's row must compare exactly
    // equal to the one read after her own run.
    EXPECT_EQ(4u, weights.size());
    EXPECT_TRUE(afterAnn.at({ann, ids[0]}) == weights.at({ann, ids[0]}));
    EXPECT_NEAR(0.8, weights.at({ann, ids[0]}).local, 1e-6);
    EXPECT_NEAR(0.3, weights.at({bob, ids[0]}).local, 1e-6);

    // Initialize clears every row whatever the mode.
    ASSERT_TRUE(vlm.wgInitialize(generator));
    EXPECT_TRUE(model.Weights().empty());
}

// Weightings that cannot be compared are refused with one row per weighting
// saying why; the run leaves the table exactly as it found it.
TEST_F(WeightGeneratorTest, IncomparableWeightingsAreRefused) {
    // Each case lists, for each weighting, which of the four children under Second it places, and
    // the item states the report must hold. Values are 10 plus the child index, so index 2 is
    // placed at 12.
    struct RefusalCase {
        const char* what;
        std::vector<std::vector<int>> placed; // child indexes per weighting
        std::vector<int> states;
    };
    const RefusalCase cases[] = {
        {"a child on no weighting", {{0, 1, 2}}, {2}},
        {"two weightings sharing no child", {{0, 1}, {2, 3}}, {0, 0}},
        // Each weighting shares a child with another, yet the two pairs share
        // none with each other: nothing relates A and B to C and D.
        {"two separate groups", {{0, 1}, {0, 1}, {2, 3}, {2, 3}}, {1, 1, 0, 0}},
    };
    int run = 0;
    for (const RefusalCase& c : cases) {
        TestModel fresh(wxString::Format(L"refused%d", run++));
        vlm.setDBManager(nullptr, generator, &fresh.Db());
        const int dm = fresh.DecisionMaker(L"Ann");
        const int top = fresh.Criterion(L"Goal");
        const int first = fresh.Criterion(L"First", top);
        const int second = fresh.Criterion(L"Second", top);
        // Second's four children are added after this weighting, so the first run sees them with
        // no weighting of their own.
        fresh.Weighting(dm, top, {{first, 60}, {second, 40}});
        std::vector<int> children;
        for (int i = 0; i < 4; ++i)
            children.push_back(fresh.Criterion(wxString::Format(L"C%d", i), second));
        // A run that succeeds first: its rows must survive the refused one.
        ASSERT_TRUE(Generate(L"Ann")) << c.what;
        const auto before = fresh.Weights();

        for (const auto& indexes : c.placed) {
            std::vector<std::pair<int, double>> values;
            for (int index : indexes)
                values.emplace_back(children[static_cast<size_t>(index)], 10.0 + index);
            fresh.Weighting(dm, second, values);
        }
        // Besides the states, the report must point at Second, and the container must hold no
        // values.
        EXPECT_FALSE(Generate(L"Ann")) << c.what;
        EXPECT_EQ(c.states, States()) << c.what;
        const SolvabilityRecord& record = container.GetSolvability();
        EXPECT_EQ(2, record.kind) << c.what;
        EXPECT_EQ(1, record.criterionNamed) << c.what;
        EXPECT_EQ(second, record.criterionId) << c.what;
        EXPECT_EQ(0, record.solvable) << c.what;
        EXPECT_FALSE(container.HasValues()) << c.what;
        EXPECT_TRUE(before == fresh.Weights()) << c.what;
    }
}

// Ann's successful run gives the two rows that every later failing call is compared with.
TEST_F(WeightGeneratorTest, UnknownDecisionMakerTouchesNoWeights) {
    const int ann = model.DecisionMaker(L"Ann");
    const std::vector<int> ids = Children(root, 2, L"C");
    model.Weighting(ann, root, Placed(ids, {80, 20}));
    ASSERT_TRUE(Generate(L"Ann"));
    const auto before = model.Weights();
    ASSERT_EQ(2u, before.size());

    // An unknown name, an empty name and a name carrying a quote and an SQL condition must each
    // match no one, fail, and leave the rows alone.
    for (const wchar_t* name : {L"Nobody", L"", L"Ann' OR '1'='1"}) {
        EXPECT_FALSE(Generate(name)) << name;
        EXPECT_TRUE(before == model.Weights()) << name;
    }
    // A null defaultsUsed pointer fails the run even for a known decision maker.
    EXPECT_FALSE(vlm.wgGenerateWeights(generator, L"Ann", nullptr, &container));
    EXPECT_TRUE(before == model.Weights());
}

// Weights that are not numbers are a failure, and values far apart must not
// overflow on the way to weights that sum to 1.
TEST_F(WeightGeneratorTest, ExtremeValuesGiveFiniteWeightsOrAFailure) {
    // Wide gets 40 children, one placed at 1e308 and the rest at 0. 1e308 is over half the largest
    // double, so doubling it would overflow. The expected result is about 1 for the first child
    // and next to nothing for the other 39, summing to 1 within 1e-12.
    const int dm = model.DecisionMaker(L"Ann");
    const int wide = model.Criterion(L"Wide", root);
    const int odd = model.Criterion(L"Odd", root);
    model.Weighting(dm, root, {{wide, 50}, {odd, 50}});
    const std::vector<int> many = Children(wide, 40, L"W");
    std::vector<double> values(many.size(), 0.0);
    values[0] = 1e308;
    model.Weighting(dm, wide, Placed(many, values));

    ASSERT_TRUE(Generate(L"Ann"));
    const auto weights = model.Weights();
    double sum = 0.0;
    for (int id : many) {
        ASSERT_TRUE(std::isfinite(weights.at({dm, id}).local)) << id;
        sum += weights.at({dm, id}).local;
    }
    EXPECT_NEAR(1.0, sum, 1e-12);
    EXPECT_NEAR(1.0, weights.at({dm, many[0]}).local, 1e-12);

    const std::vector<int> two = Children(odd, 2, L"D");
    // The returned ruler ID selects the row to overwrite below and must later match the report's
    // only item.
    const int infinite = model.Weighting(dm, odd, Placed(two, {50, 1}));
    // The literal 9e999 lies beyond the range of a double.
    model.Exec(wxString::Format(
        L"UPDATE WeightRulerValues SET Val = 9e999 WHERE WeightRulerID = %d AND CriterionID = %d", infinite, two[1]));
    // Rows from the first successful run; the failed run must leave them exactly as they were.
    const auto before = model.Weights();
    EXPECT_FALSE(Generate(L"Ann"));
    EXPECT_TRUE(before == model.Weights());
    // The failure says where and why: the node, and its weighting as
    // incomplete.
    const SolvabilityRecord& record = container.GetSolvability();
    EXPECT_EQ(0, record.solvable);
    EXPECT_EQ(1, record.criterionNamed);
    EXPECT_EQ(odd, record.criterionId);
    ASSERT_EQ(1u, record.items.size());
    EXPECT_EQ(infinite, record.items[0]->id);
    EXPECT_EQ(ItemSolvability::Incomplete, record.items[0]->state);
}

// A parent chain that runs in a circle (a damaged file) ends the run instead
// of hanging it.
TEST_F(WeightGeneratorTest, ACircularParentChainFailsTheRun) {
    // Only one decision maker exists, so its name is the one used below.
    model.DecisionMaker(L"Ann");
    const int a = model.Criterion(L"A", root);
    const int b = model.Criterion(L"B", a);
    // A's parent becomes B while B's parent is still A, so neither reaches Goal; the run must fail
    // and write no weights at all.
    model.Exec(wxString::Format(L"UPDATE Criterion SET ParentID = %d WHERE ID = %d", b, a));

    EXPECT_FALSE(Generate(L"Ann"));
    EXPECT_TRUE(model.Weights().empty());
}

} // namespace
