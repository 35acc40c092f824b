// The ruler's window-free core: geometry, value mapping, scale expansion,
// anchors, label rows, hit testing and the value box text.
#include "views/rulers/RulerCore.h"

#include "WxPrinters.h"
#include "model/Criterion.h"
#include "model/Measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

/// Seven pixels per character, twelve per line unless a test sets another.
class FixedWidthMeasurer : public RulerTextMeasurer {
public:
    int TextWidth(const wxString& text, RulerFont) const override { return 7 * static_cast<int>(text.length()); }
    int CharHeight() const override { return charHeight; }
    int charHeight = 12;
};

class TestCore : public RulerCore {
public:
    explicit TestCore(bool compact = false) : RulerCore(compact) {}
    using RulerCore::SetEndItemMeasurement;
    using RulerCore::SetMeasurementPointer;
    using RulerCore::SetReferencePointer;
    bool AllowsNegativeValues() const override { return allowNegative; }
    bool allowNegative = true;
};

/// A ruler core over one measurement with its end items: both ends fixed
/// with "Z/0" and "H/100" like a rating, or the low end fixed with a
/// non-movable "0" like a weighting. Scale width 500: a value of the 0..100
/// scale sits at 75 + 5 × value.
class Ruler {
public:
    explicit Ruler(bool ratingEnds) {
        if (ratingEnds) {
            AddEnd(wxS("Z/0"), 0.0, true);
            AddEnd(wxS("H/100"), 100.0, true);
            core.SetEndsFixed(true, true);
        } else {
            AddEnd(wxS("0"), 0.0, false);
            core.SetEndsFixed(true, false);
        }
        core.SetTextMeasurer(&measurer);
        core.SetScaleWidth(500);
        core.SetMeasurementPointer(&measurement);
        core.SetEndItemMeasurement(&ends);
    }
    Position* Place(const wxString& name, double value, Measurement* on = nullptr) {
        items.push_back(std::make_unique<Alternative>(static_cast<int>(items.size()) + 1, name));
        auto* position = new Position(items.back().get(), value);
        (on ? on : &measurement)->AddPosition(position);
        return position;
    }
    void Rebuild() { core.RebuildPositionList(); }
    Position* Zero() const { return ends.GetPosition(0); }

    std::vector<std::unique_ptr<Alternative>> items;
    Measurement measurement{1, wxS("Ratings"), MeasurementRating, false};
    Measurement overlay{2, wxS("Ref 1"), MeasurementRating, true};
    std::vector<std::unique_ptr<ModelItem>> endItems;
    Measurement ends{0, wxString(), MeasurementRating, true};
    FixedWidthMeasurer measurer;
    TestCore core;

private:
    void AddEnd(const wxString& name, double value, bool editable) {
        endItems.push_back(std::make_unique<ModelItem>(0, name));
        auto* position = new Position(endItems.back().get(), value);
        position->SetEditable(editable);
        ends.AddPosition(position);
    }
};

TEST(RulerLayoutTest, ConstantsOfBothSizes) {
    struct Case {
        bool compact;
        int top, tick, left, band, scaleLeft, bandTop, bandBottom, bar, rangeBar, valueBar, minWidth;
    };
    const Case cases[] = {
        {false, 45, 25, 50, 80, 75, 74, 154, 8, 162, 58, 350},
        {true, 20, 25, 30, 20, 55, 49, 69, 8, 77, 33, 250},
    };
    for (const auto& c : cases) {
        const RulerLayout l(c.compact);
        SCOPED_TRACE(c.compact ? "compact" : "normal");
        EXPECT_EQ(c.top, l.TopMargin());
        EXPECT_EQ(c.tick, l.TickLength());
        EXPECT_EQ(c.left, l.LeftMargin());
        EXPECT_EQ(c.band, l.BandHeight());
        EXPECT_EQ(c.scaleLeft, l.ScaleLeft());
        EXPECT_EQ(c.bandTop, l.BandTop());
        EXPECT_EQ(c.bandBottom, l.BandBottom());
        EXPECT_EQ(c.bar, l.BarHeight());
        EXPECT_EQ(c.rangeBar, l.RangeBarTop());
        EXPECT_EQ(c.valueBar, l.ValueBarTop());
        EXPECT_EQ(c.minWidth, l.MinimumScaleWidth());
        EXPECT_EQ(160, l.SideMargins());
        EXPECT_EQ(400, l.ExtraVirtualWidth());
        EXPECT_EQ(150, l.ExtraVirtualHeight());
        EXPECT_EQ(48, RulerLayout::RowOffset(3));
    }
}

