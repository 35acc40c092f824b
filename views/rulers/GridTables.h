// Helpers of grids backed by tables of their own, which may hold thousands
// of rows.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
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

/// The rows of a column that hold its longest texts, as the table that
/// formats them knows them, and their length in characters. No rows: the
/// table does not know them, and a fit measures the sample instead.
struct LongestTexts {
    std::array<int, 4> rows{{-1, -1, -1, -1}};
    size_t length = 0;

    bool Known() const { return rows[0] >= 0; }
    /// Keeps the row unless it is kept already or all places are taken.
    void Add(int row, size_t textLength);
};

/// One per column of a grid; columns past its end are not known.
using ColumnTexts = std::vector<LongestTexts>;

/// The rows of a column's largest and smallest number, found in the pass
/// that fills a table. Written with a fixed count of decimals, a number's
/// text is longest at one of them (the smallest when it has a sign), so a
/// fit measures two cells instead of every one. NaN and infinities are
/// passed over: they are no longer than any finite number's text.
class NumberExtremes {
public:
    void Take(double value, int row) {
        // Both comparisons fail for NaN; the bounds keep out infinities.
        if (value > largest_ && value <= kFinite) {
            largest_ = value;
            largestRow_ = row;
        }
        if (value < smallest_ && value >= -kFinite) {
            smallest_ = value;
            smallestRow_ = row;
        }
    }
    /// Adds both rows, with the lengths of their texts as `length` gives them.
    void AddTo(LongestTexts& texts, size_t (*length)(double)) const;

private:
    static constexpr double kFinite = std::numeric_limits<double>::max();
    double largest_ = -std::numeric_limits<double>::infinity();
    double smallest_ = std::numeric_limits<double>::infinity();
    int largestRow_ = -1;
    int smallestRow_ = -1;
};

/// Fits each column to its label and the cells of the given rows, with the
/// margin the grid's own fit leaves, and keeps that as its minimal width:
/// what AutoSizeColumns(true) gives when every row is given. A column whose
/// longest texts are given in `longest` is measured at those alone. A
/// sample too wide to measure cell by cell is measured at the longest texts
/// of each column. progress, when given, hears of each column fitted (done
/// of total): thousands of columns take a while to measure. With
/// cellByCellColumns of 0 or more, the sample's size decides nothing: that
/// many first columns are measured cell by cell, the others at their longest
/// texts.
void FitColumns(wxGrid* grid, const std::vector<int>& rows,
                const std::function<void(int done, int total)>& progress = {}, int cellByCellColumns = -1,
                const ColumnTexts& longest = {});

/// A small sample is measured cell by cell; past this many cells, only the
/// longest texts of each column, as a cell's text decides its width.
bool MeasuresEveryCell(size_t rows, size_t columns);

/// The width column `col` needs for its label and its cells, with the grid's
/// own margin: at its longest texts when the table knows them, else at the
/// cells of `rows` (all of them, or their longest texts).
int MeasureColumn(wxGrid* grid, wxDC& dc, int col, const std::vector<int>& rows, bool everyCell,
                  const LongestTexts* longest = nullptr);

/// Tells the table's grid that its rows and columns now number what the
/// table answers, and repaints it.
void PublishShape(wxGridTableBase* table);

} // namespace GridTables
