// The writing operations of the model store: inserts, updates, ruler values
// and deletions with their cascades.
#include "model/ModelStore.h"

#include "storage/StoreTransaction.h"
#include "storage/SQLiteStatement.h"
#include "storage/SchemaTables.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Writes model items into the store's tables: each Fill method copies an item's fields into the
// shared row buffer of its table, and the insert and update methods then write that buffer, so a
// fill must come right before the write it feeds. Measurements go to one of three ruler tables,
// and their values to the matching values table, chosen by measurement kind. Inserts and deletions
// that touch more than one row run inside a StoreTransaction and call CommitOutside only once it
// commits; the other writes call it once their own writes succeed. Deletions remove value rows
// before the rows they belong to, and criterion writes keep the cached set of criterion names from
// going stale.
wxString Decimal(int value) {
    return wxString::Format(wxS("%u"), static_cast<unsigned>(value));
}

// Builds the text of a where clause for one id, for example Where(L"ID", 42) gives "ID = 42".
wxString Where(const wchar_t* column, int id) {
    return wxString(column) + wxS(" = ") + Decimal(id);
}

// Ruler Type: bit 1 the reference flag, bit 4 exempts a ruler without
// decision maker from the row condition of the ruler tables.
constexpr std::int16_t kReferenceRulerType = 5;

// The same flags go to all three ruler tables: kReferenceRulerType for a reference measurement, 0
// for any other.
std::int16_t RulerTypeOf(const Measurement* measurement) {
    return measurement->IsReference() ? kReferenceRulerType : 0;
}

// A measurement with no criterion stores kNoItemID in the CriterionID column.
int CriterionIdOf(const Measurement* measurement) {
    const Criterion* criterion = measurement->GetCriterion();
    return criterion ? criterion->GetID() : kNoItemID;
}

} // namespace

// ---------------------------------------------------------------------------
// Row contents

void ModelStore::FillAlternativeRow(const Alternative* alternative) {
    // Fills the table's shared row buffer, which the next Insert or Update writes; callers check
    // the table pointer before calling. Type is 1 for a reference alternative and 0 otherwise.
    AlternativeTable* t = database_.GetTables().alternative;
    t->ID = alternative->GetID();
    SetTextBuffer(t->Name, alternative->GetName());
    SetTextBuffer(t->Comments, alternative->GetComments());
    t->Type = alternative->IsReference() ? 1 : 0;
}

void ModelStore::FillCriterionRow(const Criterion* criterion) {
    CriterionTable* t = database_.GetTables().criterion;
    t->ID = criterion->GetID();
    // A root criterion stores kNoItemID as its parent; DeleteCriteria finds children through this
    // column.
    t->ParentID = criterion->GetParent() ? criterion->GetParent()->GetID() : kNoItemID;
    SetTextBuffer(t->Name, criterion->GetName());
    SetTextBuffer(t->Comments, criterion->GetComments());
    t->IsPreferredHigher = criterion->IsPreferredHigher() ? 1 : 0;
    // Every criterion row gets Type 0, so an update also resets any other stored value.
    t->Type = 0;
}

void ModelStore::FillDecisionMakerRow(const DecisionMaker* decisionMaker) {
    DecisionMakerTable* t = database_.GetTables().decisionMaker;
    t->ID = decisionMaker->GetID();
    SetTextBuffer(t->Name, decisionMaker->GetName());
    // The password column receives what GetPasswordHash returns, not a password.
    SetTextBuffer(t->Password, decisionMaker->GetPasswordHash());
    SetTextBuffer(t->Comments, decisionMaker->GetComments());
    t->Type = static_cast<std::int16_t>(decisionMaker->GetType());
}

int ModelStore::OwnerIdOf(const Measurement* measurement) {
    const DecisionMaker* decisionMaker = measurement->GetDecisionMaker();
    // A measurement with no decision maker is stored as owned by the current user, for all three
    // ruler kinds.
    return decisionMaker ? decisionMaker->GetID() : currentUser_.GetID();
}

void ModelStore::FillRulerRow(const Measurement* measurement) {
    RulerTable* t = database_.GetTables().ruler;
    t->ID = measurement->GetID();
    t->DecisionMakerID = OwnerIdOf(measurement);
    t->CriterionID = CriterionIdOf(measurement);
    SetTextBuffer(t->Name, measurement->GetName());
    SetTextBuffer(t->Comments, measurement->GetComments());
    t->Type = RulerTypeOf(measurement);
}

