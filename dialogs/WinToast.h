// The small notice that slides up into the bottom-right corner of its parent.
#pragma once

#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class wxButton;
class wxScrolledWindow;
class wxStaticBitmap;
class wxStaticText;

/// A modeless, title-less notice. Construct it on a parent, then call
/// ShowMessage; the parent owns it. It stays until its close glyph or Escape
/// is pressed or CloseAll runs, and is destroyed when closed. It is never
/// taller than the screen: a long message scrolls.
class WinToast : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinToast);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_WINTOAST = 10112;
    static constexpr int ID_TITLE = 10113;
    static constexpr int ID_CLOSE = 10114;
    static constexpr int ID_ICON = 10115;
    static constexpr int ID_MESSAGE = 10116;
    static constexpr int ID_TIMER = 847245;

    static constexpr int CornerOffset = 40;
    static constexpr int SlideStep = 10;
    static constexpr int SlideIntervalMs = 10;
    static constexpr int WrapWidth = 200;
    static constexpr long DefaultStyle = wxSIMPLE_BORDER | wxTAB_TRAVERSAL;

    WinToast();
    WinToast(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = DefaultStyle);
    /// The usual notice on a parent: id 10112, the translated title "WinToast".
    explicit WinToast(wxWindow* parent);
    ~WinToast() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = DefaultStyle);
    void CreateControls();

    /// Fills the notice and starts sliding it in; `art` is an art-provider id
    /// such as wxART_INFORMATION or wxART_ERROR.
    void ShowMessage(const wxString& title, const wxString& message, const wxArtID& art);
    /// A notice normally leaves the keyboard where it was; one that takes it
    /// is focused when it shows (its message, when that scrolls, else its
    /// close glyph) and gives the focus back to its window when it goes.
    /// Set before ShowMessage.
    void SetTakesFocus(bool takes) { takesFocus_ = takes; }
    /// Where a notice that took the keyboard gives it back when the control
    /// that had it before is gone or had none.
    void SetFocusFallback(wxWindow* window) { focusFallback_ = window; }

    /// Closes every open notice.
    static void CloseAll();
    /// The notices that are open now, oldest first.
    static const wxWindowList& GetOpenNotices();

    int GetFullHeight() const { return fullHeight_; }
    wxPoint GetTarget() const { return wxPoint(targetX_, targetY_); }
    wxStaticText* GetTitleText() const { return titleText_; }
    wxStaticText* GetMessageText() const { return messageText_; }
    wxButton* GetCloseButton() const { return closeButton_; }
    /// The pane that scrolls a message too tall for the screen; none for
    /// a message that fits.
    wxScrolledWindow* GetMessagePane() const { return messagePane_; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnParentMove(wxMoveEvent& event);
    void OnParentSize(wxSizeEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);

    void PlaceAtParentCorner();
    /// The screen area the notice must stay within.
    wxRect ScreenArea() const;
    /// Lets the message scroll when the whole notice would not fit the screen.
    void FitToScreen();
    void FollowParent();
    /// Shows the notice, activated and focused only when it takes the keyboard.
    void ShowAndFocus();
    void Join();
    void Leave();
    /// Leaves the list, lets go of the parent and destroys the notice.
    void Dismiss();

    wxTimer timer_;
    int targetX_ = 0;
    int targetY_ = 0;
    int fullHeight_ = 0;
    int shownHeight_ = 0;
    bool boundToParent_ = false;
    bool sliding_ = false;
    bool takesFocus_ = false;
    wxWeakRef<wxWindow> focusBefore_;
    wxWeakRef<wxWindow> focusFallback_;
    wxStaticText* titleText_ = nullptr;
    wxButton* closeButton_ = nullptr;
    wxStaticBitmap* icon_ = nullptr;
    wxScrolledWindow* messagePane_ = nullptr;
    wxStaticText* messageText_ = nullptr;
};
