/*
 * Turns a solve's results into text for the user: the ranked value lines followed by a suggestion,
 * the message for an unsolvable model, and the criteria whose ratings miss alternatives or repeat
 * values. Values, solvability records and unmeasured nodes come from the inherited getters, and
 * criterion paths come from the model's criterion info query through ListPath. The model pointer
 * is not deleted here.
 */
#include "solve/SolutionText.h"

#include "model/Model.h"
#include "solve/NumberText.h"
#include "solve/SolveTexts.h"
#include "storage/CriterionInfoQuery.h"

#include <algorithm>

SolutionText::SolutionText(Model* model) : model_(model) {}

SolutionText::~SolutionText() {
    model_ = nullptr;
}

// tick runs once every 4096 rows, counting null rows as well, so a window can stay responsive
// during a long list.
wxString SolutionText::FormatSolution(const std::function<void()>& tick) {
    wxString text;
    if (!HasValues())
        return text;
    const wxString suggestion = FormatSuggestion();
    // A line per alternative: sized once, not grown a hundred thousand times.
    size_t length = wxStrlen(SolveTexts::SolutionHead) + suggestion.length();
    for (const auto& row : GetValues())
        if (row)
            length += std::max<size_t>(row->name.length(), 20) + 16;
    text.reserve(length);
    text = SolveTexts::SolutionHead;
    // A hundred thousand lines take a good part of a second.
    size_t sinceTick = 0;
    for (const auto& row : GetValues()) {
        if (tick && ++sinceTick >= 4096) {
            sinceTick = 0;
            tick();
        }
        if (!row)
            continue;
        // "\t%-20s\t%3.3f\n": the name left-aligned in 20 characters, a
        // longer one whole.
        text.append(1, wxS('\t'));
        text.append(row->name);
        // For example, "Oak" gets 17 spaces to fill 20 characters.
        if (row->name.length() < 20)
            text.append(20 - row->name.length(), wxS(' '));
        text.append(1, wxS('\t'));
        AppendDecimal3(text, row->value);
        text.append(1, wxS('\n'));
    }
    text << suggestion;
    return text;
}

wxString SolutionText::FormatUnsolvable() {
    SolvabilityRecord& record = GetSolvability();
    // No items gives empty text, not a message with a count of zero.
    if (record.items.empty())
        return wxString();
    wxString path;
    if (record.criterionNamed) {
        path = GetCriterionPathText(record.criterionId);
        if (!path.empty())
            path = SolveTexts::OnPath + path;
    }
    // Kind 1 names ratings, kind 2 names weights, and any other kind names nothing.
    const wxChar* kind = record.kind == 1 ? SolveTexts::KindRatings : record.kind == 2 ? SolveTexts::KindWeights : L"";
    // The count covers every item, including connected and null ones, although only the others are
    // named below.
    wxString text = wxString::Format(SolveTexts::CannotSolveFormat, static_cast<int>(record.items.size()), kind, path);
    bool first = true;
    bool allUnconnected = true;
    for (const auto& item : record.items) {
        // A null item counts as connected, so it is not named and it clears allUnconnected.
        const int state = item ? item->state : ItemSolvability::Connected;
        if (state != ItemSolvability::Unconnected)
            allUnconnected = false;
        if (!item || state == ItemSolvability::Connected)
            continue;
        // The separator goes between the items written, never before the
        // first of them.
        if (!first)
            text << wxS(", ");
        first = false;
        text << wxS('\'') << item->name << wxS('\'')
             << (state == ItemSolvability::Unconnected ? SolveTexts::Unconnected : SolveTexts::Incomplete);
    }
    // The closing note is written only for ratings, and only when every item, nulls included, is
    // unconnected.
    if (record.kind == 1 && allUnconnected)
        text << SolveTexts::AllAlternativesUnconnected;
    return text;
}

bool SolutionText::ListPath(int criterionId, ModelItemIDList& path) {
    // False without a model or a query.
    if (!model_)
        return false;
    CriterionInfoQuery* query = model_->GetCriterionInfoQuery();
    return query && query->GetCriterionPath(criterionId, path);
}

bool SolutionText::GetUnsolvablePath(ModelItemIDList& path) {
    path.clear();
    const SolvabilityRecord& record = GetSolvability();
    // There is no path when the model is solvable or no criterion was named.
    if (record.solvable || !record.criterionNamed || !model_)
        return false;
    return ListPath(record.criterionId, path);
}

bool SolutionText::GetUnmeasuredNodePath(size_t index, ModelItemIDList& path) {
    path.clear();
    UnmeasuredNodeList& nodes = GetUnmeasuredNodes();
    // An index out of range or a null node gives an empty path.
    if (index >= nodes.size() || !nodes[index] || !model_)
        return false;
    return ListPath(nodes[index]->criterionId, path);
}

wxString SolutionText::FormatMissingAlternatives(size_t index) {
    UnmeasuredNodeList& nodes = GetUnmeasuredNodes();
    if (index >= nodes.size() || !nodes[index])
        return wxString();
    const UnmeasuredNode& node = *nodes[index];
    // A rating holding one alternative's value twice counts too many values,
    // not too few: with nothing missing, the repeated rows are what to name.
    wxArrayString rulers, alternatives;
    if (node.missingAlternatives.empty() && model_ &&
        model_->GetStore().FindRepeatedRatingValues(node.decisionMakerId, node.criterionId, rulers, alternatives) &&
        !rulers.IsEmpty()) {
        // rulers and alternatives are parallel arrays, so entry i of each names the same repeated
        // row.
        wxString text = SolveTexts::RepeatedValuesOnPath + GetCriterionPathText(node.criterionId);
        for (size_t i = 0; i < rulers.GetCount(); ++i)
            text << (i == 0 ? wxS(":  ") : wxS(", "))
                 << wxString::Format(SolveTexts::RepeatedValueFormat, alternatives[i], rulers[i]);
        return text;
    }
    // With no missing names and no repeats found, the text is only the heading and the path.
    wxString text = SolveTexts::MissingAlternativesOnPath + GetCriterionPathText(node.criterionId);
    bool first = true;
    for (const auto& alternative : node.missingAlternatives) {
        if (!alternative)
            continue;
        text << (first ? wxS(":  ") : wxS(", ")) << alternative->name;
        first = false;
    }
    return text;
}

wxString SolutionText::FormatSuggestion() {
    // The suggestion is added only when there are values and the status is 0.
    if (HasValues() && GetStatus() == 0)
        return SolveTexts::Suggestion;
    return wxString();
}

wxString SolutionText::GetCriterionPathText(int criterionId) {
    ModelItemIDList path;
    if (!ListPath(criterionId, path))
        return wxString();
    // ListPath has just succeeded, so the query is not null here.
    return model_->GetCriterionInfoQuery()->FormatPath(path);
}
