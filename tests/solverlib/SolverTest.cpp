// Overall ratings through the loaded library, on small hand-built models.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/wxsqlite3.h>

#include "SolverTestSupport.h"
#include "storage/DBConnection.h"
#include "storage/SolutionContainer.h"

using namespace solvertest;

namespace {

// Fixture for the solver tests: each test gets its own module, model, solver, listener and
// container, and every solve is loaded against the criterion root, which is created with no
// parent.
class SolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the module lacks an entry point, the ASSERT ends SetUp before any handle exists, so
        // TearDown then hands releaseSolver a null pointer, the case NullHandlesAreHarmless
        // covers.
        ASSERT_TRUE(vlm.IsComplete());
        solver = vlm.createSolver();
        ASSERT_NE(nullptr, solver);
        // The database manager must be set before Load or Solve: without one both return false.
        // Only the solver slot is filled here; the generator slot stays null.
        vlm.setDBManager(solver, nullptr, &model.Db());
        // The listener is needed as well as the database: WithoutListenerNothingIsStored shows
        // that Solve returns false without it. It also records every progress report, which the
        // ProgressTest cases compare.
        solver->SetListener(&listener);
        root = model.Criterion(L"Goal");
    }

    void TearDown() override { vlm.releaseSolver(solver); }

    // An empty list means no filter on that kind of item. A list that is not empty has the form
    // "(id,id,...)", as IdListsAreCheckedBeforeTheyReachSql shows. Because of the &&, Solve runs
    // only after Load succeeds, so a refused Load leaves the container untouched.
    bool LoadAndSolve(const wxString& decisionMakers = wxString(), const wxString& criteria = wxString(),
                      const wxString& alternatives = wxString()) {
        return solver->Load(decisionMakers, criteria, alternatives, root) && solver->Solve(&container);
    }

    /// Values of the container by item id.
    std::map<int, double> Values() {
        // Keyed by id, so a duplicate id keeps only its last value.
        std::map<int, double> values;
        for (const auto& value : container.GetValues())
            values[value->id] = value->value;
        return values;
    }

    VLMModule vlm;
    TestModel model;
    SolverInterface* solver = nullptr;
    RecordingListener listener;
    SolutionContainer container;
    int root = 0;
};

// With one ruler, the lowest value (House, 30) maps to 0 and the highest (Flat, 70) maps to 100.
// The container lists House's value first.
TEST_F(SolverTest, TwoAlternativesSpanTheScale) {
    const int dm = model.DecisionMaker(L"Ann");
    const int price = model.Criterion(L"Price", root);
    const int house = model.Alternative(L"House");
    const int flat = model.Alternative(L"Flat");
    model.Rating(dm, price, {{house, 30}, {flat, 70}});

    ASSERT_TRUE(LoadAndSolve());
    ASSERT_EQ(2u, container.GetValues().size());
    EXPECT_EQ(L"House", container.GetValues()[0]->name);
    EXPECT_DOUBLE_EQ(0.0, Values()[house]);
    EXPECT_DOUBLE_EQ(100.0, Values()[flat]);
    EXPECT_EQ(1, container.GetSolvability().kind);
    EXPECT_EQ(1, container.GetSolvability().solvable);
    EXPECT_FALSE(container.HasUnmeasuredNodes());
}

// Each ruler counts as its values divided by their standard deviation, times
// its criterion weight; lower counts as better where higher is not preferred;
// reference alternatives and reference ratings take no part.
TEST_F(SolverTest, RatingsAreTheWeightedStandardisedSum) {
    const int dm = model.DecisionMaker(L"Ann");
    const int size = model.Criterion(L"Size", root);
    // The third argument false marks Price as a criterion where higher is not preferred. That is
    // why its expected values below carry a minus sign.
    const int price = model.Criterion(L"Price", root, false);
    const int light = model.Criterion(L"Light", root);
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    const int c = model.Alternative(L"C");
    const int d = model.Alternative(L"D");
    // The second argument marks Anchor as a reference alternative. The expected rulers below hold
    // four values each, with none for Anchor.
    const int anchor = model.Alternative(L"Anchor", true);
    model.CriterionWeight(dm, size, 0.5, 0.5);
    model.CriterionWeight(dm, price, 0.3, 0.3);
    model.CriterionWeight(dm, light, 0.2, 0.2);
    model.Rating(dm, size, {{a, 10}, {b, 40}, {c, 80}, {d, 100}, {anchor, 0}});
    model.Rating(dm, price, {{a, 20}, {b, 90}, {c, 50}, {d, 60}, {anchor, 100}});
    model.Rating(dm, light, {{a, 70}, {b, 70}, {c, 70}, {d, 70}, {anchor, 5}});
    // A second Size ruler that strongly favours A. Setting its Type to 1 makes it a reference
    // rating; if it counted, A's result would move.
    const int reference = model.Rating(dm, size, {{a, 100}, {b, 0}, {c, 0}, {d, 0}});
    model.Exec(wxString::Format(L"UPDATE Ruler SET Type = 1 WHERE ID = %d", reference));

    // Signed by preference; a row of equal values is left as it is.
    const std::vector<std::pair<double, std::vector<double>>> rulers = {
        {0.5, {10, 40, 80, 100}}, {0.3, {-20, -90, -50, -60}}, {0.2, {70, 70, 70, 70}}};
    // Population standard deviation, dividing by n. Size: mean 57.5, variance 4875/4 = 1218.75, sd
    // ≈ 34.91, so A adds 0.5·10/34.91 ≈ 0.143. Price: mean −55, variance 2500/4 = 625, sd 25, so A
    // adds 0.3·(−20)/25 = −0.24.
    std::vector<double> sums(4, 0.0);
    for (const auto& [weight, values] : rulers) {
        double mean = 0.0;
        for (double v : values)
            mean += v / values.size();
        double variance = 0.0;
        for (double v : values)
            variance += (v - mean) * (v - mean) / values.size();
        for (size_t j = 0; j < values.size(); ++j)
            sums[j] += variance > 0 ? weight * values[j] / std::sqrt(variance) : values[j];
    }
    // The sums run from B (lowest) to D (highest), so B expects 0 and D 100. A's share is
    // (−0.097+0.507)/(0.712+0.507) ≈ 33.6, and C's is ≈ 86.4, ignoring the shared +70.
    const double low = *std::min_element(sums.begin(), sums.end());
    const double high = *std::max_element(sums.begin(), sums.end());

    ASSERT_TRUE(LoadAndSolve());
    const std::map<int, double> values = Values();
    ASSERT_EQ(4u, values.size());
    const int ids[] = {a, b, c, d};
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(100.0 * (sums[j] - low) / (high - low), values.at(ids[j]), 1e-9) << j;
}

