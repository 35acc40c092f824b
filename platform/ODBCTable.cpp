/*
 * Maps a fixed array of column definitions, each bound to a caller-owned buffer, onto one table of
 * an ODBCConnection, and builds every statement from those definitions: CREATE and DROP TABLE, a
 * prepared INSERT, key-based UPDATE and DELETE, and SELECTs over the non-derived columns. The
 * caller fills the buffers and then calls Insert, Update, Delete or a query. ParamOf turns each
 * buffer into an ODBCParam at call time, and GetNext copies each fetched row back into the same
 * buffers. Open must succeed before Insert, because it prepares the INSERT on its own cursor.
 * Changes run on changeCursor_, apart from the query cursor, so an update does not close a running
 * query. Failures go through the connection's ReportDiagnostics, so its status and message
 * describe them.
 */
#include "platform/ODBCTable.h"

#include "platform/ODBCWideText.h"

#include <cstdint>
#include <cstring>

namespace {

// Success with information counts as success here, unlike the connection's ExecSql, which reports
// it as false.
bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The only C types a column may bind; SetColDefs rejects any other, so ParamOf, WidthOf and
// ReadColumn see only these.
bool IsSupportedCType(SQLSMALLINT cType) {
    switch (cType) {
        case SQL_C_WCHAR:
        case SQL_C_LONG:
        case SQL_C_SLONG:
        case SQL_C_ULONG:
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
        case SQL_C_USHORT:
        case SQL_C_SBIGINT:
        case SQL_C_DOUBLE:
        case SQL_C_FLOAT:
            return true;
        default:
            return false;
    }
}

// The byte width of a fixed-size C type.
size_t WidthOf(SQLSMALLINT cType) {
    // SQL_C_LONG, SQL_C_SLONG and SQL_C_ULONG take the default, the width of SQLINTEGER; text
    // columns are sized by their own size instead.
    switch (cType) {
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
        case SQL_C_USHORT:
            return sizeof(SQLSMALLINT);
        case SQL_C_SBIGINT:
            return sizeof(SQLBIGINT);
        case SQL_C_DOUBLE:
            return sizeof(SQLDOUBLE);
        case SQL_C_FLOAT:
            return sizeof(SQLREAL);
        default:
            return sizeof(SQLINTEGER);
    }
}

// Key columns are declared NOT NULL where the DBMS does not imply it from
// the primary key.
bool KeyNeedsNotNull(int dbms) {
    // Oracle, PostgreSQL and ODBC_DBMS_NONE fall to false, so CreateTable adds no NOT NULL there.
    switch (dbms) {
        case ODBC_DBMS_SQL_SERVER:
        case ODBC_DBMS_MYSQL:
        case ODBC_DBMS_SQL_ANYWHERE:
        case ODBC_DBMS_INTERBASE:
        case ODBC_DBMS_FIREBIRD:
            return true;
        default:
            return false;
    }
}

// The UTF-16 high-surrogate range; ReadColumn uses it to drop a first half whose second half a cut
// left out.
bool IsHighSurrogate(SQLWCHAR u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

} // namespace

// tableName_ takes the DBMS's stored case for CREATE, DROP, writes and TableExists, while
// queryTableName_ keeps the given query name (or the table name as given) for SELECT and COUNT.
// For example, on PostgreSQL "Orders" becomes "orders" in tableName_ and stays "Orders" in
// queryTableName_. A name that is not a plain identifier makes every NamesUsable check fail.
ODBCTable::ODBCTable(ODBCConnection* db, const wxString& tableName, unsigned numColumns, const wxString& queryTableName,
                     bool queryOnly)
    : db_(db), queryOnly_(queryOnly) {
    tableName_ = ODBCStoredTableName(db ? db->Dbms() : ODBC_DBMS_NONE, tableName);
    queryTableName_ = queryTableName.empty() ? tableName : queryTableName;
    namesValid_ = ODBCIsPlainIdentifier(tableName) && ODBCIsPlainIdentifier(queryTableName_);
    // New definitions have empty names, so NamesUsable stays false until SetColDefs has named
    // every column.
    columns_.resize(numColumns);
}

ODBCTable::~ODBCTable() = default;

// Refuses a bad index, a name that is not plain, an unsupported C type, a kind outside 1 to 3 or a
// negative size, and leaves the slot untouched then. The buffer is not owned and must stay valid,
// at least size bytes, for as long as the table reads or writes it.
bool ODBCTable::SetColDefs(unsigned index, const wxString& name, int dataKind, void* buffer, SQLSMALLINT cType,
                           int size, bool keyField, bool updatable, bool insertAllowed, bool derived) {
    if (index >= columns_.size() || !ODBCIsPlainIdentifier(name) || !IsSupportedCType(cType) ||
        dataKind < ODBC_DATA_TEXT || dataKind > ODBC_DATA_FLOAT || size < 0)
        return false;
    // Text kind requires SQL_C_WCHAR and nothing else; a numeric binding needs size at least the C
    // type's width, so SQL_C_DOUBLE with size 4 fails against sizeof(SQLDOUBLE).
    if (cType == SQL_C_WCHAR ? dataKind != ODBC_DATA_TEXT
                             : (dataKind == ODBC_DATA_TEXT || size_t(size) < WidthOf(cType)))
        return false;
    ODBCColumnDef& c = columns_[index];
    // Resetting first keeps the previous definition's indicator, isNull and text from carrying
    // over into this slot.
    c = ODBCColumnDef();
    c.name = name;
    c.dataKind = dataKind;
    c.cType = cType;
    c.buffer = buffer;
    c.size = size;
    c.keyField = keyField;
    c.updatable = updatable;
    c.insertAllowed = insertAllowed;
    c.derived = derived;
    return true;
}

const ODBCColumnDef* ODBCTable::GetColDef(unsigned index) const {
    return index < columns_.size() ? &columns_[index] : nullptr;
}

bool ODBCTable::NamesUsable() const {
    if (!namesValid_)
        return false;
    for (const ODBCColumnDef& c : columns_)
        if (c.name.empty())
            return false;
    return true;
}

// A PostgreSQL key column left out of the INSERT counts as generated by the server, and
// PrepareInsert asks for it back with RETURNING.
bool ODBCTable::IsGeneratedKey(const ODBCColumnDef& column) const {
    return db_ && db_->Dbms() == ODBC_DBMS_POSTGRESQL && column.keyField && !column.insertAllowed;
}

// A cursor chosen through SetCursor or GetNewCursor wins. Otherwise a default cursor is made once
// the connection is open and kept for the table's life; the result is null while neither exists.
ODBCCursor* ODBCTable::GetCursor() {
    if (cursor_)
        return cursor_;
    if (!defaultCursor_ && db_ && db_->IsOpen())
        defaultCursor_.reset(db_->NewCursor());
    return defaultCursor_.get();
}

// The table owns the new cursor in extraCursors_; the pointer stays valid until DeleteCursor or
// the table's destruction.
ODBCCursor* ODBCTable::GetNewCursor(bool setCursor) {
    if (!db_ || !db_->IsOpen())
        return nullptr;
    ODBCCursor* cursor = db_->NewCursor();
    if (!cursor)
        return nullptr;
    extraCursors_.emplace_back(cursor);
    if (setCursor)
        cursor_ = cursor;
    return cursor;
}

// Only cursors from GetNewCursor are found; any other pointer gives false. Deleting the selected
// cursor sends GetCursor back to the default.
bool ODBCTable::DeleteCursor(ODBCCursor* cursor) {
    for (auto it = extraCursors_.begin(); it != extraCursors_.end(); ++it) {
        if (it->get() != cursor)
            continue;
        if (cursor_ == cursor)
            cursor_ = nullptr;
        extraCursors_.erase(it);
        return true;
    }
    return false;
}

void ODBCTable::SetCursor(ODBCCursor* cursor) {
    // The default cursor is stored as null so GetCursor takes its default path; any other pointer
    // is used as given and owned only if GetNewCursor made it.
    cursor_ = cursor == defaultCursor_.get() ? nullptr : cursor;
}

bool ODBCTable::Open(bool checkExistence) {
    // Cleared first, so a failed reopen also leaves Insert disabled; query-only tables skip
    // PrepareInsert.
    opened_ = false;
    if (!db_ || !db_->IsOpen() || !NamesUsable())
        return false;
    if (checkExistence && !db_->TableExists(tableName_))
        return false;
    if (!GetCursor())
        return false;
    if (!queryOnly_ && !PrepareInsert())
        return false;
    opened_ = true;
    return true;
}

// The INSERT lists the insertAllowed, non-derived columns in definition order, and insertColumns_
// keeps their indexes so Insert binds values in the order of the question marks. For example, on
// PostgreSQL a key id that is not insertAllowed, followed by name and qty, gives "INSERT INTO t
// (name,qty) VALUES (?,?) RETURNING id".
bool ODBCTable::PrepareInsert() {
    returnsKey_ = false;
    insertable_ = false;
    insertColumns_.clear();
    insertStatement_.clear();
    int returned = -1;
    wxString names;
    wxString marks;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ODBCColumnDef& c = columns_[i];
        // Only the first generated key is returned; it is found even when the loop skips that
        // column below.
        if (returned < 0 && IsGeneratedKey(c))
            returned = int(i);
        if (!c.insertAllowed || c.derived)
            continue;
        if (!insertColumns_.empty()) {
            names += wxS(",");
            marks += wxS(",");
        }
        names += c.name;
        marks += wxS("?");
        insertColumns_.push_back(int(i));
    }
    // A table with no column to insert simply takes no INSERT.
    if (insertColumns_.empty())
        return true;

