// What a ruler knows without its window: geometry, the value mapping, the
// ordered positions with their anchors, label rows and hit testing.
#pragma once

#include "model/ItemKinds.h"
#include "views/rulers/RulerLabelLayout.h"

#include <wx/string.h>

#include <functional>
#include <unordered_map>
#include <vector>

class Measurement;
class ModelItem;
class Position;

/// Filters of the position queries.
enum class Visibility { Shown, Hidden, Any };
enum class PositionClass { Movable, Fixed, Any };

/// The three label faces: the current item bold, open-end anchors italic.
enum class RulerFont { Normal, Italic, Bold };

/// Measures label texts; the window measures with its fonts, tests with a
/// fixed width per character.
class RulerTextMeasurer {
public:
    virtual ~RulerTextMeasurer() = default;
    /// Width of the text in pixels in that face.
    virtual int TextWidth(const wxString& text, RulerFont font) const = 0;
    /// Widths of many texts in that face, ticking now and then; by default
    /// one at a time.
    virtual std::vector<int> TextWidths(const std::vector<const wxString*>& texts, RulerFont font,
                                        const std::function<void()>& tick) const;
    /// Height of a line of label text.
    virtual int CharHeight() const = 0;
};

/// The text of the value box: the current value as a whole percentage of
/// the way from low to high, never 0 or 100 for a value strictly between
/// them, "-" when low equals high.
wxString FormatValueBoxText(double value, double low, double high);

/// The ruler's state and everything computed from it. Positions belong to
/// their measurements; the core only points at them and forgets every one
/// of them whenever the list is rebuilt, so that none can outlive a reload.
class RulerCore {
public:
    explicit RulerCore(bool compact);
    virtual ~RulerCore() = default;

    RulerCore(const RulerCore&) = delete;
    RulerCore& operator=(const RulerCore&) = delete;

    const RulerLayout& GetLayout() const { return layout_; }
    void SetTextMeasurer(const RulerTextMeasurer* measurer) {
        measurer_ = measurer;
        ForgetTextMetrics();
    }
    /// The line height is measured again on its next use: once per paint.
    void ForgetTextMetrics() const { charHeight_ = -1; }
    /// The height labels may use, from the top; 0 leaves the rows unbounded.
    void SetViewHeight(int height) { viewHeight_ = height < 0 ? 0 : height; }
    int GetViewHeight() const { return viewHeight_; }
    /// Labels are kept left of this pixel: the window's width at the scale's
    /// width, the side margins included.
    int LabelAreaRight() const { return scaleWidth_ + layout_.SideMargins(); }

    // ---- scale ----

    int GetScaleWidth() const { return scaleWidth_; }
    void SetScaleWidth(int width) { scaleWidth_ = width < 0 ? 0 : width; }
    double GetScaleMinimum() const { return minimum_; }
    double GetScaleMaximum() const { return maximum_; }
    /// Both must be finite; otherwise nothing changes.
    void SetScaleRange(double minimum, double maximum);
    bool IsLowEndFixed() const { return lowFixed_; }
    bool IsHighEndFixed() const { return highFixed_; }
    void SetEndsFixed(bool low, bool high) {
        lowFixed_ = low;
        highFixed_ = high;
    }
    bool GetShowEndLabels() const { return showEndLabels_; }
    void SetShowEndLabels(bool show) { showEndLabels_ = show; }

    /// The pixel of a value, computed in double and clamped to a range that
    /// every drawing call takes; 0 while the scale has no extent.
    int ValueToPixel(double value) const;
    /// The value at a pixel, unrounded; 0 while the scale has no width.
    double PixelToValue(int x) const;
    int PositionToPixel(const Position* position) const;
    /// The value of two pixels: what an open end grows by per auto-scroll tick.
    double TwoPixelStep() const;
    /// The scale spans the shown positions (0..100 without any); equal
    /// extremes give minimum..minimum + 100.
    void Expand();

    // ---- measurements ----

    Measurement* GetMeasurement() const { return measurement_; }
    Measurement* GetReferenceMeasurement() const { return reference_; }
    Measurement* GetEndItemMeasurement() const { return endItems_; }
    /// The measurement kind; 0 without a measurement.
    MeasurementKind GetMeasurementKind() const;
    /// The measurement exists and the current user may not change it.
    bool IsReadOnly() const;
    /// A rating of a criterion where lower is better: its 0 end is the best
    /// and its 100 end the worst, as the solver counts it.
    bool IsLowEndBetter() const;

    // ---- the position list ----

