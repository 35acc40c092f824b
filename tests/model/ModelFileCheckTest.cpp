// Telling a model file from everything else where it lies, before anything
// is copied: the check agrees with what the store would answer on opening,
// and leaves the file and its folder as they were.
#include "model/Model.h"
#include "storage/DBManager.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

void BuildModel(const wxString& path) {
    Model model;
    ASSERT_EQ(0, model.Open(path));
    model.Close();
}

struct CheckCase {
    const char* name;
    std::function<void(const wxString&)> make;
    ModelFileKind kind;
    /// What Model::Open answers on a copy; -1 where the check is stricter.
    int storeAnswer;
};

TEST(ModelFileCheck, AnswersAsTheStoreWouldWithoutTouchingTheFile) {
    const CheckCase cases[] = {
        {"sound model", BuildModel, ModelFileKind::Model, ModelErrorNone},
        {"empty file", [](const wxString& p) { testfiles::WriteBytes(p, ""); }, ModelFileKind::Model, ModelErrorNone},
        {"text file", [](const wxString& p) { testfiles::WriteBytes(p, "House, 40\nFlat, 70\n"); },
         ModelFileKind::NotAModel, ModelErrorOpen},
        {"short file", [](const wxString& p) { testfiles::WriteBytes(p, "SQLite"); }, ModelFileKind::NotAModel,
         ModelErrorOpen},
        // Another program's database would otherwise open as an empty model
        // and be written over on Save.
        {"other database", [](const wxString& p) { testfiles::Sql(p, {"CREATE TABLE Places(url TEXT)"}); },
         ModelFileKind::NotAModel, -1},
        {"missing tables",
         [](const wxString& p) {
             BuildModel(p);
             testfiles::Sql(p, {"DROP TABLE RulerValues", "DROP TABLE DMRuler"});
         },
         ModelFileKind::MissingTables, ModelErrorMissingTables},
        // One ID on two rows: one item in the tree, and a delete of it takes both.
        {"criteria without key",
         [](const wxString& p) {
             BuildModel(p);
             testfiles::Sql(p, {"ALTER TABLE Criterion RENAME TO Kept",
                                "CREATE TABLE Criterion(ID INTEGER NOT NULL, ParentID INTEGER, Name VARCHAR(120), "
                                "Comments VARCHAR(2048), IsPreferredHigher INTEGER, Type INTEGER)",
                                "INSERT INTO Criterion SELECT * FROM Kept", "INSERT INTO Criterion SELECT * FROM Kept",
                                "DROP TABLE Kept"});
         },
         ModelFileKind::MissingKeys, ModelErrorMissingKeys},
        {"newer format",
         [](const wxString& p) {
             BuildModel(p);
             testfiles::Sql(p, {"UPDATE Properties SET Val = '2.0' WHERE Name = 'VER'"});
         },
         ModelFileKind::OtherFormat, ModelErrorUnreadableFormat},
        {"damaged pages",
         [](const wxString& p) {
             BuildModel(p);
             std::string bytes = testfiles::ReadBytes(p);
             for (size_t i = 100; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>(0xA5);
             testfiles::WriteBytes(p, bytes);
         },
         ModelFileKind::Unreadable, -1},
    };
    for (const CheckCase& c : cases) {
        const wxString folder = testenv::TempDir() + wxS("/check-") + wxString(c.name).BeforeFirst(' ');
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const wxString path = folder + wxS("/Model ?#%.orvex");
        c.make(path);
        const std::string before = testfiles::ReadBytes(path);
        const wxArrayString content = testfiles::FolderContent(folder);

        const ModelFileCheck check = CheckModelFile(path);
        EXPECT_EQ(c.kind, check.kind) << c.name;
        EXPECT_EQ(before, testfiles::ReadBytes(path)) << c.name;
        EXPECT_EQ(content, testfiles::FolderContent(folder)) << c.name;
        if (c.kind == ModelFileKind::MissingTables) {
            EXPECT_EQ(2u, check.missingTables.GetCount()) << c.name;
            EXPECT_NE(wxNOT_FOUND, check.missingTables.Index(wxS("RulerValues"))) << c.name;
            EXPECT_NE(wxNOT_FOUND, check.missingTables.Index(wxS("DMRuler"))) << c.name;
        }
        if (c.kind == ModelFileKind::MissingKeys) {
            EXPECT_EQ(wxArrayString(1, wxS("Criterion")), check.tablesWithoutKey) << c.name;
        }
        if (c.kind == ModelFileKind::OtherFormat) {
            EXPECT_DOUBLE_EQ(2.0, check.version) << c.name;
        }

        if (c.storeAnswer >= 0) {
            const wxString copy = folder + wxS("/copy.orvex");
            ASSERT_TRUE(wxCopyFile(path, copy));
            Model model;
            EXPECT_EQ(c.storeAnswer, model.Open(copy)) << c.name;
        }
    }
}

// The header's page count and page size, big-endian at their offsets.
void PutBigEndian(std::string& bytes, size_t at, size_t count, unsigned long value) {
    for (size_t i = 0; i < count; ++i)
        bytes[at + count - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

unsigned long BigEndian(const std::string& bytes, size_t at, size_t count) {
    unsigned long value = 0;
    for (size_t i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct LengthCase {
    const char* name;
    /// Page size of the model built (1 stands for 65536, as in the header).
    int pageSize;
    /// Turns the sound file's bytes into the file checked.
    std::function<void(std::string&, size_t page)> change;
    ModelFileKind kind;
};

TEST(ModelFileCheck, AFileShorterThanItsHeaderCountsIsCutShort) {
    const LengthCase cases[] = {
        {"exact length", 4096, [](std::string&, size_t) {}, ModelFileKind::Model},
        // SQLite opens the first, a part of its last page missing, as if
        // whole; the others it cannot read, which says less.
        {"cut by a byte", 4096, [](std::string& b, size_t) { b.pop_back(); }, ModelFileKind::CutShort},
        {"cut by a page", 4096, [](std::string& b, size_t page) { b.resize(b.size() - page); },
         ModelFileKind::CutShort},
        {"cut inside its first page", 4096, [](std::string& b, size_t) { b.resize(1000); }, ModelFileKind::CutShort},
        {"cut inside its header", 4096, [](std::string& b, size_t) { b.resize(60); }, ModelFileKind::CutShort},
        // SQLite reads the pages the header counts and never looks past them.
        {"trailing bytes", 4096, [](std::string& b, size_t) { b.append(1000, '\x5A'); }, ModelFileKind::Model},
        {"pages of 64 KiB, exact", 1, [](std::string&, size_t) {}, ModelFileKind::Model},
        {"pages of 64 KiB, cut by a byte", 1, [](std::string& b, size_t) { b.pop_back(); }, ModelFileKind::CutShort},
        // Where the header does not vouch for its count, SQLite counts the
        // file's pages itself, and so does nobody here.
        {"count 0", 4096, [](std::string& b, size_t) { PutBigEndian(b, 28, 4, 0); }, ModelFileKind::Model},
        {"count left stale by an older writer", 4096,
         [](std::string& b, size_t) {
             PutBigEndian(b, 28, 4, BigEndian(b, 28, 4) + 10);
             PutBigEndian(b, 92, 4, BigEndian(b, 24, 4) + 1);
         },
         ModelFileKind::Model},
    };
    for (const LengthCase& c : cases) {
        const wxString folder =
            testenv::TempDir() + wxS("/length-") + wxString::Format(wxS("%ld"), static_cast<long>(&c - cases));
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const wxString path = folder + wxS("/Sample.orvex");
        BuildModel(path);
        if (c.pageSize != 4096)
            testfiles::Sql(path, {"PRAGMA page_size = 65536", "VACUUM"});
        std::string bytes = testfiles::ReadBytes(path);
        ASSERT_EQ(static_cast<unsigned long>(c.pageSize), BigEndian(bytes, 16, 2)) << c.name;
        const size_t page = c.pageSize == 1 ? 65536 : static_cast<size_t>(c.pageSize);
        ASSERT_EQ(bytes.size(), BigEndian(bytes, 28, 4) * page) << c.name;
        ASSERT_GT(bytes.size(), 2 * page) << c.name;
        c.change(bytes, page);
        testfiles::WriteBytes(path, bytes);
        const wxArrayString content = testfiles::FolderContent(folder);

        EXPECT_EQ(c.kind, CheckModelFile(path).kind) << c.name;
        EXPECT_EQ(bytes, testfiles::ReadBytes(path)) << c.name;
        EXPECT_EQ(content, testfiles::FolderContent(folder)) << c.name;
    }
}

TEST(ModelFileCheck, LargeFileWithoutHeaderAndFolderAreRefusedAtOnce) {
    // 100 MB of zeros, sparse: only the first bytes are looked at.
    const wxString large = testfiles::NewPath(wxS("large.orvex"));
    const int fd = open(large.fn_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ftruncate(fd, 100L * 1024 * 1024));
    close(fd);
    EXPECT_EQ(ModelFileKind::NotAModel, CheckModelFile(large).kind);

    const wxString folder = testenv::TempDir() + wxS("/a folder.orvex");
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const ModelFileCheck check = CheckModelFile(folder);
    EXPECT_EQ(ModelFileKind::Unreadable, check.kind);
    EXPECT_NE(0, check.systemError);
    EXPECT_EQ(ModelFileKind::Unreadable, CheckModelFile(testenv::TempDir() + wxS("/missing.orvex")).kind);
}

} // namespace
