#include "solverlib/SolverDataSource.h"

#include <algorithm>
#include <memory>

#include "storage/CriterionInfoQuery.h"
#include "storage/DBManager.h"
#include "storage/DMWeightCalculator.h"
#include "storage/SchemaTables.h"

namespace {

constexpr int kMaxUnmeasuredNodes = 5;

wxString Id(int id) {
    return wxString::Format(L"%u", static_cast<unsigned>(id));
}

const wxString kRatingFrom = L"FROM DecisionMaker, Criterion, Ruler, RulerValues, Alternative ";

// Named queries are read-only tables named after themselves, opened without
// any check.
void DefineInteger(DBTable& table, int index, const wchar_t* name, std::int32_t* buffer) {
    table.SetColDefs(index, name, COLUMN_KIND_INTEGER, buffer, COLUMN_CTYPE_INTEGER, 4, false, false, false, true);
}

void DefineDouble(DBTable& table, int index, const wchar_t* name, double* buffer) {
    table.SetColDefs(index, name, COLUMN_KIND_FLOAT, buffer, COLUMN_CTYPE_DOUBLE, 8, false, false, false, true);
}

} // namespace

DBConnection* DataSource::OpenConnection() const {
    DBConnection* connection = dbManager_ ? dbManager_->GetConnection() : nullptr;
    return connection && connection->IsOpen() ? connection : nullptr;
}

wxString BuildRulerWhereClause(const SolveFilter& filter, int dbmsKind) {
    wxString clause = L"WHERE ";
    if (!filter.decisionMakerIds.empty())
        clause += L"(DecisionMaker.ID IN " + filter.decisionMakerIds + L") AND ";
    if (!filter.criterionIds.empty())
        clause += L"(Criterion.ID IN " + filter.criterionIds + L") AND ";
    if (!filter.alternativeIds.empty())
        clause += L"(Alternative.ID IN " + filter.alternativeIds + L") AND ";
    clause += L"DecisionMaker.ID = Ruler.DecisionMakerID AND Ruler.CriterionID = Criterion.ID AND "
              L"Ruler.ID = RulerValues.RulerID ";
    clause += L"AND Alternative.ID = RulerValues.AlternativeID ";
    clause += L"AND " + BitAndExpression(dbmsKind, L"Ruler.Type", L"1") + L" = 0 ";
    clause += L"AND " + BitAndExpression(dbmsKind, L"Alternative.Type", L"1") + L" = 0 ";
    return clause;
}

// ---------------------------------------------------------------------------

RulerValuesQuery::RulerValuesQuery(DBConnection* connection)
    : DBTable(connection, L"RulerValuesQuery", 7, L"RulerValuesQuery", true) {
    DefineInteger(*this, 0, L"RulerID", &RulerID);
    DefineInteger(*this, 1, L"AlternativeID", &AlternativeID);
    DefineDouble(*this, 2, L"Val", &Val);
    DefineInteger(*this, 3, L"DecisionMakerID", &DecisionMakerID);
    DefineInteger(*this, 4, L"CriterionID", &CriterionID);
    DefineDouble(*this, 5, L"CritWeight", &CritWeight);
    SetColDefs(6, L"IsPreferredHigher", COLUMN_KIND_INTEGER, &IsPreferredHigher, COLUMN_CTYPE_INTEGER, 2, false, false,
               false, true);
    Open(false, false);
}

bool RulerValuesQuery::Run(const SolveFilter& filter) {
    // A decision maker without any criterion weight counts each ruler with
    // weight 1; one that has weights, but none for the ruler's criterion,
    // yields no row for that ruler. The weight is joined on both of its keys
    // (with the "has no weights at all" case tested once per decision
    // maker), so SQLite finds it through one index lookup per value instead
    // of scanning every weight of the decision maker.
    return QueryBySqlStmt(
        L"SELECT RulerValues.RulerID, RulerValues.AlternativeID, RulerValues.Val, Ruler.DecisionMakerID, "
        L"Ruler.CriterionID, COALESCE(DCW.GlobalWeight, 1.0) CritWeight, Criterion.IsPreferredHigher "
        L" FROM Criterion, Ruler, RulerValues, Alternative "
        L", DecisionMaker LEFT JOIN CriterionWeights DCW ON DecisionMaker.ID = DCW.DecisionMakerID "
        L"AND Criterion.ID = DCW.CriterionID " +
        BuildRulerWhereClause(filter, GetDBMSKind()) +
        L" AND (DCW.DecisionMakerID IS NOT NULL OR DecisionMaker.ID NOT IN "
        L"(SELECT DecisionMakerID FROM CriterionWeights WHERE DecisionMakerID IS NOT NULL))"
        L" ORDER BY Ruler.DecisionMakerID, RulerValues.RulerID, RulerValues.AlternativeID ");
}

