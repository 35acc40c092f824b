/*
 * Wraps the ODBC driver manager's C API: an environment handle, a connection with SQL logging and
 * status, and statement cursors. Open connects by connection string or data source name, turns
 * autocommit off, and recognises the database from its reported name. NewCursor hands out cursors
 * the caller owns, and the connection tracks them so Close can free their handles first. ExecSql,
 * GetNext and GetData share one lazily made statement. Every failure goes through
 * ReportDiagnostics, which sets status, SQL state and message from the first diagnostic record and
 * logs all of them.
 */
#include "platform/ODBCConnection.h"

#include "platform/ODBCWideText.h"

#include <sqlucode.h>
#include <wx/file.h>

#include <algorithm>
#include <cstring>

namespace {

// SQL_SUCCESS_WITH_INFO counts as success; SQL_NO_DATA does not, so callers handle it themselves.
bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

std::vector<ODBCDiagnostic> ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<ODBCDiagnostic> out;
    if (!handle)
        return out;
    // Records are numbered from 1, and the loop ends at the first record the driver cannot return.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[8] = {0};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message,
                                            SQLSMALLINT(sizeof(message) / sizeof(message[0])), &length);
        if (!Succeeded(rc))
            break;
        ODBCDiagnostic d;
        // An SQL state is five characters, so only five units of the eight-unit buffer are
        // converted.
        d.sqlState = ODBCFromUTF16(state, 5);
        d.nativeCode = native;
        d.message = ODBCFromUTF16(message, sizeof(message) / sizeof(message[0]));
        out.push_back(d);
    }
    return out;
}

// A value inside a connection string: braces keep a ";" or "=" of a
// password from starting a new keyword.
wxString ConnectionStringValue(const wxString& value) {
    // Values free of these characters go in unchanged. For example, secret stays secret, a;b
    // becomes {a;b}, and x}y becomes {x}}y}.
    if (value.find_first_of(wxS(";{}= ")) == wxString::npos)
        return value;
    wxString braced(value);
    // A closing brace inside the value is doubled so that it does not end the braced value early.
    braced.Replace(wxS("}"), wxS("}}"));
    return wxS("{") + braced + wxS("}");
}

// The log is read line by line (the first "Error Message" line is a
// connector's message), so a driver's multi-line text is kept on one line.
wxString OneLine(wxString text) {
    // \r\n is replaced first, so a Windows line end turns into one space, not two.
    text.Replace(wxS("\r\n"), wxS(" "));
    text.Replace(wxS("\n"), wxS(" "));
    text.Replace(wxS("\r"), wxS(" "));
    return text;
}

} // namespace

/// A statement handle of the driver manager.
class ODBCStatementCursor : public ODBCCursor {
public:
    ODBCStatementCursor(ODBCConnection* owner, SQLHSTMT handle) : owner_(owner), handle_(handle) {}
    // Frees the handle and removes itself from the owner's list. After Detach both are cleared, so
    // a cursor that outlives its connection touches neither.
    ~ODBCStatementCursor() override {
        if (handle_)
            SQLFreeHandle(SQL_HANDLE_STMT, handle_);
        if (owner_)
            owner_->Forget(this);
    }

    // The connection is closing: its statements go with it.
    void Detach() {
        if (handle_)
            SQLFreeHandle(SQL_HANDLE_STMT, handle_);
        // Cleared so that every later call returns SQL_INVALID_HANDLE instead of using a freed
        // handle.
        handle_ = SQL_NULL_HSTMT;
        owner_ = nullptr;
    }

    SQLRETURN ExecDirect(const wxString& statement) override {
        if (!handle_)
            return SQL_INVALID_HANDLE;
        // SQL_NTS lets the driver take the length from the terminating zero; text must live until
        // the call returns.
        std::vector<SQLWCHAR> text = ODBCToUTF16(statement);
        return SQLExecDirectW(handle_, text.data(), SQL_NTS);
    }

