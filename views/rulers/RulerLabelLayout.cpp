#include "views/rulers/RulerLabelLayout.h"

#include "model/Measurement.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

namespace {
bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

/// Disjoint runs of pixels, joined where they touch, to ask in log n
/// whether a pixel lies under any of them.
class PixelRuns {
public:
    void Add(int left, int right) {
        auto next = runs_.upper_bound(right + 1);
        while (next != runs_.begin()) {
            auto run = std::prev(next);
            if (run->second + 1 < left)
                break;
            left = std::min(left, run->first);
            right = std::max(right, run->second);
            next = runs_.erase(run);
        }
        runs_[left] = right;
    }
    bool Covers(int x) const {
        const auto after = runs_.upper_bound(x);
        return after != runs_.begin() && x <= std::prev(after)->second;
    }

private:
    std::map<int, int> runs_;
};
} // namespace

// ---- geometry ----

int LabelGeometry::FixedTextLeft(int pixel, int width, int areaRight, bool bounded) {
    const int left = pixel - width / 2;
    if (!bounded)
        return left;
    // The whole rectangle inside the area at either end, as far as it fits at all.
    return std::max(kPadding, std::min(left, areaRight - width - kPadding));
}

bool LabelGeometry::NeedsFlip(int pixel, int width, int areaRight) {
    return RectRight(MovableTextLeft(pixel, width, false), width) >= areaRight && FitsLeftOfLeader(pixel, width);
}

int LabelGeometry::MovableRowCount(int viewHeight) const {
    if (viewHeight <= 0)
        return std::numeric_limits<int>::max();
    const int first = MovableRowBottom(0);
    return viewHeight < first ? 0 : (viewHeight - first) / RulerLayout::RowOffset(1) + 1;
}

int LabelGeometry::FixedRowCount(int viewHeight) const {
    if (viewHeight <= 0)
        return std::numeric_limits<int>::max();
    const int top = FixedTextTop(0) - kPadding;
    return top < 0 ? 0 : top / RulerLayout::RowOffset(1) + 1;
}

// ---- what a layout was made from ----

bool LabelLayoutInput::operator==(const LabelLayoutInput& other) const {
    return left == other.left && right == other.right && current == other.current && dragged == other.dragged &&
           reference == other.reference && endItems == other.endItems && Same(minimum, other.minimum) &&
           Same(maximum, other.maximum) && scaleWidth == other.scaleWidth && lowFixed == other.lowFixed &&
           highFixed == other.highFixed && movableRows == other.movableRows && fixedRows == other.fixedRows &&
           charHeight == other.charHeight && draggedRow == other.draggedRow;
}

bool RulerLabelLayout::IsCurrent(const LabelLayoutInput& input, const std::vector<Position*>& positions) const {
    // The cheap checks first: a new size or role needs no walk over every position.
    if (!valid_ || seen_.size() != positions.size() || input_ != input)
        return false;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Position* p = positions[i];
        const Seen& was = seen_[i];
        if (was.position != p || !Same(was.value, p->GetValue()) || was.width != p->GetItemTag() ||
            was.shown != p->IsShown() || was.editable != p->IsEditable())
            return false;
    }
    return true;
}

void RulerLabelLayout::Remember(const LabelLayoutInput& input, const std::vector<Position*>& positions) {
    input_ = input;
    seen_.clear();
    seen_.reserve(positions.size());
    for (const Position* p : positions)
        seen_.push_back({p, p->GetValue(), p->GetItemTag(), p->IsShown(), p->IsEditable()});
}

// ---- rows ----

