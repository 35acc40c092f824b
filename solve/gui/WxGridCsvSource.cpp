/*
 * Adapts a toolkit grid to the CSV writer's source: shape, cell texts and labels are read from the
 * grid, and whole rows come from its table when that table is a ratings table. A null grid reads
 * as empty.
 */
#include "solve/gui/WxGridCsvSource.h"

#include "solve/gui/ReportGridTables.h"

#include <wx/grid.h>

// The ratings table is looked up once, here, so a table set on the grid later is not seen by
// AppendCsvRow.
WxGridCsvSource::WxGridCsvSource(wxGrid* grid)
    : grid_(grid), ratings_(grid ? dynamic_cast<const RatingsGridTable*>(grid->GetTable()) : nullptr) {}

int WxGridCsvSource::GetRowCount() const {
    return grid_ ? grid_->GetNumberRows() : 0;
}

int WxGridCsvSource::GetColumnCount() const {
    return grid_ ? grid_->GetNumberCols() : 0;
}

wxString WxGridCsvSource::GetCellText(int row, int column) const {
    return grid_ ? grid_->GetCellValue(row, column) : wxString();
}

wxString WxGridCsvSource::GetColumnLabel(int column) const {
    return grid_ ? grid_->GetColLabelValue(column) : wxString();
}

// Without a ratings table, out is left untouched and false is returned.
bool WxGridCsvSource::AppendCsvRow(int row, std::string& out) const {
    if (!ratings_)
        return false;
    ratings_->AppendCsvRow(row, out);
    return true;
}
