// A model file whose writer was killed in the middle of a commit: a child
// process is killed at a chosen write, and what it leaves is checked, opened
// and saved as the last committed state, as SQLite recovers it.
#include "model/Model.h"
#include "model/ModelFile.h"
#include "model/SafeFileCopy.h"
#include "storage/DBManager.h"
#include "storage/DatabaseFileSet.h"
#include "storage/PrivateFolder.h"

#include "CrashVfs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kAlternatives = 3000;

// A model with one rating of many alternatives: enough pages that a small
// cache spills some of a commit's pages before it ends.
void BuildRatedModel(const wxString& path) {
    {
        Model model;
        ASSERT_EQ(0, model.Open(path));
        Criterion* price = model.CreateCriterion(model.GetRootCriterion(), wxS("Price"), wxString());
        ASSERT_NE(nullptr, price);
        Measurement* rating =
            model.CreateMeasurement(price, wxS("Prices"), wxString(), MeasurementRating, false, nullptr);
        ASSERT_NE(nullptr, rating);
        model.Close();
    }
    testfiles::Sql(path, {"BEGIN",
                          "INSERT INTO Alternative(Name, Comments, Type) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                          "SELECT i + 1 FROM n WHERE i < 3000) SELECT 'House ' || i, '', 0 FROM n",
                          "INSERT INTO RulerValues(RulerID, AlternativeID, Val) SELECT (SELECT ID FROM Ruler), ID, "
                          "ID % 101 FROM Alternative",
                          "COMMIT"});
}

// What the model holds, in a line; opens the file as any SQLite tool would.
std::string Content(const wxString& path) {
    return testfiles::Rows(path, "SELECT (SELECT count(*) FROM Alternative) || ' ' || (SELECT count(*) FROM "
                                 "RulerValues) || ' ' || (SELECT total(Val) FROM RulerValues) || ' ' || (SELECT "
                                 "group_concat(name) FROM sqlite_master)");
}

std::string Integrity(const wxString& path) {
    return testfiles::Rows(path, "PRAGMA integrity_check");
}

// The header's page count times its page size.
long long RecordedLength(const wxString& path) {
    const std::string bytes = testfiles::ReadBytes(path);
    if (bytes.size() < 100)
        return 0;
    const auto byte = [&bytes](size_t at) {
        return static_cast<long long>(static_cast<unsigned char>(bytes[at]));
    };
    const long long pageSize = byte(16) << 8 | byte(17);
    const long long pages = byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31);
    return pages * (pageSize == 1 ? 65536 : pageSize);
}

// The model every case starts from, built once.
const wxString& Base() {
    static const wxString path = [] {
        const wxString built = testenv::TempDir() + wxS("/Rated.orvex");
        BuildRatedModel(built);
        return built;
    }();
    return path;
}

// A killed delete: a small cache spills half of it into the file, and the
// journal holds what the file was.
const char* const kHalfDelete = "PRAGMA cache_size=5; BEGIN; DELETE FROM RulerValues WHERE rowid % 2 = 0; COMMIT;";

// What lies below folder, each name with its bytes' digest or the link's target,
// links not followed: what the user has, to compare before and after. The
// program's private folders are not the user's.
std::map<std::string, std::string> Snapshot(const wxString& folder) {
    std::map<std::string, std::string> seen;
    std::function<void(const std::string&)> walk = [&](const std::string& dir) {
        wxDir listing(wxString::FromUTF8(dir.c_str()));
        wxString name;
        for (bool more = listing.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
             more = listing.GetNext(&name)) {
            const std::string path = dir + "/" + std::string(name.utf8_str());
            if (name.StartsWith(PrivateFolder::Prefix()))
                continue;
            struct stat st {};
            lstat(path.c_str(), &st);
            if (S_ISLNK(st.st_mode)) {
                char target[4096] = {};
                const ssize_t length = readlink(path.c_str(), target, sizeof(target) - 1);
                seen[path] = "-> " + std::string(target, length > 0 ? static_cast<size_t>(length) : 0);
            } else if (S_ISDIR(st.st_mode)) {
                seen[path] = "folder";
                walk(path);
            } else {
                // The log's index is shared memory that every reader of the
                // log writes: only that it is there counts.
                if (name.EndsWith(wxS("-shm"))) {
                    seen[path] = "log index";
                    continue;
                }
                const std::string bytes = testfiles::ReadBytes(wxString::FromUTF8(path.c_str()));
                seen[path] =
                    std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>()(bytes));
            }
        }
    };
    walk(std::string(folder.utf8_str()));
    return seen;
}

