// Queries and classes of the solver library driven directly.
//
// The reference's rating values query joins the criterion weight on both of
// its keys; it must give exactly the rows of the plain form, which joins the
// weights by decision maker and filters on the criterion afterwards, or the
// reference would judge the one-pass load by the wrong rows.
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "solverlib/ColumnReads.h"

#include "ReferenceDataSource.h"
#include "SolverTestSupport.h"
#include "solverlib/Solver.h"
#include "solverlib/ValueBlock.h"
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

// A block is kept while a load fits it and fills at least half of it, from
// the heap or mapped by itself alike; what is written stays readable.
TEST(ValueBlock, KeepsABlockThatFitsAndHoldsWhatIsWritten) {
    struct Case {
        const char* what;
        size_t count;
    };
    const Case kCases[] = {
        {"from the heap", size_t(1) << 16},
        {"mapped, 16 MB", size_t(2) << 20},
        {"mapped, 40 MB", size_t(5) << 20},
    };
    for (const auto& c : kCases) {
        ValueBlock block;
        block.Allocate(c.count);
        double* data = block.get();
        ASSERT_NE(nullptr, data) << c.what;
        EXPECT_EQ(c.count * sizeof(double), block.Bytes()) << c.what;
        for (size_t i = 0; i < c.count; ++i)
            data[i] = static_cast<double>(i);
        block.Allocate(c.count / 2 + 1);
        EXPECT_EQ(data, block.get()) << c.what;
        EXPECT_EQ(static_cast<double>(c.count - 1), block.get()[c.count - 1]) << c.what;
        block.Allocate(c.count / 4);
        ASSERT_NE(nullptr, block.get()) << c.what;
        EXPECT_EQ(c.count / 4 * sizeof(double), block.Bytes()) << c.what;
        block.get()[c.count / 4 - 1] = 1.5;
        block.Release();
        EXPECT_EQ(nullptr, block.get()) << c.what;
    }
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
// The rated alternatives keep their names as stored bytes and decode them
// when asked, with a shortcut for plain ASCII: every name must come out as
// the table layer's lenient read gives it, also after entries are dropped.
TEST(RatedItems, NamesDecodeAsTheTableLayerReadsThem) {
    const std::string ascii70(70, 'x');
    std::string accented70;
    for (int i = 0; i < 35; ++i)
        accented70 += "\xC3\xA9";
    const std::string cases[] = {
        "House",        "",        std::string("a\0b", 3), ascii70,          accented70,
        "Flat\xFE\xFF", "Ann\xC3", "x" + accented70,       ascii70 + "\xFF",
    };
    RatedItems items;
    for (size_t i = 0; i < std::size(cases); ++i)
        items.Append(static_cast<std::int32_t>(10 + i), reinterpret_cast<const unsigned char*>(cases[i].data()),
                     cases[i].size());
    items.Append(99, nullptr, 0);
    const auto expected = [&](size_t i) {
        return i < std::size(cases)
                   ? solverlib::DecodeName(reinterpret_cast<const unsigned char*>(cases[i].data()), cases[i].size())
                   : wxString();
    };
    ASSERT_EQ(std::size(cases) + 1, items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(expected(i), items.Name(i)) << i;
        EXPECT_EQ(i < std::size(cases) ? static_cast<std::int32_t>(10 + i) : 99, items.Id(i));
    }
    EXPECT_EQ(60u, items.Name(3).length());

    const std::vector<size_t> kept = {1, 2, 4, 5, 9};
    items.Keep(kept);
    ASSERT_EQ(kept.size(), items.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(expected(kept[i]), items.Name(i)) << kept[i];
        EXPECT_EQ(kept[i] < std::size(cases) ? static_cast<std::int32_t>(10 + kept[i]) : 99, items.Id(i));
    }
}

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

// ---------------------------------------------------------------------------
// The one-pass load against the join queries it replaced: on every edge case
// the two must give the same items, matrices, weights, values, progress,
// unmeasured nodes and reasons.

namespace {

struct Outcome {
    bool loaded = false;
    bool solved = false;
    std::vector<std::tuple<int, wxString>> items;
    std::vector<std::vector<double>> matrices;
    std::vector<double> weights;
    std::vector<std::tuple<int, wxString, double>> values;
    std::vector<int> progress;
    std::vector<std::tuple<int, int, std::vector<std::tuple<int, wxString>>>> nodes;
    std::tuple<int, int, int, int> record;
    std::vector<std::tuple<int, wxString, int>> reasons;

    bool operator==(const Outcome& o) const {
        return loaded == o.loaded && solved == o.solved && items == o.items && matrices == o.matrices &&
               weights == o.weights && values == o.values && progress == o.progress && nodes == o.nodes &&
               record == o.record && reasons == o.reasons;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << "loaded " << o.loaded << " solved " << o.solved << " items " << o.items.size() << " matrices "
        << o.matrices.size() << " values";
    for (const auto& v : o.values)
        out << " " << std::get<0>(v) << "=" << std::get<2>(v);
    out << " progress";
    for (int p : o.progress)
        out << " " << p;
    out << " nodes";
    for (const auto& n : o.nodes)
        out << " " << std::get<0>(n) << "/" << std::get<1>(n) << "(" << std::get<2>(n).size() << ")";
    out << " record " << std::get<0>(o.record) << std::get<1>(o.record) << std::get<2>(o.record) << " "
        << std::get<3>(o.record) << " reasons " << o.reasons.size();
    return out;
}

Outcome RunSolver(Solver& solver, DBManager& db, const SolveFilter& filter) {
    Outcome o;
    RecordingListener listener;
    solver.SetDBManager(&db);
    solver.SetListener(&listener);
    o.loaded = solver.Load(filter.decisionMakerIds, filter.criterionIds, filter.alternativeIds, filter.criterionId);
    const RatedItems& items = solver.GetRatedItems();
    for (size_t i = 0; i < items.size(); ++i)
        o.items.emplace_back(items.Id(i), items.Name(i));
    for (int j = 0; j < solver.GetMatrices().Count(); ++j) {
        const Matrix& m = solver.GetMatrices().At(j);
        o.matrices.emplace_back(m.GetData(), m.GetData() + static_cast<size_t>(m.GetRows()) * m.GetCols());
    }
    for (int j = 0; j < solver.GetValues().Count(); ++j)
        o.weights.push_back(solver.GetValues().At(j));
    SolutionContainer container;
    o.solved = solver.Solve(&container);
    for (const auto& value : container.GetValues())
        o.values.emplace_back(value->id, value->name, value->value);
    o.progress = listener.reports;
    for (const auto& node : container.GetUnmeasuredNodes()) {
        std::vector<std::tuple<int, wxString>> missing;
        for (const auto& alternative : node->missingAlternatives)
            missing.emplace_back(alternative->id, alternative->name);
        o.nodes.emplace_back(node->decisionMakerId, node->criterionId, missing);
    }
    const SolvabilityRecord& record = container.GetSolvability();
    o.record = std::make_tuple(record.kind, record.solvable, record.criterionNamed, record.criterionId);
    for (const auto& row : record.items)
        o.reasons.emplace_back(row->id, row->name, row->state);
    return o;
}

Outcome ExpectSameOutcome(TestModel& model, const SolveFilter& filter, const char* what) {
    Solver onePass;
    Solver reference(std::make_unique<ReferenceDataSource>());
    const Outcome expected = RunSolver(reference, model.Db(), filter);
    const Outcome actual = RunSolver(onePass, model.Db(), filter);
    EXPECT_EQ(expected, actual) << what << " " << filter.decisionMakerIds << "/" << filter.criterionIds << "/"
                                << filter.alternativeIds;
    return actual;
}

wxString IdList(std::initializer_list<int> ids) {
    wxString text = L"(";
    for (int id : ids)
        text += wxString::Format(text.length() > 1 ? L",%d" : L"%d", id);
    return text + L")";
}

class OnePassLoad : public ::testing::Test {
protected:
    void SetUp() override {
        root = model.Criterion(L"Goal");
        price = model.Criterion(L"Price", root, false);
        size = model.Criterion(L"Size", root);
        a = model.Alternative(L"Villa");
        b = model.Alternative(L"Barn");
        c = model.Alternative(L"Attic");
        anchor = model.Alternative(L"Anchor", true);
        ann = model.DecisionMaker(L"Ann");
        bob = model.DecisionMaker(L"Bob");
    }

    /// Every filter the program can pass: none, each list alone, and lists
    /// together, with the norm factor taken on the path of a leaf.
    std::vector<SolveFilter> Filters() {
        std::vector<SolveFilter> filters(6);
        for (SolveFilter& f : filters)
            f.criterionId = root;
        filters[1].decisionMakerIds = IdList({bob});
        filters[2].criterionIds = IdList({size});
        filters[2].criterionId = size;
        filters[3].alternativeIds = IdList({a, c});
        filters[4].decisionMakerIds = IdList({ann, bob});
        filters[4].criterionIds = IdList({price, size});
        filters[4].alternativeIds = IdList({a, b, c});
        filters[5].alternativeIds = IdList({a, b, anchor});
        return filters;
    }

    /// The outcomes of the one-pass load, one per filter.
    std::vector<Outcome> Compare(const char* what) {
        std::vector<Outcome> outcomes;
        for (const SolveFilter& filter : Filters())
            outcomes.push_back(ExpectSameOutcome(model, filter, what));
        return outcomes;
    }

    TestModel model;
    int root = 0, price = 0, size = 0, a = 0, b = 0, c = 0, anchor = 0, ann = 0, bob = 0;
};

TEST_F(OnePassLoad, CompleteRatingsWithWeightsAndReferenceItems) {
    model.CriterionWeight(ann, price, 0.4, 0.4);
    model.CriterionWeight(ann, size, 0.6, 0.6);
    // Bob has no criterion weights at all: each of his rulers weighs 1.
    model.Rating(ann, price, {{c, 30}, {a, 10}, {b, 55.5}, {anchor, 100}});
    model.Rating(ann, size, {{a, 70}, {b, 20}, {c, 45}, {anchor, 0}});
    model.Rating(bob, price, {{a, 80}, {b, 35}, {c, 60}});
    model.Rating(bob, size, {{a, 5}, {b, 95}, {c, 50}});
    const int reference = model.Rating(ann, size, {{a, 100}, {b, 0}});
    model.Exec(wxString::Format(L"UPDATE Ruler SET Type = 1 WHERE ID = %d", reference));
    const std::vector<Outcome> outcomes = Compare("complete");
    for (size_t i : {0, 1, 2, 3, 4}) {
        EXPECT_TRUE(outcomes[i].solved) << i;
        EXPECT_FALSE(outcomes[i].values.empty()) << i;
    }
    // The anchor is listed but rated by none: every rating lacks it.
    EXPECT_FALSE(outcomes[5].solved);
    EXPECT_FALSE(outcomes[5].nodes.empty());
}

TEST_F(OnePassLoad, NullWeightAndDecisionMakerWeighting) {
    model.CriterionWeight(ann, price, 0.4, 0.4);
    model.CriterionWeight(ann, size, 0.6, 0.6);
    model.Exec(wxString::Format(L"UPDATE CriterionWeights SET GlobalWeight = NULL WHERE CriterionID = %d", size));
    model.DecisionMakerWeighting(ann, price, {{ann, 0}, {bob, 50}});
    model.Rating(ann, price, {{a, 10}, {b, 55.5}, {c, 30}});
    model.Rating(ann, size, {{a, 70}, {b, 20}, {c, 45}});
    model.Rating(bob, price, {{a, 80}, {b, 35}, {c, 60}});
    model.Rating(bob, size, {{a, 5}, {b, 95}, {c, 50}});
    Compare("null weight");
}

// Cid has weights, none of them for Size: his Size ruler takes no part.
TEST_F(OnePassLoad, WeightsWithoutTheRulersCriterion) {
    const int cid = model.DecisionMaker(L"Cid");
    model.CriterionWeight(cid, price, 0.5, 0.5);
    for (int dm : {ann, bob, cid}) {
        model.Rating(dm, price, {{a, 10.0 + dm}, {b, 50}, {c, 90}});
        model.Rating(dm, size, {{a, 90}, {b, 40.0 + dm}, {c, 20}});
    }
    Compare("weight missing");
}

TEST_F(OnePassLoad, MissingValues) {
    model.Rating(ann, price, {{a, 10}, {b, 55.5}, {c, 30}});
    model.Rating(ann, size, {{a, 70}});
    model.Rating(bob, price, {{a, 80}, {b, 35}, {c, 60}});
    // Bob has no Size ruler; an empty ruler of Ann's on a third criterion.
    const int light = model.Criterion(L"Light", root);
    model.Rating(ann, light, {});
    model.Rating(bob, light, {{a, 1}, {b, 2}, {c, 3}});
    Compare("missing");
}

TEST_F(OnePassLoad, MoreThanFiveIncompleteRatings) {
    for (int i = 0; i < 7; ++i) {
        const int criterion = model.Criterion(wxString::Format(L"C%d", i), root);
        model.Rating(ann, criterion, {{a, 50}});
        model.Rating(bob, criterion, {{a, 50}, {b, 10}, {c, 20}});
    }
    model.Rating(ann, price, {{a, 1}, {b, 2}, {c, 3}});
    Compare("seven incomplete");
}

// Two weights for one pair: the ruler's values come twice, and the solve is
// refused, naming the ruler.
TEST_F(OnePassLoad, DuplicateWeightRowsAreRefused) {
    model.CriterionWeight(ann, price, 0.3, 0.3);
    model.CriterionWeight(ann, price, 0.7, 0.7);
    model.CriterionWeight(ann, size, 0.6, 0.6);
    model.Rating(ann, price, {{a, 10}, {b, 55.5}, {c, 30}});
    model.Rating(ann, size, {{a, 70}, {b, 20}, {c, 45}});
    model.Rating(bob, price, {{a, 80}, {b, 35}, {c, 60}});
    model.Rating(bob, size, {{a, 5}, {b, 95}, {c, 50}});
    Compare("duplicate weights");

    Solver solver;
    const Outcome outcome = RunSolver(solver, model.Db(), Filters()[0]);
    EXPECT_FALSE(outcome.solved);
    ASSERT_EQ(1u, outcome.reasons.size());
    EXPECT_EQ(price, std::get<3>(outcome.record));
    EXPECT_EQ(0, std::get<1>(outcome.record));
}

// A ruler that rates one alternative twice and another not at all.
TEST_F(OnePassLoad, DuplicatedAlternativeOnARuler) {
    model.Rating(ann, price, {{a, 10}, {b, 55.5}, {c, 30}});
    model.Rating(ann, size, {{a, 70}, {a, 20}, {c, 45}});
    Compare("duplicate alternative");
}

} // namespace

namespace {

struct WeightingLoad {
    int children = 0;
    std::vector<std::tuple<int, wxString>> items;
    std::vector<std::tuple<int, wxString>> weightings;
    std::vector<std::vector<double>> matrices;
    std::vector<double> weights;
    bool operator==(const WeightingLoad& o) const {
        return children == o.children && items == o.items && weightings == o.weightings && matrices == o.matrices &&
               weights == o.weights;
    }
};

WeightingLoad LoadWeightings(WeightDataSource& source, const wxString& node) {
    WeightingLoad load;
    source.SetCriterion(node);
    load.children = source.GetChildCount();
    ModelItemIDList items;
    ModelItemIDList weightings;
    MatrixList matrices;
    ValueList weights;
    EXPECT_TRUE(source.LoadData(items, weightings, matrices, weights)) << node;
    for (const auto& item : items)
        load.items.emplace_back(item->id, item->name);
    for (const auto& weighting : weightings)
        load.weightings.emplace_back(weighting->id, weighting->name);
    for (int j = 0; j < matrices.Count(); ++j) {
        const Matrix& m = matrices.At(j);
        load.matrices.emplace_back(m.GetData(), m.GetData() + static_cast<size_t>(m.GetRows()) * m.GetCols());
        load.weights.push_back(weights.At(j));
    }
    return load;
}

// The evaluator's weightings read once give every node what the per-node
// queries by name give: repeated rows once, a value without a number as 0,
// values of criteria that do not exist left out, weightings without values
// and other evaluators' weightings not at all.
TEST(WeightDataSource, WeightingsReadOnceMatchThePerNodeQueries) {
    TestModel model;
    const int root = model.Criterion(L"Goal");
    const int a = model.Criterion(L"A", root);
    const int b = model.Criterion(L"B's", root);
    const int c = model.Criterion(L"C", a);
    const int d = model.Criterion(L"D", a);
    model.Criterion(L"E", b);
    const int ann = model.DecisionMaker(L"Ann");
    const int bob = model.DecisionMaker(L"Bob");
    model.Weighting(ann, root, {{a, 10}, {b, 20}});
    model.Weighting(ann, root, {{a, 10}, {b, 20}, {a, 10}});
    const int withNull = model.Weighting(ann, a, {{c, 30}, {d, 40}});
    model.Exec(wxString::Format(L"UPDATE WeightRulerValues SET Val = NULL WHERE WeightRulerID = %d AND "
                                L"CriterionID = %d",
                                withNull, d));
    model.Weighting(ann, a, {{c, 5}, {987654, 7}, {d, 9}});
    model.Weighting(bob, a, {{c, 1}, {d, 2}});
    model.Weighting(ann, b, {});

    for (const wchar_t* node : {L"Goal", L"A", L"B's", L"C", L"Nothing"}) {
        WeightDataSource byQuery;
        byQuery.SetDBManager(&model.Db());
        byQuery.SetDecisionMaker(L"Ann");
        WeightDataSource readOnce;
        readOnce.SetDBManager(&model.Db());
        readOnce.SetDecisionMaker(L"Ann");
        readOnce.SetDecisionMakerId(ann);
        ASSERT_TRUE(readOnce.Preload());
        const WeightingLoad expected = LoadWeightings(byQuery, node);
        EXPECT_TRUE(expected == LoadWeightings(readOnce, node)) << node;
        if (wxString(node) == L"A") {
            EXPECT_EQ(2, expected.children);
            EXPECT_EQ(2u, expected.weightings.size());
        }
    }
}

} // namespace
