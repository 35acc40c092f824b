// A ruler page of the main window reached the user's way: opened from the
// tree with Return, values typed into its side panel.
#pragma once

#include <wx/string.h>

#include <optional>

class MeasurementEditorPane;
class Measurement;
class RulerView;
class wxGrid;

namespace pagekeys {

/// The main window's current ruler, or none.
RulerView* CurrentRuler();
/// The page around the current ruler, or none.
MeasurementEditorPane* CurrentPane();
/// The side panel's row that names the item, or -1.
int RowOf(wxGrid* grid, const wxString& name);
/// The text in the editor of the row's value cell while the editor has the
/// keyboard; nothing otherwise.
std::optional<wxString> EditorText(wxGrid* grid, int row);
/// Opens the measurement's page from the tree: its node selected with a
/// click, then Return.
void OpenFromTree(Measurement* measurement);
/// Types text into the value cell of the item's row in the current page's
/// side panel, after a click on the cell; the cell's editor stays open with
/// the text in it, as when a user has not yet pressed Return.
void TypeIntoCell(const wxString& name, const wxString& text);
/// Types a value into the item's row of the current page's side panel: a
/// click on the value cell, then the number and Return.
void TypePosition(const wxString& name, double value);

} // namespace pagekeys
