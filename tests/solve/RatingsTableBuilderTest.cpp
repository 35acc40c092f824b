// The rows of the report tables, as a recording builder receives them from a
// small model file.
#include "solve/RatingsTableBuilder.h"

#include "SolveTestSupport.h"
#include "model/ModelItemFilter.h"
#include "solve/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using solvetest::LoadingController;

/// Writes every call into a transcript.
class RecordingBuilder : public RatingsTableBuilder {
public:
    // A "?" after the path marks a call whose path info names a different criterion from the one
    // passed.
    void AddRatingsCriterion(Criterion* criterion, const CriterionPathInfo& pathInfo) override {
        calls.push_back(wxS("criterion ") + pathInfo.pathText + (pathInfo.criterion == criterion ? wxS("") : wxS("?")));
    }
    void AddRatingsRow(Measurement* rating, const wxString& decisionMakerName,
                       const RatingsRowValues& values) override {
        wxString row = wxS("  row ") + decisionMakerName + wxS(": ");
        // A null rating means the decision maker has no rating on this criterion; " (values?)"
        // shows values that were handed over anyway.
        if (!rating) {
            row << wxS("none") << (values.values ? wxS(" (values?)") : wxS(""));
        } else {
            row << rating->GetName() << (rating->IsObservingItems() ? wxS(" (observing)") : wxS(""));
            // Value i belongs to the filter's alternative i; a NaN value is an alternative with no
            // place and is left out, so a row lists only the placed alternatives, in the filter's
            // order.
            const ModelItemIDList& alternatives = GetFilter()->GetAlternatives();
            for (size_t i = 0; i < values.count; ++i)
                if (!std::isnan(values.values[i]))
                    row << wxS(" ") << alternatives.at(i)->name << wxS("=") << FormatDecimal3(values.values[i]);
        }
        calls.push_back(row);
    }
    // One bracket per entry of the weighting info: local weight, global weight and value text.
    void AddCriterionWeights(Criterion* criterion, int depth) override {
        wxString row = wxString::Format(wxS("weights %d %s"), depth, criterion->GetName());
        WeightingInfoList weights;
        GetWeightingInfo(criterion, weights);
        for (const auto& info : weights)
            row << wxS(" [") << FormatDecimal3(info->localWeight) << wxS(" ") << FormatDecimal3(info->globalWeight)
                << wxS(" '") << info->valueText << wxS("']");
        calls.push_back(row);
    }
    /// With the model's error at that moment.
    void FinishTable() override {
        // -1 stands for no model, so an unbound builder is told apart from error 0.
        calls.push_back(wxString::Format(wxS("finish %d"), GetModel() ? GetModel()->GetLastError() : -1));
    }

    std::vector<wxString> calls;
};

struct RatingsTableBuilderTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(model->EditCriterion(model.Root(), wxS("Goal"), wxString(), true));
        villa = model.AddAlternative(wxS("Villa"));
        flat = model.AddAlternative(wxS("Flat"));
        ann = model.AddDecisionMaker(wxS("Ann"));
        ASSERT_TRUE(villa && flat && ann);
    }

    void Bind() {
        filter.SetModel(&model.Get());
        filter.SelectAllAlternatives();
        filter.SelectAllDecisionMakers();
        builder.SetController(&controller);
        builder.SetFilter(&filter);
    }

    void TearDown() override { builder.SetFilter(nullptr); }

    // The model is declared before the controller, so it is built first and model.Get() is valid
    // when the controller is made from it.
    solvetest::TestModel model;
    LoadingController controller{&model.Get()};
    ModelItemFilter filter;
    RecordingBuilder builder;
    Alternative* villa = nullptr;
    Alternative* flat = nullptr;
    DecisionMaker* ann = nullptr;
};

