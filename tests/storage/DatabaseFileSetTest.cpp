// A database file with what a killed writer left beside it: the copy the
// program recovers holds what SQLite itself recovers from the same files,
// and a file the program may only read is never taken as held.
#include "storage/DatabaseFileSet.h"

#include "HeldWriter.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/filename.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/capability.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kPageSize = 1024;
constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kRows = 24;
constexpr uint32_t kSeed = 0x5eed1234;

// Every row rewritten in place with text of the same length: each page of
// either state is whole, so any mix of them that a journal played in part
// leaves is a database SQLite reads.
struct TwoStates {
    std::string committed;
    std::string unsaved;
};

const TwoStates& States() {
    static const TwoStates states = [] {
        const wxString path = testfiles::NewPath(wxS("states.db"));
        testfiles::Sql(path, {"PRAGMA page_size=1024", "PRAGMA journal_mode=DELETE",
                              "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)",
                              "INSERT INTO t(v) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                              "i < 24) SELECT 'committed ' || printf('%03d', i) || printf('%300s', '') FROM n"});
        TwoStates built;
        built.committed = testfiles::ReadBytes(path);
        testfiles::Sql(path, {"UPDATE t SET v = replace(v, 'committed', 'scribbled')"});
        built.unsaved = testfiles::ReadBytes(path);
        return built;
    }();
    return states;
}

uint32_t CommittedPages() {
    return static_cast<uint32_t>(States().committed.size() / kPageSize);
}

std::string CommittedPage(uint32_t number) {
    return States().committed.substr(static_cast<size_t>(number - 1) * kPageSize, kPageSize);
}

void Put32(std::string& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xff);
}

// A rollback journal written as SQLite writes one, with faults put in on
// purpose.
class Journal {
public:
    static constexpr uint32_t kToTheEnd = 0xffffffffu;

