// The overall ratings of the alternatives.
#pragma once

#include <memory>

#include "solverlib/SolverBase.h"
#include "solverlib/SolverDataSource.h"

/// Combines every selected rating, standardised and weighted, into one score
/// per alternative, scaled so that the best gets 100 and the worst 0.
/// Reports progress in whole percent and stops when the listener says so.
class Solver : public SolverBase {
public:
    Solver();
    ~Solver() override;

    bool Connect(const wxString& name, const wxString& user, const wxString& password) override;
    bool TestConnection() override;
    bool Load(const wxString& decisionMakerIds, const wxString& criterionIds, const wxString& alternativeIds,
              int criterionId) override;
    bool Solve(SolutionContainer* container) override;
    using SolverBase::Load;

    /// One row per ruler whose weight is above the threshold: the ruler's
    /// signed values by alternative, and its weight. Phase one of progress.
    bool BuildRatingMatrix(Matrix& ratings, Matrix& weights);
    /// Standardises and weights every row, sums the columns and scales the
    /// sums onto 0..100. Phase two of progress.
    bool ComputeRatings(Matrix& ratings, const Matrix& weights, Matrix& result);

    const Matrix& GetResult() const { return result_; }

private:
    bool LoadSelection(const wxString& decisionMakerIds, const wxString& criterionIds, const wxString& alternativeIds,
                       int criterionId);
    bool SolveRatings(SolutionContainer* container);

    SolverDataSource* ownDataSource_;
    Matrix result_;
};
