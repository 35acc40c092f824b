// A connection of our ODBC table kit over the unixODBC driver manager:
// connect, run statements, fetch, commit and roll back, know the DBMS.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class wxFile;
class ODBCStatementCursor;

/// DBMS kinds, numbered as the server back end stores and compares them.
enum ODBCDbms {
    ODBC_DBMS_NONE = 0, ///< no connection, or a DBMS the kit does not know
    ODBC_DBMS_ORACLE = 1,
    ODBC_DBMS_SQL_ANYWHERE = 2, ///< Adaptive Server Anywhere
    ODBC_DBMS_SQL_SERVER = 4,
    ODBC_DBMS_MYSQL = 5, ///< MySQL and MariaDB
    ODBC_DBMS_POSTGRESQL = 6,
    ODBC_DBMS_INTERBASE = 12,
    ODBC_DBMS_FIREBIRD = 15,
};

/// What the last statement of a connection left behind.
enum ODBCStatus {
    ODBC_STATUS_OK = 0,
    ODBC_STATUS_ERROR = 1,                ///< a failure without a more specific number
    ODBC_STATUS_WARNING = 2,              ///< success with information of a specific kind
    ODBC_STATUS_GENERAL_WARNING = 3,      ///< success with information, 01000 (or a notice)
    ODBC_STATUS_INTEGRITY_VIOLATION = 28, ///< SQLSTATE class 23
    ODBC_STATUS_TABLE_NOT_FOUND = 40,     ///< 42S02, S0002 or PostgreSQL's 42P01
};

/// Column data kinds of kit tables; they decide the SQL type of a column.
enum ODBCDataKind {
    ODBC_DATA_TEXT = 1,
    ODBC_DATA_INTEGER = 2,
    ODBC_DATA_FLOAT = 3,
};

/// The DBMS kind for the name a driver reports as SQL_DBMS_NAME.
int ODBCDbmsFromName(const wxString& dbmsName);

/// The status for a SQLSTATE; successWithInfo tells a warning from an error.
int ODBCStatusFromSqlState(const wxString& sqlState, bool successWithInfo);

/// True for a name made of ASCII letters, digits and underscores that does
/// not start with a digit: such a name can stand unquoted in any statement.
bool ODBCIsPlainIdentifier(const wxString& name);

/// The text as a SQL string literal of the DBMS: quotes doubled, and on
/// MySQL backslashes doubled too.
wxString ODBCQuoteLiteral(int dbms, const wxString& text);

/// A table or view name as the DBMS keeps unquoted names: upper case on
/// Oracle, Firebird and Interbase, lower case on PostgreSQL.
wxString ODBCStoredTableName(int dbms, const wxString& name);

/// One diagnostic record of a driver call.
struct ODBCDiagnostic {
    wxString sqlState;
    long nativeCode = 0;
    wxString message;
};

/// One "?" of a prepared statement.
struct ODBCParam {
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN columnSize = 0;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* indicator = nullptr;
};

/// A statement handle. The kit reaches the driver only through cursors and
/// the connection's own virtual operations, so a connection that records
/// statements instead of running them can stand in for a server.
class ODBCCursor {
public:
    virtual ~ODBCCursor() = default;
    virtual SQLRETURN ExecDirect(const wxString& statement) = 0;
    virtual SQLRETURN Prepare(const wxString& statement) = 0;
    virtual SQLRETURN Execute(const ODBCParam* params, size_t count) = 0;
    virtual SQLRETURN Fetch() = 0;
    virtual SQLRETURN GetData(SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLength,
                              SQLLEN* indicator) = 0;
    virtual SQLSMALLINT ResultColumns() = 0;
    /// Lists the table or view of that exact name (no pattern characters).
    virtual SQLRETURN Tables(const wxString& name) = 0;
    /// Closes an open result; the statement stays prepared.
    virtual void Close() = 0;
    /// The diagnostic records of the last call, first one first.
    virtual std::vector<ODBCDiagnostic> Diagnostics() = 0;
};

/// An ODBC 3 environment, freed with the object.
class ODBCEnvironment {
public:
    ODBCEnvironment();
    ~ODBCEnvironment();
    ODBCEnvironment(const ODBCEnvironment&) = delete;
    ODBCEnvironment& operator=(const ODBCEnvironment&) = delete;

    SQLHENV GetHenv() const { return henv_; }
    bool IsOk() const { return henv_ != SQL_NULL_HENV; }

private:
    SQLHENV henv_ = SQL_NULL_HENV;
};

/// Where and as whom a connection logs in: a data source name, or a
/// connection string for a DSN-less connection, with user and password.
class ODBCConnectInfo {
public:
    static constexpr size_t kMaxDsnLength = 32;
    static constexpr size_t kMaxUserIDLength = 107;
    static constexpr size_t kMaxPasswordLength = 31;

    ODBCConnectInfo() = default;
    explicit ODBCConnectInfo(const wxString& dsn, const wxString& userID = wxString(),
                             const wxString& password = wxString());

