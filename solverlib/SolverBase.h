// The machinery the overall-rating solver and the weight estimation share.
#pragma once

#include "solverlib/SolverLists.h"
#include "solverlib/VLMInterface.h"
#include "storage/Matrix.h"
#include "storage/ModelItemID.h"
#include "storage/SolutionContainer.h"

class DataSource;

/// Items, a second item list, one matrix and one weight per ruler, the
/// listener and the data source that fills them. The data source is not
/// owned here.
class SolverBase : public SolverInterface
{
public:
    SolverBase() = default;
    SolverBase(const SolverBase&) = delete;
    SolverBase& operator=(const SolverBase&) = delete;
    ~SolverBase() override = default;

    /// Hands the pointer to the data source, when there is one.
    void SetDBManager(DBManager* dbManager) override;
    void SetListener(SolverListener* listener) override { m_listener = listener; }
    virtual void SetDataSource(DataSource* dataSource) { m_dataSource = dataSource; }
    /// Maps the values linearly onto [lo, hi]; all equal values become hi.
    virtual void RescaleSolution(SolutionValueList& values, double lo, double hi);
    virtual int MatrixCount() { return m_matrices.Count(); }
    /// Appends one row per item with element i of `result`, when the result
    /// has one element per item.
    virtual void StoreResults(const Matrix& result, SolutionValueList& values);
    virtual int ItemCount() { return static_cast<int>(m_items.size()); }

    using SolverInterface::Load;
    /// Empties the lists and refills them from the data source.
    bool Load();

    const ModelItemIDList& GetItems() const { return m_items; }
    const ModelItemIDList& GetSecondItems() const { return m_second; }
    MatrixList& GetMatrices() { return m_matrices; }
    ValueList& GetValues() { return m_values; }

protected:
    void ClearLoaded();

    SolverListener* m_listener = nullptr;
    ModelItemIDList m_items;
    ModelItemIDList m_second;
    MatrixList m_matrices;
    ValueList m_values;
    DataSource* m_dataSource = nullptr;
};
