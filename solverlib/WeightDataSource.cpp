#include "solverlib/WeightDataSource.h"

#include <memory>
#include <vector>

#include "storage/DBManager.h"
#include "storage/Matrix.h"

namespace {

const wxString kWeightingFrom = L"FROM DecisionMaker, WeightRuler, WeightRulerValues, Criterion ";

void DefineDerivedInteger(DBTable& table, int index, const wchar_t* name, std::int32_t* buffer) {
    table.SetColDefs(index, name, COLUMN_KIND_INTEGER, buffer, COLUMN_CTYPE_INTEGER, 4, false, false, false, true);
}

} // namespace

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

bool UsedCriteriaQuery::Load(const wxString& decisionMaker, const wxString& criterion, ModelItemIDList& items) {
    items.clear();
    if (!QueryBySqlStmt(L"SELECT WeightRulerValues.CriterionID, ValuesCriterion.Name " + kWeightingFrom +
                        L", Criterion ValuesCriterion " +
                        BuildWeightRulerWhereClause(decisionMaker, criterion, GetConnection()) +
                        L" AND WeightRulerValues.CriterionID = ValuesCriterion.ID"
                        L" GROUP BY WeightRulerValues.CriterionID, ValuesCriterion.Name"
                        L" ORDER BY WeightRulerValues.CriterionID"))
        return false;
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

void WeightDataSource::SetCriterion(const wxString& name) {
    criterion_ = name;
    CountChildren();
}

void WeightDataSource::CountChildren() {
    childCount_ = 0;
    DBConnection* connection = OpenConnection();
    if (!connection)
        return;
    std::int32_t count = 0;
    if (connection->ExecSql(L"SELECT COUNT(Child.ID) FROM Criterion Child, Criterion Parent"
                            L" WHERE Parent.ID = Child.ParentID and Parent.Name = " +
                            QuoteSQLString(criterion_, connection)) &&
        connection->GetNext() && connection->GetData(1, COLUMN_CTYPE_INTEGER, &count, sizeof(count)))
        childCount_ = count;
}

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
    items.clear();
    weightings.clear();
    matrices.Clear();
    weights.Clear();
    MakeQueries();
    const bool ok = infoQuery_ && valuesQuery_ && usedCriteriaQuery_ &&
                    usedCriteriaQuery_->Load(decisionMaker_, criterion_, items) &&
                    infoQuery_->Run(decisionMaker_, criterion_) && valuesQuery_->Run(decisionMaker_, criterion_) &&
                    ReadWeightings(items, weightings, matrices, weights);
    FreeQueries();
    return ok;
}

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
        weights.Append(1.0);
        matrices.Append(matrix);
    }
    return true;
}
