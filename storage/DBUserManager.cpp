/*
 * Issues the SQL of each DBMS that creates, grants to, re-passwords and drops the server logins of
 * a model. It works over a borrowed DBConnection given to SetConnection and the database name
 * given to SetDatabaseName. Each public operation first passes CanManageUsers, or a narrower check
 * in ChangePassword, so user and database names are spliced in unquoted only when they are plain
 * identifiers. Passwords pass IsUsablePassword and, except on Oracle, go in through Literal.
 * Statements that carry a password go through RunWithPassword and the rest through Run. CreateUser
 * (except on MySQL) and GrantOwner both call GrantConnect.
 */
#include "storage/DBUserManager.h"

#include "platform/ODBCConnection.h"
#include "storage/DBManager.h"
#include "storage/DBConnection.h"

namespace {

// The privileges RevokeTablePrivileges takes away, one REVOKE statement for each, in this order.
const wchar_t* const kTablePrivileges[] = {L"SELECT", L"INSERT", L"UPDATE", L"DELETE"};

// True for any character below 0x20 (tab, CR and LF included) or DEL, so a password holding one is
// refused before any statement is built.
bool HasControlCharacter(const wxString& text) {
    for (const wxUniChar c : text)
        if (c.GetValue() < 0x20 || c.GetValue() == 0x7F)
            return true;
    return false;
}

} // namespace

// While connection_ is null, Dbms answers SQLite and every operation stops at its connection
// check.
DBUserManager::DBUserManager() : connection_(nullptr) {}

DBUserManager::~DBUserManager() = default;

void DBUserManager::SetConnection(DBConnection* connection) {
    connection_ = connection;
}

void DBUserManager::SetDatabaseName(const wxString& name) {
    databaseName_ = name;
}

// Puts the manager back as it was after construction; the connection is only forgotten here, never
// closed.
void DBUserManager::Reset() {
    connection_ = nullptr;
    databaseName_.clear();
}

int DBUserManager::Dbms() const {
    // Without a connection the default branch's DBMS, SQLite, is answered, but the public
    // operations fail their connection check before they reach a switch.
    return connection_ ? int(connection_->Dbms()) : DBMS_SQLITE;
}

bool DBUserManager::CanManageUsers(const wxString& user) {
    // Both names stand unquoted in the statements: only plain names may.
    return connection_ && connection_->IsOpen() && ODBCIsPlainIdentifier(databaseName_) && ODBCIsPlainIdentifier(user);
}

wxString DBUserManager::Literal(const wxString& text) const {
    return ODBCQuoteLiteral(Dbms(), text);
}

bool DBUserManager::IsUsablePassword(const wxString& password) const {
    // A login without a password would let anyone in; Oracle takes the
    // password as a quoted identifier, which cannot hold a double quote.
    if (password.empty() || HasControlCharacter(password))
        return false;
    // Example: a password holding a double quote is refused on Oracle, where it stands between
    // double quotes, but is accepted on PostgreSQL, where it reaches SQL through Literal.
    return Dbms() != DBMS_ORACLE || password.find('"') == wxString::npos;
}

bool DBUserManager::Run(const wxString& statement) {
    // No null check here: every caller has passed CanManageUsers first.
    return connection_->ExecSql(statement);
}

bool DBUserManager::RunWithPassword(const wxString& statement) {
    // Used for every statement that carries a password.
    return connection_->ExecSqlUnlogged(statement);
}

bool DBUserManager::CommitThenRun(const wxString& statement) {
    // The SQL Server stored procedures and GRANT, and the implicit_transactions switch, are sent
    // through here, each after a commit of the pending transaction.
    connection_->CommitTrans();
    return Run(statement);
}

