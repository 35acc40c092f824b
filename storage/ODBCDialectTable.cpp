/*
 * Adds per-DBMS DDL and key handling to ODBCTable: generated keys (Oracle sequences, SQL Server
 * identity columns, MySQL AUTO_INCREMENT), NOT NULL and UNIQUE constraints, renaming, and turning
 * a table into a filtered view over a "T"-prefixed base table. A static map keeps, for each
 * connection, the number of live tables on it and one lazily made LastInsertIDTable reader, which
 * is freed with the last table of that connection. On SQL Server each query runs on a fresh extra
 * cursor, and the cursor saved at CreateTable comes back once GetNext stops fetching.
 * DefineGeneratedKey must come before CreateTable, Insert and GetLastInsertID for them to handle
 * the key.
 */
#include "storage/ODBCDialectTable.h"

#include "storage/DBConnection.h"

#include <map>
#include <memory>

// The server back end and the SQLite store number the DBMS kinds alike.
static_assert(int(DBMS_SQLITE) == ODBC_DBMS_NONE && int(DBMS_ORACLE) == ODBC_DBMS_ORACLE &&
                  int(DBMS_SQLSERVER) == ODBC_DBMS_SQL_SERVER && int(DBMS_MYSQL) == ODBC_DBMS_MYSQL &&
                  int(DBMS_POSTGRESQL) == ODBC_DBMS_POSTGRESQL,
              "DBMS kinds differ between the SQLite store and the ODBC kit");

namespace {

// The live table objects of each connection and that connection's last-id
// reader: MySQL's LAST_INSERT_ID and SQL Server's @@IDENTITY belong to the
// session, so a reader on another connection would read another session's key.
struct ConnectionTables {
    // The entry is erased when this drops to zero, and the reader goes with it.
    unsigned tables = 0;
    std::unique_ptr<LastInsertIDTable> reader;
};

// Built on first use, so a table constructed during static initialization still finds the map
// ready.
std::map<ODBCConnection*, ConnectionTables>& Tables() {
    static std::map<ODBCConnection*, ConnectionTables> tables;
    return tables;
}

// Counts tables over all connections, for GetLiveCount.
unsigned g_liveTables = 0;

wxString Fmt(const wxChar* format, const wxString& a, const wxString& b) {
    return wxString::Format(format, a, b);
}

} // namespace

// For example "Parts" gives "TParts", the base table that a filtered view named "Parts" selects
// from.
wxString BaseTableName(const wxString& name) {
    return wxS("T") + name;
}

ODBCDialectTable::ODBCDialectTable(ODBCConnection* db, const wxString& tableName, unsigned numColumns,
                                   const wxString& queryTableName, bool queryOnly)
    : ODBCTable(db, tableName, numColumns, queryTableName, queryOnly) {
    ++g_liveTables;
    // operator[] makes the connection's slot when its first table is constructed.
    ++Tables()[db].tables;
}

ODBCDialectTable::~ODBCDialectTable() {
    --g_liveTables;
    auto it = Tables().find(GetDb());
    // Erasing the slot destroys the connection's reader, so the reader never outlives the last
    // table on that connection.
    if (it != Tables().end() && --it->second.tables == 0)
        Tables().erase(it);
    DeleteExtraCursor();
}

// Null when no table lives on the connection, or when no GetLastInsertID has needed a reader yet.
LastInsertIDTable* ODBCDialectTable::GetLastInsertIDReader(ODBCConnection* db) {
    auto it = Tables().find(db);
    return it == Tables().end() ? nullptr : it->second.reader.get();
}

unsigned ODBCDialectTable::GetLiveCount() {
    return g_liveTables;
}

int ODBCDialectTable::GetDBMSKind() {
    // Without a connection this gives ODBC_DBMS_NONE, which the dialect methods below answer with
    // false.
    return GetDb() ? GetDb()->Dbms() : ODBC_DBMS_NONE;
}