    const std::vector<Position*>& GetPositions() const { return positions_; }
    int CountPositions(Visibility visibility, PositionClass cls) const;
    /// The first match after the given position in list order; from the
    /// start when it is none or not listed.
    Position* NextPosition(const Position* after, Visibility visibility, PositionClass cls) const;
    /// The last match before the given position; from the end when it is
    /// none or not listed.
    Position* PreviousPosition(const Position* before, Visibility visibility, PositionClass cls) const;
    /// Editable and neither on the overlay nor an end item.
    bool IsMovable(const Position* position) const;
    bool IsEndItem(const Position* position) const;
    bool IsListed(const Position* position) const;
    /// First listed position, never an end item, whose item has the id / the exact name.
    Position* FindPositionByItemID(int id) const;
    Position* FindPositionByName(const wxString& name) const;
    bool IsItemPlaced(const ModelItem* item) const;
    /// Sorts the list and the measurement's positions by value, equal values by name.
    void SortPositions();
    /// Forgets every position except the end items, and pressed and dragged;
    /// empties the list.
    void ClearPositionState();
    /// Lists the measurement's, the overlay's and the end items' positions,
    /// sorts them, finds the anchors and expands the scale.
    void RebuildPositionList();

    // ---- anchors and the current position ----

    Position* GetLeftPosition() const { return left_; }
    Position* GetRightPosition() const { return right_; }
    Position* GetCurrentPosition() const { return current_; }
    Position* GetSelectedPosition() const { return selected_; }
    Position* GetPressedPosition() const { return pressed_; }
    Position* GetDraggedPosition() const { return dragged_; }
    void SetLeftPosition(Position* position) { left_ = position; }
    void SetRightPosition(Position* position) { right_ = position; }
    void SetSelectedPosition(Position* position) { selected_ = position; }
    void SetPressedPosition(Position* position) { pressed_ = position; }
    /// The dragged label keeps the row it had, or the first row when it had none.
    void SetDraggedPosition(Position* position);
    void ClearCurrentPosition() { current_ = nullptr; }
    /// Only a movable position that is neither anchor and lies between them.
    void SetCurrentPosition(Position* position);
    /// The left anchor's value, else the scale minimum.
    double GetLowValue() const;
    /// The right anchor's value, else the scale maximum.
    double GetHighValue() const;
    /// After a value change: a position beyond an anchor takes its place.
    void UpdateAnchors(Position* position);
    /// The left anchor is being hidden: its neighbour takes over.
    void ReplaceLeftPosition();
    void ReplaceRightPosition();
    /// With at most two shown movable positions, the last one is the right
    /// anchor and the one before it the current position.
    void KeepAnchorsForFewItems();

    /// Sets the shown flag and widens the scale to hold the value.
    virtual void OnPositionShown(Position* position);
    /// Hands the anchor, current and selected roles on, then clears the flag.
    virtual void OnPositionHidden(Position* position);
    virtual bool AllowsNegativeValues() const { return true; }
    /// The value change of a move: an end that is fixed clamps the value,
    /// an open one grows to hold it; then the anchors follow. False when the
    /// value is refused or equals the current one.
    bool ApplyValue(Position* position, double value);

    // ---- labels and hit testing ----

    RulerFont LabelFont(const Position* position) const;
    /// Cached in the item's tag except for the bold and italic labels.
    int LabelWidth(Position* position) const;
    int LabelCharHeight() const;
    /// Measures every listed label now, calling tick every few hundred, so
    /// that the next layout only places them.
    void MeasureLabels(const std::function<void()>& tick) const { MeasureLabels(positions_, tick); }
    /// The same for positions not listed yet.
    void MeasureLabels(const std::vector<Position*>& positions, const std::function<void()>& tick) const;
    /// The label row of a shown position; kNoLabel when its label is not drawn.
    int LabelRow(const Position* position) const;
    static constexpr int kNoLabel = RulerLabelLayout::kNoLabel;
    bool HasLabel(const Position* position) const { return LabelRow(position) != kNoLabel; }
    /// A movable label that would pass the right end of the label area
    /// stands left of its leader instead, and so do the labels whose leaders
    /// it would cover.
    bool IsLabelFlipped(Position* position) const;
    void LabelOrigin(Position* position, int* x, int* y) const;
    RulerRect LabelRect(Position* position) const;
    /// Whether the two labels' extents along the scale meet; a movable
    /// label's reaches its leader.
    bool LabelsOverlap(Position* first, Position* second) const;
    /// Gives each shown position but the dragged one a label row (also kept
    /// in the position's type) in one sweep: a movable label goes one row
    /// below every overlapping label that was placed before it (higher
    /// values first; flipped labels at the right end lowest first), so that
    /// no leader crosses a label; fixed labels likewise, upwards. A label
    /// that would leave the window, or whose leader would cross a flipped
    /// label, gets no row and is not drawn. The rows are kept until the
    /// positions, their values, names, roles or the window's size change.
    void LayoutLabelRows() const;
    /// While one lives, the layout is checked once and then taken as it is,
    /// unless something invalidates it: a paint asks for it several times,
    /// nothing changes the positions meanwhile, and each check walks every
    /// position.
    class LayoutHeld {
    public:
        explicit LayoutHeld(const RulerCore& core) : core_(core) {
            core_.LayoutLabelRows();
            ++core_.layoutHeld_;
        }
        ~LayoutHeld() { --core_.layoutHeld_; }
        LayoutHeld(const LayoutHeld&) = delete;
        LayoutHeld& operator=(const LayoutHeld&) = delete;

