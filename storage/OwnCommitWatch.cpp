#include "storage/OwnCommitWatch.h"

#include "storage/DBConnection.h"

#include <wx/log.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Where SQLite keeps the change counter, and after it the page count and
// the free list's first page and length: every commit writes them.
constexpr off_t kHeaderAt = 24;
} // namespace

bool FileCommitMark::ShowsWriteSince(const FileCommitMark& earlier) const {
    if (!taken || !earlier.taken)
        return false;
    if (device != earlier.device || inode != earlier.inode || size != earlier.size ||
        modifiedSeconds != earlier.modifiedSeconds || modifiedNanoseconds != earlier.modifiedNanoseconds)
        return true;
    return headerSeen && earlier.headerSeen && std::memcmp(header, earlier.header, sizeof(header)) != 0;
}

FileCommitMark TakeCommitMark(int fd) {
    FileCommitMark mark;
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0)
        return mark;
    mark.taken = true;
    mark.device = static_cast<unsigned long long>(st.st_dev);
    mark.inode = static_cast<unsigned long long>(st.st_ino);
    mark.size = static_cast<long long>(st.st_size);
    mark.modifiedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
    mark.modifiedNanoseconds = st.st_mtim.tv_nsec;
    // A file too short for a header (a new model's) keeps zeros there.
    mark.headerSeen = true;
    for (size_t got = 0; got < sizeof(mark.header);) {
        const ssize_t read = pread(fd, mark.header + got, sizeof(mark.header) - got, kHeaderAt + off_t(got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            mark.headerSeen = false;
            std::memset(mark.header, 0, sizeof(mark.header));
        }
        if (read <= 0)
            break;
        got += static_cast<size_t>(read);
    }
    return mark;
}

void OwnCommitWatch::Start(sqlite3* handle) {
    Stop();
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file)
        return;
    // Not following a link and never waiting on a pipe: SQLite opened a
    // regular file there a moment ago, and anything else is no file of its.
    fd_ = open(file, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (fd_ >= 0 && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        wxLogTrace(kSqlTraceMask, "%s cannot be watched for other programs' writes (errno %d)", file, errno);
        return;
    }
    handle_ = handle;
    mark_ = TakeCommitMark(fd_);
    committing_ = false;
    rewritten_ = false;
    sqlite3_commit_hook(handle_, &OwnCommitWatch::OnCommit, this);
    sqlite3_trace_v2(handle_, SQLITE_TRACE_PROFILE, &OwnCommitWatch::OnTrace, this);
}

void OwnCommitWatch::Stop() {
    handle_ = nullptr;
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    mark_ = FileCommitMark();
    committing_ = false;
    rewritten_ = false;
}

bool OwnCommitWatch::IsFileAsLeft() {
    if (fd_ < 0 || rewritten_)
        return !rewritten_;
    // A read the disk failed is no write: the connection's own reads meet
    // the same fault and say so.
    const FileCommitMark now = TakeCommitMark(fd_);
    if (!now.ShowsWriteSince(mark_)) {
        Complete(now);
        return true;
    }
    rewritten_ = true;
    wxLogTrace(kSqlTraceMask, "%s was written by someone else since its last commit",
               sqlite3_db_filename(handle_, "main"));
    return false;
}

void OwnCommitWatch::Complete(const FileCommitMark& now) {
    if (!mark_.taken) {
        mark_ = now;
    } else if (!mark_.headerSeen && now.headerSeen) {
        std::memcpy(mark_.header, now.header, sizeof(mark_.header));
        mark_.headerSeen = true;
    }
}

int OwnCommitWatch::OnCommit(void* watch) {
    auto* self = static_cast<OwnCommitWatch*>(watch);
    if (!self || !self->handle_)
        return 0;
    // Nothing of the transaction has reached the file yet: refused here, it
    // never does.
    if (!self->IsFileAsLeft())
        return 1;
    self->committing_ = true;
    return 0;
}

int OwnCommitWatch::OnTrace(unsigned type, void* watch, void* /*statement*/, void* /*detail*/) {
    auto* self = static_cast<OwnCommitWatch*>(watch);
    // Once the statement that committed has ended, the file holds the
    // commit (or SQLite's own rollback of one that failed): both are this
    // connection's writes.
    if (type == SQLITE_TRACE_PROFILE && self && self->handle_ && self->committing_ &&
        sqlite3_get_autocommit(self->handle_)) {
        self->committing_ = false;
        self->mark_ = TakeCommitMark(self->fd_);
    }
    return 0;
}
