// Local criteria weights estimated from one decision maker's weightings of
// one criterion node.
#pragma once

#include "solverlib/SolverBase.h"
#include "storage/Matrix.h"

class WeightDataSource;

/// Finds one log-weight per child criterion by least squares on the
/// logarithms of the value ratios of every pair of children placed on the
/// same weighting, and answers the weights normalised to sum 1. Refuses
/// weightings that miss a child or cannot be compared with each other.
class WeightEngine : public SolverBase {
public:
    /// Iterations after which the estimate gives up.
    static constexpr int kMaxIterations = 10000;
    /// Values below this count as this (a child placed at 0 weighs ~0).
    static constexpr double kMinValue = 1e-6;

    WeightEngine() = default;
    ~WeightEngine() override = default;

    bool Connect(const wxString&, const wxString&, const wxString&) override { return false; }
    bool TestConnection() override { return false; }
    /// The engine takes no selection: its data source knows the node.
    bool Load(const wxString&, const wxString&, const wxString&, int) override { return SolverBase::Load(); }
    bool Solve(SolutionContainer* container) override { return Estimate(container); }
    using SolverBase::Load;

    /// The data source (not owned) that the engine loads from.
    void SetWeightSource(WeightDataSource* source);
    /// Checks the weightings, then estimates; true with the weights in the
    /// container's values when the check passed and the iteration converged.
    virtual bool Estimate(SolutionContainer* container);
    /// Writes one row per weighting into the record and answers whether the
    /// weightings cover every child and are connected through shared children.
    bool CheckComparability(SolvabilityRecord& record);
    /// g = dF/dx; false when x and g are not vectors of one length.
    bool ComputeGradient(const Matrix& x, Matrix& g);
    bool AccumulatePairs(int ruler, const Matrix& x, Matrix& g);

    const Matrix& GetPoint() const { return x1_; }

private:
    /// Whether the children form one group through the connected weightings;
    /// weightings outside the first one's group are marked unconnected.
    bool CheckConnectivity(ItemSolvabilityList& rows, int weightings);
    /// Marks every weighting that holds an infinite value incomplete; false
    /// when there is one.
    bool CheckValues(SolvabilityRecord& record);

    WeightDataSource* weightSource_ = nullptr;
    Matrix x0_;
    Matrix x1_;
    Matrix g0_;
    Matrix g1_;
};
