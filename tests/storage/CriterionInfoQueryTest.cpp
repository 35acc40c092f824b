/*
 * Checks the criterion-tree queries against small criterion tables opened through sqlfixture. The
 * tests cover the path from a criterion up to its root and its backslash-joined form, the leaves
 * and parents below one node or in the whole table, and the single leaf-or-parent check. They also
 * cover failure on parent cycles, a missing table or no connection. Each test opens its own file,
 * builds one query on it and passes the same list to successive calls, so calls that fill a list
 * must clear it first, while AddIfLeafOrParent appends. The helpers turn a list into names in
 * order, or into a set where the order is not fixed.
 */
#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "SqlFixture.h"
#include "storage/CriterionInfoQuery.h"
#include "storage/ModelItemID.h"

namespace {

// Keeps list order, so a vector comparison also checks order; a null entry appears as "<null>".
std::vector<wxString> Names(const ModelItemIDList& list) {
    std::vector<wxString> names;
    for (const auto& entry : list)
        names.push_back(entry ? entry->name : wxString(L"<null>"));
    return names;
}

// For results whose order the code does not fix. Equal names would collapse, which is why list
// sizes are checked on their own.
std::set<wxString> NameSet(const ModelItemIDList& list) {
    const auto names = Names(list);
    return std::set<wxString>(names.begin(), names.end());
}

// Root -> A -> B -> C -> D, plus a deeper tree:
// R -> X1 -> X2 -> X3 -> X4 -> X5 -> X6 -> X7 -> {Y, Z}, with leaves L1 below
// X1 and L4 below X4: nine levels, so the descendant query makes three passes.
std::unique_ptr<DBConnection> OpenTrees() {
    using sqlfixture::Criterion;
    // The fixture list starts with the criterion table entry, followed by rows given as ID, parent
    // and name; kNoItemID marks the two roots, and the apostrophes in the last name test quoting.
    return sqlfixture::Open(L"trees", {
                                          sqlfixture::kCriterionTable,     Criterion(1, kNoItemID, L"Root"),
                                          Criterion(2, 1, L"A"),           Criterion(3, 2, L"B"),
                                          Criterion(4, 3, L"C"),           Criterion(5, 4, L"D"),
                                          Criterion(10, kNoItemID, L"R"),  Criterion(11, 10, L"X1"),
                                          Criterion(12, 11, L"X2"),        Criterion(13, 12, L"X3"),
                                          Criterion(14, 13, L"X4"),        Criterion(15, 14, L"X5"),
                                          Criterion(16, 15, L"X6"),        Criterion(17, 16, L"X7"),
                                          Criterion(18, 17, L"Y"),         Criterion(19, 17, L"Z"),
                                          Criterion(20, 11, L"L1"),        Criterion(21, 14, L"L4"),
                                          Criterion(22, 10, L"O'Brien's"),
                                      });
}

} // namespace

