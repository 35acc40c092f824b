/*
 * Keeps the geometry and label layout of a ruler: a scale from minimum_ to maximum_ mapped onto
 * scaleWidth_ pixels, and one value-sorted list positions_ that joins the positions of the
 * measurement, the reference overlay and the end items. The anchors left_, right_ and current_
 * point into that list and are kept in order as values change or positions are shown and hidden.
 * Label rows are computed lazily: AssignRows fills rows_ and flipped_ by list index, builds the
 * reach indexes that hit testing and drawing query, and stores a LayoutState snapshot so
 * LayoutLabelRows can skip the work when nothing it reads has changed. Plain label widths are
 * cached in each position's item tag, and changes to the list are followed by PositionsReordered.
 */
#include "views/RulerCore.h"

#include "model/Criterion.h"
#include "model/Measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

namespace {
// Pixels beyond this never reach a drawing call: a value far off the scale
// (an open end grows, values are typed or pasted) lands on the limit.
constexpr double kPixelLimit = 1000000.0;

bool Holds(const Measurement* measurement, const Position* position) {
    // Null pointers, or a measurement without a position array, hold nothing; otherwise the array
    // is searched linearly.
    if (!measurement || !position || !measurement->GetPositions())
        return false;
    const PositionArray& held = *measurement->GetPositions();
    return std::find(held.begin(), held.end(), position) != held.end();
}

bool ByValueThenName(const Position* a, const Position* b) {
    // Turns ComparePositionsByValue's sign into the less-than that std::stable_sort needs.
    return ComparePositionsByValue(a, b) < 0;
}
} // namespace

wxString FormatValueBoxText(double value, double low, double high) {
    if (high == low)
        return wxS("-");
    // Example on 0..100: 0.4 becomes 1 and 99.7 becomes 99, so a value just off an end never reads
    // as that end; exactly 0 and 100 stay, and values outside the range give numbers below 0 or
    // above 100.
    double ratio = (value - low) * 100.0 / (high - low);
    if (ratio > 0.0 && ratio < 1.0)
        ratio = 1.0;
    else if (ratio > 99.0 && ratio < 100.0)
        ratio = 99.0;
    return wxString::Format(wxS("%.0f"), ratio);
}

RulerCore::RulerCore(bool compact) : layout_(compact) {}

// ---- scale ----

void RulerCore::SetScaleRange(double minimum, double maximum) {
    // A non-finite bound leaves the whole previous scale in place; the order of the two bounds is
    // not checked.
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    minimum_ = minimum;
    maximum_ = maximum;
}

int RulerCore::ValueToPixel(double value) const {
    // A scale with equal ends has no width to divide by, so every value lands on pixel 0.
    if (maximum_ == minimum_)
        return 0;
    // Halves keep the differences finite even for a scale from -max to +max.
    const double ratio = (value * 0.5 - minimum_ * 0.5) / (maximum_ * 0.5 - minimum_ * 0.5);
    // Example: scale 0..200, width 400, value 50 gives ratio 25 / 100 = 0.25, so the pixel is 100
    // plus the scale's left edge.
    const double pixel = ratio * scaleWidth_ + layout_.ScaleLeft();
    // A NaN value gives pixel 0, while infinities and far values are clamped to the limit before
    // the int cast.
    if (std::isnan(pixel))
        return 0;
    return static_cast<int>(std::clamp(pixel, -kPixelLimit, kPixelLimit));
}

double RulerCore::PixelToValue(int x) const {
    if (scaleWidth_ == 0)
        return 0.0;
    // Inverse of ValueToPixel, the factor 2 undoing the halves: on 0..200 over 400 pixels, 100
    // pixels right of the left edge gives 100 * 100 / 400 * 2 = 50.
    return (maximum_ * 0.5 - minimum_ * 0.5) * (x - layout_.ScaleLeft()) / scaleWidth_ * 2.0 + minimum_;
}

int RulerCore::PositionToPixel(const Position* position) const {
    return position ? ValueToPixel(position->GetValue()) : 0;
}

double RulerCore::TwoPixelStep() const {
    if (scaleWidth_ == 0)
        return 2.0;
    // Twice the value span of one pixel, 2 * (max - min) / width: on 0..200 over 400 pixels that
    // is 1.0; a zero width gives 2.0.
    return (maximum_ * 0.5 - minimum_ * 0.5) * 4.0 / scaleWidth_;
}

void RulerCore::Expand() {
    // The list is value-sorted, so the first and last shown positions are the lowest and highest;
    // with none the scale is 0..100, and equal ends are widened by 100.
    const Position* first = NextPosition(nullptr, Visibility::Shown, PositionClass::Any);
    const Position* last = PreviousPosition(nullptr, Visibility::Shown, PositionClass::Any);
    minimum_ = first ? first->GetValue() : 0.0;
    maximum_ = last ? last->GetValue() : 100.0;
    if (maximum_ == minimum_)
        maximum_ = minimum_ + 100.0;
}

// ---- measurements ----

MeasurementKind RulerCore::GetMeasurementKind() const {
    // Without a measurement the core behaves as a rating ruler.
    return measurement_ ? measurement_->GetMeasurementKind() : MeasurementRating;
}

bool RulerCore::IsReadOnly() const {
    return measurement_ && measurement_->IsReadOnly();
}

bool RulerCore::IsLowEndBetter() const {
    // True only for a rating whose criterion prefers lower values; weightings and a missing
    // criterion give false.
    if (!measurement_ || measurement_->GetMeasurementKind() != MeasurementRating)
        return false;
    const Criterion* criterion = measurement_->GetCriterion();
    return criterion && !criterion->IsPreferredHigher();
}

