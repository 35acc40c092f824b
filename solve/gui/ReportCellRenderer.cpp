/*
 * Draws report cells with a picture before their text, indented by level, and builds the picture
 * list they draw from. Draw paints the ordinary cell, then the picture, then the text shifted
 * right by TextOffset, and GetBestSize adds that same offset so the measured and drawn widths
 * agree.
 */
#include "solve/gui/ReportCellRenderer.h"

#include "rc/graphics/Images.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/imaglist.h>

#include <algorithm>

namespace {
constexpr int kIconSize = 16;
constexpr int kGap = 2;
} // namespace

wxImageList* CreateReportIconImageList() {
    auto* list = new wxImageList(kIconSize, kIconSize, true, 5);
    // Keep this order in step with ReportIcon: Draw uses the enum's number as the index into this
    // list.
    for (Images::Xpm xpm : {Images::ReportLeafCriterion, Images::ReportBranchCriterion, Images::ReportRating,
                            Images::ReportCylinder, Images::ReportDecisionMaker})
        list->Add(wxBitmap(xpm));
    return list;
}

int ReportCellRenderer::TextOffset() const {
    // For example, indent 1 gives 2 + 16 + 16 + 2 = 36 pixels before the text.
    return kGap + indent_ * IndentStep + kIconSize + kGap;
}

void ReportCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                              bool isSelected) {
    // Background and selection as every cell has them.
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    wxDCClipper clip(dc, rect);
    const int iconX = rect.x + kGap + indent_ * IndentStep;
    if (icons_) {
        const int index = static_cast<int>(icon_);
        // With no list or an index out of range, no picture is drawn, but the text keeps its
        // offset.
        if (index >= 0 && index < icons_->GetImageCount())
            icons_->Draw(index, dc, iconX, rect.y + (rect.height - kIconSize) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
    }
    wxRect textRect = rect;
    textRect.x += TextOffset();
    textRect.width -= TextOffset();
    // A column narrower than the offset shows no text.
    if (textRect.width <= 0)
        return;
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    int horizontal = wxALIGN_LEFT;
    int vertical = wxALIGN_CENTRE;
    attr.GetAlignment(&horizontal, &vertical);
    grid.DrawTextRectangle(dc, grid.GetCellValue(row, col), textRect, horizontal, vertical);
}

wxSize ReportCellRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) {
    wxSize size = wxGridCellStringRenderer::GetBestSize(grid, attr, dc, row, col);
    size.x += TextOffset();
    size.y = std::max(size.y, kIconSize + 2);
    return size;
}

wxGridCellRenderer* ReportCellRenderer::Clone() const {
    // The copy points at the same picture list; it does not get its own.
    auto* copy = new ReportCellRenderer(icons_);
    copy->SetIndent(indent_);
    copy->SetIcon(icon_);
    return copy;
}