TEST(RulerCoreTest, ValuesMapToPixelsAndBack) {
    TestCore core;
    core.SetScaleWidth(500);
    core.SetScaleRange(0.0, 100.0);
    EXPECT_EQ(75, core.ValueToPixel(0.0));
    EXPECT_EQ(325, core.ValueToPixel(50.0));
    EXPECT_EQ(575, core.ValueToPixel(100.0));
    EXPECT_EQ(77, core.ValueToPixel(0.4)); // truncated toward zero
    EXPECT_DOUBLE_EQ(50.0, core.PixelToValue(325));
    EXPECT_DOUBLE_EQ(0.4, core.PixelToValue(77));
    EXPECT_DOUBLE_EQ(0.4, core.TwoPixelStep());

    struct Case {
        double minimum, maximum, value;
        int pixel;
    };
    // An empty extent maps everything to 0; values far off the scale and
    // scales wider than a double holds stay inside the pixel limit.
    const Case cases[] = {
        {5.0, 5.0, 5.0, 0},           {5.0, 5.0, 1e300, 0},
        {0.0, 100.0, 1e300, 1000000}, {0.0, 100.0, -1e300, -1000000},
        {0.0, 100.0, 1e9, 1000000},   {-1e308, 1e308, 0.0, 325},
        {-1e308, 1e308, 1e308, 575},  {0.0, 1e-300, 1e300, 1000000},
    };
    for (const auto& c : cases) {
        core.SetScaleRange(c.minimum, c.maximum);
        EXPECT_EQ(c.pixel, core.ValueToPixel(c.value)) << c.minimum << ".." << c.maximum << " at " << c.value;
    }
    core.SetScaleRange(0.0, 100.0);
    EXPECT_EQ(0, core.ValueToPixel(std::nan("")));

    core.SetScaleWidth(0);
    EXPECT_DOUBLE_EQ(0.0, core.PixelToValue(400));
    EXPECT_DOUBLE_EQ(2.0, core.TwoPixelStep());
    core.SetScaleWidth(-3); // a window narrower than its margins
    EXPECT_EQ(0, core.GetScaleWidth());
}

TEST(RulerCoreTest, ExpandSpansTheShownPositions) {
    struct Case {
        std::vector<double> values;
        std::vector<bool> shown;
        double minimum, maximum;
    };
    const Case cases[] = {
        {{}, {}, 0.0, 100.0},
        {{30.0, 70.0}, {false, false}, 0.0, 100.0},
        {{42.0}, {true}, 42.0, 142.0},
        {{12.5, 12.5}, {true, true}, 12.5, 112.5},
        {{-20.0, 10.0, 250.0}, {true, true, true}, -20.0, 250.0},
        {{-20.0, 10.0, 250.0}, {false, true, false}, 10.0, 110.0},
    };
    for (const auto& c : cases) {
        TestCore core;
        Measurement measurement(1, wxS("W"), MeasurementCriteriaWeighting, false);
        std::vector<std::unique_ptr<Alternative>> items;
        for (size_t i = 0; i < c.values.size(); ++i) {
            items.push_back(std::make_unique<Alternative>(static_cast<int>(i) + 1, wxString::Format("I%zu", i)));
            auto* position = new Position(items.back().get(), c.values[i]);
            position->SetShown(c.shown[i]);
            measurement.AddPosition(position);
        }
        core.SetMeasurementPointer(&measurement);
        core.RebuildPositionList(); // expands
        EXPECT_DOUBLE_EQ(c.minimum, core.GetScaleMinimum()) << c.values.size() << " values";
        EXPECT_DOUBLE_EQ(c.maximum, core.GetScaleMaximum()) << c.values.size() << " values";
    }
}

TEST(RulerCoreTest, RebuildFindsTheAnchorsAmongEndItemsAndItems) {
    Ruler rating(true);
    Position* a = rating.Place(wxS("A"), 20.0);
    rating.Rebuild();
    EXPECT_EQ(wxS("Z/0"), rating.core.GetLeftPosition()->GetItemName());
    EXPECT_EQ(wxS("H/100"), rating.core.GetRightPosition()->GetItemName());
    EXPECT_EQ(3, rating.core.CountPositions(Visibility::Any, PositionClass::Any));
    EXPECT_EQ(1, rating.core.CountPositions(Visibility::Shown, PositionClass::Movable));
    // End items share id 0 with no real item but are never found by id or name.
    EXPECT_EQ(nullptr, rating.core.FindPositionByItemID(0));
    EXPECT_EQ(nullptr, rating.core.FindPositionByName(wxS("Z/0")));
    EXPECT_EQ(a, rating.core.FindPositionByItemID(a->GetItemID()));

    Ruler weighting(false);
    Position* low = weighting.Place(wxS("Low"), 10.0);
    Position* high = weighting.Place(wxS("High"), 30.0);
    weighting.Rebuild();
    EXPECT_EQ(weighting.Zero(), weighting.core.GetLeftPosition());
    EXPECT_EQ(high, weighting.core.GetRightPosition());
    EXPECT_FALSE(weighting.core.IsMovable(weighting.Zero()));
    EXPECT_TRUE(weighting.core.IsMovable(low));
    EXPECT_DOUBLE_EQ(0.0, weighting.core.GetScaleMinimum());
    EXPECT_DOUBLE_EQ(30.0, weighting.core.GetScaleMaximum());
}

