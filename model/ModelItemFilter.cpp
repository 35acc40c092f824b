#include "model/ModelItemFilter.h"

#include "model/Model.h"
#include "storage/CriterionInfoQuery.h"

#include <algorithm>
#include <memory>

namespace {

// The UTF-16 code unit a character starts with, so that names order as
// their UTF-16 forms do.
wxUint32 FirstUnit(wxUint32 code) {
    return code > 0xFFFF ? 0xD800 + ((code - 0x10000) >> 10) : code;
}

// Case-sensitive, code unit by code unit; a prefix comes first.
int CompareNames(const wxString& first, const wxString& second) {
    static_assert(wxUSE_UNICODE_WCHAR, "a character of the string is a whole code point");
    // The strings' own characters, compared in bulk up to the first that
    // differs: a hundred thousand names are sorted with this.
    const wxStringCharType* a = first.wx_str();
    const wxStringCharType* b = second.wx_str();
    const size_t shorter = std::min(first.length(), second.length());
    const auto differ = std::mismatch(a, a + shorter, b);
    if (differ.first == a + shorter)
        return first.length() == second.length() ? 0 : first.length() < second.length() ? -1 : 1;
    const wxUint32 x = static_cast<wxUint32>(*differ.first);
    const wxUint32 y = static_cast<wxUint32>(*differ.second);
    const wxUint32 fx = FirstUnit(x);
    const wxUint32 fy = FirstUnit(y);
    if (fx != fy)
        return fx < fy ? -1 : 1;
    // Same lead surrogate: the trail decides, in code point order.
    return x < y ? -1 : 1;
}

// A list in strictly rising name order comes out of one insertion after
// another unchanged: copied as it stands, a selection of a hundred thousand
// costs no search per entry. False, copying nothing, for any other list.
bool CopyRisingList(const ModelItemIDList& from, ModelItemIDList& to) {
    for (size_t i = 0; i < from.size(); ++i)
        if (!from[i] || (i > 0 && CompareNames(from[i - 1]->name, from[i]->name) >= 0))
            return false;
    to.reserve(from.size());
    for (const auto& entry : from)
        to.push_back(std::make_unique<ModelItemID>(entry->id, entry->name));
    return true;
}

} // namespace

ModelItemFilter::~ModelItemFilter() {
    alternatives_.clear();
    decisionMakers_.clear();
    model_ = nullptr;
    criterion_ = nullptr;
}

void ModelItemFilter::SetModel(Model* model) {
    model_ = model;
    criterion_ = model ? model->GetRootCriterion() : nullptr;
}

void ModelItemFilter::ApplyTo(ModelItemFilter* target) const {
    if (!target || target == this)
        return;
    target->ClearAlternatives();
    target->ClearDecisionMakers();
    if (!CopyRisingList(alternatives_, target->alternatives_))
        for (const auto& entry : alternatives_)
            if (entry)
                target->AddAlternative(*entry);
    if (!CopyRisingList(decisionMakers_, target->decisionMakers_))
        for (const auto& entry : decisionMakers_)
            if (entry)
                target->AddDecisionMaker(*entry);
    target->SetCriterion(criterion_);
    target->model_ = model_;
}

bool ModelItemFilter::AllAlternativesSelected() const {
    return model_ && alternatives_.size() == model_->GetAlternativeCount();
}

bool ModelItemFilter::AllDecisionMakersSelected() const {
    const DecisionMakerArray* all = model_ ? model_->GetDecisionMakers().GetAll() : nullptr;
    return all && decisionMakers_.size() == all->GetCount();
}

bool ModelItemFilter::IsAlternativeSelected(const wxString& name) const {
    return AllAlternativesSelected() || FindByName(alternatives_, name, nullptr);
}

void ModelItemFilter::AddAlternative(const ModelItemID& item) {
    InsertSorted(alternatives_, new ModelItemID(item.id, item.name));
}

void ModelItemFilter::RemoveAlternative(const wxString& name) {
    RemoveByName(alternatives_, name);
}

