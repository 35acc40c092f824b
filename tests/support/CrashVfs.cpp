/*
 * Wraps the default SQLite file layer so that tests can kill the process or make file calls fail
 * at a chosen moment. Every call is passed on to the layer that was the default at Install. Open
 * marks each file as counted or not and records its name and flags, and the wrapped methods
 * consult the file-scope globals to kill the process, refuse one write, sync or read, or fail
 * reads for a time window. The arming functions set those globals, and the KillChild functions
 * fork a child that runs a statement under them. The pread64 at the end fails matching reads that
 * do not go through SQLite during the same window.
 */
#include "CrashVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The layer every call is passed on to; once it is set, Install does nothing more.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_crash;
// Zero never matches, because the write count is at least 1 after its increment.
std::atomic<int> g_killAt{0};
std::atomic<int> g_writes{0};
// Empty counts writes to every main database file.
std::string g_pathPart;
// Empty never kills on a delete.
std::string g_killAtDelete;

// The refusal armed: which call, the how-manieth from arming, the reason.
std::atomic<bool> g_refusing{false};
crashvfs::Refused g_refusedCall = crashvfs::Refused::Write;
std::atomic<int> g_refuseAt{0};
// Counts the refusable calls of the chosen kind since arming; the call that brings it to
// g_refuseAt is refused, so RefuseAt(Write, 3, …) refuses the third matching write.
std::atomic<int> g_refusable{0};
int g_refusedErrno = 0;
bool g_readsFailAfter = false;
// Set by the one refusal; until the next arming, no other call is refused this way.
std::atomic<bool> g_refused{false};
std::string g_refusedPathPart;
crashvfs::Files g_refusedFiles = crashvfs::Files::Any;
// Reads failing for a while: from when, until when, and the last one failed.
using Clock = std::chrono::steady_clock;
Clock::time_point g_readsFailFrom;
Clock::time_point g_readsFailUntil;
std::atomic<bool> g_readsFailForAWhile{false};
// Milliseconds from the window's start to the last read failed after a refusal; -1 until one is
// recorded.
std::atomic<long> g_lastFailedRead{-1};
// Reads outside SQLite fail as well meanwhile.
std::atomic<bool> g_everyReadFails{false};

// Lives at the start of the memory SQLite gives each file (szOsFile), with the real layer's file
// placed directly after it; base must come first so that an sqlite3_file pointer can be cast to
// this type.
struct CrashFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool counted;
    const char* name;
    int flags;
    // What the unix layer would keep as the file's last error number.
    int lastErrno;
};

// A file qualifies only while armed and when its name contains the refused path part; the Files
// setting then narrows this to the main database or the main journal.
bool Refusable(sqlite3_file* f) {
    const auto* file = reinterpret_cast<CrashFile*>(f);
    if (!g_refusing || !file->name || std::strstr(file->name, g_refusedPathPart.c_str()) == nullptr)
        return false;
    // The first call made after the window ends disarms both the window and the refusal.
    if (g_readsFailForAWhile && Clock::now() >= g_readsFailUntil) {
        g_readsFailForAWhile = false;
        g_refusing = false;
        return false;
    }
    switch (g_refusedFiles) {
        case crashvfs::Files::Database:
            return (file->flags & SQLITE_OPEN_MAIN_DB) != 0;
        case crashvfs::Files::Journal:
            return (file->flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
        case crashvfs::Files::Any:
            break;
    }
    return true;
}

// Whether this call is the one to refuse; errno is then set as the failed
// system call leaves it.
bool RefuseNow(sqlite3_file* f, crashvfs::Refused call) {
    // Short-circuiting means the counter only advances for calls that pass every earlier check, so
    // g_refuseAt counts only matching calls of the chosen kind.
    if (!Refusable(f) || g_refused || call != g_refusedCall || ++g_refusable != g_refuseAt)
        return false;
    g_refused = true;
    errno = g_refusedErrno;
    // A failed read keeps its number in the unix layer itself.
    if (call != crashvfs::Refused::Read)
        reinterpret_cast<CrashFile*>(f)->lastErrno = g_refusedErrno;
    return true;
}

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<CrashFile*>(file)->real;
}

