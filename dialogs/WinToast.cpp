#include "dialogs/WinToast.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {
// Every notice that has not been closed yet, so a closed model can take its
// notices with it.
wxWindowList& OpenNotices() {
    static wxWindowList notices;
    return notices;
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(WinToast, wxDialog);

wxBEGIN_EVENT_TABLE(WinToast, wxDialog)
    EVT_INIT_DIALOG(WinToast::OnInitDialog)
    EVT_BUTTON(WinToast::ID_CLOSE, WinToast::OnCloseButton)
    EVT_CLOSE(WinToast::OnCloseWindow)
    EVT_TIMER(WinToast::ID_TIMER, WinToast::OnTimer)
    EVT_SIZE(WinToast::OnSize)
    EVT_CHAR_HOOK(WinToast::OnCharHook)
wxEND_EVENT_TABLE()

WinToast::WinToast() {
    Join();
    timer_.SetOwner(this, ID_TIMER);
}

WinToast::WinToast(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                   long style) {
    Join();
    timer_.SetOwner(this, ID_TIMER);
    Create(parent, id, caption, pos, size, style);
}

WinToast::WinToast(wxWindow* parent) : WinToast(parent, ID_WINTOAST, _("WinToast")) {}

WinToast::~WinToast() {
    timer_.Stop();
    Leave();
    // The parent outlives its children, so it can still be let go of here.
    if (boundToParent_ && GetParent()) {
        GetParent()->Unbind(wxEVT_MOVE, &WinToast::OnParentMove, this);
        GetParent()->Unbind(wxEVT_SIZE, &WinToast::OnParentSize, this);
    }
}

bool WinToast::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                      long style) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog")))
        return false;
    CreateControls();
    // Fit only: a minimum size would stop the notice from growing in from nothing.
    if (GetSizer())
        GetSizer()->Fit(this);
    Centre();
    return true;
}

