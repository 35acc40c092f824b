// The statements of the server dialects for each DBMS kind, taken from the
// recording connection; the live suite runs PostgreSQL and MariaDB for real.
#include "RecordingODBCConnection.h"
#include "storage/ODBCDialectTable.h"

#include "WxPrinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

using Statements = std::vector<wxString>;

// Buffers for the three columns. Tests fill name directly with wcscpy.
struct Row {
    SQLINTEGER id = 0;
    wchar_t name[61] = {};
    SQLSMALLINT type = 0;
};

// A table Ruler (ID, Name, Type); the key is insertable only where the DBMS
// takes keys from a sequence, as the schema tables define it.
std::unique_ptr<ODBCDialectTable> MakeTable(ODBCConnection* db, Row& row, const wxString& name = wxS("Ruler")) {
    // Three columns, each set up by a SetColDefs call below.
    auto table = std::make_unique<ODBCDialectTable>(db, name, 3);
    // The key goes into the insert column list only on Oracle, where a sequence supplies its value
    // before the INSERT runs.
    const bool keyInsertable = table->UsesSequence();
    EXPECT_TRUE(
        table->SetColDefs(0, wxS("ID"), ODBC_DATA_INTEGER, &row.id, SQL_C_SLONG, 4, true, false, keyInsertable));
    EXPECT_TRUE(table->SetColDefs(1, wxS("Name"), ODBC_DATA_TEXT, row.name, SQL_C_WCHAR, 120));
    EXPECT_TRUE(table->SetColDefs(2, wxS("Type"), ODBC_DATA_INTEGER, &row.type, SQL_C_SSHORT, 2));
    return table;
}

// On Oracle the table and sequence names are uppercased, and each insert first fetches a key from
// the sequence.
TEST(ODBCDialectKeys, OracleTakesKeysFromTheTableSequence) {
    RecordingODBCConnection db(ODBC_DBMS_ORACLE);
    Row row;
    auto table = MakeTable(&db, row);
    table->DefineGeneratedKey(wxS("ID"), &row.id);
    // The sequence name is the stored table name, then the key column, then "_seq": "Ruler" and
    // "ID" give RULER_ID_seq.
    EXPECT_EQ(wxString(wxS("RULER_ID_seq")), table->GetSequenceName());
    EXPECT_TRUE(table->UsesSequence());
    EXPECT_EQ(wxString(wxS("RULER_ID_seq.NextVal")), table->NextValueExpression());

    // Without dropping first, the table is created and committed, and the sequence is created
    // after it.
    ASSERT_TRUE(table->CreateTable(false));
    EXPECT_EQ((Statements{wxS("CREATE TABLE RULER (ID INTEGER,Name VARCHAR2(120),Type INTEGER,"
                              "CONSTRAINT RULER_PIDX PRIMARY KEY (ID))"),
                          wxS("COMMIT"), wxS("CREATE SEQUENCE RULER_ID_seq START WITH 1")}),
              db.Statements());
    ASSERT_TRUE(table->Open(false));

    db.ClearTranscript();
    // The scripted reply 7 is written into row.id before the INSERT. The INSERT then binds 7,
    // 'first' and the default type 0.
    db.Rows(wxS("SELECT RULER_ID_seq.NextVal FROM DUAL"), {{wxS("7")}});
    wcscpy(row.name, L"first");
    EXPECT_EQ(1, table->Insert());
    EXPECT_EQ(7, row.id);
    EXPECT_EQ(7, table->GetLastInsertID());
    ASSERT_EQ(2u, db.Entries().size());
    EXPECT_EQ(wxString(wxS("SELECT RULER_ID_seq.NextVal FROM DUAL")), db.Entries()[0].statement);
    EXPECT_EQ(wxString(wxS("INSERT INTO RULER (ID,Name,Type) VALUES (?,?,?)")), db.Entries()[1].statement);
    EXPECT_EQ((Statements{wxS("7"), wxS("'first'"), wxS("0")}), db.Entries()[1].params);

    // Without a key nothing is inserted.
    db.ClearTranscript();
    // If the sequence cannot be read, Insert returns 0 and sets row.id to -1, and no INSERT is
    // sent.
    db.Fail(wxS("SELECT RULER_ID_seq"), wxS("HY000"), wxS("sequence gone"), 1);
    EXPECT_EQ(0, table->Insert());
    EXPECT_EQ(-1, row.id);
    EXPECT_EQ((Statements{wxS("SELECT RULER_ID_seq.NextVal FROM DUAL")}), db.Statements());

    // A table made again gets a new sequence and still takes keys from it.
    db.ClearTranscript();
    // Passing true drops the sequence and the table before making both again. The scripted reply
    // still gives 7.
    ASSERT_TRUE(table->CreateTable(true));
    EXPECT_EQ((Statements{wxS("DROP SEQUENCE RULER_ID_seq"), wxS("DROP TABLE RULER"), wxS("COMMIT"),
                          wxS("CREATE TABLE RULER (ID INTEGER,Name VARCHAR2(120),Type INTEGER,"
                              "CONSTRAINT RULER_PIDX PRIMARY KEY (ID))"),
                          wxS("COMMIT"), wxS("CREATE SEQUENCE RULER_ID_seq START WITH 1")}),
              db.Statements());
    ASSERT_TRUE(table->Open(false));
    EXPECT_EQ(1, table->Insert());
    EXPECT_EQ(7, table->GetLastInsertID());

    // Dropping the table drops its sequence and forgets the key buffer.
    db.ClearTranscript();
    // The table is dropped and committed before its sequence. A later insert then skips the
    // NextVal query and sends the INSERT at once.
    EXPECT_TRUE(table->DropTable());
    EXPECT_EQ((Statements{wxS("DROP TABLE RULER"), wxS("COMMIT"), wxS("DROP SEQUENCE RULER_ID_seq")}), db.Statements());
    db.ClearTranscript();
    table->Insert();
    EXPECT_EQ(wxString(wxS("INSERT INTO RULER (ID,Name,Type) VALUES (?,?,?)")), db.Statements().front());
}

