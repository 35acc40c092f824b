// The statements of the locks, the session identity and the user manager on
// the DBMS kinds without a server in the tests (SQL Server, Oracle), and the
// MySQL lock slots, taken from the recording connection.
#include "ODBCLayerConnection.h"
#include "RecordingODBCConnection.h"
#include "TestEnvironment.h"
#include "storage/DBLockManager.h"
#include "storage/DBManager.h"
#include "storage/DBSessionIdentity.h"
#include "storage/DBUserManager.h"
#include "storage/WeightingMode.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include <ostream>

// Lets gtest print a wxString in a failed expectation as quoted UTF-8 text, so mismatched
// statements read as text. It is found by argument-dependent lookup because wxString lives in the
// global namespace.
inline void PrintTo(const wxString& s, std::ostream* os) {
    *os << '"' << s.utf8_str() << '"';
}

namespace {

using Statements = std::vector<wxString>;

// A recording connection that was opened through a data source.
class RecordingDsnConnection : public RecordingODBCConnection {
public:
    // Lock names and slot names end in the data source name, as the expected statements show, so
    // tests that check those names set it when they build the connection.
    RecordingDsnConnection(int dbms, const wxString& dsn) : RecordingODBCConnection(dbms) { SetDatasourceName(dsn); }
};

// ---------------------------------------------------------------------------
// Locks

TEST(LockStatements, SQLServerApplicationLocksBelongToTheSession) {
    // The apostrophe in the data source name shows up doubled inside the quoted lock name of the
    // expected statements, as it''s.
    RecordingDsnConnection first(ODBC_DBMS_SQL_SERVER, wxS("OVXVLMit's"));
    // Rows scripts the answer for statements starting with the given text. Here that is one row
    // holding 0, the value sp_getapplock returns when the lock is granted.
    first.Rows(wxS("DECLARE @result"), {{wxS("0")}});
    DBLockManager reader(&first);
    // The lock name is the fixed prefix followed directly by the data source name.
    EXPECT_EQ(wxString(wxS("VLMOrvexLockOVXVLMit's")), reader.GetLockName());
    // A read lock becomes a Shared request owned by the Session with a wait of 0. Session-owned
    // application locks outlive transactions, so later COMMITs do not drop them.
    ASSERT_TRUE(reader.Lock(true));
    EXPECT_TRUE(reader.IsReadLocked());
    EXPECT_FALSE(reader.IsWriteLocked());
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("DECLARE @result int EXEC @result = sp_getapplock "
                                             "'VLMOrvexLockOVXVLMit''s','Shared', 'Session', '0' SELECT @result")}),
              first.Statements());

    // The procedure refuses the second session's exclusive request.
    RecordingDsnConnection second(ODBC_DBMS_SQL_SERVER, wxS("OVXVLMit's"));
    // sp_getapplock answers -1 when the request times out; with a wait of 0 that happens at once
    // if another session holds a conflicting lock.
    second.Rows(wxS("DECLARE @result"), {{wxS("-1")}});
    DBLockManager writer(&second);
    EXPECT_FALSE(writer.Lock(false));
    EXPECT_FALSE(writer.IsLocked());
    // The write request differs from the read one only in its mode: Exclusive, still owned by the
    // session and with no wait.
    EXPECT_TRUE(second.Statements().back().Contains(wxS("'Exclusive', 'Session', '0'")));

    // No answer row is no grant either.
    RecordingDsnConnection third(ODBC_DBMS_SQL_SERVER, wxS("OVXVLMm"));
    // The third connection has no scripted rows, so the query returns nothing. Lock reads the
    // missing answer as a refusal, not as the granted value 0.
    EXPECT_FALSE(DBLockManager(&third).Lock(true));

    // ClearTranscript drops the recorded statements, so the next expectation sees only what Unlock
    // sends.
    first.ClearTranscript();
    EXPECT_TRUE(reader.Unlock());
    EXPECT_FALSE(reader.IsLocked());
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("sp_releaseapplock 'VLMOrvexLockOVXVLMit''s', 'Session'")}),
              first.Statements());
}

