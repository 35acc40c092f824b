#include "storage/DatabaseFileSet.h"

#include "storage/DBConnection.h"
#include "storage/PrivateFolder.h"
#include "storage/ProgramFileNames.h"
#include "storage/SQLiteTickingFiles.h"

#include <wx/debug.h>
#include <wx/file.h>
#include <wx/log.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const wchar_t* const kSideSuffixes[] = {L"-journal", L"-wal", L"-shm"};
// Only these two carry what was written; the log's index is rebuilt.
const DatabaseSideFile kWrittenSides[] = {DatabaseSideFile::Journal, DatabaseSideFile::Log};

constexpr size_t kBlock = 64 * 1024;
constexpr int kBusyMilliseconds = 5000;

std::string Narrow(const wxString& text) {
    return std::string(text.fn_str());
}

wxString Wide(const std::string& text) {
    return wxString(text.c_str(), *wxConvFileName);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// path made absolute against the working folder, as the kernel reads it:
// nothing is taken away, so a ".." still applies to whatever a link before
// it names.
std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    std::vector<char> folder(4096);
    while (!getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            return path;
        folder.resize(folder.size() * 2);
    }
    const std::string base(folder.data());
    return base == "/" ? "/" + path : base + "/" + path;
}

// The file the kernel opens for path: every link followed and every ".."
// taken where the links before it lead. The end need not exist: a save to a
// new name resolves its folder, and a save through a dangling link creates
// the file the link names. A path whose folder cannot be reached is answered
// as it is, so that whatever uses it meets the reason. Empty for a loop or
// an unreadable link.
std::string Resolve(const std::string& given) {
    std::string path = Absolute(given);
    for (int hops = 0; hops < 40; ++hops) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            const std::string resolved(real);
            free(real);
            return resolved;
        }
        if (errno == ELOOP)
            return std::string();
        if (errno != ENOENT)
            return path;
        const size_t slash = path.rfind('/');
        const std::string name = path.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            return path;
        const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        char* realFolder = realpath(folder.c_str(), nullptr);
        if (!realFolder)
            return errno == ELOOP ? std::string() : path;
        const std::string base(realFolder);
        free(realFolder);
        const std::string candidate = (base == "/" ? std::string() : base) + "/" + name;
        struct stat st {};
        if (lstat(candidate.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return candidate;
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t length = readlink(candidate.c_str(), buffer.data(), buffer.size());
        if (length < 0 || static_cast<size_t>(length) >= buffer.size())
            return std::string();
        const std::string link(buffer.data(), static_cast<size_t>(length));
        path = !link.empty() && link[0] == '/' ? link : base + "/" + link;
    }
    return std::string();
}

// Opens a file to read only when it is a regular file, without waiting on
// it: a FIFO would block the open or the read for good, and a device such
// as /dev/zero never ends. A side file is found through a link as SQLite
// finds it (follow); the model file itself is resolved and taken only as a
// file. notAFile tells a refusal for what the file is; errno is then EISDIR
// for a folder and 0 for anything else.
int OpenRegular(const std::string& path, bool follow, struct stat& st, bool& notAFile) {
    notAFile = false;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // A link where none may be.
        notAFile = errno == ELOOP && !follow;
        return -1;
    }
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        notAFile = true;
        errno = S_ISDIR(st.st_mode) ? EISDIR : 0;
        return -1;
    }
    return fd;
}

// What the first hundred bytes of a file say.
struct Header {
    bool opened = false;
    int systemError = 0;
    wxFileOffset size = 0;
    bool database = false;
    bool logMode = false;
    wxFileOffset pageSize = 0;
};

Header ReadHeader(const std::string& path) {
    Header header;
    struct stat st {};
    bool notAFile = false;
    // The path is resolved: a link at its end now was put there since.
    const int fd = OpenRegular(path, false, st, notAFile);
    if (fd < 0) {
        header.systemError = errno;
        return header;
    }
    unsigned char bytes[100] = {};
    header.size = st.st_size;
    const ssize_t got = pread(fd, bytes, sizeof(bytes), 0);
    header.systemError = got < 0 ? errno : 0;
    close(fd);
    header.opened = got >= 0;
    if (got < static_cast<ssize_t>(sizeof(bytes)))
        return header;
    static const char kMagic[] = "SQLite format 3";
    header.database = std::memcmp(bytes, kMagic, sizeof(kMagic)) == 0;
    header.logMode = bytes[18] == 2 && bytes[19] == 2;
    const int pageSize = bytes[16] << 8 | bytes[17];
    header.pageSize = pageSize == 1 ? 65536 : pageSize;
    return header;
}

// A side file counts once SQLite would see it: access() follows links.
bool SideExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

bool SideHasContent(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0);
}

FileSetError Failure(FileSetFailure failure, const wxString& path, int systemError, const wxString& detail = {}) {
    FileSetError error;
    error.failure = failure;
    error.path = path;
    error.systemError = systemError;
    error.detail = detail;
    wxLogTrace(kSqlTraceMask, "%s: failure %d (errno %d) %s", path, static_cast<int>(failure), systemError, detail);
    return error;
}

// Another program's lock is waited for with the progress told, so that the
// window stays painted; then the wait ends as SQLITE_BUSY.
constexpr int kBusyStepMilliseconds = 20;

int WaitShowingProgress(void* context, int count) {
    if (count * kBusyStepMilliseconds >= kBusyMilliseconds)
        return 0;
    sqlite3_sleep(kBusyStepMilliseconds);
    const CopyProgress* progress = static_cast<const CopyProgress*>(context);
    if (progress && *progress)
        (*progress)(0, kWaitingForOtherProgram);
    return 1;
}

// One SQLite connection, closed however the work ends.
class Connection {
public:
    /// waiting, when given, is told while another program's lock is waited
    /// for; it must outlive the connection.
    /// Through the program's own file layer, whatever the connection is
    /// for: a journal that SQLite plays here never has it open, read or
    /// remove the super-journal it names, and SQLite's own file work ticks
    /// the thread's SQLiteFileTicks.
    Connection(const wxString& uri, int flags, const CopyProgress* waiting = nullptr) {
        const char* layer = SQLiteTickingFilesName();
        if (!layer) {
            error_ = kFileLayerRefused;
            code_ = SQLITE_CANTOPEN;
            return;
        }
        const int rc = sqlite3_open_v2(uri.utf8_str(), &db_, flags | SQLITE_OPEN_URI, layer);
        opened_ = rc == SQLITE_OK;
        if (!opened_) {
            error_ = db_ ? wxString::FromUTF8(sqlite3_errmsg(db_)) : wxString(wxS("out of memory"));
            code_ = db_ ? sqlite3_extended_errcode(db_) : rc;
        } else if (waiting) {
            sqlite3_busy_handler(db_, WaitShowingProgress, const_cast<CopyProgress*>(waiting));
        } else {
            sqlite3_busy_timeout(db_, kBusyMilliseconds);
        }
    }
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool IsOpen() const { return db_ && opened_; }
    sqlite3* Handle() const { return db_; }
    const wxString& Error() const { return error_; }
    /// SQLite's extended code of the last failure.
    int Code() const { return code_; }
    /// The last failure was another program's lock, held past the wait.
    bool Busy() const { return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED; }
    void NoWaiting() {
        if (IsOpen())
            sqlite3_busy_timeout(db_, 0);
    }

