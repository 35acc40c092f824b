#include "storage/SQLiteTickingFiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

thread_local SQLiteFileTicks* t_ticks = nullptr;

void ForgetServed();

// The file layer a ticking one passes its calls on to.
sqlite3_vfs* Under(sqlite3_vfs* ticking) {
    return static_cast<sqlite3_vfs*>(ticking->pAppData);
}

// The system's file follows this header in the memory SQLite gives xOpen.
struct TickingFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<TickingFile*>(file)->real;
}

int Close(sqlite3_file* file) {
    ForgetServed();
    sqlite3_file* real = Real(file);
    const int rc = real->pMethods->xClose(real);
    real->pMethods = nullptr;
    return rc;
}
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = Real(file);
    const int rc = real->pMethods->xRead(real, buffer, amount, offset);
    SQLiteFileTicks::Tick();
    return rc;
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    ForgetServed();
    sqlite3_file* real = Real(file);
    const int rc = real->pMethods->xWrite(real, buffer, amount, offset);
    SQLiteFileTicks::Tick();
    return rc;
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    ForgetServed();
    sqlite3_file* real = Real(file);
    const int rc = real->pMethods->xTruncate(real, size);
    SQLiteFileTicks::Tick();
    return rc;
}
int Sync(sqlite3_file* file, int flags) {
    ForgetServed();
    sqlite3_file* real = Real(file);
    const int rc = real->pMethods->xSync(real, flags);
    SQLiteFileTicks::Tick();
    return rc;
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xFileSize(real, size);
}
int Lock(sqlite3_file* file, int level) {
    ForgetServed();
    sqlite3_file* real = Real(file);
    return real->pMethods->xLock(real, level);
}
int Unlock(sqlite3_file* file, int level) {
    ForgetServed();
    sqlite3_file* real = Real(file);
    return real->pMethods->xUnlock(real, level);
}
int CheckReservedLock(sqlite3_file* file, int* reserved) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xCheckReservedLock(real, reserved);
}
int FileControl(sqlite3_file* file, int op, void* argument) {
    ForgetServed();
    sqlite3_file* real = Real(file);
    return real->pMethods->xFileControl(real, op, argument);
}
int SectorSize(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xSectorSize(real);
}
int DeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xDeviceCharacteristics(real);
}
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped) {
    ForgetServed();
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmMap(real, region, size, extend, mapped);
}
int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
    ForgetServed();
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmLock(real, offset, count, flags);
}
void ShmBarrier(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    real->pMethods->xShmBarrier(real);
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    ForgetServed();
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xFetch(real, offset, amount, page);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xUnfetch(real, offset, page);
}

// One table per version of the system's methods: SQLite asks for a method
// only where the version it reads says the table has it.
sqlite3_io_methods g_methods[4];

void FillMethods() {
    for (int version = 1; version <= 3; ++version) {
        sqlite3_io_methods& m = g_methods[version];
        m.iVersion = version;
        m.xClose = Close;
        m.xRead = Read;
        m.xWrite = Write;
        m.xTruncate = Truncate;
        m.xSync = Sync;
        m.xFileSize = FileSize;
        m.xLock = Lock;
        m.xUnlock = Unlock;
        m.xCheckReservedLock = CheckReservedLock;
        m.xFileControl = FileControl;
        m.xSectorSize = SectorSize;
        m.xDeviceCharacteristics = DeviceCharacteristics;
        if (version >= 2) {
            m.xShmMap = ShmMap;
            m.xShmLock = ShmLock;
            m.xShmBarrier = ShmBarrier;
            m.xShmUnmap = ShmUnmap;
        }
        if (version >= 3) {
            m.xFetch = Fetch;
            m.xUnfetch = Unfetch;
        }
    }
}

// A hot journal may end with the name of a super-journal, and whoever wrote
// the journal chose that name. Rolling the journal back, SQLite opens the
// file named there, reads it whole as a list of journals, and deletes it
// when none of them is still hot: a user's file named so would be read and
// removed, and a FIFO would hold the open for good. The name's file is only
// looked at (whether it exists decides whether the journal is played, a
// look left to the layer below); its open is served by an empty file, which
// names no journal, and the delete that follows is answered here.
//
// SQLite opens, reads, closes and deletes a super-journal in one step of
// its own, and the empty file names no journal to look at in between.
// Whatever it does to another file (the played journal deleted, cut or its
// header zeroed, the database unlocked or locked again, a file opened,
// written, closed or removed: all but a read or a question) is outside
// that step, before or after it, in whatever order a version of SQLite
// ends its playback. So a name answers only the delete that follows its
// open with nothing else done between: never one of another file, even
// one made at that name later, nor when SQLite opened it and never deleted.
struct Served {
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, std::string>> names;
};

