// Solving, the report commands' neighbour Export, from the main window, with
// the real VLMLib.
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/ProgressShower.h"
#include "model/Model.h"
#include "solve/gui/WinModelItemFilter.h"
#include "solve/gui/WinSolutionOutput.h"
#include "tests/model/XmlModelFixture.h"
#include "views/tree/KZTreeCtrl.h"

#include "ScopedSeam.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>

#include <map>
#include <set>
#include <vector>

namespace {

using namespace xmltest;
namespace ids = CommandIds;

// The same path is built before start-up, passed as the start's argument, reopened by the
// long-steps test and named in its progress messages.
wxString ModelPath() {
    return testenv::TempDir() + wxS("/Homes.orvex");
}

// Three alternatives rated on one criterion, so every solution grid read here has three rows, as
// the tests assert.
void BuildHomes(Model& model) {
    Alternative* villa = AddAlternative(model, wxS("Villa"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Alternative* barn = AddAlternative(model, wxS("Barn"));
    Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    // The measurement's owner is the model's decision maker with the current user's id.
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Cost"), MeasurementRating, false, user,
                   {{villa, 70.0}, {flat, 60.0}, {barn, 30.0}});
}

using apprun::OpenModel;

wxString Output() {
    return apprun::Frame()->GetOutputText()->GetValue();
}

TEST(FrameSolve, SolveAllWithStaleWeightsGeneratesThemFirstAndLogsTheSolution) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    // Stale weights make the solve generate them before solving, which the first progress step
    // shows.
    OpenModel()->SetWeightsStale(true);
    ASSERT_TRUE(apprun::Enabled(ids::ModelSolveAll));
    ASSERT_TRUE(apprun::Enabled(ids::ModelSolvePartial));

    wxString firstStep;
    wxArrayString messages;
    // The box handler runs as the solution window is shown; CallAfter puts the reading in the
    // window's own loop, and Settle lets the run finish before the progress list and messages are
    // read.
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
        EXPECT_NE(nullptr, window);
        dialog->CallAfter([&, dialog, window] {
            guitest::Settle();
            if (window) {
                firstStep = window->GetProgressList()->GetItemText(0);
                messages = window->GetMessages();
            }
            // The window over the frame, as the user sees them.
            wxImage picture = capture::ClientImage(frame);
            const wxImage solution = capture::ClientImage(dialog);
            if (picture.IsOk() && solution.IsOk()) {
                // The dialog's client origin taken into the frame's client space: e.g. the frame's
                // at (100, 50) and the dialog's at (300, 200) on the screen give a paste at (200,
                // 150).
                const wxPoint at = dialog->ClientToScreen(wxPoint(0, 0)) - frame->ClientToScreen(wxPoint(0, 0));
                picture.Paste(solution, at.x, at.y);
                EXPECT_FALSE(capture::SavePng(picture, wxS("solve_from_frame")).empty());
            }
            // Closing goes through the window's Close button event, as a click would; without it
            // the window stays up and the command does not return.
            wxCommandEvent close(wxEVT_BUTTON, WinSolutionOutput::ID_CLOSE);
            close.SetEventObject(dialog->FindWindow(WinSolutionOutput::ID_CLOSE));
            dialog->GetEventHandler()->ProcessEvent(close);
        });
        return wxID_NONE; // shown for real: the run happens as it appears
    });
    apprun::Command(ids::ModelSolveAll);
    // The one queued answer was used: the solution window was shown.
    EXPECT_EQ(0u, apprun::Boxes().Pending());
    EXPECT_EQ(wxS("Generating Weights..."), firstStep); // mode 2: weights, then the solve
    // The solve left the weights generated.
    EXPECT_FALSE(OpenModel()->IsWeightsStale());
    ASSERT_FALSE(messages.empty());
    // Every message the solution window lists was also written to the frame's output.
    for (const wxString& line : messages)
        EXPECT_NE(wxNOT_FOUND, Output().Find(line)) << line;
}

