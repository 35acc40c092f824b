/*
 * Builds and inspects SQLite hot journals whose trailing record names a super-journal.
 * KillCommitNaming has a child's cross-database commit killed and rewrites the model's journal to
 * name a chosen file. Arrange sets out that file, and RecoveredCopy lets SQLite recover a copy
 * that names the same kind of file. StateOf, Watch and Rows give tests what to compare. Naming and
 * NameIn write and read the record through the same checksum and byte order, so a name written
 * here reads back the way SQLite reads it.
 */
#include "SuperJournal.h"

#include "CrashVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace superjournal {

namespace {

// RecordLength sees a name record only when the journal ends in these eight bytes, and Naming
// appends them after every name it writes.
const char kMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};
// The longest name SQLite's unix layer reads back.
constexpr uint32_t kLongestName = 512;

// Reads four bytes as a big-endian number: bytes 00 00 10 00 give 4096.
uint32_t Get32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Appends value in the same big-endian order that Get32 reads, so 4096 adds 00 00 10 00.
void Put32(std::string& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xff);
}

// SQLite sums the name's bytes as its compiler's char: signed here.
uint32_t Checksum(const std::string& name) {
    uint32_t sum = 0;
    for (const char c : name)
        sum += static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(c)));
    return sum;
}

// The length of the record that ends the journal with a super-journal's
// name, its page number included; 0 when there is none.
size_t RecordLength(const std::string& journal) {
    const size_t size = journal.size();
    if (size < 16 || std::memcmp(journal.data() + size - 8, kMagic, 8) != 0)
        return 0;
    const uint32_t length = Get32(journal, size - 16);
    // The record is 4 bytes of page number, the name, a 4-byte length, a 4-byte checksum and the 8
    // closing bytes. A length of 0, one over 512, or one longer than the journal means there is no
    // record.
    if (length == 0 || length > kLongestName || length + 20 > size)
        return 0;
    // A 10-byte name gives a 30-byte record, with its length read at size-16 and its checksum at
    // size-12.
    return length + 20;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates whatever was at path, and answers false when the bytes could not be flushed.
bool WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string StateOfOne(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return "nothing";
    std::ostringstream state;
    state << "mode " << std::oct << st.st_mode << std::dec << ", inode " << st.st_ino << ", size " << st.st_size
          << ", modified " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode)) {
        // The non-blocking, no-follow open only tests whether the file may be read before ReadAll
        // reads it. A mode-000 file therefore shows as "unreadable" once root is bound to
        // permissions.
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            state << ", unreadable";
        } else {
            close(fd);
            state << ", bytes [" << ReadAll(path) << "]";
        }
    } else if (S_ISLNK(st.st_mode)) {
        std::string target(4096, '\0');
        const ssize_t length = readlink(path.c_str(), &target[0], target.size());
        // readlink does not end the text with a NUL, so the string is cut to the length it
        // answers, or emptied on failure.
        target.resize(length > 0 ? static_cast<size_t>(length) : 0);
        state << ", a link to " << target;
    } else if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        if (DIR* dir = opendir(path.c_str())) {
            while (const dirent* entry = readdir(dir))
                names.push_back(entry->d_name);
            closedir(dir);
        }
        // Sorting makes the same folder give the same text whatever order readdir answers in. "."
        // and ".." are listed too.
        std::sort(names.begin(), names.end());
        state << ", a folder of";
        for (const std::string& name : names)
            state << " " << name;
    }
    return state.str();
}

std::string LinkTarget(const std::string& path) {
    // Arrange, StateOf and Watch all derive a link's target through this one function, so they
    // agree on where it lies.
    return path + "-target";
}

// The super-journal's name at the journal's end, as SQLite reads it
// (checksum included); empty when it names none.
std::string NameIn(const std::string& journal) {
    const size_t record = RecordLength(journal);
    if (record == 0)
        return std::string();
    const size_t size = journal.size();
    // The name starts 4 bytes into the record, after the page number, and runs record-20 bytes. If
    // the checksum does not match, the record counts as naming nothing.
    const std::string name = journal.substr(size - record + 4, record - 20);
    if (Checksum(name) != Get32(journal, size - 12))
        return std::string();
    return name.substr(0, name.find('\0'));
}

