// Server logins of a model: the owner, decision-maker and read-only logins.
#pragma once

#include "storage/Role.h"
#include "storage/WeightingMode.h"

#include <wx/string.h>

class DBConnection;
struct SchemaTables;

/// Creates, prepares, re-passwords and drops the logins of a model kept on
/// a database server, with the SQL of each DBMS, over the connection set
/// (an administration connection). User and database names must be plain
/// identifiers and passwords reach SQL only as escaped literals: anything
/// else is refused without a statement being sent. Statements that carry a
/// password are kept out of the connection's SQL log.
class DBUserManager {
public:
    DBUserManager();
    virtual ~DBUserManager();

    /// Not owned; null forgets the connection.
    void SetConnection(DBConnection* connection);
    DBConnection* GetConnection() const { return connection_; }
    void SetDatabaseName(const wxString& name);
    const wxString& GetDatabaseName() const { return databaseName_; }
    /// Forgets the connection and the database name.
    void Reset();
    /// An open connection, a database name and a user name, both plain names.
    bool CanManageUsers(const wxString& user);

    bool CreateUser(const wxString& user, const wxString& password);
    bool DropUser(const wxString& user);
    /// Needs only an open connection and a user name.
    bool ChangePassword(const wxString& user, const wxString& password);
    bool GrantConnect(const wxString& user);
    bool GrantOwner(const wxString& user);
    /// Prepares a login for its role in the model database, and commits.
    bool SetupUser(const wxString& user, Role role, WeightingMode weightingMode, const SchemaTables* tables);
    /// Prepares the decision-maker and read-only logins of a model, and on
    /// SQL Server its owner login too.
    bool SetupModelUsers(const wxString& name, WeightingMode weightingMode, const SchemaTables* tables);
    /// Revokes SELECT, INSERT, UPDATE and DELETE on a table; results unused.
    void RevokeTablePrivileges(const wxString& table, const wxString& user);

private:
    int Dbms() const;
    bool Run(const wxString& statement);
    bool RunWithPassword(const wxString& statement);
    bool CommitThenRun(const wxString& statement);
    wxString Literal(const wxString& text) const;
    bool IsUsablePassword(const wxString& password) const;

    DBConnection* connection_;
    wxString databaseName_;
};

/// The two MySQL accounts of a user, the name cut to 16 characters: for
/// local connections ('name'@'localhost') and for any host ('name'@'%').
struct MySQLAccounts {
    wxString local;
    wxString anyHost;
};
MySQLAccounts MySQLAccountNames(const wxString& user);
