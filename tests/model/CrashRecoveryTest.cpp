// A model file whose writer was killed in the middle of a commit: a child
// process is killed at a chosen write, and what it leaves is checked, opened
// and saved as the last committed state, as SQLite recovers it.
#include "model/Model.h"
#include "model/ModelFile.h"
#include "model/SafeFileCopy.h"
#include "storage/DBManager.h"
#include "storage/DatabaseFileSet.h"
#include "storage/PrivateFolder.h"
#include "storage/ProgramFileNames.h"

#include "CrashVfs.h"
#include "TestEnvironment.h"
#include "HeldWriter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/inotify.h>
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

// A query's answer, or SQLite's refusal as the answer: a damaged file fails
// its row, not the rows after it.
std::string Answer(const wxString& path, const char* sql) {
    try {
        return testfiles::Rows(path, sql);
    } catch (const wxSQLite3Exception& e) {
        return "refused: " + std::string(e.GetMessage().utf8_str());
    }
}

// What the model holds, in a line; opens the file as any SQLite tool would.
std::string Content(const wxString& path) {
    return Answer(path, "SELECT (SELECT count(*) FROM Alternative) || ' ' || (SELECT count(*) FROM "
                        "RulerValues) || ' ' || (SELECT total(Val) FROM RulerValues) || ' ' || (SELECT "
                        "group_concat(name) FROM sqlite_master)");
}

