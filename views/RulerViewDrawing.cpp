// Painting of the ruler: scale, range bar, leaders, labels and value box.
#include "views/RulerView.h"

#include "views/UiDrawing.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>
#include <wx/region.h>
#include <wx/settings.h>

namespace {
// Fill colours of the current-value bar: blue runs from the low value's pixel to the current
// position, and green runs from there to the high value's pixel.
const wxColour kValueBlue(48, 78, 159);
const wxColour kValueGreen(38, 169, 76);
const wxColour kMarkerRed(237, 34, 41);
const wxColour kEndLabelGrey(128, 128, 128);
// Colour of the bar between the left and right positions; RangeColour swaps in the lighter red
// when the ruler is read-only.
const wxColour kRangeRed(255, 0, 0);
const wxColour kReadOnlyRangeRed(255, 75, 75);

// The focus frame: wxGTK draws no stippled pens, so a dotted one stands in
// for the checkerboard.
wxPen FocusPen() {
    return wxPen(*wxBLACK, 1, wxPENSTYLE_DOT);
}
} // namespace

// Maps RulerFont to an 8-point Verdana: Italic changes only the slant, Bold only the weight, and
// any other value gives the regular face.
const wxFont& RulerLabelFont(RulerFont font) {
    // The font list owns them and frees them when the toolkit shuts down.
    const wxFontStyle style = font == RulerFont::Italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL;
    const wxFontWeight weight = font == RulerFont::Bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
    return *wxTheFontList->FindOrCreateFont(8, wxFONTFAMILY_MODERN, style, weight, false, wxS("Verdana"));
}

// Measures text as the window would render it in the given ruler font, without needing a device
// context; the height comes back too but is discarded.
int RulerView::WindowMeasurer::TextWidth(const wxString& text, RulerFont font) const {
    int width = 0;
    int height = 0;
    window_->GetTextExtent(text, &width, &height, nullptr, nullptr, &RulerLabelFont(font));
    return width;
}

// "Xg" has both a capital and a descender, so its extent covers the font's full line height and
// serves as the row height.
int RulerView::WindowMeasurer::CharHeight() const {
    int width = 0;
    int height = 0;
    window_->GetTextExtent(wxS("Xg"), &width, &height, nullptr, nullptr, &RulerLabelFont(RulerFont::Normal));
    return height;
}

wxColour RulerView::TextColour() const {
    return IsReadOnly() ? wxGREY_PEN->GetColour() : *wxBLACK;
}

wxColour RulerView::RangeColour() const {
    return IsReadOnly() ? kReadOnlyRangeRed : kRangeRed;
}

