// Where the keyboard is in the main window: in the tree once a model has
// opened, from the command line, File > Open or a drop, under the progress
// dialog of a slow open too; and on a value of a rating page's side grid
// once Tab has brought it there from the output pane or the tree, or a
// closed dialog has handed it back to the grid's cells.
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "SideGridKeys.h"
#include "TreeKeys.h"

#include "app/MainFrame.h"
#include "dialogs/ModelFileDialogs.h"
#include "dialogs/ProgressShower.h"
#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"
#include "views/tree/KZTreeCtrl.h"

#include "ScopedSeam.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

// The sample's last node: its last criterion's rating.
const wchar_t* const kLastNode = L"Size rating";

wxString Folder() {
    return testenv::TempDir() + wxS("/Models");
}

wxString StartPath() {
    return Folder() + wxS("/House Purchase.orvex");
}

wxString OtherPath() {
    return Folder() + wxS("/Another House.orvex");
}

wxString UserPath() {
    return apprun::Frame()->GetModelFile().GetUserPath();
}

// Started on the sample, whose open shows the progress dialog (the delay is
// 0 from the start): the window disabled under the dialog refused the tree
// the keyboard, which then stayed with a control that draws no focus.
TEST(FrameKeyboard, AfterAStartWithAModelFileEndAndReturnOpenTheLastNodesPage) {
    // The program's own delay again for what follows; a test swaps it where
    // it wants the dialog.
    ProgressShower::SetDelayMilliseconds(100);
    ASSERT_NE(nullptr, apprun::Frame());
    EXPECT_EQ(StartPath(), UserPath());
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    guitest::Settle();
    EndAndReturnOpenTheLastPage(kLastNode);
}

// The Tab stops after the output pane are the open page's ruler, then its
// side grid, down the page as it is laid out: the grid's cursor comes in on
// the first value, drawn, and digits and Enter set it.
TEST(FrameKeyboard, TabFromTheOutputPaneBringsTheCursorToTheFirstValue) {
    MainFrame* frame = apprun::Frame();
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    ASSERT_NE(nullptr, ruler);
    auto* pane = dynamic_cast<MeasurementEditorPane*>(ruler->GetParent());
    ASSERT_NE(nullptr, pane);
    wxGrid* grid = pane->GetSidePanel()->GetGrid();
    ASSERT_GT(grid->GetNumberRows(), 0);
    ASSERT_TRUE(TabInto(frame->GetOutputText())) << "no Tab stop is the output pane";
    Tab();
    EXPECT_EQ(ruler, wxWindow::FindFocus()) << "the stop after the output pane is not the page's ruler";
    Tab();
    ASSERT_TRUE(guitest::FocusWithin(grid)) << "the stop after the ruler is not the side grid";
    EXPECT_EQ(0, grid->GetGridCursorRow());
    EXPECT_EQ(1, grid->GetGridCursorCol());
    guitest::Settle();

    EXPECT_TRUE(guitest::PumpUntil([grid] { return CursorDrawn(grid, 0); }, "the cursor drawn on the first value"));
    const wxRect panel = pane->GetSidePanel()->GetScreenRect();
    EXPECT_FALSE(guitest::SaveImage(ScreenImage(panel), wxS("side_grid_cursor_after_tab")).empty());

    ASSERT_NO_FATAL_FAILURE(TypeAtTheCursor(grid, ruler, "60"));
    EXPECT_TRUE(guitest::PumpUntil([&] { return grid->GetCellValue(0, 1).StartsWith(wxS("60")); }, "the value shown"))
        << grid->GetCellValue(0, 1);

    // Once round the window's Tab stops back to the grid, each pictured.
    for (int stop = 1; stop <= 12; ++stop) {
        Tab();
        guitest::Settle();
        EXPECT_FALSE(guitest::SaveScreenshot(frame, wxString::Format(wxS("tab_stop_%d"), stop)).empty());
        if (guitest::FocusWithin(grid))
            break;
    }
    EXPECT_TRUE(guitest::FocusWithin(grid)) << "Tab never came back to the grid";
}

