// Painting of the ruler: scale, range bar, leaders, labels and value box.
#include "views/rulers/RulerView.h"
#include "views/rulers/TextWidths.h"

#include "views/shared/UiDrawing.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>
#include <wx/region.h>
#include <wx/settings.h>

#include <algorithm>

namespace {
const wxColour kValueBlue(48, 78, 159);
const wxColour kValueGreen(38, 169, 76);
const wxColour kMarkerRed(237, 34, 41);
const wxColour kEndLabelGrey(128, 128, 128);
const wxColour kRangeRed(255, 0, 0);
const wxColour kReadOnlyRangeRed(255, 75, 75);
// Contrast with the paper: text is read, bars and lines only seen.
constexpr double kTextContrast = 4.5;
constexpr double kShapeContrast = 3.0;

// The focus frame: wxGTK draws no stippled pens, so a dotted one stands in
// for the checkerboard.
wxPen FocusPen(const wxColour& ink) {
    return wxPen(ink, 1, wxPENSTYLE_DOT);
}
} // namespace

RulerPalette RulerPalette::ForTheme() {
    RulerPalette p;
    if (!UiDrawing::IsDarkTheme()) {
        p.paper = *wxWHITE;
        p.ink = *wxBLACK;
        p.inactiveInk = wxGREY_PEN->GetColour();
        p.faint = wxLIGHT_GREY_PEN->GetColour();
        p.endLabel = kEndLabelGrey;
        p.range = kRangeRed;
        p.readOnlyRange = kReadOnlyRangeRed;
        p.valueLow = kValueBlue;
        p.valueHigh = kValueGreen;
        p.marker = kMarkerRed;
        return p;
    }
    using UiDrawing::StandOut;
    p.paper = UiDrawing::PaperColour();
    p.ink = UiDrawing::InkColour();
    p.inactiveInk = StandOut(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT), p.paper, kTextContrast);
    // As faint on the dark paper as the light grey is on white.
    p.faint = UiDrawing::Mix(p.paper, p.ink, 0.3);
    p.endLabel = StandOut(kEndLabelGrey, p.paper, kTextContrast);
    p.range = StandOut(kRangeRed, p.paper, kShapeContrast);
    p.readOnlyRange = StandOut(kReadOnlyRangeRed, p.paper, kShapeContrast);
    p.valueLow = StandOut(kValueBlue, p.paper, kShapeContrast);
    p.valueHigh = StandOut(kValueGreen, p.paper, kShapeContrast);
    p.marker = StandOut(kMarkerRed, p.paper, kShapeContrast);
    return p;
}

const wxFont& RulerLabelFont(RulerFont font) {
    // The font list owns them and frees them when the toolkit shuts down.
    const wxFontStyle style = font == RulerFont::Italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL;
    const wxFontWeight weight = font == RulerFont::Bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
    return *wxTheFontList->FindOrCreateFont(8, wxFONTFAMILY_MODERN, style, weight, false, wxS("Verdana"));
}

LabelWidthCache& LabelWidthCache::Shared() {
    static LabelWidthCache cache;
    return cache;
}

int LabelWidthCache::TextWidth(const wxWindow& window, const wxString& text, const wxFont& font) {
    // A handful of faces: the fonts from the font list compare by their
    // shared data first, so finding one costs nothing per label.
    auto face =
        std::find_if(byFont_.begin(), byFont_.end(), [&font](const auto& entry) { return entry.first == font; });
    if (face == byFont_.end())
        face = byFont_.emplace(byFont_.end(), font, std::unordered_map<wxString, int>());
    auto& widths = face->second;
    if (const auto found = widths.find(text); found != widths.end())
        return found->second;
    int width = 0;
    int height = 0;
    window.GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
    widths.emplace(text, width);
    return width;
}

size_t LabelWidthCache::GetSize() const {
    size_t size = 0;
    for (const auto& entry : byFont_)
        size += entry.second.size();
    return size;
}