// Every ruler has zero spread, so there is no low and high to scale between. The exact EXPECT_EQ
// requires every alternative to land on 50 itself.
TEST_F(SolverTest, AlternativesRatedAlikeAllGetFifty) {
    const int ann = model.DecisionMaker(L"Ann");
    const int bob = model.DecisionMaker(L"Bob");
    const int price = model.Criterion(L"Price", root);
    const int size = model.Criterion(L"Size", root);
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    const int c = model.Alternative(L"C");
    for (int dm : {ann, bob})
        for (int criterion : {price, size})
            model.Rating(dm, criterion, {{a, 33.3}, {b, 33.3}, {c, 33.3}});

    ASSERT_TRUE(LoadAndSolve());
    for (const auto& [id, value] : Values())
        EXPECT_EQ(50.0, value) << id;
}

TEST_F(SolverTest, FilterListsRestrictTheSolve) {
    const int ann = model.DecisionMaker(L"Ann");
    const int bob = model.DecisionMaker(L"Bob");
    const int price = model.Criterion(L"Price", root);
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    const int c = model.Alternative(L"C");
    model.Rating(ann, price, {{a, 10}, {b, 50}, {c, 90}});
    // Bob sees it the other way round; without him C wins.
    model.Rating(bob, price, {{a, 100}, {b, 50}, {c, 0}});

    // Only Ann, all criteria, and only A and C are loaded. Ann's 10 and 90 then span the scale.
    // Bob's reversed ruler would pull the other way.
    ASSERT_TRUE(LoadAndSolve(wxString::Format(L"(%d)", ann), wxString(), wxString::Format(L"(%d,%d)", a, c)));
    const std::map<int, double> values = Values();
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ(0.0, values.at(a));
    EXPECT_EQ(100.0, values.at(c));
}

TEST_F(SolverTest, IncompleteRatingIsReportedWithItsMissingAlternatives) {
    const int dm = model.DecisionMaker(L"Ann");
    const int price = model.Criterion(L"Price", root);
    const int size = model.Criterion(L"Size", root);
    const int a = model.Alternative(L"Villa");
    const int b = model.Alternative(L"Barn");
    const int c = model.Alternative(L"Attic");
    model.Rating(dm, price, {{a, 10}, {b, 50}, {c, 90}});
    // This Size ruler rates only Villa, so Barn and Attic are missing.
    model.Rating(dm, size, {{a, 10}});

    // Load is checked apart from Solve: an incomplete rating does not stop the load, and the
    // completeness check runs in Solve.
    ASSERT_TRUE(solver->Load(wxString(), wxString(), wxString(), root));
    EXPECT_FALSE(solver->Solve(&container));
    EXPECT_FALSE(container.HasValues());
    ASSERT_EQ(1u, container.GetUnmeasuredNodes().size());
    const UnmeasuredNode& node = *container.GetUnmeasuredNodes()[0];
    EXPECT_EQ(dm, node.decisionMakerId);
    EXPECT_EQ(size, node.criterionId);
    ASSERT_EQ(2u, node.missingAlternatives.size());
    // Missing alternatives come in name order, Attic before Barn, not in the order they were
    // created (Barn first).
    EXPECT_EQ(L"Attic", node.missingAlternatives[0]->name);
    EXPECT_EQ(L"Barn", node.missingAlternatives[1]->name);
    // No progress report is made when Solve fails on an incomplete rating.
    EXPECT_TRUE(listener.reports.empty());
}

TEST_F(SolverTest, AtMostFiveIncompleteRatingsAreReported) {
    const int dm = model.DecisionMaker(L"Ann");
    const int a = model.Alternative(L"A");
    model.Alternative(L"B");
    // Seven criteria, each rated only for A, so B is missing seven times. The container keeps five
    // of these nodes.
    for (int i = 0; i < 7; ++i)
        model.Rating(dm, model.Criterion(wxString::Format(L"C%d", i), root), {{a, 50}});

    EXPECT_FALSE(LoadAndSolve());
    ASSERT_EQ(5u, container.GetUnmeasuredNodes().size());
    for (const auto& node : container.GetUnmeasuredNodes()) {
        ASSERT_EQ(1u, node->missingAlternatives.size());
        EXPECT_EQ(L"B", node->missingAlternatives[0]->name);
    }
}