TEST(LockStatements, OracleQueuesThroughThePropertiesTable) {
    // No data source name is set, so the Oracle lock table names carry no suffix.
    RecordingODBCConnection db(ODBC_DBMS_ORACLE);
    DBLockManager locks(&db);
    // A read lock takes the Properties table lock to order competing attempts. It then alters the
    // write table, which fails while another session holds rows there, and inserts a row into the
    // read table. The COMMIT ends the Properties lock.
    ASSERT_TRUE(locks.Lock(true));
    EXPECT_EQ((Statements{wxS("LOCK TABLE Properties IN EXCLUSIVE MODE"),
                          wxS("ALTER TABLE VLMOrvexLockWrite MODIFY ID Integer"),
                          wxS("INSERT INTO VLMOrvexLockRead VALUES (1)"), wxS("COMMIT")}),
              db.Statements());

    db.ClearTranscript();
    // Upgrading alters both tables, so it fails while any other session holds a read or write row,
    // and then inserts into the write table. The earlier read row stays, so both flags are set.
    ASSERT_TRUE(locks.Lock(false));
    EXPECT_TRUE(locks.IsReadLocked());
    EXPECT_TRUE(locks.IsWriteLocked());
    EXPECT_EQ((Statements{wxS("LOCK TABLE Properties IN EXCLUSIVE MODE"),
                          wxS("ALTER TABLE VLMOrvexLockWrite MODIFY ID Integer"),
                          wxS("ALTER TABLE VLMOrvexLockRead MODIFY ID Integer"),
                          wxS("INSERT INTO VLMOrvexLockWrite VALUES (1)"), wxS("COMMIT")}),
              db.Statements());

    db.ClearTranscript();
    // Unlock takes no Properties lock; truncating a global temporary table removes only this
    // session's rows.
    EXPECT_TRUE(locks.Unlock());
    EXPECT_EQ((Statements{wxS("TRUNCATE TABLE VLMOrvexLockWrite"), wxS("TRUNCATE TABLE VLMOrvexLockRead")}),
              db.Statements());

    // Another session holds rows: the table cannot be altered, the commit
    // still ends the table lock.
    db.ClearTranscript();
    // Fail makes statements starting with the text fail with the given SQLSTATE and message.
    db.Fail(wxS("ALTER TABLE VLMOrvexLockWrite"), wxS("HY000"), wxS("ORA-14450"));
    EXPECT_FALSE(locks.Lock(false));
    // After the failed ALTER no further ALTER or INSERT is sent, but the COMMIT still goes out, so
    // the Properties lock is not left held.
    EXPECT_EQ((Statements{wxS("LOCK TABLE Properties IN EXCLUSIVE MODE"),
                          wxS("ALTER TABLE VLMOrvexLockWrite MODIFY ID Integer"), wxS("COMMIT")}),
              db.Statements());

    db.ClearTranscript();
    // ON COMMIT PRESERVE ROWS keeps the lock rows across the COMMIT that ends each Lock, and the
    // grant to PUBLIC opens the tables to every login.
    CreateOracleLockTables(&db);
    EXPECT_EQ((Statements{wxS("CREATE GLOBAL TEMPORARY TABLE VLMOrvexLockRead (ID Integer) ON COMMIT PRESERVE ROWS"),
                          wxS("GRANT ALL ON VLMOrvexLockRead TO PUBLIC"),
                          wxS("CREATE GLOBAL TEMPORARY TABLE VLMOrvexLockWrite (ID Integer) ON COMMIT PRESERVE ROWS"),
                          wxS("GRANT ALL ON VLMOrvexLockWrite TO PUBLIC")}),
              db.Statements());
    RecordingODBCConnection mysql(ODBC_DBMS_MYSQL);
    // On any other DBMS kind the helper sends nothing.
    CreateOracleLockTables(&mysql);
    EXPECT_TRUE(mysql.Statements().empty());
}

