// Shared and exclusive locks of a model kept on a database server, held by
// one connection's database session.
#pragma once

#include "platform/ODBCConnection.h"

#include <wx/string.h>

/// Takes and releases the model lock of an open kit connection: a shared
/// (read) lock while a session reads the model, an exclusive (write) lock
/// while it changes it. Temporary lock tables on Oracle, application locks
/// on SQL Server, named locks on MySQL, advisory locks on PostgreSQL. No
/// attempt waits; every lock ends at the latest with the session.
class DBLockManager {
public:
    /// MySQL read locks are numbered slots: one per reading session.
    static constexpr int kMySQLReadSlots = 100;

    /// The connection is not owned and may be null.
    explicit DBLockManager(ODBCConnection* db);

    /// A shared lock when shared is true, else an exclusive one.
    virtual bool Lock(bool shared);
    /// Releases what this connection holds; both flags are false afterwards.
    virtual bool Unlock();
    virtual bool IsLocked();
    virtual bool IsReadLocked();
    virtual bool IsWriteLocked();
    virtual bool TakeMySQLReadLock();
    virtual bool TakeMySQLWriteLock();
    /// The caller holds the Properties table lock.
    virtual bool TakeOracleLock(bool shared);
    /// Takes (lock true) a shared or exclusive advisory lock, or releases
    /// every advisory lock of the session (lock false).
    virtual bool PostgreSQLAdvisoryLock(bool shared, bool lock);
    /// The first column of the next row of the statement just run, as a
    /// 32-bit integer; defaultValue when there is no row.
    virtual int ReadIntResult(ODBCConnection* db, int defaultValue);

    /// "VLMOrvexLock" + the DSN (SQL Server).
    wxString GetLockName() const;
    /// "VLMOrvexLockWrite" + the DSN (MySQL).
    wxString GetWriteLockName() const;
    /// "VLMOrvexLockRead" + the DSN, and on MySQL the slot as four digits.
    wxString GetReadLockName(int slot) const;
    /// The MySQL read slot held while read locked.
    int GetReadSlot() const { return readSlot_; }

    virtual ~DBLockManager() = default;

private:
    bool Exec(const wxString& statement);
    wxString Literal(const wxString& text) const;

    ODBCConnection* db_;
    bool readLocked_ = false;
    bool writeLocked_ = false;
    int readSlot_ = -1;
};

/// Creates the two Oracle lock tables; run once when a model database is
/// set up on Oracle. Does nothing on other DBMS kinds.
void CreateOracleLockTables(ODBCConnection* db);
