#include "solve/RatingsTableBuilder.h"

#include "model/Model.h"
#include "model/ModelControllerInterface.h"
#include "model/ModelItemFilter.h"
#include "solve/NumberText.h"
#include "storage/CriterionInfoQuery.h"
#include "storage/WeightingMode.h"

#include <algorithm>

RatingsTableBuilder::RatingsTableBuilder() {
    calculator_.SetWeightingMode(WeightingModeDefault);
}

RatingsTableBuilder::~RatingsTableBuilder() {
    model_ = nullptr;
    filter_ = nullptr;
    decisionMakers_ = nullptr;
    controller_ = nullptr;
}

void RatingsTableBuilder::SetFilter(ModelItemFilter* filter) {
    filter_ = filter;
    model_ = filter ? filter->GetModel() : nullptr;
    decisionMakers_ = model_ ? model_->GetDecisionMakers().GetVisible() : nullptr;
    calculator_.SetWeightingMode(model_ ? model_->GetWeightParadigm() : WeightingModeDefault);
}

Model* RatingsTableBuilder::GetModel() const {
    return filter_ ? filter_->GetModel() : nullptr;
}

DecisionMakerArray* RatingsTableBuilder::GetAllDecisionMakers() const {
    Model* model = GetModel();
    return model ? model->GetDecisionMakers().GetAll() : nullptr;
}

bool RatingsTableBuilder::LoadDMWeights() {
    Model* model = GetModel();
    return model && model->LoadDMWeights(&calculator_);
}

// ---- ratings ----

AlternativeColumns::AlternativeColumns(const ModelItemIDList& alternatives) : count_(alternatives.size()) {
    columns_.reserve(alternatives.size());
    for (size_t column = 0; column < alternatives.size(); ++column)
        if (alternatives[column])
            columns_.emplace_back(alternatives[column]->id, column);
    std::sort(columns_.begin(), columns_.end());
}

std::vector<Position*> AlternativeColumns::RowPositions(const Measurement* rating) const {
    std::vector<Position*> row(count_, nullptr);
    const PositionArray* positions = rating ? rating->GetPositions() : nullptr;
    if (!positions)
        return row;
    for (Position* position : *positions) {
        if (!position)
            continue;
        const int id = position->GetItemID();
        auto place = std::lower_bound(columns_.begin(), columns_.end(), std::make_pair(id, size_t{0}));
        for (; place != columns_.end() && place->first == id; ++place)
            if (!row[place->second])
                row[place->second] = position;
    }
    return row;
}

bool RatingsTableBuilder::BuildRatings() {
    Model* model = GetModel();
    if (!filter_ || !model)
        return false;
    wxString decisionMakerIds, criterionIds, alternativeIds;
    filter_->BuildIdLists(decisionMakerIds, criterionIds, alternativeIds);

    MeasurementArray ratings;
    CriterionArray criteria;
    PathInfoList paths;
    bool produced = false;
    if (model->LoadRatings(&ratings, &criteria, decisionMakerIds, criterionIds, alternativeIds) && !ratings.IsEmpty() &&
        !criteria.IsEmpty()) {
        if (!CollectCriterionPaths(criteria, paths)) {
            paths.clear();
            model->SetLastError(ModelErrorLoad);
        }
        for (const auto& info : paths) {
            AddRatingsCriterion(info->criterion, *info);
            for (const auto& entry : filter_->GetDecisionMakers()) {
                if (!entry)
                    continue;
                Measurement* rating = FindMeasurement(&ratings, info->criterion->GetID(), entry->id);
                AddRatingsRow(rating, entry->name);
            }
            produced = true;
        }
    }
    // The ratings point at the criteria: they go first.
    ratings.DeleteContents();
    criteria.DeleteContents();
    paths.clear();
    FinishTable();
    return produced;
}