    SQLRETURN Prepare(const wxString& statement) override {
        if (!handle_)
            return SQL_INVALID_HANDLE;
        std::vector<SQLWCHAR> text = ODBCToUTF16(statement);
        return SQLPrepareW(handle_, text.data(), SQL_NTS);
    }

    SQLRETURN Execute(const ODBCParam* params, size_t count) override {
        if (!handle_)
            return SQL_INVALID_HANDLE;
        // Bindings from an earlier Execute are dropped first, so a call with fewer parameters
        // leaves no stale ones behind.
        SQLFreeStmt(handle_, SQL_RESET_PARAMS);
        for (size_t i = 0; i < count; ++i) {
            const ODBCParam& p = params[i];
            // Parameters are numbered from 1, so params[0] binds the first marker; the pointers in
            // p must stay valid until SQLExecute returns.
            const SQLRETURN rc = SQLBindParameter(handle_, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType,
                                                  p.columnSize, 0, p.data, p.bufferLength, p.indicator);
            // A failed bind returns its code at once, and nothing is executed.
            if (!Succeeded(rc))
                return rc;
        }
        return SQLExecute(handle_);
    }

    SQLRETURN Fetch() override { return handle_ ? SQLFetch(handle_) : SQL_INVALID_HANDLE; }

    SQLRETURN GetData(SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLength,
                      SQLLEN* indicator) override {
        if (!handle_)
            return SQL_INVALID_HANDLE;
        return SQLGetData(handle_, column, cType, buffer, bufferLength, indicator);
    }

    SQLSMALLINT ResultColumns() override {
        SQLSMALLINT n = 0;
        // Zero covers both a statement with no result set and a failed query.
        if (!handle_ || !Succeeded(SQLNumResultCols(handle_, &n)))
            return 0;
        return n;
    }

    SQLRETURN Tables(const wxString& name) override {
        if (!handle_)
            return SQL_INVALID_HANDLE;
        // The table argument is a search pattern: an underscore in a name
        // must not match any character.
        wxString pattern(name);
        // The escape character itself is doubled first; doing it later would double the escapes
        // added next. For example, a_b% becomes a\_b\%.
        pattern.Replace(wxS("\\"), wxS("\\\\"));
        pattern.Replace(wxS("_"), wxS("\\_"));
        pattern.Replace(wxS("%"), wxS("\\%"));
        std::vector<SQLWCHAR> table = ODBCToUTF16(pattern);
        std::vector<SQLWCHAR> types = ODBCToUTF16(wxS("TABLE,VIEW"));
        // Catalog and schema are passed as null, so a table of this name in any catalog or schema
        // matches; only tables and views are listed.
        return SQLTablesW(handle_, nullptr, 0, nullptr, 0, table.data(), SQL_NTS, types.data(), SQL_NTS);
    }

    void Close() override {
        if (handle_)
            SQLFreeStmt(handle_, SQL_CLOSE);
    }

    std::vector<ODBCDiagnostic> Diagnostics() override { return ReadDiagnostics(SQL_HANDLE_STMT, handle_); }

private:
    ODBCConnection* owner_;
    SQLHSTMT handle_;
};

int ODBCDbmsFromName(const wxString& dbmsName) {
    // Matching is case-blind because the name is lower-cased before the substring search.
    const wxString name = dbmsName.Lower();
    struct Known {
        const wchar_t* part;
        int dbms;
    };
    static const Known kKnown[] = {
        {L"oracle", ODBC_DBMS_ORACLE},
        {L"adaptive server anywhere", ODBC_DBMS_SQL_ANYWHERE},
        {L"sql anywhere", ODBC_DBMS_SQL_ANYWHERE},
        {L"microsoft sql server", ODBC_DBMS_SQL_SERVER},
        {L"mysql", ODBC_DBMS_MYSQL},
        {L"mariadb", ODBC_DBMS_MYSQL},
        {L"postgres", ODBC_DBMS_POSTGRESQL},
        {L"interbase", ODBC_DBMS_INTERBASE},
        {L"firebird", ODBC_DBMS_FIREBIRD},
    };
    // Entries are tried in table order and the first substring found wins; for example, MariaDB
    // maps to MySQL, and PostgreSQL matches postgres.
    for (const Known& k : kKnown)
        if (name.find(k.part) != wxString::npos)
            return k.dbms;
    // An unrecognised name gives ODBC_DBMS_NONE, which the other helpers send to their default
    // branches.
    return ODBC_DBMS_NONE;
}