    insertStatement_ = wxS("INSERT INTO ") + tableName_ + wxS(" (") + names + wxS(") VALUES (") + marks + wxS(")");
    if (returned >= 0) {
        insertStatement_ += wxS(" RETURNING ") + columns_[returned].name;
        returnsKey_ = true;
    }
    // The insert cursor is made once and kept for later reopens; a failed Prepare leaves
    // insertable_ false, so Insert refuses.
    if (!insertCursor_)
        insertCursor_.reset(db_->NewCursor());
    if (!insertCursor_)
        return false;
    const SQLRETURN rc = insertCursor_->Prepare(insertStatement_);
    if (!Succeeded(rc)) {
        db_->ReportDiagnostics(insertCursor_->Diagnostics(), rc);
        return false;
    }
    insertable_ = true;
    return true;
}

// Declares one column per non-derived definition, plus a primary key constraint named tableName_
// with the suffix "_PIDX" over the key columns. On MySQL an integer key id and a text name of size
// 40 give "CREATE TABLE t (id <type> NOT NULL,name <type>(40),CONSTRAINT t_PIDX PRIMARY KEY
// (id))". Success commits; failure rolls back the open transaction.
bool ODBCTable::CreateTable(bool attemptDrop) {
    if (!db_ || !db_->IsOpen() || !NamesUsable())
        return false;
    if (queryOnly_)
        return true;
    // The kit's own drop: a derived table's DropTable may forget more than
    // the table (Oracle's sequence, for one) that the new table still needs.
    if (attemptDrop && !ODBCTable::DropTable())
        return false;

    const int dbms = db_->Dbms();
    wxString columns;
    wxString keys;
    for (const ODBCColumnDef& c : columns_) {
        if (c.derived)
            continue;
        if (!columns.empty())
            columns += wxS(",");
        columns += c.name + wxS(" ");
        // A PostgreSQL integer key becomes serial, so the server fills it when the INSERT leaves
        // it out.
        if (c.dataKind == ODBC_DATA_INTEGER && c.keyField && dbms == ODBC_DBMS_POSTGRESQL)
            columns += wxS("serial");
        else
            columns += db_->GetTypeName(c.dataKind);
        // The declared text length is the size value itself: size 40 gives "(40)".
        if (c.dataKind == ODBC_DATA_TEXT)
            columns += wxString::Format(wxS("(%d)"), c.size);
        if (c.keyField && KeyNeedsNotNull(dbms))
            columns += wxS(" NOT NULL");
        if (c.keyField) {
            if (!keys.empty())
                keys += wxS(",");
            keys += c.name;
        }
    }
    wxString statement = wxS("CREATE TABLE ") + tableName_ + wxS(" (") + columns;
    if (!keys.empty())
        statement += wxS(",CONSTRAINT ") + tableName_ + wxS("_PIDX PRIMARY KEY (") + keys + wxS(")");
    statement += wxS(")");
    if (!db_->ExecSql(statement)) {
        db_->RollbackTrans();
        return false;
    }
    return db_->CommitTrans();
}

