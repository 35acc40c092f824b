/*
 * Loads one decision maker's weightings of one criterion node: the rated child criteria as items
 * (sorted by id), one weighting per weight ruler, and per ruler a two-column matrix of (1-based
 * item position, value) with a weight of 1.0. It has two paths. After Preload, which needs a
 * decision-maker id, the Criterion, WeightRuler and WeightRulerValues rows of that decision maker
 * are held in id-sorted vectors, and LoadPreloaded filters them in memory. Without a preload,
 * LoadData matches by name through three queries that MakeQueries builds and FreeQueries drops
 * after each load. Setting a decision maker discards the preload, and setting a criterion recounts
 * its children.
 */
#include "solverlib/WeightDataSource.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include <wx/log.h>

#include "solverlib/ColumnReads.h"

#include "storage/DBManager.h"
#include "storage/Matrix.h"

namespace {

// The trailing space lets a where clause or a further table alias follow the table list directly.
const wxString kWeightingFrom = L"FROM DecisionMaker, WeightRuler, WeightRulerValues, Criterion ";

// Each derived integer column of these queries is a 4-byte integer with the same trailing flag
// set, so the definition is shared here.
void DefineDerivedInteger(DBTable& table, int index, const wchar_t* name, std::int32_t* buffer) {
    table.SetColDefs(index, name, COLUMN_KIND_INTEGER, buffer, COLUMN_CTYPE_INTEGER, 4, false, false, false, true);
}

} // namespace

// An empty name adds no condition. A given name adds its condition followed by AND, so the join
// conditions can always close the clause. For example, decision maker "A" with an empty criterion
// gives "WHERE DecisionMaker.Name = <A quoted> AND DecisionMaker.ID = WeightRuler.DMEvaluatorID
// AND ...".
wxString BuildWeightRulerWhereClause(const wxString& decisionMaker, const wxString& criterion,
                                     DBConnection* connection) {
    wxString clause = L"WHERE ";
    if (!decisionMaker.empty())
        clause += L"DecisionMaker.Name = " + QuoteSQLString(decisionMaker, connection) + L" AND ";
    if (!criterion.empty())
        clause += L"Criterion.Name = " + QuoteSQLString(criterion, connection) + L" AND ";
    clause += L"DecisionMaker.ID = WeightRuler.DMEvaluatorID "
              L"AND WeightRuler.ID = WeightRulerValues.WeightRulerID "
              L"AND WeightRuler.CriterionID = Criterion.ID ";
    return clause;
}

// ---------------------------------------------------------------------------

UsedCriteriaQuery::UsedCriteriaQuery(DBConnection* connection)
    : DBTable(connection, L"UsedCriteriaQuery", 2, L"UsedCriteriaQuery", true) {
    SetColDefs(0, L"CriterionID", COLUMN_KIND_INTEGER, &CriterionID, COLUMN_CTYPE_INTEGER, 4);
    SetColDefs(1, L"Name", COLUMN_KIND_TEXT, Name, COLUMN_CTYPE_TEXT, 120);
    Open(false, false);
}

// The first Criterion alias is the ruler's node, and ValuesCriterion is the criterion each value
// names. A value whose criterion no longer exists drops out of the join, and GROUP BY lists a
// criterion only once even when several rulers rate it.
bool UsedCriteriaQuery::Load(const wxString& decisionMaker, const wxString& criterion, ModelItemIDList& items) {
    items.clear();
    if (!QueryBySqlStmt(L"SELECT WeightRulerValues.CriterionID, ValuesCriterion.Name " + kWeightingFrom +
                        L", Criterion ValuesCriterion " +
                        BuildWeightRulerWhereClause(decisionMaker, criterion, GetConnection()) +
                        L" AND WeightRulerValues.CriterionID = ValuesCriterion.ID"
                        L" GROUP BY WeightRulerValues.CriterionID, ValuesCriterion.Name"
                        L" ORDER BY WeightRulerValues.CriterionID"))
        return false;
    // InsertSortedByID keeps the items in id order, the order the positions written into the
    // matrices refer to.
    while (GetNext())
        InsertSortedByID(items, std::make_unique<ModelItemID>(CriterionID, wxString(Name)));
    return true;
}

