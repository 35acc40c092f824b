/*
 * Tests DBTable against a real SQLite file. ThingTable binds five member fields as columns, so
 * each query, insert or update moves values between those fields and the table's rows. A fixture
 * opens a fresh SQLiteConnection per test and reads back the CREATE text SQLite stored. The tests
 * cover generated DDL and SELECT texts, insert, query, update and delete, key and NOT NULL queries
 * that replace the where clause, value formatting, behaviour without a connection, constraint
 * changes refused when rows exist, and DropColumn, which rebuilds a table without one column and
 * rolls back on failure.
 */
#include "storage/DBTable.h"
#include "storage/SQLiteConnection.h"

#include "SQLiteTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using sqlitetest::Exec;
using sqlitetest::NewPath;
using sqlitetest::Rows;
using sqlitetest::Str;

namespace {

// A table in the shape of the schema tables: generated key, text, doubles
// whose names end alike, and a 2-byte flag.
class ThingTable : public DBTable {
public:
    // Each definition ties a column index to a member buffer. Queries write rows into these
    // members and Insert and Update read them back out. The extra flags and UsesSequence on ID are
    // what make it the generated INTEGER PRIMARY KEY in the stored text.
    explicit ThingTable(DBConnection* connection, bool queryOnly = false)
        : DBTable(connection, wxS("Thing"), 5, wxEmptyString, queryOnly) {
        SetColDefs(0, wxS("ID"), COLUMN_KIND_INTEGER, &ID, COLUMN_CTYPE_KEY, 4, true, false, UsesSequence());
        SetColDefs(1, wxS("Name"), COLUMN_KIND_TEXT, Name, COLUMN_CTYPE_TEXT, 120);
        SetColDefs(2, wxS("Weight"), COLUMN_KIND_FLOAT, &Weight, COLUMN_CTYPE_DOUBLE, 8);
        SetColDefs(3, wxS("GlobalWeight"), COLUMN_KIND_FLOAT, &GlobalWeight, COLUMN_CTYPE_DOUBLE, 8);
        SetColDefs(4, wxS("Type"), COLUMN_KIND_INTEGER, &Type, COLUMN_CTYPE_FLAG, 2);
    }
    // Fills every column but ID, which Insert leaves to the table; GlobalWeight is twice the
    // weight, so 0.5 reads back as 1.0.
    void Fill(const wxString& name, double weight, std::int16_t type) {
        SetTextBuffer(Name, name);
        Weight = weight;
        GlobalWeight = weight * 2;
        Type = type;
    }

