#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "storage/SolutionContainer.h"

namespace {

void Fill(SolutionContainer& c) {
    c.GetValues().push_back(std::make_unique<SolutionValue>(1, L"A", 10.0));
    SolvabilityRecord& rec = c.GetSolvability();
    rec.items.push_back(std::make_unique<ItemSolvability>(4, L"W", ItemSolvability::Incomplete));
    rec.kind = 2;
    rec.criterionNamed = 1;
    rec.criterionId = 9;
    rec.solvable = 1;
    auto node = std::make_unique<UnmeasuredNode>(3, 7);
    node->missingAlternatives.push_back(std::make_unique<ModelItemID>(1, L"A"));
    c.GetUnmeasuredNodes().push_back(std::move(node));
    c.SetStatus(0);
}

void ExpectCleared(SolutionContainer& c) {
    EXPECT_FALSE(c.HasValues());
    EXPECT_FALSE(c.HasUnmeasuredNodes());
    const SolvabilityRecord& rec = c.GetSolvability();
    EXPECT_TRUE(rec.items.empty());
    EXPECT_EQ(0, rec.kind);
    EXPECT_EQ(0, rec.criterionNamed);
    EXPECT_EQ(0, rec.criterionId);
    EXPECT_EQ(0, rec.solvable);
    EXPECT_EQ(1, c.GetStatus());
}

} // namespace

TEST(SolutionContainer, NewAndResetAreCleared) {
    SolutionContainer c;
    ExpectCleared(c);
    Fill(c);
    EXPECT_TRUE(c.HasValues());
    EXPECT_TRUE(c.HasUnmeasuredNodes());
    c.Reset();
    ExpectCleared(c);

    // Clearing the values alone still sets the status, even with none there.
    SolutionContainer d;
    d.SetStatus(0);
    d.ClearValues();
    EXPECT_EQ(1, d.GetStatus());

    Fill(d); // the destructor frees the rows (leak-checked in the sanitizer build)
}

TEST(SolutionContainer, ClearsEachPartAlone) {
    SolutionContainer c;
    Fill(c);
    c.ClearSolvability();
    EXPECT_TRUE(c.GetSolvability().items.empty());
    EXPECT_EQ(0, c.GetSolvability().kind);
    EXPECT_TRUE(c.HasValues());
    EXPECT_TRUE(c.HasUnmeasuredNodes());
    EXPECT_EQ(0, c.GetStatus());
    c.ClearUnmeasuredNodes();
    EXPECT_FALSE(c.HasUnmeasuredNodes());
    EXPECT_TRUE(c.HasValues());
}