// ---- the position list ----

bool RulerCore::Matches(const Position* position, Visibility visibility, PositionClass cls) const {
    // Visibility Any accepts shown and hidden alike; class Any skips the movability test,
    // otherwise Movable wants IsMovable true and Fixed wants it false.
    if (!position)
        return false;
    if (visibility == Visibility::Shown && !position->IsShown())
        return false;
    if (visibility == Visibility::Hidden && position->IsShown())
        return false;
    if (cls == PositionClass::Any)
        return true;
    return IsMovable(position) == (cls == PositionClass::Movable);
}

int RulerCore::CountPositions(Visibility visibility, PositionClass cls) const {
    return static_cast<int>(std::count_if(positions_.begin(), positions_.end(),
                                          [&](const Position* p) { return Matches(p, visibility, cls); }));
}

size_t RulerCore::IndexOf(const Position* position) const {
    // The pointer-to-index map is rebuilt on the first lookup after the list is marked stale, so
    // many lookups between changes cost one rebuild.
    if (indexStale_) {
        index_.clear();
        index_.reserve(positions_.size());
        for (size_t i = 0; i < positions_.size(); ++i)
            index_.emplace(positions_[i], i);
        indexStale_ = false;
    }
    const auto it = position ? index_.find(position) : index_.end();
    // Null or unlisted positions get positions_.size(), which every caller treats as not found.
    return it == index_.end() ? positions_.size() : it->second;
}

Position* RulerCore::NextPosition(const Position* after, Visibility visibility, PositionClass cls) const {
    size_t start = 0;
    if (after) {
        // A position not in the list makes the search start from the beginning, as if after were
        // null.
        const size_t at = IndexOf(after);
        if (at < positions_.size())
            start = at + 1;
    }
    for (size_t i = start; i < positions_.size(); ++i)
        if (Matches(positions_[i], visibility, cls))
            return positions_[i];
    return nullptr;
}

Position* RulerCore::PreviousPosition(const Position* before, Visibility visibility, PositionClass cls) const {
    size_t end = positions_.size();
    if (before) {
        // A position not in the list makes the search start from the end, as if before were null.
        const size_t at = IndexOf(before);
        if (at < positions_.size())
            end = at;
    }
    // i-- > 0 runs i from end - 1 down to 0 without wrapping the unsigned index.
    for (size_t i = end; i-- > 0;)
        if (Matches(positions_[i], visibility, cls))
            return positions_[i];
    return nullptr;
}

bool RulerCore::IsEndItem(const Position* position) const {
    return Holds(endItems_, position);
}

bool RulerCore::IsMovable(const Position* position) const {
    // Movable means editable and belonging neither to the reference overlay nor to the end items.
    return position && position->IsEditable() && !Holds(reference_, position) && !Holds(endItems_, position);
}

bool RulerCore::IsListed(const Position* position) const {
    return position && IndexOf(position) < positions_.size();
}

Position* RulerCore::FindPositionByItemID(int id) const {
    // End items share ids with real items (0), so they are never found.
    for (Position* position : positions_)
        if (!IsEndItem(position) && position->GetItemID() == id)
            return position;
    return nullptr;
}

Position* RulerCore::FindPositionByName(const wxString& name) const {
    for (Position* position : positions_)
        if (!IsEndItem(position) && position->GetItemName() == name)
            return position;
    return nullptr;
}

bool RulerCore::IsItemPlaced(const ModelItem* item) const {
    // A null item is never placed; otherwise the search by id skips end items as
    // FindPositionByItemID does.
    return item && FindPositionByItemID(item->GetID()) != nullptr;
}

void RulerCore::SortPositions() {
    // The list is marked reordered before the sort; the measurement's own array is then sorted by
    // its own method as well.
    PositionsReordered();
    std::stable_sort(positions_.begin(), positions_.end(), ByValueThenName);
    if (measurement_)
        measurement_->SortPositions();
}

void RulerCore::ClearPositionState() {
    // Only the end items are sure to outlive a reload: the measurement's and
    // the overlay's positions may be freed by an unload or a re-read.
    auto keep = [this](Position*& role) {
        // Each role pointer is cleared unless it points at an end item; pressed_ and dragged_ are
        // cleared unconditionally.
        if (!IsEndItem(role))
            role = nullptr;
    };
    keep(left_);
    keep(right_);
    keep(selected_);
    keep(current_);
    pressed_ = nullptr;
    dragged_ = nullptr;
    positions_.clear();
    PositionsReordered();
}

void RulerCore::ForgetPosition(const Position* position) {
    if (!position)
        return;
    // Every role holding the position is cleared and every occurrence erased, so no pointer to it
    // survives in the core.
    for (Position** role : {&left_, &right_, &current_, &pressed_, &dragged_, &selected_})
        if (*role == position)
            *role = nullptr;
    positions_.erase(std::remove(positions_.begin(), positions_.end(), position), positions_.end());
    PositionsReordered();
}