bool IsRollbackMode(const wxString& path) {
    const std::string bytes = testfiles::ReadBytes(path);
    return bytes.size() >= 100 && bytes[18] == 1 && bytes[19] == 1;
}

wxString NewFolder(const wxString& name) {
    const wxString folder = testenv::TempDir() + wxS("/") + name;
    EXPECT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    return folder;
}

// The file as a killed writer leaves it: a hot journal beside it.
void LeaveHotJournal(const wxString& path, const char* sql = kHalfDelete, int killAt = 3) {
    ASSERT_TRUE(crashvfs::KillChildWriting(std::string(path.utf8_str()), sql, killAt));
    ASSERT_TRUE(DatabaseFileSet(path).HasSideContent());
}

// Another model's hot journal: its pages are laid out otherwise, so that
// played onto this model they break it.
std::string ForeignHotJournal() {
    const wxString other = NewFolder(wxS("foreign")) + wxS("/Other.orvex");
    EXPECT_TRUE(wxCopyFile(Base(), other));
    testfiles::Sql(other, {"CREATE TABLE Pad(x)", "INSERT INTO Pad VALUES (randomblob(200000))",
                           "DELETE FROM RulerValues WHERE rowid % 3 = 0", "VACUUM"});
    LeaveHotJournal(other);
    return testfiles::ReadBytes(other + wxS("-journal"));
}

// "House.orvex" in folder, a link to a model in a folder beside it that a
// writer killed through the link: SQLite resolved the link, so the journal
// lies beside the model, not beside the link.
wxString LinkToAModelKilledThroughIt(const wxString& folder) {
    const wxString real = NewFolder(folder.AfterLast('/') + wxS("-real")) + wxS("/House.orvex");
    EXPECT_TRUE(wxCopyFile(Base(), real));
    const wxString link = folder + wxS("/House.orvex");
    EXPECT_EQ(0, symlink(real.fn_str(), link.fn_str()));
    LeaveHotJournal(link);
    EXPECT_TRUE(wxFileExists(real + wxS("-journal")));
    EXPECT_FALSE(wxFileExists(link + wxS("-journal")));
    return link;
}

struct SetCase {
    const char* name;
    /// Lays the user's files out in folder; answers the path the user opens
    /// and what the model must hold once opened.
    std::function<wxString(const wxString& folder, std::string& expected)> make;
    /// Why the open is refused, None when it opens.
    FileSetFailure refused = FileSetFailure::None;
};

std::string ContentAfter(const char* sql) {
    const wxString reference = testenv::TempDir() + wxS("/reference.orvex");
    wxRemoveFile(reference);
    EXPECT_TRUE(wxCopyFile(Base(), reference));
    testfiles::Sql(reference, {sql});
    const std::string content = Content(reference);
    wxRemoveFile(reference);
    return content;
}