TEST(SolutionValueCompare, ValueThenName) {
    const SolutionValue a80(1, L"A", 80.0001), b80(2, L"B", 80.0004);
    const SolutionValue high(3, L"Z", 90.0), low(4, L"A", 10.0);
    const SolutionValue same1(5, L"Same", 5.0), same2(6, L"Same", 5.0);
    const SolutionValue lower(7, L"a", 5.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const SolutionValue notANumber(8, L"N", nan), huge(9, L"H", 1e300), tiny(10, L"T", -1e300);
    const SolutionValue plusInf(11, L"I", inf), plusInf2(12, L"J", inf);

    struct Case {
        const SolutionValue* a;
        const SolutionValue* b;
        int sign;
        int signByName;
    };
    const Case cases[] = {
        {&a80, &b80, -1, -1},                                // closer than 0.001: equal values, then A before B
        {&b80, &a80, 1, 1},          {&high, &low, -1, 1},   // higher value first; by name A before Z
        {&low, &high, 1, -1},        {&same1, &same2, 0, 0}, // same value, same name
        {&same1, &lower, -1, -1},                            // case-sensitive: "Same" < "a"
        {&a80, nullptr, 0, 0},       {nullptr, &a80, 0, 0},
        {&huge, &tiny, -1, -1},                                 // no overflow of the scaled difference
        {&tiny, &huge, 1, 1},        {&notANumber, &low, 1, 1}, // not a number sorts after every number
        {&low, &notANumber, -1, -1}, {&plusInf, &plusInf2, -1, -1},
    };
    auto sign = [](int v) {
        return (v > 0) - (v < 0);
    };
    for (const auto& c : cases) {
        const wxString label = wxString(c.a ? c.a->name : L"null") + L" vs " + (c.b ? c.b->name : L"null");
        EXPECT_EQ(c.sign, sign(CompareSolutionValues(c.a, c.b))) << label;
        EXPECT_EQ(c.signByName, sign(CompareSolutionValueNames(c.a, c.b))) << label;
    }
}

TEST(SolutionValueCompare, SafeSortWithTolerantComparison) {
    // Values 0.0004 apart chain across many thousandths: the comparison is not
    // transitive here, which std::sort may not be given. The safe sort must
    // stay in bounds, keep every row and order by name within a tie.
    SolutionValueList rows;
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i)
        rows.push_back(std::make_unique<SolutionValue>(i, wxString::Format(L"N%03d", i), (random() % 50) * 0.0004));
    rows.push_back(nullptr);
    std::vector<const SolutionValue*> view;
    for (const auto& r : rows)
        view.push_back(r.get());
    SortSolutionValues(view, CompareSolutionValues);
    ASSERT_EQ(rows.size(), view.size());
    for (const auto& r : rows)
        EXPECT_NE(view.end(), std::find(view.begin(), view.end(), r.get()));

    // Sorting the owning list in place works too and keeps every row.
    SolutionValueList owned;
    owned.push_back(std::make_unique<SolutionValue>(1, L"B", 80.0004));
    owned.push_back(std::make_unique<SolutionValue>(2, L"C", 10.0));
    owned.push_back(std::make_unique<SolutionValue>(3, L"A", 80.0001));
    owned.push_back(std::make_unique<SolutionValue>(4, L"D", 95.0));
    SortSolutionValues(owned, CompareSolutionValues);
    ASSERT_EQ(4u, owned.size());
    EXPECT_EQ(L"D", owned[0]->name);
    EXPECT_EQ(L"A", owned[1]->name);
    EXPECT_EQ(L"B", owned[2]->name);
    EXPECT_EQ(L"C", owned[3]->name);

    SortSolutionValues(owned, CompareSolutionValueNames);
    EXPECT_EQ(L"A", owned[0]->name);
    EXPECT_EQ(L"D", owned[3]->name);
}

TEST(SolutionRanking, DenseRanks) {
    SolutionValueList values;
    values.push_back(std::make_unique<SolutionValue>(1, L"C", 70.0));
    values.push_back(std::make_unique<SolutionValue>(2, L"A", 80.0));
    values.push_back(std::make_unique<SolutionValue>(3, L"D", 65.0));
    values.push_back(std::make_unique<SolutionValue>(4, L"B", 70.0));
    const SolutionRanking ranking(values);
    EXPECT_EQ(2, ranking.GetRank(values[0].get()));
    EXPECT_EQ(1, ranking.GetRank(values[1].get()));
    EXPECT_EQ(3, ranking.GetRank(values[2].get()));
    EXPECT_EQ(2, ranking.GetRank(values[3].get()));

    const SolutionValue stranger(2, L"A", 80.0); // equal content, other row
    EXPECT_EQ(0, ranking.GetRank(&stranger));
    EXPECT_EQ(0, ranking.GetRank(nullptr));

    ASSERT_EQ(4u, ranking.GetSorted().size());
    EXPECT_EQ(L"A", ranking.GetSorted()[0]->name);
    EXPECT_EQ(L"B", ranking.GetSorted()[1]->name); // tie ordered by name
    EXPECT_EQ(L"C", ranking.GetSorted()[2]->name);

    const SolutionRanking none{SolutionValueList()};
    EXPECT_EQ(0, none.GetRank(values[0].get()));
}

// Ranking a hundred thousand solved alternatives takes long enough to need a
// window's progress: its sort and its index both tick, and the ranks are
// the same as without.
TEST(SolutionRanking, ManyRowsTickWhileSortedAndIndexed) {
    constexpr int kCount = 20000;
    SolutionValueList values;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 999);
    for (int i = 0; i < kCount; ++i)
        values.push_back(std::make_unique<SolutionValue>(i, L"A" + std::to_wstring(i), value(random) / 10.0));
    const SolutionRanking quiet(values);

    int ticks = 0;
    const SolutionRanking ranking(values, [&ticks] { ++ticks; });
    // At least one tick in each of the sort's fifteen passes over the rows,
    // and a few while the ranks are indexed.
    EXPECT_GE(ticks, 15 + kCount / 4096);
    ASSERT_EQ(quiet.GetSorted(), ranking.GetSorted());
    for (const auto& row : values)
        ASSERT_EQ(quiet.GetRank(row.get()), ranking.GetRank(row.get()));
}
