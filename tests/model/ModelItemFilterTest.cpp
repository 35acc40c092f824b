// The selection of alternatives and decision makers, and the solver's id lists.
#include "model/ModelItemFilter.h"

#include "model/Model.h"
#include "storage/DBConnection.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Joins the names with bare commas, so one string comparison checks both the members and their
// order; an empty list gives an empty string.
wxString Names(const ModelItemIDList& list) {
    wxString names;
    for (size_t i = 0; i < list.size(); ++i)
        names << (i ? wxS(",") : wxS("")) << list[i]->name;
    return names;
}

// An SQL id list with its ids in ascending order.
wxString SortedIds(const wxString& list) {
    // Drops the enclosing parentheses with Mid, splits on commas and sorts the numbers, so
    // "(12,5,9)" comes back as "(5,9,12)" and the test does not depend on the order the query
    // returned rows.
    std::vector<long> ids;
    // An escape character of 0 turns off wxSplit's escaping, so each comma separates two parts.
    for (const wxString& part : wxSplit(list.Mid(1, list.length() - 2), wxS(','), 0)) {
        long id = 0;
        part.ToLong(&id);
        ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    wxString sorted = wxS("(");
    for (size_t i = 0; i < ids.size(); ++i)
        sorted << (i ? wxS(",") : wxS("")) << ids[i];
    return sorted + wxS(")");
}

// Apple (7), Pear (3) and Zucchini (9); decision makers Default User and
// Bob; criteria root > Cost > {Price, Tax} and root > Quality.
struct FilterFixture : ::testing::Test {
    void SetUp() override {
        // The file is named after the running test, and any leftover copy is removed, so each test
        // starts from its own new database.
        path = testenv::TempDir() + wxS("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               wxS(".orvex");
        if (wxFileExists(path))
            wxRemoveFile(path);
        {
            // The seeding model lives in its own block, so it is closed before the fixture's model
            // opens the same file; the ids 7, 3 and 9 are deliberately out of name order, and
            // Anchor, of Type 1, is the row the filter is expected to leave out.
            Model seed;
            ASSERT_EQ(0, seed.Open(path));
            DBConnection* connection = seed.GetStore().GetDatabase().GetConnection();
            ASSERT_TRUE(connection->ExecSql(
                wxS("INSERT INTO Alternative(ID, Name, Comments, Type) VALUES (7, 'Apple', '', 0), (3, 'Pear', '', 0), "
                    "(9, 'Zucchini', '', 0), (4, 'Anchor', '', 1)")));
            // Commits the inserted rows so that the model opened next reads them.
            connection->CommitTrans();
        }
        ASSERT_EQ(0, model.Open(path));
        Criterion* root = model.GetRootCriterion();
        model.LoadCriterion(root);
        cost = model.CreateCriterion(root, wxS("Cost"), wxString());
        price = model.CreateCriterion(cost, wxS("Price"), wxString());
        tax = model.CreateCriterion(cost, wxS("Tax"), wxString());
        quality = model.CreateCriterion(root, wxS("Quality"), wxString());
        auto code = static_cast<ModelError>(-1);
        // The opened model already holds Default User, as the name check in the first test
        // expects, so adding Bob makes two decision makers.
        ASSERT_NE(nullptr, model.GetDecisionMakers().AddDecisionMaker(&code, wxS("Bob"), wxString(), wxString(), 1));
        ASSERT_TRUE(cost && price && tax && quality);
    }
    // Builds an id list in the given order, putting a comma in front of every id after the first;
    // criteria with ids 5 and 6 give "(5,6)".
    wxString Ids(std::initializer_list<const Criterion*> criteria) {
        wxString ids = wxS("(");
        for (const Criterion* c : criteria)
            ids << (ids.length() > 1 ? wxS(",") : wxS("")) << c->GetID();
        return ids + wxS(")");
    }

    wxString path;
    Model model;
    Criterion *cost = nullptr, *price = nullptr, *tax = nullptr, *quality = nullptr;
};

TEST_F(FilterFixture, IdListsLeaveCompleteSelectionsEmpty) {
    ModelItemFilter filter;
    filter.SetModel(&model);
    // With a model set, the filter starts on the root criterion.
    EXPECT_EQ(model.GetRootCriterion(), filter.GetCriterion());
    filter.SelectAllAlternatives();
    filter.SelectAllDecisionMakers();
    EXPECT_EQ(wxS("Apple,Pear,Zucchini"), Names(filter.GetAlternatives())); // reference ones are not offered
    EXPECT_EQ(wxS("Bob,Default User"), Names(filter.GetDecisionMakers()));

    struct Case {
        const char* what;
        std::function<void()> change;
        wxString dms, criteria, alternatives;
    };
    // A complete selection gives an empty list, meaning no restriction, while an empty one gives
    // "(-1)". The criterion list always names the leaves under the chosen criterion, never Cost
    // itself. Alternatives come in name order, so Apple and Pear give "(7,3)".
    const Case cases[] = {
        {"everything", [] {}, wxS(""), Ids({price, tax, quality}), wxS("")},
        {"one alternative left out", [&] { filter.RemoveAlternative(wxS("Zucchini")); }, wxS(""),
         Ids({price, tax, quality}), wxS("(7,3)")},
        {"no decision maker", [&] { filter.ClearDecisionMakers(); }, wxS("(-1)"), Ids({price, tax, quality}),
         wxS("(7,3)")},
        {"a branch", [&] { filter.SetCriterion(cost); }, wxS("(-1)"), Ids({price, tax}), wxS("(7,3)")},
        {"a leaf", [&] { filter.SetCriterion(quality); }, wxS("(-1)"), Ids({quality}), wxS("(7,3)")},
    };
    // The changes accumulate: each case keeps every earlier one, so the last case has Zucchini
    // left out, no decision maker and Quality chosen.
    for (const Case& c : cases) {
        c.change();
        wxString dms, criteria, alternatives;
        filter.BuildIdLists(dms, criteria, alternatives);
        EXPECT_EQ(c.dms, dms) << c.what;
        EXPECT_EQ(c.criteria, SortedIds(criteria)) << c.what; // the query's row order is its own
        EXPECT_EQ(c.alternatives, alternatives) << c.what;
    }
}

TEST_F(FilterFixture, SelectedTestsAreCaseSensitiveUnlessEverythingIsSelected) {
    ModelItemFilter filter;
    filter.SetModel(&model);
    filter.SelectAllAlternatives();
    filter.SelectAllDecisionMakers();
    // While everything is selected, any name counts as selected, even one that exists nowhere.
    EXPECT_TRUE(filter.IsAlternativeSelected(wxS("no such name")));
    EXPECT_TRUE(filter.IsDecisionMakerSelected(wxS("nobody")));

    filter.RemoveAlternative(wxS("Pear"));
    filter.RemoveDecisionMaker(wxS("Bob"));
    // Once the selection is partial, a name must match exactly, case included.
    EXPECT_TRUE(filter.IsAlternativeSelected(wxS("Apple")));
    EXPECT_FALSE(filter.IsAlternativeSelected(wxS("apple")));
    EXPECT_FALSE(filter.IsAlternativeSelected(wxS("Pear")));
    EXPECT_TRUE(filter.IsDecisionMakerSelected(wxS("Default User")));
    EXPECT_FALSE(filter.IsDecisionMakerSelected(wxS("Bob")));
}

TEST_F(FilterFixture, ApplyToReplacesTheTargetsSelection) {
    ModelItemFilter source;
    source.SetModel(&model);
    source.SelectAllAlternatives();
    source.RemoveAlternative(wxS("Apple"));
    // Decision makers are selected by ModelItemID, so the id and name must be given together.
    source.AddDecisionMaker(ModelItemID(1, wxS("Default User")));
    source.SetCriterion(cost);

    ModelItemFilter target;
    // These stale entries must disappear, since ApplyTo replaces the target's lists instead of
    // merging into them.
    target.AddAlternative(ModelItemID(42, wxS("Stale")));
    target.AddDecisionMaker(ModelItemID(43, wxS("Gone")));
    source.ApplyTo(&target);
    EXPECT_EQ(&model, target.GetModel());
    EXPECT_EQ(cost, target.GetCriterion());
    EXPECT_EQ(wxS("Pear,Zucchini"), Names(target.GetAlternatives()));
    EXPECT_EQ(wxS("Default User"), Names(target.GetDecisionMakers()));
    // Copies, not shared entries.
    EXPECT_NE(source.GetAlternatives()[0].get(), target.GetAlternatives()[0].get());
}

// Names order as their UTF-16 code units do: a character beyond U+FFFF
// (a surrogate pair, D83D...) comes before U+E000..U+FFFF, and a prefix first.
TEST(ModelItemFilter, NamesOrderByUtf16CodeUnits) {
    ModelItemFilter filter;
    int id = 0;
    // Uppercase B sorts before lowercase a, the empty name comes first, and "a" comes before "ab".
    for (const wchar_t* name : {L"b", L"\U0001F600", L"a", L"\uFFFD", L"ab", L"", L"B", L"\U0001F601", L"\uE000"})
        filter.AddAlternative(ModelItemID(++id, name));
    EXPECT_EQ(wxString(L",B,a,ab,b,\U0001F600,\U0001F601,\uE000,\uFFFD"), Names(filter.GetAlternatives()));
}

// A copied selection keeps the order that adding its entries one after
// another gives, equal names included (told apart by their ids).
TEST(ModelItemFilter, ApplyToKeepsTheOrderOfAddingOneByOne) {
    struct Case {
        const char* what;
        std::vector<const wchar_t*> names;
    };
    const Case kCases[] = {
        {"rising", {L"a", L"B", L"b", L"c"}},
        {"equal names", {L"x", L"y", L"x", L"x", L"a", L"y"}},
        {"all equal", {L"same", L"same", L"same"}},
        {"empty", {}},
    };
    for (const auto& c : kCases) {
        ModelItemFilter source;
        for (size_t i = 0; i < c.names.size(); ++i) {
            source.AddAlternative(ModelItemID(static_cast<int>(i + 1), c.names[i]));
            source.AddDecisionMaker(ModelItemID(static_cast<int>(i + 1), c.names[i]));
        }
        // byHand rebuilds the alternatives by adding them one at a time; whatever ApplyTo produces
        // must match it entry by entry.
        ModelItemFilter byHand;
        for (const auto& entry : source.GetAlternatives())
            byHand.AddAlternative(*entry);
        ModelItemFilter target;
        source.ApplyTo(&target);
        // Both of the target's lists are checked against the same expected order, because the
        // source received identical entries as alternatives and as decision makers.
        for (const ModelItemIDList* copied : {&target.GetAlternatives(), &target.GetDecisionMakers()}) {
            ASSERT_EQ(byHand.GetAlternatives().size(), copied->size()) << c.what;
            for (size_t i = 0; i < copied->size(); ++i) {
                EXPECT_EQ(byHand.GetAlternatives()[i]->id, (*copied)[i]->id) << c.what << " at " << i;
                EXPECT_EQ(byHand.GetAlternatives()[i]->name, (*copied)[i]->name) << c.what << " at " << i;
            }
        }
    }
}

TEST(ModelItemFilter, WithoutAModelEveryListComesFromTheArrays) {
    ModelItemFilter filter;
    // Without a model there is no criterion, no decision maker to select and no leaf to list, so
    // the first two id lists come out as "(-1)".
    filter.SetModel(nullptr);
    EXPECT_EQ(nullptr, filter.GetCriterion());
    filter.AddAlternative(ModelItemID(5, wxS("B")));
    filter.AddAlternative(ModelItemID(6, wxS("A")));
    filter.SelectAllDecisionMakers(); // nothing to select from
    wxString dms, criteria, alternatives;
    filter.BuildIdLists(dms, criteria, alternatives);
    EXPECT_EQ(wxS("(-1)"), dms);
    EXPECT_EQ(wxS("(-1)"), criteria);
    // Only the alternatives added by hand are listed, in name order: A (6) before B (5).
    EXPECT_EQ(wxS("(6,5)"), alternatives);
    EXPECT_FALSE(filter.IsAlternativeSelected(wxS("C")));
    filter.SelectAllAlternatives();
    // With no model there is nothing to select from, so selecting all leaves the alternative list
    // empty.
    EXPECT_TRUE(filter.GetAlternatives().empty());
}

TEST(ModelItemFilter, NameOrderKeepsEqualNamesAndRemovesOneAtATime) {
    ModelItemFilter filter;
    const struct {
        int id;
        const wxChar* name;
    } entries[] = {
        {1, wxS("Pear")}, {2, wxS("apple")}, {3, wxS("Pea")}, {4, wxS("Apple")}, {5, wxS("Pear")}, {6, wxS("")},
    };
    for (const auto& e : entries)
        filter.AddAlternative(ModelItemID(e.id, e.name));
    ModelItemIDList untouched;
    // Inserting a null entry leaves the target list untouched.
    filter.InsertSorted(untouched, nullptr);
    EXPECT_TRUE(untouched.empty());
    EXPECT_EQ(wxS(",Apple,Pea,Pear,Pear,apple"), Names(filter.GetAlternatives()));
    // The later of two equal names goes in front of the one the search met.
    EXPECT_EQ(5, filter.GetAlternatives()[3]->id);

    filter.RemoveAlternative(wxS("Pear"));
    EXPECT_EQ(wxS(",Apple,Pea,Pear,apple"), Names(filter.GetAlternatives()));
    // Removal goes by exact name, so "pear" matches nothing. Each call removes one entry, so it
    // takes two calls to remove both Pears.
    filter.RemoveAlternative(wxS("pear")); // absent: nothing happens
    filter.RemoveAlternative(wxS("Pear"));
    EXPECT_EQ(wxS(",Apple,Pea,apple"), Names(filter.GetAlternatives()));

    int index = -1;
    // When the search fails, index is set to where the name would be inserted: "Peach" sorts after
    // "Pea" and before "apple", so it lands at 3.
    EXPECT_FALSE(filter.FindByName(filter.GetAlternatives(), wxS("Peach"), &index));
    EXPECT_EQ(3, index);
}

// Selecting every one of many alternatives is long enough to need a window's
// progress: the caller hears of it all along, and gets the same selection.
TEST(ModelItemFilter, SelectingManyAlternativesTicksAllAlong) {
    const wxString path = testenv::TempDir() + wxS("/ManyAlternatives.orvex");
    if (wxFileExists(path))
        wxRemoveFile(path);
    constexpr int kCount = 20000;
    {
        Model seed;
        ASSERT_EQ(0, seed.Open(path));
        DBConnection* connection = seed.GetStore().GetDatabase().GetConnection();
        // Named against their ids, so that the sort has work to do.
        ASSERT_TRUE(connection->ExecSql(
            wxString::Format(wxS("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
                                 "INSERT INTO Alternative(ID, Name, Comments, Type) "
                                 "SELECT i, printf('Item %%05d', %d - i), '', 0 FROM n"),
                             kCount, kCount)));
        connection->CommitTrans();
    }
    Model model;
    ASSERT_EQ(0, model.Open(path));
    ModelItemFilter quiet;
    quiet.SetModel(&model);
    quiet.SelectAllAlternatives();

    ModelItemFilter watched;
    watched.SetModel(&model);
    int ticks = 0;
    // Records how many alternatives were already taken at the first tick; a value strictly between
    // 0 and kCount shows the callback runs while the copy is still in progress.
    int takenAtFirstTick = -1;
    watched.SelectAllAlternatives([&] {
        ++ticks;
        if (takenAtFirstTick < 0)
            takenAtFirstTick = static_cast<int>(watched.GetAlternatives().size());
    });
    // Both the copy of the names and their sort tick, at least once for
    // every few thousand alternatives.
    EXPECT_GT(takenAtFirstTick, 0);
    EXPECT_LT(takenAtFirstTick, kCount);
    // Requires at least 2 * 20000 / 4096 = 9 ticks in integer arithmetic over the copy and the
    // sort together.
    EXPECT_GE(ticks, 2 * kCount / 4096);
    ASSERT_EQ(quiet.GetAlternatives().size(), watched.GetAlternatives().size());
    ASSERT_EQ(static_cast<size_t>(kCount), watched.GetAlternatives().size());
    EXPECT_EQ(Names(quiet.GetAlternatives()), Names(watched.GetAlternatives()));
    // "Item 00000" belongs to id 20000, the last row inserted, so finding it in front shows that
    // the sort ran.
    EXPECT_EQ(wxS("Item 00000"), watched.GetAlternatives().front()->name);
}

} // namespace