    // Runs one statement to its end; the first column of its first row
    // goes to firstValue.
    bool Run(const char* sql, std::string* firstValue = nullptr) {
        if (!IsOpen())
            return false;
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        bool first = true;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW && first && firstValue) {
                const unsigned char* text = sqlite3_column_text(statement, 0);
                *firstValue = text ? reinterpret_cast<const char*>(text) : "";
            }
            first = first && rc != SQLITE_ROW;
        }
        sqlite3_finalize(statement);
        if (rc == SQLITE_DONE)
            return true;
        error_ = wxString::FromUTF8(sqlite3_errmsg(db_));
        code_ = sqlite3_extended_errcode(db_);
        wxLogTrace(kSqlTraceMask, "%s: %s", sql, error_);
        return false;
    }

    // A read transaction: from here SQLite's read lock holds the file (or
    // the log's snapshot) still until EndRead.
    bool BeginRead() { return Run("BEGIN") && Run("SELECT count(*) FROM sqlite_master"); }
    void EndRead() {
        if (IsOpen() && !sqlite3_get_autocommit(db_))
            Run("COMMIT");
    }

    bool Close() {
        if (!db_)
            return true;
        const int rc = sqlite3_close(db_);
        if (rc != SQLITE_OK) {
            error_ = wxString::FromUTF8(sqlite3_errmsg(db_));
            code_ = sqlite3_extended_errcode(db_);
            sqlite3_close_v2(db_);
        }
        db_ = nullptr;
        return rc == SQLITE_OK;
    }

private:
    sqlite3* db_ = nullptr;
    bool opened_ = false;
    wxString error_;
    int code_ = SQLITE_OK;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t wrote = write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

// A fsync of a file of a hundred megabytes can take half a second on a busy
// disk, and cannot be split: the data go out a piece at a time first, with
// progress told between the pieces, and the fsync that follows has only what
// is left (the file's metadata, the disk's cache).
constexpr off_t kFlushPiece = 8 * 1024 * 1024;

bool FlushTellingProgress(int fd, const CopyProgress& progress) {
    struct stat st {};
    if (progress && fstat(fd, &st) == 0) {
        for (off_t at = 0; at < st.st_size; at += kFlushPiece) {
            // A file system that cannot do this leaves it all to fsync,
            // which also says what went wrong.
            if (sync_file_range(fd, at, std::min<off_t>(kFlushPiece, st.st_size - at),
                                SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
                break;
            progress(st.st_size, st.st_size);
        }
    }
    return fsync(fd) == 0 || errno == EINVAL;
}

// The last descriptor of a replaced file of a hundred megabytes takes the
// kernel a good part of a second to close, freeing its blocks: that is done
// beside the window's thread. Only for a file no name leads to any more.
void CloseAside(int fd) {
    if (fd < 0)
        return;
    try {
        std::thread([fd] { close(fd); }).detach();
    } catch (const std::system_error&) {
        close(fd);
    }
}

// Copies what is left to read of in into out; readError tells which side
// failed.
bool CopyOpenFile(int in, int out, const CopyProgress& progress, bool& readError) {
    readError = true;
    struct stat st {};
    const wxFileOffset total = fstat(in, &st) == 0 ? st.st_size : 0;
    std::vector<char> buffer(kBlock);
    wxFileOffset copied = 0;
    for (;;) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(got))) {
            readError = false;
            return false;
        }
        copied += got;
        if (progress)
            progress(copied, total);
    }
    readError = false;
    return fsync(out) == 0 || errno == EINVAL;
}

// Copies one file's bytes into an open file; readError tells which side
// failed.
bool CopyBytes(const std::string& from, int out, const CopyProgress& progress, bool& readError) {
    readError = true;
    struct stat st {};
    bool notAFile = false;
    const int in = OpenRegular(from, false, st, notAFile);
    if (in < 0)
        return false;
    const bool copied = CopyOpenFile(in, out, progress, readError);
    const int error = errno;
    close(in);
    errno = error;
    return copied;
}

uint32_t BigEndian32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

bool ReadFully(int fd, unsigned char* into, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t got = pread(fd, into, size, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<size_t>(got);
        at += got;
    }
    return true;
}

bool IsPowerOfTwoIn(uint32_t value, uint32_t least, uint32_t most) {
    return value >= least && value <= most && (value & (value - 1)) == 0;
}

// The stretches of a side file that SQLite reads when it plays the file in,
// in order, each [first, end).
using Stretches = std::vector<std::pair<off_t, off_t>>;

void AddStretch(Stretches& stretches, off_t first, off_t end) {
    if (end <= first)
        return;
    if (!stretches.empty() && stretches.back().second == first)
        stretches.back().second = end;
    else
        stretches.emplace_back(first, end);
}

