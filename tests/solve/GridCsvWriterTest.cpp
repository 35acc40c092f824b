// The CSV file of the report tables, byte for byte.
#include "solve/GridCsvWriter.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testfiles::NewPath;
using testfiles::ReadBytes;

const std::string kBom = "\xEF\xBB\xBF";

/// A table given by its labels and cells; counts the cells read.
struct Table : GridCsvSource {
    Table(std::vector<wxString> columnLabels, std::vector<std::vector<wxString>> rowCells)
        : labels(std::move(columnLabels)), cells(std::move(rowCells)) {}
    int GetRowCount() const override { return static_cast<int>(cells.size()); }
    int GetColumnCount() const override { return static_cast<int>(labels.size()); }
    wxString GetCellText(int row, int column) const override {
        ++cellReads;
        return cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
    wxString GetColumnLabel(int column) const override { return labels[static_cast<size_t>(column)]; }

    std::vector<wxString> labels;
    std::vector<std::vector<wxString>> cells;
    mutable int cellReads = 0;
};

/// Column 0 by the depth given per row; 0 elsewhere.
struct DepthIndent : GridIndentProvider {
    explicit DepthIndent(std::vector<int> rowDepths) : depths(std::move(rowDepths)) {}
    int GetIndent(const GridCsvSource&, int row, int column) override {
        return column == 0 ? depths[static_cast<size_t>(row)] : 0;
    }
    std::vector<int> depths;
};

std::string Golden(const char* name) {
    return ReadBytes(testenv::DataDir() + wxS("/solve/") + name);
}

TEST(GridCsvWriter, TheReportsSectionsMatchTheGoldenFile) {
    const wxString path = NewPath(wxS("report.csv"));
    {
        GridCsvWriter writer(path);
        ASSERT_TRUE(writer.IsOpened());
        const Table ratings(
            {wxS("Ratings"), wxS("Villa"), wxS("Flat")},
            {{wxS("Goal\\Cost"), wxString(), wxString()}, {wxS("Default User:Cost"), wxS("30.000"), wxS("72.500")}});
        const Table weights({wxS("Criterion"), wxS("Local Weights"), wxS("Global Weights"), wxS("Weighting Values")},
                            {{wxS("Criterion"), wxS("Local Weights"), wxS("Global Weights"), wxS("Weighting Values")},
                             {wxS("Goal"), wxString(), wxString(), wxString()},
                             {wxS("Cost"), wxS("1.000"), wxS("1.000"), wxS("100.000")}});
        DepthIndent depth({0, 0, 1});
        EXPECT_TRUE(writer.WriteGrid(ratings, wxS("Ratings"), nullptr, true));
        EXPECT_TRUE(writer.WriteSectionBreak());
        EXPECT_TRUE(writer.WriteGrid(weights, wxS("Criteria Weights"), &depth, false));
        EXPECT_TRUE(writer.WriteSectionBreak());
        EXPECT_TRUE(writer.Finish());
    }
    const std::string golden = Golden("report.csv");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(golden, ReadBytes(path));
}

TEST(GridCsvWriter, SectionLayout) {
    struct LayoutCase {
        const char* what;
        Table table;
        const wchar_t* title;
        std::vector<int> depths; // empty: no indent provider
        bool labels;
        std::string bytes; // after the byte-order mark
    };
    const LayoutCase cases[] = {
        {"no rows, labels asked for", Table({wxS("A"), wxS("B")}, {}), L"T", {}, true, "T\r\n\r\nA,B\r\n"},
        {"no title", Table({wxS("A"), wxS("B")}, {{wxS("1"), wxS("2")}}), L"", {}, false, "1,2\r\n"},
        {"no columns, no label line", Table({}, {}), L"T", {}, true, "T\r\n\r\n"},
        {"indent before an empty cell",
         Table({wxS("A"), wxS("B")}, {{wxString(), wxS("x")}}),
         L"",
         {2},
         false,
         "      ,x\r\n"},
        {"labels only when asked", Table({wxS("A")}, {{wxS("1")}}), L"", {}, false, "1\r\n"},
    };
    for (const LayoutCase& c : cases) {
        const wxString path = NewPath(wxS("layout.csv"));
        {
            GridCsvWriter writer(path);
            DepthIndent depth(c.depths);
            EXPECT_TRUE(writer.WriteGrid(c.table, c.title, c.depths.empty() ? nullptr : &depth, c.labels)) << c.what;
        }
        EXPECT_EQ(kBom + c.bytes, ReadBytes(path)) << c.what;
    }

    // The mark even when no section follows.
    const wxString path = NewPath(wxS("empty.csv"));
    { GridCsvWriter writer(path); }
    EXPECT_EQ(kBom, ReadBytes(path));
}

// A report's ratings may be a few rows of a hundred thousand columns: the
// progress is told while the labels and each row are written, not once per
// many rows, and what is written stays the same.
TEST(GridCsvWriter, AWideTableTellsItsProgressByCells) {
    constexpr int kColumns = 20000;
    std::vector<wxString> labels;
    std::vector<std::vector<wxString>> rows(3);
    std::string expected;
    for (int c = 0; c < kColumns; ++c) {
        labels.push_back(wxString::Format(wxS("A%d"), c));
        expected += (c > 0 ? "," : "") + std::string("A") + std::to_string(c);
    }
    expected += "\r\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < kColumns; ++c) {
            rows[r].push_back(wxString::Format(wxS("%d"), c % 7));
            expected += (c > 0 ? "," : "") + std::to_string(c % 7);
        }
        expected += "\r\n";
    }
    const Table table(labels, rows);
    const wxString path = NewPath(wxS("wide.csv"));
    std::vector<std::pair<long long, long long>> told;
    {
        GridCsvWriter writer(path);
        writer.SetProgress([&told](long long done, long long total) { told.emplace_back(done, total); });
        EXPECT_TRUE(writer.WriteGrid(table, wxString(), nullptr, true));
    }
    EXPECT_EQ(kBom + expected, ReadBytes(path));
    // Every 4096 cells or so: four times in the labels, each row at least once.
    EXPECT_GE(told.size(), 4u + rows.size());
    for (const auto& [done, total] : told) {
        EXPECT_EQ(3, total);
        EXPECT_LT(done, total);
    }
    EXPECT_EQ(2, told.back().first) << "the last row was not told";
}

