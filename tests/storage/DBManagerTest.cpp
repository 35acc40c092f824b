/*
 * Tests DBManager against real SQLite files made by the support helpers. Opening with a role
 * checks the file's tables and stored version, CreateSchema builds eleven tables and a version
 * row, and Close drops the table objects and the connection. The helpers compare a file's sorted
 * table names with kAllTables and check all eleven SchemaTables pointers at once. Further tests
 * cover the temporary log guard, the database key read from the global wxConfig store, salted
 * password hashes, the progress watch on long statements, role names and the stubs kept for server
 * features.
 */
#include "storage/DBManager.h"
#include "storage/DBProvider.h"
#include "storage/SQLiteProgressWatch.h"
#include "storage/SchemaTables.h"

#include "SQLiteTestSupport.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <functional>
#include <memory>

using sqlitetest::Exec;
using sqlitetest::NewPath;
using sqlitetest::Rows;
using sqlitetest::Str;

namespace {

// The eleven table names, sorted and joined with newlines, so a whole file's listing compares as
// one string against Tables.
const char* const kAllTables =
    "Alternative\nCriterion\nCriterionWeights\nDMRuler\nDMRulerValues\nDecisionMaker\nProperties\nRuler\n"
    "RulerValues\nWeightRuler\nWeightRulerValues";

// Lists only real tables, not indexes, in name order; an empty string means the file has none.
std::string Tables(const wxString& path) {
    return Rows(path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
}

// A complete model file as this program writes it.
void MakeModel(const wxString& path) {
    // The owner role is used so that CreateSchema writes all eleven tables and the version row;
    // other tests then reopen the file under either role.
    DBManager db;
    ASSERT_TRUE(db.OpenAs(path, wxEmptyString, wxEmptyString, Role::ModelOwner));
    ASSERT_TRUE(db.CreateSchema());
}

// True only when none of the eleven table objects exists, as after construction, after Close or
// right after a new open.
bool AllTablesNull(const SchemaTables& t) {
    return !t.decisionMaker && !t.criterion && !t.ruler && !t.alternative && !t.rulerValues && !t.criterionWeights &&
           !t.weightRuler && !t.weightRulerValues && !t.dmRuler && !t.dmRulerValues && !t.properties;
}

TEST(DBManager, NewFileIsAcceptedThenCompletedBySchemaCreation) {
    const wxString path = NewPath();
    DBManager db;
    ASSERT_TRUE(db.OpenAs(path, wxS("user"), wxS("secret"), Role::ModelOwner));
    EXPECT_EQ("", Tables(path)) << "no version read, nothing created yet";
    EXPECT_TRUE(AllTablesNull(db.GetTables()));
    // Credentials given to OpenAs do not stop the schema from being built in the plain file.
    ASSERT_TRUE(db.CreateSchema());
    EXPECT_EQ(kAllTables, Tables(path));
    // Exactly one Properties row is written, VER with 1.3, which is the version OpenAs checks in
    // the next test.
    EXPECT_EQ("VER|1.3", Rows(path, "SELECT Name || '|' || Val FROM Properties"));
    const SchemaTables& t = db.GetTables();
    EXPECT_TRUE(t.decisionMaker && t.criterion && t.ruler && t.alternative && t.rulerValues && t.criterionWeights &&
                t.weightRuler && t.weightRulerValues && t.dmRuler && t.dmRulerValues && t.properties);
    EXPECT_EQ(wxS("Properties"), t.properties->GetTableName());
    EXPECT_TRUE(db.TestConnection());
    // IsSchemaCurrent holds right after CreateSchema, with the version just written.
    EXPECT_TRUE(db.IsSchemaCurrent());
    EXPECT_TRUE(db.CommitTrans());
    // Close drops the connection, so the commit that follows has nothing to commit and answers
    // false.
    db.Close();
    EXPECT_TRUE(AllTablesNull(db.GetTables()));
    EXPECT_EQ(nullptr, db.GetConnection());
    EXPECT_FALSE(db.CommitTrans());
}

TEST(DBManager, OpenAsChecksTablesAndVersion) {
    struct Case {
        const char* what;
        std::function<void(const wxString&)> prepare;
        Role role;
        bool opens;
        const char* tablesAfter;
    };
    // Owners need all eleven tables and the current version; read-only users are refused on the
    // version only; an empty file opened read-only gets just Properties; version 1.2 refuses the
    // owner but keeps the tables.
    const Case cases[] = {
        {"complete model, owner", MakeModel, Role::ModelOwner, true, kAllTables},
        {"complete model, read only", MakeModel, Role::ReadOnly, true, kAllTables},
        {"9 of 11 tables, owner",
         [](const wxString& p) {
             MakeModel(p);
             Exec(p, {"DROP TABLE DMRuler", "DROP TABLE DMRulerValues"});
         },
         Role::ModelOwner, false, nullptr},
        {"9 of 11 tables, read only: the version decides",
         [](const wxString& p) {
             MakeModel(p);
             Exec(p, {"DROP TABLE DMRuler", "DROP TABLE DMRulerValues"});
         },
         Role::ReadOnly, true, nullptr},
        {"no tables, read only: Properties is made with VER 1.3", [](const wxString&) {}, Role::ReadOnly, true,
         "Properties"},
        {"version 1.2, owner",
         [](const wxString& p) {
             MakeModel(p);
             Exec(p, {"UPDATE Properties SET Val = '1.2' WHERE Name = 'VER'"});
         },
         Role::ModelOwner, false, kAllTables},
    };
    for (const Case& c : cases) {
        const wxString path = NewPath();
        c.prepare(path);
        DBManager db;
        EXPECT_EQ(c.opens, db.OpenAs(path, wxEmptyString, wxEmptyString, c.role)) << c.what;
        // OpenAs keeps the connection even when it refuses the file, so TestConnection succeeds in
        // every case.
        EXPECT_TRUE(db.TestConnection()) << c.what << ": the file itself is reachable";
        db.Close();
        // A null tablesAfter skips the listing check for the cases with dropped tables.
        if (c.tablesAfter) {
            EXPECT_EQ(c.tablesAfter, Tables(path)) << c.what;
        }
    }
}

TEST(DBManager, ClosedManagerAnswersFalseAndServerSlotsAreEmpty) {
    DBManager db;
    // Closing a manager that was never opened must be harmless; every query then answers false and
    // the server-only accessors report their defaults.
    db.Close();
    EXPECT_FALSE(db.CommitTrans());
    EXPECT_FALSE(db.TestConnection());
    EXPECT_FALSE(db.CreateSchema());
    EXPECT_FALSE(db.IsSchemaCurrent());
    EXPECT_FALSE(db.CheckTables(wxS("x")));
    EXPECT_TRUE(AllTablesNull(db.GetTables()));
    EXPECT_FALSE(db.IsSchemaExternal());
    EXPECT_EQ(Role::ModelOwner, db.GetUserRole());
    // Without an open model, VerifyPassword accepts any password.
    EXPECT_TRUE(db.VerifyPassword(wxS("anything")));

    const wxString path = NewPath();
    // A plain Open, without a role, is enough for the server operations below to be tried.
    ASSERT_TRUE(db.Open(path, path, wxEmptyString));
    wxArrayString models;
    // Creating, dropping and listing models answer false on this store, leave the list empty and
    // create no table, as the final listing shows.
    EXPECT_FALSE(db.CreateDatabase(wxS("Model")));
    EXPECT_FALSE(db.DropDatabase(wxS("Model")));
    EXPECT_FALSE(db.CreateDatabase(wxString()));
    EXPECT_FALSE(db.ListModels(models));
    EXPECT_TRUE(models.empty());
    db.Close();
    EXPECT_EQ("", Tables(path));
}

TEST(DBManager, EveryOpenClosesFirstAndMakesANewConnection) {
    const wxString first = NewPath(wxS("first.orvex"));
    const wxString second = NewPath(wxS("second.orvex"));
    MakeModel(first);
    DBManager db;
    ASSERT_TRUE(db.OpenAs(first, wxEmptyString, wxEmptyString, Role::ModelOwner));
    ASSERT_TRUE(db.CreateSchema());
    // Opening the second file closes the first, so the first schema's table objects are gone
    // before CreateSchema runs again.
    ASSERT_TRUE(db.OpenAs(second, wxEmptyString, wxEmptyString, Role::ModelOwner));
    EXPECT_TRUE(AllTablesNull(db.GetTables()));
    ASSERT_TRUE(db.CreateSchema());
    ASSERT_TRUE(db.CreateSchema()) << "a second call replaces the table objects";
    EXPECT_EQ(kAllTables, Tables(second));
}

TEST(DBManager, TempFileGuardLeavesNothingBehind) {
    DBManager db;
    TempFileGuard guard;
    EXPECT_TRUE(guard.GetLogPath().empty()) << "no connection, no log file";
    ASSERT_TRUE(db.Open(NewPath(), wxEmptyString, wxEmptyString, &guard));
    const wxString log = guard.GetLogPath();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(wxFileName::FileExists(log));
    EXPECT_TRUE(wxFileName(log).GetFullName().StartsWith(wxS("~OVXL")));
    // The log file lands in the test temp directory and carries the fixed name prefix checked
    // above.
    EXPECT_EQ(Str(testenv::TempDir()), Str(wxFileName(log).GetPath()));
    EXPECT_EQ("(no message)", Str(guard.GetLastErrorMessage()));
    {
        // A guard built with a connection attaches at once and owns a log file of its own,
        // separate from guard's.
        TempFileGuard scoped(db.GetConnection());
        const wxString scopedLog = scoped.GetLogPath();
        ASSERT_TRUE(wxFileName::FileExists(scopedLog));
        scoped.Attach(nullptr);
        EXPECT_FALSE(wxFileName::FileExists(scopedLog)) << "attaching again drops the old log";
    }
    // Detaching the outer guard deletes its log too; no log file is left behind after the test.
    guard.Attach(nullptr);
    EXPECT_FALSE(wxFileName::FileExists(log));
}

TEST(DBManager, DatabaseKeyComesFromTheSettings) {
    EXPECT_EQ("", Str(MakeDatabaseKey(wxS("Model"), Role::ModelOwner))) << "no store";
    auto* store = new wxFileConfig(wxEmptyString, wxEmptyString, testenv::TempDir() + wxS("/settings.ini"));
    wxConfigBase::Set(store);
    // The key is read relative to the store's current path, so the entry below is written under
    // that path.
    store->SetPath(wxS("/3.7.0"));
    EXPECT_EQ("", Str(MakeDatabaseKey(wxS("Model"), Role::ModelOwner))) << "nothing set";
    store->Write(wxS("Settings/Database Key"), wxS("k3y"));
    // The role does not change the answer; a read-only caller gets the same key an owner would.
    EXPECT_EQ("k3y", Str(MakeDatabaseKey(wxS("Model"), Role::ReadOnly)));
    // wxConfigBase::Set returns the previous store; deleting it leaves later tests with no global
    // store.
    delete wxConfigBase::Set(nullptr);
}

TEST(DBManager, PasswordsAreStoredAsSaltedHashes) {
    wxString empty;
    ASSERT_TRUE(HashPassword(wxString(), empty));
    EXPECT_TRUE(empty.empty()) << "no password, nothing stored";
    // An empty stored hash accepts only the empty password.
    EXPECT_TRUE(VerifyPasswordHash(wxString(), empty));
    EXPECT_FALSE(VerifyPasswordHash(wxS("x"), empty));

    wxString a, b;
    ASSERT_TRUE(HashPassword(wxS("Geheim-ß"), a));
    ASSERT_TRUE(HashPassword(wxS("Geheim-ß"), b));
    EXPECT_TRUE(a.StartsWith(wxS("$2b$")));
    // The same password hashed twice gives different strings, and the plaintext appears in
    // neither.
    EXPECT_NE(a, b) << "salted";
    EXPECT_EQ(wxNOT_FOUND, a.Find(wxS("Geheim")));
    struct Case {
        const wchar_t* password;
        bool matches;
    };
    // The mismatching cases differ from the password only in letter case, a missing final
    // character, or by being empty.
    const Case cases[] = {{L"Geheim-ß", true}, {L"geheim-ß", false}, {L"Geheim-", false}, {L"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.matches, VerifyPasswordHash(c.password, a)) << Str(c.password);
        EXPECT_EQ(c.matches, VerifyPasswordHash(c.password, b)) << Str(c.password);
    }
    // A stored string that is not a hash never verifies, even with the right password.
    EXPECT_FALSE(VerifyPasswordHash(wxS("Geheim-ß"), wxS("not a hash")));
}

// A long statement ticks from inside itself while the watch lives; a short
// one, or the statement after the watch has gone, does not.
TEST(DBManager, ProgressWatchTicksInsideLongStatementsOnly) {
    const wxString path = NewPath();
    MakeModel(path);
    DBManager db;
    ASSERT_TRUE(db.OpenAs(path, wxEmptyString, wxEmptyString, Role::ModelOwner));
    DBConnection* connection = db.GetConnection();
    ASSERT_NE(nullptr, connection);
    // Counts from 1 to 200000 inside one statement, long enough for the watch's handler to fire
    // many times; the test asks for more than ten.
    const wxString longCount =
        wxS("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) SELECT COUNT(*) FROM n");
    int ticks = 0;
    {
        SQLiteProgressWatch watch(&db, [&] { ++ticks; });
        // A trivial statement finishes before the watch's handler fires, so ticks stays 0.
        EXPECT_EQ(1, connection->Scalar(wxS("SELECT 1")));
        EXPECT_EQ(0, ticks);
        EXPECT_EQ(200000, connection->Scalar(longCount));
        EXPECT_GT(ticks, 10);
    }
    // Once the watch is destroyed, the same long statement must not add ticks.
    const int seen = ticks;
    EXPECT_EQ(200000, connection->Scalar(longCount));
    EXPECT_EQ(seen, ticks);

    // Nothing to watch without a database or a tick.
    SQLiteProgressWatch none(nullptr, [&] { ++ticks; });
    SQLiteProgressWatch idle(&db, std::function<void()>());
    EXPECT_EQ(200000, connection->Scalar(longCount));
    EXPECT_EQ(seen, ticks);
}

TEST(DBManager, RoleNamesAndServerStubs) {
    // Only the six-character prefix changes; abc, which lacks the owner prefix, yields the bare
    // read-only prefix.
    EXPECT_EQ("OVXDM0Model", Str(MakeDecisionMakerRoleName(wxS("OVXOW0Model"))));
    EXPECT_EQ("OVXRO0Model", Str(MakeReadOnlyRoleName(wxS("OVXOW0Model"))));
    EXPECT_EQ("OVXRO0", Str(MakeReadOnlyRoleName(wxS("abc"))));
    // Without a connection, UseDatabase still answers true.
    EXPECT_TRUE(UseDatabase(nullptr, wxS("Model")));

    NullDBProvider provider;
    wxArrayString names;
    names.Add(wxS("kept"));
    // Listing reports zero records and leaves the entry already in the array untouched.
    EXPECT_EQ(0, provider.ListConnectionRecords(names));
    EXPECT_EQ(1u, names.size());
    EXPECT_FALSE(provider.HasConnectionRecord(wxS("kept")));
    EXPECT_EQ(DBMS_SQLITE, provider.GetDBMSKind());
    EXPECT_FALSE(provider.IsSchemaExternal());
    // Encoding and decoding pass text through unchanged, slash and space included.
    EXPECT_EQ("a/b c", Str(provider.EncodeString(wxS("a/b c"))));
    EXPECT_EQ("a/b c", Str(provider.DecodeString(wxS("a/b c"))));
    EXPECT_FALSE(provider.AddConnectionRecord(provider.CreateConnectionRecord(wxS("x"))));
    EXPECT_FALSE(provider.RemoveConnectionRecord(wxS("x")));
}

} // namespace