const SetCase kSetCases[] = {
    // Page 1 is written first, with the grown page count; the rest never is.
    {"grown and cut short",
     [](const wxString& folder, std::string& expected) {
         const wxString path = folder + wxS("/House.orvex");
         EXPECT_TRUE(wxCopyFile(Base(), path));
         expected = Content(Base());
         LeaveHotJournal(path,
                         "BEGIN; CREATE TABLE Pad(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 300) INSERT INTO Pad SELECT randomblob(1000) FROM n; COMMIT;",
                         2);
         EXPECT_LT(static_cast<long long>(wxFileName::GetSize(path).GetValue()), RecordedLength(path));
         return path;
     }},
    {"half written",
     [](const wxString& folder, std::string& expected) {
         const wxString path = folder + wxS("/House.orvex");
         EXPECT_TRUE(wxCopyFile(Base(), path));
         expected = Content(Base());
         LeaveHotJournal(path);
         EXPECT_NE(std::to_string(kAlternatives), testfiles::RowCountAsItLies(path, "RulerValues"));
         return path;
     }},
    // A log's commit is not in the file until a checkpoint.
    {"committed in a log",
     [](const wxString& folder, std::string& expected) {
         const char* sql = "PRAGMA journal_mode=WAL; DELETE FROM RulerValues WHERE rowid % 2 = 0;";
         const wxString path = folder + wxS("/House.orvex");
         EXPECT_TRUE(wxCopyFile(Base(), path));
         expected = ContentAfter(sql);
         LeaveHotJournal(path, sql, 0);
         return path;
     }},
    // SQLite follows the link: the journal lies beside the file it names.
    {"a hot journal behind a link",
     [](const wxString& folder, std::string& expected) {
         expected = Content(Base());
         return LinkToAModelKilledThroughIt(folder);
     }},
    // A journal beside the link's own name is one SQLite never reads.
    {"a hot journal behind a link, another beside the link",
     [](const wxString& folder, std::string& expected) {
         expected = Content(Base());
         const wxString link = LinkToAModelKilledThroughIt(folder);
         testfiles::WriteBytes(link + wxS("-journal"), ForeignHotJournal());
         return link;
     }},
    // A journal that is a link: the open reads what it names, and the save
    // puts a copy in the link's place, as SQLite plays no journal through a
    // link.
    {"a journal that is a link to the hot journal",
     [](const wxString& folder, std::string& expected) {
         const wxString path = folder + wxS("/House.orvex");
         EXPECT_TRUE(wxCopyFile(Base(), path));
         expected = Content(Base());
         LeaveHotJournal(path);
         const wxString elsewhere = NewFolder(folder.AfterLast('/') + wxS("-journals")) + wxS("/hot");
         EXPECT_TRUE(wxRenameFile(path + wxS("-journal"), elsewhere));
         EXPECT_EQ(0, symlink(elsewhere.fn_str(), wxString(path + wxS("-journal")).fn_str()));
         return path;
     }},
    // A model copied over a file that a crashed writer left: the journal
    // is another's, and what SQLite makes of the pair is no model.
    {"a foreign journal",
     [](const wxString& folder, std::string& expected) {
         const wxString path = folder + wxS("/House.orvex");
         EXPECT_TRUE(wxCopyFile(Base(), path));
         testfiles::WriteBytes(path + wxS("-journal"), ForeignHotJournal());
         expected.clear();
         return path;
     },
     FileSetFailure::Damaged},
    // SQLite takes no journal with a zeroed header as hot: nothing to play.
    {"a journal with a zero header",
     [](const wxString& folder, std::string& expected) {
         const wxString path = folder + wxS("/House.orvex");
         EXPECT_TRUE(wxCopyFile(Base(), path));
         testfiles::WriteBytes(path + wxS("-journal"), std::string(1 << 20, '\0'));
         expected = Content(Base());
         EXPECT_FALSE(DatabaseFileSet(path).NeedsRecovery());
         EXPECT_FALSE(CheckModelFile(path).judgedOnRecovery);
         return path;
     }},
};

void PrintTo(const SetCase& c, std::ostream* out) {
    *out << c.name;
}

class CrashRecovery : public ::testing::TestWithParam<SetCase> {};