/// Solves the whole model and answers the solution grid's rows, first
/// column to the rest, with the run's result code.
std::map<wxString, std::vector<wxString>> SolveAndReadTheGrid(int* resultCode) {
    // Keyed by the first column: rows with the same first cell would share one entry, their cells
    // appended in order.
    std::map<wxString, std::vector<wxString>> rows;
    *resultCode = -1;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
        EXPECT_NE(nullptr, window);
        dialog->CallAfter([&, dialog, window] {
            guitest::Settle();
            if (window && window->GetGrid()) {
                *resultCode = window->GetResultCode();
                wxGrid* grid = window->GetGrid();
                // Column 0 is the key; cells from column 1 on are kept in column order.
                for (int row = 0; row < grid->GetNumberRows(); ++row)
                    for (int column = 1; column < grid->GetNumberCols(); ++column)
                        rows[grid->GetCellValue(row, 0)].push_back(grid->GetCellValue(row, column));
            }
            wxCommandEvent close(wxEVT_BUTTON, WinSolutionOutput::ID_CLOSE);
            close.SetEventObject(dialog->FindWindow(WinSolutionOutput::ID_CLOSE));
            dialog->GetEventHandler()->ProcessEvent(close);
        });
        return wxID_NONE;
    });
    apprun::Command(ids::ModelSolveAll);
    return rows;
}

TEST(FrameSolve, UndoOfAnAlternativeDeleteSolvesAsBefore) {
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    int before = -1;
    const auto solved = SolveAndReadTheGrid(&before);
    ASSERT_EQ(3u, solved.size());
    // Boxes seen so far, so the checks below look only at the ones this test adds.
    const size_t seen = apprun::Boxes().Messages().size();

    Alternative* flat = model->FindAlternative(wxS("Flat"));
    ASSERT_NE(nullptr, flat);
    // The delete acts on the tree's selection.
    frame->GetTree()->SelectItem(flat->GetTreeItemId());
    // Yes to the delete's question.
    apprun::Boxes().Then(wxID_YES);
    ASSERT_TRUE(apprun::Command(ids::EditDelete));
    ASSERT_EQ(nullptr, model->FindAlternative(wxS("Flat")));
    ASSERT_TRUE(apprun::Enabled(ids::EditUndo));
    ASSERT_TRUE(apprun::Command(ids::EditUndo));
    ASSERT_NE(nullptr, model->FindAlternative(wxS("Flat")));

    int after = -1;
    // Map equality compares every name and each of its cells in order, so the restored Flat must
    // solve to the same values.
    EXPECT_EQ(solved, SolveAndReadTheGrid(&after));
    EXPECT_EQ(before, after);
    // The question and the second solution window (no text): no error box
    // on the way.
    const std::vector<wxString>& messages = apprun::Boxes().Messages();
    // The first solve's window was counted before seen, so only two boxes are new.
    ASSERT_EQ(seen + 2, messages.size());
    EXPECT_TRUE(messages[seen].StartsWith(wxS("Are you sure you want to delete"))) << messages[seen].utf8_str();
    EXPECT_TRUE(messages[seen + 1].empty()) << messages[seen + 1].utf8_str();
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

/// Notes the message of every progress dialog while it is shown.
class ProgressDialogWatch : public wxEventFilter {
public:
    // Registered for the watch's lifetime; the destructor removes it, so no event reaches a
    // destroyed filter.
    ProgressDialogWatch() { wxEvtHandler::AddFilter(this); }
    ~ProgressDialogWatch() override { wxEvtHandler::RemoveFilter(this); }
    // Sees every event processed; one from a window inside a shown progress dialog notes that
    // dialog's message, and Event_Skip lets the event go on as usual.
    int FilterEvent(wxEvent& event) override {
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        auto* dialog = window ? dynamic_cast<wxGenericProgressDialog*>(wxGetTopLevelParent(window)) : nullptr;
        if (dialog && dialog->IsShown())
            messages.insert(dialog->GetMessage());
        return Event_Skip;
    }
    // A set: a message seen in many events counts once, so count is 0 or 1.
    std::set<wxString> messages;
};

// With no delay every step is a long one: the open, the solve and the save
// show the progress dialog, which is gone afterwards, and end as quick ones do.
TEST(FrameSolve, LongStepsShowProgressAndEndTheSame) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    int quickCode = -1;
    const auto quick = SolveAndReadTheGrid(&quickCode);
    ASSERT_EQ(3u, quick.size());
    // Reopening must give the tree the same number of items.
    const unsigned treeCount = frame->GetTree()->GetCount();

    ProgressDialogWatch watch;
    // Held in noDelay for the rest of the test.
    const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
    // A modified model asks before it is replaced; No is queued only then, so nothing stays
    // pending at the end.
    if (OpenModel()->IsModified())
        apprun::Boxes().Then(wxID_NO);
    ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
    guitest::Settle();
    // The dialog gives the keyboard back to the tree it was loaded into.
    EXPECT_EQ(frame->GetTree(), wxWindow::FindFocus());
    EXPECT_EQ(1u, watch.messages.count(wxS("Opening '") + ModelPath() + wxS("'...")));
    EXPECT_EQ(treeCount, frame->GetTree()->GetCount());
    // The reopened model's weights are stale again, so the next solve shows the weight step.
    ASSERT_TRUE(OpenModel()->IsWeightsStale());

    int code = -1;
    EXPECT_EQ(quick, SolveAndReadTheGrid(&code));
    EXPECT_EQ(quickCode, code);
    EXPECT_EQ(WinSolutionOutput::ResultSolved, code);
    EXPECT_EQ(1u, watch.messages.count(wxS("Generating Weights...")));

    // Saving writes the working copy, weights and all, over the user's file.
    ASSERT_TRUE(frame->SaveModel(false));
    EXPECT_EQ(1u, watch.messages.count(wxS("Saving '") + ModelPath() + wxS("'...")));
    // The user's file now holds the same bytes as the working copy.
    EXPECT_EQ(apprun::Bytes(frame->GetModelFile().GetWorkingPath()), apprun::Bytes(ModelPath()));
    guitest::Settle();
    // After Settle, no generic progress dialog is left shown.
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_FALSE(dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown());
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

TEST(FrameSolve, SolvePartialCancelledInTheFilterReportsNoError) {
    ASSERT_NE(nullptr, OpenModel());
    // An error left on the model would show if the cancel were reported.
    OpenModel()->SetLastError(ModelErrorOpen);
    const size_t seen = apprun::Boxes().Messages().size();
    bool filterShown = false;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        filterShown = dynamic_cast<WinModelItemFilter*>(dialog) != nullptr;
        // Cancel in the filter ends the partial solve there.
        return WinModelItemFilter::ID_CANCEL;
    });
    apprun::Command(ids::ModelSolvePartial);
    EXPECT_TRUE(filterShown);
    // Only the filter's box is new: no error box follows the cancel.
    EXPECT_EQ(seen + 1, apprun::Boxes().Messages().size());
    // Cleared so later tests do not find the error left on the model.
    OpenModel()->SetLastError(ModelErrorNone);
}

