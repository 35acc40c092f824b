// The connection interface through which the database layer talks to a
// model store: the file store and every server class implement it.
#pragma once

#include <cstdint>

#include <wx/string.h>

class wxSQLite3Database;
class wxSQLite3Exception;
class wxSQLite3ResultSet;
struct sqlite3;

/// SQLite's own handle of an open database, for the hooks and statements
/// of the storage layer and for what SQLite keeps about a failure; null
/// when the database is not open.
sqlite3* SQLiteHandleOf(wxSQLite3Database& database);

/// The trace mask under which the database layer traces its failures with
/// their statements: run with WXTRACE=orvex.sql to see them.
extern const wchar_t* const kSqlTraceMask;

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

/// The operations the table layer, the database manager and the solver
/// library run on a model store's connection. The solver library calls them
/// on the program's object, so their order must not change; add new ones at
/// the end.
class DBConnection {
public:
    DBConnection() = default;
    DBConnection(const DBConnection&) = delete;
    DBConnection& operator=(const DBConnection&) = delete;

    virtual ~DBConnection() = default;
    /// Opens the store named by `dataSource`; a server connection also uses
    /// the database name and password.
    virtual bool Open(const wxString& dataSource, const wxString& databaseName = wxEmptyString,
                      const wxString& password = wxEmptyString, bool failOnUnsupportedTypes = true) = 0;
    virtual void Close() = 0;
    /// Runs a statement into the connection's own result set.
    virtual bool ExecSql(const wxString& statement) = 0;
    virtual bool CommitTrans() = 0;
    /// Reads column `column` (from 1) of the own result set's current row.
    virtual bool GetData(int column, ColumnCType cType, void* buffer, int bufferSize, long* length = nullptr) = 0;
    virtual bool GetNext() = 0;
    virtual DBMSKind Dbms() = 0;
    virtual bool IsOpen() = 0;
    /// A new CatalogInfo; the caller deletes it.
    virtual CatalogInfo* GetCatalog() = 0;
    /// Whether a table of exactly that name (case-sensitive) exists.
    virtual bool TableExists(const wxString& tableName, const wxString& userName = wxEmptyString,
                             const wxString& path = wxEmptyString) = 0;
    virtual bool SetSqlLogging(bool on, const wxString& logFile = wxEmptyString, bool append = false) = 0;
    virtual wxSQLite3Database* GetDatabase() = 0;
    virtual bool FinishResultSet(wxSQLite3ResultSet* resultSet) = 0;
    virtual void FinishAllResultSets() = 0;
    virtual void RegisterResultSet(wxSQLite3ResultSet* resultSet) = 0;
    virtual void UnregisterResultSet(wxSQLite3ResultSet* resultSet) = 0;
    /// Steps a result set: the first call after a query yields the row that
    /// the query's first step produced. False at the end or without a statement.
    virtual bool NextRow(wxSQLite3ResultSet* resultSet) = 0;
    /// ExecSql for a statement that carries a password: a connection that
    /// logs statements keeps this one out of its log.
    virtual bool ExecSqlUnlogged(const wxString& statement) = 0;
    /// From now on, and at every later open, the connection follows its own
    /// commits on its file and refuses to commit into it once anyone else
    /// has written there (the working copy of a model). Nothing for a store
    /// that cannot tell (a server).
    virtual void WatchOwnCommits() {}
    /// Whether the store's file is still as this connection's own last
    /// commit left it: nobody else wrote into it since. A store that does
    /// not watch (WatchOwnCommits), or cannot tell, answers true.
    virtual bool IsFileAsLeft() { return true; }
    /// Whether that was ever found not to hold since the connection opened.
    virtual bool WasFileRewritten() const { return false; }

    /// Reads column `index` (from 0) of the current row of `resultSet` into a
    /// buffer of `size` bytes of C type `cType`. Text buffers must hold
    /// TextBufferChars(size) wide characters. On a type mismatch or a bad
    /// index the buffer is zero-filled and the answer is false.
    bool ReadColumn(int index, void* buffer, int size, ColumnCType cType, wxSQLite3ResultSet& resultSet);

    /// Runs `sql` as a query into `resultSet` (finished first); true when the
    /// statement was prepared and its first step gave a row or completion.
    /// A statement that carries a password says so, and is traced masked.
    bool QueryInto(wxSQLite3ResultSet& resultSet, const wxString& sql, bool carriesPassword = false);
    /// The first column of the first row as a base-10 integer; 0 when there
    /// is none or the statement fails.
    long long Scalar(const wxString& sql);

