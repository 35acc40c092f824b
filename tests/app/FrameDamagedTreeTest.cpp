// A model file whose criteria tree another tool damaged (a circle of three
// criteria beside a sound tree), opened and solved from the main window with
// the real VLMLib.
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "solve/gui/WinSolutionOutput.h"
#include "storage/DBConnection.h"
#include "tests/model/XmlModelFixture.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/wxsqlite3.h>

namespace {

using namespace xmltest;
namespace ids = CommandIds;
using testfiles::CriterionRows;

// Passed below as the start's argument, so the app opens this file itself at start; the first test
// only reads the model that start left open.
wxString ModelPath() {
    return testenv::TempDir() + wxS("/Circle.orvex");
}

// The solve must give this exact sentence twice: as the last row of the solution window's progress
// list and inside the main window's output text.
const wxChar* const kReason =
    wxS("The criteria tree is damaged: these criteria are not connected to it: \"Loop A\", \"Loop B\", \"Loop C\".");

// The sound part is built through the model. The loop is then added as raw rows, where each loop
// criterion's parent is another loop criterion (A under C, B under A, C under B), so none of them
// reaches the root.
void BuildCircle(Model& model) {
    Alternative* villa = AddAlternative(model, wxS("Villa"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Cost"), MeasurementRating, false, user, {{villa, 70.0}, {flat, 30.0}});
    DBConnection* connection = model.GetStore().GetDatabase().GetConnection();
    // A failed insert leaves this function with a fatal failure, and beforeInit then returns false
    // through HasFailure.
    for (const wxChar* values :
         {wxS("(100, 102, 'Loop A', 1, 0)"), wxS("(101, 100, 'Loop B', 1, 0)"), wxS("(102, 101, 'Loop C', 1, 0)")})
        ASSERT_TRUE(connection->ExecSql(
            wxS("INSERT INTO Criterion(ID, ParentID, Name, IsPreferredHigher, Type) VALUES ") + wxString(values)));
    // Commits the raw inserts so the file the start opens holds them.
    connection->CommitTrans();
}

TEST(FrameDamagedTree, OpensWithTheCircleNamedAndSolveAnswersWithTheSameNames) {
    MainFrame* frame = apprun::Frame();
    Model* model = frame->GetModel();
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(1u, model->GetOpenWarnings().GetCount());
    EXPECT_EQ(wxS("These criteria are not connected to the criteria tree and are left out: \"Loop A\", \"Loop B\", "
                  "\"Loop C\"."),
              model->GetOpenWarnings()[0]);
    // The tree shows what the root reaches, and that only.
    EXPECT_NE(nullptr, apprun::FindCriterion(model, wxS("Cost"), true));
    EXPECT_EQ(nullptr, apprun::FindCriterion(model, wxS("Loop A"), true));

    wxArrayString shown;
    // The handler only defers its work with CallAfter and returns wxID_NONE. The deferred lambda
    // then reads the progress list, saves a capture and sends the Close button's event as a click
    // would.
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
        EXPECT_NE(nullptr, window);
        // The lambda captures shown by reference, and the test reads it after Command returns, so
        // the check on the list passes only if this lambda has run by then.
        dialog->CallAfter([&, dialog, window] {
            guitest::Settle();
            if (window)
                for (int i = 0; i < window->GetProgressList()->GetItemCount(); ++i)
                    shown.Add(window->GetProgressList()->GetItemText(i));
            EXPECT_FALSE(capture::SavePng(capture::ClientImage(dialog), wxS("solve_damaged_tree")).empty());
            wxCommandEvent close(wxEVT_BUTTON, WinSolutionOutput::ID_CLOSE);
            close.SetEventObject(dialog->FindWindow(WinSolutionOutput::ID_CLOSE));
            dialog->GetEventHandler()->ProcessEvent(close);
        });
        return wxID_NONE;
    });
    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Command(ids::ModelSolveAll);
    EXPECT_EQ(0u, apprun::Boxes().Pending());
    EXPECT_EQ((std::vector<wxString>{wxS("Generating Weights..."), wxS("Weights could not be generated.  "), kReason}),
              std::vector<wxString>(shown.begin(), shown.end()));
    // The solution window and no error box after it: the reason was the answer.
    ASSERT_EQ(boxes + 1, apprun::Boxes().Messages().size()) << apprun::Boxes().Messages().back();
    // The one box added is the solution window, and its message is empty.
    EXPECT_TRUE(apprun::Boxes().Messages().back().empty());
    EXPECT_NE(wxNOT_FOUND, frame->GetOutputText()->GetValue().Find(kReason));
    EXPECT_EQ(wxNOT_FOUND, frame->GetOutputText()->GetValue().Find(wxS("Unable to access")));
}

// A file whose root criterion sits inside a loop opens under a stand-in
// root; saving it from the main window leaves the user's criteria rows as
// they were.
TEST(FrameDamagedTree, SavingAFileWhoseRootSitsInALoopAddsNoCriterion) {
    const wxString path = testenv::TempDir() + wxS("/RootLoop.orvex");
    int rootId = 0, partId = 0;
    apprun::BuildModel(path, [&](Model& model) {
        Criterion* goal = AddCriterion(model, model.GetRootCriterion(), wxS("Goal"));
        Criterion* part = AddCriterion(model, goal, wxS("Part"));
        rootId = model.GetRootCriterion()->GetID();
        // partId stays 0 when Part was not made, and the ASSERT_GT below stops the test in that
        // case.
        partId = part ? part->GetID() : 0;
    });
    ASSERT_GT(partId, 0);
    {
        // The handle is scoped so it is closed before the app opens the file. The update puts the
        // root under Part, which is under Goal, which is under the root: a loop with no top.
        wxSQLite3Database db;
        db.Open(path);
        db.ExecuteUpdate(wxString::Format(wxS("UPDATE Criterion SET ParentID = %d WHERE ID = %d"), partId, rootId));
        db.Close();
    }
    const std::string before = CriterionRows(path);

    MainFrame* frame = apprun::Frame();
    // The model opened at start is closed first, so the damaged file opens in its place.
    ASSERT_TRUE(frame->CloseModel(false));
    ASSERT_TRUE(frame->OpenModelFile(path));
    Model* model = frame->GetModel();
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(wxS("Criteria1"), model->GetRootCriterion()->GetName());
    ASSERT_EQ(1u, model->GetOpenWarnings().GetCount());
    EXPECT_NE(wxNOT_FOUND, model->GetOpenWarnings()[0].Find(wxS("\"Criteria\", \"Goal\", \"Part\"")));

    ASSERT_TRUE(apprun::Command(ids::FileSaveModel));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
    EXPECT_EQ(before, CriterionRows(path));
}

} // namespace

// The start opens ModelPath, which beforeInit builds first. A fatal failure in BuildCircle makes
// beforeInit return false.
apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), BuildCircle);
        return !::testing::Test::HasFailure();
    };
    return options;
}