// The solvability check fails closed: when it cannot run, nothing is solved,
// even though the ratings were loaded before.
TEST_F(SolverTest, SolveFailsWhenTheCompletenessCheckCannotRun) {
    const int dm = model.DecisionMaker(L"Ann");
    const int price = model.Criterion(L"Price", root);
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    model.Rating(dm, price, {{a, 10}, {b, 90}});
    ASSERT_TRUE(solver->Load(wxString(), wxString(), wxString(), root));

    // Closing the database after a successful Load leaves the check no database to query.
    model.Db().Close();
    EXPECT_FALSE(solver->Solve(&container));
    EXPECT_FALSE(container.HasValues());
}

// A ruler whose count is right but which rates one alternative twice and
// another not at all must not pass its values to the wrong alternatives.
TEST_F(SolverTest, ARulerWithADuplicatedAlternativeIsNotSolved) {
    const int dm = model.DecisionMaker(L"Ann");
    const int price = model.Criterion(L"Price", root);
    const int size = model.Criterion(L"Size", root);
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    const int c = model.Alternative(L"C");
    model.Rating(dm, price, {{a, 10}, {b, 50}, {c, 90}});
    // Three rows for three alternatives, so the count matches. But A appears twice and B not at
    // all.
    model.Rating(dm, size, {{a, 10}, {a, 20}, {c, 90}});

    EXPECT_FALSE(LoadAndSolve());
    EXPECT_FALSE(container.HasValues());
}

TEST_F(SolverTest, IdListsAreCheckedBeforeTheyReachSql) {
    const int dm = model.DecisionMaker(L"Ann");
    const int price = model.Criterion(L"Price", root);
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    model.Rating(dm, price, {{a, 10}, {b, 90}});

    struct ListCase {
        const wchar_t* list;
        bool accepted;
    };
    // Accepted lists: empty, or a parenthesised, comma-separated list of integers, minus signs
    // allowed. Refused lists: no parentheses, empty parentheses, a trailing comma, or text after
    // the closing parenthesis.
    const ListCase cases[] = {
        {L"", true},    {L"(1,2)", true},       {L"(-1)", true},  {L"1,2", false},
        {L"()", false}, {L"(1) OR 1=1", false}, {L"(1,)", false}, {L"(1);DROP TABLE Ruler", false},
    };
    for (const ListCase& c : cases) {
        // Each list is tried alone in each of the three filter positions, with the other two left
        // empty.
        for (int position = 0; position < 3; ++position) {
            wxString lists[3];
            lists[position] = c.list;
            EXPECT_EQ(c.accepted, solver->Load(lists[0], lists[1], lists[2], root)) << c.list << " at " << position;
            // Accepted lists are only loaded, never solved. So the container is never filled in
            // this test, and HasValues checks only the Solves that follow a refused Load.
            if (!c.accepted) {
                // A refused selection leaves nothing that a Solve could use.
                EXPECT_FALSE(solver->Solve(&container)) << c.list;
                EXPECT_FALSE(container.HasValues());
            }
        }
    }
    // The Ruler table is still there after the DROP TABLE case, so that text was not executed.
    EXPECT_TRUE(model.Db().GetConnection()->TableExists(L"Ruler"));
}

// Values of any finite size give the ratings that the same values at
// ordinary size give: squaring them must not overflow.
TEST_F(SolverTest, HugeFiniteValuesGiveTheRatingsOfOrdinaryOnes) {
    struct HugeCase {
        const char* what;
        std::vector<double> huge;     // on Price, per alternative
        std::vector<double> ordinary; // the same ruler at ordinary size
    };
    // The third case's ordinary row is the huge row times 1e-158: for example, 50·1e-158 =
    // 0.5e-158·100. In the last case, 1e308 squared, or the 2e308 gap between its values, lies
    // beyond the largest double (about 1.8e308).
    const HugeCase cases[] = {
        {"1e150", {1e150, 5e150, 9e150}, {1, 5, 9}},
        {"1e160", {1e160, 5e160, 9e160}, {1, 5, 9}},
        {"1e160 on one alternative", {1e160, 50, 20}, {100, 0.5e-158 * 100, 0.2e-158 * 100}},
        {"+-1e308", {1e308, -1e308, 0}, {1, -1, 0}},
    };
    int run = 0;
    for (const HugeCase& c : cases) {
        // Index 0 holds the huge run and index 1 the ordinary run, each keyed by position relative
        // to A's id. This lets the two runs be compared even though they come from separate
        // databases.
        std::map<int, double> results[2];
        for (int scale = 0; scale < 2; ++scale) {
            // Each run gets a fresh model under its own name, and the solver is rebound to it
            // before any Load.
            TestModel fresh(wxString::Format(L"huge%d", run++));
            vlm.setDBManager(solver, nullptr, &fresh.Db());
            const int top = fresh.Criterion(L"Goal");
            const int price = fresh.Criterion(L"Price", top);
            const int size = fresh.Criterion(L"Size", top);
            const int dm = fresh.DecisionMaker(L"Ann");
            const int ids[] = {fresh.Alternative(L"A"), fresh.Alternative(L"B"), fresh.Alternative(L"C")};
            const std::vector<double>& values = scale == 0 ? c.huge : c.ordinary;
            fresh.Rating(dm, price, {{ids[0], values[0]}, {ids[1], values[1]}, {ids[2], values[2]}});
            // The Size ruler is the same in both runs. So if Price standardises alike at both
            // sizes, every rating must match to 1e-9.
            fresh.Rating(dm, size, {{ids[0], 30}, {ids[1], 70}, {ids[2], 60}});
            ASSERT_TRUE(solver->Load(wxString(), wxString(), wxString(), top)) << c.what;
            ASSERT_TRUE(solver->Solve(&container)) << c.what;
            for (const auto& value : container.GetValues())
                results[scale][value->id - ids[0]] = value->value;
        }
        ASSERT_EQ(3u, results[0].size()) << c.what;
        for (const auto& [position, value] : results[1])
            EXPECT_NEAR(value, results[0][position], 1e-9) << c.what << " alternative " << position;
    }
}