    /// A header on the next sector boundary; sizes 0 leave them out.
    Journal& Header(uint32_t count, uint32_t pagesBefore, uint32_t sector = kSectorSize, uint32_t page = kPageSize) {
        bytes_.resize((bytes_.size() + kSectorSize - 1) / kSectorSize * kSectorSize, '\0');
        const size_t at = bytes_.size();
        bytes_ += std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
        Put32(bytes_, count);
        Put32(bytes_, kSeed);
        Put32(bytes_, pagesBefore);
        Put32(bytes_, sector);
        Put32(bytes_, page);
        bytes_.resize(at + kSectorSize, '\0');
        return *this;
    }
    /// The committed page under its own number.
    Journal& Page(uint32_t number) { return Record(number, CommittedPage(number), true); }
    Journal& Pages(uint32_t first, uint32_t last) {
        for (uint32_t number = first; number <= last; ++number)
            Page(number);
        return *this;
    }
    Journal& Record(uint32_t number, const std::string& page, bool soundChecksum) {
        Put32(bytes_, number);
        bytes_ += page;
        uint32_t sum = kSeed;
        for (int i = static_cast<int>(kPageSize) - 200; i > 0; i -= 200)
            sum += static_cast<unsigned char>(page[static_cast<size_t>(i)]);
        Put32(bytes_, soundChecksum ? sum : sum + 1);
        return *this;
    }
    /// A record the file's end cuts off after that many bytes.
    Journal& CutRecord(uint32_t number, const std::string& page, size_t kept) {
        Journal whole;
        whole.Record(number, page, true);
        bytes_ += whole.bytes_.substr(0, kept);
        return *this;
    }
    /// Where the next header goes.
    size_t NextHeaderAt() const { return (bytes_.size() + kSectorSize - 1) / kSectorSize * kSectorSize; }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Which rows read as committed, or SQLite's refusal.
std::string Content(const wxString& path) {
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT group_concat(substr(v, 1, 13), ',') FROM t", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            answer = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(statement);
    }
    if (answer.empty())
        answer = std::string("refused: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return answer;
}

std::string AllCommitted() {
    std::string all;
    for (uint32_t i = 1; i <= kRows; ++i)
        all += (i > 1 ? "," : "") + wxString::Format("committed %03u", i).ToStdString();
    return all;
}

wxString NewFolder(const wxString& name) {
    const wxString folder = testenv::TempDir() + wxS("/") + name;
    EXPECT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    return folder;
}

enum class Played { All, Part };

struct JournalCase {
    const char* name;
    std::string journal;
    Played played;
};

// The program's recovered copy and SQLite's own recovery of a plain copy of
// the same two files are the same file, page for page.
TEST(DatabaseFileSetJournal, TheRecoveredCopyIsWhatSQLiteRecoversFromTheSameFiles) {
    const uint32_t pages = CommittedPages();
    ASSERT_GT(pages, 6u);
    ASSERT_EQ(States().committed.size(), States().unsaved.size());
    const uint32_t lockBytePage = 0x40000000u / kPageSize + 1;
    const std::string scribble(kPageSize, 'x');
    const std::vector<JournalCase> cases = {
        {"sound records", Journal().Header(pages, pages).Pages(1, pages).Bytes(), Played::All},
        // SQLite passes over a page the file did not have without reading
        // its checksum, and plays the records after it.
        {"a page past the file's size with a wrong checksum",
         Journal().Header(pages + 1, pages).Page(1).Record(pages + 3, scribble, false).Pages(2, pages).Bytes(),
         Played::All},
        {"a page past the file's size whose checksum the file's end cuts off",
         Journal().Header(pages + 1, pages).Pages(1, pages).CutRecord(pages + 2, scribble, 4 + kPageSize).Bytes(),
         Played::All},
        {"a wrong checksum",
         Journal().Header(pages, pages).Pages(1, 2).Record(3, CommittedPage(3), false).Pages(4, pages).Bytes(),
         Played::Part},
        {"a page numbered 0", Journal().Header(pages, pages).Page(1).Record(0, scribble, true).Pages(2, pages).Bytes(),
         Played::Part},
        {"the lock-byte page",
         Journal().Header(pages, pages).Page(1).Record(lockBytePage, scribble, true).Pages(2, pages).Bytes(),
         Played::Part},
        {"a record the file's end cuts short",
         Journal().Header(pages, pages).Pages(1, 3).CutRecord(4, CommittedPage(4), 100).Bytes(), Played::Part},
        // Only the first header's sizes count.
        {"several headers",
         Journal()
             .Header(3, pages)
             .Pages(1, 3)
             .Header(0, 1, 0, 0)
             .Header(pages - 2, 1, 7, 3)
             .Record(pages + 1, scribble, false)
             .Pages(4, pages)
             .Bytes(),
         Played::All},
        {"a header with no magic after the first",
         [&] {
             Journal journal;
             journal.Header(3, pages).Pages(1, 3);
             const size_t second = journal.NextHeaderAt();
             std::string bytes = journal.Header(pages - 3, pages).Pages(4, pages).Bytes();
             bytes[second] = 0;
             return bytes;
         }(),
         Played::Part},
        {"an unknown count", Journal().Header(Journal::kToTheEnd, pages).Pages(1, pages).Bytes(), Played::All},
        {"an unknown count, a page past the file's size with a wrong checksum",
         Journal().Header(Journal::kToTheEnd, pages).Record(pages + 7, scribble, false).Pages(1, pages).Bytes(),
         Played::All},
        {"an unknown count in a later header",
         Journal().Header(2, pages).Pages(1, 2).Header(Journal::kToTheEnd, pages).Pages(3, pages).Bytes(), Played::All},
        // A journal of an old SQLite: the file's own page size.
        {"no page size in the header", Journal().Header(pages, pages, kSectorSize, 0).Pages(1, pages).Bytes(),
         Played::All},
    };
    int index = 0;
    for (const JournalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString folder = NewFolder(wxString::Format(wxS("journal%d"), ++index));
        const wxString user = folder + wxS("/user.db");
        const wxString plain = folder + wxS("/plain.db");
        for (const wxString& path : {user, plain}) {
            testfiles::WriteBytes(path, States().unsaved);
            testfiles::WriteBytes(path + wxS("-journal"), c.journal);
        }
        const wxString copy = folder + wxS("/copy.db");
        testfiles::WriteBytes(copy, std::string());

        bool recovered = false;
        FileSetError error;
        ASSERT_TRUE(DatabaseFileSet(user).CopyCommittedTo(copy, CopyProgress(), recovered, error))
            << static_cast<int>(error.failure) << " " << error.path << " " << error.detail;
        const std::string expected = Content(plain);
        EXPECT_EQ(expected, Content(copy));
        EXPECT_TRUE(testfiles::ReadBytes(plain) == testfiles::ReadBytes(copy));
        // The case is what it claims: SQLite played it all, or stopped.
        EXPECT_EQ(c.played == Played::All, expected == AllCommitted()) << expected;
        EXPECT_TRUE(States().unsaved == testfiles::ReadBytes(user));
        EXPECT_TRUE(c.journal == testfiles::ReadBytes(user + wxS("-journal")));
    }
}

// SQLite rolls a hot journal back inside the request for a lock, where no
// statement runs: the progress is told from inside that work, record by
// record, on the save's settling of the user's file and on the open's
// recovery of its copy alike, and the file comes out as SQLite plays it.
TEST(DatabaseFileSetJournal, PlayingAHotJournalTellsTheProgressAsItGoes) {
    const uint32_t pages = CommittedPages();
    const std::string journal = Journal().Header(pages, pages).Pages(1, pages).Bytes();
    const char* const steps[] = {"the save's settling", "the open's copy"};
    int index = 0;
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        const bool saving = index == 0;
        const wxString folder = NewFolder(wxString::Format(wxS("ticks%d"), ++index));
        const wxString user = folder + wxS("/user.db");
        const wxString copy = folder + wxS("/copy.db");
        testfiles::WriteBytes(user, States().unsaved);
        testfiles::WriteBytes(user + wxS("-journal"), journal);
        testfiles::WriteBytes(copy, std::string());
        // Where SQLite plays it: beside the user's file, or beside the copy.
        const wxString played = (saving ? user : copy) + wxS("-journal");

        int toldWhilePlaying = 0;
        const CopyProgress progress = [&](wxFileOffset, wxFileOffset) {
            if (wxFileExists(played))
                ++toldWhilePlaying;
        };
        FileSetError error;
        bool done = false;
        if (saving) {
            done = DatabaseFileSet(user).SettleInPlace(error, progress, [] { return true; });
        } else {
            bool recovered = false;
            done = DatabaseFileSet(user).CopyCommittedTo(copy, progress, recovered, error);
            EXPECT_TRUE(recovered);
        }
        ASSERT_TRUE(done) << static_cast<int>(error.failure) << " " << error.path << " " << error.detail;
        EXPECT_EQ(AllCommitted(), Content(saving ? user : copy));
        EXPECT_FALSE(wxFileExists(played));
        // A read and a write of every record at the least.
        EXPECT_GE(toldWhilePlaying, static_cast<int>(pages));
    }
}

