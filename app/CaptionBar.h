// The blue bar above the panes naming the open model.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

#include <functional>

class wxDC;
class wxMemoryDC;

/// A left and a right text in bold white on the program's blue, painted
/// off-screen and shortened with "..." when both do not fit.
class CaptionBar : public wxWindow {
public:
    /// Fills `widths` with the widths of the text's first 1, 2, ... characters.
    using PartialExtents = std::function<bool(const wxString& text, wxArrayInt& widths)>;

    static constexpr int BarHeight = 30;
    static constexpr int Margin = 5;
    static constexpr int MinimumFreeSpace = 15;

    CaptionBar(wxWindow* parent, bool show = true);
    ~CaptionBar() override;

    // Only shows texts: Tab passes it by, as a focus there would be drawn
    // nowhere.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    /// Stores both texts and repaints without erasing first.
    void SetText(const wxString& left, const wxString& right);
    const wxString& GetLeftText() const { return left_; }
    const wxString& GetRightText() const { return right_; }

    /// The longest start of `text` that, followed by "...", is narrower than
    /// `width` in the bar's font; always ends with "...".
    wxString FitText(const wxString& text, int width) const;
    /// The same with an injected measurer.
    static wxString FitText(const wxString& text, int width, const PartialExtents& measure);

private:
    /// Prepares the off-screen context with the bar's drawing tools.
    void SetupDC();
    /// Transparent pen, blue brush, the bold font and white text.
    static void SetupDC(wxDC& dc);
    static PartialExtents MeasureWith(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    /// Draws the bar's content into `dc`, which is w x h.
    void Draw(wxDC& dc, int w, int h) const;

    wxMemoryDC* memDC_ = nullptr;
    wxString left_;
    wxString right_;

    wxDECLARE_EVENT_TABLE();
};
