/*
 * Defines the column bindings of the model file's tables and creates each missing table on first
 * construction. Each table constructor zeroes its row buffers, binds every column to a public
 * buffer through the small column helpers, and hands the table to CreateIfMissing, which adds a
 * sequence, unique and not-null constraints and, for the ruler and value tables, turns the table
 * into a filtered view. PropertiesTable also keeps the VER and WPD name/value rows; GetVersion
 * leaves the found row in the buffers, which SetVersion relies on to update it in place. The free
 * functions at the end name decision-maker types, empty tables, build the Type bit test and
 * compare item ids.
 */
#include "storage/SchemaTables.h"

#include <charconv>
#include <cstring>
#include <system_error>
#include <initializer_list>

#include <wx/intl.h>

#include "storage/ModelItemID.h"

namespace {

// Row condition of the rating and decision-maker ruler views: a row stays visible when its
// DecisionMakerID names an existing decision maker, or when its Type passes the bit test that
// RulerCondition puts in place of %s.
const wxString kRulerCondition = wxS("((DecisionMakerID IN (SELECT ID FROM DecisionMaker)) OR (%s))");
// The same test for criteria weighting rulers, checked on the owner column DMOwnerID instead.
const wxString kWeightRulerCondition = wxS("((DMOwnerID IN (SELECT ID FROM DecisionMaker)) OR (%s))");

// Column definitions in the notation of the schema: K key, U updatable,
// N insertable; a generated key is neither updatable nor insertable.
void GeneratedKey(DBTable& t, int index, std::int32_t* buffer) {
    // The size comes from the pointee, 4 bytes for an int32 key. By the notation above, the flags
    // mark the column a key, not updatable, and insertable only as far as t.UsesSequence()
    // answers.
    t.SetColDefs(index, wxS("ID"), COLUMN_KIND_INTEGER, buffer, COLUMN_CTYPE_KEY, sizeof(*buffer), true, false,
                 t.UsesSequence());
}

// A key column that the caller fills, as in the composite keys of the weight and value tables, so
// it is both updatable and insertable.
void KeyInteger(DBTable& t, int index, const wxString& name, std::int32_t* buffer) {
    t.SetColDefs(index, name, COLUMN_KIND_INTEGER, buffer, COLUMN_CTYPE_KEY, sizeof(*buffer), true, true, true);
}

// cType lets one helper serve a plain key (ParentID) and references to other tables
// (COLUMN_CTYPE_REF).
void Integer(DBTable& t, int index, const wxString& name, std::int32_t* buffer, ColumnCType cType) {
    t.SetColDefs(index, name, COLUMN_KIND_INTEGER, buffer, cType, sizeof(*buffer), false, true, true);
}

// Flags are 16-bit, so 2 bytes are bound.
void Flag(DBTable& t, int index, const wxString& name, std::int16_t* buffer) {
    t.SetColDefs(index, name, COLUMN_KIND_INTEGER, buffer, COLUMN_CTYPE_FLAG, sizeof(*buffer), false, true, true);
}

void Double(DBTable& t, int index, const wxString& name, double* buffer) {
    t.SetColDefs(index, name, COLUMN_KIND_FLOAT, buffer, COLUMN_CTYPE_DOUBLE, sizeof(*buffer), false, true, true);
}

// bytes is the column size in the file (kNameColumnBytes or kCommentsColumnBytes), not the buffer
// length in characters.
void Text(DBTable& t, int index, const wxString& name, wchar_t* buffer, int bytes) {
    t.SetColDefs(index, name, COLUMN_KIND_TEXT, buffer, COLUMN_CTYPE_TEXT, bytes, false, true, true);
}

// Creates a missing table with its constraints. Each constraint recreates the
// table, which is still empty at this point.
void CreateIfMissing(DBTable& t, bool generatedKey, std::initializer_list<const wchar_t*> unique,
                     std::initializer_list<const wchar_t*> notNull, const wxString& rowCondition) {
    // A table that already opens is left as it is, and nothing is created without a connection, so
    // constructing on an existing file never alters its schema.
    if (!t.GetConnection() || t.Open(false, true))
        return;
    t.CreateTable(false);
    if (generatedKey)
        t.CreateSequence();
    for (const wchar_t* column : unique)
        t.MakeUnique(column);
    for (const wchar_t* column : notNull)
        t.SetNotNull(column);
    // The filtered view is made only after every constraint, and only for the ruler and value
    // tables, which pass a non-empty condition.
    if (!rowCondition.empty())
        t.ConvertToFilteredView(rowCondition);
    // Reopened so the object ends up open on the newly created table; the result is not checked.
    t.Open(false, true);
}

// "%g" in the C locale: the schema version as the file stores it ("1.3").
wxString FormatVersion(double version) {
    // 64 characters leave room for six significant digits plus sign, point and exponent.
    char text[64];
    // to_chars ignores the locale, so a comma-decimal locale still writes "1.3"; general format
    // with precision 6 behaves as %g, so 2.0 becomes "2".
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text), version, std::chars_format::general, 6);
    // On a conversion error the result is an empty string, which SetVersion would then store as
    // the version text.
    return r.ec == std::errc() ? wxString::FromAscii(text, static_cast<size_t>(r.ptr - text)) : wxString();
}