void ModelStore::FillWeightRulerRow(const Measurement* measurement) {
    WeightRulerTable* t = database_.GetTables().weightRuler;
    t->ID = measurement->GetID();
    t->DMOwnerID = OwnerIdOf(measurement);
    // The evaluator is set equal to the owner on every fill, so an update also replaces a
    // different stored evaluator with the owner.
    t->DMEvaluatorID = t->DMOwnerID;
    t->CriterionID = CriterionIdOf(measurement);
    SetTextBuffer(t->Name, measurement->GetName());
    SetTextBuffer(t->Comments, measurement->GetComments());
    t->Type = RulerTypeOf(measurement);
}

void ModelStore::FillDMRulerRow(const Measurement* measurement) {
    DMRulerTable* t = database_.GetTables().dmRuler;
    t->ID = measurement->GetID();
    t->DecisionMakerID = OwnerIdOf(measurement);
    t->CriterionID = CriterionIdOf(measurement);
    SetTextBuffer(t->Name, measurement->GetName());
    SetTextBuffer(t->Comments, measurement->GetComments());
    t->Type = RulerTypeOf(measurement);
}

// ---------------------------------------------------------------------------
// Inserts

bool ModelStore::InsertFilledRow(DBTable* table, ModelItem* item) {
    // The insert and the read of its id stand together: a row whose id the
    // item never learns would be an orphan.
    StoreTransaction unit(database_.GetConnection());
    // The new row's id is read as the table's highest OID, inside the same transaction as the
    // insert.
    int id = -1;
    if (unit.IsActive() && table->Insert())
        id = table->GetMaxOID();
    // A failed insert, a non-positive id or a failed commit marks the item with -1 and leaves the
    // unit uncommitted; CommitOutside runs only after success.
    if (id <= 0 || !unit.Commit()) {
        item->SetID(-1);
        return false;
    }
    CommitOutside();
    item->SetID(id);
    return true;
}

bool ModelStore::InsertAlternative(Alternative* alternative) {
    // A missing item is the caller's bug, refused as a failed write as well.
    wxCHECK_MSG(alternative, false, "InsertAlternative without an item");
    // A missing table returns false before the item's id is touched.
    AlternativeTable* table = database_.GetTables().alternative;
    if (!alternative || !table)
        return false;
    FillAlternativeRow(alternative);
    return InsertFilledRow(table, alternative);
}

bool ModelStore::InsertCriterion(Criterion* criterion) {
    wxCHECK_MSG(criterion, false, "InsertCriterion without an item");
    CriterionTable* table = database_.GetTables().criterion;
    if (!criterion || !table)
        return false;
    FillCriterionRow(criterion);
    if (!InsertFilledRow(table, criterion))
        return false;
    // What the row holds, which the name column may have cut short.
    wxString folded;
    // The folded stored name joins the cache only while the cache is current; if folding fails the
    // whole cache is dropped rather than left incomplete.
    if (CriterionNamesCurrent() && FoldCriterionName(wxString(table->Name), &folded))
        criterionNames_.insert(folded);
    else
        ForgetCriterionNames();
    return true;
}

bool ModelStore::InsertDecisionMaker(DecisionMaker* decisionMaker) {
    wxCHECK_MSG(decisionMaker, false, "InsertDecisionMaker without an item");
    DecisionMakerTable* table = database_.GetTables().decisionMaker;
    if (!decisionMaker || !table)
        return false;
    FillDecisionMakerRow(decisionMaker);
    return InsertFilledRow(table, decisionMaker);
}

bool ModelStore::InsertMeasurement(Measurement* measurement) {
    wxCHECK_MSG(measurement, false, "InsertMeasurement without an item");
    const SchemaTables& tables = database_.GetTables();
    // All three ruler tables must exist, even though only one of them is written.
    if (!measurement || !tables.ruler || !tables.weightRuler || !tables.dmRuler)
        return false;
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating:
            FillRulerRow(measurement);
            return InsertFilledRow(tables.ruler, measurement);
        case MeasurementCriteriaWeighting:
            FillWeightRulerRow(measurement);
            return InsertFilledRow(tables.weightRuler, measurement);
        case MeasurementDMWeighting:
            FillDMRulerRow(measurement);
            return InsertFilledRow(tables.dmRuler, measurement);
        default:
            // An unknown kind writes nothing and marks the item with -1, as a failed insert does.
            measurement->SetID(-1);
            return false;
    }
}

