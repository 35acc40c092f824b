/*
 * Takes and releases a model lock held by one ODBC session, picking the mechanism by the
 * connection's DBMS kind and keeping in readLocked_ and writeLocked_ which lock this session
 * holds. Lock dispatches per kind: Oracle inserts a row into a session temporary table while
 * Properties is table-locked, SQL Server calls sp_getapplock, MySQL takes a named write lock or
 * one numbered read-slot lock while Properties is locked, and PostgreSQL tries an advisory lock.
 * Unlock releases per kind and then clears both flags and the slot whatever the outcome. Lock
 * names join a fixed prefix and the DSN and reach SQL only through Literal. On Oracle,
 * CreateOracleLockTables must have made the two tables first.
 */
#include "storage/DBLockManager.h"

namespace {

const wchar_t* const kLockName = L"VLMOrvexLock";
const wchar_t* const kReadLockName = L"VLMOrvexLockRead";
const wchar_t* const kWriteLockName = L"VLMOrvexLockWrite";
// Every model on a PostgreSQL server shares this advisory-lock key.
const int kPostgreSQLLockKey = 74565;

} // namespace

DBLockManager::DBLockManager(ODBCConnection* db) : db_(db) {}

bool DBLockManager::Exec(const wxString& statement) {
    return db_ && db_->ExecSql(statement);
}

// Lock names carry the DSN, which may hold a quote: they go into SQL only
// as literals of the connection's DBMS.
wxString DBLockManager::Literal(const wxString& text) const {
    return ODBCQuoteLiteral(db_ ? db_->Dbms() : ODBC_DBMS_NONE, text);
}

wxString DBLockManager::GetLockName() const {
    return db_ ? kLockName + db_->GetDatasourceName() : wxString(kLockName);
}

wxString DBLockManager::GetWriteLockName() const {
    return db_ ? kWriteLockName + db_->GetDatasourceName() : wxString(kWriteLockName);
}

// On MySQL each read slot is its own named lock: slot 7 yields "VLMOrvexLockRead" + DSN + "0007".
// Other kinds use one name for every slot.
wxString DBLockManager::GetReadLockName(int slot) const {
    if (!db_)
        return kReadLockName;
    wxString name = kReadLockName + db_->GetDatasourceName();
    if (db_->Dbms() == ODBC_DBMS_MYSQL)
        name += wxString::Format(wxS("%04d"), slot);
    return name;
}

bool DBLockManager::IsLocked() {
    return readLocked_ || writeLocked_;
}

bool DBLockManager::IsReadLocked() {
    return readLocked_;
}

bool DBLockManager::IsWriteLocked() {
    return writeLocked_;
}

// Reads the next row of what the last ExecSql left in the connection's own result set; a missing
// row and a failed read both give defaultValue.
int DBLockManager::ReadIntResult(ODBCConnection* db, int defaultValue) {
    if (!db || !db->GetNext())
        return defaultValue;
    SQLINTEGER value = 0;
    if (!db->GetData(1, SQL_C_SLONG, &value, sizeof(value)))
        return defaultValue;
    return int(value);
}

bool DBLockManager::Lock(bool shared) {
    if (!db_ || !db_->IsOpen())
        return false;
    bool result = false;
    switch (db_->Dbms()) {
        case ODBC_DBMS_ORACLE:
            if (Exec(wxS("LOCK TABLE Properties IN EXCLUSIVE MODE")))
                result = TakeOracleLock(shared);
            // Ends the table lock; the lock-table rows stay with the session.
            db_->CommitTrans();
            break;
        case ODBC_DBMS_SQL_SERVER:
            db_->CommitTrans();
            // The trailing SELECT brings sp_getapplock's return code back as a row: 0 or above is
            // a grant, negative a refusal, and a missing row reads as -1. Timeout '0' means no
            // waiting; the 'Session' owner keeps the lock past later commits.
            result = Exec(wxS("DECLARE @result int EXEC @result = sp_getapplock ") + Literal(GetLockName()) + wxS(",") +
                          (shared ? wxS("'Shared'") : wxS("'Exclusive'")) + wxS(", 'Session', '0' SELECT @result")) &&
                     ReadIntResult(db_, -1) >= 0;
            break;
        case ODBC_DBMS_MYSQL:
            // The table lock queues concurrent lockers for the span of this call.
            if (Exec(wxS("LOCK TABLE Properties WRITE")))
                result = shared ? TakeMySQLReadLock() : TakeMySQLWriteLock();
            // Runs even when LOCK TABLE or the lock attempt failed, so Properties is never left
            // locked after this call.
            Exec(wxS("UNLOCK TABLES"));
            break;
        case ODBC_DBMS_POSTGRESQL:
            result = PostgreSQLAdvisoryLock(shared, true);
            break;
        default:
            break;
    }
    // Only a success sets a flag, and none is cleared here: a shared lock followed by a successful
    // exclusive one leaves both flags true.
    if (result) {
        if (shared)
            readLocked_ = true;
        else
            writeLocked_ = true;
    }
    return result;
}

