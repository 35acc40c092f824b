// Ticks from inside SQLite's own file work (a hot journal rolled back as a
// lock is taken, a change of journal mode), where no statement runs and so
// no progress handler is called; and the one file layer every connection
// that plays a journal goes through, which keeps the name a journal gives
// from reaching any file.
#pragma once

#include <functional>

/// The name of a file layer that passes every call on to SQLite's default
/// one and ticks the calling thread's SQLiteFileTicks after each read,
/// write, sync and truncation; registered on first use over each default
/// (never as the default itself). Null when SQLite refuses it. A
/// super-journal that a played journal names is the one thing not passed
/// on: whether it exists is asked below, but its open gets an empty file
/// of this layer's and the delete that follows it does nothing, so that
/// the file a journal names is never opened, read or removed. Once SQLite
/// has turned to any other file, a delete of that name is passed on.
const char* SQLiteTickingFilesName();

/// What an open says when SQLiteTickingFilesName() is null.
extern const wchar_t* const kFileLayerRefused;

/// While it lives, file work of connections opened with
/// SQLiteTickingFilesName() on this thread calls tick. A call that comes
/// back into the ticks while tick runs is not passed on; an inner scope
/// ticks in place of the outer one until it goes.
class SQLiteFileTicks {
public:
    explicit SQLiteFileTicks(std::function<void()> tick);
    ~SQLiteFileTicks();
    SQLiteFileTicks(const SQLiteFileTicks&) = delete;
    SQLiteFileTicks& operator=(const SQLiteFileTicks&) = delete;

    /// Calls the innermost scope's tick on this thread, if any.
    static void Tick();

private:
    std::function<void()> tick_;
    SQLiteFileTicks* outer_ = nullptr;
    bool ticking_ = false;
};
