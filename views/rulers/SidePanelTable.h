// The rows of a ruler's side panel, read by its grid on demand.
#pragma once

#include "views/rulers/GridTables.h"

#include <wx/grid.h>

#include <vector>

/// What the side panel shows of one movable position: a copy, so that the
/// grid never reaches a position the ruler has let go of.
struct SidePanelRow {
    int itemId = -1;
    wxString name;
    double value = 0.0;
    bool shown = true;
    bool editable = true;
    /// Whole-percent share of a weighting's total.
    int share = 0;
};

/// A value as the side panel shows it: fixed with six decimals, scientific
/// when very large or very small.
wxString FormatSidePanelValue(double value);
/// The length of FormatSidePanelValue's text, without making it.
size_t SidePanelValueLength(double value);

/// The side panel's grid as a table over its rows: name, value, then for a
/// weighting the share, the shown mark unless the ruler is a reference, and
/// for a weighting the slice colour. Cells are formatted when the grid asks
/// for them, so a ruler of thousands of positions costs no cell objects.
class SidePanelTable : public wxGridTableBase {
public:
    /// The columns' places; -1 for a column the panel does not have.
    void SetColumns(int count, int shareColumn, int shownColumn, int colourColumn);
    /// Replaces the rows and tells the grid of the new shape.
    void SetRows(std::vector<SidePanelRow> rows);
    SidePanelRow* GetRow(int row);
    /// Forgets text typed into a value cell once the value is settled.
    void ClearTyped() {
        typed_.clear();
        typedRow_ = -1;
    }
    /// The rows of the values' and the shares' longest texts, for a fit.
    GridTables::ColumnTexts LongestTexts() const;

    int GetNumberRows() override { return static_cast<int>(rows_.size()); }
    int GetNumberCols() override { return columns_; }
    wxString GetValue(int row, int col) override;
    /// Keeps what the value editor wrote until the panel has read it.
    void SetValue(int row, int col, const wxString& value) override;
    bool IsEmptyCell(int row, int col) override { return GetValue(row, col).empty(); }

private:
    std::vector<SidePanelRow> rows_;
    int columns_ = 0;
    int shareColumn_ = -1;
    int shownColumn_ = -1;
    int colourColumn_ = -1;
    int typedRow_ = -1;
    wxString typed_;
};