TEST(LockStatements, MySQLReadersTakeTheNextFreeSlot) {
    // On MySQL a read lock takes one of a hundred named slots, 0000 to 0099, each suffixed to the
    // read name plus data source name.
    RecordingDsnConnection db(ODBC_DBMS_MYSQL, wxS("OVXVLMm"));
    db.Rows(wxS("SELECT IS_FREE_LOCK("), {{wxS("1")}});
    db.Rows(wxS("SELECT GET_LOCK("), {{wxS("1")}});
    // The longer prefix answers 0 for slot 0000, so the first slot tried is taken and slot 0001 is
    // granted.
    db.Rows(wxS("SELECT GET_LOCK('VLMOrvexLockReadOVXVLMm0000'"), {{wxS("0")}});
    DBLockManager locks(&db);
    ASSERT_TRUE(locks.Lock(true));
    EXPECT_EQ(1, locks.GetReadSlot());
    // The sequence is: lock Properties, check that no writer holds the write name, try the slots
    // in order with a zero wait until one is granted, then unlock the tables.
    EXPECT_EQ((Statements{wxS("LOCK TABLE Properties WRITE"), wxS("SELECT IS_FREE_LOCK('VLMOrvexLockWriteOVXVLMm')"),
                          wxS("SELECT GET_LOCK('VLMOrvexLockReadOVXVLMm0000', 0)"),
                          wxS("SELECT GET_LOCK('VLMOrvexLockReadOVXVLMm0001', 0)"), wxS("UNLOCK TABLES")}),
              db.Statements());

    // Upgrading skips the reader's own slot.
    db.ClearTranscript();
    // Upgrading keeps the read slot and checks every other slot before taking the write name.
    ASSERT_TRUE(locks.Lock(false));
    const Statements upgrade = db.Statements();
    // The 102 statements are one leading statement, 99 IS_FREE_LOCK checks, one GET_LOCK on the
    // write name and one trailing statement. The 99 checks cover slots 0000 and 0002 to 0099, with
    // the own slot 0001 skipped.
    ASSERT_EQ(1u + 99u + 1u + 1u, upgrade.size());
    EXPECT_EQ(wxString(wxS("SELECT IS_FREE_LOCK('VLMOrvexLockReadOVXVLMm0000')")), upgrade[1]);
    EXPECT_EQ(wxString(wxS("SELECT IS_FREE_LOCK('VLMOrvexLockReadOVXVLMm0002')")), upgrade[2]);
    EXPECT_EQ(wxString(wxS("SELECT IS_FREE_LOCK('VLMOrvexLockReadOVXVLMm0099')")), upgrade[99]);
    EXPECT_EQ(wxString(wxS("SELECT GET_LOCK('VLMOrvexLockWriteOVXVLMm', 0)")), upgrade[100]);

    db.ClearTranscript();
    // Unlock releases the held slot and the write name by RELEASE_LOCK, without a table lock.
    EXPECT_TRUE(locks.Unlock());
    EXPECT_EQ((Statements{wxS("SELECT RELEASE_LOCK('VLMOrvexLockReadOVXVLMm0001')"),
                          wxS("SELECT RELEASE_LOCK('VLMOrvexLockWriteOVXVLMm')")}),
              db.Statements());
}

TEST(LockStatements, MySQLReadLockFailsWhenEverySlotIsTaken) {
    RecordingDsnConnection db(ODBC_DBMS_MYSQL, wxS("OVXVLMfull"));
    db.Rows(wxS("SELECT IS_FREE_LOCK("), {{wxS("1")}});
    // Every GET_LOCK answers 0, so no slot is ever granted.
    db.Rows(wxS("SELECT GET_LOCK("), {{wxS("0")}});
    DBLockManager locks(&db);
    EXPECT_FALSE(locks.Lock(true));
    EXPECT_FALSE(locks.IsLocked());
    const Statements statements = db.Statements();
    // The 103 statements are the table lock, the writer check, all 100 slot attempts and UNLOCK
    // TABLES. Index 2 is slot 0000, so index 101 is slot 0099, the last one.
    ASSERT_EQ(1u + 1u + 100u + 1u, statements.size());
    EXPECT_EQ(wxString(wxS("SELECT GET_LOCK('VLMOrvexLockReadOVXVLMfull0099', 0)")), statements[101]);
    EXPECT_EQ(wxString(wxS("UNLOCK TABLES")), statements.back());

    // A writer present: no slot is even tried.
    RecordingDsnConnection busy(ODBC_DBMS_MYSQL, wxS("OVXVLMbusy"));
    // IS_FREE_LOCK answering 0 means a writer holds the write name.
    busy.Rows(wxS("SELECT IS_FREE_LOCK("), {{wxS("0")}});
    EXPECT_FALSE(DBLockManager(&busy).Lock(true));
    // Only three statements go out: the table lock, the writer check and the table unlock.
    EXPECT_EQ(3u, busy.Statements().size());
}

