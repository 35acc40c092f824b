// Rating and weighting rulers as real windows over a real model file:
// painting, mouse and keyboard, undo, context menus, saving, and the
// lifetime of the positions they point at.
#include "RulerTestSupport.h"

#include "model/Model.h"
#include "views/ModelController.h"
#include "views/rulers/TextWidths.h"

#include <wx/aui/auibook.h>
#include <wx/uiaction.h>
#include <cmath>
#include <dlfcn.h>
#include <set>

namespace {

using namespace rulertest;
using namespace xmltest;
using viewtest::ControlledModel;

class CountingSidePanel : public RulerViewListener {
public:
    bool PositionsChanged(const std::vector<Position*>&) override {
        ++changes;
        return true;
    }
    void ShowComments(const wxString& text) override { comments = text; }
    bool ConfirmSave() override {
        ++saves;
        return confirm;
    }
    int changes = 0;
    int saves = 0;
    bool confirm = true;
    wxString comments;
};

class RulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Rulers"), wxPoint(0, 0), wxSize(800, 300));
        frame->SetClientSize(800, 300);
        frame->Show();
        guitest::Settle();
        rulerMenu = TrimmedRulerMenu();
    }
    void TearDown() override {
        frame->Destroy();
        guitest::Settle();
    }

    /// Three alternatives rated 23, 53 and 77 on "Cost"; "Quality" has four
    /// children weighted 10, 20, 30 and 40.
    void BuildModel(const wxString& name) {
        m = std::make_unique<ControlledModel>(name);
        Model& model = *m->model;
        alpha = AddAlternative(model, wxS("Alpha"));
        beta = AddAlternative(model, wxS("Beta"));
        gamma = AddAlternative(model, wxS("Gamma"));
        Criterion* cost = AddCriterion(model, m->Root(), wxS("Cost"));
        rating = AddMeasurement(model, cost, wxS("Ratings"), MeasurementRating, false, nullptr,
                                {{alpha, 23.0}, {beta, 53.0}, {gamma, 77.0}});
        quality = AddCriterion(model, m->Root(), wxS("Quality"));
        std::vector<Criterion*> children;
        for (const wchar_t* child : {L"Q1", L"Q2", L"Q3", L"Q4"})
            children.push_back(AddCriterion(model, quality, child));
        weighting =
            AddMeasurement(model, quality, wxS("Criteria Weights"), MeasurementCriteriaWeighting, false, nullptr,
                           {{children[0], 10.0}, {children[1], 20.0}, {children[2], 30.0}, {children[3], 40.0}});
        model.SetWeightsStale(false);
    }

    template <class Ruler>
    Ruler* Show(Ruler* ruler, Measurement* measurement) {
        ruler->SetSize(800, 300);
        ruler->SetModel(m->model.get());
        ruler->SetMeasurement(measurement);
        ruler->SetOwner(&m->controller.GetCommands());
        // Its scale is laid out once the toolkit has given it its size.
        guitest::PumpUntil([ruler] { return ruler->GetScaleWidth() > 0; }, "the ruler's size");
        guitest::Settle();
        return ruler;
    }
    RatingProbe* ShowRating(bool compact = false) {
        return Show(new RatingProbe(frame, rulerMenu.get(), compact), rating);
    }
    WeightingProbe* ShowWeighting() { return Show(new WeightingProbe(frame, rulerMenu.get(), nullptr), weighting); }

    wxFrame* frame = nullptr;
    std::unique_ptr<wxMenu> rulerMenu;
    std::unique_ptr<ControlledModel> m;
    Alternative *alpha = nullptr, *beta = nullptr, *gamma = nullptr;
    Criterion* quality = nullptr;
    Measurement* rating = nullptr;
    Measurement* weighting = nullptr;
};

const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);
const wxColour kLightGrey(192, 192, 192);
const wxColour kGrey(128, 128, 128);
const wxColour kRed(255, 0, 0);
const wxColour kLightRed(255, 75, 75);
const wxColour kBlue(48, 78, 159);
const wxColour kGreen(38, 169, 76);

TEST_F(RulerTest, PaintsScaleBarsAndTicks) {
    BuildModel(wxS("Paint"));
    RatingProbe* ratingRuler = ShowRating();
    ratingRuler->SetCurrentPosition(ratingRuler->FindPositionByItemID(beta->GetID()));
    ASSERT_NE(nullptr, ratingRuler->GetCurrentPosition());
    const RulerLayout& l = ratingRuler->GetLayout();
    const int x0 = l.ScaleLeft();
    const int tickStep = ratingRuler->GetScaleWidth() / 10;

    wxImage image = Paint(ratingRuler);
    guitest::SaveImage(image, wxS("rating_ruler"));
    auto at = [&](double value) {
        return ratingRuler->ValueToPixel(value);
    };
    EXPECT_EQ(kRed, Pixel(image, at(40), l.RangeBarTop() + 4));
    EXPECT_EQ(kRed, Pixel(image, at(90), l.RangeBarTop() + 4));
    EXPECT_EQ(kBlue, Pixel(image, at(30), l.ValueBarTop() + 4));
    EXPECT_EQ(kGreen, Pixel(image, at(80), l.ValueBarTop() + 4));
    EXPECT_EQ(kBlack, Pixel(image, at(43), l.BandTop()));
    EXPECT_EQ(kBlack, Pixel(image, at(43), l.BandBottom()));
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(kLightGrey, Pixel(image, x0 + k * tickStep, l.BandTop() - 5)) << "tick " << k;

    // Another user's rating: light red range, grey lines.
    rating->SetReadOnly(true);
    image = Paint(ratingRuler);
    guitest::SaveImage(image, wxS("ruler_readonly"));
    EXPECT_EQ(kLightRed, Pixel(image, at(40), l.RangeBarTop() + 4));
    EXPECT_EQ(kGrey, Pixel(image, at(43), l.BandTop()));
    EXPECT_EQ(kGrey, Pixel(image, at(43), l.BandBottom()));
    rating->SetReadOnly(false);

    // The weighting ruler: open at the top, so no ticks and no green bar.
    WeightingProbe* weightingRuler = ShowWeighting();
    Position* second = weightingRuler->FindPositionByName(wxS("Q2"));
    weightingRuler->SetCurrentPosition(second);
    ASSERT_EQ(second, weightingRuler->GetCurrentPosition());
    EXPECT_DOUBLE_EQ(40.0, weightingRuler->GetScaleMaximum());
    image = Paint(weightingRuler);
    guitest::SaveImage(image, wxS("weighting_ruler"));
    auto wat = [&](double value) {
        return weightingRuler->ValueToPixel(value);
    };
    EXPECT_EQ(kRed, Pixel(image, wat(5), l.RangeBarTop() + 4));
    EXPECT_EQ(kRed, Pixel(image, wat(35), l.RangeBarTop() + 4));
    EXPECT_EQ(kBlue, Pixel(image, wat(14), l.ValueBarTop() + 4));
    EXPECT_EQ(kWhite, Pixel(image, wat(30) + 3, l.ValueBarTop() + 4));
    EXPECT_EQ(kBlack, Pixel(image, wat(35), l.BandTop()));
    const int weightingStep = weightingRuler->GetScaleWidth() / 10;
    for (int k : {1, 2, 3, 4, 6, 7, 8, 9})
        EXPECT_EQ(kWhite, Pixel(image, x0 + k * weightingStep, l.BandTop() - 5)) << "tick " << k;

    // The compact ruler of the solution window.
    RatingProbe* compact = ShowRating(true);
    const RulerLayout& c = compact->GetLayout();
    image = Paint(compact, 800, 200);
    guitest::SaveImage(image, wxS("ruler_compact"));
    EXPECT_EQ(kRed, Pixel(image, compact->ValueToPixel(40), c.RangeBarTop() + 4));
    EXPECT_EQ(kBlack, Pixel(image, compact->ValueToPixel(43), c.BandTop()));
}

