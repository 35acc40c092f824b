#include "app/CaptionBar.h"

#include "app/MainWindowTexts.h"
#include "views/shared/UiDrawing.h"
#include "views/shared/ViewTexts.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/pen.h>

namespace {
const wxString kEllipsis = wxS("...");
const wxString kJoin = wxS("  ");

wxFont CaptionFont() {
    return wxFont(12, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, UiTexts::CaptionFontFace);
}

// Halves rounding down, also for a text taller than the bar.
int FloorHalf(int value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}
} // namespace

wxBEGIN_EVENT_TABLE(CaptionBar, wxWindow)
    EVT_PAINT(CaptionBar::OnPaint)
    EVT_SIZE(CaptionBar::OnSize)
wxEND_EVENT_TABLE()

CaptionBar::CaptionBar(wxWindow* parent, bool show)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(1, BarHeight), wxSUNKEN_BORDER, wxS("panel")) {
    // Every pixel is painted from the off-screen buffer.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    memDC_ = new wxMemoryDC;
    SetupDC();
    SetBackgroundColour(UiDrawing::BlueColour());
    SetFont(CaptionFont());
    left_ = wxGetTranslation(UiTexts::NoModelOpened);
    right_.clear();
    Show(show);
}

CaptionBar::~CaptionBar() {
    delete memDC_;
    memDC_ = nullptr;
}

void CaptionBar::SetupDC() {
    // On GTK a memory context takes no tools before it has a bitmap; painting
    // calls this again once one is selected, and the tools then stay.
    if (memDC_ && memDC_->IsOk())
        SetupDC(*memDC_);
}

void CaptionBar::SetupDC(wxDC& dc) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(UiDrawing::BlueBrush());
    dc.SetFont(CaptionFont());
    dc.SetTextForeground(*wxWHITE);
}

void CaptionBar::SetText(const wxString& left, const wxString& right) {
    left_ = left;
    right_ = right;
    Refresh(false);
}

void CaptionBar::OnSize(wxSizeEvent& event) {
    Refresh(false);
    event.Skip();
}

void CaptionBar::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!memDC_)
        return;
    const wxSize size = GetClientSize();
    // A bar squeezed to nothing has nothing to paint, and no bitmap can be 0 wide.
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return;
    // At the window's scale, so the caption's text is sharp on a
    // high-resolution screen.
    wxBitmap buffer;
    buffer.CreateWithDIPSize(size, GetContentScaleFactor(), -1);
    memDC_->SelectObject(buffer);
    SetupDC();
    Draw(*memDC_, size.GetWidth(), size.GetHeight());
    dc.Blit(0, 0, size.GetWidth(), size.GetHeight(), memDC_, 0, 0);
    memDC_->SelectObject(wxNullBitmap);
}

void CaptionBar::Draw(wxDC& dc, int w, int h) const {
    dc.DrawRectangle(0, 0, w, h);
    wxCoord rw = 0, rh = 0, lw = 0, lh = 0;
    if (!right_.empty())
        dc.GetTextExtent(right_, &rw, &rh);
    if (!left_.empty())
        dc.GetTextExtent(left_, &lw, &lh);
    if (w >= lw + rw + MinimumFreeSpace) {
        if (!right_.empty())
            dc.DrawText(right_, w - rw - Margin, FloorHalf(h - rh));
        if (!left_.empty())
            dc.DrawText(left_, Margin, FloorHalf(h - lh));
        return;
    }
    const wxString joined = FitText(left_ + kJoin + right_, w, MeasureWith(dc));
    if (joined.empty())
        return;
    // Centred by its own height: the left text may be empty.
    wxCoord jw = 0, jh = 0;
    dc.GetTextExtent(joined, &jw, &jh);
    dc.DrawText(joined, Margin, FloorHalf(h - jh));
}

CaptionBar::PartialExtents CaptionBar::MeasureWith(wxDC& dc) {
    return [&dc](const wxString& text, wxArrayInt& widths) {
        return dc.GetPartialTextExtents(text, widths);
    };
}

wxString CaptionBar::FitText(const wxString& text, int width) const {
    if (memDC_ && memDC_->IsOk())
        return FitText(text, width, MeasureWith(*memDC_));
    // Outside painting the buffer has no bitmap; measure on the window instead.
    wxClientDC dc(const_cast<CaptionBar*>(this));
    SetupDC(dc);
    return FitText(text, width, MeasureWith(dc));
}

wxString CaptionBar::FitText(const wxString& text, int width, const PartialExtents& measure) {
    wxArrayInt ellipsis;
    int e = 0;
    if (measure(kEllipsis, ellipsis) && !ellipsis.empty())
        e = ellipsis.back();
    wxArrayInt widths;
    if (text.empty() || !measure(text, widths))
        return kEllipsis;
    size_t keep = 0;
    for (size_t i = 0; i < widths.size() && i < text.length(); ++i) {
        if (widths[i] + e < width)
            keep = i + 1;
        else
            break;
    }
    return text.Left(keep) + kEllipsis;
}
