#include "views/RulerCore.h"

#include "model/Measurement.h"

#include <algorithm>
#include <cmath>

namespace {
// Pixels beyond this never reach a drawing call: a value far off the scale
// (an open end grows, values are typed or pasted) lands on the limit.
constexpr double kPixelLimit = 1000000.0;

bool Holds(const Measurement* measurement, const Position* position) {
    if (!measurement || !position || !measurement->GetPositions())
        return false;
    const PositionArray& held = *measurement->GetPositions();
    return std::find(held.begin(), held.end(), position) != held.end();
}

bool ByValueThenName(const Position* a, const Position* b) {
    return ComparePositionsByValue(a, b) < 0;
}
} // namespace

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

double RulerCore::PixelToValue(int x) const {
    if (scaleWidth_ == 0)
        return 0.0;
    return (maximum_ * 0.5 - minimum_ * 0.5) * (x - layout_.ScaleLeft()) / scaleWidth_ * 2.0 + minimum_;
}

int RulerCore::PositionToPixel(const Position* position) const {
    return position ? ValueToPixel(position->GetValue()) : 0;
}

double RulerCore::TwoPixelStep() const {
    if (scaleWidth_ == 0)
        return 2.0;
    return (maximum_ * 0.5 - minimum_ * 0.5) * 4.0 / scaleWidth_;
}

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
    return measurement_ ? measurement_->GetMeasurementKind() : MeasurementRating;
}

bool RulerCore::IsReadOnly() const {
    return measurement_ && measurement_->IsReadOnly();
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

Position* RulerCore::NextPosition(const Position* after, Visibility visibility, PositionClass cls) const {
    size_t start = 0;
    if (after) {
        const auto it = std::find(positions_.begin(), positions_.end(), after);
        if (it != positions_.end())
            start = static_cast<size_t>(it - positions_.begin()) + 1;
    }
    for (size_t i = start; i < positions_.size(); ++i)
        if (Matches(positions_[i], visibility, cls))
            return positions_[i];
    return nullptr;
}

Position* RulerCore::PreviousPosition(const Position* before, Visibility visibility, PositionClass cls) const {
    size_t end = positions_.size();
    if (before) {
        const auto it = std::find(positions_.begin(), positions_.end(), before);
        if (it != positions_.end())
            end = static_cast<size_t>(it - positions_.begin());
    }
    for (size_t i = end; i-- > 0;)
        if (Matches(positions_[i], visibility, cls))
            return positions_[i];
    return nullptr;
}

bool RulerCore::IsEndItem(const Position* position) const {
    return Holds(endItems_, position);
}

bool RulerCore::IsMovable(const Position* position) const {
    return position && position->IsEditable() && !Holds(reference_, position) && !Holds(endItems_, position);
}

bool RulerCore::IsListed(const Position* position) const {
    return position && std::find(positions_.begin(), positions_.end(), position) != positions_.end();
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

void RulerCore::SortPositions() {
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
    pressed_ = nullptr;
    dragged_ = nullptr;
    positions_.clear();
}

void RulerCore::ForgetPosition(const Position* position) {
    if (!position)
        return;
    for (Position** role : {&left_, &right_, &current_, &pressed_, &dragged_, &selected_})
        if (*role == position)
            *role = nullptr;
    positions_.erase(std::remove(positions_.begin(), positions_.end(), position), positions_.end());
}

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

    Position* firstFixed = NextPosition(nullptr, Visibility::Shown, PositionClass::Fixed);
    Position* firstMovable = NextPosition(nullptr, Visibility::Shown, PositionClass::Movable);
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

double RulerCore::GetLowValue() const {
    return left_ ? left_->GetValue() : minimum_;
}

double RulerCore::GetHighValue() const {
    return right_ ? right_->GetValue() : maximum_;
}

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
    if (value < minimum_)
        minimum_ = value;
    else if (value > maximum_)
        maximum_ = value;
    SortPositions();
}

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

int RulerCore::LabelCharHeight() const {
    return measurer_ ? measurer_->CharHeight() : 0;
}

void RulerCore::LabelOrigin(Position* position, int* x, int* y) const {
    const int pixel = PositionToPixel(position);
    const int row = position ? position->GetType() : 0;
    const int ch = LabelCharHeight();
    if (IsMovable(position)) {
        *x = pixel + 6;
        *y = layout_.BandBottom() + layout_.TickLength() + RulerLayout::RowOffset(row + 1) - ch / 2;
    } else {
        *x = pixel - LabelWidth(position) / 2;
        *y = layout_.BandTop() - layout_.TickLength() - RulerLayout::RowOffset(row) - ch;
    }
}

RulerRect RulerCore::LabelRect(Position* position) const {
    RulerRect rect;
    LabelOrigin(position, &rect.x, &rect.y);
    rect.x -= 2;
    rect.y -= 2;
    rect.width = LabelWidth(position) + 4;
    rect.height = LabelCharHeight() + 4;
    return rect;
}

bool RulerCore::LabelsOverlap(Position* first, Position* second) const {
    const RulerRect a = LabelRect(first);
    const RulerRect b = LabelRect(second);
    const int leftA = IsMovable(first) ? PositionToPixel(first) : a.x;
    const int leftB = IsMovable(second) ? PositionToPixel(second) : b.x;
    return leftA <= b.Right() && leftB <= a.Right();
}

void RulerCore::LayoutLabelRows() {
    for (Position* p = PreviousPosition(nullptr, Visibility::Shown, PositionClass::Any); p;
         p = PreviousPosition(p, Visibility::Shown, PositionClass::Any)) {
        if (p == dragged_)
            continue;
        const PositionClass cls = IsMovable(p) ? PositionClass::Movable : PositionClass::Fixed;
        int greatest = -1;
        for (Position* q = NextPosition(p, Visibility::Shown, cls); q; q = NextPosition(q, Visibility::Shown, cls)) {
            if (q == dragged_)
                continue;
            if (!LabelsOverlap(p, q))
                break;
            greatest = std::max(greatest, q->GetType());
        }
        int row = greatest + 1;
        if (cls == PositionClass::Movable && dragged_ && dragged_->GetType() == row && LabelsOverlap(p, dragged_))
            ++row;
        p->SetType(row);
    }
}

RulerRect RulerCore::ValueBox(int x) const {
    RulerRect box;
    box.x = x - 25;
    box.y = (layout_.BandTop() + layout_.BandBottom() - 28) / 2;
    box.width = 50;
    box.height = 28;
    return box;
}

Position* RulerCore::HitTest(int x, int y) const {
    const int shown = CountPositions(Visibility::Shown, PositionClass::Any);
    int visited = 0;
    for (Position* p = NextPosition(nullptr, Visibility::Shown, PositionClass::Any); p && visited < shown;
         p = NextPosition(p, Visibility::Shown, PositionClass::Any), ++visited) {
        if (LabelRect(p).Contains(x, y))
            return p;
        if (p == current_) {
            const int pixel = PositionToPixel(p);
            RulerRect strip;
            strip.x = pixel - 3;
            strip.y = layout_.BandTop() - layout_.TickLength();
            strip.width = 6;
            strip.height = layout_.BandHeight() + layout_.TickLength();
            if (ValueBox(pixel).Contains(x, y) || strip.Contains(x, y))
                return p;
        }
    }
    return nullptr;
}

wxString RulerCore::CurrentValueText() const {
    if (!current_)
        return wxString();
    return FormatValueBoxText(current_->GetValue(), GetLowValue(), GetHighValue());
}
