#include "storage/DMWeightCalculator.h"

#include <set>
#include <utility>


namespace {

// An empty list means no restriction; anything else must be a real id list
// before it goes into a statement.
bool UsableIDList(const wxString& list)
{
    return list.empty() || IsSQLIDList(list);
}

bool IsTableName(const wxString& name)
{
    if (name.empty())
        return false;
    for (const wxUniChar ch : name)
        if (!((ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') || ch == L'_'))
            return false;
    return true;
}

}  // namespace

DMInfoQuery::DMInfoQuery(SQLiteConnection* connection)
    : DBTable(connection, L"DMInfoQuery", 4, wxEmptyString, true)
{
    SetColDefs(0, L"DecisionMakerID", COLUMN_KIND_INTEGER, &m_decisionMakerId, COLUMN_CTYPE_INTEGER,
               sizeof(m_decisionMakerId));
    SetColDefs(1, L"CriterionID", COLUMN_KIND_INTEGER, &m_criterionId, COLUMN_CTYPE_INTEGER, sizeof(m_criterionId));
    SetColDefs(2, L"Val", COLUMN_KIND_FLOAT, &m_value, COLUMN_CTYPE_DOUBLE, sizeof(m_value));
    SetColDefs(3, L"Type", COLUMN_KIND_INTEGER, &m_type, COLUMN_CTYPE_INTEGER, sizeof(m_type));
    Open(false, false);
}

DMInfoQuery::~DMInfoQuery() = default;

bool DMInfoQuery::Run(int mode, const wxString& decisionMakerIdList, const wxString& criterionIdList)
{
    m_rows.clear();
    if (!UsableIDList(decisionMakerIdList) || !UsableIDList(criterionIdList))
        return false;

    wxString filter;
    if (!decisionMakerIdList.empty())
        filter << L" AND DMRulerValues.DecisionMakerID IN " << decisionMakerIdList;
    wxString sql;
    if (mode == WeightingModePerCriterion)
    {
        // The order columns are qualified: bare, SQLite finds them ambiguous
        // (three tables have a DecisionMakerID or a Type) and refuses the query.
        if (!criterionIdList.empty())
            filter << L" AND DMRuler.CriterionID IN " << criterionIdList;
        sql = L"SELECT DMRulerValues.DecisionMakerID, DMRuler.CriterionID, DMRulerValues.Val, DecisionMaker.Type"
              L"     FROM DMRuler, DMRulerValues, DecisionMaker"
              L"     WHERE DMRuler.ID = DMRulerValues.DMRulerID AND DecisionMaker.ID = DMRuler.DecisionMakerID " +
              filter + L"    ORDER BY DMRulerValues.DecisionMakerID, DMRuler.CriterionID, DecisionMaker.Type DESC";
    }
    else
    {
        sql = L"SELECT DMRulerValues.DecisionMakerID, DMRuler.CriterionID, DMRulerValues.Val, 0"
              L" FROM DMRuler, DMRulerValues     WHERE DMRuler.ID = DMRulerValues.DMRulerID " + filter;
    }
    if (!QueryBySqlStmt(sql))
        return false;

    // Only the first row of a (decision maker, criterion) pair counts, also
    // when its duplicates do not follow it: a second value would be added to
    // the weighting's sum but not to its values, and the weights would no
    // longer add up to 1.
    std::set<std::pair<std::int32_t, std::int32_t>> seen;
    while (GetNext())
    {
        if (!seen.emplace(m_decisionMakerId, m_criterionId).second)
            continue;
        auto row = std::make_unique<RecDMWeightQuery>();
        row->decisionMakerId = m_decisionMakerId;
        row->criterionId = m_criterionId;
        row->value = m_value;
        row->type = m_type;
        m_rows.push_back(std::move(row));
    }
    return true;
}

int DMInfoQuery::CountDecisionMakers(const wxString& decisionMakerIdList)
{
    if (!UsableIDList(decisionMakerIdList))
        return 0;
    wxString sql = L"SELECT COUNT(*), 0, 0.0 FROM DecisionMaker";
    if (!decisionMakerIdList.empty())
        sql << L" WHERE ID IN " << decisionMakerIdList;
    m_decisionMakerId = 0;
    if (!QueryBySqlStmt(sql) || !GetNext())
        return 0;
    return m_decisionMakerId;
}

IDListNameQuery::IDListNameQuery(SQLiteConnection* connection)
    : DBTable(connection, L"IDListNameQuery", 2, wxEmptyString, true)
{
    SetColDefs(0, L"ID", COLUMN_KIND_INTEGER, &m_id, COLUMN_CTYPE_INTEGER, sizeof(m_id));
    SetColDefs(1, L"Name", COLUMN_KIND_TEXT, m_name, COLUMN_CTYPE_TEXT, TextColumnBytes(60));
    Open(false, false);
}

IDListNameQuery::~IDListNameQuery() = default;

bool IDListNameQuery::LoadNames(ModelItemIDList& list, const wxString& tableName)
{
    if (!IsTableName(tableName) || !QueryBySqlStmt(L"SELECT ID, Name FROM " + tableName))
        return false;
    while (GetNext())
    {
        const int index = IndexOfID(list, m_id);
        if (index >= 0)
            list[static_cast<size_t>(index)]->name = m_name;
    }
    return true;
}

DMWeightCalculator::DMWeightCalculator()
    : m_criteria(std::make_unique<ModelItemIDList>()), m_decisionMakers(std::make_unique<ModelItemIDList>())
{
}

DMWeightCalculator::~DMWeightCalculator() = default;

void DMWeightCalculator::SetIDLists(const wxString& decisionMakerIdList, const wxString& criterionIdList)
{
    m_decisionMakerIdList = decisionMakerIdList;
    m_criterionIdList = criterionIdList;
}

void DMWeightCalculator::SetWeightingMode(int mode)
{
    m_weightingMode = mode;
}

bool DMWeightCalculator::Load(SQLiteConnection* connection, bool withNames)
{
    Reset();
    if (!connection)
        return false;

    DMInfoQuery query(connection);
    const bool ok = query.Run(m_weightingMode, m_decisionMakerIdList, m_criterionIdList);
    if (ok)
        for (const auto& row : query.GetRows())
        {
            AddID(*m_decisionMakers, row->decisionMakerId);
            AddID(*m_criteria, row->criterionId);
        }

    const int criteria = static_cast<int>(m_criteria->size());
    m_values.Resize(criteria, static_cast<int>(m_decisionMakers->size()));
    m_rowSums.Resize(criteria, 1);
    if (ok)
        for (const auto& row : query.GetRows())
        {
            const int r = IndexOfID(*m_criteria, row->criterionId);
            const int c = IndexOfID(*m_decisionMakers, row->decisionMakerId);
            *m_values.At(r, c) = row->value;
            *m_rowSums.At(r, 0) += row->value;
        }

    m_decisionMakerCount = query.CountDecisionMakers(m_decisionMakerIdList);

    if (!withNames)
        return ok;
    IDListNameQuery names(connection);
    return ok && names.LoadNames(*m_criteria, L"Criterion") && names.LoadNames(*m_decisionMakers, L"DecisionMaker");
}

double DMWeightCalculator::GetWeight(int criterionId, int decisionMakerId)
{
    int r = IndexOfID(*m_criteria, criterionId);
    const int c = IndexOfID(*m_decisionMakers, decisionMakerId);
    // Outside the per-criterion mode one weighting serves every criterion:
    // that of the lowest criterion id.
    if (m_weightingMode != WeightingModePerCriterion)
        r = m_criteria->empty() ? -1 : 0;

    const double sum = r >= 0 ? *m_rowSums.At(r, 0) : 0.0;
    if (m_decisionMakerCount > 0 && (r == -1 || sum == 0.0))
        return 1.0 / m_decisionMakerCount;
    // Without a count to share out, an all-zero weighting weighs nothing
    // rather than dividing by zero.
    if (r == -1 || c == -1 || sum == 0.0)
        return 0.0;
    return *m_values.At(r, c) / sum;
}

const ModelItemIDList& DMWeightCalculator::GetCriteria()
{
    static const ModelItemIDList empty;
    return m_criteria ? *m_criteria : empty;
}

const ModelItemIDList& DMWeightCalculator::GetDecisionMakers()
{
    static const ModelItemIDList empty;
    return m_decisionMakers ? *m_decisionMakers : empty;
}

void DMWeightCalculator::Reset()
{
    m_criteria->clear();
    m_decisionMakers->clear();
    m_values.SetZero();
    m_rowSums.SetZero();
    m_decisionMakerCount = 0;
}

void DMWeightCalculator::AddID(ModelItemIDList& list, int id)
{
    if (IndexOfID(list, id) < 0)
        InsertSortedByID(list, std::make_unique<ModelItemID>(id, wxString()));
}