int ODBCStatusFromSqlState(const wxString& sqlState, bool successWithInfo) {
    // PostgreSQL's driver passes a server notice on as success with
    // information and the state 00000: a general warning as well.
    if (successWithInfo)
        return sqlState == wxS("01000") || sqlState == wxS("00000") || sqlState.empty() ? ODBC_STATUS_GENERAL_WARNING
                                                                                        : ODBC_STATUS_WARNING;
    // Outside success with information, the state alone decides: any state of class 23 counts as
    // an integrity violation.
    if (sqlState.StartsWith(wxS("23")))
        return ODBC_STATUS_INTEGRITY_VIOLATION;
    // Each of these three states is taken as a missing table.
    if (sqlState == wxS("42S02") || sqlState == wxS("S0002") || sqlState == wxS("42P01"))
        return ODBC_STATUS_TABLE_NOT_FOUND;
    return ODBC_STATUS_ERROR;
}

bool ODBCIsPlainIdentifier(const wxString& name) {
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.length(); ++i) {
        const wxUniChar c = name[i];
        // Only ASCII letters, underscores, and digits after the first character pass. For example,
        // t1 and _x pass, while 1t and a-b fail, so the name can go into SQL unquoted.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

wxString ODBCQuoteLiteral(int dbms, const wxString& text) {
    wxString escaped(text);
    // MySQL treats a backslash inside a literal as an escape by default, so it is doubled only
    // there; O'Neil becomes 'O''Neil' everywhere.
    if (dbms == ODBC_DBMS_MYSQL)
        escaped.Replace(wxS("\\"), wxS("\\\\"));
    escaped.Replace(wxS("'"), wxS("''"));
    return wxS("'") + escaped + wxS("'");
}

wxString ODBCStoredTableName(int dbms, const wxString& name) {
    // These databases fold unquoted names, so the catalog is searched in the folded case: upper
    // for Oracle, InterBase and Firebird, lower for PostgreSQL.
    switch (dbms) {
        case ODBC_DBMS_ORACLE:
        case ODBC_DBMS_INTERBASE:
        case ODBC_DBMS_FIREBIRD:
            return name.Upper();
        case ODBC_DBMS_POSTGRESQL:
            return name.Lower();
        default:
            return name;
    }
}

ODBCEnvironment::ODBCEnvironment() {
    // On failure the handle stays null, and any Open on a connection built from it returns false.
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv_))) {
        henv_ = SQL_NULL_HENV;
        return;
    }
    // ODBC 3 behaviour is declared before any connection handle is allocated from this
    // environment.
    SQLSetEnvAttr(henv_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

ODBCEnvironment::~ODBCEnvironment() {
    if (henv_)
        SQLFreeHandle(SQL_HANDLE_ENV, henv_);
}

ODBCConnectInfo::ODBCConnectInfo(const wxString& dsn, const wxString& userID, const wxString& password) {
    SetDsn(dsn);
    SetUserID(userID);
    SetPassword(password);
}

// Each setter cuts its value to that field's limit; for example, a longer DSN keeps only its first
// kMaxDsnLength characters.
void ODBCConnectInfo::SetDsn(const wxString& dsn) {
    dsn_ = dsn.Left(kMaxDsnLength);
}
void ODBCConnectInfo::SetUserID(const wxString& userID) {
    userID_ = userID.Left(kMaxUserIDLength);
}
void ODBCConnectInfo::SetPassword(const wxString& password) {
    password_ = password.Left(kMaxPasswordLength);
}
void ODBCConnectInfo::SetConnectionString(const wxString& connectionString) {
    connectionString_ = connectionString;
}

ODBCConnection::ODBCConnection(SQLHENV henv) : henv_(henv) {}

ODBCConnection::ODBCConnection() = default;

ODBCConnection::~ODBCConnection() {
    Close();
    SetSqlLogging(false);
}

bool ODBCConnection::Open(const wxString& dsn, const wxString& userID, const wxString& password) {
    return Open(ODBCConnectInfo(dsn, userID, password));
}

bool ODBCConnection::Open(const ODBCConnectInfo& info) {
    // Reopening first closes any existing connection and its cursors, then clears the last status.
    Close();
    ClearStatus();
    if (!henv_)
        return false;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, henv_, &hdbc_))) {
        hdbc_ = SQL_NULL_HDBC;
        return false;
    }

    SQLRETURN rc;
    if (!info.GetConnectionString().empty()) {
        wxString text = info.GetConnectionString();
        // A trailing semicolon is removed so that the appended ;UID= does not leave an empty
        // attribute.
        if (text.EndsWith(wxS(";")))
            text.RemoveLast();
        // For example, DSN=x; with user u and password p;q gives DSN=x;UID=u;PWD={p;q}.
        if (!info.GetUserID().empty())
            text += wxS(";UID=") + ConnectionStringValue(info.GetUserID());
        if (!info.GetPassword().empty())
            text += wxS(";PWD=") + ConnectionStringValue(info.GetPassword());
        std::vector<SQLWCHAR> in = ODBCToUTF16(text);
        SQLWCHAR out[1024];
        SQLSMALLINT outLength = 0;
        // With SQL_DRIVER_NOPROMPT the driver never opens a dialog and fails instead when
        // attributes are missing.
        rc = SQLDriverConnectW(hdbc_, nullptr, in.data(), SQL_NTS, out, SQLSMALLINT(sizeof(out) / sizeof(out[0])),
                               &outLength, SQL_DRIVER_NOPROMPT);
        // The completed string may carry the password: it is not kept.
        std::fill(std::begin(out), std::end(out), SQLWCHAR(0));
        std::fill(in.begin(), in.end(), SQLWCHAR(0));
    } else {
        std::vector<SQLWCHAR> dsn = ODBCToUTF16(info.GetDsn());
        std::vector<SQLWCHAR> user = ODBCToUTF16(info.GetUserID());
        std::vector<SQLWCHAR> password = ODBCToUTF16(info.GetPassword());
        rc = SQLConnectW(hdbc_, dsn.data(), SQL_NTS, user.data(), SQL_NTS, password.data(), SQL_NTS);
        // The wide copy of the password is zeroed as well once the driver has received it.
        std::fill(password.begin(), password.end(), SQLWCHAR(0));
    }
    if (!Succeeded(rc)) {
        // Diagnostics are read before the handle is freed, because they belong to that handle.
        ReportDiagnostics(ReadDiagnostics(SQL_HANDLE_DBC, hdbc_), rc);
        SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
        hdbc_ = SQL_NULL_HDBC;
        return false;
    }

    // With autocommit off, every change waits for CommitTrans or RollbackTrans, and Close rolls
    // back whatever was not committed.
    rc = SQLSetConnectAttrW(hdbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                            SQL_IS_UINTEGER);
    if (!Succeeded(rc)) {
        ReportDiagnostics(ReadDiagnostics(SQL_HANDLE_DBC, hdbc_), rc);
        // The connection exists at this point, so it is disconnected before the handle is freed.
        SQLDisconnect(hdbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
        hdbc_ = SQL_NULL_HDBC;
        return false;
    }

    SQLWCHAR name[256] = {0};
    SQLSMALLINT length = 0;
    // The buffer length is given in bytes; if the call fails, dbmsName_ stays as Close cleared it
    // and the DBMS becomes NONE.
    if (Succeeded(SQLGetInfoW(hdbc_, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof(name)), &length)))
        dbmsName_ = ODBCFromUTF16(name, sizeof(name) / sizeof(name[0]));
    dbms_ = ODBCDbmsFromName(dbmsName_);
    dsn_ = info.GetDsn();
    userID_ = info.GetUserID();
    return true;
}

