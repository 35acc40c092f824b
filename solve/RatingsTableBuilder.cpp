/*
 * Produces the rows of two report tables and hands each one to a subclass through the virtual Add
 * and Finish hooks. BuildRatings loads the rating rulers of the filter's decision makers and
 * criteria, orders the rated criteria by path text, and reads every rating value into one block of
 * doubles: a row per distinct rating and a column per selected alternative, placed by
 * AlternativeColumns through a BlockSink. BuildCriteriaWeights reads the stored weights once,
 * sorts them, and walks the criteria tree parent first; GetWeightingInfo, called from the subclass
 * during that walk, looks weights up in the sorted copy. SetFilter must come before either build,
 * and SetController before the weights walk.
 */
#include "solve/RatingsTableBuilder.h"

#include "model/ItemCommandsInterface.h"
#include "model/Model.h"
#include "model/ModelItemFilter.h"
#include "model/NameOrder.h"
#include "platform/HugePages.h"
#include "solve/NumberText.h"
#include "storage/CriterionInfoQuery.h"
#include "storage/WeightingMode.h"

#include <algorithm>
#include <limits>
#include <map>

RatingsTableBuilder::RatingsTableBuilder() {
    // Until a filter binds a model, the calculator uses the default mode.
    calculator_.SetWeightingMode(WeightingModeDefault);
}

RatingsTableBuilder::~RatingsTableBuilder() {
    model_ = nullptr;
    filter_ = nullptr;
    decisionMakers_ = nullptr;
    commands_ = nullptr;
}

void RatingsTableBuilder::SetFilter(ModelItemFilter* filter) {
    filter_ = filter;
    // The model and visible decision makers are cached here, but GetModel reads the filter again
    // on each call; both are null when the filter has no model.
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
    // False without a filter or model, otherwise whatever the model's load returns.
    return model && model->LoadDMWeights(&calculator_);
}

// ---- ratings ----

AlternativeColumns::AlternativeColumns(const ModelItemIDList& alternatives, const AlternativeArray* known)
    : count_(alternatives.size()) {
    // A null alternative gets no entry but keeps its column index, because count_ is the full list
    // size; its column stays NaN. Sorting the pairs orders them by id and then by column, so an id
    // listed twice has adjacent entries in column order.
    columns_.reserve(alternatives.size());
    for (size_t column = 0; column < alternatives.size(); ++column)
        if (alternatives[column])
            columns_.emplace_back(alternatives[column]->id, column);
    std::sort(columns_.begin(), columns_.end());
    if (known) {
        // The model's alternatives are kept in id order too: one walk beside
        // them drops the ids it does not know, without a lookup for each of
        // a hundred thousand.
        size_t kept = 0;
        // A merge walk that needs known sorted by id. For example, selected ids {3,5,9} against
        // known {3,4,9}: at moves past 4, 5 finds no equal, and kept ends at 2 with 3 and 9.
        size_t at = 0;
        for (const auto& entry : columns_) {
            while (at < known->GetCount() && (*known)[at]->GetID() < entry.first)
                ++at;
            if (at < known->GetCount() && (*known)[at]->GetID() == entry.first)
                columns_[kept++] = entry;
        }
        columns_.resize(kept);
    }
    if (columns_.empty())
        return;
    // Millions of values are placed: a lookup by index where the ids allow.
    lowest_ = columns_.front().first;
    // For example, 1000 entries with ids from 100 to 6000 give a span of 5901, which is not above
    // 4*1000+4096 = 8096, so the direct table is built. Two ids of 1 and 1,000,000 fall back to
    // binary search in Place.
    const long long span = static_cast<long long>(columns_.back().first) - lowest_ + 1;
    if (span > 4 * static_cast<long long>(columns_.size()) + 4096)
        return;
    firstEntry_.assign(static_cast<size_t>(span), -1);
    // Walking backwards lets the lowest entry of a repeated id write last, so the table holds that
    // id's first entry.
    for (size_t entry = columns_.size(); entry-- > 0;)
        firstEntry_[static_cast<size_t>(columns_[entry].first - lowest_)] = static_cast<int>(entry);
}

