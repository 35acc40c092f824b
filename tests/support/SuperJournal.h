// A hot journal that names a super-journal, as a commit across attached
// databases leaves one when it is killed, and the file at that name set out
// as each case asks: a user's file (empty or not), nothing, a FIFO, a
// folder, a link, a file nobody may read, a real super-journal. Beside it, what SQLite itself
// recovers from a copy of the same files, and the means to tell that the
// named file was never opened, read, changed or removed.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <linux/capability.h>

namespace superjournal {

/// What lies at the name a hot journal gives as its super-journal.
enum class Named { UsersFile, EmptyUsersFile, Missing, Fifo, Folder, Link, DanglingLink, Unreadable, RealSuperJournal };

struct NamedCase {
    const char* what;
    Named named;
    /// Whether SQLite plays the journal: when the name leads to a file that
    /// is not empty, or to anything that is no regular file.
    bool played;
};

/// Every case, in one table.
const std::vector<NamedCase>& NamedCases();

/// What a case's killed commit left: the super-journal it made, and the
/// name the model's journal gives (that one, or the case's file beside the
/// model).
struct Staged {
    std::string superJournal;
    std::string named;
};

/// Another program's commit across the database at model and one of its
/// own beside it, killed at its commit point, just before it deletes the
/// super-journal: every file is written, and each journal is hot and names
/// the super-journal, which lists them. change is SQL on the model,
/// attached as "m". The model's journal then names what the case sets out.
/// An empty super-journal when the commit could not be staged.
Staged KillCommitNaming(Named named, const std::string& model, const std::string& change);

/// Sets out at path what the case names. A link leads to a user's file
/// beside it (path + "-target"), or to that name with nothing at it; a real
/// super-journal gets the bytes given.
bool Arrange(Named named, const std::string& path, const std::string& superJournalBytes = std::string());

/// What lies at path, and at what a link there leads to: kind, mode, size,
/// bytes or a folder's names. The same text means nothing was changed,
/// made or removed.
std::string StateOf(const std::string& path);

/// Brings the database at path to what SQLite's default file layer makes
/// of it and of the hot journal beside it, in a child process: a statement
/// is run (twice, should the first fail once the journal is played), and a
/// child still waiting once the journal is gone (on a FIFO, say) is ended.
/// False when the child is still at it after a minute.
bool RecoverAsSQLite(const std::string& path);

/// SQLite's own recovery of a copy of the database at model and its hot
/// journal, made in folder: the copy's journal names a file there set out
/// as the case asks (realSuperJournal's bytes for a real one). Answers the
/// recovered copy's path; empty when it could not be made.
std::string RecoveredCopy(const std::string& model, Named named, const std::string& realSuperJournal,
                          const std::string& folder);

/// The rows of a query, one a line, every column; "refused: ..." when
/// SQLite cannot read them.
std::string Rows(const std::string& path, const std::string& sql);

/// Every open, read, change, move or removal of a file (the file a link
/// leads to too) from now on, as the kernel reports them; a file that is
/// not there is watched for being made. Anyone who opens a FIFO there to
/// read is let through at once (a writer opens and closes it), so that a
/// wait on it is told and never lasts. Made before root is bound to the
/// file's permissions: the kernel watches only what may be read.
class Watch {
public:
    explicit Watch(const std::string& path);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    bool Watching() const { return fd_ >= 0 && !watches_.empty(); }
    /// What was done to the file so far, one word an event; empty for
    /// nothing.
    std::string Seen();

private:
    int fd_ = -1;
    std::vector<int> watches_;
    int folderWatch_ = -1;
    std::vector<std::string> names_;
    std::string seen_;
    std::string fifo_;
    std::atomic<bool> stop_{false};
    std::atomic<int> fifoReaders_{0};
    std::thread guard_;
};

/// The permission checks that root skips, made on this thread too while it
/// lives, so that a file of mode 000 cannot be read here either.
class PermissionsBindRoot {
public:
    PermissionsBindRoot();
    ~PermissionsBindRoot();
    PermissionsBindRoot(const PermissionsBindRoot&) = delete;
    PermissionsBindRoot& operator=(const PermissionsBindRoot&) = delete;
    bool Bound() const;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool lowered_ = false;
};

/// Root bound to the permissions where the case is a file nobody may read;
/// none otherwise.
std::unique_ptr<PermissionsBindRoot> BindRootFor(Named named);

} // namespace superjournal