bool DBUserManager::CreateUser(const wxString& user, const wxString& password) {
    if (!CanManageUsers(user))
        return false;
    switch (Dbms()) {
        case DBMS_ORACLE:
            if (!IsUsablePassword(password))
                return false;
            // The model database name serves as the default tablespace and gets an unlimited
            // quota. The && chain stops at the first failing statement.
            return RunWithPassword(wxS("CREATE USER ") + user + wxS(" IDENTIFIED BY \"") + password +
                                   wxS("\" DEFAULT TABLESPACE ") + databaseName_) &&
                   Run(wxS("ALTER USER ") + user + wxS(" QUOTA UNLIMITED ON ") + databaseName_) && GrantConnect(user);
        case DBMS_SQLSERVER: {
            if (!IsUsablePassword(password))
                return false;
            connection_->CommitTrans();
            // The login result and the database switch are both worked out before the && chain, so
            // UseDatabase runs even when sp_addlogin failed.
            const bool added = RunWithPassword(wxS("sp_addlogin ") + user + wxS(", ") + Literal(password));
            const bool used = UseDatabase(connection_, databaseName_);
            return added && used && CommitThenRun(wxS("sp_adduser ") + user) && GrantConnect(user);
        }
        case DBMS_MYSQL:
            return false;
        case DBMS_POSTGRESQL:
            if (!IsUsablePassword(password))
                return false;
            return RunWithPassword(wxS("CREATE USER ") + user + wxS(" WITH PASSWORD ") + Literal(password)) &&
                   GrantConnect(user);
        default:
            // Other DBMSs, SQLite among them, have no logins to create, and GrantConnect answers
            // for them.
            return GrantConnect(user);
    }
}

// Oracle needs CREATE SESSION to log in, and PostgreSQL gets USAGE on schema public. SQL Server
// and any other DBMS get no statement and true.
bool DBUserManager::GrantConnect(const wxString& user) {
    if (!CanManageUsers(user))
        return false;
    switch (Dbms()) {
        case DBMS_ORACLE:
            return Run(wxS("GRANT CREATE SESSION TO ") + user);
        case DBMS_MYSQL:
            return false;
        case DBMS_POSTGRESQL:
            return Run(wxS("GRANT USAGE ON SCHEMA public TO ") + user);
        default:
            return true;
    }
}

bool DBUserManager::GrantOwner(const wxString& user) {
    if (!CanManageUsers(user))
        return false;
    // Worked out before the switch so the connection grant is sent on every DBMS. On SQL Server
    // and in the default branch it also decides the result.
    const bool connect = GrantConnect(user);
    switch (Dbms()) {
        case DBMS_ORACLE:
            return Run(wxS("GRANT CREATE SESSION, CREATE TABLE, CREATE VIEW, CREATE SEQUENCE TO ") + user);
        case DBMS_SQLSERVER:
            UseDatabase(connection_, databaseName_);
            // UseDatabase comes first so the GRANT applies inside the model database; its result
            // does not change the answer.
            return connect && CommitThenRun(wxS("GRANT ALL TO ") + user);
        case DBMS_MYSQL:
            return false;
        case DBMS_POSTGRESQL:
            // The ownership change is sent only once the privilege grant has succeeded.
            return Run(wxS("GRANT ALL PRIVILEGES ON DATABASE ") + databaseName_ + wxS(" TO ") + user) &&
                   Run(wxS("ALTER DATABASE ") + databaseName_ + wxS(" OWNER TO ") + user);
        default:
            return connect;
    }
}

bool DBUserManager::DropUser(const wxString& user) {
    if (!CanManageUsers(user))
        return false;
    switch (Dbms()) {
        case DBMS_ORACLE:
            return Run(wxS("DROP USER ") + user + wxS(" CASCADE"));
        case DBMS_SQLSERVER: {
            const bool used = UseDatabase(connection_, databaseName_);
            // The user is mapped to its login in the model database only when the switch to that
            // database succeeded.
            if (used)
                MapUserToDatabase(connection_, user, databaseName_);
            // Every statement is sent, so that a half-dropped login is cleaned up.
            const bool off = CommitThenRun(wxS("set implicit_transactions off"));
            // implicit_transactions is turned off before sp_dropuser and sp_droplogin and turned
            // back on after them. All five steps must succeed for true.
            const bool dropUser = Run(wxS("sp_dropuser ") + user);
            const bool dropLogin = Run(wxS("sp_droplogin ") + user);
            const bool on = Run(wxS("set implicit_transactions on"));
            return used && off && dropUser && dropLogin && on;
        }
        case DBMS_MYSQL:
            Run(wxS("FLUSH PRIVILEGES"));
            return false;
        case DBMS_POSTGRESQL:
            // Drops what the role owns and its privileges so that DROP USER can go through. Its
            // own result is ignored, and IF EXISTS makes a missing user no error.
            Run(wxS("DROP OWNED BY ") + user);
            return Run(wxS("DROP USER IF EXISTS ") + user);
        default:
            return false;
    }
}