// A read is failed in the unix layer's own system call, so that SQLite
// answers it as it answers a disk (EIO comes back as a damaged file, not
// as a refused read): the number the next read call of this thread fails
// with, 0 for none.
thread_local int t_failNextRead = 0;

using PreadCall = ssize_t (*)(int, void*, size_t, off_t);
using Pread64Call = ssize_t (*)(int, void*, size_t, off64_t);
using ReadCall = ssize_t (*)(int, void*, size_t);
PreadCall g_pread = nullptr;
Pread64Call g_pread64 = nullptr;
ReadCall g_read = nullptr;

// Consumes the thread's pending failure, so exactly one system call fails per arming.
bool FailThisRead() {
    if (t_failNextRead == 0)
        return false;
    errno = t_failNextRead;
    t_failNextRead = 0;
    return true;
}
ssize_t FailingPread(int fd, void* buffer, size_t size, off_t offset) {
    return FailThisRead() ? -1 : g_pread(fd, buffer, size, offset);
}
ssize_t FailingPread64(int fd, void* buffer, size_t size, off64_t offset) {
    return FailThisRead() ? -1 : g_pread64(fd, buffer, size, offset);
}
ssize_t FailingRead(int fd, void* buffer, size_t size) {
    return FailThisRead() ? -1 : g_read(fd, buffer, size);
}

// Puts the failing calls in place of the unix layer's read calls, whichever
// of them this build of SQLite reads with.
void HookReads(sqlite3_vfs* unixLayer) {
    // System calls can only be swapped on a version 3 layer; otherwise nothing is hooked and
    // ReadFailing reports the failure as unheard.
    if (!unixLayer || unixLayer->iVersion < 3 || !unixLayer->xSetSystemCall)
        return;
    // Returns the original call only when the swap succeeded; a name this build does not use gives
    // null, and its failing wrapper is never installed.
    const auto hook = [unixLayer](const char* name, sqlite3_syscall_ptr failing) {
        sqlite3_syscall_ptr real = unixLayer->xGetSystemCall(unixLayer, name);
        if (real && unixLayer->xSetSystemCall(unixLayer, name, failing) == SQLITE_OK)
            return real;
        return sqlite3_syscall_ptr(nullptr);
    };
    g_pread = reinterpret_cast<PreadCall>(hook("pread", reinterpret_cast<sqlite3_syscall_ptr>(FailingPread)));
    g_pread64 = reinterpret_cast<Pread64Call>(hook("pread64", reinterpret_cast<sqlite3_syscall_ptr>(FailingPread64)));
    g_read = reinterpret_cast<ReadCall>(hook("read", reinterpret_cast<sqlite3_syscall_ptr>(FailingRead)));
}

// The real read with its system call failing; false in `heard` when the
// layer read without one, and so never met the failure.
int ReadFailing(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset, int error, bool& heard) {
    // If the layer read through a hooked call, FailThisRead has already cleared the pending
    // failure, which is how heard becomes true; clearing it afterwards keeps a later read from
    // failing.
    t_failNextRead = error;
    const int result = Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
    heard = t_failNextRead == 0;
    t_failNextRead = 0;
    return result;
}

