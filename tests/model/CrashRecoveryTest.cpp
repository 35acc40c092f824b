// A model file whose writer was killed in the middle of a commit: a child
// process is killed at a chosen write, and what it leaves is checked, opened
// and saved as the last committed state, as SQLite recovers it.
#include "model/Model.h"
#include "model/ModelFile.h"
#include "storage/DBManager.h"
#include "storage/DatabaseFileSet.h"

#include "CrashVfs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <csignal>
#include <string>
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

// The values as the file's own bytes hold them, its journal unread.
std::string ValueCountAsItLies(const wxString& path) {
    sqlite3* db = nullptr;
    const std::string uri = "file:" + std::string(path.utf8_str()) + "?immutable=1";
    std::string count = "unreadable";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM RulerValues", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = std::to_string(sqlite3_column_int(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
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

struct CrashCase {
    const char* name;
    /// Run by the child on the file, through SQLite's own calls.
    const char* sql;
    /// The write to the file that the child does not live to make; 0: the
    /// child is killed once the statements are done.
    int killAtWrite;
    /// Whether the statements count as committed (a log's commit does).
    bool committed;
    /// Whether the file left is shorter than its header records.
    bool cutShort;
};

TEST(CrashRecovery, AFileKilledMidCommitIsCheckedOpenedAndSavedAsItsLastCommittedState) {
    const CrashCase cases[] = {
        // Page 1 is written first, with the grown page count; the rest never is.
        {"grown and cut short",
         "BEGIN; CREATE TABLE Pad(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
         "INSERT INTO Pad SELECT randomblob(1000) FROM n; COMMIT;",
         2, false, true},
        // A small cache spills changed pages before the commit: the file's
        // length is right and half of the delete is in it.
        {"half written", "PRAGMA cache_size=5; BEGIN; DELETE FROM RulerValues WHERE rowid % 2 = 0; COMMIT;", 3, false,
         false},
        // A log's commit is not in the file until a checkpoint.
        {"committed in a log", "PRAGMA journal_mode=WAL; DELETE FROM RulerValues WHERE rowid % 2 = 0;", 0, true, false},
    };
    const wxString base = testfiles::NewPath(wxS("Rated.orvex"));
    BuildRatedModel(base);
    ASSERT_EQ(std::to_string(kAlternatives), ValueCountAsItLies(base));

    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString folder = testenv::TempDir() + wxS("/") + wxString::FromUTF8(c.name);
        ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
        const wxString path = folder + wxS("/House.orvex");
        const wxString reference = testenv::TempDir() + wxS("/reference.orvex");
        ASSERT_TRUE(wxCopyFile(base, path) && wxCopyFile(base, reference));
        if (c.committed)
            testfiles::Sql(reference, {c.sql});
        const std::string expected = Content(reference);
        ASSERT_TRUE(crashvfs::KillChildWriting(std::string(path.utf8_str()), c.sql, c.killAtWrite));

        // The state the case is about: a journal or a log beside the file.
        ASSERT_TRUE(DatabaseFileSet(path).HasSideContent());
        if (c.cutShort) {
            EXPECT_LT(static_cast<long long>(wxFileName::GetSize(path).GetValue()), RecordedLength(path));
        } else if (!c.committed) {
            EXPECT_NE(std::to_string(kAlternatives), ValueCountAsItLies(path));
        }
        const wxArrayString left = testfiles::FolderContent(folder);
        const std::string bytes = testfiles::ReadBytes(path);

        // Judged as SQLite recovers it, and left exactly as it was.
        EXPECT_EQ(ModelFileKind::Model, CheckModelFile(path).kind);
        EXPECT_EQ(left, testfiles::FolderContent(folder));
        EXPECT_EQ(bytes, testfiles::ReadBytes(path));

        ModelFile file;
        ASSERT_TRUE(file.OpenWorkingCopy(path));
        const wxString working = file.GetWorkingPath();
        EXPECT_EQ("", testfiles::SideFilesBeside(working));
        EXPECT_EQ(bytes, testfiles::ReadBytes(path));
        EXPECT_EQ(left, testfiles::FolderContent(folder));
        {
            Model model;
            ASSERT_EQ(0, model.Open(working));
            EXPECT_EQ(static_cast<size_t>(kAlternatives), model.GetAlternativeCount());
            model.Close();
        }
        EXPECT_EQ(expected, Content(working));
        EXPECT_EQ("ok", Integrity(working));

        // Nothing is left that a later open would play onto the saved model.
        ASSERT_EQ(ModelFileSave::Saved, file.Save());
        EXPECT_EQ("", testfiles::SideFilesBeside(path));
        EXPECT_EQ(expected, Content(path));
        EXPECT_EQ("ok", Integrity(path));
        wxRemoveFile(reference);
    }
}

} // namespace