TEST_F(RulerTest, DragsPinAtFixedEndsAndGrowTheOpenOne) {
    BuildModel(wxS("Drag"));
    RatingProbe* ruler = ShowRating();
    const RulerLayout& l = ruler->GetLayout();
    const int right = l.ScaleLeft() + ruler->GetScaleWidth();
    Position* b = ruler->FindPositionByItemID(beta->GetID());

    // A press and a move of 2 pixels is still a click.
    wxPoint p = LabelCentre(ruler, b);
    Mouse(ruler, wxEVT_LEFT_DOWN, p.x, p.y, true);
    EXPECT_EQ(b, ruler->GetSelectedPosition());
    EXPECT_EQ(b, ruler->GetCurrentPosition());
    Mouse(ruler, wxEVT_MOTION, p.x + 2, p.y, true);
    EXPECT_EQ(nullptr, ruler->GetDraggedPosition());
    Mouse(ruler, wxEVT_LEFT_UP, p.x + 2, p.y);
    EXPECT_FALSE(ruler->CanUndo());
    EXPECT_DOUBLE_EQ(53.0, b->GetValue());

    // Past either fixed end the item pins at the end; the drag leaves a
    // move record of the value at the press.
    struct Case {
        int pointer;
        double value;
    };
    for (const Case& c : {Case{right + 200, 100.0}, Case{0, 0.0}}) {
        const double before = b->GetValue();
        p = LabelCentre(ruler, b);
        Mouse(ruler, wxEVT_LEFT_DOWN, p.x, p.y, true);
        Mouse(ruler, wxEVT_MOTION, p.x + 10, p.y, true);
        ASSERT_EQ(b, ruler->GetDraggedPosition());
        Mouse(ruler, wxEVT_MOTION, c.pointer, p.y, true);
        EXPECT_TRUE(ruler->IsAutoScrolling());
        ruler->pointerX = c.pointer;
        ruler->AutoScrollStep();
        EXPECT_DOUBLE_EQ(c.value, b->GetValue());
        EXPECT_DOUBLE_EQ(0.0, ruler->GetScaleMinimum());
        EXPECT_DOUBLE_EQ(100.0, ruler->GetScaleMaximum());
        Mouse(ruler, wxEVT_LEFT_UP, c.pointer, p.y);
        EXPECT_FALSE(ruler->IsAutoScrolling());
        EXPECT_EQ(nullptr, ruler->GetDraggedPosition());
        ASSERT_TRUE(ruler->CanUndo());
        EXPECT_EQ(PositionChangeKind::Moved, ruler->GetUndo()->GetKind());
        EXPECT_DOUBLE_EQ(before, ruler->GetUndo()->GetValue());
    }
    EXPECT_TRUE(ruler->IsModified());
    EXPECT_TRUE(ruler->Undo());
    EXPECT_DOUBLE_EQ(100.0, b->GetValue());
    EXPECT_FALSE(ruler->CanUndo());

    // The weighting's open top grows by two pixels' worth per tick while
    // the pointer stays more than 75 pixels beyond it, and not closer.
    WeightingProbe* weights = ShowWeighting();
    const int weightsRight = l.ScaleLeft() + weights->GetScaleWidth();
    Position* top = weights->FindPositionByName(wxS("Q4"));
    const double step = 40.0 * 2 / weights->GetScaleWidth();
    p = LabelCentre(weights, top);
    Mouse(weights, wxEVT_LEFT_DOWN, p.x, p.y, true);
    Mouse(weights, wxEVT_MOTION, p.x + 10, p.y, true);
    ASSERT_EQ(top, weights->GetDraggedPosition());
    weights->pointerX = weightsRight + 75; // exactly 75 past: no growth
    weights->AutoScrollStep();
    EXPECT_DOUBLE_EQ(40.0, weights->GetScaleMaximum());
    weights->pointerX = weightsRight + 76;
    for (int tick = 1; tick <= 3; ++tick) {
        weights->AutoScrollStep();
        EXPECT_NEAR(40.0 + tick * step, weights->GetScaleMaximum(), 1e-9) << "tick " << tick;
        EXPECT_DOUBLE_EQ(weights->GetScaleMaximum(), top->GetValue());
    }
    EXPECT_DOUBLE_EQ(0.0, weights->GetScaleMinimum());
    Mouse(weights, wxEVT_LEFT_UP, 0, 0);
}

// GTK fades the overlay indicators of a scrolled window in after each move
// of the pointer and out a second later, repainting the whole window at
// every frame: after a real drag, the ruler's own scrolled window has
// plain bars, which stay still once the pointer does.
TEST_F(RulerTest, ADraggedRulerHasNoFadingScrollbars) {
    BuildModel(wxS("Still"));
    RatingProbe* ruler = ShowRating();
    Position* b = ruler->FindPositionByItemID(beta->GetID());
    const wxPoint from = ruler->ClientToScreen(LabelCentre(ruler, b));
    wxUIActionSimulator pointer;
    pointer.MouseMove(from);
    guitest::Settle();
    pointer.MouseDown();
    guitest::Settle();
    for (int step = 1; step <= 5; ++step) {
        pointer.MouseMove(from.x + 10 * step, from.y);
        guitest::Settle();
    }
    pointer.MouseUp();
    guitest::PumpUntil([ruler] { return !ruler->HasCapture(); }, "the released drag");
    guitest::Settle();
    EXPECT_GT(b->GetValue(), 53.0);
    EXPECT_EQ(nullptr, ruler->GetDraggedPosition());
    EXPECT_FALSE(ruler->IsAutoScrolling());

    using TypeName = const char* (*)(void*);
    using GetOverlay = int (*)(void*);
    const auto typeName = reinterpret_cast<TypeName>(dlsym(RTLD_DEFAULT, "g_type_name_from_instance"));
    const auto overlay = reinterpret_cast<GetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_overlay_scrolling"));
    ASSERT_TRUE(typeName && overlay);
    ASSERT_STREQ("GtkScrolledWindow", typeName(ruler->GetHandle()));
    EXPECT_EQ(0, overlay(ruler->GetHandle()));
}

