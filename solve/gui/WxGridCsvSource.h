// A toolkit grid as the CSV writer's table.
#pragma once

#include "solve/GridCsvWriter.h"

class wxGrid;
class RatingsGridTable;

/// Reads the shape, cell texts and column labels of a grid for
/// GridCsvWriter. The grid stays owned by its window.
class WxGridCsvSource : public GridCsvSource {
public:
    explicit WxGridCsvSource(wxGrid* grid);

    int GetRowCount() const override;
    int GetColumnCount() const override;
    wxString GetCellText(int row, int column) const override;
    wxString GetColumnLabel(int column) const override;
    /// Answered by a ratings table, whose lines need no cell texts.
    bool AppendCsvRow(int row, std::string& out) const override;
    wxGrid* GetGrid() const { return grid_; }

private:
    wxGrid* grid_;
    const RatingsGridTable* ratings_ = nullptr;
};
