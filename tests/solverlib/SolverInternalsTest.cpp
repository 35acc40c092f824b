// Queries and classes of the solver library driven directly.
//
// The rating values query joins the criterion weight on both of its keys,
// which is fast on large models; it must give exactly the rows of the plain
// form, which joins the weights by decision maker and filters on the
// criterion afterwards.
#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "SolverTestSupport.h"
#include "solverlib/Solver.h"
#include "solverlib/SolverDataSource.h"
#include "solverlib/WeightDataSource.h"

using namespace solvertest;

namespace {

using Row = std::tuple<int, int, double, int, int, double, int>;

std::vector<Row> Rows(RulerValuesQuery& query) {
    std::vector<Row> rows;
    while (query.GetNext())
        rows.emplace_back(query.RulerID, query.AlternativeID, query.Val, query.DecisionMakerID, query.CriterionID,
                          query.CritWeight, query.IsPreferredHigher);
    return rows;
}

// The plain form, kept here as the reference.
wxString PlainQuery(const SolveFilter& filter) {
    return L"SELECT RulerValues.RulerID, RulerValues.AlternativeID, RulerValues.Val, Ruler.DecisionMakerID, "
           L"Ruler.CriterionID, DCW.GlobalWeight CritWeight, Criterion.IsPreferredHigher "
           L" FROM Criterion, Ruler, RulerValues, Alternative "
           L", DecisionMaker LEFT JOIN CriterionWeights DCW ON DecisionMaker.ID = DCW.DecisionMakerID " +
           BuildRulerWhereClause(filter, 0) + L" AND (Criterion.ID = DCW.CriterionID OR DCW.CriterionID IS NULL)" +
           L" ORDER BY Ruler.DecisionMakerID, RulerValues.RulerID, RulerValues.AlternativeID ";
}

TEST(RulerValuesQuery, GivesTheRowsOfThePlainForm) {
    TestModel model;
    const int root = model.Criterion(L"Goal");
    const int price = model.Criterion(L"Price", root, false);
    const int size = model.Criterion(L"Size", root);
    const int light = model.Criterion(L"Light", root);
    const int a = model.Alternative(L"A");
    const int b = model.Alternative(L"B");
    const int anchor = model.Alternative(L"Anchor", true);
    // Ann has every weight, Bob none, Cid lacks Size, Dee has Price twice and
    // one weight without a value.
    const int ann = model.DecisionMaker(L"Ann");
    const int bob = model.DecisionMaker(L"Bob");
    const int cid = model.DecisionMaker(L"Cid");
    const int dee = model.DecisionMaker(L"Dee");
    for (int criterion : {price, size, light})
        model.CriterionWeight(ann, criterion, 0.1 * criterion, 0.5);
    model.CriterionWeight(cid, price, 0.4, 0.4);
    model.CriterionWeight(cid, light, 0.6, 0.6);
    model.CriterionWeight(dee, price, 0.3, 0.3);
    model.CriterionWeight(dee, price, 0.7, 0.7);
    model.CriterionWeight(dee, size, 0.2, 0.2);
    model.Exec(wxString::Format(L"UPDATE CriterionWeights SET GlobalWeight = NULL WHERE DecisionMakerID = %d "
                                L"AND CriterionID = %d",
                                dee, size));
    int value = 1;
    for (int dm : {ann, bob, cid, dee})
        for (int criterion : {price, size, light})
            model.Rating(dm, criterion, {{b, value++}, {a, value++}, {anchor, value++}});
    const int reference = model.Rating(ann, price, {{a, 5}, {b, 6}});
    model.Exec(wxString::Format(L"UPDATE Ruler SET Type = 1 WHERE ID = %d", reference));

    const auto list = [](std::initializer_list<int> ids) {
        wxString text = L"(";
        for (int id : ids)
            text += wxString::Format(text.length() > 1 ? L",%d" : L"%d", id);
        return text + L")";
    };
    SolveFilter filters[5];
    filters[1].decisionMakerIds = list({bob, dee});
    filters[2].criterionIds = list({size});
    filters[3].alternativeIds = list({a});
    filters[4].decisionMakerIds = list({cid});
    filters[4].criterionIds = list({price, size});

    RulerValuesQuery query(model.Db().GetConnection());
    for (const SolveFilter& filter : filters) {
        const wxString what = filter.decisionMakerIds + L"/" + filter.criterionIds + L"/" + filter.alternativeIds;
        ASSERT_TRUE(query.QueryBySqlStmt(PlainQuery(filter))) << what;
        std::vector<Row> expected = Rows(query);
        // The plain form leaves a missing weight NULL, which counts as 1.
        for (Row& row : expected)
            if (std::get<5>(row) == 0.0)
                std::get<5>(row) = 1.0;
        ASSERT_TRUE(query.Run(filter)) << what;
        std::vector<Row> actual = Rows(query);

        // Both are in decision maker, ruler, alternative order; rows that
        // differ only in their weight may come in either order.
        const auto key = [](const Row& r) {
            return std::make_tuple(std::get<3>(r), std::get<0>(r), std::get<1>(r));
        };
        EXPECT_TRUE(std::is_sorted(actual.begin(), actual.end(), [&](const Row& x, const Row& y) {
            return key(x) < key(y);
        })) << what;
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_FALSE(expected.empty()) << what;
        EXPECT_EQ(expected, actual) << what;
    }
}

} // namespace