// A missing table (status 40) counts as dropped, so CreateTable's drop also works before the first
// creation; any other failure rolls back. Query-only tables are never dropped.
bool ODBCTable::DropTable() {
    if (!db_ || !db_->IsOpen() || !NamesUsable())
        return false;
    if (queryOnly_)
        return true;
    if (!db_->ExecSql(wxS("DROP TABLE ") + tableName_) && db_->GetStatus() != ODBC_STATUS_TABLE_NOT_FOUND) {
        db_->RollbackTrans();
        return false;
    }
    return db_->CommitTrans();
}

// The indicator lives in the column definition and the text in c.text, so both must stay alive
// until Execute returns, which holds because callers build parameters right before executing. A
// text column's wchar_t buffer is converted into c.text as size / 2 UTF-16 units plus a terminator
// and sent null-terminated: size 40 gives 21 units and a column size of 20.
ODBCParam ODBCTable::ParamOf(int index) {
    ODBCColumnDef& c = columns_[index];
    ODBCParam p;
    p.indicator = &c.indicator;
    c.indicator = 0;
    if (c.cType == SQL_C_WCHAR) {
        const size_t chars = size_t(c.size) / 2;
        c.text.assign(chars + 1, 0);
        // Without a buffer, c.text stays all zeros and binds as an empty string, not NULL.
        if (c.buffer)
            ODBCCopyToUTF16(static_cast<const wchar_t*>(c.buffer), c.text.data(), chars);
        c.indicator = SQL_NTS;
        p.cType = SQL_C_WCHAR;
        p.sqlType = SQL_WVARCHAR;
        p.columnSize = chars > 0 ? chars : 1;
        p.data = c.text.data();
        p.bufferLength = SQLLEN(c.text.size() * sizeof(SQLWCHAR));
        return p;
    }
    // A numeric value is read straight from the caller's buffer at Execute time. Column sizes are
    // the decimal precisions of the chosen SQL types; SQL_C_ULONG goes to BIGINT because INTEGER
    // cannot hold its upper values.
    p.cType = c.cType;
    p.data = c.buffer;
    p.bufferLength = SQLLEN(WidthOf(c.cType));
    switch (c.cType) {
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
            p.sqlType = SQL_SMALLINT;
            p.columnSize = 5;
            break;
        case SQL_C_ULONG:
        case SQL_C_SBIGINT:
            p.sqlType = SQL_BIGINT;
            p.columnSize = 19;
            break;
        case SQL_C_DOUBLE:
            p.sqlType = SQL_DOUBLE;
            p.columnSize = 15;
            break;
        case SQL_C_FLOAT:
            p.sqlType = SQL_REAL;
            p.columnSize = 7;
            break;
        default:
            p.sqlType = SQL_INTEGER;
            p.columnSize = 10;
            break;
    }
    // A numeric column with no buffer is sent as SQL NULL.
    if (!c.buffer)
        c.indicator = SQL_NULL_DATA;
    return p;
}

