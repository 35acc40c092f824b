// The solver bridge driving the real VLMLib on small models: one model per
// outcome of a solve and of a weight generation, the status texts, and whose
// listener the solver is.
#include "solve/SolverBridge.h"

#include "SolveTestSupport.h"
#include "solve/SolutionText.h"
#include "solve/SolverLibrary.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include <algorithm>
#include <vector>

namespace {

using solvetest::Lines;

/// Records the progress it hears; answers false at the chosen report
/// (counted from 1; 0 never stops).
class RecordingListener : public SolverListener {
public:
    explicit RecordingListener(int stopAt = 0) : stopAt_(stopAt) {}
    bool Progress(int percent) override {
        reports.push_back(percent);
        return static_cast<int>(reports.size()) != stopAt_;
    }
    std::vector<int> reports;

private:
    int stopAt_;
};

struct SolverBridgeTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(SolverLibrary::IsAvailable());
        bridge.SetStatusCallback([this](const wxString& text) { status.push_back(text); });
        villa = model.AddAlternative(wxS("Villa"));
        flat = model.AddAlternative(wxS("Flat"));
        cost = model.AddCriterion(model.Root(), wxS("Cost"));
        ASSERT_TRUE(villa && flat && cost);
    }

    void SelectAll() {
        ModelItemFilter& filter = bridge.GetFilter();
        filter.SetModel(&model.Get());
        filter.SelectAllAlternatives();
        filter.SelectAllDecisionMakers();
    }

    bool Solve(SolverListener* listener = nullptr) {
        SelectAll();
        status.clear();
        return bridge.Solve(&text, messages, listener);
    }

    bool Generate() {
        SelectAll();
        status.clear();
        return bridge.GenerateWeights(&text, messages);
    }

    /// The status texts apart from the repeated progress texts.
    std::vector<wxString> StatusSteps() const {
        std::vector<wxString> steps;
        for (const wxString& s : status)
            if (steps.empty() || steps.back() != s)
                steps.push_back(s);
        return steps;
    }

    // The library outlives the bridge, the bridge outlives the model that
    // tells it about the database.
    SolverLibrary library;
    SolverBridge bridge;
    solvetest::TestModel model{&bridge};
    SolutionText text{&model.Get()};
    wxArrayString messages;
    std::vector<wxString> status;
    Alternative* villa = nullptr;
    Alternative* flat = nullptr;
    Criterion* cost = nullptr;
};

TEST_F(SolverBridgeTest, ASolvedModelGivesTheSolutionAloneAndTheBridgeListensAgain) {
    model.Ruler(cost, model.Owner(), wxS("Cost"), {{villa, 30}, {flat, 70}});

    ASSERT_TRUE(Solve());
    ASSERT_EQ(1u, messages.size());
    EXPECT_TRUE(messages[0].StartsWith(wxS("Solution:\n"))) << messages[0];
    EXPECT_EQ(text.FormatSolution(), messages[0]);
    EXPECT_TRUE(messages[0].Contains(wxS("\tFlat                \t100.000\n"))) << messages[0];
    // The bridge shows the progress itself when nobody else listens.
    EXPECT_EQ((std::vector<wxString>{wxS("Retrieving data..."), wxString(), wxS("Solving..."), wxString()}),
              StatusSteps());

    // Another listener hears this solve only; the next one is the bridge's.
    RecordingListener window;
    ASSERT_TRUE(Solve(&window));
    EXPECT_FALSE(window.reports.empty());
    EXPECT_EQ(100, window.reports.back());
    EXPECT_EQ((std::vector<wxString>{wxS("Retrieving data..."), wxString()}), StatusSteps());
    const size_t heard = window.reports.size();
    ASSERT_TRUE(Solve());
    EXPECT_EQ(heard, window.reports.size());
    EXPECT_EQ(wxS("Solving..."), StatusSteps().at(2));
}

