// Where a ruler's labels stand: their geometry, the rows that keep them
// apart, and what the rows were computed from, to tell when they are stale.
#pragma once

#include "views/rulers/RulerGeometry.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

class Measurement;
class Position;

/// The pixels around a label, the one place the layout, the drawing and hit
/// testing take them from.
class LabelGeometry {
public:
    /// A movable label's text stands this far beside its leader.
    static constexpr int kLeaderGap = 6;
    /// A label's rectangle reaches this far around its text on every side.
    static constexpr int kPadding = 2;
    /// A movable leader ends in a hook this long, towards its label.
    static constexpr int kHook = 4;

    LabelGeometry(const RulerLayout& layout, int charHeight) : layout_(layout), charHeight_(charHeight) {}

    /// The left of a movable label's text: right of its leader, or left of
    /// it when flipped.
    static int MovableTextLeft(int pixel, int width, bool flipped) {
        return flipped ? pixel - kLeaderGap - width : pixel + kLeaderGap;
    }
    /// The left of a fixed label's text: centred on its tick, and inside the
    /// label area as far as it fits when the scale has a width.
    static int FixedTextLeft(int pixel, int width, int areaRight, bool bounded);
    /// A movable label right of its leader would pass the area's right end,
    /// and left of it, would stay inside the ruler: it flips.
    static bool NeedsFlip(int pixel, int width, int areaRight);
    static bool FitsLeftOfLeader(int pixel, int width) { return MovableTextLeft(pixel, width, true) - kPadding >= 0; }
    /// The label rectangle's left and right pixels.
    static int RectLeft(int textLeft) { return textLeft - kPadding; }
    static int RectRight(int textLeft, int width) { return textLeft + width + kPadding - 1; }

    /// Where a movable leader of that row turns towards its label.
    int LeaderEnd(int row) const {
        return layout_.BandBottom() + layout_.TickLength() + RulerLayout::RowOffset(row + 1);
    }
    int MovableTextTop(int row) const { return LeaderEnd(row) - charHeight_ / 2; }
    int FixedTextTop(int row) const {
        return layout_.BandTop() - layout_.TickLength() - RulerLayout::RowOffset(row) - charHeight_;
    }
    /// Where a fixed position's leader reaches up to: the foot of its label
    /// (a position without one reaches the first row).
    int FixedLeaderEnd(int row) const { return FixedTextTop(std::max(0, row)) + charHeight_; }
    /// The label rectangle of a text.
    RulerRect Rect(int textLeft, int textTop, int width) const {
        return {textLeft - kPadding, textTop - kPadding, width + 2 * kPadding, charHeight_ + 2 * kPadding};
    }
    /// The first pixel below a movable label of that row.
    int MovableRowBottom(int row) const { return MovableTextTop(row) + charHeight_ + kPadding; }
    /// The rows whose labels fit in a view of that height, below the band
    /// and above it; unbounded for a height of 0.
    int MovableRowCount(int viewHeight) const;
    int FixedRowCount(int viewHeight) const;

private:
    RulerLayout layout_;
    int charHeight_;
};

/// A label's extent along the scale, both ends inside: a movable label's
/// reaches its leader, so that no leader crosses a label of its class.
struct LabelSpan {
    int left;
    int right;
    static LabelSpan Of(int rectLeft, int rectRight, bool movable, int pixel) {
        if (!movable)
            return {rectLeft, rectRight};
        return {std::min(pixel, rectLeft), std::max(pixel, rectRight)};
    }
    bool Overlaps(const LabelSpan& other) const { return left <= other.right && other.left <= right; }
};

/// Everything but the positions themselves that the label rows are
/// computed from: when any of it changes, the labels are laid out again.
struct LabelLayoutInput {
    // The roles that change a label's face, and so its width, or its class,
    // or take it out of the layout.
    const Position* left = nullptr;
    const Position* right = nullptr;
    const Position* current = nullptr;
    const Position* dragged = nullptr;
    const Measurement* reference = nullptr;
    const Measurement* endItems = nullptr;
    double minimum = 0.0;
    double maximum = 0.0;
    int scaleWidth = 0;
    // An open end's anchor is drawn in italics.
    bool lowFixed = false;
    bool highFixed = false;
    // The height counts only by the rows it leaves: a window grown by less
    // than a row keeps its names where they were.
    int movableRows = 0;
    int fixedRows = 0;
    int charHeight = 0;
    int draggedRow = 0;