// Returns 1 when a row was inserted, 28 on an integrity violation such as a duplicate key, and 0
// on any other failure. Closing first discards any result still pending on the cursor.
int ODBCTable::Insert() {
    if (!opened_ || !insertable_ || queryOnly_ || !db_ || !db_->IsOpen() || !insertCursor_)
        return 0;
    std::vector<ODBCParam> params;
    for (int i : insertColumns_)
        params.push_back(ParamOf(i));
    db_->WriteSqlLog(insertStatement_);
    insertCursor_->Close();
    const SQLRETURN rc = insertCursor_->Execute(params.data(), params.size());
    if (!Succeeded(rc)) {
        db_->ReportDiagnostics(insertCursor_->Diagnostics(), rc);
        return db_->GetStatus() == ODBC_STATUS_INTEGRITY_VIOLATION ? 28 : 0;
    }
    // The generated key comes back as an unsigned 32-bit value; returnedKey_ stays -1 when no row
    // or a NULL comes back.
    if (returnsKey_) {
        returnedKey_ = -1;
        SQLUINTEGER key = 0;
        SQLLEN indicator = 0;
        if (Succeeded(insertCursor_->Fetch()) &&
            Succeeded(insertCursor_->GetData(1, SQL_C_ULONG, &key, sizeof(key), &indicator)) &&
            indicator != SQL_NULL_DATA)
            returnedKey_ = static_cast<int32_t>(key);
    }
    insertCursor_->Close();
    return 1;
}

