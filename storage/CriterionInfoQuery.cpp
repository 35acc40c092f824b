/*
 * Answers questions about the criteria tree by putting criterion ids into SQL text, running it
 * through QueryBySqlStmt and appending each fetched row to a list. Rows land in id_, name_ and
 * tag_ by column position, so every query selects an id, a name and a number that tells which set
 * the row belongs to. Descendant questions reach three levels per query and recurse from the third
 * level, with expanded_ stopping a repeated criterion. The path question climbs two levels per
 * query until no parent is left.
 */
#include "storage/CriterionInfoQuery.h"

#include <unordered_set>

namespace {

wxString Id(int id) {
    // Decimal digits only, so the text goes into the SQL without quotes.
    return wxString::Format(L"%u", static_cast<unsigned>(id));
}

} // namespace

CriterionInfoQuery::CriterionInfoQuery(DBConnection* connection)
    : DBTable(connection, L"CriterionInfoQuery", 3, wxEmptyString, true) {
    // Bound by position, matching the three selected values of every query in this file; the third
    // lands in tag_.
    SetColDefs(0, L"ID", COLUMN_KIND_INTEGER, &id_, COLUMN_CTYPE_INTEGER, sizeof(id_));
    SetColDefs(1, L"Name", COLUMN_KIND_TEXT, name_, COLUMN_CTYPE_TEXT, TextColumnBytes(60));
    SetColDefs(2, L"ID", COLUMN_KIND_INTEGER, &tag_, COLUMN_CTYPE_INTEGER, sizeof(tag_));
    Open(false, false);
}

CriterionInfoQuery::~CriterionInfoQuery() = default;

void CriterionInfoQuery::AddCurrentRow(ModelItemIDList& list) {
    list.push_back(std::make_unique<ModelItemID>(id_, wxString(name_)));
}

bool CriterionInfoQuery::AddIfLeafOrParent(bool isParent, int id, ModelItemIDList& list) {
    // For id 5 and isParent false the condition reads (ID = 5) AND (5 NOT IN (SELECT ParentID FROM
    // Criterion)), so a row comes back only when the criterion exists and no criterion names it as
    // parent.
    const wxString sql = L"SELECT ID, Name, 1 FROM Criterion WHERE (ID = " + Id(id) + L") AND (" + Id(id) +
                         (isParent ? L" " : L" NOT ") + L"IN (SELECT ParentID FROM Criterion))";
    if (!QueryBySqlStmt(sql) || !GetNext())
        return false;
    AddCurrentRow(list);
    return true;
}

bool CriterionInfoQuery::ListCriteria(bool isParent, ModelItemIDList& list) {
    list.clear();
    const wxString sql = wxString(L"SELECT ID, Name, 1 FROM Criterion WHERE ID ") + (isParent ? L"" : L"NOT ") +
                         L"IN (SELECT ParentID FROM Criterion)";
    if (!QueryBySqlStmt(sql))
        return false;
    while (GetNext())
        AddCurrentRow(list);
    return true;
}

bool CriterionInfoQuery::GetLeafCriteria(ModelItemIDList& list) {
    return ListCriteria(false, list);
}

bool CriterionInfoQuery::GetParentCriteria(ModelItemIDList& list) {
    return ListCriteria(true, list);
}