    std::int32_t ID = 0;
    // Sized by TextBufferChars(120) to match the 120 given for this column in SetColDefs.
    wchar_t Name[TextBufferChars(120)] = {};
    double Weight = 0;
    double GlobalWeight = 0;
    std::int16_t Type = 0;
};

struct TableFixture : ::testing::Test {
    // Each test gets a new file, so tables and rows never carry over between tests.
    void SetUp() override {
        path = NewPath();
        ASSERT_TRUE(conn.Open(path));
    }
    // Reads the CREATE statement SQLite stored for the named table; an empty string means there is
    // no such table.
    std::string CreateText(const char* table) {
        return Rows(path, (std::string("SELECT sql FROM sqlite_master WHERE name = '") + table + "'").c_str());
    }
    wxString path;
    SQLiteConnection conn;
};

TEST_F(TableFixture, CreatesTablesWithTheirConstraints) {
    ThingTable thing(&conn);
    // With true as the second argument, Open fails while the table is missing and succeeds once it
    // exists; with false it succeeds either way.
    EXPECT_FALSE(thing.Open(false, true));
    EXPECT_TRUE(thing.Open(false, false));
    ASSERT_TRUE(thing.CreateTable(false));
    EXPECT_TRUE(thing.Open(false, true));
    // On an empty table MakeUnique rebuilds it with UNIQUE on Name, as the stored text shows.
    ASSERT_TRUE(thing.MakeUnique(wxS("Name")));
    EXPECT_EQ("CREATE TABLE Thing(ID INTEGER PRIMARY KEY NOT NULL, Name VARCHAR(120) UNIQUE, Weight DOUBLE, "
              "GlobalWeight DOUBLE, Type INTEGER)",
              CreateText("Thing"));

    // Two key columns: no primary key, only NOT NULL; derived columns are not created.
    std::int32_t a = 0, b = 0;
    double sum = 0;
    DBTable pair(&conn, wxS("Pair"), 3);
    pair.SetColDefs(0, wxS("A"), COLUMN_KIND_INTEGER, &a, COLUMN_CTYPE_KEY, 4, true);
    pair.SetColDefs(1, wxS("B"), COLUMN_KIND_INTEGER, &b, COLUMN_CTYPE_KEY, 4, true);
    // The final true marks Total as derived: it keeps a buffer but gets no column in the table.
    pair.SetColDefs(2, wxS("Total"), COLUMN_KIND_FLOAT, &sum, COLUMN_CTYPE_DOUBLE, 8, false, false, false, true);
    ASSERT_TRUE(pair.CreateTable(true)) << "a failed drop of a missing table is ignored";
    EXPECT_EQ("CREATE TABLE Pair(A INTEGER NOT NULL, B INTEGER NOT NULL)", CreateText("Pair"));
}

TEST_F(TableFixture, QueryOnlyObjectsCreateNothing) {
    ThingTable query(&conn, true);
    // A query-only object answers true from CreateTable, yet nothing is written to the file.
    EXPECT_TRUE(query.CreateTable(true));
    EXPECT_EQ("", Rows(path, "SELECT name FROM sqlite_master"));
}

TEST_F(TableFixture, InsertReadUpdateDelete) {
    ThingTable thing(&conn);
    ASSERT_TRUE(thing.CreateTable(false));
    // GetMaxOID answers 0 on an empty table and -1 without a connection, so 0 here is not a
    // failure.
    EXPECT_EQ(0, thing.GetMaxOID()) << "empty table";

    // The apostrophe in the name checks that Insert quotes text values.
    thing.Fill(wxS("O'Brien"), 0.5, 3);
    ASSERT_TRUE(thing.Insert());
    EXPECT_EQ(1, thing.GetMaxOID()) << "the id of the first row";
    thing.Fill(wxS("Car"), 0.25, 1);
    ASSERT_TRUE(thing.Insert());
    EXPECT_EQ(2, thing.GetMaxOID());
    EXPECT_EQ("O'Brien\nCar", Rows(path, "SELECT Name FROM Thing ORDER BY ID"));

    // With the where clause cleared, Count and Query cover every row.
    thing.SetWhereClause(wxString());
    EXPECT_EQ(2, thing.Count());
    thing.SetOrderByClause(wxS("ID"));
    ASSERT_TRUE(thing.Query());
    ASSERT_TRUE(thing.GetNext());
    EXPECT_EQ(1, thing.ID);
    EXPECT_STREQ(L"O'Brien", thing.Name);
    EXPECT_DOUBLE_EQ(0.5, thing.Weight);
    EXPECT_DOUBLE_EQ(1.0, thing.GlobalWeight);
    EXPECT_EQ(3, thing.Type);
    ASSERT_TRUE(thing.GetNext());
    EXPECT_STREQ(L"Car", thing.Name);
    EXPECT_FALSE(thing.GetNext());

    // QuoteSQLString doubles the apostrophe, giving Name = 'O''Brien', which matches the one row.
    thing.SetWhereClause(wxS("Name = ") + QuoteSQLString(wxS("O'Brien")));
    EXPECT_EQ(1, thing.Count());
    thing.SetWhereClause(wxString());

    // Update by key; a key that matches no row still answers true.
    thing.ID = 2;
    thing.Fill(wxS("Bike"), 0.75, 2);
    // Update selects the row by the ID buffer, here 2, and rewrites every other column from the
    // buffers.
    EXPECT_TRUE(thing.Update());
    thing.ID = 77;
    EXPECT_TRUE(thing.Update());
    EXPECT_EQ("O'Brien\nBike", Rows(path, "SELECT Name FROM Thing ORDER BY ID"));

    EXPECT_TRUE(thing.DeleteWhere(wxS("ID = '1'")));
    EXPECT_EQ("Bike", Rows(path, "SELECT Name FROM Thing"));
    // A statement that fails, as with an unknown column, makes DeleteWhere answer false.
    EXPECT_FALSE(thing.DeleteWhere(wxS("NoSuchColumn = 1")));
}

TEST_F(TableFixture, KeyQueryReplacesAndClearsTheWhereClause) {
    ThingTable thing(&conn);
    ASSERT_TRUE(thing.CreateTable(false));
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
        thing.Fill(name, 1, 0);
        ASSERT_TRUE(thing.Insert());
    }
    // This where clause alone would select A; QueryOnKeyFields ignores it and selects by the ID
    // buffer, 2.
    thing.SetWhereClause(wxS("Name = 'A'"));
    thing.ID = 2;
    ASSERT_TRUE(thing.QueryOnKeyFields());
    ASSERT_TRUE(thing.GetNext());
    EXPECT_STREQ(L"B", thing.Name);
    EXPECT_FALSE(thing.GetNext());
    // After the key query the where clause is empty again, so Count sees all three rows.
    EXPECT_EQ(wxString(), thing.GetWhereClause());
    EXPECT_EQ(3, thing.Count());
}

