// Message lines made from a result container: the solution, why a model
// cannot be solved, and the criteria that lack measurements.
#include "solve/SolutionText.h"

#include "SolveTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct SolutionTextTest : ::testing::Test {
    void SetUp() override {
        // Renames the root to Goal, so every path text expected below starts with "Goal" rather
        // than the model's default root name.
        ASSERT_TRUE(model->EditCriterion(model.Root(), wxS("Goal"), wxString(), true));
        cost = model.AddCriterion(model.Root(), wxS("Cost"));
        ASSERT_NE(nullptr, cost);
    }

    // Adds a solvability item with id 0. In the expected texts, state 0 reads as 'unconnected',
    // state 2 as 'incomplete', and state 1 is counted but never listed.
    void AddItem(const wxChar* name, int state) {
        text.GetSolvability().items.push_back(std::make_unique<ItemSolvability>(0, name, state));
    }

    solvetest::TestModel model;
    Criterion* cost = nullptr;
    // Declared after model, so the model is already open when the text takes its address.
    SolutionText text{&model.Get()};
};

TEST_F(SolutionTextTest, SolutionListsEveryValueWithThreeDecimalsInAnyLocale) {
    // With no values, both the solution and the suggestion are empty strings, with no "Solution:"
    // head.
    EXPECT_EQ(wxString(), text.FormatSolution());
    EXPECT_EQ(wxString(), text.FormatSuggestion());

    text.GetValues().push_back(std::make_unique<SolutionValue>(1, wxS("Villa"), 72.5));
    // Names shorter than twenty characters are padded to twenty ("Villa" plus 15 spaces). Longer
    // names are printed whole, with no padding. 1/3 rounds to 0.333.
    text.GetValues().push_back(std::make_unique<SolutionValue>(2, wxS("A name of more than twenty"), 1.0 / 3));
    text.GetValues().push_back(std::make_unique<SolutionValue>(3, wxS("Flat"), -4.0));
    const wxString expected = wxS("Solution:\n"
                                  "\tVilla               \t72.500\n"
                                  "\tA name of more than twenty\t0.333\n"
                                  "\tFlat                \t-4.000\n");
    // Formatting runs while a decimal comma locale may be active, yet the expected text keeps
    // points. IsActive goes into the failure message because that locale may not be installed.
    testfiles::DecimalCommaLocale comma;
    EXPECT_EQ(expected, text.FormatSolution()) << "decimal comma locale active: " << comma.IsActive();

    // The suggestion belongs to status 0 only, which nothing but a caller sets.
    EXPECT_EQ(1, text.GetStatus());
    EXPECT_EQ(wxString(), text.FormatSuggestion());
    // Status 0 makes the suggestion non-empty, and FormatSolution then appends it after the value
    // lines.
    text.SetStatus(0);
    const wxString suggestion = wxS("Suggestion: add a rating as the listed result and its revseral (negative "
                                    "values) are both solutions.\n");
    EXPECT_EQ(suggestion, text.FormatSuggestion());
    EXPECT_EQ(expected + suggestion, text.FormatSolution());
}

TEST_F(SolutionTextTest, UnsolvableTextNamesThePathAndTheItemsNotConnected) {
    // None leaves criterionNamed at 0. Cost names the fixture's Cost criterion. Missing names an
    // id, 987654, that no criterion in the model has.
    enum Failing { None, Cost, Missing };
    struct Row {
        const wxChar* name;
        int state;
    };
    struct UnsolvableCase {
        int kind;
        Failing failing;
        std::vector<Row> rows;
        const wxChar* expected;
    };
    const wxString allUnconnected = wxS("\nWarning:  All alternatives unconnected.  Ensure that at least one "
                                        "decision maker has a non-zero weight.\n");
    // Kind 1 reads "rating(s)", kind 2 "weight(s)", and kind 0 gives no word, hence "1 :". The
    // count in the head is every row, listed or not. With no rows the whole text is empty.
    const UnsolvableCase cases[] = {
        {1, Cost, {}, wxS("")},
        {1,
         Cost,
         {{wxS("Villa"), 0}, {wxS("Flat"), 2}},
         wxS("Cannot solve for 2 rating(s) on path Goal\\Cost:  'Villa' unconnected, 'Flat' incomplete")},
        // Connected rows count in the head but are not listed; no separator
        // runs ahead of the first item listed.
        {1, None, {{wxS("Villa"), 1}, {wxS("Flat"), 1}}, wxS("Cannot solve for 2 rating(s):  ")},
        {2,
         Cost,
         {{wxS("W1"), 1}, {wxS("W2"), 2}, {wxS("W3"), 0}},
         wxS("Cannot solve for 3 weight(s) on path Goal\\Cost:  'W2' incomplete, 'W3' unconnected")},
        // The warning belongs to ratings only.
        {2,
         None,
         {{wxS("W1"), 0}, {wxS("W2"), 0}},
         wxS("Cannot solve for 2 weight(s):  'W1' unconnected, 'W2' unconnected")},
        // A criterion whose path cannot be listed gives no path part.
        {0, Missing, {{wxS("X"), 2}}, wxS("Cannot solve for 1 :  'X' incomplete")},
    };
    for (const UnsolvableCase& c : cases) {
        // Reset empties the record between cases; without it, items from earlier cases would pile
        // up in the count and the list.
        text.Reset();
        SolvabilityRecord& record = text.GetSolvability();
        record.kind = c.kind;
        record.criterionNamed = c.failing == None ? 0 : 1;
        record.criterionId = c.failing == Cost ? cost->GetID() : 987654;
        for (const Row& row : c.rows)
            AddItem(row.name, row.state);
        EXPECT_EQ(wxString(c.expected), text.FormatUnsolvable());
    }

    // Kind 1 with every item at state 0 is the only case here that appends the all-unconnected
    // warning. Mixed states or kind 2 leave it off.
    text.Reset();
    text.GetSolvability().kind = 1;
    AddItem(wxS("Villa"), 0);
    AddItem(wxS("Flat"), 0);
    EXPECT_EQ(wxS("Cannot solve for 2 rating(s):  'Villa' unconnected, 'Flat' unconnected") + allUnconnected,
              text.FormatUnsolvable());
}