bool CriterionInfoQuery::QueryDescendants(int id, bool isParent, ModelItemIDList& list, ModelItemIDList& deeper) {
    deeper.clear();
    const wxString n = Id(id);
    // The first select takes children, grandchildren and great-grandchildren that match isParent,
    // tagged 1. The second takes every great-grandchild, tagged 2, as the next starting points, so
    // a matching great-grandchild comes back once in each set.
    const wxString sql = L"SELECT ID, Name, 1 SetNum FROM Criterion WHERE (ParentID IN"
                         L" (SELECT ID FROM Criterion WHERE (ParentID IN (SELECT ID FROM Criterion WHERE"
                         L" ParentID = " +
                         n +
                         L"))) OR "
                         L" (ParentID IN (SELECT ID FROM Criterion WHERE ParentID = " +
                         n + L")) OR (ParentID = " + n +
                         L"))"
                         L" AND (ID " +
                         (isParent ? L"" : L"NOT ") +
                         L"IN (SELECT ParentID FROM Criterion))"
                         L" UNION SELECT ID, Name, 2 SetNum FROM Criterion WHERE ParentID IN"
                         L" (SELECT ID FROM Criterion WHERE (ParentID IN (SELECT ID FROM Criterion WHERE"
                         L" ParentID = " +
                         n + L")))";
    if (!QueryBySqlStmt(sql))
        return false;
    while (GetNext())
        AddCurrentRow(tag_ == 1 ? list : deeper);
    return true;
}

bool CriterionInfoQuery::CollectDescendants(int id, bool isParent, ModelItemIDList& list) {
    // The outermost call owns the record of expanded criteria.
    if (collectDepth_ == 0)
        expanded_.clear();
    if (!expanded_.insert(id).second)
        return false;

    ModelItemIDList deeper;
    bool ok = QueryDescendants(id, isParent, list, deeper);
    ++collectDepth_;
    for (const auto& entry : deeper) {
        if (!ok)
            break;
        ok = CollectDescendants(entry->id, isParent, list);
    }
    --collectDepth_;
    return ok;
}

bool CriterionInfoQuery::GetLeafCriteriaBelow(int id, ModelItemIDList& list) {
    list.clear();
    const bool ok = CollectDescendants(id, false, list);
    // A leaf has no children, so the collection is empty and the criterion itself is tried; the
    // result of that add does not change the answer.
    if (ok && list.empty())
        AddIfLeafOrParent(false, id, list);
    return ok;
}

bool CriterionInfoQuery::GetParentCriteriaBelow(int id, ModelItemIDList& list) {
    list.clear();
    const bool ok = CollectDescendants(id, true, list);
    if (ok && !list.empty())
        AddIfLeafOrParent(true, id, list);
    return ok;
}

bool CriterionInfoQuery::GetCriterionPath(int id, ModelItemIDList& list) {
    list.clear();
    bool found = false;
    std::unordered_set<int> seen;
    if (QueryBySqlStmt(L"SELECT ID, Name, 1 FROM Criterion WHERE ID = " + Id(id)) && GetNext()) {
        AddCurrentRow(list);
        seen.insert(id_);
        found = true;
    }

    // Two levels up a pass, until no ancestor is left above the root.
    int current = id;
    for (;;) {
        const wxString c = Id(current);
        const wxString sql =
            L"SELECT Parent.ID, Parent.Name, 1 OPriority FROM Criterion Child, Criterion Parent"
            L" WHERE Child.ParentID = Parent.ID AND Child.ID = " +
            c +
            L" UNION"
            L" SELECT GParent.ID, GParent.Name, 2 OPriority FROM Criterion Child, Criterion Parent, Criterion GParent"
            L" WHERE Parent.ParentID = GParent.ID AND Child.ParentID = Parent.ID AND Child.ID = " +
            c + L" ORDER BY OPriority";
        if (!QueryBySqlStmt(sql))
            break;
        bool rows = false;
        while (GetNext()) {
            // An ancestor that is already on the path: the parents form a
            // cycle, and the path would never reach a root.
            if (!seen.insert(id_).second)
                return false;
            AddCurrentRow(list);
            current = id_;
            rows = true;
            found = true;
        }
        // No row means the last criterion has no parent, or the id named no criterion.
        if (!rows)
            break;
    }
    return found;
}

wxString CriterionInfoQuery::FormatPath(const ModelItemIDList& list) {
    wxString path;
    // Walks backwards, since a path list runs from the criterion up to the root; an empty entry
    // still gets its separator.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it != list.rbegin())
            path << PathSeparator;
        if (*it)
            path << (*it)->name;
    }
    return path;
}