/// The highest row placed over any point of a span, for spans whose ends are
/// all known beforehand: a segment tree raised over a range at once, so that
/// each label costs log n. Its leaves are the pixels the spans cover when
/// there are no more of them than ends, as on a ruler of thousands of
/// labels; else the sorted ends.
class RulerLabelLayout::RowsOverSpans {
public:
    explicit RowsOverSpans(std::vector<int> ends) {
        if (!ends.empty()) {
            const auto [low, high] = std::minmax_element(ends.begin(), ends.end());
            const long long pixels = static_cast<long long>(*high) - *low + 1;
            if (pixels <= static_cast<long long>(ends.size())) {
                origin_ = *low;
                size_ = static_cast<size_t>(pixels);
            }
        }
        if (size_ == 0) {
            ends_ = std::move(ends);
            std::sort(ends_.begin(), ends_.end());
            ends_.erase(std::unique(ends_.begin(), ends_.end()), ends_.end());
            size_ = std::max<size_t>(1, ends_.size());
        }
        highest_.assign(4 * size_, kNoLabel);
        whole_.assign(4 * size_, kNoLabel);
    }
    void Raise(LabelSpan span, int row) { Raise(1, 0, size_ - 1, Lower(span.left), Upper(span.right), row); }
    /// kNoLabel when nothing was placed over the span.
    int Highest(LabelSpan span) const { return Highest(1, 0, size_ - 1, Lower(span.left), Upper(span.right)); }

private:
    // A span's own ends are always listed, and so within the pixels.
    size_t Pixel(int x) const {
        return static_cast<size_t>(
            std::clamp<long long>(static_cast<long long>(x) - origin_, 0, static_cast<long long>(size_) - 1));
    }
    size_t Lower(int x) const {
        if (ends_.empty())
            return Pixel(x);
        return static_cast<size_t>(std::lower_bound(ends_.begin(), ends_.end(), x) - ends_.begin());
    }
    // The last end at or before x.
    size_t Upper(int x) const {
        if (ends_.empty())
            return Pixel(x);
        const size_t after = static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.end(), x) - ends_.begin());
        return after == 0 ? 0 : after - 1;
    }
    void Raise(size_t node, size_t low, size_t high, size_t from, size_t to, int row) {
        if (from > high || to < low || from > to)
            return;
        highest_[node] = std::max(highest_[node], row);
        if (from <= low && high <= to) {
            whole_[node] = std::max(whole_[node], row);
            return;
        }
        const size_t middle = low + (high - low) / 2;
        Raise(2 * node, low, middle, from, to, row);
        Raise(2 * node + 1, middle + 1, high, from, to, row);
    }
    int Highest(size_t node, size_t low, size_t high, size_t from, size_t to) const {
        if (from > high || to < low || from > to)
            return kNoLabel;
        if (from <= low && high <= to)
            return highest_[node];
        const size_t middle = low + (high - low) / 2;
        return std::max({whole_[node], Highest(2 * node, low, middle, from, to),
                         Highest(2 * node + 1, middle + 1, high, from, to)});
    }

    // Empty when the leaves are pixels from origin_ on.
    std::vector<int> ends_;
    long long origin_ = 0;
    size_t size_ = 0;
    std::vector<int> highest_;
    std::vector<int> whole_;
};

void RulerLabelLayout::Lay(const std::vector<Label>& labels, size_t listSize, const std::optional<Dragged>& dragged,
                           const Room& room) {
    valid_ = true;
    rows_.assign(listSize, kNoLabel);
    flipped_.assign(listSize, false);
    std::vector<int> ends;
    const std::vector<Movable> movable = TurnAtTheRightEnd(labels, room, &ends);
    PlaceMovable(movable, std::move(ends), dragged, room);
    PlaceFixed(labels, room);
    IndexReaches(labels, room);
}

std::vector<RulerLabelLayout::Movable> RulerLabelLayout::TurnAtTheRightEnd(const std::vector<Label>& labels,
                                                                           const Room& room, std::vector<int>* ends) {
    std::vector<Movable> movable;
    movable.reserve(labels.size());
    for (const Label& label : labels)
        if (label.movable)
            movable.push_back({label.index, label.pixel, label.width,
                               room.bounded && LabelGeometry::NeedsFlip(label.pixel, label.width, room.areaRight), 0, 0,
                               LabelSpan{0, 0}});
    // A label that would leave the window at the right stands left of its
    // leader. The labels whose leaders it would cover turn with it, from the
    // right end down.
    PixelRuns turned;
    ends->reserve(2 * movable.size());
    for (auto it = movable.rbegin(); it != movable.rend(); ++it) {
        if (!it->flipped && turned.Covers(it->pixel) && LabelGeometry::FitsLeftOfLeader(it->pixel, it->width))
            it->flipped = true;
        const int textLeft = LabelGeometry::MovableTextLeft(it->pixel, it->width, it->flipped);
        it->rectLeft = LabelGeometry::RectLeft(textLeft);
        it->rectRight = LabelGeometry::RectRight(textLeft, it->width);
        it->span = LabelSpan::Of(it->rectLeft, it->rectRight, true, it->pixel);
        ends->push_back(it->span.left);
        ends->push_back(it->span.right);
        flipped_[it->index] = it->flipped;
        if (it->flipped)
            turned.Add(it->rectLeft, it->rectRight);
    }
    return movable;
}