    /// The setters cut texts longer than the ODBC limits above.
    void SetDsn(const wxString& dsn);
    void SetUserID(const wxString& userID);
    void SetPassword(const wxString& password);
    /// Takes precedence over the DSN when not empty.
    void SetConnectionString(const wxString& connectionString);

    const wxString& GetDsn() const { return dsn_; }
    const wxString& GetUserID() const { return userID_; }
    const wxString& GetPassword() const { return password_; }
    const wxString& GetConnectionString() const { return connectionString_; }

private:
    wxString dsn_;
    wxString userID_;
    wxString password_;
    wxString connectionString_;
};

/// One connection to a data source, in manual-commit mode: nothing is
/// committed until CommitTrans. Failures are false results; the status, the
/// SQLSTATE and the message of the last failure stay readable, and go to the
/// SQL log when logging is on.
class ODBCConnection {
public:
    /// The environment is not owned and must outlive the connection.
    explicit ODBCConnection(SQLHENV henv);
    virtual ~ODBCConnection();
    ODBCConnection(const ODBCConnection&) = delete;
    ODBCConnection& operator=(const ODBCConnection&) = delete;

    bool Open(const ODBCConnectInfo& info);
    bool Open(const wxString& dsn, const wxString& userID, const wxString& password);
    /// Rolls back what is not committed and disconnects.
    virtual void Close();
    virtual bool IsOpen() const;

    bool CommitTrans();
    bool RollbackTrans();

    /// Runs a statement on the connection's own statement handle. Only plain
    /// success (or a statement that affected no row) counts as run; success
    /// with information is false and leaves its status (3 for the general
    /// warning 01000), which tolerant callers may accept.
    bool ExecSql(const wxString& statement);
    /// ExecSql for a statement that carries a secret (a password): its text
    /// stays out of the SQL log, while a failure's diagnostics still go in.
    bool ExecSqlUnlogged(const wxString& statement);
    /// Fetches the next row of the statement ExecSql ran.
    bool GetNext();
    /// Reads a column (from 1) of the fetched row. A text column (SQL_C_WCHAR)
    /// goes into a wchar_t buffer of bufferSize / 2 characters plus the
    /// terminator; NULL reads as an empty text or zero.
    bool GetData(SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferSize,
                 SQLLEN* length = nullptr);
    /// The connection's own statement handle; null while closed.
    ODBCCursor* GetStatement();

    int Dbms() const { return dbms_; }
    const wxString& GetDbmsName() const { return dbmsName_; }
    const wxString& GetDatasourceName() const { return dsn_; }
    const wxString& GetUsername() const { return userID_; }

    bool TableExists(const wxString& table);
    /// Drops a view of that name when there is one, then commits.
    bool DropViewIfExists(const wxString& view);
    /// "CREATE VIEW name AS select", after dropping an existing view when
    /// asked. Not committed.
    bool CreateView(const wxString& view, const wxString& selectStatement, bool attemptDrop = true);

    /// The SQL type name of a column data kind on this DBMS.
    wxString GetTypeName(int dataKind) const;

    /// Status and SQLSTATE of the last statement; the message of the last
    /// failure or warning stays until the next one.
    int GetStatus() const { return status_; }
    const wxString& GetSqlState() const { return sqlState_; }
    const wxString& GetErrorMessage() const { return errorMessage_; }
    /// Takes in the diagnostics of a call that did not plainly succeed: sets
    /// the status and, for a failure, the error; writes them to the SQL log.
    void ReportDiagnostics(const std::vector<ODBCDiagnostic>& diagnostics, SQLRETURN result);

    /// Starts or stops logging statements and errors into a file (created
    /// readable by its owner only). Off closes the file.
    bool SetSqlLogging(bool on, const wxString& path = wxString(), bool append = false);
    bool IsSqlLogging() const { return log_ != nullptr; }
    bool WriteSqlLog(const wxString& text);

    /// A new statement handle on this connection, owned by the caller; null
    /// while the connection is closed.
    virtual ODBCCursor* NewCursor();

protected:
    /// A connection not backed by a driver; it sets its own DBMS.
    ODBCConnection();
    void SetDbms(int dbms, const wxString& dbmsName);
    void SetDatasourceName(const wxString& dsn) { dsn_ = dsn; }
    /// Commits or rolls back; a failure is reported through ReportDiagnostics.
    virtual bool EndTransaction(bool commit);

private:
    friend class ODBCStatementCursor;
    void Forget(ODBCStatementCursor* cursor);
    void ClearStatus();
    bool RunStatement(const wxString& statement, bool log);

    SQLHENV henv_ = SQL_NULL_HENV;
    SQLHDBC hdbc_ = SQL_NULL_HDBC;
    int dbms_ = ODBC_DBMS_NONE;
    wxString dbmsName_;
    wxString dsn_;
    wxString userID_;
    std::unique_ptr<ODBCCursor> statement_;
    std::vector<ODBCStatementCursor*> cursors_;
    int status_ = ODBC_STATUS_OK;
    wxString sqlState_;
    wxString errorMessage_;
    std::unique_ptr<wxFile> log_;
};