void WinToast::CreateControls() {
    // Paper and ink of the theme's text views: white and black on a light
    // theme, and a readable pair on a dark one, where white paper would
    // carry the theme's light text.
    const wxColour paper = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    SetBackgroundColour(paper);
    SetForegroundColour(ink);

    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(titleRow, 0, wxEXPAND, 0);
    titleText_ = new wxStaticText(this, ID_TITLE, _("Static text"));
    titleText_->SetForegroundColour(ink);
    titleRow->Add(titleText_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    closeButton_ =
        new wxButton(this, ID_CLOSE, _("X"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
    closeButton_->SetForegroundColour(ink);
    titleRow->Add(closeButton_, 0, wxALIGN_CENTER_VERTICAL, 0);

    auto* line = new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    top->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(messageRow, 0, wxEXPAND | wxALL, 5);
    icon_ = new wxStaticBitmap(this, ID_ICON, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_CMN_DIALOG));
    messageRow->Add(icon_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    messageText_ = new wxStaticText(this, ID_MESSAGE, _("Static text"));
    messageText_->SetForegroundColour(ink);
    messageRow->Add(messageText_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void WinToast::OnInitDialog(wxInitDialogEvent& event) {
    // Runs again when the notice is first shown; touching the controls
    // again then would make GTK re-fit the half-shown window.
    if (titleText_ && titleText_->GetFont().GetWeight() != wxFONTWEIGHT_BOLD) {
        wxFont bold = titleText_->GetFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        titleText_->SetFont(bold);
    }
    const wxString glyph(wxUniChar(0x2716));
    if (closeButton_ && closeButton_->GetLabel() != glyph) {
        closeButton_->SetLabel(glyph);
        closeButton_->SetBackgroundColour(GetBackgroundColour());
        closeButton_->SetCursor(wxCursor(wxCURSOR_HAND));
    }
    event.Skip();
}

void WinToast::ShowMessage(const wxString& title, const wxString& message, const wxArtID& art) {
    // The bold title and the close glyph change the size, so they are in
    // place before the notice is measured rather than only once it shows.
    InitDialog();
    if (titleText_ && messageText_ && icon_) {
        // Notices quote model names; an "&" in them is text, not a mnemonic.
        titleText_->SetLabelText(title);
        messageText_->SetLabelText(message);
        icon_->SetBitmap(wxArtProvider::GetBitmap(art, wxART_CMN_DIALOG));
        messageText_->Wrap(WrapWidth);
    }
    FitToScreen();
    if (!GetParent())
        return;
    if (!boundToParent_) {
        GetParent()->Bind(wxEVT_MOVE, &WinToast::OnParentMove, this);
        GetParent()->Bind(wxEVT_SIZE, &WinToast::OnParentSize, this);
        boundToParent_ = true;
    }
    fullHeight_ = 0;
    PlaceAtParentCorner();
    fullHeight_ = GetSize().GetHeight();
    shownHeight_ = 0;
    sliding_ = true;
    timer_.StartOnce(SlideIntervalMs);
    if (!IsFrozen())
        Freeze();
}

wxRect WinToast::ScreenArea() const {
    const int index = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

void WinToast::FitToScreen() {
    if (!messageText_ || !GetSizer())
        return;
    const wxSize text = messageText_->GetBestSize();
    if (messagePane_) {
        messagePane_->SetMinSize(text);
        messagePane_->SetVirtualSize(text);
    }
    Layout();
    GetSizer()->Fit(this);
    // Taller than the screen, the heading would sit above its top edge: the
    // message gives up the excess and scrolls instead.
    // From the sizer, not the window, whose size the toolkit already holds
    // to the screen's.
    const int room = ScreenArea().GetHeight() - 2 * CornerOffset;
    const int border = GetSize().GetHeight() - GetClientSize().GetHeight();
    const int excess = GetSizer()->GetMinSize().GetHeight() + border - room;
    if (room <= 0 || excess <= 0)
        return;
    // Made only for such a message: a pane that scrolls holds GTK to its
    // size when the notice is first shown, which would spoil the slide.
    if (!messagePane_) {
        messagePane_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
        messagePane_->SetBackgroundColour(GetBackgroundColour());
        messagePane_->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_ALWAYS);
        auto* paneSizer = new wxBoxSizer(wxVERTICAL);
        messagePane_->SetSizer(paneSizer);
        GetSizer()->Replace(messageText_, messagePane_, true);
        messageText_->Reparent(messagePane_);
        paneSizer->Add(messageText_, 0, 0, 0);
    }
    const int line = messageText_->GetCharHeight();
    const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    messagePane_->SetMinSize(
        wxSize(text.GetWidth() + (bar > 0 ? bar : line), std::max(line, text.GetHeight() - excess)));
    messagePane_->SetScrollRate(0, line);
    Layout();
    GetSizer()->Fit(this);
    messagePane_->FitInside();
}

void WinToast::PlaceAtParentCorner() {
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    const wxPoint origin = parent->GetScreenPosition();
    const wxSize outer = parent->GetSize();
    const wxSize size = GetSize();
    // While sliding the notice is only partly tall; its corner is where the
    // whole notice will end.
    const int height = fullHeight_ > 0 ? fullHeight_ : size.GetHeight();
    targetX_ = origin.x + outer.GetWidth() - size.GetWidth() - CornerOffset;
    targetY_ = origin.y + outer.GetHeight() - height - CornerOffset;
    // Never above or left of the screen, where the heading and close glyph
    // could not be reached.
    const wxRect area = ScreenArea();
    targetX_ = std::max(area.GetLeft(), std::min(targetX_, area.GetRight() + 1 - size.GetWidth()));
    targetY_ = std::max(area.GetTop(), std::min(targetY_, area.GetBottom() + 1 - height));
}

void WinToast::OnTimer(wxTimerEvent&) {
    const int width = GetSize().GetWidth();
    if (shownHeight_ < fullHeight_) {
        // The bottom edge stays put while the notice grows upward. A window
        // cannot be 0 pixels tall here, so the first step only places it.
        if (shownHeight_ > 0) {
            SetSize(targetX_, targetY_ + fullHeight_ - shownHeight_, width, shownHeight_);
            if (!IsShown()) {
                ShowAndFocus();
                // Mapping the window gives it back its fitted size.
                SetSize(targetX_, targetY_ + fullHeight_ - shownHeight_, width, shownHeight_, wxSIZE_FORCE);
            }
        } else {
            Move(targetX_, targetY_ + fullHeight_);
        }
        shownHeight_ += SlideStep;
        timer_.StartOnce(SlideIntervalMs);
        return;
    }
    sliding_ = false;
    SetSize(targetX_, targetY_, width, fullHeight_);
    if (!IsShown())
        ShowAndFocus();
    Refresh();
    if (IsFrozen())
        Thaw();
    Update();
}

void WinToast::OnSize(wxSizeEvent& event) {
    // While it slides in, the notice is only partly tall and its controls
    // keep their places; laid out at that height they would be squeezed,
    // and GTK would then hold the window at their size.
    if (sliding_)
        return;
    event.Skip();
}

void WinToast::ShowAndFocus() {
    // Most notices only tell: the keyboard stays with the control that had
    // it, so keys and shortcuts still reach it.
    if (!takesFocus_) {
        ShowWithoutActivating();
        return;
    }
    wxWindow* focus = FindFocus();
    if (focus && wxGetTopLevelParent(focus) != this)
        focusBefore_ = focus;
    Show();
    // Without a window manager nothing activates a new window: presenting
    // it does, as a window manager would.
    Raise();
    const bool scrolls =
        messagePane_ && messagePane_->GetVirtualSize().GetHeight() > messagePane_->GetClientSize().GetHeight();
    if (scrolls)
        messagePane_->SetFocus();
    else if (closeButton_)
        closeButton_->SetFocus();
}

void WinToast::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
        Dismiss();
        return;
    }
    event.Skip();
}

void WinToast::FollowParent() {
    PlaceAtParentCorner();
    const int height = GetSize().GetHeight();
    // Mid-slide the visible part keeps its place against the final bottom edge.
    const int bottomGap = fullHeight_ > height ? fullHeight_ - height : 0;
    Move(targetX_, targetY_ + bottomGap);
}

void WinToast::OnParentMove(wxMoveEvent& event) {
    FollowParent();
    event.Skip();
}

void WinToast::OnParentSize(wxSizeEvent& event) {
    FollowParent();
    event.Skip();
}

void WinToast::OnCloseButton(wxCommandEvent&) {
    Dismiss();
}

void WinToast::OnCloseWindow(wxCloseEvent&) {
    Dismiss();
}

void WinToast::CloseAll() {
    // Dismissing changes the list, so walk a copy.
    const wxWindowList notices = OpenNotices();
    for (wxWindow* w : notices)
        static_cast<WinToast*>(w)->Dismiss();
}

const wxWindowList& WinToast::GetOpenNotices() {
    return OpenNotices();
}

void WinToast::Join() {
    if (!OpenNotices().Find(this))
        OpenNotices().Append(this);
}

void WinToast::Leave() {
    OpenNotices().DeleteObject(this);
}

void WinToast::Dismiss() {
    // The keyboard goes back to the window the notice came up on.
    wxWindow* focus = FindFocus();
    const bool hadFocus = IsActive() || (focus && wxGetTopLevelParent(focus) == this);
    if (hadFocus && GetParent())
        if (wxWindow* top = wxGetTopLevelParent(GetParent()); top && top->IsShown())
            top->Raise();
    // To the control that had it; raising the window alone leaves the
    // keyboard nowhere where the window had no control focused.
    if (hadFocus) {
        const auto usable = [this](wxWindow* window) {
            return window && !window->IsBeingDeleted() && window->IsEnabled() && window->IsShownOnScreen() &&
                   wxGetTopLevelParent(window) != this;
        };
        if (usable(focusBefore_))
            focusBefore_->SetFocus();
        else if (usable(focusFallback_))
            focusFallback_->SetFocus();
    }
    timer_.Stop();
    sliding_ = false;
    Leave();
    if (boundToParent_ && GetParent()) {
        GetParent()->Unbind(wxEVT_MOVE, &WinToast::OnParentMove, this);
        GetParent()->Unbind(wxEVT_SIZE, &WinToast::OnParentSize, this);
    }
    boundToParent_ = false;
    if (IsFrozen())
        Thaw();
    Destroy();
}