// A value that is not a finite number is no value: the rating is
// incomplete and named with the alternative it lacks, like a missing row.
TEST_F(SolverTest, ValuesThatAreNoNumbersCountAsMissing) {
    // Each text is put into the SQL unquoted: a NULL, text values, literals beyond the double
    // range, and a blob. Each replaces B's Size value.
    const char* const stored[] = {"NULL", "'abc'", "'NaN'", "9e999", "-9e999", "X'00'"};
    int run = 0;
    for (const char* value : stored) {
        // A fresh model per stored value, so that each run starts from one complete rating plus
        // the one altered row.
        TestModel fresh(wxString::Format(L"nan%d", run++));
        vlm.setDBManager(solver, nullptr, &fresh.Db());
        const int top = fresh.Criterion(L"Goal");
        const int price = fresh.Criterion(L"Price", top);
        const int size = fresh.Criterion(L"Size", top);
        const int dm = fresh.DecisionMaker(L"Ann");
        const int a = fresh.Alternative(L"A");
        const int b = fresh.Alternative(L"B");
        fresh.Rating(dm, price, {{a, 10}, {b, 90}});
        const int ruler = fresh.Rating(dm, size, {{a, 40}, {b, 60}});
        fresh.Exec(wxString::Format(L"UPDATE RulerValues SET Val = %s WHERE RulerID = %d AND AlternativeID = %d", value,
                                    ruler, b));

        ASSERT_TRUE(solver->Load(wxString(), wxString(), wxString(), top)) << value;
        EXPECT_FALSE(solver->Solve(&container)) << value;
        EXPECT_FALSE(container.HasValues()) << value;
        // Exactly one node is reported: Ann's Size rating, lacking only B, just as if B's row were
        // absent.
        ASSERT_EQ(1u, container.GetUnmeasuredNodes().size()) << value;
        const UnmeasuredNode& node = *container.GetUnmeasuredNodes()[0];
        EXPECT_EQ(dm, node.decisionMakerId) << value;
        EXPECT_EQ(size, node.criterionId) << value;
        ASSERT_EQ(1u, node.missingAlternatives.size()) << value;
        EXPECT_EQ(L"B", node.missingAlternatives[0]->name) << value;
    }
}

// A criterion weight too large to use fails the solve with its criterion
// named and the weighting that gave it, where there is one (another decision
// maker's, or one that does not weigh this criterion, is not it); without
// one the rating is named. Never an empty answer.
TEST_F(SolverTest, AnUnusableCriterionWeightNamesItsWeighting) {
    const int dm = model.DecisionMaker(L"Ann");
    const int other = model.DecisionMaker(L"Bob");
    const int price = model.Criterion(L"Price", root);
    const int size = model.Criterion(L"Size", root);
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    const int c = model.Alternative(L"C");
    model.CriterionWeight(dm, price, 0.5, 0.5);
    // A Size weight of 1e308 for Ann. It is the weight this test expects the solve to reject, with
    // Size named.
    model.CriterionWeight(dm, size, 1e308, 0.5);
    model.Rating(dm, price, {{a, 10}, {b, 50}, {c, 90}});
    const int ruler = model.Rating(dm, size, {{a, 90}, {b, 20}, {c, 40}});

    // Bob rates nothing: the solve is Ann's alone.
    const auto solveFails = [&] {
        EXPECT_TRUE(solver->Load(wxString::Format(L"(%d)", dm), wxString(), wxString(), root));
        EXPECT_FALSE(solver->Solve(&container));
        EXPECT_FALSE(container.HasValues());
        const SolvabilityRecord& record = container.GetSolvability();
        EXPECT_EQ(0, record.solvable);
        EXPECT_EQ(1, record.criterionNamed);
        EXPECT_EQ(size, record.criterionId);
        return &record;
    };
    // No weighting exists yet, so the record names the Size ruler itself, and kind is 1.
    const SolvabilityRecord* record = solveFails();
    EXPECT_EQ(1, record->kind);
    ASSERT_EQ(1u, record->items.size());
    EXPECT_EQ(ruler, record->items[0]->id);
    EXPECT_EQ(ItemSolvability::Incomplete, record->items[0]->state);

    // Bob's weighting belongs to another decision maker, and "Price only" does not weigh Size.
    // Only "Ann's" fits, so it alone is named, with kind 2.
    model.Weighting(other, root, {{price, 1}, {size, 2}}, L"Bob's");
    model.Weighting(dm, root, {{price, 1}}, L"Price only");
    const int weighting = model.Weighting(dm, root, {{price, 1}, {size, 2}}, L"Ann's");
    record = solveFails();
    EXPECT_EQ(2, record->kind);
    ASSERT_EQ(1u, record->items.size());
    EXPECT_EQ(weighting, record->items[0]->id);
    EXPECT_EQ(L"Ann's", record->items[0]->name);
    EXPECT_EQ(ItemSolvability::Incomplete, record->items[0]->state);
}

