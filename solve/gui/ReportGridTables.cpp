#include "solve/gui/ReportGridTables.h"

#include "solve/GridCsvWriter.h"
#include "solve/NumberText.h"
#include "solve/gui/ReportCellRenderer.h"
#include "views/rulers/GridTables.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

// ---- SolutionGridTable ----

SolutionGridTable::SolutionGridTable() = default;

SolutionGridTable::~SolutionGridTable() {
    if (boldAttr_)
        boldAttr_->DecRef();
}

void SolutionGridTable::SetValues(const SolutionValueList* values, bool forward, const std::function<void()>& tick) {
    values_ = values;
    forward_ = forward;
    rows_ = values ? static_cast<int>(values->size()) : 0;
    best_.assign(static_cast<size_t>(rows_), false);
    longest_.assign(2, GridTables::LongestTexts());
    if (values) {
        const SolutionRanking ranking(*values, tick);
        // Bold and plain apart: the longest text may be the narrower.
        GridTables::NumberExtremes bold, plain;
        for (int row = 0; row < rows_; ++row) {
            const SolutionValue* value = RowValue(row);
            best_[static_cast<size_t>(row)] = ranking.GetRank(value) == 1;
            if (value)
                (best_[static_cast<size_t>(row)] ? bold : plain).Take(value->value, row);
        }
        bold.AddTo(longest_[1], Decimal3Length);
        plain.AddTo(longest_[1], Decimal3Length);
    }
    GridTables::PublishShape(this);
}

const SolutionValue* SolutionGridTable::RowValue(int row) const {
    if (!values_ || row < 0 || row >= rows_ || static_cast<size_t>(rows_) != values_->size())
        return nullptr;
    const size_t index = static_cast<size_t>(forward_ ? row : rows_ - 1 - row);
    return (*values_)[index].get();
}

wxString SolutionGridTable::GetValue(int row, int col) {
    const SolutionValue* value = RowValue(row);
    if (!value)
        return wxString();
    return col == 0 ? value->name : FormatDecimal3(value->value);
}

wxString SolutionGridTable::GetColLabelValue(int col) {
    return col >= 0 && col < 2 ? labels_[col] : wxString();
}

void SolutionGridTable::SetColLabelValue(int col, const wxString& label) {
    if (col >= 0 && col < 2)
        labels_[col] = label;
}

wxGridCellAttr* SolutionGridTable::GetAttr(int row, int, wxGridCellAttr::wxAttrKind kind) {
    if (kind != wxGridCellAttr::Any && kind != wxGridCellAttr::Cell)
        return nullptr;
    if (row < 0 || row >= rows_ || !best_[static_cast<size_t>(row)] || !GetView())
        return nullptr;
    if (!boldAttr_) {
        boldAttr_ = new wxGridCellAttr;
        wxFont font = GetView()->GetDefaultCellFont();
        font.SetNumericWeight(wxFONTWEIGHT_BOLD);
        boldAttr_->SetFont(font);
    }
    boldAttr_->IncRef();
    return boldAttr_;
}

// ---- RatingsGridTable ----

namespace {

wxGridCellAttr* NewFirstColumnAttr(wxImageList* icons, ReportIcon icon, int indent) {
    auto* renderer = new ReportCellRenderer(icons);
    renderer->SetIcon(icon);
    renderer->SetIndent(indent);
    auto* attr = new wxGridCellAttr;
    attr->SetRenderer(renderer);
    attr->SetAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    return attr;
}

} // namespace

RatingsGridTable::RatingsGridTable(wxImageList* icons)
    : headingAttr_(NewFirstColumnAttr(icons, ReportIcon::LeafCriterion, 0)),
      ratingAttr_(NewFirstColumnAttr(icons, ReportIcon::Rating, 1)) {}

RatingsGridTable::~RatingsGridTable() {
    headingAttr_->DecRef();
    ratingAttr_->DecRef();
}

void RatingsGridTable::Reset(std::vector<wxString> labels) {
    labels_ = std::move(labels);
    rows_.clear();
    values_.clear();
}

void RatingsGridTable::AddHeadingRow(const wxString& text) {
    Row row;
    row.text = text;
    row.heading = true;
    rows_.push_back(std::move(row));
}