TEST_F(RatingsTableBuilderTest, RowsComeInPathAndNameOrderIgnoringCase) {
    // Made in this order, so that neither the ids nor a case-sensitive
    // comparison give the order wanted.
    Criterion* gamma = model.AddCriterion(model.Root(), wxS("Gamma"));
    // Gamma is made before beta, so its id is lower, and 'G' sorts before 'b' when case counts;
    // only an order that ignores case puts beta first.
    Criterion* beta = model.AddCriterion(model.Root(), wxS("beta"));
    ASSERT_TRUE(gamma && beta);
    // A name equal to Gamma's but for case, which the model itself would
    // not have made.
    model.Exec(wxString::Format(wxS("INSERT INTO Criterion(ParentID, Name, Comments, IsPreferredHigher, Type) "
                                    "VALUES (%d, 'GAMMA', '', 1, 0)"),
                                model.Root()->GetID()));
    // The row inserted by SQL is seen only after the model is read again; the pointers taken
    // before are replaced below by lookups in the reloaded tree.
    model.Reopen();
    controller.SetModel(&model.Get());
    Criterion* root = model.Root();
    ASSERT_TRUE(controller.LoadCriterion(root, false));
    Criterion* gammaUpper = nullptr;
    for (size_t i = 0; i < root->GetChildCount(); ++i) {
        Criterion* child = root->GetChild(i);
        controller.LoadCriterion(child, false);
        // Exact names pick Gamma and beta; the one child left is GAMMA.
        if (child->GetName() == wxS("Gamma"))
            gamma = child;
        else if (child->GetName() == wxS("beta"))
            beta = child;
        else
            gammaUpper = child;
    }
    ASSERT_NE(nullptr, gammaUpper);
    Alternative* v = nullptr;
    Alternative* f = nullptr;
    // Any alternative not named Villa is taken as Flat.
    for (size_t i = 0; i < model->GetAlternativeCount(); ++i)
        (model->GetAlternative(i)->GetName() == wxS("Villa") ? v : f) = model->GetAlternative(i);
    ASSERT_TRUE(v && f);
    DecisionMaker* owner = model.Owner();
    DecisionMaker* annLoaded = model->GetDecisionMakers().FindByName(wxS("Ann"), true);
    model.Ruler(gamma, owner, wxS("G"), {{v, 10}, {f, 20}});
    model.Ruler(gamma, annLoaded, wxS("G by Ann"), {{v, 30}});
    model.Ruler(beta, owner, wxS("B"), {{v, 40}, {f, 50}});
    model.Ruler(gammaUpper, owner, wxS("GG"), {{f, 60}});
    // The root's weighting places beta at 60 and Gamma at 40 and leaves GAMMA out, so GAMMA's
    // value text is '' in the weights transcript.
    model.Ruler(root, owner, wxS("W"), {{beta, 60}, {gamma, 40}}, true);
    // Ann's id is that of a child criterion: her place on the decision-maker
    // weighting of the root must not pass for that criterion's weight.
    Measurement* dmWeighting =
        model->CreateMeasurement(root, wxS("DMs"), wxString(), MeasurementDMWeighting, false, nullptr);
    ASSERT_NE(nullptr, dmWeighting);
    dmWeighting->AddPosition(new Position(annLoaded, 77));
    ASSERT_TRUE(model->SaveMeasurementValues(dmWeighting));
    ASSERT_TRUE(annLoaded->GetID() == gamma->GetID() || annLoaded->GetID() == beta->GetID() ||
                annLoaded->GetID() == gammaUpper->GetID());
    Bind();

    // Criteria come in path order ignoring case, and within each criterion Ann's row comes before
    // Default User's; "finish 0" means the walk left no model error.
    EXPECT_TRUE(builder.BuildRatings());
    EXPECT_EQ((std::vector<wxString>{
                  wxS("criterion Goal\\beta"),
                  wxS("  row Ann: none"),
                  wxS("  row Default User: B Flat=50.000 Villa=40.000"),
                  // Equal paths ignoring case come in the reverse of their load order.
                  wxS("criterion Goal\\GAMMA"),
                  wxS("  row Ann: none"),
                  wxS("  row Default User: GG Flat=60.000"),
                  wxS("criterion Goal\\Gamma"),
                  wxS("  row Ann: G by Ann Villa=30.000"),
                  wxS("  row Default User: G Flat=20.000 Villa=10.000"),
                  wxS("finish 0"),
              }),
              builder.calls);

    // Cleared so this transcript holds only the weights walk.
    builder.calls.clear();
    EXPECT_TRUE(builder.BuildCriteriaWeights());
    // The visible decision makers by id: the owner, then Ann.
    EXPECT_EQ((std::vector<wxString>{
                  wxS("weights 0 Goal"),
                  wxS("weights 1 beta [1.000 1.000 '60.000'] [1.000 1.000 '']"),
                  wxS("weights 1 GAMMA [1.000 1.000 ''] [1.000 1.000 '']"),
                  wxS("weights 1 Gamma [1.000 1.000 '40.000'] [1.000 1.000 '']"),
              }),
              builder.calls);
}