TEST_F(RulerTest, ArrowKeysNudgeAndCycleWithoutUndo) {
    BuildModel(wxS("Keys"));
    RatingProbe* ruler = ShowRating();
    Position* a = ruler->FindPositionByItemID(alpha->GetID());
    Position* b = ruler->FindPositionByItemID(beta->GetID());
    Position* g = ruler->FindPositionByItemID(gamma->GetID());
    ruler->RemovePosition(g);
    ASSERT_TRUE(ruler->ReAddPosition(gamma->GetID(), 77.0));
    g = ruler->FindPositionByItemID(gamma->GetID());
    PositionChange* record = ruler->GetUndo();
    ASSERT_NE(nullptr, record);

    const wxPoint p = LabelCentre(ruler, b);
    Mouse(ruler, wxEVT_LEFT_DOWN, p.x, p.y, true);
    Mouse(ruler, wxEVT_LEFT_UP, p.x, p.y);
    const int x = ruler->PositionToPixel(b);
    Key(ruler, wxEVT_KEY_DOWN, WXK_RIGHT);
    EXPECT_DOUBLE_EQ(ruler->PixelToValue(x + 5), b->GetValue());
    EXPECT_EQ(b, ruler->GetDraggedPosition());
    Key(ruler, wxEVT_KEY_UP, WXK_RIGHT);
    EXPECT_EQ(nullptr, ruler->GetDraggedPosition());
    Key(ruler, wxEVT_KEY_DOWN, WXK_LEFT);
    Key(ruler, wxEVT_KEY_DOWN, WXK_LEFT);
    EXPECT_NEAR(x - 5, ruler->PositionToPixel(b), 1);
    EXPECT_EQ(record, ruler->GetUndo()); // no record of their own

    // Up walks to higher items and wraps to the lowest; Down the other way.
    const std::vector<Position*> up = {g, a, b};
    for (Position* expected : up) {
        Key(ruler, wxEVT_KEY_DOWN, WXK_UP);
        EXPECT_EQ(expected, ruler->GetSelectedPosition()) << expected->GetItemName();
    }
    const std::vector<Position*> down = {a, g, b};
    for (Position* expected : down) {
        Key(ruler, wxEVT_KEY_DOWN, WXK_DOWN);
        EXPECT_EQ(expected, ruler->GetSelectedPosition()) << expected->GetItemName();
    }
}

// Two thousand alternatives on one rating: the labels that fit stand in
// rows inside the window, none over another or over a leader; the others
// are short marks, and the pointer still names the item under it.
TEST_F(RulerTest, TwoThousandPositionsDrawNoLabelOverAnotherNorBeyondTheWindow) {
    std::vector<std::unique_ptr<Alternative>> items;
    Measurement many(-1, wxS("Many"), MeasurementRating, false);
    for (int i = 0; i < 2000; ++i) {
        items.push_back(std::make_unique<Alternative>(
            i + 1, wxString::Format(wxS("Alternative %d%s"), i + 1, i % 5 == 0 ? wxS(" (renovated)") : wxS(""))));
        // Clusters and gaps, as real ratings have them.
        const double value = std::fmod(i * 61.8034, 100.0) * (i % 3 == 0 ? 0.4 : 1.0);
        many.AddPosition(new Position(items.back().get(), value));
    }
    auto* ruler = new RatingProbe(frame, rulerMenu.get(), false);
    ruler->SetSize(800, 300);
    ruler->SetMeasurement(&many);
    guitest::PumpUntil([ruler] { return ruler->GetScaleWidth() > 0; }, "the ruler's size");
    guitest::Settle();
    Position* current = ruler->GetPositions()[1000];
    ruler->SetCurrentPosition(current);
    ASSERT_EQ(current, ruler->GetCurrentPosition());

    const RulerLayout& l = ruler->GetLayout();
    const wxSize area = ruler->GetVirtualSize();
    ASSERT_EQ(ruler->GetClientSize().GetWidth(), ruler->LabelAreaRight());
    const wxImage image = Paint(ruler, area.GetWidth(), area.GetHeight());
    guitest::SaveImage(image, wxS("ruler_2000"));
    // The crowded left part four times as large, to see the lines apart.
    guitest::SaveImage(
        wxImage(image.GetSubImage(wxRect(0, l.BandBottom() - 10, 320, 150))).Scale(1280, 600, wxIMAGE_QUALITY_NEAREST),
        wxS("ruler_2000_detail"));

    // Under the band, a labelled item's tick is in full ink and a mark
    // without a label is lighter, so the ticks with labels stand out among
    // the marks; each label's line ends in ink at its label's row.
    std::set<int> labelledTicks;
    std::set<int> unlabelledTicks;
    for (Position* p : ruler->GetPositions()) {
        if (!p->IsShown() || !ruler->IsMovable(p))
            continue;
        (ruler->HasLabel(p) ? labelledTicks : unlabelledTicks).insert(ruler->PositionToPixel(p));
    }
    for (Position* anchor : {ruler->GetLeftPosition(), ruler->GetRightPosition()})
        unlabelledTicks.erase(ruler->PositionToPixel(anchor));
    const wxColour stub = ruler->StubColour();
    ASSERT_NE(kBlack, stub);
    ASSERT_NE(kWhite, stub);
    int light = 0;
    for (int x : unlabelledTicks) {
        if (labelledTicks.count(x))
            continue;
        EXPECT_EQ(stub, Pixel(image, x, l.BandBottom() + 3)) << "mark at " << x;
        ++light;
    }
    EXPECT_GT(light, 20);
    for (int x : labelledTicks)
        EXPECT_EQ(kBlack, Pixel(image, x, l.BandBottom() + 3)) << "tick at " << x;
    for (Position* p : ruler->GetPositions()) {
        if (!p->IsShown() || !ruler->IsMovable(p) || !ruler->HasLabel(p))
            continue;
        const int x = ruler->PositionToPixel(p);
        const int y = l.BandBottom() + l.TickLength() + RulerLayout::RowOffset(ruler->LabelRow(p) + 1);
        EXPECT_EQ(kBlack, Pixel(image, x, y - 4)) << p->GetItemName();
        EXPECT_EQ(kBlack, Pixel(image, ruler->IsLabelFlipped(p) ? x - 3 : x + 3, y)) << p->GetItemName();
    }

    // Each drawn label inside the window; its text, painted alone on white,
    // is exactly what the ruler shows there: nothing else drawn over it.
    int labels = 0;
    for (Position* p : ruler->GetPositions()) {
        if (!p->IsShown() || !ruler->IsMovable(p) || !ruler->HasLabel(p))
            continue;
        ++labels;
        const RulerRect rect = ruler->LabelRect(p);
        ASSERT_GE(rect.x, 0) << p->GetItemName();
        ASSERT_LT(rect.Right(), ruler->LabelAreaRight()) << p->GetItemName();
        ASSERT_LE(rect.y + rect.height, area.GetHeight()) << p->GetItemName();
        wxBitmap alone(rect.width, rect.height, 24);
        {
            wxMemoryDC dc(alone);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetFont(RulerLabelFont(ruler->LabelFont(p)));
            dc.SetTextForeground(kBlack);
            dc.SetBackgroundMode(wxTRANSPARENT);
            dc.DrawText(p->GetItemName(), 2, 2);
        }
        const wxImage expected = alone.ConvertToImage();
        int differing = 0;
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x)
                if (Pixel(expected, x, y) != Pixel(image, rect.x + x, rect.y + y))
                    ++differing;
        EXPECT_EQ(0, differing) << p->GetItemName() << " in row " << ruler->LabelRow(p);
    }
    EXPECT_GT(labels, 60);
    EXPECT_LT(labels, 2000);

    // Nothing is drawn right of the window's edge below the band.
    int beyond = 0;
    for (int y = l.BandBottom() + 1; y < area.GetHeight(); ++y)
        for (int x = ruler->LabelAreaRight(); x < area.GetWidth(); ++x)
            if (Pixel(image, x, y) != kWhite)
                ++beyond;
    EXPECT_EQ(0, beyond);

    // The range bar and the current value stay visible among the marks.
    const int xl = ruler->PositionToPixel(ruler->GetLeftPosition());
    const int xr = ruler->PositionToPixel(ruler->GetRightPosition());
    int red = 0;
    for (int x = xl + 1; x < xr; ++x)
        red += Pixel(image, x, l.RangeBarTop() + 4) == kRed;
    EXPECT_GT(red, (xr - xl) * 3 / 4);
    const int xc = ruler->PositionToPixel(current);
    EXPECT_EQ(kBlue, Pixel(image, xc - 10, l.ValueBarTop() + 4));
    EXPECT_EQ(kGreen, Pixel(image, xc + 10, l.ValueBarTop() + 4));
    const RulerRect box = ruler->ValueBox(xc);
    EXPECT_EQ(kBlack, Pixel(image, box.x, box.y + box.height / 2));

    // The pointer names a labelled item over its label, another by its mark.
    Position* labelled = nullptr;
    Position* unlabelled = nullptr;
    for (Position* p : ruler->GetPositions()) {
        if (!ruler->IsMovable(p) || p == current)
            continue;
        if (ruler->HasLabel(p) && !labelled)
            labelled = p;
        if (!ruler->HasLabel(p) && !unlabelled)
            unlabelled = p;
    }
    ASSERT_NE(nullptr, labelled);
    ASSERT_NE(nullptr, unlabelled);
    const wxPoint centre = LabelCentre(ruler, labelled);
    Mouse(ruler, wxEVT_MOTION, centre.x, centre.y);
    EXPECT_EQ(labelled->GetItemName() + wxString::Format(wxS(" = %g"), labelled->GetValue()), ruler->GetToolTipText());
    const int mark = ruler->PositionToPixel(unlabelled);
    Mouse(ruler, wxEVT_MOTION, mark, l.BandBottom() + 3);
    Position* named = ruler->RulerCore::HitTest(mark, l.BandBottom() + 3);
    ASSERT_NE(nullptr, named);
    EXPECT_FALSE(ruler->HasLabel(named));
    EXPECT_EQ(mark, ruler->PositionToPixel(named));
    EXPECT_EQ(named->GetItemName() + wxString::Format(wxS(" = %g"), named->GetValue()), ruler->GetToolTipText());
    ruler->SetMeasurement(nullptr);
}