int RulerView::WindowMeasurer::TextWidth(const wxString& text, RulerFont font) const {
    return LabelWidthCache::Shared().TextWidth(*window_, text, RulerLabelFont(font));
}

std::vector<int> RulerView::WindowMeasurer::TextWidths(const std::vector<const wxString*>& texts, RulerFont font,
                                                       const std::function<void()>& tick) const {
    // Each item keeps its label's width once measured: a batch holds names
    // not measured yet, which the shared widths seldom know.
    return MeasureTextWidths(*window_, RulerLabelFont(font), texts, tick);
}

int RulerView::WindowMeasurer::CharHeight() const {
    int width = 0;
    int height = 0;
    window_->GetTextExtent(wxS("Xg"), &width, &height, nullptr, nullptr, &RulerLabelFont(RulerFont::Normal));
    return height;
}

wxColour RulerView::TextColour() const {
    return IsReadOnly() ? palette_.inactiveInk : palette_.ink;
}

wxColour RulerView::StubColour() const {
    return UiDrawing::Mix(palette_.paper, TextColour(), 0.35);
}

wxColour RulerView::LeaderColour() const {
    return UiDrawing::Mix(palette_.paper, TextColour(), 0.6);
}

wxColour RulerView::RangeColour() const {
    return IsReadOnly() ? palette_.readOnlyRange : palette_.range;
}

void RulerView::OnDraw(wxDC& dc) {
    ForgetTextMetrics();
    palette_ = RulerPalette::ForTheme();
    const wxSize virtualSize = GetVirtualSize();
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
        if (damaged.GetRight() >= client.GetWidth() - 1)
            damaged.SetRight(damaged.GetRight() + width);
        if (damaged.GetBottom() >= client.GetHeight() - 1)
            damaged.SetBottom(damaged.GetBottom() + height);
        box = wxRect(CalcUnscrolledPosition(damaged.GetPosition()), damaged.GetSize()).Intersect(box);
        if (box.IsEmpty())
            return;
    }
    paintLeft_ = box.GetLeft();
    paintRight_ = box.GetRight();
    // The buffer has the target's scale, so text and lines get every pixel
    // of a high-resolution screen instead of being doubled.
    const double scale = dc.GetContentScaleFactor();
    if (!buffer_.IsOk() || buffer_.GetScaleFactor() != scale || buffer_.GetLogicalSize().GetWidth() < box.width ||
        buffer_.GetLogicalSize().GetHeight() < box.height)
        buffer_.CreateWithDIPSize(wxSize(width, height), scale, 24);
    wxMemoryDC memory(buffer_);
    memory.SetLogicalOrigin(box.x, box.y);
    memory.SetTextBackground(palette_.paper);
    memory.SetPen(wxPen(palette_.paper));
    memory.SetBrush(wxBrush(palette_.paper));
    memory.DrawRectangle(box.x, box.y, box.width, box.height);
    DrawScale(memory);
    const LayoutHeld held(*this);
    LayoutAndDrawItems(memory);
    DrawExtras(memory);
    // A picture of the ruler is no place for the keyboard's frame.
    if (!update.IsEmpty() && IsFocusFramed()) {
        const wxRect shown(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize());
        memory.SetPen(FocusPen(palette_.ink));
        memory.SetBrush(*wxTRANSPARENT_BRUSH);
        memory.DrawRectangle(wxRect(shown).Deflate(1));
    }
    dc.Blit(box.x, box.y, box.width, box.height, &memory, box.x, box.y);
    memory.SelectObject(wxNullBitmap);
}

bool RulerView::IsFocusFramed() const {
    // A read-only ruler selects nothing, yet its keys scroll it.
    return HasFocus() && !GetSelectedPosition();
}

void RulerView::ScrollWindow(int dx, int dy, const wxRect* rect) {
    wxScrolledWindow::ScrollWindow(dx, dy, rect);
    // The frame moved with what was in view: it is drawn anew where the
    // view now ends.
    if (IsFocusFramed())
        Refresh(false);
}

