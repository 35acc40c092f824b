// Replacing a file by a copy never leaves it half written.
#include "model/SafeFileCopy.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filename.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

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

TEST(CopyFileContent, FillsAnOpenFile) {
    const wxString source = testenv::TempDir() + wxS("/content-source");
    const std::string bytes = Pattern(70 * 1024, 'c');
    WriteBytes(source, bytes);
    wxFile out;
    const wxString target = wxFileName::CreateTempFileName(testenv::TempDir() + wxS("/x"), &out);
    ASSERT_FALSE(target.empty());
    EXPECT_TRUE(CopyFileContent(source, out));
    out.Close();
    EXPECT_EQ(bytes, ReadBytes(target));

    wxFile closed;
    EXPECT_FALSE(CopyFileContent(source, closed));
    wxFile another;
    wxFileName::CreateTempFileName(testenv::TempDir() + wxS("/y"), &another);
    EXPECT_FALSE(CopyFileContent(testenv::TempDir(), another)); // a folder is no file
}

} // namespace