TEST(RulerCoreTest, MovesHandTheAnchorRolesOn) {
    Ruler r(true);
    Position* a = r.Place(wxS("A"), 20.0);
    Position* b = r.Place(wxS("B"), 50.0);
    Position* c = r.Place(wxS("C"), 80.0);
    r.Rebuild();
    r.core.SetLeftPosition(a);
    r.core.SetRightPosition(c);
    r.core.SetCurrentPosition(b);
    ASSERT_EQ(b, r.core.GetCurrentPosition());

    struct Step {
        Position* moved;
        double value;
        Position *left, *current, *right;
    };
    const Step steps[] = {
        {b, 60.0, a, b, c},  // inside the anchors: nothing changes
        {b, 95.0, a, c, b},  // past the right anchor: it takes the right, the old right becomes current
        {a, 99.0, c, b, a},  // the left anchor passes the right one; the current one slips below the new left
        {c, 150.0, b, a, c}, // the high end is fixed: clamped to 100, past the right anchor
    };
    for (const auto& s : steps) {
        r.core.ApplyValue(s.moved, s.value);
        SCOPED_TRACE(s.moved->GetItemName() + wxString::Format(" to %g", s.value));
        EXPECT_EQ(s.left, r.core.GetLeftPosition());
        EXPECT_EQ(s.current, r.core.GetCurrentPosition());
        EXPECT_EQ(s.right, r.core.GetRightPosition());
    }
    EXPECT_DOUBLE_EQ(100.0, c->GetValue());
    EXPECT_DOUBLE_EQ(100.0, r.core.GetScaleMaximum());
    // An anchor never becomes the current position.
    r.core.ClearCurrentPosition();
    r.core.SetCurrentPosition(c);
    EXPECT_EQ(nullptr, r.core.GetCurrentPosition());

    // An open end grows to hold the value; a fixed one clamps it; a ruler
    // that takes no negative values refuses them.
    Ruler w(false);
    Position* x = w.Place(wxS("X"), 10.0);
    w.Rebuild();
    EXPECT_TRUE(w.core.ApplyValue(x, 1e308));
    EXPECT_DOUBLE_EQ(1e308, w.core.GetScaleMaximum());
    EXPECT_EQ(x, w.core.GetRightPosition());
    EXPECT_TRUE(w.core.ApplyValue(x, -5.0));
    EXPECT_DOUBLE_EQ(0.0, x->GetValue());
    w.core.allowNegative = false;
    EXPECT_TRUE(w.core.ApplyValue(x, 7.0));
    EXPECT_FALSE(w.core.ApplyValue(x, -5.0));
    EXPECT_FALSE(w.core.ApplyValue(x, std::numeric_limits<double>::infinity()));
    EXPECT_DOUBLE_EQ(7.0, x->GetValue());
}

TEST(RulerCoreTest, HidingHandsRolesToTheNeighbours) {
    Ruler r(true);
    Position* a = r.Place(wxS("A"), 20.0);
    Position* b = r.Place(wxS("B"), 50.0);
    Position* c = r.Place(wxS("C"), 80.0);
    r.Rebuild();
    r.core.SetLeftPosition(a);
    r.core.SetRightPosition(c);
    r.core.SetCurrentPosition(b);
    r.core.SetSelectedPosition(a);

    r.core.OnPositionHidden(a); // the selected left anchor
    EXPECT_FALSE(a->IsShown());
    EXPECT_EQ(wxS("Z/0"), r.core.GetLeftPosition()->GetItemName());
    EXPECT_EQ(b, r.core.GetSelectedPosition()); // the next shown movable one
    EXPECT_EQ(b, r.core.GetCurrentPosition());

    r.core.OnPositionHidden(c); // not selected: the selection goes
    EXPECT_EQ(wxS("H/100"), r.core.GetRightPosition()->GetItemName());
    EXPECT_EQ(nullptr, r.core.GetSelectedPosition());
    r.core.OnPositionHidden(b);
    EXPECT_EQ(nullptr, r.core.GetCurrentPosition());
    EXPECT_EQ(0, r.core.CountPositions(Visibility::Shown, PositionClass::Movable));

    r.core.OnPositionShown(a);
    EXPECT_TRUE(a->IsShown());

    // The open-ended weighting: the right anchor falls back to the lower
    // item, then meets the fixed zero and is cleared.
    Ruler w(false);
    Position* low = w.Place(wxS("Low"), 10.0);
    Position* high = w.Place(wxS("High"), 20.0);
    Position* top = w.Place(wxS("Top"), 30.0);
    w.Rebuild();
    w.core.OnPositionHidden(top);
    EXPECT_EQ(high, w.core.GetRightPosition());
    w.core.KeepAnchorsForFewItems();
    EXPECT_EQ(high, w.core.GetRightPosition());
    EXPECT_EQ(low, w.core.GetCurrentPosition());
    w.core.OnPositionHidden(low);
    w.core.KeepAnchorsForFewItems();
    EXPECT_EQ(high, w.core.GetRightPosition());
    EXPECT_EQ(nullptr, w.core.GetCurrentPosition());
    w.core.OnPositionHidden(high);
    EXPECT_EQ(nullptr, w.core.GetRightPosition());
    EXPECT_EQ(nullptr, w.core.GetCurrentPosition());
}