// A paint of part of the window draws only what reaches into that part, and
// leaves the same pixels as a paint of all of it.
TEST_F(RulerTest, PaintingPartOfTheRulerMatchesPaintingAllOfIt) {
    BuildModel(wxS("Part"));
    RatingProbe* ruler = ShowRating();
    ruler->SetCurrentPosition(ruler->FindPositionByItemID(beta->GetID()));
    ruler->Refresh(false);
    ruler->Update();
    guitest::Settle();
    const wxImage whole = guitest::ClientImage(ruler);
    ASSERT_TRUE(whole.IsOk());

    // Beta stands at 53, pixel 414; the others' labels lie outside the strip.
    ruler->labelsDrawn.clear();
    ruler->RefreshRect(wxRect(300, 0, 120, 250), false);
    ruler->Update();
    guitest::Settle();
    EXPECT_EQ(std::vector<Position*>{ruler->FindPositionByItemID(beta->GetID())}, ruler->labelsDrawn);
    const wxImage part = guitest::ClientImage(ruler);
    ASSERT_EQ(whole.GetSize(), part.GetSize());
    int differing = 0;
    for (int y = 0; y < whole.GetHeight(); ++y)
        for (int x = 0; x < whole.GetWidth(); ++x)
            differing += Pixel(whole, x, y) != Pixel(part, x, y);
    EXPECT_EQ(0, differing);
}

// The tooltip names what is under the pointer now, with its value now.
TEST_F(RulerTest, TooltipsFollowTheValueAndGoWithTheirItem) {
    BuildModel(wxS("Tips"));
    RatingProbe* ruler = ShowRating();
    Position* b = ruler->FindPositionByItemID(beta->GetID());
    const wxPoint p = LabelCentre(ruler, b);
    Mouse(ruler, wxEVT_LEFT_DOWN, p.x, p.y, true);
    Mouse(ruler, wxEVT_LEFT_UP, p.x, p.y);
    Mouse(ruler, wxEVT_MOTION, p.x, p.y);
    EXPECT_EQ(wxS("Beta = 53"), ruler->GetToolTipText());

    Key(ruler, wxEVT_KEY_DOWN, WXK_LEFT);
    Key(ruler, wxEVT_KEY_UP, WXK_LEFT);
    ASSERT_NE(53.0, b->GetValue());
    EXPECT_EQ(wxS("Beta = ") + wxString::Format(wxS("%g"), b->GetValue()), ruler->GetToolTipText());
    const double moved = b->GetValue() + 1.0;
    ASSERT_TRUE(ruler->MovePositionTo(beta->GetID(), moved));
    const wxString tip = wxS("Beta = ") + wxString::Format(wxS("%g"), moved);
    EXPECT_EQ(tip, ruler->GetToolTipText());

    // Taken off, the item takes its tooltip along; put back, it shows again.
    ASSERT_TRUE(ruler->RemovePositionOf(beta->GetID()));
    EXPECT_EQ(wxString(), ruler->GetToolTipText());
    ASSERT_TRUE(ruler->ReAddPosition(beta->GetID(), moved));
    EXPECT_EQ(tip, ruler->GetToolTipText());

    // Another rating in its place, or the pointer gone: no tooltip.
    ruler->SetMeasurement(nullptr);
    EXPECT_EQ(wxString(), ruler->GetToolTipText());
    ruler->SetMeasurement(rating);
    Mouse(ruler, wxEVT_LEAVE_WINDOW, p.x, p.y);
    EXPECT_EQ(wxString(), ruler->GetToolTipText());
}

TEST_F(RulerTest, ReadOnlyRulerOnlyShowsTooltips) {
    BuildModel(wxS("ReadOnly"));
    rating->SetReadOnly(true);
    RatingProbe* ruler = ShowRating();
    Position* b = ruler->FindPositionByItemID(beta->GetID());
    const wxPoint p = LabelCentre(ruler, b);
    Mouse(ruler, wxEVT_LEFT_DOWN, p.x, p.y, true);
    Mouse(ruler, wxEVT_MOTION, p.x + 40, p.y, true);
    Mouse(ruler, wxEVT_LEFT_UP, p.x + 40, p.y);
    EXPECT_EQ(nullptr, ruler->GetSelectedPosition());
    EXPECT_EQ(nullptr, ruler->GetDraggedPosition());
    EXPECT_DOUBLE_EQ(53.0, b->GetValue());
    Mouse(ruler, wxEVT_RIGHT_DOWN, p.x, p.y);
    EXPECT_EQ(0, ruler->menusShown);
    Key(ruler, wxEVT_KEY_DOWN, WXK_RIGHT);
    EXPECT_DOUBLE_EQ(53.0, b->GetValue());

    Mouse(ruler, wxEVT_MOTION, p.x, p.y);
    EXPECT_EQ(wxS("Beta = 53"), ruler->GetToolTipText());
    Mouse(ruler, wxEVT_MOTION, 5, 5);
    EXPECT_EQ(wxString(), ruler->GetToolTipText());
    EXPECT_FALSE(ruler->IsModified());
}

