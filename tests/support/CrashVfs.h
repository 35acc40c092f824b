// A crash at a chosen write, as SQLite's own crash tests make one: every
// database the process opens afterwards goes through a layer that kills the
// process when it is about to write the chosen time to a database file, or
// refuses a chosen write or sync as a full, read-only or failing file system
// does.
#pragma once

#include <string>

namespace crashvfs {

/// From now on the process is killed with SIGKILL just before its nth write
/// (from 1) to a main database file whose path contains pathPart (any, when
/// empty): what a crash leaves at that moment, whatever the journal holds.
/// Writes to journals and logs are not counted. Arming again restarts the
/// count.
void KillAtWrite(int n, const std::string& pathPart = std::string());

/// The calls a refusal can fail.
enum class Refused { Write, Sync, Read };

/// Which of the files whose path matches a refusal counts.
enum class Files { Any, Database, Journal };

/// From now on the nth write, sync or read (from 1) to any file SQLite
/// opened through this layer (a database, its journal) whose path contains
/// pathPart, of the kind `files` names, fails as the unix layer answers a
/// system call failing with errorNumber: a write with SQLITE_FULL for
/// ENOSPC and SQLITE_IOERR_WRITE otherwise, a sync with SQLITE_IOERR_FSYNC;
/// errno is left set and the number kept as the file's last error
/// (SQLITE_FCNTL_LAST_ERRNO), as that layer keeps it. A read fails in the
/// unix layer's own read call, which answers as it answers a disk (EIO as
/// a damaged file) and keeps the number itself. Only that one call fails;
/// with readsFailAfter every later read of those files fails with EIO (a
/// disk gone bad). The layer is in place from the
/// first arming of either kind on: a file opened before it is left alone.
void RefuseAt(Refused call, int n, int errorNumber, const std::string& pathPart, bool readsFailAfter = false,
              Files files = Files::Any);
/// From now on every read of any file SQLite opened through this layer
/// whose path contains pathPart (a database, its journal) fails as a
/// failing disk answers it (EIO), until milliseconds have passed: a disk,
/// a cable or a network mount that comes back.
void FailReadsFor(long milliseconds, const std::string& pathPart);
/// As FailReadsFor, and every other read of those files in the process
/// fails too, whoever reads them: a disk fails the program's own reads as
/// it fails SQLite's.
void FailEveryReadFor(long milliseconds, const std::string& pathPart);
/// How long after the arming of FailReadsFor the last read it failed came;
/// -1 before any.
long LastFailedReadMilliseconds();
/// Puts the layer in place, refusing nothing yet.
void Install();
/// Lets every later call through.
void StopRefusing();
/// Whether the armed call came and was refused.
bool HasRefused();

/// How many counted writes were made since the layer was armed.
int WritesSoFar();

/// Runs the SQL on the database file in a child process that is killed
/// just before its nth write to the file (n = 0: once the SQL is done).
/// Answers whether the child died of that kill.
bool KillChildWriting(const std::string& path, const std::string& sql, int n);

/// Runs the SQL on the database file in a child process that is killed
/// just before SQLite deletes a file whose path contains deletedPart (a
/// commit across attached databases, at its super-journal's delete, say).
/// Answers whether the child died of that kill.
bool KillChildDeleting(const std::string& path, const std::string& sql, const std::string& deletedPart);

} // namespace crashvfs