TEST(RulerCoreTest, ClearingForgetsEverythingButTheEndItems) {
    Ruler r(true);
    Position* a = r.Place(wxS("A"), 20.0);
    Position* b = r.Place(wxS("B"), 50.0);
    r.Rebuild();
    r.core.SetLeftPosition(a);
    r.core.SetCurrentPosition(b);
    r.core.SetSelectedPosition(b);
    r.core.SetPressedPosition(b);
    // A re-read replaces the positions: nothing may keep pointing at them.
    r.measurement.Unload();
    r.Rebuild();
    EXPECT_EQ(nullptr, r.core.GetCurrentPosition());
    EXPECT_EQ(nullptr, r.core.GetSelectedPosition());
    EXPECT_EQ(nullptr, r.core.GetPressedPosition());
    EXPECT_EQ(wxS("Z/0"), r.core.GetLeftPosition()->GetItemName());
    EXPECT_EQ(2, r.core.CountPositions(Visibility::Any, PositionClass::Any));
}

TEST(RulerCoreTest, LabelsStackInRowsWithoutOverlapping) {
    Ruler r(true);
    Position* alpha = r.Place(wxS("Alpha"), 50.0);
    Position* gamma = r.Place(wxS("gamma"), 50.0);
    Position* beta = r.Place(wxS("Beta"), 50.0);
    Position* far = r.Place(wxS("Far"), 90.0);
    Position* near = r.Place(wxS("Near"), 52.0); // 10 px to the right: overlaps the stack
    Position* ref1 = r.Place(wxS("R1"), 50.0, &r.overlay);
    Position* ref2 = r.Place(wxS("R2"), 50.0, &r.overlay);
    r.core.SetReferencePointer(&r.overlay);
    r.Rebuild();
    r.core.LayoutLabelRows();

    // Equal values sort by name ignoring case; each label moves one row
    // away from the overlapping labels of higher values of its own class.
    const std::vector<Position*> order(r.core.GetPositions().begin() + 1, r.core.GetPositions().end() - 1);
    const std::vector<Position*> sorted = {alpha, beta, gamma, ref1, ref2, near, far};
    EXPECT_EQ(sorted, order);
    struct Row {
        Position* position;
        int row;
    };
    const Row rows[] = {{far, 0}, {near, 0}, {gamma, 1}, {beta, 2}, {alpha, 3}, {ref2, 0}, {ref1, 1}};
    for (const auto& c : rows)
        EXPECT_EQ(c.row, c.position->GetType()) << c.position->GetItemName();
    EXPECT_EQ(0, r.core.GetLeftPosition()->GetType());

    // Movable labels hang below the band, one row further down each;
    // fixed ones stand above it, one row further up each.
    int x1, y1, x2, y2;
    r.core.LabelOrigin(beta, &x1, &y1);
    r.core.LabelOrigin(alpha, &x2, &y2);
    EXPECT_EQ(325 + 6, x1);
    EXPECT_EQ(154 + 25 + 16 * 3 - 6, y1);
    EXPECT_EQ(y1 + 16, y2);
    r.core.LabelOrigin(ref2, &x1, &y1);
    r.core.LabelOrigin(ref1, &x2, &y2);
    EXPECT_EQ(325 - 7, x1); // centred: half of 14 px
    EXPECT_EQ(74 - 25 - 12, y1);
    EXPECT_EQ(y1 - 16, y2);
    EXPECT_EQ(35, alpha->GetItemTag()); // the width is cached in the item

    // A label that is being dragged keeps its row; a movable label that
    // would land on it moves one row further.
    r.core.SetDraggedPosition(gamma);
    r.core.LayoutLabelRows();
    EXPECT_EQ(1, gamma->GetType());
    EXPECT_EQ(2, beta->GetType()); // below "Near" (0) would be row 1: the dragged label's
}

