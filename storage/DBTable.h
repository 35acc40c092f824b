// The generic table class: column definitions bound to row buffers, and the
// SQL generated from them.
#pragma once

#include <cstdint>
#include <cwchar>
#include <vector>

#include <wx/string.h>

#include "storage/DBConnection.h"

class wxSQLite3ResultSet;

/// Data kinds of a column: decide the SQL type and how the value is written.
enum ColumnDataKind { COLUMN_KIND_TEXT = 1, COLUMN_KIND_INTEGER = 2, COLUMN_KIND_FLOAT = 3 };

/// Constraint bits of a column definition.
enum ColumnConstraint : std::uint8_t { COLUMN_NOT_NULL = 1 << 0, COLUMN_UNIQUE = 1 << 1 };

/// One column definition, owned by its table.
struct ColumnDef {
    wchar_t name[129] = {}; ///< at most 128 characters and the terminator
    std::int32_t dataKind = 0;
    ColumnCType cType = COLUMN_CTYPE_TEXT;
    void* buffer = nullptr; ///< the owning object's field holding the value
    std::int32_t size = 0;  ///< bytes; for text twice the number of characters
    bool key = false;
    bool updatable = false;
    bool insertable = false;
    bool derived = false; ///< a computed result column, never created
    std::uint8_t constraints = 0;
};

/// Copies `text` into a wide-character row buffer, cut to what it holds.
template <size_t N>
void SetTextBuffer(wchar_t (&buffer)[N], const wxString& text) {
    const std::wstring wide = text.ToStdWstring();
    const size_t count = wide.length() < N - 1 ? wide.length() : N - 1;
    std::wmemcpy(buffer, wide.data(), count);
    buffer[count] = L'\0';
}

/// Generic table (or named query) over the SQLite store. A subclass defines
/// its columns in order, each bound to a buffer inside the subclass; DBTable
/// builds the SQL from them and moves row values between the result set and
/// the buffers. Result columns are matched to definitions by position.
///
/// Usage: set the where clause, Query, GetNext until false, reset the where
/// clause; or fill the buffers and Insert / Update; or DeleteWhere.
///
/// The virtual operations mirror the server back end's table class so callers
/// are written once; several of them do nothing here. A table object must be
/// destroyed before its connection. The solver library calls
/// them on the program's objects, so their order must not change; named
/// queries add their own operations after the last one.
class DBTable {
public:
    DBTable(DBConnection* connection, const wxString& tableName, int columnCount,
            const wxString& queryTableName = wxEmptyString, bool queryOnly = false);
    DBTable(const DBTable&) = delete;
    DBTable& operator=(const DBTable&) = delete;

    virtual ~DBTable();
    /// Generated keys are SQLite row ids here: nothing to define.
    virtual void DefineGeneratedKey(const wxString& keyColumn);
    /// Overwrites definition `index` when it exists, else appends one. Key
    /// columns start NOT NULL.
    virtual void SetColDefs(int index, const wxString& name, int dataKind, void* buffer, ColumnCType cType, int size,
                            bool key = false, bool updatable = true, bool insertable = true, bool derived = false);
    /// No sequences on this store: false.
    virtual bool CreateSequence();
    virtual bool SetNotNull(const wxString& column);
    virtual bool MakeUnique(const wxString& column);
    virtual DBConnection* GetConnection();
    virtual wxString GetTableName();
    /// True unless `checkTableExists` is asked and the table is missing.
    virtual bool Open(bool checkPrivileges = false, bool checkTableExists = true);
    virtual bool CreateTable(bool dropFirst = true);
    virtual bool DropTable();
    virtual bool Insert();
    virtual bool DeleteWhere(const wxString& condition);
    virtual bool ExecuteSql(const wxString& statement);
    virtual bool Update();
    virtual void SetWhereClause(const wxString& condition);
    /// " FROM " + table name + `extension` (for example ", Criterion").
    virtual void SetFromClause(const wxString& extension);
    virtual void SetOrderByClause(const wxString& order);
    /// Rows that the from and where clauses select; the argument belongs to
    /// the server table and is ignored.
    virtual std::int32_t Count(const wxString& args = wxS("*"));
    virtual bool Query();
    virtual bool QueryBySqlStmt(const wxString& statement);
    virtual bool QueryOnNotNullFields();
    virtual bool QueryOnKeyFields();
    virtual bool GetNext();
    /// False here: generated keys are left out of INSERT.
    virtual bool UsesSequence();
    virtual wxString GetSequenceName();
    /// The DBMS kind as the table sees it: 0, the SQLite store.
    virtual int GetDBMSKind();
    /// Row conditions are not enforced on this store: does nothing.
    virtual void ConvertToFilteredView(const wxString& condition);

    /// The row id of the row inserted last: MAX(OID). -1 without a
    /// connection, 0 for an empty table or a failed statement.
    std::int32_t GetMaxOID();
    wxString BuildSelectStmt() const;
    /// Runs `statement` into the table's own result set.
    bool RunStatement(const wxString& statement);
    /// The SQL text of a column's buffer value, numbers in the C locale.
    static wxString FormatColumnValue(const ColumnDef& column);
    static wxString BuildColumnCondition(const ColumnDef& column);

    /// Whether column `index` of the row that GetNext read last held a value
    /// of its type: false for NULL, for a value that could not be read (text
    /// in a number column) and for a column the row did not have.
    bool HasValue(size_t index) const { return index < present_.size() && present_[index]; }

    size_t GetColumnCount() const { return columns_.size(); }
    const ColumnDef* GetColumnDef(size_t index) const { return index < columns_.size() ? columns_[index] : nullptr; }
    bool IsQueryOnly() const { return queryOnly_; }
    const wxString& GetWhereClause() const { return whereClause_; }
    const wxString& GetFromClause() const { return fromClause_; }
    const wxString& GetOrderByClause() const { return orderClause_; }

protected:
    /// Sets a constraint bit and recreates the table with it; refused (false)
    /// when the table already holds rows, which the recreation would lose.
    bool SetColumnConstraint(const wxString& column, std::uint8_t bit);
    /// Selects the rows whose selected columns equal their buffers; the where
    /// clause is replaced for the query and cleared afterwards.
    bool QueryOnColumns(bool (*select)(const ColumnDef&));
    /// True when the table is missing or holds no row.
    bool IsTableEmpty();

    DBConnection* connection_;
    wxSQLite3ResultSet* resultSet_;
    std::vector<ColumnDef*> columns_;
    wxString tableName_;
    wxString whereClause_;
    wxString fromClause_;
    wxString orderClause_;
    bool queryOnly_;
    std::vector<bool> present_;
};

/// Texts in SQL: every ' doubled and the whole enclosed in quotes; N'...' for
/// a SQL Server connection.
wxString QuoteSQLString(const wxString& text, DBConnection* connection = nullptr);

/// A double as SQL writes it: "%.20f" in the C locale, whatever decimal
/// separator the desktop uses (0.5 gives 0.50000000000000000000).
wxString FormatSqlDouble(double value);

/// Runs a statement on the connection, committing first when asked.
bool ExecSql(DBConnection* connection, const wxString& statement, bool commitFirst = false);

/// The bit test of SQL: left + "&" + right, for every DBMS kind.
wxString BitAndExpression(int dbmsKind, const wxString& left, const wxString& right);

/// Removes a column from a SQLite table by rebuilding it. The whole rebuild
/// runs under one savepoint: on any failure the table is left as it was and
/// the answer is false.
bool DropColumn(DBConnection* connection, const wxString& table, const wxString& column);