// Criteria whose parent chain never reaches the solve's top criterion (a
// circle, a parent that does not exist) are no part of the tree: their
// ratings, complete or not, do not count.
TEST_F(SolverTest, CriteriaTheTreeCannotReachAreLeftOut) {
    const int dm = model.DecisionMaker(L"Ann");
    const int price = model.Criterion(L"Price", root);
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    model.Rating(dm, price, {{a, 10}, {b, 90}});
    const int first = model.Criterion(L"Loop 1", root);
    const int second = model.Criterion(L"Loop 2", first);
    // First's parent becomes Second while Second's parent is First. The two now form a circle that
    // never reaches root.
    model.Exec(wxString::Format(L"UPDATE Criterion SET ParentID = %d WHERE ID = %d", second, first));
    // Orphan's parent id names no criterion, so neither Orphan nor its child reaches root.
    const int orphan = model.Criterion(L"Orphan", 987654);
    const int orphanChild = model.Criterion(L"Orphan's child", orphan);
    // Each would turn the result round, or leave the solve incomplete.
    model.Rating(dm, second, {{a, 100}, {b, 0}});
    model.Rating(dm, orphanChild, {{a, 100}, {b, 0}});
    // Orphan's rating leaves B out. Counted, it would make the solve incomplete.
    model.Rating(dm, orphan, {{a, 100}});

    // Both with no criteria filter and with a filter that names the unreachable criteria, only
    // Price counts: A gets 0 and B 100.
    for (const wxString& criteria : {wxString(), wxString::Format(L"(%d,%d,%d)", price, second, orphanChild)}) {
        ASSERT_TRUE(solver->Load(wxString(), criteria, wxString(), root));
        ASSERT_TRUE(solver->Solve(&container)) << criteria;
        EXPECT_EQ(0.0, Values()[a]) << criteria;
        EXPECT_EQ(100.0, Values()[b]) << criteria;
    }
}

