/*
 * Holds a ruler's state apart from drawing. That state covers the scale range and its
 * value-to-pixel mapping, and a value-sorted list of the positions of the measurement, the
 * reference and the end items. It also keeps role pointers (left, right, current, selected,
 * pressed, dragged) into that list, and label widths and rows. IndexOf keeps a map from position
 * to list index that it rebuilds while indexStale_ is set; PositionsReordered is called after each
 * change to the list. Label rows are laid out lazily by labels_ and laid out again when
 * CurrentLayoutInput no longer matches what was remembered. Roles are cleared through
 * ForgetPosition or ClearPositionState before the positions they point at can be freed.
 */
#include "views/rulers/RulerCore.h"

#include "model/Criterion.h"
#include "model/Measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace {
// Pixels beyond this never reach a drawing call: a value far off the scale
// (an open end grows, values are typed or pasted) lands on the limit.
constexpr double kPixelLimit = 1000000.0;

// Returns false for a null measurement, a null position or a measurement without positions.
// Otherwise it searches the measurement's positions linearly.
bool Holds(const Measurement* measurement, const Position* position) {
    if (!measurement || !position || !measurement->GetPositions())
        return false;
    const PositionArray& held = *measurement->GetPositions();
    return std::find(held.begin(), held.end(), position) != held.end();
}

// Serves as the strict ordering for stable_sort, so positions that compare equal keep their list
// order.
bool ByValueThenName(const Position* a, const Position* b) {
    return ComparePositionsByValue(a, b) < 0;
}
} // namespace

// Gives the value's percentage of low..high, rounded to a whole number. A value just off an anchor
// never reads as 0 or 100: with low 0 and high 200, a value of 1 gives 0.5, shown as 1, and 199
// gives 99.5, shown as 99. Values outside the range are not clamped.
wxString FormatValueBoxText(double value, double low, double high) {
    if (high == low)
        return wxS("-");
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
    // A non-finite bound leaves the whole range unchanged; the order of the two bounds is not
    // checked.
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    minimum_ = minimum;
    maximum_ = maximum;
}

int RulerCore::ValueToPixel(double value) const {
    if (maximum_ == minimum_)
        return 0;
    // Halves keep the differences finite even for a scale from -max to +max.
    const double ratio = (value * 0.5 - minimum_ * 0.5) / (maximum_ * 0.5 - minimum_ * 0.5);
    const double pixel = ratio * scaleWidth_ + layout_.ScaleLeft();
    if (std::isnan(pixel))
        return 0;
    return static_cast<int>(std::clamp(pixel, -kPixelLimit, kPixelLimit));
}

// Inverts ValueToPixel, with the factor 2.0 undoing the halving of the span. A zero width gives
// 0.0.
double RulerCore::PixelToValue(int x) const {
    if (scaleWidth_ == 0)
        return 0.0;
    return (maximum_ * 0.5 - minimum_ * 0.5) * (x - layout_.ScaleLeft()) / scaleWidth_ * 2.0 + minimum_;
}

int RulerCore::PositionToPixel(const Position* position) const {
    return position ? ValueToPixel(position->GetValue()) : 0;
}

// Gives the value span that two pixels cover. For example, 0..100 over 400 pixels gives 0.5; a
// zero width gives 2.0.
double RulerCore::TwoPixelStep() const {
    if (scaleWidth_ == 0)
        return 2.0;
    return (maximum_ * 0.5 - minimum_ * 0.5) * 4.0 / scaleWidth_;
}

// Fits the scale to the first and last shown positions, or 0..100 when there are none. A single
// position at 40 gives 40..140.
void RulerCore::Expand() {
    const Position* first = NextPosition(nullptr, Visibility::Shown, PositionClass::Any);
    const Position* last = PreviousPosition(nullptr, Visibility::Shown, PositionClass::Any);
    minimum_ = first ? first->GetValue() : 0.0;
    maximum_ = last ? last->GetValue() : 100.0;
    if (maximum_ == minimum_)
        maximum_ = minimum_ + 100.0;
}