TEST_F(SolverBridgeTest, UnmeasuredCriteriaGiveOneLineEach) {
    Criterion* size = model.AddCriterion(model.Root(), wxS("Size"));
    Criterion* light = model.AddCriterion(model.Root(), wxS("Light"));
    Alternative* barn = model.AddAlternative(wxS("Barn"));
    model.Ruler(cost, model.Owner(), wxS("Cost"), {{villa, 30}, {flat, 70}, {barn, 10}});
    model.Ruler(size, model.Owner(), wxS("Size"), {{villa, 30}});
    model.Ruler(light, model.Owner(), wxS("Light"), {{villa, 30}, {barn, 20}});

    EXPECT_FALSE(Solve());
    EXPECT_EQ((std::vector<wxString>{wxS("Missing alternatives on path Criteria\\Size:  Barn, Flat"),
                                     wxS("Missing alternatives on path Criteria\\Light:  Flat")}),
              Lines(messages));
}

TEST_F(SolverBridgeTest, AStoppedSolveHasNoSolutionAndAnUnreadableOneSaysSo) {
    model.Ruler(cost, model.Owner(), wxS("Cost"), {{villa, 30}, {flat, 70}});
    RecordingListener stopping(1);
    EXPECT_FALSE(Solve(&stopping));
    EXPECT_EQ(std::vector<wxString>{wxS("No solution.")}, Lines(messages));
    EXPECT_FALSE(text.HasValues());

    // No model bound: no criterion to solve below.
    bridge.GetFilter().SetModel(nullptr);
    EXPECT_FALSE(bridge.Solve(&text, messages, nullptr));
    EXPECT_EQ(std::vector<wxString>{wxS("The model file could not be read.")}, Lines(messages));

    // A bridge that never heard of the database cannot load it; it is the
    // solver's listener again all the same.
    SolverBridge unaware;
    std::vector<wxString> shown;
    unaware.SetStatusCallback([&shown](const wxString& s) { shown.push_back(s); });
    unaware.GetFilter().SetModel(&model.Get());
    unaware.GetFilter().SelectAllAlternatives();
    unaware.GetFilter().SelectAllDecisionMakers();
    RecordingListener window;
    EXPECT_FALSE(unaware.Solve(&text, messages, &window));
    EXPECT_EQ(std::vector<wxString>{wxS("The model file could not be read.")}, Lines(messages));
    unaware.DatabaseOpened(&model->GetStore().GetDatabase());
    shown.clear();
    EXPECT_TRUE(unaware.Solve(&text, messages, nullptr));
    EXPECT_TRUE(window.reports.empty());
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), wxS("Solving...")));

    // Without a solver there is nothing to load with.
    EXPECT_FALSE(unaware.CreateSolver(SolverKind::None));
    EXPECT_FALSE(unaware.Solve(&text, messages, nullptr));
    EXPECT_EQ(std::vector<wxString>{wxS("The model file could not be read.")}, Lines(messages));
    EXPECT_TRUE(unaware.CreateSolver(SolverKind::Ratings));
}

TEST_F(SolverBridgeTest, ProgressTextsAndCancel) {
    struct ProgressCase {
        int percent;
        std::vector<wxString> shown;
    };
    const ProgressCase cases[] = {
        {-1, {}}, {0, {wxS("Solving...")}}, {99, {wxS("Solving...")}}, {100, {wxString()}}, {101, {}},
    };
    for (const ProgressCase& c : cases) {
        status.clear();
        EXPECT_TRUE(bridge.Progress(c.percent)) << c.percent;
        EXPECT_EQ(c.shown, status) << c.percent;
    }
    bridge.Cancel();
    EXPECT_FALSE(bridge.Progress(50));
    // A solve starts uncancelled.
    model.Ruler(cost, model.Owner(), wxS("Cost"), {{villa, 30}, {flat, 70}});
    EXPECT_TRUE(Solve());

    SolverBridge quiet;
    EXPECT_TRUE(quiet.Progress(50));
    EXPECT_TRUE(bridge.Connect(model.Path(), wxString(), wxString()));
}