// ---------------------------------------------------------------------------

UsedAlternativesQuery::UsedAlternativesQuery(DBConnection* connection)
    : DBTable(connection, L"UsedAlternativesQuery", 2, L"UsedAlternativesQuery", true) {
    SetColDefs(0, L"AlternativeID", COLUMN_KIND_INTEGER, &AlternativeID, COLUMN_CTYPE_INTEGER, 4);
    SetColDefs(1, L"Name", COLUMN_KIND_TEXT, Name, COLUMN_CTYPE_TEXT, 120);
    Open(false, false);
}

bool UsedAlternativesQuery::Load(const SolveFilter& filter, ModelItemIDList& items) {
    items.clear();
    if (!QueryBySqlStmt(L"SELECT RulerValues.AlternativeID, Alternative.Name " + kRatingFrom +
                        BuildRulerWhereClause(filter, GetDBMSKind()) +
                        L" GROUP BY RulerValues.AlternativeID, Alternative.Name"
                        L" ORDER BY RulerValues.AlternativeID"))
        return false;
    while (GetNext())
        InsertSortedByID(items, std::make_unique<ModelItemID>(AlternativeID, wxString(Name)));
    return true;
}

// ---------------------------------------------------------------------------

WeightInfoQuery::WeightInfoQuery(DBConnection* connection, const SolveFilter& filter)
    : DBTable(connection, L"WeightInfoQuery", 1, L"WeightInfoQuery", true), filter_(filter) {
    DefineDouble(*this, 0, L"Value", &Value);
    Open(false, false);
}

double WeightInfoQuery::GetNormFactor(int decisionMakerId) {
    const auto byId = [](const NormFactorInfo& entry, int id) {
        return entry.decisionMakerId < id;
    };
    auto it = std::lower_bound(cache_.begin(), cache_.end(), decisionMakerId, byId);
    if (it != cache_.end() && it->decisionMakerId == decisionMakerId)
        return it->factor;
    NormFactorInfo entry;
    entry.decisionMakerId = decisionMakerId;
    entry.factor = ComputeNormFactor(decisionMakerId);
    cache_.insert(std::lower_bound(cache_.begin(), cache_.end(), decisionMakerId, byId), entry);
    return entry.factor;
}

double WeightInfoQuery::ComputeNormFactor(int decisionMakerId) {
    if (filter_.criterionIds.empty())
        return 1.0;
    ModelItemIDList path;
    {
        CriterionInfoQuery pathQuery(GetConnection());
        if (!pathQuery.GetCriterionPath(filter_.criterionId, path))
            return 1.0;
    }
    if (!QueryBySqlStmt(L"SELECT GlobalWeight FROM CriterionWeights WHERE CriterionID IN " + MakeIDList(path) +
                        L" AND DecisionMakerID = " + Id(decisionMakerId)) ||
        !GetNext())
        return 1.0;
    double factor = 1.0;
    do {
        if (Value == 0.0)
            break;
        factor *= Value;
    } while (GetNext());
    return factor;
}

// ---------------------------------------------------------------------------

SolvabilityInfoQuery::SolvabilityInfoQuery(DBConnection* connection, const SolveFilter& filter)
    : DBTable(connection, L"SolvabilityInfoQuery", 4, L"SolvabilityInfoQuery", true), filter_(filter) {
    DefineInteger(*this, 0, L"DMID", &DMID);
    DefineInteger(*this, 1, L"CritID", &CritID);
    DefineInteger(*this, 2, L"AltID", &AltID);
    SetColDefs(3, L"AltName", COLUMN_KIND_TEXT, AltName, COLUMN_CTYPE_TEXT, 120, false, false, false, true);
    Open(false, false);
}

wxString SolvabilityInfoQuery::FilterPrefix() const {
    wxString prefix;
    if (!filter_.decisionMakerIds.empty())
        prefix += L"(DecisionMaker.ID IN " + filter_.decisionMakerIds + L") AND ";
    if (!filter_.criterionIds.empty())
        prefix += L"(Criterion.ID IN " + filter_.criterionIds + L") AND ";
    else
        prefix += L"(Criterion.ID NOT IN (SELECT ParentID FROM Criterion)) AND ";
    return prefix;
}

