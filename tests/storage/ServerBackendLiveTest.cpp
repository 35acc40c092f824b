// The server back end on real PostgreSQL and MariaDB servers: locks across
// sessions, the session identity and its login filter, a data source
// written, connected through and removed, and server logins.
#include "ODBCIniFiles.h"
#include "ODBCLayerConnection.h"
#include "LiveServers.h"
#include "TestEnvironment.h"
#include "platform/ODBCWideText.h"
#include "storage/DBLockManager.h"
#include "storage/DBSessionIdentity.h"
#include "storage/DBUserManager.h"
#include "storage/ModelConnectionManager.h"
#include "storage/ODBCDataSource.h"

#include "WxPrinters.h"
#include "storage/WeightingMode.h"

#include <gtest/gtest.h>
#include <wx/utils.h>
#include <odbcinst.h>
#include <wx/fileconf.h>

#include <memory>
#include <ostream>
#include <set>

namespace {

// A plain autocommit connection of the driver manager for what the kit's
// manual-commit connections cannot do (CREATE DATABASE on PostgreSQL) and
// for setting up what the code under test then works on.
class RawConnection {
public:
    // Allocates an environment set to ODBC 3, then a connection, and connects without any prompt;
    // ok_ records whether the connect succeeded.
    explicit RawConnection(const wxString& connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::vector<SQLWCHAR> text = ODBCToUTF16(connectionString);
        ok_ = SQL_SUCCEEDED(
            SQLDriverConnectW(dbc_, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }
    // Disconnects only after a successful connect, then frees the connection handle before its
    // environment.
    ~RawConnection() {
        if (ok_)
            SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    bool IsOk() const { return ok_; }
    // Each statement gets its own handle, which is freed right after running. SQL_NO_DATA, which
    // ODBC returns for an update or delete that touches no rows, also counts as success.
    bool Exec(const wxString& statement) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        std::vector<SQLWCHAR> text = ODBCToUTF16(statement);
        const SQLRETURN rc = SQLExecDirectW(stmt, text.data(), SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool ok_ = false;
};

using testdb::Rows;
using TextRows = std::vector<std::vector<wxString>>;

class Live : public testdb::LiveServerTest {
protected:
    // Copies the server description and swaps in the given database, so the admin login can reach
    // another database on the same server.
    wxString AdminConnectionString(const wxString& database) const {
        testdb::Server where = *server_;
        where.database = database;
        return where.ConnectionStringWithLogin();
    }
};

using testdb::LiveMariaDB;
using testdb::LivePostgreSQL;

// ---------------------------------------------------------------------------
// Locks

TEST_F(LivePostgreSQL, SharedLocksExcludeAWriter) {
    // Three separate sessions are needed because the locks are taken per session.
    std::vector<std::unique_ptr<ODBCConnection>> sessions;
    for (int i = 0; i < 3; ++i) {
        sessions.push_back(Connect());
        ASSERT_TRUE(sessions.back()->IsOpen()) << sessions.back()->GetErrorMessage();
    }
    DBLockManager a(sessions[0].get()), b(sessions[1].get()), c(sessions[2].get());
    ASSERT_TRUE(a.Lock(true));
    ASSERT_TRUE(b.Lock(true));
    // With two readers present the write lock is refused, and the failed attempt leaves c holding
    // no lock.
    EXPECT_FALSE(c.Lock(false));
    EXPECT_FALSE(c.IsLocked());

    EXPECT_TRUE(a.Unlock());
    EXPECT_FALSE(c.Lock(false)) << "b still reads";
    EXPECT_TRUE(b.Unlock());
    ASSERT_TRUE(c.Lock(false));
    EXPECT_TRUE(c.IsWriteLocked());
    EXPECT_FALSE(a.Lock(true)) << "the writer holds the model";

    // The session's end releases its locks; the server ends the session's
    // process a moment after the client has gone, so allow it that moment.
    sessions[2]->Close();
    // Up to 100 tries at 50 ms each, about five seconds, for the server to end the closed session
    // and free its write lock.
    bool taken = false;
    for (int attempt = 0; attempt < 100 && !taken; ++attempt) {
        taken = a.Lock(true);
        if (!taken)
            wxMilliSleep(50);
    }
    EXPECT_TRUE(taken);
}

TEST_F(LiveMariaDB, ReadSlotsAndUpgrade) {
    std::vector<std::unique_ptr<ODBCConnection>> sessions;
    for (int i = 0; i < 3; ++i) {
        sessions.push_back(Connect());
        ASSERT_TRUE(sessions.back()->IsOpen()) << sessions.back()->GetErrorMessage();
    }
    // The table is created and committed before any lock is taken.
    ASSERT_TRUE(sessions[0]->ExecSql(wxS("CREATE TABLE Properties (Name VARCHAR(10))")));
    sessions[0]->CommitTrans();

    DBLockManager a(sessions[0].get()), b(sessions[1].get()), c(sessions[2].get());
    ASSERT_TRUE(a.Lock(true)) << sessions[0]->GetErrorMessage();
    EXPECT_EQ(0, a.GetReadSlot());
    ASSERT_TRUE(b.Lock(true));
    EXPECT_EQ(1, b.GetReadSlot());
    // Read slots are numbered from 0 in the order readers arrive; slot 1 is expected to have this
    // lock name.
    EXPECT_EQ(wxString(wxS("VLMOrvexLockRead0001")), b.GetReadLockName(b.GetReadSlot()));
    EXPECT_FALSE(c.Lock(false)) << "two readers are present";

    // The last reader may upgrade to the write lock; then nobody reads.
    EXPECT_TRUE(a.Unlock());
    // b, now the only reader, takes the write lock and keeps its read lock, so both queries below
    // are true.
    ASSERT_TRUE(b.Lock(false));
    EXPECT_TRUE(b.IsReadLocked());
    EXPECT_TRUE(b.IsWriteLocked());
    EXPECT_FALSE(c.Lock(true));
    EXPECT_FALSE(c.Lock(false));

    // Unlock gives both locks back.
    EXPECT_TRUE(b.Unlock());
    EXPECT_FALSE(b.IsLocked());
    EXPECT_TRUE(c.Lock(false));
    EXPECT_TRUE(c.Unlock());
}

// ---------------------------------------------------------------------------
// Session identity

TEST_P(Live, SessionIdentityAndLoginFilter) {
    ODBCConnection* db = db_.get();
    DBSessionIdentity identity(db);
    ASSERT_TRUE(identity.PrepareSession()) << db->GetErrorMessage();

    // The name and hash hold quotes, a backslash, a semicolon and SQL text, which must be stored
    // and read back unchanged.
    const wxString user = wxS("O'Brien \\ anna");
    const wxString hash = wxS("$2b$04$h'; DROP TABLE DecisionMaker; --");
    ASSERT_TRUE(identity.SetSessionIdentity(wxString(), user, hash)) << db->GetErrorMessage();
    // PostgreSQL keeps the identity in session settings, MariaDB behind two functions, so the
    // read-back query differs.
    const wxString readBack = GetParam().dbms == ODBC_DBMS_POSTGRESQL
                                  ? wxS("SELECT current_setting('orvex.user'), current_setting('orvex.hash')")
                                  : wxS("SELECT GetOrvexUser(), GetOrvexHash()");
    EXPECT_EQ((TextRows{{user, hash}}), Rows(*db, readBack));

    RawConnection setup(AdminConnectionString(server_->database));
    ASSERT_TRUE(setup.IsOk());
    ASSERT_TRUE(setup.Exec(wxS("CREATE TABLE DecisionMaker (Name VARCHAR(60), Password VARCHAR(60), Type INTEGER)")));
    // Three rows: matching name and hash, matching name with another hash, and another name with
    // the same hash. Only the first should pass the filter.
    for (const wchar_t* row : {wxS("('O''Brien \\ anna', '$2b$04$h''; DROP TABLE DecisionMaker; --', 2)"),
                               wxS("('O''Brien \\ anna', 'another hash', 1)"),
                               wxS("('bob', '$2b$04$h''; DROP TABLE DecisionMaker; --', 1)")}) {
        wxString values(row);
        // MySQL-family servers treat a backslash in a string literal as an escape by default, so
        // it is doubled for the stored text to hold one.
        if (GetParam().dbms == ODBC_DBMS_MYSQL)
            values.Replace(wxS("\\"), wxS("\\\\"));
        ASSERT_TRUE(setup.Exec(wxS("INSERT INTO DecisionMaker VALUES ") + values)) << values;
    }

    // Results are ordered by Type, so a multi-row result comes out in a fixed order.
    auto rows = [&](const wxString& name) {
        return Rows(*db, wxS("SELECT Name FROM DecisionMaker WHERE ") + identity.GetLoginFilter(name) +
                             wxS(" ORDER BY Type"));
    };
    // The session's own decision maker only, with the right hash.
    EXPECT_EQ((TextRows{{user}}), rows(wxS("admin")));
    // The named database user sees every row, whatever the case.
    EXPECT_EQ(3u, rows(server_->user.Upper()).size());
    // The filter compares the server login name without regard to case, so the upper-case and
    // as-given names both see all three rows.
    EXPECT_EQ(3u, rows(server_->user).size());

    // Another session has no identity of its own.
    auto other = Connect();
    DBSessionIdentity otherIdentity(other.get());
    // Only on MariaDB is it checked that a session with no identity set sees no rows.
    if (GetParam().dbms == ODBC_DBMS_MYSQL) {
        EXPECT_TRUE(
            Rows(*other, wxS("SELECT Name FROM DecisionMaker WHERE ") + otherIdentity.GetLoginFilter(wxS("admin")))
                .empty());
    }
    ASSERT_TRUE(otherIdentity.SetSessionIdentity(wxString(), wxS("bob"), hash));
    EXPECT_EQ((TextRows{{wxS("bob")}}),
              Rows(*other, wxS("SELECT Name FROM DecisionMaker WHERE ") + otherIdentity.GetLoginFilter(wxS("admin"))));
    // The second session's identity leaves the first session's filter unchanged, so identities are
    // per session.
    EXPECT_EQ((TextRows{{user}}), rows(wxS("admin")));
}

TEST_F(LiveMariaDB, SessionFunctionsAreMadeOncePerDatabase) {
    DBSessionIdentity identity(db_.get());
    EXPECT_TRUE(identity.PrepareSession());
    // The session functions already exist after the first call, so preparing again on the same
    // database reports false.
    EXPECT_FALSE(identity.PrepareSession());
}

// ---------------------------------------------------------------------------
// Data sources

TEST_P(Live, DataSourceWrittenConnectedThroughAndRemoved) {
    // Starts from an empty user ini and maps the MySQL driver name to the installed MariaDB
    // driver, so a MySQL-style data source can be used on this server.
    odbcini::ClearUserIni();
    // A driver named after MySQL that is the installed MariaDB driver.
    odbcini::WriteDrivers({{wxS("MySQL ODBC Unicode"), odbcini::InstalledDriver(wxS("MariaDB Unicode"))}});
    ODBCDataSourceManager manager;
    // The name is encoded for ODBC; ListDataSources below must give back the plain name.
    ODBCDataSource ds(manager.EncodeDataSourceName(wxS("Live model")));
    ds.SetDBMSKind(GetParam().dbms);
    ASSERT_TRUE(ds.SetServer(server_->host));
    ASSERT_TRUE(ds.SetDatabase(server_->database));
    ASSERT_TRUE(ds.SetUserID(server_->user));
    ASSERT_TRUE(ds.SetPassword(server_->password));
    ASSERT_TRUE(manager.AddDataSource(ds));
    // The port is no part of a data source's description; the test servers
    // listen on a free one.
    {
        // The port is written straight into the user DSN entry. The config mode is saved and
        // restored so that later calls use the same mode as before.
        UWORD previous = ODBC_BOTH_DSN;
        SQLGetConfigMode(&previous);
        SQLSetConfigMode(ODBC_USER_DSN);
        const auto dsn = ODBCToUTF16(ds.GetDsn());
        const auto key = ODBCToUTF16(wxS("Port"));
        const auto port = ODBCToUTF16(wxString::Format(wxS("%d"), server_->port));
        const auto file = ODBCToUTF16(wxS("ODBC.INI"));
        ASSERT_TRUE(SQLWritePrivateProfileStringW(dsn.data(), key.data(), port.data(), file.data()));
        SQLSetConfigMode(previous);
    }
    // The password must not be written to the user's ini file.
    EXPECT_FALSE(odbcini::UserIniText().Contains(server_->password));
    // Lookup by name ignores case.
    EXPECT_TRUE(manager.DataSourceExists(ds.GetDsn().Upper()));
    EXPECT_EQ(GetParam().dbms, manager.GetDataSourceDBMS(ds.GetDsn()));
    wxArrayString models;
    manager.ListDataSources(models);
    EXPECT_NE(wxNOT_FOUND, models.Index(wxS("Live model")));

    // The password goes to the driver at connect time.
    {
        ODBCConnection db(env_.GetHenv());
        ASSERT_TRUE(db.Open(ds.GetConnectInfo())) << db.GetErrorMessage() << "\n" << odbcini::UserIniText();
        EXPECT_EQ(GetParam().dbms, db.Dbms());
        EXPECT_EQ(ds.GetDsn(), db.GetDatasourceName());
        EXPECT_TRUE(db.ExecSql(wxS("SELECT 1")));
        // Connecting with the DSN and no password fails, which shows the password is stored
        // nowhere the driver can read it.
        ODBCConnection withoutPassword(env_.GetHenv());
        EXPECT_FALSE(withoutPassword.Open(ds.GetDsn(), ds.GetUserID(), wxString()));
    }

    // Gone from the user's file. (The driver manager may still connect
    // through its cached copy for a while, so that is not asked here.)
    ASSERT_TRUE(manager.RemoveDataSource(ds.GetDsn()));
    // After removal the manager no longer finds the name and the user's file no longer holds it.
    EXPECT_FALSE(manager.DataSourceExists(ds.GetDsn()));
    EXPECT_FALSE(odbcini::UserIniText().Contains(ds.GetDsn()));
}

// ---------------------------------------------------------------------------
// Logins

TEST_F(LivePostgreSQL, LoginsCreatedGrantedAndDropped) {
    // Works from the postgres database so the throwaway database can be dropped and created.
    // Leftovers from an earlier run are removed first, with their results ignored.
    testdb::Server admin = *server_;
    admin.database = wxS("postgres");
    RawConnection setup(admin.ConnectionStringWithLogin());
    ASSERT_TRUE(setup.IsOk());
    setup.Exec(wxS("DROP DATABASE IF EXISTS ovx_throwaway"));
    setup.Exec(wxS("DROP ROLE IF EXISTS ovxvlmlive"));
    // CREATE DATABASE cannot run inside a transaction on PostgreSQL, hence the autocommit
    // connection.
    ASSERT_TRUE(setup.Exec(wxS("CREATE DATABASE ovx_throwaway")));

    std::unique_ptr<ODBCConnection> adminDb = Connect(admin.database);
    ODBCConnection& db = *adminDb;
    ASSERT_TRUE(db.IsOpen()) << db.GetErrorMessage();
    ODBCLayerConnection layer(&db);
    DBUserManager users;
    users.SetConnection(&layer);
    users.SetDatabaseName(wxS("ovx_throwaway"));

    auto canLogIn = [&](const wxString& user, const wxString& password) {
        ODBCConnection login(env_.GetHenv());
        return login.Open(LoginInfo(wxS("ovx_throwaway"), user, password));
    };
    auto owner = [&]() {
        return Rows(db, wxS("SELECT pg_catalog.pg_get_userbyid(datdba) FROM pg_database WHERE datname = "
                            "'ovx_throwaway'"));
    };

    // The password holds a quote, a semicolon, an equals sign and a backslash, all of which must
    // reach the server intact.
    const wxString password = wxS("Pa's;w=rd\\x");
    ASSERT_TRUE(users.CreateUser(wxS("OVXVLMlive"), password)) << db.GetErrorMessage();
    db.CommitTrans();
    // The role was created from a mixed-case name but is expected to log in in lower case, as
    // PostgreSQL folds unquoted names.
    EXPECT_TRUE(canLogIn(wxS("ovxvlmlive"), password));
    EXPECT_FALSE(canLogIn(wxS("ovxvlmlive"), wxS("wrong")));

    ASSERT_TRUE(users.SetupUser(wxS("OVXVLMlive"), Role::ModelOwner, WeightingModeDefault, nullptr))
        << db.GetErrorMessage();
    // Setting the login up as model owner makes it the database's owner.
    EXPECT_EQ((TextRows{{wxS("ovxvlmlive")}}), owner());

    ASSERT_TRUE(users.ChangePassword(wxS("OVXVLMlive"), wxS("n3w'one")));
    db.CommitTrans();
    EXPECT_TRUE(canLogIn(wxS("ovxvlmlive"), wxS("n3w'one")));
    EXPECT_FALSE(canLogIn(wxS("ovxvlmlive"), password));

    // A login that still owns the database cannot go; once it is gone, it can.
    EXPECT_FALSE(users.DropUser(wxS("OVXVLMlive")));
    db.RollbackTrans();
    ASSERT_TRUE(setup.Exec(wxS("DROP DATABASE ovx_throwaway")));
    EXPECT_TRUE(users.DropUser(wxS("OVXVLMlive"))) << db.GetErrorMessage();
    db.CommitTrans();
    EXPECT_FALSE(canLogIn(wxS("ovxvlmlive"), wxS("n3w'one")));
}

TEST_F(LivePostgreSQL, ModelLoginsKeepTheKeyOutOfTheLog) {
    const wxString key = wxS("K'ey;Secret");
    // The model key is read from the global config, so a file config holding it is installed. Set
    // returns the previous config, which is deleted.
    auto* config = new wxFileConfig(wxS("t"), wxS("t"), testenv::TempDir() + wxS("/keys.conf"));
    config->Write(wxS("Settings/Database Key"), key);
    delete wxConfigBase::Set(config);

    ODBCConnection& db = *db_;
    ODBCLayerConnection layer(&db);

    ModelConnectionManager manager;
    manager.SetConnection(&layer);
    ASSERT_TRUE(manager.CreateModelUsers(wxS("OVXVLMkeyed"))) << manager.ErrorText(manager.GetError());
    db.CommitTrans();
    std::set<wxString> roles;
    for (const auto& row : Rows(db, wxS("SELECT rolname FROM pg_roles WHERE rolname LIKE '%keyed' ORDER BY 1")))
        roles.insert(row.at(0));
    // One name and a model name give three lower-case roles.
    EXPECT_EQ((std::set<wxString>{wxS("ovxdm0keyed"), wxS("ovxro0keyed"), wxS("ovxvlmkeyed")}), roles);
    {
        ODBCConnection login(env_.GetHenv());
        // The ovxdm0keyed role logs in with the configured key as its password.
        EXPECT_TRUE(login.Open(LoginInfo(wxString(), wxS("ovxdm0keyed"), key))) << login.GetErrorMessage();
    }

    // Again: the logins exist. The connector's message comes back, the key
    // never reached the private log, and the log is gone.
    EXPECT_FALSE(manager.CreateModelUsers(wxS("OVXVLMkeyed")));
    // Rolls back the transaction the failed create left behind before the checks below run more
    // queries.
    db.RollbackTrans();
    EXPECT_EQ(ConnectionErrorCreateUser, manager.GetError());
    EXPECT_TRUE(manager.GetConnectorMessage().Contains(wxS("already exists"))) << manager.GetConnectorMessage();
    EXPECT_FALSE(manager.ErrorText(manager.GetError()).Contains(wxS("Secret")));
    ASSERT_FALSE(layer.LogSnapshots().empty());
    for (const auto& shot : layer.LogSnapshots()) {
        EXPECT_EQ(0600u, shot.mode) << shot.path;
        EXPECT_FALSE(shot.text.Contains(wxS("Secret"))) << shot.text;
        EXPECT_FALSE(wxFileName::Exists(shot.path)) << shot.path;
    }

    EXPECT_TRUE(manager.DropModelUsers(wxS("OVXVLMkeyed"))) << db.GetErrorMessage();
    db.CommitTrans();
    EXPECT_TRUE(Rows(db, wxS("SELECT rolname FROM pg_roles WHERE rolname LIKE '%keyed'")).empty());
    // Detaches the connection before layer goes out of scope; Set(nullptr) removes the test config
    // and deletes it.
    manager.SetConnection(nullptr);
    delete wxConfigBase::Set(nullptr);
}

TEST_F(LiveMariaDB, LoginsAreLeftAlone) {
    ODBCLayerConnection layer(db_.get());
    DBUserManager users;
    users.SetConnection(&layer);
    users.SetDatabaseName(server_->database);
    // On MariaDB both calls report false and no matching row appears in mysql.user.
    EXPECT_FALSE(users.CreateUser(wxS("ovxvlmlive"), wxS("pw")));
    EXPECT_FALSE(users.DropUser(wxS("ovxvlmlive")));
    EXPECT_EQ((TextRows{{wxS("0")}}), Rows(*db_, wxS("SELECT COUNT(*) FROM mysql.user WHERE User = 'ovxvlmlive'")));
}

// Each parameterized Live test runs once per server: the first live server is named PostgreSQL and
// the second MariaDB.
INSTANTIATE_TEST_SUITE_P(PostgreSQL, Live, ::testing::Values(testdb::kLiveServers[0]), testdb::LiveServerName);
INSTANTIATE_TEST_SUITE_P(MariaDB, Live, ::testing::Values(testdb::kLiveServers[1]), testdb::LiveServerName);

} // namespace
