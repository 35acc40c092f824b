// The cause of a failed statement stays on the connection and reaches the
// "orvex.sql" trace with its statement, never with a password.
#include "storage/DBTable.h"
#include "storage/DBUserManager.h"
#include "storage/SQLiteConnection.h"

#include "SQLiteTestSupport.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/log.h>

#include <vector>

using sqlitetest::Exec;
using sqlitetest::NewPath;

namespace {

// Collects what is traced while the test runs.
class TraceCapture : public wxLog {
public:
    std::vector<wxString> lines;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        if (level == wxLOG_Trace)
            lines.push_back(message);
    }
};

struct SqlTraceFixture : ::testing::Test {
    void SetUp() override {
        previous_ = wxLog::SetActiveTarget(&capture);
        wxLog::AddTraceMask(kSqlTraceMask);
        path = NewPath();
        Exec(path, {"CREATE TABLE T(x INTEGER UNIQUE, y TEXT NOT NULL)", "INSERT INTO T VALUES (1, 'a')"});
        ASSERT_TRUE(conn.Open(path));
    }
    void TearDown() override {
        wxLog::RemoveTraceMask(kSqlTraceMask);
        wxLog::SetActiveTarget(previous_);
    }
    wxString Traced() const {
        wxString all;
        for (const wxString& line : capture.lines)
            all << line << wxS("\n");
        return all;
    }

    TraceCapture capture;
    wxString path;
    SQLiteConnection conn;

private:
    wxLog* previous_ = nullptr;
};

// A connection that says it talks to a server, so that the user manager
// sends its password statements; SQLite refuses every one of them.
class ServerLikeConnection : public SQLiteConnection {
public:
    explicit ServerLikeConnection(DBMSKind kind) : kind_(kind) {}
    DBMSKind Dbms() override { return kind_; }

private:
    DBMSKind kind_;
};

TEST_F(SqlTraceFixture, FailedStatementKeepsItsCauseOnTheConnectionAndInTheTrace) {
    struct Case {
        const char* statement;
        const char* cause;
    };
    const Case cases[] = {
        {"INSERT INTO T VALUES (1, 'b')", "UNIQUE constraint failed: T.x"},
        {"INSERT INTO T VALUES (2, NULL)", "NOT NULL constraint failed: T.y"},
        {"SELECT * FROM Missing", "no such table: Missing"},
        {"SELEC 1", "syntax error"},
    };
    for (const Case& c : cases) {
        capture.lines.clear();
        EXPECT_FALSE(conn.ExecSql(c.statement)) << c.statement;
        EXPECT_TRUE(conn.GetErrorMessage().Contains(c.cause)) << c.statement << ": " << conn.GetErrorMessage();
        ASSERT_EQ(1u, capture.lines.size()) << c.statement;
        EXPECT_TRUE(capture.lines[0].Contains(c.cause)) << capture.lines[0];
        EXPECT_TRUE(capture.lines[0].Contains(c.statement)) << capture.lines[0];
    }

    // A later success leaves the last cause in place; the next failure replaces it.
    EXPECT_TRUE(conn.ExecSql("SELECT COUNT(*) FROM T"));
    EXPECT_TRUE(conn.GetErrorMessage().Contains("syntax error"));
    EXPECT_EQ(0, conn.Scalar("SELECT COUNT(*) FROM Gone"));
    EXPECT_TRUE(conn.GetErrorMessage().Contains("no such table: Gone")) << conn.GetErrorMessage();
}

TEST_F(SqlTraceFixture, LockedFileAndFileThatIsNoDatabaseSaySo) {
    // A second connection holds the file exclusively: this one cannot read it.
    wxSQLite3Database other;
    other.Open(path);
    other.ExecuteUpdate("BEGIN EXCLUSIVE");
    conn.GetDatabase()->SetBusyTimeout(0);
    EXPECT_FALSE(conn.ExecSql("SELECT * FROM T"));
    EXPECT_TRUE(conn.GetErrorMessage().Contains("locked")) << conn.GetErrorMessage();
    EXPECT_TRUE(Traced().Contains("SELECT * FROM T")) << Traced();
    other.ExecuteUpdate("ROLLBACK");
    other.Close();

    const wxString junk = NewPath();
    wxFFile(junk, "w").Write(wxString('x', 4096));
    SQLiteConnection notADatabase;
    ASSERT_TRUE(notADatabase.Open(junk));
    EXPECT_FALSE(notADatabase.ExecSql("SELECT 1 FROM sqlite_master"));
    EXPECT_TRUE(notADatabase.GetErrorMessage().Contains("not a database")) << notADatabase.GetErrorMessage();
}

TEST_F(SqlTraceFixture, TracedStatementsNeverHoldAPassword) {
    // A quote of each kind inside: the mask must not stop half-way.
    const wxString secret = wxS("Sec'ret9X");
    for (DBMSKind kind : {DBMS_POSTGRESQL, DBMS_ORACLE, DBMS_SQLSERVER}) {
        ServerLikeConnection server(kind);
        ASSERT_TRUE(server.Open(path));
        DBUserManager users;
        users.SetConnection(&server);
        users.SetDatabaseName(wxS("Model"));
        capture.lines.clear();
        EXPECT_FALSE(users.CreateUser(wxS("bob"), secret)) << kind;
        EXPECT_FALSE(capture.lines.empty()) << kind << ": the failure is traced";
        EXPECT_TRUE(Traced().Contains("bob")) << Traced();
        EXPECT_FALSE(Traced().Contains("ret9X")) << Traced();
        EXPECT_FALSE(server.GetErrorMessage().Contains("ret9X")) << server.GetErrorMessage();
    }

    // Statements that name a password are masked whichever way they are run,
    // and so is a part of one that SQLite quotes back in its message.
    const char* named[] = {
        "ALTER USER bob WITH PASSWORD 'Sec''ret9X'",
        "ALTER USER bob IDENTIFIED BY \"Sec'ret9X\"",
        "sp_password NULL, N'Sec''ret9X', bob",
        "SELECT * FROM Missing -- DSN=x;PWD=Sec'ret9X",
        "SELECT 'Sec''ret9X' FROM Missing WHERE Password = 1",
    };
    for (const char* statement : named) {
        capture.lines.clear();
        EXPECT_FALSE(conn.ExecSql(statement)) << statement;
        ASSERT_FALSE(capture.lines.empty()) << statement;
        EXPECT_FALSE(Traced().Contains("ret9X")) << Traced();
        EXPECT_FALSE(conn.GetErrorMessage().Contains("ret9X")) << conn.GetErrorMessage();
    }
}

} // namespace