void ODBCConnection::Close() {
    // The shared statement is freed first, while the connection still exists, and its destructor
    // unregisters it.
    statement_.reset();
    if (!hdbc_)
        return;
    // Cursors that callers still hold are detached rather than deleted: their handles are freed
    // now, and later calls on them return SQL_INVALID_HANDLE.
    for (ODBCStatementCursor* cursor : cursors_)
        cursor->Detach();
    cursors_.clear();
    // A disconnect inside an open transaction is refused; what was not
    // committed is given up, as the server would on a lost connection.
    SQLEndTran(SQL_HANDLE_DBC, hdbc_, SQL_ROLLBACK);
    SQLDisconnect(hdbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
    hdbc_ = SQL_NULL_HDBC;
    dbms_ = ODBC_DBMS_NONE;
    dbmsName_.clear();
}

bool ODBCConnection::IsOpen() const {
    return hdbc_ != SQL_NULL_HDBC;
}

// Overrides what Open recognised; the next Open or Close replaces it again.
void ODBCConnection::SetDbms(int dbms, const wxString& dbmsName) {
    dbms_ = dbms;
    dbmsName_ = dbmsName;
}

void ODBCConnection::ClearStatus() {
    status_ = ODBC_STATUS_OK;
    sqlState_.clear();
}

bool ODBCConnection::EndTransaction(bool commit) {
    if (!hdbc_)
        return false;
    // Commits or rolls back everything since the last end of a transaction, because autocommit is
    // off.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, hdbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (Succeeded(rc))
        return true;
    ReportDiagnostics(ReadDiagnostics(SQL_HANDLE_DBC, hdbc_), rc);
    return false;
}

bool ODBCConnection::CommitTrans() {
    if (!IsOpen())
        return false;
    return EndTransaction(true);
}

bool ODBCConnection::RollbackTrans() {
    if (!IsOpen())
        return false;
    return EndTransaction(false);
}

ODBCCursor* ODBCConnection::NewCursor() {
    if (!hdbc_)
        return nullptr;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, hdbc_, &handle))) {
        // A failed allocation is reported as SQL_ERROR, using the connection's diagnostics.
        ReportDiagnostics(ReadDiagnostics(SQL_HANDLE_DBC, hdbc_), SQL_ERROR);
        return nullptr;
    }
    // The caller owns the returned cursor; it is listed in cursors_ so Close can detach it if the
    // caller still holds it.
    auto* cursor = new ODBCStatementCursor(this, handle);
    cursors_.push_back(cursor);
    return cursor;
}

