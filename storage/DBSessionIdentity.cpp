/*
 * Puts the application user's name and password hash into the current server session and builds
 * the SQL fragments that read them back, with one branch per DBMS that the ODBC connection
 * reports. PrepareSession creates the server objects that later calls rely on: an Oracle global
 * temporary table, and two MySQL functions that return session variables. It must have run once
 * for the model database before SetSessionIdentity stores values in a session. GetUserCondition,
 * GetHashCondition and GetCurrentDBUser give the right-hand sides and the expression that
 * GetLoginFilter joins into one condition. Names and hashes reach SQL only through Literal; the
 * Oracle schema reaches it only as a checked plain identifier.
 */
#include "storage/DBSessionIdentity.h"

#include "storage/ODBCDialectTable.h"

namespace {

// Each MySQL function only returns its user variable, so a condition built on the function reads
// whatever value the current session set.
const wchar_t* const kMySQLUserFunction = L"GetOrvexUser()";
const wchar_t* const kMySQLHashFunction = L"GetOrvexHash()";
const wchar_t* const kMySQLUserVariable = L"@OrvexUser";
const wchar_t* const kMySQLHashVariable = L"@OrvexHash";
// PostgreSQL custom settings need a prefixed, dotted name; SetSessionIdentity writes them with the
// name in double quotes, and current_setting reads them back.
const wchar_t* const kPostgreSQLUserSetting = L"orvex.user";
const wchar_t* const kPostgreSQLHashSetting = L"orvex.hash";
// Created as a global temporary table with ON COMMIT PRESERVE ROWS, so each Oracle session sees
// only the rows it inserted itself, and those rows survive commits.
const wchar_t* const kOracleSessionTable = L"OrvexSession";
const wchar_t* const kOracleUserColumn = L"XSName";
const wchar_t* const kOracleHashColumn = L"XSHash";

// Wide enough for a user name and a password hash.
const wchar_t* const kOracleColumnType = L"VARCHAR2(255)";
const wchar_t* const kMySQLReturnType = L"VARCHAR(255)";

// SQL Server's context information holds 128 bytes: the hash, then the user.
const size_t kContextInfoHashLength = 29;
const size_t kContextInfoBytes = 128;

// CONTEXT_INFO() yields binary data; the cast turns it back into text that can be cut into the
// hash part and the user part.
const wchar_t* const kContextInfoText = L"CAST(CONTEXT_INFO() AS VARCHAR(128))";

} // namespace

DBSessionIdentity::DBSessionIdentity(ODBCConnection* db) : db_(db) {}

// A null connection answers ODBC_DBMS_NONE, so every switch below falls into its default branch.
int DBSessionIdentity::Dbms() const {
    return db_ ? db_->Dbms() : ODBC_DBMS_NONE;
}

wxString DBSessionIdentity::Literal(const wxString& text) const {
    return ODBCQuoteLiteral(Dbms(), text);
}

// Both statements must succeed; if the CREATE fails, the GRANT is not run. The grant to PUBLIC
// lets every database login write and read its own session rows.
bool DBSessionIdentity::CreateOracleSessionTable() {
    return db_->ExecSql(wxString::Format(wxS("CREATE GLOBAL TEMPORARY TABLE %s (%s %s, %s %s) ON COMMIT PRESERVE ROWS"),
                                         kOracleSessionTable, kOracleUserColumn, kOracleColumnType, kOracleHashColumn,
                                         kOracleColumnType)) &&
           db_->ExecSql(wxString::Format(wxS("GRANT ALL ON %s TO PUBLIC"), kOracleSessionTable));
}

bool DBSessionIdentity::CreateMySQLFunctions() {
    // The functions are declared NO SQL because they only return a variable. If the first CREATE
    // fails, the second is not attempted.
    const wxString format = wxS("CREATE FUNCTION %s RETURNS %s NO SQL RETURN %s");
    return db_->ExecSql(wxString::Format(format, kMySQLUserFunction, kMySQLReturnType, kMySQLUserVariable)) &&
           db_->ExecSql(wxString::Format(format, kMySQLHashFunction, kMySQLReturnType, kMySQLHashVariable));
}

// On SQL Server, PostgreSQL or an unknown DBMS there is nothing to create, and the answer is true.
bool DBSessionIdentity::PrepareSession() {
    switch (Dbms()) {
        case ODBC_DBMS_ORACLE:
            return CreateOracleSessionTable();
        case ODBC_DBMS_MYSQL:
            return CreateMySQLFunctions();
        default:
            return true;
    }
}

