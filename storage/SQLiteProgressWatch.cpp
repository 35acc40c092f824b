#include "storage/SQLiteProgressWatch.h"

#include "storage/DBManager.h"
#include "storage/SQLiteConnection.h"

#include <sqlite3.h>

namespace {
// About 50 µs of a plain scan: often enough for a dialog updated every 50 ms,
// rare enough that the calls cost nothing beside the read.
constexpr int kSteps = 4096;
} // namespace

SQLiteProgressWatch::SQLiteProgressWatch(DBManager* database, std::function<void()> tick) : tick_(std::move(tick)) {
    DBConnection* connection = database ? database->GetConnection() : nullptr;
    wxSQLite3Database* db = connection && tick_ ? connection->GetDatabase() : nullptr;
    handle_ = db ? SQLiteHandleOf(*db) : nullptr;
    if (handle_)
        sqlite3_progress_handler(handle_, kSteps, &SQLiteProgressWatch::OnProgress, this);
}

SQLiteProgressWatch::~SQLiteProgressWatch() {
    if (handle_)
        sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
}

int SQLiteProgressWatch::OnProgress(void* watch) {
    auto* self = static_cast<SQLiteProgressWatch*>(watch);
    if (!self->ticking_) {
        self->ticking_ = true;
        self->tick_();
        self->ticking_ = false;
    }
    // Never interrupts the statement.
    return 0;
}