// The rows are kept until something they are computed from changes: each
// input changed alone lays the labels out again, and a change of anything
// else, or to the same value, does not. The layout writes every laid label's
// row into its position, so a row the test wrote over shows whether it ran.
TEST(RulerCoreTest, EachLayoutInputChangedAloneLaysTheLabelsOutAgain) {
    struct Case {
        const char* input;
        std::function<void(Ruler&, Position* beta)> change;
        bool laidOut;
    };
    const Case cases[] = {
        {"a value", [](Ruler&, Position* beta) { beta->SetValue(55.0); }, true},
        {"a label's width, kept in the item's tag", [](Ruler&, Position* beta) { beta->SetItemTag(0); }, true},
        {"a position hidden", [](Ruler&, Position* beta) { beta->SetShown(false); }, true},
        {"a position made fixed", [](Ruler&, Position* beta) { beta->SetEditable(false); }, true},
        {"the left anchor", [](Ruler& r, Position* beta) { r.core.SetLeftPosition(beta); }, true},
        {"the right anchor", [](Ruler& r, Position* beta) { r.core.SetRightPosition(beta); }, true},
        {"the current position", [](Ruler& r, Position* beta) { r.core.SetCurrentPosition(beta); }, true},
        {"the dragged position", [](Ruler& r, Position* beta) { r.core.SetDraggedPosition(beta); }, true},
        {"the overlay", [](Ruler& r, Position*) { r.core.SetReferencePointer(nullptr); }, true},
        {"the end items", [](Ruler& r, Position*) { r.core.SetEndItemMeasurement(nullptr); }, true},
        {"the scale's minimum", [](Ruler& r, Position*) { r.core.SetScaleRange(-10.0, 100.0); }, true},
        {"the scale's maximum", [](Ruler& r, Position*) { r.core.SetScaleRange(0.0, 120.0); }, true},
        {"the scale's width", [](Ruler& r, Position*) { r.core.SetScaleWidth(600); }, true},
        {"the low end opened", [](Ruler& r, Position*) { r.core.SetEndsFixed(false, true); }, true},
        {"the high end opened", [](Ruler& r, Position*) { r.core.SetEndsFixed(true, false); }, true},
        {"the window a row taller", [](Ruler& r, Position*) { r.core.SetViewHeight(450 + 16); }, true},
        {"the line height",
         [](Ruler& r, Position*) {
             r.measurer.charHeight = 14;
             r.core.ForgetTextMetrics();
         },
         true},
        {"nothing", [](Ruler&, Position*) {}, false},
        {"the same value", [](Ruler&, Position* beta) { beta->SetValue(50.0); }, false},
        {"the same scale", [](Ruler& r, Position*) { r.core.SetScaleRange(0.0, 100.0); }, false},
        {"the same scale width", [](Ruler& r, Position*) { r.core.SetScaleWidth(500); }, false},
        {"the window taller by less than a row", [](Ruler& r, Position*) { r.core.SetViewHeight(450 + 3); }, false},
        {"the selection", [](Ruler& r, Position* beta) { r.core.SetSelectedPosition(beta); }, false},
        {"the pressed position", [](Ruler& r, Position* beta) { r.core.SetPressedPosition(beta); }, false},
        {"the end labels hidden", [](Ruler& r, Position*) { r.core.SetShowEndLabels(false); }, false},
        {"the text measured again", [](Ruler& r, Position*) { r.core.ForgetTextMetrics(); }, false},
    };
    constexpr int kOverwritten = 99;
    for (const Case& c : cases) {
        Ruler r(true);
        r.core.SetViewHeight(450);
        Position* witness = r.Place(wxS("Witness"), 10.0);
        r.Place(wxS("Alpha"), 30.0);
        Position* beta = r.Place(wxS("Beta"), 50.0);
        r.Place(wxS("Gamma"), 70.0);
        r.Place(wxS("R1"), 40.0, &r.overlay);
        r.core.SetReferencePointer(&r.overlay);
        r.Rebuild();
        r.core.LayoutLabelRows();
        ASSERT_EQ(0, witness->GetType());
        witness->SetType(kOverwritten);

        c.change(r, beta);
        r.core.LayoutLabelRows();
        EXPECT_EQ(c.laidOut, witness->GetType() != kOverwritten) << c.input;
    }

    // While a paint holds the layout, nothing is looked for; after it, the
    // change made meanwhile counts.
    Ruler r(true);
    Position* witness = r.Place(wxS("Witness"), 10.0);
    r.Rebuild();
    {
        const RulerCore::LayoutHeld held(r.core);
        witness->SetType(kOverwritten);
        r.core.SetScaleWidth(600);
        r.core.LayoutLabelRows();
        EXPECT_EQ(kOverwritten, witness->GetType());
    }
    r.core.LayoutLabelRows();
    EXPECT_EQ(0, witness->GetType());
}

// Two labels of a class overlap when their extents along the scale share a
// pixel, a movable label's reaching from its leader to its rectangle's
// right edge, a fixed label's being its rectangle.
TEST(RulerCoreTest, LabelsOverlapByTheirExtentsAlongTheScale) {
    Ruler r(true);
    Position* wide = r.Place(wxS("Abcd"), 50.0);                // leader 325, rectangle to 360
    Position* touching = r.Place(wxS("X"), 57.0);               // leader 360
    Position* narrow = r.Place(wxS("A"), 20.0);                 // leader 175, rectangle to 189
    Position* apart = r.Place(wxS("Y"), 23.0);                  // leader 190
    Position* fixed = r.Place(wxS("R1"), 80.0, &r.overlay);     // rectangle 466..483
    Position* fixedOn = r.Place(wxS("R23"), 84.0, &r.overlay);  // rectangle 483..507
    Position* fixedBy = r.Place(wxS("Rbcd"), 85.0, &r.overlay); // rectangle 484..515
    r.core.SetReferencePointer(&r.overlay);
    r.Rebuild();
    struct Pair {
        Position* first;
        Position* second;
        bool overlap;
    };
    const Pair pairs[] = {
        {wide, touching, true},  {narrow, apart, false},   {fixed, fixedOn, true},
        {fixed, fixedBy, false}, {fixedOn, fixedBy, true}, {wide, wide, true},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(p.overlap, r.core.LabelsOverlap(p.first, p.second))
            << p.first->GetItemName() << " / " << p.second->GetItemName();
        EXPECT_EQ(p.overlap, r.core.LabelsOverlap(p.second, p.first))
            << p.second->GetItemName() << " / " << p.first->GetItemName();
    }
}

