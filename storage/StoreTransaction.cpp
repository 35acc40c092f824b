#include "storage/StoreTransaction.h"

#include "storage/DBConnection.h"

namespace {

// One name for every level: SQLite matches the most recent savepoint of a
// name, so nested units release and roll back their own level.
const wxString kSavepointName = wxS("orvex_store");

bool IsUsable(DBConnection* connection) {
    return connection && connection->IsOpen();
}

} // namespace

StoreTransaction::StoreTransaction(DBConnection* connection) : connection_(connection) {
    if (!IsUsable(connection_))
        return;
    outermost_ = !IsOpen(connection_);
    active_ = connection_->Savepoint(kSavepointName);
}

StoreTransaction::~StoreTransaction() {
    if (active_)
        Rollback();
}

bool StoreTransaction::IsOpen(DBConnection* connection) {
    return IsUsable(connection) && connection->InTransaction();
}

bool StoreTransaction::Commit() {
    if (!active_)
        return false;
    // A trigger that raised ROLLBACK has already ended the whole transaction:
    // what ran after it was committed by autocommit, so this is no success.
    if (!IsOpen(connection_)) {
        active_ = false;
        return false;
    }
    // The real commit must not meet statements still being read.
    if (outermost_)
        connection_->FinishAllResultSets();
    if (connection_->ReleaseSavepoint(kSavepointName)) {
        active_ = false;
        return true;
    }
    Rollback();
    return false;
}

void StoreTransaction::Rollback() {
    if (!active_)
        return;
    active_ = false;
    if (!IsOpen(connection_))
        return;
    connection_->FinishAllResultSets();
    // Last resort for the outermost level: never leave the file inside a
    // transaction that a later commit would keep half-done.
    if (!connection_->RollbackToSavepoint(kSavepointName) && outermost_)
        connection_->RollbackTransaction();
}