TEST(ODBCDialectKeys, OnlyOracleUsesSequences) {
    for (int dbms : {ODBC_DBMS_SQL_SERVER, ODBC_DBMS_MYSQL, ODBC_DBMS_POSTGRESQL}) {
        RecordingODBCConnection db(dbms);
        Row row;
        auto table = MakeTable(&db, row);
        table->DefineGeneratedKey(wxS("ID"), &row.id);
        EXPECT_FALSE(table->UsesSequence());
        EXPECT_EQ(wxString(), table->NextValueExpression());
        EXPECT_FALSE(table->CreateSequence());
        EXPECT_FALSE(table->DropSequence());
        ASSERT_TRUE(table->CreateTable(false));
        // Only two statements come from creation, and none of them makes a sequence.
        EXPECT_EQ(2u, db.Statements().size()) << dbms << ": no sequence";
    }
}

// For each case all three possible replies are scripted. The transcript is cleared after the
// insert, so only the statements GetLastInsertID sends are compared.
TEST(ODBCDialectKeys, LastInsertIdOfEachDbms) {
    struct IdCase {
        int dbms;
        const wchar_t* reply;
        const wchar_t* statement; // run after the insert, or null for none
        int id;
    };
    const IdCase kCases[] = {
        {ODBC_DBMS_MYSQL, L"9", L"SELECT LAST_INSERT_ID();", 9},
        {ODBC_DBMS_SQL_SERVER, L"12", L"SELECT @@IDENTITY;", 12},
        // No identity in this session yet.
        {ODBC_DBMS_SQL_SERVER, nullptr, L"SELECT @@IDENTITY;", -1},
        // PostgreSQL takes the key from RETURNING and runs nothing more.
        {ODBC_DBMS_POSTGRESQL, L"5", nullptr, 5},
    };
    for (const auto& c : kCases) {
        RecordingODBCConnection db(c.dbms);
        Row row;
        auto table = MakeTable(&db, row);
        ASSERT_TRUE(table->Open(false));
        // A null reply stands for a session that has no identity yet, which gives -1.
        const wxString reply = c.reply ? wxString(c.reply) : RecordingODBCConnection::NullValue;
        db.Rows(wxS("SELECT LAST_INSERT_ID"), {{reply}});
        db.Rows(wxS("SELECT @@IDENTITY"), {{reply}});
        // The INSERT is matched with the lowercased name "ruler", which only PostgreSQL produces.
        // Its reply is the key returned by the insert itself.
        db.Rows(wxS("INSERT INTO ruler"), {{reply}});
        ASSERT_EQ(1, table->Insert());
        db.ClearTranscript();
        EXPECT_EQ(c.id, table->GetLastInsertID()) << c.dbms;
        EXPECT_EQ(c.statement ? Statements{c.statement} : Statements{}, db.Statements()) << c.dbms;
    }

    // A PostgreSQL table without a generated key has none to give.
    RecordingODBCConnection db(ODBC_DBMS_POSTGRESQL);
    SQLINTEGER id = 0;
    ODBCDialectTable plain(&db, wxS("Plain"), 1);
    ASSERT_TRUE(plain.SetColDefs(0, wxS("ID"), ODBC_DATA_INTEGER, &id, SQL_C_SLONG, 4, true));
    ASSERT_TRUE(plain.Open(false));
    ASSERT_EQ(1, plain.Insert());
    db.ClearTranscript();
    EXPECT_EQ(-1, plain.GetLastInsertID());
    EXPECT_TRUE(db.Statements().empty());
}