// Both branches reach the first entry of the id: searching with (id, 0) cannot pass an entry of
// the same id, since every column is at least 0. The loop then fills every column of that id.
void AlternativeColumns::Place(int id, double value, double* row) const {
    size_t entry = 0;
    if (!firstEntry_.empty()) {
        const long long offset = static_cast<long long>(id) - lowest_;
        // An id outside the table's range, or one with no entry, fills nothing.
        if (offset < 0 || offset >= static_cast<long long>(firstEntry_.size()) ||
            firstEntry_[static_cast<size_t>(offset)] < 0)
            return;
        entry = static_cast<size_t>(firstEntry_[static_cast<size_t>(offset)]);
    } else {
        entry = static_cast<size_t>(std::lower_bound(columns_.begin(), columns_.end(), std::make_pair(id, size_t{0})) -
                                    columns_.begin());
    }
    for (; entry < columns_.size() && columns_[entry].first == id; ++entry)
        row[columns_[entry].second] = value;
}

namespace {

/// Puts each value read into its row (by ruler) and column (by alternative)
/// of the value block.
class BlockSink : public RatingValueSink {
public:
    /// rows: (ruler id, block row), sorted by id.
    BlockSink(std::vector<std::pair<int, size_t>> rows, const AlternativeColumns& columns, std::vector<double>& block,
              RatingsTableBuilder& builder)
        : rows_(std::move(rows)), columns_(columns), block_(block), builder_(builder) {}

    // The row pointer is cached per ruler. A value of an unknown ruler returns without updating
    // the cache, so every later value of that ruler searches again.
    void TakeValue(int rulerId, int alternativeId, double value) override {
        // A ruler's values come one after another: one search per ruler.
        if (!row_ || rulerId != rulerId_) {
            const auto found = std::lower_bound(rows_.begin(), rows_.end(), std::make_pair(rulerId, size_t{0}));
            if (found == rows_.end() || found->first != rulerId)
                return;
            rulerId_ = rulerId;
            // Row start is the block row times the column count, for example block row 2 with 4
            // columns starts at offset 8.
            row_ = block_.data() + found->second * columns_.GetCount();
        }
        columns_.Place(alternativeId, value, row_);
    }
    // The read's progress reaches the builder's hook, which a window may override.
    void TakeProgress(long long done, long long total) override { builder_.ShowRatingsProgress(done, total); }

private:
    std::vector<std::pair<int, size_t>> rows_;
    const AlternativeColumns& columns_;
    std::vector<double>& block_;
    RatingsTableBuilder& builder_;
    int rulerId_ = 0;
    double* row_ = nullptr;
};

} // namespace

// Several entries of rowRatings may hold the same rating; they share one block row.
bool RatingsTableBuilder::ReadRatingValues(const std::vector<Measurement*>& rowRatings,
                                           std::vector<size_t>& blockRows) {
    Model* model = GetModel();
    std::vector<std::pair<int, size_t>> rows;
    for (Measurement* rating : rowRatings)
        if (rating)
            rows.emplace_back(rating->GetID(), 0);
    std::sort(rows.begin(), rows.end());
    // Every second is 0 at this point, so unique removes repeated ids.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<int> rulerIds;
    rulerIds.reserve(rows.size());
    for (size_t row = 0; row < rows.size(); ++row) {
        // The block row of a rating is its rank in id order.
        rows[row].second = row;
        rulerIds.push_back(rows[row].first);
    }
    // Entries for a null rating keep row 0. BuildRatings never uses that row, because it sets
    // values only for a non-null rating.
    blockRows.assign(rowRatings.size(), 0);
    for (size_t i = 0; i < rowRatings.size(); ++i)
        if (rowRatings[i])
            blockRows[i] =
                std::lower_bound(rows.begin(), rows.end(), std::make_pair(rowRatings[i]->GetID(), size_t{0}))->second;

    // Placing a hundred thousand columns and filling millions of cells
    // each take a while before the read reports its own progress.
    ShowRatingsProgress(0, 0);
    // filter_ and model are non-null here because the only caller has already checked both.
    const AlternativeColumns columns(filter_->GetAlternatives(), model->GetAlternatives());
    ShowRatingsProgress(0, 0);
    // For example, 3 distinct ratings and 4 selected alternatives give 12 doubles. NaN marks every
    // cell the read leaves without a value.
    const size_t count = rows.size() * columns.GetCount();
    ReserveAdvised(ratingValues_, count);
    ratingValues_.assign(count, std::numeric_limits<double>::quiet_NaN());
    ShowRatingsProgress(0, 0);
    BlockSink sink(std::move(rows), columns, ratingValues_, *this);
    // On a failed read the block is emptied so that no partial values stay behind; the caller then
    // drops every row.
    if (model->ReadRatingValues(rulerIds, sink))
        return true;
    ratingValues_.clear();
    return false;
}