// ---- measurements ----

MeasurementKind RulerCore::GetMeasurementKind() const {
    // Without a measurement, the kind is reported as rating.
    return measurement_ ? measurement_->GetMeasurementKind() : MeasurementRating;
}

bool RulerCore::IsReadOnly() const {
    return measurement_ && measurement_->IsReadOnly();
}

// The low end is better only for a rating whose criterion prefers lower values.
bool RulerCore::IsLowEndBetter() const {
    if (!measurement_ || measurement_->GetMeasurementKind() != MeasurementRating)
        return false;
    const Criterion* criterion = measurement_->GetCriterion();
    return criterion && !criterion->IsPreferredHigher();
}

// ---- the position list ----

bool RulerCore::Matches(const Position* position, Visibility visibility, PositionClass cls) const {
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

// A null or unlisted position gives positions_.size(), which callers compare against. If a
// position is listed twice, emplace keeps its first index.
size_t RulerCore::IndexOf(const Position* position) const {
    if (indexStale_) {
        index_.clear();
        index_.reserve(positions_.size());
        for (size_t i = 0; i < positions_.size(); ++i)
            index_.emplace(positions_[i], i);
        indexStale_ = false;
    }
    const auto it = position ? index_.find(position) : index_.end();
    return it == index_.end() ? positions_.size() : it->second;
}

// A position that is not listed, like null, makes the search start at the beginning of the list.
Position* RulerCore::NextPosition(const Position* after, Visibility visibility, PositionClass cls) const {
    size_t start = 0;
    if (after) {
        const size_t at = IndexOf(after);
        if (at < positions_.size())
            start = at + 1;
    }
    for (size_t i = start; i < positions_.size(); ++i)
        if (Matches(positions_[i], visibility, cls))
            return positions_[i];
    return nullptr;
}

// Searches backwards; an unlisted or null position makes the search start at the end of the list.
Position* RulerCore::PreviousPosition(const Position* before, Visibility visibility, PositionClass cls) const {
    size_t end = positions_.size();
    if (before) {
        const size_t at = IndexOf(before);
        if (at < positions_.size())
            end = at;
    }
    for (size_t i = end; i-- > 0;)
        if (Matches(positions_[i], visibility, cls))
            return positions_[i];
    return nullptr;
}

bool RulerCore::IsEndItem(const Position* position) const {
    return Holds(endItems_, position);
}

// Each call searches the reference and end-item arrays linearly.
bool RulerCore::IsMovable(const Position* position) const {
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
    return item && FindPositionByItemID(item->GetID()) != nullptr;
}

// Sorts the measurement's own array as well, so its order matches the list's.
void RulerCore::SortPositions() {
    PositionsReordered();
    std::stable_sort(positions_.begin(), positions_.end(), ByValueThenName);
    if (measurement_)
        measurement_->SortPositions();
}

void RulerCore::ClearPositionState() {
    // Only the end items are sure to outlive a reload: the measurement's and
    // the overlay's positions may be freed by an unload or a re-read.
    auto keep = [this](Position*& role) {
        if (!IsEndItem(role))
            role = nullptr;
    };
    keep(left_);
    keep(right_);
    keep(selected_);
    keep(current_);
    // Pressed and dragged are always cleared, even when they point at end items.
    pressed_ = nullptr;
    dragged_ = nullptr;
    positions_.clear();
    PositionsReordered();
}

// Clears every role that points at the position and removes all its occurrences from the list.
void RulerCore::ForgetPosition(const Position* position) {
    if (!position)
        return;
    for (Position** role : {&left_, &right_, &current_, &pressed_, &dragged_, &selected_})
        if (*role == position)
            *role = nullptr;
    positions_.erase(std::remove(positions_.begin(), positions_.end(), position), positions_.end());
    PositionsReordered();
}

// Collects the measurement's, the reference's and the end items' positions in that order, skipping
// nulls. Ties in the sort keep that order.
void RulerCore::RebuildPositionList() {
    ClearPositionState();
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
    // A fixed position becomes the left anchor when it lies at or below the first movable one. For
    // example, an end item at 0 wins over a movable position at 10. When only one class exists,
    // its first position is used.
    if (firstFixed && firstMovable && firstFixed->GetValue() <= firstMovable->GetValue())
        left_ = firstFixed;
    else
        left_ = firstMovable ? firstMovable : firstFixed;
    Position* lastFixed = PreviousPosition(nullptr, Visibility::Shown, PositionClass::Fixed);
    Position* lastMovable = PreviousPosition(nullptr, Visibility::Shown, PositionClass::Movable);
    if (lastFixed && lastMovable && lastFixed->GetValue() >= lastMovable->GetValue())
        right_ = lastFixed;
    else
        right_ = lastMovable ? lastMovable : lastFixed;
    // The scale is refitted to the shown positions, replacing any range set before.
    Expand();
}

// ---- anchors ----

void RulerCore::SetCurrentPosition(Position* position) {
    if (!IsMovable(position) || position == left_ || position == right_)
        return;
    const double value = position->GetValue();
    if (value >= GetLowValue() && value <= GetHighValue())
        current_ = position;
}

// Without a left anchor, the scale's minimum is the low value.
double RulerCore::GetLowValue() const {
    return left_ ? left_->GetValue() : minimum_;
}

double RulerCore::GetHighValue() const {
    return right_ ? right_->GetValue() : maximum_;
}

// Runs after a position's value changes. A position that passes the high value becomes the right
// anchor, and the old right anchor takes over the moved position's role of left or current; the
// low side is handled the same way. Suppose left is at 10, current at 50 and right at 90, and left
// moves to 60. No anchor is passed, but current (50) is now below the low value, so current and
// left swap: 60 becomes current and 50 becomes left.
void RulerCore::UpdateAnchors(Position* position) {
    if (!position)
        return;
    const double value = position->GetValue();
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
    if (current_ && current_->GetValue() > GetHighValue())
        std::swap(current_, right_);
    else if (current_ && current_->GetValue() < GetLowValue())
        std::swap(current_, left_);
}

// OnPositionHidden calls this while the old left anchor is still marked shown; the search starts
// beside it and so skips it. When the replacement is the right anchor and the high end is fixed,
// left falls back to the scale's minimum and current is cleared. Otherwise right moves one
// position on.
void RulerCore::ReplaceLeftPosition() {
    Position* replacement = PreviousPosition(left_, Visibility::Shown, PositionClass::Any);
    if (!replacement)
        replacement = NextPosition(left_, Visibility::Shown, PositionClass::Any);
    left_ = replacement;
    if (left_ && left_ == right_) {
        if (highFixed_) {
            left_ = nullptr;
            current_ = nullptr;
            return;
        }
        right_ = NextPosition(right_, Visibility::Shown, PositionClass::Any);
    }
    if (!left_ || left_ == current_)
        current_ = nullptr;
}

// Mirrors ReplaceLeftPosition: the right anchor passes to the next shown position, or else the
// previous one.
void RulerCore::ReplaceRightPosition() {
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

// With two or fewer shown movable positions, the last of them becomes right and the one before it
// becomes current; the left anchor is not touched.
void RulerCore::KeepAnchorsForFewItems() {
    if (CountPositions(Visibility::Shown, PositionClass::Movable) > 2)
        return;
    right_ = PreviousPosition(nullptr, Visibility::Shown, PositionClass::Movable);
    current_ = right_ ? PreviousPosition(right_, Visibility::Shown, PositionClass::Movable) : nullptr;
}

void RulerCore::OnPositionShown(Position* position) {
    if (!position)
        return;
    position->SetShown(true);
    const double value = position->GetValue();
    // The scale grows to take in the shown position's value before the list is sorted again.
    if (value < minimum_)
        minimum_ = value;
    else if (value > maximum_)
        maximum_ = value;
    SortPositions();
}

// Roles are handed on before SetShown(false), since the replacement searches rely on the order in
// the list. A hidden selected position passes the selection to the next shown movable position
// after it. Hiding any other position clears the selection.
void RulerCore::OnPositionHidden(Position* position) {
    if (!position)
        return;
    if (position == current_)
        current_ = nullptr;
    else if (position == left_)
        ReplaceLeftPosition();
    else if (position == right_)
        ReplaceRightPosition();
    if (position == selected_)
        selected_ = NextPosition(position, Visibility::Shown, PositionClass::Movable);
    else
        selected_ = nullptr;
    position->SetShown(false);
}

// Rejects null, non-finite, unchanged and disallowed negative values. Past a fixed end the value
// is clamped: a fixed maximum of 100 turns 130 into 100. Past an open end the scale grows instead.
// When SetValue refuses, the anchors are left untouched.
bool RulerCore::ApplyValue(Position* position, double value) {
    if (!position || !std::isfinite(value) || value == position->GetValue())
        return false;
    if (value < 0.0 && !AllowsNegativeValues())
        return false;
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
    if (!position->SetValue(value))
        return false;
    UpdateAnchors(position);
    return true;
}

// ---- labels ----

RulerFont RulerCore::LabelFont(const Position* position) const {
    if (position && position == current_)
        return RulerFont::Bold;
    if (position && ((position == left_ && !lowFixed_) || (position == right_ && !highFixed_)))
        return RulerFont::Italic;
    return RulerFont::Normal;
}

// The item tag caches the width in the normal font, with 0 meaning not yet measured. Bold and
// italic widths are measured on each call and never cached, because they would overwrite the
// normal width. A name that measures 0 is measured again on each call.
int RulerCore::LabelWidth(Position* position) const {
    if (!position)
        return 0;
    const bool special = LabelFont(position) != RulerFont::Normal;
    const int cached = position->GetItemTag();
    if (cached != 0 && !special)
        return cached;
    const int width = measurer_ ? measurer_->TextWidth(position->GetItemName(), LabelFont(position)) : 0;
    if (!special)
        position->SetItemTag(width);
    return width;
}

std::vector<int> RulerTextMeasurer::TextWidths(const std::vector<const wxString*>& texts, RulerFont font,
                                               const std::function<void()>& tick) const {
    constexpr size_t kTickEvery = 256;
    std::vector<int> widths(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // tick runs before the first text and then once every 256 texts.
        if (tick && i % kTickEvery == 0)
            tick();
        // A null text counts as width 0.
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
        if (!item || item->GetTag() != 0)
            continue;
        // A bold or italic label is measured alone through LabelWidth, which does not cache it.
        if (LabelFont(position) != RulerFont::Normal) {
            LabelWidth(position);
            continue;
        }
        plain.push_back(position);
        names.push_back(&item->GetName());
    }
    const std::vector<int> widths = measurer_->TextWidths(names, RulerFont::Normal, tick);
    for (size_t i = 0; i < plain.size() && i < widths.size(); ++i)
        plain[i]->SetItemTag(widths[i]);
}

// The height is asked once and kept; without a measurer, 0 is kept.
int RulerCore::LabelCharHeight() const {
    if (charHeight_ < 0)
        charHeight_ = measurer_ ? measurer_->CharHeight() : 0;
    return charHeight_;
}

void RulerCore::SetDraggedPosition(Position* position) {
    // The row is read before dragged_ changes, so it comes from the layout. The label stays in
    // that row throughout the drag, and an unlabelled position is dragged in row 0.
    if (position && position != dragged_) {
        const int row = LabelRow(position);
        draggedRow_ = row == kNoLabel ? 0 : row;
    }
    dragged_ = position;
    // The layout is invalidated because the dragged label leaves it and is placed on its own.
    labels_.Invalidate();
}

int RulerCore::MovableRowCount() const {
    return Geometry().MovableRowCount(viewHeight_);
}

int RulerCore::FixedRowCount() const {
    return Geometry().FixedRowCount(viewHeight_);
}

LabelGeometry RulerCore::Geometry() const {
    return LabelGeometry(layout_, LabelCharHeight());
}

// Lays out the rows when no valid layout exists, but does not check the layout against current
// input as LayoutLabelRows does.
int RulerCore::LabelRow(const Position* position) const {
    if (position && position == dragged_)
        return draggedRow_;
    if (!labels_.IsValid())
        AssignRows();
    return labels_.Row(IndexOf(position));
}

// Only a movable position on a scale with width can flip.
bool RulerCore::NeedsFlip(Position* position) const {
    if (!IsMovable(position) || scaleWidth_ <= 0)
        return false;
    return LabelGeometry::NeedsFlip(PositionToPixel(position), LabelWidth(position), LabelAreaRight());
}

bool RulerCore::IsLabelFlipped(Position* position) const {
    if (position && position == dragged_)
        return NeedsFlip(position);
    if (!labels_.IsValid())
        AssignRows();
    return labels_.Flipped(IndexOf(position));
}

// A position without a label still gets an origin, in row 0.
void RulerCore::LabelOrigin(Position* position, int* x, int* y) const {
    const LabelGeometry geometry = Geometry();
    const int pixel = PositionToPixel(position);
    const int row = std::max(0, LabelRow(position));
    if (IsMovable(position)) {
        const bool flipped = IsLabelFlipped(position);
        // Right of its leader a label starts at the same pixel whatever its
        // width: a bold or italic one is not measured once more.
        *x = LabelGeometry::MovableTextLeft(pixel, flipped ? LabelWidth(position) : 0, flipped);
        *y = geometry.MovableTextTop(row);
    } else {
        *x = LabelGeometry::FixedTextLeft(pixel, LabelWidth(position), LabelAreaRight(), scaleWidth_ > 0);
        *y = geometry.FixedTextTop(row);
    }
}

RulerRect RulerCore::LabelRect(Position* position) const {
    int x = 0;
    int y = 0;
    LabelOrigin(position, &x, &y);
    return Geometry().Rect(x, y, LabelWidth(position));
}

bool RulerCore::LabelsOverlap(Position* first, Position* second) const {
    const RulerRect a = LabelRect(first);
    const RulerRect b = LabelRect(second);
    // The spans are built from each label's rectangle together with its pixel and class, so the
    // overlap test works on both.
    const LabelSpan sa = LabelSpan::Of(a.x, a.Right(), IsMovable(first), PositionToPixel(first));
    const LabelSpan sb = LabelSpan::Of(b.x, b.Right(), IsMovable(second), PositionToPixel(second));
    return sa.Overlaps(sb);
}

// This snapshot is what IsCurrent compares against the one remembered, to tell whether the rows
// must be laid out again.
LabelLayoutInput RulerCore::CurrentLayoutInput() const {
    LabelLayoutInput input;
    input.left = left_;
    input.right = right_;
    input.current = current_;
    input.dragged = dragged_;
    input.reference = reference_;
    input.endItems = endItems_;
    input.minimum = minimum_;
    input.maximum = maximum_;
    input.scaleWidth = scaleWidth_;
    input.lowFixed = lowFixed_;
    input.highFixed = highFixed_;
    input.movableRows = MovableRowCount();
    input.fixedRows = FixedRowCount();
    input.charHeight = LabelCharHeight();
    input.draggedRow = draggedRow_;
    return input;
}

void RulerCore::LayoutLabelRows() const {
    // A paint asks several times while nothing can change.
    if (labels_.IsValid() && layoutHeld_ > 0)
        return;
    // Values, names, roles and sizes change without the list changing.
    if (!labels_.IsValid() || !labels_.IsCurrent(CurrentLayoutInput(), positions_))
        AssignRows();
}

// Hidden positions and the dragged one are left out of the rows. A shown, movable dragged position
// is passed separately in its kept row.
void RulerCore::AssignRows() const {
    // Each label's pixel and width are read once: the layout looks at every
    // one of a hundred thousand labels more than once.
    std::vector<RulerLabelLayout::Label> labels;
    labels.reserve(positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i) {
        Position* p = positions_[i];
        if (p == dragged_ || !p->IsShown())
            continue;
        labels.push_back({i, PositionToPixel(p), LabelWidth(p), IsMovable(p), p == left_ || p == right_});
    }
    std::optional<RulerLabelLayout::Dragged> dragged;
    if (dragged_ && dragged_->IsShown() && IsMovable(dragged_))
        dragged = RulerLabelLayout::Dragged{PositionToPixel(dragged_), LabelWidth(dragged_), draggedRow_};
    const RulerLabelLayout::Room room{LabelAreaRight(), scaleWidth_ > 0, MovableRowCount(), FixedRowCount()};
    labels_.Lay(labels, positions_.size(), dragged, room);
    for (const RulerLabelLayout::Label& label : labels)
        positions_[label.index]->SetType(labels_.Row(label.index));
    // Measuring the widths has filled the items' caches: remember them so.
    labels_.Remember(CurrentLayoutInput(), positions_);
}

std::vector<size_t> RulerCore::PositionsReaching(int left, int right) const {
    LayoutLabelRows();
    return labels_.PositionsReaching(left, right);
}

std::vector<size_t> RulerCore::DrawnPositionsReaching(int left, int right) const {
    LayoutLabelRows();
    return labels_.DrawnPositionsReaching(left, right);
}

std::vector<int> RulerCore::MarksReaching(int left, int right) const {
    LayoutLabelRows();
    return labels_.MarksReaching(left, right);
}

// The lowest row counts only shown movable labels and the dragged row. With none, the band's
// bottom is returned.
int RulerCore::LabelsBottom() const {
    LayoutLabelRows();
    int lowest = kNoLabel;
    for (size_t i = 0; i < positions_.size(); ++i)
        if (labels_.Row(i) != kNoLabel && positions_[i]->IsShown() && IsMovable(positions_[i]))
            lowest = std::max(lowest, labels_.Row(i));
    if (dragged_ && dragged_->IsShown() && IsMovable(dragged_))
        lowest = std::max(lowest, draggedRow_);
    return lowest == kNoLabel ? layout_.BandBottom() : Geometry().MovableRowBottom(lowest);
}

// The box is 50 by 28 pixels, centred on x and on the band's vertical middle.
RulerRect RulerCore::ValueBox(int x) const {
    RulerRect box;
    box.x = x - 25;
    box.y = (layout_.BandTop() + layout_.BandBottom() - 28) / 2;
    box.width = 50;
    box.height = 28;
    return box;
}

// A label under the point wins, taken in list order. Next comes the current position's value box
// or tick strip. Failing both, the nearest label-less movable position is taken whose leader lies
// within 2 pixels on the stub band. With leaders at 100 and 102 and a click at 101, the strict
// comparison keeps the earlier one.
Position* RulerCore::HitTest(int x, int y) const {
    LayoutLabelRows();
    const int stubTop = layout_.BandBottom();
    const bool onStubs = y >= stubTop && y < stubTop + layout_.TickLength();
    Position* nearest = nullptr;
    int nearestDistance = 3;
    // Only what reaches near the point can be hit: a label over it, a mark
    // within 2 pixels, and the current position by its value box or tick.
    // The dragged position is kept out of the layout's reaches; both are
    // taken in their places in the list.
    std::vector<size_t> near = PositionsReaching(x - 2, x + 2);
    for (const Position* role : {current_, dragged_})
        if (role && IsListed(role))
            near.push_back(IndexOf(role));
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (size_t index : near) {
        Position* p = positions_[index];
        if (!p->IsShown())
            continue;
        const bool labelled = LabelRow(p) != kNoLabel;
        if (labelled && LabelRect(p).Contains(x, y))
            return p;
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
            nearest = p;
            nearestDistance = std::abs(pixel - x);
        }
    }
    return nearest;
}

wxString RulerCore::CurrentValueText() const {
    // Without a current position, the text is empty.
    if (!current_)
        return wxString();
    return FormatValueBoxText(current_->GetValue(), GetLowValue(), GetHighValue());
}