// A reader table is made on a connection's first GetLastInsertID call. Tables on the same
// connection share it, and it goes away when the last table on that connection is destroyed.
TEST(ODBCDialectKeys, OneLastIdReaderPerConnectionWhileTablesLive) {
    RecordingODBCConnection first(ODBC_DBMS_MYSQL);
    RecordingODBCConnection second(ODBC_DBMS_MYSQL);
    first.Rows(wxS("SELECT LAST_INSERT_ID"), {{wxS("3")}});
    second.Rows(wxS("SELECT LAST_INSERT_ID"), {{wxS("40")}});
    const unsigned before = ODBCDialectTable::GetLiveCount();
    {
        Row a, b, c;
        auto onFirst = MakeTable(&first, a);
        auto alsoOnFirst = MakeTable(&first, b, wxS("Other"));
        auto onSecond = MakeTable(&second, c);
        EXPECT_EQ(before + 3, ODBCDialectTable::GetLiveCount());
        // Creating tables alone makes no reader.
        EXPECT_EQ(nullptr, ODBCDialectTable::GetLastInsertIDReader(&first));

        // Each session's key is read on its own connection.
        EXPECT_EQ(3, onFirst->GetLastInsertID());
        EXPECT_EQ(40, onSecond->GetLastInsertID());
        EXPECT_EQ(3, alsoOnFirst->GetLastInsertID());
        // Both tables on the first connection query through the one reader, and each call runs its
        // own query: two statements.
        EXPECT_EQ(2u, first.Statements().size());
        EXPECT_EQ(1u, second.Statements().size());
        LastInsertIDTable* reader = ODBCDialectTable::GetLastInsertIDReader(&first);
        ASSERT_NE(nullptr, reader);
        EXPECT_NE(reader, ODBCDialectTable::GetLastInsertIDReader(&second));

        onSecond.reset();
        EXPECT_EQ(nullptr, ODBCDialectTable::GetLastInsertIDReader(&second));
        onFirst.reset();
        // alsoOnFirst still lives, so the first connection keeps its reader.
        EXPECT_EQ(reader, ODBCDialectTable::GetLastInsertIDReader(&first));
    }
    // All three tables are gone by now, so the live count is back to its starting value and the
    // reader is gone too.
    EXPECT_EQ(before, ODBCDialectTable::GetLiveCount());
    EXPECT_EQ(nullptr, ODBCDialectTable::GetLastInsertIDReader(&first));

    // The next table and its first question make a new reader.
    Row row;
    auto again = MakeTable(&first, row);
    EXPECT_EQ(3, again->GetLastInsertID());
    EXPECT_NE(nullptr, ODBCDialectTable::GetLastInsertIDReader(&first));
}