// The journal with its super-journal's name replaced by name, or given one
// where it had none, written as SQLite writes it.
std::string Naming(const std::string& journal, const std::string& name) {
    // Any record already there is cut off first, so renaming a journal replaces its name instead
    // of stacking a second record; a journal with no record keeps all its bytes.
    std::string named = journal.substr(0, journal.size() - RecordLength(journal));
    // The page number SQLite writes first, that of the page holding the
    // lock bytes: no record of a page has it, so playback stops there.
    uint32_t page = journal.size() >= 28 ? Get32(journal, 24) : 0;
    if (page < 512 || page > 65536)
        page = 4096;
    // With 4096-byte pages: 0x40000000 / 4096 + 1 = 262145.
    Put32(named, 0x40000000u / page + 1);
    named += name;
    Put32(named, static_cast<uint32_t>(name.size()));
    Put32(named, Checksum(name));
    named.append(kMagic, sizeof(kMagic));
    return named;
}

// A commit across databases, run with main as the main database, killed
// just before it deletes its super-journal; answers that one's path.
std::string KillCommitAcrossDatabases(const std::string& main, const std::string& sql) {
    // SQLite names a super-journal after the main database, "-mj" and a
    // random number.
    if (!crashvfs::KillChildDeleting(main, sql, "-mj"))
        return std::string();
    // The killed commit leaves the main database's journal naming the super-journal. An empty
    // answer also covers a super-journal already gone.
    const std::string super = NameIn(ReadAll(main + "-journal"));
    return !super.empty() && Exists(super) ? super : std::string();
}

} // namespace

const std::vector<NamedCase>& NamedCases() {
    // Each entry pairs a label for the test's output with the case to arrange and whether recovery
    // is expected to play the journal.
    static const std::vector<NamedCase> cases = {
        {"a user's file", Named::UsersFile, true},
        // SQLite counts an empty file as none, and takes the commit as done.
        {"an empty file of the user's", Named::EmptyUsersFile, false},
        {"nothing", Named::Missing, false},
        {"a FIFO", Named::Fifo, true},
        {"a folder", Named::Folder, true},
        {"a link to a user's file", Named::Link, true},
        // Whether the name leads to a file is asked through the link.
        {"a link that leads nowhere", Named::DanglingLink, false},
        {"a file nobody may read", Named::Unreadable, true},
        {"a real super-journal", Named::RealSuperJournal, true},
    };
    return cases;
}

bool Arrange(Named named, const std::string& path, const std::string& superJournalBytes) {
    const std::string usersText = "Chapter one, as its author left it.\n";
    switch (named) {
        case Named::UsersFile:
            return WriteAll(path, usersText);
        case Named::EmptyUsersFile:
            return WriteAll(path, std::string());
        case Named::Missing:
            // Nothing is made here: the case holds only if no file is already at path.
            return !Exists(path);
        case Named::Fifo:
            return mkfifo(path.c_str(), 0600) == 0;
        case Named::Folder:
            // The folder is given a file so that removing or emptying it would show in StateOf.
            return mkdir(path.c_str(), 0700) == 0 && WriteAll(path + "/notes.txt", usersText);
        case Named::Link:
            return WriteAll(LinkTarget(path), usersText) && symlink(LinkTarget(path).c_str(), path.c_str()) == 0;
        case Named::DanglingLink:
            return !Exists(LinkTarget(path)) && symlink(LinkTarget(path).c_str(), path.c_str()) == 0;
        case Named::Unreadable:
            // The text is written before the mode drops to 000, because the file could not be
            // written afterwards.
            return WriteAll(path, usersText) && chmod(path.c_str(), 0) == 0;
        case Named::RealSuperJournal:
            // The bytes are used only in this case, and an empty string makes the case fail.
            return !superJournalBytes.empty() && WriteAll(path, superJournalBytes);
    }
    return false;
}

