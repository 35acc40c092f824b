// The one connection through which the database layer talks to a model file.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

class wxSQLite3Database;
class wxSQLite3ResultSet;

/// The DBMS kinds as the whole database layer numbers them.
enum DBMSKind { DBMS_SQLITE = 0, DBMS_ORACLE = 1, DBMS_SQLSERVER = 4, DBMS_MYSQL = 5, DBMS_POSTGRESQL = 6 };

/// The C type of a caller's buffer, as GetData and the table layer read it.
enum ColumnCType : std::int16_t {
    COLUMN_CTYPE_TEXT = 0,    ///< wide-character text
    COLUMN_CTYPE_REF = 1,     ///< integer: a reference to another table's row
    COLUMN_CTYPE_KEY = 2,     ///< integer: a table's own key or parent reference
    COLUMN_CTYPE_INTEGER = 3, ///< integer
    COLUMN_CTYPE_FLOAT = 4,   ///< single-precision float
    COLUMN_CTYPE_DOUBLE = 5,  ///< double-precision float
    COLUMN_CTYPE_FLAG = 7     ///< integer: a 2-byte flag set
};

/// Size in bytes that a text column of `chars` characters declares: the SQL
/// width unit of the layer is two bytes a character.
constexpr int TextColumnBytes(int chars) {
    return chars * 2;
}

/// Wide characters a buffer for a text column of `bytes` bytes must hold:
/// bytes / 2 characters and the terminator (wchar_t is 4 bytes here, so the
/// byte count is never the allocation size).
constexpr int TextBufferChars(int bytes) {
    return bytes / 2 + 1;
}

struct CatalogTableInfo;

/// What GetCatalog answers; the caller owns it. The file store fills only the
/// table count.
struct CatalogInfo {
    wchar_t catalogName[129] = {};
    wchar_t schemaName[129] = {};
    std::int32_t tableCount = 0;
    CatalogTableInfo* tables = nullptr;
};

/// Connection to a SQLite model file through wxSQLite3. It keeps track of
/// every result set living on it, so that none is left active when it
/// commits, reopens or closes. Errors of the wrapper never escape: they
/// become false, 0 or an empty result.
///
/// The virtual operations mirror those of the server connection so that the
/// table layer and the database manager are written once; the solver library
/// calls them on the program's object, so their order must not change.
class SQLiteConnection {
public:
    /// The environment handle is that of DBEnvironment; the file store needs none.
    explicit SQLiteConnection(void* environment = nullptr);
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    virtual ~SQLiteConnection();
    /// Opens (or creates) the file at `dataSource`; the other arguments belong
    /// to the server connection and are ignored.
    virtual bool Open(const wxString& dataSource, const wxString& databaseName = wxEmptyString,
                      const wxString& password = wxEmptyString, bool failOnUnsupportedTypes = true);
    virtual void Close();
    /// Runs a statement into the connection's own result set.
    virtual bool ExecSql(const wxString& statement);
    /// Finishes every result set; the file store runs in autocommit, so this
    /// is its only real effect. Always true.
    virtual bool CommitTrans();
    /// Reads column `column` (from 1) of the own result set's current row.
    virtual bool GetData(int column, ColumnCType cType, void* buffer, int bufferSize, long* length = nullptr);
    virtual bool GetNext();
    virtual DBMSKind Dbms();
    virtual bool IsOpen();
    /// A new CatalogInfo with the number of tables; the caller deletes it.
    virtual CatalogInfo* GetCatalog();
    /// Whether a table of exactly that name (case-sensitive) exists.
    virtual bool TableExists(const wxString& tableName, const wxString& userName = wxEmptyString,
                             const wxString& path = wxEmptyString);
    /// SQL logging is not available on this store: false.
    virtual bool SetSqlLogging(bool on, const wxString& logFile = wxEmptyString, bool append = false);
    virtual wxSQLite3Database* GetDatabase();
    virtual bool FinishResultSet(wxSQLite3ResultSet* resultSet);
    virtual void FinishAllResultSets();
    virtual void RegisterResultSet(wxSQLite3ResultSet* resultSet);
    virtual void UnregisterResultSet(wxSQLite3ResultSet* resultSet);
    /// Steps a result set: the first call after a query yields the row that
    /// the query's first step produced. False at the end or without a statement.
    virtual bool NextRow(wxSQLite3ResultSet* resultSet);
    /// ExecSql for a statement that carries a password: a connection that
    /// logs statements keeps this one out of its log. The file store logs
    /// nothing, so here it is plain ExecSql.
    virtual bool ExecSqlUnlogged(const wxString& statement);

    /// Reads column `index` (from 0) of the current row of `resultSet` into a
    /// buffer of `size` bytes of C type `cType`. Text buffers must hold
    /// TextBufferChars(size) wide characters. On a type mismatch or a bad
    /// index the buffer is zero-filled and the answer is false.
    static bool ReadColumn(int index, void* buffer, int size, ColumnCType cType, wxSQLite3ResultSet& resultSet);

    /// Runs `sql` as a query into `resultSet` (finished first); true when the
    /// statement was prepared and its first step gave a row or completion.
    bool QueryInto(wxSQLite3ResultSet& resultSet, const wxString& sql);
    /// The first column of the first row as a base-10 integer; 0 when there
    /// is none or the statement fails.
    long long Scalar(const wxString& sql);

private:
    wxSQLite3Database* database_;
    wxSQLite3ResultSet* ownResultSet_;
    std::vector<wxSQLite3ResultSet*> resultSets_;
};