// Names holding bytes that are no UTF-8 read as the program reads them (one
// U+FFFD a byte), and weights go by id: two nodes whose names differ only in
// such a byte read alike, yet each keeps its own children and weights.
TEST_F(SolverTest, NamesWithBytesThatAreNoUtf8ReadAsTheProgramReadsThem) {
    const int dm = model.DecisionMaker(L"Ann");
    const int first = model.Criterion(L"First", root);
    const int second = model.Criterion(L"Second", root);
    const std::vector<int> firstLeaves = {model.Criterion(L"A1", first), model.Criterion(L"A2", first)};
    const std::vector<int> secondLeaves = {model.Criterion(L"B1", second), model.Criterion(L"B2", second),
                                           model.Criterion(L"B3", second)};
    const int flat = model.Alternative(L"Flat");
    const int house = model.Alternative(L"House");
    const auto setName = [this](const wchar_t* table, int id, const wchar_t* hexBytes) {
        model.Exec(wxString::Format(L"UPDATE %s SET Name = CAST(X'%s' AS TEXT) WHERE ID = %d", table, hexBytes, id));
    };
    // After this update, the decision maker is found in these tables only by the name as read
    // back, not by the literal "Ann".
    setName(L"DecisionMaker", dm, L"416E6EC3");     // "Ann" and a lead byte without its tail
    setName(L"Criterion", first, L"4EFE");          // "N", 0xFE
    setName(L"Criterion", second, L"4EFF");         // "N", 0xFF
    setName(L"Alternative", flat, L"466C6174FEFF"); // "Flat", 0xFE 0xFF
    // The weightings are given in percent. The generator should bring each group to fractions: 75
    // out of 100 becomes 0.75.
    model.Weighting(dm, root, {{first, 75}, {second, 25}});
    model.Weighting(dm, first, {{firstLeaves[0], 60}, {firstLeaves[1], 40}});
    model.Weighting(dm, second, {{secondLeaves[0], 50}, {secondLeaves[1], 30}, {secondLeaves[2], 20}});
    for (const std::vector<int>* leaves : {&firstLeaves, &secondLeaves})
        for (int leaf : *leaves)
            model.Rating(dm, leaf, {{flat, 20}, {house, 80}});

    // The name the program hands over is the one its table layer reads.
    DecisionMakerTable& people = *model.Tables().decisionMaker;
    // The name is read back through the program's own table layer. The where clause is then reset,
    // so the table is left unfiltered for later readers.
    people.SetWhereClause(wxString::Format(L"ID = %d", dm));
    ASSERT_TRUE(people.Query());
    ASSERT_TRUE(people.GetNext());
    const wxString programsName(people.Name);
    people.SetWhereClause(wxString());
    model.Db().CommitTrans();
    EXPECT_EQ(wxString(L"Ann\uFFFD"), programsName);

    WeightGenerator* generator = vlm.wgCreate();
    ASSERT_NE(nullptr, generator);
    // The generator slot is the only handle filled here; the solver keeps the manager it was given
    // in SetUp.
    vlm.setDBManager(nullptr, generator, &model.Db());
    bool defaultsUsed = true;
    SolutionContainer weightsRun;
    ASSERT_TRUE(vlm.wgInitialize(generator));
    // The generator is asked for the decision maker by the name as read back. defaultsUsed turning
    // false shows that the weightings given above were found under that name.
    EXPECT_TRUE(vlm.wgGenerateWeights(generator, programsName, &defaultsUsed, &weightsRun));
    vlm.wgRelease(generator);
    EXPECT_FALSE(defaultsUsed);
    const auto weights = model.Weights();
    const std::map<int, double> local = {{first, 0.75},         {second, 0.25},         {firstLeaves[0], 0.6},
                                         {firstLeaves[1], 0.4}, {secondLeaves[0], 0.5}, {secondLeaves[1], 0.3},
                                         {secondLeaves[2], 0.2}};
    // Seven rows: one per criterion below root, including both groups of leaves, even though First
    // and Second read alike.
    ASSERT_EQ(local.size(), weights.size());
    for (const auto& [criterion, expected] : local)
        EXPECT_NEAR(expected, weights.at({dm, criterion}).local, 1e-6) << criterion;
    // A global weight is the product of the local weights down the tree: A1 is 0.75·0.6 = 0.45,
    // and B3 is 0.25·0.2 = 0.05.
    EXPECT_NEAR(0.75 * 0.6, weights.at({dm, firstLeaves[0]}).global, 1e-6);
    EXPECT_NEAR(0.25 * 0.2, weights.at({dm, secondLeaves[2]}).global, 1e-6);

    ASSERT_TRUE(LoadAndSolve());
    std::map<int, wxString> names;
    for (const auto& value : container.GetValues())
        names[value->id] = value->name;
    EXPECT_EQ(wxString(L"Flat\uFFFD\uFFFD"), names[flat]);
    EXPECT_EQ(wxString(L"House"), names[house]);
    // Every leaf rates Flat 20 and House 80, so whatever the weights, Flat gets 0 and House 100.
    EXPECT_EQ(0.0, Values()[flat]);
    EXPECT_EQ(100.0, Values()[house]);
}

// The names of a load move to the container they are solved into: a second
// Solve on the same load answers false rather than rows without names.
TEST_F(SolverTest, EachSolveNeedsItsOwnLoad) {
    const int dm = model.DecisionMaker(L"Ann");
    const int price = model.Criterion(L"Price", root);
    const int house = model.Alternative(L"House");
    const int flat = model.Alternative(L"Flat");
    model.Rating(dm, price, {{house, 30}, {flat, 70}});

    ASSERT_TRUE(LoadAndSolve());
    // The failed second Solve leaves the container, which the first Solve filled, with no values.
    EXPECT_FALSE(solver->Solve(&container));
    EXPECT_FALSE(container.HasValues());
    // A new Load makes the same model solvable again, with its names in place.
    ASSERT_TRUE(LoadAndSolve());
    ASSERT_EQ(2u, container.GetValues().size());
    EXPECT_EQ(L"House", container.GetValues()[0]->name);
}

class ProgressTest : public SolverTest {
protected:
    // One decision maker, four criteria, three alternatives: four rulers.
    void BuildFourRulers() {
        const int dm = model.DecisionMaker(L"Ann");
        const int a = model.Alternative(L"A");
        const int b = model.Alternative(L"B");
        const int c = model.Alternative(L"C");
        for (int i = 0; i < 4; ++i)
            model.Rating(dm, model.Criterion(wxString::Format(L"C%d", i), root), {{a, 10.0 + i}, {b, 50}, {c, 90}});
    }
};

TEST_F(ProgressTest, ProgressRunsThroughBothPhasesAndEndsAt100) {
    BuildFourRulers();
    ASSERT_TRUE(LoadAndSolve());
    // In the first phase, the k-th report is 50·k/4 truncated: 0, 12, 25, 37, 50. The second phase
    // then climbs in thirds to 100, and a final 100 repeats it.
    EXPECT_EQ((std::vector<int>{0, 12, 25, 37, 50, 66, 83, 100, 100}), listener.reports);
}

TEST_F(ProgressTest, CancelStopsTheSolve) {
    BuildFourRulers();
    struct CancelCase {
        int stopAt;
        bool valuesStored;
    };
    // First call, first call of the second phase, and the final 100: only a
    // cancel at the final report keeps the values, and no report follows the
    // one that was refused.
    const CancelCase cases[] = {{1, false}, {5, false}, {9, true}};
    for (const CancelCase& c : cases) {
        RecordingListener cancelling(c.stopAt);
        // The cancelling listener replaces the fixture's listener for this Solve only. A new one
        // is set before each Load.
        solver->SetListener(&cancelling);
        ASSERT_TRUE(solver->Load(wxString(), wxString(), wxString(), root));
        EXPECT_FALSE(solver->Solve(&container)) << c.stopAt;
        EXPECT_EQ(c.valuesStored, container.HasValues()) << c.stopAt;
        // The refused report is itself recorded, and none follows, so exactly stopAt reports are
        // kept.
        EXPECT_EQ(c.stopAt, static_cast<int>(cancelling.reports.size())) << c.stopAt;
    }
}