void ModelItemFilter::SelectAllAlternatives(const std::function<void()>& tick) {
    ClearAlternatives();
    if (!model_)
        return;
    // A hundred thousand names take a good part of a second to copy and
    // sort: the caller's progress hears of it often enough to stay painted.
    constexpr size_t kTickEvery = 4096;
    size_t sinceTick = 0;
    const auto counted = [&tick, &sinceTick] {
        if (tick && ++sinceTick >= kTickEvery) {
            sinceTick = 0;
            tick();
        }
    };
    // Sorted once: inserting each at its place moves the list's tail every
    // time, which a model of tens of thousands feels. Taken from the last,
    // equal names end in the order that one insertion after another gives.
    const AlternativeArray& all = *model_->GetAlternatives();
    alternatives_.reserve(all.GetCount());
    for (size_t i = all.GetCount(); i-- > 0;) {
        alternatives_.push_back(std::make_unique<ModelItemID>(all.Item(i)->GetID(), all.Item(i)->GetName()));
        counted();
    }
    std::stable_sort(alternatives_.begin(), alternatives_.end(),
                     [&counted](const std::unique_ptr<ModelItemID>& a, const std::unique_ptr<ModelItemID>& b) {
                         counted();
                         return CompareNames(a->name, b->name) < 0;
                     });
}

void ModelItemFilter::ClearAlternatives() {
    alternatives_.clear();
}

bool ModelItemFilter::IsDecisionMakerSelected(const wxString& name) const {
    return AllDecisionMakersSelected() || FindByName(decisionMakers_, name, nullptr);
}

void ModelItemFilter::AddDecisionMaker(const ModelItemID& item) {
    InsertSorted(decisionMakers_, new ModelItemID(item.id, item.name));
}

void ModelItemFilter::RemoveDecisionMaker(const wxString& name) {
    RemoveByName(decisionMakers_, name);
}

void ModelItemFilter::SelectAllDecisionMakers() {
    ClearDecisionMakers();
    const DecisionMakerArray* all = model_ ? model_->GetDecisionMakers().GetAll() : nullptr;
    if (!all)
        return;
    for (const DecisionMaker* decisionMaker : *all)
        AddDecisionMaker(ModelItemID(decisionMaker->GetID(), decisionMaker->GetName()));
}

void ModelItemFilter::ClearDecisionMakers() {
    decisionMakers_.clear();
}

void ModelItemFilter::BuildIdLists(wxString& decisionMakerIds, wxString& criterionIds, wxString& alternativeIds) {
    ModelItemIDList leaves;
    if (model_ && criterion_) {
        if (CriterionInfoQuery* query = model_->GetCriterionInfoQuery()) {
            const Criterion* root = model_->GetRootCriterion();
            if (root && criterion_->GetID() == root->GetID())
                query->GetLeafCriteria(leaves);
            else
                query->GetLeafCriteriaBelow(criterion_->GetID(), leaves);
        }
        model_->ReleaseCriterionInfoQuery();
    }
    criterionIds = MakeIDList(leaves);
    if (!AllDecisionMakersSelected())
        decisionMakerIds = MakeIDList(decisionMakers_);
    if (!AllAlternativesSelected())
        alternativeIds = MakeIDList(alternatives_);
}

bool ModelItemFilter::FindByName(const ModelItemIDList& list, const wxString& name, int* index) const {
    int low = 0;
    int high = static_cast<int>(list.size()) - 1;
    bool found = false;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const ModelItemID* entry = list[static_cast<size_t>(middle)].get();
        const int order = CompareNames(name, entry ? entry->name : wxString());
        if (order > 0) {
            low = middle + 1;
        } else if (order < 0) {
            high = middle - 1;
        } else {
            low = middle;
            found = true;
            break;
        }
    }
    if (index)
        *index = low;
    return found;
}

void ModelItemFilter::InsertSorted(ModelItemIDList& list, ModelItemID* entry) {
    if (!entry)
        return;
    std::unique_ptr<ModelItemID> owned(entry);
    int index = 0;
    FindByName(list, owned->name, &index);
    list.insert(list.begin() + index, std::move(owned));
}

void ModelItemFilter::RemoveByName(ModelItemIDList& list, const wxString& name) {
    int index = 0;
    if (FindByName(list, name, &index) && index >= 0 && static_cast<size_t>(index) < list.size())
        list.erase(list.begin() + index);
}