std::string Integrity(const wxString& path) {
    return Answer(path, "PRAGMA integrity_check");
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
            if (!S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
                // A FIFO is never read: that would wait for a writer.
                seen[path] = "no file, mode " + std::to_string(st.st_mode);
            } else if (S_ISLNK(st.st_mode)) {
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

// Bytes this process handed to the kernel to write, as /proc counts them.
long long BytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    ADD_FAILURE() << "no write count in /proc/self/io";
    return 0;
}

// Far more than a model of this size and its real journal take.
constexpr long long kFewMegabytes = 16ll << 20;
constexpr off_t kBigHole = 64ll << 20;

struct SetCase {
    const char* name;
    /// Lays the user's files out in folder; answers the path the user opens
    /// and what the model must hold once opened.
    std::function<wxString(const wxString& folder, std::string& expected)> make;
    /// Why the open is refused, None when it opens.
    FileSetFailure refused = FileSetFailure::None;
    /// What the check before the open finds.
    ModelFileKind checked = ModelFileKind::Model;
    /// The most the open, and then the save, may write; 0: not measured.
    long long mostWritten = 0;
};

// A journal beside the model that is no file: a FIFO, or a link to one or to
// a device that never ends.
wxString WithJournalThatIsNoFile(const wxString& folder, const wxString& linkTo) {
    const wxString path = folder + wxS("/House.orvex");
    EXPECT_TRUE(wxCopyFile(Base(), path));
    const wxString journal = path + wxS("-journal");
    if (linkTo.empty()) {
        EXPECT_EQ(0, mkfifo(journal.fn_str(), 0600));
    } else {
        EXPECT_EQ(0, symlink(linkTo.fn_str(), journal.fn_str()));
    }
    return path;
}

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
    // Holes past the last record, as a file system or a copy tool can leave
    // them: SQLite reads its records and stops, and so does the copy.
    {"a hot journal made sparse",
     [](const wxString& folder, std::string& expected) {
         const wxString path = folder + wxS("/House.orvex");
         EXPECT_TRUE(wxCopyFile(Base(), path));
         expected = Content(Base());
         LeaveHotJournal(path);
         EXPECT_EQ(0, truncate(wxString(path + wxS("-journal")).fn_str(), kBigHole));
         return path;
     },
     FileSetFailure::None, ModelFileKind::Model, kFewMegabytes},
    // Records whose checksums fail end SQLite's playback.
    {"a hot journal with noise after its records",
     [](const wxString& folder, std::string& expected) {
         const wxString path = folder + wxS("/House.orvex");
         EXPECT_TRUE(wxCopyFile(Base(), path));
         expected = Content(Base());
         LeaveHotJournal(path);
         std::string noise(32u << 20, '\0');
         std::mt19937 random(67);
         for (char& byte : noise)
             byte = static_cast<char>(random() & 0xff);
         const wxString journal = path + wxS("-journal");
         testfiles::WriteBytes(journal, testfiles::ReadBytes(journal) + noise);
         return path;
     },
     FileSetFailure::None, ModelFileKind::Model, kFewMegabytes},
    {"a journal that is a FIFO",
     [](const wxString& folder, std::string& expected) {
         expected.clear();
         return WithJournalThatIsNoFile(folder, wxString());
     },
     FileSetFailure::SideFileInWay, ModelFileKind::SideFileUnreadable},
    {"a journal that is a link to a FIFO",
     [](const wxString& folder, std::string& expected) {
         expected.clear();
         const wxString fifo = folder + wxS("/pipe");
         EXPECT_EQ(0, mkfifo(fifo.fn_str(), 0600));
         return WithJournalThatIsNoFile(folder, fifo);
     },
     FileSetFailure::SideFileInWay, ModelFileKind::SideFileUnreadable},
    {"a journal that is a link to /dev/zero",
     [](const wxString& folder, std::string& expected) {
         expected.clear();
         return WithJournalThatIsNoFile(folder, wxS("/dev/zero"));
     },
     FileSetFailure::SideFileInWay, ModelFileKind::SideFileUnreadable},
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
    EXPECT_EQ(c.checked, CheckModelFile(path).kind);
    EXPECT_EQ(before, Snapshot(testenv::TempDir()));

    ModelFile file;
    long long written = BytesWritten();
    const bool opened = file.OpenWorkingCopy(path);
    if (c.mostWritten > 0) {
        EXPECT_LT(BytesWritten() - written, c.mostWritten) << "written by the open";
    }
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
    written = BytesWritten();
    ASSERT_EQ(ModelFileSave::Saved, file.Save());
    if (c.mostWritten > 0) {
        EXPECT_LT(BytesWritten() - written, c.mostWritten) << "written by the save";
    }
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

// The save's own change to the working copy: one alternative added, or the
// rows the hot journal holds deleted, so that the journal played onto the
// saved file would bring back pages of rows it no longer has.
enum class SavedChange : int {
    AddAlternative = 0,
    DeleteJournalledRows = 1,
};

bool MakeChange(const wxString& working, SavedChange change) {
    if (change == SavedChange::DeleteJournalledRows) {
        testfiles::Sql(working,
                       {"DELETE FROM RulerValues WHERE AlternativeID > 10", "DELETE FROM Alternative WHERE ID > 10"});
        return testfiles::Rows(working, "SELECT count(*) FROM RulerValues") == "10";
    }
    Model model;
    const bool made =
        model.Open(working) == 0 && model.CreateAlternative(wxS("Lakeside"), wxString(), false) != nullptr;
    model.Close();
    return made;
}

TEST(CrashRecovery, ASaveOverAFileWithAHotJournalKilledAtAnyStepLeavesTheOldStateOrTheNewAndTheWorkingCopy) {
    struct Step {
        const char* name;
        /// Where the save is cut off: a step it passes, or else the nth
        /// write of SQLite's playing the journal back into the old file.
        SaveStep step;
        int settleWrite;
        bool replaced;
        SavedChange change;
        /// The write of the killed delete that left the hot journal.
        int journalWrites = 3;
    };
    const Step steps[] = {
        {"copy written", SaveStep::CopyWritten, 0, false, SavedChange::AddAlternative},
        {"journal judged", SaveStep::SideFilesJudged, 0, false, SavedChange::AddAlternative},
        {"first write of the journal's play-back", SaveStep::CopyWritten, 1, false, SavedChange::AddAlternative},
        {"second write of the journal's play-back", SaveStep::CopyWritten, 2, false, SavedChange::AddAlternative},
        {"old file whole", SaveStep::OldFileSettled, 0, false, SavedChange::AddAlternative},
        {"renamed", SaveStep::Renamed, 0, true, SavedChange::AddAlternative},
        // Played after the rename, the journal would write the deleted rows'
        // old pages into a file that no longer has them.
        {"renamed, the rows the journal holds deleted", SaveStep::Renamed, 0, true, SavedChange::DeleteJournalledRows,
         30},
    };
    const std::string old = Content(Base());
    int row = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const wxString folder = NewFolder(wxString::Format(wxS("save-%d"), row++));
        const wxString path = folder + wxS("/House.orvex");
        // A row that cannot be laid out fails alone; the next rows still run.
        const bool laidOut = wxCopyFile(Base(), path) &&
                             crashvfs::KillChildWriting(std::string(path.utf8_str()), kHalfDelete, s.journalWrites) &&
                             DatabaseFileSet(path).HasSideContent();
        EXPECT_TRUE(laidOut);
        if (!laidOut)
            continue;

        EXPECT_TRUE(KilledInChild([&] {
            ModelFile file;
            if (!file.OpenWorkingCopy(path))
                _exit(2);
            if (!MakeChange(file.GetWorkingPath(), s.change))
                _exit(3);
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
        EXPECT_FALSE(left.empty());
        if (!left.empty()) {
            const std::string saved = Content(left);
            EXPECT_NE(old, saved);
            EXPECT_EQ(s.replaced ? saved : old, now);
            EXPECT_EQ("", testfiles::SideFilesBeside(left));
        }
        ModelFile::SweepLeftWorkingCopies(wxFileName::GetTempDir(), -1);
        EXPECT_EQ(wxString(), LeftWorkingCopy());
    }
}

// Another model's hot journal put beside the open model's file before a
// save (a sync tool, a restore): played in, it would damage the file. The
// save refuses and names it, and the file, the journal and the working copy
// stay as they were, so that a save once it is moved away still holds all.
TEST(CrashRecovery, AForeignJournalAppearingBeforeASaveIsNeverPlayedIntoTheUsersFile) {
    const wxString folder = NewFolder(wxS("foreign-before-save"));
    const wxString path = folder + wxS("/House.orvex");
    ASSERT_TRUE(wxCopyFile(Base(), path));
    const std::string journal = ForeignHotJournal();

    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(path));
    ASSERT_TRUE(MakeChange(file.GetWorkingPath(), SavedChange::AddAlternative));
    const std::string changed = Content(file.GetWorkingPath());
    testfiles::WriteBytes(path + wxS("-journal"), journal);
    ASSERT_TRUE(DatabaseFileSet(path).NeedsRecovery());
    const auto before = Snapshot(folder);

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "first save" : "second save");
        EXPECT_EQ(ModelFileSave::WriteFailed, file.Save());
        EXPECT_EQ(FileSetFailure::Damaged, file.GetLastError().failure);
        EXPECT_EQ(path + wxS("-journal"), file.GetLastError().path);
        // The file and the journal byte for byte, and nothing else there.
        EXPECT_EQ(before, Snapshot(folder));
        EXPECT_EQ(changed, Content(file.GetWorkingPath()));
    }
    // Nothing of the judging is left in the private folder.
    const wxString working = file.GetWorkingPath();
    wxDir privateFolder(wxFileName(working).GetPath());
    wxString name;
    EXPECT_FALSE(privateFolder.GetFirst(&name, wxString(SaveCheckCopyPrefix) + wxS("*"), wxDIR_FILES)) << name;

    // Moved away, the journal is nobody's, and the save holds all.
    ASSERT_TRUE(wxRenameFile(path + wxS("-journal"), folder + wxS("/moved-journal")));
    ASSERT_EQ(ModelFileSave::Saved, file.Save());
    EXPECT_EQ(changed, Content(path));
    EXPECT_EQ("ok", Integrity(path));
}