// File > Open from the menu and a file dropped on the window: each opens
// under the progress dialog with the keyboard elsewhere, and leaves it in
// the tree.
TEST(FrameKeyboard, FileOpenAndADropLeaveTheKeyboardInTheTree) {
    MainFrame* frame = apprun::Frame();
    const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
    struct Case {
        const char* how;
        std::function<void(const wxString&)> open;
    };
    const Case kCases[] = {
        {"File > Open",
         [](const wxString& path) {
             const auto chooser = apprun::ChooseToOpen(path);
             ChooseFromMenuBar('f', {wxS("Open Model...")});
         }},
        // As the toolkit's drop target hands a dropped file to the window.
        {"a drop",
         [frame](const wxString& path) {
             // The event owns the list, as the toolkit's target hands it over.
             wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{path});
             drop.SetEventObject(frame);
             frame->GetEventHandler()->ProcessEvent(drop);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.how);
        // Typed values make the model modified: its question is answered No.
        if (frame->GetModel() && (frame->GetModel()->IsModified() || frame->AnyRulerModified()))
            apprun::Boxes().Then(wxID_NO);
        // The keyboard away from the tree: a click into the output pane.
        wxTextCtrl* output = frame->GetOutputText();
        guitest::ClickAt(output, wxPoint(20, output->GetClientSize().y / 2));
        ASSERT_TRUE(
            guitest::PumpUntil([&] { return guitest::FocusWithin(output); }, "the keyboard in the output pane"));
        const wxString path = UserPath() == OtherPath() ? StartPath() : OtherPath();
        c.open(path);
        ASSERT_TRUE(guitest::PumpUntil([&] { return UserPath() == path && !frame->IsBusy(); }, "the model to open"));
        EXPECT_EQ(0u, apprun::Boxes().Pending());
        guitest::Settle();
        EndAndReturnOpenTheLastPage(kLastNode);
    }
}

} // namespace

// Return on a rating in the tree opens its page; Tab from the tree comes
// into the grid, where a cursor, drawn, waits on the first value for digits
// and Enter. Tab leaves the grid for a stop other than the empty
// reference list, and Shift+Tab comes back to a drawn cursor on a value.
TEST(FrameKeyboard, TabFromTheTreeAndShiftTabBackBringADrawnCursorToAValue) {
    MainFrame* frame = apprun::Frame();
    Criterion* price = apprun::FindCriterion(apprun::OpenModel(), wxS("Price"), true);
    ASSERT_TRUE(price && price->GetMeasurementCount() > 0);
    Measurement* rating = price->GetMeasurement(0);
    apprun::SelectNodeInTree(wxTreeItemId(rating->GetTreeItemId().GetID()));
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            const RulerView* ruler = frame->GetController().GetCurrentEditor();
            return ruler && ruler->GetMeasurement() == rating;
        },
        "Return to open the rating's page"));
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    auto* pane = dynamic_cast<MeasurementEditorPane*>(ruler->GetParent());
    ASSERT_NE(nullptr, pane);
    wxGrid* grid = pane->GetSidePanel()->GetGrid();
    ASSERT_TRUE(guitest::PumpUntil([&] { return grid->GetNumberRows() > 0; }, "the side panel's rows"));
    // Back to the tree with a click on the model's node; the page stays.
    apprun::SelectNodeInTree(apprun::OpenModel()->GetRootCriterion()->GetTreeItemId());
    ASSERT_EQ(ruler, frame->GetController().GetCurrentEditor());

    // However many stops lie between, the keyboard comes into the grid.
    ASSERT_TRUE(TabInto(grid)) << "no Tab stop after the tree is the side grid";
    EXPECT_TRUE(guitest::PumpUntil([grid] { return grid->GetGridCursorRow() == 0 && grid->GetGridCursorCol() == 1; },
                                   "the cursor on the first value"));
    EXPECT_TRUE(guitest::PumpUntil([grid] { return CursorDrawn(grid, 0); }, "the cursor drawn on the first value"));
    EXPECT_FALSE(guitest::SaveImage(ScreenImage(pane->GetSidePanel()->GetScreenRect()), wxS("side_grid_after_tree_tab"))
                     .empty());
    ASSERT_NO_FATAL_FAILURE(TypeAtTheCursor(grid, ruler, "33"));

    // On to the next stop, which is not the empty reference list, and back.
    ASSERT_TRUE(guitest::PumpUntil([grid] { return guitest::FocusWithin(grid) && !grid->IsCellEditControlShown(); },
                                   "the editor closed"));
    // A click on the first name leaves the cursor off the values.
    const wxRect name = grid->CellToRect(0, 0);
    guitest::ClickAt(grid->GetGridWindow(), grid->CalcScrolledPosition(name.GetPosition() + wxSize(4, 4)));
    ASSERT_TRUE(guitest::PumpUntil([grid] { return grid->GetGridCursorCol() == 0; }, "the cursor on the name"));
    Tab();
    EXPECT_FALSE(guitest::FocusWithin(grid));
    wxListCtrl* references = pane->GetSidePanel()->GetReferenceList();
    ASSERT_EQ(0, references->GetItemCount());
    EXPECT_FALSE(guitest::FocusWithin(references)) << "the empty reference list is a Tab stop";
    wxWindow* before = wxWindow::FindFocus();
    keys.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(guitest::PumpUntil([before] { return wxWindow::FindFocus() != before; }, "Shift+Tab"));
    EXPECT_TRUE(guitest::FocusWithin(grid)) << "Shift+Tab did not come back to the grid";
    EXPECT_TRUE(guitest::PumpUntil([grid] { return grid->GetGridCursorCol() == 1; }, "the cursor on a value"));
    const int row = grid->GetGridCursorRow();
    EXPECT_TRUE(guitest::PumpUntil([grid, row] { return CursorDrawn(grid, row); }, "the cursor drawn"));
    EXPECT_FALSE(
        guitest::SaveImage(ScreenImage(pane->GetSidePanel()->GetScreenRect()), wxS("side_grid_after_shift_tab"))
            .empty());
    ruler->SetModified(false);
}