TEST(LockStatements, UnlockClearsTheFlagsWhateverHappens) {
    RecordingODBCConnection db(ODBC_DBMS_POSTGRESQL);
    // PostgreSQL needs no data source name here; pg_try_advisory_lock answering 1 grants each
    // request.
    db.Rows(wxS("SELECT pg_try_advisory_lock"), {{wxS("1")}});
    DBLockManager locks(&db);
    ASSERT_TRUE(locks.Lock(true));
    ASSERT_TRUE(locks.Lock(false));
    // The answer is rescripted to 0, so the next write request is refused.
    db.Rows(wxS("SELECT pg_try_advisory_lock"), {{wxS("0")}});
    EXPECT_FALSE(locks.Lock(false));
    EXPECT_TRUE(locks.IsWriteLocked()); // a failed lock changes no flag
    // The double space matches the statement text exactly as it is sent.
    db.Fail(wxS("SELECT  pg_advisory_unlock_all()"));
    // Unlock reports the failed statement but still clears both flags.
    EXPECT_FALSE(locks.Unlock());
    EXPECT_FALSE(locks.IsLocked());
    EXPECT_EQ(wxString(wxS("SELECT  pg_advisory_unlock_all()")), db.Statements().back());

    // With no connection every lock call returns false.
    DBLockManager none(nullptr);
    EXPECT_FALSE(none.Lock(true));
    EXPECT_FALSE(none.Lock(false));
    EXPECT_FALSE(none.Unlock());
    EXPECT_FALSE(none.IsLocked());
    // Without a connection, the read lock name is the bare prefix whatever slot is asked for.
    EXPECT_EQ(wxString(wxS("VLMOrvexLockRead")), none.GetReadLockName(3));

    RecordingODBCConnection other(ODBC_DBMS_SQL_ANYWHERE);
    // SQL Anywhere has no lock scheme here: Lock fails without sending anything.
    DBLockManager unsupported(&other);
    EXPECT_FALSE(unsupported.Lock(true));
    EXPECT_TRUE(other.Statements().empty());
}

// ---------------------------------------------------------------------------
// Session identity

TEST(SessionStatements, SQLServerKeepsHashThenUserInTheContextInformation) {
    RecordingODBCConnection db(ODBC_DBMS_SQL_SERVER);
    DBSessionIdentity identity(&db);
    // SQL Server needs no session preparation, so nothing is sent.
    EXPECT_TRUE(identity.PrepareSession());
    EXPECT_TRUE(db.Statements().empty());

    const wxString hash(wxS("$2b$04$abcdefghijklmnopqrstuv"));
    // The hash must be exactly 29 characters, because the conditions below read it from positions
    // 1 to 29 and the user from position 30 on.
    ASSERT_EQ(29u, hash.length());
    // The schema argument plays no part on SQL Server, and the apostrophe in the user is doubled.
    ASSERT_TRUE(identity.SetSessionIdentity(wxS("ignored"), wxS("O'Neil"), hash));
    // The SET statement carries runs of 42 spaces between its three parts, and the comparison
    // needs them exact.
    const wxString gap(' ', 42);
    // The hash and user are joined and cast into the 128-byte context information, with the hash
    // first.
    EXPECT_EQ((Statements{wxS("COMMIT"),
                          wxS("DECLARE @SessionID VARBINARY(128);") + gap + wxS("SET @SessionID = CAST('") + hash +
                              wxS("' + 'O''Neil' AS VARBINARY(128));") + gap + wxS("SET context_info @SessionID;"),
                          wxS("COMMIT")}),
              db.Statements());

    EXPECT_EQ(wxString(wxS(" = SUBSTRING(CAST(CONTEXT_INFO() AS VARCHAR(128)), 30, 128)")),
              identity.GetUserCondition());
    EXPECT_EQ(wxString(wxS(" = LEFT(CAST(CONTEXT_INFO() AS VARCHAR(128)), 29)")), identity.GetHashCondition());
    // The filter matches rows whose Name and Password equal the stored parts, or the row of the
    // current database user. The given name is upper-cased and quote-doubled, so o'neil becomes
    // 'O''NEIL'.
    EXPECT_EQ(wxString(wxS("(Name  = SUBSTRING(CAST(CONTEXT_INFO() AS VARCHAR(128)), 30, 128) AND "
                           "Password  = LEFT(CAST(CONTEXT_INFO() AS VARCHAR(128)), 29)) OR "
                           "(UPPER(USER_NAME()) = 'O''NEIL')")),
              identity.GetLoginFilter(wxS("o'neil")));

    // A hash of another length, or a user that overflows 128 bytes, would
    // shift the user part: nothing is stored.
    db.ClearTranscript();
    // Each refused call still sends its leading COMMIT. The 100-character user plus the
    // 29-character hash is 129 bytes and is refused; 99 plus 29 is exactly 128 and is stored.
    EXPECT_FALSE(identity.SetSessionIdentity(wxString(), wxS("anna"), wxS("short")));
    EXPECT_FALSE(identity.SetSessionIdentity(wxString(), wxString('u', 100), hash));
    EXPECT_TRUE(identity.SetSessionIdentity(wxString(), wxString('u', 99), hash));
    const Statements sent = db.Statements();
    // The first three statements are the two refused calls' COMMITs and the third call's own
    // COMMIT.
    ASSERT_LE(3u, sent.size());
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("COMMIT"), wxS("COMMIT")}), Statements(sent.begin(), sent.begin() + 3));

    // The general warning of a SET still counts as stored.
    db.ClearTranscript();
    // Warn makes the matching statement succeed with a warning, which SetSessionIdentity does not
    // treat as failure.
    db.Warn(wxS("DECLARE @SessionID"));
    EXPECT_TRUE(identity.SetSessionIdentity(wxString(), wxS("anna"), hash));
}