TEST_P(CrashRecovery, IsCheckedOpenedAndSavedAsSQLiteRecoversItWithoutTouchingTheUsersFiles) {
    const SetCase& c = GetParam();
    wxString folderName = wxString::FromUTF8(c.name);
    folderName.Replace(wxS(" "), wxS("-"));
    folderName.Replace(wxS(","), wxS(""));
    const wxString folder = NewFolder(folderName);
    std::string expected;
    const wxString path = c.make(folder, expected);
    ASSERT_FALSE(HasFailure());
    const wxString real = DatabaseFileSet(path).GetRealPath();
    const auto before = Snapshot(testenv::TempDir());

    // The check only reads, and copies nothing.
    EXPECT_EQ(ModelFileKind::Model, CheckModelFile(path).kind);
    EXPECT_EQ(before, Snapshot(testenv::TempDir()));

    ModelFile file;
    const bool opened = file.OpenWorkingCopy(path);
    if (c.refused != FileSetFailure::None) {
        EXPECT_FALSE(opened);
        EXPECT_EQ(c.refused, file.GetLastError().failure);
        EXPECT_EQ(real + wxS("-journal"), file.GetLastError().path);
        EXPECT_EQ(wxString(), file.GetWorkingPath());
        EXPECT_EQ(before, Snapshot(testenv::TempDir()));
        return;
    }
    ASSERT_TRUE(opened) << file.GetLastError().path << " " << file.GetLastError().detail;
    const wxString working = file.GetWorkingPath();
    EXPECT_EQ("", testfiles::SideFilesBeside(working));
    EXPECT_TRUE(IsRollbackMode(working));
    EXPECT_EQ(expected, Content(working));
    EXPECT_EQ("ok", Integrity(working));
    {
        Model model;
        ASSERT_EQ(0, model.Open(working));
        EXPECT_EQ(static_cast<size_t>(kAlternatives), model.GetAlternativeCount());
        model.Close();
    }
    // Nothing the user has was written: the working copy lies elsewhere.
    EXPECT_EQ(before, Snapshot(testenv::TempDir()));

    // Nothing is left that a later open would play onto the saved model.
    ASSERT_EQ(ModelFileSave::Saved, file.Save());
    EXPECT_EQ("", testfiles::SideFilesBeside(path));
    EXPECT_EQ(expected, Content(path));
    EXPECT_EQ("ok", Integrity(path));
    struct stat st {};
    EXPECT_EQ(0, lstat(path.fn_str(), &st));
    EXPECT_EQ(path != real, S_ISLNK(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Sets, CrashRecovery, ::testing::ValuesIn(kSetCases),
                         [](const ::testing::TestParamInfo<SetCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Runs work in a child process; answers whether it died of SIGKILL.
bool KilledInChild(const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(4);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The working copy a killed run left in its private folder.
wxString LeftWorkingCopy() {
    for (const wxString& folder : PrivateFolder::LeftFolders(wxFileName::GetTempDir())) {
        wxDir dir(folder);
        wxString name;
        if (dir.IsOpened() && dir.GetFirst(&name, wxS("~OVX*"), wxDIR_FILES))
            return folder + wxS("/") + name;
    }
    return wxString();
}

TEST(CrashRecovery, ASaveOverAFileWithAHotJournalKilledAtAnyStepLeavesTheOldStateOrTheNewAndTheWorkingCopy) {
    struct Step {
        const char* name;
        /// Where the save is cut off: a step it passes, or else the nth
        /// write of SQLite's playing the journal back into the old file.
        SaveStep step;
        int settleWrite;
        bool replaced;
    };
    const Step steps[] = {
        {"copy written", SaveStep::CopyWritten, 0, false},
        {"first write of the journal's play-back", SaveStep::CopyWritten, 1, false},
        {"second write of the journal's play-back", SaveStep::CopyWritten, 2, false},
        {"old file whole", SaveStep::OldFileSettled, 0, false},
        {"renamed", SaveStep::Renamed, 0, true},
    };
    const std::string old = Content(Base());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const wxString folder =
            NewFolder(wxS("save-") + wxString::Format(wxS("%d-%d"), static_cast<int>(s.step), s.settleWrite));
        const wxString path = folder + wxS("/House.orvex");
        ASSERT_TRUE(wxCopyFile(Base(), path));
        LeaveHotJournal(path);

        std::string added;
        EXPECT_TRUE(KilledInChild([&] {
            ModelFile file;
            if (!file.OpenWorkingCopy(path))
                _exit(2);
            {
                Model model;
                if (model.Open(file.GetWorkingPath()) != 0 ||
                    !model.CreateAlternative(wxS("Lakeside"), wxString(), false))
                    _exit(3);
                model.Close();
            }
            if (s.settleWrite > 0)
                crashvfs::KillAtWrite(s.settleWrite, "House.orvex");
            const auto kept = SetSaveStepHook([&s](SaveStep step) {
                if (s.settleWrite == 0 && step == s.step)
                    kill(getpid(), SIGKILL);
            });
            file.Save();
        }));

        // Whatever SQLite opens is sound, and one of the two states.
        const std::string now = Content(path);
        EXPECT_EQ("ok", Integrity(path));
        const wxString left = LeftWorkingCopy();
        ASSERT_FALSE(left.empty());
        const std::string saved = Content(left);
        EXPECT_NE(old, saved);
        EXPECT_EQ(s.replaced ? saved : old, now);
        EXPECT_EQ("", testfiles::SideFilesBeside(left));
        ModelFile::SweepLeftWorkingCopies(wxFileName::GetTempDir(), -1);
        EXPECT_EQ(wxString(), LeftWorkingCopy());
    }
}

// A file whose header asks for a write-ahead log, as `sqlite3 f "PRAGMA
// journal_mode=WAL"` leaves it: no log beside it, the mode in the header.
TEST(CrashRecovery, AFileInLogModeKeepsEveryChangeSavedWithTheModelOpen) {
    const wxString folder = NewFolder(wxS("log-mode"));
    const wxString path = folder + wxS("/House.orvex");
    ASSERT_TRUE(wxCopyFile(Base(), path));
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.utf8_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr));
    sqlite3_close(db);
    ASSERT_EQ("", testfiles::SideFilesBeside(path));
    ASSERT_FALSE(IsRollbackMode(path));

    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(path));
    Model model;
    ASSERT_EQ(0, model.Open(file.GetWorkingPath()));
    ASSERT_NE(nullptr, model.CreateAlternative(wxS("Lakeside"), wxString(), false));
    EXPECT_EQ("", testfiles::SideFilesBeside(file.GetWorkingPath()));
    ASSERT_EQ(ModelFileSave::Saved, file.Save());
    model.Close();

    EXPECT_EQ(std::to_string(kAlternatives + 1), testfiles::Rows(path, "SELECT count(*) FROM Alternative"));
    EXPECT_EQ("1", testfiles::Rows(path, "SELECT count(*) FROM Alternative WHERE Name = 'Lakeside'"));
    EXPECT_EQ("ok", Integrity(path));
    // Saved in rollback-journal mode, whatever mode it came in.
    EXPECT_TRUE(IsRollbackMode(path));
    EXPECT_EQ("", testfiles::SideFilesBeside(path));
}

} // namespace

