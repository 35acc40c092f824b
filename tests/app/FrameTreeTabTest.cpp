// From the tree into a rating page with the keyboard alone: Return opens the
// page with the keyboard shown on its ruler, one Tab brings a drawn cursor to
// a value, and what is typed there is saved; from there every Tab stop to
// the tree and back shows the keyboard. Run with the output pane shown
// and hidden (ORVEX_OUTPUT_PANE_HIDDEN=1 stores it hidden before the start),
// with the progress over every open (ORVEX_PROGRESS_AT_ONCE=1, as a loaded
// machine brings it up), on a bare display and under a window manager.
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "SideGridKeys.h"

#include "app/MainFrame.h"
#include "dialogs/ProgressShower.h"
#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WxPrinters.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House.orvex");
}

bool OutputPaneWanted() {
    const char* hidden = std::getenv("ORVEX_OUTPUT_PANE_HIDDEN");
    return !hidden || std::string(hidden) != "1";
}

bool ProgressAtOnce() {
    const char* atOnce = std::getenv("ORVEX_PROGRESS_AT_ONCE");
    return atOnce && std::string(atOnce) == "1";
}

/// Names each picture after the run it comes from, so that the runs bare
/// and under the window manager, with and without the output pane, keep
/// their own.
wxString PictureName(const char* what) {
    return wxString::Format(wxS("tree_tab_%s_%s_%s%s"), what, std::getenv("ORVEX_WINDOW_MANAGER") ? "wm" : "bare",
                            OutputPaneWanted() ? "output" : "no_output", ProgressAtOnce() ? "_progress" : "");
}

/// The item's value on "Price rating" as the saved file holds it.
std::string StoredPrice(const wxString& item) {
    const wxString sql = wxS("SELECT v.Val FROM RulerValues v JOIN Ruler r ON r.ID = v.RulerID JOIN Alternative a ON "
                             "a.ID = v.AlternativeID WHERE r.Name = 'Price rating' AND a.Name = '") +
                         item + wxS("'");
    return testfiles::Rows(ModelPath(), sql.utf8_str());
}

MeasurementEditorPane* CurrentPane() {
    RulerView* ruler = apprun::Frame()->GetController().GetCurrentEditor();
    return ruler ? dynamic_cast<MeasurementEditorPane*>(ruler->GetParent()) : nullptr;
}

/// Whether the ruler draws its selected item as the one with the keyboard:
/// most of the label's box in the highlight's colour, which it has only
/// while the ruler has the keyboard.
bool RulerFocusDrawn(RulerView* ruler) {
    Position* selected = ruler->GetSelectedPosition();
    if (!selected)
        return false;
    const RulerRect label = ruler->LabelRect(selected);
    const wxImage shot =
        ScreenImage(wxRect(ruler->ClientToScreen(wxPoint(label.x, label.y)), wxSize(label.width, label.height)));
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    int lit = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            lit += shot.GetRed(x, y) == highlight.Red() && shot.GetGreen(x, y) == highlight.Green() &&
                   shot.GetBlue(x, y) == highlight.Blue();
    return shot.IsOk() && lit * 3 > shot.GetWidth() * shot.GetHeight();
}

/// A key to the control with the keyboard, and the wait until the tree's
/// selection is the node of that name.
void KeyToNode(int key, const wxString& node) {
    KZTreeCtrl* tree = apprun::Frame()->GetTree();
    wxUIActionSimulator().Char(key);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return tree->GetSelection().IsOk() && tree->GetItemText(tree->GetSelection()) == node; },
        "the key to select the node"))
        << node;
}

} // namespace