void ODBCConnection::Forget(ODBCStatementCursor* cursor) {
    // Called from the cursor's destructor; removing every occurrence keeps freed pointers out of
    // the list.
    cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), cursor), cursors_.end());
}

ODBCCursor* ODBCConnection::GetStatement() {
    // Made on first use and then reused, so a result set from ExecSql is read by later GetNext and
    // GetData calls until the next statement replaces it.
    if (!statement_ && IsOpen())
        statement_.reset(NewCursor());
    return statement_.get();
}

bool ODBCConnection::ExecSql(const wxString& statement) {
    return RunStatement(statement, true);
}

bool ODBCConnection::ExecSqlUnlogged(const wxString& statement) {
    return RunStatement(statement, false);
}

bool ODBCConnection::RunStatement(const wxString& statement, bool log) {
    ClearStatus();
    if (log)
        WriteSqlLog(statement);
    ODBCCursor* cursor = GetStatement();
    if (!cursor)
        return false;
    // The previous result set is closed first so the same handle can run a new statement.
    cursor->Close();
    const SQLRETURN rc = cursor->ExecDirect(statement);
    // A searched UPDATE or DELETE that matches no row answers "no data": the
    // statement ran.
    if (rc == SQL_SUCCESS || rc == SQL_NO_DATA)
        return true;
    ReportDiagnostics(cursor->Diagnostics(), rc);
    return false;
}