// The NOT NULL columns (the key and any marked so) select the rows whose
// values equal the row buffer's; the other columns do not narrow the query.
TEST_F(TableFixture, NotNullQueryMatchesOnTheNotNullColumnsOnly) {
    ThingTable thing(&conn);
    ASSERT_TRUE(thing.CreateTable(false));
    ASSERT_TRUE(thing.SetNotNull(wxS("Type"))) << "made again, empty, with the constraint";
    // Rows A, B and C get IDs 1, 2 and 3 with types 1, 2 and 1.
    for (const auto& row : {std::make_pair(L"A", 1), std::make_pair(L"B", 2), std::make_pair(L"C", 1)}) {
        thing.Fill(row.first, 1, row.second);
        ASSERT_TRUE(thing.Insert());
    }
    struct Case {
        std::int32_t id;
        std::int16_t type;
        const wchar_t* name; ///< in the buffer only: must not narrow
        const wchar_t* found;
    };
    // Id 3 with type 1 finds C despite the name zzz; id 2 with type 2 finds B; id 2 with type 1
    // finds nothing, since B has type 2.
    const Case kCases[] = {
        {3, 1, L"zzz", L"C"},
        {2, 2, L"A", L"B"},
        {2, 1, L"B", nullptr},
    };
    for (const auto& c : kCases) {
        thing.ID = c.id;
        thing.Type = c.type;
        SetTextBuffer(thing.Name, c.name);
        ASSERT_TRUE(thing.QueryOnNotNullFields()) << c.id;
        if (c.found) {
            ASSERT_TRUE(thing.GetNext()) << c.id;
            EXPECT_STREQ(c.found, thing.Name);
        }
        EXPECT_FALSE(thing.GetNext()) << c.id;
        EXPECT_EQ(wxString(), thing.GetWhereClause());
    }
}

// A statement of the caller's runs as given; a failing one answers false and
// keeps the store's error for the caller to show.
TEST_F(TableFixture, ExecuteSqlRunsTheStatementAndKeepsItsFailure) {
    ThingTable thing(&conn);
    ASSERT_TRUE(thing.CreateTable(false));
    // ID is left out, so the table generates it; only Name and Type are checked.
    EXPECT_TRUE(thing.ExecuteSql(wxS("INSERT INTO Thing(Name, Type) VALUES ('X', 4)")));
    EXPECT_EQ("X|4", Rows(path, "SELECT Name || '|' || Type FROM Thing"));
    EXPECT_FALSE(thing.ExecuteSql(wxS("INSERT INTO NoSuchTable VALUES (1)")));
    EXPECT_NE(wxString::npos, conn.GetErrorMessage().find(wxS("NoSuchTable")));
}

TEST_F(TableFixture, GeneratedSqlTexts) {
    ThingTable thing(&conn);
    thing.SetWhereClause(wxS("ID = '5'"));
    // Two spaces follow Thing.* in each text, and the from-clause text is added straight after
    // FROM Thing, so it must bring its own comma.
    EXPECT_EQ("SELECT Thing.*  FROM Thing WHERE ID = '5'", Str(thing.BuildSelectStmt()));
    thing.SetFromClause(wxS(", Criterion"));
    thing.SetOrderByClause(wxS("Name"));
    EXPECT_EQ("SELECT Thing.*  FROM Thing, Criterion WHERE ID = '5' ORDER BY Name", Str(thing.BuildSelectStmt()));
    thing.SetWhereClause(wxString());
    thing.SetFromClause(wxString());
    thing.SetOrderByClause(wxString());
    EXPECT_EQ("SELECT Thing.*  FROM Thing", Str(thing.BuildSelectStmt()));
    // For both store kinds the bitwise AND is written with the & operator.
    EXPECT_EQ("Type&1", Str(BitAndExpression(DBMS_ORACLE, wxS("Type"), wxS("1"))));
    EXPECT_EQ("Type&1", Str(BitAndExpression(DBMS_SQLITE, wxS("Type"), wxS("1"))));
}