// Back from a dialog to the cells of a grid whose cursor a click left on a
// name: the window hands the keyboard straight to the cells' window, not to
// the grid itself, and the cursor comes to its row's value, drawn, where
// digits set it.
TEST(FrameKeyboard, BackFromADialogTheCellsBringTheCursorToTheValueOfItsRow) {
    MainFrame* frame = apprun::Frame();
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    ASSERT_NE(nullptr, ruler);
    auto* pane = dynamic_cast<MeasurementEditorPane*>(ruler->GetParent());
    ASSERT_NE(nullptr, pane);
    wxGrid* grid = pane->GetSidePanel()->GetGrid();
    ASSERT_GT(grid->GetNumberRows(), 1);
    const wxRect name = grid->CellToRect(1, 0);
    guitest::ClickAt(grid->GetGridWindow(), grid->CalcScrolledPosition(name.GetPosition() + wxSize(4, 4)));
    ASSERT_TRUE(guitest::PumpUntil(
        [grid] { return CellsHaveTheKeyboard(grid) && grid->GetGridCursorRow() == 1 && grid->GetGridCursorCol() == 0; },
        "the cursor on the second name"));

    // Help > About... with keys, closed with Escape.
    apprun::Boxes().Then([](wxDialog* dialog) {
        dialog->CallAfter([dialog] {
            guitest::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, "the About box shown");
            guitest::Settle();
            EXPECT_TRUE(guitest::PressEscapeOnFocus(*dialog));
        });
        return wxID_NONE;
    });
    ASSERT_TRUE(ChooseFromMenuBar('h', {wxS("About...")}));
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Boxes().Pending() == 0 && !apprun::Splash(); },
                                   "the About box shown and closed"));

    ASSERT_TRUE(guitest::PumpUntil([grid] { return CellsHaveTheKeyboard(grid); }, "the keyboard back in the cells"));
    EXPECT_TRUE(guitest::PumpUntil([grid] { return grid->GetGridCursorRow() == 1 && grid->GetGridCursorCol() == 1; },
                                   "the cursor on the second row's value"));
    EXPECT_TRUE(guitest::PumpUntil([grid] { return CursorDrawn(grid, 1); }, "the cursor drawn on the value"));
    EXPECT_FALSE(guitest::SaveImage(ScreenImage(pane->GetSidePanel()->GetScreenRect()), wxS("side_grid_after_a_dialog"))
                     .empty());
    ASSERT_NO_FATAL_FAILURE(TypeAtTheCursor(grid, ruler, "44"));
    ruler->SetModified(false);
}

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(StartPath().utf8_str())};
    options.beforeInit = [] {
        // Every open shows the progress dialog, the start's too.
        ProgressShower::SetDelayMilliseconds(0);
        wxFileName::Mkdir(Folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        return wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), StartPath()) && wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), OtherPath());
    };
    return options;
}