TEST_F(SolverBridgeTest, WeightGenerationStopsAtTheFirstDecisionMakerThatFails) {
    Criterion* size = model.AddCriterion(model.Root(), wxS("Size"));
    Criterion* light = model.AddCriterion(model.Root(), wxS("Light"));
    DecisionMaker* bob = model.AddDecisionMaker(wxS("Bob"));
    DecisionMaker* cy = model.AddDecisionMaker(wxS("Cy"));
    ASSERT_TRUE(size && light && bob && cy);
    model.Ruler(model.Root(), model.Owner(), wxS("Mine"), {{cost, 50}, {size, 30}, {light, 20}}, true);
    model.Ruler(model.Root(), bob, wxS("Bob's"), {{cost, 50}, {size, 30}}, true);
    model.Ruler(model.Root(), cy, wxS("Cy's"), {{cost, 50}, {size, 30}, {light, 20}}, true);

    EXPECT_FALSE(Generate());
    EXPECT_EQ((std::vector<wxString>{wxS("Weights could not be generated.  "),
                                     wxS("Cannot solve for 1 weight(s) on path Criteria:  'Bob's' incomplete")}),
              Lines(messages));
    EXPECT_EQ((std::vector<wxString>{wxS("Generating weights for Default User..."), wxString(),
                                     wxS("Generating weights for Bob..."), wxString()}),
              status);
}

TEST_F(SolverBridgeTest, DefaultWeightsAreAWarningAndNoVisibleDecisionMakerIsASilentFailure) {
    model.AddCriterion(model.Root(), wxS("Size"));
    EXPECT_TRUE(Generate());
    EXPECT_EQ((std::vector<wxString>{wxS("Warning:  some nodes on the criteria tree have no weightings.  Default "
                                         "weight values have been assigned to child criteria at those nodes.")}),
              Lines(messages));

    // Nobody who may own a weighting is left to generate for.
    model.Exec(wxS("UPDATE DecisionMaker SET Type = 0"));
    ASSERT_TRUE(model->GetDecisionMakers().Load());
    ASSERT_EQ(0u, model->GetDecisionMakers().GetVisible()->GetCount());
    EXPECT_FALSE(Generate());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(status.empty());
}

// One alternative's value stored twice on a rating (another tool's doing):
// the line names the repeated row instead of listing no missing alternative.
TEST_F(SolverBridgeTest, ARepeatedValueRowIsNamed) {
    Measurement* costs = model.Ruler(cost, model.Owner(), wxS("Costs"), {{villa, 30}, {flat, 70}});
    ASSERT_TRUE(costs);
    ASSERT_TRUE(Solve());
    model.Exec(wxString::Format(wxS("INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (%d, %d, 30)"),
                                costs->GetID(), flat->GetID()));
    EXPECT_FALSE(Solve());
    EXPECT_EQ(std::vector<wxString>{wxS("Alternatives rated more than once on path Criteria\\Cost:  Flat in 'Costs'")},
              Lines(messages));
}

// A criterion weight that the file holds but no solve can use is the
// weighting's fault, and the line says so rather than blaming the rating.
TEST_F(SolverBridgeTest, AnUnusableCriterionWeightNamesTheWeighting) {
    Criterion* size = model.AddCriterion(model.Root(), wxS("Size"));
    model.Ruler(cost, model.Owner(), wxS("Costs"), {{villa, 30}, {flat, 70}});
    model.Ruler(size, model.Owner(), wxS("Sizes"), {{villa, 60}, {flat, 20}});
    model.Ruler(model.Root(), model.Owner(), wxS("Weights"), {{cost, 50}, {size, 30}}, true);
    ASSERT_TRUE(Generate());
    ASSERT_TRUE(Solve());
    model.Exec(wxString::Format(wxS("UPDATE CriterionWeights SET GlobalWeight = 1e308 WHERE CriterionID = %d"),
                                size->GetID()));
    EXPECT_FALSE(Solve());
    EXPECT_EQ(std::vector<wxString>{wxS("Cannot solve for 1 weight(s) on path Criteria\\Size:  'Weights' incomplete")},
              Lines(messages));
}