// Takes CAP_DAC_OVERRIDE out of this thread's effective set while it lives,
// so that root too meets a file's permission bits.
class PermissionsBindRoot {
public:
    PermissionsBindRoot() {
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsBindRoot() {
        if (lowered_)
            syscall(SYS_capset, &header_, saved_);
    }
    PermissionsBindRoot(const PermissionsBindRoot&) = delete;
    PermissionsBindRoot& operator=(const PermissionsBindRoot&) = delete;

    bool Bound() const { return lowered_ || geteuid() != 0; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

struct ReadOnlyCase {
    const char* name;
    /// What another program holds meanwhile; none when null.
    const char* change;
    FileSetFailure refused;
};

// SQLite opens a file it may not write read-only, where BEGIN IMMEDIATE
// holds a reader's lock alone: settling such a file never runs what the
// caller meant to do under the writer's lock, nor removes what lies beside
// it, such as another program's journal of a change under way.
TEST(DatabaseFileSetLock, AFileSQLiteCanOnlyReadIsNeverTakenAsHeld) {
    const ReadOnlyCase cases[] = {
        {"nothing else open", nullptr, FileSetFailure::Replace},
        {"another program's change under way",
         "BEGIN IMMEDIATE; UPDATE t SET v = replace(v, 'committed', 'scribbled');", FileSetFailure::Writing},
    };
    int index = 0;
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = NewFolder(wxString::Format(wxS("readonly%d"), ++index)) + wxS("/user.db");
        testfiles::WriteBytes(path, States().committed);
        std::unique_ptr<testfiles::HeldWriter> writer;
        if (c.change) {
            writer = std::make_unique<testfiles::HeldWriter>(path, c.change);
            ASSERT_TRUE(writer->Holding());
        }
        const std::string file = testfiles::ReadBytes(path);
        const std::string journal = testfiles::ReadBytes(path + wxS("-journal"));
        ASSERT_EQ(0, chmod(path.fn_str(), 0444));

        bool ran = false;
        bool settled = true;
        FileSetError error;
        {
            const PermissionsBindRoot bound;
            ASSERT_TRUE(bound.Bound());
            settled = DatabaseFileSet(path).SettleInPlace(error, CopyProgress(), [&ran] {
                ran = true;
                return true;
            });
        }
        EXPECT_FALSE(settled);
        EXPECT_FALSE(ran);
        EXPECT_EQ(static_cast<int>(c.refused), static_cast<int>(error.failure));
        if (c.refused == FileSetFailure::Replace) {
            EXPECT_EQ(EACCES, error.systemError);
        }
        EXPECT_TRUE(file == testfiles::ReadBytes(path));
        // Another program's journal of a change under way stays.
        EXPECT_TRUE(journal == testfiles::ReadBytes(path + wxS("-journal")));
        if (writer) {
            EXPECT_TRUE(writer->Commit());
            EXPECT_EQ("0", testfiles::Rows(path, "SELECT count(*) FROM t WHERE v LIKE 'committed%'"));
        }
    }
}

} // namespace