void RulerCore::RebuildPositionList() {
    ClearPositionState();
    // Measurement, reference and end items are appended in that order with null entries skipped;
    // the stable sort keeps that order among positions comparing equal.
    for (const Measurement* source : {measurement_, reference_, endItems_}) {
        if (!source || !source->GetPositions())
            continue;
        for (Position* position : *source->GetPositions())
            if (position)
                positions_.push_back(position);
    }
    std::stable_sort(positions_.begin(), positions_.end(), ByValueThenName);
    PositionsReordered();

    Position* firstFixed = NextPosition(nullptr, Visibility::Shown, PositionClass::Fixed);
    Position* firstMovable = NextPosition(nullptr, Visibility::Shown, PositionClass::Movable);
    // Left is the lower of the first shown fixed and first shown movable positions, the fixed one
    // winning a tie: fixed 0 and movable 10 pick the fixed, movable -5 picks the movable.
    if (firstFixed && firstMovable && firstFixed->GetValue() <= firstMovable->GetValue())
        left_ = firstFixed;
    else
        left_ = firstMovable ? firstMovable : firstFixed;
    Position* lastFixed = PreviousPosition(nullptr, Visibility::Shown, PositionClass::Fixed);
    Position* lastMovable = PreviousPosition(nullptr, Visibility::Shown, PositionClass::Movable);
    // Right mirrors left: the higher of the last shown fixed and movable positions, fixed winning
    // a tie; current is not set here.
    if (lastFixed && lastMovable && lastFixed->GetValue() >= lastMovable->GetValue())
        right_ = lastFixed;
    else
        right_ = lastMovable ? lastMovable : lastFixed;
    // The scale is refitted to the shown ends after the anchors are chosen.
    Expand();
}

// ---- anchors ----

void RulerCore::SetCurrentPosition(Position* position) {
    // Only a movable position that is neither anchor and lies between the low and high values
    // inclusive becomes current; otherwise current is left as it was.
    if (!IsMovable(position) || position == left_ || position == right_)
        return;
    const double value = position->GetValue();
    if (value >= GetLowValue() && value <= GetHighValue())
        current_ = position;
}

double RulerCore::GetLowValue() const {
    // Without a left anchor the scale minimum serves as the low value; GetHighValue uses maximum_
    // likewise.
    return left_ ? left_->GetValue() : minimum_;
}

double RulerCore::GetHighValue() const {
    return right_ ? right_->GetValue() : maximum_;
}

void RulerCore::UpdateAnchors(Position* position) {
    if (!position)
        return;
    const double value = position->GetValue();
    // Example: left at 10, right at 50; moving left to 60 makes it right and the old right at 50
    // the new left.
    if (value > GetHighValue()) {
        Position* oldRight = right_;
        if (position == left_)
            left_ = oldRight;
        if (position == current_)
            current_ = oldRight;
        right_ = position;
    } else if (value < GetLowValue()) {
        Position* oldLeft = left_;
        if (position == right_)
            right_ = oldLeft;
        if (position == current_)
            current_ = oldLeft;
        left_ = position;
    }
    // A current position left outside the anchors trades places with the passed one: with current
    // at 40 and right moved to 30, current becomes the position at 30 and right the one at 40.
    if (current_ && current_->GetValue() > GetHighValue())
        std::swap(current_, right_);
    else if (current_ && current_->GetValue() < GetLowValue())
        std::swap(current_, left_);
}

void RulerCore::ReplaceLeftPosition() {
    // Left is replaced by the shown position before it, or after it when none is before; Shown
    // searches start past left_, so it never finds itself.
    Position* replacement = PreviousPosition(left_, Visibility::Shown, PositionClass::Any);
    if (!replacement)
        replacement = NextPosition(left_, Visibility::Shown, PositionClass::Any);
    left_ = replacement;
    // When the replacement reaches right, a fixed high end clears left and current, otherwise
    // right moves on to the next shown position.
    if (left_ && left_ == right_) {
        if (highFixed_) {
            left_ = nullptr;
            current_ = nullptr;
            return;
        }
        right_ = NextPosition(right_, Visibility::Shown, PositionClass::Any);
    }
    // Current is dropped when there is no left anchor or the new left is current itself.
    if (!left_ || left_ == current_)
        current_ = nullptr;
}

void RulerCore::ReplaceRightPosition() {
    // Mirror of ReplaceLeftPosition: the next shown position first, then the previous, and a fixed
    // low end clears right and current on a clash.
    Position* replacement = NextPosition(right_, Visibility::Shown, PositionClass::Any);
    if (!replacement)
        replacement = PreviousPosition(right_, Visibility::Shown, PositionClass::Any);
    right_ = replacement;
    if (right_ && right_ == left_) {
        if (lowFixed_) {
            right_ = nullptr;
            current_ = nullptr;
            return;
        }
        left_ = PreviousPosition(left_, Visibility::Shown, PositionClass::Any);
    }
    if (!right_ || right_ == current_)
        current_ = nullptr;
}

void RulerCore::KeepAnchorsForFewItems() {
    // With two or fewer shown movable positions, right becomes the last movable one and current
    // the one before it, or null when there is only one; left is not touched.
    if (CountPositions(Visibility::Shown, PositionClass::Movable) > 2)
        return;
    right_ = PreviousPosition(nullptr, Visibility::Shown, PositionClass::Movable);
    current_ = right_ ? PreviousPosition(right_, Visibility::Shown, PositionClass::Movable) : nullptr;
}

void RulerCore::OnPositionShown(Position* position) {
    if (!position)
        return;
    position->SetShown(true);
    // A value outside the scale widens the nearer end before the list is resorted.
    const double value = position->GetValue();
    if (value < minimum_)
        minimum_ = value;
    else if (value > maximum_)
        maximum_ = value;
    SortPositions();
}

void RulerCore::OnPositionHidden(Position* position) {
    if (!position)
        return;
    // A hidden current is just cleared; a hidden anchor is replaced while the position is still
    // marked shown, since the replacement searches start past it.
    if (position == current_)
        current_ = nullptr;
    else if (position == left_)
        ReplaceLeftPosition();
    else if (position == right_)
        ReplaceRightPosition();
    // The selection moves to the next shown movable position after the hidden one; any other
    // selection is dropped.
    if (position == selected_)
        selected_ = NextPosition(position, Visibility::Shown, PositionClass::Movable);
    else
        selected_ = nullptr;
    position->SetShown(false);
}

