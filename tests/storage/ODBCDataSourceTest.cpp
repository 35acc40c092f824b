// Driver choice, data-source names and the user's data sources, against a
// temporary driver list and ODBC ini file.
#include "ODBCIniFiles.h"
#include "storage/ODBCDataSource.h"

#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include <ostream>

namespace {

// A text with the NULs of an attribute list visible.
wxString Visible(const wxString& list) {
    // Each NUL becomes "|", so attribute lists can be written as readable expectations and printed
    // on failure.
    wxString out(list);
    out.Replace(wxString(wxUniChar(0)), wxS("|"));
    return out;
}

class ODBCDataSources : public ::testing::Test {
protected:
    // Each test starts with an empty user ODBC ini file.
    void SetUp() override { odbcini::ClearUserIni(); }
};

// ---------------------------------------------------------------------------

TEST(DataSourceNames, EncodeAndDecode) {
    struct Case {
        const wchar_t* model;
        bool admin;
        const wchar_t* dsn;
    };
    // The name gets the six-character prefix OVXVLM for models, or OVXADM in admin mode. An
    // underscore is doubled, and any other character that is not a letter or digit becomes
    // "_<upper-case hex code>_". For example, a space is 0x20 and gives "_20_", and U+20AC gives
    // "_20AC_". Decoding reverses all of this, and an empty model name gives the bare prefix.
    const Case cases[] = {
        {L"My model", false, L"OVXVLMMy_20_model"},
        {L"a_b", false, L"OVXVLMa__b"},
        {L"My model", true, L"OVXADMMy_20_model"},
        {L"Price-2024", false, L"OVXVLMPrice_2D_2024"},
        {L"_41_", false, L"OVXVLM__41__"},
        {L"it's", true, L"OVXADMit_27_s"},
        {L"caf\u00e9", false, L"OVXVLMcaf_E9_"},
        {L"\u20ac5", false, L"OVXVLM_20AC_5"},
        {L"", false, L"OVXVLM"},
    };
    ODBCDataSourceManager manager;
    for (const Case& c : cases) {
        manager.SetAdminMode(c.admin);
        EXPECT_EQ(wxString(c.dsn), manager.EncodeDataSourceName(c.model)) << c.model;
        EXPECT_EQ(wxString(c.model), manager.DecodeDataSourceName(c.dsn)) << c.dsn;
    }
}

TEST(DataSourceNames, DecodingCopiesWhatIsNoEscapeAndDropsAnyPrefix) {
    ODBCDataSourceManager manager;
    struct Case {
        const wchar_t* dsn;
        const wchar_t* model;
    };
    // An underscore that does not start a valid escape is copied as it stands, together with what
    // follows it.
    const Case cases[] = {
        {L"ovxadmX", L"X"},                                   // the prefix is not compared
        {L"OVXVLMa_4g_b", L"a_4g_b"},                         // not hexadecimal
        {L"OVXVLMa_4a_b", L"a_4a_b"},                         // lower-case digits are no escape
        {L"OVXVLMtrail_", L"trail_"}, {L"OVXVLM_41", L"_41"}, // no closing underscore
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxString(c.model), manager.DecodeDataSourceName(c.dsn)) << c.dsn;
}

// The prefix check here is case-sensitive, although decoding ignores the prefix's case.
TEST(DataSourceNames, AdminNamesAreKnownByTheirCaseSensitivePrefix) {
    ODBCDataSourceManager manager;
    EXPECT_TRUE(manager.IsAdminDataSource(wxS("OVXADMserver")));
    EXPECT_FALSE(manager.IsAdminDataSource(wxS("ovxadmserver")));
    EXPECT_FALSE(manager.IsAdminDataSource(wxS("OVXVLMmodel")));
}

// The table is ordered by kind. Kinds 0 and 2 have no display name, and kind 1 has no
// administrative database.
TEST(DBMSNameTable, KindsNamesAndAdminDatabasesInAscendingOrder) {
    std::vector<int> kinds;
    for (const auto& entry : DBMSNames())
        kinds.push_back(entry.first);
    EXPECT_EQ((std::vector<int>{1, 4, 5, 6}), kinds);
    EXPECT_EQ(wxString(wxS("SQL Server")), DBMSDisplayName(4));
    EXPECT_EQ(wxString(wxS("master")), DBMSNames().at(4).adminDatabase);
    EXPECT_EQ(wxString(wxS("mysql")), DBMSNames().at(5).adminDatabase);
    EXPECT_EQ(wxString(wxS("postgres")), DBMSNames().at(6).adminDatabase);
    EXPECT_TRUE(DBMSNames().at(1).adminDatabase.empty());
    EXPECT_TRUE(DBMSDisplayName(2).empty());
    EXPECT_TRUE(DBMSDisplayName(0).empty());
}

// ---------------------------------------------------------------------------

TEST_F(ODBCDataSources, DriverChoiceFollowsTheDriverManagersOrder) {
    struct Case {
        std::vector<const wchar_t*> listed;
        int kind;
        const wchar_t* chosen;
    };
    // A driver belongs to a kind when its name contains that kind's Name, matched
    // case-sensitively, and does not begin with "Microsoft". A later match replaces the earlier
    // one when it contains "Unicode" or is shorter, and otherwise the earlier match stays.
    const Case cases[] = {
        // A Unicode driver listed second replaces the first.
        {{L"MySQL ODBC 8.0 ANSI Driver", L"MySQL ODBC 8.0 Unicode Driver"}, 5, L"MySQL ODBC 8.0 Unicode Driver"},
        // Listed first, it is replaced by a shorter one after it.
        {{L"MySQL ODBC 8.0 Unicode Driver", L"MySQL ODBC Driver"}, 5, L"MySQL ODBC Driver"},
        // A longer one without "unicode" does not replace it.
        {{L"MySQL ODBC 8.0 Unicode Driver", L"MySQL ODBC 8.0 Driver For Everything Else"},
         5,
         L"MySQL ODBC 8.0 Unicode Driver"},
        // The match on the Name is case-sensitive.
        {{L"mysql-odbc unicode", L"MySQL ODBC"}, 5, L"MySQL ODBC"},
        // A Microsoft driver is never chosen.
        {{L"Microsoft MySQL Unicode"}, 5, L""},
        {{L"Microsoft ODBC Driver 18 for SQL Server", L"SQL Server Native"}, 4, L"SQL Server Native"},
        {{L"PostgreSQL ANSI", L"PostgreSQL Unicode"}, 6, L"PostgreSQL Unicode"},
        {{L"MySQL ODBC"}, 2, L""}, // a kind without a Name
        {{L"MySQL ODBC"}, 1, L""}, // no Oracle driver installed
    };
    ODBCDataSourceManager manager;
    for (const Case& c : cases) {
        std::vector<std::pair<wxString, wxString>> drivers;
        for (const wchar_t* name : c.listed)
            drivers.emplace_back(name, wxS("/nonexistent/driver.so"));
        // The installed-driver list is rewritten for each case, and every driver points at a path
        // that does not exist.
        odbcini::WriteDrivers(drivers, false);
        // A fresh list for each case, so no driver found in an earlier case is reused.
        ODBCDriverList list;
        EXPECT_EQ(wxString(c.chosen), list.GetDriverName(manager.GetHenv(), c.kind))
            << c.listed.front() << " for kind " << c.kind;
        // The DBMS name is the kind's display name when a driver was chosen, and empty otherwise.
        EXPECT_EQ(wxString(c.chosen).empty() ? wxString() : DBMSDisplayName(c.kind),
                  list.GetDBMSName(manager.GetHenv(), c.kind));
    }
}

TEST_F(ODBCDataSources, TheDriverFoundFirstIsKeptAndListedInKindOrder) {
    ODBCDataSourceManager manager;
    odbcini::WriteDrivers({{wxS("PostgreSQL Unicode(x64)"), wxS("/x.so")}, {wxS("MySQL ODBC Unicode"), wxS("/y.so")}},
                          false);
    ODBCDriverList list;
    std::vector<std::unique_ptr<ODBCDriverInfo>> found;
    // The drivers found come out in kind order, so MySQL (5) comes before PostgreSQL (6) even
    // though PostgreSQL is listed first.
    list.ListDrivers(manager.GetHenv(), found);
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(5, found[0]->kind);
    EXPECT_EQ(wxString(wxS("MySQL ODBC Unicode")), found[0]->driverName);
    EXPECT_EQ(wxString(wxS("MySQL")), found[0]->dbmsName);
    EXPECT_EQ(6, found[1]->kind);

    // A later, better driver is not seen for a kind already found; a kind
    // found for the first time is.
    odbcini::WriteDrivers({{wxS("MySQL Unicode"), wxS("/z.so")}, {wxS("SQL Server Unicode"), wxS("/w.so")}}, false);
    // The list keeps the driver it first found for kind 5 and does not look at the rewritten file
    // again for that kind. Kind 4 was not found before, so it is looked up now.
    EXPECT_EQ(wxString(wxS("MySQL ODBC Unicode")), list.GetDriverName(manager.GetHenv(), 5));
    EXPECT_EQ(wxString(wxS("SQL Server Unicode")), list.GetDriverName(manager.GetHenv(), 4));
    // A new list reads the rewritten file and sees the later MySQL driver.
    EXPECT_EQ(wxString(wxS("MySQL Unicode")), ODBCDriverList().GetDriverName(manager.GetHenv(), 5));

    // A null environment handle gives an empty name.
    EXPECT_TRUE(list.GetDriverName(SQL_NULL_HENV, 1).empty());
}

// ---------------------------------------------------------------------------

TEST(DataSourceAttributes, ExactListPerDBMS) {
    struct Case {
        int kind;
        const wchar_t* database;
        const wchar_t* server;
        const wchar_t* user;
        const wchar_t* list; // "|" stands for NUL
    };
    // Kind 5 separates attributes with ";" and ends with ";" followed by two NULs. The other kinds
    // separate with NUL and end with a double NUL. An empty database falls back to the data-source
    // name, and kind 6 lower-cases it. Empty values are omitted, kinds 4 and 6 omit UID even when
    // one is set, and the password never appears.
    const Case cases[] = {
        {5, L"models", L"db.example.org", L"anna", L"DSN=OVXVLMm;DATABASE=models;SERVER=db.example.org;UID=anna;||"},
        {4, L"models", L"db.example.org", L"anna", L"DSN=OVXVLMm|DATABASE=models|SERVER=db.example.org||"},
        {1, L"", L"", L"anna", L"DSN=OVXVLMm|DATABASE=OVXVLMm|UID=anna||"},
        {6, L"MyModels", L"host", L"", L"DSN=OVXVLMm|DATABASE=mymodels|SERVER=host||"},
        {6, L"", L"", L"", L"DSN=OVXVLMm|DATABASE=ovxvlmm||"},
        {5, L"", L"", L"", L"DSN=OVXVLMm;DATABASE=OVXVLMm;||"},
    };
    for (const Case& c : cases) {
        ODBCDataSource ds(wxS("OVXVLMm"));
        ds.SetDBMSKind(c.kind);
        ASSERT_TRUE(ds.SetDatabase(c.database));
        ASSERT_TRUE(ds.SetServer(c.server));
        ASSERT_TRUE(ds.SetUserID(c.user));
        ASSERT_TRUE(ds.SetPassword(wxS("s3cret")));
        EXPECT_EQ(wxString(c.list), Visible(ODBCDataSourceManager::BuildAttributes(ds))) << "kind " << c.kind;
    }
}

TEST(DataSourceAttributes, ValuesThatWouldAddAttributesOrBeCutAreRefused) {
    const wxString nul(wxUniChar(0));
    // Each of these values contains a separator, a brace or a control character. Every setter
    // refuses them.
    const wxString bad[] = {wxS("a;b"),         wxS("a=b"),  wxS("{a}"), wxS("a}"), wxS("a") + nul + wxS("b"),
                            wxS("a\nUID=root"), wxS("a\rb"), wxS("a\tb")};
    ODBCDataSource ds(wxS("OVXVLMgood"));
    ASSERT_TRUE(ds.SetServer(wxS("host")));
    ASSERT_TRUE(ds.SetDatabase(wxS("db")));
    ASSERT_TRUE(ds.SetUserID(wxS("user")));
    ASSERT_TRUE(ds.SetPassword(wxS("pw")));
    for (const wxString& value : bad) {
        EXPECT_FALSE(ds.SetDsn(value)) << Visible(value);
        EXPECT_FALSE(ds.SetServer(value)) << Visible(value);
        EXPECT_FALSE(ds.SetDatabase(value)) << Visible(value);
        EXPECT_FALSE(ds.SetUserID(value)) << Visible(value);
        EXPECT_FALSE(ds.SetPassword(value)) << Visible(value);
    }
    // The data-source name also refuses square brackets.
    EXPECT_FALSE(ds.SetDsn(wxS("OVX[VLM]")));

    // Over-long values are refused whole; at the limit they are taken.
    EXPECT_FALSE(ds.SetDsn(wxString('d', 33)));
    EXPECT_FALSE(ds.SetUserID(wxString('u', 108)));
    EXPECT_FALSE(ds.SetPassword(wxString('p', 32)));
    // Every refused value left the earlier value in place.
    EXPECT_EQ(wxString(wxS("OVXVLMgood")), ds.GetDsn());
    EXPECT_EQ(wxString(wxS("host")), ds.GetServer());
    EXPECT_EQ(wxString(wxS("db")), ds.GetDatabase());
    EXPECT_EQ(wxString(wxS("user")), ds.GetUserID());
    EXPECT_EQ(wxString(wxS("pw")), ds.GetPassword());
    // A value at the limit is accepted and reaches the connect info.
    EXPECT_TRUE(ds.SetPassword(wxString('p', 31)));
    EXPECT_EQ(wxString('p', 31), ds.GetConnectInfo().GetPassword());
    EXPECT_TRUE(ds.SetDsn(wxString('d', 32)));
    EXPECT_EQ(wxString('d', 32), ds.GetConnectInfo().GetDsn());

    // A bad name at construction leaves no name, and nothing can be written.
    ODBCDataSource refused(wxS("x;DRIVER=evil"));
    EXPECT_TRUE(refused.GetDsn().empty());
}

// ---------------------------------------------------------------------------

TEST_F(ODBCDataSources, AddedDataSourceCarriesTheListButNoPassword) {
    odbcini::WriteDrivers({{wxS("MySQL ODBC Unicode"), wxS("/my.so")}, {wxS("PostgreSQL Unicode"), wxS("/pg.so")}},
                          false);
    ODBCDataSourceManager manager;
    ODBCDataSource mysql(manager.EncodeDataSourceName(wxS("Sales plan")));
    mysql.SetServer(wxS("db.example.org"));
    mysql.SetDatabase(wxS("sales"));
    mysql.SetUserID(wxS("anna"));
    mysql.SetPassword(wxS("TopSecret1"));
    ASSERT_TRUE(manager.AddDataSource(mysql));

    ODBCDataSource postgres(wxS("OVXVLMBudget"));
    postgres.SetDBMSKind(6);
    postgres.SetServer(wxS("pg.example.org"));
    postgres.SetUserID(wxS("bob"));
    postgres.SetPassword(wxS("TopSecret2"));
    ASSERT_TRUE(manager.AddDataSource(postgres));

    const wxString ini = odbcini::UserIniText();
    EXPECT_FALSE(ini.Contains(wxS("TopSecret"))) << ini;
    EXPECT_FALSE(ini.Upper().Contains(wxS("PWD"))) << ini;
    EXPECT_FALSE(ini.Upper().Contains(wxS("PASSWORD"))) << ini;
    // The section is named by the encoded name, and without SetDBMSKind the data source was added
    // with the MySQL driver.
    EXPECT_TRUE(ini.Contains(wxS("[OVXVLMSales_20_plan]"))) << ini;
    EXPECT_TRUE(ini.Contains(wxS("Driver=MySQL ODBC Unicode"))) << ini;
    EXPECT_TRUE(ini.Contains(wxS("SERVER=db.example.org"))) << ini;
    EXPECT_TRUE(ini.Contains(wxS("DATABASE=sales"))) << ini;
    EXPECT_TRUE(ini.Contains(wxS("UID=anna"))) << ini;
    // The PostgreSQL driver also finds server and user under its own keys.
    EXPECT_TRUE(ini.Contains(wxS("DATABASE=ovxvlmbudget"))) << ini;
    EXPECT_TRUE(ini.Contains(wxS("Servername=pg.example.org"))) << ini;
    EXPECT_TRUE(ini.Contains(wxS("Username=bob"))) << ini;

    EXPECT_EQ(5, manager.GetDataSourceDBMS(wxS("OVXVLMSales_20_plan")));
    // The lookup ignores case. A data source that is not present gives 0.
    EXPECT_EQ(6, manager.GetDataSourceDBMS(wxS("ovxvlmbudget")));
    EXPECT_EQ(0, manager.GetDataSourceDBMS(wxS("OVXVLMmissing")));

    // The password stays with the data source, for the connection.
    EXPECT_EQ(wxString(wxS("TopSecret1")), mysql.GetConnectInfo().GetPassword());
}

// Listing returns decoded names, and picks model or administration entries by prefix without
// regard to case, so "ovxvlmtwo" and "ovxadmX" are both listed. A section whose driver belongs to
// no listed DBMS is still listed.
TEST_F(ODBCDataSources, ListFindConfigureAndRemove) {
    odbcini::WriteDrivers({{wxS("MySQL ODBC Unicode"), wxS("/my.so")}, {wxS("Other DBMS Driver"), wxS("/o.so")}},
                          false);
    ODBCDataSourceManager manager;
    for (const wchar_t* dsn : {L"OVXVLMone", L"ovxvlmtwo", L"OVXADMserver", L"ovxadmX"}) {
        ODBCDataSource ds(dsn);
        ASSERT_TRUE(manager.AddDataSource(ds)) << dsn;
    }
    // Someone else's data source, of a driver of no listed DBMS.
    {
        wxString text = odbcini::UserIniText() + wxS("\n[OVXVLMforeign]\nDriver=Other DBMS Driver\n");
        // A section written by hand, which AddDataSource would not create.
        wxFFile(odbcini::UserIniPath(), wxS("w")).Write(text);
    }

    wxArrayString names;
    EXPECT_EQ(3u, manager.ListDataSources(names));
    EXPECT_EQ(3u, names.size());
    EXPECT_NE(wxNOT_FOUND, names.Index(wxS("one")));
    EXPECT_NE(wxNOT_FOUND, names.Index(wxS("two")));
    EXPECT_NE(wxNOT_FOUND, names.Index(wxS("foreign")));

    EXPECT_FALSE(manager.IsAdminMode()) << "a manager starts on model data sources";
    manager.SetAdminMode(true);
    EXPECT_TRUE(manager.IsAdminMode());
    EXPECT_EQ(2u, manager.ListDataSources(names));
    EXPECT_NE(wxNOT_FOUND, names.Index(wxS("server")));
    EXPECT_NE(wxNOT_FOUND, names.Index(wxS("X")));
    manager.SetAdminMode(false);
    EXPECT_FALSE(manager.IsAdminMode());

    // Found ignoring case, the stored form wins.
    EXPECT_TRUE(manager.DataSourceExists(wxS("OVXVLMTWO")));
    EXPECT_FALSE(manager.DataSourceExists(wxS("OVXVLMtw")));
    EXPECT_EQ(0, manager.GetDataSourceDBMS(wxS("OVXVLMforeign")));

    ODBCDataSource changed(wxS("OVXVLMTWO"));
    changed.SetServer(wxS("new.example.org"));
    // The values go into the existing section under its stored lower-case name. The database
    // defaults to the name as passed here.
    EXPECT_TRUE(manager.ConfigureDataSource(changed));
    // The stored section took the values; no second one was made.
    EXPECT_TRUE(odbcini::UserIniText().Contains(
        wxS("[ovxvlmtwo]\nDriver=MySQL ODBC Unicode\nDATABASE=OVXVLMTWO\nSERVER=new.example.org")))
        << odbcini::UserIniText();
    EXPECT_FALSE(odbcini::UserIniText().Contains(wxS("[OVXVLMTWO]")));
    ODBCDataSource missing(wxS("OVXVLMmissing"));
    // Configuring a data source that does not exist fails and creates no section.
    EXPECT_FALSE(manager.ConfigureDataSource(missing));
    EXPECT_FALSE(odbcini::UserIniText().Contains(wxS("OVXVLMmissing")));

    EXPECT_TRUE(manager.RemoveDataSource(wxS("OVXVLMone")));
    EXPECT_FALSE(manager.DataSourceExists(wxS("OVXVLMone")));
    EXPECT_TRUE(manager.DataSourceExists(wxS("ovxvlmtwo")));
    // No driver of a listed DBMS for it: the request cannot be made.
    EXPECT_FALSE(manager.RemoveDataSource(wxS("OVXVLMforeign")));
    EXPECT_FALSE(manager.RemoveDataSource(wxS("OVXVLMnever")));
}

// In admin mode, AddDataSource replaces the database on the object passed in with the DBMS's
// administrative database.
TEST_F(ODBCDataSources, AdminDataSourcesPointAtTheAdministrativeDatabase) {
    odbcini::WriteDrivers({{wxS("MySQL ODBC Unicode"), wxS("/my.so")}, {wxS("Oracle Client"), wxS("/ora.so")}}, false);
    ODBCDataSourceManager manager;
    manager.SetAdminMode(true);
    ODBCDataSource mysql(manager.EncodeDataSourceName(wxS("Main")));
    mysql.SetDatabase(wxS("models"));
    ASSERT_TRUE(manager.AddDataSource(mysql));
    EXPECT_EQ(wxString(wxS("mysql")), mysql.GetDatabase());

    // Oracle has no administrative database: the caller's one stays.
    ODBCDataSource oracle(manager.EncodeDataSourceName(wxS("Ora")));
    oracle.SetDBMSKind(1);
    oracle.SetDatabase(wxS("models"));
    ASSERT_TRUE(manager.AddDataSource(oracle));
    EXPECT_EQ(wxString(wxS("models")), oracle.GetDatabase());
    EXPECT_TRUE(odbcini::UserIniText().Contains(wxS("DATABASE=mysql")));
}

// Kind 2 has no Name, and no SQL Server driver is installed for kind 4. The third name was refused
// at construction. None of the three adds anything to the file.
TEST_F(ODBCDataSources, NothingIsWrittenWithoutADriverOrAName) {
    odbcini::WriteDrivers({{wxS("MySQL ODBC Unicode"), wxS("/my.so")}}, false);
    ODBCDataSourceManager manager;
    ODBCDataSource noDriver(wxS("OVXVLMnodriver"));
    noDriver.SetDBMSKind(2);
    EXPECT_FALSE(manager.AddDataSource(noDriver));
    ODBCDataSource sqlServer(wxS("OVXVLMmssql"));
    sqlServer.SetDBMSKind(4);
    EXPECT_FALSE(manager.AddDataSource(sqlServer));
    ODBCDataSource unnamed(wxS("bad;name"));
    EXPECT_FALSE(manager.AddDataSource(unnamed));
    EXPECT_FALSE(odbcini::UserIniText().Contains(wxS("OVXVLM")));
    wxArrayString names;
    EXPECT_EQ(0u, manager.ListDataSources(names));
}

} // namespace