// A rollback journal as SQLite's pager plays a hot one back, step by step:
// a header at each sector boundary, with its magic, its count of records,
// the checksums' seed and (the first one) the file's size in pages before
// the transaction and the sector and page sizes, which alone count; then
// records of a page number, a page and a checksum. A count of all ones, in
// any header, is the journal's length less one sector, in records; 0 is
// none. Playback ends at a header that does not fit in the file or lacks
// the magic, at a record the file's end cuts short, at a record numbered 0
// or with the lock-byte page's number, and at a wrong checksum. A record
// of a page past the first header's size is passed over without its
// checksum being read, so neither a wrong checksum nor a missing one ends
// anything there. Every byte of each record SQLite looks at is taken, the
// record that ends the playback too, and nothing past the file's end. The
// name of a transaction's super-journal lies at the very end.
Stretches JournalStretches(int fd, off_t size, uint32_t filePageSize, const CopyProgress& progress) {
    static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    constexpr off_t kHeaderRead = 28;
    constexpr off_t kPendingByte = 0x40000000;
    Stretches stretches;
    unsigned char header[kHeaderRead] = {};
    AddStretch(stretches, 0, std::min(size, kHeaderRead));
    if (size >= kHeaderRead && ReadFully(fd, header, sizeof(header), 0) && std::memcmp(header, kMagic, 8) == 0) {
        const uint32_t sector = BigEndian32(header + 20);
        const uint32_t pagesBefore = BigEndian32(header + 16);
        uint32_t page = BigEndian32(header + 24);
        // Journals of old SQLite versions leave the page size out: the
        // file's own is the one SQLite has then.
        if (page == 0)
            page = filePageSize;
        if (IsPowerOfTwoIn(page, 512, 65536) && IsPowerOfTwoIn(sector, 32, 65536)) {
            const off_t record = static_cast<off_t>(page) + 8;
            const uint32_t lockBytePage = static_cast<uint32_t>(kPendingByte / page) + 1;
            std::vector<unsigned char> bytes(static_cast<size_t>(record));
            off_t at = 0;
            bool ended = false;
            while (!ended) {
                if (at > 0)
                    AddStretch(stretches, at, at + kHeaderRead);
                const uint32_t count = BigEndian32(header + 8);
                const uint32_t seed = BigEndian32(header + 12);
                at += sector;
                // Counted from the first header's end whichever header says
                // so, and cut to 32 bits, as SQLite counts it.
                const uint32_t records =
                    count == 0xffffffffu ? static_cast<uint32_t>((size - static_cast<off_t>(sector)) / record) : count;
                for (uint32_t i = 0; i < records; ++i) {
                    const off_t length = std::min(record, size - at);
                    // The number and the page come first; without both the
                    // read falls short and the playback ends.
                    if (length < record - 4) {
                        AddStretch(stretches, at, at + std::max<off_t>(length, 0));
                        ended = true;
                        break;
                    }
                    // Taken before it is read: a read that fails here fails
                    // the copy too, rather than ending it unsaid.
                    AddStretch(stretches, at, at + length);
                    if (!ReadFully(fd, bytes.data(), static_cast<size_t>(length), at)) {
                        ended = true;
                        break;
                    }
                    at += record;
                    if (progress)
                        progress(std::min(at, size), size);
                    const uint32_t number = BigEndian32(bytes.data());
                    if (number == 0 || number == lockBytePage) {
                        ended = true;
                        break;
                    }
                    if (number > pagesBefore)
                        continue;
                    if (length < record) {
                        ended = true;
                        break;
                    }
                    uint32_t sum = seed;
                    for (int j = static_cast<int>(page) - 200; j > 0; j -= 200)
                        sum += bytes[4 + static_cast<size_t>(j)];
                    if (sum != BigEndian32(bytes.data() + 4 + page)) {
                        ended = true;
                        break;
                    }
                }
                if (ended)
                    break;
                // The next header starts on a sector.
                at = (at + sector - 1) / sector * sector;
                ended = at + static_cast<off_t>(sector) > size || !ReadFully(fd, header, sizeof(header), at) ||
                        std::memcmp(header, kMagic, 8) != 0;
            }
        }
    }
    // The super-journal's name: its length, checksum and the magic close
    // the file.
    unsigned char tail[16] = {};
    if (size >= 16 && ReadFully(fd, tail, sizeof(tail), size - 16) && std::memcmp(tail + 8, kMagic, 8) == 0) {
        const uint32_t length = BigEndian32(tail);
        if (length > 0 && length <= 4096 && static_cast<off_t>(length) <= size - 16) {
            // Bytes taken twice are the same bytes.
            stretches.emplace_back(size - 16 - static_cast<off_t>(length), size);
        }
    }
    return stretches;
}

// A write-ahead log as SQLite recovers it: a 32-byte header with its magic,
// page size and salts, then frames of a 24-byte header and a page. SQLite
// takes frames up to the first numbered 0 or whose salts are not the
// header's; the checksums may end them sooner.
Stretches LogStretches(int fd, off_t size, const CopyProgress& progress) {
    constexpr off_t kHeader = 32;
    constexpr off_t kFrameHeader = 24;
    Stretches stretches;
    AddStretch(stretches, 0, std::min(size, kHeader));
    unsigned char header[kHeader] = {};
    if (size < kHeader || !ReadFully(fd, header, sizeof(header), 0) || (BigEndian32(header) & ~1u) != 0x377f0682u)
        return stretches;
    const uint32_t page = BigEndian32(header + 8);
    if (!IsPowerOfTwoIn(page, 512, 65536))
        return stretches;
    const off_t frame = kFrameHeader + static_cast<off_t>(page);
    unsigned char frameHeader[kFrameHeader] = {};
    for (off_t at = kHeader; at + frame <= size; at += frame) {
        if (!ReadFully(fd, frameHeader, sizeof(frameHeader), at) || BigEndian32(frameHeader) == 0 ||
            std::memcmp(frameHeader + 8, header + 16, 8) != 0)
            break;
        AddStretch(stretches, at, at + frame);
        if (progress)
            progress(at + frame, size);
    }
    return stretches;
}

// Copies a journal or a log into out (an empty file of this program's) as
// far as SQLite reads it when it plays the file in: the copy has the
// file's length, and what SQLite never reads stays a hole, so a sparse or
// endless file costs neither time nor room. Only a regular file is read;
// a link is followed, as the side file's copy takes its place.
// readError tells which side failed; notAFile, that the side file is none.
bool CopySideAsRead(const std::string& from, DatabaseSideFile side, uint32_t filePageSize, int out,
                    const CopyProgress& progress, bool& readError, bool& notAFile) {
    readError = true;
    struct stat st {};
    const int in = OpenRegular(from, true, st, notAFile);
    if (in < 0)
        return false;
    const off_t size = st.st_size;
    const Stretches stretches = side == DatabaseSideFile::Journal ? JournalStretches(in, size, filePageSize, progress)
                                                                  : LogStretches(in, size, progress);
    off_t total = 0;
    for (const auto& stretch : stretches)
        total += stretch.second - stretch.first;
    std::vector<unsigned char> buffer(kBlock);
    off_t copied = 0;
    bool done = true;
    int error = 0;
    for (const auto& stretch : stretches) {
        for (off_t at = stretch.first; at < stretch.second && done;) {
            const size_t amount = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(kBlock), stretch.second - at));
            if (!ReadFully(in, buffer.data(), amount, at)) {
                error = errno;
                done = false;
                break;
            }
            for (size_t written = 0; written < amount;) {
                const ssize_t wrote =
                    pwrite(out, buffer.data() + written, amount - written, at + static_cast<off_t>(written));
                if (wrote < 0 && errno == EINTR)
                    continue;
                if (wrote <= 0) {
                    error = wrote < 0 ? errno : ENOSPC;
                    readError = false;
                    done = false;
                    break;
                }
                written += static_cast<size_t>(wrote);
            }
            at += static_cast<off_t>(amount);
            copied += static_cast<off_t>(amount);
            if (progress && done)
                progress(copied, total);
        }
        if (!done)
            break;
    }
    close(in);
    if (done) {
        readError = false;
        if (ftruncate(out, size) != 0 || (fsync(out) != 0 && errno != EINVAL)) {
            error = errno;
            done = false;
        }
    }
    errno = error;
    return done;
}