bool ODBCConnection::GetNext() {
    ODBCCursor* cursor = GetStatement();
    if (!cursor)
        return false;
    const SQLRETURN rc = cursor->Fetch();
    if (Succeeded(rc))
        return true;
    // Reaching the end of the rows answers false without changing the status.
    if (rc != SQL_NO_DATA)
        ReportDiagnostics(cursor->Diagnostics(), rc);
    return false;
}

bool ODBCConnection::GetData(SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferSize,
                             SQLLEN* length) {
    ODBCCursor* cursor = GetStatement();
    if (!cursor || !buffer || bufferSize <= 0)
        return false;
    SQLLEN indicator = 0;
    SQLRETURN rc;
    // Text is fetched as UTF-16 into a separate buffer that is one unit longer, so it always ends
    // in zero, and is then copied out; a NULL column gives empty text.
    if (cType == SQL_C_WCHAR) {
        const size_t chars = size_t(bufferSize) / 2;
        std::vector<SQLWCHAR> text(chars + 1, 0);
        rc = cursor->GetData(column, SQL_C_WCHAR, text.data(), SQLLEN(text.size() * sizeof(SQLWCHAR)), &indicator);
        if (Succeeded(rc)) {
            if (indicator == SQL_NULL_DATA)
                text[0] = 0;
            ODBCCopyFromUTF16(text.data(), chars, static_cast<wchar_t*>(buffer), chars);
        }
    } else {
        rc = cursor->GetData(column, cType, buffer, bufferSize, &indicator);
        // For other types, a NULL column leaves the caller's buffer all zero.
        if (Succeeded(rc) && indicator == SQL_NULL_DATA)
            std::memset(buffer, 0, size_t(bufferSize));
    }
    // The indicator is passed back even on failure; SQL_NULL_DATA marks a NULL column.
    if (length)
        *length = indicator;
    if (Succeeded(rc))
        return true;
    ReportDiagnostics(cursor->Diagnostics(), rc);
    return false;
}

bool ODBCConnection::TableExists(const wxString& table) {
    ClearStatus();
    // Only a plain identifier reaches the catalog search.
    if (!ODBCIsPlainIdentifier(table))
        return false;
    // Uses a cursor of its own, freed on return, so the shared statement's result set is left
    // untouched.
    std::unique_ptr<ODBCCursor> cursor(NewCursor());
    if (!cursor)
        return false;
    const SQLRETURN rc = cursor->Tables(ODBCStoredTableName(dbms_, table));
    if (!Succeeded(rc)) {
        ReportDiagnostics(cursor->Diagnostics(), rc);
        return false;
    }
    // Any row at all means a table or view of that name exists.
    const bool found = Succeeded(cursor->Fetch());
    cursor->Close();
    return found;
}

bool ODBCConnection::DropViewIfExists(const wxString& view) {
    ClearStatus();
    if (!ODBCIsPlainIdentifier(view))
        return false;
    ODBCCursor* cursor = GetStatement();
    if (!cursor)
        return false;
    const wxString statement = wxS("DROP VIEW IF EXISTS ") + view;
    WriteSqlLog(statement);
    cursor->Close();
    const SQLRETURN rc = cursor->ExecDirect(statement);
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        const std::vector<ODBCDiagnostic> diagnostics = cursor->Diagnostics();
        const wxString state = diagnostics.empty() ? wxString() : diagnostics.front().sqlState;
        // These states count as a missing view, which the drop takes as success; for SQL Anywhere,
        // 42000 counts as well.
        const bool missing = state == wxS("S0002") || state == wxS("42S02") || state == wxS("42P01") ||
                             (dbms_ == ODBC_DBMS_SQL_ANYWHERE && state == wxS("42000"));
        // Any other error rolls back and fails; otherwise the drop is committed, since autocommit
        // is off.
        if (!missing) {
            ReportDiagnostics(diagnostics, rc);
            RollbackTrans();
            return false;
        }
    }
    return CommitTrans();
}