void RatingsGridTable::AddRatingRow(const wxString& text, size_t valuesRow) {
    Row row;
    row.text = text;
    row.valuesRow = valuesRow;
    rows_.push_back(std::move(row));
}

void RatingsGridTable::SetValues(std::vector<double> values) {
    values_ = std::move(values);
}

void RatingsGridTable::Publish() {
    longest_.assign(labels_.size(), GridTables::LongestTexts());
    const size_t columns = labels_.empty() ? 0 : labels_.size() - 1;
    if (columns > 0) {
        // A row of the block is read in one sweep, in the order it lies in
        // memory: millions of values take a few milliseconds.
        const size_t blockRows = values_.size() / columns;
        std::vector<int> tableRow(blockRows, -1);
        for (size_t row = 0; row < rows_.size(); ++row)
            if (!rows_[row].heading && rows_[row].valuesRow < blockRows)
                tableRow[rows_[row].valuesRow] = static_cast<int>(row);
        std::vector<GridTables::NumberExtremes> extremes(columns);
        for (size_t block = 0; block < blockRows; ++block) {
            const int row = tableRow[block];
            if (row < 0)
                continue;
            const double* values = values_.data() + block * columns;
            for (size_t col = 0; col < columns; ++col)
                extremes[col].Take(values[col], row);
        }
        for (size_t col = 0; col < columns; ++col)
            extremes[col].AddTo(longest_[col + 1], Decimal3Length);
    }
    GridTables::PublishShape(this);
}

double RatingsGridTable::CellValue(const Row& row, int col) const {
    const size_t columns = labels_.empty() ? 0 : labels_.size() - 1;
    const size_t index = row.valuesRow * columns + static_cast<size_t>(col - 1);
    if (row.heading || col < 1 || static_cast<size_t>(col) > columns || index >= values_.size())
        return std::numeric_limits<double>::quiet_NaN();
    return values_[index];
}

wxString RatingsGridTable::GetValue(int row, int col) {
    if (row < 0 || row >= GetNumberRows() || col < 0)
        return wxString();
    const Row& entry = rows_[static_cast<size_t>(row)];
    if (col == 0)
        return entry.text;
    const double value = CellValue(entry, col);
    return std::isnan(value) ? wxString() : FormatDecimal3(value);
}

bool RatingsGridTable::IsEmptyCell(int row, int col) {
    if (row < 0 || row >= GetNumberRows() || col < 0)
        return true;
    const Row& entry = rows_[static_cast<size_t>(row)];
    if (col == 0)
        return entry.text.empty();
    return std::isnan(CellValue(entry, col));
}

void RatingsGridTable::AppendCsvRow(int row, std::string& out) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || labels_.empty())
        return;
    const Row& entry = rows_[static_cast<size_t>(row)];
    // The bytes live in the string's own conversion: it must outlive them.
    const wxString field = CsvField(entry.text);
    const wxScopedCharBuffer text = field.utf8_str();
    out.append(text.data(), text.length());
    for (int col = 1; col < static_cast<int>(labels_.size()); ++col) {
        out += ',';
        const double value = CellValue(entry, col);
        if (std::isnan(value))
            continue;
        // As FormatDecimal3 writes it; digits never need quoting.
        char buffer[400];
        const std::to_chars_result result =
            std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
        if (result.ec == std::errc())
            out.append(buffer, static_cast<size_t>(result.ptr - buffer));
    }
}

wxString RatingsGridTable::GetColLabelValue(int col) {
    return col >= 0 && col < GetNumberCols() ? labels_[static_cast<size_t>(col)] : wxString();
}

wxGridCellAttr* RatingsGridTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) {
    if (col != 0 || row < 0 || row >= GetNumberRows())
        return nullptr;
    if (kind != wxGridCellAttr::Any && kind != wxGridCellAttr::Cell)
        return nullptr;
    wxGridCellAttr* attr = rows_[static_cast<size_t>(row)].heading ? headingAttr_ : ratingAttr_;
    attr->IncRef();
    return attr;
}

// ---- fitting the columns ----