bool RatingsTableBuilder::BuildRatings() {
    Model* model = GetModel();
    if (!filter_ || !model)
        return false;
    wxString decisionMakerIds, criterionIds, alternativeIds;
    filter_->BuildIdLists(decisionMakerIds, criterionIds, alternativeIds);

    // Values of an earlier build are dropped even if nothing is loaded this time.
    ratingValues_.clear();
    OwnedMeasurements ratings;
    OwnedCriteria criteria;
    PathInfoList paths;
    bool produced = false;
    // The alternatives' list is not needed: the columns pick the values.
    if (model->LoadRatingRulers(&ratings, &criteria, decisionMakerIds, criterionIds) && !ratings.IsEmpty() &&
        !criteria.IsEmpty()) {
        // When any path cannot be found, the whole table is dropped and marked as a load error,
        // not shown in part.
        if (!CollectCriterionPaths(criteria, paths)) {
            paths.clear();
            model->SetLastError(ModelErrorLoad);
        }
        // Each decision maker's first rating (by id) of each criterion.
        std::map<std::pair<int, int>, Measurement*> byOwner;
        // emplace keeps the first rating seen for a pair, so a later duplicate is ignored.
        for (Measurement* rating : ratings)
            if (rating->GetCriterion() && rating->GetDecisionMaker())
                byOwner.emplace(std::make_pair(rating->GetCriterion()->GetID(), rating->GetDecisionMaker()->GetID()),
                                rating);
        std::vector<Measurement*> rowRatings;
        // rowRatings is filled path first and decision maker second, with null entries of the
        // filter skipped. The output loop below uses the same order, so next indexes both alike.
        for (const auto& info : paths)
            for (const auto& entry : filter_->GetDecisionMakers()) {
                if (!entry)
                    continue;
                const auto found = byOwner.find(std::make_pair(info->criterion->GetID(), entry->id));
                rowRatings.push_back(found == byOwner.end() ? nullptr : found->second);
            }
        std::vector<size_t> blockRows;
        // A failed value read clears the paths, so no rows go out and FinishTable reports the
        // error.
        if (!paths.empty() && !ReadRatingValues(rowRatings, blockRows)) {
            paths.clear();
            model->SetLastError(ModelErrorLoad);
        }
        const size_t columns = filter_->GetAlternatives().size();
        size_t next = 0;
        for (const auto& info : paths) {
            AddRatingsCriterion(info->criterion, *info);
            for (const auto& entry : filter_->GetDecisionMakers()) {
                if (!entry)
                    continue;
                Measurement* rating = rowRatings[next];
                RatingsRowValues values;
                if (rating) {
                    values.row = blockRows[next];
                    values.count = columns;
                    // The pointer stays valid only until ratingValues_ changes, through
                    // TakeRatingValues or the next BuildRatings.
                    values.values = ratingValues_.data() + values.row * columns;
                }
                ++next;
                AddRatingsRow(rating, entry->name, values);
            }
            produced = true;
        }
    }
    // The ratings point at the criteria: they go first.
    ratings.DeleteContents();
    criteria.DeleteContents();
    paths.clear();
    // FinishTable is called on every path through this method, including a failed load with no
    // rows.
    FinishTable();
    return produced;
}

// Stops at the first criterion whose path cannot be found; the paths collected before it stay, and
// the caller clears them. The query is released in both cases.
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
                                                return nameorder::Compare(held->pathText, text) < 0;
                                            });
        paths.insert(place, std::move(info));
    }
    model->ReleaseCriterionInfoQuery();
    return complete;
}

// ---- criteria weights ----

namespace {

// Orders by criterion id, then decision maker id. Used with stable_sort and lower_bound, the first
// stored row of a pair is the one found.
bool ByCriterionAndDecisionMaker(const CriterionWeightRow& a, const CriterionWeightRow& b) {
    return std::make_pair(a.criterionId, a.decisionMakerId) < std::make_pair(b.criterionId, b.decisionMakerId);
}

} // namespace

