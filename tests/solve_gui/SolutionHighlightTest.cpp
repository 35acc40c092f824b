// The solution window over the main window's model tree: where weight
// generation fails is shown in the tree.
#include "GuiTestSupport.h"
#include "solve/SolverBridge.h"
#include "solve/SolverLibrary.h"
#include "solve/gui/WinSolutionOutput.h"
#include "tests/views/TreeTestSupport.h"
#include "views/tree/TreeNavigator.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>

#include <vector>

namespace {

// Collects every row's text in list order, so the whole progress log can be compared with one
// vector.
std::vector<wxString> ProgressLines(wxListCtrl* list) {
    std::vector<wxString> lines;
    for (long i = 0; i < list->GetItemCount(); ++i)
        lines.push_back(list->GetItemText(i));
    return lines;
}

// The main window's tree shows where the weights could not be generated.
TEST(SolutionWindow, TheCriterionAtWhichWeightsFailIsHighlightedInTheTree) {
    // The library stays alive for the whole test, ahead of the bridge that runs the solve through
    // it.
    SolverLibrary library;
    SolverBridge bridge;
    viewtest::BuildModelFile(wxS("Highlight"), [](Model& model) {
        using namespace xmltest;
        Alternative* villa = AddAlternative(model, wxS("Villa"));
        Alternative* flat = AddAlternative(model, wxS("Flat"));
        Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
        Criterion* fixed = AddCriterion(model, cost, wxS("Fixed"));
        Criterion* running = AddCriterion(model, cost, wxS("Running"));
        DecisionMaker* owner = &model.GetCurrentUser();
        // The weighting under Cost places only Fixed and leaves Running out, so one weight below
        // Cost cannot be solved; that is the single weight the expected failure line counts.
        AddMeasurement(model, cost, wxS("Mine"), MeasurementCriteriaWeighting, false, owner, {{fixed, 50}});
        AddMeasurement(model, fixed, wxS("Fixed"), MeasurementRating, false, owner, {{villa, 70}, {flat, 20}});
        AddMeasurement(model, running, wxS("Running"), MeasurementRating, false, owner, {{villa, 10}, {flat, 20}});
    });
    // Opened as the main window opens it: below the root nothing is loaded.
    viewtest::TreeModel m(wxS("Highlight"));
    // The bridge hears the database open and the filter selects every alternative and decision
    // maker before the dialog is made, matching the main window's preparation.
    bridge.DatabaseOpened(&m.model->GetStore().GetDatabase());
    ModelItemFilter& filter = bridge.GetFilter();
    filter.SetModel(m.model.get());
    filter.SelectAllAlternatives();
    filter.SelectAllDecisionMakers();

    TreeNavigator navigator(m.tree);
    WinSolutionOutput dialog(m.frame);
    dialog.SetModelName(m.model->GetName());
    dialog.SetSolverBridge(&bridge);
    dialog.SetMode(SolveMode::WeightsThenSolve);
    // The navigator and the tree's root let the dialog find and mark the criterion on the failing
    // path.
    dialog.SetTreeNavigator(&navigator, m.Root());
    dialog.SetController(&m.controller.GetCommands());
    // The queued Close click runs inside ShowModal's loop, so ShowModal returns without a user.
    dialog.CallAfter([&dialog] {
        wxCommandEvent click(wxEVT_BUTTON, WinSolutionOutput::ID_CLOSE);
        dialog.FindWindow(WinSolutionOutput::ID_CLOSE)->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(WinSolutionOutput::ResultFailed, dialog.ShowModal());
    EXPECT_EQ((std::vector<wxString>{wxS("Generating Weights..."), wxS("Weights could not be generated.  "),
                                     wxS("Cannot solve for 1 weight(s) on path Criteria\\Cost:  'Mine' incomplete")}),
              ProgressLines(dialog.GetProgressList()));

    // The guard turns an empty root into a failed assertion instead of a null dereference.
    Criterion* cost = m.Root()->GetChildCount() > 0 ? m.Root()->GetChild(0) : nullptr;
    ASSERT_NE(nullptr, cost);
    const wxTreeItemId node = cost->GetTreeItemId();
    ASSERT_TRUE(node.IsOk());
    // Bold, red and selected on Cost while the root stays plain shows that only the criterion
    // named in the failure is marked.
    EXPECT_TRUE(m.tree->IsBold(node));
    EXPECT_EQ(*wxRED, m.tree->GetItemTextColour(node));
    EXPECT_TRUE(m.tree->GetSelection() == node);
    EXPECT_FALSE(m.tree->IsBold(m.Root()->GetTreeItemId()));
    guitest::SaveScreenshot(m.frame, wxS("solution_highlight"));
}

} // namespace