int Close(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    bool heard = false;
    // A disk gone bad: once it refused the write, it reads nothing either.
    if (Refusable(f) && g_refused && g_readsFailAfter) {
        if (g_readsFailForAWhile)
            g_lastFailedRead = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_readsFailFrom).count());
        return ReadFailing(f, buffer, amount, offset, EIO, heard);
    }
    // Only the read that RefuseNow picks lands here, so the first read failed by FailReadsFor
    // leaves g_lastFailedRead unchanged.
    if (RefuseNow(f, crashvfs::Refused::Read)) {
        const int result = ReadFailing(f, buffer, amount, offset, g_refusedErrno, heard);
        // Said as not refused, so that a test relying on it fails.
        if (!heard)
            g_refused = false;
        return result;
    }
    return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // The kill comes before the write is passed on, so the n-th counted write never reaches the
    // file.
    if (reinterpret_cast<CrashFile*>(f)->counted) {
        const int n = ++g_writes;
        if (n == g_killAt.load())
            kill(getpid(), SIGKILL);
    }
    // As the unix layer answers a write that fails.
    if (RefuseNow(f, crashvfs::Refused::Write))
        return g_refusedErrno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    if (RefuseNow(f, crashvfs::Refused::Sync))
        return SQLITE_IOERR_FSYNC;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    // For LAST_ERRNO, the number recorded by a refused write or sync is returned in place of the
    // unix layer's, which never saw that failure; refused reads leave it at 0 and so fall through.
    const int kept = reinterpret_cast<CrashFile*>(f)->lastErrno;
    if (op == SQLITE_FCNTL_LAST_ERRNO && kept != 0) {
        *static_cast<int*>(arg) = kept;
        return SQLITE_OK;
    }
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
// No memory maps: every write goes through Write, where it is counted.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