TEST(FrameSolve, ExportWritesTheChosenFile) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    const wxString path = testenv::TempDir() + wxS("/Homes export.orvexexp");
    wxString offeredName;
    // Stands in for the file dialog: notes the name offered, answers the temporary path and
    // accepts.
    frame->SetExportFileChooser([&](wxWindow*, wxString& chosen, const wxString&, const wxString& name) {
        offeredName = name;
        chosen = path;
        return true;
    });
    // Clears the chooser however the test ends.
    const testseam::Restore noChooser([frame] { frame->SetExportFileChooser({}); });
    ASSERT_TRUE(apprun::Enabled(ids::FileExport));
    // Answers in order: OK in the filter, then OK on the result box.
    apprun::Boxes().Then(WinModelItemFilter::ID_OK).Then(wxID_OK);
    apprun::Command(ids::FileExport);
    EXPECT_EQ(wxS("Homes"), offeredName);
    const std::string bytes = apprun::Bytes(path);
    // The file begins with an XML declaration at offset 0.
    EXPECT_EQ(0u, bytes.find("<?xml")) << bytes.substr(0, 80);
    const wxString message = wxS("The model was successfully exported to file '") + path + wxS("'.");
    EXPECT_EQ(message, apprun::Boxes().Messages().back());
    EXPECT_NE(wxNOT_FOUND, Output().Find(message));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    // The model's path is the start's argument, so the app opens it.
    options.args = {std::string(ModelPath().utf8_str())};
    // Builds the model file before the app starts; reports whether building raised any test
    // failure.
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), BuildHomes);
        return !::testing::Test::HasFailure();
    };
    return options;
}
