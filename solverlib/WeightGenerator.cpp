#include "solverlib/WeightGenerator.h"

#include <algorithm>
#include <cmath>

#include "storage/CriterionInfoQuery.h"
#include "storage/DBManager.h"
#include "storage/SchemaTables.h"
#include "storage/SolutionContainer.h"
#include "storage/SQLiteStatement.h"
#include "storage/StoreTransaction.h"

namespace {

wxString Id(int id) {
    return wxString::Format(L"%u", static_cast<unsigned>(id));
}

} // namespace

// ---------------------------------------------------------------------------

DMQuery::DMQuery(DBConnection* connection) : DBTable(connection, L"DMQuery", 2, L"DMQuery", true) {
    SetColDefs(0, L"DecisionMakerID", COLUMN_KIND_INTEGER, &DecisionMakerID, COLUMN_CTYPE_INTEGER, 4, false, false,
               false, true);
    SetColDefs(1, L"Name", COLUMN_KIND_TEXT, Name, COLUMN_CTYPE_TEXT, 120, false, false, false, true);
    Open(false, false);
}

std::int32_t DMQuery::FindDecisionMaker(const wxString& name) {
    if (name.empty())
        return 0;
    // Compared as the table layer reads the names, the program's way: a
    // stored byte that is no UTF-8 reaches us as U+FFFD, which a comparison
    // in SQL with the stored bytes would never find.
    if (!QueryBySqlStmt(L"SELECT ID, Name FROM DecisionMaker ORDER BY ID"))
        return 0;
    while (GetNext())
        if (DecisionMakerID != 0 && name == Name)
            return DecisionMakerID;
    return 0;
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

WeightGenerator::WeightGenerator() {
    engine_.SetWeightSource(&source_);
}

void WeightGenerator::SetDBManager(DBManager* dbManager) {
    dbManager_ = dbManager;
    source_.SetDBManager(dbManager);
}

std::int32_t WeightGenerator::WeightingMode() const {
    const PropertiesTable* properties = dbManager_ ? dbManager_->GetTables().properties : nullptr;
    return properties ? properties->GetWeightingMode() : kDefaultWeightingMode;
}

bool WeightGenerator::Initialize() {
    if (!ClearWeights(true))
        return false;
    dbManager_->CommitTrans();
    return true;
}

bool WeightGenerator::ClearWeights(bool everything) {
    CriterionWeightsTable* weights = dbManager_ ? dbManager_->GetTables().criterionWeights : nullptr;
    if (!weights)
        return false;
    if (everything || WeightingMode() == kDefaultWeightingMode)
        return weights->DeleteWhere(L"1 = 1");
    if (decisionMakerId_ == 0)
        return false;
    return weights->DeleteWhere(L"DecisionMakerID = " + Id(decisionMakerId_));
}

bool WeightGenerator::AssignEqualWeights(int criterionId, int count, SolutionContainer& container) {
    container.ClearValues();
    CriterionTable* criteria = dbManager_ ? dbManager_->GetTables().criterion : nullptr;
    if (!criteria || count < 1)
        return false;
    criteria->SetWhereClause(L"ParentID = " + Id(criterionId));
    const bool ran = criteria->Query();
    // The table object is the program's: leave no condition behind on it.
    criteria->SetWhereClause(wxString());
    for (int taken = 0; ran && taken < count && criteria->GetNext(); ++taken)
        container.GetValues().push_back(
            std::make_unique<SolutionValue>(criteria->ID, wxString(criteria->Name), 1.0 / count));
    return ran;
}

bool WeightGenerator::ComputeLocalWeights(bool& defaultsUsed, SolutionContainer& container) {
    criterionId_ = 0;
    runWeights_.clear();
    ModelItemIDList parents;
    {
        CriterionInfoQuery query(dbManager_->GetConnection());
        if (!query.GetParentCriteria(parents))
            return false;
    }
    // The decision maker's weightings are read once, not once per node.
    if (!source_.Preload())
        return false;
    defaultsUsed = false;
    bool ok = true;
    for (const auto& parent : parents) {
        if (!ok || !parent)
            break;
        criterionId_ = parent->id;
        source_.SetCriterionId(parent->id);
        const int children = source_.GetChildCount();
        ok = children > 0 && engine_.Load();
        if (ok) {
            const int weightings = engine_.MatrixCount();
            if (children != 1 && weightings != 0) {
                ok = engine_.Estimate(&container);
            } else {
                if (weightings == 0)
                    defaultsUsed = true;
                // A node whose children cannot even be listed gets no weights:
                // that is a failed run, not a quiet gap in the table.
                ok = AssignEqualWeights(criterionId_, children, container);
            }
        }
        SolvabilityRecord& record = container.GetSolvability();
        record.criterionNamed = 1;
        record.criterionId = criterionId_;
        record.kind = 2;
        for (size_t i = 0; ok && i < container.GetValues().size(); ++i) {
            const SolutionValue* value = container.GetValues()[i].get();
            ok = value && std::isfinite(value->value);
            if (ok)
                runWeights_.push_back(RunWeight{value->id, value->value, 1.0});
        }
    }
    return ok;
}

bool WeightGenerator::ComputeGlobalWeights() {
    // Each criterion's global weight is the product of the local weights on
    // its way up, as far as this run found local weights.
    std::vector<RunWeight>& rows = runWeights_;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RunWeight& a, const RunWeight& b) { return a.criterion < b.criterion; });
    const auto find = [&rows](std::int32_t criterion) -> int {
        const auto it = std::lower_bound(rows.begin(), rows.end(), criterion,
                                         [](const RunWeight& row, std::int32_t key) { return row.criterion < key; });
        return it != rows.end() && it->criterion == criterion ? static_cast<int>(it - rows.begin()) : -1;
    };
    const int count = static_cast<int>(rows.size());
    for (RunWeight& row : rows) {
        double global = 1.0;
        int steps = 0;
        std::int32_t parent = 0;
        for (int at = find(row.criterion); at >= 0;
             at = source_.FindParent(rows[static_cast<size_t>(at)].criterion, parent) ? find(parent) : -1) {
            // A path longer than the list goes round in a circle: the parent
            // chain of the file is damaged.
            if (++steps > count)
                return false;
            global *= rows[static_cast<size_t>(at)].local;
        }
        if (!std::isfinite(global))
            return false;
        row.global = global;
    }
    return InsertWeights();
}