bool DBUserManager::ChangePassword(const wxString& user, const wxString& password) {
    // No database name is needed here, since no statement below mentions it.
    if (!connection_ || !connection_->IsOpen() || !ODBCIsPlainIdentifier(user))
        return false;
    switch (Dbms()) {
        case DBMS_ORACLE:
            return IsUsablePassword(password) &&
                   RunWithPassword(wxS("ALTER USER ") + user + wxS(" IDENTIFIED BY \"") + password + wxS("\""));
        case DBMS_SQLSERVER:
            if (!IsUsablePassword(password))
                return false;
            connection_->CommitTrans();
            // sp_password takes the old password (NULL here), the new one and the login name; the
            // last two go in as literals.
            return RunWithPassword(wxS("sp_password NULL, ") + Literal(password) + wxS(", ") + Literal(user));
        case DBMS_POSTGRESQL:
            return IsUsablePassword(password) &&
                   RunWithPassword(wxS("ALTER USER ") + user + wxS(" WITH PASSWORD ") + Literal(password));
        default:
            return false;
    }
}

bool DBUserManager::SetupUser(const wxString& user, Role role, WeightingMode /*weightingMode*/,
                              const SchemaTables* /*tables*/) {
    if (!CanManageUsers(user))
        return false;
    // On PostgreSQL every sequence of schema public is granted, and ModelOwner also gets
    // GrantOwner. The commit is sent whatever the outcome.
    UseDatabase(connection_, databaseName_);
    bool ok = true;
    if (Dbms() == DBMS_POSTGRESQL)
        ok = Run(wxS("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO ") + user);
    if (ok && role == Role::ModelOwner)
        ok = GrantOwner(user);
    connection_->CommitTrans();
    return ok;
}

bool DBUserManager::SetupModelUsers(const wxString& name, WeightingMode weightingMode, const SchemaTables* tables) {
    if (!connection_ || !tables)
        return false;
    bool ok = true;
    // Only on SQL Server is the owner login, named name itself, mapped and set up. The other two
    // roles use the derived names, and the chain stops at the first failure.
    if (Dbms() == DBMS_SQLSERVER) {
        MapUserToDatabase(connection_, name, databaseName_);
        ok = SetupUser(name, Role::ModelOwner, weightingMode, tables);
    }
    ok = ok && SetupUser(MakeDecisionMakerRoleName(name), Role::DecisionMaker, weightingMode, tables);
    return ok && SetupUser(MakeReadOnlyRoleName(name), Role::ReadOnly, weightingMode, tables);
}

void DBUserManager::RevokeTablePrivileges(const wxString& table, const wxString& user) {
    // The table is spliced in unquoted, so a name that is not plain sends nothing. CanManageUsers
    // is checked again before each privilege, and the loop stops once it fails.
    if (!ODBCIsPlainIdentifier(table))
        return;
    for (const wchar_t* privilege : kTablePrivileges) {
        if (!CanManageUsers(user))
            return;
        wxString grantee = user;
        if (Dbms() == DBMS_MYSQL) {
            const MySQLAccounts accounts = MySQLAccountNames(user);
            // MySQL grants belong to user@host accounts, so both accounts of the user lose the
            // privilege in one statement.
            grantee = accounts.local + wxS(",") + accounts.anyHost;
        }
        wxString object = table;
        // Example: database M and table Alt give M.dbo.Alt on SQL Server, Alt on PostgreSQL and
        // M.Alt elsewhere.
        if (Dbms() == DBMS_SQLSERVER)
            object = databaseName_ + wxS(".dbo.") + table;
        else if (Dbms() != DBMS_POSTGRESQL)
            object = databaseName_ + wxS(".") + table;
        // Each result is dropped, so a failed REVOKE does not stop the remaining privileges.
        Run(wxString(wxS("REVOKE ")) + privilege + wxS(" ON ") + object + wxS(" FROM ") + grantee);
    }
}

MySQLAccounts MySQLAccountNames(const wxString& user) {
    // Example: user Abcdefghijklmnopqr is cut to Abcdefghijklmnop before quoting. The literal of
    // that name is then followed by @'localhost' and by @'%'.
    const wxString name = ODBCQuoteLiteral(DBMS_MYSQL, user.Left(16));
    return {name + wxS("@'localhost'"), name + wxS("@'%'")};
}