TEST_F(RulerTest, EachEditUndoesOnceAndAddAllTakesOffOnlyWhatItPlaced) {
    BuildModel(wxS("Undo"));
    RatingProbe* ruler = ShowRating();
    Position* a = ruler->FindPositionByItemID(alpha->GetID());

    // Kind 2: the removed item comes back at its value.
    ruler->RemovePosition(a);
    EXPECT_EQ(nullptr, ruler->FindPositionByItemID(alpha->GetID()));
    ASSERT_EQ(PositionChangeKind::Removed, ruler->GetUndo()->GetKind());
    EXPECT_TRUE(ruler->Undo());
    ASSERT_NE(nullptr, ruler->FindPositionByItemID(alpha->GetID()));
    EXPECT_DOUBLE_EQ(23.0, ruler->FindPositionByItemID(alpha->GetID())->GetValue());
    EXPECT_FALSE(ruler->CanUndo());
    EXPECT_FALSE(ruler->Undo());

    // Kind 1: an added item goes again; kind 3: a move goes back.
    Alternative* delta = AddAlternative(*m->model, wxS("Delta"));
    ruler->AddItemAtPixel(delta, ruler->ValueToPixel(60));
    ASSERT_EQ(PositionChangeKind::Added, ruler->GetUndo()->GetKind());
    EXPECT_TRUE(ruler->Undo());
    EXPECT_FALSE(ruler->IsItemPlaced(delta));
    EXPECT_FALSE(ruler->CanUndo());
    ruler->SetUndo(std::make_unique<PositionChange>(ruler, beta->GetID(), 53.0, PositionChangeKind::Moved));
    ruler->MovePositionTo(beta->GetID(), 90.0);
    EXPECT_TRUE(ruler->Undo());
    EXPECT_DOUBLE_EQ(53.0, ruler->FindPositionByItemID(beta->GetID())->GetValue());
    EXPECT_FALSE(ruler->CanUndo());

    // Kind 4 with Beta already placed: Add All places the other four at
    // 75, 125, 175 and 225 pixels, and its undo keeps Beta.
    ruler->RemovePosition(ruler->FindPositionByItemID(alpha->GetID()));
    ruler->RemovePosition(ruler->FindPositionByItemID(gamma->GetID()));
    Alternative* epsilon = AddAlternative(*m->model, wxS("Epsilon"));
    wxMenu offer;
    EXPECT_TRUE(ruler->FillAddItemMenu(&offer));
    EXPECT_NE(nullptr, offer.FindItem(RulerCommandIds::AddAll));
    EXPECT_TRUE(Command(ruler, RulerCommandIds::AddAll));
    const std::vector<std::pair<Alternative*, int>> placed = {{alpha, 75}, {gamma, 125}, {delta, 175}, {epsilon, 225}};
    for (const auto& [item, pixel] : placed) {
        Position* position = ruler->FindPositionByItemID(item->GetID());
        ASSERT_NE(nullptr, position) << item->GetName();
        EXPECT_DOUBLE_EQ(ruler->PixelToValue(pixel), position->GetValue()) << item->GetName();
    }
    ASSERT_EQ(PositionChangeKind::AddedAll, ruler->GetUndo()->GetKind());
    EXPECT_TRUE(ruler->Undo());
    EXPECT_TRUE(ruler->IsItemPlaced(beta));
    for (const auto& entry : placed)
        EXPECT_FALSE(ruler->IsItemPlaced(entry.first)) << entry.first->GetName();
    EXPECT_FALSE(ruler->CanUndo());

    // One unplaced item: no "Add All" on offer. A non-candidate is not re-added.
    ruler->ReAddPosition(alpha->GetID(), 10);
    ruler->ReAddPosition(gamma->GetID(), 20);
    ruler->ReAddPosition(delta->GetID(), 30);
    wxMenu single;
    EXPECT_TRUE(ruler->FillAddItemMenu(&single));
    EXPECT_EQ(nullptr, single.FindItem(RulerCommandIds::AddAll));
    EXPECT_EQ(wxS("Epsilon"), single.FindItem(RulerCommandIds::AddItemBase)->GetItemLabelText());
    EXPECT_FALSE(ruler->ReAddPosition(9999, 5.0));

    // Add All clamps to the fixed ends: on a narrow scale 175 pixels lie past 100.
    ruler->SetScaleWidth(60);
    ruler->RemovePosition(ruler->FindPositionByItemID(alpha->GetID()));
    ruler->RemovePosition(ruler->FindPositionByItemID(gamma->GetID()));
    ruler->AddAllItems(75, 50, true);
    EXPECT_DOUBLE_EQ(0.0, ruler->FindPositionByItemID(alpha->GetID())->GetValue());
    EXPECT_NEAR(83.0 + 1.0 / 3.0, ruler->FindPositionByItemID(gamma->GetID())->GetValue(), 1e-9);
    EXPECT_DOUBLE_EQ(100.0, ruler->FindPositionByItemID(epsilon->GetID())->GetValue());
}

TEST_F(RulerTest, WeightingRulerMarksWeightsStaleAndRefusesNegativeValues) {
    BuildModel(wxS("Weights"));
    WeightingProbe* ruler = ShowWeighting();
    Model& model = *m->model;
    Position* q1 = ruler->FindPositionByName(wxS("Q1"));
    ASSERT_FALSE(model.IsWeightsStale());
    ruler->MovePositionTo(q1->GetItemID(), 15.0);
    EXPECT_TRUE(model.IsWeightsStale()); // before any save
    EXPECT_TRUE(ruler->IsModified());

    ruler->MovePositionTo(q1->GetItemID(), -5.0);
    EXPECT_DOUBLE_EQ(15.0, q1->GetValue());
    EXPECT_FALSE(ruler->AddPosition(new Position(quality, -1.0)));
    EXPECT_DOUBLE_EQ(0.0, ruler->GetScaleMinimum());

    // Add All places the unweighted children at 10, 20, 30, 40.
    for (const wxString name : {wxS("Q1"), wxS("Q2"), wxS("Q3"), wxS("Q4")})
        ruler->RemovePosition(ruler->FindPositionByName(name));
    EXPECT_TRUE(Command(ruler, RulerCommandIds::AddAll));
    for (int i = 1; i <= 4; ++i)
        EXPECT_DOUBLE_EQ(10.0 * i, ruler->FindPositionByName(wxString::Format("Q%d", i))->GetValue());

    // With two shown items left, the higher is the right anchor and the
    // lower the current one; with one, no current item.
    Position* q3 = ruler->FindPositionByName(wxS("Q3"));
    Position* q4 = ruler->FindPositionByName(wxS("Q4"));
    ruler->SetPositionVisible(ruler->FindPositionByName(wxS("Q1")), false);
    ruler->SetPositionVisible(ruler->FindPositionByName(wxS("Q2")), false);
    EXPECT_EQ(q4, ruler->GetRightPosition());
    EXPECT_EQ(q3, ruler->GetCurrentPosition());
    ruler->SetPositionVisible(q4, false);
    EXPECT_EQ(q3, ruler->GetRightPosition());
    EXPECT_EQ(nullptr, ruler->GetCurrentPosition());
    ruler->SetPositionVisible(q4, true);
    EXPECT_EQ(q4, ruler->GetRightPosition());
    EXPECT_EQ(q3, ruler->GetCurrentPosition());
}

