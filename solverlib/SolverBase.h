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
class SolverBase : public SolverInterface {
public:
    SolverBase() = default;
    SolverBase(const SolverBase&) = delete;
    SolverBase& operator=(const SolverBase&) = delete;
    ~SolverBase() override = default;

    /// Hands the pointer to the data source, when there is one.
    void SetDBManager(DBManager* dbManager) override;
    void SetListener(SolverListener* listener) override { listener_ = listener; }
    virtual void SetDataSource(DataSource* dataSource) { dataSource_ = dataSource; }
    /// Maps the values linearly onto [lo, hi]; all equal values become hi.
    virtual void RescaleSolution(SolutionValueList& values, double lo, double hi);
    virtual int MatrixCount() { return matrices_.Count(); }
    /// Appends one row per item with element i of `result`, when the result
    /// has one element per item.
    virtual void StoreResults(const Matrix& result, SolutionValueList& values);
    virtual int ItemCount() { return static_cast<int>(items_.size()); }

    using SolverInterface::Load;
    /// Empties the lists and refills them from the data source.
    bool Load();

    const ModelItemIDList& GetItems() const { return items_; }
    const ModelItemIDList& GetSecondItems() const { return second_; }
    MatrixList& GetMatrices() { return matrices_; }
    ValueList& GetValues() { return values_; }

protected:
    void ClearLoaded();

    SolverListener* listener_ = nullptr;
    ModelItemIDList items_;
    ModelItemIDList second_;
    MatrixList matrices_;
    ValueList values_;
    DataSource* dataSource_ = nullptr;
    /// The items' names went to a container; cleared by the next load.
    bool namesHandedOver_ = false;
};