wxString ODBCDialectTable::GetBaseTableName() const {
    return BaseTableName(GetTableName());
}

void ODBCDialectTable::DefineGeneratedKey(const wxString& column, SQLINTEGER* keyBuffer) {
    // For table "Parts" and column "id" this gives "Parts_id_seq". It is built from the table name
    // at this call and does not follow a later rename.
    sequenceName_ = GetTableName() + wxS("_") + column + wxS("_seq");
    keyColumn_ = column;
    keyBuffer_ = keyBuffer;
}

bool ODBCDialectTable::UsesSequence() {
    return GetDBMSKind() == ODBC_DBMS_ORACLE;
}

wxString ODBCDialectTable::NextValueExpression() {
    // For example "Parts_id_seq.NextVal"; empty on every kind but Oracle.
    return UsesSequence() ? sequenceName_ + wxS(".NextVal") : wxString();
}

wxString ODBCDialectTable::GetSequenceName() {
    return sequenceName_;
}

bool ODBCDialectTable::CreateSequence() {
    // The name is pasted into the statement, so anything but a plain identifier is refused.
    if (!UsesSequence() || !ODBCIsPlainIdentifier(sequenceName_))
        return false;
    return GetDb()->ExecSql(wxS("CREATE SEQUENCE ") + sequenceName_ + wxS(" START WITH 1"));
}

bool ODBCDialectTable::DropSequence() {
    if (!UsesSequence() || !ODBCIsPlainIdentifier(sequenceName_))
        return false;
    return GetDb()->ExecSql(wxS("DROP SEQUENCE ") + sequenceName_);
}

bool ODBCDialectTable::TableIsEmpty() {
    ODBCConnection* db = GetDb();
    // rows starts at -1, so a failed read never passes as an empty table; any failed step gives
    // false.
    SQLINTEGER rows = -1;
    return db->ExecSql(wxS("SELECT COUNT(*) FROM ") + GetTableName()) && db->GetNext() &&
           db->GetData(1, SQL_C_SLONG, &rows, sizeof(rows)) && rows == 0;
}

bool ODBCDialectTable::MakeKeyAutoIncrement() {
    const int dbms = GetDBMSKind();
    if (dbms == ODBC_DBMS_NONE || !ODBCIsPlainIdentifier(keyColumn_))
        return false;
    ODBCConnection* db = GetDb();
    const wxString& table = GetTableName();
    bool ok = false;
    switch (dbms) {
        case ODBC_DBMS_ORACLE:
            // On Oracle the keys come from the sequence in Insert, so the column only needs to be
            // unique.
            ok = MakeUnique(keyColumn_);
            break;
        case ODBC_DBMS_SQL_SERVER:
            // The key column is dropped and added again as an identity, which
            // numbers the rows afresh and breaks every reference to them: only
            // an empty table may be converted.
            ok = TableIsEmpty() && db->ExecSql(Fmt(wxS("ALTER TABLE %s DROP CONSTRAINT %s_PIDX"), table, table)) &&
                 db->ExecSql(Fmt(wxS("ALTER TABLE %s DROP COLUMN %s"), table, keyColumn_)) &&
                 db->ExecSql(Fmt(wxS("ALTER TABLE %s ADD %s INT PRIMARY KEY IDENTITY"), table, keyColumn_));
            break;
        case ODBC_DBMS_MYSQL:
            ok = db->ExecSql(Fmt(wxS("ALTER TABLE %s MODIFY %s INT NOT NULL AUTO_INCREMENT"), table, keyColumn_));
            break;
        default:
            // PostgreSQL generates its keys through "serial" columns.
            return false;
    }
    // Commits whatever the outcome; the PostgreSQL case returns earlier and commits nothing.
    db->CommitTrans();
    return ok;
}