bool DBSessionIdentity::SetSessionIdentity(const wxString& schema, const wxString& user, const wxString& hash) {
    // Without a connection the answer is false, and no commit is attempted.
    if (!db_)
        return false;
    bool result = false;
    switch (Dbms()) {
        case ODBC_DBMS_ORACLE:
            // The schema is an identifier: only a plain name may stand there.
            result = ODBCIsPlainIdentifier(schema) &&
                     db_->ExecSql(wxS("ALTER SESSION SET CURRENT_SCHEMA = ") + schema.Upper()) &&
                     db_->ExecSql(wxString::Format(wxS("INSERT INTO %s (%s, %s) VALUES (%s, %s)"), kOracleSessionTable,
                                                   kOracleUserColumn, kOracleHashColumn, Literal(user), Literal(hash)));
            break;
        case ODBC_DBMS_SQL_SERVER: {
            // The hash part is read as the first 29 characters and the user as
            // the rest: any other hash length, or a user cut at 128 bytes, would
            // identify the session as someone else.
            const size_t userBytes = user.utf8_str().length();
            // Example: a 29-character hash and the user "anna" (4 UTF-8 bytes) need 33 of the 128
            // bytes and pass. A user of 100 bytes would need 129 and is refused, leaving the
            // result false.
            if (hash.length() != kContextInfoHashLength || kContextInfoHashLength + userBytes > kContextInfoBytes)
                break;
            const wxString gap(wxUniChar(' '), 42);
            const wxString statement = wxS("DECLARE @SessionID VARBINARY(128);") + gap + wxS("SET @SessionID = CAST(") +
                                       Literal(hash) + wxS(" + ") + Literal(user) + wxS(" AS VARBINARY(128));") + gap +
                                       wxS("SET context_info @SessionID;");
            result = ExecSqlTolerant(db_, statement, true);
            break;
        }
        case ODBC_DBMS_MYSQL:
            // These are the variables that the functions created by PrepareSession return.
            result = db_->ExecSql(wxString::Format(wxS("SET %s = %s"), kMySQLUserVariable, Literal(user))) &&
                     db_->ExecSql(wxString::Format(wxS("SET %s = %s"), kMySQLHashVariable, Literal(hash)));
            break;
        case ODBC_DBMS_POSTGRESQL:
            result =
                db_->ExecSql(wxString(wxS("SET SESSION \"")) + kPostgreSQLUserSetting + wxS("\" = ") + Literal(user)) &&
                db_->ExecSql(wxString(wxS("SET SESSION \"")) + kPostgreSQLHashSetting + wxS("\" = ") + Literal(hash));
            break;
        default:
            break;
    }
    // A setting made inside the open transaction would go with a rollback.
    db_->CommitTrans();
    // The commit also runs when a statement failed, when the DBMS is unknown and when a SQL Server
    // identity was refused.
    return result;
}

// Example: for the user part this gives SUBSTRING(..., 30, 128), from the 30th character on; for
// the hash part it gives LEFT(..., 29).
wxString DBSessionIdentity::GetContextInfoPart(bool user) {
    if (user)
        return wxString::Format(wxS("SUBSTRING(%s, %d, 128)"), kContextInfoText, int(kContextInfoHashLength + 1));
    return wxString::Format(wxS("LEFT(%s, %d)"), kContextInfoText, int(kContextInfoHashLength));
}

// Oracle compares with IN over the session table, because that table can hold rows rather than one
// value; an unknown DBMS gives an empty string.
wxString DBSessionIdentity::GetUserCondition() {
    switch (Dbms()) {
        case ODBC_DBMS_ORACLE:
            return wxString::Format(wxS(" IN (SELECT %s FROM %s) "), kOracleUserColumn, kOracleSessionTable);
        case ODBC_DBMS_SQL_SERVER:
            return wxS(" = ") + GetContextInfoPart(true);
        case ODBC_DBMS_MYSQL:
            return wxS(" = ") + wxString(kMySQLUserFunction);
        case ODBC_DBMS_POSTGRESQL:
            return wxString::Format(wxS(" = current_setting('%s')"), kPostgreSQLUserSetting);
        default:
            return wxString();
    }
}

wxString DBSessionIdentity::GetHashCondition() {
    switch (Dbms()) {
        case ODBC_DBMS_ORACLE:
            return wxString::Format(wxS(" IN (SELECT %s FROM %s) "), kOracleHashColumn, kOracleSessionTable);
        case ODBC_DBMS_SQL_SERVER:
            return wxS(" = ") + GetContextInfoPart(false);
        case ODBC_DBMS_MYSQL:
            return wxS(" = ") + wxString(kMySQLHashFunction);
        case ODBC_DBMS_POSTGRESQL:
            return wxString::Format(wxS(" = current_setting('%s')"), kPostgreSQLHashSetting);
        default:
            return wxString();
    }
}

wxString DBSessionIdentity::GetCurrentDBUser() {
    switch (Dbms()) {
        case ODBC_DBMS_ORACLE:
            return wxS("SYS_CONTEXT('USERENV', 'SESSION_USER')");
        case ODBC_DBMS_SQL_SERVER:
            return wxS("USER_NAME()");
        case ODBC_DBMS_MYSQL:
            // USER() returns user@host on MySQL; the part before the @ is the login name.
            return wxS("SUBSTRING_INDEX(USER(), '@', 1)");
        case ODBC_DBMS_POSTGRESQL:
            return wxS("current_user");
        default:
            return wxString();
    }
}

// Example: on PostgreSQL with the name admin, the second alternative is UPPER(current_user)
// compared with the literal ADMIN. A database login named admin, in any letter case, therefore
// sees every row. Without a known DBMS the filter is empty.
wxString DBSessionIdentity::GetLoginFilter(const wxString& name) {
    const wxString dbUser = GetCurrentDBUser();
    if (dbUser.empty())
        return wxString();
    return wxString::Format(wxS("(Name %s AND Password %s) OR (UPPER(%s) = %s)"), GetUserCondition(),
                            GetHashCondition(), dbUser, Literal(name.Upper()));
}