    /// Whether a transaction is open: the database is out of autocommit.
    bool InTransaction();
    /// Savepoints by name, for units of statements that stand or fall
    /// together; false (the cause kept) when the database refuses.
    bool Savepoint(const wxString& name);
    bool ReleaseSavepoint(const wxString& name);
    /// Undoes the work since the savepoint and ends it.
    bool RollbackToSavepoint(const wxString& name);
    /// Ends whatever transaction is open, keeping nothing of it.
    bool RollbackTransaction();
    /// Changes whenever work on the connection may have been undone: a
    /// rollback, or a failed statement (a trigger's RAISE(ROLLBACK) ends the
    /// transaction by itself). What is kept beside the file, read from it,
    /// holds only while the mark stands.
    unsigned long GetUndoMark() const { return undoMark_; }

    /// The cause of the last failure on this connection; it stays until the
    /// next failure replaces it.
    const wxString& GetErrorMessage() const { return errorMessage_; }
    /// Whether the last failure was a full disk.
    bool LastFailureWasFullDisk() const;
    /// Whether a failure since the connection opened (or since the last
    /// ForgetFileSystemRefusal) was the file system refusing a write, a
    /// sync, the making of a journal or a read (full, quota, read-only, an
    /// I/O error; a read the disk failed, which SQLite reports as a damaged
    /// file, included), rather than anything about a statement. It stays when
    /// later statements fail for what it left undone (a table never made).
    bool HasFileSystemRefusal() const { return refusalCode_ != 0; }
    void ForgetFileSystemRefusal();
    /// The system's own reason for that refusal: its error text when SQLite
    /// kept the system's error number, else what SQLite's extended result
    /// code says was refused. Empty without a refusal.
    wxString FileSystemReason() const;
    /// The system's error number behind the refusal (ENOSPC for a full
    /// disk); 0 when SQLite kept none.
    int RefusalErrno() const;
    /// Whether the refusal was of a read rather than a write or a sync.
    bool RefusalWasRead() const;
    /// Whether SQLite called the file damaged (malformed, not a database)
    /// since the connection opened or the last ForgetFileSystemRefusal,
    /// whatever the cause: its pages may still hold what was written.
    bool SawDamagedFile() const { return damaged_; }
    /// Whether the file can still be read: SQLite takes back what a refused
    /// write left in its journal on this first read. A file SQLite called
    /// damaged (SawDamagedFile) must read whole without a fault. A failure
    /// here is traced and leaves the failures kept as they were.
    bool StillReads();
    /// The file the connection has open; empty for none (or a server).
    wxString GetOpenFileName();
    /// Keeps the cause of a failure as the last error and traces it with the
    /// statement (or a short name of the operation) under kSqlTraceMask. A
    /// statement that carries a password is kept and traced without it.
    void KeepError(const wxSQLite3Exception& error, const wxString& statement, bool carriesPassword = false);
    void KeepError(const wxString& message, const wxString& statement, bool carriesPassword = false);

private:
    wxString errorMessage_;
    /// SQLite's extended result code of the last failure, 0 for none.
    int errorCode_ = 0;
    /// The extended result code of the last refusal by the file system, and
    /// the system's error number behind it where SQLite kept one.
    int refusalCode_ = 0;
    int refusalErrno_ = 0;
    bool damaged_ = false;
    /// The numbers SQLite holds for the database file and for the
    /// connection as they stood when the last failure was kept: SQLite never
    /// clears them, so only one that changed since belongs to a new failure.
    int seenFileErrno_ = 0;
    int seenSystemErrno_ = 0;
    /// The number of the last refusal, kept past ForgetFileSystemRefusal.
    int lastRefusalErrno_ = 0;
    unsigned long undoMark_ = 0;
};

/// Traces a failure that has no connection to keep it on (a table layer
/// object without one); a statement carrying a password is masked.
void TraceSqlError(const wxSQLite3Exception& error, const wxString& statement, bool carriesPassword = false);

/// Text as the file holds it, every byte that is no part of a well-formed
/// UTF-8 sequence read as U+FFFD. Everything that reads names from a model
/// file decodes with this, so that the program and the solver library see
/// the same name.
wxString DecodeUtf8Lenient(const unsigned char* text, size_t length);

/// `statement` and `message` fit for a trace: when the statement carries a
/// password (it says so, or it names one: PASSWORD, IDENTIFIED, a login
/// procedure, PWD=), every quoted literal and PWD value is replaced by ***
/// in both, since an error message may quote a piece of the statement.
void MaskPasswords(wxString& statement, wxString& message, bool carriesPassword);