namespace {

// A decision maker's ruler weights are divided by the product of its global
// weights on the path of the solve's top criterion; a weight of 0 ends the
// product, and without a criterion list there is nothing to divide by.
TEST(WeightInfoQuery, NormFactorIsTheProductOfTheGlobalWeightsOnThePath) {
    TestModel model;
    const int root = model.Criterion(L"Goal");
    const int branch = model.Criterion(L"Branch", root);
    const int leaf = model.Criterion(L"Leaf", branch);
    const int ann = model.DecisionMaker(L"Ann");
    const int bob = model.DecisionMaker(L"Bob");
    const int cid = model.DecisionMaker(L"Cid");
    model.CriterionWeight(ann, branch, 0.5, 0.5);
    model.CriterionWeight(ann, leaf, 0.2, 0.4);
    model.CriterionWeight(bob, branch, 0.0, 0.0);
    model.CriterionWeight(bob, leaf, 0.3, 1.0);

    SolveFilter filter;
    filter.criterionId = leaf;
    filter.criterionIds = wxString::Format(L"(%d)", leaf);
    WeightInfoQuery query(model.Db().GetConnection(), filter);
    EXPECT_NEAR(0.1, query.GetNormFactor(ann), 1e-12);
    EXPECT_DOUBLE_EQ(1.0, query.GetNormFactor(bob)); // the 0 comes first and ends it
    EXPECT_DOUBLE_EQ(1.0, query.GetNormFactor(cid)); // no weights at all
    // Computed once per decision maker and load.
    model.Exec(L"DELETE FROM CriterionWeights");
    EXPECT_NEAR(0.1, query.GetNormFactor(ann), 1e-12);

    model.CriterionWeight(ann, leaf, 0.2, 0.4);
    filter.criterionIds.clear();
    WeightInfoQuery unrestricted(model.Db().GetConnection(), filter);
    EXPECT_DOUBLE_EQ(1.0, unrestricted.GetNormFactor(ann));
}

TEST(SolverBase, RescaleSolutionMapsOntoTheRange) {
    struct RescaleCase {
        std::vector<double> values;
        std::vector<double> expected;
    };
    const RescaleCase cases[] = {
        {{1, 3, 5}, {0, 5, 10}},
        {{-2, 8}, {0, 10}},
        {{4, 4, 4}, {10, 10, 10}},
        {{}, {}},
    };
    Solver solver;
    for (const RescaleCase& c : cases) {
        SolutionValueList values;
        for (double v : c.values)
            values.push_back(std::make_unique<SolutionValue>(1, L"x", v));
        solver.RescaleSolution(values, 0, 10);
        ASSERT_EQ(c.expected.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_DOUBLE_EQ(c.expected[i], values[i]->value) << i;
    }
}

// Empty names drop the restriction: every weighting of every evaluator and
// node is read, each as one record, one matrix and a weight of 1.
TEST(WeightDataSource, EmptyNamesReadEveryWeighting) {
    TestModel model;
    const int root = model.Criterion(L"Goal");
    const int a = model.Criterion(L"A", root);
    const int b = model.Criterion(L"B", root);
    const int c = model.Criterion(L"C", a);
    const int d = model.Criterion(L"D", a);
    const int ann = model.DecisionMaker(L"Ann");
    const int bob = model.DecisionMaker(L"Bob");
    const int first = model.Weighting(ann, root, {{a, 10}, {b, 20}}, L"First");
    const int second = model.Weighting(bob, a, {{c, 30}, {d, 40}}, L"Second");

    WeightDataSource source;
    source.SetDBManager(&model.Db());
    ModelItemIDList items;
    ModelItemIDList weightings;
    MatrixList matrices;
    ValueList weights;
    ASSERT_TRUE(source.LoadData(items, weightings, matrices, weights));
    ASSERT_EQ(4u, items.size());
    ASSERT_EQ(2u, weightings.size());
    EXPECT_EQ(first, weightings[0]->id);
    EXPECT_EQ(L"Second", weightings[1]->name);
    EXPECT_EQ(second, weightings[1]->id);
    ASSERT_EQ(2, matrices.Count());
    EXPECT_EQ(2, matrices.At(1).GetRows());
    EXPECT_EQ(3.0, *matrices.At(1).At(0, 0)); // C is the third criterion used
    EXPECT_EQ(30.0, *matrices.At(1).At(0, 1));
    EXPECT_EQ(1.0, weights.At(0));
    EXPECT_EQ(1.0, weights.At(1));

    source.SetDecisionMaker(L"Bob");
    source.SetCriterion(L"A");
    EXPECT_EQ(2, source.GetChildCount());
    ASSERT_TRUE(source.LoadData(items, weightings, matrices, weights));
    EXPECT_EQ(2u, items.size());
    EXPECT_EQ(1, matrices.Count());
}

} // namespace