TEST(SessionStatements, OracleKeepsTheIdentityInASessionTable) {
    RecordingODBCConnection db(ODBC_DBMS_ORACLE);
    DBSessionIdentity identity(&db);
    // On Oracle, preparing creates the session table and grants it to PUBLIC. Storing then
    // switches to the upper-cased schema, inserts the user and hash with quotes doubled, and
    // commits.
    ASSERT_TRUE(identity.PrepareSession());
    ASSERT_TRUE(identity.SetSessionIdentity(wxS("models"), wxS("anna"), wxS("h'1")));
    EXPECT_EQ((Statements{wxS("CREATE GLOBAL TEMPORARY TABLE OrvexSession (XSName VARCHAR2(255), "
                              "XSHash VARCHAR2(255)) ON COMMIT PRESERVE ROWS"),
                          wxS("GRANT ALL ON OrvexSession TO PUBLIC"), wxS("ALTER SESSION SET CURRENT_SCHEMA = MODELS"),
                          wxS("INSERT INTO OrvexSession (XSName, XSHash) VALUES ('anna', 'h''1')"), wxS("COMMIT")}),
              db.Statements());
    // Here the stored parts are matched through IN subqueries on the session table, and the
    // current user through SYS_CONTEXT, upper-cased.
    EXPECT_EQ(wxString(wxS("(Name  IN (SELECT XSName FROM OrvexSession)  AND Password  IN (SELECT "
                           "XSHash FROM OrvexSession) ) OR (UPPER(SYS_CONTEXT('USERENV', "
                           "'SESSION_USER')) = 'ADMIN')")),
              identity.GetLoginFilter(wxS("admin")));

    // A schema that does not exist: no row goes in.
    db.ClearTranscript();
    // When the schema switch fails, no INSERT follows, only the COMMIT.
    db.Fail(wxS("ALTER SESSION"), wxS("HY000"), wxS("ORA-01435: user does not exist"));
    EXPECT_FALSE(identity.SetSessionIdentity(wxS("nobody"), wxS("anna"), wxS("h")));
    EXPECT_EQ((Statements{wxS("ALTER SESSION SET CURRENT_SCHEMA = NOBODY"), wxS("COMMIT")}), db.Statements());
    // Nor is a schema name that is no plain name ever sent.
    db.ClearTranscript();
    // The schema is checked before anything is sent; a name with a semicolon or spaces gets only
    // the COMMIT.
    EXPECT_FALSE(identity.SetSessionIdentity(wxS("x; DROP USER y"), wxS("anna"), wxS("h")));
    EXPECT_EQ((Statements{wxS("COMMIT")}), db.Statements());

    db.ClearTranscript();
    // A failed CREATE stops the preparation before the GRANT, so exactly one statement is
    // recorded.
    db.Fail(wxS("CREATE GLOBAL TEMPORARY TABLE"));
    EXPECT_FALSE(identity.PrepareSession());
    EXPECT_EQ(1u, db.Statements().size());
}

TEST(SessionStatements, WithoutAConnectionNothingIsStoredOrBuilt) {
    DBSessionIdentity identity(nullptr);
    // With no connection there is nothing to prepare, so PrepareSession reports success while
    // storing fails.
    EXPECT_TRUE(identity.PrepareSession());
    EXPECT_FALSE(identity.SetSessionIdentity(wxS("s"), wxS("anna"), wxS("h")));
    EXPECT_TRUE(identity.GetUserCondition().empty());
    EXPECT_TRUE(identity.GetHashCondition().empty());
    EXPECT_TRUE(identity.GetCurrentDBUser().empty());
    EXPECT_TRUE(identity.GetLoginFilter(wxS("admin")).empty());
}