Staged KillCommitNaming(Named named, const std::string& model, const std::string& change) {
    Staged staged;
    // The folder is everything before the last '/', so model must be a path holding one.
    const std::string folder = model.substr(0, model.rfind('/'));
    const std::string other = folder + "/other.db";
    sqlite3* db = nullptr;
    // other.db is opened with create, and its table o is created here; the staging fails if either
    // step fails.
    const bool made =
        sqlite3_open_v2(other.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "CREATE TABLE o(v TEXT)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!made)
        return staged;
    // other.db is the main database, so the super-journal is named after it. The model is attached
    // as m, so both databases hold changes when the commit is killed.
    const std::string super = KillCommitAcrossDatabases(other, "ATTACH '" + model + "' AS m; BEGIN; " + change +
                                                                   "; INSERT INTO main.o VALUES ('changed'); COMMIT;");
    if (super.empty())
        return staged;
    staged.named = super;
    // A real super-journal case leaves the journal naming the one the commit made. Every other
    // case rewrites the model's journal to name folder/named and arranges the case's file there.
    if (named != Named::RealSuperJournal) {
        staged.named = folder + "/named";
        const std::string journal = model + "-journal";
        if (!WriteAll(journal, Naming(ReadAll(journal), staged.named)) || !Arrange(named, staged.named))
            return staged;
    }
    // superJournal is set only here, so an empty one tells the caller that staging failed at some
    // step, even when named is already filled.
    staged.superJournal = super;
    return staged;
}

std::string StateOf(const std::string& path) {
    std::string state = StateOfOne(path);
    struct stat st {};
    // For a link, the state of its target is appended, so a change behind the link also changes
    // the text.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        state += "; leading to " + StateOfOne(LinkTarget(path));
    return state;
}

bool RecoverAsSQLite(const std::string& path) {
    const pid_t child = fork();
    // The child opens the database and runs a statement; SQLite plays any hot journal on that
    // first read.
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            _exit(2);
        // A failure after the journal was played (the named file could not
        // be read as a list) leaves the played file, which reads next time.
        for (int attempt = 0; attempt < 2; ++attempt)
            if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
                break;
        sqlite3_close(db);
        _exit(0);
    }
    if (child < 0)
        return false;
    // The parent polls every 2 ms for up to a minute. It answers true once the child has exited or
    // the journal is gone, and false if the fork failed or the journal is still there at the
    // deadline.
    const std::string journal = path + "-journal";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child)
            return true;
        // The file is synced before the journal goes: what SQLite does
        // after that cannot change it.
        const bool played = !Exists(journal);
        if (played || std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return played;
        }
        usleep(2000);
    }
}

std::string RecoveredCopy(const std::string& model, Named named, const std::string& realSuperJournal,
                          const std::string& folder) {
    // mkdir fails on an existing folder, so each call needs a folder that does not exist yet.
    if (mkdir(folder.c_str(), 0700) != 0)
        return std::string();
    const std::string copy = folder + "/copy.db";
    const std::string name = folder + "/named";
    // The model's bytes are copied, and the copy's journal is renamed to name folder/named, which
    // is then arranged as the case asks.
    if (!WriteAll(copy, ReadAll(model)) || !WriteAll(copy + "-journal", Naming(ReadAll(model + "-journal"), name)) ||
        !Arrange(named, name, named == Named::RealSuperJournal ? ReadAll(realSuperJournal) : std::string()))
        return std::string();
    return RecoverAsSQLite(copy) ? copy : std::string();
}

std::string Rows(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string rows;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    // The loop runs only while open and prepare succeeded. Each row joins its columns with '|' and
    // shows SQL NULL as "NULL".
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW)
            break;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const unsigned char* text = sqlite3_column_text(statement, column);
            rows += (column > 0 ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows += "\n";
    }
    sqlite3_finalize(statement);
    // Any end other than SQLITE_DONE replaces all rows gathered so far with SQLite's error
    // message.
    if (rc != SQLITE_DONE)
        rows = std::string("refused: ") + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return rows;
}