wxString RulerCondition(const wxString& pattern, DBConnection* connection) {
    wxString condition = pattern;
    // Replace swaps every %s; each pattern holds exactly one.
    condition.Replace(wxS("%s"), TypeBitCondition(connection, wxS("Type")));
    return condition;
}

} // namespace

// ---------------------------------------------------------------------------

AlternativeTable::AlternativeTable(DBConnection* connection) : DBTable(connection, wxS("Alternative"), 4) {
    // Buffers are zeroed before they are bound, so the row starts empty.
    ClearRow();
    GeneratedKey(*this, 0, &ID);
    Text(*this, 1, wxS("Name"), Name, kNameColumnBytes);
    Text(*this, 2, wxS("Comments"), Comments, kCommentsColumnBytes);
    Flag(*this, 3, wxS("Type"), &Type);
    DefineGeneratedKey(wxS("ID"));
    // Alternative names are unique; this table has no row condition.
    CreateIfMissing(*this, true, {L"Name"}, {}, wxString());
}

void AlternativeTable::ClearRow() {
    ID = 0;
    std::memset(Name, 0, sizeof(Name));
    std::memset(Comments, 0, sizeof(Comments));
    Type = 0;
}

CriterionTable::CriterionTable(DBConnection* connection) : DBTable(connection, wxS("Criterion"), 6) {
    ClearRow();
    GeneratedKey(*this, 0, &ID);
    // ParentID is bound as a key type rather than a reference and is not made non-null.
    Integer(*this, 1, wxS("ParentID"), &ParentID, COLUMN_CTYPE_KEY);
    Text(*this, 2, wxS("Name"), Name, kNameColumnBytes);
    Text(*this, 3, wxS("Comments"), Comments, kCommentsColumnBytes);
    Flag(*this, 4, wxS("IsPreferredHigher"), &IsPreferredHigher);
    Flag(*this, 5, wxS("Type"), &Type);
    DefineGeneratedKey(wxS("ID"));
    // Only Name is unique, so two criteria cannot share a name even under different parents.
    CreateIfMissing(*this, true, {L"Name"}, {}, wxString());
}

void CriterionTable::ClearRow() {
    ID = 0;
    ParentID = 0;
    std::memset(Name, 0, sizeof(Name));
    std::memset(Comments, 0, sizeof(Comments));
    IsPreferredHigher = 0;
    Type = 0;
}

CriterionWeightsTable::CriterionWeightsTable(DBConnection* connection)
    : DBTable(connection, wxS("CriterionWeights"), 4) {
    ClearRow();
    // No generated key: the caller supplies DecisionMakerID and CriterionID together, so no
    // sequence is created for this table.
    KeyInteger(*this, 0, wxS("DecisionMakerID"), &DecisionMakerID);
    KeyInteger(*this, 1, wxS("CriterionID"), &CriterionID);
    Double(*this, 2, wxS("GlobalWeight"), &GlobalWeight);
    Double(*this, 3, wxS("LocalWeight"), &LocalWeight);
    CreateIfMissing(*this, false, {}, {}, wxString());
}

