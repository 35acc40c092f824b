// The shipped sample model, opened and solved through the real VLMLib: the
// numbers a newcomer sees, worked out here by hand from the solver's formula.
#include "SolveTestSupport.h"
#include "TestFiles.h"
#include "model/Model.h"
#include "solve/SolutionText.h"
#include "solve/SolverBridge.h"
#include "solve/SolverLibrary.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/filefn.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

/// Population standard deviation of one ruler's three values.
double Spread(double a, double b, double c) {
    const double mean = (a + b + c) / 3;
    return std::sqrt(((a - mean) * (a - mean) + (b - mean) * (b - mean) + (c - mean) * (c - mean)) / 3);
}

/// The sample's criteria weights, from its two weightings: the root places
/// Price 50, Location 30, Size 20, and Location places Commute 60, Schools 40.
/// One weighting gives weights in the ratio of its values; a leaf's global
/// weight is the product along its path.
constexpr double kPrice = 0.5;
constexpr double kCommute = 0.3 * 0.6;
constexpr double kSchools = 0.3 * 0.4;
constexpr double kSize = 0.2;

/// The sample's ratings, one per leaf, for the cottage, the apartment and the house.
struct Ratings {
    double price[3] = {40, 25, 85}; // lower is better: counts negatively
    double commute[3] = {55, 85, 20};
    double schools[3] = {75, 35, 90};
    double size[3] = {50, 30, 95};
};

/// Every ruler's values divided by their spread and multiplied by the
/// criterion's global weight, summed per alternative, then stretched so the
/// best is 100 and the worst 0. (The decision maker's weight and the norm
/// factor are the same on every ruler of a one-owner model and cancel.)
std::map<wxString, double> Expected(const Ratings& r) {
    const double sPrice = Spread(r.price[0], r.price[1], r.price[2]);
    const double sCommute = Spread(r.commute[0], r.commute[1], r.commute[2]);
    const double sSchools = Spread(r.schools[0], r.schools[1], r.schools[2]);
    const double sSize = Spread(r.size[0], r.size[1], r.size[2]);
    double sum[3];
    for (int j = 0; j < 3; ++j)
        sum[j] = -r.price[j] / sPrice * kPrice + r.commute[j] / sCommute * kCommute +
                 r.schools[j] / sSchools * kSchools + r.size[j] / sSize * kSize;
    const double lo = std::min({sum[0], sum[1], sum[2]});
    const double hi = std::max({sum[0], sum[1], sum[2]});
    return {{wxS("Maple Street Cottage"), 100 * (sum[0] - lo) / (hi - lo)},
            {wxS("Riverside Apartment"), 100 * (sum[1] - lo) / (hi - lo)},
            {wxS("Hilltop House"), 100 * (sum[2] - lo) / (hi - lo)}};
}

struct SampleModelTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(SolverLibrary::IsAvailable());
        // The staged file stays as built: work on a copy, as the program does.
        path = testfiles::NewPath(wxS("House Purchase.orvex"));
        ASSERT_TRUE(wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), path));
        model = std::make_unique<Model>();
        model->GetLoginListeners().AddLoginListener(&bridge);
        ASSERT_EQ(ModelErrorNone, model->Open(path));
        model->LoadCriterion(model->GetRootCriterion());
    }

    /// Generates the weights, then solves every alternative; the values by name.
    std::map<wxString, double> Solve() {
        ModelItemFilter& filter = bridge.GetFilter();
        filter.SetModel(model.get());
        filter.SelectAllAlternatives();
        filter.SelectAllDecisionMakers();
        wxArrayString messages;
        SolutionText weights(model.get());
        EXPECT_TRUE(bridge.GenerateWeights(&weights, messages)) << wxJoin(messages, '\n');
        SolutionText text(model.get());
        EXPECT_TRUE(bridge.Solve(&text, messages, nullptr)) << wxJoin(messages, '\n');
        EXPECT_FALSE(text.HasUnmeasuredNodes());
        std::map<wxString, double> values;
        for (const auto& value : text.GetValues())
            values[value->name] = value->value;
        return values;
    }

    Criterion* Child(Criterion* parent, const wxString& name) {
        for (size_t i = 0; i < parent->GetChildCount(); ++i)
            if (parent->GetChild(i)->GetName() == name) {
                model->LoadCriterion(parent->GetChild(i));
                return parent->GetChild(i);
            }
        return nullptr;
    }

    SolverLibrary library;
    SolverBridge bridge;
    wxString path;
    std::unique_ptr<Model> model;
};

TEST_F(SampleModelTest, HoldsWhatTheGuideDescribes) {
    EXPECT_EQ(3u, model->GetAlternativeCount());
    ASSERT_EQ(1u, model->GetDecisionMakers().GetAll()->GetCount());
    EXPECT_EQ(Role::ModelOwner, model->GetCurrentUser().GetRole());
    Criterion* root = model->GetRootCriterion();
    ASSERT_EQ(3u, root->GetChildCount());
    Criterion* price = Child(root, wxS("Price"));
    Criterion* location = Child(root, wxS("Location"));
    ASSERT_TRUE(price && location);
    EXPECT_FALSE(price->IsPreferredHigher());
    EXPECT_EQ(2u, location->GetChildCount());
    EXPECT_TRUE(model->GetAlternative(0)->GetComments().Contains(wxS("Illustrative")));
}

TEST_F(SampleModelTest, SolvesToTheHandWorkedRatingsAndAMoveTo100Changes) {
    const std::map<wxString, double> expected = Expected(Ratings{});
    // By hand: spreads 25.495 (price), 26.562, 23.214, 27.183; sums 0.3438,
    // 0.4874 and -0.3672; so the cottage stands at 83.204.
    EXPECT_NEAR(83.204, expected.at(wxS("Maple Street Cottage")), 0.0005);
    std::map<wxString, double> values = Solve();
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ(wxS("100.000"), wxString::Format(wxS("%.3f"), values[wxS("Riverside Apartment")]));
    EXPECT_EQ(wxS("0.000"), wxString::Format(wxS("%.3f"), values[wxS("Hilltop House")]));
    for (const auto& [name, value] : expected)
        EXPECT_NEAR(value, values[name], 0.0005) << name;

    // The cottage moved to 100 on the Commute rating: it becomes the best
    // (100.000) and the apartment falls to 84.525.
    Criterion* commute = Child(Child(model->GetRootCriterion(), wxS("Location")), wxS("Commute"));
    ASSERT_NE(nullptr, commute);
    ASSERT_EQ(1u, commute->GetMeasurementCount());
    Measurement* rating = commute->GetMeasurement(0);
    model->LoadPositions(rating);
    Position* cottage = rating->FindPositionByItemID(model->GetAlternative(0)->GetID());
    ASSERT_NE(nullptr, cottage);
    ASSERT_EQ(wxS("Maple Street Cottage"), cottage->GetItemName());
    ASSERT_TRUE(cottage->SetValue(100));
    ASSERT_TRUE(model->SaveMeasurementValues(rating));

    Ratings moved;
    moved.commute[0] = 100;
    const std::map<wxString, double> after = Expected(moved);
    EXPECT_NEAR(84.525, after.at(wxS("Riverside Apartment")), 0.0005);
    values = Solve();
    EXPECT_EQ(wxS("100.000"), wxString::Format(wxS("%.3f"), values[wxS("Maple Street Cottage")]));
    EXPECT_EQ(wxS("0.000"), wxString::Format(wxS("%.3f"), values[wxS("Hilltop House")]));
    for (const auto& [name, value] : after)
        EXPECT_NEAR(value, values[name], 0.0005) << name;
}

} // namespace
