// The two live servers as parameters of value-parameterised tests.
#pragma once

#include "TestDatabaseServers.h"
#include "platform/ODBCConnection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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

} // namespace testdb