// Handing over the values of many alternatives takes long: it reports 99 on
// the way to the final 100, and a stop asked there ends the reports while
// the values are handed over whole.
TEST_F(ProgressTest, ManyValuesAreHandedOverReporting) {
    const int dm = model.DecisionMaker(L"Ann");
    // The Price ruler is created empty and then filled by SQL, so that it holds one row per
    // alternative.
    const int ruler = model.Rating(dm, model.Criterion(L"Price", root), {});
    DBConnection* connection = model.Db().GetConnection();
    ASSERT_TRUE(
        connection->ExecSql(wxS("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
                                "INSERT INTO Alternative(Name, Comments, Type) SELECT 'A' || i, '', 0 FROM n")));
    ASSERT_TRUE(connection->ExecSql(wxString::Format(
        wxS("INSERT INTO RulerValues(RulerID, AlternativeID, Val) SELECT %d, ID, ID %% 100 FROM Alternative"), ruler)));
    connection->CommitTrans();

    ASSERT_TRUE(LoadAndSolve());
    // The last three reports of the full run: two 99s, then 100.
    const std::vector<int> tail(listener.reports.end() - 3, listener.reports.end());
    EXPECT_EQ((std::vector<int>{99, 99, 100}), tail);
    EXPECT_EQ(9000u, container.GetValues().size());

    // The report to refuse is the second-to-last but one, which is the first 99 of that tail.
    RecordingListener stopping(static_cast<int>(listener.reports.size()) - 2);
    solver->SetListener(&stopping);
    ASSERT_TRUE(solver->Load(wxString(), wxString(), wxString(), root));
    EXPECT_FALSE(solver->Solve(&container));
    // Solve returns false, yet all 9000 values arrive. A failed Solve otherwise leaves no values,
    // as EachSolveNeedsItsOwnLoad shows.
    EXPECT_EQ(9000u, container.GetValues().size());
    EXPECT_EQ(listener.reports.size() - 2, stopping.reports.size());
}

TEST_F(ProgressTest, WithoutListenerNothingIsStored) {
    BuildFourRulers();
    solver->SetListener(nullptr);
    EXPECT_FALSE(LoadAndSolve());
    EXPECT_FALSE(container.HasValues());
}

// More weighted rulers than alternatives used to push the second phase past
// 100.
TEST_F(ProgressTest, ProgressNeverExceeds100) {
    const int dm = model.DecisionMaker(L"Ann");
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    // Six rulers but only two alternatives.
    for (int i = 0; i < 6; ++i)
        model.Rating(dm, model.Criterion(wxString::Format(L"C%d", i), root), {{a, 10}, {b, 90}});

    ASSERT_TRUE(LoadAndSolve());
    // The first phase is 50·k/6 truncated. In the second phase, the reports after the first 100
    // stay at 100.
    EXPECT_EQ((std::vector<int>{0, 8, 16, 25, 33, 41, 50, 75, 100, 100, 100, 100, 100}), listener.reports);
}

// A decision maker weighted 0 contributes no row, but its ruler still gets
// its report in the first phase.
TEST_F(ProgressTest, ARulerWithoutWeightIsLeftOut) {
    const int ann = model.DecisionMaker(L"Ann");
    const int bob = model.DecisionMaker(L"Bob");
    const int price = model.Criterion(L"Price", root);
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    // In Ann's weighting of decision makers on Price, Ann herself is given 0 and Bob 50. So only
    // Bob's ruler, which reverses Ann's, decides the result.
    model.DecisionMakerWeighting(ann, price, {{ann, 0}, {bob, 50}});
    model.Rating(ann, price, {{a, 100}, {b, 0}});
    model.Rating(bob, price, {{a, 0}, {b, 100}});

    ASSERT_TRUE(LoadAndSolve());
    EXPECT_EQ(0.0, Values()[a]);
    EXPECT_EQ(100.0, Values()[b]);
    // Both rulers report in the first phase (0, 25, 50), and the second phase goes straight to
    // 100.
    EXPECT_EQ((std::vector<int>{0, 25, 50, 100}), listener.reports);
}

// ---------------------------------------------------------------------------

TEST(VLMLibEntryPoints, NullHandlesAreHarmless) {
    VLMModule vlm;
    ASSERT_TRUE(vlm.IsComplete());
    // Every entry point is called with null handles. The ones that return a result answer false.
    vlm.releaseSolver(nullptr);
    vlm.wgRelease(nullptr);
    vlm.setDBManager(nullptr, nullptr, nullptr);
    EXPECT_FALSE(vlm.wgInitialize(nullptr));
    EXPECT_FALSE(vlm.setDataSource(nullptr, nullptr, L"x.orvex", wxString(), wxString()));
    bool defaults = false;
    SolutionContainer container;
    EXPECT_FALSE(vlm.wgGenerateWeights(nullptr, L"Ann", &defaults, &container));

    // Without a database manager nothing runs.
    SolverInterface* solver = vlm.createSolver();
    WeightGenerator* generator = vlm.wgCreate();
    EXPECT_FALSE(solver->TestConnection());
    EXPECT_FALSE(solver->Load(wxString(), wxString(), wxString(), 1));
    EXPECT_FALSE(solver->Solve(&container));
    EXPECT_FALSE(vlm.wgInitialize(generator));
    EXPECT_FALSE(vlm.wgGenerateWeights(generator, L"Ann", &defaults, &container));
    vlm.wgRelease(generator);
    vlm.releaseSolver(solver);
}