TEST(RulerCoreTest, HitTestFindsLabelsValueBoxAndTickStrip) {
    Ruler r(true);
    Position* a = r.Place(wxS("Alpha"), 50.0); // pixel 325, label 331..365, rows at y 189
    Position* b = r.Place(wxS("B"), 20.0);     // pixel 175
    Position* hidden = r.Place(wxS("Hidden"), 80.0);
    r.Rebuild();
    hidden->SetShown(false);
    r.core.SetCurrentPosition(b);
    r.core.LayoutLabelRows();

    struct Case {
        int x, y;
        Position* hit;
    };
    const Case cases[] = {
        {330, 190, a},                               // inside the label's 2-pixel margin
        {328, 190, nullptr},                         // just left of it
        {367, 202, a},                               // bottom right corner
        {368, 202, nullptr},                         //
        {367, 203, nullptr},                         //
        {160, 110, b},                               // value box of the current item (150..199, 100..127)
        {199, 127, b},                               //
        {200, 127, nullptr},                         //
        {172, 50, b},                                // the strip along its tick, 3 px either side
        {177, 153, b},                               //
        {177, 154, nullptr},                         //
        {178, 60, nullptr},                          //
        {171, 60, nullptr},                          //
        {485, 190, nullptr},                         // a hidden item is never hit
        {300, 140, nullptr},                         // the band itself
        {75, 74 - 25 - 6, r.core.GetLeftPosition()}, // the "Z/0" end label above the band
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hit, r.core.HitTest(c.x, c.y)) << c.x << "," << c.y;
    // Only the current item has a value box.
    r.core.ClearCurrentPosition();
    EXPECT_EQ(nullptr, r.core.HitTest(160, 110));
}

/// Every label the core draws: inside the window, clear of every other label
/// and of every leader that reaches below it; a position without a label
/// has only its short mark. Answers how many labels are drawn.
int ExpectLabelsApart(const TestCore& core, int viewHeight) {
    struct Drawn {
        Position* position;
        RulerRect text;
        int row;
    };
    std::vector<Drawn> drawn;
    std::vector<Position*> leaders;
    for (Position* p : core.GetPositions()) {
        if (!p->IsShown() || !core.IsMovable(p))
            continue;
        leaders.push_back(p);
        if (!core.HasLabel(p))
            continue;
        const RulerRect rect = core.LabelRect(p);
        EXPECT_GE(rect.x, 0) << p->GetItemName();
        EXPECT_LT(rect.Right(), core.LabelAreaRight()) << p->GetItemName();
        EXPECT_LE(rect.y + rect.height, viewHeight) << p->GetItemName();
        EXPECT_LT(core.LabelRow(p), core.MovableRowCount()) << p->GetItemName();
        // The text without its margins: rows are closer than two margins.
        drawn.push_back({p, RulerRect{rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 4}, core.LabelRow(p)});
    }
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            const RulerRect& a = drawn[i].text;
            const RulerRect& b = drawn[j].text;
            const bool apart = a.Right() < b.x || b.Right() < a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << drawn[i].position->GetItemName() << " / " << drawn[j].position->GetItemName();
        }
    // A leader runs down to its own row (one without a label is a mark
    // above the first row): it passes above every label it meets.
    for (Position* leader : leaders) {
        if (!core.HasLabel(leader))
            continue;
        const int x = core.PositionToPixel(leader);
        for (const Drawn& label : drawn) {
            if (label.position == leader || x < label.text.x - 2 || x > label.text.Right() + 2)
                continue;
            EXPECT_LT(core.LabelRow(leader), label.row)
                << leader->GetItemName() << " crosses " << label.position->GetItemName();
        }
    }
    return static_cast<int>(drawn.size());
}