// ---------------------------------------------------------------------------
// Database users

class UserStatements : public ::testing::Test {
protected:
    // Use builds a fresh recording connection of the given kind and wraps it in the layer the user
    // manager talks to. The database name m appears in the expected statements.
    void Use(int dbms) {
        db_ = std::make_unique<RecordingODBCConnection>(dbms);
        layer_ = std::make_unique<ODBCLayerConnection>(db_.get());
        users_.SetConnection(layer_.get());
        users_.SetDatabaseName(wxS("m"));
    }

    // Members are destroyed in reverse order, so users_ goes before the layer it points to and the
    // layer before the recording connection it wraps.
    std::unique_ptr<RecordingODBCConnection> db_;
    std::unique_ptr<ODBCLayerConnection> layer_;
    DBUserManager users_;
};

TEST_F(UserStatements, SQLServerLogins) {
    Use(ODBC_DBMS_SQL_SERVER);
    // The password is quoted with its apostrophe doubled; the login is made before the database
    // user, each after a COMMIT.
    ASSERT_TRUE(users_.CreateUser(wxS("u"), wxS("pa'ss")));
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("sp_addlogin u, 'pa''ss'"), wxS("COMMIT"), wxS("sp_adduser u")}),
              db_->Statements());

    db_->ClearTranscript();
    ASSERT_TRUE(users_.GrantOwner(wxS("u")));
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("GRANT ALL TO u")}), db_->Statements());

    db_->ClearTranscript();
    // sp_password gets NULL for the old password, then the new one and the login.
    ASSERT_TRUE(users_.ChangePassword(wxS("u"), wxS("n3w")));
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("sp_password NULL, 'n3w', 'u'")}), db_->Statements());

    // Every drop statement goes out, even after a failure.
    db_->ClearTranscript();
    // DropUser switches implicit transactions off around both procedures and on again after. It
    // sends all of them even after sp_dropuser fails, then reports false.
    db_->Fail(wxS("sp_dropuser"));
    EXPECT_FALSE(users_.DropUser(wxS("u")));
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("set implicit_transactions off"), wxS("sp_dropuser u"),
                          wxS("sp_droplogin u"), wxS("set implicit_transactions on")}),
              db_->Statements());

    db_->ClearTranscript();
    // Each of the four privileges is revoked separately on the database.dbo.table name, with no
    // COMMIT before.
    users_.RevokeTablePrivileges(wxS("Alternative"), wxS("u"));
    EXPECT_EQ((Statements{
                  wxS("REVOKE SELECT ON m.dbo.Alternative FROM u"), wxS("REVOKE INSERT ON m.dbo.Alternative FROM u"),
                  wxS("REVOKE UPDATE ON m.dbo.Alternative FROM u"), wxS("REVOKE DELETE ON m.dbo.Alternative FROM u")}),
              db_->Statements());

    // A failed login stops before the database user.
    db_->ClearTranscript();
    // A failed sp_addlogin ends CreateUser, so neither the second COMMIT nor sp_adduser goes out.
    db_->Fail(wxS("sp_addlogin"));
    EXPECT_FALSE(users_.CreateUser(wxS("v"), wxS("pw")));
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("sp_addlogin v, 'pw'")}), db_->Statements());
}

TEST_F(UserStatements, SQLServerModelUsersIncludeTheOwner) {
    Use(ODBC_DBMS_SQL_SERVER);
    SchemaTables tables;
    // The owner gets GRANT ALL, followed by three COMMITs for an empty table set. Without a table
    // set the call fails.
    ASSERT_TRUE(users_.SetupModelUsers(wxS("OVXVLMm"), WeightingModeEditWeightings, &tables));
    EXPECT_EQ((Statements{wxS("COMMIT"), wxS("GRANT ALL TO OVXVLMm"), wxS("COMMIT"), wxS("COMMIT"), wxS("COMMIT")}),
              db_->Statements());
    EXPECT_FALSE(users_.SetupModelUsers(wxS("OVXVLMm"), WeightingModeEditWeightings, nullptr));
}