TEST_F(RulerTest, ContextMenusFollowTheTrimmedRulerMenu) {
    BuildModel(wxS("Menus"));
    RatingProbe* ruler = ShowRating();
    Position* b = ruler->FindPositionByItemID(beta->GetID());
    ruler->RemovePosition(ruler->FindPositionByItemID(alpha->GetID()));
    ruler->RemovePosition(ruler->FindPositionByItemID(gamma->GetID()));

    // Empty space: Add Alternative with its submenu, labels without mnemonics.
    Mouse(ruler, wxEVT_RIGHT_DOWN, 300, 260);
    ASSERT_EQ(1, ruler->menusShown);
    const std::vector<int> empty = {
        RulerCommandIds::AddAlternative, wxID_SEPARATOR, RulerCommandIds::ClearLeft,    RulerCommandIds::ClearRight,
        RulerCommandIds::Expand,         wxID_SEPARATOR, RulerCommandIds::ShowAllItems, RulerCommandIds::HideAllItems};
    EXPECT_EQ(empty, ruler->shownIds);
    std::unique_ptr<wxMenu> menu(ruler->CreateContextMenu());
    wxMenuItem* add = menu->FindItem(RulerCommandIds::AddAlternative);
    ASSERT_NE(nullptr, add);
    EXPECT_EQ(wxS("Add Alternative"), add->GetItemLabel());
    ASSERT_NE(nullptr, add->GetSubMenu());
    EXPECT_EQ(4u, add->GetSubMenu()->GetMenuItemCount()); // Add All, separator, Alpha, Gamma
    EXPECT_EQ(wxS("Clear Left"), menu->FindItem(RulerCommandIds::ClearLeft)->GetItemLabel());

    // On an item: the anchor commands and Remove; Set Left from there
    // means the pressed item, not the keyboard selection.
    const wxPoint p = LabelCentre(ruler, b);
    Mouse(ruler, wxEVT_RIGHT_DOWN, p.x, p.y);
    const std::vector<int> onItem = {RulerCommandIds::SetLeft,   RulerCommandIds::SetRight,   wxID_SEPARATOR,
                                     RulerCommandIds::ClearLeft, RulerCommandIds::ClearRight, wxID_SEPARATOR,
                                     RulerCommandIds::Remove};
    EXPECT_EQ(onItem, ruler->shownIds);
    EXPECT_EQ(b, ruler->GetSelectedPosition());
    EXPECT_TRUE(Enabled(ruler, RulerCommandIds::SetLeft));
    EXPECT_TRUE(Command(ruler, RulerCommandIds::SetLeft));
    EXPECT_EQ(b, ruler->GetLeftPosition());
    EXPECT_FALSE(Enabled(ruler, RulerCommandIds::SetLeft));
    EXPECT_TRUE(Command(ruler, RulerCommandIds::ClearLeft));
    EXPECT_EQ(wxS("Z/0"), ruler->GetLeftPosition()->GetItemName());
    EXPECT_TRUE(Command(ruler, RulerCommandIds::Remove));
    EXPECT_FALSE(ruler->IsItemPlaced(beta));
    EXPECT_EQ(nullptr, ruler->GetPressedPosition());

    // The Ruler menu's Add Alternative submenu is refilled by update-UI.
    EXPECT_TRUE(Enabled(ruler, RulerCommandIds::AddAlternative));
    EXPECT_EQ(5u, rulerMenu->FindItem(RulerCommandIds::AddAlternative)->GetSubMenu()->GetMenuItemCount());
    EXPECT_FALSE(Enabled(ruler, RulerCommandIds::SaveAllRulers));
    EXPECT_FALSE(Enabled(ruler, RulerCommandIds::Expand)); // both ends fixed

    // A decision-maker weighting: the trimmed Add Decision Maker is left
    // out of the menu and stays disabled, without touching a missing entry.
    Measurement* dmWeighting =
        m->model->CreateMeasurement(quality, wxS("DM Weights"), wxString(), MeasurementDMWeighting, false, nullptr);
    ASSERT_NE(nullptr, dmWeighting);
    m->model->LoadPositions(dmWeighting);
    auto* weights = new WeightingProbe(frame, rulerMenu.get(), &m->model->GetDecisionMakers());
    Show(weights, dmWeighting);
    ASSERT_GE(weights->GetItemCount(), 1u);
    Mouse(weights, wxEVT_RIGHT_DOWN, 300, 260);
    const std::vector<int> common = {RulerCommandIds::Expand, wxID_SEPARATOR, RulerCommandIds::ShowAllItems,
                                     RulerCommandIds::HideAllItems};
    EXPECT_EQ(common, weights->shownIds);
    EXPECT_FALSE(Enabled(weights, RulerCommandIds::AddDecisionMaker));
    EXPECT_FALSE(Enabled(weights, RulerCommandIds::AddCriterion));

    // A criteria weighting offers Add Criterion once a child is unplaced.
    WeightingProbe* criteria = ShowWeighting();
    criteria->RemovePosition(criteria->FindPositionByName(wxS("Q2")));
    Mouse(criteria, wxEVT_RIGHT_DOWN, 300, 260);
    EXPECT_EQ(RulerCommandIds::AddCriterion, criteria->shownIds.front());
    EXPECT_TRUE(Enabled(criteria, RulerCommandIds::AddCriterion));
    EXPECT_TRUE(Enabled(criteria, RulerCommandIds::Expand));
    EXPECT_FALSE(Enabled(criteria, RulerCommandIds::SetLeft));
}

TEST_F(RulerTest, DestroyedMidDragTellsNoOwnerAndSidePanel) {
    BuildModel(wxS("Destroy"));
    CountingSidePanel panel;
    RatingProbe* ruler = ShowRating();
    ruler->SetSidePanel(&panel);
    Position* b = ruler->FindPositionByItemID(beta->GetID());
    const wxPoint p = LabelCentre(ruler, b);
    Mouse(ruler, wxEVT_LEFT_DOWN, p.x, p.y, true);
    Mouse(ruler, wxEVT_MOTION, p.x + 10, p.y, true);
    Mouse(ruler, wxEVT_MOTION, p.x + 40, p.y, true);
    ASSERT_EQ(b, ruler->GetDraggedPosition());
    EXPECT_TRUE(ruler->IsModified());
    const int lines = static_cast<int>(m->sink.lines.size());
    const int changes = panel.changes;
    const double dragged = b->GetValue();
    EXPECT_GT(dragged, 53.0);

    delete ruler;
    EXPECT_EQ(lines, static_cast<int>(m->sink.lines.size()));
    EXPECT_EQ(changes, panel.changes);
    EXPECT_DOUBLE_EQ(dragged, ValueOf(*m->model, rating, wxS("Beta")));
    EXPECT_FALSE(wxWindow::GetCapture());
}

