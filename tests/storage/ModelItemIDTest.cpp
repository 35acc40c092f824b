/*
 * Tests the helpers for lists of model item ids: MakeIDList renders ids as a parenthesised,
 * comma-separated list, InsertSortedByID and IndexOfID keep and search a list ordered by id,
 * CompareModelItemIDNames orders items by name without regard to case, and IsSQLIDList accepts
 * only text shaped like MakeIDList's output. The Ids helper builds lists in which a 0 stands for a
 * null entry.
 */
#include <memory>

#include <gtest/gtest.h>

#include "storage/ModelItemID.h"

namespace {

// Each id gets an item named "n<id>", and 0 gives a null pointer instead of an item.
ModelItemIDList Ids(std::initializer_list<int> ids) {
    ModelItemIDList list;
    for (int id : ids)
        list.push_back(id == 0 ? nullptr : std::make_unique<ModelItemID>(id, wxString::Format(L"n%d", id)));
    return list;
}

} // namespace

TEST(ModelItemIDList, MakeIDList) {
    struct Case {
        ModelItemIDList list;
        const wchar_t* expected;
    };
    // An empty or all-null list gives "(-1)", which differs from a list holding the id -1, since
    // that id prints as "(4294967295)".
    Case cases[] = {
        {Ids({}), L"(-1)"},         {Ids({5, 9}), L"(5,9)"}, {Ids({3, 7, 12}), L"(3,7,12)"},
        {Ids({3, 0, 7}), L"(3,7)"}, // a null entry is skipped, not left as ",,"
        {Ids({0, 3}), L"(3)"},      {Ids({0}), L"(-1)"},     {Ids({-1}), L"(4294967295)"}, // ids are written unsigned
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.expected), MakeIDList(c.list));
}

TEST(ModelItemIDList, SortedInsertAndBisection) {
    ModelItemIDList list;
    // Duplicates are kept, so the two 2s both stay in the list.
    for (int id : {9, 2, 5, 2, 7})
        InsertSortedByID(list, std::make_unique<ModelItemID>(id, wxString()));
    ASSERT_EQ(5u, list.size());
    const int expected[] = {2, 2, 5, 7, 9};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(expected[i], list[i]->id);

    // For duplicate ids, the first equal entry is found. An id between two entries, one past the
    // end, or any id in an empty list gives -1.
    EXPECT_EQ(0, IndexOfID(list, 2));
    EXPECT_EQ(2, IndexOfID(list, 5));
    EXPECT_EQ(4, IndexOfID(list, 9));
    EXPECT_EQ(-1, IndexOfID(list, 6));
    EXPECT_EQ(-1, IndexOfID(list, 10));
    EXPECT_EQ(-1, IndexOfID(ModelItemIDList(), 1));

    // An equal id goes in front of the equal ones already there.
    auto marker = std::make_unique<ModelItemID>(2, L"new");
    // The return value is the index at which the item was placed.
    EXPECT_EQ(0u, InsertSortedByID(list, std::move(marker)));
    EXPECT_EQ(L"new", list[0]->name);
}

TEST(ModelItemIDList, CompareNamesIgnoringCase) {
    const ModelItemID a(1, L"apple"), b(2, L"Banana"), c(3, L"APPLE");
    EXPECT_LT(CompareModelItemIDNames(&a, &b), 0);
    EXPECT_GT(CompareModelItemIDNames(&b, &a), 0);
    EXPECT_EQ(0, CompareModelItemIDNames(&a, &c));
    // A null on either side compares as equal rather than being ordered.
    EXPECT_EQ(0, CompareModelItemIDNames(&a, nullptr));
    EXPECT_EQ(0, CompareModelItemIDNames(nullptr, &a));
}

TEST(ModelItemIDList, RecognisesOnlyIntegerIdLists) {
    struct Case {
        const wchar_t* text;
        bool valid;
    };
    // Both "(-1)" and "(4294967295)" pass, so every form MakeIDList writes is accepted. Empty
    // items, a bare minus, missing parentheses and any text after the closing parenthesis are
    // refused.
    const Case cases[] = {
        {L"(3,7,12)", true},
        {L"(-1)", true},
        {L"(5)", true},
        {L"(4294967295)", true},
        {L"", false},
        {L"()", false},
        {L"(1,,2)", false},
        {L"(1,)", false},
        {L"(,1)", false},
        {L"(1-2)", false},
        {L"(-)", false},
        {L"(1) OR 1=1", false},
        {L"(1);DROP TABLE Criterion", false},
        {L"(1 OR 1=1)", false},
        {L"1,2", false},
        {L"(1,2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, IsSQLIDList(c.text)) << c.text;
}