void CriterionWeightsTable::ClearRow() {
    DecisionMakerID = 0;
    CriterionID = 0;
    GlobalWeight = 0.0;
    LocalWeight = 0.0;
}

namespace {

// Rating rulers and decision-maker weighting rulers have the same columns.
template <class RulerLikeTable>
void ClearRulerRow(RulerLikeTable& t) {
    // Shared by ClearRow of both ruler tables; any type with these six members fits.
    t.ID = 0;
    t.DecisionMakerID = 0;
    t.CriterionID = 0;
    std::memset(t.Name, 0, sizeof(t.Name));
    std::memset(t.Comments, 0, sizeof(t.Comments));
    t.Type = 0;
}

template <class RulerLikeTable>
void DefineRulerColumns(RulerLikeTable& t, DBConnection* connection) {
    // Calls ClearRulerRow directly rather than t.ClearRow(), which has the same effect for both
    // ruler tables.
    ClearRulerRow(t);
    GeneratedKey(t, 0, &t.ID);
    Integer(t, 1, wxS("DecisionMakerID"), &t.DecisionMakerID, COLUMN_CTYPE_REF);
    Integer(t, 2, wxS("CriterionID"), &t.CriterionID, COLUMN_CTYPE_REF);
    Text(t, 3, wxS("Name"), t.Name, kNameColumnBytes);
    Text(t, 4, wxS("Comments"), t.Comments, kCommentsColumnBytes);
    Flag(t, 5, wxS("Type"), &t.Type);
    t.DefineGeneratedKey(wxS("ID"));
    // Both reference columns are not null, and the view keeps a ruler when its decision maker
    // exists or its Type has the 4 bit set.
    CreateIfMissing(t, true, {}, {L"DecisionMakerID", L"CriterionID"}, RulerCondition(kRulerCondition, connection));
}

} // namespace

// Constructing this table on a model never empties it: that would lose every
// decision-maker weighting at each open. The format upgrade empties it itself.
DMRulerTable::DMRulerTable(DBConnection* connection) : DBTable(connection, wxS("DMRuler"), 6) {
    DefineRulerColumns(*this, connection);
}

void DMRulerTable::ClearRow() {
    ClearRulerRow(*this);
}

DMRulerValuesTable::DMRulerValuesTable(DBConnection* connection) : DBTable(connection, wxS("DMRulerValues"), 3) {
    ClearRow();
    KeyInteger(*this, 0, wxS("DMRulerID"), &DMRulerID);
    KeyInteger(*this, 1, wxS("DecisionMakerID"), &DecisionMakerID);
    Double(*this, 2, wxS("Val"), &Val);
    // The view hides values whose decision-maker ruler no longer exists in DMRuler.
    CreateIfMissing(*this, false, {}, {}, wxS("(DMRulerID IN (SELECT ID FROM DMRuler))"));
}

void DMRulerValuesTable::ClearRow() {
    DMRulerID = 0;
    DecisionMakerID = 0;
    Val = 0.0;
}

DecisionMakerTable::DecisionMakerTable(DBConnection* connection) : DBTable(connection, wxS("DecisionMaker"), 5) {
    ClearRow();
    GeneratedKey(*this, 0, &ID);
    Text(*this, 1, wxS("Name"), Name, kNameColumnBytes);
    // Password uses the name size of 120 bytes.
    Text(*this, 2, wxS("Password"), Password, kNameColumnBytes);
    Flag(*this, 3, wxS("Type"), &Type);
    // Column indices, not member order, fix the layout: Comments is column 4 though declared after
    // Type.
    Text(*this, 4, wxS("Comments"), Comments, kCommentsColumnBytes);
    DefineGeneratedKey(wxS("ID"));
    CreateIfMissing(*this, true, {L"Name"}, {}, wxString());
}

void DecisionMakerTable::ClearRow() {
    ID = 0;
    std::memset(Name, 0, sizeof(Name));
    std::memset(Password, 0, sizeof(Password));
    Type = 0;
    std::memset(Comments, 0, sizeof(Comments));
}