// ---------------------------------------------------------------------------

WeightRulerInfoQuery::WeightRulerInfoQuery(DBConnection* connection)
    : DBTable(connection, L"WeightRulerInfoQuery", 4, L"WeightRulerInfoQuery", true) {
    SetColDefs(0, L"Name", COLUMN_KIND_TEXT, Name, COLUMN_CTYPE_TEXT, 120);
    DefineDerivedInteger(*this, 1, L"DMEvaluatorID", &DMEvaluatorID);
    DefineDerivedInteger(*this, 2, L"ItemCount", &ItemCount);
    DefineDerivedInteger(*this, 3, L"WeightRulerID", &WeightRulerID);
    Open(false, false);
}

// One row per ruler that has at least one value. The same ORDER BY on the ruler id as the values
// query lets ReadWeightings merge the two result sets in one pass.
bool WeightRulerInfoQuery::Run(const wxString& decisionMaker, const wxString& criterion) {
    // The ruler's id comes along so that its values are matched to it by id.
    return QueryBySqlStmt(L"SELECT WeightRuler.Name, WeightRuler.DMEvaluatorID, COUNT(WeightRulerValues.Val)  "
                          L"ItemCount, WeightRuler.ID WeightRulerID " +
                          kWeightingFrom + BuildWeightRulerWhereClause(decisionMaker, criterion, GetConnection()) +
                          L" GROUP BY WeightRuler.ID, WeightRuler.Name, WeightRuler.DMEvaluatorID "
                          L" ORDER BY WeightRuler.ID");
}

// ---------------------------------------------------------------------------

WeightRulerValuesQuery::WeightRulerValuesQuery(DBConnection* connection)
    : DBTable(connection, L"WeightRulerValuesQuery", 3, L"WeightRulerValuesQuery", true) {
    DefineDerivedInteger(*this, 0, L"WeightRulerID", &WeightRulerID);
    DefineDerivedInteger(*this, 1, L"CriterionID", &CriterionID);
    SetColDefs(2, L"Val", COLUMN_KIND_FLOAT, &Val, COLUMN_CTYPE_DOUBLE, 8, false, false, false, true);
    Open(false, false);
}

// Grouping on all three columns collapses rows that repeat the same ruler, criterion and value.
bool WeightRulerValuesQuery::Run(const wxString& decisionMaker, const wxString& criterion) {
    return QueryBySqlStmt(
        L"SELECT WeightRulerValues.WeightRulerID, WeightRulerValues.CriterionID, WeightRulerValues.Val " +
        kWeightingFrom + BuildWeightRulerWhereClause(decisionMaker, criterion, GetConnection()) +
        L" GROUP BY WeightRulerValues.WeightRulerID, WeightRulerValues.CriterionID, WeightRulerValues.Val "
        L" ORDER BY WeightRulerValues.WeightRulerID, WeightRulerValues.CriterionID");
}

// ---------------------------------------------------------------------------

WeightDataSource::~WeightDataSource() {
    FreeQueries();
}

// The preloaded rows belong to the previous decision maker, so the preload no longer holds.
void WeightDataSource::SetDecisionMaker(const wxString& name) {
    decisionMaker_ = name;
    preloaded_ = false;
}

void WeightDataSource::SetDecisionMakerId(std::int32_t id) {
    decisionMakerId_ = id;
    preloaded_ = false;
}

using solverlib::RawQuery;
using solverlib::ReadName;

// Clearing first means a failed or refused preload leaves no data from an earlier one. A
// decision-maker id of 0 refuses the preload.
bool WeightDataSource::Preload() {
    preloaded_ = false;
    criteria_.clear();
    rulers_.clear();
    values_.clear();
    DBConnection* connection = OpenConnection();
    if (!connection || decisionMakerId_ == 0)
        return false;
    // A read that fails has kept its cause on the connection.
    if (!PreloadCriteria(*connection) || !PreloadWeightings(*connection)) {
        // A read that fails part way must not leave partial vectors that LoadPreloaded or
        // CountChildren would then use.
        criteria_.clear();
        rulers_.clear();
        values_.clear();
        return false;
    }
    preloaded_ = true;
    return true;
}

