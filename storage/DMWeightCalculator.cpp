/*
 * Reads the values of the decision-maker weightings and turns them into each decision maker's
 * weight for a criterion. DMInfoQuery joins the ruler tables into rows, keeping one row per
 * (decision maker, criterion) pair, and also counts decision makers. IDListNameQuery fills names
 * into id lists. Load resets, runs the query, gathers the ids into two id-sorted lists, sizes a
 * criteria × decision-makers value matrix and a column of row sums, and fills both. GetWeight
 * divides a value by its row's sum. SetIDLists and SetWeightingMode take effect only at the next
 * Load.
 */
#include "storage/DMWeightCalculator.h"

#include <wx/debug.h>

#include <set>
#include <utility>

namespace {

// An empty list means no restriction; anything else must be a real id list
// before it goes into a statement.
bool UsableIDList(const wxString& list) {
    return list.empty() || IsSQLIDList(list);
}

// Letters, digits and underscores only, and not empty, because the name is spliced into FROM
// unquoted.
bool IsTableName(const wxString& name) {
    if (name.empty())
        return false;
    for (const wxUniChar ch : name)
        if (!((ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') || ch == L'_'))
            return false;
    return true;
}

} // namespace

DMInfoQuery::DMInfoQuery(DBConnection* connection) : DBTable(connection, L"DMInfoQuery", 4, wxEmptyString, true) {
    // GetNext writes each fetched row into the members bound here, so these positions must match
    // the columns of the SELECT statements by position.
    SetColDefs(0, L"DecisionMakerID", COLUMN_KIND_INTEGER, &decisionMakerId_, COLUMN_CTYPE_INTEGER,
               sizeof(decisionMakerId_));
    SetColDefs(1, L"CriterionID", COLUMN_KIND_INTEGER, &criterionId_, COLUMN_CTYPE_INTEGER, sizeof(criterionId_));
    SetColDefs(2, L"Val", COLUMN_KIND_FLOAT, &value_, COLUMN_CTYPE_DOUBLE, sizeof(value_));
    SetColDefs(3, L"Type", COLUMN_KIND_INTEGER, &type_, COLUMN_CTYPE_INTEGER, sizeof(type_));
    Open(false, false);
}

DMInfoQuery::~DMInfoQuery() = default;

bool DMInfoQuery::Run(WeightingMode mode, const wxString& decisionMakerIdList, const wxString& criterionIdList) {
    // Cleared before any check, so a refused or failed run leaves no rows from an earlier one.
    rows_.clear();
    if (!UsableIDList(decisionMakerIdList) || !UsableIDList(criterionIdList))
        return false;

    wxString filter;
    if (!decisionMakerIdList.empty())
        filter << L" AND DMRulerValues.DecisionMakerID IN " << decisionMakerIdList;
    wxString sql;
    if (mode == WeightingModePerCriterion) {
        // The order columns are qualified: bare, SQLite finds them ambiguous
        // (three tables have a DecisionMakerID or a Type) and refuses the query.
        if (!criterionIdList.empty())
            filter << L" AND DMRuler.CriterionID IN " << criterionIdList;
        sql = L"SELECT DMRulerValues.DecisionMakerID, DMRuler.CriterionID, DMRulerValues.Val, DecisionMaker.Type"
              L"     FROM DMRuler, DMRulerValues, DecisionMaker"
              L"     WHERE DMRuler.ID = DMRulerValues.DMRulerID AND DecisionMaker.ID = DMRuler.DecisionMakerID " +
              filter + L"    ORDER BY DMRulerValues.DecisionMakerID, DMRuler.CriterionID, DecisionMaker.Type DESC";
    } else {
        // Here the fourth column is the constant 0, and without an ORDER BY, which duplicate comes
        // first is up to the database.
        sql = L"SELECT DMRulerValues.DecisionMakerID, DMRuler.CriterionID, DMRulerValues.Val, 0"
              L" FROM DMRuler, DMRulerValues     WHERE DMRuler.ID = DMRulerValues.DMRulerID " +
              filter;
    }
    if (!QueryBySqlStmt(sql))
        return false;

    // Only the first row of a (decision maker, criterion) pair counts, also
    // when its duplicates do not follow it: a second value would be added to
    // the weighting's sum but not to its values, and the weights would no
    // longer add up to 1.
    std::set<std::pair<std::int32_t, std::int32_t>> seen;
    while (GetNext()) {
        // Example: of the rows (7, 3, 0.4) and later (7, 3, 0.9), only 0.4 is kept.
        if (!seen.emplace(decisionMakerId_, criterionId_).second)
            continue;
        auto row = std::make_unique<RecDMWeightQuery>();
        row->decisionMakerId = decisionMakerId_;
        row->criterionId = criterionId_;
        row->value = value_;
        row->type = type_;
        rows_.push_back(std::move(row));
    }
    return true;
}

int DMInfoQuery::CountDecisionMakers(const wxString& decisionMakerIdList) {
    if (!UsableIDList(decisionMakerIdList))
        return 0;
    // COUNT(*) is the first column, so it arrives through the DecisionMakerID binding.
    wxString sql = L"SELECT COUNT(*), 0, 0.0 FROM DecisionMaker";
    if (!decisionMakerIdList.empty())
        sql << L" WHERE ID IN " << decisionMakerIdList;
    decisionMakerId_ = 0;
    if (!QueryBySqlStmt(sql) || !GetNext())
        return 0;
    return decisionMakerId_;
}

IDListNameQuery::IDListNameQuery(DBConnection* connection)
    : DBTable(connection, L"IDListNameQuery", 2, wxEmptyString, true) {
    SetColDefs(0, L"ID", COLUMN_KIND_INTEGER, &id_, COLUMN_CTYPE_INTEGER, sizeof(id_));
    SetColDefs(1, L"Name", COLUMN_KIND_TEXT, name_, COLUMN_CTYPE_TEXT, TextColumnBytes(60));
    Open(false, false);
}

IDListNameQuery::~IDListNameQuery() = default;

bool IDListNameQuery::LoadNames(ModelItemIDList& list, const wxString& tableName) {
    // Rows whose id is not in the list are passed over, and entries with no row keep their name.
    if (!IsTableName(tableName) || !QueryBySqlStmt(L"SELECT ID, Name FROM " + tableName))
        return false;
    while (GetNext()) {
        const int index = IndexOfID(list, id_);
        if (index >= 0)
            list[static_cast<size_t>(index)]->name = name_;
    }
    return true;
}

DMWeightCalculator::DMWeightCalculator()
    : criteria_(std::make_unique<ModelItemIDList>()), decisionMakers_(std::make_unique<ModelItemIDList>()) {}

DMWeightCalculator::~DMWeightCalculator() = default;

void DMWeightCalculator::SetIDLists(const wxString& decisionMakerIdList, const wxString& criterionIdList) {
    decisionMakerIdList_ = decisionMakerIdList;
    criterionIdList_ = criterionIdList;
}

void DMWeightCalculator::SetWeightingMode(WeightingMode mode) {
    weightingMode_ = mode;
}

bool DMWeightCalculator::Load(DBConnection* connection, bool withNames) {
    // Reset comes first, so a failed query leaves empty lists. The matrices are still resized, to
    // zero rows, and the count is still read.
    Reset();
    wxCHECK_MSG(connection, false, wxS("DMWeightCalculator::Load needs a connection"));

    DMInfoQuery query(connection);
    const bool ok = query.Run(weightingMode_, decisionMakerIdList_, criterionIdList_);
    if (ok)
        for (const auto& row : query.GetRows()) {
            AddID(*decisionMakers_, row->decisionMakerId);
            AddID(*criteria_, row->criterionId);
        }

    const int criteria = static_cast<int>(criteria_->size());
    // Example: criteria {3, 8} and decision makers {1, 5, 9} give a 2 × 3 value matrix and a 2 × 1
    // column of sums.
    values_.Resize(criteria, static_cast<int>(decisionMakers_->size()));
    rowSums_.Resize(criteria, 1);
    if (ok)
        for (const auto& row : query.GetRows()) {
            // Both ids were added to the lists from these same rows, so neither lookup misses.
            const int r = IndexOfID(*criteria_, row->criterionId);
            const int c = IndexOfID(*decisionMakers_, row->decisionMakerId);
            *values_.At(r, c) = row->value;
            *rowSums_.At(r, 0) += row->value;
        }

    // This counts every listed decision maker, also those without any weighting row, and it is the
    // n of the equal share in GetWeight.
    decisionMakerCount_ = query.CountDecisionMakers(decisionMakerIdList_);

    if (!withNames)
        return ok;
    IDListNameQuery names(connection);
    // Names are loaded only after a successful query; criteria from Criterion, decision makers
    // from DecisionMaker.
    return ok && names.LoadNames(*criteria_, L"Criterion") && names.LoadNames(*decisionMakers_, L"DecisionMaker");
}

// Example: a row of values 2, 3 and 5 sums to 10, so the second decision maker weighs 0.3. A
// criterion with no row or a zero sum, with 4 decision makers counted, gives each 0.25. A decision
// maker missing from the columns of a nonzero row gets 0.
double DMWeightCalculator::GetWeight(int criterionId, int decisionMakerId) {
    int r = IndexOfID(*criteria_, criterionId);
    const int c = IndexOfID(*decisionMakers_, decisionMakerId);
    // Outside the per-criterion mode one weighting serves every criterion:
    // that of the lowest criterion id.
    if (weightingMode_ != WeightingModePerCriterion)
        r = criteria_->empty() ? -1 : 0;

    const double sum = r >= 0 ? *rowSums_.At(r, 0) : 0.0;
    if (decisionMakerCount_ > 0 && (r == -1 || sum == 0.0))
        return 1.0 / decisionMakerCount_;
    // Without a count to share out, an all-zero weighting weighs nothing
    // rather than dividing by zero.
    if (r == -1 || c == -1 || sum == 0.0)
        return 0.0;
    return *values_.At(r, c) / sum;
}

const ModelItemIDList& DMWeightCalculator::GetCriteria() {
    static const ModelItemIDList empty;
    // The constructor always creates both lists, so the static empty list answers only a null
    // pointer.
    return criteria_ ? *criteria_ : empty;
}

const ModelItemIDList& DMWeightCalculator::GetDecisionMakers() {
    static const ModelItemIDList empty;
    return decisionMakers_ ? *decisionMakers_ : empty;
}

void DMWeightCalculator::Reset() {
    // Both lists are dereferenced without a check; the constructor makes them.
    criteria_->clear();
    decisionMakers_->clear();
    values_.SetZero();
    rowSums_.SetZero();
    decisionMakerCount_ = 0;
}

void DMWeightCalculator::AddID(ModelItemIDList& list, int id) {
    // Keeps each list sorted and free of duplicates, which the row and column indices of Load and
    // GetWeight rely on.
    if (IndexOfID(list, id) < 0)
        InsertSortedByID(list, std::make_unique<ModelItemID>(id, wxString()));
}