// Kept for the life of the process, as SQLite may still call in.
Served& TheServed() {
    static Served* served = new Served;
    return *served;
}

// Whether this thread holds a served name: the model's writes look no
// further.
thread_local bool t_serving = false;

void ForgetServedLocked(Served& served) {
    const std::thread::id self = std::this_thread::get_id();
    served.names.erase(
        std::remove_if(served.names.begin(), served.names.end(), [self](const auto& one) { return one.first == self; }),
        served.names.end());
}

void Serve(const char* name) {
    Served& served = TheServed();
    const std::lock_guard<std::mutex> lock(served.mutex);
    // Also drops what a thread that ended left under an id now reused.
    ForgetServedLocked(served);
    served.names.emplace_back(std::this_thread::get_id(), name ? name : "");
    t_serving = true;
}

// SQLite has turned to another file: the step that served a name is over.
void ForgetServed() {
    if (!t_serving)
        return;
    t_serving = false;
    Served& served = TheServed();
    const std::lock_guard<std::mutex> lock(served.mutex);
    ForgetServedLocked(served);
}

// Whether name is the one served just before, which it then no longer is.
bool TakeServed(const char* name) {
    if (!t_serving)
        return false;
    Served& served = TheServed();
    const std::lock_guard<std::mutex> lock(served.mutex);
    bool taken = false;
    for (const auto& one : served.names)
        taken = taken || (name && one.first == std::this_thread::get_id() && one.second == name);
    ForgetServedLocked(served);
    t_serving = false;
    return taken;
}

int ServedClose(sqlite3_file*) {
    return SQLITE_OK;
}
int ServedRead(sqlite3_file*, void* buffer, int amount, sqlite3_int64) {
    if (amount <= 0)
        return SQLITE_OK;
    // As SQLite's own layer answers a read past a file's end.
    std::memset(buffer, 0, static_cast<size_t>(amount));
    return SQLITE_IOERR_SHORT_READ;
}
int ServedWrite(sqlite3_file*, const void*, int, sqlite3_int64) {
    return SQLITE_READONLY;
}
int ServedTruncate(sqlite3_file*, sqlite3_int64) {
    return SQLITE_READONLY;
}
int ServedSync(sqlite3_file*, int) {
    return SQLITE_OK;
}
int ServedFileSize(sqlite3_file*, sqlite3_int64* size) {
    *size = 0;
    return SQLITE_OK;
}
int ServedLock(sqlite3_file*, int) {
    return SQLITE_OK;
}
int ServedCheckReservedLock(sqlite3_file*, int* reserved) {
    *reserved = 0;
    return SQLITE_OK;
}
int ServedFileControl(sqlite3_file*, int, void*) {
    return SQLITE_NOTFOUND;
}
int ServedSectorSize(sqlite3_file*) {
    return 512;
}
int ServedDeviceCharacteristics(sqlite3_file*) {
    return 0;
}

