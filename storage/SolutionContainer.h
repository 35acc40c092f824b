// The outcome of one solve or one weight generation, filled by the solver
// library and owned by the program, and the ranking shown to the user.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "storage/ModelItemID.h"

/// One overall rating of an alternative.
struct SolutionValue : ModelItemID {
    SolutionValue(int itemId, const wxString& itemName, double itemValue)
        : ModelItemID(itemId, itemName), value(itemValue) {}

    double value = 0.0;
};

/// Why an item (for example a weighting) could not take part in a computation.
struct ItemSolvability : ModelItemID {
    enum State { Unconnected = 0, Connected = 1, Incomplete = 2 };

    ItemSolvability(int itemId, const wxString& itemName, int itemState)
        : ModelItemID(itemId, itemName), state(itemState) {}

    int state = Connected;
};

/// A rating of one decision maker on one criterion that lacks the values of
/// some alternatives.
class UnmeasuredNode {
public:
    UnmeasuredNode(int decisionMaker, int criterion) : decisionMakerId(decisionMaker), criterionId(criterion) {}
    virtual ~UnmeasuredNode() = default;

    ModelItemIDList missingAlternatives;
    int decisionMakerId = 0;
    int criterionId = 0;
};

using SolutionValueList = std::vector<std::unique_ptr<SolutionValue>>;
using ItemSolvabilityList = std::vector<std::unique_ptr<ItemSolvability>>;
using UnmeasuredNodeList = std::vector<std::unique_ptr<UnmeasuredNode>>;

/// Whether a solve (kind 1) or a weight generation (kind 2) could run, and
/// which items stopped it.
struct SolvabilityRecord {
    ItemSolvabilityList items;
    int kind = 0;
    /// 1 when criterionId names the criterion at which the computation failed.
    int criterionNamed = 0;
    int criterionId = 0;
    int solvable = 0;
};

/// Result rows of one computation. The container owns every row, including
/// rows that the solver library allocated: both sides share one heap.
class SolutionContainer {
public:
    SolutionContainer();
    virtual ~SolutionContainer();

    SolutionContainer(const SolutionContainer&) = delete;
    SolutionContainer& operator=(const SolutionContainer&) = delete;

    virtual void Reset();
    virtual SolutionValueList& GetValues();
    virtual bool HasValues() const;
    /// Deletes the values and sets the status to 1.
    virtual void ClearValues();
    virtual void SetStatus(int status);
    virtual int GetStatus() const;
    virtual SolvabilityRecord& GetSolvability();
    /// Deletes the solvability rows and zeroes the record's fields.
    virtual void ClearSolvability();
    virtual UnmeasuredNodeList& GetUnmeasuredNodes();
    virtual bool HasUnmeasuredNodes() const;
    virtual void ClearUnmeasuredNodes();

private:
    SolutionValueList values_;
    SolvabilityRecord solvability_;
    UnmeasuredNodeList nodes_;
    int status_ = 0;
};

/// Sort order of result rows: higher value first, values closer than one
/// thousandth count as equal and fall back to the case-sensitive name order.
/// 0 when either pointer is null. Not a strict weak ordering (closeness is not
/// transitive): sort with SortSolutionValues, never with std::sort.
int CompareSolutionValues(const SolutionValue* a, const SolutionValue* b);

/// Case-sensitive name order, then CompareSolutionValues.
int CompareSolutionValueNames(const SolutionValue* a, const SolutionValue* b);

using SolutionValueCompare = int (*)(const SolutionValue*, const SolutionValue*);

inline const SolutionValue* SolutionValueOf(const SolutionValue* row) {
    return row;
}
inline const SolutionValue* SolutionValueOf(const std::unique_ptr<SolutionValue>& row) {
    return row.get();
}

/// Stable bottom-up merge sort of rows (plain or owning pointers). It stays in
/// bounds and terminates whatever the comparison answers, so it is safe with
/// the tolerant comparisons above, which std::sort is not. tick, when given,
/// is called every few thousand rows merged.
template <typename Row>
void SortSolutionValues(std::vector<Row>& rows, SolutionValueCompare compare,
                        const std::function<void()>& tick = std::function<void()>()) {
    const std::size_t n = rows.size();
    if (n < 2 || !compare)
        return;
    std::vector<Row> merged(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        std::size_t sinceTick = 0;
        for (std::size_t low = 0; low < n; low += 2 * width) {
            if (tick && (sinceTick += 2 * width) >= 4096) {
                sinceTick = 0;
                tick();
            }
            const std::size_t mid = std::min(low + width, n);
            const std::size_t high = std::min(low + 2 * width, n);
            std::size_t left = low, right = mid, out = low;
            while (left < mid && right < high) {
                if (compare(SolutionValueOf(rows[right]), SolutionValueOf(rows[left])) < 0)
                    merged[out++] = std::move(rows[right++]);
                else
                    merged[out++] = std::move(rows[left++]);
            }
            while (left < mid)
                merged[out++] = std::move(rows[left++]);
            while (right < high)
                merged[out++] = std::move(rows[right++]);
        }
        rows.swap(merged);
    }
}

/// Dense display ranks of a container's values: equal values share a rank and
/// the next different value takes the next number (1, 2, 2, 3).
class SolutionRanking {
public:
    /// tick, when given, is called now and then while a big list is ranked.
    explicit SolutionRanking(const SolutionValueList& values, const std::function<void()>& tick = {});

    /// Rank of the row (found by identity); 0 for null or a row not ranked.
    int GetRank(const SolutionValue* value) const;
    const std::vector<const SolutionValue*>& GetSorted() const { return sorted_; }

private:
    std::vector<const SolutionValue*> sorted_;
    // Looked up per row of a report: a walk of the ranking per row would
    // cost the square of the alternatives.
    std::unordered_map<const SolutionValue*, int> rankOf_;
};
