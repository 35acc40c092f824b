#include "solve/GridCsvWriter.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cstdio>

namespace {

const wxString kLineBreak = wxS("\r\n");

} // namespace

wxString CsvField(const wxString& text) {
    if (text.find_first_of(wxS(",\"\r\n")) == wxString::npos)
        return text;
    wxString quoted = text;
    quoted.Replace(wxS("\""), wxS("\"\""));
    return wxS("\"") + quoted + wxS("\"");
}

GridCsvWriter::GridCsvWriter(const wxString& path) {
    wxFileName name(path);
    name.MakeAbsolute();
    {
        // The caller tells the user when the file cannot be opened.
        wxLogNull quiet;
        // Binary: the line breaks are written as CR LF by us.
        if (!Open(name.GetFullPath(), wxS("wb")))
            return;
    }
    // The byte-order mark, EF BB BF in UTF-8.
    Put(wxString(wxUniChar(0xFEFF)));
}

bool GridCsvWriter::Put(const wxString& text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    return PutBytes(bytes.data(), bytes.length());
}

bool GridCsvWriter::PutBytes(const char* bytes, size_t length) {
    size_t written = 0;
    {
        // A failed write is answered, not shown: the caller reports it.
        wxLogNull quiet;
        written = Write(bytes, length);
    }
    if (written != length) {
        wxLogTrace("orvex.csv", "short write to %s: %s", GetName(), wxSysErrorMsgStr());
        return false;
    }
    return true;
}

bool GridCsvWriter::WriteGrid(const GridCsvSource& grid, const wxString& title, GridIndentProvider* indent,
                              bool withLabels) {
    if (!IsOpened())
        return false;
    if (!title.empty() && !Put(CsvField(title) + kLineBreak + kLineBreak))
        return false;
    const int columns = grid.GetColumnCount();
    const int rows = grid.GetRowCount();
    // Told by cells, not rows: a ratings table may be a few rows of a
    // hundred thousand alternatives each.
    constexpr long long kCellsPerTick = 4096;
    long long cellsSinceTick = kCellsPerTick;
    const auto tick = [&](int row, long long cells) {
        cellsSinceTick += cells;
        if (progress_ && cellsSinceTick >= kCellsPerTick) {
            progress_(row, rows);
            cellsSinceTick = 0;
        }
    };
    // Lines and labels are gathered into large writes: written once a chunk
    // is full, and before anything is put on its own.
    constexpr size_t kChunk = 1 << 20;
    std::string lines;
    const auto flush = [&](size_t atLeast) {
        if (lines.empty() || lines.size() < atLeast)
            return true;
        const bool put = PutBytes(lines.data(), lines.size());
        lines.clear();
        return put;
    };
    if (withLabels && columns > 0) {
        for (int c = 0; c < columns; ++c) {
            tick(0, 1);
            if (c > 0)
                lines += ',';
            // The bytes live in the string's own conversion: it must outlive them.
            const wxString field = CsvField(grid.GetColumnLabel(c));
            const wxScopedCharBuffer label = field.utf8_str();
            lines.append(label.data(), label.length());
            if (!flush(kChunk))
                return false;
        }
        lines += "\r\n";
    }
    for (int r = 0; r < rows; ++r) {
        tick(r, columns);
        if (!indent && grid.AppendCsvRow(r, lines)) {
            lines += "\r\n";
            if (!flush(kChunk))
                return false;
            continue;
        }
        if (!flush(1))
            return false;
        for (int c = 0; c < columns; ++c) {
            const int level = indent ? indent->GetIndent(grid, r, c) : 0;
            wxString cell;
            if (level > 0)
                cell.append(static_cast<size_t>(3 * level), wxS(' '));
            cell << grid.GetCellText(r, c);
            if (!Put((c > 0 ? wxS(",") : wxS("")) + CsvField(cell)))
                return false;
        }
        if (!Put(kLineBreak))
            return false;
    }
    return flush(1);
}

bool GridCsvWriter::WriteSectionBreak() {
    return IsOpened() && Put(kLineBreak + kLineBreak);
}

bool GridCsvWriter::Finish() {
    if (!IsOpened())
        return false;
    wxLogNull quiet;
    bool ok = Flush();
    if (FILE* handle = Detach())
        ok = std::fclose(handle) == 0 && ok;
    return ok;
}