// Each case lists the statements expected for one DBMS. Every case that runs anything ends with
// COMMIT, failures included.
TEST(ODBCDialectColumns, MakeKeyAutoIncrement) {
    struct AutoCase {
        int dbms;
        const wchar_t* failing; // prefix of a statement that fails, or null
        const wchar_t* rows;    // rows in the table on SQL Server
        bool ok;
        Statements expected;
    };
    // Oracle adds a unique constraint on the key. SQL Server rebuilds the key as an identity
    // column, and only on an empty table. MySQL modifies the column. PostgreSQL and no DBMS refuse
    // without running anything.
    const AutoCase kCases[] = {
        {ODBC_DBMS_ORACLE,
         nullptr,
         nullptr,
         true,
         {wxS("ALTER TABLE RULER ADD CONSTRAINT RULER_unique_ID UNIQUE (ID)"), wxS("COMMIT")}},
        {ODBC_DBMS_SQL_SERVER,
         nullptr,
         L"0",
         true,
         {wxS("SELECT COUNT(*) FROM Ruler"), wxS("ALTER TABLE Ruler DROP CONSTRAINT Ruler_PIDX"),
          wxS("ALTER TABLE Ruler DROP COLUMN ID"), wxS("ALTER TABLE Ruler ADD ID INT PRIMARY KEY IDENTITY"),
          wxS("COMMIT")}},
        {ODBC_DBMS_SQL_SERVER,
         L"ALTER TABLE Ruler DROP COLUMN",
         L"0",
         false,
         {wxS("SELECT COUNT(*) FROM Ruler"), wxS("ALTER TABLE Ruler DROP CONSTRAINT Ruler_PIDX"),
          wxS("ALTER TABLE Ruler DROP COLUMN ID"), wxS("COMMIT")}},
        // Rows would be numbered afresh behind their references' backs.
        {ODBC_DBMS_SQL_SERVER, nullptr, L"3", false, {wxS("SELECT COUNT(*) FROM Ruler"), wxS("COMMIT")}},
        {ODBC_DBMS_SQL_SERVER, L"SELECT COUNT", L"0", false, {wxS("SELECT COUNT(*) FROM Ruler"), wxS("COMMIT")}},
        {ODBC_DBMS_MYSQL,
         nullptr,
         nullptr,
         true,
         {wxS("ALTER TABLE Ruler MODIFY ID INT NOT NULL AUTO_INCREMENT"), wxS("COMMIT")}},
        {ODBC_DBMS_MYSQL,
         L"ALTER",
         nullptr,
         false,
         {wxS("ALTER TABLE Ruler MODIFY ID INT NOT NULL AUTO_INCREMENT"), wxS("COMMIT")}},
        {ODBC_DBMS_POSTGRESQL, nullptr, nullptr, false, {}},
        {ODBC_DBMS_NONE, nullptr, nullptr, false, {}},
    };
    for (const auto& c : kCases) {
        RecordingODBCConnection db(c.dbms);
        if (c.rows)
            db.Rows(wxS("SELECT COUNT(*)"), {{c.rows}});
        if (c.failing)
            db.Fail(c.failing);
        Row row;
        auto table = MakeTable(&db, row);
        // Only the key column's name is needed here, so no buffer is passed.
        table->DefineGeneratedKey(wxS("ID"), nullptr);
        EXPECT_EQ(c.ok, table->MakeKeyAutoIncrement()) << c.dbms;
        EXPECT_EQ(c.expected, db.Statements()) << c.dbms;
    }

    // Without a key column there is nothing to convert.
    RecordingODBCConnection db(ODBC_DBMS_MYSQL);
    Row row;
    // Without DefineGeneratedKey there is no key column to convert, so nothing runs.
    EXPECT_FALSE(MakeTable(&db, row)->MakeKeyAutoIncrement());
    EXPECT_TRUE(db.Statements().empty());
}