// Gives "a = ? AND b = ?" in the order of the indexes, so parameters must be bound in that same
// order; an empty list gives an empty text.
wxString ODBCTable::MatchingCondition(const std::vector<int>& columns) const {
    wxString condition;
    for (int i : columns) {
        if (!condition.empty())
            condition += wxS(" AND ");
        condition += columns_[i].name + wxS(" = ?");
    }
    return condition;
}

// Prepares afresh on changeCursor_ each time and does not commit: the caller commits on the
// connection. SQL_NO_DATA, an UPDATE or DELETE that hit no row, counts as success.
bool ODBCTable::RunChange(const wxString& statement, const std::vector<int>& params) {
    if (!db_ || !db_->IsOpen() || !NamesUsable() || queryOnly_)
        return false;
    if (!changeCursor_)
        changeCursor_.reset(db_->NewCursor());
    if (!changeCursor_)
        return false;
    std::vector<ODBCParam> bound;
    for (int i : params)
        bound.push_back(ParamOf(i));
    db_->WriteSqlLog(statement);
    changeCursor_->Close();
    SQLRETURN rc = changeCursor_->Prepare(statement);
    if (Succeeded(rc))
        rc = changeCursor_->Execute(bound.data(), bound.size());
    changeCursor_->Close();
    if (Succeeded(rc) || rc == SQL_NO_DATA)
        return true;
    db_->ReportDiagnostics(changeCursor_->Diagnostics(), rc);
    return false;
}

// Parameters are the SET values and then the key values, matching the order of the question marks:
// key id and updatable name give "UPDATE t SET name = ? WHERE id = ?" with name, then id. A column
// that is both key and updatable appears twice. Without an updatable or a key column, nothing
// runs.
bool ODBCTable::Update() {
    std::vector<int> set;
    std::vector<int> keys;
    wxString assignments;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const ODBCColumnDef& c = columns_[i];
        if (c.derived)
            continue;
        if (c.keyField)
            keys.push_back(int(i));
        if (c.updatable) {
            if (!set.empty())
                assignments += wxS(",");
            assignments += c.name + wxS(" = ?");
            set.push_back(int(i));
        }
    }
    if (set.empty() || keys.empty())
        return false;
    std::vector<int> params(set);
    params.insert(params.end(), keys.begin(), keys.end());
    return RunChange(
        wxS("UPDATE ") + tableName_ + wxS(" SET ") + assignments + wxS(" WHERE ") + MatchingCondition(keys), params);
}

// Deletes the rows whose key columns equal the current buffer values; false when there is no key
// column.
bool ODBCTable::Delete() {
    std::vector<int> keys;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].keyField && !columns_[i].derived)
            keys.push_back(int(i));
    if (keys.empty())
        return false;
    return RunChange(wxS("DELETE FROM ") + tableName_ + wxS(" WHERE ") + MatchingCondition(keys), keys);
}

// The condition goes in verbatim, with no parameters; an empty one is refused so the whole table
// is never deleted by accident.
bool ODBCTable::DeleteWhere(const wxString& condition) {
    if (condition.empty())
        return false;
    return RunChange(wxS("DELETE FROM ") + tableName_ + wxS(" WHERE ") + condition, {});
}

// The columns BuildSelectStatement lists, in the same order, so result column j + 1 maps to
// resultColumns_[j].
std::vector<int> ODBCTable::SelectedColumns() const {
    std::vector<int> out;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (!columns_[i].derived)
            out.push_back(int(i));
    return out;
}

// Reads from queryTableName_ while writes go to tableName_; where_ and orderBy_ are inserted as
// given.
wxString ODBCTable::BuildSelectStatement(bool forUpdate, bool distinct) const {
    wxString statement = wxS("SELECT ");
    if (distinct)
        statement += wxS("DISTINCT ");
    bool first = true;
    for (const ODBCColumnDef& c : columns_) {
        if (c.derived)
            continue;
        if (!first)
            statement += wxS(",");
        statement += c.name;
        first = false;
    }
    statement += wxS(" FROM ") + queryTableName_;
    if (!where_.empty())
        statement += wxS(" WHERE ") + where_;
    if (!orderBy_.empty())
        statement += wxS(" ORDER BY ") + orderBy_;
    // SQL Server locks through its cursors and has no FOR UPDATE clause.
    if (forUpdate && db_ && db_->Dbms() != ODBC_DBMS_SQL_SERVER)
        statement += wxS(" FOR UPDATE");
    return statement;
}