// A criteria tree damaged by another tool: the model opens with what the
// root reaches and names the rest once; a weight generation (before it
// clears any weights) and a solve are refused with the same criteria named,
// where the library would fail without a reason or solve part of the file.
TEST_F(SolverBridgeTest, ADamagedCriteriaTreeIsNamedOnOpeningAndBySolving) {
    struct DamageCase {
        const wchar_t* name;
        std::vector<const wchar_t*> damage;
        const wchar_t* leftOut;
        size_t reachable; // children of the root after opening
    };
#define CRITERION_ROWS L"INSERT INTO Criterion(ID, ParentID, Name, IsPreferredHigher, Type) "
    const DamageCase cases[] = {
        {L"OwnParent",
         {CRITERION_ROWS L"VALUES (100, 100, 'Own parent', 1, 0)",
          CRITERION_ROWS L"VALUES (101, 100, 'Below it', 1, 0)"},
         L"\"Below it\", \"Own parent\"",
         1},
        {L"LoopOfThree",
         {CRITERION_ROWS L"VALUES (100, 102, 'Loop A', 1, 0)", CRITERION_ROWS L"VALUES (101, 100, 'Loop B', 1, 0)",
          CRITERION_ROWS L"VALUES (102, 101, 'Loop C', 1, 0)"},
         L"\"Loop A\", \"Loop B\", \"Loop C\"",
         1},
        {L"SecondRoot",
         {CRITERION_ROWS L"VALUES (100, 2147483647, 'Second root', 1, 0)",
          CRITERION_ROWS L"VALUES (101, 100, 'Below it', 1, 0)"},
         L"\"Below it\", \"Second root\"",
         1},
        {L"DanglingParent",
         {CRITERION_ROWS L"VALUES (100, 999, 'Orphan', 1, 0)", CRITERION_ROWS L"VALUES (101, 100, 'Below it', 1, 0)"},
         L"\"Below it\", \"Orphan\"",
         1},
        // The root itself in a circle: the file has no root, the model makes
        // a new empty one and everything else is left out.
        {L"RootInALoop",
         {CRITERION_ROWS L"SELECT 100, ID, 'Below root', 1, 0 FROM Criterion WHERE ParentID = 2147483647",
          L"UPDATE Criterion SET ParentID = 100 WHERE ParentID = 2147483647"},
         L"\"Below root\", \"Cost\", \"Criteria\"",
         0},
    };
    for (const DamageCase& c : cases) {
        solvetest::TestModel sound(&bridge, c.name);
        Alternative* a = sound.AddAlternative(wxS("Villa"));
        Alternative* b = sound.AddAlternative(wxS("Flat"));
        Criterion* price = sound.AddCriterion(sound.Root(), wxS("Cost"));
        sound.Ruler(price, sound.Owner(), wxS("Cost"), {{a, 30}, {b, 70}});
        ModelItemFilter& filter = bridge.GetFilter();
        const auto select = [&filter](Model* solved) {
            filter.SetModel(solved);
            filter.SelectAllAlternatives();
            filter.SelectAllDecisionMakers();
        };
        select(&sound.Get());
        EXPECT_TRUE(bridge.Solve(&text, messages, nullptr)) << c.name;
        for (const wchar_t* sql : c.damage)
            sound.Exec(sql);
        sound->Close();

        Model damaged;
        damaged.GetLoginListeners().AddLoginListener(&bridge);
        ASSERT_EQ(0, damaged.Open(sound.Path())) << c.name;
        ASSERT_NE(nullptr, damaged.GetRootCriterion()) << c.name;
        damaged.LoadCriterion(damaged.GetRootCriterion());
        EXPECT_EQ(c.reachable, damaged.GetRootCriterion()->GetChildCount()) << c.name;
        ASSERT_EQ(1u, damaged.GetOpenWarnings().GetCount()) << c.name;
        EXPECT_EQ(wxString(wxS("These criteria are not connected to the criteria tree and are left out: ")) +
                      c.leftOut + wxS("."),
                  damaged.GetOpenWarnings()[0]);

        const wxString reason =
            wxString(wxS("The criteria tree is damaged: these criteria are not connected to it: ")) + c.leftOut +
            wxS(".");
        select(&damaged);
        EXPECT_FALSE(bridge.GenerateWeights(&text, messages)) << c.name;
        EXPECT_EQ((std::vector<wxString>{wxS("Weights could not be generated.  "), reason}), Lines(messages));
        EXPECT_FALSE(bridge.Solve(&text, messages, nullptr)) << c.name;
        EXPECT_EQ(std::vector<wxString>{reason}, Lines(messages));
        EXPECT_FALSE(text.HasValues()) << c.name;
        filter.SetModel(nullptr);
    }
#undef CRITERION_ROWS
}

} // namespace