// Reads the main file through the connection's own handle, under whatever
// lock the connection holds, into out. A write that fails leaves its errno
// in systemError; a read that fails, SQLite's code in readCode.
bool CopyThroughHandle(Connection& connection, int out, const CopyProgress& progress, int& systemError, bool& logMode,
                       int& readCode) {
    systemError = 0;
    readCode = SQLITE_OK;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods) {
        readCode = SQLITE_ERROR;
        return false;
    }
    sqlite3_int64 size = 0;
    readCode = file->pMethods->xFileSize(file, &size);
    if (readCode != SQLITE_OK)
        return false;
    std::vector<char> buffer(kBlock);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int amount = static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(kBlock), size - offset));
        readCode = file->pMethods->xRead(file, buffer.data(), amount, offset);
        if (readCode != SQLITE_OK)
            return false;
        if (offset == 0 && amount >= 20)
            logMode = buffer[18] == 2 && buffer[19] == 2;
        // A short write is a full disk: WriteAll goes on until write()
        // says why.
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(amount))) {
            systemError = errno;
            return false;
        }
        offset += amount;
        if (progress)
            progress(offset, size);
    }
    if (!FlushTellingProgress(out, progress)) {
        systemError = errno;
        return false;
    }
    return true;
}

// SQLite brings the file to its last committed state and to rollback-journal
// mode; whatever SQLite leaves beside it then goes. With whileHeld, that and
// whileHeld happen under SQLite's reserved lock, waited for as SQLite waits
// with waiting told, so that no other program's change is under way when
// the side files go, nor starts before whileHeld is done. Readers are left
// to read.
bool Settle(const wxString& path, FileSetError& error, const CopyProgress* waiting = nullptr,
            const std::function<bool()>& whileHeld = std::function<bool()>()) {
    {
        // A hot journal is rolled back inside the lock's request, where no
        // statement runs: its reads and writes tell the progress instead.
        SQLiteFileTicks ticks([waiting] {
            if (waiting && *waiting)
                (*waiting)(0, 0);
        });
        Connection connection(SQLiteFileUri(path), SQLITE_OPEN_READWRITE, waiting);
        // SQLite opens a file it may not write read-only, and BEGIN
        // IMMEDIATE there takes a reader's lock alone: another program could
        // start a change meanwhile. A change under way is waited for as
        // any; after it, the file still cannot be held.
        if (whileHeld && connection.IsOpen() && sqlite3_db_readonly(connection.Handle(), "main") == 1) {
            connection.Close();
            if (!DatabaseFileSet(path).WaitWhileWritten(waiting ? *waiting : CopyProgress(), error))
                return false;
            const std::string file = Narrow(path);
            const int refused = faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 ? errno : EACCES;
            error = Failure(FileSetFailure::Replace, path, refused);
            return false;
        }
        std::string mode;
        bool settled = connection.BeginRead();
        connection.EndRead();
        settled = settled && connection.Run("PRAGMA journal_mode", &mode);
        if (settled && mode == "wal")
            settled = connection.Run("PRAGMA journal_mode=DELETE", &mode) && mode == "delete";
        // SQLite rolls a hot journal back before it grants the lock; under
        // it, whatever lies beside the file is no program's change.
        bool writerHeld = false;
        if (settled && whileHeld) {
            settled = connection.Run("BEGIN IMMEDIATE");
            writerHeld = !settled && connection.Busy();
            if (settled) {
                if (!DatabaseFileSet(path).RemoveSideFiles()) {
                    error = Failure(FileSetFailure::Remove, path, errno);
                    return false;
                }
                // Held past the connection, so that a file whileHeld
                // replaces is let go of beside the window's thread.
                const std::string name(path.fn_str());
                struct stat before {};
                const int held = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (held >= 0 && fstat(held, &before) != 0)
                    before = {};
                const bool done = whileHeld();
                // Nothing was changed: a commit would still wait for every
                // reader to let go.
                connection.Run("ROLLBACK");
                connection.Close();
                struct stat now {};
                const bool replaced =
                    held >= 0 && before.st_nlink > 0 &&
                    (stat(name.c_str(), &now) != 0 || now.st_dev != before.st_dev || now.st_ino != before.st_ino);
                if (replaced)
                    CloseAside(held);
                else if (held >= 0)
                    close(held);
                return done;
            }
        }
        wxString why = connection.Error();
        if (!connection.Close()) {
            settled = false;
            why = connection.Error();
        }
        if (!settled) {
            if (writerHeld)
                error = Failure(FileSetFailure::Writing, path, 0, why);
            else if (connection.Busy())
                error = Failure(FileSetFailure::Busy, path, 0, why);
            else if ((connection.Code() & 0xff) == SQLITE_FULL)
                error = Failure(FileSetFailure::WriteCopy, path, ENOSPC);
            else
                error = Failure(FileSetFailure::Recover, path, 0,
                                why.empty() ? wxString(wxS("The journal mode could not be changed")) : why);
            return false;
        }
    }
    if (!DatabaseFileSet(path).RemoveSideFiles()) {
        error = Failure(FileSetFailure::Remove, path, errno);
        return false;
    }
    return true;
}

int TellProgress(void* context) {
    const CopyProgress* progress = static_cast<const CopyProgress*>(context);
    if (progress && *progress)
        (*progress)(0, 0);
    return 0;
}

// The check reads every page of a big model: progress is told meanwhile,
// so that the windows stay painted.
bool FilePassesQuickCheck(const wxString& path, const CopyProgress& progress, wxString& detail) {
    // The walk of the pages is one step of SQLite's machine, which calls
    // no progress handler: its reads tell the progress instead.
    SQLiteFileTicks ticks([&progress] {
        if (progress)
            progress(0, 0);
    });
    Connection connection(SQLiteFileUri(path), SQLITE_OPEN_READONLY);
    if (connection.IsOpen() && progress)
        sqlite3_progress_handler(connection.Handle(), 10000, TellProgress, const_cast<CopyProgress*>(&progress));
    std::string answer;
    const bool ran = connection.Run("PRAGMA quick_check", &answer);
    detail = ran ? wxString::FromUTF8(answer.c_str()) : connection.Error();
    return ran && answer == "ok";
}