bool ODBCTable::RunQuery(const wxString& statement, const std::vector<int>& params,
                         const std::vector<int>& resultColumns) {
    // Cleared first, so after a failed query GetNext writes no buffer.
    resultColumns_.clear();
    if (!db_ || !db_->IsOpen() || !NamesUsable())
        return false;
    ODBCCursor* cursor = GetCursor();
    if (!cursor)
        return false;
    std::vector<ODBCParam> bound;
    for (int i : params)
        bound.push_back(ParamOf(i));
    db_->WriteSqlLog(statement);
    cursor->Close();
    SQLRETURN rc;
    // Without parameters the statement runs directly; otherwise it is prepared and executed with
    // them.
    if (bound.empty()) {
        rc = cursor->ExecDirect(statement);
    } else {
        rc = cursor->Prepare(statement);
        if (Succeeded(rc))
            rc = cursor->Execute(bound.data(), bound.size());
    }
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        db_->ReportDiagnostics(cursor->Diagnostics(), rc);
        return false;
    }
    resultColumns_ = resultColumns;
    return true;
}

bool ODBCTable::Query(bool forUpdate, bool distinct) {
    return RunQuery(BuildSelectStatement(forUpdate, distinct), {}, SelectedColumns());
}

// Maps result columns to every definition, derived ones included, in definition order, so the
// statement must select them in that order.
bool ODBCTable::QueryBySqlStmt(const wxString& statement) {
    std::vector<int> all;
    for (size_t i = 0; i < columns_.size(); ++i)
        all.push_back(int(i));
    return RunQuery(statement, {}, all);
}

// A column counts as set when its value is non-zero: non-empty text, or any non-zero byte of an
// integer, so a zero value cannot be matched.
bool ODBCTable::IsColumnSet(const ODBCColumnDef& c) const {
    if (!c.buffer)
        return false;
    switch (c.cType) {
        case SQL_C_WCHAR:
            return static_cast<const wchar_t*>(c.buffer)[0] != 0;
        case SQL_C_DOUBLE:
            return *static_cast<const double*>(c.buffer) != 0.0;
        case SQL_C_FLOAT:
            return *static_cast<const float*>(c.buffer) != 0.0f;
        default: {
            const unsigned char* bytes = static_cast<const unsigned char*>(c.buffer);
            for (size_t i = 0; i < WidthOf(c.cType); ++i)
                if (bytes[i])
                    return true;
            return false;
        }
    }
}

// Query by example: where_ is swapped out and restored, so the caller's own filter is not
// combined. When no column is set, the condition is empty and the SELECT takes every row.
bool ODBCTable::QueryMatching(bool forUpdate, bool distinct) {
    std::vector<int> set;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (!columns_[i].derived && IsColumnSet(columns_[i]))
            set.push_back(int(i));
    const wxString saved = where_;
    where_ = MatchingCondition(set);
    const wxString statement = BuildSelectStatement(forUpdate, distinct);
    where_ = saved;
    return RunQuery(statement, set, SelectedColumns());
}

// The same where_ swap, matching the key columns; false when there is no key column.
bool ODBCTable::QueryOnKeyFields(bool forUpdate, bool distinct) {
    std::vector<int> keys;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].keyField && !columns_[i].derived)
            keys.push_back(int(i));
    if (keys.empty())
        return false;
    const wxString saved = where_;
    where_ = MatchingCondition(keys);
    const wxString statement = BuildSelectStatement(forUpdate, distinct);
    where_ = saved;
    return RunQuery(statement, keys, SelectedColumns());
}