TEST(VLMLibEntryPoints, EitherHandleAloneReceivesTheDatabaseManager) {
    VLMModule vlm;
    ASSERT_TRUE(vlm.IsComplete());
    TestModel model;
    // A weight row is put into an otherwise empty model before the generator runs.
    model.CriterionWeight(1, 1, 1.0, 1.0);

    SolverInterface* solver = vlm.createSolver();
    vlm.setDBManager(solver, nullptr, &model.Db());
    EXPECT_TRUE(solver->TestConnection());

    WeightGenerator* generator = vlm.wgCreate();
    vlm.setDBManager(nullptr, generator, &model.Db());
    EXPECT_TRUE(vlm.wgInitialize(generator));
    // The generator reached this database through its own handle: after wgInitialize the seeded
    // row is gone.
    EXPECT_TRUE(model.Weights().empty());

    vlm.wgRelease(generator);
    vlm.releaseSolver(solver);
}

// Connecting by name opens an existing model only: a file that is none is
// left byte for byte as it was, and no file is created.
TEST(VLMLibEntryPoints, SetDataSourceRefusesFilesThatAreNoModel) {
    VLMModule vlm;
    ASSERT_TRUE(vlm.IsComplete());
    TestModel model;
    const int dm = model.DecisionMaker(L"Ann");
    SolverInterface* solver = vlm.createSolver();
    vlm.setDBManager(solver, nullptr, &model.Db());

    const wxString folder = testenv::TempDir();
    const auto write = [&](const wxString& name, const std::string& bytes) {
        const wxString path = wxFileName(folder, name).GetFullPath();
        std::ofstream(path.ToStdString(), std::ios::binary) << bytes;
        return path;
    };
    const auto read = [](const wxString& path) {
        std::ifstream in(path.ToStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Three files that are not models: an empty file, a text file, and an SQLite database with
    // another schema. A fourth path names no file at all.
    const wxString empty = write(L"empty.orvex", "");
    const wxString text = write(L"text.orvex", "not a database\n");
    const wxString other = wxFileName(folder, L"other.db").GetFullPath();
    {
        wxSQLite3Database db;
        db.Open(other);
        db.ExecuteUpdate("CREATE TABLE Notes(Body TEXT)");
        db.ExecuteUpdate("INSERT INTO Notes VALUES ('keep me')");
        db.Close();
    }
    const wxString missing = wxFileName(folder, L"missing.orvex").GetFullPath();

    // Each file is read before and after the refused call, and its bytes must match.
    for (const wxString& path : {empty, text, other}) {
        const std::string before = read(path);
        EXPECT_FALSE(vlm.setDataSource(solver, nullptr, path, wxString(), wxString())) << path;
        EXPECT_EQ(before, read(path)) << path;
    }
    EXPECT_FALSE(vlm.setDataSource(solver, nullptr, missing, wxString(), wxString()));
    EXPECT_FALSE(wxFileExists(missing));
    // The model the solver had stays its model.
    EXPECT_TRUE(solver->TestConnection());
    // The decision maker created in this model is still found through the solver's old database,
    // so the refused calls left it in place.
    EXPECT_EQ(1, model.Db().GetConnection()->Scalar(wxString::Format(L"SELECT COUNT(*) FROM DecisionMaker "
                                                                     L"WHERE ID = %d",
                                                                     dm)));
    vlm.releaseSolver(solver);
}

// Connecting by name reopens the solver's database manager on another file;
// the generator argument is not used.
TEST(VLMLibEntryPoints, SetDataSourceOpensAModelByName) {
    VLMModule vlm;
    ASSERT_TRUE(vlm.IsComplete());
    wxString otherPath;
    {
        // The other model is built in its own scope; only its path is kept for the call below.
        TestModel other(L"other");
        other.DecisionMaker(L"Zoe");
        otherPath = other.Path();
    }
    TestModel model;
    SolverInterface* solver = vlm.createSolver();
    WeightGenerator* generator = vlm.wgCreate();
    vlm.setDBManager(solver, nullptr, &model.Db());

    EXPECT_TRUE(vlm.setDataSource(solver, generator, otherPath, L"user", L"password"));
    EXPECT_TRUE(solver->TestConnection());
    // model.Db() now reads the other file, where Zoe exists. So setDataSource reopened the very
    // manager the solver was given, not a new one.
    EXPECT_EQ(1, model.Db().GetConnection()->Scalar(L"SELECT COUNT(*) FROM DecisionMaker WHERE Name = 'Zoe'"));
    // The generator was never given a database manager, so wgInitialize still fails even though it
    // was passed to setDataSource.
    EXPECT_FALSE(vlm.wgInitialize(generator));

    vlm.wgRelease(generator);
    vlm.releaseSolver(solver);
}

} // namespace