bool WeightDataSource::PreloadCriteria(DBConnection& connection) {
    std::vector<std::int32_t> parents;
    // ORDER BY ID keeps criteria_ sorted, which every lower_bound on it relies on.
    RawQuery query(connection, "SELECT ID, Name, ParentID FROM Criterion ORDER BY ID");
    const SQLiteRow rows(query);
    while (query.NextRow()) {
        CriterionRow row;
        if (!rows.ReadID(0, row.id))
            continue;
        row.name = ReadName(rows, 1);
        // A missing or unreadable parent makes the row a root, with parent 0.
        if (rows.ReadID(2, row.parent))
            parents.push_back(row.parent);
        else
            row.parent = 0;
        criteria_.push_back(row);
    }
    if (query.Failed())
        return false;
    // Children are counted only after the loop, because a parent may have a higher id than its
    // child and not be loaded yet when the child is read. A parent id with no row is ignored.
    for (std::int32_t parent : parents) {
        const auto it = std::lower_bound(criteria_.begin(), criteria_.end(), parent,
                                         [](const CriterionRow& row, std::int32_t id) { return row.id < id; });
        if (it != criteria_.end() && it->id == parent)
            ++it->children;
    }
    return true;
}

bool WeightDataSource::PreloadWeightings(DBConnection& connection) {
    {
        // Only this decision maker's rulers are read. A ruler without a readable criterion is
        // skipped, because it can match no node.
        RawQuery query(connection, "SELECT ID, CriterionID, Name FROM WeightRuler WHERE DMEvaluatorID = ? ORDER BY ID");
        const SQLiteRow rows(query);
        query.Start(decisionMakerId_);
        while (query.NextRow()) {
            RulerRow row;
            if (rows.ReadID(0, row.id) && rows.ReadID(1, row.criterion)) {
                row.name = ReadName(rows, 2);
                rulers_.push_back(row);
            }
        }
        if (query.Failed())
            return false;
    }
    // Ordering by ruler keeps values_ sorted for valuesOf's lower_bound. The inner block above has
    // already destroyed the ruler query before this one is made on the same connection.
    RawQuery query(connection, "SELECT WeightRulerValues.WeightRulerID, WeightRulerValues.CriterionID, "
                               "WeightRulerValues.Val "
                               "FROM WeightRuler, WeightRulerValues WHERE WeightRuler.DMEvaluatorID = ?"
                               " AND WeightRuler.ID = WeightRulerValues.WeightRulerID"
                               " GROUP BY WeightRulerValues.WeightRulerID, WeightRulerValues.CriterionID, "
                               "WeightRulerValues.Val "
                               " ORDER BY WeightRulerValues.WeightRulerID, WeightRulerValues.CriterionID");
    const SQLiteRow rows(query);
    query.Start(decisionMakerId_);
    while (query.NextRow()) {
        ValueRow row;
        if (!rows.ReadID(0, row.ruler))
            continue;
        // A criterion id that is none matches no child: it is left out.
        if (!rows.ReadID(1, row.criterion))
            row.criterion = 0;
        // Read as the table layer reads a double.
        row.value = solverlib::ReadStoredDouble(rows, 2);
        values_.push_back(row);
    }
    return !query.Failed();
}

// False before a preload or for an unknown id. A root answers true with parent 0.
bool WeightDataSource::FindParent(std::int32_t criterion, std::int32_t& parent) const {
    const auto it = std::lower_bound(criteria_.begin(), criteria_.end(), criterion,
                                     [](const CriterionRow& row, std::int32_t key) { return row.id < key; });
    if (!preloaded_ || it == criteria_.end() || it->id != criterion)
        return false;
    parent = it->parent;
    return true;
}