bool RatingsTableBuilder::CollectCriterionPaths(const CriterionArray& criteria, PathInfoList& paths) {
    Model* model = GetModel();
    CriterionInfoQuery* query = model ? model->GetCriterionInfoQuery() : nullptr;
    if (!query)
        return false;
    bool complete = true;
    for (Criterion* criterion : criteria) {
        ModelItemIDList path;
        if (!criterion || !query->GetCriterionPath(criterion->GetID(), path)) {
            complete = false;
            break;
        }
        auto info = std::make_unique<CriterionPathInfo>();
        info->pathText = query->FormatPath(path);
        info->criterion = criterion;
        // Ignoring case; a new path goes before the equal ones already there.
        const auto place = std::lower_bound(paths.begin(), paths.end(), info->pathText,
                                            [](const std::unique_ptr<CriterionPathInfo>& held, const wxString& text) {
                                                return held->pathText.CmpNoCase(text) < 0;
                                            });
        paths.insert(place, std::move(info));
    }
    model->ReleaseCriterionInfoQuery();
    return complete;
}

// ---- criteria weights ----

bool RatingsTableBuilder::BuildCriteriaWeights() {
    Model* model = GetModel();
    if (!filter_ || !model)
        return false;
    Criterion* root = model->GetRootCriterion();
    if (!root) {
        FinishTable();
        return false;
    }
    WalkCriterion(root, 0);
    return true;
}

void RatingsTableBuilder::WalkCriterion(Criterion* criterion, int depth) {
    Model* model = GetModel();
    bool loaded = criterion && model && controller_ && controller_->LoadCriterion(criterion, false);
    // Only the criteria weightings' values are read (for the children's
    // rows): a leaf's ratings, thousands of values each, stay unloaded.
    for (size_t i = 0; loaded && i < criterion->GetMeasurementCount(); ++i) {
        Measurement* measurement = criterion->GetMeasurement(i);
        if (!measurement || measurement->GetMeasurementKind() != MeasurementCriteriaWeighting)
            continue;
        model->LoadPositions(measurement);
        loaded = model->GetLastError() == ModelErrorNone;
    }
    if (!loaded) {
        // A criterion left out must not pass for a complete table, whatever
        // left the model's error as it is.
        if (model && model->GetLastError() == ModelErrorNone)
            model->SetLastError(ModelErrorLoad);
        FinishTable();
        return;
    }
    AddCriterionWeights(criterion, depth);

    // By name ignoring case; a new child goes before the equal ones.
    std::vector<Criterion*> children;
    if (CriterionArray* all = criterion->GetChildren()) {
        for (Criterion* child : *all) {
            const auto place =
                std::lower_bound(children.begin(), children.end(), child, [](Criterion* held, Criterion* added) {
                    return CompareCriteriaByName(held, added) < 0;
                });
            children.insert(place, child);
        }
    }
    for (Criterion* child : children)
        WalkCriterion(child, depth + 1);
}

void RatingsTableBuilder::GetWeightingInfo(Criterion* criterion, WeightingInfoList& list) {
    list.clear();
    Model* model = GetModel();
    if (!model || !decisionMakers_ || !criterion || !criterion->GetParent())
        return;
    for (DecisionMaker* decisionMaker : *decisionMakers_) {
        auto info = std::make_unique<WeightingInfo>();
        double local = 1.0, global = 1.0;
        if (model->GetCriterionWeights(criterion, decisionMaker, &local, &global)) {
            info->localWeight = local;
            info->globalWeight = global;
        }
        list.push_back(std::move(info));
    }
    Criterion* parent = criterion->GetParent();
    for (size_t i = 0; i < parent->GetMeasurementCount(); ++i) {
        Measurement* weighting = parent->GetMeasurement(i);
        // A decision-maker weighting places decision makers, whose ids can
        // equal the criterion's: only criteria weightings hold its value.
        if (!weighting || weighting->GetMeasurementKind() != MeasurementCriteriaWeighting)
            continue;
        Position* position = weighting->FindPositionByItemID(criterion->GetID());
        DecisionMaker* owner = weighting->GetDecisionMaker();
        if (!position || !owner)
            continue;
        const auto found = std::lower_bound(decisionMakers_->begin(), decisionMakers_->end(), owner->GetID(),
                                            [](const DecisionMaker* held, int id) { return held->GetID() < id; });
        if (found == decisionMakers_->end() || (*found)->GetID() != owner->GetID())
            continue;
        list[static_cast<size_t>(found - decisionMakers_->begin())]->valueText = FormatDecimal3(position->GetValue());
    }
}
