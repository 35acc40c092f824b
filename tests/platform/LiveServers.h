// The two live servers as parameters of value-parameterised tests, and the
// fixture every test against them starts from.
#pragma once

#include "TestDatabaseServers.h"
#include "platform/ODBCConnection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace testdb {

struct LiveServer {
    const char* name;
    const Server* (*get)(wxString*);
    int dbms;
};

inline const LiveServer kLiveServers[] = {
    {"PostgreSQL", PostgreSQL, ODBC_DBMS_POSTGRESQL},
    {"MariaDB", MariaDB, ODBC_DBMS_MYSQL},
};

inline void PrintTo(const LiveServer& server, std::ostream* os) {
    *os << server.name;
}

inline std::string LiveServerName(const ::testing::TestParamInfo<LiveServer>& info) {
    return info.param.name;
}

/// Every row of a query, each column as text (NULL reads as empty), then a
/// commit so the next statement starts afresh. A failing query is a test
/// failure and gives no rows.
std::vector<std::vector<wxString>> Rows(ODBCConnection& db, const wxString& query);

/// A started server with an emptied test database and one open kit
/// connection to it. A server that cannot start fails the test.
class LiveServerSession {
protected:
    /// Call from SetUp: a fatal failure there keeps the test body from
    /// running.
    void Start(const LiveServer& which);

    bool IsPostgreSQL() const { return dbms_ == ODBC_DBMS_POSTGRESQL; }

    /// The login to the test database, or another one on the same server;
    /// without a user, the server's own user and password.
    ODBCConnectInfo LoginInfo(const wxString& database = wxString(), const wxString& user = wxString(),
                              const wxString& password = wxString()) const;
    /// A kit connection opened with LoginInfo; the caller checks IsOpen.
    std::unique_ptr<ODBCConnection> Connect(const wxString& database = wxString(), const wxString& user = wxString(),
                                            const wxString& password = wxString());

    const Server* server_ = nullptr;
    int dbms_ = ODBC_DBMS_NONE;
    ODBCEnvironment env_;
    std::unique_ptr<ODBCConnection> db_;
};

/// Parameterised over kLiveServers.
class LiveServerTest : public ::testing::TestWithParam<LiveServer>, protected LiveServerSession {
protected:
    void SetUp() override { Start(GetParam()); }
};

/// On one server only, for what only that DBMS does.
template <std::size_t Index>
class LiveServerOn : public ::testing::Test, protected LiveServerSession {
protected:
    void SetUp() override { Start(kLiveServers[Index]); }
};

using LivePostgreSQL = LiveServerOn<0>;
using LiveMariaDB = LiveServerOn<1>;

} // namespace testdb
