// What the main window shows after its dialogs end: the model's error once,
// after the dialog has closed, and nothing for a cancel.
#include "OrvexAppRun.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/WinChangePassword.h"
#include "dialogs/WinImportModel.h"
#include "model/Model.h"
#include "solve/gui/WinModelItemFilter.h"
#include "solve/gui/WinReports.h"
#include "solve/gui/WinSolutionOutput.h"
#include "storage/DBManager.h"
#include "tests/model/XmlModelFixture.h"
#include "views/itemdialogs/WinEditDecisionMakers.h"
#include "views/WinGenerateMeasurements.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <vector>

namespace {

using namespace xmltest;
namespace ids = CommandIds;

// ScenarioOptions builds the model here and passes the path as the program's argument, so the
// frame starts with it open.
wxString ModelPath() {
    return testenv::TempDir() + wxS("/Errors.orvex");
}

// A small model: two alternatives, two criteria under the root, and one rating on Cost by the
// current user giving House 40 and Flat 70.
void BuildErrors(Model& model) {
    Alternative* house = AddAlternative(model, wxS("House"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Criterion* root = model.GetRootCriterion();
    Criterion* cost = AddCriterion(model, root, wxS("Cost"));
    AddCriterion(model, root, wxS("Space"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 40.0}, {flat, 70.0}});
}

using apprun::OpenModel;

// Counts the recorded box texts equal to text from index from onward, so boxes of earlier cases or
// tests are not counted; from must not exceed the current count.
size_t CountOf(const wxString& text, size_t from) {
    const std::vector<wxString>& seen = apprun::Boxes().Messages();
    return static_cast<size_t>(std::count(seen.begin() + static_cast<std::ptrdiff_t>(from), seen.end(), text));
}

/// A dialog ended with a code while the model met an error that is no access
/// error (so the model stays open between cases).
struct EndCase {
    // Label streamed into each failing expectation so the case can be told apart in the output.
    const char* what;
    // Command id sent through apprun::Command, which opens the dialog under test.
    int command;
    /// Codes for the dialogs the command shows before the one that ends.
    std::vector<int> before;
    // Result the scripted handler returns as the dialog's end; the cases with 0 are the ones named
    // as ended from outside or closed.
    int code;
    // Whether the frame must show the model's error text in exactly one box afterwards; the test
    // then scripts an extra wxID_OK for that box and counts the text.
    bool reported;
};

// Reported does not follow the code alone: Import ran ends with wxID_OK and Report closed with 0,
// yet both report, while Solution failed does not.
const EndCase kEnds[] = {
    {"Generate failed", ids::ModelGenerate, {}, WinGenerateMeasurements::ResultModelError, true},
    {"Generate done", ids::ModelGenerate, {}, wxID_OK, false},
    {"Generate cancelled", ids::ModelGenerate, {}, wxID_CANCEL, false},
    {"Decision makers' access error", ids::ModelEditDecisionMakers, {}, WinEditDecisionMakers::ResultModelError, true},
    {"Decision makers OK", ids::ModelEditDecisionMakers, {}, wxID_OK, false},
    {"Decision makers cancelled", ids::ModelEditDecisionMakers, {}, wxID_CANCEL, false},
    {"Password's model-file error", ids::ModelChangePassword, {}, WinChangePassword::ResultModelError, true},
    {"Password changed", ids::ModelChangePassword, {}, WinChangePassword::ResultChanged, false},
    {"Password cancelled", ids::ModelChangePassword, {}, wxID_CANCEL, false},
    {"Solve filter ended from outside", ids::ModelSolvePartial, {}, 0, true},
    {"Solve filter cancelled", ids::ModelSolvePartial, {}, WinModelItemFilter::ID_CANCEL, false},
    {"Partial solution in error",
     ids::ModelSolvePartial,
     {WinModelItemFilter::ID_OK},
     WinSolutionOutput::ResultModelError,
     true},
    {"Solution in error", ids::ModelSolveAll, {}, WinSolutionOutput::ResultModelError, true},
    {"Solution solved", ids::ModelSolveAll, {}, WinSolutionOutput::ResultSolved, false},
    {"Solution failed", ids::ModelSolveAll, {}, WinSolutionOutput::ResultFailed, false},
    {"Import ran", ids::FileImport, {}, wxID_OK, true},
    {"Import cancelled", ids::FileImport, {}, wxID_CANCEL, false},
    {"Import ended by a failed command", ids::FileImport, {}, 0, false},
    {"Report's access error", ids::ModelShowRatings, {}, WinReports::ResultModelError, true},
    {"Report closed", ids::ModelShowRatings, {}, 0, true},
    {"Export filter ended from outside", ids::FileExport, {}, 0, false},
    {"Export filter cancelled", ids::FileExport, {}, WinModelItemFilter::ID_CANCEL, false},
};

// All cases share the one open model: the scripted boxes answer any dialogs shown before the
// target, the target's handler sets ModelErrorOpen and ends with the case's code, and the error
// box is answered only where a report is expected.
TEST(FrameDialogErrors, EachDialogsEndIsReportedOnceOrNotAtAll) {
    ASSERT_NE(nullptr, OpenModel());
    OpenModel()->GetPermissionChecker().SetRole(Role::ModelOwner);
    // The expected box text is taken by setting the error briefly and clearing it again, so the
    // loop starts with no error.
    OpenModel()->SetLastError(ModelErrorOpen);
    const wxString text = OpenModel()->GetErrorText();
    OpenModel()->SetLastError(ModelErrorNone);
    ASSERT_FALSE(text.empty());
    for (const EndCase& c : kEnds) {
        Model* model = OpenModel();
        ASSERT_NE(nullptr, model) << c.what;
        // Each case starts with the stale-weights mark false, whatever the previous case left.
        model->SetWeightsStale(false);
        // Message index before this case; CountOf counts from here.
        const size_t from = apprun::Boxes().Messages().size();
        for (int code : c.before)
            apprun::Boxes().Then(code);
        // The error is raised while the dialog is up, so only an error met during the dialog is in
        // play.
        apprun::Boxes().Then([&](wxDialog*) {
            model->SetLastError(ModelErrorOpen);
            return c.code;
        });
        // If the frame shows no box, this answer stays unused and the DropPending check below
        // fails.
        if (c.reported)
            apprun::Boxes().Then(wxID_OK);
        apprun::Command(c.command);
        // Zero means every scripted answer was taken by a box.
        EXPECT_EQ(0u, apprun::Boxes().DropPending()) << c.what;
        EXPECT_EQ(c.reported ? 1u : 0u, CountOf(text, from)) << c.what;
        // Shown, the error is gone; left alone, it stays for the next report.
        EXPECT_EQ(c.reported ? ModelErrorNone : ModelErrorOpen, model->GetLastError()) << c.what;
        // The next case starts with no error, however this one ended.
        model->SetLastError(ModelErrorNone);
    }
}

// The real generate dialog runs against a temporary trigger that aborts every insert into Ruler,
// so generation fails inside it; the first handler clicks Generate, the second runs for the
// following box and records whether the dialog had closed by then.
TEST(FrameDialogErrors, AFailedGenerationShowsItsErrorOnceAfterTheDialogHasClosed) {
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    model->GetPermissionChecker().SetRole(Role::ModelOwner);
    // A reopen from the user's file would drop this mark of unsaved work.
    model->SetModified(true);
    // A TEMP trigger exists only on this connection, so the file itself is not changed;
    // RAISE(ABORT) fails each insert into Ruler.
    ASSERT_TRUE(model->GetStore().GetDatabase().GetConnection()->ExecSql(
        wxS("CREATE TEMP TRIGGER Refuse BEFORE INSERT ON Ruler BEGIN SELECT RAISE(ABORT, 'no'); END")));
    ASSERT_TRUE(apprun::Enabled(ids::ModelGenerate));

    wxDialog* generate = nullptr;
    wxString error;
    bool closedBeforeBox = false;
    const size_t from = apprun::Boxes().Messages().size();
    apprun::Boxes()
        .Then([&](wxDialog* dialog) {
            generate = dialog;
            EXPECT_NE(nullptr, dynamic_cast<WinGenerateMeasurements*>(dialog));
            // Deferred so the click happens once the dialog's modal loop runs; the handler itself
            // is called before the dialog is shown.
            dialog->CallAfter([&, dialog] {
                auto* button = wxDynamicCast(dialog->FindWindow(WinGenerateMeasurements::ID_GENERATE), wxButton);
                EXPECT_NE(nullptr, button);
                // A real mouse click at the button's centre, only after it is on screen and
                // enabled; a failed wait skips it.
                if (button && guitest::PumpUntil([&] { return button->IsShownOnScreen() && button->IsEnabled(); },
                                                 "the Generate button")) {
                    guitest::Settle();
                    wxUIActionSimulator mouse;
                    mouse.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
                    mouse.MouseClick();
                    // The failed generation ends the dialog on its own; this waits for its modal
                    // loop to end.
                    guitest::PumpUntil([&] { return !dialog->IsModal(); }, "the failed generation");
                }
                // The dialog leaves the error for its opener.
                error = OpenModel()->GetErrorText();
                // If the click never ended the dialog, cancelling keeps the test from staying in
                // the modal loop.
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            });
            return wxID_NONE; // shown for real
        })
        .Then([&](wxDialog*) {
            // Called for the error box, so by now the generate dialog must be hidden and out of
            // its modal loop.
            closedBeforeBox = generate && !generate->IsShown() && !generate->IsModal();
            return wxID_OK;
        });
    apprun::Command(ids::ModelGenerate);
    EXPECT_EQ(0u, apprun::Boxes().DropPending());
    ASSERT_FALSE(error.empty());
    EXPECT_TRUE(closedBeforeBox);
    EXPECT_EQ(1u, CountOf(error, from));
    // Two boxes in all: the generate dialog and the single error box.
    EXPECT_EQ(from + 2, apprun::Boxes().Messages().size());
    // It cost the one generation: the model stays open on its working copy,
    // which still reads, with its other changes.
    guitest::Settle();
    EXPECT_EQ(model, OpenModel());
    EXPECT_TRUE(model->IsModified());
    // Settling adds no later box, such as a second report of the same error.
    EXPECT_EQ(from + 2, apprun::Boxes().Messages().size());
    EXPECT_EQ(ModelErrorNone, OpenModel()->GetLastError());
}

} // namespace

// The model file is built before the application starts; the result is whether building raised any
// gtest failure.
apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), BuildErrors);
        return !::testing::Test::HasFailure();
    };
    return options;
}
