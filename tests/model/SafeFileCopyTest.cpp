// Replacing a file by a copy never leaves it half written.
#include "model/SafeFileCopy.h"

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filename.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <utility>
#include <vector>

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

std::string Pattern(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

mode_t ModeOf(const wxString& path) {
    struct stat st {};
    stat(path.fn_str(), &st);
    return st.st_mode & 07777;
}

size_t FileCount(const wxString& folder) {
    wxArrayString files;
    return wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
}

struct SafeCopyFixture : ::testing::Test {
    void SetUp() override {
        folder = testenv::TempDir() + wxS("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        source = testenv::TempDir() + wxS("/source-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        target = folder + wxS("/House.orvex");
    }
    wxString folder, source, target;
};

TEST_F(SafeCopyFixture, ReplacesTheTargetAndKeepsItsPermissions) {
    const std::string fresh = Pattern(200 * 1024 + 17, 'a');
    WriteBytes(source, fresh);
    WriteBytes(target, "old model");
    ASSERT_EQ(0, chmod(target.fn_str(), 0640));

    ASSERT_TRUE(ReplaceFileWithCopy(source, target));
    EXPECT_EQ(fresh, ReadBytes(target));
    EXPECT_EQ(0640u, ModeOf(target));
    EXPECT_EQ(1u, FileCount(folder)); // nothing left beside it
}

TEST_F(SafeCopyFixture, NewTargetGetsTheUsualPermissions) {
    WriteBytes(source, "model");
    const mode_t mask = umask(022);
    const bool copied = ReplaceFileWithCopy(source, target);
    umask(mask);
    ASSERT_TRUE(copied);
    EXPECT_EQ("model", ReadBytes(target));
    EXPECT_EQ(0644u, ModeOf(target));
}

// Writes stop with EFBIG once the file passes the size limit: a disk that
// fills up in the middle of a save. Works for root too, unlike permissions.
TEST_F(SafeCopyFixture, SaveThatFailsHalfWayLeavesTheOriginalByteIdentical) {
    const std::string original = Pattern(3000, 'o');
    WriteBytes(source, Pattern(512 * 1024, 'n'));
    WriteBytes(target, original);
    ASSERT_EQ(0, chmod(target.fn_str(), 0604));

    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 100 * 1024;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    const bool copied = ReplaceFileWithCopy(source, target);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(copied);
    EXPECT_EQ(original, ReadBytes(target));
    EXPECT_EQ(0604u, ModeOf(target));
    EXPECT_EQ(1u, FileCount(folder));
}

TEST_F(SafeCopyFixture, RefusedCopiesTouchNothing) {
    WriteBytes(target, "kept");
    // No source.
    EXPECT_FALSE(ReplaceFileWithCopy(source + wxS(".missing"), target));
    EXPECT_EQ("kept", ReadBytes(target));
    EXPECT_EQ(1u, FileCount(folder));

    WriteBytes(source, "model");
    // A folder that does not exist (removed under the program's feet).
    EXPECT_FALSE(ReplaceFileWithCopy(source, folder + wxS("/gone/House.orvex")));
    // A folder where the file should be.
    const wxString directory = folder + wxS("/Sub.orvex");
    ASSERT_TRUE(wxFileName::Mkdir(directory));
    EXPECT_FALSE(ReplaceFileWithCopy(source, directory));
    EXPECT_TRUE(wxDirExists(directory));
    EXPECT_EQ(1u, FileCount(folder));
}

bool IsLink(const wxString& path) {
    struct stat st {};
    return lstat(path.fn_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void Age(const wxString& path, long seconds) {
    utimbuf times{};
    times.actime = times.modtime = std::time(nullptr) - seconds;
    ASSERT_EQ(0, utime(path.fn_str(), &times));
}

// The link stays a link and the file it names gets the new content; the
// temporary file is made beside the real file, not beside the link.
TEST_F(SafeCopyFixture, SavingThroughALinkKeepsTheLink) {
    const wxString elsewhere = folder + wxS("/real");
    ASSERT_TRUE(wxFileName::Mkdir(elsewhere));
    const wxString real = elsewhere + wxS("/Real.orvex");
    WriteBytes(real, "old model");
    ASSERT_EQ(0, chmod(real.fn_str(), 0640));
    WriteBytes(source, "new model");

    struct LinkCase {
        const char* link;   // in folder
        const char* points; // what the link holds
    };
    const LinkCase kLinks[] = {
        {"Absolute.orvex", nullptr}, // filled in below: the real file's full path
        {"Relative.orvex", "real/Real.orvex"},
        {"Chain.orvex", "Relative.orvex"},
    };
    for (const LinkCase& c : kLinks) {
        const wxString link = folder + wxS("/") + c.link;
        const wxString points = c.points ? wxString(c.points) : real;
        ASSERT_EQ(0, symlink(points.fn_str(), link.fn_str())) << c.link;
    }
    for (const LinkCase& c : kLinks) {
        const wxString link = folder + wxS("/") + c.link;
        const std::string content = std::string("saved through ") + c.link;
        WriteBytes(source, content);
        ASSERT_TRUE(ReplaceFileWithCopy(source, link)) << c.link;
        EXPECT_TRUE(IsLink(link)) << c.link;
        EXPECT_EQ(content, ReadBytes(real)) << c.link;
        EXPECT_EQ(0640u, ModeOf(real)) << c.link;
    }
    EXPECT_EQ(1u, FileCount(elsewhere)); // the real file alone, no temporary file left

    // A dangling link: the save makes the file that it names.
    const wxString dangling = folder + wxS("/Dangling.orvex");
    ASSERT_EQ(0, symlink("real/New.orvex", dangling.fn_str()));
    WriteBytes(source, "first save");
    ASSERT_TRUE(ReplaceFileWithCopy(source, dangling));
    EXPECT_TRUE(IsLink(dangling));
    EXPECT_EQ("first save", ReadBytes(elsewhere + wxS("/New.orvex")));

    // A loop of links has no file behind it: refused, nothing made.
    const wxString loopA = folder + wxS("/LoopA.orvex");
    const wxString loopB = folder + wxS("/LoopB.orvex");
    ASSERT_EQ(0, symlink("LoopB.orvex", loopA.fn_str()));
    ASSERT_EQ(0, symlink("LoopA.orvex", loopB.fn_str()));
    EXPECT_FALSE(ReplaceFileWithCopy(source, loopA));
    EXPECT_TRUE(IsLink(loopA));
    EXPECT_TRUE(IsLink(loopB));
}

// A ".." after a link goes up from where the link leads, as the kernel and
// SQLite take it; dropping it as text first would name another file, which
// the save would then overwrite.
TEST_F(SafeCopyFixture, ADotDotAfterALinkIsTakenWhereTheLinkLeads) {
    struct DotDotCase {
        const char* name;
        /// Links to make in the case's folder: each name and what it holds.
        std::vector<std::pair<const char*, const char*>> links;
        /// The path the user gives, in the case's folder.
        const char* given;
        /// The file the kernel opens for it, and another that the text
        /// without its ".." would name.
        const char* real;
        const char* decoy;
    };
    const DotDotCase kCases[] = {
        {"a link to a folder, then a link in it that goes up",
         {{"models", "store/a"}, {"store/a/link.orvex", "../real/m.orvex"}},
         "models/link.orvex",
         "store/real/m.orvex",
         "real/m.orvex"},
        {"up from a linked folder", {{"lx/link", "a/b"}}, "lx/link/../m.orvex", "lx/a/m.orvex", "lx/m.orvex"},
        {"a new name up from a linked folder",
         {{"nx/link", "a/b"}},
         "nx/link/../new.orvex",
         "nx/a/new.orvex",
         "nx/new.orvex"},
    };
    // The test's own folder as the kernel names it: the temporary folder
    // may itself lie behind a link.
    char* resolved = realpath(folder.fn_str(), nullptr);
    ASSERT_NE(nullptr, resolved);
    const wxString physical(resolved, *wxConvFileName);
    free(resolved);
    int row = 0;
    for (const DotDotCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const wxString base = physical + wxString::Format(wxS("/case-%d/"), row++);
        for (const char* made : {"store/a", "store/real", "real", "lx/a/b", "nx/a/b"})
            wxFileName::Mkdir(base + made, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        for (const auto& [name, points] : c.links)
            EXPECT_EQ(0, symlink(points, wxString(base + name).fn_str())) << name;
        const wxString real = base + c.real;
        const wxString decoy = base + c.decoy;
        const bool isNew = std::string(c.real).find("new") != std::string::npos;
        if (!isNew)
            WriteBytes(real, "the model the kernel opens");
        WriteBytes(decoy, "another model");

        EXPECT_EQ(real, DatabaseFileSet(base + c.given).GetRealPath());
        EXPECT_EQ(wxS("file://") + real, SQLiteFileUri(real));
        WriteBytes(source, "saved");
        EXPECT_TRUE(ReplaceFileWithCopy(source, base + c.given));
        EXPECT_EQ("saved", ReadBytes(real));
        EXPECT_EQ("another model", ReadBytes(decoy));
    }
    // A relative path is read against the working folder, ".." included.
    const wxString working = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(physical + wxS("/case-1/lx")));
    const wxString relative = DatabaseFileSet(wxS("link/../m.orvex")).GetRealPath();
    const wxString uri = SQLiteFileUri(wxS("link/../m.orvex"));
    wxSetWorkingDirectory(working);
    EXPECT_EQ(physical + wxS("/case-1/lx/a/m.orvex"), relative);
    EXPECT_EQ(wxS("file://") + physical + wxS("/case-1/lx/link/../m.orvex"), uri);
}

// A save killed before its rename leaves its temporary file; the next save
// in that folder removes it, but only an old one with this program's prefix:
// a young one may belong to a save that is running now.
TEST_F(SafeCopyFixture, NextSaveRemovesStaleTemporaryFilesOnly) {
    WriteBytes(target, "old model");
    WriteBytes(source, "new model");
    const wxString prefix = folder + wxS("/") + SaveTempFilePrefix;
    const wxString stale = prefix + wxS("House.orvex.Ab12Cd");
    const wxString staleOther = prefix + wxS("Other.orvex.Zz99Yy");
    const wxString young = prefix + wxS("House.orvex.Ef34Gh");
    const wxString foreign = folder + wxS("/.House.orvex.Ij56Kl");
    const wxString staleDir = prefix + wxS("Folder");
    for (const wxString& path : {stale, staleOther, young, foreign})
        WriteBytes(path, std::string(4096, 'x'));
    ASSERT_TRUE(wxFileName::Mkdir(staleDir));
    Age(stale, 3600);
    Age(staleOther, 24 * 3600);
    Age(foreign, 3600);
    Age(staleDir, 3600);
    // A link with our prefix: neither followed nor removed.
    const wxString staleLink = prefix + wxS("Link");
    ASSERT_EQ(0, symlink(target.fn_str(), staleLink.fn_str()));

    ASSERT_TRUE(ReplaceFileWithCopy(source, target));
    EXPECT_EQ("new model", ReadBytes(target));
    EXPECT_FALSE(wxFileExists(stale));
    EXPECT_FALSE(wxFileExists(staleOther));
    EXPECT_TRUE(wxFileExists(young));
    EXPECT_TRUE(wxFileExists(foreign));
    EXPECT_TRUE(wxDirExists(staleDir));
    EXPECT_TRUE(IsLink(staleLink));
    EXPECT_EQ("new model", ReadBytes(staleLink));
}

// Root saving another user's file gives it back to that user.
TEST_F(SafeCopyFixture, KeepsOwnerAndGroup) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    WriteBytes(target, "old model");
    WriteBytes(source, "new model");
    ASSERT_EQ(0, chown(target.fn_str(), 4321, 4322));
    ASSERT_EQ(0, chmod(target.fn_str(), 02660));

    ASSERT_TRUE(ReplaceFileWithCopy(source, target));
    struct stat st {};
    ASSERT_EQ(0, stat(target.fn_str(), &st));
    EXPECT_EQ(4321u, st.st_uid);
    EXPECT_EQ(4322u, st.st_gid);
    EXPECT_EQ(02660u, st.st_mode & 07777);
    EXPECT_EQ("new model", ReadBytes(target));
}

} // namespace

namespace {

// Other connections on the file being replaced, in this process as in any
// other: a reader reads on while the file is replaced, and is not waited
// for; a change under way is waited for under progress, then refused as
// Writing with the file and its journal as they were, and stays the
// writer's to commit.
TEST_F(SafeCopyFixture, AReaderReadsOnAndAChangeUnderWayIsNeverTaken) {
    struct Case {
        const char* what;
        const char* held;
        bool saved;
    };
    const Case cases[] = {
        {"a reader in a read transaction", "BEGIN; SELECT count(*) FROM t", true},
        {"a writer holding a change in its cache", "BEGIN IMMEDIATE; UPDATE t SET x = 'theirs'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxRemoveFile(source);
        wxRemoveFile(target);
        testfiles::Sql(source, {"CREATE TABLE t(x)", "INSERT INTO t VALUES ('ours')"});
        testfiles::Sql(target, {"CREATE TABLE t(x)", "INSERT INTO t VALUES ('old')"});
        sqlite3* other = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(target.utf8_str(), &other));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, c.held, nullptr, nullptr, nullptr));
        const std::string file = ReadBytes(target);
        const std::string journal = ReadBytes(target + wxS("-journal"));

        // A wait is told as progress with no end in sight.
        int waits = 0;
        const CopyProgress progress = [&waits](wxFileOffset, wxFileOffset total) {
            waits += total == kWaitingForOtherProgram;
        };
        FileSetError error;
        EXPECT_EQ(c.saved, ReplaceFileWithCopy(source, target, progress, CopyFilter(), &error));
        EXPECT_EQ(c.saved, waits == 0) << waits;
        if (c.saved) {
            EXPECT_EQ(FileSetFailure::None, error.failure);
            EXPECT_EQ("ours", testfiles::Rows(target, "SELECT x FROM t"));
        } else {
            EXPECT_EQ(FileSetFailure::Writing, error.failure);
            EXPECT_EQ(file, ReadBytes(target));
            EXPECT_EQ(journal, ReadBytes(target + wxS("-journal")));
        }
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, "SELECT count(*) FROM t; COMMIT", nullptr, nullptr, nullptr))
            << sqlite3_errmsg(other);
        sqlite3_close(other);
        EXPECT_EQ(c.saved ? "ours" : "theirs", testfiles::Rows(target, "SELECT x FROM t"));
        EXPECT_EQ("", testfiles::SideFilesBeside(target));
    }
}

// The flush of a big model's copy to the disk takes long on a busy machine:
// progress goes on being told while it lasts, not only once the bytes are
// written.
TEST_F(SafeCopyFixture, ABigModelIsFlushedTellingProgress) {
    testfiles::Sql(source, {"CREATE TABLE Filler(Data BLOB)", "INSERT INTO Filler VALUES (randomblob(20000000))"});
    const wxFileOffset size = wxFileName::GetSize(source).GetValue();
    ASSERT_GT(size, 20000000);
    int calls = 0;
    int whole = 0;
    ASSERT_TRUE(ReplaceFileWithCopy(source, target, [&](wxFileOffset done, wxFileOffset total) {
        ++calls;
        if (total == size && done == total)
            ++whole;
    }));
    EXPECT_EQ(ReadBytes(source), ReadBytes(target));
    EXPECT_GT(calls, 300); // a call per block written, too
    // Once the last block is written, and once for each 8 MB flushed.
    EXPECT_GE(whole, 1 + static_cast<int>((size + 8 * 1024 * 1024 - 1) / (8 * 1024 * 1024)));
}

} // namespace