void RulerView::OnDraw(wxDC& dc) {
    ForgetTextMetrics();
    const wxSize virtualSize = GetVirtualSize();
    // The canvas is the virtual size plus twice each scrollbar's size, and at least 1 pixel each
    // way, so a collapsed window still gives a valid box and bitmap.
    const int width = std::max(1, virtualSize.GetWidth() + 2 * verticalScrollbarWidth_);
    const int height = std::max(1, virtualSize.GetHeight() + 2 * horizontalScrollbarHeight_);
    // In a paint event only the damaged part is drawn; called on its own
    // (printing, pictures) the whole ruler is.
    wxRect box(0, 0, width, height);
    const wxRegion& update = GetUpdateRegion();
    if (!update.IsEmpty()) {
        wxRect damaged = update.GetBox();
        // The theme's border blends with what lies just past the client
        // area: damage at its right or bottom edge is drawn to the end.
        const wxSize client = GetClientSize();
        // Example: with a client width of 300, damage ending at x 299 is widened by the whole
        // canvas width; the intersection below then clips it back to the canvas.
        if (damaged.GetRight() >= client.GetWidth() - 1)
            damaged.SetRight(damaged.GetRight() + width);
        if (damaged.GetBottom() >= client.GetHeight() - 1)
            damaged.SetBottom(damaged.GetBottom() + height);
        // Damage is in client coordinates, so CalcUnscrolledPosition moves it into ruler
        // coordinates before it is clipped to the canvas; damage wholly outside the canvas draws
        // nothing.
        box = wxRect(CalcUnscrolledPosition(damaged.GetPosition()), damaged.GetSize()).Intersect(box);
        if (box.IsEmpty())
            return;
    }
    // These bounds let LayoutAndDrawItems skip positions that lie outside the strip being painted.
    paintLeft_ = box.GetLeft();
    paintRight_ = box.GetRight();
    // The buffer has the target's scale, so text and lines get every pixel
    // of a high-resolution screen instead of being doubled.
    const double scale = dc.GetContentScaleFactor();
    // The buffer is kept between paints and rebuilt only when it is missing, its scale differs, or
    // it is smaller than the box; it is then made canvas-sized, so later boxes of any size fit.
    if (!buffer_.IsOk() || buffer_.GetScaleFactor() != scale || buffer_.GetLogicalSize().GetWidth() < box.width ||
        buffer_.GetLogicalSize().GetHeight() < box.height)
        buffer_.CreateWithDIPSize(wxSize(width, height), scale, 24);
    wxMemoryDC memory(buffer_);
    // With the origin at the box's corner, drawing uses ruler coordinates while only the box's
    // pixels fall inside the buffer.
    memory.SetLogicalOrigin(box.x, box.y);
    memory.SetTextBackground(*wxWHITE);
    memory.SetPen(*wxWHITE_PEN);
    memory.SetBrush(*wxWHITE_BRUSH);
    // The box is cleared to white, then the layers are drawn in order, so labels cover the range
    // bar and the extras sit on top of everything.
    memory.DrawRectangle(box.x, box.y, box.width, box.height);
    DrawScale(memory);
    LayoutAndDrawItems(memory);
    DrawExtras(memory);
    dc.Blit(box.x, box.y, box.width, box.height, &memory, box.x, box.y);
    // The bitmap is deselected so that buffer_ is free to be checked or recreated on the next
    // paint.
    memory.SelectObject(wxNullBitmap);
}

void RulerView::DrawScale(wxDC& dc) {
    const RulerLayout& l = GetLayout();
    const int x0 = l.ScaleLeft();
    const int x1 = l.ScaleLeft() + GetScaleWidth();
    const int yT = l.BandTop();
    const int yB = l.BandBottom();
    const int tick = l.TickLength();

    // Light-grey end ticks above the top line and below the bottom line, plus short grey
    // extensions of both lines outside the scale.
    dc.SetPen(*wxLIGHT_GREY_PEN);
    dc.DrawLine(x0, yT - tick, x0, yT);
    dc.DrawLine(x1, yT - tick, x1, yT);
    dc.DrawLine(x0, yB, x0, yB + tick);
    dc.DrawLine(x1, yB, x1, yB + tick);
    dc.DrawLine(l.LeftMargin(), yT, x0, yT);
    dc.DrawLine(l.LeftMargin(), yB, x0, yB);
    dc.DrawLine(x1, yT, x1 + l.TopMargin(), yT);
    dc.DrawLine(x1, yB, x1 + l.TopMargin(), yB);

    dc.SetPen(IsReadOnly() ? *wxGREY_PEN : *wxBLACK_PEN);
    dc.DrawLine(x0, yT, x1, yT);
    dc.DrawLine(x0, yB, x1, yB);

    // Interior ticks appear only when both ends are fixed. Example: a scale width of 205 gives a
    // step of 20, ticks at x0+20 through x0+180, and a full-length tick at x0+100; the others are
    // half length.
    if (IsLowEndFixed() && IsHighEndFixed()) {
        dc.SetPen(*wxLIGHT_GREY_PEN);
        const int step = GetScaleWidth() / 10;
        for (int k = 1; k <= 9; ++k) {
            const int x = x0 + k * step;
            dc.DrawLine(x, k == 5 ? yT - tick : yT - tick / 2, x, yT);
        }
        // Each end label sits 4 pixels outside its end of the scale and 4 pixels above the top
        // line; IsLowEndBetter decides which end gets Best.
        if (GetShowEndLabels()) {
            dc.SetFont(RulerLabelFont(RulerFont::Normal));
            dc.SetBackgroundMode(wxTRANSPARENT);
            dc.SetTextForeground(kEndLabelGrey);
            const bool lowBetter = IsLowEndBetter();
            const wxString low = lowBetter ? RulerTexts::Best : RulerTexts::Worst;
            const wxString high = lowBetter ? RulerTexts::Worst : RulerTexts::Best;
            const wxSize lowSize = dc.GetTextExtent(low);
            const wxSize highSize = dc.GetTextExtent(high);
            dc.DrawText(low, x0 - (lowSize.GetWidth() + 4), yT - (lowSize.GetHeight() + 4));
            dc.DrawText(high, x1 + 4, yT - (highSize.GetHeight() + 4));
        }
    }

    Position* left = GetLeftPosition();
    Position* right = GetRightPosition();
    if (left && right) {
        dc.SetPen(wxPen(RangeColour()));
        dc.SetBrush(wxBrush(RangeColour()));
        // The bar starts one pixel right of the left leader and is xr-xl-1 wide, so the leaders at
        // both ends stay visible over it.
        const int xl = PositionToPixel(left);
        const int xr = PositionToPixel(right);
        dc.DrawRectangle(xl + 1, l.RangeBarTop(), xr - xl - 1, l.BarHeight());
    }
    dc.SetBrush(*wxWHITE_BRUSH);
}