wxString SolvabilityInfoQuery::QueryIncompleteRatings(long expected) {
    const wxString prefix = FilterPrefix();
    const wxString select = L"SELECT DecisionMaker.ID, Criterion.ID ";
    // Pairs where the decision maker or the criterion has no ruler at all,
    // rulers without any value, and rulers whose number of values is wrong.
    return select +
           L"FROM DecisionMaker LEFT JOIN Ruler DR ON DecisionMaker.ID = DR.DecisionMakerID, "
           L"Criterion LEFT JOIN Ruler CR ON Criterion.ID = CR.CriterionID "
           L"WHERE " +
           prefix + L" (DR.ID IS NULL OR CR.ID IS NULL)" + L" UNION " + select +
           L"FROM DecisionMaker, Criterion, Ruler LEFT JOIN RulerValues ON Ruler.ID = RulerValues.RulerID "
           L"WHERE " +
           prefix +
           L"DecisionMaker.ID = Ruler.DecisionMakerID AND Criterion.ID = Ruler.CriterionID "
           L"AND RulerValues.RulerID IS NULL" +
           L" UNION " +
           L"SELECT Ruler.DecisionMakerID, Ruler.CriterionID "
           L"FROM DecisionMaker, Criterion, Ruler, RulerValues, Alternative " +
           BuildRulerWhereClause(filter_, GetDBMSKind()) +
           L" AND Ruler.ID = RulerValues.RulerID AND Alternative.ID = RulerValues.AlternativeID "
           L"GROUP BY Ruler.DecisionMakerID, Ruler.CriterionID "
           L"HAVING COUNT(RulerValues.AlternativeID) <> " +
           wxString::Format(L"%ld", expected);
}

bool SolvabilityInfoQuery::FindUnmeasuredNodes(long expected, UnmeasuredNodeList& nodes) {
    if (!QueryBySqlStmt(QueryIncompleteRatings(expected)))
        return true;
    const size_t first = nodes.size();
    for (int taken = 0; taken < kMaxUnmeasuredNodes && GetNext(); ++taken)
        nodes.push_back(std::make_unique<UnmeasuredNode>(DMID, CritID));
    if (nodes.size() == first)
        return false;
    // A list of missing alternatives that cannot be read leaves that node's
    // list empty; the ratings stay incomplete all the same.
    for (size_t i = first; i < nodes.size(); ++i)
        LoadMissingAlternatives(nodes[i]->decisionMakerId, nodes[i]->criterionId, nodes[i]->missingAlternatives);
    return true;
}

bool SolvabilityInfoQuery::LoadMissingAlternatives(int decisionMakerId, int criterionId, ModelItemIDList& list) {
    list.clear();
    const wxString d = Id(decisionMakerId);
    const wxString c = Id(criterionId);
    wxString sql = L"SELECT " + d + L", " + c +
                   L", Alternative.ID, Alternative.Name "
                   L"FROM Alternative LEFT JOIN "
                   L"(Ruler INNER JOIN RulerValues ON Ruler.ID = RulerValues.RulerID "
                   L"AND Ruler.DecisionMakerID = " +
                   d + L" AND Ruler.CriterionID = " + c +
                   L") "
                   L"ON Alternative.ID = AlternativeID "
                   L"WHERE (DecisionMakerID = " +
                   d +
                   L" OR DecisionMakerID IS NULL) "
                   L"AND (CriterionID = " +
                   c +
                   L" OR CriterionID IS NULL) "
                   L"AND AlternativeID IS NULL ";
    if (!filter_.alternativeIds.empty())
        sql += L"AND (Alternative.ID IN " + filter_.alternativeIds + L")";
    sql += L"AND " + BitAndExpression(GetDBMSKind(), L"Alternative.Type", L"1") + L" = 0 ORDER BY Alternative.Name";
    if (!QueryBySqlStmt(sql))
        return false;
    while (GetNext())
        list.push_back(std::make_unique<ModelItemID>(AltID, wxString(AltName)));
    return true;
}

// ---------------------------------------------------------------------------

SolverDataSource::~SolverDataSource() {
    FreeQueries();
}

void SolverDataSource::SetFilter(const SolveFilter& filter) {
    filter_ = filter;
}