bool ODBCDialectTable::SetNotNull(const wxString& column) {
    const int dbms = GetDBMSKind();
    if (dbms == ODBC_DBMS_NONE || !ODBCIsPlainIdentifier(column))
        return false;
    const wxString& table = GetTableName();
    wxString statement;
    switch (dbms) {
        case ODBC_DBMS_ORACLE:
            // For table "Parts" and column "qty" the constraint is named "Parts_qty_notnull". The
            // SQL Server and MySQL forms restate the column as INT.
            statement = wxString::Format(wxS("ALTER TABLE %s MODIFY (%s CONSTRAINT %s_%s_notnull NOT NULL)"), table,
                                         column, table, column);
            break;
        case ODBC_DBMS_SQL_SERVER:
            statement = Fmt(wxS("ALTER TABLE %s ALTER COLUMN %s INT NOT NULL"), table, column);
            break;
        case ODBC_DBMS_MYSQL:
            statement = Fmt(wxS("ALTER TABLE %s MODIFY %s INT NOT NULL"), table, column);
            break;
        case ODBC_DBMS_POSTGRESQL:
            statement = Fmt(wxS("ALTER TABLE %s ALTER %s SET NOT NULL"), table, column);
            break;
        default:
            return false;
    }
    return GetDb()->ExecSql(statement);
}

bool ODBCDialectTable::MakeUnique(const wxString& column) {
    const int dbms = GetDBMSKind();
    if (dbms == ODBC_DBMS_NONE || !ODBCIsPlainIdentifier(column))
        return false;
    const wxString& table = GetTableName();
    wxString statement;
    switch (dbms) {
        case ODBC_DBMS_ORACLE:
        case ODBC_DBMS_SQL_SERVER:
        case ODBC_DBMS_POSTGRESQL:
            // For table "Parts" and column "code" the constraint is "Parts_unique_code".
            statement = wxString::Format(wxS("ALTER TABLE %s ADD CONSTRAINT %s_unique_%s UNIQUE (%s)"), table, table,
                                         column, column);
            break;
        case ODBC_DBMS_MYSQL:
            // MySQL makes a column unique by redefining it, so here the column also becomes
            // varchar(60).
            statement = wxString::Format(wxS("ALTER TABLE %s MODIFY %s %s UNIQUE"), table, column,
                                         wxString::Format(wxS("varchar(%d)"), 60));
            break;
        default:
            return false;
    }
    return GetDb()->ExecSql(statement);
}

bool ODBCDialectTable::CreateTable(bool attemptDrop) {
    // Sequence handling needs Oracle and a key buffer set by DefineGeneratedKey.
    const bool sequence = UsesSequence() && keyBuffer_;
    // A table made again starts its keys again, so an old sequence goes too.
    if (attemptDrop && sequence)
        DropSequence();
    const bool created = ODBCTable::CreateTable(attemptDrop);
    // Remembered whether or not creation succeeded; RestoreCursor returns to it.
    savedCursor_ = GetCursor();
    if (created && sequence)
        return CreateSequence();
    return created;
}

bool ODBCDialectTable::DropTable() {
    const bool dropped = ODBCTable::DropTable();
    if (UsesSequence() && keyBuffer_) {
        DropSequence();
        // From here on Insert and CreateTable leave sequences alone until DefineGeneratedKey is
        // called again.
        keyBuffer_ = nullptr;
    }
    return dropped;
}

int ODBCDialectTable::Insert() {
    ODBCConnection* db = GetDb();
    if (db && UsesSequence() && keyBuffer_) {
        *keyBuffer_ = -1;
        SQLINTEGER key = -1;
        if (!db->ExecSql(wxS("SELECT ") + NextValueExpression() + wxS(" FROM DUAL")) || !db->GetNext() ||
            !db->GetData(1, SQL_C_SLONG, &key, sizeof(key)))
            return 0;
        *keyBuffer_ = key;
        // Kept for GetLastInsertID, which on Oracle answers from it.
        keyValue_ = key;
    }
    return ODBCTable::Insert();
}