namespace {

// A report has a column per alternative, and a model may have a hundred
// thousand of them: the labels are what differ from column to column (the
// cells all hold numbers of the same form), and the width a label needs
// follows its length, so the longest labels and an even spread of the rest
// find the widest column without measuring every label.
constexpr int kColumnSpread = 200;
constexpr size_t kLongestLabels = 20;

} // namespace

std::vector<int> SampleReportColumns(const std::vector<size_t>& labelLengths) {
    // The spread's first index is 0: the first column is always measured.
    return GridTables::SampleRows(static_cast<int>(labelLengths.size()),
                                  GridTables::LongestRows(labelLengths, kLongestLabels), kColumnSpread);
}

void FitWeightColumns(wxGrid* grid) {
    if (!grid)
        return;
    std::vector<int> rows(static_cast<size_t>(std::max(grid->GetNumberRows(), 0)));
    std::iota(rows.begin(), rows.end(), 0);
    GridTables::FitColumns(grid, rows, {}, 1);
}

void FitReportColumns(wxGrid* grid, const std::vector<int>& rows, const GridTables::ColumnTexts& longest,
                      const std::function<void(int, int)>& progress) {
    if (!grid)
        return;
    const int columns = grid->GetNumberCols();
    if (columns <= 0)
        return;
    std::vector<int> sampledRows;
    for (int row : rows)
        if (row >= 0 && row < grid->GetNumberRows())
            sampledRows.push_back(row);
    std::vector<size_t> labelLengths(static_cast<size_t>(columns));
    for (int col = 0; col < columns; ++col)
        labelLengths[static_cast<size_t>(col)] = grid->GetColLabelValue(col).length();
    std::vector<int> sampled = SampleReportColumns(labelLengths);
    // The columns share the widest width, so the column of the longest value
    // of all is measured with the sample, wherever it lies.
    int longestColumn = -1;
    for (size_t col = 1; col < std::min(longest.size(), static_cast<size_t>(columns)); ++col)
        if (longest[col].Known() &&
            (longestColumn < 0 || longest[col].length > longest[static_cast<size_t>(longestColumn)].length))
            longestColumn = static_cast<int>(col);
    if (longestColumn >= 0) {
        const auto at = std::lower_bound(sampled.begin(), sampled.end(), longestColumn);
        if (at == sampled.end() || *at != longestColumn)
            sampled.insert(at, longestColumn);
    }
    const bool everyColumn = sampled.size() == static_cast<size_t>(columns);
    const bool everyCell = GridTables::MeasuresEveryCell(sampledRows.size(), sampled.size());

    wxClientDC dc(grid->GetGridWindow());
    std::vector<int> widths(sampled.size());
    for (size_t i = 0; i < sampled.size(); ++i) {
        // On a wide grid the sampled columns share the widest of their
        // widths: measuring the labels of a hundred thousand columns takes
        // longer than reading their values.
        const bool eachCell = everyCell && (everyColumn || i == 0);
        const size_t col = static_cast<size_t>(sampled[i]);
        widths[i] = GridTables::MeasureColumn(grid, dc, sampled[i], sampledRows, eachCell,
                                              col < longest.size() ? &longest[col] : nullptr);
        if (progress)
            progress(static_cast<int>(i + 1), static_cast<int>(sampled.size()));
    }

    // One call: the grid moves every later column's edge at each width set
    // on its own, which for thousands of columns costs their square.
    wxGridSizesInfo sizes;
    sizes.m_sizeDefault = grid->GetDefaultColSize();
    if (everyColumn) {
        for (size_t i = 0; i < sampled.size(); ++i)
            if (widths[i] != sizes.m_sizeDefault)
                sizes.m_customSizes[static_cast<unsigned>(sampled[i])] = widths[i];
    } else {
        int shared = 0;
        for (size_t i = 1; i < sampled.size(); ++i)
            shared = std::max(shared, widths[i]);
        sizes.m_sizeDefault = shared;
        if (widths[0] != shared)
            sizes.m_customSizes[0] = widths[0];
    }
    grid->BeginBatch();
    grid->SetColSizes(sizes);
    // A column may be dragged wider, never narrower than its fit.
    for (int col = 0; col < columns; ++col)
        grid->SetColMinimalWidth(col, sizes.GetSize(static_cast<unsigned>(col)));
    grid->EndBatch();
}
