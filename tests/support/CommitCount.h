// Commits counted where SQLite makes them: a change that must stand or fall
// as one reaches the file in one transaction, whatever the program's own
// units say. The count is the process's, over every connection watched.
#pragma once

#include "ScopedSeam.h"

#include "storage/DBConnection.h"
#include "storage/OwnCommitWatch.h"
#include "storage/SQLiteConnection.h"

#include <wx/wxsqlite3.h>

// After wxSQLite3's header, whose enumerators share names with its macros.
#include <sqlite3.h>

#include <atomic>

namespace commitcount {

inline std::atomic<int>& Count() {
    static std::atomic<int> count{0};
    return count;
}

/// Commits made on watched connections so far.
inline int Commits() {
    return Count().load();
}

// The connection's own watch of its commits, whose place this hook takes,
// still sees each one and may still refuse it.
inline int OnCommit(void* watch) {
    ++Count();
    return watch ? OwnCommitWatch::OnCommit(watch) : 0;
}

inline void WatchHandle(sqlite3* handle) {
    if (!handle)
        return;
    void* watch = sqlite3_commit_hook(handle, &OnCommit, nullptr);
    sqlite3_commit_hook(handle, &OnCommit, watch);
}

/// Counts the commits of this open connection from now on.
[[nodiscard]] inline bool Watch(DBConnection* connection) {
    wxSQLite3Database* database = connection && connection->IsOpen() ? connection->GetDatabase() : nullptr;
    sqlite3* handle = database ? SQLiteHandleOf(*database) : nullptr;
    WatchHandle(handle);
    return handle != nullptr;
}

/// Every connection opened in the scope has its commits counted.
[[nodiscard]] inline testseam::Restore CountInEveryFile() {
    return testseam::Swap(SetSQLiteOpenedHook, &WatchHandle);
}

} // namespace commitcount