namespace {

// Another program's commit while the open copies the file: it has to wait
// for the copy, which is then one committed state.
TEST(CrashRecovery, AnotherProgramCannotCommitWhileTheFileIsCopied) {
    const wxString folder = NewFolder(wxS("busy"));
    const wxString path = folder + wxS("/House.orvex");
    ASSERT_TRUE(wxCopyFile(Base(), path));
    const std::string committed = Content(Base());

    int tries = 0;
    int answer = -1;
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(path, [&](wxFileOffset, wxFileOffset) {
        if (tries++ > 0)
            return;
        const pid_t child = fork();
        if (child == 0) {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                _exit(100);
            _exit(sqlite3_exec(db, "DELETE FROM RulerValues WHERE rowid % 2 = 0", nullptr, nullptr, nullptr));
        }
        int status = 0;
        waitpid(child, &status, 0);
        answer = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }));
    EXPECT_EQ(SQLITE_BUSY, answer);
    EXPECT_EQ(committed, Content(file.GetWorkingPath()));
    EXPECT_EQ(committed, Content(path));
}

} // namespace

namespace {

// Another program in the middle of a commit: a child renames every
// alternative in one transaction, with a cache small enough that the
// renames spill into the file under its write lock, and holds it there
// until told to roll back (or until it is let go).
class Writer {
public:
    explicit Writer(const wxString& path) {
        int down[2] = {-1, -1};
        int up[2] = {-1, -1};
        if (pipe(down) != 0 || pipe(up) != 0)
            return;
        const std::string file(path.utf8_str());
        pid_ = fork();
        if (pid_ == 0) {
            close(down[1]);
            close(up[0]);
            sqlite3* db = nullptr;
            char ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                      sqlite3_exec(db,
                                   "PRAGMA cache_size=5; BEGIN; UPDATE Alternative SET Name = Name || ' (never "
                                   "committed)'",
                                   nullptr, nullptr, nullptr) == SQLITE_OK;
            if (write(up[1], &ok, 1) != 1)
                _exit(1);
            char byte = 0;
            if (read(down[0], &byte, 1) < 0)
                _exit(1);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ok = 2;
            _exit(write(up[1], &ok, 1) == 1 ? 0 : 1);
        }
        close(down[0]);
        close(up[1]);
        toChild_ = down[1];
        fromChild_ = up[0];
        char ok = 0;
        holding_ = pid_ > 0 && read(fromChild_, &ok, 1) == 1 && ok == 1;
    }
    ~Writer() {
        RollBack();
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        if (fromChild_ >= 0)
            close(fromChild_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Holding() const { return holding_; }
    // Returns once the child has rolled back.
    void RollBack() {
        if (toChild_ < 0)
            return;
        const char byte = 1;
        EXPECT_EQ(1, write(toChild_, &byte, 1));
        close(toChild_);
        toChild_ = -1;
        char done = 0;
        EXPECT_EQ(1, read(fromChild_, &done, 1));
        holding_ = false;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool holding_ = false;
};

std::string NeverCommitted(const wxString& path) {
    return testfiles::Rows(path, "SELECT count(*) FROM Alternative WHERE Name LIKE '%never committed%'");
}

// A file another program is writing is waited for with progress told, and
// then either copied under SQLite's lock once the writer is done, or
// refused as busy: never copied as its bytes lie, with names that were
// never committed.
TEST(CrashRecovery, AFileAnotherProgramIsWritingIsWaitedForUnderProgressThenCopiedWholeOrRefusedAsBusy) {
    enum class RollBack : int { Never, DuringTheWait, OnceACopyHasBegun };
    struct Case {
        const char* what;
        RollBack rollBack;
        bool opens;
    };
    const Case cases[] = {
        {"the writer holds the file through the wait", RollBack::Never, false},
        {"the writer rolls back while the open waits", RollBack::DuringTheWait, true},
        {"the writer rolls back once 64 KiB are copied", RollBack::OnceACopyHasBegun, false},
    };
    const std::string committed = Content(Base());
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString folder = NewFolder(wxString::Format(wxS("writer-%d"), ++index));
        const wxString path = folder + wxS("/House.orvex");
        ASSERT_TRUE(wxCopyFile(Base(), path));
        const std::string before = testfiles::ReadBytes(path);
        Writer writer(path);
        ASSERT_TRUE(writer.Holding());
        // The renames are in the file, the journal beside it.
        ASSERT_NE(before, testfiles::ReadBytes(path));

        int waits = 0;
        ModelFile file;
        const bool opened = file.OpenWorkingCopy(path, [&](wxFileOffset done, wxFileOffset total) {
            if (total == 0 && ++waits == 5 && c.rollBack == RollBack::DuringTheWait)
                writer.RollBack();
            if (done >= 64 * 1024 && c.rollBack == RollBack::OnceACopyHasBegun)
                writer.RollBack();
        });
        EXPECT_GT(waits, 4);
        EXPECT_EQ(c.opens, opened);
        if (opened) {
            EXPECT_EQ(committed, Content(file.GetWorkingPath()));
            EXPECT_EQ("0", NeverCommitted(file.GetWorkingPath()));
        } else {
            EXPECT_EQ(FileSetFailure::Busy, file.GetLastError().failure);
            EXPECT_EQ(wxString(), file.GetWorkingPath());
        }
        writer.RollBack();
        EXPECT_EQ(committed, Content(path));
    }
    ModelFile::SweepLeftWorkingCopies(wxFileName::GetTempDir(), -1);
    EXPECT_EQ(wxString(), LeftWorkingCopy());
}

// A hot journal has to be copied as its bytes lie, for SQLite to roll it
// back in the copy: meanwhile another program cannot roll it back in the
// user's file, or write the file, and the copy is the last commit.
TEST(CrashRecovery, AFileWithAHotJournalIsCopiedUnderAReadersLock) {
    const wxString folder = NewFolder(wxS("hot-under-lock"));
    const wxString path = folder + wxS("/House.orvex");
    ASSERT_TRUE(wxCopyFile(Base(), path));
    const std::string committed = Content(Base());
    LeaveHotJournal(path);
    ASSERT_TRUE(DatabaseFileSet(path).NeedsRecovery());

    int answer = -1;
    bool tried = false;
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(path, [&](wxFileOffset done, wxFileOffset) {
        if (tried || done == 0)
            return;
        tried = true;
        const pid_t child = fork();
        if (child == 0) {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                _exit(100);
            _exit(sqlite3_exec(db, "UPDATE Alternative SET Name = Name || ' (changed meanwhile)'", nullptr, nullptr,
                               nullptr));
        }
        int status = 0;
        waitpid(child, &status, 0);
        answer = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }));
    EXPECT_TRUE(tried);
    EXPECT_EQ(SQLITE_BUSY, answer);
    EXPECT_EQ(committed, Content(file.GetWorkingPath()));
    EXPECT_EQ("ok", Integrity(file.GetWorkingPath()));
}

// The check of a recovered copy reads every page of it: the open's progress
// is told meanwhile.
TEST(CrashRecovery, TheCheckOfARecoveredCopyTellsProgress) {
    const wxString folder = NewFolder(wxS("check-progress"));
    const wxString path = folder + wxS("/House.orvex");
    ASSERT_TRUE(wxCopyFile(Base(), path));
    LeaveHotJournal(path);

    bool copied = false;
    int afterTheCopy = 0;
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(path, [&](wxFileOffset done, wxFileOffset total) {
        if (copied)
            ++afterTheCopy;
        copied = copied || (total > 0 && done == total);
    }));
    EXPECT_TRUE(copied);
    EXPECT_GT(afterTheCopy, 0);
}

// A file in log mode that another program holds open cannot be saved over
// until that program lets go: the save says so, and the file is untouched.
TEST(CrashRecovery, ASaveOverAFileInLogModeThatAnotherProgramHoldsIsBusy) {
    const wxString folder = NewFolder(wxS("log-held"));
    const wxString path = folder + wxS("/House.orvex");
    ASSERT_TRUE(wxCopyFile(Base(), path));
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(path));
    sqlite3* holder = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.utf8_str(), &holder));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(holder, "PRAGMA journal_mode=WAL; SELECT count(*) FROM Alternative", nullptr,
                                      nullptr, nullptr));
    const std::string before = testfiles::ReadBytes(path);

    EXPECT_EQ(ModelFileSave::WriteFailed, file.Save());
    EXPECT_EQ(FileSetFailure::Busy, file.GetLastError().failure);
    EXPECT_EQ(before, testfiles::ReadBytes(path));
    sqlite3_close(holder);
    EXPECT_EQ(ModelFileSave::Saved, file.Save());
}

