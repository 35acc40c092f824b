// Ctrl+C and Ctrl+V in the main window's tree on a criterion holding 1,200
// rated criteria: the paste runs under its progress dialog with the windows
// painted, as an import does, and every pasted criterion arrives with its
// rating and values.
#include "OrvexAppRun.h"
#include "ProgressWatch.h"
#include "RatedModel.h"
#include "ScopedSeam.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/ProgressShower.h"
#include "model/Criterion.h"
#include "model/ItemKindNames.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "tests/model/XmlModelFixture.h"
#include "views/commands/ClipboardObjects.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

using namespace xmltest;
using ratedmodel::RatedName;
using ratedmodel::RatedValue;

constexpr int kRated = 1200;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Pasted.orvex");
}

TEST(FramePaste, ThousandsOfRatedCriteriaPasteUnderTheProgressWithTheWindowPainted) {
    MainFrame* frame = apprun::Frame();
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    KZTreeCtrl* tree = frame->GetTree();
    Criterion* root = model->GetRootCriterion();
    Criterion* group = apprun::FindCriterion(model, wxS("Group"), true);
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(static_cast<size_t>(kRated), group->GetChildCount());

    // Copied as a user does: the node clicked, Ctrl+C to the tree.
    apprun::SelectNodeInTree(group->GetTreeItemId());
    wxUIActionSimulator keys;
    keys.Char('c', wxMOD_CONTROL);
    std::string copied;
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            return ReadClipboardText(ItemTypeNames::CriterionName, &copied) &&
                   copied.find("Name=\"" + std::string(RatedName(kRated - 1).utf8_str()) + "\"") != std::string::npos;
        },
        "the criteria on the clipboard"));

    // Pasted onto the root with Ctrl+V. How long 1,200 criteria take is the
    // machine's: a fast one is done before the dialog's delay, so the test
    // asks for the dialog at once (gui_bench measures the real paste).
    const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
    apprun::SelectNodeInTree(root->GetTreeItemId());
    const wxString outputBefore = frame->GetOutputText()->GetValue();
    const size_t boxes = apprun::Boxes().Messages().size();
    PicturedProgressWatch watch;
    keys.Char('v', wxMOD_CONTROL);
    Criterion* pasted = nullptr;
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            pasted = root->FindChildByName(wxS("Copy of Group"));
            return pasted && pasted->GetChildCount() == static_cast<size_t>(kRated);
        },
        "the pasted criteria"));
    guitest::Settle();

    EXPECT_GT(watch.dialogPaints, 0) << "no progress was shown";
    EXPECT_GT(watch.framePaints, 0) << "the main window went unpainted under the progress";
    EXPECT_EQ(wxS("Pasting..."), watch.message);
    ASSERT_TRUE(watch.pictured);
    EXPECT_FALSE(guitest::SaveImage(watch.picture, wxS("FramePasteProgress")).empty());
    EXPECT_FALSE(guitest::SaveScreenshot(frame, wxS("FramePasteDone")).empty());
    EXPECT_EQ(boxes, apprun::Boxes().Messages().size()) << "the paste asked or told nothing";

    // Every criterion under its copy's name, in the tree, with its
    // direction, its rating and the rating's values.
    for (int i = 0; i < kRated; ++i) {
        SCOPED_TRACE(RatedName(i));
        Criterion* copy = pasted->FindChildByName(wxS("Copy of ") + RatedName(i));
        ASSERT_NE(nullptr, copy);
        EXPECT_TRUE(copy->GetTreeItemId().IsOk());
        EXPECT_EQ(i % 2 == 0, copy->IsPreferredHigher());
        ASSERT_EQ(1u, copy->GetMeasurementCount());
        Measurement* rating = copy->GetMeasurement(0);
        EXPECT_TRUE(rating->GetTreeItemId().IsOk());
        EXPECT_EQ(RatedValue(i, 0), ValueOf(*model, rating, wxS("House")));
        EXPECT_EQ(RatedValue(i, 1), ValueOf(*model, rating, wxS("Flat")));
        EXPECT_EQ(RatedValue(i, 2), ValueOf(*model, rating, wxS("Barn")));
    }
    EXPECT_EQ(static_cast<size_t>(kRated), tree->GetChildrenCount(pasted->GetTreeItemId(), false) - 1)
        << "the criteria and the Weights node";

    // As a paste leaves it: the root still selected and unfolded, the
    // keyboard back in the tree, a line for each item, Undo offered.
    EXPECT_EQ(root->GetTreeItemId(), tree->GetSelection());
    EXPECT_TRUE(tree->IsExpanded(root->GetTreeItemId()));
    EXPECT_TRUE(guitest::PumpUntil([&] { return wxWindow::FindFocus() == tree; }, "the keyboard back in the tree"));
    const wxString added = frame->GetOutputText()->GetValue().Mid(outputBefore.length());
    EXPECT_NE(wxNOT_FOUND, added.Find(wxS("New criterion 'Copy of ") + RatedName(kRated - 1) + wxS("' added.")))
        << added.Right(300);
    EXPECT_TRUE(model->IsModified());
    EXPECT_TRUE(apprun::Enabled(CommandIds::EditUndo));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), [](Model& model) { ratedmodel::BuildRated(model, kRated); });
        return true;
    };
    options.args = {std::string(ModelPath().utf8_str())};
    return options;
}