TEST(DBTable, FormatsValuesInTheCLocaleAndUnsigned) {
    std::int32_t i32 = -1;
    std::int16_t i16 = -2;
    std::int64_t i64 = 5;
    double d = 0.5;
    float f = 0.25f;
    wchar_t text[TextBufferChars(40)] = L"O'Brien";
    struct Case {
        int kind;
        ColumnCType cType;
        void* buffer;
        int size;
        const char* expected;
    };
    // Integers are printed unsigned at their byte size: -1 in 4 bytes gives 2^32 - 1 = 4294967295,
    // and -2 in 2 bytes gives 65536 - 2 = 65534. Floating values get twenty decimals with a dot,
    // text is quoted with its apostrophe doubled, a null buffer gives 0 and the unknown kind 9
    // gives an empty string.
    const Case cases[] = {
        {COLUMN_KIND_TEXT, COLUMN_CTYPE_TEXT, text, 40, "'O''Brien'"},
        {COLUMN_KIND_INTEGER, COLUMN_CTYPE_KEY, &i32, 4, "4294967295"},
        {COLUMN_KIND_INTEGER, COLUMN_CTYPE_FLAG, &i16, 2, "65534"},
        {COLUMN_KIND_INTEGER, COLUMN_CTYPE_INTEGER, &i64, 8, "5"},
        {COLUMN_KIND_FLOAT, COLUMN_CTYPE_DOUBLE, &d, 8, "0.50000000000000000000"},
        {COLUMN_KIND_FLOAT, COLUMN_CTYPE_FLOAT, &f, 4, "0.25000000000000000000"},
        {COLUMN_KIND_INTEGER, COLUMN_CTYPE_KEY, nullptr, 4, "0"},
        {9, COLUMN_CTYPE_KEY, &i32, 4, ""},
    };
    for (const Case& c : cases) {
        ColumnDef def;
        def.dataKind = c.kind;
        def.cType = c.cType;
        def.buffer = c.buffer;
        def.size = c.size;
        EXPECT_EQ(c.expected, Str(DBTable::FormatColumnValue(def))) << c.expected;
    }
}

TEST(DBTable, WithoutConnectionEveryStatementFails) {
    // With a null connection every statement answers false, counts answer 0 and GetMaxOID answers
    // -1.
    ThingTable thing(nullptr);
    EXPECT_FALSE(thing.Query());
    EXPECT_FALSE(thing.Insert());
    EXPECT_FALSE(thing.GetNext());
    EXPECT_EQ(0, thing.Count());
    EXPECT_EQ(-1, thing.GetMaxOID());
    EXPECT_TRUE(thing.Open(false, true)) << "nothing to check without a connection";
    // A null connection is the caller's bug: asserted, and still false.
    EXPECT_EQ(1, testenv::CountAsserts([] { EXPECT_FALSE(ExecSql(nullptr, wxS("SELECT 1"), true)); }));
}

TEST_F(TableFixture, ConstraintsAreNeverAddedAtTheCostOfRows) {
    ThingTable thing(&conn);
    ASSERT_TRUE(thing.CreateTable(false));
    const std::string before = CreateText("Thing");
    // An unknown column is refused before anything is rebuilt, so the stored text stays the same.
    EXPECT_FALSE(thing.MakeUnique(wxS("NoSuchColumn")));
    EXPECT_EQ(before, CreateText("Thing"));

    thing.Fill(wxS("Kept"), 1, 0);
    ASSERT_TRUE(thing.Insert());
    // Adding the constraint would recreate the table and drop its rows.
    EXPECT_FALSE(thing.SetNotNull(wxS("Name")));
    EXPECT_FALSE(thing.MakeUnique(wxS("Name")));
    EXPECT_EQ(before, CreateText("Thing"));
    EXPECT_EQ("Kept", Rows(path, "SELECT Name FROM Thing"));
}

