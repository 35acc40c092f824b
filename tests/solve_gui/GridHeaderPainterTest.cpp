// The sort arrow of the grid's column labels, drawn into a bitmap.
#include "GuiTestSupport.h"
#include "solve/gui/GridHeaderPainter.h"
#include "solve/gui/WxGridCsvSource.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/grid.h>

namespace {

// Both columns get this width, so Probe can find column c's right end at (c + 1) * 120 in the
// drawn bitmap; for column 1 that is 240.
constexpr int kColumnWidth = 120;
// The triangle's size and place below follow from this label height.
constexpr int kLabelHeight = 20;

/// A two-column grid in a frame with the painter attached.
struct HeaderFixture {
    HeaderFixture() {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Header"), wxPoint(0, 0), wxSize(400, 200));
        grid = new wxGrid(frame, wxID_ANY);
        grid->CreateGrid(2, 2);
        grid->SetColLabelSize(kLabelHeight);
        grid->SetColLabelValue(0, wxS("A"));
        grid->SetColLabelValue(1, wxS("B"));
        grid->SetColSize(0, kColumnWidth);
        grid->SetColSize(1, kColumnWidth);
        painter.Attach(grid);
        frame->Show();
        // Lets pending events run so the frame is shown and the grid laid out before any test
        // draws.
        guitest::Settle();
    }
    // Destroy rather than delete, so wx tears the frame down with its grid child.
    ~HeaderFixture() { frame->Destroy(); }

    /// The labels drawn on white.
    wxImage Draw() {
        // Ten pixels wider than both columns and four taller than the labels, so every probe stays
        // inside: the lowest, for column 1, is at (227, 13) in a 250 by 24 bitmap.
        wxBitmap bitmap(2 * kColumnWidth + 10, grid->GetColLabelSize() + 4);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        painter.Draw(dc);
        // Releases the bitmap from the DC before converting it, so the drawing is complete in the
        // image.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    wxFrame* frame = nullptr;
    wxGrid* grid = nullptr;
    GridHeaderPainter painter;
};

// Drawn on white; edges are smoothed, so anything clearly darker counts.
bool IsShadow(const wxImage& image, int x, int y) {
    // All three channels must drop below 235, so pale smoothing on the triangle's edges still
    // counts and pure white does not.
    return image.GetRed(x, y) < 235 && image.GetGreen(x, y) < 235 && image.GetBlue(x, y) < 235;
}

// With a 20 pixel label the triangle is 10 pixels high, 5 below the top, its
// left edge 15 pixels before the column's right end. Upward it is wide at the
// bottom, downward at the top.
struct ArrowProbe {
    bool topFilled;
    bool bottomFilled;
};

ArrowProbe Probe(const wxImage& image, int column) {
    // For column 1, left is 225: the probes are at (227, 7), near the top, and (227, 13), near the
    // bottom. This close to the left edge, only the wide side of the triangle is filled. An upward
    // arrow therefore fills the bottom probe, and a downward one the top.
    const int left = (column + 1) * kColumnWidth - 15;
    return {IsShadow(image, left + 2, 5 + 2), IsShadow(image, left + 2, 5 + 8)};
}

TEST(GridHeaderPainter, TheTriangleSitsAtTheRightEndOfTheSortedColumnPointingTheWayOfTheSort) {
    HeaderFixture fixture;
    struct Case {
        int column;
        bool ascending;
    };
    // Every pairing of the two columns with the two directions.
    const Case cases[] = {{0, true}, {0, false}, {1, true}, {1, false}};
    for (const Case& c : cases) {
        fixture.painter.SetSortColumn(c.column, c.ascending);
        const wxImage image = fixture.Draw();
        const ArrowProbe sorted = Probe(image, c.column);
        EXPECT_EQ(!c.ascending, sorted.topFilled) << c.column << " " << c.ascending;
        EXPECT_EQ(c.ascending, sorted.bottomFilled) << c.column << " " << c.ascending;
        // With two columns, 1 - column is the other one, which must stay bare.
        const ArrowProbe other = Probe(image, 1 - c.column);
        EXPECT_FALSE(other.topFilled || other.bottomFilled) << c.column;
        if (c.column == 1 && !c.ascending)
            guitest::SaveImage(image, wxS("header_descending"));
    }
}

TEST(GridHeaderPainter, NoTriangleForNoColumnOrOnePastTheLast) {
    HeaderFixture fixture;
    // -1 stands for no sorted column, 2 is one past the last and 7 lies far beyond it.
    for (const int column : {-1, 2, 7}) {
        fixture.painter.SetSortColumn(column, false);
        const wxImage image = fixture.Draw();
        for (int c = 0; c < 2; ++c) {
            const ArrowProbe probe = Probe(image, c);
            EXPECT_FALSE(probe.topFilled || probe.bottomFilled) << column << " on " << c;
        }
    }
}

TEST(GridHeaderPainter, VeryLowLabelsDrawADegenerateTriangleWithoutFailing) {
    HeaderFixture fixture;
    for (const int height : {3, 2, 1}) {
        fixture.grid->SetColLabelSize(height);
        for (const bool ascending : {true, false}) {
            fixture.painter.SetSortColumn(0, ascending);
            const wxImage image = fixture.Draw();
            EXPECT_TRUE(image.IsOk()) << height;
        }
    }
    // A real repaint goes through the painter too.
    fixture.grid->SetColLabelSize(kLabelHeight);
    // Refresh then Update repaints the label window at once, through the painter, rather than
    // waiting for idle time.
    fixture.grid->GetGridColLabelWindow()->Refresh();
    fixture.grid->GetGridColLabelWindow()->Update();
    guitest::Settle();
    guitest::SaveScreenshot(fixture.frame, wxS("header_grid"));
}

TEST(WxGridCsvSource, ReadsTheGridsShapeCellsAndLabels) {
    HeaderFixture fixture;
    fixture.grid->SetCellValue(1, 1, wxS("72.500"));
    const WxGridCsvSource source(fixture.grid);
    EXPECT_EQ(2, source.GetRowCount());
    EXPECT_EQ(2, source.GetColumnCount());
    EXPECT_EQ(wxS("72.500"), source.GetCellText(1, 1));
    EXPECT_EQ(wxS("B"), source.GetColumnLabel(1));
    // A null grid reads as zero rows and zero columns.
    const WxGridCsvSource none(nullptr);
    EXPECT_EQ(0, none.GetRowCount());
    EXPECT_EQ(0, none.GetColumnCount());
}

} // namespace