TEST(ODBCDialectColumns, NotNullAndUnique) {
    struct ChangeCase {
        int dbms;
        const wchar_t* table;
        const wchar_t* notNull;
        const wchar_t* unique;
    };
    // The table name is uppercased on Oracle and lowercased on PostgreSQL. MySQL states the column
    // type in both changes, for example varchar(60) for Name.
    const ChangeCase kCases[] = {
        {ODBC_DBMS_ORACLE, L"Ruler",
         L"ALTER TABLE RULER MODIFY (CriterionID CONSTRAINT RULER_CriterionID_notnull NOT NULL)",
         L"ALTER TABLE RULER ADD CONSTRAINT RULER_unique_Name UNIQUE (Name)"},
        {ODBC_DBMS_SQL_SERVER, L"Ruler", L"ALTER TABLE Ruler ALTER COLUMN CriterionID INT NOT NULL",
         L"ALTER TABLE Ruler ADD CONSTRAINT Ruler_unique_Name UNIQUE (Name)"},
        {ODBC_DBMS_MYSQL, L"X", L"ALTER TABLE X MODIFY CriterionID INT NOT NULL",
         L"ALTER TABLE X MODIFY Name varchar(60) UNIQUE"},
        {ODBC_DBMS_POSTGRESQL, L"Ruler", L"ALTER TABLE ruler ALTER CriterionID SET NOT NULL",
         L"ALTER TABLE ruler ADD CONSTRAINT ruler_unique_Name UNIQUE (Name)"},
    };
    for (const auto& c : kCases) {
        RecordingODBCConnection db(c.dbms);
        ODBCDialectTable table(&db, c.table, 0);
        EXPECT_TRUE(table.SetNotNull(wxS("CriterionID")));
        EXPECT_TRUE(table.MakeUnique(wxS("Name")));
        // Neither commits: the caller decides.
        EXPECT_EQ((Statements{c.notNull, c.unique}), db.Statements()) << c.dbms;

        // Once the ALTER fails, both calls report false.
        db.Fail(wxS("ALTER"));
        EXPECT_FALSE(table.SetNotNull(wxS("CriterionID")));
        EXPECT_FALSE(table.MakeUnique(wxS("Name")));
        db.ClearTranscript();
        // A column name with spaces or a semicolon, or an empty one, is refused before any
        // statement is sent.
        EXPECT_FALSE(table.SetNotNull(wxS("Name NULL; DROP TABLE Ruler")));
        EXPECT_FALSE(table.MakeUnique(wxS("")));
        EXPECT_TRUE(db.Statements().empty());
    }
    // No DBMS kind and no connection both refuse the changes. An unconnected table reports no DBMS
    // and -1 as its last key.
    RecordingODBCConnection sqlite(ODBC_DBMS_NONE);
    ODBCDialectTable table(&sqlite, wxS("Ruler"), 0);
    EXPECT_FALSE(table.SetNotNull(wxS("A")));
    EXPECT_FALSE(table.MakeUnique(wxS("A")));
    ODBCDialectTable unconnected(nullptr, wxS("Ruler"), 0);
    EXPECT_FALSE(unconnected.SetNotNull(wxS("A")));
    EXPECT_EQ(ODBC_DBMS_NONE, unconnected.GetDBMSKind());
    EXPECT_EQ(-1, unconnected.GetLastInsertID());
    EXPECT_TRUE(sqlite.Statements().empty());
}

TEST(ODBCDialectViews, RenameTable) {
    struct RenameCase {
        int dbms;
        const wchar_t* statement;
    };
    const RenameCase kCases[] = {
        {ODBC_DBMS_ORACLE, L"ALTER TABLE X RENAME TO TX"},
        {ODBC_DBMS_SQL_SERVER, L"sp_rename 'X', 'TX'"},
        {ODBC_DBMS_MYSQL, L"RENAME TABLE X TO TX"},
        {ODBC_DBMS_POSTGRESQL, L"ALTER TABLE x RENAME TO TX"},
    };
    for (const auto& c : kCases) {
        RecordingODBCConnection db(c.dbms);
        ODBCDialectTable table(&db, wxS("X"), 0);
        EXPECT_TRUE(table.RenameTable(wxS("TX")));
        // A COMMIT runs before and after the rename. The table object keeps its old stored name.
        EXPECT_EQ((Statements{wxS("COMMIT"), c.statement, wxS("COMMIT")}), db.Statements());
        EXPECT_EQ(ODBCStoredTableName(c.dbms, wxS("X")), table.GetTableName());
    }

    // The general warning (SQL Server's caution about renaming) is success;
    // a more specific warning or an error is not.
    struct ResultCase {
        SQLRETURN result;
        const wchar_t* state;
        bool ok;
    };
    // Only the general warning state 01000 counts as success.
    const ResultCase kResults[] = {
        {SQL_SUCCESS_WITH_INFO, L"01000", true},
        {SQL_SUCCESS_WITH_INFO, L"01004", false},
        {SQL_ERROR, L"42000", false},
    };
    for (const auto& r : kResults) {
        RecordingODBCConnection db(ODBC_DBMS_SQL_SERVER);
        RecordingODBCConnection::Reply reply;
        reply.result = r.result;
        reply.sqlState = r.state;
        db.Script(wxS("sp_rename"), reply);
        ODBCDialectTable table(&db, wxS("X"), 0);
        EXPECT_EQ(r.ok, table.RenameTable(wxS("TX"))) << r.state;
        // The trailing COMMIT runs whatever the rename returned.
        EXPECT_EQ(3u, db.Statements().size());
    }

    RecordingODBCConnection db(ODBC_DBMS_MYSQL);
    ODBCDialectTable table(&db, wxS("X"), 0);
    // A new name with a separator is refused before anything runs.
    EXPECT_FALSE(table.RenameTable(wxS("TX; DROP TABLE Y")));
    EXPECT_TRUE(db.Statements().empty());
}

