#include "solve/gui/WxGridCsvSource.h"

#include <wx/grid.h>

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