    private:
        const RulerCore& core_;
    };
    /// Indexes into the position list of the shown positions, the dragged
    /// one aside, whose tick or label reaches into the pixels left..right,
    /// highest first: the layout keeps them ordered by their left edge, so
    /// a paint of part of a crowded ruler visits only what it draws.
    std::vector<size_t> PositionsReaching(int left, int right) const;
    /// The same without the bare marks: the positions a paint draws one by
    /// one (labelled, fixed or an anchor), highest first.
    std::vector<size_t> DrawnPositionsReaching(int left, int right) const;
    /// The pixels from left to right, ascending and each once, of the marks
    /// of movable positions without a label that are no anchor: thousands
    /// of items may share a few hundred pixels.
    std::vector<int> MarksReaching(int left, int right) const;
    /// The lowest pixel of any movable label, the dragged one included;
    /// the band's own bottom when none has a row.
    int LabelsBottom() const;
    /// How many rows each class of label has in the window.
    int MovableRowCount() const;
    int FixedRowCount() const;
    RulerRect ValueBox(int x) const;
    /// The position under the point: a label, or for the current position
    /// also its value box and the strip along its tick; just below the band,
    /// the nearest position without a label, by its mark.
    Position* HitTest(int x, int y) const;
    /// The value box text of the current position; empty without one.
    wxString CurrentValueText() const;

protected:
    void SetMeasurementPointer(Measurement* measurement) { measurement_ = measurement; }
    void SetReferencePointer(Measurement* reference) { reference_ = reference; }
    void SetEndItemMeasurement(Measurement* endItems) { endItems_ = endItems; }
    /// Drops every role and list entry that names the position.
    void ForgetPosition(const Position* position);
    bool Matches(const Position* position, Visibility visibility, PositionClass cls) const;
    std::vector<Position*>& MutablePositions() {
        PositionsReordered();
        return positions_;
    }
    /// The labels are laid out afresh at the next paint: an item's name may
    /// have changed, which the layout's inputs do not show for a label in
    /// bold or italics (its width is measured each time, never kept).
    void InvalidateLabelLayout() { labels_.Invalidate(); }

protected:
    LabelGeometry Geometry() const;

private:
    /// The list index of a listed position; positions_.size() when it is not listed.
    size_t IndexOf(const Position* position) const;
    void PositionsReordered() {
        indexStale_ = true;
        labels_.Invalidate();
    }
    /// The roles, scale and room the rows depend on, as they are now.
    LabelLayoutInput CurrentLayoutInput() const;
    void AssignRows() const;
    /// A movable label that would pass the right end of the label area, and fits left of its leader.
    bool NeedsFlip(Position* position) const;

    RulerLayout layout_;
    const RulerTextMeasurer* measurer_ = nullptr;
    int scaleWidth_ = 0;
    double minimum_ = 0.0;
    double maximum_ = 100.0;
    bool lowFixed_ = false;
    bool highFixed_ = false;
    bool showEndLabels_ = true;
    Measurement* measurement_ = nullptr;
    Measurement* reference_ = nullptr;
    Measurement* endItems_ = nullptr;
    std::vector<Position*> positions_;
    Position* left_ = nullptr;
    Position* right_ = nullptr;
    Position* current_ = nullptr;
    Position* pressed_ = nullptr;
    Position* dragged_ = nullptr;
    Position* selected_ = nullptr;
    int viewHeight_ = 0;
    mutable int charHeight_ = -1;
    mutable std::unordered_map<const Position*, size_t> index_;
    mutable bool indexStale_ = true;
    // Laid out on demand, so changed even by the core's const queries.
    mutable RulerLabelLayout labels_;
    mutable int layoutHeld_ = 0;
    int draggedRow_ = 0;
};
