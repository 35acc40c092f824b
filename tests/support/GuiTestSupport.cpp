/*
 * Helpers for GUI tests on a real X display. Settle drains what is already queued and PumpUntil
 * waits on a condition; nearly every other helper calls them between steps. ModalScript is a
 * modal-dialog hook that answers dialogs from a queue; PressKeyOnFocus makes an answer that lets
 * the dialog run for real and drives it from inside its modal loop. Input goes through
 * wxUIActionSimulator as real X events. WaitUntilSeen calls GTK functions looked up at run time.
 * The contrast functions measure captured pixels by the WCAG formula.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dynlib.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>

namespace guitest {

namespace {

// Far beyond any wait a test makes on purpose, even under the sanitizers on a
// busy two-core machine; only a test that would hang meets it.
constexpr long kSafetyDeadlineMs = 60000;

// Tests run outside any event loop, where wxApp::Pending() always answers
// false; a loop of our own asks the toolkit instead.
bool ToolkitHasEvents() {
    // Inside a running loop, such as a modal dialog's, that loop is asked; otherwise a throwaway
    // loop is built only to query the toolkit.
    if (wxEventLoopBase* active = wxEventLoopBase::GetActive())
        return active->Pending();
    wxGUIEventLoop probe;
    return probe.Pending();
}

} // namespace

// A round ends the wait only when nothing was queued before it, idle handlers want no more, and
// nothing was queued after it. Work that handling events produces therefore always gets a further
// round, up to 200.
void Settle() {
    // Bounded in rounds, not time: a window that asks for idle time forever
    // must not hang the test.
    for (int round = 0; round < 200; ++round) {
        // A round trip to the X server puts its answers to every request
        // made so far into the queue.
        if (Display* display = wxGetX11Display())
            XSync(display, False);
        // Sampled before Yield: events handled in this round may have queued toolkit work not yet
        // visible, so a round that began with events never ends the wait.
        const bool queued = ToolkitHasEvents() || wxTheApp->HasPendingEvents();
        wxTheApp->Yield(true);
        const bool moreIdle = wxTheApp->ProcessIdle();
        // What was invalidated is painted now rather than on the toolkit's
        // next frame, which no queue shows.
        for (wxWindow* window : wxTopLevelWindows)
            if (window->IsShown() && !window->IsBeingDeleted())
                window->Update();
        if (!queued && !moreIdle && !ToolkitHasEvents() && !wxTheApp->HasPendingEvents())
            return;
    }
}

// The condition is checked before each pump, so one that already holds returns true without
// pumping. The 5 ms sleep keeps the loop from spinning.
bool PumpUntil(const std::function<bool()>& done, const char* what) {
    wxStopWatch sw;
    while (sw.Time() < kSafetyDeadlineMs) {
        if (done())
            return true;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    // One last check, so a condition that came true during the final sleep still counts.
    if (done())
        return true;
    ADD_FAILURE() << "waited " << kSafetyDeadlineMs / 1000 << " s in vain for " << what;
    return false;
}

wxImage ClientImage(wxWindow* window) {
    if (!window)
        return wxImage();
    // A window may close itself while events are pumped (the splash does).
    wxWeakRef<wxWindow> alive(window);
    // Refresh(false) invalidates without erasing, Update paints now, and Settle flushes what
    // painting queued.
    window->Refresh(false);
    window->Update();
    Settle();
    // Checked after Settle, since pumping may have destroyed the window.
    if (!alive || window->IsBeingDeleted())
        return wxImage();
    const wxSize size = window->GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return wxImage();
    wxBitmap shot(size.GetWidth(), size.GetHeight(), 24);
    {
        // A screen context goes stale on GTK 3 after its first use in a
        // process; the window's own client context reads current pixels.
        wxClientDC source(window);
        // The block destroys both contexts before ConvertToImage, so the bitmap is no longer
        // selected into the memory context when it is read.
        wxMemoryDC target(shot);
        target.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
    }
    return shot.ConvertToImage();
}

wxString SaveImage(const wxImage& image, const wxString& name) {
    // An invalid image writes no file and answers "".
    if (!image.IsOk())
        return wxString();
    wxString dir;
    if (!wxGetEnv(wxS("ORVEX_SCREENSHOT_DIR"), &dir) || dir.empty())
        dir = wxFileName::GetCwd();
    // Creates missing parent folders too; a failure here shows up as SaveFile failing and "" being
    // answered.
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = dir + wxS("/") + name + wxS(".png");
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : wxString();
}

wxString SaveScreenshot(wxWindow* window, const wxString& name) {
    return SaveImage(ClientImage(window), name);
}

ModalScript::ModalScript() {
    // Registering makes every modal dialog shown while this object lives go through Enter.
    Register();
}
ModalScript::~ModalScript() {
    Unregister();
}

ModalScript& ModalScript::Then(int code) {
    // Returning wxID_NONE from an answer lets the dialog show for real; any other code ends it
    // unshown with that code.
    answers_.push_back([code](wxDialog*) { return code; });
    return *this;
}

ModalScript& ModalScript::Then(Answer answer) {
    answers_.push_back(std::move(answer));
    return *this;
}

// Title and message are recorded before answering, so an unexpected dialog still appears in Titles
// and Messages. Other dialogs add an empty message, which keeps both vectors aligned by index.
int ModalScript::Enter(wxDialog* dialog) {
    titles_.push_back(dialog->GetTitle());
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
        messages_.push_back(box->GetMessage());
    else
        messages_.push_back(wxString());
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle().utf8_str() << " / "
                      << messages_.back().utf8_str();
        return wxID_CANCEL;
    }
    // Taken off the queue before it is called, so a dialog that the answer itself opens gets the
    // next answer.
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer(dialog);
}

void ModalScript::Exit(wxDialog*) {}

// Walks up the parent chain. A null window answers false; the dialog itself answers true.
bool IsWithin(const wxWindow* window, const wxWindow* dialog) {
    for (; window; window = window->GetParent())
        if (window == dialog)
            return true;
    return false;
}

bool FocusWithin(const wxWindow* window) {
    return IsWithin(wxWindow::FindFocus(), window);
}

namespace {
// Looks the name up in the running program and the libraries already loaded with it; the result is
// null when it is not found.
template <typename Function>
Function Gtk(const char* name) {
    return reinterpret_cast<Function>(wxDynamicLibrary::RawGetSymbol(wxDynamicLibrary::GetProgramHandle(), name));
}
} // namespace

bool WaitUntilSeen(wxWindow* box) {
    // Resolved once per process.
    static const auto mapped = Gtk<int (*)(void*)>("gtk_widget_get_mapped");
    static const auto active = Gtk<int (*)(void*)>("gtk_window_is_active");
    static const auto present = Gtk<void (*)(void*)>("gtk_window_present");
    static const auto gdkWindowOf = Gtk<void* (*)(void*)>("gtk_widget_get_window");
    static const auto serverTime = Gtk<unsigned (*)(void*)>("gdk_x11_get_server_time");
    if (!box || !mapped || !active || !present || !gdkWindowOf || !serverTime) {
        ADD_FAILURE() << "no way to tell when the box is on screen";
        return false;
    }
    wxWeakRef<wxWindow> alive(box);
    const auto onScreen = [&] {
        return alive && box->GetHandle() && mapped(box->GetHandle()) && active(box->GetHandle());
    };
    if (!PumpUntil(
            [&] {
                // On a bare display no window manager maps or activates the box, so it is
                // presented again on each poll until it is mapped and active.
                if (alive && box->GetHandle() && !onScreen())
                    present(box->GetHandle());
                return !alive || onScreen();
            },
            "the box on screen with the keyboard") ||
        !alive)
        return false;
    // GTK hears of the map before the keyboard comes: the box was on screen
    // by now at the latest.
    const auto now = [&] {
        // Only called while the box is alive: the `!alive ||` check below short-circuits first.
        return serverTime(gdkWindowOf(box->GetHandle()));
    };
    const unsigned seen = now();
    // Unsigned subtraction is modular, so a clock wrap still gives the elapsed count: seen
    // 4294967290 and now 10 give 16. A box deleted meanwhile ends the wait, but the trailing
    // `alive` turns the answer to false.
    return PumpUntil([&] { return !alive || static_cast<int>(now() - seen) >= static_cast<int>(kSeenMs); },
                     "the box to be on screen long enough to be seen") &&
           alive;
}

bool PressEscapeOnFocus(wxDialog& dialog) {
    dialog.Raise();
    if (!PumpUntil([&] { return dialog.IsActive(); }, "the dialog to become active") || !WaitUntilSeen(&dialog))
        return false;
    // Lets focus handlers run, so Escape starts at the control the dialog focused.
    Settle();
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    return PumpUntil([&] { return !dialog.IsModal(); }, "Escape to close the dialog");
}

namespace {
wxString ClassOf(const wxWindow* window) {
    return window ? wxString(window->GetClassInfo()->GetClassName()) : wxString(wxS("(none)"));
}
} // namespace

ModalScript::Answer PressKeyOnFocus(int key, int endCode, DialogKeyResult* result,
                                    std::function<bool(wxDialog*)> ready) {
    // Records the title, then schedules the work with CallAfter and answers wxID_NONE. ShowModal
    // therefore runs for real, and the scheduled work runs inside its modal loop. result must
    // outlive the dialog.
    return [key, endCode, result, ready](wxDialog* dialog) {
        result->title = dialog->GetTitle();
        dialog->CallAfter([key, endCode, result, ready, dialog] {
            // With no window manager under Xvfb nothing activates a new
            // window: do what one does, and let the dialog pick the control.
            PumpUntil([&] { return dialog->IsShownOnScreen(); }, "the dialog to show");
            dialog->Raise();
            const bool focused =
                PumpUntil([&] { return dialog->IsShownOnScreen() && (!ready || ready(dialog)) && dialog->IsActive(); },
                          "the dialog to become active");
            if (focused && WaitUntilSeen(dialog))
                Settle();
            // Read even when activation failed, so focusBefore is filled in either way; then no
            // key is pressed and the dialog is ended with endCode.
            wxWindow* before = wxWindow::FindFocus();
            result->focusBefore = ClassOf(before);
            if (focused) {
                wxUIActionSimulator keys;
                keys.Char(key);
                // For Escape only closing is awaited, and focusMoved stays false.
                if (key == WXK_ESCAPE) {
                    PumpUntil([&] { return !dialog->IsModal(); }, "Escape to close the dialog");
                } else {
                    result->focusMoved = PumpUntil(
                        [&] {
                            wxWindow* now = wxWindow::FindFocus();
                            // A move counts only to a different window inside the dialog.
                            return now && now != before && IsWithin(now, dialog);
                        },
                        "the key to move the focus");
                    Settle();
                }
            }
            result->focusAfter = ClassOf(wxWindow::FindFocus());
            // A dialog the key closed gives its own return code. One still open is ended with
            // endCode, and code stays kStillOpen.
            if (!dialog->IsModal()) {
                result->code = dialog->GetReturnCode();
            } else {
                dialog->EndModal(endCode);
            }
        });
        return wxID_NONE;
    };
}

void PressButton(wxWindow* parent, int id) {
    wxWindow* button = parent->FindWindow(id);
    // On failure ASSERT_NE returns from this function, so no event is sent.
    ASSERT_NE(nullptr, button) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // Processed synchronously, so the button's handlers have run when this returns.
    button->GetEventHandler()->ProcessEvent(click);
}

void ClickAt(wxWindow* window, const wxPoint& point, int button) {
    wxUIActionSimulator pointer;
    pointer.MouseMove(window->ClientToScreen(point));
    // Lets the window see the pointer arrive before the button goes down.
    Settle();
    pointer.MouseClick(button);
}

bool ClickItemButton(wxTreeCtrl* tree, const wxTreeItemId& item) {
    wxRect label;
    // textOnly: only the label's rectangle, so the scan starts left of the text.
    if (!tree->GetBoundingRect(item, label, true))
        return false;
    const int y = label.y + label.height / 2;
    int x = label.x;
    int flags = 0;
    // Scans leftward along the label's middle row until the hit test reports this item's button.
    // Column 0 is never tried.
    while (x > 0 && !(tree->HitTest(wxPoint(x, y), flags) == item && (flags & wxTREE_HITTEST_ONITEMBUTTON)))
        --x;
    if (x <= 0)
        return false;
    wxUIActionSimulator pointer;
    pointer.MouseMove(tree->ClientToScreen(wxPoint(x, y)));
    pointer.MouseClick();
    return true;
}

bool PointerDrag(const wxPoint& from, const wxPoint& to, const std::function<bool()>& dragging) {
    constexpr int kAlong = 12;
    constexpr int kThere = 6;
    wxUIActionSimulator pointer;
    wxTimer timer;
    int moved = 0;
    bool began = false;
    bool released = false;
    // Ticks that come before dragging() holds move nothing. Of the moves afterwards, steps 1 to 12
    // go along the line: from (0,0) to (120,60), step 6 gives (720,360)/12 = (60,30). Steps 13 to
    // 18 alternate between to+(1,0) and to, so each is a real motion. Step 19 releases the button.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (released || !dragging())
            return;
        began = true;
        ++moved;
        if (moved <= kAlong) {
            pointer.MouseMove(from + (to - from) * moved / kAlong);
        } else if (moved <= kAlong + kThere) {
            pointer.MouseMove(to + wxPoint(moved % 2, 0));
        } else {
            pointer.MouseUp();
            released = true;
        }
    });
    timer.Start(25);
    pointer.MouseMove(from);
    Settle();
    pointer.MouseDown();
    Settle();
    // Nudges down a pixel at a time to pass the drag threshold. The toolkit's drag loop then runs
    // nested inside one of these calls, where only the timer can move the pointer on.
    for (int i = 1; i <= 12 && !began; ++i) {
        pointer.MouseMove(from + wxPoint(0, i));
        Settle();
    }
    // A drag that never began still releases the button, so it is not left held.
    if (!began)
        pointer.MouseUp();
    const bool ended = began && PumpUntil([&] { return released && !dragging(); }, "the drag dropped");
    // Stopped before the locals its handler refers to go away.
    timer.Stop();
    EXPECT_TRUE(began) << "the drag never began";
    return ended;
}

double Luminance(const wxColour& colour) {
    const auto linear = [](unsigned char channel) {
        const double v = channel / 255.0;
        // sRGB linearisation: channels at or below 0.03928 scale linearly, and brighter ones
        // follow the 2.4 power curve.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.Red()) + 0.7152 * linear(colour.Green()) + 0.0722 * linear(colour.Blue());
}

double Contrast(const wxColour& a, const wxColour& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The order of the colours does not matter. White on black gives (1 + 0.05)/(0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double StrongestContrast(const wxImage& image, const wxRect& rect, const wxColour& paper) {
    double best = 1.0;
    // The rectangle is clipped to the image. GetBottom and GetRight are inclusive, hence the +1,
    // and a rectangle wholly outside the image answers the floor of 1.0.
    for (int y = std::max(0, rect.y); y < std::min(image.GetHeight(), rect.GetBottom() + 1); ++y)
        for (int x = std::max(0, rect.x); x < std::min(image.GetWidth(), rect.GetRight() + 1); ++x)
            best = std::max(best,
                            Contrast(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), paper));
    return best;
}

} // namespace guitest
