// Questions about the criteria tree answered in SQL, without loading the tree.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "storage/DBTable.h"
#include "storage/ModelItemID.h"

/// Named query over the Criterion table: leaves, parents, the leaves or
/// parents below a criterion, and the path from a criterion up to the root.
/// Get... and List... clear the list first; the other operations append.
/// Entries are appended in row order. A ParentID cycle in a damaged file
/// makes the path and descendant questions answer false instead of looping.
class CriterionInfoQuery : public DBTable {
public:
    explicit CriterionInfoQuery(DBConnection* connection);
    ~CriterionInfoQuery() override;

    /// The criterion, its parent, grandparent and so on up to the root.
    /// False when the id names no criterion or the parents form a cycle.
    virtual bool GetCriterionPath(int id, ModelItemIDList& list);
    /// Every leaf below the criterion, or the criterion itself when it is a leaf.
    virtual bool GetLeafCriteriaBelow(int id, ModelItemIDList& list);
    /// Every criterion with sub-criteria below the criterion, followed by the
    /// criterion itself; empty when all its children are leaves.
    virtual bool GetParentCriteriaBelow(int id, ModelItemIDList& list);
    virtual bool GetLeafCriteria(ModelItemIDList& list);
    virtual bool GetParentCriteria(ModelItemIDList& list);
    /// The names from the last entry to the first, separated by backslashes:
    /// of a path, "Root\A\B". Queries nothing.
    virtual wxString FormatPath(const ModelItemIDList& list);
    virtual bool ListCriteria(bool isParent, ModelItemIDList& list);
    /// Appends the leaves (or parents) below the criterion, three levels a
    /// query, continuing from the third level.
    virtual bool CollectDescendants(int id, bool isParent, ModelItemIDList& list);
    /// One three-level pass: qualifying rows go to `list`, the criteria three
    /// levels down (the next starting points) to `deeper`, which is cleared first.
    virtual bool QueryDescendants(int id, bool isParent, ModelItemIDList& list, ModelItemIDList& deeper);
    virtual void AddCurrentRow(ModelItemIDList& list);
    /// Appends the criterion when it is a leaf (isParent false) or has
    /// sub-criteria (isParent true); true when it was appended.
    virtual bool AddIfLeafOrParent(bool isParent, int id, ModelItemIDList& list);

private:
    std::int32_t id_ = 0;
    wchar_t name_[TextBufferChars(TextColumnBytes(60))] = {};
    std::int32_t tag_ = 0;

    // Criteria already expanded by the running CollectDescendants; a repeat
    // means a cycle.
    std::unordered_set<int> expanded_;
    int collectDepth_ = 0;
};
