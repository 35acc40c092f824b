// The big grids of the solution window and the ratings report as tables of
// their own: values kept as numbers, cells formatted when they are read.
#pragma once

#include "storage/SolutionContainer.h"
#include "views/rulers/GridTables.h"

#include <wx/grid.h>

#include <functional>
#include <string>
#include <vector>

class wxImageList;

/// The solution grid: each alternative's name and overall rating, in the
/// container's order or reversed, the best ranked in bold. It reads the list
/// it is given and holds no pointer to a row, so a list emptied for the next
/// run only shows empty cells until the values are set again.
class SolutionGridTable : public wxGridTableBase {
public:
    SolutionGridTable();
    ~SolutionGridTable() override;

    /// Shows the list (null: none) from the first row or from the last, and
    /// tells the grid of its length.
    /// tick, when given, is called now and then while many values are ranked.
    void SetValues(const SolutionValueList* values, bool forward, const std::function<void()>& tick = {});

    int GetNumberRows() override { return rows_; }
    int GetNumberCols() override { return 2; }
    wxString GetValue(int row, int col) override;
    void SetValue(int, int, const wxString&) override {}
    bool IsEmptyCell(int row, int col) override { return GetValue(row, col).empty(); }
    wxString GetColLabelValue(int col) override;
    void SetColLabelValue(int col, const wxString& label) override;
    /// The rows of rank one in bold; no attribute of their own for the others.
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;
    /// The rows of the values' longest texts, bold and plain, for a fit.
    const GridTables::ColumnTexts& GetLongestTexts() const { return longest_; }

private:
    const SolutionValue* RowValue(int row) const;

    const SolutionValueList* values_ = nullptr;
    bool forward_ = true;
    int rows_ = 0;
    std::vector<bool> best_;
    GridTables::ColumnTexts longest_;
    wxString labels_[2];
    wxGridCellAttr* boldAttr_ = nullptr;
};

/// The ratings report: a heading row per rated criterion and a row per
/// rating with one value (or none) per alternative. The values are kept as
/// numbers in one block, a row of it per rating, and formatted with three
/// decimals when read;
/// the first column shows its picture and indentation through a renderer
/// shared by all heading rows and one shared by all rating rows.
class RatingsGridTable : public wxGridTableBase {
public:
    explicit RatingsGridTable(wxImageList* icons);
    ~RatingsGridTable() override;

    /// Empties the table and takes the column labels: the first column's,
    /// then one per alternative.
    void Reset(std::vector<wxString> labels);
    void AddHeadingRow(const wxString& text);
    /// valuesRow: the rating's row of the block given to SetValues.
    void AddRatingRow(const wxString& text, size_t valuesRow);
    /// The block: one value per alternative column for each row of it, NaN
    /// where the rating has none.
    void SetValues(std::vector<double> values);
    /// Finds each column's longest value texts and tells the grid of the
    /// rows and columns added since Reset.
    void Publish();
    /// The rows of each value column's longest texts (none for the first).
    const GridTables::ColumnTexts& GetLongestTexts() const { return longest_; }
    /// The row as one CSV line in UTF-8 (no line break), the same text its
    /// cells show, appended to out: the export of millions of cells makes no
    /// string per cell.
    void AppendCsvRow(int row, std::string& out) const;

    int GetNumberRows() override { return static_cast<int>(rows_.size()); }
    int GetNumberCols() override { return static_cast<int>(labels_.size()); }
    wxString GetValue(int row, int col) override;
    void SetValue(int, int, const wxString&) override {}
    bool IsEmptyCell(int row, int col) override;
    wxString GetColLabelValue(int col) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

private:
    struct Row {
        wxString text;
        size_t valuesRow = 0;
        bool heading = false;
    };

    /// The value of a cell right of the first column; NaN for none.
    double CellValue(const Row& row, int col) const;

    std::vector<wxString> labels_;
    std::vector<Row> rows_;
    std::vector<double> values_;
    GridTables::ColumnTexts longest_;
    wxGridCellAttr* headingAttr_ = nullptr;
    wxGridCellAttr* ratingAttr_ = nullptr;
};

/// The columns a fit of a report grid measures, by their labels' lengths in
/// characters: every column of a narrow grid; of a wide one the first, an
/// even spread and those with the longest labels, ascending, no repeats.
std::vector<int> SampleReportColumns(const std::vector<size_t>& labelLengths);

/// Fits the criteria weights' columns as AutoSizeColumns(true) would: the
/// first column (the criteria, indented by depth) at every cell, the weights
/// (numbers of one form, and their headings) at their longest texts.
void FitWeightColumns(wxGrid* grid);

/// Fits the grid's columns to their labels and the cells of the given rows
/// (the margin and the minimal widths as GridTables::FitColumns leaves them)
/// and sets every width in one call; a column whose longest texts are given
/// is measured at those instead of the rows. On a wide grid only the sampled
/// columns are measured, the one with the longest text of all among them,
/// and every column after the first takes the widest of them. progress hears
/// of each measured column (done of total).
void FitReportColumns(wxGrid* grid, const std::vector<int>& rows, const GridTables::ColumnTexts& longest = {},
                      const std::function<void(int done, int total)>& progress = {});