// A copy through SQLite's backup: the log's committed pages with the rest,
// as one snapshot of the source's read transaction.
bool Backup(sqlite3* source, const wxString& target, wxFileOffset pageSize, const CopyProgress& progress,
            FileSetError& error) {
    Connection destination(SQLiteFileUri(target), SQLITE_OPEN_READWRITE);
    if (!destination.IsOpen()) {
        error = Failure(FileSetFailure::WriteCopy, target, 0, destination.Error());
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(destination.Handle(), "main", source, "main");
    if (!backup) {
        error = Failure(FileSetFailure::WriteCopy, target, 0, wxString::FromUTF8(sqlite3_errmsg(destination.Handle())));
        return false;
    }
    int rc = SQLITE_OK;
    for (int waits = 0; rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waits < 250);) {
        rc = sqlite3_backup_step(backup, 256);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            ++waits;
            sqlite3_sleep(kBusyStepMilliseconds);
            if (progress)
                progress(0, kWaitingForOtherProgram);
            continue;
        }
        if (progress) {
            const int all = sqlite3_backup_pagecount(backup);
            progress(static_cast<wxFileOffset>(all - sqlite3_backup_remaining(backup)) * pageSize,
                     static_cast<wxFileOffset>(all) * pageSize);
        }
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        const int code = (rc != SQLITE_DONE ? rc : finished) & 0xff;
        if (code == SQLITE_FULL)
            error = Failure(FileSetFailure::WriteCopy, target, ENOSPC);
        else if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            error = Failure(FileSetFailure::Busy, target, 0, wxString::FromUTF8(sqlite3_errstr(code)));
        else
            error = Failure(FileSetFailure::WriteCopy, target, 0, wxString::FromUTF8(sqlite3_errstr(code)));
        return false;
    }
    if (!destination.Close()) {
        error = Failure(FileSetFailure::WriteCopy, target, 0, destination.Error());
        return false;
    }
    return true;
}

