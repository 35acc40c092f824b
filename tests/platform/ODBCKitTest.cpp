// The ODBC table kit's statements and results, through the recording
// connection; the live suite runs the same kit against real servers.
#include "RecordingODBCConnection.h"
#include "TestEnvironment.h"
#include "platform/ODBCTable.h"
#include "platform/ODBCWideText.h"

#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <sys/stat.h>

#include <memory>
#include <ostream>

namespace {

using Statements = std::vector<wxString>;

// The buffers of a small table: an integer key, a name of 60 characters and
// a weight.
struct Row {
    SQLINTEGER id = 0;
    // Sixty characters plus a terminating NUL; the test that reads a 70-character name expects
    // exactly 60 back.
    wchar_t name[61] = {};
    double weight = 0;
};

// Defines the three columns on the given connection. When keyInsertable is false, the ID key is
// left out of INSERT statements, as the later cases show. The name defaults to a plain identifier,
// so tests that want a rejected name pass one here.
std::unique_ptr<ODBCTable> MakeTable(ODBCConnection* db, Row& row, bool keyInsertable,
                                     const wxString& name = wxS("Ruler")) {
    auto table = std::make_unique<ODBCTable>(db, name, 3);
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_TRUE(
        table->SetColDefs(0, wxS("ID"), ODBC_DATA_INTEGER, &row.id, SQL_C_SLONG, 4, true, false, keyInsertable));
    // The 120 given here becomes VARCHAR(120) in the CREATE statements below.
    EXPECT_TRUE(table->SetColDefs(1, wxS("Name"), ODBC_DATA_TEXT, row.name, SQL_C_WCHAR, 120));
    EXPECT_TRUE(table->SetColDefs(2, wxS("Weight"), ODBC_DATA_FLOAT, &row.weight, SQL_C_DOUBLE, 8));
    return table;
}

TEST(ODBCWideText, ConvertsBetweenUTF16AndWideCharacters) {
    const wchar_t smile[] = {L'a', wchar_t(0x1F600), L'z', 0};
    // A code point above U+FFFF becomes a surrogate pair, and the conversion appends a terminating
    // 0 unit.
    const std::vector<SQLWCHAR> units = ODBCToUTF16(wxString(smile));
    EXPECT_EQ((std::vector<SQLWCHAR>{'a', 0xD83D, 0xDE00, 'z', 0}), units);
    EXPECT_EQ(wxString(smile), ODBCFromUTF16(units.data(), units.size()));

    // A cut never leaves half of a pair behind.
    SQLWCHAR out[4];
    // Room for two units holds only 'a' and the terminator; the pair would need two more units, so
    // it is dropped whole and one unit is reported.
    EXPECT_EQ(1u, ODBCCopyToUTF16(smile, out, 2));
    EXPECT_EQ((std::vector<SQLWCHAR>{'a', 0}), std::vector<SQLWCHAR>(out, out + 2));
    EXPECT_EQ(3u, ODBCCopyToUTF16(smile, out, 3));

    // What UTF-16 cannot carry, and broken UTF-16, become U+FFFD.
    const wchar_t bad[] = {wchar_t(0xD800), wchar_t(0x110000), 0};
    // 0xD800 is a lone surrogate and 0x110000 lies beyond Unicode; each becomes one replacement
    // unit.
    EXPECT_EQ((std::vector<SQLWCHAR>{0xFFFD, 0xFFFD, 0}), ODBCToUTF16(wxString(bad)));
    // A low surrogate with no high one before it, then a high one cut off by the end, are each
    // replaced.
    const SQLWCHAR lone[] = {'x', 0xDC00, 0xD800, 0};
    EXPECT_EQ(wxString(L"x\xFFFD\xFFFD"), ODBCFromUTF16(lone, 3));

    // Reading stops at a NUL, and at the room of the target.
    wchar_t target[3];
    const SQLWCHAR text[] = {'a', 'b', 'c', 'd', 0};
    // Four units are offered but the target room is two, so only 'a' and 'b' arrive.
    EXPECT_EQ(2u, ODBCCopyFromUTF16(text, 4, target, 2));
    EXPECT_EQ(wxString(wxS("ab")), wxString(target));
    // A length of two stops reading before 'c', even though no NUL is there.
    EXPECT_EQ(wxString(wxS("ab")), ODBCFromUTF16(text, 2));
}

TEST(ODBCKitNames, DbmsIdentifiersAndLiterals) {
    struct DbmsCase {
        const wchar_t* name;
        int dbms;
    };
    // MariaDB is treated as MySQL; a name the kit does not know, and the empty name, give
    // ODBC_DBMS_NONE.
    const DbmsCase kDbms[] = {
        {L"PostgreSQL", ODBC_DBMS_POSTGRESQL},
        {L"MariaDB", ODBC_DBMS_MYSQL},
        {L"MySQL", ODBC_DBMS_MYSQL},
        {L"Microsoft SQL Server", ODBC_DBMS_SQL_SERVER},
        {L"Oracle", ODBC_DBMS_ORACLE},
        {L"Adaptive Server Anywhere", ODBC_DBMS_SQL_ANYWHERE},
        {L"Firebird", ODBC_DBMS_FIREBIRD},
        {L"SQLite", ODBC_DBMS_NONE},
        {L"", ODBC_DBMS_NONE},
    };
    for (const auto& c : kDbms)
        EXPECT_EQ(c.dbms, ODBCDbmsFromName(c.name)) << c.name;

    struct NameCase {
        const wchar_t* name;
        bool plain;
    };
    // By these cases a plain identifier starts with an ASCII letter or underscore and continues
    // with ASCII letters, digits or underscores; spaces, quotes, semicolons, dots, hyphens and
    // non-ASCII letters disqualify it.
    const NameCase kNames[] = {
        {L"Ruler", true},  {L"T_Ruler2", true}, {L"_x", true},      {L"", false},
        {L"2nd", false},   {L"a b", false},     {L"a;DROP", false}, {L"a'b", false},
        {L"\"q\"", false}, {L"a-b", false},     {L"Zürich", false}, {L"a.b", false},
    };
    for (const auto& c : kNames)
        EXPECT_EQ(c.plain, ODBCIsPlainIdentifier(c.name)) << c.name;

    // A single quote is doubled inside the quoted literal.
    EXPECT_EQ(wxString(wxS("'O''Brien'")), ODBCQuoteLiteral(ODBC_DBMS_POSTGRESQL, wxS("O'Brien")));
    // On SQL Server a backslash is ordinary and stays single.
    EXPECT_EQ(wxString(wxS("'a\\b'")), ODBCQuoteLiteral(ODBC_DBMS_SQL_SERVER, wxS("a\\b")));
    // MySQL reads a backslash as an escape: \' would end nothing.
    EXPECT_EQ(wxString(wxS("'a\\\\'' OR 1=1'")), ODBCQuoteLiteral(ODBC_DBMS_MYSQL, wxS("a\\' OR 1=1")));
}

TEST(ODBCKitNames, StatusOfSqlStates) {
    struct StatusCase {
        const wchar_t* state;
        bool withInfo;
        int status;
    };
    // With info set, 01004 is its own warning and the other states here, even 00000 or empty, are
    // general warnings. Without info, class 23 is an integrity violation, three spellings of a
    // missing table are recognised, and 42000 is a plain error.
    const StatusCase kStates[] = {
        {L"01000", true, ODBC_STATUS_GENERAL_WARNING},      {L"00000", true, ODBC_STATUS_GENERAL_WARNING},
        {L"", true, ODBC_STATUS_GENERAL_WARNING},           {L"01004", true, ODBC_STATUS_WARNING},
        {L"23000", false, ODBC_STATUS_INTEGRITY_VIOLATION}, {L"23505", false, ODBC_STATUS_INTEGRITY_VIOLATION},
        {L"42S02", false, ODBC_STATUS_TABLE_NOT_FOUND},     {L"S0002", false, ODBC_STATUS_TABLE_NOT_FOUND},
        {L"42P01", false, ODBC_STATUS_TABLE_NOT_FOUND},     {L"42000", false, ODBC_STATUS_ERROR},
    };
    for (const auto& c : kStates)
        EXPECT_EQ(c.status, ODBCStatusFromSqlState(c.state, c.withInfo)) << c.state;
}

TEST(ODBCKitTable, CreateTableSpeaksEachDbms) {
    struct CreateCase {
        int dbms;
        const wchar_t* statement;
    };
    // Oracle upper-cases the table name and uses VARCHAR2; SQL Server and MySQL mark the key NOT
    // NULL; MySQL and PostgreSQL spell the float type their own way; PostgreSQL lower-cases the
    // table name and makes the non-insertable integer key serial. The constraint name is the table
    // name as written, plus _PIDX.
    const CreateCase kCases[] = {
        {ODBC_DBMS_ORACLE, L"CREATE TABLE RULER (ID INTEGER,Name VARCHAR2(120),Weight FLOAT,"
                           L"CONSTRAINT RULER_PIDX PRIMARY KEY (ID))"},
        {ODBC_DBMS_SQL_SERVER, L"CREATE TABLE Ruler (ID INT NOT NULL,Name VARCHAR(120),Weight FLOAT,"
                               L"CONSTRAINT Ruler_PIDX PRIMARY KEY (ID))"},
        {ODBC_DBMS_MYSQL, L"CREATE TABLE Ruler (ID INT NOT NULL,Name VARCHAR(120),Weight DOUBLE,"
                          L"CONSTRAINT Ruler_PIDX PRIMARY KEY (ID))"},
        {ODBC_DBMS_POSTGRESQL, L"CREATE TABLE ruler (ID serial,Name VARCHAR(120),"
                               L"Weight DOUBLE PRECISION,CONSTRAINT ruler_PIDX PRIMARY KEY (ID))"},
    };
    for (const auto& c : kCases) {
        RecordingODBCConnection db(c.dbms);
        Row row;
        auto table = MakeTable(&db, row, false);
        EXPECT_TRUE(table->CreateTable(false));
        // Creation commits at once, so each transcript ends with COMMIT.
        EXPECT_EQ((Statements{c.statement, wxS("COMMIT")}), db.Statements()) << c.dbms;
    }

    // With a drop first; a missing table is no reason to stop.
    RecordingODBCConnection db(ODBC_DBMS_MYSQL);
    // 42S02 is the missing-table state, so the failed DROP is followed by COMMIT and creation goes
    // on.
    db.Fail(wxS("DROP TABLE"), wxS("42S02"), wxS("Unknown table"));
    Row row;
    auto table = MakeTable(&db, row, false);
    EXPECT_TRUE(table->CreateTable(true));
    const Statements done = db.Statements();
    // DROP and its COMMIT, then CREATE and its COMMIT.
    ASSERT_EQ(4u, done.size());
    EXPECT_EQ((Statements{wxS("DROP TABLE Ruler"), wxS("COMMIT")}), Statements(done.begin(), done.begin() + 2));
}

TEST(ODBCKitTable, DropAndCreateFailuresRollBack) {
    RecordingODBCConnection db(ODBC_DBMS_SQL_SERVER);
    // 42000 is a real failure here, not a missing table.
    db.Fail(wxS("DROP TABLE"), wxS("42000"), wxS("permission denied"));
    Row row;
    auto table = MakeTable(&db, row, false);
    EXPECT_FALSE(table->DropTable());
    // CreateTable(true) stops after the failed drop, so no CREATE is sent; each attempt ends with
    // its own ROLLBACK.
    EXPECT_FALSE(table->CreateTable(true));
    EXPECT_EQ((Statements{wxS("DROP TABLE Ruler"), wxS("ROLLBACK"), wxS("DROP TABLE Ruler"), wxS("ROLLBACK")}),
              db.Statements());

    // ClearTranscript keeps the scripted DROP failure, but CreateTable(false) never drops, so only
    // the CREATE rule matters.
    db.ClearTranscript();
    db.Fail(wxS("CREATE TABLE"));
    EXPECT_FALSE(table->CreateTable(false));
    EXPECT_EQ(wxString(wxS("ROLLBACK")), db.Statements().back());
}

TEST(ODBCKitTable, PostgreSQLReturnsTheFirstGeneratedKey) {
    // Two key columns not allowed in INSERT: only the first is returned.
    RecordingODBCConnection db(ODBC_DBMS_POSTGRESQL);
    SQLINTEGER a = 0, b = 0;
    wchar_t name[11] = {};
    ODBCTable table(&db, wxS("Pair"), 3);
    ASSERT_TRUE(table.SetColDefs(0, wxS("A"), ODBC_DATA_INTEGER, &a, SQL_C_SLONG, 4, true, false, false));
    ASSERT_TRUE(table.SetColDefs(1, wxS("B"), ODBC_DATA_INTEGER, &b, SQL_C_SLONG, 4, true, false, false));
    ASSERT_TRUE(table.SetColDefs(2, wxS("Name"), ODBC_DATA_TEXT, name, SQL_C_WCHAR, 20));
    // A key column left out of INSERT counts as generated; the text column does not.
    EXPECT_TRUE(table.IsGeneratedKey(*table.GetColDef(0)));
    EXPECT_FALSE(table.IsGeneratedKey(*table.GetColDef(2)));
    ASSERT_TRUE(table.Open(false));
    // The table name is lower-cased and only Name is inserted; the RETURNING clause names A alone.
    EXPECT_EQ(wxString(wxS("INSERT INTO pair (Name) VALUES (?) RETURNING A")), table.GetInsertStatement());
    EXPECT_TRUE(table.ReturnsKey());
    // -1 means that no key has come back yet.
    EXPECT_EQ(-1, table.GetReturnedKey());

    // The scripted reply gives the INSERT one row whose first cell is the new key.
    db.Rows(wxS("INSERT INTO pair"), {{wxS("41")}});
    wcscpy(name, L"x");
    EXPECT_EQ(1, table.Insert());
    EXPECT_EQ(41, table.GetReturnedKey());
    ASSERT_FALSE(db.Entries().empty());
    // The recording renders the bound Name buffer as a quoted literal, so the params show what a
    // server would receive.
    EXPECT_EQ((Statements{wxS("'x'")}), db.Entries().back().params);

    // An insert that went in but gave no key back still succeeded.
    db.Rows(wxS("INSERT INTO pair"), {});
    // The newer rule with no rows wins over the one giving 41, because rules are searched newest
    // first.
    EXPECT_EQ(1, table.Insert());
    // An empty result resets the returned key to -1 rather than keeping 41.
    EXPECT_EQ(-1, table.GetReturnedKey());
}

TEST(ODBCKitTable, KeysAllowedInInsertAreNotReturned) {
    // On PostgreSQL an insertable integer key is still "serial", but it is
    // written by the caller and nothing comes back; on MySQL nothing is
    // returned in any case.
    struct InsertCase {
        int dbms;
        bool keyInsertable;
        const wchar_t* insert;
    };
    const InsertCase kCases[] = {
        {ODBC_DBMS_POSTGRESQL, true, L"INSERT INTO ruler (ID,Name,Weight) VALUES (?,?,?)"},
        {ODBC_DBMS_MYSQL, false, L"INSERT INTO Ruler (Name,Weight) VALUES (?,?)"},
        {ODBC_DBMS_MYSQL, true, L"INSERT INTO Ruler (ID,Name,Weight) VALUES (?,?,?)"},
    };
    for (const auto& c : kCases) {
        RecordingODBCConnection db(c.dbms);
        Row row;
        auto table = MakeTable(&db, row, c.keyInsertable);
        ASSERT_TRUE(table->CreateTable(false));
        if (c.dbms == ODBC_DBMS_POSTGRESQL) {
            // Whether the key is insertable or not, the PostgreSQL integer key is created as
            // serial.
            EXPECT_NE(wxString::npos, db.Statements().front().find(wxS("ID serial")));
        }
        ASSERT_TRUE(table->Open(false));
        EXPECT_EQ(wxString(c.insert), table->GetInsertStatement());
        EXPECT_FALSE(table->ReturnsKey());
        row.id = 7;
        wcscpy(row.name, L"O'Brien");
        row.weight = 0.5;
        EXPECT_EQ(1, table->Insert());
        // With nothing returned, the key stays at -1 after a successful insert.
        EXPECT_EQ(-1, table->GetReturnedKey());
        // The recording renders 7, the name with its quote doubled, and 0.5; the key appears only
        // when it is insertable.
        const Statements expected = c.keyInsertable ? Statements{wxS("7"), wxS("'O''Brien'"), wxS("0.5")}
                                                    : Statements{wxS("'O''Brien'"), wxS("0.5")};
        EXPECT_EQ(expected, db.Entries().back().params);
    }
}

TEST(ODBCKitTable, InsertResults) {
    RecordingODBCConnection db(ODBC_DBMS_SQL_SERVER);
    Row row;
    auto table = MakeTable(&db, row, true);
    // Insert reports 0 before Open.
    EXPECT_EQ(0, table->Insert()) << "not opened";
    ASSERT_TRUE(table->Open(false));
    // A count of 1 makes the rule apply to the next INSERT only.
    db.Fail(wxS("INSERT"), wxS("23000"), wxS("duplicate key"), 1);
    // An integrity violation gives 28, apart from the 0 that other failures give.
    EXPECT_EQ(28, table->Insert());
    db.Fail(wxS("INSERT"), wxS("HY000"), wxS("disk full"), 1);
    EXPECT_EQ(0, table->Insert());
    // The recording cursor prefixes every message with [recording].
    EXPECT_EQ(wxString(wxS("[recording]disk full")), db.GetErrorMessage());
    // Both one-time rules are spent, so this INSERT succeeds and reports 1.
    EXPECT_EQ(1, table->Insert());
}

TEST(ODBCKitTable, QueriesPassValuesAsParameters) {
    RecordingODBCConnection db(ODBC_DBMS_MYSQL);
    Row row;
    auto table = MakeTable(&db, row, true);
    ASSERT_TRUE(table->Open(false));

    // Query uses both clauses as given; passing true as the second argument adds DISTINCT, as the
    // first entry shows.
    table->SetWhereClause(wxS("Weight > 1"));
    table->SetOrderByClause(wxS("Name"));
    EXPECT_TRUE(table->Query(false, true));
    row.id = 3;
    // The quotes in the name show that the value stays in the parameter list while the statement
    // keeps a ?.
    wcscpy(row.name, L"a' OR '1'='1");
    EXPECT_TRUE(table->QueryOnKeyFields());
    // With ID and Weight at zero, the expected statement matches on Name alone.
    row.id = 0;
    row.weight = 0;
    EXPECT_TRUE(table->QueryMatching());
    // Update sets the non-key columns and finds the row by ID; Delete uses ID alone.
    EXPECT_TRUE(table->Update());
    EXPECT_TRUE(table->Delete());
    EXPECT_FALSE(table->DeleteWhere(wxString())) << "an empty condition would empty the table";

    const auto& e = db.Entries();
    // Five entries, because Open and the refused DeleteWhere send nothing.
    ASSERT_EQ(5u, e.size());
    EXPECT_EQ(wxString(wxS("SELECT DISTINCT ID,Name,Weight FROM Ruler WHERE Weight > 1 ORDER BY Name")),
              e[0].statement);
    // The key query replaces the where clause but keeps the order by.
    EXPECT_EQ(wxString(wxS("SELECT ID,Name,Weight FROM Ruler WHERE ID = ? ORDER BY Name")), e[1].statement);
    EXPECT_EQ((Statements{wxS("3")}), e[1].params);
    EXPECT_EQ(wxString(wxS("SELECT ID,Name,Weight FROM Ruler WHERE Name = ? ORDER BY Name")), e[2].statement);
    EXPECT_EQ((Statements{wxS("'a'' OR ''1''=''1'")}), e[2].params);
    EXPECT_EQ(wxString(wxS("UPDATE Ruler SET Name = ?,Weight = ? WHERE ID = ?")), e[3].statement);
    EXPECT_EQ(wxString(wxS("DELETE FROM Ruler WHERE ID = ?")), e[4].statement);
    // The caller's where clause survives the key and matching queries.
    EXPECT_EQ(wxString(wxS("Weight > 1")), table->GetWhereClause());
}

TEST(ODBCKitTable, ReadsRowsIntoTheBuffersByPosition) {
    RecordingODBCConnection db(ODBC_DBMS_SQL_SERVER);
    Row row;
    auto table = MakeTable(&db, row, true);
    ASSERT_TRUE(table->Open(false));
    // Seventy characters, ten more than the name buffer holds.
    const wxString longName(wxS('n'), 70);
    // This rule matches every statement that starts with SELECT, giving three rows in column order
    // ID, Name, Weight.
    db.Rows(wxS("SELECT"), {{wxS("1"), wxS("first"), wxS("0.25")},
                            {wxS("2"), RecordingODBCConnection::NullValue, wxS("7")},
                            {wxS("3"), longName, RecordingODBCConnection::NullValue}});
    ASSERT_TRUE(table->Query());
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(1, row.id);
    EXPECT_EQ(wxString(wxS("first")), wxString(row.name));
    EXPECT_DOUBLE_EQ(0.25, row.weight);
    ASSERT_TRUE(table->GetNext());
    // A NULL name leaves an empty buffer and sets the column's isNull.
    EXPECT_EQ(wxString(), wxString(row.name));
    EXPECT_TRUE(table->GetColDef(1)->isNull);
    ASSERT_TRUE(table->GetNext());
    // The long name is cut to the 60 characters the buffer can hold.
    EXPECT_EQ(wxString(wxS('n'), 60), wxString(row.name));
    // Row two left 7 in weight; the NULL here resets it to zero.
    EXPECT_EQ(0.0, row.weight);
    // After the third row the cursor reports no more data.
    EXPECT_FALSE(table->GetNext());

    // This newer, longer prefix is searched before the SELECT rule, so Count gets 12.
    db.Rows(wxS("SELECT COUNT(*)"), {{wxS("12")}});
    table->SetWhereClause(wxS("ID > 3"));
    EXPECT_EQ(12u, table->Count());
    EXPECT_EQ(wxString(wxS("SELECT COUNT(*) FROM Ruler WHERE ID > 3")), db.Statements().back());
    // Count reports 0 on failure, the same as for an empty table.
    db.Fail(wxS("SELECT COUNT(*)"));
    EXPECT_EQ(0u, table->Count());
}

TEST(ODBCKitTable, NamesThatAreNotPlainSendNothing) {
    RecordingODBCConnection db(ODBC_DBMS_MYSQL);
    Row row;
    // The name carries a second statement, so it is not a plain identifier.
    auto bad = MakeTable(&db, row, true, wxS("Ruler; DROP TABLE Alternative"));
    EXPECT_FALSE(bad->CreateTable());
    EXPECT_FALSE(bad->DropTable());
    EXPECT_FALSE(bad->Open(false));
    EXPECT_FALSE(bad->Query());
    // Each operation fails before any SQL is built.
    EXPECT_EQ(0u, bad->Count());

    ODBCTable table(&db, wxS("Ruler"), 1);
    // The column name is refused because it is not plain.
    EXPECT_FALSE(table.SetColDefs(0, wxS("Name) VALUES ('x');--"), ODBC_DATA_TEXT, row.name, SQL_C_WCHAR, 120));
    EXPECT_FALSE(table.SetColDefs(1, wxS("Other"), ODBC_DATA_INTEGER, &row.id, SQL_C_SLONG, 4))
        << "beyond the column count";
    // An integer column bound to a wide-character buffer is refused.
    EXPECT_FALSE(table.SetColDefs(0, wxS("Bad"), ODBC_DATA_INTEGER, &row.id, SQL_C_WCHAR, 4))
        << "a text buffer for a number";
    // Column 0 was offered only with a refused definition, so it stays undefined and the table
    // cannot open.
    EXPECT_FALSE(table.Open(false)) << "a column without definition";
    EXPECT_FALSE(db.CreateView(wxS("v; DROP TABLE x"), wxS("SELECT 1")));
    EXPECT_FALSE(db.DropViewIfExists(wxS("v x")));
    EXPECT_FALSE(db.TableExists(wxS("a%")));
    // Nothing in this test reached the recording.
    EXPECT_TRUE(db.Statements().empty());
}

TEST(ODBCKitConnection, DropViewIfExistsToleratesOnlyAMissingView) {
    struct DropCase {
        int dbms;
        const wchar_t* state;
        bool ok;
    };
    // For SQL Anywhere, 42000 counts as a missing view; for SQL Server it does not. MySQL's HY000
    // is a real failure.
    const DropCase kCases[] = {
        {ODBC_DBMS_SQL_SERVER, L"S0002", true},  {ODBC_DBMS_SQL_SERVER, L"42S02", true},
        {ODBC_DBMS_POSTGRESQL, L"42P01", true},  {ODBC_DBMS_SQL_ANYWHERE, L"42000", true},
        {ODBC_DBMS_SQL_SERVER, L"42000", false}, {ODBC_DBMS_MYSQL, L"HY000", false},
    };
    for (const auto& c : kCases) {
        RecordingODBCConnection db(c.dbms);
        db.Fail(wxS("DROP VIEW"), c.state);
        EXPECT_EQ(c.ok, db.DropViewIfExists(wxS("V"))) << c.dbms << " " << c.state;
        // The kit sends DROP VIEW IF EXISTS, then commits when the failure is tolerated and rolls
        // back otherwise.
        EXPECT_EQ((Statements{wxS("DROP VIEW IF EXISTS V"), c.ok ? wxS("COMMIT") : wxS("ROLLBACK")}), db.Statements());
    }
    // Success with information (a notice) is success here; a failing commit is not.
    RecordingODBCConnection db(ODBC_DBMS_POSTGRESQL);
    // State 00000 as a notice carries no error.
    db.Warn(wxS("DROP VIEW"), wxS("00000"));
    EXPECT_TRUE(db.DropViewIfExists(wxS("V")));
    // The DROP VIEW succeeds again, so only the failing COMMIT changes the outcome.
    db.Fail(wxS("COMMIT"), wxS("40001"));
    EXPECT_FALSE(db.DropViewIfExists(wxS("V")));

    RecordingODBCConnection views(ODBC_DBMS_MYSQL);
    // CreateView first drops any view of the same name and commits that, then sends CREATE VIEW
    // with the query as given.
    EXPECT_TRUE(views.CreateView(wxS("X"), wxS("SELECT * FROM TX WHERE A = 1")));
    EXPECT_EQ(
        (Statements{wxS("DROP VIEW IF EXISTS X"), wxS("COMMIT"), wxS("CREATE VIEW X AS SELECT * FROM TX WHERE A = 1")}),
        views.Statements());
}

TEST(ODBCKitConnection, ExecSqlStatusAndLog) {
    RecordingODBCConnection db(ODBC_DBMS_SQL_SERVER);
    // The log goes to the test's temporary directory.
    const wxString log = testenv::TempDir() + wxS("/kit.log");
    ASSERT_TRUE(db.SetSqlLogging(true, log));
    db.Warn(wxS("sp_rename"), wxS("01000"), wxS("Caution: changing names"));
    db.Warn(wxS("SELECT"), wxS("01004"), wxS("truncated"));
    db.Fail(wxS("DROP"), wxS("42000"), wxS("[Driver][SQL Server]first line\nsecond line"));

    // A warning still makes ExecSql return false, and the status tells which kind of warning it
    // was.
    EXPECT_FALSE(db.ExecSql(wxS("sp_rename 'a', 'b'")));
    EXPECT_EQ(ODBC_STATUS_GENERAL_WARNING, db.GetStatus());
    EXPECT_FALSE(db.ExecSql(wxS("SELECT x")));
    EXPECT_EQ(ODBC_STATUS_WARNING, db.GetStatus());
    EXPECT_FALSE(db.ExecSql(wxS("DROP TABLE Q")));
    EXPECT_EQ(ODBC_STATUS_ERROR, db.GetStatus());
    EXPECT_EQ(wxString(wxS("42000")), db.GetSqlState());
    // A success clears the status and the SQL state left by the failure before.
    EXPECT_TRUE(db.ExecSql(wxS("UPDATE Q SET A = 1")));
    EXPECT_EQ(ODBC_STATUS_OK, db.GetStatus());
    EXPECT_EQ(wxString(), db.GetSqlState());
    ASSERT_TRUE(db.SetSqlLogging(false));

    wxString text;
    ASSERT_TRUE(wxFFile(log).ReadAll(&text));
    // The log holds the statement, then the state, the native code and the message; the newline
    // inside the message is written as a space, and the recording prefix is kept.
    EXPECT_NE(wxString::npos, text.find(wxS("DROP TABLE Q\nSQL State = 42000\nNative Error Code = 0\n"
                                            "Error Message = [recording][Driver][SQL Server]first line second line\n")))
        << text;
    struct stat st {};
    ASSERT_EQ(0, stat(log.utf8_str(), &st));
    // The log is created readable and writable by its owner only.
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    // Appending keeps the old lines; starting again does not.
    ASSERT_TRUE(db.SetSqlLogging(true, log, true));
    db.WriteSqlLog(wxS("more"));
    db.SetSqlLogging(false);
    wxString appended;
    wxFFile(log).ReadAll(&appended);
    // WriteSqlLog adds the text and a newline after the earlier contents.
    EXPECT_EQ(text + wxS("more\n"), appended);
    // With false the file is started again, so it is empty once logging stops.
    ASSERT_TRUE(db.SetSqlLogging(true, log, false));
    db.SetSqlLogging(false);
    EXPECT_EQ(0, wxFileName::GetSize(log).GetValue());
}

TEST(ODBCKitConnection, ClosedConnectionRunsNothing) {
    RecordingODBCConnection db(ODBC_DBMS_MYSQL);
    Row row;
    auto table = MakeTable(&db, row, true);
    // After Close the connection and the table must refuse work without sending anything.
    db.Close();
    EXPECT_FALSE(db.ExecSql(wxS("SELECT 1")));
    // Even COMMIT is refused, so the transcript stays empty.
    EXPECT_FALSE(db.CommitTrans());
    EXPECT_FALSE(table->Open(false));
    EXPECT_FALSE(table->Query());
    EXPECT_EQ(nullptr, table->GetNewCursor());
    EXPECT_TRUE(db.Statements().empty());

    // A table with no connection and no columns fails every operation tried here.
    ODBCTable orphan(nullptr, wxS("Ruler"), 0);
    EXPECT_FALSE(orphan.Open(false));
    EXPECT_FALSE(orphan.CreateTable());
    EXPECT_EQ(0, orphan.Insert());
    EXPECT_EQ(nullptr, orphan.GetCursor());
}

TEST(ODBCKitConnection, ConnectInfoCutsToOdbcLimits) {
    ODBCConnectInfo info(wxString(wxS('d'), 40), wxString(wxS('u'), 120), wxString(wxS('p'), 40));
    // Each field is cut to a fixed length: 40 to 32, 120 to 107, and 40 to 31.
    EXPECT_EQ(32u, info.GetDsn().length());
    EXPECT_EQ(107u, info.GetUserID().length());
    EXPECT_EQ(31u, info.GetPassword().length());

    // Without an environment nothing can be opened.
    ODBCConnection db(SQL_NULL_HENV);
    EXPECT_FALSE(db.Open(wxS("dsn"), wxS("u"), wxS("p")));
    EXPECT_FALSE(db.IsOpen());
}

} // namespace
