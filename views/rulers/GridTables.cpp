/*
 * Fits the columns of a wxGrid to the text of a sample of its rows, and tells a grid when its
 * table's row or column count has changed. SampleRows picks the rows to measure and FitColumns
 * keeps those inside the grid. For each column, MeasureColumn then measures one of three sets of
 * rows: those a LongestTexts gives, every sampled cell, or the sample's few longest texts found by
 * LongestRows. NumberExtremes fills a LongestTexts with the rows of a column's largest and
 * smallest numbers. PublishShape compares the table's counts with the grid's and sends delete or
 * append messages inside one batch.
 */
#include "views/rulers/GridTables.h"

#include <wx/dcclient.h>
#include <wx/grid.h>

#include <algorithm>
#include <numeric>

namespace GridTables {

namespace {

// Above this many sampled cells (rows times columns), a column is measured only at the sample's
// longest texts instead of cell by cell.
constexpr size_t kMeasuredCells = 20000;
// How many of the sample's longest texts, by character count, a column is measured at when not
// every cell is measured.
constexpr size_t kLongestTexts = 4;

} // namespace

// Each row index comes from i*(rowCount-1)/(spread-1). For example, 1000 rows with spread 200 give
// 0, 5, 10, …, 999.
std::vector<int> SampleRows(int rowCount, const std::vector<int>& extra, int spread) {
    std::vector<int> rows;
    if (rowCount <= 0)
        return rows;
    // A spread of 0 or 1 would divide by zero below, so every row is returned instead.
    if (rowCount <= spread || spread < 2) {
        rows.resize(static_cast<size_t>(rowCount));
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    // The product is taken in long long so that i*(rowCount-1) cannot overflow int for very large
    // grids.
    for (int i = 0; i < spread; ++i)
        rows.push_back(static_cast<int>(static_cast<long long>(i) * (rowCount - 1) / (spread - 1)));
    // Extra rows outside 0..rowCount-1 are dropped.
    for (int row : extra)
        if (row >= 0 && row < rowCount)
            rows.push_back(row);
    // The sort and unique steps merge extras that repeat a spread row or each other.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Sorts indexes rather than lengths, so the result names rows of the caller's list. count is
// clamped to the list's size, and an empty list gives an empty result. Equal lengths come back in
// no set order.
std::vector<int> LongestRows(const std::vector<size_t>& lengths, size_t count) {
    std::vector<int> rows(lengths.size());
    std::iota(rows.begin(), rows.end(), 0);
    count = std::min(count, rows.size());
    std::partial_sort(
        rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count), rows.end(),
        [&lengths](int a, int b) { return lengths[static_cast<size_t>(a)] > lengths[static_cast<size_t>(b)]; });
    rows.resize(count);
    return rows;
}

// length tracks the longest text added even when its row finds no free place. A negative row
// changes nothing.
void LongestTexts::Add(int row, size_t textLength) {
    if (row < 0)
        return;
    length = std::max(length, textLength);
    // Rows fill the free places (-1) in the order added, so Known() is true after the first Add.
    for (int& kept : rows) {
        if (kept == row)
            return;
        if (kept < 0) {
            kept = row;
            return;
        }
    }
}

// A row of -1 means no finite number was taken on that side, and that side is skipped.
void NumberExtremes::AddTo(LongestTexts& texts, size_t (*length)(double)) const {
    if (largestRow_ >= 0)
        texts.Add(largestRow_, length(largest_));
    if (smallestRow_ >= 0)
        texts.Add(smallestRow_, length(smallest_));
}

// Known longest rows take precedence over everyCell, and rows outside the grid are dropped from
// them. Without them, the sample is measured cell by cell or at its kLongestTexts longest texts.
int MeasureColumn(wxGrid* grid, wxDC& dc, int col, const std::vector<int>& rows, bool everyCell,
                  const LongestTexts* longest) {
    std::vector<int> measured;
    if (longest && longest->Known()) {
        for (int row : longest->rows)
            if (row >= 0 && row < grid->GetNumberRows())
                measured.push_back(row);
    } else if (everyCell) {
        measured = rows;
    } else {
        std::vector<size_t> lengths;
        lengths.reserve(rows.size());
        for (int row : rows)
            lengths.push_back(grid->GetCellValue(row, col).length());
        // LongestRows returns positions within rows, so each is mapped back to its grid row.
        for (int index : LongestRows(lengths, kLongestTexts))
            measured.push_back(rows[static_cast<size_t>(index)]);
    }
    int widest = 0;
    for (int row : measured) {
        // The grid keeps a cell's merged attributes to itself: the renderer
        // is given the cell's look through a copy of its own.
        const wxGridCellAttrPtr attr(new wxGridCellAttr);
        attr->SetFont(grid->GetCellFont(row, col));
        attr->SetTextColour(grid->GetCellTextColour(row, col));
        attr->SetBackgroundColour(grid->GetCellBackgroundColour(row, col));
        int horizontal = wxALIGN_LEFT, vertical = wxALIGN_CENTRE;
        grid->GetCellAlignment(row, col, &horizontal, &vertical);
        attr->SetAlignment(horizontal, vertical);
        attr->SetOverflow(grid->GetCellOverflow(row, col));
        // The renderer comes back with a reference that DecRef releases once its width is read.
        if (wxGridCellRenderer* renderer = grid->GetCellRenderer(row, col)) {
            widest = std::max(widest, renderer->GetBestWidth(*grid, *attr, dc, row, col, grid->GetRowSize(row)));
            renderer->DecRef();
        }
    }
    // The label is measured in the label font, and a multi-line label counts at its widest line.
    dc.SetFont(grid->GetLabelFont());
    wxCoord labelWidth = 0, labelHeight = 0;
    dc.GetMultiLineTextExtent(grid->GetColLabelValue(col), &labelWidth, &labelHeight);
    widest = std::max(widest, static_cast<int>(labelWidth));
    // The same margin around the text as the grid's own fit leaves.
    constexpr int kMargin = 10;
    // For example, a widest cell of 85 pixels gives 95. If nothing measured wider than 0, the
    // grid's default column width is used.
    return widest > 0 ? widest + kMargin : grid->GetDefaultColSize();
}

// For example, 200 rows by 100 columns is exactly 20000 and is measured cell by cell, while 101
// columns is not.
bool MeasuresEveryCell(size_t rows, size_t columns) {
    return rows * columns <= kMeasuredCells;
}

// Rows outside the grid are dropped before the sample's size decides everyCell. One client DC
// serves every column, and the batch holds repaints until all widths are set.
void FitColumns(wxGrid* grid, const std::vector<int>& rows, const std::function<void(int, int)>& progress,
                int cellByCellColumns, const ColumnTexts& longest) {
    if (!grid)
        return;
    std::vector<int> sampled;
    for (int row : rows)
        if (row >= 0 && row < grid->GetNumberRows())
            sampled.push_back(row);
    // Clamping to 0 keeps a negative column count from wrapping to a huge size_t.
    const bool everyCell = MeasuresEveryCell(sampled.size(), static_cast<size_t>(std::max(grid->GetNumberCols(), 0)));
    wxClientDC dc(grid->GetGridWindow());
    grid->BeginBatch();
    for (int col = 0; col < grid->GetNumberCols(); ++col) {
        const LongestTexts* known =
            static_cast<size_t>(col) < longest.size() ? &longest[static_cast<size_t>(col)] : nullptr;
        const int width =
            MeasureColumn(grid, dc, col, sampled, cellByCellColumns < 0 ? everyCell : col < cellByCellColumns, known);
        grid->SetColSize(col, width);
        // The measured width also becomes the minimal width, so the user cannot drag the column
        // narrower than its text.
        grid->SetColMinimalWidth(col, width);
        if (progress)
            progress(col + 1, grid->GetNumberCols());
    }
    grid->EndBatch();
}

// Does nothing without a table or a grid view. A shrink sends a delete of the trailing rows or
// columns, starting at the new count. For example, 10 rows down to 7 deletes 3 rows at position 7,
// while growth appends the difference.
void PublishShape(wxGridTableBase* table) {
    wxGrid* grid = table ? table->GetView() : nullptr;
    if (!grid)
        return;
    const int rows = table->GetNumberRows();
    const int columns = table->GetNumberCols();
    const int oldRows = grid->GetNumberRows();
    const int oldColumns = grid->GetNumberCols();
    grid->BeginBatch();
    if (rows < oldRows) {
        wxGridTableMessage message(table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, rows, oldRows - rows);
        grid->ProcessTableMessage(message);
    } else if (rows > oldRows) {
        wxGridTableMessage message(table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows - oldRows);
        grid->ProcessTableMessage(message);
    }
    if (columns < oldColumns) {
        wxGridTableMessage message(table, wxGRIDTABLE_NOTIFY_COLS_DELETED, columns, oldColumns - columns);
        grid->ProcessTableMessage(message);
    } else if (columns > oldColumns) {
        wxGridTableMessage message(table, wxGRIDTABLE_NOTIFY_COLS_APPENDED, columns - oldColumns);
        grid->ProcessTableMessage(message);
    }
    grid->EndBatch();
    // The grid is repainted after the batch ends, even when no count changed.
    grid->ForceRefresh();
}

} // namespace GridTables