// The copy on which a save judges a journal lies in the private folder, which
// another machine sharing the temporary folder sweeps too: its name says
// whose process on which machine made it.
TEST(CrashRecovery, TheCopyASaveJudgesAJournalOnNamesThisMachine) {
    const wxString folder = NewFolder(wxS("check-copy-name"));
    const wxString path = folder + wxS("/House.orvex");
    ASSERT_TRUE(wxCopyFile(Base(), path));
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(path));
    testfiles::WriteBytes(path + wxS("-journal"), ForeignHotJournal());
    ASSERT_TRUE(DatabaseFileSet(path).NeedsRecovery());

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, wxFileName(file.GetWorkingPath()).GetPath().fn_str(), IN_CREATE), 0);
    EXPECT_EQ(ModelFileSave::WriteFailed, file.Save());
    std::vector<wxString> made;
    alignas(inotify_event) char events[16 * 1024];
    for (ssize_t got; (got = read(watch, events, sizeof(events))) > 0;) {
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0)
                made.push_back(wxString(event->name, *wxConvFileName));
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    size_t checks = 0;
    for (const wxString& name : made) {
        if (!name.StartsWith(SaveCheckCopyPrefix))
            continue;
        ++checks;
        const ProgramFileNames::ParsedName parsed = ProgramFileNames::Parse(name);
        EXPECT_EQ(ProgramFileNames::NameKind::CheckCopy, parsed.kind) << name;
        EXPECT_EQ(static_cast<long>(getpid()), parsed.pid) << name;
        EXPECT_EQ(ProgramFileNames::HostTag(), parsed.host) << name;
    }
    EXPECT_GT(checks, 0u);
}

