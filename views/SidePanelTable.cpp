/*
 * Backs a grid with a vector of rows: column 0 is the name, column 1 the value, and the share,
 * shown and colour columns sit where SetColumns puts them. Text typed into column 1 is held in
 * typed_ for typedRow_ and shown instead of the formatted value; SetRows clears it through
 * ClearTyped. Toggling the shown column writes straight into the row. Every change of shape is
 * published through GridTables::PublishShape.
 */
#include "views/SidePanelTable.h"

#include "views/GridTables.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

// Zero and magnitudes strictly between 1e-6 and 1e6 use fixed form, so 2.5 gives "2.500000";
// anything else, such as 1e6, gives "1.000000e+06".
wxString FormatSidePanelValue(double value) {
    // The same form whatever the desktop's locale: typed values are read
    // back in the C locale.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    const double magnitude = std::fabs(value);
    if (value == 0.0 || (magnitude > 1e-6 && magnitude < 1000000.0))
        out << std::fixed << std::setprecision(6) << value;
    else
        out << std::scientific << std::setprecision(6) << value;
    return wxString::FromAscii(out.str().c_str());
}

void SidePanelTable::SetColumns(int count, int shareColumn, int shownColumn, int colourColumn) {
    columns_ = count;
    shareColumn_ = shareColumn;
    shownColumn_ = shownColumn;
    colourColumn_ = colourColumn;
    GridTables::PublishShape(this);
}

void SidePanelTable::SetRows(std::vector<SidePanelRow> rows) {
    rows_ = std::move(rows);
    ClearTyped();
    GridTables::PublishShape(this);
}

SidePanelRow* SidePanelTable::GetRow(int row) {
    // Out-of-range rows give null, so GetValue returns empty text and SetValue ignores the write.
    if (row < 0 || row >= GetNumberRows())
        return nullptr;
    return &rows_[static_cast<size_t>(row)];
}

wxString SidePanelTable::GetValue(int row, int col) {
    const SidePanelRow* entry = GetRow(row);
    if (!entry)
        return wxString();
    if (col == 0)
        return entry->name;
    if (col == 1)
        return row == typedRow_ ? typed_ : FormatSidePanelValue(entry->value);
    if (col == shareColumn_)
        return wxString::Format(wxS("%d%%"), entry->share);
    if (col == shownColumn_)
        return entry->shown ? wxS("1") : wxS("0");
    return wxString();
}

void SidePanelTable::SetValue(int row, int col, const wxString& value) {
    SidePanelRow* entry = GetRow(row);
    if (!entry)
        return;
    if (col == 1) {
        typedRow_ = row;
        typed_ = value;
    } else if (col == shownColumn_) {
        // Only the exact text "1" sets shown; any other text clears it. Writes to other columns,
        // colour included, are ignored.
        entry->shown = value == wxS("1");
    }
}