TEST_F(RulerTest, ReloadedMeasurementLeavesNoFreedPositionBehind) {
    BuildModel(wxS("Reload"));
    RatingProbe* ruler = ShowRating();
    RatingProbe* overlay = ShowRating();
    Position* b = ruler->FindPositionByItemID(beta->GetID());
    ruler->SetCurrentPosition(b);
    ruler->SetSelectedPosition(b);
    ruler->SetLeftPosition(ruler->FindPositionByItemID(alpha->GetID()));
    Paint(ruler);

    // A re-read from the store, as after generation: unload, load, reload.
    rating->Unload();
    m->model->LoadPositions(rating);
    ruler->ReloadMeasurement();
    EXPECT_EQ(nullptr, ruler->GetCurrentPosition());
    EXPECT_EQ(nullptr, ruler->GetSelectedPosition());
    EXPECT_EQ(wxS("Z/0"), ruler->GetLeftPosition()->GetItemName());
    EXPECT_EQ(5, ruler->CountPositions(Visibility::Any, PositionClass::Any));
    Paint(ruler);
    EXPECT_DOUBLE_EQ(53.0, ruler->FindPositionByItemID(beta->GetID())->GetValue());

    // Callers that replace positions first let go of them, so a paint in
    // between touches nothing freed either; the other ruler on the same
    // measurement is told of nothing and reloads too.
    ruler->ForgetPositions();
    overlay->ForgetPositions();
    rating->Unload();
    Paint(ruler);
    Paint(overlay);
    m->model->LoadPositions(rating);
    ruler->ReloadMeasurement();
    overlay->ReloadMeasurement();
    EXPECT_EQ(5, overlay->CountPositions(Visibility::Any, PositionClass::Any));
    Paint(overlay);

    // A deleted item leaves every ruler at once.
    Position* a = ruler->FindPositionByItemID(alpha->GetID());
    ruler->SetCurrentPosition(a);
    ASSERT_NE(nullptr, m->model->DeleteAlternative(alpha));
    alpha = nullptr;
    EXPECT_EQ(4, ruler->CountPositions(Visibility::Any, PositionClass::Any));
    EXPECT_EQ(nullptr, ruler->GetCurrentPosition());
    Paint(ruler);
}

// The rulers hear removals from the model, not from the items' deaths: an
// item handed back and still alive is off every ruler all the same.
TEST_F(RulerTest, RulersDropWhatTheModelRemovesThoughNobodyFreedIt) {
    BuildModel(wxS("Removals"));
    RatingProbe* ruler = ShowRating();
    WeightingProbe* weights = ShowWeighting();
    CountingSidePanel panel;
    ruler->SetSidePanel(&panel);
    ruler->SetCurrentPosition(ruler->FindPositionByItemID(beta->GetID()));
    ASSERT_NE(nullptr, ruler->GetCurrentPosition());

    const std::unique_ptr<Alternative> alternative = m->model->DeleteAlternative(beta);
    ASSERT_EQ(beta, alternative.get());
    EXPECT_EQ(wxS("Beta"), alternative->GetName());
    EXPECT_EQ(nullptr, ruler->FindPositionByItemID(beta->GetID()));
    EXPECT_EQ(nullptr, ruler->GetCurrentPosition());
    EXPECT_EQ(1, panel.changes);
    // The rating let go of its value too, not only the window.
    EXPECT_EQ(nullptr, rating->FindPositionOf(beta));
    EXPECT_EQ(2u, rating->GetPositionCount());
    ruler->ReloadMeasurement();
    EXPECT_EQ(nullptr, ruler->FindPositionByItemID(beta->GetID()));

    Criterion* q1 = quality->GetChild(0);
    const std::unique_ptr<Criterion> criterion = m->model->DeleteCriterion(q1);
    ASSERT_EQ(q1, criterion.get());
    EXPECT_EQ(nullptr, weights->FindPositionByItemID(q1->GetID()));
    EXPECT_EQ(3u, weighting->GetPositionCount());
    EXPECT_EQ(nullptr, weighting->FindPositionOf(q1));
    Paint(ruler);
    Paint(weights);

    // Undo of a cut reads the alternative back under a new id and gives its
    // value back: the model announces the values and the ruler shows them.
    ASSERT_TRUE(m->Commands().DeleteItem(gamma, DeleteReason::Cut));
    EXPECT_EQ(nullptr, ruler->FindPositionByName(wxS("Gamma")));
    ASSERT_TRUE(m->undo.Undo(nullptr));
    const Position* back = ruler->FindPositionByName(wxS("Gamma"));
    ASSERT_NE(nullptr, back);
    EXPECT_DOUBLE_EQ(77.0, back->GetValue());
    Paint(ruler);
}

TEST_F(RulerTest, SaveWritesTheValuesLogsAndRetitlesThePage) {
    BuildModel(wxS("Save"));
    auto* notebook = new wxAuiNotebook(frame, wxID_ANY);
    notebook->SetSize(800, 300);
    m->controller.SetNotebook(notebook);
    auto* ruler = new RatingProbe(notebook, rulerMenu.get(), false);
    notebook->AddPage(ruler, wxS("page"), true);
    Show(ruler, rating);
    CountingSidePanel panel;
    ruler->SetSidePanel(&panel);
    EXPECT_EQ(0, m->controller.GetPages().FindEditorIndex(rating));
    EXPECT_EQ(ruler, m->controller.GetCurrentEditor());

    ruler->MovePositionTo(gamma->GetID(), 88.5);
    EXPECT_EQ(wxS("Cost:Ratings"), notebook->GetPageText(0));
    EXPECT_TRUE(Enabled(ruler, RulerCommandIds::SaveRuler));

    panel.confirm = false; // the side panel may keep the ruler modified
    EXPECT_FALSE(ruler->Save());
    EXPECT_TRUE(ruler->IsModified());
    panel.confirm = true;
    m->sink.lines.clear();
    EXPECT_TRUE(Command(ruler, RulerCommandIds::SaveRuler));
    EXPECT_FALSE(ruler->IsModified());
    const std::vector<wxString> logged = {wxS("Rating 'Ratings' saved.")};
    EXPECT_EQ(logged, m->sink.lines);
    EXPECT_EQ(nullptr, m->undo.GetRecord());

    // The values are in the file.
    notebook->DeletePage(0);
    const wxString name = wxS("Save");
    m.reset();
    ControlledModel reopened(name, false);
    Criterion* cost = reopened.Root()->GetChild(0);
    reopened.model->LoadCriterion(cost);
    Measurement* stored = cost->GetMeasurement(0);
    EXPECT_DOUBLE_EQ(88.5, ValueOf(*reopened.model, stored, wxS("Gamma")));
    EXPECT_DOUBLE_EQ(53.0, ValueOf(*reopened.model, stored, wxS("Beta")));

    // A save the model refuses reports the model's error and stays modified.
    reopened.model->GetPermissionChecker().SetRole(Role::ReadOnly);
    EXPECT_FALSE(reopened.controller.GetCommands().SaveMeasurement(stored));
    EXPECT_EQ(std::vector<int>{26}, reopened.sink.errors);
}

