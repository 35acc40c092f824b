// Whether a database file still holds what its own connection last
// committed, so that nothing another program wrote into it is worked on or
// saved as the model.
#pragma once

#include <string>

struct sqlite3;

/// A database file as seen through a descriptor of its own: which file, its
/// size and when its content was last written, and the header's change
/// counter with the page and free-list counts that SQLite writes beside it
/// at every commit. Any write moves the time, and a copy of another database
/// brings another header. The inode's own change time is left out: a
/// rename, a removal or a new link moves it without touching the content.
/// A file that cannot be read (a failing disk or mount) leaves its header
/// unseen, which is not a change: nothing can be told from it either way.
struct FileCommitMark {
    bool taken = false;
    bool headerSeen = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    unsigned char header[16] = {};
    /// Whether what both saw tells of a write between them; what either
    /// could not see tells nothing.
    bool ShowsWriteSince(const FileCommitMark& earlier) const;
};

/// The file open on fd as it is now; not taken when it cannot be looked at.
FileCommitMark TakeCommitMark(int fd);

/// Follows one SQLite connection on a file: the file as the open found it,
/// then as each of the connection's own commits left it. A commit into a
/// file that anyone else wrote since is turned into a rollback, before any
/// of it reaches the file (the connection keeps its changes in memory until
/// the commit), and from then on every commit is. Holds a read-only
/// descriptor of the file, so that it looks at the file the connection has
/// open whatever becomes of its name; Stop only after the connection has
/// closed, as closing a descriptor drops the process's locks on the file.
class OwnCommitWatch {
public:
    OwnCommitWatch() = default;
    ~OwnCommitWatch() { Stop(); }
    OwnCommitWatch(const OwnCommitWatch&) = delete;
    OwnCommitWatch& operator=(const OwnCommitWatch&) = delete;

    /// Starts on the open handle, taking its main file as it is now as the
    /// connection's own. A database with no file (in memory) is not
    /// watched.
    void Start(sqlite3* handle);
    void Stop();

    /// Whether the file is still as the last commit (or the open) left it.
    /// Once it is not, it never is again until the next Start.
    bool IsFileAsLeft();
    /// Whether IsFileAsLeft, or a commit, ever found that it was not.
    bool WasRewritten() const { return rewritten_; }

    /// SQLite's commit hook and statement trace (SQLITE_TRACE_PROFILE) for
    /// the watch; a test that sets hooks of its own on the connection passes
    /// these on.
    static int OnCommit(void* watch);
    static int OnTrace(unsigned type, void* watch, void* statement, void* detail);

private:
    /// Fills in from now what the mark could not see, once now shows no
    /// write since.
    void Complete(const FileCommitMark& now);

    sqlite3* handle_ = nullptr;
    int fd_ = -1;
    FileCommitMark mark_;
    bool committing_ = false;
    bool rewritten_ = false;
};