// A cell holding a comma, a double quote or a line break would shift or
// split the columns: it is quoted with its quotes doubled. Other cells,
// also those a spreadsheet would run as formulas, stay as they are.
TEST(GridCsvWriter, CellsThatWouldSplitAreQuoted) {
    struct QuoteCase {
        const wchar_t* cell;
        int depth;
        std::string field;
    };
    const QuoteCase cases[] = {
        {L"a,b", 0, "\"a,b\""},
        {L"say \"hi\"", 0, "\"say \"\"hi\"\"\""},
        {L"two\nlines", 0, "\"two\nlines\""},
        {L"cr\rhere", 0, "\"cr\rhere\""},
        {L"a,b", 1, "\"   a,b\""},
        {L"=1+2", 0, "=1+2"},
        {L"-3", 0, "-3"},
        {L"Caf\u00e9 'x'", 0, "Caf\xC3\xA9 'x'"},
    };
    for (const QuoteCase& c : cases) {
        const wxString path = NewPath(wxS("quoted.csv"));
        {
            GridCsvWriter writer(path);
            const Table table({wxS("x,y"), wxS("B")}, {{c.cell, wxS("end")}});
            DepthIndent depth({c.depth});
            EXPECT_TRUE(writer.WriteGrid(table, wxS("T"), &depth, true));
        }
        EXPECT_EQ(kBom + "T\r\n\r\n\"x,y\",B\r\n" + c.field + ",end\r\n", ReadBytes(path)) << c.field;
    }
}

TEST(GridCsvWriter, AFileThatDidNotOpenOrFillsUpStopsTheSection) {
    GridCsvWriter missing(testenv::TempDir() + wxS("/no/such/folder/out.csv"));
    EXPECT_FALSE(missing.IsOpened());
    const Table table({wxS("A")}, {{wxS("1")}, {wxS("2")}});
    EXPECT_FALSE(missing.WriteGrid(table, wxS("T"), nullptr, true));
    EXPECT_FALSE(missing.WriteSectionBreak());
    EXPECT_EQ(0, table.cellReads);

    // A device that is always full: a write larger than the file's buffer
    // fails at once, and nothing after it is asked for.
    GridCsvWriter full(wxS("/dev/full"));
    ASSERT_TRUE(full.IsOpened());
    const wxString longTitle(wxS('t'), 1 << 16);
    EXPECT_FALSE(full.WriteGrid(table, longTitle, nullptr, true));
    EXPECT_EQ(0, table.cellReads);
    const Table longCells({wxS("A")}, {{longTitle}, {wxS("2")}});
    EXPECT_FALSE(full.WriteGrid(longCells, wxString(), nullptr, false));
    EXPECT_EQ(1, longCells.cellReads);
    EXPECT_FALSE(missing.Finish());
}

TEST(GridCsvWriter, FinishReportsALateFailureAndClosesOnce) {
    // The short write stays in the buffer, so only the flush meets the full
    // device; the file must be closed once (the sanitizer build would catch a
    // second close) and the failure answered.
    {
        GridCsvWriter full(wxS("/dev/full"));
        ASSERT_TRUE(full.IsOpened());
        EXPECT_TRUE(full.WriteSectionBreak());
        EXPECT_FALSE(full.Finish());
        EXPECT_FALSE(full.IsOpened());
    }
    GridCsvWriter fine(NewPath(wxS("finish.csv")));
    ASSERT_TRUE(fine.IsOpened());
    EXPECT_TRUE(fine.WriteSectionBreak());
    EXPECT_TRUE(fine.Finish());
    EXPECT_FALSE(fine.IsOpened());
}

} // namespace
