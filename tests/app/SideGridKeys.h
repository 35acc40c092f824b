// The side grid of a rating page under the keyboard, as the main window's
// keyboard tests look at it: whether its cells have the keyboard, whether
// its cursor is drawn on a value, and digits typed at the cursor; and Tab,
// which brings the keyboard there.
#pragma once

#include "MenuKeys.h"
#include "OrvexAppRun.h"

#include "model/Measurement.h"
#include "views/rulers/RulerView.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

/// Tab, and the wait until the keyboard has left the control that had it.
inline void Tab() {
    wxWindow* before = wxWindow::FindFocus();
    wxUIActionSimulator().Char(WXK_TAB);
    ASSERT_TRUE(guitest::PumpUntil([before] { return wxWindow::FindFocus() != before; }, "Tab to move the keyboard"));
}

/// Tab until the keyboard is in the window; false after a round of stops
/// that never reached it.
inline bool TabInto(wxWindow* window) {
    for (int stop = 0; stop < 12 && !guitest::FocusWithin(window); ++stop) {
        Tab();
        if (::testing::Test::HasFatalFailure())
            return false;
    }
    return guitest::FocusWithin(window);
}

/// Whether the grid's cells' window has the keyboard, not the grid itself
/// (FindFocus names the grid for either).
inline bool CellsHaveTheKeyboard(wxGrid* grid) {
    return grid->GetGridWindow()->HasFocus();
}

/// Whether the cursor's frame runs down the left edge of the row's value
/// cell on the screen: in the highlight's colour, or in a selected row in
/// the selection's text colour, as the grid draws it there.
inline bool CursorDrawn(wxGrid* grid, int row) {
    const wxColour pen = grid->IsInSelection(row, 1) ? grid->GetSelectionForeground() : grid->GetCellHighlightColour();
    const wxRect cell = grid->CellToRect(row, 1);
    const wxPoint origin = grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition()));
    const wxImage shot = ScreenImage(wxRect(origin, cell.GetSize()));
    for (int x = 0; x < 4 && x < shot.GetWidth(); ++x) {
        int framed = 0;
        for (int y = 0; y < shot.GetHeight(); ++y)
            framed += shot.GetRed(x, y) == pen.Red() && shot.GetGreen(x, y) == pen.Green() &&
                      shot.GetBlue(x, y) == pen.Blue();
        if (framed >= shot.GetHeight() - 2)
            return true;
    }
    return false;
}

/// Digits and Enter typed where the grid's cursor is: the item on the
/// cursor's row takes the value on the ruler.
inline void TypeAtTheCursor(wxGrid* grid, RulerView* ruler, const char* digits) {
    const wxString name = grid->GetCellValue(grid->GetGridCursorRow(), 0);
    const double value = wxAtof(digits);
    wxUIActionSimulator keys;
    keys.Text(digits);
    ASSERT_TRUE(guitest::PumpUntil([&] { return grid->IsCellEditControlShown(); }, "the value's editor"));
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(guitest::PumpUntil(
        [&] {
            const Position* position = ruler->FindPositionByName(name);
            return position && position->GetValue() == value;
        },
        "the typed value on the cursor's item"))
        << name;
}
