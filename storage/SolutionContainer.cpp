/*
 * Keeps the results of one solve: a list of solution values with a status, a solvability record
 * and a list of unmeasured nodes, which the constructor, destructor and Reset all empty together.
 * Clearing the values also puts the status back to 1. The free comparison functions order values
 * from highest to lowest to within a thousandth, then by name, and SolutionRanking sorts pointers
 * to the rows in that order and gives each a dense rank.
 */
#include "storage/SolutionContainer.h"

#include <climits>
#include <cmath>

SolutionContainer::SolutionContainer() {
    SolutionContainer::ClearSolvability();
    SolutionContainer::ClearUnmeasuredNodes();
    SolutionContainer::ClearValues();
}

SolutionContainer::~SolutionContainer() {
    SolutionContainer::ClearSolvability();
    SolutionContainer::ClearUnmeasuredNodes();
    SolutionContainer::ClearValues();
}

void SolutionContainer::Reset() {
    ClearSolvability();
    ClearUnmeasuredNodes();
    ClearValues();
}

SolutionValueList& SolutionContainer::GetValues() {
    return values_;
}

bool SolutionContainer::HasValues() const {
    return !values_.empty();
}

void SolutionContainer::ClearValues() {
    values_.clear();
    // Each clear of the values also resets the status to 1, so the two change together.
    status_ = 1;
}

void SolutionContainer::SetStatus(int status) {
    status_ = status;
}

int SolutionContainer::GetStatus() const {
    return status_;
}

SolvabilityRecord& SolutionContainer::GetSolvability() {
    return solvability_;
}

void SolutionContainer::ClearSolvability() {
    solvability_.items.clear();
    solvability_.kind = 0;
    solvability_.criterionNamed = 0;
    solvability_.criterionId = 0;
    solvability_.solvable = 0;
}

UnmeasuredNodeList& SolutionContainer::GetUnmeasuredNodes() {
    return nodes_;
}

bool SolutionContainer::HasUnmeasuredNodes() const {
    return !nodes_.empty();
}

void SolutionContainer::ClearUnmeasuredNodes() {
    nodes_.clear();
}

int CompareSolutionValues(const SolutionValue* a, const SolutionValue* b) {
    if (!a || !b)
        return 0;
    int d = 0;
    // b minus a puts higher values first; scaled by 1000 and truncated, a gap under 0.001 counts
    // as equal: 0.5004 against 0.5 gives -0.4, which truncates to 0 and leaves the order to the
    // names.
    const double diff = (b->value - a->value) * 1000.0;
    if (std::isnan(diff)) {
        // A value that is not a number ranks below every number; two of them
        // (or two equal infinities) count as equal values.
        const bool aNaN = std::isnan(a->value);
        const bool bNaN = std::isnan(b->value);
        d = aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
    } else if (diff >= static_cast<double>(INT_MAX)) {
        d = INT_MAX;
    } else if (diff <= -static_cast<double>(INT_MAX)) {
        d = -INT_MAX;
    } else {
        d = static_cast<int>(std::trunc(diff));
    }
    if (d != 0)
        return d;
    // Values equal within tolerance are ordered by name, so they still get a fixed order.
    return a->name.Cmp(b->name);
}

int CompareSolutionValueNames(const SolutionValue* a, const SolutionValue* b) {
    if (a && b) {
        const int byName = a->name.Cmp(b->name);
        if (byName != 0)
            return byName;
    }
    // Reached when the names are equal or a side is null; the value order returns 0 for a null
    // side.
    return CompareSolutionValues(a, b);
}

SolutionRanking::SolutionRanking(const SolutionValueList& values, const std::function<void()>& tick) {
    // Only raw pointers to the non-null rows are kept, so the rows of values must outlive this
    // ranking.
    sorted_.reserve(values.size());
    for (const auto& row : values)
        if (row)
            sorted_.push_back(row.get());
    SortSolutionValues(sorted_, CompareSolutionValues, tick);

    rankOf_.reserve(sorted_.size());
    // Ranks start at 1, so the 0 from GetRank means unranked.
    int rank = 0;
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        // Filling the map for a hundred thousand rows takes a while too.
        if (tick && i % 4096 == 4095)
            tick();
        // Dense ranks: only an exactly different value moves on, so rows that
        // sort together by tolerance may still hold different ranks.
        if (i == 0 || sorted_[i]->value != sorted_[i - 1]->value)
            ++rank;
        rankOf_.emplace(sorted_[i], rank);
    }
}

int SolutionRanking::GetRank(const SolutionValue* value) const {
    if (!value)
        return 0;
    const auto found = rankOf_.find(value);
    // A null row, or one not in the list given to the constructor, gets 0.
    return found == rankOf_.end() ? 0 : found->second;
}