TEST(RulerCoreTest, CrowdedLabelsStayInsideTheWindowAndApart) {
    struct Case {
        int count;
        int viewHeight;
    };
    // Two thousand on the page's 450 pixels, a few hundred on a short window.
    const Case cases[] = {{2000, 450}, {300, 260}, {40, 450}};
    for (const auto& c : cases) {
        Ruler r(true);
        r.core.SetViewHeight(c.viewHeight);
        for (int i = 0; i < c.count; ++i) {
            // Clusters and gaps, names of several lengths.
            const double value = std::fmod(i * 61.8034, 100.0) * (i % 3 == 0 ? 0.3 : 1.0);
            r.Place(wxString::Format(wxS("Item %d%s"), i, i % 4 == 0 ? wxS(" with a longer name") : wxS("")), value);
        }
        r.Rebuild();
        r.core.LayoutLabelRows();
        SCOPED_TRACE(c.count);
        const int drawn = ExpectLabelsApart(r.core, c.viewHeight);
        EXPECT_GT(drawn, std::min(c.count, 20));
        EXPECT_GT(r.core.MovableRowCount(), 0);
    }
}

// A paint of a strip visits exactly the positions whose tick or label
// reaches into it, highest first, from the layout of the ruler as it is
// now: values changed behind the core's back and a new dragged item count.
TEST(RulerCoreTest, PaintedStripsFindWhatReachesIntoThem) {
    Ruler r(true);
    r.core.SetViewHeight(450);
    std::vector<Position*> placed;
    for (int i = 0; i < 600; ++i) {
        const double value = std::fmod(i * 61.8034, 100.0) * (i % 3 == 0 ? 0.3 : 1.0);
        placed.push_back(r.Place(wxString::Format(wxS("Item %d%s"), i, i % 4 == 0 ? wxS(" long") : wxS("")), value));
    }
    placed[7]->SetShown(false);
    r.Rebuild();

    auto everyReaching = [&](int left, int right) {
        std::vector<size_t> expected;
        const std::vector<Position*>& all = r.core.GetPositions();
        for (size_t i = all.size(); i-- > 0;) {
            Position* p = all[i];
            if (!p->IsShown() || p == r.core.GetDraggedPosition())
                continue;
            int from = r.core.PositionToPixel(p);
            int to = from;
            if (r.core.HasLabel(p)) {
                const RulerRect rect = r.core.LabelRect(p);
                from = std::min(from, rect.x);
                to = std::max(to, rect.Right());
            }
            if (to >= left && from <= right)
                expected.push_back(i);
        }
        return expected;
    };
    struct Strip {
        int left, right;
    };
    const Strip strips[] = {{0, 2000}, {300, 420}, {74, 76}, {575, 575}, {640, 700}, {-50, -1}, {2000, 2100}};
    // A mark alone (movable, no label, no anchor) is drawn by its pixel.
    auto bareMark = [&](Position* p) {
        return !r.core.HasLabel(p) && r.core.IsMovable(p) && p != r.core.GetLeftPosition() &&
               p != r.core.GetRightPosition();
    };
    auto checkStrips = [&](const char* when) {
        for (const Strip& s : strips) {
            const std::vector<size_t> all = everyReaching(s.left, s.right);
            EXPECT_EQ(all, r.core.PositionsReaching(s.left, s.right)) << when << ": " << s.left << ".." << s.right;
            std::vector<size_t> drawn;
            std::set<int> marks;
            for (size_t i : all) {
                Position* p = r.core.GetPositions()[i];
                if (bareMark(p))
                    marks.insert(r.core.PositionToPixel(p));
                else
                    drawn.push_back(i);
            }
            EXPECT_EQ(drawn, r.core.DrawnPositionsReaching(s.left, s.right)) << when << ": " << s.left;
            EXPECT_EQ(std::vector<int>(marks.begin(), marks.end()), r.core.MarksReaching(s.left, s.right))
                << when << ": " << s.left;
        }
    };
    checkStrips("laid out");
    EXPECT_TRUE(r.core.PositionsReaching(-50, -1).empty());

    // Moved without the core being told, then one taken up for a drag.
    placed[3]->SetValue(12.5);
    placed[11]->SetValue(99.0);
    r.core.SortPositions();
    checkStrips("after moves");
    r.core.SetDraggedPosition(placed[11]);
    checkStrips("while dragging");
    r.core.SetDraggedPosition(nullptr);

    // The labels' lowest pixel, as their rectangles give it.
    int bottom = 154;
    for (Position* p : r.core.GetPositions())
        if (p->IsShown() && r.core.IsMovable(p) && r.core.HasLabel(p)) {
            const RulerRect rect = r.core.LabelRect(p);
            bottom = std::max(bottom, rect.y + rect.height);
        }
    EXPECT_GT(bottom, 154 + 25);
    EXPECT_EQ(bottom, r.core.LabelsBottom());
    Ruler empty(true);
    empty.Rebuild();
    EXPECT_EQ(154, empty.core.LabelsBottom());
}