// Each case gives the names from the criterion up to its root, and the formatted path written root
// first with backslashes. An unknown ID returns false, leaves the list empty and formats to an
// empty string.
TEST(CriterionInfoQuery, PathsUpToTheRoot) {
    auto db = OpenTrees();
    CriterionInfoQuery query(db.get());
    ModelItemIDList path;

    struct Case {
        int id;
        std::vector<wxString> path;
        const wchar_t* formatted;
    };
    const Case cases[] = {
        {5, {L"D", L"C", L"B", L"A", L"Root"}, L"Root\\A\\B\\C\\D"},
        {4, {L"C", L"B", L"A", L"Root"}, L"Root\\A\\B\\C"},
        {2, {L"A", L"Root"}, L"Root\\A"},
        {1, {L"Root"}, L"Root"},
        {19, {L"Z", L"X7", L"X6", L"X5", L"X4", L"X3", L"X2", L"X1", L"R"}, L"R\\X1\\X2\\X3\\X4\\X5\\X6\\X7\\Z"},
        {22, {L"O'Brien's", L"R"}, L"R\\O'Brien's"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(query.GetCriterionPath(c.id, path)) << c.id;
        EXPECT_EQ(c.path, Names(path)) << c.id;
        EXPECT_EQ(wxString(c.formatted), query.FormatPath(path)) << c.id;
    }

    EXPECT_FALSE(query.GetCriterionPath(999, path));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(wxString(), query.FormatPath(path));
}

TEST(CriterionInfoQuery, FormatPathKeepsTheSeparatorOfANullEntry) {
    // FormatPath reads only the list, so a query with no connection serves. The null entry adds an
    // empty name between two separators; the C++ literal stands for Root, two backslashes, Leaf.
    CriterionInfoQuery query(nullptr);
    ModelItemIDList list;
    list.push_back(std::make_unique<ModelItemID>(3, L"Leaf"));
    list.push_back(nullptr);
    list.push_back(std::make_unique<ModelItemID>(1, L"Root"));
    EXPECT_EQ(wxString(L"Root\\\\Leaf"), query.FormatPath(list));
}

TEST(CriterionInfoQuery, LeavesAndParentsBelowACriterion) {
    auto db = OpenTrees();
    CriterionInfoQuery query(db.get());
    ModelItemIDList list;

    // Lists start cleared: a stale entry must not survive.
    list.push_back(std::make_unique<ModelItemID>(77, L"stale"));
    EXPECT_TRUE(query.GetLeafCriteriaBelow(1, list));
    EXPECT_EQ(std::vector<wxString>{L"D"}, Names(list));

    EXPECT_TRUE(query.GetLeafCriteriaBelow(5, list)); // a leaf yields itself
    EXPECT_EQ(std::vector<wxString>{L"D"}, Names(list));

    EXPECT_TRUE(query.GetParentCriteriaBelow(1, list));
    // Parents below a node include the node itself, listed last after A, B and C.
    EXPECT_EQ((std::vector<wxString>{L"A", L"B", L"C", L"Root"}), Names(list));

    EXPECT_TRUE(query.GetParentCriteriaBelow(4, list)); // children are all leaves
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(query.GetParentCriteriaBelow(5, list)); // below a leaf
    EXPECT_TRUE(list.empty());

    EXPECT_TRUE(query.GetLeafCriteriaBelow(10, list));
    EXPECT_EQ((std::set<wxString>{L"L1", L"L4", L"Y", L"Z", L"O'Brien's"}), NameSet(list));
    EXPECT_EQ(5u, list.size());

    EXPECT_TRUE(query.GetParentCriteriaBelow(10, list));
    // Seven X nodes plus R itself; as at Root above, the starting node comes last, so it is
    // removed before the set comparison.
    ASSERT_EQ(8u, list.size());
    EXPECT_EQ(L"R", list.back()->name);
    list.pop_back();
    EXPECT_EQ((std::set<wxString>{L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7"}), NameSet(list));

    // Below X4 lie its own leaf L4 and, through X5 to X7, Y and Z.
    EXPECT_TRUE(query.GetLeafCriteriaBelow(14, list));
    EXPECT_EQ((std::set<wxString>{L"L4", L"Y", L"Z"}), NameSet(list));

    // An unknown id runs its queries and finds nothing.
    EXPECT_TRUE(query.GetLeafCriteriaBelow(999, list));
    EXPECT_TRUE(list.empty());
}

TEST(CriterionInfoQuery, WholeTreeListsAndSingleTests) {
    auto db = OpenTrees();
    CriterionInfoQuery query(db.get());
    ModelItemIDList list;

    EXPECT_TRUE(query.GetLeafCriteria(list));
    EXPECT_EQ((std::set<wxString>{L"D", L"Y", L"Z", L"L1", L"L4", L"O'Brien's"}), NameSet(list));
    EXPECT_TRUE(query.GetParentCriteria(list));
    EXPECT_EQ((std::set<wxString>{L"Root", L"A", L"B", L"C", L"R", L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7"}),
              NameSet(list));

    // AddIfLeafOrParent appends without clearing.
    list.clear();
    struct Case {
        bool isParent;
        int id;
        bool added;
    };
    // Leaf D (5) is added only when asked for a leaf, C (4) only when asked for a parent, and the
    // unknown 999 never; added entries come in call order, D then C.
    const Case cases[] = {
        {true, 5, false}, {false, 5, true}, {true, 4, true}, {false, 4, false}, {false, 999, false},
    };
    for (const auto& c : cases) {
        const size_t before = list.size();
        EXPECT_EQ(c.added, query.AddIfLeafOrParent(c.isParent, c.id, list)) << c.isParent << " " << c.id;
        EXPECT_EQ(before + (c.added ? 1 : 0), list.size());
    }
    EXPECT_EQ((std::vector<wxString>{L"D", L"C"}), Names(list));
}

// IDs 1 to 8 form three rings. Hanger (9) has its parent in the five-member ring, so walking up
// from it never ends at a root.
TEST(CriterionInfoQuery, ParentCyclesInADamagedFileEndWithFalse) {
    using sqlfixture::Criterion;
    auto db = sqlfixture::Open(
        L"cycles", {
                       sqlfixture::kCriterionTable, Criterion(1, 1, L"Self"),                      // its own parent
                       Criterion(2, 3, L"P"), Criterion(3, 2, L"Q"),                               // two in a ring
                       Criterion(4, 8, L"C1"), Criterion(5, 4, L"C2"), Criterion(6, 5, L"C3"),     // five in a ring
                       Criterion(7, 6, L"C4"), Criterion(8, 7, L"C5"), Criterion(9, 6, L"Hanger"), // below the ring
                       Criterion(20, kNoItemID, L"Root"), Criterion(21, 20, L"Fine"),              // a sound part
                   });
    CriterionInfoQuery query(db.get());
    ModelItemIDList list;

    for (int id : {1, 2, 3, 4, 6, 8, 9}) {
        EXPECT_FALSE(query.GetCriterionPath(id, list)) << id;
        // Below Hanger there is nothing, so the downward queries for it are asked of its ring
        // parent 6 instead.
        EXPECT_FALSE(query.GetLeafCriteriaBelow(id == 9 ? 6 : id, list)) << id;
        EXPECT_FALSE(query.GetParentCriteriaBelow(id == 9 ? 6 : id, list)) << id;
    }

    // The sound part of the same file still answers.
    EXPECT_TRUE(query.GetCriterionPath(21, list));
    EXPECT_EQ(wxString(L"Root\\Fine"), query.FormatPath(list));
    // Fine is Root's only child and so its only leaf.
    EXPECT_TRUE(query.GetLeafCriteriaBelow(20, list));
    EXPECT_EQ(std::vector<wxString>{L"Fine"}, Names(list));
}

TEST(CriterionInfoQuery, FailsWithoutTheCriterionTable) {
    // Opened with no entries, the file has no criterion table, so every query fails and the list
    // stays empty.
    auto db = sqlfixture::Open(L"notables", {});
    CriterionInfoQuery query(db.get());
    ModelItemIDList list;
    EXPECT_FALSE(query.GetCriterionPath(1, list));
    EXPECT_FALSE(query.GetLeafCriteriaBelow(1, list));
    EXPECT_FALSE(query.GetParentCriteriaBelow(1, list));
    EXPECT_FALSE(query.GetLeafCriteria(list));
    EXPECT_FALSE(query.GetParentCriteria(list));
    EXPECT_TRUE(list.empty());

    // Without a connection, the whole-tree query fails too.
    CriterionInfoQuery unconnected(nullptr);
    EXPECT_FALSE(unconnected.GetLeafCriteria(list));
}
