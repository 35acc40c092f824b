// A killed commit across attached databases leaves a hot journal that ends
// with the name of its super-journal, and anyone can write another name
// there. Recovered for the open or settled for the save, the file comes out
// as SQLite recovers a copy of the same files; the file at the name is only
// looked at, never opened, read, changed or removed, and nothing waits on it.
// The file layer answers the delete of that name only straight after its
// open: once SQLite has turned to another file, the name is another file's.
#include "storage/DatabaseFileSet.h"
#include "storage/SQLiteTickingFiles.h"

#include "SuperJournal.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/filename.h>

#include <cstddef>
#include <memory>
#include <string>

namespace {

using superjournal::Named;

std::string Narrow(const wxString& path) {
    return std::string(path.fn_str());
}

const char* const kRows = "SELECT id, v FROM t ORDER BY id";

enum class Step { OpenCopy, SaveSettle };

TEST(DatabaseFileSetSuperJournal, TheFileAJournalNamesIsOnlyLookedAtAndTheRecoveryIsSQLites) {
    int index = 0;
    for (const Step step : {Step::OpenCopy, Step::SaveSettle}) {
        for (const superjournal::NamedCase& c : superjournal::NamedCases()) {
            SCOPED_TRACE(std::string(step == Step::OpenCopy ? "the open's copy, " : "the save's settling, ") + c.what);
            const std::string folder = Narrow(testenv::TempDir()) + "/case" + std::to_string(++index);
            ASSERT_TRUE(wxFileName::Mkdir(wxString(folder.c_str(), *wxConvFileName), 0700, wxPATH_MKDIR_FULL));
            const std::string model = folder + "/model.db";
            testfiles::Sql(model, {"CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)",
                                   "INSERT INTO t(v) VALUES ('committed 1'), ('committed 2'), ('committed 3')"});
            const std::string committed = superjournal::Rows(model, kRows);
            const superjournal::Staged staged =
                superjournal::KillCommitNaming(c.named, model, "UPDATE m.t SET v = replace(v, 'committed', 'changed')");
            ASSERT_FALSE(staged.superJournal.empty());
            const std::string& named = staged.named;
            const std::string& super = staged.superJournal;
            const std::string before = superjournal::StateOf(named);

            const wxString copy = wxString(folder.c_str(), *wxConvFileName) + wxS("/copy.db");
            testfiles::WriteBytes(copy, std::string());
            std::string expected;
            {
                const auto bound = superjournal::BindRootFor(c.named);
                ASSERT_TRUE(!bound || bound->Bound());
                const std::string reference = superjournal::RecoveredCopy(model, c.named, super, folder + "/sqlite");
                ASSERT_FALSE(reference.empty());
                expected = superjournal::Rows(reference, kRows);
            }

            superjournal::Watch watch(named);
            ASSERT_TRUE(watch.Watching());
            FileSetError error;
            bool done = false;
            {
                const auto bound = superjournal::BindRootFor(c.named);
                if (step == Step::OpenCopy) {
                    bool recovered = false;
                    done = DatabaseFileSet(model).CopyCommittedTo(copy, CopyProgress(), recovered, error);
                    EXPECT_TRUE(recovered);
                } else {
                    done = DatabaseFileSet(model).SettleInPlace(error, CopyProgress(), [] { return true; });
                }
            }
            EXPECT_TRUE(done) << static_cast<int>(error.failure) << " " << error.path << " " << error.detail;
            EXPECT_EQ("", watch.Seen());
            const std::string found = superjournal::Rows(step == Step::OpenCopy ? Narrow(copy) : model, kRows);
            EXPECT_EQ(expected, found);
            // The case is what it claims.
            EXPECT_EQ(c.played, expected == committed) << expected;
            EXPECT_EQ(before, superjournal::StateOf(named));
        }
    }
}

// A file opened through the layer as SQLite opens one, closed when it goes.
class LayerFile {
public:
    LayerFile(sqlite3_vfs* vfs, const std::string& path, int flags)
        : memory_(new std::max_align_t[static_cast<size_t>(vfs->szOsFile) / sizeof(std::max_align_t) + 1]()),
          file_(reinterpret_cast<sqlite3_file*>(memory_.get())), path_(path) {
        int out = 0;
        opened_ = vfs->xOpen(vfs, path_.c_str(), file_, flags, &out) == SQLITE_OK;
    }
    ~LayerFile() { Close(); }
    LayerFile(const LayerFile&) = delete;
    LayerFile& operator=(const LayerFile&) = delete;
    bool Opened() const { return opened_; }
    sqlite3_file* Handle() const { return file_; }
    const sqlite3_io_methods& Do() const { return *file_->pMethods; }
    void Close() {
        if (file_->pMethods)
            file_->pMethods->xClose(file_);
        file_->pMethods = nullptr;
    }

private:
    std::unique_ptr<std::max_align_t[]> memory_;
    sqlite3_file* file_;
    std::string path_;
    bool opened_ = false;
};

constexpr int kReadSuperJournal = SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_READONLY;
constexpr int kJournal = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// What SQLite might do between opening the super-journal a journal names
// and deleting it. Only its own work on that file, or a look at the name,
// belongs to that step; anything done to another file comes after it (a
// version of SQLite may end its playback in either order).
enum class Between {
    NothingElse,
    JournalDeleted,
    JournalCut,
    JournalHeaderZeroed,
    DatabaseUnlocked,
    DatabaseLocked,
    OtherFileOpened
};

struct BetweenCase {
    const char* what;
    Between between;
    /// Whether the delete of the name is answered by the layer, leaving
    /// whatever is there; otherwise it is passed on.
    bool answered;
};

TEST(SuperJournalNameLayer, AServedNameAnswersOnlyTheDeleteThatFollowsItsOpen) {
    const BetweenCase kCases[] = {
        {"the served file read and closed, the name looked at", Between::NothingElse, true},
        {"the played journal deleted", Between::JournalDeleted, false},
        {"the played journal cut to nothing", Between::JournalCut, false},
        {"the played journal's header zeroed", Between::JournalHeaderZeroed, false},
        {"the database unlocked", Between::DatabaseUnlocked, false},
        {"the database locked for a change", Between::DatabaseLocked, false},
        {"another file opened", Between::OtherFileOpened, false},
    };
    sqlite3_vfs* vfs = sqlite3_vfs_find(SQLiteTickingFilesName());
    ASSERT_NE(nullptr, vfs);
    int index = 0;
    for (const BetweenCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Narrow(testenv::TempDir()) + "/between" + std::to_string(++index);
        ASSERT_TRUE(wxFileName::Mkdir(wxString(folder.c_str(), *wxConvFileName), 0700, wxPATH_MKDIR_FULL));
        const std::string database = folder + "/model.db";
        const std::string journal = database + "-journal";
        testfiles::Sql(database, {"CREATE TABLE t(v TEXT)"});
        // What lies at the name by then: the user's file the journal named,
        // or a file made there since that SQLite may remove.
        const std::string named = folder + "/named";
        testfiles::WriteBytes(wxString(named.c_str(), *wxConvFileName), "Chapter one.\n");

        LayerFile db(vfs, database, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE);
        ASSERT_TRUE(db.Opened());
        ASSERT_EQ(SQLITE_OK, db.Do().xLock(db.Handle(), SQLITE_LOCK_SHARED));
        ASSERT_EQ(SQLITE_OK, db.Do().xLock(db.Handle(), SQLITE_LOCK_RESERVED));
        ASSERT_EQ(SQLITE_OK, db.Do().xLock(db.Handle(), SQLITE_LOCK_EXCLUSIVE));
        LayerFile played(vfs, journal, kJournal);
        ASSERT_TRUE(played.Opened());
        ASSERT_EQ(SQLITE_OK, played.Do().xWrite(played.Handle(), "journal header", 14, 0));

        {
            LayerFile super(vfs, named, kReadSuperJournal);
            ASSERT_TRUE(super.Opened());
            sqlite3_int64 size = -1;
            ASSERT_EQ(SQLITE_OK, super.Do().xFileSize(super.Handle(), &size));
            EXPECT_EQ(0, size);
            char byte = 'x';
            EXPECT_EQ(SQLITE_IOERR_SHORT_READ, super.Do().xRead(super.Handle(), &byte, 1, 0));
        }
        int exists = 0;
        ASSERT_EQ(SQLITE_OK, vfs->xAccess(vfs, named.c_str(), SQLITE_ACCESS_EXISTS, &exists));
        EXPECT_EQ(1, exists);
        switch (c.between) {
            case Between::NothingElse:
                break;
            case Between::JournalDeleted:
                played.Close();
                EXPECT_EQ(SQLITE_OK, vfs->xDelete(vfs, journal.c_str(), 0));
                EXPECT_FALSE(wxFileName::Exists(wxString(journal.c_str(), *wxConvFileName)));
                break;
            case Between::JournalCut:
                EXPECT_EQ(SQLITE_OK, played.Do().xTruncate(played.Handle(), 0));
                break;
            case Between::JournalHeaderZeroed:
                EXPECT_EQ(SQLITE_OK, played.Do().xWrite(played.Handle(), "\0\0\0\0\0\0\0\0", 8, 0));
                break;
            case Between::DatabaseUnlocked:
                EXPECT_EQ(SQLITE_OK, db.Do().xUnlock(db.Handle(), SQLITE_LOCK_SHARED));
                break;
            case Between::DatabaseLocked:
                EXPECT_EQ(SQLITE_OK, db.Do().xUnlock(db.Handle(), SQLITE_LOCK_SHARED));
                EXPECT_EQ(SQLITE_OK, db.Do().xLock(db.Handle(), SQLITE_LOCK_RESERVED));
                break;
            case Between::OtherFileOpened: {
                LayerFile other(vfs, folder + "/other.db",
                                SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
                EXPECT_TRUE(other.Opened());
                break;
            }
        }
        const wxString namedPath(named.c_str(), *wxConvFileName);
        EXPECT_EQ(SQLITE_OK, vfs->xDelete(vfs, named.c_str(), 0));
        EXPECT_EQ(c.answered, wxFileName::FileExists(namedPath));
        if (c.answered) {
            EXPECT_EQ("Chapter one.\n", testfiles::ReadBytes(namedPath));
            // Answered once: the same name again is another file's.
            EXPECT_EQ(SQLITE_OK, vfs->xDelete(vfs, named.c_str(), 0));
            EXPECT_FALSE(wxFileName::FileExists(namedPath));
        }
        played.Close();
        db.Do().xUnlock(db.Handle(), SQLITE_LOCK_NONE);
    }
}

// A super-journal opened and never deleted, as a playback that failed half
// way leaves it, named the model's own journal: the model's next commit
// still ends by removing that journal, or the next reader would roll the
// commit back.
TEST(SuperJournalNameLayer, ANameServedAndNeverDeletedHoldsBackNoLaterCommit) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(SQLiteTickingFilesName());
    ASSERT_NE(nullptr, vfs);
    const std::string folder = Narrow(testenv::TempDir()) + "/never-deleted";
    ASSERT_TRUE(wxFileName::Mkdir(wxString(folder.c_str(), *wxConvFileName), 0700, wxPATH_MKDIR_FULL));
    const std::string database = folder + "/model.db";
    testfiles::Sql(database, {"CREATE TABLE t(v TEXT)", "INSERT INTO t VALUES ('before')"});
    {
        LayerFile super(vfs, database + "-journal", kReadSuperJournal);
        ASSERT_TRUE(super.Opened());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, SQLiteTickingFilesName()));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "UPDATE t SET v = 'after'", nullptr, nullptr, nullptr));
    sqlite3_close(db);
    EXPECT_FALSE(wxFileName::Exists(wxString((database + "-journal").c_str(), *wxConvFileName)));
    EXPECT_EQ("after\n", superjournal::Rows(database, "SELECT v FROM t"));
}

} // namespace