// ---------------------------------------------------------------------------
// Updates

template <typename Table, typename Fill>
bool ModelStore::UpdateRow(Table* table, int id, Fill fill) {
    // Querying on the key loads the stored row into the same buffer that fill then overwrites.
    table->ID = id;
    const bool found = table->QueryOnKeyFields() && table->GetNext();
    // Reads are finished before the buffer is written back.
    FinishReads();
    // Fill runs after the read so the item's values replace the loaded ones; it runs even when no
    // row was found.
    fill();
    // An item whose row is gone is not written back as a new row.
    if (!found || !table->Update())
        return false;
    CommitOutside();
    return true;
}

bool ModelStore::UpdateAlternative(Alternative* alternative) {
    wxCHECK_MSG(alternative, false, "UpdateAlternative without an item");
    AlternativeTable* table = database_.GetTables().alternative;
    if (!alternative || !table)
        return false;
    return UpdateRow(table, alternative->GetID(), [&] { FillAlternativeRow(alternative); });
}

bool ModelStore::UpdateCriterion(Criterion* criterion) {
    wxCHECK_MSG(criterion, false, "UpdateCriterion without an item");
    CriterionTable* table = database_.GetTables().criterion;
    if (!criterion || !table)
        return false;
    // A change of direction, as each pasted criterion may have, keeps the
    // names known; a rename forgets them.
    wxString storedName;
    // Captures the name the query loaded before fill overwrites it. If the row was missing, the
    // captured text is whatever the buffer held, but the failed update drops the cache anyway.
    const bool updated = UpdateRow(table, criterion->GetID(), [&] {
        storedName = wxString(table->Name);
        FillCriterionRow(criterion);
    });
    // The names compare case-sensitively, so a change of case alone also drops the cache.
    if (!updated || storedName != criterion->GetName())
        ForgetCriterionNames();
    return updated;
}

bool ModelStore::UpdateDecisionMaker(DecisionMaker* decisionMaker) {
    wxCHECK_MSG(decisionMaker, false, "UpdateDecisionMaker without an item");
    DecisionMakerTable* table = database_.GetTables().decisionMaker;
    if (!decisionMaker || !table)
        return false;
    return UpdateRow(table, decisionMaker->GetID(), [&] { FillDecisionMakerRow(decisionMaker); });
}