void RulerView::DrawScale(wxDC& dc) {
    const RulerLayout& l = GetLayout();
    const int x0 = l.ScaleLeft();
    const int x1 = l.ScaleLeft() + GetScaleWidth();
    const int yT = l.BandTop();
    const int yB = l.BandBottom();
    const int tick = l.TickLength();

    const wxPen faint(palette_.faint);
    dc.SetPen(faint);
    dc.DrawLine(x0, yT - tick, x0, yT);
    dc.DrawLine(x1, yT - tick, x1, yT);
    dc.DrawLine(x0, yB, x0, yB + tick);
    dc.DrawLine(x1, yB, x1, yB + tick);
    dc.DrawLine(l.LeftMargin(), yT, x0, yT);
    dc.DrawLine(l.LeftMargin(), yB, x0, yB);
    dc.DrawLine(x1, yT, x1 + l.TopMargin(), yT);
    dc.DrawLine(x1, yB, x1 + l.TopMargin(), yB);

    dc.SetPen(wxPen(TextColour()));
    dc.DrawLine(x0, yT, x1, yT);
    dc.DrawLine(x0, yB, x1, yB);

    if (IsLowEndFixed() && IsHighEndFixed()) {
        dc.SetPen(faint);
        const int step = GetScaleWidth() / 10;
        for (int k = 1; k <= 9; ++k) {
            const int x = x0 + k * step;
            dc.DrawLine(x, k == 5 ? yT - tick : yT - tick / 2, x, yT);
        }
        if (GetShowEndLabels()) {
            dc.SetFont(RulerLabelFont(RulerFont::Normal));
            dc.SetBackgroundMode(wxTRANSPARENT);
            dc.SetTextForeground(palette_.endLabel);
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
        const int xl = PositionToPixel(left);
        const int xr = PositionToPixel(right);
        dc.DrawRectangle(xl + 1, l.RangeBarTop(), xr - xl - 1, l.BarHeight());
    }
    dc.SetBrush(wxBrush(palette_.paper));
}

void RulerView::LayoutAndDrawItems(wxDC& dc) {
    // Only what reaches into the painted strip: a leader, and its label
    // at either side of it, found through the layout kept since the last
    // change rather than by a walk over every position. Marks without a
    // label are drawn once per pixel, however many items share it.
    const std::vector<Position*>& positions = GetPositions();
    std::vector<Position*> painted;
    for (size_t index : DrawnPositionsReaching(paintLeft_, paintRight_))
        painted.push_back(positions[index]);
    // On a crowded ruler the leaders stand side by side. Each layer goes
    // over the one before: the light marks without labels, then the long
    // runs of the leaders in a middle tone, then in full ink each labelled
    // tick under the band and each leader's last stretch into its label,
    // so a label can be followed up its own line to its own tick.
    const RulerLayout& l = GetLayout();
    dc.SetPen(wxPen(StubColour()));
    for (int x : MarksReaching(paintLeft_, paintRight_))
        dc.DrawLine(x, l.BandBottom(), x, l.BandBottom() + kStubLength);
    for (LeaderPart part : {LeaderPart::Stub, LeaderPart::Run, LeaderPart::Ends})
        for (Position* p : painted)
            DrawLeaderPart(dc, p, part);
    for (Position* p : painted)
        DrawLabel(dc, p);
    if (Position* dragged = GetDraggedPosition()) {
        DrawLeader(dc, dragged);
        DrawLabel(dc, dragged);
    }
    DrawCurrentValue(dc);
}

void RulerView::DrawLeader(wxDC& dc, Position* position) {
    for (LeaderPart part : {LeaderPart::Stub, LeaderPart::Run, LeaderPart::Ends})
        DrawLeaderPart(dc, position, part);
}

void RulerView::DrawLeaderPart(wxDC& dc, Position* position, LeaderPart part) {
    const RulerLayout& l = GetLayout();
    const int x = PositionToPixel(position);
    const int row = LabelRow(position);
    const bool movable = IsMovable(position);
    if (part == LeaderPart::Stub) {
        // No label: a short mark under the band, clear of the range bar.
        if (movable && row == kNoLabel) {
            dc.SetPen(wxPen(StubColour()));
            dc.DrawLine(x, l.BandBottom(), x, l.BandBottom() + kStubLength);
        }
        return;
    }
    const LabelGeometry geometry = Geometry();
    const int y = geometry.LeaderEnd(row);
    if (part == LeaderPart::Run) {
        if (movable && row != kNoLabel) {
            dc.SetPen(wxPen(LeaderColour()));
            dc.DrawLine(x, l.BandBottom(), x, y);
        }
        return;
    }
    const wxPen pen(TextColour());
    dc.SetPen(pen);
    if (position == GetLeftPosition() || position == GetRightPosition()) {
        dc.DrawLine(x, l.BandTop() - l.TickLength(), x, l.BandTop());
        dc.DrawLine(x, l.BandBottom(), x, l.BandBottom() + l.TickLength());
        dc.SetPen(wxPen(TextColour(), 1, wxPENSTYLE_DOT));
        dc.DrawLine(x, l.BandTop(), x, l.BandBottom());
        dc.SetPen(pen);
    }
    if (!movable) {
        dc.DrawLine(x, geometry.FixedLeaderEnd(row), x, l.BandTop());
        return;
    }
    if (row == kNoLabel)
        return;
    dc.DrawLine(x, l.BandBottom(), x, l.BandBottom() + kStubLength);
    dc.DrawLine(x, std::max(l.BandBottom(), y - RulerLayout::RowOffset(1) / 2), x, y);
    const int hook = IsLabelFlipped(position) ? -LabelGeometry::kHook : LabelGeometry::kHook;
    dc.DrawLine(x, y, x + hook, y);
}

void RulerView::DrawLabel(wxDC& dc, Position* position) {
    if (!HasLabel(position))
        return;
    dc.SetBackgroundMode(IsMovable(position) ? wxTRANSPARENT : wxSOLID);
    dc.SetTextBackground(palette_.paper);
    dc.SetFont(RulerLabelFont(LabelFont(position)));
    dc.SetTextForeground(TextColour());
    if (position == GetSelectedPosition()) {
        if (HasFocus()) {
            dc.SetPen(FocusPen(palette_.ink));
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
        dc.SetBrush(wxBrush(palette_.paper));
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

    dc.SetPen(wxPen(palette_.valueLow));
    dc.SetBrush(wxBrush(palette_.valueLow));
    dc.DrawRectangle(xl + 1, l.ValueBarTop(), x - xl - 1, l.BarHeight());
    if (!(IsLowEndFixed() && !IsHighEndFixed())) {
        dc.SetPen(wxPen(palette_.valueHigh));
        dc.SetBrush(wxBrush(palette_.valueHigh));
        dc.DrawRectangle(x + 1, l.ValueBarTop(), xh - x - 1, l.BarHeight());
    }
    dc.SetPen(wxPen(palette_.marker, 1, wxPENSTYLE_DOT));
    dc.DrawLine(x, l.BandTop(), x, l.BandBottom());
    dc.SetPen(wxPen(TextColour()));
    dc.DrawLine(x, l.BandTop() - l.TickLength(), x, l.BandTop());
    if (!IsMovable(current))
        dc.DrawLine(x, l.BandBottom(), x, l.BandBottom() + l.TickLength());

    dc.SetBrush(wxBrush(palette_.paper));
    const RulerRect box = ValueBox(x);
    dc.DrawRectangle(box.x, box.y, box.width, box.height);
    const wxString text = CurrentValueText();
    dc.SetFont(RulerLabelFont(LabelFont(current)));
    dc.SetTextForeground(palette_.ink);
    dc.SetBackgroundMode(wxTRANSPARENT);
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, x - size.GetWidth() / 2, (l.BandTop() + l.BandBottom() - size.GetHeight()) / 2);
}