TEST_F(RulerTest, ReferenceRatingsAsRulerAndAsOverlay) {
    BuildModel(wxS("Reference"));
    Model& model = *m->model;
    Alternative* low = AddAlternative(model, wxS("Low"), wxString(), true);
    Alternative* high = AddAlternative(model, wxS("High"), wxString(), true);
    Measurement* reference =
        AddMeasurement(model, nullptr, wxString(), MeasurementRating, true, nullptr, {{low, 10.0}, {high, 90.0}});
    ASSERT_NE(nullptr, reference);

    // Edited itself, a reference rating places the reference alternatives;
    // Show All and Hide All are not offered on it.
    RatingProbe* own = Show(new RatingProbe(frame, rulerMenu.get(), false), reference);
    ASSERT_EQ(2u, own->GetItemCount());
    EXPECT_EQ(low, own->GetItem(0));
    EXPECT_EQ(nullptr, own->FindItem(alpha->GetID()));
    EXPECT_FALSE(Enabled(own, RulerCommandIds::ShowAllItems));
    EXPECT_FALSE(Enabled(own, RulerCommandIds::HideAllItems));

    // Laid over a rating, its items are drawn but never movable; they go
    // with the overlay.
    RatingProbe* ruler = ShowRating();
    EXPECT_TRUE(Enabled(ruler, RulerCommandIds::HideAllItems));
    ruler->SetReferenceMeasurement(reference);
    Position* overlaid = ruler->FindPositionByItemID(low->GetID());
    ASSERT_NE(nullptr, overlaid);
    EXPECT_FALSE(ruler->IsMovable(overlaid));
    EXPECT_EQ(7, ruler->CountPositions(Visibility::Shown, PositionClass::Any));
    EXPECT_EQ(3, ruler->CountPositions(Visibility::Shown, PositionClass::Movable));
    guitest::SaveImage(Paint(ruler), wxS("ruler_reference_overlay"));
    const wxPoint p = LabelCentre(ruler, overlaid);
    Mouse(ruler, wxEVT_LEFT_DOWN, p.x, p.y, true);
    Mouse(ruler, wxEVT_MOTION, p.x + 30, p.y, true);
    EXPECT_EQ(nullptr, ruler->GetDraggedPosition());
    Mouse(ruler, wxEVT_LEFT_UP, p.x + 30, p.y);
    EXPECT_DOUBLE_EQ(10.0, overlaid->GetValue());

    own->Destroy();
    ASSERT_NE(nullptr, model.DeleteMeasurement(reference));
    EXPECT_EQ(nullptr, ruler->GetReferenceMeasurement());
    EXPECT_EQ(nullptr, ruler->FindPositionByItemID(low->GetID()));
    EXPECT_EQ(5, ruler->CountPositions(Visibility::Shown, PositionClass::Any));
    Paint(ruler);
}

TEST_F(RulerTest, ClearingAnOverlayThatIsNotThereRebuildsNothing) {
    BuildModel(wxS("NoOverlay"));
    Model& model = *m->model;
    Alternative* low = AddAlternative(model, wxS("Low"), wxString(), true);
    Measurement* reference =
        AddMeasurement(model, nullptr, wxString(), MeasurementRating, true, nullptr, {{low, 10.0}});
    ASSERT_NE(nullptr, reference);
    RatingProbe* ruler = ShowRating();
    CountingSidePanel panel;
    ruler->SetSidePanel(&panel);
    Position* current = ruler->FindPositionByItemID(beta->GetID());
    ruler->SetCurrentPosition(current);
    ASSERT_EQ(current, ruler->GetCurrentPosition());

    // Every change of page asks this: on a large ruler a rebuild is a full
    // new layout, and it would drop the current item too.
    ruler->SetReferenceMeasurement(nullptr);
    EXPECT_EQ(0, panel.changes);
    EXPECT_EQ(current, ruler->GetCurrentPosition());
    EXPECT_EQ(5, ruler->CountPositions(Visibility::Shown, PositionClass::Any));

    // An overlay that is there does come and go.
    ruler->SetReferenceMeasurement(reference);
    EXPECT_EQ(6, ruler->CountPositions(Visibility::Shown, PositionClass::Any));
    const int changes = panel.changes;
    EXPECT_GT(changes, 0);
    ruler->SetReferenceMeasurement(nullptr);
    EXPECT_GT(panel.changes, changes);
    EXPECT_EQ(nullptr, ruler->FindPositionByItemID(low->GetID()));
    EXPECT_EQ(5, ruler->CountPositions(Visibility::Shown, PositionClass::Any));
    ruler->SetSidePanel(nullptr);
}

TEST_F(RulerTest, SharedLabelWidthsMatchTheToolkitAndFollowTheFont) {
    LabelWidthCache cache;
    const wxFont& normal = RulerLabelFont(RulerFont::Normal);
    const wxFont& bold = RulerLabelFont(RulerFont::Bold);
    const wxFont large = normal.Scaled(3.0f);
    const auto direct = [this](const wxString& text, const wxFont& font) {
        int width = 0;
        int height = 0;
        frame->GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
        return width;
    };
    const wxString texts[] = {wxS("Alpha"), wxS("Alternative 100000"), wxS("W"), wxString(),
                              wxS("\u00c9t\u00e9 \u4e2d")};
    // Asked twice: the second answer comes from the cache and must still be
    // the toolkit's own, in each face apart.
    for (int pass = 0; pass < 2; ++pass)
        for (const wxFont* font : {&normal, &bold, &large})
            for (const wxString& text : texts)
                EXPECT_EQ(direct(text, *font), cache.TextWidth(*frame, text, *font))
                    << text << " pass " << pass << " " << font->GetNativeFontInfoDesc();
    EXPECT_EQ(3 * std::size(texts), cache.GetSize());
    EXPECT_LT(cache.TextWidth(*frame, wxS("Alternative 100000"), normal),
              cache.TextWidth(*frame, wxS("Alternative 100000"), large));
}

TEST_F(RulerTest, NamesMeasuredTogetherAreAsWideAsTheToolkitSays) {
    // Shaped without a layout each, a name must still come out as wide as
    // the toolkit's own measure of it: kerning, ligatures, marks, scripts
    // right to left, fallback fonts, spaces at either end, and the texts a
    // layout alone handles.
    const std::vector<wxString> texts = {wxS("Alternative 100000"),
                                         wxS("AVATAR To Wa"),
                                         wxS("office ffi fl"),
                                         wxS("é ạ̈"),
                                         wxS("שלום"),
                                         wxS("abc مرحبا 123"),
                                         wxS("中文名"),
                                         wxS("😀 smile"),
                                         wxS(" padded  "),
                                         wxS("a‍b"),
                                         wxS("tab	here"),
                                         wxS("two\nlines"),
                                         wxS("W"),
                                         wxS("123 456"),
                                         wxS("(12) 9%"),
                                         wxS(" "),
                                         wxS("-"),
                                         wxS("1a"),
                                         wxS("Total: 99!"),
                                         wxString()};
    std::vector<const wxString*> asked;
    for (const wxString& text : texts)
        asked.push_back(&text);
    asked.push_back(nullptr);
    const wxFont& normal = RulerLabelFont(RulerFont::Normal);
    const wxFont italic = RulerLabelFont(RulerFont::Italic);
    const wxFont large = RulerLabelFont(RulerFont::Bold).Scaled(2.5f);
    for (const wxFont* font : {&normal, &italic, &large}) {
        int ticks = 0;
        const std::vector<int> widths = MeasureTextWidths(*frame, *font, asked, [&ticks] { ++ticks; });
        ASSERT_EQ(asked.size(), widths.size());
        EXPECT_GT(ticks, 0);
        for (size_t i = 0; i < texts.size(); ++i) {
            int width = 0;
            int height = 0;
            frame->GetTextExtent(texts[i], &width, &height, nullptr, nullptr, font);
            EXPECT_EQ(width, widths[i]) << texts[i] << " in " << font->GetNativeFontInfoDesc();
        }
        EXPECT_EQ(0, widths.back()) << "no text, no width";
    }
}

} // namespace