bool RulerCore::ApplyValue(Position* position, double value) {
    // Null positions, non-finite values and unchanged values are rejected; negative values pass
    // only when AllowsNegativeValues allows them.
    if (!position || !std::isfinite(value) || value == position->GetValue())
        return false;
    if (value < 0.0 && !AllowsNegativeValues())
        return false;
    // Example with maximum 100 and value 130: a fixed high end clamps the value to 100, an open
    // one grows maximum_ to 130; the low end works the same way.
    if (value > maximum_) {
        if (highFixed_)
            value = maximum_;
        else
            maximum_ = value;
    } else if (value < minimum_) {
        if (lowFixed_)
            value = minimum_;
        else
            minimum_ = value;
    }
    // A refused SetValue returns false after any scale growth above; the anchors are updated only
    // on success.
    if (!position->SetValue(value))
        return false;
    UpdateAnchors(position);
    return true;
}

// ---- labels ----

RulerFont RulerCore::LabelFont(const Position* position) const {
    // Bold marks current, italic an anchor at an open end; all other labels are normal.
    if (position && position == current_)
        return RulerFont::Bold;
    if (position && ((position == left_ && !lowFixed_) || (position == right_ && !highFixed_)))
        return RulerFont::Italic;
    return RulerFont::Normal;
}

int RulerCore::LabelWidth(Position* position) const {
    if (!position)
        return 0;
    const bool special = LabelFont(position) != RulerFont::Normal;
    // The item tag caches the normal-font width, with 0 meaning not measured; bold and italic
    // widths are measured on every call and never stored.
    const int cached = position->GetItemTag();
    if (cached != 0 && !special)
        return cached;
    // Without a measurer the width is 0, and a plain 0 stored in the tag means the label is
    // measured again next time.
    const int width = measurer_ ? measurer_->TextWidth(position->GetItemName(), LabelFont(position)) : 0;
    if (!special)
        position->SetItemTag(width);
    return width;
}

std::vector<int> RulerTextMeasurer::TextWidths(const std::vector<const wxString*>& texts, RulerFont font,
                                               const std::function<void()>& tick) const {
    // tick runs before every 256th text starting with the first, so 1000 texts give 4 ticks; null
    // texts get width 0.
    constexpr size_t kTickEvery = 256;
    std::vector<int> widths(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        if (tick && i % kTickEvery == 0)
            tick();
        widths[i] = texts[i] ? TextWidth(*texts[i], font) : 0;
    }
    return widths;
}

void RulerCore::MeasureLabels(const std::vector<Position*>& positions, const std::function<void()>& tick) const {
    if (!measurer_)
        return;
    // The plain labels not measured yet go to the measurer together: nearly
    // all of a ruler's, and measured together they cost far less.
    std::vector<Position*> plain;
    std::vector<const wxString*> names;
    for (Position* position : positions) {
        // Only an item keeps its label's width.
        const ModelItem* item = position ? position->GetItem() : nullptr;
        // Positions without an item, or whose item already has a nonzero tag, are skipped.
        if (!item || item->GetTag() != 0)
            continue;
        // Bold and italic labels are measured one by one through LabelWidth, which does not cache
        // them.
        if (LabelFont(position) != RulerFont::Normal) {
            LabelWidth(position);
            continue;
        }
        plain.push_back(position);
        names.push_back(&item->GetName());
    }
    const std::vector<int> widths = measurer_->TextWidths(names, RulerFont::Normal, tick);
    // Widths are paired with plain by index; a shorter result leaves the rest unmeasured.
    for (size_t i = 0; i < plain.size() && i < widths.size(); ++i)
        plain[i]->SetItemTag(widths[i]);
}

int RulerCore::LabelCharHeight() const {
    // A negative charHeight_ means not measured yet; without a measurer 0 is cached for good.
    if (charHeight_ < 0)
        charHeight_ = measurer_ ? measurer_->CharHeight() : 0;
    return charHeight_;
}

void RulerCore::SetDraggedPosition(Position* position) {
    // Starting a drag freezes the position's current row in draggedRow_, row 0 when it had no
    // label; every call marks the layout invalid.
    if (position && position != dragged_) {
        const int row = LabelRow(position);
        draggedRow_ = row == kNoLabel ? 0 : row;
    }
    dragged_ = position;
    layoutValid_ = false;
}

int RulerCore::MovableRowCount() const {
    // An unknown height allows unlimited rows.
    if (viewHeight_ <= 0)
        return std::numeric_limits<int>::max();
    // Row k's label ends at its origin + the line height + its 2-pixel margin.
    const int ch = LabelCharHeight();
    // Example with BandBottom 40, tick 5, ch 12 and a row step of 14: first = 40 + 5 - 6 + 12 + 2
    // = 53, and a height of 100 gives (100 - 53 - 14) / 14 + 1 = 3 rows.
    const int first = layout_.BandBottom() + layout_.TickLength() - ch / 2 + ch + 2;
    const int step = RulerLayout::RowOffset(1);
    return viewHeight_ < first + step ? 0 : (viewHeight_ - first - step) / step + 1;
}

int RulerCore::FixedRowCount() const {
    if (viewHeight_ <= 0)
        return std::numeric_limits<int>::max();
    // The space above the band's ticks less one label height; with top 30 and a step of 14 that is
    // 30 / 14 + 1 = 3 rows, and a negative top gives none.
    const int top = layout_.BandTop() - layout_.TickLength() - LabelCharHeight() - 2;
    return top < 0 ? 0 : top / RulerLayout::RowOffset(1) + 1;
}

