// The common base of the solver library's two data sources.
#pragma once

#include "solverlib/SolverLists.h"
#include "storage/ModelItemID.h"

class DBManager;
class DBConnection;

/// The library's way to a model database: reads through the program's
/// DBManager (kept, never owned) and hands the computations their items,
/// matrices and weights.
class DataSource {
public:
    DataSource() = default;
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;
    virtual ~DataSource() = default;

    virtual DBManager* GetDBManager() { return dbManager_; }
    virtual void SetDBManager(DBManager* dbManager) { dbManager_ = dbManager; }
    /// Fills the lists from the database; they are emptied first.
    virtual bool LoadData(ModelItemIDList& items, ModelItemIDList& second, MatrixList& matrices,
                          ValueList& weights) = 0;
    virtual void MakeQueries() = 0;
    virtual void FreeQueries() = 0;

protected:
    /// The DBManager's connection when it is open, else null.
    DBConnection* OpenConnection() const;

    DBManager* dbManager_ = nullptr;
};