bool ModelStore::SaveMeasurement(Measurement* measurement) {
    wxCHECK_MSG(measurement, false, "SaveMeasurement without an item");
    const SchemaTables& tables = database_.GetTables();
    // The DM ruler table is checked only for its own kind, so rating and criteria weighting saves
    // work without it.
    if (!measurement || !tables.ruler || !tables.weightRuler)
        return false;
    const int id = measurement->GetID();
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating:
            return UpdateRow(tables.ruler, id, [&] { FillRulerRow(measurement); });
        case MeasurementCriteriaWeighting:
            return UpdateRow(tables.weightRuler, id, [&] { FillWeightRulerRow(measurement); });
        case MeasurementDMWeighting:
            return tables.dmRuler && UpdateRow(tables.dmRuler, id, [&] { FillDMRulerRow(measurement); });
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// Values

template <typename Table>
bool ModelStore::StoreValue(Table* table, std::int32_t& rulerKey, std::int32_t& itemKey, int rulerId, int itemId,
                            double value) {
    if (!table)
        return false;
    // The key fields are part of the row buffer the query fills.
    rulerKey = rulerId;
    itemKey = itemId;
    const bool found = table->QueryOnKeyFields() && table->GetNext();
    FinishReads();
    // Set again after the read, since loading a row, or not finding one, can leave other values in
    // the key fields.
    rulerKey = rulerId;
    itemKey = itemId;
    table->Val = value;
    // Writes over an existing value for the pair, or adds a row when there is none.
    if (!(found ? table->Update() : table->Insert()))
        return false;
    CommitOutside();
    return true;
}

bool ModelStore::InsertMeasurementValues(const Measurement* measurement) {
    wxCHECK_MSG(measurement, false, "InsertMeasurementValues without an item");
    DBConnection* connection = database_.GetConnection();
    if (!measurement || !connection || !connection->IsOpen())
        return false;
    // The kind picks the values table and the column naming the item; an unknown kind returns
    // false before anything is written.
    const char* statementText = nullptr;
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating:
            statementText = "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (?, ?, ?)";
            break;
        case MeasurementCriteriaWeighting:
            statementText = "INSERT INTO WeightRulerValues(WeightRulerID, CriterionID, Val) VALUES (?, ?, ?)";
            break;
        case MeasurementDMWeighting:
            statementText = "INSERT INTO DMRulerValues(DMRulerID, DecisionMakerID, Val) VALUES (?, ?, ?)";
            break;
        default:
            return false;
    }
    // One row per item, with the last value given for it, as writing the
    // values one by one (update when the pair has a row) would leave.
    std::vector<std::pair<int, double>> rows;
    // Maps an item id to its index in rows, so rows keep the order in which items first appear.
    std::unordered_map<int, size_t> rowOfItem;
    for (size_t i = 0; i < measurement->GetPositionCount(); ++i) {
        const Position* position = measurement->GetPosition(i);
        // A null position returns false before any row is written.
        if (!position)
            return false;
        // For example, positions (7, 1.0), (9, 2.0), (7, 3.0) give rows (7, 3.0) and (9, 2.0).
        const auto slot = rowOfItem.emplace(position->GetItemID(), rows.size());
        if (slot.second)
            rows.emplace_back(position->GetItemID(), position->GetValue());
        else
            rows[slot.first->second].second = position->GetValue();
    }
    // With no positions, nothing is prepared or committed and the call succeeds.
    if (rows.empty())
        return true;
    // A failed row leaves its cause on the connection.
    SQLiteStatement statement(*connection, statementText);
    // One prepared statement is rebound for every row. No transaction is opened here, so rows
    // executed before a failing one are not undone by this method.
    for (const auto& row : rows)
        if (!statement.Bind(1, measurement->GetID()) || !statement.Bind(2, row.first) ||
            !statement.Bind(3, row.second) || !statement.Execute())
            return false;
    CommitOutside();
    return true;
}

bool ModelStore::StoreRatingValue(int rulerId, int alternativeId, double value) {
    RulerValuesTable* t = database_.GetTables().rulerValues;
    return t && StoreValue(t, t->RulerID, t->AlternativeID, rulerId, alternativeId, value);
}

bool ModelStore::StoreWeightingValue(int weightRulerId, int criterionId, double value) {
    WeightRulerValuesTable* t = database_.GetTables().weightRulerValues;
    return t && StoreValue(t, t->WeightRulerID, t->CriterionID, weightRulerId, criterionId, value);
}

bool ModelStore::StoreDMWeightingValue(int dmRulerId, int decisionMakerId, double value) {
    DMRulerValuesTable* t = database_.GetTables().dmRulerValues;
    return t && StoreValue(t, t->DMRulerID, t->DecisionMakerID, dmRulerId, decisionMakerId, value);
}

// ---------------------------------------------------------------------------
// Deletions

bool ModelStore::DeleteAlternative(Alternative* alternative) {
    wxCHECK_MSG(alternative, false, "DeleteAlternative without an item");
    const SchemaTables& tables = database_.GetTables();
    if (!alternative || !tables.alternative || !tables.rulerValues)
        return false;
    // The values in every ruler that name this alternative go first, then the alternative row,
    // both in one unit.
    const int id = alternative->GetID();
    StoreTransaction unit(database_.GetConnection());
    const bool deleted = unit.IsActive() &&
                         tables.rulerValues->DeleteWhere(OnEveryRuler(Where(L"AlternativeID", id))) &&
                         tables.alternative->DeleteWhere(Where(L"ID", id));
    // On any failure the unit is left uncommitted and CommitOutside is skipped.
    if (!deleted || !unit.Commit())
        return false;
    CommitOutside();
    return true;
}

bool ModelStore::DeleteCriterion(Criterion* criterion) {
    wxCHECK_MSG(criterion, false, "DeleteCriterion without an item");
    // A single criterion goes through the list path with a list of one id.
    return criterion && DeleteCriteria({criterion->GetID()});
}