bool WeightGenerator::InsertWeights() {
    DBConnection* connection = dbManager_ ? dbManager_->GetConnection() : nullptr;
    if (!connection)
        return false;
    // A failure is kept on the connection.
    SQLiteStatement insert(*connection, "INSERT INTO CriterionWeights (DecisionMakerID, CriterionID, GlobalWeight, "
                                        "LocalWeight) VALUES (?, ?, ?, ?)");
    if (!insert.IsOk())
        return false;
    for (const RunWeight& row : runWeights_)
        if (!insert.Bind(1, decisionMakerId_) || !insert.Bind(2, row.criterion) || !insert.Bind(3, row.global) ||
            !insert.Bind(4, row.local) || !insert.Execute())
            return false;
    return true;
}

bool WeightGenerator::CopyWeightsToAllDecisionMakers() {
    DBConnection* connection = dbManager_ ? dbManager_->GetConnection() : nullptr;
    if (!connection)
        return true;
    if (dbManager_->GetTables().properties && WeightingMode() != kDefaultWeightingMode)
        return true;
    return connection->ExecSql(
        L"INSERT INTO CriterionWeights (DecisionMakerID, CriterionID, GlobalWeight, LocalWeight) "
        L"SELECT DecisionMaker.ID, CriterionWeights.CriterionID, "
        L"CriterionWeights.GlobalWeight, CriterionWeights.LocalWeight "
        L"FROM CriterionWeights, DecisionMaker "
        L"WHERE CriterionWeights.DecisionMakerID <> DecisionMaker.ID");
}

bool WeightGenerator::GenerateWeights(const wxString& decisionMaker, bool& defaultsUsed, SolutionContainer* container) {
    DBConnection* connection = dbManager_ ? dbManager_->GetConnection() : nullptr;
    if (!connection || !container)
        return false;
    criterionId_ = 0;
    decisionMaker_ = decisionMaker;
    // The decision maker is resolved before anything is deleted: an unknown
    // or empty name must not cost anybody their weights.
    {
        DMQuery query(connection);
        decisionMakerId_ = query.FindDecisionMaker(decisionMaker);
    }
    if (decisionMakerId_ == 0) {
        container->Reset();
        return false;
    }
    source_.SetDecisionMaker(decisionMaker);
    source_.SetDecisionMakerId(decisionMakerId_);

    // All writes of one decision maker's run stand or fall together; a
    // savepoint, so that the run also nests inside a caller's unit.
    StoreTransaction unit(connection);
    bool result = unit.IsActive() && ClearWeights(false) && ComputeLocalWeights(defaultsUsed, *container) &&
                  ComputeGlobalWeights() && CopyWeightsToAllDecisionMakers();
    if (result)
        result = unit.Commit();
    else
        unit.Rollback();
    dbManager_->CommitTrans();
    return result;
}