bool DecisionMakerTable::InsertDecisionMaker(const wxString& name, const wxString& password) {
    // Cleared first so nothing of a previous row, such as its ID or Comments, goes into the new
    // one.
    ClearRow();
    SetTextBuffer(Name, name);
    SetTextBuffer(Password, password);
    Type = 2;
    // Returns Insert's result; nothing is committed here.
    return Insert();
}

PropertiesTable::PropertiesTable(DBConnection* connection)
    : DBTable(connection, wxS("Properties"), 3), weightingMode_(kDefaultWeightingMode) {
    ClearRow();
    GeneratedKey(*this, 0, &ID);
    Text(*this, 1, wxS("Name"), Name, kNameColumnBytes);
    Text(*this, 2, wxS("Val"), Val, kCommentsColumnBytes);
    DefineGeneratedKey(wxS("ID"));
    // Only a table that fails to open is created, and a new table gets its VER row at once, so a
    // new file reports the current schema version.
    if (connection && !Open(false, true)) {
        CreateIfMissing(*this, true, {L"Name"}, {}, wxString());
        SetVersion(kCurrentSchemaVersion);
    }
    // Commits in both cases, which also makes the VER insert of a new table permanent.
    if (connection)
        connection->CommitTrans();
}

void PropertiesTable::ClearRow() {
    ID = 0;
    std::memset(Name, 0, sizeof(Name));
    std::memset(Val, 0, sizeof(Val));
}

double PropertiesTable::GetVersion() {
    ClearRow();
    SetWhereClause(wxS("Name = ") + QuoteSQLString(wxS("VER"), connection_));
    double version = 0.0;
    // Reset before the query, so a failed query reads as not found.
    lastVersionRowFound_ = false;
    if (Query() && GetNext()) {
        lastVersionRowFound_ = true;
        // The whole text must be a number, read in the C locale: "1.3abc" is 0.
        double value = 0.0;
        if (wxString(Val).ToCDouble(&value))
            version = value;
    }
    // Committing ends the read even when nothing was found.
    if (connection_)
        connection_->CommitTrans();
    // The filter is cleared so that later queries on this object see every row.
    SetWhereClause(wxString());
    return version;
}

bool PropertiesTable::SetVersion(double version) {
    // Loads any VER row into the buffers, its ID included, so that Update below writes that same
    // row.
    GetVersion();
    // A VER row that holds no number is rewritten in place; a second row
    // would be refused by the unique name.
    const bool found = lastVersionRowFound_;
    if (!found) {
        ClearRow();
        SetTextBuffer(Name, wxS("VER"));
    }
    // Example: version 1.3 stores "1.3"; when no row was found, one named VER is inserted.
    SetTextBuffer(Val, FormatVersion(version));
    return found ? Update() : Insert();
}

bool PropertiesTable::FindWeightingModeRow() {
    // Leaves a found row in the buffers, ID included, for SetWeightingMode's Update; the filter is
    // cleared either way.
    SetWhereClause(wxS("Name='WPD'"));
    const bool found = Query() && GetNext();
    SetWhereClause(wxString());
    return found;
}

bool PropertiesTable::SetWeightingMode(WeightingMode mode) {
    const bool found = FindWeightingModeRow();
    if (!found) {
        ClearRow();
        SetTextBuffer(Name, wxS("WPD"));
    }
    // The mode is stored as its integer value in decimal text.
    SetTextBuffer(Val, wxString::Format(wxS("%d"), static_cast<int>(mode)));
    const bool written = found ? Update() : Insert();
    // The held mode changes even when the write fails.
    weightingMode_ = mode;
    return written;
}

RulerTable::RulerTable(DBConnection* connection) : DBTable(connection, wxS("Ruler"), 6) {
    DefineRulerColumns(*this, connection);
}

void RulerTable::ClearRow() {
    ClearRulerRow(*this);
}

RulerValuesTable::RulerValuesTable(DBConnection* connection) : DBTable(connection, wxS("RulerValues"), 3) {
    ClearRow();
    KeyInteger(*this, 0, wxS("RulerID"), &RulerID);
    KeyInteger(*this, 1, wxS("AlternativeID"), &AlternativeID);
    Double(*this, 2, wxS("Val"), &Val);
    // Values are hidden once their rating ruler is gone from Ruler.
    CreateIfMissing(*this, false, {}, {}, wxS("(RulerID IN (SELECT ID FROM Ruler))"));
}

