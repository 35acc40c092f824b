// Failures injected through triggers. The program switches a model file's
// triggers off on every connection it opens, so a test that plants one in
// the file turns them back on: on the connection it holds, or, for the
// scope, on every connection opened.
#pragma once

#include "ScopedSeam.h"

#include "storage/DBConnection.h"
#include "storage/SQLiteConnection.h"

#include <wx/wxsqlite3.h>

// After wxSQLite3's header, whose enumerators share names with its macros.
#include <sqlite3.h>

namespace filetriggers {

inline void Enable(sqlite3* handle) {
    int state = 0;
    if (handle)
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &state);
}

/// Runs the file's triggers on this connection from now on.
[[nodiscard]] inline bool Allow(DBConnection* connection) {
    wxSQLite3Database* database = connection && connection->IsOpen() ? connection->GetDatabase() : nullptr;
    sqlite3* handle = database ? SQLiteHandleOf(*database) : nullptr;
    int state = 0;
    return handle && sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &state) == SQLITE_OK && state == 1;
}

/// Every connection opened in the scope runs its file's triggers.
[[nodiscard]] inline testseam::Restore AllowInEveryFile() {
    return testseam::Swap(SetSQLiteOpenedHook, &Enable);
}

} // namespace filetriggers