TEST_F(TableFixture, RowsWithMoreColumnsThanDefinitionsAreNotRead) {
    ThingTable thing(&conn);
    ASSERT_TRUE(thing.CreateTable(false));
    thing.Fill(wxS("A"), 1, 0);
    ASSERT_TRUE(thing.Insert());
    thing.ID = 42;
    // Six columns arrive against five definitions; GetNext refuses the row and leaves the buffers
    // as they were, so ID stays 42.
    ASSERT_TRUE(thing.QueryBySqlStmt(wxS("SELECT ID, Name, Weight, GlobalWeight, Type, 1 FROM Thing")));
    EXPECT_FALSE(thing.GetNext());
    EXPECT_EQ(42, thing.ID);
}

// The second row holds text where a number belongs: that column reads as 0,
// and the columns after it hold the second row's values, not the first's.
TEST_F(TableFixture, AFailedColumnLeavesNoStaleValuesBehindIt) {
    // The table is made by hand so that the second row can hold text in a DOUBLE column, which
    // ThingTable's Insert could not write.
    Exec(path, {
                   "CREATE TABLE Thing(ID INTEGER PRIMARY KEY NOT NULL, Name VARCHAR(120), Weight DOUBLE, GlobalWeight "
                   "DOUBLE, "
                   "Type INTEGER)",
                   "INSERT INTO Thing VALUES (1, 'First', 1.0, 10.0, 1)",
                   "INSERT INTO Thing VALUES (2, 'Second', 'bad', 20.0, 2)",
               });
    ThingTable thing(&conn);
    thing.SetOrderByClause(wxS("ID"));
    ASSERT_TRUE(thing.Query());
    ASSERT_TRUE(thing.GetNext());
    // The first row leaves 10 in GlobalWeight, which the second row must replace with 20.
    EXPECT_DOUBLE_EQ(10.0, thing.GlobalWeight);
    ASSERT_TRUE(thing.GetNext());
    EXPECT_EQ(2, thing.ID);
    EXPECT_STREQ(L"Second", thing.Name);
    EXPECT_EQ(0.0, thing.Weight);
    EXPECT_DOUBLE_EQ(20.0, thing.GlobalWeight);
    EXPECT_EQ(2, thing.Type);
}

// ---------------------------------------------------------------------------