bool ModelStore::DeleteCriteria(const std::vector<int>& ids) {
    wxCHECK_MSG(!ids.empty(), false, "DeleteCriteria without an item");
    const SchemaTables& tables = database_.GetTables();
    DBConnection* connection = database_.GetConnection();
    if (ids.empty() || !connection || !tables.criterion || !tables.ruler || !tables.weightRuler ||
        !tables.weightRulerValues || !tables.dmRuler)
        return false;
    // One statement per table for the whole list, whatever its length: a
    // statement per criterion would scan the rulers once for each.
    wxString list;
    // Reserves about eight characters per id, only as a hint for the builder.
    list.reserve(ids.size() * 8);
    for (const int id : ids)
        list << (list.empty() ? wxS("") : wxS(",")) << Decimal(id);
    // For ids {3, 12} this gives " IN (3,12)", used by every statement below.
    const wxString in = wxS(" IN (") + list + wxS(")");
    // The cache is dropped before the checks, so a refused deletion also forgets the names.
    ForgetCriterionNames();

    // Children left behind would turn up as leaves of nothing: while any
    // row outside the list names one in it as its parent, none goes.
    tables.criterion->SetWhereClause(wxS("ParentID") + in + wxS(" AND ID NOT") + in);
    const int children = tables.criterion->Count();
    // The filter is cleared so that later reads of the criterion table are not limited by it.
    tables.criterion->SetWhereClause(wxString());
    if (children != 0)
        return false;

    StoreTransaction unit(connection);
    if (!unit.IsActive())
        return false;
    // Values are deleted through subqueries on the ruler tables, so they must run while the ruler
    // rows for these criteria still exist. Then the rulers go, then criteria weighting values that
    // name the criteria as their items, and the criteria rows last.
    const bool deleted =
        connection->ExecSql(wxS("DELETE FROM RulerValues WHERE RulerID IN (SELECT ID FROM Ruler WHERE CriterionID") +
                            in + wxS(")")) &&
        connection->ExecSql(
            wxS("DELETE FROM WeightRulerValues WHERE WeightRulerID IN (SELECT ID FROM WeightRuler WHERE CriterionID") +
            in + wxS(")")) &&
        connection->ExecSql(
            wxS("DELETE FROM DMRulerValues WHERE DMRulerID IN (SELECT ID FROM DMRuler WHERE CriterionID") + in +
            wxS(")")) &&
        tables.ruler->DeleteWhere(wxS("CriterionID") + in) &&
        tables.weightRuler->DeleteWhere(wxS("CriterionID") + in) &&
        tables.dmRuler->DeleteWhere(wxS("CriterionID") + in) &&
        tables.weightRulerValues->DeleteWhere(wxS("CriterionID") + in) && tables.criterion->DeleteWhere(wxS("ID") + in);
    if (!deleted || !unit.Commit())
        return false;
    CommitOutside();
    return true;
}

bool ModelStore::DeleteMeasurement(Measurement* measurement) {
    wxCHECK_MSG(measurement, false, "DeleteMeasurement without an item");
    const SchemaTables& tables = database_.GetTables();
    // The rating and criteria weighting tables are required for every kind; the DM tables are
    // checked after the switch.
    if (!measurement || !tables.ruler || !tables.rulerValues || !tables.weightRuler || !tables.weightRulerValues)
        return false;
    const int id = measurement->GetID();
    // The kind picks the values table, its ruler table and the column in the values that names the
    // ruler.
    DBTable* values = nullptr;
    DBTable* rulers = nullptr;
    const wchar_t* valueKey = nullptr;
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating:
            values = tables.rulerValues;
            rulers = tables.ruler;
            valueKey = L"RulerID";
            break;
        case MeasurementCriteriaWeighting:
            values = tables.weightRulerValues;
            rulers = tables.weightRuler;
            valueKey = L"WeightRulerID";
            break;
        case MeasurementDMWeighting:
            values = tables.dmRulerValues;
            rulers = tables.dmRuler;
            valueKey = L"DMRulerID";
            break;
        default:
            return false;
    }
    if (!values || !rulers)
        return false;
    // The values go before their ruler, both in one unit.
    StoreTransaction unit(database_.GetConnection());
    const bool deleted =
        unit.IsActive() && values->DeleteWhere(Where(valueKey, id)) && rulers->DeleteWhere(Where(L"ID", id));
    if (!deleted || !unit.Commit())
        return false;
    CommitOutside();
    return true;
}

