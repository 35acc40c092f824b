// Private PostgreSQL and MariaDB servers for tests that need a real DBMS.
//
// Each server is started on first use in the test process: a temporary data
// folder under /tmp, a non-root user when the tests run as root (the
// packages' own "postgres" and "mysql" users), loopback only, a free port,
// a fresh password. It is stopped and its folder removed when the process
// exits, and it dies with the test process if that is killed or crashes.
#pragma once

#include <wx/string.h>

namespace testdb {

/// How to reach a running server through the ODBC driver manager.
struct Server {
    wxString name;   ///< "PostgreSQL" or "MariaDB"
    wxString driver; ///< the ODBC driver as registered by its package
    wxString host;   ///< always 127.0.0.1
    int port = 0;
    wxString database; ///< a database made for the tests: "orvex"
    wxString user;     ///< a login with full rights on it
    wxString password;

    /// A DSN-less connection string without user and password.
    wxString ConnectionString() const;
    /// The same with UID and PWD.
    wxString ConnectionStringWithLogin() const;
};

/// The process's PostgreSQL server, started on the first call; null when it
/// could not start (error then says why, with the server's own log).
const Server* PostgreSQL(wxString* error = nullptr);

/// The process's MariaDB server, likewise.
const Server* MariaDB(wxString* error = nullptr);

/// Empties the test database: every table, view and sequence in it is gone.
bool ResetDatabase(const Server& server, wxString* error = nullptr);

/// Stops every server this process started. Also runs at exit.
void StopAll();

} // namespace testdb