// The user's way from the start: End, Up, Up to "Price rating", Return,
// Tab, 33, Enter and Ctrl+S. Return left the keyboard in no control, or in
// the page's own panel, which draws nothing; Tab then stopped at the grid
// with its cursor on a name, the digits went nowhere and the file kept 85.
TEST(FrameTreeTab, ReturnAndOneTabBringTheDigitsToAValueThatCtrlSSaves) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    ASSERT_TRUE(guitest::PumpUntil([frame] { return frame->GetModel() && !frame->IsBusy(); }, "the model open"));
    ASSERT_EQ(OutputPaneWanted(), frame->IsOutputPaneShown());
    KZTreeCtrl* tree = frame->GetTree();
    ASSERT_TRUE(guitest::PumpUntil([tree] { return guitest::FocusWithin(tree); }, "the keyboard in the tree"));
    ASSERT_EQ("85.0", StoredPrice(wxS("Hilltop House")));

    ASSERT_NO_FATAL_FAILURE(KeyToNode(WXK_END, wxS("Size rating")));
    ASSERT_NO_FATAL_FAILURE(KeyToNode(WXK_UP, wxS("Size")));
    ASSERT_NO_FATAL_FAILURE(KeyToNode(WXK_UP, wxS("Price rating")));
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::PumpUntil(
        [frame] {
            const RulerView* ruler = frame->GetController().GetCurrentEditor();
            return ruler && ruler->GetMeasurement() && ruler->GetMeasurement()->GetName() == wxS("Price rating");
        },
        "Return to open the page"));
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    MeasurementEditorPane* pane = CurrentPane();
    ASSERT_NE(nullptr, pane);
    wxGrid* grid = pane->GetSidePanel()->GetGrid();

    // The page's ruler has the keyboard and shows it on its selected item.
    EXPECT_TRUE(guitest::PumpUntil([ruler] { return wxWindow::FindFocus() == ruler; }, "the keyboard on the ruler"))
        << "the keyboard is in " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : wxString("nothing"));
    EXPECT_TRUE(guitest::PumpUntil([ruler] { return RulerFocusDrawn(ruler); }, "the ruler's focus drawn"));
    EXPECT_FALSE(guitest::SaveScreenshot(frame, PictureName("after_return")).empty());

    keys.Char(WXK_TAB);
    ASSERT_TRUE(guitest::PumpUntil([grid] { return CellsHaveTheKeyboard(grid); },
                                   "one Tab to bring the keyboard into the side grid's cells"));
    const int row = grid->GetGridCursorRow();
    const int col = grid->GetGridCursorCol();
    ASSERT_GE(row, 0);
    // A value, which takes typing, and not the read-only name beside it.
    EXPECT_EQ(1, col);
    EXPECT_FALSE(grid->IsReadOnly(row, col));
    EXPECT_TRUE(grid->IsReadOnly(row, 0));
    const wxString item = grid->GetCellValue(row, 0);
    EXPECT_EQ(wxS("Hilltop House"), item) << "the cursor is not on the first row";
    EXPECT_TRUE(guitest::PumpUntil([&] { return CursorDrawn(grid, row); }, "the cursor drawn on the value"));
    EXPECT_FALSE(guitest::SaveScreenshot(frame, PictureName("after_tab")).empty());

    ASSERT_NO_FATAL_FAILURE(TypeAtTheCursor(grid, ruler, "33"));
    ASSERT_TRUE(apprun::SaveWithKeys(ModelPath()));
    EXPECT_EQ("33.0", StoredPrice(item)) << item;
    EXPECT_EQ("40.0", StoredPrice(wxS("Maple Street Cottage")));
    EXPECT_EQ("25.0", StoredPrice(wxS("Riverside Apartment")));
}

// However the page comes up from the tree, its ruler has the keyboard: a
// double-click on a rating's node opens its page or brings an open one to
// the front, and Return on the node of the page in front keeps the keyboard
// on its ruler rather than on the notebook's tab strip, which drew it as a
// faint box and passed no typing on.
TEST(FrameTreeTab, ADoubleClickOrReturnOnARatingPutsTheKeyboardOnItsRuler) {
    MainFrame* frame = apprun::Frame();
    KZTreeCtrl* tree = frame->GetTree();
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    const auto ratingNode = [&](const wxString& criterion) {
        Criterion* found = apprun::FindCriterion(model, criterion, true);
        return found && found->GetMeasurementCount() > 0
                   ? wxTreeItemId(found->GetMeasurement(0)->GetTreeItemId().GetID())
                   : wxTreeItemId();
    };
    enum class Way { DoubleClick, Return };
    struct Case {
        const char* what;
        const wchar_t* criterion;
        Way way;
    };
    const Case kCases[] = {
        {"a double-click opens a page", L"Size", Way::DoubleClick},
        {"a double-click brings an open page to the front", L"Price", Way::DoubleClick},
        {"Return on the page in front", L"Price", Way::Return},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const wxTreeItemId node = ratingNode(c.criterion);
        ASSERT_TRUE(node.IsOk());
        const wxString name = tree->GetItemText(node);
        if (c.way == Way::DoubleClick) {
            wxUIActionSimulator pointer;
            pointer.MouseMove(apprun::NodePoint(node));
            guitest::Settle();
            pointer.MouseDblClick();
        } else {
            // To the node with a key from its criterion's, as a user comes
            // back to it: a click on the selected node would rename it.
            apprun::SelectNodeInTree(wxTreeItemId(apprun::FindCriterion(model, c.criterion)->GetTreeItemId().GetID()));
            ASSERT_NO_FATAL_FAILURE(KeyToNode(WXK_DOWN, name));
            wxUIActionSimulator().Char(WXK_RETURN);
        }
        ASSERT_TRUE(guitest::PumpUntil(
            [&] {
                const RulerView* ruler = frame->GetController().GetCurrentEditor();
                return ruler && ruler->GetMeasurement() &&
                       wxTreeItemId(ruler->GetMeasurement()->GetTreeItemId().GetID()) == node;
            },
            "the rating's page in front"));
        RulerView* ruler = frame->GetController().GetCurrentEditor();
        EXPECT_TRUE(guitest::PumpUntil([ruler] { return wxWindow::FindFocus() == ruler; }, "the keyboard on the ruler"))
            << "the keyboard is in "
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : wxString("nothing"));
        EXPECT_TRUE(guitest::PumpUntil([ruler] { return RulerFocusDrawn(ruler); }, "the ruler's focus drawn"));
    }
}

