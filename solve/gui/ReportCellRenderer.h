// The cells of the report grids that carry a picture and an indentation.
#pragma once

#include <wx/grid.h>

class wxImageList;

/// The pictures in front of report cells, by number.
enum class ReportIcon : int {
    LeafCriterion = 0,
    BranchCriterion = 1,
    Rating = 2,
    Cylinder = 3,
    DecisionMaker = 4,
};

/// A new list of the five report pictures, 16 x 16, in ReportIcon order;
/// the caller owns it.
wxImageList* CreateReportIconImageList();

/// Draws a cell's text after its picture, the picture indented by 16 pixels
/// per level. The pictures belong to the report; the renderer only points
/// at them.
class ReportCellRenderer : public wxGridCellStringRenderer {
public:
    static constexpr int IndentStep = 16;

    explicit ReportCellRenderer(wxImageList* icons = nullptr) : icons_(icons) {}

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override;

    void SetIndent(int indent) { indent_ = indent; }
    int GetIndent() const { return indent_; }
    void SetIcon(ReportIcon icon) { icon_ = icon; }
    ReportIcon GetIcon() const { return icon_; }

private:
    int TextOffset() const;

    int indent_ = 0;
    ReportIcon icon_ = ReportIcon::LeafCriterion;
    wxImageList* icons_;
};