bool RatingsTableBuilder::BuildCriteriaWeights() {
    Model* model = GetModel();
    if (!filter_ || !model)
        return false;
    Criterion* root = model->GetRootCriterion();
    // Without a root, FinishTable marks the table's end and no rows are added.
    if (!root) {
        FinishTable();
        return false;
    }
    // One read of the weights instead of one query per criterion and
    // decision maker, each a scan of the table.
    criterionWeightsRead_ = model->LoadCriterionWeights(criterionWeights_);
    std::stable_sort(criterionWeights_.begin(), criterionWeights_.end(), ByCriterionAndDecisionMaker);
    WalkCriterion(root, 0);
    // The copy is emptied after the walk, so a GetWeightingInfo call outside a walk uses the
    // per-pair query. True is returned even when some criteria were left out.
    criterionWeights_.clear();
    criterionWeightsRead_ = false;
    return true;
}

void RatingsTableBuilder::WalkCriterion(Criterion* criterion, int depth) {
    Model* model = GetModel();
    // Without a controller, the root does not load and the whole table is left out.
    bool loaded = criterion && model && commands_ && commands_->LoadCriterion(criterion, false);
    // Only the criteria weightings' values are read (for the children's
    // rows): a leaf's ratings, thousands of values each, stay unloaded.
    for (size_t i = 0; loaded && i < criterion->GetMeasurementCount(); ++i) {
        Measurement* measurement = criterion->GetMeasurement(i);
        if (!measurement || measurement->GetMeasurementKind() != MeasurementCriteriaWeighting)
            continue;
        model->LoadPositions(measurement);
        // The loop stops at the first weighting that leaves an error.
        loaded = model->GetLastError() == ModelErrorNone;
    }
    if (!loaded) {
        // A criterion left out must not pass for a complete table, whatever
        // left the model's error as it is.
        if (model && model->GetLastError() == ModelErrorNone)
            model->SetLastError(ModelErrorLoad);
        // Returning here skips the criterion's whole subtree.
        FinishTable();
        return;
    }
    // The row goes out before any child is walked, which gives parent-before-children order.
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
    // Each level down adds one to depth, so depth equals the criterion's distance from the root.
    for (Criterion* child : children)
        WalkCriterion(child, depth + 1);
}

void RatingsTableBuilder::GetWeightingInfo(Criterion* criterion, WeightingInfoList& list) {
    list.clear();
    Model* model = GetModel();
    // The root has no parent and so no weighting, which leaves the list empty.
    if (!model || !decisionMakers_ || !criterion || !criterion->GetParent())
        return;
    for (DecisionMaker* decisionMaker : *decisionMakers_) {
        auto info = std::make_unique<WeightingInfo>();
        // A pair with no stored weights keeps 1.0 for both weights.
        double local = 1.0, global = 1.0;
        if (criterionWeightsRead_) {
            // The first stored row of the pair, as the query per pair finds it.
            CriterionWeightRow key;
            key.criterionId = criterion->GetID();
            key.decisionMakerId = decisionMaker->GetID();
            const auto found =
                std::lower_bound(criterionWeights_.begin(), criterionWeights_.end(), key, ByCriterionAndDecisionMaker);
            if (found != criterionWeights_.end() && found->criterionId == key.criterionId &&
                found->decisionMakerId == key.decisionMakerId) {
                info->localWeight = found->local;
                info->globalWeight = found->global;
            }
        } else if (model->GetCriterionWeights(criterion, decisionMaker, &local, &global)) {
            info->localWeight = local;
            info->globalWeight = global;
        }
        list.push_back(std::move(info));
    }
    // The value texts come from the parent's weightings, where this criterion holds a position.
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
        // The binary search depends on the visible decision makers being sorted by id. An owner
        // who is not visible gets no text.
        const auto found = std::lower_bound(decisionMakers_->begin(), decisionMakers_->end(), owner->GetID(),
                                            [](const DecisionMaker* held, int id) { return held->GetID() < id; });
        if (found == decisionMakers_->end() || (*found)->GetID() != owner->GetID())
            continue;
        // The list was filled in the order of decisionMakers_, so the search index is also the
        // list index. When several weightings share an owner, the last one's value wins.
        list[static_cast<size_t>(found - decisionMakers_->begin())]->valueText = FormatDecimal3(position->GetValue());
    }
}
