// Helpers of grids backed by tables of their own, which may hold thousands
// of rows.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class wxDC;
class wxGrid;
class wxGridTableBase;

namespace GridTables {

/// Every row of a grid of up to `spread` rows; of a larger one an even
/// spread of `spread` rows (the first and the last among them), plus the
/// extra rows given, in ascending order without repeats.
std::vector<int> SampleRows(int rowCount, const std::vector<int>& extra, int spread = 200);

/// The indexes of the `count` longest of the lengths, the longest first.
std::vector<int> LongestRows(const std::vector<size_t>& lengths, size_t count);

/// Fits each column to its label and the cells of the given rows, with the
/// margin the grid's own fit leaves, and keeps that as its minimal width:
/// what AutoSizeColumns(true) gives when every row is given. A sample too
/// wide to measure cell by cell is measured at the longest texts of each
/// column. progress, when given, hears of each column fitted (done of
/// total): thousands of columns take a while to measure. With
/// cellByCellColumns of 0 or more, the sample's size decides nothing: that
/// many first columns are measured cell by cell, the others at their longest
/// texts.
void FitColumns(wxGrid* grid, const std::vector<int>& rows,
                const std::function<void(int done, int total)>& progress = {}, int cellByCellColumns = -1);

/// A small sample is measured cell by cell; past this many cells, only the
/// longest texts of each column, as a cell's text decides its width.
bool MeasuresEveryCell(size_t rows, size_t columns);

/// The width column `col` needs for its label and the cells of `rows` (all
/// of them, or their longest texts), with the grid's own margin.
int MeasureColumn(wxGrid* grid, wxDC& dc, int col, const std::vector<int>& rows, bool everyCell);

/// Tells the table's grid that its rows and columns now number what the
/// table answers, and repaints it.
void PublishShape(wxGridTableBase* table);

} // namespace GridTables