TEST_F(UserStatements, OracleLogins) {
    Use(ODBC_DBMS_ORACLE);
    // On Oracle the password goes inside double quotes as given, so its apostrophe is not doubled.
    // The default tablespace and quota use the database name.
    ASSERT_TRUE(users_.CreateUser(wxS("u"), wxS("pa'ss")));
    EXPECT_EQ((Statements{wxS("CREATE USER u IDENTIFIED BY \"pa'ss\" DEFAULT TABLESPACE m"),
                          wxS("ALTER USER u QUOTA UNLIMITED ON m"), wxS("GRANT CREATE SESSION TO u")}),
              db_->Statements());

    db_->ClearTranscript();
    // The model owner role adds the rights to create tables, views and sequences, then commits.
    ASSERT_TRUE(users_.SetupUser(wxS("u"), Role::ModelOwner, WeightingModeDefault, nullptr));
    EXPECT_EQ((Statements{wxS("GRANT CREATE SESSION TO u"),
                          wxS("GRANT CREATE SESSION, CREATE TABLE, CREATE VIEW, CREATE SEQUENCE TO u"), wxS("COMMIT")}),
              db_->Statements());

    db_->ClearTranscript();
    ASSERT_TRUE(users_.DropUser(wxS("u")));
    ASSERT_TRUE(users_.ChangePassword(wxS("u"), wxS("n3w")));
    EXPECT_EQ((Statements{wxS("DROP USER u CASCADE"), wxS("ALTER USER u IDENTIFIED BY \"n3w\"")}), db_->Statements());

    // The password is a quoted identifier on Oracle: a double quote would end it.
    db_->ClearTranscript();
    // A double quote in the password is refused before anything is sent.
    EXPECT_FALSE(users_.CreateUser(wxS("u"), wxS("a\" DEFAULT TABLESPACE system --")));
    EXPECT_FALSE(users_.ChangePassword(wxS("u"), wxS("a\"b")));
    EXPECT_TRUE(db_->Statements().empty());
}

TEST_F(UserStatements, PostgreSQLOwnerGrantsInOrder) {
    Use(ODBC_DBMS_POSTGRESQL);
    // The grants go out in a fixed order: schema usage, database privileges, then ownership of
    // database m.
    ASSERT_TRUE(users_.GrantOwner(wxS("u")));
    EXPECT_EQ((Statements{wxS("GRANT USAGE ON SCHEMA public TO u"), wxS("GRANT ALL PRIVILEGES ON DATABASE m TO u"),
                          wxS("ALTER DATABASE m OWNER TO u")}),
              db_->Statements());
    db_->ClearTranscript();
    users_.RevokeTablePrivileges(wxS("Ruler"), wxS("u"));
    // On PostgreSQL the table name is sent unqualified.
    EXPECT_EQ(wxString(wxS("REVOKE SELECT ON Ruler FROM u")), db_->Statements().front());
}

TEST_F(UserStatements, MySQLLoginsAreNotManaged) {
    Use(ODBC_DBMS_MYSQL);
    // MySQL logins are not created, granted or changed here; each call fails without sending
    // anything.
    EXPECT_FALSE(users_.CreateUser(wxS("u"), wxS("pw")));
    EXPECT_FALSE(users_.GrantOwner(wxS("u")));
    EXPECT_FALSE(users_.ChangePassword(wxS("u"), wxS("pw")));
    EXPECT_TRUE(db_->Statements().empty());
    EXPECT_FALSE(users_.DropUser(wxS("u")));
    users_.RevokeTablePrivileges(wxS("Ruler"), wxS("a_very_long_user_name_x"));
    const Statements sent = db_->Statements();
    // The five statements come from DropUser and RevokeTablePrivileges. The user name is cut to 16
    // characters and revoked for both the localhost and the % host, on the table qualified by
    // database m.
    ASSERT_EQ(5u, sent.size());
    EXPECT_EQ((Statements{wxS("FLUSH PRIVILEGES"), wxS("REVOKE SELECT ON m.Ruler FROM 'a_very_long_user'@'localhost',"
                                                       "'a_very_long_user'@'%'")}),
              Statements(sent.begin(), sent.begin() + 2));
}