// Gives a complete file the name target, never replacing what lies there.
bool RenameNoReplace(const std::string& from, const std::string& target) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename so: a link is as safe, and a kill
    // before the unlink leaves only an owned temporary behind.
    if (link(from.c_str(), target.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

// Puts a file at target without replacing anything there: a hard link, or
// across file systems a copy, written and flushed under a temporary name of
// this process in target's folder before it takes target's name, so that
// a kill at any write leaves no half copy under a name anyone would take.
bool Place(const std::string& source, const std::string& target, const CopyProgress& progress) {
    if (link(source.c_str(), target.c_str()) == 0)
        return true;
    if (errno != EXDEV && errno != EPERM && errno != EMLINK)
        return false;
    std::string temporary = Narrow(ProgramFileNames::OwnedTemporaryPattern(Wide(FolderOf(target))));
    const int out = mkostemp(&temporary[0], O_CLOEXEC);
    if (out < 0)
        return false;
    bool readError = false;
    const bool copied = CopyBytes(source, out, progress, readError);
    const int copyError = errno;
    if (close(out) != 0 || !copied || !RenameNoReplace(temporary, target)) {
        const int error = copied ? errno : copyError;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

// What a file was when looked at: a change by another program between two
// looks shows in one of these.
struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const Stamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
    bool operator!=(const Stamp& other) const { return !(*this == other); }
};

Stamp StampOf(const struct stat& st) {
    Stamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

Stamp StampOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? StampOf(st) : Stamp();
}

// The lock bytes every SQLite program uses on Unix: a reader holds all of
// the shared range, a writer takes the reserved byte, and the pending byte
// and the whole range before it writes the file or rolls a journal back.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

bool SetLock(int fd, short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return fcntl(fd, F_SETLK, &lock) == 0;
}

// Takes a reader's lock on fd as SQLite takes it, waiting as long as SQLite
// would, with progress told; false when a writer still holds the file. A
// file system without locks has only the stamps to tell a change.
bool TakeReadersLock(int fd, const CopyProgress& progress) {
    for (int waited = 0;; waited += kBusyStepMilliseconds) {
        if (SetLock(fd, F_RDLCK, kPendingByte, 1)) {
            const bool shared = SetLock(fd, F_RDLCK, kSharedFirst, kSharedSize);
            const int error = errno;
            SetLock(fd, F_UNLCK, kPendingByte, 1);
            if (shared)
                return true;
            errno = error;
        }
        if (errno != EAGAIN && errno != EACCES)
            return true;
        if (waited >= kBusyMilliseconds)
            return false;
        sqlite3_sleep(kBusyStepMilliseconds);
        if (progress)
            progress(0, kWaitingForOtherProgram);
    }
}

bool OtherHoldsReserved(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kReservedByte;
    lock.l_len = 1;
    return fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

enum class Copied : int { Done, Changed, Failed };

bool StartOver(int out) {
    return ftruncate(out, 0) == 0 && lseek(out, 0, SEEK_SET) == 0;
}

// Copies the file and what SQLite would read beside it, for SQLite to
// recover the copy. A reader's lock keeps every SQLite program from rolling
// the journal back or writing meanwhile; the stamps before and after catch
// any other change, which the caller copies anew. played names the first
// side file copied.
Copied CopyUnderReadersLock(const std::string& file, uint32_t pageSize, const wxString& target, int out,
                            const CopyProgress& progress, wxString& played, FileSetError& error) {
    played.clear();
    // A close of any other handle of this process on the file would let
    // go of the lock: the file is read through this one only.
    struct stat opened {};
    bool notAFile = false;
    const int in = OpenRegular(file, false, opened, notAFile);
    if (in < 0) {
        error = Failure(FileSetFailure::ReadFile, Wide(file), errno);
        return Copied::Failed;
    }
    const auto fail = [in](FileSetError& why, const FileSetError& what) {
        why = what;
        close(in);
        return Copied::Failed;
    };
    if (!TakeReadersLock(in, progress))
        return fail(error, Failure(FileSetFailure::Busy, Wide(file), 0));
    // A writer took the file between SQLite's look and this lock: what lies
    // beside it is its journal, not a hot one.
    if (OtherHoldsReserved(in)) {
        close(in);
        return Copied::Changed;
    }
    std::vector<std::string> sides;
    for (const DatabaseSideFile side : kWrittenSides)
        sides.push_back(file + Narrow(kSideSuffixes[static_cast<int>(side)]));
    struct stat st {};
    if (fstat(in, &st) != 0)
        return fail(error, Failure(FileSetFailure::ReadFile, Wide(file), errno));
    std::vector<Stamp> before{StampOf(st)};
    for (const std::string& side : sides)
        before.push_back(StampOf(side));

    bool readError = false;
    if (!CopyOpenFile(in, out, progress, readError))
        return fail(error, Failure(readError ? FileSetFailure::ReadFile : FileSetFailure::WriteCopy,
                                   readError ? Wide(file) : target, errno));
    for (size_t i = 0; i < sides.size(); ++i) {
        if (!SideExists(sides[i]))
            continue;
        const wxString to = target + kSideSuffixes[static_cast<int>(kWrittenSides[i])];
        const int fd = PrivateFolder::CreateFile(to);
        if (fd < 0)
            return fail(error, Failure(FileSetFailure::WriteCopy, to, errno));
        const bool copied = CopySideAsRead(sides[i], kWrittenSides[i], pageSize, fd, progress, readError, notAFile);
        const int copyError = errno;
        close(fd);
        if (!copied)
            return fail(error, Failure(notAFile    ? FileSetFailure::SideFileInWay
                                       : readError ? FileSetFailure::ReadSideFile
                                                   : FileSetFailure::WriteCopy,
                                       readError ? Wide(sides[i]) : to, copyError));
        if (played.empty())
            played = Wide(sides[i]);
    }
    std::vector<Stamp> after{fstat(in, &st) == 0 ? StampOf(st) : Stamp()};
    for (const std::string& side : sides)
        after.push_back(StampOf(side));
    close(in);
    return before == after ? Copied::Done : Copied::Changed;
}

// A journal or a log that is no regular file (a FIFO, a device, a folder,
// or a link to one) is none that SQLite could play in, and opening it
// could block: it is named before anything opens it. A dangling link is no
// side file at all, for SQLite as here.
bool WrittenSidesAreFiles(const wxString& real, FileSetError& error) {
    for (const DatabaseSideFile side : kWrittenSides) {
        const std::string path = Narrow(real + kSideSuffixes[static_cast<int>(side)]);
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
            continue;
        error = Failure(FileSetFailure::SideFileInWay, Wide(path), S_ISDIR(st.st_mode) ? EISDIR : 0);
        return false;
    }
    return true;
}

wxString UriEncoded(const std::string& bytes, bool slashes) {
    wxString text;
    for (const char byte : bytes) {
        const unsigned char c = static_cast<unsigned char>(byte);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           (c == '/' && slashes) || c == '.' || c == '-' || c == '_' || c == '~';
        if (plain)
            text += wxUniChar(c);
        else
            text += wxString::Format(wxS("%%%02X"), c);
    }
    return text;
}

} // namespace

bool BackupInto(sqlite3* source, const wxString& target, FileSetError& error) {
    wxCHECK_MSG(source, false, wxS("a backup needs an open database"));
    return Backup(source, target, 0, CopyProgress(), error);
}

wxString SQLiteFileUri(const wxString& path) {
    // Made absolute as the kernel would read it: dropping a ".." as text
    // would name another file when a link comes before it.
    return wxS("file://") + UriEncoded(Absolute(Narrow(path)), true);
}

wxString SQLiteUriQueryValue(const char* text) {
    return UriEncoded(text ? std::string(text) : std::string(), false);
}

DatabaseFileSet::DatabaseFileSet(const wxString& path) : path_(path) {
    real_ = Wide(Resolve(Narrow(path)));
}

wxString DatabaseFileSet::GetSidePath(DatabaseSideFile side) const {
    return real_.empty() ? wxString() : real_ + kSideSuffixes[static_cast<int>(side)];
}

bool FileSetStamp::File::operator==(const File& other) const {
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds &&
           changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds;
}

bool FileSetStamp::operator==(const FileSetStamp& other) const {
    return taken == other.taken && files[0] == other.files[0] && files[1] == other.files[1] &&
           files[2] == other.files[2];
}

FileSetStamp DatabaseFileSet::GetStamp() const {
    FileSetStamp stamp;
    if (real_.empty())
        return stamp;
    stamp.taken = true;
    const wxString paths[3] = {real_, GetSidePath(DatabaseSideFile::Journal), GetSidePath(DatabaseSideFile::Log)};
    for (int i = 0; i < 3; ++i) {
        // As SQLite sees a side file: through a link.
        struct stat st {};
        if (stat(Narrow(paths[i]).c_str(), &st) != 0)
            continue;
        FileSetStamp::File& file = stamp.files[i];
        file.exists = true;
        file.device = st.st_dev;
        file.inode = st.st_ino;
        file.size = st.st_size;
        file.modifiedSeconds = st.st_mtim.tv_sec;
        file.modifiedNanoseconds = st.st_mtim.tv_nsec;
        file.changedSeconds = st.st_ctim.tv_sec;
        file.changedNanoseconds = st.st_ctim.tv_nsec;
    }
    return stamp;
}

bool DatabaseFileSet::HasSideContent() const {
    for (const DatabaseSideFile side : kWrittenSides)
        if (!real_.empty() && SideHasContent(Narrow(GetSidePath(side))))
            return true;
    return false;
}

bool DatabaseFileSet::NeedsRecovery() const {
    if (real_.empty())
        return false;
    const Header header = ReadHeader(Narrow(real_));
    if (!header.database || header.size == 0)
        return false;
    // Whatever is in the way is named by the check and the copy, which
    // open nothing that could block.
    FileSetError inTheWay;
    if (!WrittenSidesAreFiles(real_, inTheWay))
        return true;
    // A log may hold commits the file does not; a read-only connection
    // would have to make the log's index beside the user's file to say.
    if (header.logMode)
        return SideHasContent(Narrow(GetSidePath(DatabaseSideFile::Log)));
    // Without a journal there is nothing to roll back: a file SQLite cannot
    // read is damaged, which the file's own check says.
    if (!SideExists(Narrow(GetSidePath(DatabaseSideFile::Journal))))
        return false;
    // A hot journal cannot be rolled back read-only: SQLite refuses the read.
    // So is a file that a writer holds, which the copy waits for under its
    // progress: no wait here, where nothing is shown.
    Connection connection(SQLiteFileUri(real_) + wxS("?mode=ro"), SQLITE_OPEN_READONLY);
    connection.NoWaiting();
    const bool readable = connection.BeginRead();
    connection.EndRead();
    return !readable;
}

bool DatabaseFileSet::CheckSideFilesReadable(FileSetError& error) const {
    if (!real_.empty() && !WrittenSidesAreFiles(real_, error))
        return false;
    for (const DatabaseSideFile side : kWrittenSides) {
        const std::string path = Narrow(GetSidePath(side));
        if (path.empty() || !SideExists(path))
            continue;
        struct stat st {};
        bool notAFile = false;
        const int fd = OpenRegular(path, true, st, notAFile);
        char byte = 0;
        if (fd < 0 || pread(fd, &byte, 1, 0) < 0) {
            error = Failure(notAFile ? FileSetFailure::SideFileInWay : FileSetFailure::ReadSideFile, Wide(path), errno);
            if (fd >= 0)
                close(fd);
            return false;
        }
        close(fd);
    }
    return true;
}

bool DatabaseFileSet::CopyCommittedTo(const wxString& target, const CopyProgress& progress, bool& recovered,
                                      FileSetError& error) const {
    recovered = false;
    if (real_.empty()) {
        error = Failure(FileSetFailure::ReadFile, path_, ELOOP);
        return false;
    }
    const std::string file = Narrow(real_);
    const std::string log = Narrow(GetSidePath(DatabaseSideFile::Log));
    if (!WrittenSidesAreFiles(real_, error))
        return false;
    {
        const Header header = ReadHeader(file);
        if (!header.opened) {
            error = Failure(FileSetFailure::ReadFile, real_, header.systemError);
            return false;
        }
    }
    wxFile out;
    {
        const int fd = open(Narrow(target).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = Failure(FileSetFailure::WriteCopy, target, errno);
            return false;
        }
        out.Attach(fd);
    }
    const auto failWrite = [&error, &target](int systemError) {
        error = Failure(FileSetFailure::WriteCopy, target, systemError);
        return false;
    };

    // Another program that changes the file while it is copied without
    // SQLite's lock makes the copy start over; one that goes on changing
    // it is busy with it.
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            DatabaseFileSet(target).RemoveSideFiles();
            sqlite3_sleep(kBusyStepMilliseconds);
        }
        if (!out.IsOpened()) {
            const int fd = open(Narrow(target).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return failWrite(errno);
            out.Attach(fd);
        }
        if (!StartOver(out.fd()))
            return failWrite(errno);
        const Header header = ReadHeader(file);
        if (!header.opened) {
            error = Failure(FileSetFailure::ReadFile, real_, header.systemError);
            return false;
        }
        // An empty file is a new model, and a file that is no database is
        // left for the check to refuse: neither has a committed state to
        // read.
        if (header.size == 0 || !header.database) {
            bool readError = false;
            if (!CopyBytes(file, out.fd(), progress, readError)) {
                error = Failure(readError ? FileSetFailure::ReadFile : FileSetFailure::WriteCopy,
                                readError ? real_ : target, errno);
                return false;
            }
            return out.Close();
        }

        const bool logExists = header.logMode && SideExists(log);
        const bool logged = logExists && SideHasContent(log);
        if (header.logMode && !logExists) {
            // No log: no program has the file open in log mode, and its bytes
            // are its committed state. Read immutable, so that nothing is made
            // beside the user's file; a program that opens it meanwhile makes
            // the log, which the stamps see.
            const Stamp fileBefore = StampOf(file);
            Connection source(SQLiteFileUri(real_) + wxS("?immutable=1"), SQLITE_OPEN_READONLY);
            if (source.BeginRead()) {
                int systemError = 0;
                int readCode = SQLITE_OK;
                bool logMode = false;
                const bool copied = CopyThroughHandle(source, out.fd(), progress, systemError, logMode, readCode);
                source.EndRead();
                if (!copied && systemError != 0)
                    return failWrite(systemError);
                if (copied && StampOf(file) == fileBefore && !SideExists(log)) {
                    if (!out.Close())
                        return failWrite(errno);
                    return Settle(target, error, &progress);
                }
                continue;
            }
        } else {
            // Under SQLite's own lock: a reader's lock in rollback-journal
            // mode, the log's snapshot in log mode. A writer holding the
            // file is waited for with the progress told.
            Connection source(SQLiteFileUri(real_) + wxS("?mode=ro"), SQLITE_OPEN_READONLY, &progress);
            if (source.BeginRead()) {
                bool copied = false;
                if (header.logMode) {
                    // The log's commits and the rest, as one snapshot.
                    out.Close();
                    copied = Backup(source.Handle(), target, header.pageSize, progress, error);
                    source.EndRead();
                    if (!copied)
                        return false;
                } else {
                    int systemError = 0;
                    int readCode = SQLITE_OK;
                    bool logMode = false;
                    copied = CopyThroughHandle(source, out.fd(), progress, systemError, logMode, readCode);
                    source.EndRead();
                    if (!copied && systemError != 0)
                        return failWrite(systemError);
                    if (!copied) {
                        error =
                            Failure(FileSetFailure::ReadFile, real_, 0, wxString::FromUTF8(sqlite3_errstr(readCode)));
                        return false;
                    }
                    // Another program turned the file to log mode since
                    // its header was read: its log is not in these bytes.
                    if (logMode)
                        continue;
                    if (!out.Close())
                        return failWrite(errno);
                }
                if (header.logMode && !Settle(target, error, &progress))
                    return false;
                if (logged) {
                    recovered = true;
                    wxString detail;
                    if (!FilePassesQuickCheck(target, progress, detail)) {
                        error = Failure(FileSetFailure::Damaged, GetSidePath(DatabaseSideFile::Log), 0, detail);
                        return false;
                    }
                }
                return true;
            }
            // A writer still holds the file after the wait: its bytes are
            // not a committed state, and nothing would say when they are.
            if (source.Busy()) {
                error = Failure(FileSetFailure::Busy, real_, 0, source.Error());
                return false;
            }
        }

        // SQLite cannot read the file as it lies without writing: a hot
        // journal, or a log it cannot read read-only. The file and what
        // SQLite would read beside it are copied under a reader's lock, and
        // SQLite recovers the copy.
        wxString played;
        const Copied copied = CopyUnderReadersLock(file, static_cast<uint32_t>(header.pageSize), target, out.fd(),
                                                   progress, played, error);
        if (copied == Copied::Changed)
            continue;
        if (copied == Copied::Failed) {
            DatabaseFileSet(target).RemoveSideFiles();
            return false;
        }
        if (!out.Close())
            return failWrite(errno);
        if (!Settle(target, error, &progress)) {
            DatabaseFileSet(target).RemoveSideFiles();
            // A full disk is the copy's; otherwise, without a side file it
            // is the file itself that SQLite cannot read.
            if (error.failure != FileSetFailure::WriteCopy) {
                error.failure = played.empty() ? FileSetFailure::ReadFile : FileSetFailure::Damaged;
                error.path = played.empty() ? real_ : played;
            }
            return false;
        }
        recovered = !played.empty();
        wxString detail;
        if (recovered && !FilePassesQuickCheck(target, progress, detail)) {
            error = Failure(FileSetFailure::Damaged, played, 0, detail);
            return false;
        }
        return true;
    }
    DatabaseFileSet(target).RemoveSideFiles();
    error = Failure(FileSetFailure::Busy, real_, 0);
    return false;
}

bool DatabaseFileSet::PassesQuickCheck(const CopyProgress& progress, wxString& found) const {
    return FilePassesQuickCheck(real_.empty() ? path_ : real_, progress, found);
}

bool DatabaseFileSet::WriteCommittedInto(wxFile& out, const CopyProgress& progress, FileSetError& error) const {
    const Header header = ReadHeader(Narrow(real_));
    if (!header.opened) {
        error = Failure(FileSetFailure::ReadFile, real_.empty() ? path_ : real_, header.systemError);
        return false;
    }
    // A new model's empty file, or no database at all: its bytes are all
    // there is.
    if (header.size == 0 || !header.database) {
        bool readError = false;
        if (!CopyBytes(Narrow(real_), out.fd(), progress, readError)) {
            error = Failure(readError ? FileSetFailure::ReadFile : FileSetFailure::WriteCopy,
                            readError ? real_ : wxString(), errno);
            return false;
        }
        return true;
    }
    Connection source(SQLiteFileUri(real_) + wxS("?mode=ro"), SQLITE_OPEN_READONLY, &progress);
    if (!source.BeginRead()) {
        error = Failure(source.Busy() ? FileSetFailure::Busy : FileSetFailure::Recover, real_, 0, source.Error());
        return false;
    }
    int systemError = 0;
    int readCode = SQLITE_OK;
    bool logMode = false;
    const bool copied = CopyThroughHandle(source, out.fd(), progress, systemError, logMode, readCode);
    source.EndRead();
    if (!copied) {
        error = Failure(FileSetFailure::WriteCopy, wxString(), systemError);
        return false;
    }
    // The log's commits are not in the bytes just copied.
    if (logMode) {
        error = Failure(FileSetFailure::Recover, real_, 0, wxS("The file is in write-ahead log mode."));
        return false;
    }
    return true;
}

bool DatabaseFileSet::WaitWhileWritten(const CopyProgress& progress, FileSetError& error) const {
    // Only a regular file: SQLite's open of anything else could block.
    struct stat st {};
    if (real_.empty() || stat(Narrow(real_).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    // SQLite's own look at the reserved lock, which every change holds from
    // its start to its end: it sees this process's connections too, and its
    // handle is closed without letting go of their locks. Nothing is read
    // under a lock, so nothing beside the file is played or made.
    Connection probe(SQLiteFileUri(real_) + wxS("?mode=ro"), SQLITE_OPEN_READONLY);
    sqlite3_file* file = nullptr;
    if (!probe.IsOpen() ||
        sqlite3_file_control(probe.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return true;
    // By the clock: on a loaded machine each short sleep runs long.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        int reserved = 0;
        if (file->pMethods->xCheckReservedLock(file, &reserved) != SQLITE_OK || !reserved)
            return true;
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kBusyMilliseconds)) {
            error = Failure(FileSetFailure::Writing, real_, 0);
            return false;
        }
        sqlite3_sleep(kBusyStepMilliseconds);
        if (progress)
            progress(0, kWaitingForOtherProgram);
    }
}

bool DatabaseFileSet::SettleInPlace(FileSetError& error, const CopyProgress& progress,
                                    const std::function<bool()>& whileHeld) const {
    if (real_.empty()) {
        error = Failure(FileSetFailure::ReadFile, path_, ELOOP);
        return false;
    }
    if (!CheckNothingInTheWay(error))
        return false;
    const auto removeThen = [this, &error, &whileHeld] {
        if (!RemoveSideFiles()) {
            error = Failure(FileSetFailure::Remove, real_, errno);
            return false;
        }
        return !whileHeld || whileHeld();
    };
    struct stat st {};
    // No file: a side file left beside a name is nobody's, and would be
    // played onto whatever comes to that name.
    if (stat(Narrow(real_).c_str(), &st) != 0)
        return removeThen();
    const Header header = ReadHeader(Narrow(real_));
    if (!header.database || header.size == 0)
        return removeThen();
    if (HasSideContent() && !MaterializeLinkedSides(error))
        return false;
    const std::function<bool()> nothingMore = [] {
        return true;
    };
    return Settle(real_, error, &progress, whileHeld ? whileHeld : nothingMore);
}

bool DatabaseFileSet::MaterializeLinkedSides(FileSetError& error) const {
    // SQLite opens no side file through a link, so it could not play one
    // into the file; a copy of what the link names takes the link's place,
    // in one rename, which leaves the pair as it was at every step.
    const uint32_t pageSize = static_cast<uint32_t>(ReadHeader(Narrow(real_)).pageSize);
    for (const DatabaseSideFile side : kWrittenSides) {
        const std::string path = Narrow(GetSidePath(side));
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            continue;
        // Named for this process, so that what a kill before the rename
        // leaves is removed at the next open or save of the model.
        std::string temporary = Narrow(ProgramFileNames::OwnedTemporaryPattern(Wide(FolderOf(path))));
        const int out = mkostemp(&temporary[0], O_CLOEXEC);
        if (out < 0) {
            error = Failure(FileSetFailure::Remove, Wide(path), errno);
            return false;
        }
        bool readError = false;
        bool notAFile = false;
        const bool copied = CopySideAsRead(path, side, pageSize, out, CopyProgress(), readError, notAFile);
        const int copyError = errno;
        close(out);
        if (!copied || rename(temporary.c_str(), path.c_str()) != 0) {
            const int renameError = copied ? errno : copyError;
            unlink(temporary.c_str());
            error = Failure(notAFile    ? FileSetFailure::SideFileInWay
                            : readError ? FileSetFailure::ReadSideFile
                                        : FileSetFailure::Remove,
                            Wide(path), renameError);
            return false;
        }
    }
    return true;
}

bool DatabaseFileSet::SettlingWrites() const {
    if (real_.empty())
        return false;
    const Header header = ReadHeader(Narrow(real_));
    return header.database && header.size > 0 && (header.logMode || NeedsRecovery());
}

bool DatabaseFileSet::RemoveSideFiles() const {
    bool removed = true;
    for (const wchar_t* suffix : kSideSuffixes) {
        const std::string side = Narrow(real_ + suffix);
        // A name too long for the folder is one SQLite could not have made.
        if (unlink(side.c_str()) != 0 && errno != ENOENT && errno != ENAMETOOLONG) {
            wxLogTrace(kSqlTraceMask, "%s not removed (errno %d)", side.c_str(), errno);
            removed = false;
        }
    }
    return removed;
}

bool DatabaseFileSet::MoveTo(const wxString& target, const CopyProgress& progress,
                             const std::function<void()>& whole) const {
    const std::string from = Narrow(real_);
    const std::string to = Narrow(target);
    std::vector<std::string> placed;
    const auto undo = [&placed] {
        for (const std::string& path : placed)
            unlink(path.c_str());
        return false;
    };
    // A side file alone at target is harmless: SQLite takes no journal
    // beside a file that is not there, and the sweep removes it.
    for (const DatabaseSideFile side : kWrittenSides) {
        const std::string source = from + Narrow(kSideSuffixes[static_cast<int>(side)]);
        struct stat st {};
        if (lstat(source.c_str(), &st) != 0)
            continue;
        const std::string destination = to + Narrow(kSideSuffixes[static_cast<int>(side)]);
        if (!Place(source, destination, CopyProgress()))
            return undo();
        placed.push_back(destination);
    }
    if (!Place(from, to, progress))
        return undo();
    if (whole)
        whole();
    // Whole at target now; the old names go file first, so that the set
    // left there is never a file without its journal.
    unlink(from.c_str());
    RemoveSideFiles();
    return true;
}

bool DatabaseFileSet::CheckNothingInTheWay(FileSetError& error) const {
    for (const wchar_t* suffix : kSideSuffixes) {
        const std::string side = Narrow(real_ + suffix);
        struct stat st {};
        if (lstat(side.c_str(), &st) != 0)
            continue;
        struct stat target {};
        const bool file =
            S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && stat(side.c_str(), &target) == 0 && S_ISREG(target.st_mode));
        if (!file) {
            error = Failure(FileSetFailure::SideFileInWay, Wide(side), S_ISDIR(st.st_mode) ? EISDIR : 0);
            return false;
        }
    }
    return true;
}
