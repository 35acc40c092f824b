#include "solve/gui/ReportGridKeys.h"

#include <wx/grid.h>

namespace {

// The frame wxGrid draws round its cursor by default; it draws it only
// while the grid has the keyboard.
constexpr int CursorFrameWidth = 2;

bool FocusInside(const wxWindow* grid) {
    for (const wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent())
        if (window == grid)
            return true;
    return false;
}

} // namespace

void MakeTabLeaveReportGrid(wxGrid* grid) {
    wxCHECK_RET(grid, wxS("no report grid"));
    grid->SetCellHighlightPenWidth(CursorFrameWidth);
    grid->SetCellHighlightROPenWidth(CursorFrameWidth);
    grid->Bind(wxEVT_GRID_TABBING, [grid](wxGridEvent& event) {
        // Not skipped: the grid would move its cursor to the next cell and
        // keep the keyboard for good, which leaves the buttons below out of
        // reach.
        const int direction = event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward;
        // GTK's traversal stops first at the grid's own windows: on until
        // the keyboard is out of them.
        for (int step = 0; step < 4 && FocusInside(grid); ++step)
            if (!grid->Navigate(direction))
                break;
    });
    grid->Bind(wxEVT_SET_FOCUS, [grid](wxFocusEvent& event) {
        event.Skip();
        // Tab from the control before may stop at the grid itself rather
        // than at its cells: they take the keyboard, as a click gives it to
        // them, once the focus has settled. (Their own focus events come
        // here too.)
        if (event.GetEventObject() != grid)
            return;
        grid->CallAfter([grid] {
            wxWindow* cells = grid->GetGridWindow();
            if (wxWindow::FindFocus() == grid && cells && !cells->HasFocus())
                cells->SetFocus();
        });
    });
}