// The weights table reads the weightings' values only: a leaf's ratings
// stay unloaded, however many values they hold.
TEST_F(RatingsTableBuilderTest, TheCriteriaWeightsLeaveTheRatingsUnloaded) {
    Criterion* cost = model.AddCriterion(model.Root(), wxS("Cost"));
    Criterion* size = model.AddCriterion(model.Root(), wxS("Size"));
    ASSERT_TRUE(cost && size);
    model.Ruler(cost, model.Owner(), wxS("C"), {{villa, 10}, {flat, 20}});
    model.Ruler(model.Root(), model.Owner(), wxS("W"), {{cost, 60}, {size, 40}}, true);
    // Reopened so the test starts from nothing loaded and only what the weights walk loads is
    // marked as loaded.
    model.Reopen();
    controller.SetModel(&model.Get());
    Bind();
    EXPECT_TRUE(builder.BuildCriteriaWeights());
    // Index 0 is the root's line, so index 1 is Cost, the first child.
    EXPECT_EQ(wxS("weights 1 Cost [1.000 1.000 '60.000'] [1.000 1.000 '']"), builder.calls.at(1));
    Criterion* root = model.Root();
    size_t ratings = 0, weightings = 0;
    for (size_t i = 0; i < root->GetChildCount(); ++i)
        for (size_t j = 0; j < root->GetChild(i)->GetMeasurementCount(); ++j, ++ratings)
            EXPECT_FALSE(root->GetChild(i)->GetMeasurement(j)->IsLoaded());
    for (size_t j = 0; j < root->GetMeasurementCount(); ++j, ++weightings)
        EXPECT_TRUE(root->GetMeasurement(j)->IsLoaded());
    // The counts prove the loops above checked a measurement, so the assertions did not pass on
    // empty loops.
    EXPECT_EQ(1u, ratings);
    EXPECT_EQ(1u, weightings);
}

// Known ids are 3, 9 and 7. With onlyKnown, id 5 is not known, so its column stays -1; without it,
// 5 takes 40. Id 7 has no column, so its 30 is dropped, and -4 has no column either.
TEST(AlternativeColumns, EachValueGoesToEveryColumnOfItsId) {
    Alternative house(3, wxS("House")), flat(9, wxS("Flat")), barn(7, wxS("Barn"));
    AlternativeRefs known;
    for (Alternative* alternative : {&house, &flat, &barn})
        known.Add(alternative);
    struct Case {
        std::vector<int> ids;
        bool onlyKnown;
        std::vector<double> values; // -1: no value
    };
    const Case cases[] = {
        {{5, 3, 9, 3}, true, {-1, 10, 20, 10}}, // an id listed twice fills both columns
        {{5, 3, 9, 3}, false, {40, 10, 20, 10}},
        {{9}, true, {20}},
        {{}, true, {}},
        {{1, 2}, true, {-1, -1}},
        // Ids too far apart for a lookup by index.
        {{9, 3, 1000000, 5}, false, {20, 10, 50, 40}},
    };
    const std::pair<int, double> placed[] = {{3, 10}, {9, 20}, {7, 30}, {5, 40}, {1000000, 50}, {-4, 60}};
    for (const Case& c : cases) {
        ModelItemIDList list;
        for (int id : c.ids)
            list.push_back(std::make_unique<ModelItemID>(id, wxS("x")));
        const AlternativeColumns columns(list, c.onlyKnown ? &known : nullptr);
        EXPECT_EQ(c.ids.size(), columns.GetCount());
        // Every column starts at -1 so that a column Place never filled is visible.
        std::vector<double> values(c.ids.size(), -1);
        for (const auto& [id, value] : placed)
            columns.Place(id, value, values.data());
        EXPECT_EQ(c.values, values) << c.ids.size();
    }
}