// A writer of another program killed while the model is open leaves its
// journal beside the user's file, with holes past its records: the save
// judges it under the save's progress, writing only what SQLite reads.
TEST(CrashRecovery, AJournalAppearingWhileTheModelIsOpenIsJudgedUnderTheSavesProgressAsFarAsSQLiteReadsIt) {
    const wxString folder = NewFolder(wxS("appearing-sparse"));
    const wxString path = folder + wxS("/House.orvex");
    ASSERT_TRUE(wxCopyFile(Base(), path));
    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(path));
    ASSERT_TRUE(MakeChange(file.GetWorkingPath(), SavedChange::AddAlternative));
    const std::string changed = Content(file.GetWorkingPath());
    LeaveHotJournal(path);
    ASSERT_EQ(0, truncate(wxString(path + wxS("-journal")).fn_str(), kBigHole));
    ASSERT_TRUE(DatabaseFileSet(path).NeedsRecovery());
    // The killed writer wrote the file: the user is asked first, and agrees.
    ASSERT_EQ(ModelFileSave::Changed, file.Save());
    file.AcceptChangedFile();

    enum class Phase : int { Copying, Judging, Done };
    Phase phase = Phase::Copying;
    int toldWhileJudging = 0;
    const auto previous = SetSaveStepHook([&phase](SaveStep step) {
        if (step == SaveStep::CopyWritten)
            phase = Phase::Judging;
        else if (step == SaveStep::SideFilesJudged)
            phase = Phase::Done;
    });
    const long long written = BytesWritten();
    const ModelFileSave saved = file.Save([&](wxFileOffset, wxFileOffset) {
        if (phase == Phase::Judging)
            ++toldWhileJudging;
    });
    const long long wrote = BytesWritten() - written;
    SetSaveStepHook(previous);

    ASSERT_EQ(ModelFileSave::Saved, saved) << file.GetLastError().path;
    EXPECT_GT(toldWhileJudging, 0) << "the judging told no progress";
    EXPECT_LT(wrote, kFewMegabytes);
    EXPECT_EQ(changed, Content(path));
    EXPECT_EQ("ok", Integrity(path));
    EXPECT_EQ("", testfiles::SideFilesBeside(path));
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

// What a start finds of ours in a folder: every name, to see that nothing
// half-made is left under a name anyone would take.
std::vector<std::string> NamesIn(const wxString& folder) {
    std::vector<std::string> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name))
        names.emplace_back(name.utf8_str());
    std::sort(names.begin(), names.end());
    return names;
}

