#include "model/StoreTransaction.h"

#include <wx/wxsqlite3.h>

#include "storage/DBConnection.h"

namespace {

// One name for every level: SQLite matches the most recent savepoint of a
// name, so nested units release and roll back their own level.
const wxString kSavepointName = wxS("orvex_store");

wxSQLite3Database* DatabaseOf(DBConnection* connection) {
    if (!connection || !connection->IsOpen())
        return nullptr;
    return connection->GetDatabase();
}

} // namespace

StoreTransaction::StoreTransaction(DBConnection* connection) : connection_(connection) {
    wxSQLite3Database* db = DatabaseOf(connection_);
    if (!db)
        return;
    outermost_ = !IsOpen(connection_);
    try {
        db->Savepoint(kSavepointName);
        active_ = true;
    } catch (const wxSQLite3Exception& e) {
        connection_->KeepError(e, wxS("SAVEPOINT ") + kSavepointName);
        active_ = false;
    }
}

StoreTransaction::~StoreTransaction() {
    if (active_)
        Rollback();
}

bool StoreTransaction::IsOpen(DBConnection* connection) {
    wxSQLite3Database* db = DatabaseOf(connection);
    if (!db)
        return false;
    try {
        return !db->GetAutoCommit();
    } catch (const wxSQLite3Exception& e) {
        connection->KeepError(e, wxS("autocommit state"));
        return false;
    }
}

bool StoreTransaction::Commit() {
    if (!active_)
        return false;
    wxSQLite3Database* db = DatabaseOf(connection_);
    // A trigger that raised ROLLBACK has already ended the whole transaction:
    // what ran after it was committed by autocommit, so this is no success.
    if (!db || !IsOpen(connection_)) {
        active_ = false;
        return false;
    }
    // The real commit must not meet statements still being read.
    if (outermost_)
        connection_->FinishAllResultSets();
    try {
        db->ReleaseSavepoint(kSavepointName);
        active_ = false;
        return true;
    } catch (const wxSQLite3Exception& e) {
        connection_->KeepError(e, wxS("RELEASE ") + kSavepointName);
        Rollback();
        return false;
    }
}

void StoreTransaction::Rollback() {
    if (!active_)
        return;
    active_ = false;
    wxSQLite3Database* db = DatabaseOf(connection_);
    if (!db || !IsOpen(connection_))
        return;
    connection_->FinishAllResultSets();
    try {
        db->Rollback(kSavepointName);
        db->ReleaseSavepoint(kSavepointName);
    } catch (const wxSQLite3Exception& e) {
        connection_->KeepError(e, wxS("ROLLBACK TO ") + kSavepointName);
        // Last resort for the outermost level: never leave the file inside a
        // transaction that a later commit would keep half-done.
        if (outermost_) {
            try {
                if (!db->GetAutoCommit())
                    db->Rollback();
            } catch (const wxSQLite3Exception& e) {
                connection_->KeepError(e, wxS("ROLLBACK"));
            }
        }
    }
}