struct DropColumnFixture : TableFixture {
    // Two rows with IDs 1 and 5 and a UNIQUE Name, so a rebuild must carry the remaining columns'
    // values and keep the gap between the keys.
    void SetUp() override {
        TableFixture::SetUp();
        Exec(path, {
                       "CREATE TABLE Thing(ID INTEGER PRIMARY KEY NOT NULL, Name VARCHAR(120) UNIQUE, Weight DOUBLE, "
                       "GlobalWeight DOUBLE, Type INTEGER)",
                       "INSERT INTO Thing VALUES (1, 'A', 1.5, 3.0, 7)",
                       "INSERT INTO Thing VALUES (5, 'B', 2.5, 5.0, 8)",
                   });
    }
    // Lists every table, so a copy left over from a rebuild would show.
    std::string Tables() { return Rows(path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"); }
};

TEST_F(DropColumnFixture, RebuildsTheTableWithoutTheColumn) {
    struct Case {
        const char* column;
        const char* create;
        const char* select;
        const char* rows;
    };
    // The cases run in order on the same table: Name goes first, then Type, so the second expected
    // text lacks Name as well. The double space after the key definition is what removing Name
    // leaves behind.
    const Case cases[] = {
        {"Name",
         "CREATE TABLE Thing(ID INTEGER PRIMARY KEY NOT NULL,  Weight DOUBLE, GlobalWeight DOUBLE, Type INTEGER)",
         "SELECT ID || '|' || Weight || '|' || GlobalWeight || '|' || Type FROM Thing ORDER BY ID",
         "1|1.5|3.0|7\n5|2.5|5.0|8"},
        // The last column leaves no dangling comma behind.
        {"Type", "CREATE TABLE Thing(ID INTEGER PRIMARY KEY NOT NULL,  Weight DOUBLE, GlobalWeight DOUBLE)",
         "SELECT ID || '|' || Weight || '|' || GlobalWeight FROM Thing ORDER BY ID", "1|1.5|3.0\n5|2.5|5.0"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(DropColumn(&conn, wxS("Thing"), c.column)) << c.column;
        EXPECT_EQ(c.create, CreateText("Thing")) << c.column;
        EXPECT_EQ(c.rows, Rows(path, c.select)) << c.column;
        EXPECT_EQ("Thing", Tables()) << "no left-over copy";
    }
}

TEST_F(DropColumnFixture, RefusesWithoutChangingAnything) {
    const std::string before = CreateText("Thing");
    struct Case {
        const char* table;
        const char* column;
        const char* why;
    };
    const Case cases[] = {
        {"Thing", "Weight", "also ends GlobalWeight: two definitions would go"},
        {"Thing", "Missing", "no such column"},
        {"Nothing", "Name", "no such table"},
        {"Thing", "", "no column"},
    };
    // Each refusal must leave both the CREATE text and the table list exactly as before.
    for (const Case& c : cases) {
        EXPECT_FALSE(DropColumn(&conn, c.table, c.column)) << c.why;
        EXPECT_EQ(before, CreateText("Thing")) << c.why;
        EXPECT_EQ("Thing", Tables()) << c.why;
    }
    // A null connection trips exactly one assertion and still answers false.
    EXPECT_EQ(1, testenv::CountAsserts([] { EXPECT_FALSE(DropColumn(nullptr, wxS("Thing"), wxS("Name"))); }));
}

// Renaming and recreating succeed, then copying fails: everything is rolled
// back, so the rows stay in the table under its own name.
TEST_F(DropColumnFixture, AFailureHalfWayRollsEverythingBack) {
    // Note has no key, and its Body default holds a comma inside a quoted literal; with that table
    // the rename and recreate succeed and the copy then fails.
    Exec(path, {
                   "CREATE TABLE Note(ID INTEGER, Name VARCHAR(20), Body VARCHAR(20) DEFAULT 'x,y')",
                   "INSERT INTO Note VALUES (1, 'a', 'b')",
               });
    const std::string before = CreateText("Note");
    EXPECT_FALSE(DropColumn(&conn, wxS("Note"), wxS("Name")));
    EXPECT_TRUE(conn.GetErrorMessage().Contains("syntax error"))
        << "the copy's cause is kept: " << conn.GetErrorMessage();
    EXPECT_EQ(before, CreateText("Note"));
    // Thing is still there, and no renamed copy of Note remains.
    EXPECT_EQ("Note\nThing", Tables());
    EXPECT_EQ("1|a|b", Rows(path, "SELECT ID || '|' || Name || '|' || Body FROM Note"));

    // Inside a transaction of the caller only the rebuild is undone.
    wxSQLite3Database& db = *conn.GetDatabase();
    // The test opens its own transaction: DropColumn must undo its failed rebuild without ending
    // the transaction, so the insert of row 2 and the later successful drop both survive the
    // commit.
    db.Begin();
    db.ExecuteUpdate("INSERT INTO Note VALUES (2, 'c', 'd')");
    EXPECT_FALSE(DropColumn(&conn, wxS("Note"), wxS("Name")));
    EXPECT_TRUE(DropColumn(&conn, wxS("Thing"), wxS("Name")));
    db.Commit();
    // Note now holds row 1 from before and row 2 inserted inside the transaction.
    EXPECT_EQ("2", Rows(path, "SELECT COUNT(*) FROM Note"));
    EXPECT_EQ(std::string::npos, CreateText("Thing").find("Name"));
}

TEST_F(DropColumnFixture, ReadsCreateStatementsLongerThan1024Characters) {
    // Sixty columns of about twenty-four characters each push the statement well past 1024
    // characters, which the test asserts.
    std::string create = "CREATE TABLE Wide(ID INTEGER PRIMARY KEY NOT NULL";
    for (int i = 0; i < 60; ++i)
        create += ", Column" + std::to_string(i) + " VARCHAR(2048)";
    create += ", Tail INTEGER)";
    ASSERT_GT(create.size(), 1024u);
    Exec(path, {create.c_str(), "INSERT INTO Wide(ID, Column0, Tail) VALUES (3, 'x', 9)"});
    // Column59 is the last of the sixty, just before Tail; the values in ID, Column0 and Tail must
    // survive the copy.
    EXPECT_TRUE(DropColumn(&conn, wxS("Wide"), wxS("Column59")));
    EXPECT_EQ("3|x|9", Rows(path, "SELECT ID || '|' || Column0 || '|' || Tail FROM Wide"));
    EXPECT_EQ(std::string::npos, CreateText("Wide").find("Column59"));
}

} // namespace