bool DBLockManager::TakeMySQLReadLock() {
    // A reader is refused while the write lock is in use; a failed query or missing row also reads
    // as 0 and refuses. It then takes the first free slot from 0 to kMySQLReadSlots - 1, without
    // waiting.
    if (!Exec(wxS("SELECT IS_FREE_LOCK(") + Literal(GetWriteLockName()) + wxS(")")) || ReadIntResult(db_, 0) == 0)
        return false;
    for (int slot = 0; slot < kMySQLReadSlots; ++slot) {
        if (!Exec(wxS("SELECT GET_LOCK(") + Literal(GetReadLockName(slot)) + wxS(", 0)")))
            return false;
        if (ReadIntResult(db_, 0) != 0) {
            readSlot_ = slot;
            return true;
        }
    }
    // Every slot is taken: reading on without a lock would let a writer in.
    return false;
}

bool DBLockManager::TakeMySQLWriteLock() {
    // A writer needs every read slot free: a reader upgrading from slot 3 checks the other 99. Any
    // slot in use, or a failed query, refuses before the write lock is tried.
    for (int slot = 0; slot < kMySQLReadSlots; ++slot) {
        // A reader may upgrade: its own slot does not count against it.
        if (readLocked_ && slot == readSlot_)
            continue;
        if (!Exec(wxS("SELECT IS_FREE_LOCK(") + Literal(GetReadLockName(slot)) + wxS(")")) ||
            ReadIntResult(db_, 0) == 0)
            return false;
    }
    return Exec(wxS("SELECT GET_LOCK(") + Literal(GetWriteLockName()) + wxS(", 0)")) && ReadIntResult(db_, 0) != 0;
}

bool DBLockManager::TakeOracleLock(bool shared) {
    // Altering a table fails while another session has rows in it.
    bool ok = Exec(wxS("ALTER TABLE VLMOrvexLockWrite MODIFY ID Integer"));
    // A shared lock checks only the write table, so readers can coexist; an exclusive one also
    // checks the read table. The inserted row is what marks this session's hold.
    if (ok && !shared)
        ok = Exec(wxS("ALTER TABLE VLMOrvexLockRead MODIFY ID Integer"));
    if (ok)
        ok = Exec(wxString(wxS("INSERT INTO ")) + (shared ? wxS("VLMOrvexLockRead") : wxS("VLMOrvexLockWrite")) +
                  wxS(" VALUES (1)"));
    return ok;
}

bool DBLockManager::PostgreSQLAdvisoryLock(bool shared, bool lock) {
    if (!lock)
        return Exec(wxS("SELECT  pg_advisory_unlock_all()"));
    return Exec(wxS("SELECT ") + wxString::Format(wxS("pg_try_advisory_lock%s(%d)"), shared ? wxS("_shared") : wxS(""),
                                                  kPostgreSQLLockKey)) &&
           ReadIntResult(db_, 0) != 0;
}

bool DBLockManager::Unlock() {
    if (!db_ || !db_->IsOpen()) {
        // A closed session holds nothing any more.
        readLocked_ = false;
        writeLocked_ = false;
        readSlot_ = -1;
        return false;
    }
    bool result = false;
    switch (db_->Dbms()) {
        case ODBC_DBMS_ORACLE: {
            // Both truncations run even if the first fails; they remove only this session's rows
            // of the temporary tables.
            const bool write = Exec(wxS("TRUNCATE TABLE VLMOrvexLockWrite"));
            const bool read = Exec(wxS("TRUNCATE TABLE VLMOrvexLockRead"));
            result = write && read;
            break;
        }
        case ODBC_DBMS_SQL_SERVER:
            db_->CommitTrans();
            result = Exec(wxS("sp_releaseapplock ") + Literal(GetLockName()) + wxS(", 'Session'"));
            break;
        case ODBC_DBMS_MYSQL:
            result = true;
            if (readLocked_)
                result = Exec(wxS("SELECT RELEASE_LOCK(") + Literal(GetReadLockName(readSlot_)) + wxS(")")) && result;
            if (writeLocked_)
                result = Exec(wxS("SELECT RELEASE_LOCK(") + Literal(GetWriteLockName()) + wxS(")")) && result;
            break;
        case ODBC_DBMS_POSTGRESQL:
            result = PostgreSQLAdvisoryLock(false, false);
            break;
        default:
            break;
    }
    // Cleared even when a release failed, so a later Lock starts from no lock.
    readLocked_ = false;
    writeLocked_ = false;
    readSlot_ = -1;
    return result;
}

void CreateOracleLockTables(ODBCConnection* db) {
    if (!db || db->Dbms() != ODBC_DBMS_ORACLE)
        return;
    // ON COMMIT PRESERVE ROWS keeps each session's rows past its commits, which is why Lock can
    // commit after inserting. Results of CREATE and GRANT are discarded.
    for (const wchar_t* table : {L"VLMOrvexLockRead", L"VLMOrvexLockWrite"}) {
        db->ExecSql(
            wxString::Format(wxS("CREATE GLOBAL TEMPORARY TABLE %s (ID Integer) ON COMMIT PRESERVE ROWS"), table));
        db->ExecSql(wxString::Format(wxS("GRANT ALL ON %s TO PUBLIC"), table));
    }
}