bool WeightDataSource::LoadPreloaded(ModelItemIDList& items, ModelItemIDList& weightings, MatrixList& matrices,
                                     ValueList& weights) {
    // The node by name, as the queries match it; a name no criterion has
    // matches nothing, an empty one every node.
    const auto findCriterion = [this](std::int32_t id) -> const CriterionRow* {
        const auto it = std::lower_bound(criteria_.begin(), criteria_.end(), id,
                                         [](const CriterionRow& row, std::int32_t key) { return row.id < key; });
        return it != criteria_.end() && it->id == id ? &*it : nullptr;
    };
    // The values of one ruler form a contiguous run in values_: lower_bound finds its start and
    // the scan finds its end. An empty range means the ruler has no values.
    const auto valuesOf = [this](std::int32_t ruler) {
        const auto first = std::lower_bound(values_.begin(), values_.end(), ruler,
                                            [](const ValueRow& row, std::int32_t key) { return row.ruler < key; });
        auto last = first;
        while (last != values_.end() && last->ruler == ruler)
            ++last;
        return std::make_pair(first, last);
    };
    // First pass: every item is collected before any matrix is built. Positions are indices into
    // the final item list, and a later insert would shift them.
    std::vector<const RulerRow*> selected;
    for (const RulerRow& ruler : rulers_) {
        const CriterionRow* node = findCriterion(ruler.criterion);
        if (!node || (byId_ ? node->id != criterionId_ : !criterion_.empty() && node->name != criterion_))
            continue;
        const auto range = valuesOf(ruler.id);
        if (range.first == range.second)
            continue;
        selected.push_back(&ruler);
        for (auto it = range.first; it != range.second; ++it) {
            const CriterionRow* child = findCriterion(it->criterion);
            if (child && IndexOfID(items, child->id) < 0)
                InsertSortedByID(items, std::make_unique<ModelItemID>(child->id, child->name));
        }
    }
    std::vector<double> positions;
    std::vector<double> values;
    // Second pass: for example, with items of ids [4, 9], a value on criterion 9 becomes row (2,
    // value). Values whose criterion is not an item are left out.
    for (const RulerRow* ruler : selected) {
        positions.clear();
        values.clear();
        const auto range = valuesOf(ruler->id);
        for (auto it = range.first; it != range.second; ++it) {
            const int index = IndexOfID(items, it->criterion);
            if (index < 0)
                continue;
            positions.push_back(index + 1);
            values.push_back(it->value);
        }
        weightings.push_back(std::make_unique<ModelItemID>(ruler->id, ruler->name));
        Matrix matrix(static_cast<int>(values.size()), 2);
        for (size_t i = 0; i < values.size(); ++i) {
            *matrix.At(static_cast<int>(i), 0) = positions[i];
            *matrix.At(static_cast<int>(i), 1) = values[i];
        }
        weights.Append(1.0);
        // Append stores its own copy, so the local matrix can be dropped.
        matrices.Append(matrix);
    }
    return true;
}

// Choosing by name drops any id choice, so LoadData takes the name path unless the data is
// preloaded.
void WeightDataSource::SetCriterion(const wxString& name) {
    criterion_ = name;
    criterionId_ = 0;
    byId_ = false;
    CountChildren();
}

void WeightDataSource::SetCriterionId(std::int32_t id) {
    criterion_.clear();
    criterionId_ = id;
    byId_ = true;
    CountChildren();
}

// The sum covers every criterion that matches. A name shared by several criteria adds up all their
// children, and a criterion that matches nothing gives 0.
void WeightDataSource::CountChildren() {
    childCount_ = 0;
    if (preloaded_) {
        for (const CriterionRow& row : criteria_)
            if (byId_ ? row.id == criterionId_ : row.name == criterion_)
                childCount_ += row.children;
        return;
    }
    // There is no query by id, so without a preload a node chosen by id counts 0 children.
    if (byId_)
        return;
    DBConnection* connection = OpenConnection();
    if (!connection)
        return;
    std::int32_t count = 0;
    // If the query or its read fails, childCount_ stays 0.
    if (connection->ExecSql(L"SELECT COUNT(Child.ID) FROM Criterion Child, Criterion Parent"
                            L" WHERE Parent.ID = Child.ParentID and Parent.Name = " +
                            QuoteSQLString(criterion_, connection)) &&
        connection->GetNext() && connection->GetData(1, COLUMN_CTYPE_INTEGER, &count, sizeof(count)))
        childCount_ = count;
}

