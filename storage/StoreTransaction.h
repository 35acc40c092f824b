// Several statements on a model database that stand or fall together.
#pragma once

class DBConnection;

/// A savepoint on the model database for the life of the object: Commit
/// keeps the work, anything else (a failure, an early return) rolls it back.
/// Savepoints nest, so a store operation that guards its own statements can
/// run inside a larger unit, such as saving all the values of one ruler.
///
/// Nothing inside the unit may commit the connection: its "commit
/// transaction" would end the unit early. Store code asks CommitOutside
/// instead, which commits only when no unit is open. A unit ends before
/// its connection is closed.
class StoreTransaction {
public:
    explicit StoreTransaction(DBConnection* connection);
    /// Rolls back unless committed.
    ~StoreTransaction();

    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    /// False when the savepoint could not be set: nothing may be written.
    bool IsActive() const { return active_; }
    /// Keeps the work. False when the unit was not active, was already ended
    /// by the database (a trigger's RAISE(ROLLBACK)) or could not be released;
    /// the work is then rolled back.
    bool Commit();
    /// Undoes everything since the savepoint.
    void Rollback();

    /// Whether a transaction is open on the connection.
    static bool IsOpen(DBConnection* connection);

private:
    DBConnection* connection_;
    bool active_ = false;
    bool outermost_ = false;
};
