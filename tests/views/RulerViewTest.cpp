// Rating and weighting rulers as real windows over a real model file:
// painting, mouse and keyboard, undo, context menus, saving, and the
// lifetime of the positions they point at.
#include "RulerTestSupport.h"

#include "model/Model.h"
#include "views/ModelController.h"

#include <wx/aui/auibook.h>

namespace {

using namespace rulertest;
using namespace xmltest;
using viewtest::ControlledModel;

/// Counts what a ruler tells its owner, like the main window's controller.
class CountingController : public ModelController {
public:
    void UpdateEditorTitle(Measurement* measurement) override {
        ++titleUpdates;
        ModelController::UpdateEditorTitle(measurement);
    }
    int titleUpdates = 0;
};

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
        guitest::Pump(30);
        rulerMenu = TrimmedRulerMenu();
    }
    void TearDown() override {
        frame->Destroy();
        guitest::Pump(30);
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
        ruler->SetOwner(&m->controller);
        guitest::Pump(30);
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

} // namespace
