#include "storage/DBTable.h"
#include "storage/SQLiteConnection.h"
#include "storage/SQLiteStatement.h"

#include "CrashVfs.h"
#include "SQLiteTestSupport.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using sqlitetest::Exec;
using sqlitetest::NewPath;
using sqlitetest::Rows;

namespace {

// A table whose rows carry every storage class, NULLs and a long name.
struct ConnectionFixture : ::testing::Test {
    void SetUp() override {
        path = NewPath();
        Exec(path, {
                       // Note has no declared type, so it keeps numbers as numbers.
                       "CREATE TABLE T(ID INTEGER, Name VARCHAR(120), Val DOUBLE, Note)",
                       "INSERT INTO T VALUES (1, 'Car', 0.25, 'x')",
                       "INSERT INTO T VALUES (NULL, NULL, NULL, NULL)",
                       "INSERT INTO T VALUES ('text in int', 42, 'text in double', 7)",
                       "INSERT INTO T VALUES (4294967295, "
                       "'abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqr', -1.5, '')",
                   });
        ASSERT_TRUE(conn.Open(path));
    }

    // Positions the connection's own result set on row `id` (1-based order).
    void Row(int n) {
        ASSERT_TRUE(conn.ExecSql(wxString::Format("SELECT ID, Name, Val, Note FROM T LIMIT 1 OFFSET %d", n - 1)));
        ASSERT_TRUE(conn.GetNext());
    }