int RulerCore::LabelRow(const Position* position) const {
    // The dragged position keeps its frozen row; others trigger AssignRows only when the layout is
    // marked invalid, without the snapshot check.
    if (position && position == dragged_)
        return draggedRow_;
    if (!layoutValid_)
        AssignRows();
    const size_t at = IndexOf(position);
    return at < rows_.size() ? rows_[at] : kNoLabel;
}

bool RulerCore::NeedsFlip(Position* position) const {
    // Only movable positions flip, and only once the scale has a width.
    if (!IsMovable(position) || scaleWidth_ <= 0)
        return false;
    const int pixel = PositionToPixel(position);
    const int width = LabelWidth(position);
    // The margins of LabelRect: 2 pixels either side of the text.
    return pixel + 6 + width + 2 > LabelAreaRight() && CanFlip(position);
}

// A flipped label must fit between pixel 0 and its leader, leaving its 6-pixel gap and 2-pixel
// margin.
bool RulerCore::CanFlip(Position* position) const {
    return PositionToPixel(position) - 6 - LabelWidth(position) - 2 >= 0;
}

bool RulerCore::IsLabelFlipped(Position* position) const {
    // The dragged position's flip is computed live, since the layout skips it.
    if (position && position == dragged_)
        return NeedsFlip(position);
    if (!layoutValid_)
        AssignRows();
    const size_t at = IndexOf(position);
    return at < flipped_.size() && flipped_[at];
}

int RulerCore::FixedLabelLeft(Position* position) const {
    const int width = LabelWidth(position);
    // The label is centred on its tick and then clamped into [2, LabelAreaRight() - width - 2];
    // pixel 5 with width 40 gives -15, raised to 2. A label wider than the area keeps left at 2.
    const int left = PositionToPixel(position) - width / 2;
    if (scaleWidth_ <= 0)
        return left;
    // Inside the window at either end, as far as the label fits at all.
    return std::max(2, std::min(left, LabelAreaRight() - width - 2));
}

void RulerCore::LabelOrigin(Position* position, int* x, int* y) const {
    const int pixel = PositionToPixel(position);
    // An unlabelled position is placed as if in row 0.
    const int row = std::max(0, LabelRow(position));
    const int ch = LabelCharHeight();
    // Movable labels hang below the band, row k at RowOffset(k + 1), 6 pixels right of the leader
    // or left when flipped; fixed labels stand above it, row k at RowOffset(k), centred.
    if (IsMovable(position)) {
        *x = IsLabelFlipped(position) ? pixel - 6 - LabelWidth(position) : pixel + 6;
        *y = layout_.BandBottom() + layout_.TickLength() + RulerLayout::RowOffset(row + 1) - ch / 2;
    } else {
        *x = FixedLabelLeft(position);
        *y = layout_.BandTop() - layout_.TickLength() - RulerLayout::RowOffset(row) - ch;
    }
}

RulerRect RulerCore::LabelRect(Position* position) const {
    RulerRect rect;
    LabelOrigin(position, &rect.x, &rect.y);
    // The rectangle adds a 2-pixel margin on every side of the text.
    rect.x -= 2;
    rect.y -= 2;
    rect.width = LabelWidth(position) + 4;
    rect.height = LabelCharHeight() + 4;
    return rect;
}

namespace {
/// The label's extent along the scale for the overlap test: a movable
/// label's reaches its leader.
struct Span {
    int left;
    int right;
};

Span MakeSpan(const RulerRect& rect, bool movable, int pixel) {
    if (!movable)
        return {rect.x, rect.Right()};
    // A movable span is stretched to include its tick pixel, so two leaders crossing each other's
    // labels count as overlapping.
    return {std::min(pixel, rect.x), std::max(pixel, rect.Right())};
}

/// The highest row placed over any point of a span, for spans whose ends are
/// all known beforehand: a segment tree raised over a range at once, so that
/// each label costs log n. Its leaves are the pixels the spans cover when
/// there are no more of them than ends, as on a ruler of thousands of
/// labels; else the sorted ends.
class RowsOverSpans {
public:
    // Example: ends {10, 14, 12, 14} cover 5 pixels, more than 4 ends, so the sorted unique ends
    // {10, 12, 14} become the leaves; ends {10, 11, 12, 12} cover 3 pixels and use pixel leaves
    // from origin 10.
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
        // 4 * size nodes suffice for a tree rooted at node 1; no ends still gives one leaf.
        highest_.assign(4 * size_, RulerCore::kNoLabel);
        whole_.assign(4 * size_, RulerCore::kNoLabel);
    }
    void Raise(Span span, int row) { Raise(1, 0, size_ - 1, Lower(span.left), Upper(span.right), row); }
    /// kNoLabel when nothing was placed over the span.
    int Highest(Span span) const { return Highest(1, 0, size_ - 1, Lower(span.left), Upper(span.right)); }

private:
    // A span's own ends are always listed, and so within the pixels.
    size_t Pixel(int x) const {
        return static_cast<size_t>(
            std::clamp<long long>(static_cast<long long>(x) - origin_, 0, static_cast<long long>(size_) - 1));
    }
    size_t Lower(int x) const {
        if (ends_.empty())
            return Pixel(x);
        // lower_bound finds the first end at or above x, which for a span's own left end is its
        // exact index.
        return static_cast<size_t>(std::lower_bound(ends_.begin(), ends_.end(), x) - ends_.begin());
    }
    // The last end at or before x.
    size_t Upper(int x) const {
        if (ends_.empty())
            return Pixel(x);
        const size_t after = static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.end(), x) - ends_.begin());
        return after == 0 ? 0 : after - 1;
    }
    // highest_ holds the highest row raised anywhere in a node's range; whole_ holds only rows
    // raised over the node's full range.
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
    // A partly covered node adds its whole_ row, which covers all its leaves, to the answers of
    // the children.
    int Highest(size_t node, size_t low, size_t high, size_t from, size_t to) const {
        if (from > high || to < low || from > to)
            return RulerCore::kNoLabel;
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
} // namespace