TEST_F(SolutionTextTest, MissingAlternativesAndPathsOfTheNodes) {
    // The second argument is the criterion whose path is shown. The missing alternatives are
    // listed in the order they were pushed.
    auto node = std::make_unique<UnmeasuredNode>(1, cost->GetID());
    node->missingAlternatives.push_back(std::make_unique<ModelItemID>(5, wxS("Villa")));
    node->missingAlternatives.push_back(std::make_unique<ModelItemID>(6, wxS("Flat")));
    text.GetUnmeasuredNodes().push_back(std::move(node));
    text.GetUnmeasuredNodes().push_back(std::make_unique<UnmeasuredNode>(1, model.Root()->GetID()));

    EXPECT_EQ(wxS("Missing alternatives on path Goal\\Cost:  Villa, Flat"), text.FormatMissingAlternatives(0));
    // A node with no missing alternatives gets the path alone, with no colon part. Index 2 is past
    // the end and gives an empty string.
    EXPECT_EQ(wxS("Missing alternatives on path Goal"), text.FormatMissingAlternatives(1));
    EXPECT_EQ(wxString(), text.FormatMissingAlternatives(2));

    ModelItemIDList path;
    // The path runs from the node's criterion up to the root: Cost first, then Goal.
    ASSERT_TRUE(text.GetUnmeasuredNodePath(0, path));
    ASSERT_EQ(2u, path.size());
    EXPECT_EQ(cost->GetID(), path[0]->id);
    EXPECT_EQ(model.Root()->GetID(), path[1]->id);
    // A failed lookup also empties the path that was passed in, not only returns false.
    EXPECT_FALSE(text.GetUnmeasuredNodePath(2, path));
    EXPECT_TRUE(path.empty());

    // The failing criterion's path only while the record says unsolvable.
    SolvabilityRecord& record = text.GetSolvability();
    record.criterionNamed = 1;
    record.criterionId = cost->GetID();
    ASSERT_TRUE(text.GetUnsolvablePath(path));
    EXPECT_EQ(2u, path.size());
    // Setting solvable to 1 alone is enough to make the unsolvable path unavailable.
    record.solvable = 1;
    EXPECT_FALSE(text.GetUnsolvablePath(path));
    EXPECT_TRUE(path.empty());

    // Without a model there is no path and no path text.
    text.SetModel(nullptr);
    record.solvable = 0;
    EXPECT_FALSE(text.GetUnsolvablePath(path));
    EXPECT_FALSE(text.GetUnmeasuredNodePath(0, path));
    EXPECT_EQ(wxString(), text.GetCriterionPathText(cost->GetID()));
    // The missing alternatives text is still written, with an empty path in front of its list.
    EXPECT_EQ(wxS("Missing alternatives on path :  Villa, Flat"), text.FormatMissingAlternatives(0));
}

// The text of a solve of a hundred thousand alternatives takes a good part
// of a second to write: it ticks along the way, and reads the same.
TEST_F(SolutionTextTest, ALongSolutionTicksWhileWritten) {
    // 20000 values with integer division give 20000 / 4096 = 4, the least number of ticks the
    // check accepts.
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i)
        text.GetValues().push_back(std::make_unique<SolutionValue>(i + 1, wxString::Format(wxS("Item %d"), i), 0.5));
    const wxString quiet = text.FormatSolution();
    int ticks = 0;
    // The callback must not change the text: it is compared with the output of the run without
    // one.
    EXPECT_EQ(quiet, text.FormatSolution([&ticks] { ++ticks; }));
    EXPECT_GE(ticks, kCount / 4096);
}

} // namespace