const sqlite3_io_methods kServedMethods = {
    1,
    ServedClose,
    ServedRead,
    ServedWrite,
    ServedTruncate,
    ServedSync,
    ServedFileSize,
    ServedLock,
    ServedLock,
    ServedCheckReservedLock,
    ServedFileControl,
    ServedSectorSize,
    ServedDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    // SQLite reads a super-journal named in a journal it plays; one it
    // makes for its own commit across databases is written, and passed on.
    if ((flags & SQLITE_OPEN_SUPER_JOURNAL) && (flags & SQLITE_OPEN_READONLY)) {
        reinterpret_cast<TickingFile*>(file)->real = nullptr;
        file->pMethods = &kServedMethods;
        if (outFlags)
            *outFlags = SQLITE_OPEN_READONLY;
        Serve(name);
        return SQLITE_OK;
    }
    ForgetServed();
    auto* ticking = reinterpret_cast<TickingFile*>(file);
    ticking->real = reinterpret_cast<sqlite3_file*>(ticking + 1);
    ticking->real->pMethods = nullptr;
    sqlite3_vfs* under = Under(vfs);
    const int rc = under->xOpen(under, name, ticking->real, flags, outFlags);
    const sqlite3_io_methods* real = ticking->real->pMethods;
    // SQLite closes only a file whose methods are set.
    if (!real) {
        file->pMethods = nullptr;
        return rc;
    }
    // A table of a later version than this one knows is passed on as the
    // latest known: SQLite reads no further than the version it is told.
    const int version = real->iVersion < 1 ? 1 : (real->iVersion > 3 ? 3 : real->iVersion);
    file->pMethods = &g_methods[version];
    return rc;
}
int Delete(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
    if (TakeServed(name))
        return SQLITE_OK;
    return Under(vfs)->xDelete(Under(vfs), name, syncDirectory);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    return Under(vfs)->xAccess(Under(vfs), name, flags, result);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return Under(vfs)->xFullPathname(Under(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
    return Under(vfs)->xDlOpen(Under(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* message) {
    Under(vfs)->xDlError(Under(vfs), size, message);
}
void (*DlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return Under(vfs)->xDlSym(Under(vfs), library, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* library) {
    Under(vfs)->xDlClose(Under(vfs), library);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
    return Under(vfs)->xRandomness(Under(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
    return Under(vfs)->xSleep(Under(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* now) {
    return Under(vfs)->xCurrentTime(Under(vfs), now);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* message) {
    return Under(vfs)->xGetLastError ? Under(vfs)->xGetLastError(Under(vfs), size, message) : 0;
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    return Under(vfs)->xCurrentTimeInt64(Under(vfs), now);
}
int SetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
    return Under(vfs)->xSetSystemCall(Under(vfs), name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs* vfs, const char* name) {
    return Under(vfs)->xGetSystemCall(Under(vfs), name);
}
const char* NextSystemCall(sqlite3_vfs* vfs, const char* name) {
    return Under(vfs)->xNextSystemCall(Under(vfs), name);
}

// A ticking layer over under, registered under its own name.
struct Ticking {
    std::string name;
    sqlite3_vfs vfs{};
};

std::unique_ptr<Ticking> Make(sqlite3_vfs* under) {
    auto made = std::make_unique<Ticking>();
    // The solver library carries its own copy of this layer: a name of each
    // copy's own keeps the program from ever finding the library's, which
    // goes when the library is unloaded.
    char self[2 * sizeof(void*) + 3] = {};
    std::snprintf(self, sizeof(self), "%p", static_cast<void*>(made.get()));
    made->name = std::string("orvex-ticking-") + self + "+" + (under->zName ? under->zName : "");
    sqlite3_vfs& v = made->vfs;
    // No later version than under's: SQLite calls what the version
    // promises, and only under's own methods can answer.
    v.iVersion = under->iVersion < 3 ? under->iVersion : 3;
    v.szOsFile = static_cast<int>(sizeof(TickingFile)) + under->szOsFile;
    v.mxPathname = under->mxPathname;
    v.zName = made->name.c_str();
    v.pAppData = under;
    v.xOpen = Open;
    v.xDelete = Delete;
    v.xAccess = Access;
    v.xFullPathname = FullPathname;
    v.xDlOpen = DlOpen;
    v.xDlError = DlError;
    v.xDlSym = DlSym;
    v.xDlClose = DlClose;
    v.xRandomness = Randomness;
    v.xSleep = Sleep;
    v.xCurrentTime = CurrentTime;
    v.xGetLastError = GetLastError;
    if (v.iVersion >= 2)
        v.xCurrentTimeInt64 = CurrentTimeInt64;
    if (v.iVersion >= 3) {
        v.xSetSystemCall = SetSystemCall;
        v.xGetSystemCall = GetSystemCall;
        v.xNextSystemCall = NextSystemCall;
    }
    if (sqlite3_vfs_register(&v, 0) != SQLITE_OK)
        return nullptr;
    return made;
}

// The layers made over each default. The solver library carries its own
// copy of this code: when the library is unloaded, its layers must leave
// SQLite's list with it, or SQLite would keep names and methods that are
// gone. No connection of the library's outlives the library.
struct Made {
    std::map<sqlite3_vfs*, std::unique_ptr<Ticking>> layers;
    ~Made() {
        for (auto& one : layers)
            if (one.second)
                sqlite3_vfs_unregister(&one.second->vfs);
    }
};

} // namespace

const wchar_t* const kFileLayerRefused = L"SQLite refused the program's file layer";

const char* SQLiteTickingFilesName() {
    // Over whichever layer is SQLite's default now (a test's own, say); each
    // kept as long as the code that made it, as SQLite may still use it.
    static std::mutex mutex;
    static Made made;
    static std::once_flag filled;
    std::call_once(filled, FillMethods);
    sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
    if (!under)
        return nullptr;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = made.layers.find(under);
    if (found == made.layers.end())
        found = made.layers.emplace(under, Make(under)).first;
    return found->second ? found->second->name.c_str() : nullptr;
}

SQLiteFileTicks::SQLiteFileTicks(std::function<void()> tick) : tick_(std::move(tick)), outer_(t_ticks) {
    t_ticks = this;
}

SQLiteFileTicks::~SQLiteFileTicks() {
    t_ticks = outer_;
}

void SQLiteFileTicks::Tick() {
    SQLiteFileTicks* ticks = t_ticks;
    if (!ticks || !ticks->tick_ || ticks->ticking_)
        return;
    // SQLite asks the layer for errno after a refused read or write, which
    // must be the system's answer to that call, not to the tick's work.
    const int refusal = errno;
    ticks->ticking_ = true;
    ticks->tick_();
    ticks->ticking_ = false;
    errno = refusal;
}
