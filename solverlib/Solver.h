// The overall ratings of the alternatives.
#pragma once

#include <memory>
#include <vector>

#include "solverlib/SolverBase.h"
#include "solverlib/SolverDataSource.h"

/// Combines every selected rating, standardised and weighted, into one score
/// per alternative, scaled so that the best gets 100 and the worst 0.
/// Reports progress in whole percent and stops when the listener says so.
class Solver : public SolverBase {
public:
    Solver();
    /// A solver that reads through the given data source instead of its own.
    explicit Solver(std::unique_ptr<SolverDataSource> dataSource);
    ~Solver() override;

    bool Connect(const wxString& name, const wxString& user, const wxString& password) override;
    bool TestConnection() override;
    bool Load(const wxString& decisionMakerIds, const wxString& criterionIds, const wxString& alternativeIds,
              int criterionId) override;
    /// The loaded values and names are given back as the container's rows
    /// are built, so each Solve needs a Load of its own; a second one
    /// answers false.
    bool Solve(SolutionContainer* container) override;
    using SolverBase::Load;
    /// The rated alternatives, one per column of the rating matrix.
    int ItemCount() override { return static_cast<int>(ownDataSource_->GetRatedItems().size()); }
    const RatedItems& GetRatedItems() const { return ownDataSource_->GetRatedItems(); }

    /// One row per ruler whose weight is above the threshold: the ruler's
    /// signed values by alternative, and its weight. Phase one of progress.
    /// The rows view the loaded block when the weighted rulers lie there one
    /// after the other.
    bool BuildRatingMatrix(Matrix& ratings, Matrix& weights);
    /// Standardises and weights every row, sums the columns and scales the
    /// sums onto 0..100, leaving the rows as they are. Phase two of progress.
    bool ComputeRatings(const Matrix& ratings, const Matrix& weights, Matrix& result);

    const Matrix& GetResult() const { return result_; }

private:
    bool LoadSelection(const wxString& decisionMakerIds, const wxString& criterionIds, const wxString& alternativeIds,
                       int criterionId);
    bool SolveRatings(SolutionContainer* container);
    /// One row per item with its result and its name, with progress told
    /// meanwhile; false when the listener asked to stop.
    bool HandOverResults(SolutionValueList& values);
    /// Names the ruler that stopped the computation in the container, or
    /// the weighting when its criterion's weight was the cause.
    void ReportUnusableRuler(SolutionContainer& container) const;
    /// The decision maker's criteria weightings that weigh the criterion
    /// among its siblings, by id; none when they cannot be read.
    ItemSolvabilityList WeightingsOf(std::int32_t decisionMakerId, std::int32_t criterionId) const;

    SolverDataSource* ownDataSource_;
    Matrix result_;
    /// The ruler (matrix position) whose values or weight made the last
    /// computation fail; -1 when none did.
    int failedRuler_ = -1;
    /// Whether that ruler's weight, not its values, was the cause.
    bool failedOnWeight_ = false;
    /// The ruler (matrix position) of each row of the last rating matrix.
    std::vector<int> rowRulers_;
};