Watch::Watch(const std::string& path) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return;
    // These events on the file itself are what Seen turns into words.
    const uint32_t touched =
        IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_OPEN | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
    // The name, and what a link there leads to, beside it.
    for (const std::string& file : {path, LinkTarget(path)}) {
        // The bare file names are kept so that folder events can be matched to them.
        names_.push_back(file.substr(file.rfind('/') + 1));
        if (Exists(file))
            watches_.push_back(inotify_add_watch(fd_, file.c_str(), touched | IN_DONT_FOLLOW));
    }
    // Made, removed or renamed, a name shows in its folder.
    folderWatch_ = inotify_add_watch(fd_, path.substr(0, path.rfind('/')).c_str(),
                                     IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
    watches_.push_back(folderWatch_);
    // If any watch could not be added, the list is emptied, so Watching answers false instead of
    // watching only in part.
    if (std::find(watches_.begin(), watches_.end(), -1) != watches_.end())
        watches_.clear();
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
        return;
    fifo_ = path;
    // Only a FIFO starts this thread. Every 2 ms it opens the FIFO to write, which succeeds only
    // while a reader is blocked opening it, and so releases that reader and counts it.
    guard_ = std::thread([this] {
        while (!stop_) {
            // A writer's open succeeds only while someone has the FIFO open
            // to read, whose open it then lets finish.
            const int fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++fifoReaders_;
                close(fd);
            }
            usleep(2000);
        }
    });
}

Watch::~Watch() {
    // The thread is stopped and joined before the inotify descriptor closes.
    stop_ = true;
    if (guard_.joinable())
        guard_.join();
    if (fd_ >= 0)
        close(fd_);
}

std::string Watch::Seen() {
    static const std::pair<uint32_t, const char*> kWords[] = {
        {IN_ACCESS, "read"},        {IN_MODIFY, "written"},     {IN_ATTRIB, "changed"},        {IN_OPEN, "opened"},
        {IN_CLOSE_WRITE, "closed"}, {IN_MOVE_SELF, "moved"},    {IN_DELETE_SELF, "removed"},   {IN_CREATE, "made"},
        {IN_DELETE, "removed"},     {IN_MOVED_FROM, "renamed"}, {IN_MOVED_TO, "put in place"},
    };
    alignas(inotify_event) char buffer[4096];
    // The non-blocking descriptor is drained until read answers nothing. Words gather in seen_, so
    // each call answers everything seen since the Watch was made.
    for (ssize_t got; fd_ >= 0 && (got = read(fd_, buffer, sizeof(buffer))) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Each record is a fixed header followed by len bytes of name.
            at += sizeof(inotify_event) + event->len;
            // In the folder only the name itself counts.
            if (event->wd == folderWatch_ &&
                (event->len == 0 || std::find(names_.begin(), names_.end(), event->name) == names_.end()))
                continue;
            for (const auto& word : kWords)
                if (event->mask & word.first)
                    seen_ += std::string(seen_.empty() ? "" : " ") + word.second;
        }
    }
    // An open of the FIFO to read, which waited until it was let through.
    if (fifoReaders_ > 0 && seen_.find("waited on") == std::string::npos)
        seen_ += std::string(seen_.empty() ? "" : " ") + "waited on";
    return seen_;
}

PermissionsBindRoot::PermissionsBindRoot() {
    // The current capabilities are saved first, so the destructor can restore exactly them.
    if (syscall(SYS_capget, &header_, saved_) != 0)
        return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    // Only the effective set of the first word is lowered, which drops the two checks root skips
    // for reading and searching.
    lowered[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
}

PermissionsBindRoot::~PermissionsBindRoot() {
    if (lowered_)
        syscall(SYS_capset, &header_, saved_);
}

bool PermissionsBindRoot::Bound() const {
    // A process that is not root is already bound to file permissions, so only root needs the
    // lowering to have succeeded.
    return lowered_ || geteuid() != 0;
}

std::unique_ptr<PermissionsBindRoot> BindRootFor(Named named) {
    // Every case other than Unreadable gets a null pointer.
    return named == Named::Unreadable ? std::make_unique<PermissionsBindRoot>() : nullptr;
}

} // namespace superjournal