void RulerValuesTable::ClearRow() {
    RulerID = 0;
    AlternativeID = 0;
    Val = 0.0;
}

WeightRulerTable::WeightRulerTable(DBConnection* connection) : DBTable(connection, wxS("WeightRuler"), 7) {
    ClearRow();
    GeneratedKey(*this, 0, &ID);
    // Three reference columns, all made not null below; the view tests the owner, not the
    // evaluator.
    Integer(*this, 1, wxS("DMOwnerID"), &DMOwnerID, COLUMN_CTYPE_REF);
    Integer(*this, 2, wxS("DMEvaluatorID"), &DMEvaluatorID, COLUMN_CTYPE_REF);
    Integer(*this, 3, wxS("CriterionID"), &CriterionID, COLUMN_CTYPE_REF);
    Text(*this, 4, wxS("Name"), Name, kNameColumnBytes);
    Text(*this, 5, wxS("Comments"), Comments, kCommentsColumnBytes);
    Flag(*this, 6, wxS("Type"), &Type);
    DefineGeneratedKey(wxS("ID"));
    CreateIfMissing(*this, true, {}, {L"DMOwnerID", L"DMEvaluatorID", L"CriterionID"},
                    RulerCondition(kWeightRulerCondition, connection));
}

void WeightRulerTable::ClearRow() {
    ID = 0;
    DMOwnerID = 0;
    DMEvaluatorID = 0;
    CriterionID = 0;
    std::memset(Name, 0, sizeof(Name));
    std::memset(Comments, 0, sizeof(Comments));
    Type = 0;
}

WeightRulerValuesTable::WeightRulerValuesTable(DBConnection* connection)
    : DBTable(connection, wxS("WeightRulerValues"), 3) {
    ClearRow();
    KeyInteger(*this, 0, wxS("WeightRulerID"), &WeightRulerID);
    KeyInteger(*this, 1, wxS("CriterionID"), &CriterionID);
    Double(*this, 2, wxS("Val"), &Val);
    // Values of a weight ruler are hidden once it is gone from WeightRuler.
    CreateIfMissing(*this, false, {}, {}, wxS("WeightRulerID IN (SELECT ID FROM WeightRuler)"));
}

void WeightRulerValuesTable::ClearRow() {
    WeightRulerID = 0;
    CriterionID = 0;
    Val = 0.0;
}

// ---------------------------------------------------------------------------

wxString GetDMTypeName(int code) {
    // Codes 1 to 3 get fixed English names; every other code, 0 included, gets the translated
    // "n/a".
    switch (code) {
        case DMTypeStakeholder:
            return wxS("Stakeholder");
        case DMTypeFamily:
            return wxS("Family");
        case DMTypeExpert:
            return wxS("Expert");
        default:
            return wxGetTranslation(wxS("n/a"));
    }
}

void DeleteAllRows(DBTable* table, DBConnection* connection) {
    // With either pointer null, nothing is deleted and nothing is committed.
    if (!table || !connection)
        return;
    // 1=1 holds for every row, so the whole table is emptied.
    table->DeleteWhere(wxS("1=1"));
    connection->CommitTrans();
}

wxString TypeBitCondition(DBConnection* connection, const wxString& column) {
    // Without a connection the SQLite dialect is used.
    const int kind = connection ? connection->Dbms() : DBMS_SQLITE;
    // True only when the 4 bit is set: Type 6 passes (6&4 = 4), Type 3 fails (3&4 = 0).
    return BitAndExpression(kind, column, wxS("4")) + wxS(" = ") + wxS("4");
}

int CompareModelItemIDs(const ModelItemID* a, const ModelItemID* b) {
    // A null side compares equal to anything.
    if (!a || !b)
        return 0;
    // Compared, not subtracted: -1 against 2147483647 would overflow.
    return a->id < b->id ? -1 : (a->id > b->id ? 1 : 0);
}