TEST(ODBCDialectViews, ConvertToFilteredView) {
    RecordingODBCConnection db(ODBC_DBMS_MYSQL);
    ODBCDialectTable table(&db, wxS("X"), 0);
    // The base name is T followed by the table name.
    EXPECT_EQ(wxString(wxS("TX")), table.GetBaseTableName());
    EXPECT_FALSE(table.ConvertToFilteredView(wxString()));
    EXPECT_TRUE(db.Statements().empty());

    EXPECT_TRUE(table.ConvertToFilteredView(wxS("(Type & 4) = 4")));
    // The table is renamed to the base name, any old view is dropped, and the view is created
    // under the original name with the filter. A COMMIT follows each step.
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("RENAME TABLE X TO TX"), wxS("COMMIT"), wxS("DROP VIEW IF EXISTS X"),
                          wxS("COMMIT"), wxS("CREATE VIEW X AS SELECT * FROM TX WHERE (Type & 4) = 4"), wxS("COMMIT")}),
              db.Statements());
    EXPECT_EQ(wxString(wxS("X")), table.GetTableName());

    // A failed rename makes no view.
    db.ClearTranscript();
    db.Fail(wxS("RENAME"));
    EXPECT_FALSE(table.ConvertToFilteredView(wxS("Type = 1")));
    // The sequence stops at the COMMIT after the failed rename.
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("RENAME TABLE X TO TX"), wxS("COMMIT")}), db.Statements());

    // A failed view is reported, and committed past.
    RecordingODBCConnection pg(ODBC_DBMS_POSTGRESQL);
    pg.Fail(wxS("CREATE VIEW"));
    EXPECT_FALSE(CreateViewOnBaseTable(&pg, wxS("v"), wxS("A = 1")));
    // The failed CREATE VIEW is still followed by a COMMIT.
    EXPECT_EQ(wxString(wxS("COMMIT")), pg.Statements().back());
    EXPECT_FALSE(CreateViewOnBaseTable(&pg, wxS("v"), wxString()));
    EXPECT_FALSE(CreateViewOnBaseTable(&pg, wxString(), wxS("A = 1")));
    EXPECT_FALSE(CreateViewOnBaseTable(nullptr, wxS("v"), wxS("A = 1")));
}

TEST(ODBCDialectStatements, TolerantStatementsAndColumnDrops) {
    struct TolerantCase {
        SQLRETURN result;
        const wchar_t* state;
        bool ok;
    };
    // Plain success and the info states 01000 and 00000 pass. Any other info state, or an error,
    // fails.
    const TolerantCase kCases[] = {
        {SQL_SUCCESS, L"", true},
        {SQL_SUCCESS_WITH_INFO, L"01000", true},
        {SQL_SUCCESS_WITH_INFO, L"00000", true}, // PostgreSQL's notices
        {SQL_SUCCESS_WITH_INFO, L"01S02", false},
        {SQL_ERROR, L"42000", false},
    };
    for (const auto& c : kCases) {
        RecordingODBCConnection db(ODBC_DBMS_SQL_SERVER);
        RecordingODBCConnection::Reply reply;
        reply.result = c.result;
        reply.sqlState = c.state;
        db.Script(wxS("SET"), reply);
        db.Script(wxS("ALTER"), reply);
        EXPECT_EQ(c.ok, ExecSqlTolerant(&db, wxS("SET context_info 0x01"), true)) << c.state;
        EXPECT_EQ(c.ok, ExecSqlTolerant(&db, wxS("SET context_info 0x01"), false)) << c.state;
        EXPECT_EQ(c.ok, DropBaseTableColumn(&db, wxS("Ruler"), wxS("Old"))) << c.state;
        // The transcript is the same for every outcome, so a failure skips none of the statements.
        EXPECT_EQ((Statements{wxS("COMMIT"), wxS("SET context_info 0x01"), wxS("SET context_info 0x01"), wxS("COMMIT"),
                              wxS("ALTER TABLE TRuler DROP COLUMN Old"), wxS("COMMIT")}),
                  db.Statements());
    }
    EXPECT_FALSE(ExecSqlTolerant(nullptr, wxS("SELECT 1"), true));
    RecordingODBCConnection db(ODBC_DBMS_MYSQL);
    // A column name holding a comma is refused before any statement runs.
    EXPECT_FALSE(DropBaseTableColumn(&db, wxS("Ruler"), wxS("Old, DROP COLUMN Name")));
    EXPECT_FALSE(DropBaseTableColumn(nullptr, wxS("Ruler"), wxS("Old")));
    EXPECT_TRUE(db.Statements().empty());

    struct BitCase {
        int dbms;
        const wchar_t* expression;
    };
    // Oracle needs the bitand function. Every other kind, including none, uses the & operator in
    // parentheses.
    const BitCase kBits[] = {
        {ODBC_DBMS_ORACLE, L"bitand(Type, 2)"}, {ODBC_DBMS_SQL_SERVER, L"(Type & 2)"}, {ODBC_DBMS_MYSQL, L"(Type & 2)"},
        {ODBC_DBMS_POSTGRESQL, L"(Type & 2)"},  {ODBC_DBMS_NONE, L"(Type & 2)"},
    };
    for (const auto& b : kBits)
        EXPECT_EQ(wxString(b.expression), ODBCBitAndExpression(b.dbms, wxS("Type"), wxS("2")));
}

