/*
 * Paints a grid's column-label window in place of the grid: Attach binds OnPaint to that window,
 * OnPaint aligns the device context with the grid's horizontal scroll, and Draw frames each label,
 * centres its text in bold and adds a filled triangle on the sort column. SetSortColumn only
 * records the column and direction; nothing changes on screen until the label window is repainted.
 */
#include "solve/gui/GridHeaderPainter.h"

#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/settings.h>

GridHeaderPainter::~GridHeaderPainter() {
    if (labelWindow_)
        labelWindow_->Unbind(wxEVT_PAINT, &GridHeaderPainter::OnPaint, this);
}

void GridHeaderPainter::Attach(wxGrid* grid) {
    wxCHECK_RET(grid, "no grid to attach to");
    // A second Attach is refused, so the handler is never bound twice.
    wxCHECK_RET(!grid_, "the painter is attached already");
    grid_ = grid;
    labelWindow_ = grid->GetGridColLabelWindow();
    if (labelWindow_ && labelWindow_->GetEventHandler())
        labelWindow_->Bind(wxEVT_PAINT, &GridHeaderPainter::OnPaint, this);
}

void GridHeaderPainter::SetSortColumn(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
}

void GridHeaderPainter::OnPaint(wxPaintEvent&) {
    // Not skipped: the grid's own label drawing would paint over ours.
    wxPaintDC dc(labelWindow_);
    // The paint DC is made before this check because a paint handler must create one even when it
    // draws nothing.
    if (!grid_ || !labelWindow_)
        return;
    // Labels follow the grid sideways only; they stay put when it scrolls down.
    const wxPoint origin = dc.GetDeviceOrigin();
    // PrepareDC applies the grid's scroll offset on both axes; the next line puts the vertical
    // offset back to the label window's own.
    grid_->PrepareDC(dc);
    dc.SetDeviceOrigin(dc.GetDeviceOrigin().x, origin.y);
    Draw(dc);
}

void GridHeaderPainter::Draw(wxDC& dc) const {
    if (!grid_)
        return;
    const wxPen pen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1, wxPENSTYLE_SOLID);
    dc.SetPen(pen);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxFont font = grid_->GetLabelFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    const int height = grid_->GetColLabelSize();
    int x = 0;
    for (int column = 0; column < grid_->GetNumberCols(); ++column) {
        const int width = grid_->GetColSize(column);
        const wxRect rect(x, 0, width, height);
        dc.DrawRectangle(rect);
        dc.DrawLabel(grid_->GetColLabelValue(column), rect, wxALIGN_CENTRE);
        if (column == sortColumn_) {
            wxRect arrow = rect;
            // Example: a label 24 high is shrunk by 6 on each side, leaving a 12-pixel box; with t
            // = 12 an ascending triangle has corners (0,12), (11,12) and (5,0), so it points up,
            // and it is drawn so that its right edge lies at the right edge of the shrunk box.
            arrow.Deflate(rect.height / 4);
            const int t = arrow.height;
            wxPoint corners[3];
            if (ascending_) {
                corners[0] = wxPoint(0, t);
                corners[1] = wxPoint(t - 1, t);
                corners[2] = wxPoint((t - 1) / 2, 0);
            } else {
                corners[0] = wxPoint(0, 0);
                corners[1] = wxPoint(t - 1, 0);
                corners[2] = wxPoint((t - 1) / 2, t);
            }
            // The solid brush fills only the triangle and is swapped back, so the next label's
            // frame stays hollow.
            dc.SetBrush(wxBrush(pen.GetColour(), wxBRUSHSTYLE_SOLID));
            dc.DrawPolygon(3, corners, arrow.x + arrow.width - t, arrow.y, wxWINDING_RULE);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
        }
        x += width;
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}