int ODBCDialectTable::GetLastInsertID() {
    // A key handed back by the insert itself wins; -1 means none came back.
    const int returned = GetReturnedKey();
    ODBCConnection* db = GetDb();
    if (!db || returned != -1)
        return returned;
    if (UsesSequence())
        return keyValue_;
    // The reader is made on this table's own connection, because the last-id functions answer only
    // for their own session.
    ConnectionTables& slot = Tables()[db];
    if (!slot.reader)
        slot.reader = std::make_unique<LastInsertIDTable>(db);
    return slot.reader->Read(GetTableName());
}

bool ODBCDialectTable::RenameTable(const wxString& newName) {
    ODBCConnection* db = GetDb();
    if (!db || !ODBCIsPlainIdentifier(newName))
        return false;
    const wxString& table = GetTableName();
    wxString statement;
    switch (db->Dbms()) {
        case ODBC_DBMS_ORACLE:
        case ODBC_DBMS_POSTGRESQL:
            statement = Fmt(wxS("ALTER TABLE %s RENAME TO %s"), table, newName);
            break;
        case ODBC_DBMS_SQL_SERVER:
            statement = Fmt(wxS("sp_rename '%s', '%s'"), table, newName);
            break;
        case ODBC_DBMS_MYSQL:
            statement = Fmt(wxS("RENAME TABLE %s TO %s"), table, newName);
            break;
        default:
            return false;
    }
    // The rename runs between two commits, outside any open transaction; a statement that ends
    // with a general warning still counts as done.
    db->CommitTrans();
    const bool ok = db->ExecSql(statement) || db->GetStatus() == ODBC_STATUS_GENERAL_WARNING;
    db->CommitTrans();
    return ok;
}

bool ODBCDialectTable::ConvertToFilteredView(const wxString& condition) {
    if (!GetDb() || condition.empty())
        return false;
    // For "Parts" the table is renamed to "TParts", then a view "Parts" selects from "TParts"
    // WHERE condition. The view is attempted only after the rename succeeded.
    return RenameTable(GetBaseTableName()) && CreateViewOnBaseTable(GetDb(), GetTableName(), condition);
}

void ODBCDialectTable::PrepareCursor() {
    if (GetDBMSKind() != ODBC_DBMS_SQL_SERVER)
        return;
    DeleteExtraCursor();
    // Pending work is committed before the new cursor is opened.
    GetDb()->CommitTrans();
    extraCursor_ = GetNewCursor(true);
}

void ODBCDialectTable::RestoreCursor() {
    if (GetDBMSKind() != ODBC_DBMS_SQL_SERVER)
        return;
    // savedCursor_ may be null here, which DeleteExtraCursor sets when the saved cursor was the
    // extra one.
    SetCursor(savedCursor_);
    DeleteExtraCursor();
}

void ODBCDialectTable::DeleteExtraCursor() {
    if (!extraCursor_)
        return;
    // A CREATE TABLE during a query remembered the extra cursor: fall back
    // to the default one rather than keep a deleted cursor.
    if (savedCursor_ == extraCursor_)
        savedCursor_ = nullptr;
    DeleteCursor(extraCursor_);
    extraCursor_ = nullptr;
}

bool ODBCDialectTable::Query(bool forUpdate, bool distinct) {
    PrepareCursor();
    return ODBCTable::Query(forUpdate, distinct);
}

bool ODBCDialectTable::QueryBySqlStmt(const wxString& statement) {
    PrepareCursor();
    return ODBCTable::QueryBySqlStmt(statement);
}

bool ODBCDialectTable::QueryMatching(bool forUpdate, bool distinct) {
    PrepareCursor();
    return ODBCTable::QueryMatching(forUpdate, distinct);
}

bool ODBCDialectTable::QueryOnKeyFields(bool forUpdate, bool distinct) {
    PrepareCursor();
    return ODBCTable::QueryOnKeyFields(forUpdate, distinct);
}