// A file in log mode read while another program holds it open: under the
// log's lock, so that a commit and a checkpoint meanwhile cannot give a
// mix of two states.
TEST(CrashRecovery, AFileInLogModeThatAnotherProgramHoldsIsReadAsOneState) {
    const wxString folder = NewFolder(wxS("log-read"));
    const wxString path = folder + wxS("/House.orvex");
    ASSERT_TRUE(wxCopyFile(Base(), path));
    const std::string committed = Content(Base());
    sqlite3* holder = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.utf8_str(), &holder));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(holder, "PRAGMA journal_mode=WAL; SELECT count(*) FROM Alternative", nullptr,
                                      nullptr, nullptr));
    ASSERT_TRUE(wxFileExists(path + wxS("-wal")));

    bool changed = false;
    int answer = -1;
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(path, [&](wxFileOffset done, wxFileOffset) {
        if (changed || done == 0)
            return;
        changed = true;
        const pid_t child = fork();
        if (child == 0) {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                _exit(100);
            int rc = sqlite3_exec(db, "UPDATE RulerValues SET Val = Val + 1", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(FULL)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(rc);
        }
        int status = 0;
        waitpid(child, &status, 0);
        answer = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }));
    sqlite3_close(holder);
    EXPECT_TRUE(changed);
    EXPECT_EQ(SQLITE_OK, answer);
    EXPECT_EQ(committed, Content(file.GetWorkingPath()));
    EXPECT_EQ("ok", Integrity(file.GetWorkingPath()));
}

} // namespace