void RulerView::LayoutAndDrawItems(wxDC& dc) {
    // Rows are laid out before any LabelRect, LabelRow or LabelOrigin call below, since those read
    // the layout.
    LayoutLabelRows();
    Position* dragged = GetDraggedPosition();
    // Only what reaches into the painted strip: a leader, and its label
    // at either side of it.
    const std::vector<Position*>& positions = GetPositions();
    std::vector<Position*> painted;
    painted.reserve(positions.size());
    // The walk runs from last to first, so later positions are drawn first and earlier ones over
    // them; hidden positions are skipped and the dragged one is set aside.
    for (size_t i = positions.size(); i-- > 0;) {
        Position* p = positions[i];
        if (!p->IsShown() || p == dragged)
            continue;
        const int pixel = PositionToPixel(p);
        int left = pixel;
        int right = pixel;
        if (HasLabel(p)) {
            const RulerRect rect = LabelRect(p);
            left = std::min(left, rect.x);
            right = std::max(right, rect.Right());
        }
        // A position is kept if its leader pixel or label span touches the painted strip, bounds
        // included.
        if (right >= paintLeft_ && left <= paintRight_)
            painted.push_back(p);
    }
    // All leaders are drawn before any label, so no leader crosses a label.
    for (Position* p : painted)
        DrawLeader(dc, p);
    for (Position* p : painted)
        DrawLabel(dc, p);
    // The dragged position is drawn after all the others so it stays on top; the current value is
    // drawn last of all.
    if (dragged) {
        DrawLeader(dc, dragged);
        DrawLabel(dc, dragged);
    }
    DrawCurrentValue(dc);
}

void RulerView::DrawLeader(wxDC& dc, Position* position) {
    const RulerLayout& l = GetLayout();
    const int x = PositionToPixel(position);
    const int row = LabelRow(position);
    const wxPen& pen = IsReadOnly() ? *wxGREY_PEN : *wxBLACK_PEN;
    dc.SetPen(pen);
    // Left and right positions also get ticks beyond the band and a dotted line across it; the
    // solid pen is restored afterwards for the leader itself.
    if (position == GetLeftPosition() || position == GetRightPosition()) {
        dc.DrawLine(x, l.BandTop() - l.TickLength(), x, l.BandTop());
        dc.DrawLine(x, l.BandBottom(), x, l.BandBottom() + l.TickLength());
        dc.SetPen(wxPen(TextColour(), 1, wxPENSTYLE_DOT));
        dc.DrawLine(x, l.BandTop(), x, l.BandBottom());
        dc.SetPen(pen);
    }
    if (IsMovable(position)) {
        if (row == kNoLabel) {
            // No label: a short mark under the band, clear of the range bar.
            dc.DrawLine(x, l.BandBottom(), x, l.BandBottom() + kStubLength);
            return;
        }
        // The leader drops below the bottom tick by row+1 row offsets, then turns 4 pixels toward
        // its label, leftward when the label is flipped.
        const int y = l.BandBottom() + l.TickLength() + RulerLayout::RowOffset(row + 1);
        dc.DrawLine(x, l.BandBottom(), x, y);
        dc.DrawLine(x, y, IsLabelFlipped(position) ? x - 4 : x + 4, y);
    } else {
        // A fixed position's leader rises above the top tick by its row's offset; a negative row
        // is clamped to 0, so the line is at least tick-length long.
        dc.DrawLine(x, l.BandTop() - l.TickLength() - RulerLayout::RowOffset(std::max(0, row)), x, l.BandTop());
    }
}