bool RulerCore::LabelsOverlap(Position* first, Position* second) const {
    const RulerRect a = LabelRect(first);
    const RulerRect b = LabelRect(second);
    // Only the extents along the scale are compared; the rows the labels stand in do not enter the
    // test.
    const Span sa = MakeSpan(a, IsMovable(first), PositionToPixel(first));
    const Span sb = MakeSpan(b, IsMovable(second), PositionToPixel(second));
    return sa.left <= sb.right && sb.left <= sa.right;
}

RulerCore::LayoutState RulerCore::CurrentLayoutState() const {
    LayoutState state;
    state.inputs.reserve(positions_.size());
    for (const Position* p : positions_)
        state.inputs.push_back({p, p->GetValue(), p->GetItemTag(), p->IsShown(), p->IsEditable()});
    state.roles = LayoutRoles();
    state.scale = LayoutScale();
    return state;
}

std::array<const void*, 6> RulerCore::LayoutRoles() const {
    return {left_, right_, current_, dragged_, reference_, endItems_};
}

std::array<double, 9> RulerCore::LayoutScale() const {
    // Nine numbers whose change forces a new layout.
    return {minimum_, maximum_, static_cast<double>(scaleWidth_),
            // The height counts only by the rows it leaves: a window grown
            // by less than a row keeps its names where they were.
            static_cast<double>(MovableRowCount()), static_cast<double>(FixedRowCount()),
            static_cast<double>(LabelCharHeight()), static_cast<double>(draggedRow_), lowFixed_ ? 1.0 : 0.0,
            highFixed_ ? 1.0 : 0.0};
}

bool RulerCore::LayoutIsCurrent() const {
    const LayoutState& was = layoutState_;
    // The cheap checks first: a new size or role needs no walk over every position.
    if (was.inputs.size() != positions_.size() || was.roles != LayoutRoles() || was.scale != LayoutScale())
        return false;
    // NaN is taken as equal to NaN, so a NaN value does not force a new layout on every call.
    auto same = [](double a, double b) {
        return a == b || (std::isnan(a) && std::isnan(b));
    };
    for (size_t i = 0; i < positions_.size(); ++i) {
        const Position* p = positions_[i];
        const LayoutInput& in = was.inputs[i];
        if (in.position != p || !same(in.value, p->GetValue()) || in.width != p->GetItemTag() ||
            in.shown != p->IsShown() || in.editable != p->IsEditable())
            return false;
    }
    return true;
}

void RulerCore::LayoutLabelRows() const {
    // Values, names, roles and sizes change without the list changing.
    if (layoutValid_ && layoutHeld_ > 0)
        return;
    if (!layoutValid_ || !LayoutIsCurrent())
        AssignRows();
}

void RulerCore::AssignRows() const {
    // The flag is set first: the label rectangles read below go through LabelRow, which would
    // otherwise call AssignRows again.
    layoutValid_ = true;
    rows_.assign(positions_.size(), kNoLabel);
    flipped_.assign(positions_.size(), false);
    // Movable rows, then fixed rows, then the reach indexes, which read the rows just assigned.
    AssignMovableRows();
    AssignFixedRows();
    IndexReaches();
    // Measuring the widths has filled the items' caches: remember them so.
    layoutState_ = CurrentLayoutState();
}

void RulerCore::IndexReaches() const {
    reaches_.clear();
    drawnReaches_.clear();
    marks_.clear();
    widestReach_ = 0;
    widestDrawnReach_ = 0;
    reaches_.reserve(positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i) {
        Position* p = positions_[i];
        // The dragged position and hidden ones are left out; HitTest adds the dragged one itself.
        if (p == dragged_ || !p->IsShown())
            continue;
        const int pixel = PositionToPixel(p);
        Reach reach{pixel, pixel, i};
        if (rows_[i] != kNoLabel) {
            const RulerRect rect = LabelRect(p);
            reach.left = std::min(reach.left, rect.x);
            reach.right = std::max(reach.right, rect.Right());
        }
        widestReach_ = std::max(widestReach_, reach.right - reach.left);
        reaches_.push_back(reach);
        // An unlabelled movable position that is not an anchor is drawn only as a mark; all others
        // go to the drawn reaches, while reaches_ keeps every indexed position.
        if (rows_[i] == kNoLabel && p != left_ && p != right_ && IsMovable(p)) {
            marks_.push_back(pixel);
        } else {
            widestDrawnReach_ = std::max(widestDrawnReach_, reach.right - reach.left);
            drawnReaches_.push_back(reach);
        }
    }
    auto byLeft = [](const Reach& a, const Reach& b) {
        return a.left != b.left ? a.left < b.left : a.index < b.index;
    };
    // Sorted by left edge, ties by list index, so Reaching can binary-search on the left edge.
    std::sort(reaches_.begin(), reaches_.end(), byLeft);
    std::sort(drawnReaches_.begin(), drawnReaches_.end(), byLeft);
    std::sort(marks_.begin(), marks_.end());
    marks_.erase(std::unique(marks_.begin(), marks_.end()), marks_.end());
}