/// The control with the keyboard, as a Tab walk names its stops: inside the
/// grid, any of its own windows is the grid.
wxWindow* FocusStop(wxGrid* grid) {
    wxWindow* focus = wxWindow::FindFocus();
    return guitest::IsWithin(focus, grid) ? grid : focus;
}

wxString StopName(const wxWindow* stop, const wxWindow* page, const wxGrid* grid, const wxWindow* tree) {
    if (!stop)
        return wxS("(nothing)");
    if (stop == grid)
        return wxS("side grid");
    if (stop == tree)
        return wxS("tree");
    if (stop == page)
        return wxS("page");
    if (wxDynamicCast(stop, wxAuiTabCtrl))
        return wxS("tabs");
    return wxString(wxS("(")) + stop->GetClassInfo()->GetClassName() + wxS(")");
}

/// The stop as it is drawn now; the grid's is its cells'.
wxImage LookOf(wxWindow* stop, wxGrid* grid) {
    return guitest::ClientImage(stop == grid ? grid->GetGridWindow() : stop);
}

bool SameLook(const wxImage& one, const wxImage& other) {
    return one.IsOk() && other.IsOk() && one.GetSize() == other.GetSize() &&
           std::memcmp(one.GetData(), other.GetData(), static_cast<size_t>(one.GetWidth()) * one.GetHeight() * 3) == 0;
}

// From a rating page's side grid, Tab goes to the page tabs and on to the
// tree, and Shift+Tab comes back the same way into the grid's cells. Every
// stop looks different while it has the keyboard than once it has gone, so
// that the user sees where the keyboard is. The page itself, made while the
// window was disabled under the progress, was a stop that drew nothing, and
// Shift+Tab went round it and never reached the grid again.
TEST(FrameTreeTab, FromTheSideGridEveryTabStopShowsTheKeyboard) {
    MainFrame* frame = apprun::Frame();
    KZTreeCtrl* tree = frame->GetTree();
    MeasurementEditorPane* pane = CurrentPane();
    ASSERT_NE(nullptr, pane);
    wxGrid* grid = pane->GetSidePanel()->GetGrid();
    if (!CellsHaveTheKeyboard(grid)) {
        ASSERT_TRUE(TabInto(grid));
    }
    ASSERT_TRUE(guitest::PumpUntil([grid] { return CellsHaveTheKeyboard(grid); }, "the keyboard in the cells"));

    std::vector<wxString> drawnNothing;
    wxWindow* at = FocusStop(grid);
    wxImage withKeyboard = LookOf(at, grid);
    int picture = 0;
    // Presses Tab with the modifiers until the stop of that name (at most a
    // few stops); answers the stops reached.
    const auto walk = [&](int modifiers, const wxString& last) {
        std::vector<wxString> reached;
        while (reached.size() < 4 && (reached.empty() || reached.back() != last)) {
            wxWindow* before = wxWindow::FindFocus();
            wxUIActionSimulator().Char(WXK_TAB, modifiers);
            if (!guitest::PumpUntil([before] { return wxWindow::FindFocus() != before; }, "Tab to move the keyboard"))
                break;
            if (SameLook(withKeyboard, LookOf(at, grid)))
                drawnNothing.push_back(StopName(at, pane, grid, tree));
            at = FocusStop(grid);
            withKeyboard = LookOf(at, grid);
            reached.push_back(StopName(at, pane, grid, tree));
            EXPECT_FALSE(
                guitest::SaveScreenshot(frame, PictureName("walk") + wxString::Format(wxS("_%d"), ++picture)).empty());
        }
        return reached;
    };
    EXPECT_EQ((std::vector<wxString>{wxS("tabs"), wxS("tree")}), walk(wxMOD_NONE, wxS("tree")));
    EXPECT_EQ((std::vector<wxString>{wxS("tabs"), wxS("side grid")}), walk(wxMOD_SHIFT, wxS("side grid")));
    EXPECT_EQ(std::vector<wxString>{}, drawnNothing) << "stops that look the same with the keyboard and without";
    EXPECT_TRUE(guitest::PumpUntil([grid] { return CellsHaveTheKeyboard(grid); }, "the keyboard back in the cells"));
}

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.outputPaneShown = OutputPaneWanted();
    options.beforeInit = [] {
        // The window is disabled under the progress while the page is made:
        // GTK refuses the keyboard to the page's controls meanwhile.
        if (ProgressAtOnce())
            ProgressShower::SetDelayMilliseconds(0);
        return apprun::CopySample(ModelPath());
    };
    return options;
}