void RulerLabelLayout::PlaceMovable(const std::vector<Movable>& labels, std::vector<int> ends,
                                    const std::optional<Dragged>& dragged, const Room& room) {
    LabelSpan draggedSpan{0, -1};
    if (dragged) {
        const bool flipped = room.bounded && LabelGeometry::NeedsFlip(dragged->pixel, dragged->width, room.areaRight);
        const int textLeft = LabelGeometry::MovableTextLeft(dragged->pixel, dragged->width, flipped);
        draggedSpan = LabelSpan::Of(LabelGeometry::RectLeft(textLeft),
                                    LabelGeometry::RectRight(textLeft, dragged->width), true, dragged->pixel);
    }
    // Each label goes one row below every overlapping label placed before it.
    RowsOverSpans placed(std::move(ends));
    auto place = [&](const Movable& label) {
        int row = placed.Highest(label.span) + 1;
        if (dragged && dragged->row == row && label.span.Overlaps(draggedSpan))
            ++row;
        if (row >= room.movableRows)
            return false;
        placed.Raise(label.span, row);
        rows_[label.index] = row;
        return true;
    };
    // A turned label's leader stands at its right: the lower labels whose
    // leaders it covers go above it, so they are placed first.
    PixelRuns turned;
    for (const Movable& label : labels)
        if (label.flipped && place(label))
            turned.Add(label.rectLeft, label.rectRight);
    // The others from the highest value down; a leader that would cross a
    // turned label gets no label at all.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it)
        if (!it->flipped && !turned.Covers(it->pixel))
            place(*it);
}

void RulerLabelLayout::PlaceFixed(const std::vector<Label>& labels, const Room& room) {
    std::vector<std::pair<size_t, LabelSpan>> spans;
    std::vector<int> ends;
    for (const Label& label : labels) {
        if (label.movable)
            continue;
        const int textLeft = LabelGeometry::FixedTextLeft(label.pixel, label.width, room.areaRight, room.bounded);
        const LabelSpan span{LabelGeometry::RectLeft(textLeft), LabelGeometry::RectRight(textLeft, label.width)};
        spans.emplace_back(label.index, span);
        ends.push_back(span.left);
        ends.push_back(span.right);
    }
    // Upwards, from the highest value down, as the movable ones go downwards.
    RowsOverSpans placed(std::move(ends));
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        const int row = placed.Highest(it->second) + 1;
        if (row >= room.fixedRows)
            continue;
        placed.Raise(it->second, row);
        rows_[it->first] = row;
    }
}

void RulerLabelLayout::IndexReaches(const std::vector<Label>& labels, const Room& room) {
    reaches_.clear();
    drawnReaches_.clear();
    marks_.clear();
    widestReach_ = 0;
    widestDrawnReach_ = 0;
    reaches_.reserve(labels.size());
    for (const Label& label : labels) {
        const size_t i = label.index;
        Reach reach{label.pixel, label.pixel, i};
        if (rows_[i] != kNoLabel) {
            const int textLeft =
                label.movable ? LabelGeometry::MovableTextLeft(label.pixel, label.width, flipped_[i])
                              : LabelGeometry::FixedTextLeft(label.pixel, label.width, room.areaRight, room.bounded);
            reach.left = std::min(reach.left, LabelGeometry::RectLeft(textLeft));
            reach.right = std::max(reach.right, LabelGeometry::RectRight(textLeft, label.width));
        }
        widestReach_ = std::max(widestReach_, reach.right - reach.left);
        reaches_.push_back(reach);
        if (rows_[i] == kNoLabel && !label.anchor && label.movable) {
            marks_.push_back(label.pixel);
        } else {
            widestDrawnReach_ = std::max(widestDrawnReach_, reach.right - reach.left);
            drawnReaches_.push_back(reach);
        }
    }
    auto byLeft = [](const Reach& a, const Reach& b) {
        return a.left != b.left ? a.left < b.left : a.index < b.index;
    };
    std::sort(reaches_.begin(), reaches_.end(), byLeft);
    std::sort(drawnReaches_.begin(), drawnReaches_.end(), byLeft);
    std::sort(marks_.begin(), marks_.end());
    marks_.erase(std::unique(marks_.begin(), marks_.end()), marks_.end());
}

std::vector<size_t> RulerLabelLayout::Reaching(const std::vector<Reach>& reaches, int widest, int left, int right) {
    std::vector<size_t> found;
    // Whatever starts further left than the widest reach ends before left.
    const int from = left - widest;
    auto it = std::lower_bound(reaches.begin(), reaches.end(), from,
                               [](const Reach& reach, int x) { return reach.left < x; });
    for (; it != reaches.end() && it->left <= right; ++it)
        if (it->right >= left)
            found.push_back(it->index);
    std::sort(found.begin(), found.end(), std::greater<size_t>());
    return found;
}

std::vector<int> RulerLabelLayout::MarksReaching(int left, int right) const {
    const auto from = std::lower_bound(marks_.begin(), marks_.end(), left);
    const auto to = std::upper_bound(from, marks_.end(), right);
    return std::vector<int>(from, to);
}