std::vector<size_t> RulerCore::Reaching(const std::vector<Reach>& reaches, int widest, int left, int right) {
    std::vector<size_t> found;
    // Whatever starts further left than the widest reach ends before left.
    const int from = left - widest;
    // Example: widest 30 and left 100 start the scan at the first reach whose left is at least 70.
    auto it = std::lower_bound(reaches.begin(), reaches.end(), from,
                               [](const Reach& reach, int x) { return reach.left < x; });
    for (; it != reaches.end() && it->left <= right; ++it)
        if (it->right >= left)
            found.push_back(it->index);
    // The list indices come back in descending order.
    std::sort(found.begin(), found.end(), std::greater<size_t>());
    return found;
}

std::vector<size_t> RulerCore::PositionsReaching(int left, int right) const {
    LayoutLabelRows();
    return Reaching(reaches_, widestReach_, left, right);
}

std::vector<size_t> RulerCore::DrawnPositionsReaching(int left, int right) const {
    LayoutLabelRows();
    return Reaching(drawnReaches_, widestDrawnReach_, left, right);
}

std::vector<int> RulerCore::MarksReaching(int left, int right) const {
    LayoutLabelRows();
    // Marks lie between left and right inclusive, already sorted and without duplicates.
    const auto from = std::lower_bound(marks_.begin(), marks_.end(), left);
    const auto to = std::upper_bound(from, marks_.end(), right);
    return std::vector<int>(from, to);
}

int RulerCore::LabelsBottom() const {
    LayoutLabelRows();
    int lowest = kNoLabel;
    // The deepest row among shown movable labels, with the dragged position's frozen row counted
    // too.
    for (size_t i = 0; i < positions_.size(); ++i)
        if (rows_[i] != kNoLabel && positions_[i]->IsShown() && IsMovable(positions_[i]))
            lowest = std::max(lowest, rows_[i]);
    if (dragged_ && dragged_->IsShown() && IsMovable(dragged_))
        lowest = std::max(lowest, draggedRow_);
    if (lowest == kNoLabel)
        return layout_.BandBottom();
    // As LabelRect places a movable label of that row.
    const int ch = LabelCharHeight();
    // The bottom of that row's LabelRect: its origin, less the 2-pixel margin, plus the text
    // height and both margins.
    return layout_.BandBottom() + layout_.TickLength() + RulerLayout::RowOffset(lowest + 1) - ch / 2 - 2 + ch + 4;
}

void RulerCore::AssignMovableRows() const {
    struct Label {
        size_t index;
        Span span;
        RulerRect rect;
        int pixel;
        int width;
        bool flipped;
    };
    // Each label's pixel and width are read once: the passes below look at
    // every one of a hundred thousand labels more than once.
    const int areaRight = LabelAreaRight();
    const auto canFlip = [](int pixel, int width) {
        return pixel - 6 - width - 2 >= 0;
    };
    std::vector<Label> labels;
    labels.reserve(positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i) {
        Position* p = positions_[i];
        if (p == dragged_ || !p->IsShown() || !IsMovable(p))
            continue;
        rows_[i] = kNoLabel;
        const int pixel = PositionToPixel(p);
        const int width = LabelWidth(p);
        // As NeedsFlip, for a movable position.
        const bool needsFlip = scaleWidth_ > 0 && pixel + 6 + width + 2 > areaRight && canFlip(pixel, width);
        labels.push_back({i, Span{0, 0}, RulerRect(), pixel, width, needsFlip});
    }
    // A label that would leave the window at the right stands left of its
    // leader. The labels whose leaders it would cover turn with it, from the
    // right end down, and stand in rows above it.
    std::map<int, int> turned;
    // turned maps a run's left to its right; x is covered when the last run starting at or before
    // x reaches x.
    auto covers = [&turned](int x) {
        auto after = turned.upper_bound(x);
        return after != turned.begin() && x <= std::prev(after)->second;
    };
    std::vector<int> ends;
    // Right to left: a label whose leader lies under an already turned label turns too, if it fits
    // left of its leader.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        if (!it->flipped && covers(it->pixel) && canFlip(it->pixel, it->width))
            it->flipped = true;
        const int width = it->width;
        // The rectangle starts 2 pixels before the text: at pixel - 8 - width when flipped, at
        // pixel + 4 otherwise.
        it->rect.x = (it->flipped ? it->pixel - 6 - width : it->pixel + 6) - 2;
        it->rect.width = width + 4;
        it->span = MakeSpan(it->rect, true, it->pixel);
        ends.push_back(it->span.left);
        ends.push_back(it->span.right);
        flipped_[it->index] = it->flipped;
        if (!it->flipped)
            continue;
        // Kept as disjoint runs: joined with the ones it touches.
        int left = it->rect.x;
        int right = it->rect.Right();
        // Runs starting at or before right + 1 are walked leftwards and absorbed while they reach
        // left - 1 or beyond, so touching runs merge.
        auto next = turned.upper_bound(right + 1);
        while (next != turned.begin()) {
            auto run = std::prev(next);
            if (run->second + 1 < left)
                break;
            left = std::min(left, run->first);
            right = std::max(right, run->second);
            next = turned.erase(run);
        }
        turned[left] = right;
    }

    const int rowCount = MovableRowCount();
    const bool draggedListed = dragged_ && dragged_->IsShown() && IsMovable(dragged_);
    // The empty span {0, -1} never overlaps anything when nothing is dragged.
    Span draggedSpan{0, -1};
    if (draggedListed)
        draggedSpan = MakeSpan(LabelRect(dragged_), true, PositionToPixel(dragged_));
    RowsOverSpans placed(std::move(ends));
    auto place = [&](const Label& label) {
        // One row above the highest already placed over the span, bumped once when it would take
        // the dragged label's row where their spans meet.
        int row = placed.Highest(label.span) + 1;
        if (draggedListed && draggedRow_ == row && label.span.left <= draggedSpan.right &&
            draggedSpan.left <= label.span.right)
            ++row;
        // Labels that would fall below the last row keep kNoLabel.
        if (row >= rowCount)
            return false;
        placed.Raise(label.span, row);
        rows_[label.index] = row;
        return true;
    };
    // A turned label's leader stands at its right: the lower labels whose
    // leaders it covers go above it, so they are placed first.
    std::map<int, int> turnedPlaced;
    // Turned labels are placed first, in list order; turnedPlaced keeps the widest right edge for
    // each left edge.
    for (const Label& label : labels)
        if (label.flipped && place(label))
            turnedPlaced[label.rect.x] = std::max(turnedPlaced[label.rect.x], label.rect.Right());
    // Their union, to ask in log n whether a leader would cross one of them.
    std::vector<Span> covered;
    // Merged into sorted disjoint spans, adjacent ones joined, for binary search.
    for (const auto& [left, right] : turnedPlaced) {
        if (!covered.empty() && left <= covered.back().right + 1)
            covered.back().right = std::max(covered.back().right, right);
        else
            covered.push_back({left, right});
    }
    auto crossesTurned = [&covered](int x) {
        const auto after =
            std::upper_bound(covered.begin(), covered.end(), x, [](int v, const Span& s) { return v < s.left; });
        return after != covered.begin() && x <= std::prev(after)->right;
    };
    // Plain labels go right to left; one whose leader lies under a placed turned label gets no row
    // at all.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        if (it->flipped)
            continue;
        if (!crossesTurned(it->pixel))
            place(*it);
    }
    // Each movable label's row, or kNoLabel, is stored on its position through SetType.
    for (const Label& label : labels)
        positions_[label.index]->SetType(rows_[label.index]);
}

