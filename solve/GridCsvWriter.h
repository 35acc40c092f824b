// Writing report tables to a CSV file.
#pragma once

#include <wx/ffile.h>
#include <wx/string.h>

#include <functional>
#include <string>

/// What the CSV writer reads of a table: its shape, the text of each cell
/// and the column labels. The report's grids are read through it.
class GridCsvSource {
public:
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    virtual wxString GetCellText(int row, int column) const = 0;
    virtual wxString GetColumnLabel(int column) const = 0;
    /// The row as one line of CSV fields in UTF-8 (no line break), appended
    /// to out; false, with nothing appended, where the writer is to read the
    /// cells one by one. A table of millions of cells answers it.
    virtual bool AppendCsvRow(int /*row*/, std::string& /*out*/) const { return false; }

protected:
    ~GridCsvSource() = default;
};

/// The indentation level of a cell in the file, 0 for none.
class GridIndentProvider {
public:
    virtual int GetIndent(const GridCsvSource& grid, int row, int column) = 0;

protected:
    ~GridIndentProvider() = default;
};

/// A UTF-8 CSV file with a byte-order mark, one section per table: an
/// optional title line and empty line, optionally the column labels, and one
/// line per row, cells separated by commas, lines ended by CR LF. A cell
/// holding a comma, a double quote or a line break is quoted, its quotes
/// doubled, so that it reads back as one cell; every other cell is written
/// as it is. The caller ends the file with Finish, not Close: a failed
/// fclose leaves wxFFile holding the handle, which it would close again.
class GridCsvWriter : public wxFFile {
public:
    /// Creates or truncates the file and writes the byte-order mark; whether
    /// it opened is answered by IsOpened.
    explicit GridCsvWriter(const wxString& path);

    /// One section; false when the file is not open or a write fell short,
    /// in which case the section stops there.
    bool WriteGrid(const GridCsvSource& grid, const wxString& title, GridIndentProvider* indent, bool withLabels);
    /// Told done of total rows now and then while a section is written.
    void SetProgress(std::function<void(long long, long long)> progress) { progress_ = std::move(progress); }
    /// Two line breaks after a section.
    bool WriteSectionBreak();
    /// Flushes and closes the file; false when either failed. The file is
    /// closed either way.
    bool Finish();

private:
    bool Put(const wxString& text);
    bool PutBytes(const char* bytes, size_t length);

    std::function<void(long long, long long)> progress_;
};

/// The cell as a CSV field: quoted, with its quotes doubled, when it holds
/// a comma, a double quote or a line break; else unchanged.
wxString CsvField(const wxString& text);