// A logout's Keep killed at each of its steps, into a folder on the same
// file system as the temporary folder (a hard link) and on another one (a
// copy): the next start offers the unsaved work once, whole, under its
// model's name, and leaves nothing half-made behind.
TEST(CrashRecovery, AKeepKilledAtAnyStepLeavesOneWholeCopyOfferedOnceUnderItsName) {
    struct KeepKill {
        const char* what;
        KeepStep step;
        int passing; // the nth time the step is passed; 0: never killed
        bool acrossOnly;
    };
    const KeepKill kills[] = {
        {"name file written", KeepStep::NameWritten, 1, false},
        {"first block of the copy", KeepStep::BlockCopied, 1, true},
        {"third block of the copy", KeepStep::BlockCopied, 3, true},
        {"copy whole at the kept name, the working copy still there", KeepStep::CopyPlaced, 1, false},
        {"working copy gone", KeepStep::WorkingCopyRemoved, 1, false},
        {"not killed", KeepStep::NameWritten, 0, false},
    };
    struct Place {
        const char* what;
        wxString keptBase;
        bool across;
    };
    std::vector<Place> places = {{"same file system", testenv::TempDir() + wxS("/state-same"), false}};
    struct stat tmpSt {};
    struct stat shmSt {};
    if (stat(testenv::TempDir().fn_str(), &tmpSt) == 0 && stat("/dev/shm", &shmSt) == 0 && tmpSt.st_dev != shmSt.st_dev)
        places.push_back({"another file system",
                          wxString::Format(wxS("/dev/shm/orvex-keep-test-%ld"), static_cast<long>(getpid())), true});
    else
        ADD_FAILURE() << "no second file system at /dev/shm: the copy across file systems is not tried";

    int index = 0;
    for (const Place& place : places) {
        for (const KeepKill& k : kills) {
            if (k.acrossOnly && !place.across)
                continue;
            SCOPED_TRACE(std::string(place.what) + ": " + k.what);
            const wxString folder = NewFolder(wxString::Format(wxS("keep-%d"), ++index));
            const wxString temp = folder + wxS("/tmp");
            const wxString kept = place.keptBase + wxString::Format(wxS("-%d/orvex-uvr"), index);
            ASSERT_TRUE(wxFileName::Mkdir(temp, 0700));
            const wxString user = folder + wxS("/House.orvex");
            ASSERT_TRUE(wxCopyFile(Base(), user));
            ASSERT_GT(wxFileName::GetSize(user).GetValue(), 3u * 64 * 1024);

            const bool killed = KilledInChild([&] {
                wxSetEnv(wxS("TMPDIR"), temp);
                ModelFile file;
                if (!file.OpenWorkingCopy(user))
                    _exit(2);
                {
                    Model model;
                    if (model.Open(file.GetWorkingPath()) != 0 ||
                        !model.CreateAlternative(wxS("Lakeside"), wxString(), false))
                        _exit(3);
                    model.Close();
                }
                int passed = 0;
                const auto restore = SetKeepStepHook([&](KeepStep step) {
                    if (step == k.step && ++passed == k.passing)
                        kill(getpid(), SIGKILL);
                });
                if (file.Keep(kept).empty())
                    _exit(5);
            });
            EXPECT_EQ(k.passing != 0, killed);

            // The next start.
            const std::vector<::LeftWorkingCopy> offered = ModelFile::FindLeftCopies(temp, kept, 7L * 24 * 60 * 60);
            ASSERT_EQ(1u, offered.size());
            const wxString copy = offered[0].path;
            EXPECT_EQ(wxS("House"), offered[0].modelName);
            EXPECT_EQ("ok", Integrity(copy));
            EXPECT_EQ(std::to_string(kAlternatives + 1), testfiles::Rows(copy, "SELECT count(*) FROM Alternative"));
            EXPECT_FALSE(offered[0].removed);
            // Nothing else of it anywhere: the copy and its name file, in
            // one of the two folders.
            const std::string copyName(wxFileName(copy).GetFullName().utf8_str());
            std::vector<std::string> ours = {"." + copyName + ".model", copyName};
            if (offered[0].kept) {
                EXPECT_EQ(ours, NamesIn(kept));
                EXPECT_EQ(std::vector<std::string>(), NamesIn(temp));
            } else {
                EXPECT_EQ(std::vector<std::string>(), NamesIn(kept));
                ours.emplace_back(wxString(PrivateFolder::MarkName()).utf8_str());
                std::sort(ours.begin(), ours.end());
                EXPECT_EQ(ours, NamesIn(wxFileName(copy).GetPath()));
                EXPECT_EQ(std::vector<std::string>{std::string(wxFileName(copy).GetPath().AfterLast('/').utf8_str())},
                          NamesIn(temp));
            }
            wxFileName::Rmdir(wxFileName(kept).GetPath(), wxPATH_RMDIR_RECURSIVE);
        }
    }
}

} // namespace

