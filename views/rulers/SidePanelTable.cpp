/*
 * Serves the side panel grid's cells from a vector of row copies, formatting each value only when
 * the grid asks for it. SetColumns and SetRows store the shape and publish it through GridTables.
 * SetValue keeps the text typed into one row's value cell, and GetValue shows that text in place
 * of the formatted value until ClearTyped, which SetRows also calls, drops it. LongestTexts finds,
 * without formatting, the rows whose value and share texts are longest, so the columns can be
 * fitted. FormatSidePanelValue and SidePanelValueLength choose the fixed or scientific form
 * through the same InFixedForm test, so measured lengths match the shown text.
 */
#include "views/rulers/SidePanelTable.h"

#include "views/rulers/GridTables.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

// Zero and magnitudes strictly between 1e-6 and 1e6 take fixed form; 1e-6 itself, 5e-7 and 2e6 go
// scientific.
bool InFixedForm(double value) {
    const double magnitude = std::fabs(value);
    return value == 0.0 || (magnitude > 1e-6 && magnitude < 1000000.0);
}

// Length of the "N%" text for a share truncated to int, matching GetValue's whole-percent text;
// 42.0 gives "42%", length 3.
size_t ShareLength(double share) {
    return wxString::Format(wxS("%d%%"), static_cast<int>(share)).length();
}

} // namespace

wxString FormatSidePanelValue(double value) {
    // The same form whatever the desktop's locale: typed values are read
    // back in the C locale.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    if (InFixedForm(value))
        out << std::fixed << std::setprecision(6) << value;
    else
        out << std::scientific << std::setprecision(6) << value;
    return wxString::FromAscii(out.str().c_str());
}

size_t SidePanelValueLength(double value) {
    // As the stream writes it: printf's forms, which to_chars shares.
    char buffer[400];
    // to_chars with the same form and precision 6 yields the same characters as the classic-locale
    // stream, without allocating a string.
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value,
                      InFixedForm(value) ? std::chars_format::fixed : std::chars_format::scientific, 6);
    // A to_chars error gives length 0.
    return result.ec == std::errc() ? static_cast<size_t>(result.ptr - buffer) : 0;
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

GridTables::ColumnTexts SidePanelTable::LongestTexts() const {
    // One entry per column, with none for a negative count; fewer than two columns means there is
    // no value column to fill.
    GridTables::ColumnTexts longest(static_cast<size_t>(std::max(columns_, 0)));
    if (longest.size() < 2)
        return longest;
    // The exponent form makes the smallest magnitudes long too: each value's
    // length is taken, which costs no text.
    size_t longestValue = 0;
    int valueRow = -1;
    GridTables::NumberExtremes shares;
    for (size_t row = 0; row < rows_.size(); ++row) {
        const size_t length = SidePanelValueLength(rows_[row].value);
        // The first row is always taken, and the strict comparison keeps the earliest of equally
        // long values.
        if (valueRow < 0 || length > longestValue) {
            longestValue = length;
            valueRow = static_cast<int>(row);
        }
        shares.Take(rows_[row].share, static_cast<int>(row));
    }
    // Column 1 is the value column; valueRow stays -1 when there are no rows.
    longest[1].Add(valueRow, longestValue);
    if (shareColumn_ >= 0 && static_cast<size_t>(shareColumn_) < longest.size())
        shares.AddTo(longest[static_cast<size_t>(shareColumn_)], ShareLength);
    return longest;
}

SidePanelRow* SidePanelTable::GetRow(int row) {
    // Out-of-range rows give null, which GetValue turns into empty text and SetValue into a no-op.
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
    // The colour column and any unknown column have no text, so IsEmptyCell reports them empty.
    return wxString();
}

void SidePanelTable::SetValue(int row, int col, const wxString& value) {
    SidePanelRow* entry = GetRow(row);
    if (!entry)
        return;
    if (col == 1) {
        // Only one typed text is kept: typing into another row replaces it.
        typedRow_ = row;
        typed_ = value;
    } else if (col == shownColumn_) {
        // Any text other than "1" reads as not shown, mirroring GetValue's "1"/"0".
        entry->shown = value == wxS("1");
    }
}
