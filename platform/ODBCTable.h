// A table of our ODBC table kit: column definitions bound to the owner's
// buffers, and the statements built from them.
#pragma once

#include "platform/ODBCConnection.h"

#include <memory>
#include <vector>

/// One column of a kit table, bound to a buffer of the table's owner. A text
/// column's size counts bytes, twice its characters; its buffer holds
/// size / 2 wchar_t characters and the terminator.
struct ODBCColumnDef {
    wxString name;
    int dataKind = 0;      ///< ODBCDataKind
    SQLSMALLINT cType = 0; ///< SQL_C_WCHAR, SQL_C_SLONG, SQL_C_DOUBLE, ...
    void* buffer = nullptr;
    int size = 0; ///< bytes
    bool keyField = false;
    bool updatable = true;
    bool insertAllowed = true;
    bool derived = false;       ///< a computed result column: in no statement the kit builds
    bool isNull = false;        ///< the last fetched value was NULL
    std::vector<SQLWCHAR> text; ///< UTF-16 staging of a text column
    SQLLEN indicator = 0;
};

/// A table (or a query-only view of one) on a kit connection. Column values
/// move between the bound buffers and the statements through parameters, so
/// no value is ever pasted into SQL. Every name must be a plain identifier.
///
/// On PostgreSQL the table name is lower-cased (upper-cased on Oracle,
/// Firebird and Interbase), a generated key (a key column not allowed in
/// INSERT) is declared "serial" and the prepared INSERT returns it.
class ODBCTable {
public:
    ODBCTable(ODBCConnection* db, const wxString& tableName, unsigned numColumns,
              const wxString& queryTableName = wxString(), bool queryOnly = false);
    virtual ~ODBCTable();
    ODBCTable(const ODBCTable&) = delete;
    ODBCTable& operator=(const ODBCTable&) = delete;

    /// Defines column index (below the column count given at construction).
    /// False for a bad index or a name that is not a plain identifier.
    bool SetColDefs(unsigned index, const wxString& name, int dataKind, void* buffer, SQLSMALLINT cType, int size,
                    bool keyField = false, bool updatable = true, bool insertAllowed = true, bool derived = false);

    /// Checks the table (when asked) and prepares its INSERT.
    virtual bool Open(bool checkExistence = true);
    /// CREATE TABLE with the DBMS's types and the "<table>_PIDX" key, then commit.
    virtual bool CreateTable(bool attemptDrop = true);
    /// DROP TABLE, then commit; a table that does not exist is no error.
    virtual bool DropTable();

    /// 1 when the row went in, 28 when a constraint refused it, 0 otherwise.
    /// Not committed.
    virtual int Insert();
    /// Writes the updatable columns of the row with this key. Not committed.
    virtual bool Update();
    /// Deletes the row with this key. Not committed.
    virtual bool Delete();
    virtual bool DeleteWhere(const wxString& condition);

    virtual bool Query(bool forUpdate = false, bool distinct = false);
    /// Result columns go into the column buffers by position.
    virtual bool QueryBySqlStmt(const wxString& statement);
    /// Rows whose columns equal every column value that is set (text not
    /// empty, number not zero).
    virtual bool QueryMatching(bool forUpdate = false, bool distinct = false);
    virtual bool QueryOnKeyFields(bool forUpdate = false, bool distinct = false);
    /// Fetches the next row of the current cursor into the buffers.
    virtual bool GetNext();
    /// COUNT(args) over the query table and the where clause; 0 on failure.
    virtual unsigned long Count(const wxString& args = wxS("*"));

    void SetWhereClause(const wxString& condition) { where_ = condition; }
    void SetOrderByClause(const wxString& orderBy) { orderBy_ = orderBy; }
    const wxString& GetWhereClause() const { return where_; }
    const wxString& GetOrderByClause() const { return orderBy_; }

    /// A further cursor, owned by the table until DeleteCursor; it becomes
    /// the current one when asked.
    ODBCCursor* GetNewCursor(bool setCursor = false);
    bool DeleteCursor(ODBCCursor* cursor);
    /// Null makes the default cursor current again.
    void SetCursor(ODBCCursor* cursor = nullptr);
    /// The current cursor; null only without an open connection.
    ODBCCursor* GetCursor();

    /// A key column not allowed in INSERT, on PostgreSQL.
    bool IsGeneratedKey(const ODBCColumnDef& column) const;
    bool ReturnsKey() const { return returnsKey_; }
    /// The key the last insert returned, or -1.
    int GetReturnedKey() const { return returnedKey_; }

    ODBCConnection* GetDb() const { return db_; }
    const wxString& GetTableName() const { return tableName_; }
    const wxString& GetQueryTableName() const { return queryTableName_; }
    bool IsQueryOnly() const { return queryOnly_; }
    bool IsInsertable() const { return insertable_; }
    unsigned GetNumberOfColumns() const { return unsigned(columns_.size()); }
    const ODBCColumnDef* GetColDef(unsigned index) const;
    /// The INSERT prepared by Open; empty before.
    const wxString& GetInsertStatement() const { return insertStatement_; }
    /// The SELECT that Query runs.
    wxString BuildSelectStatement(bool forUpdate, bool distinct) const;

private:
    bool NamesUsable() const;
    bool PrepareInsert();
    bool RunQuery(const wxString& statement, const std::vector<int>& params, const std::vector<int>& resultColumns);
    bool RunChange(const wxString& statement, const std::vector<int>& params);
    ODBCParam ParamOf(int index);
    bool ReadColumn(ODBCCursor* cursor, SQLUSMALLINT resultColumn, ODBCColumnDef& column);
    bool IsColumnSet(const ODBCColumnDef& column) const;
    wxString MatchingCondition(const std::vector<int>& columns) const;
    std::vector<int> SelectedColumns() const;

    ODBCConnection* db_;
    wxString tableName_;
    wxString queryTableName_;
    bool queryOnly_;
    bool namesValid_;
    std::vector<ODBCColumnDef> columns_;
    wxString where_;
    wxString orderBy_;

    std::unique_ptr<ODBCCursor> defaultCursor_;
    std::unique_ptr<ODBCCursor> insertCursor_;
    std::unique_ptr<ODBCCursor> changeCursor_;
    std::vector<std::unique_ptr<ODBCCursor>> extraCursors_;
    ODBCCursor* cursor_ = nullptr;
    std::vector<int> resultColumns_;

    bool opened_ = false;
    bool insertable_ = false;
    wxString insertStatement_;
    std::vector<int> insertColumns_;
    bool returnsKey_ = false;
    int returnedKey_ = -1;
};