TEST(RulerCoreTest, LabelsAtTheRightEndTurnLeftOfTheirLeaders) {
    Ruler r(true); // scale 75..575, the window ends at 660
    r.core.SetViewHeight(450);
    Position* best = r.Place(wxS("Riverside Apartments"), 100.0); // 140 px: would end at 723
    Position* close = r.Place(wxS("Close"), 97.0);                // its leader lies under the turned label
    Position* middle = r.Place(wxS("Middle"), 50.0);
    Position* low = r.Place(wxS("A long name at the low end"), 0.0);
    r.Rebuild();
    r.core.LayoutLabelRows();

    EXPECT_TRUE(r.core.IsLabelFlipped(best));
    EXPECT_TRUE(r.core.IsLabelFlipped(close));
    EXPECT_FALSE(r.core.IsLabelFlipped(middle));
    EXPECT_FALSE(r.core.IsLabelFlipped(low));
    int x = 0, y = 0;
    r.core.LabelOrigin(best, &x, &y);
    EXPECT_EQ(575 - 6 - 140, x);
    // The lower of the two turned labels stands higher, so that the other's
    // leader passes beside it.
    EXPECT_EQ(0, r.core.LabelRow(close));
    EXPECT_EQ(1, r.core.LabelRow(best));
    EXPECT_EQ(4, ExpectLabelsApart(r.core, 450));

    // Nothing near the end: nothing turns.
    Ruler small(true);
    Position* only = small.Place(wxS("Far"), 90.0);
    small.Rebuild();
    small.core.LayoutLabelRows();
    EXPECT_FALSE(small.core.IsLabelFlipped(only));
}

TEST(RulerCoreTest, PositionsWithoutLabelsAreFoundByTheirMarks) {
    Ruler r(true);
    r.core.SetViewHeight(230); // two rows below the band
    std::vector<Position*> placed;
    for (int i = 0; i < 5; ++i)
        placed.push_back(r.Place(wxString::Format(wxS("Item %d"), i), 40.0 + i)); // 5 px apart, 42 px labels
    r.Rebuild();
    r.core.LayoutLabelRows();
    ASSERT_EQ(2, r.core.MovableRowCount());
    EXPECT_EQ(0, r.core.LabelRow(placed[4]));
    EXPECT_EQ(1, r.core.LabelRow(placed[3]));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(r.core.HasLabel(placed[i])) << i;
    // Under the band, next to its mark: the nearest unlabelled position.
    const int markY = 154 + 3;
    EXPECT_EQ(placed[1], r.core.HitTest(r.core.PositionToPixel(placed[1]) + 1, markY));
    EXPECT_EQ(placed[0], r.core.HitTest(r.core.PositionToPixel(placed[0]) - 2, markY));
    EXPECT_EQ(nullptr, r.core.HitTest(r.core.PositionToPixel(placed[0]) - 3, markY));

    // A taller window gives them rows again.
    r.core.SetViewHeight(450);
    r.core.LayoutLabelRows();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(4 - i, r.core.LabelRow(placed[i])) << i;
}

TEST(RulerCoreTest, ValueBoxTextNeverShowsTheEndsInside) {
    struct Case {
        double value, low, high;
        const char* text;
    };
    const Case cases[] = {
        {0.4, 0.0, 100.0, "1"},     {99.7, 0.0, 100.0, "99"}, {0.0, 0.0, 100.0, "0"},
        {100.0, 0.0, 100.0, "100"}, {30.0, 20.0, 40.0, "50"}, {12.0, 12.0, 12.0, "-"},
        {1.004, 1.0, 2.0, "1"},     {5.0, 0.0, 10.0, "50"},   {26.0, 0.0, 200.0, "13"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.text), FormatValueBoxText(c.value, c.low, c.high))
            << c.value << " in " << c.low << ".." << c.high;
}

// The solver counts a lower-is-better criterion's values negatively: on its
// ratings the 0 end is the better one. A weighting says how much criteria
// matter, whatever their direction.
TEST(RulerCoreTest, TheLowEndIsBetterOnlyOnRatingsOfALowerIsBetterCriterion) {
    Criterion higher(1, wxS("Size"), true);
    Criterion lower(2, wxS("Price"), false);
    struct EndCase {
        const char* what;
        MeasurementKind kind;
        bool reference;
        Criterion* criterion;
        bool lowBetter;
    };
    const EndCase cases[] = {
        {"rating, higher is better", MeasurementRating, false, &higher, false},
        {"rating, lower is better", MeasurementRating, false, &lower, true},
        {"reference rating, lower is better", MeasurementRating, true, &lower, true},
        {"criteria weighting below a lower-is-better criterion", MeasurementCriteriaWeighting, false, &lower, false},
        {"decision-maker weighting", MeasurementDMWeighting, false, &lower, false},
        {"rating without a criterion (a solution)", MeasurementRating, false, nullptr, false},
    };
    for (const EndCase& c : cases) {
        Measurement measurement(7, wxS("Ruler"), c.kind, c.reference);
        measurement.SetCriterion(c.criterion);
        TestCore core;
        core.SetMeasurementPointer(&measurement);
        EXPECT_EQ(c.lowBetter, core.IsLowEndBetter()) << c.what;
        core.SetMeasurementPointer(nullptr);
    }
    EXPECT_FALSE(TestCore().IsLowEndBetter()) << "no measurement";
}

} // namespace