void RulerView::DrawLabel(wxDC& dc, Position* position) {
    if (!HasLabel(position))
        return;
    // Movable labels are drawn transparent, while fixed ones are drawn on white so that whatever
    // lies behind the text is covered.
    dc.SetBackgroundMode(IsMovable(position) ? wxTRANSPARENT : wxSOLID);
    dc.SetTextBackground(*wxWHITE);
    dc.SetFont(RulerLabelFont(LabelFont(position)));
    dc.SetTextForeground(TextColour());
    // A focused selection gets a highlight fill, a dotted frame and highlight text; an unfocused
    // one gets a frameless 3D-light fill with text that ReadableOn picks to stay legible.
    if (position == GetSelectedPosition()) {
        if (HasFocus()) {
            dc.SetPen(FocusPen());
            dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        } else {
            // The theme's colour behind our text: a dark theme's is dark.
            const wxColour shade = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(shade));
            dc.SetTextForeground(UiDrawing::ReadableOn(TextColour(), shade, UiDrawing::BlackOrWhiteOn(shade)));
        }
        const RulerRect rect = LabelRect(position);
        dc.DrawRectangle(rect.x, rect.y, rect.width, rect.height);
        dc.SetBrush(*wxWHITE_BRUSH);
    }
    int x = 0;
    int y = 0;
    LabelOrigin(position, &x, &y);
    dc.DrawText(position->GetItemName(), x, y);
}

void RulerView::DrawCurrentValue(wxDC& dc) {
    Position* current = GetCurrentPosition();
    if (!current)
        return;
    const RulerLayout& l = GetLayout();
    const int xl = ValueToPixel(GetLowValue());
    const int xh = ValueToPixel(GetHighValue());
    const int x = PositionToPixel(current);

    dc.SetPen(wxPen(kValueBlue));
    dc.SetBrush(wxBrush(kValueBlue));
    dc.DrawRectangle(xl + 1, l.ValueBarTop(), x - xl - 1, l.BarHeight());
    // The green part is left out only when the low end is fixed and the high end is not.
    if (!(IsLowEndFixed() && !IsHighEndFixed())) {
        dc.SetPen(wxPen(kValueGreen));
        dc.SetBrush(wxBrush(kValueGreen));
        dc.DrawRectangle(x + 1, l.ValueBarTop(), xh - x - 1, l.BarHeight());
    }
    // A dotted red line runs through the band, with a tick above it in the text colour;
    // non-movable positions also get a tick below.
    dc.SetPen(wxPen(kMarkerRed, 1, wxPENSTYLE_DOT));
    dc.DrawLine(x, l.BandTop(), x, l.BandBottom());
    dc.SetPen(wxPen(TextColour()));
    dc.DrawLine(x, l.BandTop() - l.TickLength(), x, l.BandTop());
    if (!IsMovable(current))
        dc.DrawLine(x, l.BandBottom(), x, l.BandBottom() + l.TickLength());

    dc.SetBrush(*wxWHITE_BRUSH);
    const RulerRect box = ValueBox(x);
    dc.DrawRectangle(box.x, box.y, box.width, box.height);
    const wxString text = CurrentValueText();
    dc.SetFont(RulerLabelFont(LabelFont(current)));
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxTRANSPARENT);
    const wxSize size = dc.GetTextExtent(text);
    // The text is centred horizontally on the marker and vertically within the band, inside the
    // white box from ValueBox.
    dc.DrawText(text, x - size.GetWidth() / 2, (l.BandTop() + l.BandBottom() - size.GetHeight()) / 2);
}
