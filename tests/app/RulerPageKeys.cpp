/*
 * Helpers that drive the main window's current ruler page with simulated keys and clicks, as a
 * user would. CurrentRuler comes from the frame's controller, and CurrentPane is that ruler's
 * parent window. OpenFromTree selects the measurement's tree node and presses Return. TypeIntoCell
 * clicks an item's value cell in the side panel grid and types into its editor, and TypePosition
 * then presses Return and reads the value back from the ruler. Each step waits by pumping events
 * until a condition holds, and reports a timeout as a gtest failure.
 */
#include "RulerPageKeys.h"

#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "model/Measurement.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/textentry.h>
#include <wx/uiaction.h>

#include <optional>

namespace pagekeys {

RulerView* CurrentRuler() {
    // Null when there is no main frame, so callers can poll this before the window exists.
    return apprun::Frame() ? apprun::Frame()->GetController().GetCurrentEditor() : nullptr;
}

MeasurementEditorPane* CurrentPane() {
    RulerView* ruler = CurrentRuler();
    // The cast yields null when the ruler sits in some other parent than an editor pane.
    return ruler ? dynamic_cast<MeasurementEditorPane*>(ruler->GetParent()) : nullptr;
}

// Column 0 holds the item's name and must match exactly; the first matching row wins, so duplicate
// names resolve to the upper row.
int RowOf(wxGrid* grid, const wxString& name) {
    for (int row = 0; row < grid->GetNumberRows(); ++row)
        if (grid->GetCellValue(row, 0) == name)
            return row;
    return -1;
}

std::optional<wxString> EditorText(wxGrid* grid, int row) {
    // Text is read only while the editor is open on this row's value column (column 1) and that
    // cell is under the cursor; otherwise there is nothing to read.
    if (!grid->IsCellEditControlShown() || grid->GetGridCursorRow() != row || grid->GetGridCursorCol() != 1)
        return std::nullopt;
    wxGridCellEditor* editor = grid->GetCellEditor(row, 1);
    std::optional<wxString> typed;
    // The text counts only once focus is inside the editor's window, because only then do
    // simulated keys reach it; a non-text editor also yields nothing.
    if (guitest::FocusWithin(editor->GetWindow()))
        if (auto* entry = dynamic_cast<wxTextEntry*>(editor->GetWindow()))
            typed = entry->GetValue();
    // GetCellEditor hands back a reference-counted editor, and this releases the reference it
    // took.
    editor->DecRef();
    return typed;
}

void OpenFromTree(Measurement* measurement) {
    ASSERT_NE(nullptr, measurement);
    // An invalid tree id cannot be selected, so the measurement must already have its node in the
    // tree.
    ASSERT_TRUE(measurement->GetTreeItemId().IsOk()) << measurement->GetName();
    apprun::SelectNodeInTree(measurement->GetTreeItemId());
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    // Return opens the page asynchronously: first wait until the controller's current ruler shows
    // this measurement, then until it has a laid-out scale.
    ASSERT_TRUE(guitest::PumpUntil([&] { return CurrentRuler() && CurrentRuler()->GetMeasurement() == measurement; },
                                   "the ruler's page open"));
    RulerView* ruler = CurrentRuler();
    ASSERT_TRUE(guitest::PumpUntil([ruler] { return ruler->GetScaleWidth() > 0; }, "the ruler laid out"));
    guitest::Settle();
}

void TypeIntoCell(const wxString& name, const wxString& text) {
    MeasurementEditorPane* pane = CurrentPane();
    ASSERT_NE(nullptr, pane);
    wxGrid* grid = pane->GetSidePanel()->GetGrid();
    // The row may only appear after the side panel refreshes, so the lookup is polled before the
    // row number is taken.
    ASSERT_TRUE(guitest::PumpUntil([&] { return RowOf(grid, name) >= 0; }, "the item's row in the side panel"));
    const int row = RowOf(grid, name);
    // The cell is scrolled into view first; CellToRect gives unscrolled coordinates, which
    // CalcScrolledPosition maps into the grid window. For example, a cell at 100,40 sized 80x20 is
    // clicked at its logical centre 140,50.
    grid->MakeCellVisible(row, 1);
    guitest::Settle();
    const wxRect cell = grid->CellToRect(row, 1);
    const wxPoint centre = grid->CalcScrolledPosition(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
    guitest::ClickAt(grid->GetGridWindow(), centre);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return guitest::FocusWithin(grid) && grid->GetGridCursorRow() == row && grid->GetGridCursorCol() == 1; },
        "the value cell under the cursor"));
    // The first key opens the cell's editor; the rest go to the editor once
    // it has the keyboard, or they would open it again.
    const auto editorText = [&] {
        return EditorText(grid, row);
    };
    guitest::Settle();
    wxUIActionSimulator keys;
    // The editor is already open on the old value, so Ctrl+A selects that value before the whole
    // text is typed over it.
    if (editorText().has_value()) {
        // A click on the cell under the cursor opens its editor on the old
        // value: the typing replaces it.
        keys.Char('a', wxMOD_CONTROL);
        keys.Text(text.utf8_str());
    } else {
        // Only the first character is sent until the editor holds the keyboard; the rest of the
        // text follows once it does.
        keys.Text(text.Left(1).utf8_str());
        ASSERT_TRUE(
            guitest::PumpUntil([&] { return editorText().has_value(); }, "the cell's editor with the keyboard"));
        if (text.length() > 1)
            keys.Text(text.Mid(1).utf8_str());
    }
    // Comparing the optional with the text fails both while the editor is closed and while it
    // holds other text.
    ASSERT_TRUE(guitest::PumpUntil([&] { return editorText() == text; }, "the text in the cell's editor")) << text;
}

void TypePosition(const wxString& name, double value) {
    RulerView* ruler = CurrentRuler();
    ASSERT_NE(nullptr, ruler);
    // FromCDouble always writes '.' as the decimal point, whatever the locale.
    ASSERT_NO_FATAL_FAILURE(TypeIntoCell(name, wxString::FromCDouble(value)));
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(guitest::PumpUntil(
        [&] {
            Position* position = ruler->FindPositionByName(name);
            // Exact comparison: the position must hold the very double that was typed, as parsed
            // back from its text.
            return position && position->GetValue() == value;
        },
        "the typed value on the ruler"))
        << name;
}

} // namespace pagekeys