TEST_F(RatingsTableBuilderTest, NothingToBuildWithoutRatingsOrWithoutAFilter) {
    model.AddCriterion(model.Root(), wxS("Cost"));
    // Unbound: nothing at all, not even the end of a table.
    EXPECT_FALSE(builder.BuildRatings());
    EXPECT_FALSE(builder.BuildCriteriaWeights());
    EXPECT_FALSE(builder.LoadDMWeights());
    EXPECT_EQ(nullptr, builder.GetModel());
    EXPECT_EQ(nullptr, builder.GetAllDecisionMakers());
    EXPECT_TRUE(builder.calls.empty());

    Bind();
    EXPECT_EQ(&model.Get(), builder.GetModel());
    ASSERT_NE(nullptr, builder.GetDecisionMakers());
    // The two decision makers are the owner, Default User, and Ann.
    EXPECT_EQ(2u, builder.GetDecisionMakers()->GetCount());
    // Cost has no ratings, so the build fails, yet the table is still finished and no model error
    // is set.
    EXPECT_FALSE(builder.BuildRatings());
    EXPECT_EQ(std::vector<wxString>{wxS("finish 0")}, builder.calls);
    EXPECT_EQ(0, model->GetLastError());
    EXPECT_TRUE(builder.LoadDMWeights());
    // 0.5 is an even split between the two decision makers at the root.
    EXPECT_DOUBLE_EQ(0.5, builder.GetDMWeightCalculator().GetWeight(model.Root()->GetID(), ann->GetID()));
}

// A criterion the walk cannot load is left out with its subtree, after the
// end of a table that reports it; the walk goes on with its siblings.
TEST_F(RatingsTableBuilderTest, ACriterionThatCannotBeLoadedIsLeftOut) {
    Criterion* cost = model.AddCriterion(model.Root(), wxS("Cost"));
    Criterion* rent = model.AddCriterion(cost, wxS("Rent"));
    model.AddCriterion(model.Root(), wxS("Size"));
    ASSERT_TRUE(cost && rent);
    model.Reopen();

    // Refuses only Cost and passes every other criterion to the base controller.
    struct RefusingController : LoadingController {
        using LoadingController::LoadingController;
        bool LoadCriterion(Criterion* criterion, bool report) override {
            return criterion->GetName() != wxS("Cost") && LoadingController::LoadCriterion(criterion, report);
        }
    } refusing(&model.Get());
    // Bound by hand, without selecting alternatives or decision makers.
    filter.SetModel(&model.Get());
    builder.SetController(&refusing);
    builder.SetFilter(&filter);
    // The walk still succeeds: "finish 1" reports Cost's gap with an error, Rent under Cost never
    // appears, and Size follows.
    EXPECT_TRUE(builder.BuildCriteriaWeights());
    // Whatever the controller left in the model, the gap is an error.
    EXPECT_EQ((std::vector<wxString>{wxS("weights 0 Goal"), wxS("finish 1"),
                                     wxS("weights 1 Size [1.000 1.000 ''] [1.000 1.000 '']")}),
              builder.calls);
}

} // namespace