    wxString path;
    SQLiteConnection conn;
};

TEST(SQLiteConnection, MissingPathCreatesAnEmptyDatabase) {
    const wxString path = NewPath(wxS("new.orvex"));
    SQLiteConnection conn;
    EXPECT_FALSE(conn.IsOpen());
    ASSERT_TRUE(conn.Open(path));
    EXPECT_TRUE(conn.IsOpen());
    EXPECT_EQ(DBMS_SQLITE, conn.Dbms());
    EXPECT_TRUE(conn.CommitTrans()) << "commit without a transaction still answers true";
    EXPECT_TRUE(conn.ExecSql(wxS("CREATE TABLE A(ID INTEGER)")));
    std::unique_ptr<CatalogInfo> catalog(conn.GetCatalog());
    EXPECT_EQ(1, catalog->tableCount);
    EXPECT_EQ(nullptr, catalog->tables);
    EXPECT_FALSE(conn.SetSqlLogging(true, wxS("/tmp/x.log"), false));
    conn.Close();
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_TRUE(wxFileName::FileExists(path));
}

TEST(SQLiteConnection, FileThatIsNoDatabaseOpensButAnswersNothing) {
    const wxString path = NewPath(wxS("junk.orvex"));
    {
        wxFFile f(path, "w");
        f.Write(wxString('x', 600));
    }
    SQLiteConnection conn;
    EXPECT_TRUE(conn.Open(path));
    EXPECT_FALSE(conn.ExecSql(wxS("SELECT name FROM sqlite_master")));
    EXPECT_FALSE(conn.GetNext());
    EXPECT_FALSE(conn.TableExists(wxS("Alternative")));
    std::unique_ptr<CatalogInfo> catalog(conn.GetCatalog());
    EXPECT_EQ(0, catalog->tableCount);
}

TEST_F(ConnectionFixture, TableExistsComparesNamesExactly) {
    Exec(path, {"CREATE TABLE Alternative(ID INTEGER)"});
    EXPECT_TRUE(conn.TableExists(wxS("Alternative")));
    EXPECT_FALSE(conn.TableExists(wxS("alternative")));
    EXPECT_FALSE(conn.TableExists(wxS("Alternativ")));
    EXPECT_FALSE(conn.TableExists(wxS("Alternative' OR '1'='1")));
}

TEST_F(ConnectionFixture, ReadsValuesOfMatchingTypes) {
    Row(1);
    std::int32_t id = -7;
    wchar_t name[TextBufferChars(120)];
    double val = 0;
    long length = 0;
    EXPECT_TRUE(conn.GetData(1, COLUMN_CTYPE_KEY, &id, sizeof(id), &length));
    EXPECT_EQ(1, id);
    EXPECT_EQ(static_cast<long>(sizeof(id)), length);
    EXPECT_TRUE(conn.GetData(2, COLUMN_CTYPE_TEXT, name, 120));
    EXPECT_STREQ(L"Car", name);
    EXPECT_TRUE(conn.GetData(3, COLUMN_CTYPE_DOUBLE, &val, sizeof(val)));
    EXPECT_DOUBLE_EQ(0.25, val);
    float single = 0;
    EXPECT_TRUE(conn.GetData(3, COLUMN_CTYPE_FLOAT, &single, sizeof(single)));
    EXPECT_FLOAT_EQ(0.25f, single);
}

TEST_F(ConnectionFixture, NullsReadAsEmptyAndZero) {
    Row(2);
    std::int32_t id = 99;
    std::int16_t flag = 99;
    double val = 99;
    wchar_t name[TextBufferChars(120)];
    std::wmemset(name, L'?', TextBufferChars(120));
    EXPECT_TRUE(conn.GetData(1, COLUMN_CTYPE_KEY, &id, sizeof(id)));
    EXPECT_TRUE(conn.GetData(1, COLUMN_CTYPE_FLAG, &flag, sizeof(flag)));
    EXPECT_TRUE(conn.GetData(2, COLUMN_CTYPE_TEXT, name, 120));
    EXPECT_TRUE(conn.GetData(3, COLUMN_CTYPE_DOUBLE, &val, sizeof(val)));
    EXPECT_EQ(0, id);
    EXPECT_EQ(0, flag);
    EXPECT_STREQ(L"", name);
    EXPECT_EQ(0.0, val);
}

TEST_F(ConnectionFixture, TypeMismatchesAndBadColumnsZeroFillAndFail) {
    Row(3);
    struct Case {
        int column;
        ColumnCType cType;
        const char* what;
    };
    const Case cases[] = {
        {1, COLUMN_CTYPE_KEY, "text in an INTEGER column"}, {3, COLUMN_CTYPE_DOUBLE, "text in a DOUBLE column"},
        {4, COLUMN_CTYPE_TEXT, "number read as text"},      {1, static_cast<ColumnCType>(6), "unknown C type"},
        {0, COLUMN_CTYPE_KEY, "column number 0"},           {5, COLUMN_CTYPE_KEY, "beyond the last column"},
    };
    for (const Case& c : cases) {
        unsigned char buffer[TextBufferChars(16) * sizeof(wchar_t)];
        std::memset(buffer, 0xAB, sizeof(buffer));
        const int size = c.cType == COLUMN_CTYPE_TEXT ? 16 : 8;
        EXPECT_FALSE(conn.GetData(c.column, c.cType, buffer, size)) << c.what;
        EXPECT_EQ(0, buffer[0]) << c.what;
        EXPECT_EQ(0, buffer[size - 1]) << c.what;
    }
    EXPECT_FALSE(conn.GetData(1, COLUMN_CTYPE_KEY, nullptr, 4)) << "no buffer";
}

// A column without a declared type keeps whole numbers as integers: read as
// a double they are the number, not 0.
TEST_F(ConnectionFixture, WholeNumberReadsAsADouble) {
    Row(3);
    double value = 0;
    EXPECT_TRUE(conn.GetData(4, COLUMN_CTYPE_DOUBLE, &value, 8));
    EXPECT_EQ(7.0, value);
}

// Text that another tool stored without being UTF-8 reads with U+FFFD in
// place of each byte that is no part of a well-formed sequence, never as
// the empty text.
TEST_F(ConnectionFixture, BrokenUtf8ReadsWithReplacementCharacters) {
    struct Utf8Case {
        const char* hex;
        const wchar_t* read;
    };
    const Utf8Case kCases[] = {
        {"436166C3A9", L"Caf\u00E9"},                 // well formed
        {"41F4908080", L"A\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"41C0AF42", L"A\uFFFD\uFFFDB"},              // overlong
        {"41EDA08042", L"A\uFFFD\uFFFD\uFFFDB"},      // a surrogate
        {"41E282", L"A\uFFFD\uFFFD"},                 // cut short at the end
        {"F09F988041", L"\U0001F600A"},               // four bytes, well formed
        {"FF", L"\uFFFD"},
    };
    for (const Utf8Case& c : kCases) {
        ASSERT_TRUE(conn.ExecSql(wxString::Format(wxS("SELECT CAST(X'%s' AS TEXT)"), c.hex)));
        ASSERT_TRUE(conn.GetNext());
        wchar_t buffer[TextBufferChars(120)];
        EXPECT_TRUE(conn.GetData(1, COLUMN_CTYPE_TEXT, buffer, 120)) << c.hex;
        EXPECT_EQ(std::wstring(c.read), std::wstring(buffer)) << c.hex;
    }
}

TEST_F(ConnectionFixture, TextIsCutToHalfTheByteSizeWithoutOverrun) {
    Row(4);
    // 120 bytes hold 60 characters; a canary right behind the buffer must
    // survive a 70-character name.
    struct {
        wchar_t name[TextBufferChars(120)];
        wchar_t canary[4];
    } guarded;
    std::wmemset(guarded.canary, L'#', 4);
    ASSERT_TRUE(conn.GetData(2, COLUMN_CTYPE_TEXT, guarded.name, 120));
    EXPECT_EQ(60u, std::wcslen(guarded.name));
    EXPECT_EQ(std::wstring(L"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefgh"), guarded.name);
    EXPECT_EQ(L'#', guarded.canary[0]);
    EXPECT_EQ(L'#', guarded.canary[3]);
}

TEST_F(ConnectionFixture, IntegersNarrowToTheBufferWidth) {
    Row(4);
    std::int32_t narrow = 0;
    std::int16_t flag = 0;
    std::int64_t wide = 0;
    EXPECT_TRUE(conn.GetData(1, COLUMN_CTYPE_KEY, &narrow, sizeof(narrow)));
    EXPECT_TRUE(conn.GetData(1, COLUMN_CTYPE_FLAG, &flag, sizeof(flag)));
    EXPECT_TRUE(conn.GetData(1, COLUMN_CTYPE_INTEGER, &wide, sizeof(wide)));
    EXPECT_EQ(-1, narrow) << "4294967295 is how -1 is written";
    EXPECT_EQ(-1, flag);
    EXPECT_EQ(4294967295LL, wide);
}

// A registered result set left mid-way must not survive a commit or close:
// SQLite refuses to drop a table while a statement on it is still active.
TEST_F(ConnectionFixture, CommitAndCloseFinishQueriesLeftMidway) {
    Exec(path, {"CREATE TABLE U(ID INTEGER)", "INSERT INTO U VALUES (1)", "INSERT INTO U VALUES (2)"});
    {
        DBTable table(&conn, wxS("U"), 1);
        std::int32_t id = 0;
        table.SetColDefs(0, wxS("ID"), COLUMN_KIND_INTEGER, &id, COLUMN_CTYPE_KEY, 4, true);
        ASSERT_TRUE(table.Query());
        ASSERT_TRUE(table.GetNext());
        EXPECT_TRUE(conn.CommitTrans());
        EXPECT_FALSE(table.GetNext()) << "the commit finished the query";
        EXPECT_TRUE(conn.ExecSql(wxS("DROP TABLE T")));

        ASSERT_TRUE(table.Query());
        ASSERT_TRUE(table.GetNext());
        conn.Close();
        EXPECT_FALSE(conn.IsOpen());
        EXPECT_FALSE(table.GetNext());
    }
    EXPECT_EQ("U", Rows(path, "SELECT name FROM sqlite_master"));
}

TEST(SQLiteConnection, NextRowWithoutStatementAndUnregisterKeepsOrder) {
    SQLiteConnection conn;
    wxSQLite3ResultSet empty;
    EXPECT_FALSE(conn.NextRow(&empty));
    EXPECT_EQ(1, testenv::CountAsserts([&] { EXPECT_FALSE(conn.NextRow(nullptr)); })) << "a caller's bug";
    EXPECT_FALSE(conn.ExecSql(wxS("SELECT 1"))) << "closed connection";
    EXPECT_FALSE(conn.TableExists(wxS("T")));
    // Unregistering a set that was never registered is harmless.
    conn.UnregisterResultSet(&empty);
    conn.FinishAllResultSets();
}

} // namespace

namespace {

// What the statement's typed reads make of every storage class, in the
// fixture's column order (ID, Name, Val, Note).
TEST_F(ConnectionFixture, StatementReadsEachColumnByItsStoredType) {
    SQLiteStatement rows(*conn.GetDatabase(), "SELECT ID, Name, Val, Note FROM T ORDER BY rowid");
    ASSERT_TRUE(rows.IsOk());
    using Type = SQLiteStatement::Type;
    struct RowCase {
        bool hasId;
        std::int32_t id;
        bool hasNumber;
        double number;
        const char* text; // Name as stored bytes; null when no text
        Type types[4];
        const char* valAsString; // Val as ReadString gives it
    };
    const RowCase kRows[] = {
        {true, 1, true, 0.25, "Car", {Type::Integer, Type::Text, Type::Float, Type::Text}, "0.25"},
        {false, 0, false, 0, nullptr, {Type::Null, Type::Null, Type::Null, Type::Null}, ""},
        // A text id and value; the name column keeps the number as text.
        {false, 0, false, 0, "42", {Type::Text, Type::Text, Type::Text, Type::Integer}, "text in double"},
        {false,
         0,
         true,
         -1.5,
         "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqr",
         {Type::Integer, Type::Text, Type::Float, Type::Text},
         "-1.5"},
    };
    for (const RowCase& c : kRows) {
        ASSERT_EQ(SQLiteStatement::Step::Row, rows.Next());
        std::int32_t id = -7;
        EXPECT_EQ(c.hasId, rows.ReadID(0, id));
        if (c.hasId) {
            EXPECT_EQ(c.id, id);
        }
        double number = -7;
        EXPECT_EQ(c.hasNumber, rows.ReadNumber(2, number));
        if (c.hasNumber) {
            EXPECT_DOUBLE_EQ(c.number, number);
        }
        size_t length = 99;
        const unsigned char* text = rows.ReadText(1, length);
        if (c.text)
            EXPECT_EQ(std::string(c.text), std::string(reinterpret_cast<const char*>(text), length));
        else
            EXPECT_TRUE(text == nullptr && length == 0);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(c.types[column], rows.TypeOf(column)) << column;
        EXPECT_EQ(c.types[0] == Type::Null, rows.IsNull(0));
        EXPECT_EQ(wxString(c.valAsString), rows.ReadString(2));
    }
    EXPECT_EQ(SQLiteStatement::Step::Done, rows.Next());
}

TEST(SQLiteStatement, IdsOutsideTheIdRangeAreNoIds) {
    const long long kCases[][2] = {{INT32_MAX, 1}, {INT32_MIN, 1}, {4294967295LL, 0}, {-2147483649LL, 0}};
    for (const auto& c : kCases) {
        std::int32_t id = 0;
        EXPECT_EQ(c[1] != 0, IDFromInteger(c[0], id)) << c[0];
    }
}

// Bound writes run again and again on one statement; what fails is kept on
// the connection as its last error, with the statement.
TEST_F(ConnectionFixture, BoundStatementsWriteAndKeepTheirFailuresOnTheConnection) {
    ASSERT_TRUE(conn.ExecSql(wxS("CREATE TABLE U(ID INTEGER UNIQUE, Name TEXT, Val DOUBLE)")));
    SQLiteStatement insert(conn, "INSERT INTO U VALUES (?, ?, ?)");
    ASSERT_TRUE(insert.IsOk());
    for (int id : {1, 2}) {
        ASSERT_TRUE(insert.Bind(1, id) &&
                    insert.Bind(2, wxString::FromUTF8("Stra\xC3\x9F"
                                                      "e")) &&
                    insert.Bind(3, 0.5 * id));
        int changed = -1;
        EXPECT_TRUE(insert.Execute(&changed)) << id;
        EXPECT_EQ(1, changed) << id;
    }
    EXPECT_EQ("1|Stra\xC3\x9F"
              "e|0.5\n2|Stra\xC3\x9F"
              "e|1.0",
              Rows(path, "SELECT ID || '|' || Name || '|' || Val FROM U ORDER BY ID"));

    // A row the table refuses: false, the cause kept, and the statement
    // still runs with the next values.
    ASSERT_TRUE(insert.Bind(1, 2));
    int changed = -1;
    EXPECT_FALSE(insert.Execute(&changed));
    EXPECT_EQ(0, changed);
    EXPECT_NE(wxNOT_FOUND, conn.GetErrorMessage().Find(wxS("UNIQUE")));
    ASSERT_TRUE(insert.Bind(1, 3));
    EXPECT_TRUE(insert.Execute());

    SQLiteStatement update(conn, "UPDATE U SET Val = ? WHERE ID > ?");
    int updated = -1;
    EXPECT_TRUE(update.Bind(1, 9.0) && update.Bind(2, 1) && update.Execute(&updated));
    EXPECT_EQ(2, updated);

    SQLiteStatement missing(conn, "INSERT INTO Missing VALUES (?)");
    EXPECT_FALSE(missing.IsOk());
    EXPECT_NE(wxNOT_FOUND, conn.GetErrorMessage().Find(wxS("Missing")));
    EXPECT_FALSE(missing.Bind(1, 1));
    EXPECT_FALSE(missing.Execute());

    EXPECT_FALSE(insert.Bind(4, 1)); // no such parameter
    EXPECT_NE(wxNOT_FOUND, conn.GetErrorMessage().Find(wxS("range")));

    SQLiteConnection closed;
    SQLiteStatement nowhere(closed, "SELECT 1");
    EXPECT_FALSE(nowhere.IsOk());
    EXPECT_EQ(wxS("no open database"), closed.GetErrorMessage());
}

// The savepoints under the store's units: the state they leave and what a
// refusal keeps.
// SQLite answers a read the disk failed (EIO) as a damaged file, with no
// more than "malformed": the connection still tells it as the disk refusing
// a read, with the disk's own reason, each time it comes; while a file
// whose bytes are damaged is told as damaged, never as a refused read.
TEST(SQLiteConnection, AReadTheDiskFailsIsToldApartFromADamagedFile) {
    crashvfs::Install();
    const wxString path = NewPath(wxS("misread.orvex"));
    Exec(path, {"CREATE TABLE T(ID INTEGER)", "INSERT INTO T VALUES (1)"});
    const std::string name(wxFileName(path).GetFullName().utf8_str());
    SQLiteConnection conn;
    ASSERT_TRUE(conn.Open(path));
    ASSERT_TRUE(conn.ExecSql(wxS("SELECT count(*) FROM T")));
    // Twice the same number: SQLite keeps a file's last number for good,
    // so the second is no new number on the file.
    for (const char* what : {"a first failed read", "the same failure again"}) {
        SCOPED_TRACE(what);
        crashvfs::RefuseAt(crashvfs::Refused::Read, 1, EIO, name, false, crashvfs::Files::Database);
        const bool inserted = conn.ExecSql(wxS("INSERT INTO T VALUES (2)"));
        crashvfs::StopRefusing();
        ASSERT_TRUE(crashvfs::HasRefused());
        EXPECT_FALSE(inserted);
        EXPECT_NE(wxNOT_FOUND, conn.GetErrorMessage().Find(wxS("malformed"))) << conn.GetErrorMessage();
        EXPECT_TRUE(conn.HasFileSystemRefusal());
        EXPECT_TRUE(conn.RefusalWasRead());
        EXPECT_EQ(EIO, conn.RefusalErrno());
        EXPECT_EQ(wxSysErrorMsgStr(EIO), conn.FileSystemReason());
        EXPECT_TRUE(conn.SawDamagedFile());
        EXPECT_TRUE(conn.StillReads());
        conn.ForgetFileSystemRefusal();
        EXPECT_FALSE(conn.SawDamagedFile());
    }
    EXPECT_EQ("1", Rows(path, "SELECT group_concat(ID) FROM T"));

    // The table's page overwritten: a damaged file, and no disk behind it.
    const wxString damaged = NewPath(wxS("damaged.orvex"));
    Exec(damaged, {"PRAGMA page_size = 4096", "CREATE TABLE T(ID INTEGER)", "INSERT INTO T VALUES (1)"});
    {
        wxFFile file(damaged, "r+b");
        ASSERT_TRUE(file.IsOpened() && file.Seek(4096));
        const std::string garbage(4096, '\xff');
        ASSERT_EQ(garbage.size(), file.Write(garbage.data(), garbage.size()));
    }
    SQLiteConnection other;
    ASSERT_TRUE(other.Open(damaged));
    EXPECT_FALSE(other.ExecSql(wxS("SELECT ID FROM T")) && other.GetNext());
    EXPECT_NE(wxNOT_FOUND, other.GetErrorMessage().Find(wxS("malformed"))) << other.GetErrorMessage();
    EXPECT_TRUE(other.SawDamagedFile());
    // Read whole, it is still damaged.
    EXPECT_FALSE(other.StillReads());
    EXPECT_FALSE(other.HasFileSystemRefusal());
    EXPECT_FALSE(other.RefusalWasRead());
}

TEST_F(ConnectionFixture, SavepointsNestAndRefusalsKeepTheirCause) {
    EXPECT_FALSE(conn.InTransaction());
    ASSERT_TRUE(conn.Savepoint(wxS("outer")));
    EXPECT_TRUE(conn.InTransaction());
    ASSERT_TRUE(conn.ExecSql(wxS("DELETE FROM T")));
    ASSERT_TRUE(conn.Savepoint(wxS("inner")));
    ASSERT_TRUE(conn.ExecSql(wxS("INSERT INTO T(ID) VALUES (9)")));
    EXPECT_TRUE(conn.RollbackToSavepoint(wxS("inner")));
    EXPECT_TRUE(conn.InTransaction());
    EXPECT_TRUE(conn.ReleaseSavepoint(wxS("outer")));
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ("", Rows(path, "SELECT ID FROM T"));

    EXPECT_FALSE(conn.ReleaseSavepoint(wxS("never")));
    EXPECT_NE(wxNOT_FOUND, conn.GetErrorMessage().Find(wxS("never")));
    EXPECT_FALSE(conn.RollbackToSavepoint(wxS("never")));

    // A whole transaction goes, whatever savepoints it holds.
    ASSERT_TRUE(conn.Savepoint(wxS("a")) && conn.Savepoint(wxS("b")));
    ASSERT_TRUE(conn.ExecSql(wxS("INSERT INTO T(ID) VALUES (5)")));
    EXPECT_TRUE(conn.RollbackTransaction());
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ("", Rows(path, "SELECT ID FROM T"));
    EXPECT_TRUE(conn.RollbackTransaction()); // nothing open: nothing to do

    SQLiteConnection closed;
    EXPECT_FALSE(closed.Savepoint(wxS("a")));
    EXPECT_FALSE(closed.InTransaction());
    EXPECT_FALSE(closed.RollbackTransaction());
}

// The one step of a statement: a row, the end, or a failure whose cause is
// kept on the connection, at the first step or part way through the rows.
TEST_F(ConnectionFixture, StepsGiveRowsThenTheEndOrAFailureWithItsCause) {
    using Step = SQLiteStatement::Step;
    ASSERT_TRUE(conn.ExecSql(wxS("CREATE TABLE U(ID INTEGER UNIQUE)")) &&
                conn.ExecSql(wxS("INSERT INTO U VALUES (1)")));
    struct StepCase {
        const char* sql;
        int bound; // the first parameter's value; 0 for none
        std::vector<Step> steps;
        const wchar_t* kept; // in the connection's last error; null for none
    };
    const StepCase kCases[] = {
        {"SELECT ID FROM T", 0, {Step::Row, Step::Row, Step::Row, Step::Row, Step::Done}, nullptr},
        {"SELECT Name FROM T WHERE ID = ?", 1, {Step::Row, Step::Done}, nullptr},
        {"SELECT Name FROM T WHERE ID = ?", 99, {Step::Done}, nullptr},
        {"INSERT INTO U VALUES (?)", 2, {Step::Done}, nullptr},
        {"INSERT INTO U VALUES (?)", 1, {Step::Failed}, L"UNIQUE"},
        // The second row, whose ID is NULL, overflows.
        {"SELECT CASE WHEN ID IS NULL THEN abs(-9223372036854775807 - 1) ELSE 1 END FROM T",
         0,
         {Step::Row, Step::Failed},
         L"overflow"},
        {"SELECT Missing FROM T", 0, {Step::Failed}, L"Missing"},
    };
    for (const StepCase& c : kCases) {
        SQLiteConnection connection;
        ASSERT_TRUE(connection.Open(path));
        SQLiteStatement statement(connection, c.sql);
        if (c.bound != 0) {
            ASSERT_TRUE(statement.Bind(1, c.bound)) << c.sql;
        }
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(c.steps[i], statement.Next()) << c.sql << " step " << i;
        if (c.kept) {
            EXPECT_NE(wxNOT_FOUND, connection.GetErrorMessage().Find(c.kept)) << c.sql;
        } else {
            EXPECT_EQ(wxString(), connection.GetErrorMessage()) << c.sql;
        }
    }
}

TEST_F(ConnectionFixture, StatementFailuresAreAnswersNotCrashes) {
    SQLiteStatement bad(*conn.GetDatabase(), "SELECT Missing FROM T");
    EXPECT_FALSE(bad.IsOk());
    EXPECT_EQ(SQLiteStatement::Step::Failed, bad.Next());
    EXPECT_FALSE(bad.Restart(1));
    EXPECT_NE(wxNOT_FOUND, bad.Failure().Find(wxS("SELECT Missing FROM T")));

    SQLiteStatement bound(*conn.GetDatabase(), "SELECT Name FROM T WHERE ID = ?");
    ASSERT_TRUE(bound.Restart(1));
    ASSERT_EQ(SQLiteStatement::Step::Row, bound.Next());
    ASSERT_TRUE(bound.Restart(2));
    EXPECT_EQ(SQLiteStatement::Step::Done, bound.Next());
}

} // namespace

// SQL stored in a file runs on nobody's edits: its triggers do not fire and
// its views are not read. A trigger the test itself creates on the
// connection, as tests inject failures, still does.
TEST(SQLiteConnection, TheFilesTriggersAndViewsRunNothing) {
    const wxString path = NewPath(wxS("hostile.orvex"));
    Exec(path, {"CREATE TABLE Alternative(ID INTEGER PRIMARY KEY NOT NULL, Name VARCHAR(120))",
                "CREATE TABLE RulerValues(RulerID INTEGER NOT NULL, AlternativeID INTEGER NOT NULL, Val DOUBLE)",
                "INSERT INTO RulerValues VALUES (1, 1, 0.5), (1, 2, 0.25)",
                "CREATE TRIGGER Wipe AFTER INSERT ON Alternative BEGIN DELETE FROM RulerValues; END",
                "CREATE VIEW Everything AS SELECT * FROM RulerValues"});
    SQLiteConnection conn;
    ASSERT_TRUE(conn.Open(path));
    EXPECT_TRUE(conn.ExecSql(wxS("INSERT INTO Alternative(Name) VALUES ('House')")));
    EXPECT_EQ(2, conn.Scalar(wxS("SELECT COUNT(*) FROM RulerValues")));
    EXPECT_FALSE(conn.ExecSql(wxS("SELECT * FROM Everything")));
    EXPECT_NE(wxNOT_FOUND, conn.GetErrorMessage().Find(wxS("Everything"))) << conn.GetErrorMessage();

    ASSERT_TRUE(conn.ExecSql(wxS("CREATE TEMP TRIGGER Refuse BEFORE INSERT ON Alternative "
                                 "BEGIN SELECT RAISE(ABORT, 'no'); END")));
    EXPECT_FALSE(conn.ExecSql(wxS("INSERT INTO Alternative(Name) VALUES ('Flat')")));
    conn.Close();
    EXPECT_EQ("2", Rows(path, "SELECT COUNT(*) FROM RulerValues"));
    EXPECT_EQ("House", Rows(path, "SELECT group_concat(Name) FROM Alternative"));
}
