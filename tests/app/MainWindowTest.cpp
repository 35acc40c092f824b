// Orvex started with model files on its command line: the first, named
// relative to the folder it was started from, opens in the main window.
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/CaptionBar.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "tests/model/XmlModelFixture.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/filehistory.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

using namespace xmltest;

wxString LaunchFolder() {
    return testenv::TempDir() + wxS("/launched here");
}

void Houses(Model& model) {
    AddAlternative(model, wxS("House"));
    AddAlternative(model, wxS("Flat"));
    Criterion* comfort = AddCriterion(model, model.GetRootCriterion(), wxS("Comfort"));
    Criterion* space = AddCriterion(model, comfort, wxS("Space"));
    AddCriterion(model, space, wxS("Rooms"));
    AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
}

/// Calls visit for every node below item, depth first.
void ForEachNode(KZTreeCtrl* tree, const wxTreeItemId& item, const std::function<void(const wxTreeItemId&)>& visit) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie)) {
        visit(child);
        ForEachNode(tree, child, visit);
    }
}

TEST(MainWindow, OpensTheFirstFileNamedRelativeToTheLaunchFolder) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(wxS("Orvex UVR"), frame->GetTitle());
    // Start-up moved into the installation folder before the line was read.
    EXPECT_TRUE(wxFileName::DirName(wxGetCwd()).SameAs(wxFileName::DirName(apprun::InstallFolder())));
    Model* model = frame->GetModel();
    ASSERT_NE(nullptr, model);
    EXPECT_TRUE(wxFileName(frame->GetModelFile().GetUserPath()).SameAs(LaunchFolder() + wxS("/Houses.orvex")))
        << frame->GetModelFile().GetUserPath();
    EXPECT_EQ(wxS("Houses"), model->GetName());
    EXPECT_EQ(wxS("Houses"), frame->GetCaptionBar()->GetLeftText());

    KZTreeCtrl* tree = frame->GetTree();
    ASSERT_TRUE(tree->GetRootItem().IsOk());
    EXPECT_EQ(wxS("Houses"), tree->GetItemText(tree->GetRootItem()));
    int branches = 0;
    ForEachNode(tree, tree->GetRootItem(), [&](const wxTreeItemId& item) {
        if (tree->GetChildrenCount(item, false) == 0)
            return;
        ++branches;
        EXPECT_TRUE(tree->IsExpanded(item)) << tree->GetItemText(item);
    });
    EXPECT_GE(branches, 4); // Alternatives, the root criterion, Comfort, Space
    // One working copy: the one of the open model.
    EXPECT_EQ(1u, apprun::WorkingCopies().size());
    EXPECT_TRUE(apprun::Boxes().Messages().empty());

    // The window itself; the start-up test shows it with the splash above.
    guitest::Settle();
    const wxImage picture = capture::ClientImage(frame);
    ASSERT_TRUE(picture.IsOk());
    EXPECT_FALSE(capture::SavePng(picture, wxS("main_window")).empty());
}

TEST(MainWindow, SplashGoesByItself) {
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }));
    EXPECT_NE(nullptr, apprun::Frame());
}

// Tab from the tree goes round the controls that draw their focus: never
// onto the caption bar, which shows only texts.
TEST(MainWindow, TabFromTheTreeOnlyReachesControlsThatShowTheFocus) {
    MainFrame* frame = apprun::Frame();
    frame->Raise();
    wxWindow* tree = frame->GetNavigationPage(0);
    ASSERT_NE(nullptr, tree);
    tree->SetFocus();
    ASSERT_TRUE(guitest::PumpUntil([tree] { return wxWindow::FindFocus() == tree; }, "the focus on the tree"));
    wxUIActionSimulator keys;
    for (int i = 0; i < 3; ++i) {
        keys.Char(WXK_TAB);
        guitest::Settle();
        wxWindow* focus = wxWindow::FindFocus();
        ASSERT_NE(nullptr, focus) << i;
        EXPECT_EQ(nullptr, dynamic_cast<CaptionBar*>(focus)) << i;
    }
}

TEST(MainWindow, ClosingRemembersTheModelAndRemovesTheWorkingCopy) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    const wxString path = frame->GetModelFile().GetUserPath();
    ASSERT_TRUE(frame->CloseModel(true));
    EXPECT_EQ(nullptr, frame->GetModel());
    EXPECT_TRUE(apprun::WorkingCopies().empty());
    EXPECT_EQ(wxS("No Model Opened"), frame->GetCaptionBar()->GetLeftText());
    ASSERT_EQ(1u, frame->GetFileHistory()->GetCount());
    EXPECT_EQ(path, frame->GetFileHistory()->GetHistoryFile(0));
    EXPECT_TRUE(apprun::Boxes().Messages().empty());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.launchFolder = LaunchFolder();
    // The first file named relative to the launch folder, then a second one.
    options.args = {"Houses.orvex", "Flats.orvex"};
    options.beforeInit = [] {
        apprun::BuildModel(LaunchFolder() + wxS("/Houses.orvex"), Houses);
        apprun::BuildModel(LaunchFolder() + wxS("/Flats.orvex"), [](Model& model) { AddAlternative(model, wxS("F")); });
        return !::testing::Test::HasFailure();
    };
    return options;
}