namespace {

// A save over a model whose journal is a link, killed while it puts a copy
// of the journal in the link's place (here by the file-size limit, at its
// first write), leaves that copy and the save's own temporary beside the
// model. Both are proved this program's by their names, and the next open
// of the model removes them; the model, its journal link and what the link
// names stay as they were.
TEST(CrashRecovery, TheTemporariesOfASaveKilledBesideAJournalLinkGoAtTheNextOpen) {
    const wxString folder = NewFolder(wxS("journal-link"));
    const wxString path = folder + wxS("/House.orvex");
    ASSERT_TRUE(wxCopyFile(Base(), path));
    LeaveHotJournal(path);
    const wxString elsewhere = NewFolder(wxS("journal-link-journals")) + wxS("/hot");
    ASSERT_TRUE(wxRenameFile(path + wxS("-journal"), elsewhere));
    ASSERT_EQ(0, symlink(elsewhere.fn_str(), wxString(path + wxS("-journal")).fn_str()));
    const std::map<std::string, std::string> before = Snapshot(folder);

    const pid_t child = fork();
    if (child == 0) {
        ModelFile file;
        if (!file.OpenWorkingCopy(path))
            _exit(2);
        // Once the journal is judged, no file may grow past 1 KiB: the next
        // write is the journal's copy in the link's place.
        SetSaveStepHook([](SaveStep step) {
            if (step != SaveStep::SideFilesJudged)
                return;
            const rlimit none{0, 0};
            const rlimit small{1024, 1024};
            if (setrlimit(RLIMIT_CORE, &none) != 0 || setrlimit(RLIMIT_FSIZE, &small) != 0)
                _exit(3);
        });
        file.Save();
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const std::map<std::string, std::string> killed = Snapshot(folder);
    ASSERT_EQ(before.size() + 2, killed.size());
    for (const auto& [name, what] : killed) {
        if (before.count(name) == 0) {
            EXPECT_NE(std::string::npos, name.find("/.~OVXSave.")) << name;
        }
    }

    ModelFile file;
    ASSERT_TRUE(file.OpenWorkingCopy(path));
    EXPECT_EQ(before, Snapshot(folder));
}

// Every alternative renamed in one transaction that spills into the file.
const char* const kSpillingRenames = "PRAGMA cache_size=5; BEGIN; UPDATE Alternative SET Name = Name || ' (never "
                                     "committed)'";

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
        testfiles::HeldWriter writer(path, kSpillingRenames);
        ASSERT_TRUE(writer.Holding());
        // The renames are in the file, the journal beside it.
        ASSERT_NE(before, testfiles::ReadBytes(path));

        int waits = 0;
        ModelFile file;
        const bool opened = file.OpenWorkingCopy(path, [&](wxFileOffset done, wxFileOffset total) {
            if (total == kWaitingForOtherProgram && ++waits == 5 && c.rollBack == RollBack::DuringTheWait)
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
// Turning the file to log mode wrote it, which the user agrees to first.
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

    EXPECT_EQ(ModelFileSave::Changed, file.Save());
    file.AcceptChangedFile();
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