bool ODBCDialectTable::GetNext() {
    const bool fetched = ODBCTable::GetNext();
    // When fetching stops the cursor is restored. A loop that stops before the end keeps the extra
    // cursor until the next query or the destructor.
    if (!fetched)
        RestoreCursor();
    return fetched;
}

unsigned long ODBCDialectTable::Count(const wxString& args) {
    return ODBCTable::Count(args);
}

LastInsertIDTable::LastInsertIDTable(ODBCConnection* db)
    : ODBCTable(db, wxS("LastInsertID"), 1, wxS("LastInsertID"), true) {
    // One integer column "ID", bound to id_.
    SetColDefs(0, wxS("ID"), ODBC_DATA_INTEGER, &id_, SQL_C_SLONG, sizeof(id_), false, false, false, true);
    Open(false);
}

// The table argument is not used: both statements answer for the session's last insert into any
// table.
int LastInsertIDTable::Read(const wxString& /*table*/) {
    ODBCConnection* db = GetDb();
    if (!db)
        return -1;
    wxString statement;
    switch (db->Dbms()) {
        case ODBC_DBMS_SQL_SERVER:
            // The session's own last identity; IDENT_CURRENT would answer the
            // table's last key of any session.
            statement = wxS("SELECT @@IDENTITY;");
            break;
        case ODBC_DBMS_MYSQL:
            statement = wxS("SELECT LAST_INSERT_ID();");
            break;
        default:
            // Oracle and PostgreSQL get their keys elsewhere, so -1.
            return -1;
    }
    // Reset so that a stale value never survives a fetch that wrote nothing.
    id_ = -1;
    if (!QueryBySqlStmt(statement) || !GetNext())
        return -1;
    const ODBCColumnDef* column = GetColDef(0);
    // A NULL answer, as when the session has inserted nothing yet, gives -1.
    return column && column->isNull ? -1 : int(id_);
}

bool ExecSqlTolerant(ODBCConnection* db, const wxString& statement, bool commitFirst) {
    if (!db)
        return false;
    if (commitFirst)
        db->CommitTrans();
    // A general warning counts as success, the same rule RenameTable keeps.
    return db->ExecSql(statement) || db->GetStatus() == ODBC_STATUS_GENERAL_WARNING;
}

bool CreateViewOnBaseTable(ODBCConnection* db, const wxString& viewName, const wxString& condition) {
    if (!db || viewName.empty() || condition.empty())
        return false;
    // With view "Parts" and condition "kind = 2" this gives "SELECT * FROM TParts WHERE kind = 2".
    const wxString select = wxS("SELECT * FROM ") + BaseTableName(viewName) + wxS(" WHERE ") + condition;
    const bool created = db->CreateView(viewName, select);
    db->CommitTrans();
    return created;
}

bool DropBaseTableColumn(ODBCConnection* db, const wxString& table, const wxString& column) {
    if (!db || !ODBCIsPlainIdentifier(table) || !ODBCIsPlainIdentifier(column))
        return false;
    db->CommitTrans();
    // The column is dropped from the "T"-prefixed base table, not from the view of that name.
    const bool ok = db->ExecSql(wxS("ALTER TABLE ") + BaseTableName(table) + wxS(" DROP COLUMN ") + column) ||
                    db->GetStatus() == ODBC_STATUS_GENERAL_WARNING;
    db->CommitTrans();
    return ok;
}

// Oracle has no & operator for integers: it gets "bitand(a, b)", every other kind "(a & b)".
wxString ODBCBitAndExpression(int dbms, const wxString& left, const wxString& right) {
    if (dbms == ODBC_DBMS_ORACLE)
        return wxS("bitand(") + left + wxS(", ") + right + wxS(")");
    return wxS("(") + left + wxS(" & ") + right + wxS(")");
}