bool ModelStore::DeleteMeasurementValues(Measurement* measurement) {
    wxCHECK_MSG(measurement, false, "DeleteMeasurementValues without an item");
    if (!measurement)
        return false;
    const SchemaTables& tables = database_.GetTables();
    DBTable* values = nullptr;
    const wchar_t* valueKey = nullptr;
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating:
            values = tables.rulerValues;
            valueKey = L"RulerID";
            break;
        case MeasurementCriteriaWeighting:
            values = tables.weightRulerValues;
            valueKey = L"WeightRulerID";
            break;
        case MeasurementDMWeighting:
            values = tables.dmRulerValues;
            valueKey = L"DMRulerID";
            break;
        default:
            return false;
    }
    // Only the values are deleted, with no transaction of its own; the ruler row stays.
    if (!values || !values->DeleteWhere(Where(valueKey, measurement->GetID())))
        return false;
    CommitOutside();
    return true;
}

bool ModelStore::DeleteRatingsOfDecisionMaker(int decisionMakerId) {
    const SchemaTables& tables = database_.GetTables();
    RulerTable* rulers = tables.ruler;
    RulerValuesTable* values = tables.rulerValues;
    // Opens a query over the rulers this decision maker owns, whose rows GetNext then walks.
    if (!rulers || !values || !QueryTable(rulers, Where(L"DecisionMakerID", decisionMakerId), wxString()))
        return false;
    bool ok = true;
    // Stops at the first failed delete. No transaction is opened here; DeleteDecisionMaker wraps
    // this call in its unit.
    while (ok && rulers->GetNext())
        ok = values->DeleteWhere(Where(L"RulerID", rulers->ID));
    return ok && rulers->DeleteWhere(Where(L"DecisionMakerID", decisionMakerId));
}

bool ModelStore::DeleteWeightingsOfDecisionMaker(int decisionMakerId) {
    const SchemaTables& tables = database_.GetTables();
    WeightRulerTable* rulers = tables.weightRuler;
    WeightRulerValuesTable* values = tables.weightRulerValues;
    // A weighting ruler belongs to the decision maker as owner or as evaluator, so both are
    // matched.
    const wxString where =
        Where(L"DMOwnerID", decisionMakerId) + wxS(" OR ") + Where(L"DMEvaluatorID", decisionMakerId);
    if (!rulers || !values || !QueryTable(rulers, where, wxString()))
        return false;
    bool ok = true;
    while (ok && rulers->GetNext())
        ok = values->DeleteWhere(Where(L"WeightRulerID", rulers->ID));
    // The two deletes together remove the same rulers the query matched.
    return ok && rulers->DeleteWhere(Where(L"DMOwnerID", decisionMakerId)) &&
           rulers->DeleteWhere(Where(L"DMEvaluatorID", decisionMakerId));
}

bool ModelStore::DeleteDMWeightingsOfDecisionMaker(int decisionMakerId) {
    const SchemaTables& tables = database_.GetTables();
    DMRulerTable* rulers = tables.dmRuler;
    DMRulerValuesTable* values = tables.dmRulerValues;
    // Runs like the rating cascade, over the decision maker weighting tables.
    if (!rulers || !values || !QueryTable(rulers, Where(L"DecisionMakerID", decisionMakerId), wxString()))
        return false;
    bool ok = true;
    while (ok && rulers->GetNext())
        ok = values->DeleteWhere(Where(L"DMRulerID", rulers->ID));
    return ok && rulers->DeleteWhere(Where(L"DecisionMakerID", decisionMakerId));
}

bool ModelStore::DeleteDecisionMaker(DecisionMaker* decisionMaker) {
    const SchemaTables& tables = database_.GetTables();
    // Unlike the other writes, a null item returns false without an assertion.
    if (!decisionMaker || !tables.decisionMaker)
        return false;
    const int d = decisionMaker->GetID();
    StoreTransaction unit(database_.GetConnection());
    // The rulers the decision maker holds, with their values, go first, then the DM weighting
    // values that name this decision maker as their item, and the decision maker row last, all in
    // one unit; the first failure stops the chain.
    const bool deleted = unit.IsActive() && DeleteRatingsOfDecisionMaker(d) && DeleteWeightingsOfDecisionMaker(d) &&
                         DeleteDMWeightingsOfDecisionMaker(d) && tables.dmRulerValues &&
                         tables.dmRulerValues->DeleteWhere(Where(L"DecisionMakerID", d)) &&
                         tables.decisionMaker->DeleteWhere(Where(L"ID", d));
    if (!deleted || !unit.Commit())
        return false;
    CommitOutside();
    return true;
}
