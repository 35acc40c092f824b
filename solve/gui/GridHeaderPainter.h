// Column labels of a grid that show the sort column and direction.
#pragma once

#include <wx/event.h>

class wxDC;
class wxGrid;
class wxWindow;

/// Draws a grid's column labels in place of the grid, with a small triangle
/// at the right end of the sorted column's label: up for ascending, down for
/// descending. Attach once per grid; lives as long as the grid's owner.
class GridHeaderPainter : public wxEvtHandler {
public:
    GridHeaderPainter() = default;
    ~GridHeaderPainter() override;

    GridHeaderPainter(const GridHeaderPainter&) = delete;
    GridHeaderPainter& operator=(const GridHeaderPainter&) = delete;

    /// Takes over the painting of the grid's column-label window.
    void Attach(wxGrid* grid);
    /// The caller repaints; -1 shows no triangle.
    void SetSortColumn(int column, bool ascending);
    int GetSortColumn() const { return sortColumn_; }
    bool IsAscending() const { return ascending_; }

    /// The labels, frames and triangle into any device context, in the label
    /// window's coordinates (no scrolling applied).
    void Draw(wxDC& dc) const;

private:
    void OnPaint(wxPaintEvent& event);

    wxGrid* grid_ = nullptr;
    wxWindow* labelWindow_ = nullptr;
    int sortColumn_ = -1;
    bool ascending_ = true;
};