bool ODBCConnection::CreateView(const wxString& view, const wxString& selectStatement, bool attemptDrop) {
    if (!ODBCIsPlainIdentifier(view) || selectStatement.empty())
        return false;
    // A failed drop stops here, before CREATE VIEW is sent.
    if (attemptDrop && !DropViewIfExists(view))
        return false;
    return ExecSql(wxS("CREATE VIEW ") + view + wxS(" AS ") + selectStatement);
}

// Gives the column type name per database for the text, integer and float kinds; any other kind
// gives empty text.
wxString ODBCConnection::GetTypeName(int dataKind) const {
    switch (dataKind) {
        case ODBC_DATA_TEXT:
            return dbms_ == ODBC_DBMS_ORACLE ? wxS("VARCHAR2") : wxS("VARCHAR");
        case ODBC_DATA_INTEGER:
            switch (dbms_) {
                case ODBC_DBMS_SQL_SERVER:
                case ODBC_DBMS_MYSQL:
                    return wxS("INT");
                default:
                    return wxS("INTEGER");
            }
        case ODBC_DATA_FLOAT:
            switch (dbms_) {
                case ODBC_DBMS_ORACLE:
                case ODBC_DBMS_SQL_SERVER:
                    return wxS("FLOAT");
                case ODBC_DBMS_MYSQL:
                    return wxS("DOUBLE");
                default:
                    return wxS("DOUBLE PRECISION");
            }
        default:
            return wxString();
    }
}

void ODBCConnection::ReportDiagnostics(const std::vector<ODBCDiagnostic>& diagnostics, SQLRETURN result) {
    const bool warning = result == SQL_SUCCESS_WITH_INFO;
    // The first record sets the state and message. With no record, a failure gets a generic
    // message with its code, such as ODBC call failed (-1) for SQL_ERROR, while a warning keeps
    // the previous message.
    sqlState_ = diagnostics.empty() ? wxString() : diagnostics.front().sqlState;
    status_ = ODBCStatusFromSqlState(sqlState_, warning);
    if (!diagnostics.empty())
        errorMessage_ = diagnostics.front().message;
    else if (!warning)
        errorMessage_ = wxString::Format(wxS("ODBC call failed (%d)"), int(result));
    // Each record becomes three log lines, with its message kept on one line by OneLine.
    for (const ODBCDiagnostic& d : diagnostics) {
        WriteSqlLog(wxS("SQL State = ") + d.sqlState);
        WriteSqlLog(wxString::Format(wxS("Native Error Code = %ld"), d.nativeCode));
        WriteSqlLog(wxS("Error Message = ") + OneLine(d.message));
    }
}

bool ODBCConnection::SetSqlLogging(bool on, const wxString& path, bool append) {
    // Any open log is closed first, so switching logging off or reopening never leaves a second
    // file open.
    log_.reset();
    if (!on)
        return true;
    if (path.empty())
        return false;
    auto file = std::make_unique<wxFile>();
    // New log files are readable and writable by the user only; write truncates and write_append
    // adds to the end.
    if (!file->Open(path, append ? wxFile::write_append : wxFile::write, wxS_IRUSR | wxS_IWUSR))
        return false;
    log_ = std::move(file);
    return true;
}

bool ODBCConnection::WriteSqlLog(const wxString& text) {
    if (!log_)
        return false;
    // Each entry is one UTF-8 line; the answer is false when no log is open or the write fails.
    return log_->Write(text + wxS("\n"), wxConvUTF8);
}