    bool operator==(const LabelLayoutInput& other) const;
    bool operator!=(const LabelLayoutInput& other) const { return !(*this == other); }
};

/// The label rows of a ruler's positions, kept by list index, with each
/// drawn position's horizontal reach so that a paint of a strip finds what
/// it draws without a walk over every position.
class RulerLabelLayout {
public:
    /// The row of a position whose label is not drawn.
    static constexpr int kNoLabel = -1;
    /// One shown label to place; the dragged one is never among them.
    struct Label {
        size_t index;
        int pixel;
        int width;
        bool movable;
        /// An anchor is drawn even without a label.
        bool anchor;
    };
    /// The dragged label keeps its row; movable labels keep clear of it.
    struct Dragged {
        int pixel;
        int width;
        int row;
    };
    /// Where the labels may stand.
    struct Room {
        int areaRight;
        /// Whether the scale has a width: without one, nothing is kept
        /// inside the area and nothing flips.
        bool bounded;
        int movableRows;
        int fixedRows;
    };

    /// Places the labels, given in list order, of a list of that size.
    void Lay(const std::vector<Label>& labels, size_t listSize, const std::optional<Dragged>& dragged,
             const Room& room);

    bool IsValid() const { return valid_; }
    void Invalidate() { valid_ = false; }
    /// Whether the rows were laid out from this input and the positions as
    /// they are now; builds nothing, as it is asked at every paint.
    bool IsCurrent(const LabelLayoutInput& input, const std::vector<Position*>& positions) const;
    /// Keeps what the rows were laid out from, once the widths are measured.
    void Remember(const LabelLayoutInput& input, const std::vector<Position*>& positions);

    /// kNoLabel for an index out of the list or without a label.
    int Row(size_t index) const { return index < rows_.size() ? rows_[index] : kNoLabel; }
    bool Flipped(size_t index) const { return index < flipped_.size() && flipped_[index]; }
    std::vector<size_t> PositionsReaching(int left, int right) const {
        return Reaching(reaches_, widestReach_, left, right);
    }
    std::vector<size_t> DrawnPositionsReaching(int left, int right) const {
        return Reaching(drawnReaches_, widestDrawnReach_, left, right);
    }
    std::vector<int> MarksReaching(int left, int right) const;

private:
    /// A movable label on its way to a row.
    struct Movable {
        size_t index;
        int pixel;
        int width;
        bool flipped;
        int rectLeft;
        int rectRight;
        LabelSpan span;
    };
    struct Reach {
        int left;
        int right;
        size_t index;
    };
    /// One listed position as the layout last saw it.
    struct Seen {
        const Position* position;
        double value;
        int width;
        bool shown;
        bool editable;
    };
    class RowsOverSpans;

    std::vector<Movable> TurnAtTheRightEnd(const std::vector<Label>& labels, const Room& room, std::vector<int>* ends);
    void PlaceMovable(const std::vector<Movable>& labels, std::vector<int> ends, const std::optional<Dragged>& dragged,
                      const Room& room);
    void PlaceFixed(const std::vector<Label>& labels, const Room& room);
    void IndexReaches(const std::vector<Label>& labels, const Room& room);
    static std::vector<size_t> Reaching(const std::vector<Reach>& reaches, int widest, int left, int right);

    bool valid_ = false;
    LabelLayoutInput input_;
    std::vector<Seen> seen_;
    std::vector<int> rows_;
    std::vector<bool> flipped_;
    std::vector<Reach> reaches_;
    std::vector<Reach> drawnReaches_;
    std::vector<int> marks_;
    int widestReach_ = 0;
    int widestDrawnReach_ = 0;
};