void SolverDataSource::MakeQueries() {
    DBConnection* connection = OpenConnection();
    if (!connection)
        return;
    if (!rulerValuesQuery_)
        rulerValuesQuery_ = new RulerValuesQuery(connection);
    if (!weightInfoQuery_)
        weightInfoQuery_ = new WeightInfoQuery(connection, filter_);
    if (!usedAlternativesQuery_)
        usedAlternativesQuery_ = new UsedAlternativesQuery(connection);
}

void SolverDataSource::FreeQueries() {
    delete rulerValuesQuery_;
    rulerValuesQuery_ = nullptr;
    delete weightInfoQuery_;
    weightInfoQuery_ = nullptr;
    delete usedAlternativesQuery_;
    usedAlternativesQuery_ = nullptr;
}

bool SolverDataSource::LoadData(ModelItemIDList& items, ModelItemIDList& second, MatrixList& matrices,
                                ValueList& weights) {
    items.clear();
    second.clear();
    matrices.Clear();
    weights.Clear();
    MakeQueries();

    DMWeightCalculator calculator;
    calculator.SetIDLists(filter_.decisionMakerIds, filter_.criterionIds);
    const PropertiesTable* properties = dbManager_ ? dbManager_->GetTables().properties : nullptr;
    calculator.SetWeightingMode(properties ? properties->GetWeightingMode() : kDefaultWeightingMode);

    bool ok = dbManager_ && rulerValuesQuery_ && weightInfoQuery_ && usedAlternativesQuery_ &&
              usedAlternativesQuery_->Load(filter_, items) && calculator.Load(dbManager_->GetConnection(), false) &&
              rulerValuesQuery_->Run(filter_) && ReadValues(items, matrices, weights, calculator);
    if (!ok) {
        matrices.Clear();
        weights.Clear();
    }
    FreeQueries();
    return ok;
}

bool SolverDataSource::ReadValues(ModelItemIDList& items, MatrixList& matrices, ValueList& weights,
                                  DMWeightCalculator& calculator) {
    // Each ruler's rows are grouped by its id, and every value is placed by
    // its alternative: a value must never land on another alternative's row
    // or another ruler's matrix.
    RulerValuesQuery& rows = *rulerValuesQuery_;
    std::vector<double> positions;
    std::vector<double> values;
    bool current = rows.GetNext();
    while (current) {
        const std::int32_t ruler = rows.RulerID;
        double weight = 0.0;
        positions.clear();
        values.clear();
        do {
            const int index = IndexOfID(items, rows.AlternativeID);
            if (index < 0)
                return false;
            positions.push_back(index + 1);
            values.push_back(rows.IsPreferredHigher != 0 ? rows.Val : -rows.Val);
            weight += calculator.GetWeight(rows.CriterionID, rows.DecisionMakerID) * rows.CritWeight /
                      weightInfoQuery_->GetNormFactor(rows.DecisionMakerID);
            current = rows.GetNext();
        } while (current && rows.RulerID == ruler);

        Matrix matrix(static_cast<int>(values.size()), 2);
        for (size_t i = 0; i < values.size(); ++i) {
            *matrix.At(static_cast<int>(i), 0) = positions[i];
            *matrix.At(static_cast<int>(i), 1) = values[i];
        }
        weights.Append(weight);
        matrices.Append(matrix);
    }
    return true;
}

bool SolverDataSource::CheckSolvability(SolutionContainer* container) {
    // Fails closed: a check that cannot run answers "cannot be solved", so
    // the solve never goes on with ratings nobody looked at.
    if (!container)
        return true;
    container->ClearUnmeasuredNodes();
    DBConnection* connection = OpenConnection();
    if (!connection)
        return true;
    const SchemaTables& tables = dbManager_->GetTables();
    if (!tables.decisionMaker || !tables.criterion || (filter_.alternativeIds.empty() && !tables.alternative))
        return true;

    long expected = 0;
    if (!filter_.alternativeIds.empty()) {
        expected = static_cast<long>(filter_.alternativeIds.Freq(IDListSeparator)) + 1;
    } else {
        AlternativeTable& alternatives = *tables.alternative;
        alternatives.SetWhereClause(BitAndExpression(alternatives.GetDBMSKind(), L"Type", L"1") + L" = 0 ");
        alternatives.SetFromClause(wxString());
        expected = alternatives.Count();
        alternatives.SetWhereClause(wxString());
    }

    SolvabilityInfoQuery query(connection, filter_);
    return query.FindUnmeasuredNodes(expected, container->GetUnmeasuredNodes());
}
