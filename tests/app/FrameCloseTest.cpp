// Closing a model with a rating page open, as users close: a long close
// shows its progress over the main window and keeps it painted; a quick one
// shows nothing.
#include "OrvexAppRun.h"
#include "ScopedSeam.h"
#include "ProgressWatch.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/ProgressShower.h"
#include "model/Model.h"
#include "tests/model/XmlModelFixture.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/RulerView.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/progdlg.h>
#include <wx/uiaction.h>

namespace {

using namespace xmltest;
namespace ids = CommandIds;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Close.orvex");
}

void BuildCloseModel(Model& model) {
    Alternative* house = AddAlternative(model, wxS("House"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 40.0}, {flat, 70.0}});
}

/// Opens the model and its rating's page: the node selected in the tree and
/// Return pressed there.
void OpenWithRatingPage() {
    MainFrame* frame = apprun::Frame();
    if (!frame->GetModel() || frame->GetModelFile().GetUserPath() != ModelPath()) {
        ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
    }
    Criterion* cost = apprun::FindCriterion(frame->GetModel(), wxS("Cost"), true);
    ASSERT_NE(nullptr, cost);
    ASSERT_EQ(1u, cost->GetMeasurementCount());
    KZTreeCtrl* tree = frame->GetTree();
    const wxTreeItemId node = cost->GetMeasurement(0)->GetTreeItemId();
    ASSERT_TRUE(node.IsOk());
    tree->EnsureVisible(node);
    tree->SelectItem(node);
    tree->SetFocus();
    ASSERT_TRUE(guitest::PumpUntil([tree] { return wxWindow::FindFocus() == tree; }, "the focus in the tree"));
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::PumpUntil([frame] { return frame->GetContentPageCount() == 1; }, "the rating's page"));
    guitest::Settle();
    // The names' widths are kept on their items; a name in a special face
    // (the current one's bold) goes to the shared widths, which the close
    // must empty too.
    Alternative* house = frame->GetModel()->FindAlternative(wxS("House"));
    ASSERT_NE(nullptr, house);
    EXPECT_NE(0, house->GetTag()) << "the page measured no names";
    LabelWidthCache::Shared().TextWidth(*frame, house->GetName(), RulerLabelFont(RulerFont::Bold));
    EXPECT_GT(LabelWidthCache::Shared().GetSize(), 0u);
}

void ExpectClosed() {
    MainFrame* frame = apprun::Frame();
    EXPECT_EQ(nullptr, frame->GetModel());
    EXPECT_EQ(0, frame->GetContentPageCount());
    EXPECT_EQ(0u, LabelWidthCache::Shared().GetSize()) << "the closed model's names are still kept";
    guitest::Settle();
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_EQ(nullptr, dynamic_cast<wxGenericProgressDialog*>(window)) << "the progress outlived the close";
}

// The delay set to nothing stands for a close that holds the loop long.
TEST(FrameClose, ALongCloseShowsItsProgressAndKeepsTheWindowPainted) {
    ASSERT_NO_FATAL_FAILURE(OpenWithRatingPage());
    ProgressWatch watch;
    {
        const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
        ASSERT_TRUE(apprun::Command(ids::FileClose));
    }

    EXPECT_EQ(wxString::Format(wxS("Closing '%s'..."), ModelPath()), watch.message);
    EXPECT_GT(watch.dialogPaints, 0);
    EXPECT_GT(watch.framePaints, 0) << "the main window went unpainted under the progress";
    ExpectClosed();
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

// A close within the delay, however loaded the machine: the delay is set
// far beyond what any close takes.
TEST(FrameClose, AQuickCloseShowsNoProgress) {
    ASSERT_NO_FATAL_FAILURE(OpenWithRatingPage());
    ProgressWatch watch;
    {
        const auto longDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 600000L);
        ASSERT_TRUE(apprun::Command(ids::FileClose));
    }
    EXPECT_EQ(0, watch.dialogPaints) << watch.message;
    ExpectClosed();
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), BuildCloseModel);
        return !::testing::Test::HasFailure();
    };
    return options;
}