// On SQL Server each query runs on an extra cursor after a COMMIT. Reading past the last row puts
// the table back on its standard cursor.
TEST(ODBCDialectCursors, SqlServerQueriesOnAnExtraCursor) {
    RecordingODBCConnection db(ODBC_DBMS_SQL_SERVER);
    Row row;
    auto table = MakeTable(&db, row);
    ASSERT_TRUE(table->CreateTable(false));
    ASSERT_TRUE(table->Open(false));
    ODBCCursor* standard = table->GetCursor();
    // Every SELECT gets these two rows back, the key query included.
    db.Rows(wxS("SELECT"), {{wxS("1"), wxS("a"), wxS("0")}, {wxS("2"), wxS("b"), wxS("4")}});

    db.ClearTranscript();
    ASSERT_TRUE(table->Query());
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("SELECT ID,Name,Type FROM Ruler")}), db.Statements());
    ODBCCursor* extra = table->GetCursor();
    EXPECT_NE(standard, extra);

    // A new query replaces the extra cursor, whatever the old one still held.
    ASSERT_TRUE(table->GetNext());
    // The key query starts after the first row was read. It still yields both rows from the start,
    // on a new extra cursor.
    ASSERT_TRUE(table->QueryOnKeyFields());
    EXPECT_NE(standard, table->GetCursor());
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(1, row.id);
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(2, row.id);
    EXPECT_EQ(4, row.type);
    // Past the last row the table is back on its own cursor.
    EXPECT_FALSE(table->GetNext());
    EXPECT_EQ(standard, table->GetCursor());

    // Creating the table again mid-query must not leave it on a cursor that
    // the end of the query deletes.
    ASSERT_TRUE(table->Query());
    // The table is created again while the query is still open. Draining the query afterwards must
    // leave the table on its standard cursor, in both rounds.
    ASSERT_TRUE(table->CreateTable(false));
    for (int round = 0; round < 2; ++round) {
        while (table->GetNext()) {
        }
        EXPECT_EQ(standard, table->GetCursor()) << round;
        ASSERT_TRUE(table->Query());
    }
    EXPECT_TRUE(table->GetNext());
}

TEST(ODBCDialectCursors, OtherKindsKeepOneCursor) {
    for (int dbms : {ODBC_DBMS_ORACLE, ODBC_DBMS_MYSQL, ODBC_DBMS_POSTGRESQL}) {
        RecordingODBCConnection db(dbms);
        Row row;
        auto table = MakeTable(&db, row);
        ASSERT_TRUE(table->Open(false));
        ODBCCursor* standard = table->GetCursor();
        db.Rows(wxS("SELECT"), {{wxS("1"), wxS("a"), wxS("0")}});
        // A statement given directly runs as written, with no COMMIT before it, and the table
        // stays on its one cursor.
        ASSERT_TRUE(table->QueryBySqlStmt(wxS("SELECT ID, Name, Type FROM elsewhere")));
        EXPECT_EQ(standard, table->GetCursor());
        EXPECT_EQ((Statements{wxS("SELECT ID, Name, Type FROM elsewhere")}), db.Statements());
        ASSERT_TRUE(table->GetNext());
        EXPECT_EQ(wxString(wxS("a")), wxString(row.name));
        EXPECT_FALSE(table->GetNext());
    }
}

} // namespace
