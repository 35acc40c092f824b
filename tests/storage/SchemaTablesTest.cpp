/*
 * Tests the SQLite model store's schema tables against real files. DBManager builds model files
 * through OpenAs followed by CreateSchema, and tests that need its tables use GetTables() only
 * after both calls. SchemaFixture instead gives a test a new path and an SQLiteConnection on which
 * single table objects are built. Results are read or forced through a second wxSQLite3 connection
 * with Rows and Exec, so every check sees what is actually in the file. Further cases cover the
 * version and weighting-mode properties, decision-maker rows, the quoting helpers, ID comparison
 * and numbers under a decimal-comma locale.
 */
#include "storage/DBManager.h"
#include "storage/ModelItemID.h"
#include "storage/SchemaTables.h"
#include "storage/SQLiteConnection.h"

#include "SQLiteTestSupport.h"
#include "TestFiles.h"
#include "storage/WeightingMode.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/textfile.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdlib>
#include <memory>

using sqlitetest::Exec;
using sqlitetest::NewPath;
using sqlitetest::Rows;
using sqlitetest::Str;

namespace {

// A connection that says it talks to SQL Server, for the texts that differ.
class SqlServerConnection : public SQLiteConnection {
public:
    // Only the DBMS kind is overridden, so helpers that branch on it can be checked; the test only
    // passes it to QuoteSQLString.
    DBMSKind Dbms() override { return DBMS_SQLSERVER; }
};

// Each test gets a new file path and an SQLiteConnection opened on it; the ASSERT stops the test
// body if the open fails.
struct SchemaFixture : ::testing::Test {
    void SetUp() override {
        path = NewPath();
        ASSERT_TRUE(conn.Open(path));
    }
    wxString path;
    SQLiteConnection conn;
};

// DBManager is closed by leaving its scope, so the schema is on disk before the sqlite3 tool dumps
// every statement, ordered by name, for a line-by-line comparison with model_schema.sql.
TEST(SchemaTables, NewModelFileMatchesTheGoldenSchema) {
    const wxString path = NewPath();
    {
        DBManager db;
        ASSERT_TRUE(db.OpenAs(path, wxEmptyString, wxEmptyString, Role::ModelOwner));
        ASSERT_TRUE(db.CreateSchema());
    }
    wxArrayString output, errors;
    // wxEXEC_SYNC waits for the tool to finish; on a nonzero code the first stderr line is
    // printed.
    const long rc = wxExecute(wxS("sqlite3 \"") + path + wxS("\" \"select sql from sqlite_master order by name\""),
                              output, errors, wxEXEC_SYNC);
    ASSERT_EQ(0, rc) << (errors.empty() ? std::string() : Str(errors[0]));

    wxTextFile golden(testenv::DataDir() + wxS("/model_schema.sql"));
    ASSERT_TRUE(golden.Open());
    // Line counts must match first, so the loop below never indexes past the golden file.
    ASSERT_EQ(golden.GetLineCount(), output.size());
    for (size_t i = 0; i < output.size(); ++i)
        EXPECT_EQ(Str(golden[i]), Str(output[i])) << "line " << i + 1;

    // A new model has exactly one Properties row: VER with the value 1.3.
    EXPECT_EQ("VER|1.3", Rows(path, "SELECT Name || '|' || Val FROM Properties"));
}

TEST_F(SchemaFixture, VersionIsTheWholeValTextAsANumber) {
    PropertiesTable properties(&conn);
    EXPECT_EQ(1.3, properties.GetVersion()) << "written when the table was created";
    struct Case {
        const char* val;
        double version;
    };
    // The whole Val text must parse as a number: 1.30 still gives 1.3, while 1.3abc, abc or an
    // empty value give 0.
    const Case cases[] = {{"1.3", 1.3}, {"1.30", 1.3}, {"1.2", 1.2}, {"1.3abc", 0}, {"abc", 0}, {"", 0}};
    for (const Case& c : cases) {
        // Each value is written through a separate connection, so GetVersion has to read it from
        // the file.
        Exec(path, {(std::string("UPDATE Properties SET Val = '") + c.val + "' WHERE Name = 'VER'").c_str()});
        EXPECT_EQ(c.version, properties.GetVersion()) << c.val;
    }
    Exec(path, {"DELETE FROM Properties"});
    EXPECT_EQ(0, properties.GetVersion()) << "no VER row";
    // With the VER row gone, SetVersion has to insert a new one.
    ASSERT_TRUE(properties.SetVersion(1.2));
    EXPECT_EQ("VER|1.2", Rows(path, "SELECT Name || '|' || Val FROM Properties"));
}

TEST_F(SchemaFixture, SetVersionRewritesAnUnreadableRowInPlace) {
    PropertiesTable properties(&conn);
    Exec(path, {"UPDATE Properties SET Val = 'junk' WHERE Name = 'VER'"});
    // The unparsable row is overwritten; the query below expects one row, not a second beside it.
    EXPECT_TRUE(properties.SetVersion(1.3));
    EXPECT_EQ("VER|1.3", Rows(path, "SELECT Name || '|' || Val FROM Properties"));
}

TEST_F(SchemaFixture, KeysAndUniqueNamesAsTheFileDeclaresThem) {
    PropertiesTable properties(&conn);
    properties.ClearRow();
    SetTextBuffer(properties.Name, wxS("VER"));
    SetTextBuffer(properties.Val, wxS("9"));
    EXPECT_FALSE(properties.Insert()) << "a second VER row";

    RulerValuesTable values(&conn);
    values.RulerID = 1;
    values.AlternativeID = 2;
    values.Val = 40;
    EXPECT_TRUE(values.Insert());
    // The same RulerID and AlternativeID pair is accepted twice, so the count is 2.
    EXPECT_TRUE(values.Insert()) << "the key pair is not unique in the file";
    EXPECT_EQ("2", Rows(path, "SELECT COUNT(*) FROM RulerValues"));
}

TEST_F(SchemaFixture, WeightingModeIsHeldByTheObject) {
    PropertiesTable properties(&conn);
    EXPECT_EQ(WeightingModeDefault, properties.GetWeightingMode());
    EXPECT_TRUE(properties.SetWeightingMode(WeightingModeEditWeightings));
    EXPECT_EQ(WeightingModeEditWeightings, properties.GetWeightingMode());
    EXPECT_TRUE(properties.SetWeightingMode(WeightingModePerCriterion));
    // The WPD row holds the exact text the test expects for this mode.
    EXPECT_EQ("2386", Rows(path, "SELECT Val FROM Properties WHERE Name = 'WPD'"));
    PropertiesTable other(&conn);
    // A second object on the same file starts at the default, so the getter reports only what its
    // own object was given.
    EXPECT_EQ(WeightingModeDefault, other.GetWeightingMode()) << "never read back from the file";
}

// Opening a model builds these table objects every time: they must not empty
// the decision-maker weightings stored in the file.
TEST(SchemaTables, OpeningAModelKeepsDecisionMakerWeightings) {
    const wxString path = NewPath();
    {
        DBManager db;
        ASSERT_TRUE(db.OpenAs(path, wxEmptyString, wxEmptyString, Role::ModelOwner));
        ASSERT_TRUE(db.CreateSchema());
        DMRulerTable& rulers = *db.GetTables().dmRuler;
        rulers.DecisionMakerID = 1;
        rulers.CriterionID = 2;
        SetTextBuffer(rulers.Name, wxS("Weights"));
        ASSERT_TRUE(rulers.Insert());
        DMRulerValuesTable& values = *db.GetTables().dmRulerValues;
        // The largest OID is taken as the id of the ruler row just inserted.
        values.DMRulerID = rulers.GetMaxOID();
        values.DecisionMakerID = 1;
        values.Val = 70;
        ASSERT_TRUE(values.Insert());
        db.CommitTrans();
    }
    // Two more open and CreateSchema cycles on the existing file; both weighting rows must survive
    // them.
    for (int open = 0; open < 2; ++open) {
        DBManager db;
        ASSERT_TRUE(db.OpenAs(path, wxEmptyString, wxEmptyString, Role::ModelOwner));
        ASSERT_TRUE(db.CreateSchema());
    }
    EXPECT_EQ("Weights", Rows(path, "SELECT Name FROM DMRuler"));
    EXPECT_EQ("70.0", Rows(path, "SELECT Val FROM DMRulerValues"));
}

TEST_F(SchemaFixture, DecisionMakerOwnerRowAndDeleteAllRows) {
    DecisionMakerTable dms(&conn);
    // The apostrophe in the name must arrive as text; a row inserted with an empty second argument
    // is expected to have Type 2.
    ASSERT_TRUE(dms.InsertDecisionMaker(wxS("O'Brien"), wxString()));
    EXPECT_EQ("O'Brien|2", Rows(path, "SELECT Name || '|' || Type FROM DecisionMaker"));
    DeleteAllRows(&dms, &conn);
    EXPECT_EQ("0", Rows(path, "SELECT COUNT(*) FROM DecisionMaker"));
    // With a null table or a null connection the test only requires that the calls return.
    DeleteAllRows(nullptr, &conn);
    DeleteAllRows(&dms, nullptr);
}

TEST(SchemaTables, SharedHelpers) {
    SqlServerConnection sqlServer;
    // Single quotes are doubled; the SQL Server connection adds the N prefix, and a lone quote
    // becomes four quote characters.
    EXPECT_EQ("'O''Brien'", Str(QuoteSQLString(wxS("O'Brien"))));
    EXPECT_EQ("N'O''Brien'", Str(QuoteSQLString(wxS("O'Brien"), &sqlServer)));
    EXPECT_EQ("''''", Str(QuoteSQLString(wxS("'"))));
    EXPECT_EQ("Type&4 = 4", Str(TypeBitCondition(nullptr, wxS("Type"))));
    EXPECT_EQ("n/a", Str(GetDMTypeName(7283)));
    EXPECT_EQ("Expert", Str(GetDMTypeName(DMTypeExpert)));
}

// IDs at both ends of the 32-bit range: a plain subtraction such as 2147483647 - (-1) = 2147483648
// exceeds INT_MAX, so only the sign is checked. A null on either side compares equal.
TEST(SchemaTables, CompareModelItemIDsComparesWithoutOverflow) {
    const ModelItemID minusOne(-1, wxS("a"));
    const ModelItemID two(2, wxS("b"));
    const ModelItemID noItem(2147483647, wxS("c"));
    const ModelItemID minimum(-2147483647 - 1, wxS("d"));
    struct Case {
        const ModelItemID* a;
        const ModelItemID* b;
        int sign;
    };
    const Case cases[] = {
        {&minusOne, &noItem, -1}, {&noItem, &minusOne, 1}, {&minimum, &noItem, -1}, {&noItem, &minimum, 1},
        {&two, &two, 0},          {&two, nullptr, 0},      {nullptr, &two, 0},
    };
    for (const Case& c : cases) {
        const int r = CompareModelItemIDs(c.a, c.b);
        // (r > 0) - (r < 0) maps any result to -1, 0 or 1.
        EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << (c.a ? c.a->id : 0) << " vs " << (c.b ? c.b->id : 0);
    }
}

// ---------------------------------------------------------------------------

using testfiles::DecimalCommaLocale;

// Under a decimal-comma locale, 12.25 must be written and read back as 12.25, the version must
// stay 1.3, and the file must reopen read-only.
TEST(SchemaTables, NumbersInSqlIgnoreTheDesktopLocale) {
    const wxString path = NewPath();
    DecimalCommaLocale locale;
    ASSERT_TRUE(locale.IsActive()) << "no decimal-comma locale could be made";

    DBManager db;
    ASSERT_TRUE(db.OpenAs(path, wxEmptyString, wxEmptyString, Role::ModelOwner));
    ASSERT_TRUE(db.CreateSchema());
    EXPECT_TRUE(db.IsSchemaCurrent());

    RulerValuesTable& values = *db.GetTables().rulerValues;
    values.RulerID = 1;
    values.AlternativeID = 2;
    values.Val = 0.5;
    ASSERT_TRUE(values.Insert());
    values.Val = 12.25;
    ASSERT_TRUE(values.Update());
    ASSERT_TRUE(values.QueryOnKeyFields());
    // Cleared so that the check below proves GetNext really read the stored value.
    values.Val = 0;
    ASSERT_TRUE(values.GetNext());
    EXPECT_EQ(12.25, values.Val);
    db.Close();

    EXPECT_EQ("VER|1.3", Rows(path, "SELECT Name || '|' || Val FROM Properties"));
    EXPECT_EQ("12.25", Rows(path, "SELECT Val FROM RulerValues"));
    DBManager reopened;
    EXPECT_TRUE(reopened.OpenAs(path, wxEmptyString, wxEmptyString, Role::ReadOnly));
}

} // namespace