// Only missing queries are built. Without a connection none are built, and LoadData then fails on
// the null pointers.
void WeightDataSource::MakeQueries() {
    DBConnection* connection = OpenConnection();
    if (!connection)
        return;
    if (!infoQuery_)
        infoQuery_ = new WeightRulerInfoQuery(connection);
    if (!valuesQuery_)
        valuesQuery_ = new WeightRulerValuesQuery(connection);
    if (!usedCriteriaQuery_)
        usedCriteriaQuery_ = new UsedCriteriaQuery(connection);
}

void WeightDataSource::FreeQueries() {
    delete infoQuery_;
    infoQuery_ = nullptr;
    delete valuesQuery_;
    valuesQuery_ = nullptr;
    delete usedCriteriaQuery_;
    usedCriteriaQuery_ = nullptr;
}

bool WeightDataSource::LoadData(ModelItemIDList& items, ModelItemIDList& weightings, MatrixList& matrices,
                                ValueList& weights) {
    // The outputs always start empty, whichever path runs.
    items.clear();
    weightings.clear();
    matrices.Clear();
    weights.Clear();
    if (preloaded_)
        return LoadPreloaded(items, weightings, matrices, weights);
    // The queries match by name; a node chosen by id is served preloaded.
    if (byId_)
        return false;
    MakeQueries();
    // The order of the && chain matters: the items must be loaded before ReadWeightings, which
    // turns criterion ids into their positions. The first false stops the chain.
    const bool ok = infoQuery_ && valuesQuery_ && usedCriteriaQuery_ &&
                    usedCriteriaQuery_->Load(decisionMaker_, criterion_, items) &&
                    infoQuery_->Run(decisionMaker_, criterion_) && valuesQuery_->Run(decisionMaker_, criterion_) &&
                    ReadWeightings(items, weightings, matrices, weights);
    // The queries are dropped after each load, whether it succeeded or failed.
    FreeQueries();
    return ok;
}

// Merges the two id-ordered result sets. `current` tells whether the values query still has a row.
// For example, with rulers 3 and 5 listed and values for rulers 2, 3, 3 and 5, ruler 2's value is
// passed over, ruler 3 gets two rows and ruler 5 gets one.
bool WeightDataSource::ReadWeightings(ModelItemIDList& items, ModelItemIDList& weightings, MatrixList& matrices,
                                      ValueList& weights) {
    WeightRulerInfoQuery& info = *infoQuery_;
    WeightRulerValuesQuery& rows = *valuesQuery_;
    std::vector<double> positions;
    std::vector<double> values;
    bool current = rows.GetNext();
    while (info.GetNext()) {
        // Values are matched to their weighting by id; a value of a criterion
        // that no longer exists is no child's value and is left out.
        const std::int32_t ruler = info.WeightRulerID;
        // Skips the values of rulers the info query did not list, so they do not attach to the
        // next ruler.
        while (current && rows.WeightRulerID < ruler)
            current = rows.GetNext();
        positions.clear();
        values.clear();
        for (; current && rows.WeightRulerID == ruler; current = rows.GetNext()) {
            const int index = IndexOfID(items, rows.CriterionID);
            if (index < 0)
                continue;
            positions.push_back(index + 1);
            values.push_back(rows.Val);
        }
        weightings.push_back(std::make_unique<ModelItemID>(ruler, wxString(info.Name)));
        Matrix matrix(static_cast<int>(values.size()), 2);
        for (size_t i = 0; i < values.size(); ++i) {
            *matrix.At(static_cast<int>(i), 0) = positions[i];
            *matrix.At(static_cast<int>(i), 1) = values[i];
        }
        // Every weighting gets the same weight of 1.0, so they count equally.
        weights.Append(1.0);
        matrices.Append(matrix);
    }
    return true;
}