// Version 3 table: every method, including the shared-memory and fetch ones, goes through the
// wrappers above.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* crash = reinterpret_cast<CrashFile*>(file);
    // The real file sits in the bytes after the CrashFile, which the szOsFile set in Install makes
    // room for.
    crash->real = reinterpret_cast<sqlite3_file*>(crash + 1);
    // Only main database files whose name contains g_pathPart are counted; journals and other
    // files are never counted.
    crash->counted = (flags & SQLITE_OPEN_MAIN_DB) != 0 && name &&
                     (g_pathPart.empty() || std::strstr(name, g_pathPart.c_str()) != nullptr);
    crash->name = name;
    crash->flags = flags;
    crash->lastErrno = 0;
    const int result = g_real->xOpen(g_real, name, crash->real, flags, outFlags);
    // Left null when the real open set no methods, so that SQLite does not close a file that was
    // never opened.
    crash->base.pMethods = crash->real->pMethods ? &kMethods : nullptr;
    return result;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    // The process dies before the delete reaches the real layer, so the file is left in place.
    if (!g_killAtDelete.empty() && name && std::strstr(name, g_killAtDelete.c_str()) != nullptr)
        kill(getpid(), SIGKILL);
    return g_real->xDelete(g_real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
    g_real->xDlError(g_real, size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_real->xDlSym(g_real, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    g_real->xDlClose(g_real, handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return g_real->xRandomness(g_real, size, out);
}
int Sleep(sqlite3_vfs*, int micros) {
    return g_real->xSleep(g_real, micros);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    // Guarded because a layer may leave this method unset.
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}

} // namespace

namespace crashvfs {

void Install() {
    if (g_real)
        return;
    // The default at the time of the first install; every later call is passed on to it.
    g_real = sqlite3_vfs_find(nullptr);
    HookReads(g_real);
    g_crash = sqlite3_vfs{};
    // Version 2 offers no system-call methods, so this layer's own calls cannot be swapped through
    // it.
    g_crash.iVersion = 2;
    g_crash.szOsFile = static_cast<int>(sizeof(CrashFile)) + g_real->szOsFile;
    g_crash.mxPathname = g_real->mxPathname;
    g_crash.zName = "crash-at-write";
    g_crash.xOpen = Open;
    g_crash.xDelete = Delete;
    g_crash.xAccess = Access;
    g_crash.xFullPathname = FullPathname;
    g_crash.xDlOpen = DlOpen;
    g_crash.xDlError = DlError;
    g_crash.xDlSym = DlSym;
    g_crash.xDlClose = DlClose;
    g_crash.xRandomness = Randomness;
    g_crash.xSleep = Sleep;
    g_crash.xCurrentTime = CurrentTime;
    g_crash.xGetLastError = GetLastError;
    g_crash.xCurrentTimeInt64 = CurrentTimeInt64;
    // Registered as the default, so connections opened without naming a layer go through this one.
    sqlite3_vfs_register(&g_crash, 1);
}

void KillAtWrite(int n, const std::string& pathPart) {
    g_pathPart = pathPart;
    // The write count restarts here, so n counts only writes made after this call.
    g_writes = 0;
    g_killAt = n;
    Install();
}

void RefuseAt(Refused call, int n, int errorNumber, const std::string& pathPart, bool readsFailAfter, Files files) {
    Install();
    // Disarmed while the settings change and armed last.
    g_refusing = false;
    g_refusedCall = call;
    g_refuseAt = n;
    g_refusable = 0;
    g_refusedErrno = errorNumber;
    g_readsFailAfter = readsFailAfter;
    g_refused = false;
    g_refusedPathPart = pathPart;
    g_refusedFiles = files;
    g_readsFailForAWhile = false;
    // An empty path part leaves the refusal disarmed.
    g_refusing = !pathPart.empty();
}

void FailEveryReadFor(long milliseconds, const std::string& pathPart) {
    FailReadsFor(milliseconds, pathPart);
    // Also fails reads that do not go through SQLite, via pread64 below.
    g_everyReadFails = !pathPart.empty();
}

void FailReadsFor(long milliseconds, const std::string& pathPart) {
    g_everyReadFails = false;
    // Arms the refusal of the first matching read with reads failing afterwards, so that every
    // later matching read fails as well until the window ends.
    RefuseAt(Refused::Read, 1, EIO, pathPart, true, Files::Any);
    g_refusing = false;
    g_readsFailFrom = Clock::now();
    g_readsFailUntil = g_readsFailFrom + std::chrono::milliseconds(milliseconds);
    g_lastFailedRead = -1;
    g_readsFailForAWhile = true;
    g_refusing = !pathPart.empty();
}

long LastFailedReadMilliseconds() {
    return g_lastFailedRead;
}

void StopRefusing() {
    g_everyReadFails = false;
    // g_refused is left as it is, so HasRefused still reports a refusal that already happened.
    g_refusing = false;
    g_readsFailForAWhile = false;
}

bool HasRefused() {
    return g_refused;
}

int WritesSoFar() {
    return g_writes;
}

bool KillChildWriting(const std::string& path, const std::string& sql, int n) {
    const size_t slash = path.rfind('/');
    // The child counts writes only on database files whose name contains the last part of path.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const pid_t child = fork();
    if (child == 0) {
        KillAtWrite(n, name);
        sqlite3* db = nullptr;
        // A null layer name picks the default, which is the crash layer from Install.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            _exit(2);
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(3);
        // With n of 0 no write kills the child, so it dies only after the statement completes.
        if (n == 0)
            kill(getpid(), SIGKILL);
        // The chosen write never came.
        _exit(4);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    // True only for a child killed by SIGKILL; exit codes 2, 3 and 4 mean a failed open, a failed
    // statement, or no kill.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool KillChildDeleting(const std::string& path, const std::string& sql, const std::string& deletedPart) {
    const pid_t child = fork();
    if (child == 0) {
        Install();
        // Set in the child only, so the parent's deletes are unaffected.
        g_killAtDelete = deletedPart;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            _exit(2);
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(3);
        // The delete never came.
        _exit(4);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace crashvfs

namespace {
// Whether a read of fd that does not go through SQLite is to fail now.
bool FailsOutsideSQLite(int fd) {
    if (!g_everyReadFails)
        return false;
    // The window ends on the first read made after its end.
    if (Clock::now() >= g_readsFailUntil) {
        g_everyReadFails = false;
        return false;
    }
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    // readlink may change errno, so it is restored and the caller's value stays as it was.
    const int saved = errno;
    const ssize_t length = readlink(link, path, sizeof(path) - 1);
    errno = saved;
    if (length <= 0)
        return false;
    path[length] = '\0';
    // The descriptor's path, as resolved through /proc, is matched against the same path part as
    // the refused reads.
    return std::strstr(path, g_refusedPathPart.c_str()) != nullptr;
}
} // namespace

// In the test program in place of the C library's own, for the program's
// code that reads a file with it directly.
extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
    // Resolved once, on the first call, to the next definition of pread64 after this one.
    static const auto real = reinterpret_cast<Pread64Call>(dlsym(RTLD_NEXT, "pread64"));
    if (FailsOutsideSQLite(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, size, offset);
}
