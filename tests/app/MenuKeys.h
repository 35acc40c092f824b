// Menus chosen with keys, as a user chooses them: the walk over a menu bar
// or a popup menu that the main window's path tests share.
#pragma once

#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "platform/ToolkitFunction.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <vector>

// How long a key may go unanswered before it goes again.
inline constexpr long kResendMs = 2000;
// Keys a menu walk may send before it gives up on the entry.
inline constexpr int kMostKeys = 60;

/// What the screen shows in the rectangle, popup menus included, as it is
/// now: taken from inside a menu's own loop, it pumps nothing. GDK reads the
/// root window itself: a copy through wxScreenDC can show what the screen
/// held before a window moved or changed its size under a window manager.
inline wxImage ScreenImage(const wxRect& rect) {
    using RootWindow = void* (*)();
    using ReadWindow = GdkPixbuf* (*)(void*, int, int, int, int);
    static const auto root = FindToolkitFunction<RootWindow>("gdk_get_default_root_window");
    static const auto read = FindToolkitFunction<ReadWindow>("gdk_pixbuf_get_from_window");
    const wxRect shown = rect.Intersect(wxRect(wxGetDisplaySize()));
    GdkPixbuf* pixels =
        root && read && !shown.IsEmpty() ? read(root(), shown.x, shown.y, shown.width, shown.height) : nullptr;
    // The bitmap takes the pixels over.
    return pixels ? wxBitmap(pixels).ConvertToImage() : wxImage();
}

/// What the menus tell while they are used: how many opened and closed,
/// and which entry the toolkit highlights now.
class MenuSigns : public wxEventFilter {
public:
    MenuSigns() { wxEvtHandler::AddFilter(this); }
    ~MenuSigns() override { wxEvtHandler::RemoveFilter(this); }
    MenuSigns(const MenuSigns&) = delete;
    MenuSigns& operator=(const MenuSigns&) = delete;

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_MENU_OPEN) {
            ++opened;
        } else if (type == wxEVT_MENU_CLOSE) {
            ++closed;
        } else if (type == wxEVT_MENU_HIGHLIGHT) {
            auto& menuEvent = static_cast<wxMenuEvent&>(event);
            ++highlights;
            const wxMenuItem* item =
                menuEvent.GetMenu() ? menuEvent.GetMenu()->FindItem(menuEvent.GetMenuId()) : nullptr;
            highlighted = item ? item->GetItemLabelText() : wxString();
        }
        return Event_Skip;
    }

    int opened = 0;
    int closed = 0;
    int highlights = 0;
    wxString highlighted;
};

/// Chooses a menu entry with keys, as a user does: once `open` has shown
/// the menu (Alt and the menu's letter, or a right click), Down walks to the
/// entry named next on the path, Right opens its submenu, Return chooses the
/// last. Each key waits for the toolkit to show its effect and goes again
/// when nothing shows within a while: a menu can show before it takes keys.
/// A timer does the walking, so it goes on inside the toolkit's own loop of
/// a popup menu.
class MenuKeys {
public:
    /// With a picture name, the screen is pictured before the last entry is
    /// chosen, with every menu of the path up.
    MenuKeys(std::function<void()> open, std::vector<wxString> path, const wxString& picture = wxString())
        : open_(std::move(open)), path_(std::move(path)), picture_(picture) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        openedBefore_ = signs_.opened;
        open_();
        since_.Start();
        timer_.Start(20);
    }
    ~MenuKeys() { timer_.Stop(); }

    /// What the walk went through, for a failure's message.
    const wxString& Trace() const { return trace_; }

    /// Pumps until the walk has chosen its entry and the menus have closed,
    /// or given up.
    bool Run(const char* what) {
        const bool ended = guitest::PumpUntil([this] { return finished_; }, what);
        EXPECT_FALSE(gaveUp_) << what << ": " << trace_;
        return ended && !gaveUp_;
    }

private:
    void Send(int key) {
        wxUIActionSimulator keys;
        keys.Char(key);
        lastKey_ = key;
        highlightsAtKey_ = signs_.highlights;
        since_.Start();
        ++keysSent_;
        trace_ << wxString::Format(wxS(" key %d after '%s';"), key, signs_.highlighted);
    }

    void Tick() {
        if (finished_ || busy_)
            return;
        busy_ = true;
        Step();
        busy_ = false;
    }

    void Step() {
        if (keysSent_ > kMostKeys) {
            // The entry is not there or never enabled: out of the menus.
            gaveUp_ = true;
            finished_ = true;
            wxUIActionSimulator keys;
            for (int i = 0; i < 3; ++i)
                keys.Char(WXK_ESCAPE);
            return;
        }
        if (signs_.opened == openedBefore_) {
            if (since_.Time() > kResendMs) {
                trace_ << wxS(" opened again;");
                open_();
                since_.Start();
                ++keysSent_;
            }
            return;
        }
        if (chosen_) {
            if (signs_.closed > closedAtChoice_ && signs_.opened - signs_.closed <= 0) {
                finished_ = true;
            } else if (since_.Time() > kResendMs) {
                Send(WXK_RETURN);
            }
            return;
        }
        const bool moved = signs_.highlights != highlightsAtKey_;
        if (lastKey_ != 0 && !moved && since_.Time() < kResendMs)
            return;
        const auto at = std::find(path_.begin(), path_.end(), signs_.highlighted);
        if (signs_.highlights == 0 || at == path_.end()) {
            Send(WXK_DOWN);
        } else if (at + 1 == path_.end()) {
            if (!picture_.empty()) {
                EXPECT_FALSE(capture::SavePng(ScreenImage(wxGetClientDisplayRect()), picture_).empty());
            }
            chosen_ = true;
            closedAtChoice_ = signs_.closed;
            Send(WXK_RETURN);
        } else {
            Send(WXK_RIGHT);
        }
    }

    MenuSigns signs_;
    std::function<void()> open_;
    std::vector<wxString> path_;
    wxString picture_;
    wxTimer timer_;
    wxStopWatch since_;
    int openedBefore_ = 0;
    int highlightsAtKey_ = -1;
    int closedAtChoice_ = 0;
    int lastKey_ = 0;
    int keysSent_ = 0;
    bool chosen_ = false;
    bool finished_ = false;
    bool gaveUp_ = false;
    bool busy_ = false;
    wxString trace_;
};

/// Chooses an entry of the menu bar: Alt with the menu's letter, then the
/// entries by their labels.
inline bool ChooseFromMenuBar(int letter, const std::vector<wxString>& path) {
    MainFrame* frame = apprun::Frame();
    if (!frame)
        return false;
    EXPECT_TRUE(
        guitest::PumpUntil([frame] { return guitest::FocusWithin(frame); }, "the keyboard focus in the main window"));
    MenuKeys walk(
        [letter] {
            wxUIActionSimulator keys;
            keys.Char(letter, wxMOD_ALT);
        },
        path);
    return walk.Run("a menu bar entry chosen with keys");
}