// Buffer 0 means both NULL and empty or zero, so isNull tells them apart. A failed read also
// clears the buffer and leaves isNull false. A column without a buffer is skipped.
bool ODBCTable::ReadColumn(ODBCCursor* cursor, SQLUSMALLINT resultColumn, ODBCColumnDef& c) {
    c.isNull = false;
    if (!c.buffer)
        return true;
    SQLRETURN rc;
    if (c.cType == SQL_C_WCHAR) {
        const size_t chars = size_t(c.size) / 2;
        c.text.assign(chars + 1, 0);
        rc = cursor->GetData(resultColumn, SQL_C_WCHAR, c.text.data(), SQLLEN(c.text.size() * sizeof(SQLWCHAR)),
                             &c.indicator);
        wchar_t* out = static_cast<wchar_t*>(c.buffer);
        if (!Succeeded(rc)) {
            out[0] = 0;
        } else if (c.indicator == SQL_NULL_DATA) {
            c.isNull = true;
            out[0] = 0;
        } else {
            // The indicator is the full length in bytes. More than chars units, or an unknown
            // length, means the value was cut: with size 10 (5 units), a 7-unit value reports 14
            // bytes, so 5 units are kept, or 4 when the fifth is a high surrogate.
            size_t units = chars;
            const bool cut = c.indicator == SQL_NO_TOTAL || size_t(c.indicator) / sizeof(SQLWCHAR) > chars;
            if (!cut)
                units = size_t(c.indicator) / sizeof(SQLWCHAR);
            // A cut may fall inside a surrogate pair: drop the half.
            if (cut && units > 0 && IsHighSurrogate(c.text[units - 1]))
                --units;
            ODBCCopyFromUTF16(c.text.data(), units, out, chars);
        }
    } else {
        rc = cursor->GetData(resultColumn, c.cType, c.buffer, SQLLEN(WidthOf(c.cType)), &c.indicator);
        if (!Succeeded(rc) || c.indicator == SQL_NULL_DATA) {
            c.isNull = Succeeded(rc);
            std::memset(c.buffer, 0, WidthOf(c.cType));
        }
    }
    if (Succeeded(rc))
        return true;
    db_->ReportDiagnostics(cursor->Diagnostics(), rc);
    return false;
}

// Fetches on the current cursor, so it must follow a query on that same cursor; the end of the
// rows gives false with no report.
bool ODBCTable::GetNext() {
    if (!db_ || !db_->IsOpen())
        return false;
    ODBCCursor* cursor = GetCursor();
    if (!cursor)
        return false;
    const SQLRETURN rc = cursor->Fetch();
    if (!Succeeded(rc)) {
        if (rc != SQL_NO_DATA)
            db_->ReportDiagnostics(cursor->Diagnostics(), rc);
        return false;
    }
    const size_t available = size_t(cursor->ResultColumns());
    bool ok = true;
    // ReadColumn runs before "&& ok", so one failed column does not skip later reads, while any
    // failure still makes the result false.
    for (size_t j = 0; j < resultColumns_.size() && j < available; ++j)
        ok = ReadColumn(cursor, SQLUSMALLINT(j + 1), columns_[resultColumns_[j]]) && ok;
    return ok;
}

// Runs on its own temporary cursor so a running query is not disturbed. It honours where_ but not
// orderBy_, and args replaces the star: "DISTINCT name" gives "SELECT COUNT(DISTINCT name) FROM
// t". Failure also returns 0.
unsigned long ODBCTable::Count(const wxString& args) {
    if (!db_ || !db_->IsOpen() || !NamesUsable())
        return 0;
    std::unique_ptr<ODBCCursor> cursor(db_->NewCursor());
    if (!cursor)
        return 0;
    wxString statement =
        wxS("SELECT COUNT(") + (args.empty() ? wxString(wxS("*")) : args) + wxS(") FROM ") + queryTableName_;
    if (!where_.empty())
        statement += wxS(" WHERE ") + where_;
    db_->WriteSqlLog(statement);
    SQLRETURN rc = cursor->ExecDirect(statement);
    SQLBIGINT count = 0;
    SQLLEN indicator = 0;
    if (Succeeded(rc))
        rc = cursor->Fetch();
    if (Succeeded(rc))
        rc = cursor->GetData(1, SQL_C_SBIGINT, &count, sizeof(count), &indicator);
    if (!Succeeded(rc)) {
        if (rc != SQL_NO_DATA)
            db_->ReportDiagnostics(cursor->Diagnostics(), rc);
        return 0;
    }
    cursor->Close();
    // A NULL or negative count reads as 0.
    return indicator == SQL_NULL_DATA || count < 0 ? 0 : static_cast<unsigned long>(count);
}