TEST_F(UserStatements, UnsafeOrMissingNamesAndPasswordsSendNothing) {
    Use(ODBC_DBMS_POSTGRESQL);
    // Names are refused when empty, or when they hold a semicolon, a space, a hyphen or quotes, or
    // start with a digit. The same names are refused as a database name.
    const wxString badNames[] = {wxS(""), wxS("u; DROP TABLE x"), wxS("a b"), wxS("x-y"), wxS("1abc"), wxS("\"u\"")};
    for (const wxString& name : badNames) {
        EXPECT_FALSE(users_.CreateUser(name, wxS("pw"))) << name;
        EXPECT_FALSE(users_.DropUser(name)) << name;
        EXPECT_FALSE(users_.GrantOwner(name)) << name;
        EXPECT_FALSE(users_.ChangePassword(name, wxS("pw"))) << name;
        EXPECT_FALSE(users_.SetupUser(name, Role::ModelOwner, WeightingModeDefault, nullptr)) << name;
        users_.RevokeTablePrivileges(wxS("Ruler"), name);
        users_.SetDatabaseName(name);
        EXPECT_FALSE(users_.CreateUser(wxS("u"), wxS("pw"))) << name;
        users_.SetDatabaseName(wxS("m"));
    }
    // No login without a password.
    EXPECT_FALSE(users_.CreateUser(wxS("u"), wxString()));
    EXPECT_FALSE(users_.ChangePassword(wxS("u"), wxString()));
    EXPECT_FALSE(users_.CreateUser(wxS("u"), wxS("a\nb")));
    users_.RevokeTablePrivileges(wxS("Ruler; DROP TABLE x"), wxS("u"));
    EXPECT_TRUE(db_->Statements().empty());

    // An empty database name refuses everything but a new password.
    users_.SetDatabaseName(wxString());
    // Calls that name the database fail with an empty database name; ChangePassword does not name
    // it and still goes through.
    EXPECT_FALSE(users_.GrantConnect(wxS("u")));
    EXPECT_FALSE(users_.SetupModelUsers(wxS("u"), WeightingModeDefault, nullptr));
    EXPECT_TRUE(db_->Statements().empty());
    EXPECT_TRUE(users_.ChangePassword(wxS("u"), wxS("pw")));

    // After Reset, ChangePassword fails without sending; the one recorded statement comes from the
    // call before Reset.
    users_.Reset();
    EXPECT_FALSE(users_.ChangePassword(wxS("u"), wxS("pw")));
    EXPECT_EQ(1u, db_->Statements().size());
}

TEST_F(UserStatements, PasswordsStayOutOfTheStatementLog) {
    Use(ODBC_DBMS_POSTGRESQL);
    const wxString log = testenv::TempDir() + wxS("/users.log");
    ASSERT_TRUE(db_->SetSqlLogging(true, log));
    // The failing CREATE USER puts its error text into the log, which must appear without the
    // password.
    db_->Fail(wxS("CREATE USER"), wxS("42710"), wxS("role \"u\" already exists"));
    EXPECT_FALSE(users_.CreateUser(wxS("u"), wxS("Hush'Hush")));
    EXPECT_TRUE(users_.ChangePassword(wxS("u"), wxS("Hush'Hush")));
    EXPECT_TRUE(users_.GrantConnect(wxS("u")));
    db_->SetSqlLogging(false);
    wxString text;
    wxFFile(log).ReadAll(&text, wxConvUTF8);
    EXPECT_FALSE(text.Contains(wxS("Hush"))) << text;
    EXPECT_TRUE(text.Contains(wxS("already exists"))) << text;
    EXPECT_TRUE(text.Contains(wxS("GRANT USAGE ON SCHEMA public TO u"))) << text;
    // The statements themselves were sent whole.
    EXPECT_EQ(wxString(wxS("CREATE USER u WITH PASSWORD 'Hush''Hush'")), db_->Statements()[0]);
}

TEST(UserStatementsOnTheFileStore, CreatingALoginSendsNothingAndSucceeds) {
    SQLiteConnection file;
    ASSERT_TRUE(file.Open(testenv::TempDir() + wxS("/store.orvex")));
    DBUserManager users;
    users.SetConnection(&file);
    users.SetDatabaseName(wxS("m"));
    // On the file store, creating a login and granting ownership succeed without a password and
    // send nothing. Dropping the login and changing its password fail.
    EXPECT_TRUE(users.CreateUser(wxS("u"), wxString()));
    EXPECT_TRUE(users.GrantOwner(wxS("u")));
    EXPECT_FALSE(users.DropUser(wxS("u")));
    EXPECT_FALSE(users.ChangePassword(wxS("u"), wxS("pw")));
    EXPECT_TRUE(users.SetupUser(wxS("u"), Role::DecisionMaker, WeightingModePerCriterion, nullptr));
    // Setting up the user creates no table named after it.
    EXPECT_FALSE(file.TableExists(wxS("u")));
    // An empty database name still makes CreateUser fail on the file store.
    users.SetDatabaseName(wxString());
    EXPECT_FALSE(users.CreateUser(wxS("u"), wxString()));
}

} // namespace
