// The rows of the two report tables: every rating of the selection, and the
// criteria weights along the criteria tree.
#pragma once

#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/ModelItem.h"
#include "model/ModelStore.h"
#include "storage/DMWeightCalculator.h"
#include "storage/ModelItemID.h"

#include <wx/string.h>

#include <memory>
#include <utility>
#include <vector>

class Model;
class ItemCommandsInterface;
class ModelItemFilter;

/// One rated criterion of the ratings table.
struct CriterionPathInfo {
    wxString pathText;
    Criterion* criterion = nullptr;
};

/// One decision maker's weights of one criterion, and the value the
/// criterion has on that decision maker's weighting (empty when none).
struct WeightingInfo {
    double localWeight = 1.0;
    double globalWeight = 1.0;
    wxString valueText;
};

using WeightingInfoList = std::vector<std::unique_ptr<WeightingInfo>>;

/// The place of each selected alternative in a row of the ratings table, by
/// id: each value read goes straight to its columns, without a search of
/// the row.
class AlternativeColumns {
public:
    /// known: when given, an id that is not among these alternatives gets
    /// no column filled.
    explicit AlternativeColumns(const ModelItemIDList& alternatives, const AlternativeArray* known = nullptr);

    size_t GetCount() const { return count_; }
    /// Writes the value into every column of the id in row (GetCount()
    /// values); nothing for an id not listed.
    void Place(int id, double value, double* row) const;

private:
    /// (id, column), sorted by id.
    std::vector<std::pair<int, size_t>> columns_;
    /// For ids close together, the first entry of each in columns_ by id
    /// from lowest_ (-1: none); empty when they lie too far apart.
    std::vector<int> firstEntry_;
    int lowest_ = 0;
    size_t count_ = 0;
};

/// A rating's values in the ratings table: one per alternative of the
/// filter in its order, NaN where the rating has none; row `row` of the
/// builder's value block.
struct RatingsRowValues {
    const double* values = nullptr;
    size_t count = 0;
    size_t row = 0;
};

/// Decides which rows the ratings table and the criteria-weights table have
/// and in which order, and hands each row to a concrete report (the report
/// dialog's grids, the HTML solution report). Bind the item commands and the
/// filter first, unbind the filter (null) before it is deleted.
class RatingsTableBuilder {
public:
    RatingsTableBuilder();
    virtual ~RatingsTableBuilder();

    RatingsTableBuilder(const RatingsTableBuilder&) = delete;
    RatingsTableBuilder& operator=(const RatingsTableBuilder&) = delete;

    /// Loads the criteria before they are walked; not owned.
    void SetController(ItemCommandsInterface* commands) { commands_ = commands; }
    ItemCommandsInterface* GetController() const { return commands_; }
    /// Binds the filter, its model, the decision makers the current user may
    /// see and the model's weighting mode; null unbinds.
    void SetFilter(ModelItemFilter* filter);
    ModelItemFilter* GetFilter() const { return filter_; }
    Model* GetModel() const;

    /// One AddRatingsCriterion per rated criterion in path order, each
    /// followed by one AddRatingsRow per selected decision maker; then
    /// FinishTable. True when rows were produced.
    bool BuildRatings();
    /// AddCriterionWeights for every criterion, parent before children,
    /// siblings by name. A criterion that cannot be loaded is left out with
    /// its subtree, after FinishTable.
    bool BuildCriteriaWeights();
    bool LoadDMWeights();

    virtual void AddRatingsCriterion(Criterion* criterion, const CriterionPathInfo& pathInfo) = 0;
    /// rating is the decision maker's rating of the criterion last started
    /// (its values are not loaded: they come in `values`), or null when
    /// there is none.
    virtual void AddRatingsRow(Measurement* rating, const wxString& decisionMakerName,
                               const RatingsRowValues& values) = 0;
    /// How far the reading of the ratings' values has come: done of about
    /// total. Nothing here; a window shows it.
    virtual void ShowRatingsProgress(long long /*done*/, long long /*total*/) {}
    /// depth is 0 for the root criterion.
    virtual void AddCriterionWeights(Criterion* criterion, int depth) = 0;
    /// The end of a ratings table, or a criterion the walk could not load:
    /// the model's last error tells which.
    virtual void FinishTable() = 0;

    /// The values of the last BuildRatings, row after row; they stay until
    /// the next one unless taken.
    std::vector<double> TakeRatingValues() { return std::move(ratingValues_); }

    DecisionMakerArray* GetAllDecisionMakers() const;
    /// The decision makers the current user may see, sorted by id.
    DecisionMakerArray* GetDecisionMakers() const { return decisionMakers_; }
    /// One entry per visible decision maker; none for the root.
    void GetWeightingInfo(Criterion* criterion, WeightingInfoList& list);
    DMWeightCalculator& GetDMWeightCalculator() { return calculator_; }

private:
    using PathInfoList = std::vector<std::unique_ptr<CriterionPathInfo>>;

    bool CollectCriterionPaths(const CriterionArray& criteria, PathInfoList& paths);
    void WalkCriterion(Criterion* criterion, int depth);
    /// One row of the value block per distinct rating of rowRatings (null
    /// entries have none), filled from the store; false when the read failed.
    bool ReadRatingValues(const std::vector<Measurement*>& rowRatings, std::vector<size_t>& blockRows);

    Model* model_ = nullptr;
    ModelItemFilter* filter_ = nullptr;
    DecisionMakerArray* decisionMakers_ = nullptr;
    ItemCommandsInterface* commands_ = nullptr;
    DMWeightCalculator calculator_;
    std::vector<double> ratingValues_;
    /// The stored criterion weights while the weights are walked, by
    /// criterion and decision maker (stored order within); unused when
    /// they could not be read at once.
    std::vector<CriterionWeightRow> criterionWeights_;
    bool criterionWeightsRead_ = false;
};
