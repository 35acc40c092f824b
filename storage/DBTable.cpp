/*
 * Generates SQL for SQLite tables from column definitions whose buffers live in the owning object,
 * and moves values between those buffers and a result set. A DBTable owns its ColumnDef objects
 * and one wxSQLite3ResultSet, which it registers with the DBConnection. Query, Insert, Update and
 * the other statement methods run into that set through RunStatement. GetNext then copies the
 * current row into the buffers by position. Values are written as SQL literals, integers unsigned
 * and doubles in the C locale. The free functions cover quoting, number formatting and dropping a
 * column by rebuilding its table under a savepoint.
 */
#include "storage/DBTable.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include <wx/debug.h>
#include <wx/regex.h>
#include <wx/wxsqlite3.h>

namespace {

// Column selectors for QueryOnColumns: the key columns, and the columns whose constraint bits
// include NOT NULL (key columns get that bit in SetColDefs).
bool IsKeyColumn(const ColumnDef& column) {
    return column.key;
}

bool IsNotNullColumn(const ColumnDef& column) {
    return (column.constraints & COLUMN_NOT_NULL) != 0;
}

// Going through unsigned long long lets every buffer width, from 1 to 8 bytes, print without a
// sign.
wxString Unsigned(unsigned long long value) {
    return wxString::Format(wxS("%llu"), value);
}

// Column names go into a regular expression: keep them literal.
wxString EscapeForRegex(const wxString& text) {
    // Each listed character gets a backslash in front of it: Cost(a) becomes Cost\(a\).
    static const wxString special = wxS("\\^$.|?*+()[]{}");
    wxString escaped;
    for (const wxUniChar c : text) {
        if (special.Find(c) != wxNOT_FOUND)
            escaped += wxS('\\');
        escaped += c;
    }
    return escaped;
}

// The CREATE statement of `table` as the file stores it, whole.
bool GetCreateStatement(wxSQLite3Database& db, const wxString& table, wxString& sql) {
    // The table name is bound as a parameter, so it never enters the SQL text itself.
    wxSQLite3Statement stmt =
        db.PrepareStatement(wxS("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    stmt.Bind(1, table);
    wxSQLite3ResultSet rs = stmt.ExecuteQuery();
    // A missing table or a NULL sql value answers false. An exception from the query passes to the
    // caller, and DropColumn catches it.
    const bool found = !rs.Eof() && !rs.IsNull(0);
    if (found)
        sql = rs.GetAsString(0);
    rs.Finalize();
    stmt.Finalize();
    return found && !sql.empty();
}

// Cuts the definition of `column` out of a CREATE statement; only a single
// match counts, so a name that also ends another column's name is refused.
bool RemoveColumnDefinition(wxString& sql, const wxString& column) {
    if (sql.empty() || column.empty())
        return false;
    const size_t close = sql.rfind(wxS(')'));
    if (close == wxString::npos)
        return false;
    // The closing parenthesis becomes a comma, so every definition, the last one included, ends in
    // a comma that the pattern removes. Example: removing Type from CREATE TABLE X(ID INTEGER,
    // Type INTEGER) leaves CREATE TABLE X(ID INTEGER, and the final step closes it with a
    // parenthesis.
    sql = sql.Left(close) + wxS(",");
    wxRegEx definition(EscapeForRegex(column) + wxS("[^,]*,"), wxRE_EXTENDED);
    // Replace counts all matches: zero means the column is absent, and more than one means the
    // name is ambiguous. sql has already lost its parenthesis then, so a caller must not use it
    // after a false answer.
    if (!definition.IsValid() || definition.Replace(&sql, wxEmptyString) != 1)
        return false;
    // Dropping the last column leaves ", " behind the one before it.
    sql.Trim(true);
    if (sql.empty() || sql.Last() != wxS(','))
        return false;
    sql.Last() = wxS(')');
    return true;
}

// "ID, Name, Type" from "CREATE TABLE X(ID INTEGER ..., Name VARCHAR(120), Type INTEGER)".
bool ExtractColumnNames(const wxString& sql, wxString& names) {
    if (sql.empty())
        return false;
    // Works on a copy whose last character, expected to be the closing parenthesis, becomes a
    // comma, so each definition ends in one.
    names = sql;
    names.Last() = wxS(',');
    // Removes everything up to and including the first parenthesis: the CREATE TABLE head with the
    // table name.
    wxRegEx head(wxS("[^\\(]*\\("), wxRE_EXTENDED);
    if (!head.IsValid() || head.ReplaceFirst(&names, wxEmptyString) != 1)
        return false;
    // Each definition keeps its leading run of letters and digits and loses the rest up to its
    // comma: " Name VARCHAR(120)," becomes " Name,".
    wxRegEx definition(wxS("([[:alnum:]]+) [^,]*,"), wxRE_EXTENDED);
    if (!definition.IsValid())
        return false;
    definition.Replace(&names, wxS("\\1,"));
    if (names.empty() || names.Last() != wxS(','))
        return false;
    // The trailing comma goes, the blanks around the list are trimmed, and an empty list answers
    // false.
    names.RemoveLast();
    return !names.Trim(true).Trim(false).empty();
}

} // namespace

// queryTableName is ignored; the from clause starts as the table name alone.
DBTable::DBTable(DBConnection* connection, const wxString& tableName, int columnCount,
                 const wxString& /*queryTableName*/, bool queryOnly)
    : connection_(connection), resultSet_(new wxSQLite3ResultSet), tableName_(tableName),
      fromClause_(wxS(" FROM ") + tableName), queryOnly_(queryOnly) {
    // columnCount only reserves room; SetColDefs adds the definitions.
    if (columnCount > 0)
        columns_.reserve(static_cast<size_t>(columnCount));
    // The result set is registered here and unregistered in the destructor, which is why a table
    // must be destroyed before its connection.
    if (connection_)
        connection_->RegisterResultSet(resultSet_);
}

DBTable::~DBTable() {
    // The table owns each ColumnDef; the buffers they point into belong to the subclass and are
    // not freed here.
    for (ColumnDef* column : columns_)
        delete column;
    columns_.clear();
    // With a connection, the set is finished and unregistered. Without one, it is finalized
    // directly, and a failure is only traced, so the destructor does not throw.
    if (connection_) {
        connection_->FinishResultSet(resultSet_);
        connection_->UnregisterResultSet(resultSet_);
    } else {
        try {
            resultSet_->Finalize();
        } catch (const wxSQLite3Exception& e) {
            TraceSqlError(e, wxS("finalize ") + tableName_);
        }
    }
    delete resultSet_;
}

void DBTable::DefineGeneratedKey(const wxString& /*keyColumn*/) {}

void DBTable::SetColDefs(int index, const wxString& name, int dataKind, void* buffer, ColumnCType cType, int size,
                         bool key, bool updatable, bool insertable, bool derived) {
    ColumnDef* column = nullptr;
    // An index inside the vector reuses that definition; any other index, negative or past the
    // end, appends one. Definitions therefore have to be set in result-column order.
    if (index >= 0 && static_cast<size_t>(index) < columns_.size()) {
        column = columns_[static_cast<size_t>(index)];
    } else {
        column = new ColumnDef;
        columns_.push_back(column);
    }
    *column = ColumnDef();
    const std::wstring wide = name.ToStdWstring();
    // Names longer than 128 characters are cut, since the name array has room for 128 characters
    // and the terminator.
    const size_t count = wide.length() < 128 ? wide.length() : 128;
    std::wmemcpy(column->name, wide.data(), count);
    column->name[count] = L'\0';
    column->dataKind = dataKind;
    column->cType = cType;
    column->buffer = buffer;
    column->size = size;
    column->key = key;
    column->updatable = updatable;
    column->insertable = insertable;
    column->derived = derived;
    column->constraints = key ? COLUMN_NOT_NULL : 0;
}

bool DBTable::CreateSequence() {
    return false;
}

bool DBTable::SetNotNull(const wxString& column) {
    return SetColumnConstraint(column, COLUMN_NOT_NULL);
}

bool DBTable::MakeUnique(const wxString& column) {
    return SetColumnConstraint(column, COLUMN_UNIQUE);
}

DBConnection* DBTable::GetConnection() {
    return connection_;
}

wxString DBTable::GetTableName() {
    return tableName_;
}

bool DBTable::Open(bool /*checkPrivileges*/, bool checkTableExists) {
    // Without a connection the existence check is skipped and the table counts as open.
    if (checkTableExists && connection_ && !connection_->TableExists(tableName_))
        return false;
    return true;
}

bool DBTable::CreateTable(bool dropFirst) {
    // A named query has no table of its own, so creating one succeeds without any SQL.
    if (queryOnly_)
        return true;
    // Dropping first discards the existing rows; the DROP's result, for example on an absent
    // table, is ignored.
    if (dropFirst)
        DropTable();

    int keyCount = 0;
    for (const ColumnDef* column : columns_)
        if (column->key)
            ++keyCount;

    wxString sql = wxS("CREATE TABLE ") + tableName_ + wxS("(");
    bool first = true;
    for (const ColumnDef* column : columns_) {
        // Derived columns exist only in query results and get no definition in the table.
        if (column->derived)
            continue;
        if (!first)
            sql += wxS(", ");
        first = false;
        sql += column->name;
        switch (column->dataKind) {
            case COLUMN_KIND_TEXT:
                sql += wxString::Format(wxS(" VARCHAR(%d)"), column->size);
                break;
            case COLUMN_KIND_INTEGER:
                sql += wxS(" INTEGER");
                break;
            case COLUMN_KIND_FLOAT:
                sql += wxS(" DOUBLE");
                break;
            // Other data kinds get no type name, which SQLite accepts.
            default:
                break;
        }
        // PRIMARY KEY is written only when exactly one column is a key. With two key columns
        // neither gets it, though both stay NOT NULL.
        if (column->key && keyCount == 1)
            sql += wxS(" PRIMARY KEY");
        if (column->constraints & COLUMN_NOT_NULL)
            sql += wxS(" NOT NULL");
        if (column->constraints & COLUMN_UNIQUE)
            sql += wxS(" UNIQUE");
    }
    sql += wxS(");");
    return RunStatement(sql);
}

bool DBTable::DropTable() {
    if (connection_)
        connection_->FinishAllResultSets();
    return RunStatement(wxS("DROP TABLE ") + tableName_);
}

bool DBTable::Insert() {
    wxString names;
    wxString values;
    for (const ColumnDef* column : columns_) {
        // Only insertable columns are named, and each value is the SQL literal of its buffer.
        if (!column->insertable)
            continue;
        if (!names.empty()) {
            names += wxS(",");
            values += wxS(",");
        }
        names += column->name;
        values += FormatColumnValue(*column);
    }
    return RunStatement(wxS("INSERT INTO ") + tableName_ + wxS("(") + names + wxS(") VALUES (") + values + wxS(")"));
}

bool DBTable::DeleteWhere(const wxString& condition) {
    return RunStatement(wxS("DELETE ") + fromClause_ + wxS(" WHERE ") + condition);
}

bool DBTable::ExecuteSql(const wxString& statement) {
    return RunStatement(statement);
}

bool DBTable::Update() {
    // SET lists the updatable columns, and WHERE matches every key column against its buffer. With
    // no key column no WHERE is written, and the statement sets every row.
    wxString sql = wxS("UPDATE ") + tableName_ + wxS(" SET ");
    bool first = true;
    for (const ColumnDef* column : columns_) {
        if (!column->updatable)
            continue;
        if (!first)
            sql += wxS(",");
        first = false;
        sql += BuildColumnCondition(*column);
    }
    first = true;
    for (const ColumnDef* column : columns_) {
        if (!column->key)
            continue;
        sql += first ? wxS(" WHERE ") : wxS(" AND ");
        first = false;
        sql += BuildColumnCondition(*column);
    }
    return RunStatement(sql);
}

void DBTable::SetWhereClause(const wxString& condition) {
    // An empty condition clears the clause instead of leaving a bare WHERE.
    whereClause_ = condition.empty() ? wxString() : wxS(" WHERE ") + condition;
}

void DBTable::SetFromClause(const wxString& extension) {
    // Replaces any earlier extension; the table name always comes first.
    fromClause_ = wxS(" FROM ") + tableName_ + extension;
}

void DBTable::SetOrderByClause(const wxString& order) {
    orderClause_ = order.empty() ? wxString() : wxS(" ORDER BY ") + order;
}

std::int32_t DBTable::Count(const wxString& /*args*/) {
    if (!connection_)
        return 0;
    connection_->FinishResultSet(resultSet_);
    // Uses the current from and where clauses but not the order clause; the scalar is cast to 32
    // bits.
    return static_cast<std::int32_t>(connection_->Scalar(wxS("SELECT COUNT(*) ") + fromClause_ + whereClause_));
}

bool DBTable::Query() {
    return RunStatement(BuildSelectStmt());
}

bool DBTable::QueryBySqlStmt(const wxString& statement) {
    return RunStatement(statement);
}

bool DBTable::QueryOnNotNullFields() {
    // Matches rows whose NOT NULL columns, key columns included, equal their buffers.
    return QueryOnColumns(IsNotNullColumn);
}

bool DBTable::QueryOnKeyFields() {
    return QueryOnColumns(IsKeyColumn);
}

bool DBTable::GetNext() {
    // All flags are reset first, so after a failed or final call HasValue answers false for every
    // column.
    present_.assign(columns_.size(), false);
    if (!connection_ || !connection_->NextRow(resultSet_))
        return false;
    int resultColumns = 0;
    try {
        resultColumns = resultSet_->GetColumnCount();
    } catch (const wxSQLite3Exception& e) {
        connection_->KeepError(e, wxS("column count of ") + tableName_);
        return false;
    }
    // A row with more columns than definitions is refused before any buffer is written. With fewer
    // result columns, the remaining definitions keep their flags false.
    if (columns_.size() < static_cast<size_t>(resultColumns))
        return false;
    // Every column is read even after a failed one: a column that cannot be
    // read is zero-filled rather than left holding the previous row's value.
    for (int i = 0; i < resultColumns; ++i) {
        const ColumnDef* column = columns_[static_cast<size_t>(i)];
        const bool read = connection_->ReadColumn(i, column->buffer, column->size, column->cType, *resultSet_);
        try {
            // If the null test throws, the column's flag stays false and the loop goes on to the
            // next column.
            present_[static_cast<size_t>(i)] = read && !resultSet_->IsNull(i);
        } catch (const wxSQLite3Exception& e) {
            connection_->KeepError(e, wxS("null test of a column of ") + tableName_);
        }
    }
    return true;
}

bool DBTable::UsesSequence() {
    return false;
}

wxString DBTable::GetSequenceName() {
    return wxString();
}

int DBTable::GetDBMSKind() {
    // DBMS_SQLITE always, whatever the connection.
    return DBMS_SQLITE;
}

void DBTable::ConvertToFilteredView(const wxString& /*condition*/) {}

std::int32_t DBTable::GetMaxOID() {
    // Example: rows with OIDs 1, 2 and 5 give 5; -1 stands only for a missing connection.
    if (!connection_)
        return -1;
    connection_->FinishResultSet(resultSet_);
    return static_cast<std::int32_t>(connection_->Scalar(wxS("SELECT MAX(OID) FROM ") + tableName_));
}

wxString DBTable::BuildSelectStmt() const {
    // Example: table Alt with the where clause " WHERE ID=3" gives "SELECT Alt.* FROM Alt WHERE
    // ID=3". The qualified star keeps the columns to this table's own when SetFromClause adds
    // another table.
    return wxS("SELECT ") + tableName_ + wxS(".* ") + fromClause_ + whereClause_ + orderClause_;
}

bool DBTable::RunStatement(const wxString& statement) {
    if (!connection_)
        return false;
    // Every statement, query or not, runs through QueryInto on the table's own result set; without
    // a connection the answer is false.
    return connection_->QueryInto(*resultSet_, statement);
}

wxString DBTable::FormatColumnValue(const ColumnDef& column) {
    // A column without a buffer is written as 0, whatever its kind.
    if (!column.buffer)
        return wxS("0");
    switch (column.dataKind) {
        case COLUMN_KIND_TEXT:
            // Text buffers hold a terminated wide string. It is quoted without a connection, so
            // always as '...'.
            return QuoteSQLString(wxString(static_cast<const wchar_t*>(column.buffer)));
        case COLUMN_KIND_INTEGER:
            // Ids are written unsigned: -1 in a 4-byte buffer is 4294967295.
            switch (column.size) {
                case 1:
                    return Unsigned(*static_cast<const std::uint8_t*>(column.buffer));
                case 2:
                    return Unsigned(*static_cast<const std::uint16_t*>(column.buffer));
                case 4:
                    return Unsigned(*static_cast<const std::uint32_t*>(column.buffer));
                case 8:
                    return Unsigned(*static_cast<const std::uint64_t*>(column.buffer));
                // Other buffer sizes give an empty string.
                default:
                    return wxString();
            }
        case COLUMN_KIND_FLOAT:
            // cType chooses whether the buffer is read as a float or as a double.
            return FormatSqlDouble(column.cType == COLUMN_CTYPE_FLOAT ? *static_cast<const float*>(column.buffer)
                                                                      : *static_cast<const double*>(column.buffer));
        default:
            return wxString();
    }
}

wxString DBTable::BuildColumnCondition(const ColumnDef& column) {
    // Example: column ID with 7 in a 4-byte buffer gives ID=7; the same text serves for SET and
    // for WHERE.
    return wxString(column.name) + wxS("=") + FormatColumnValue(column);
}

bool DBTable::SetColumnConstraint(const wxString& column, std::uint8_t bit) {
    // Only the first definition with exactly that name is changed; an unknown name answers false.
    for (ColumnDef* def : columns_) {
        if (column != def->name)
            continue;
        // The emptiness check comes before the bit is set, so a refusal leaves the definition
        // unchanged.
        if (!IsTableEmpty())
            return false;
        def->constraints |= bit;
        // Drop first is on, so the table is rebuilt with the new constraint and every earlier one.
        return CreateTable(true);
    }
    return false;
}

bool DBTable::QueryOnColumns(bool (*select)(const ColumnDef&)) {
    wxString condition;
    // The selected columns' conditions are joined with AND. When no column is selected, the where
    // clause is empty and every row is returned.
    for (const ColumnDef* column : columns_) {
        if (!select(*column))
            continue;
        if (!condition.empty())
            condition += wxS(" AND ");
        condition += BuildColumnCondition(*column);
    }
    SetWhereClause(condition);
    const bool ran = RunStatement(BuildSelectStmt());
    // Clearing afterwards means a where clause set before the call is lost.
    SetWhereClause(wxString());
    return ran;
}

bool DBTable::IsTableEmpty() {
    // A missing connection, a named query or a missing table counts as empty, so a constraint may
    // be set.
    if (!connection_ || queryOnly_ || !connection_->TableExists(tableName_))
        return true;
    connection_->FinishResultSet(resultSet_);
    const wxString statement = wxS("SELECT 1 FROM ") + tableName_ + wxS(" LIMIT 1");
    try {
        // A separate result set from the database, finalized here, leaves the table's own set
        // untouched.
        wxSQLite3ResultSet rs = connection_->GetDatabase()->ExecuteQuery(statement);
        const bool empty = rs.Eof();
        rs.Finalize();
        return empty;
    } catch (const wxSQLite3Exception& e) {
        connection_->KeepError(e, statement);
        // The table is there but cannot be read: do not risk its rows.
        return false;
    }
}

wxString FormatSqlDouble(double value) {
    // wxString::FromCDouble follows the desktop's decimal separator here, so
    // the C-locale text comes from to_chars.
    char text[400];
    // Fixed notation with twenty decimals. The largest double has 309 integer digits, so sign,
    // digits, point and decimals take at most 331 characters, which fit in 400. A failure gives an
    // empty string.
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 20);
    return r.ec == std::errc() ? wxString::FromAscii(text, static_cast<size_t>(r.ptr - text)) : wxString();
}

wxString QuoteSQLString(const wxString& text, DBConnection* connection) {
    wxString quoted = text;
    // Example: O'Neil becomes 'O''Neil', or N'O''Neil' on a SQL Server connection.
    quoted.Replace(wxS("'"), wxS("''"));
    const bool national = connection && connection->Dbms() == DBMS_SQLSERVER;
    return (national ? wxS("N'") : wxS("'")) + quoted + wxS("'");
}

bool ExecSql(DBConnection* connection, const wxString& statement, bool commitFirst) {
    // A null connection fails the check and gives false. With commitFirst, the open transaction is
    // committed before the statement runs.
    wxCHECK_MSG(connection, false, wxS("ExecSql needs a connection"));
    if (commitFirst)
        connection->CommitTrans();
    return connection->ExecSql(statement);
}

wxString BitAndExpression(int /*dbmsKind*/, const wxString& left, const wxString& right) {
    // Example: Flags and 4 give Flags&4; the DBMS kind is ignored.
    return left + wxS("&") + right;
}

bool DropColumn(DBConnection* connection, const wxString& table, const wxString& column) {
    wxCHECK_MSG(connection, false, wxS("DropColumn needs a connection"));
    // A closed connection, or an empty table or column name, gives false before anything changes.
    if (!connection->IsOpen() || table.empty() || column.empty())
        return false;
    connection->FinishAllResultSets();
    wxSQLite3Database& db = *connection->GetDatabase();

    wxString createSql;
    wxString names;
    try {
        if (!GetCreateStatement(db, table, createSql))
            return false;
    } catch (const wxSQLite3Exception& e) {
        connection->KeepError(e, wxS("schema of ") + table);
        return false;
    }
    // Both the shortened CREATE statement and the remaining column list must be derived before any
    // change is made.
    if (!RemoveColumnDefinition(createSql, column) || !ExtractColumnNames(createSql, names))
        return false;

    // Renaming, recreating, copying and dropping stand or fall together: a
    // failure half-way must not leave the rows only in the renamed copy. A
    // savepoint nests inside a transaction that a caller may have begun.
    const wxString original = table + wxS("ORG");
    // Example: table Criterion is renamed CriterionORG, recreated without the column, refilled
    // from the copy column by column, and the copy is dropped.
    const wxString savepoint = wxS("dropcolumn");
    try {
        db.Savepoint(savepoint);
    } catch (const wxSQLite3Exception& e) {
        connection->KeepError(e, wxS("SAVEPOINT ") + savepoint);
        return false;
    }
    const wxString steps[] = {
        wxS("ALTER TABLE ") + table + wxS(" RENAME TO ") + original,
        createSql,
        wxS("INSERT INTO ") + table + wxS(" (") + names + wxS(") SELECT ") + names + wxS(" FROM ") + original,
        wxS("DROP TABLE ") + original,
    };
    wxString current;
    try {
        for (const wxString& step : steps) {
            // current names the step being run, so the kept error tells which step failed.
            current = step;
            db.ExecuteUpdate(step);
        }
        current = wxS("RELEASE ") + savepoint;
        db.ReleaseSavepoint(savepoint);
        return true;
    } catch (const wxSQLite3Exception& e) {
        connection->KeepError(e, current);
        try {
            // In SQLite, ROLLBACK TO undoes the steps but leaves the savepoint open, so it is then
            // released.
            db.Rollback(savepoint);
            db.ReleaseSavepoint(savepoint);
        } catch (const wxSQLite3Exception& undoing) {
            // The cause kept is the step's; this one is only traced.
            TraceSqlError(undoing, wxS("ROLLBACK TO ") + savepoint);
        }
        return false;
    }
}
