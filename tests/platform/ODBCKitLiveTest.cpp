// The ODBC table kit against real PostgreSQL and MariaDB servers.
#include "LiveServers.h"
#include "TestEnvironment.h"
#include "platform/ODBCTable.h"

#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include <memory>
#include <ostream>

namespace {

// One row of the test table: a key, a 60-character name and a weight.
struct Row {
    // The key, bound as a 32-bit integer (SQL_C_SLONG, 4 bytes).
    SQLINTEGER id = 0;
    // Sixty characters for the column plus one for the terminator SetName always writes.
    wchar_t name[61] = {};
    double weight = 0;

    void Set(SQLINTEGER i, const wxString& n, double w) {
        id = i;
        SetName(n);
        weight = w;
    }
    void SetName(const wxString& n) {
        // wcsncpy leaves the buffer unterminated when the text has 60 or more characters, so the
        // next line terminates it; a longer name is cut to its first 60.
        wcsncpy(name, n.wc_str(), 60);
        name[60] = 0;
    }
};

class LiveKit : public testdb::LiveServerTest {
protected:
    // The key is generated on PostgreSQL ("serial"); elsewhere the caller
    // gives it.
    std::unique_ptr<ODBCTable> MakeTable(ODBCConnection* db, Row& row, const wxString& name = wxS("Ruler")) {
        // The 3 is the number of columns defined below, at indexes 0 to 2.
        auto table = std::make_unique<ODBCTable>(db, name, 3);
        EXPECT_TRUE(
            table->SetColDefs(0, wxS("ID"), ODBC_DATA_INTEGER, &row.id, SQL_C_SLONG, 4, true, false, !IsPostgreSQL()));
        // 120 bytes for the name: the 60 characters counted in two-byte UTF-16 units.
        EXPECT_TRUE(table->SetColDefs(1, wxS("Name"), ODBC_DATA_TEXT, row.name, SQL_C_WCHAR, 120));
        EXPECT_TRUE(table->SetColDefs(2, wxS("Weight"), ODBC_DATA_FLOAT, &row.weight, SQL_C_DOUBLE, 8));
        return table;
    }
};

TEST_P(LiveKit, ConnectionKnowsItsDbmsAndRefusesBadLogins) {
    // The connection must report the same DBMS the parameter names; the DBMS name is printed on
    // failure.
    EXPECT_EQ(GetParam().dbms, db_->Dbms()) << db_->GetDbmsName();

    ODBCConnection wrong(env_.GetHenv());
    const ODBCConnectInfo info = LoginInfo(wxString(), server_->user, wxS("not the password"));
    const wxString log = testenv::TempDir() + wxS("/login.log");
    // Logging is switched on before Open so the refused login is written to the log.
    ASSERT_TRUE(wrong.SetSqlLogging(true, log));
    EXPECT_FALSE(wrong.Open(info));
    EXPECT_FALSE(wrong.IsOpen());
    EXPECT_FALSE(wrong.GetErrorMessage().empty());
    wrong.SetSqlLogging(false);

    // The connector's message is in the log; the password is not.
    wxString text;
    wxFFile(log).ReadAll(&text);
    EXPECT_NE(wxString::npos, text.find(wxS("Error Message = "))) << text;
    // The log must carry the connector's error but never the password that was tried.
    EXPECT_EQ(wxString::npos, text.find(wxS("not the password"))) << text;
}

TEST_P(LiveKit, LoginValuesCannotRewriteTheConnectionString) {
    // A password with the connection string's own separators stays one value.
    const wxString password = wxS("a;b}c=d{e");
    const wxString create =
        IsPostgreSQL()
            ? wxS("CREATE ROLE tricky LOGIN PASSWORD ") + ODBCQuoteLiteral(db_->Dbms(), password)
            : wxS("CREATE USER 'tricky'@'127.0.0.1' IDENTIFIED BY ") + ODBCQuoteLiteral(db_->Dbms(), password);
    ASSERT_TRUE(db_->ExecSql(create)) << db_->GetErrorMessage();
    if (!IsPostgreSQL()) {
        // On MariaDB the new user also needs rights on the orvex database before a login to it can
        // succeed.
        ASSERT_TRUE(db_->ExecSql(wxS("GRANT ALL ON orvex.* TO 'tricky'@'127.0.0.1'")));
    }
    ASSERT_TRUE(db_->CommitTrans());

    ODBCConnection login(env_.GetHenv());
    // The full password must log in; the next check shows that "a", the part before the first
    // semicolon, does not, so the value was never cut at a separator.
    EXPECT_TRUE(login.Open(LoginInfo(wxString(), wxS("tricky"), password))) << login.GetErrorMessage();
    login.Close();
    EXPECT_FALSE(login.Open(LoginInfo(wxString(), wxS("tricky"), wxS("a"))));
}

TEST_P(LiveKit, RowsRoundTripThroughBoundBuffers) {
    Row row;
    auto table = MakeTable(db_.get(), row);
    ASSERT_TRUE(table->CreateTable()) << db_->GetErrorMessage();
    ASSERT_TRUE(table->Open()) << db_->GetErrorMessage();

    // Quotes, non-Latin letters and a character outside the 16-bit plane
    // travel as parameters and as UTF-16 pairs.
    const wxString names[] = {wxS("O'Brien"), wxString::FromUTF8("Zürich – 東京"),
                              wxString::FromUTF8("a\xF0\x9F\x98\x80z")};
    for (int i = 0; i < 3; ++i) {
        // Rows 1 to 3 get weights 0, 0.5 and 1.0.
        row.Set(i + 1, names[i], 0.5 * i);
        ASSERT_EQ(1, table->Insert()) << db_->GetErrorMessage();
    }
    ASSERT_TRUE(db_->CommitTrans());
    EXPECT_EQ(3u, table->Count());

    table->SetOrderByClause(wxS("ID"));
    ASSERT_TRUE(table->Query()) << db_->GetErrorMessage();
    for (int i = 0; i < 3; ++i) {
        // The buffer is emptied before each fetch so every checked value comes from the row just
        // read.
        row = Row();
        ASSERT_TRUE(table->GetNext()) << i << db_->GetErrorMessage();
        EXPECT_EQ(i + 1, row.id);
        EXPECT_EQ(names[i], wxString(row.name));
        EXPECT_DOUBLE_EQ(0.5 * i, row.weight);
    }
    EXPECT_FALSE(table->GetNext());

    // Update and delete by key, then look rows up by key and by value.
    row.Set(2, wxS("Renamed"), 9.25);
    // Update and Delete find their row through the key held in row.id: 2 is renamed, then 1 is
    // removed.
    ASSERT_TRUE(table->Update()) << db_->GetErrorMessage();
    row.id = 1;
    ASSERT_TRUE(table->Delete()) << db_->GetErrorMessage();
    ASSERT_TRUE(db_->CommitTrans());

    row = Row();
    row.id = 2;
    // With only row.id set to 2, the key query must return the renamed row.
    ASSERT_TRUE(table->QueryOnKeyFields()) << db_->GetErrorMessage();
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(wxString(wxS("Renamed")), wxString(row.name));
    EXPECT_DOUBLE_EQ(9.25, row.weight);

    row = Row();
    row.SetName(names[2]);
    // With only the name filled in, the matching query finds row 3, the one holding that name, and
    // no other.
    ASSERT_TRUE(table->QueryMatching()) << db_->GetErrorMessage();
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(3, row.id);
    EXPECT_FALSE(table->GetNext());

    table->SetWhereClause(wxS("Weight > 5"));
    // Rows 2 (weight 9.25) and 3 (weight 1.0) remain, so Weight > 5 counts one and no condition
    // counts two.
    EXPECT_EQ(1u, table->Count());
    table->SetWhereClause(wxString());
    EXPECT_EQ(2u, table->Count());
    // Deleting a row that is not there is no failure.
    row.id = 77;
    EXPECT_TRUE(table->Delete()) << db_->GetErrorMessage();
}

TEST_P(LiveKit, NullsAndLongTextsReadSafely) {
    Row row;
    auto table = MakeTable(db_.get(), row);
    ASSERT_TRUE(table->CreateTable());
    ASSERT_TRUE(table->Open());
    ASSERT_TRUE(
        db_->ExecSql(wxS("INSERT INTO ") + table->GetTableName() + wxS(" (ID, Name, Weight) VALUES (5, NULL, NULL)")))
        << db_->GetErrorMessage();
    ASSERT_TRUE(db_->CommitTrans());

    // Stale values are placed first, so the checks below show that the NULLs overwrite them.
    row.Set(99, wxS("stale"), 3);
    ASSERT_TRUE(table->Query());
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(5, row.id);
    EXPECT_EQ(wxString(), wxString(row.name));
    EXPECT_EQ(0.0, row.weight);
    // Column 1 is Name; its definition records that the last fetch read NULL.
    EXPECT_TRUE(table->GetColDef(1)->isNull);

    // A 70-character text read into a 60-character column comes back cut,
    // and the buffer stays terminated.
    const wxString longText(wxS('x'), 70);
    // The statement gives three columns in the bound order, so the long text lands in the
    // 60-character name buffer.
    ASSERT_TRUE(table->QueryBySqlStmt(wxS("SELECT 1, '") + longText + wxS("', 2.5")));
    ASSERT_TRUE(table->GetNext()) << db_->GetErrorMessage();
    EXPECT_EQ(wxString(wxS('x'), 60), wxString(row.name));
    EXPECT_DOUBLE_EQ(2.5, row.weight);
}

TEST_P(LiveKit, QuotedLiteralsComeBackAsWritten) {
    Row row;
    auto table = MakeTable(db_.get(), row);
    // Each text must come back unchanged, including backslashes, which MariaDB by default treats
    // as escapes inside string literals.
    const wxString texts[] = {wxS("O'Brien"), wxS("a\\' OR 1=1 --"), wxS("back\\slash\\"), wxS("''"),
                              wxString::FromUTF8("Ärger")};
    for (const wxString& text : texts) {
        ASSERT_TRUE(table->QueryBySqlStmt(wxS("SELECT 1, ") + ODBCQuoteLiteral(db_->Dbms(), text) + wxS(", 0")))
            << text << db_->GetErrorMessage();
        ASSERT_TRUE(table->GetNext());
        EXPECT_EQ(text, wxString(row.name));
    }
}

TEST_P(LiveKit, ManualCommitAndRollback) {
    Row row;
    auto table = MakeTable(db_.get(), row);
    ASSERT_TRUE(table->CreateTable());
    ASSERT_TRUE(table->Open());
    // A second connection on the same database, used to see only what has been committed.
    std::unique_ptr<ODBCConnection> other = Connect();
    Row otherRow;
    auto otherTable = MakeTable(other.get(), otherRow);
    ASSERT_TRUE(otherTable->Open());

    row.Set(1, wxS("kept"), 1);
    ASSERT_EQ(1, table->Insert());
    EXPECT_EQ(0u, otherTable->Count()) << "visible before commit";
    ASSERT_TRUE(db_->CommitTrans());
    // The other connection ends its own transaction too, so its next Count starts afresh and sees
    // the committed row.
    ASSERT_TRUE(other->CommitTrans());
    EXPECT_EQ(1u, otherTable->Count());

    row.Set(2, wxS("dropped"), 2);
    ASSERT_EQ(1, table->Insert());
    ASSERT_TRUE(db_->RollbackTrans());
    // The rollback drops row 2, leaving only the committed row 1.
    EXPECT_EQ(1u, table->Count());
}

TEST_P(LiveKit, ConstraintViolationIsReportedAsSuch) {
    Row row;
    auto table = MakeTable(db_.get(), row);
    ASSERT_TRUE(table->CreateTable());
    ASSERT_TRUE(table->Open());
    ASSERT_TRUE(db_->ExecSql(wxS("ALTER TABLE ") + table->GetTableName() +
                             wxS(" ADD CONSTRAINT ruler_unique_name UNIQUE (Name)")))
        << db_->GetErrorMessage();
    ASSERT_TRUE(db_->CommitTrans());

    row.Set(1, wxS("twice"), 1);
    ASSERT_EQ(1, table->Insert());
    row.Set(2, wxS("twice"), 1);
    // The second insert repeats the name, which the unique constraint refuses, so Insert does not
    // return 1.
    EXPECT_EQ(28, table->Insert());
    EXPECT_EQ(ODBC_STATUS_INTEGRITY_VIOLATION, db_->GetStatus()) << db_->GetSqlState();
    // Ends the failed transaction on the connection.
    db_->RollbackTrans();
}

TEST_P(LiveKit, ExecSqlCountsOnlyPlainSuccessAndLogsErrors) {
    const wxString log = testenv::TempDir() + wxS("/sql.log");
    ASSERT_TRUE(db_->SetSqlLogging(true, log));

    EXPECT_TRUE(db_->ExecSql(wxS("CREATE TABLE plain (A INT)")));
    // A statement that ran with a notice is not plainly successful: false,
    // with the general warning left for tolerant callers. (MariaDB's driver
    // passes no warnings on.)
    if (IsPostgreSQL()) {
        // On PostgreSQL dropping a missing table with IF EXISTS succeeds only with a notice.
        EXPECT_FALSE(db_->ExecSql(wxS("DROP TABLE IF EXISTS nothing")));
        EXPECT_EQ(ODBC_STATUS_GENERAL_WARNING, db_->GetStatus());
    }
    EXPECT_TRUE(db_->ExecSql(wxS("DELETE FROM plain WHERE A = 5")));
    EXPECT_EQ(ODBC_STATUS_OK, db_->GetStatus());
    EXPECT_FALSE(db_->ExecSql(wxS("SELECT * FROM no_such_table")));
    // A missing table is reported as its own status, not a general failure.
    EXPECT_EQ(ODBC_STATUS_TABLE_NOT_FOUND, db_->GetStatus()) << db_->GetSqlState();
    db_->RollbackTrans();
    db_->SetSqlLogging(false);

    wxString text;
    ASSERT_TRUE(wxFFile(log).ReadAll(&text));
    EXPECT_NE(wxString::npos, text.find(wxS("CREATE TABLE plain (A INT)\n")));
    // The error is searched for after the statement text, and the table name must follow it.
    const size_t at = text.find(wxS("\nError Message = "));
    ASSERT_NE(wxString::npos, at) << text;
    EXPECT_NE(wxString::npos, text.find(wxS("no_such_table"), at)) << text;
}

TEST_P(LiveKit, TablesAndViews) {
    Row row;
    auto table = MakeTable(db_.get(), row, wxS("Weights"));
    ASSERT_TRUE(table->CreateTable());
    EXPECT_TRUE(db_->TableExists(wxS("Weights")));
    EXPECT_FALSE(db_->TableExists(wxS("Weight_"))); // no pattern match
    EXPECT_FALSE(db_->TableExists(wxS("Other")));
    // Dropping a table that is not there, or a view that is not there, is fine.
    ODBCTable missing(db_.get(), wxS("Missing"), 0);
    EXPECT_TRUE(missing.DropTable()) << db_->GetErrorMessage();
    EXPECT_TRUE(db_->DropViewIfExists(wxS("NoView"))) << db_->GetErrorMessage();

    ASSERT_TRUE(table->Open());
    for (int i = 1; i <= 4; ++i) {
        row.Set(i, wxString::Format(wxS("n%d"), i), i);
        ASSERT_EQ(1, table->Insert());
    }
    ASSERT_TRUE(db_->CommitTrans());
    // Weights 1 to 4 are stored; the view's second definition, Weight > 3, leaves one row, as the
    // Count below shows.
    ASSERT_TRUE(db_->CreateView(wxS("Heavy"), wxS("SELECT * FROM Weights WHERE Weight > 2"))) << db_->GetErrorMessage();
    ASSERT_TRUE(db_->CommitTrans());
    // Creating it again drops the old one first.
    ASSERT_TRUE(db_->CreateView(wxS("Heavy"), wxS("SELECT * FROM Weights WHERE Weight > 3"))) << db_->GetErrorMessage();
    ASSERT_TRUE(db_->CommitTrans());
    EXPECT_TRUE(db_->TableExists(wxS("Heavy")));

    Row viewRow;
    // The view is read through the same column layout as the table.
    auto view = MakeTable(db_.get(), viewRow, wxS("Heavy"));
    ASSERT_TRUE(view->Open());
    EXPECT_EQ(1u, view->Count());
    ASSERT_TRUE(db_->DropViewIfExists(wxS("Heavy")));
    EXPECT_FALSE(db_->TableExists(wxS("Heavy")));
    EXPECT_TRUE(table->DropTable());
    EXPECT_FALSE(db_->TableExists(wxS("Weights")));
}

TEST_P(LiveKit, ExtraCursorsKeepTheirOwnResults) {
    Row row;
    auto table = MakeTable(db_.get(), row);
    ASSERT_TRUE(table->CreateTable());
    ASSERT_TRUE(table->Open());
    for (int i = 1; i <= 3; ++i) {
        row.Set(i, wxString::Format(wxS("r%d"), i), i);
        ASSERT_EQ(1, table->Insert());
    }
    ASSERT_TRUE(db_->CommitTrans());

    table->SetOrderByClause(wxS("ID"));
    ASSERT_TRUE(table->Query());
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(1, row.id);
    ODBCCursor* first = table->GetCursor();
    // The new cursor takes over the later queries, while first keeps its place after row 1.
    ODBCCursor* extra = table->GetNewCursor(true);
    ASSERT_NE(nullptr, extra);
    table->SetOrderByClause(wxS("ID DESC"));
    ASSERT_TRUE(table->Query());
    ASSERT_TRUE(table->GetNext());
    EXPECT_EQ(3, row.id);
    table->SetCursor(first);
    ASSERT_TRUE(table->GetNext());
    // Switching back to the first cursor resumes its ascending result at row 2.
    EXPECT_EQ(2, row.id);
    EXPECT_TRUE(table->DeleteCursor(extra));
    // The extra cursor can be deleted; the table's first cursor cannot.
    EXPECT_FALSE(table->DeleteCursor(first));
}

TEST_P(LiveKit, ClosingTheConnectionLeavesTablesHarmless) {
    Row row;
    auto table = MakeTable(db_.get(), row);
    ASSERT_TRUE(table->CreateTable());
    ASSERT_TRUE(table->Open());
    row.Set(1, wxS("uncommitted"), 1);
    ASSERT_EQ(1, table->Insert());
    db_->Close();
    // With the connection closed, each call fails quietly: Insert gives 0, Query and GetNext
    // false, Count 0.
    EXPECT_EQ(0, table->Insert());
    EXPECT_FALSE(table->Query());
    EXPECT_FALSE(table->GetNext());
    EXPECT_EQ(0u, table->Count());

    // What was not committed is gone.
    db_ = Connect();
    Row again;
    auto reopened = MakeTable(db_.get(), again);
    ASSERT_TRUE(reopened->Open());
    EXPECT_EQ(0u, reopened->Count());
}

TEST_P(LiveKit, GeneratedKeysAreReturnedWhereTheDbmsMakesThem) {
    Row row;
    auto table = MakeTable(db_.get(), row, wxS("Ruler"));
    ASSERT_TRUE(table->CreateTable()) << db_->GetErrorMessage();
    ASSERT_TRUE(table->Open()) << db_->GetErrorMessage();
    if (IsPostgreSQL()) {
        // PostgreSQL folds unquoted names to lower case, so the table is named "ruler", yet
        // TableExists still finds it as "Ruler".
        EXPECT_EQ(wxString(wxS("ruler")), table->GetTableName());
        EXPECT_TRUE(db_->TableExists(wxS("Ruler")));
        EXPECT_TRUE(table->ReturnsKey());
        // ID is left out and RETURNING ID hands back the generated key, which counts 1, 2, 3
        // across the inserts below.
        EXPECT_EQ(wxString(wxS("INSERT INTO ruler (Name,Weight) VALUES (?,?) RETURNING ID")),
                  table->GetInsertStatement());
        for (int expected = 1; expected <= 3; ++expected) {
            // The 0 given as the key is not sent; the server generates one.
            row.Set(0, wxS("r"), 1);
            ASSERT_EQ(1, table->Insert()) << db_->GetErrorMessage();
            EXPECT_EQ(expected, table->GetReturnedKey());
        }
    } else {
        EXPECT_FALSE(table->ReturnsKey());
        row.Set(41, wxS("r"), 1);
        ASSERT_EQ(1, table->Insert()) << db_->GetErrorMessage();
        // Where the caller supplies the key, no key is returned and GetReturnedKey gives -1.
        EXPECT_EQ(-1, table->GetReturnedKey());
    }
    ASSERT_TRUE(db_->CommitTrans());
}

// One instantiation per server, so each test's name carries the server it ran on through
// LiveServerName.
INSTANTIATE_TEST_SUITE_P(PostgreSQL, LiveKit, ::testing::Values(testdb::kLiveServers[0]), testdb::LiveServerName);
INSTANTIATE_TEST_SUITE_P(MariaDB, LiveKit, ::testing::Values(testdb::kLiveServers[1]), testdb::LiveServerName);

} // namespace
