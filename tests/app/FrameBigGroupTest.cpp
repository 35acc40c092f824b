// A group of more than a thousand alternatives opened for the first time in
// the main window, the ways a user opens it: Model > Expand Model from the
// menu bar, the group's button clicked, Right and + typed in the tree. Each
// way lays the group out under "Showing the alternatives..." and leaves it
// open with every alternative shown.
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "ProgressWatch.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/ProgressShower.h"
#include "model/Model.h"
#include "storage/DBConnection.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

constexpr size_t kAlternatives = 1100;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Many.orvex");
}

TEST(FrameBigGroup, EveryWayOfFirstOpeningTheAlternativesShowsTheirProgress) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    struct Way {
        const char* name;
        std::function<void(KZTreeCtrl*, const wxTreeItemId&)> open;
    };
    const Way ways[] = {
        {"Model > Expand Model",
         [](KZTreeCtrl*, const wxTreeItemId&) {
             EXPECT_TRUE(ChooseFromMenuBar('m', {wxS("Expand Model")}));
         }},
        {"the group's button",
         [](KZTreeCtrl* tree, const wxTreeItemId& group) {
             EXPECT_TRUE(guitest::ClickItemButton(tree, group)) << "no button beside the group";
         }},
        {"Right",
         [](KZTreeCtrl*, const wxTreeItemId&) {
             wxUIActionSimulator().Char(WXK_RIGHT);
         }},
        {"+",
         [](KZTreeCtrl*, const wxTreeItemId&) {
             wxUIActionSimulator().Char('+', wxMOD_SHIFT);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Opened afresh, the group is folded and has never been shown.
        if (apprun::OpenModel()) {
            ASSERT_TRUE(apprun::Command(CommandIds::FileClose));
        }
        ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
        KZTreeCtrl* tree = frame->GetTree();
        const wxTreeItemId group = tree->GetAlternativesNode();
        ASSERT_EQ(kAlternatives, tree->GetChildrenCount(group, false));
        ASSERT_FALSE(tree->IsExpanded(group));
        apprun::SelectNodeInTree(group);
        ProgressWatch watch;
        way.open(tree, group);
        ASSERT_TRUE(guitest::PumpUntil(
            [&] { return tree->IsExpanded(group) && tree->GetChildrenCount(group, false) == kAlternatives; },
            "the group to open"));
        guitest::Settle();
        EXPECT_EQ(wxS("Showing the alternatives..."), watch.message);
    }
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        // A thousand and some are laid out in a moment: the progress shows
        // from its first word.
        ProgressShower::SetDelayMilliseconds(0);
        apprun::BuildModel(ModelPath(), [](Model& model) {
            DBConnection* connection = model.GetStore().GetDatabase().GetConnection();
            ASSERT_TRUE(connection->ExecSql(wxString::Format(
                wxS("INSERT INTO Alternative (Name, Type, Comments) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                    "SELECT i + 1 FROM n WHERE i < %d) SELECT printf('Alt %%05d', i), 0, '' FROM n"),
                static_cast<int>(kAlternatives) - 1)));
            connection->CommitTrans();
        });
        return !::testing::Test::HasFailure();
    };
    return options;
}
