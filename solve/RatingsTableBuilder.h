// The rows of the two report tables: every rating of the selection, and the
// criteria weights along the criteria tree.
#pragma once

#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "storage/DMWeightCalculator.h"
#include "storage/ModelItemID.h"

#include <wx/string.h>

#include <memory>
#include <utility>
#include <vector>

class Model;
class ModelControllerInterface;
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
/// id: a rating's row is filled in one pass over its positions instead of a
/// search of them per alternative.
class AlternativeColumns {
public:
    explicit AlternativeColumns(const ModelItemIDList& alternatives);

    size_t GetCount() const { return count_; }
    /// The rating's position for each alternative in list order, null where
    /// it has none; the first one with the item's id where it has several.
    std::vector<Position*> RowPositions(const Measurement* rating) const;

private:
    /// (id, column), sorted by id.
    std::vector<std::pair<int, size_t>> columns_;
    size_t count_ = 0;
};

/// Decides which rows the ratings table and the criteria-weights table have
/// and in which order, and hands each row to a concrete report (the report
/// dialog's grids, the HTML solution report). Bind the controller and the
/// filter first, unbind the filter (null) before it is deleted.
class RatingsTableBuilder {
public:
    RatingsTableBuilder();
    virtual ~RatingsTableBuilder();

    RatingsTableBuilder(const RatingsTableBuilder&) = delete;
    RatingsTableBuilder& operator=(const RatingsTableBuilder&) = delete;

    /// Loads the criteria before they are walked; not owned.
    void SetController(ModelControllerInterface* controller) { controller_ = controller; }
    ModelControllerInterface* GetController() const { return controller_; }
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
    /// rating is the decision maker's rating of the criterion last started,
    /// with its values, or null when there is none.
    virtual void AddRatingsRow(Measurement* rating, const wxString& decisionMakerName) = 0;
    /// depth is 0 for the root criterion.
    virtual void AddCriterionWeights(Criterion* criterion, int depth) = 0;
    /// The end of a ratings table, or a criterion the walk could not load:
    /// the model's last error tells which.
    virtual void FinishTable() = 0;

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

    Model* model_ = nullptr;
    ModelItemFilter* filter_ = nullptr;
    DecisionMakerArray* decisionMakers_ = nullptr;
    ModelControllerInterface* controller_ = nullptr;
    DMWeightCalculator calculator_;
};
