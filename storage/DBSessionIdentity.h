// Which decision maker works in a server session: all users of a model may
// share one database login, so the session itself carries the user's name
// and password hash.
#pragma once

#include "platform/ODBCConnection.h"

#include <wx/string.h>

/// Stores the application user's name and password hash in the session of
/// an open kit connection (MySQL user variables read through two stored
/// functions, PostgreSQL custom settings, SQL Server's CONTEXT_INFO, an
/// Oracle temporary table), and builds the SQL with which statements compare
/// columns against them. Names and hashes reach SQL only as literals of the
/// connection's DBMS.
class DBSessionIdentity {
public:
    /// The connection is not owned and may be null.
    explicit DBSessionIdentity(ODBCConnection* db);
    virtual ~DBSessionIdentity() = default;

    /// Creates the server objects the identity needs; once per model database.
    virtual bool PrepareSession();
    /// Stores user and hash in the session; schema is used on Oracle only.
    /// On SQL Server the hash must be 29 characters long, as the user part
    /// of the context information starts right after it.
    virtual bool SetSessionIdentity(const wxString& schema, const wxString& user, const wxString& hash);
    /// The rows of the session's decision maker, or every row when the
    /// connected database user is the named one.
    virtual wxString GetLoginFilter(const wxString& name);
    /// SQL Server: the user part (true) or the hash part of the context information.
    virtual wxString GetContextInfoPart(bool user);
    /// The right-hand side of a comparison with the session's user.
    virtual wxString GetUserCondition();
    /// The right-hand side of a comparison with the session's hash.
    virtual wxString GetHashCondition();
    /// The expression that yields the connected database user.
    virtual wxString GetCurrentDBUser();

private:
    int Dbms() const;
    wxString Literal(const wxString& text) const;
    bool CreateOracleSessionTable();
    bool CreateMySQLFunctions();

    ODBCConnection* db_;
};
