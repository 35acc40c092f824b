// Ticks from inside long SQLite statements, for a window that must keep
// showing progress while one runs.
#pragma once

#include <functional>

class DBManager;
struct sqlite3;

/// While it lives, calls tick every few thousand steps of SQLite's virtual
/// machine on the manager's SQLite connection, from inside whatever statement
/// runs there (the program's own reads, or the solver library's on the
/// connection handed to it): a read of millions of values ticks every few
/// hundredths of a millisecond, a short statement not at all. tick must not
/// use the connection (SQLite forbids it inside a statement); a call that
/// comes back into the watch while tick runs is not passed on. Nothing
/// happens without a tick, or on a connection that is not SQLite. The
/// connection must stay open until the watch goes, and one watch at a time
/// per connection: SQLite keeps one handler.
class SQLiteProgressWatch {
public:
    SQLiteProgressWatch(DBManager* database, std::function<void()> tick);
    ~SQLiteProgressWatch();
    SQLiteProgressWatch(const SQLiteProgressWatch&) = delete;
    SQLiteProgressWatch& operator=(const SQLiteProgressWatch&) = delete;

private:
    static int OnProgress(void* watch);

    sqlite3* handle_ = nullptr;
    std::function<void()> tick_;
    bool ticking_ = false;
};