void RulerCore::AssignFixedRows() const {
    struct Label {
        size_t index;
        Span span;
    };
    std::vector<Label> labels;
    std::vector<int> ends;
    for (size_t i = 0; i < positions_.size(); ++i) {
        Position* p = positions_[i];
        if (p == dragged_ || !p->IsShown() || IsMovable(p))
            continue;
        // The text extent with its 2-pixel margins, as LabelRect gives it for a fixed label.
        const Span span{FixedLabelLeft(p) - 2, FixedLabelLeft(p) + LabelWidth(p) + 1};
        labels.push_back({i, span});
        ends.push_back(span.left);
        ends.push_back(span.right);
    }
    const int rowCount = FixedRowCount();
    RowsOverSpans placed(std::move(ends));
    // Right to left, so higher values take the lower rows; labels beyond the last row are stored
    // as kNoLabel.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        const int row = placed.Highest(it->span) + 1;
        if (row >= rowCount) {
            positions_[it->index]->SetType(kNoLabel);
            continue;
        }
        placed.Raise(it->span, row);
        rows_[it->index] = row;
        positions_[it->index]->SetType(row);
    }
}

RulerRect RulerCore::ValueBox(int x) const {
    RulerRect box;
    // A 50 by 28 box centred on x and on the band.
    box.x = x - 25;
    box.y = (layout_.BandTop() + layout_.BandBottom() - 28) / 2;
    box.width = 50;
    box.height = 28;
    return box;
}

Position* RulerCore::HitTest(int x, int y) const {
    LayoutLabelRows();
    const int stubTop = layout_.BandBottom();
    const bool onStubs = y >= stubTop && y < stubTop + layout_.TickLength();
    Position* nearest = nullptr;
    // A distance below 3 keeps only stubs within 2 pixels of x.
    int nearestDistance = 3;
    // Only what reaches near the point can be hit: a label over it, a mark
    // within 2 pixels, and the current position by its value box or tick.
    // The dragged position is kept out of the layout's reaches; both are
    // taken in their places in the list.
    std::vector<size_t> near = PositionsReaching(x - 2, x + 2);
    // Current and dragged positions are added by their list index when listed, since the reach
    // query may miss them.
    for (const Position* role : {current_, dragged_})
        if (role && IsListed(role))
            near.push_back(IndexOf(role));
    // Sorted ascending, so the first label containing the point in list order wins.
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (size_t index : near) {
        Position* p = positions_[index];
        if (!p->IsShown())
            continue;
        const bool labelled = LabelRow(p) != kNoLabel;
        if (labelled && LabelRect(p).Contains(x, y))
            return p;
        // Current is also hit through its value box or a 6-pixel strip over the band and its upper
        // ticks.
        const int pixel = PositionToPixel(p);
        if (p == current_) {
            RulerRect strip;
            strip.x = pixel - 3;
            strip.y = layout_.BandTop() - layout_.TickLength();
            strip.width = 6;
            strip.height = layout_.BandHeight() + layout_.TickLength();
            if (ValueBox(pixel).Contains(x, y) || strip.Contains(x, y))
                return p;
        }
        // A position without a label is found by its short leader instead.
        if (!labelled && onStubs && IsMovable(p) && std::abs(pixel - x) < nearestDistance) {
            // Among unlabelled movable stubs the closest one wins, the earlier list index on a
            // tie.
            nearest = p;
            nearestDistance = std::abs(pixel - x);
        }
    }
    return nearest;
}

wxString RulerCore::CurrentValueText() const {
    if (!current_)
        return wxString();
    // The percentage of the current value between the low and high anchors, as FormatValueBoxText
    // rounds it.
    return FormatValueBoxText(current_->GetValue(), GetLowValue(), GetHighValue());
}
