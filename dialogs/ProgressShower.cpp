#include "dialogs/ProgressShower.h"

#include "dialogs/KeysBeforeBox.h"

#include "platform/ProductSettingsKeys.h"
#include "platform/ToolkitFunction.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace {
// A window that does not repaint for a fifth of a second looks hung, and the
// dialog takes some 50 ms to come up; a dialog that flashes up on shorter
// steps is worse than none.
long g_delay = 100;
// Each update runs the toolkit's paint events; more often only costs time.
constexpr long kInterval = 50;
constexpr int kSteps = 1000;
} // namespace

// The dialog disables every other window while it shows, and GTK drops a
// window's focused control when that control is disabled: the window would
// come back with the keyboard nowhere. Each window's control is noted before
// and handed back after. GTK is loaded in every window program of ours; its
// headers are not needed.
//
// A control that asks for the keyboard while its window is disabled (the
// tree of a model being opened) is refused by GTK, but the toolkit names it
// as the focus from then on: that one gets the keyboard when the dialog
// goes, rather than the control its window had before.
//
// Under a window manager a window is shown only once the manager has told
// its frame's size: one shown just before the dialog (a window that starts
// its step as it opens) can appear while disabled, where GTK finds no
// control to give the keyboard to. It gets its first control when the
// dialog goes, as GTK gives any window that appears.
class ProgressShower::KeptFocus {
public:
    KeptFocus() : before_(wxWindow::FindFocus()) {
        if (!Api())
            return;
        for (wxWindow* window : wxTopLevelWindows)
            if (window->GetHandle())
                if (void* control = Api()->getFocus(window->GetHandle())) {
                    Api()->ref(control);
                    kept_.push_back({window, control});
                }
    }
    ~KeptFocus() {
        // Asked before anything is handed back: a control that takes the
        // keyboard makes the toolkit forget the request.
        wxWindow* asked = wxWindow::FindFocus();
        if (asked == before_ || !asked || asked->IsBeingDeleted() || !asked->IsEnabled() || !asked->IsShownOnScreen())
            asked = nullptr;
        const wxWindow* askedWindow = asked ? wxGetTopLevelParent(asked) : nullptr;
        for (const Kept& kept : kept_) {
            void* handle = kept.window ? kept.window->GetHandle() : nullptr;
            // Only a control still in its window, and only where nothing
            // else has taken the keyboard since.
            if (handle && kept.window != askedWindow && !Api()->getFocus(handle) &&
                Api()->getToplevel(kept.control) == handle && Api()->isSensitive(kept.control) &&
                Api()->isVisible(kept.control))
                Api()->setFocus(handle, kept.control);
            Api()->unref(kept.control);
        }
        for (wxWindow* window : wxTopLevelWindows) {
            void* handle = window->GetHandle();
            if (handle && Api() && window != askedWindow && !HadFocus(window) && window->IsShown() &&
                !Api()->getFocus(handle) && Api()->isVisible(handle) && Api()->isSensitive(handle))
                Api()->childFocus(handle, kTabForward);
        }
        if (asked)
            asked->SetFocus();
    }
    KeptFocus(const KeptFocus&) = delete;
    KeptFocus& operator=(const KeptFocus&) = delete;

private:
    struct Functions {
        void* (*getFocus)(void* window);
        void (*setFocus)(void* window, void* control);
        void* (*getToplevel)(void* control);
        int (*isSensitive)(void* control);
        int (*isVisible)(void* control);
        int (*childFocus)(void* control, int direction);
        void* (*ref)(void* object);
        void (*unref)(void* object);
    };
    static const Functions* Api() {
        static const Functions functions = {
            FindToolkitFunction<void* (*)(void*)>("gtk_window_get_focus"),
            FindToolkitFunction<void (*)(void*, void*)>("gtk_window_set_focus"),
            FindToolkitFunction<void* (*)(void*)>("gtk_widget_get_toplevel"),
            FindToolkitFunction<int (*)(void*)>("gtk_widget_is_sensitive"),
            FindToolkitFunction<int (*)(void*)>("gtk_widget_get_visible"),
            FindToolkitFunction<int (*)(void*, int)>("gtk_widget_child_focus"),
            FindToolkitFunction<void* (*)(void*)>("g_object_ref"),
            FindToolkitFunction<void (*)(void*)>("g_object_unref"),
        };
        const bool whole = functions.getFocus && functions.setFocus && functions.getToplevel && functions.isSensitive &&
                           functions.isVisible && functions.childFocus && functions.ref && functions.unref;
        return whole ? &functions : nullptr;
    }

    // GTK_DIR_TAB_FORWARD: the first control in Tab's order.
    static constexpr int kTabForward = 0;

    struct Kept {
        wxWeakRef<wxWindow> window;
        void* control;
    };
    bool HadFocus(const wxWindow* window) const {
        return std::any_of(kept_.begin(), kept_.end(), [window](const Kept& kept) { return kept.window == window; });
    }
    std::vector<Kept> kept_;
    wxWeakRef<wxWindow> before_;
};

// Keys typed while the dialog shows are aimed at a window it has disabled,
// and GTK drops them there: a quick typist's Tab and value after a Return
// that opens a page would be lost, and the page show the old value. They are
// taken before GTK drops them, in the order typed, and handed to the toolkit
// again once the dialog has gone and the step has put the keyboard where it
// means it to be (after the step's own code has run, so the page opened has
// the keyboard). Keys typed meanwhile wait behind them. Keys for a window the
// dialog has not disabled (a message box over it) go on as ever.
//
// A key typed before a box showed was never meant for it: Return typed while
// a save waited would answer the save's refusal unseen. So a key goes back
// only to the window it was typed into, and only while no box has come up
// since; once one does (the step ends in one, or a key handed back asks a
// question) the keys still held are dropped, and so is any key still unread
// then that came too soon for the box, as for every box. What is typed once
// the box could be seen is the box's.
class ProgressShower::HeldKeys {
public:
    static void Begin(void* dialog) {
        if (!Api() || !dialog)
            return;
        dialogs_.push_back(dialog);
        if (!snooper_)
            snooper_ = Api()->installSnooper(&HeldKeys::Snoop, nullptr);
        if (!watching_) {
            boxWatch_.Register();
            watching_ = true;
        }
    }
    static void End(void* dialog) {
        const auto found = std::find(dialogs_.begin(), dialogs_.end(), dialog);
        if (!dialog || found == dialogs_.end())
            return;
        dialogs_.erase(found);
        if (!dialogs_.empty())
            return;
        if (!wxTheApp) {
            Replay();
        } else if (!replayAsked_) {
            // Even with nothing held: a box the step ends in must still know
            // which keys came before it.
            replayAsked_ = true;
            wxTheApp->CallAfter([] { Replay(); });
        }
    }

private:
    struct Held {
        void* event;
        // The top-level window it was typed into, referenced.
        void* window;
    };
    struct Functions {
        unsigned (*installSnooper)(int (*snooper)(void* grab, void* event, void* data), void* data);
        void (*removeSnooper)(unsigned id);
        void* (*copyEvent)(const void* event);
        void (*freeEvent)(void* event);
        void (*dispatchEvent)(void* event);
        void* (*getToplevel)(void* control);
        int (*isSensitive)(void* control);
        int (*isMapped)(void* control);
        void* (*currentGrab)();
        int (*windowType)(void* window);
        void* (*ref)(void* object);
        void (*unref)(void* object);
    };
    static const Functions* Api() {
        static const Functions functions = {
            FindToolkitFunction<unsigned (*)(int (*)(void*, void*, void*), void*)>("gtk_key_snooper_install"),
            FindToolkitFunction<void (*)(unsigned)>("gtk_key_snooper_remove"),
            FindToolkitFunction<void* (*)(const void*)>("gdk_event_copy"),
            FindToolkitFunction<void (*)(void*)>("gdk_event_free"),
            FindToolkitFunction<void (*)(void*)>("gtk_main_do_event"),
            FindToolkitFunction<void* (*)(void*)>("gtk_widget_get_toplevel"),
            FindToolkitFunction<int (*)(void*)>("gtk_widget_is_sensitive"),
            FindToolkitFunction<int (*)(void*)>("gtk_widget_get_mapped"),
            FindToolkitFunction<void* (*)()>("gtk_grab_get_current"),
            FindToolkitFunction<int (*)(void*)>("gtk_window_get_window_type"),
            FindToolkitFunction<void* (*)(void*)>("g_object_ref"),
            FindToolkitFunction<void (*)(void*)>("g_object_unref"),
        };
        const bool whole = functions.installSnooper && functions.removeSnooper && functions.copyEvent &&
                           functions.freeEvent && functions.dispatchEvent && functions.getToplevel &&
                           functions.isSensitive && functions.isMapped && functions.currentGrab &&
                           functions.windowType && functions.ref && functions.unref;
        return whole ? &functions : nullptr;
    }

    /// Sees each dialog shown modally, the toolkit's own message boxes too,
    /// from before it shows until its ShowModal returns; only while keys are
    /// held or may still come in from before.
    class BoxWatch : public wxModalDialogHook {
    protected:
        int Enter(wxDialog* dialog) override {
            BoxAsked(dialog);
            return wxID_NONE;
        }
        void Exit(wxDialog* dialog) override { BoxGone(dialog); }
    };

    static void BoxAsked(wxDialog* dialog) {
        DropHeld();
        boxes_.emplace_back(dialog);
    }

    static void BoxGone(wxDialog* dialog) {
        const auto it = std::find_if(boxes_.rbegin(), boxes_.rend(),
                                     [dialog](const wxWeakRef<wxDialog>& box) { return box.get() == dialog; });
        if (it != boxes_.rend())
            boxes_.erase(std::next(it).base());
        ReleaseIfIdle();
    }

    /// A box answered without being shown has no Exit: it goes with the
    /// dialog.
    static bool AnyBox() {
        boxes_.erase(std::remove_if(boxes_.begin(), boxes_.end(), [](const wxWeakRef<wxDialog>& box) { return !box; }),
                     boxes_.end());
        return !boxes_.empty();
    }

    // Called by GTK for each key event before it goes to any window; true
    // keeps it from them.
    static int Snoop(void* grab, void* event, void*) {
        if (event == replaying_)
            return false;
        void* window = grab ? Api()->getToplevel(grab) : nullptr;
        if (AnyBox()) {
            // A box is up: what came too soon for it is dropped, the rest is its own,
            // unless a later progress holds them for the box beneath it.
            if (KeysBeforeBox::TooSoonForTheBox(event))
                return true;
            if (dialogs_.empty())
                return false;
        } else if (dialogs_.empty() && events_.empty() && !replayAsked_) {
            Release();
            return false;
        }
        if (!dialogs_.empty()) {
            const bool aimedAtDialog = std::find(dialogs_.begin(), dialogs_.end(), window) != dialogs_.end();
            if (window && !aimedAtDialog && Api()->isSensitive(window))
                return false;
        }
        if (void* copy = Api()->copyEvent(event)) {
            if (window)
                Api()->ref(window);
            events_.push_back({copy, window});
            return true;
        }
        return false;
    }

    /// Whether the window a key was typed into would take it now: still
    /// shown and enabled, with no modal window of another over it.
    static bool StillTakes(void* window) {
        if (!window || !Api()->isMapped(window) || !Api()->isSensitive(window))
            return false;
        void* grab = Api()->currentGrab();
        void* over = grab ? Api()->getToplevel(grab) : nullptr;
        constexpr int kGtkWindowToplevel = 0;
        // A menu's pop-up grabs too, and is the window's own.
        return !over || over == window || Api()->windowType(over) != kGtkWindowToplevel;
    }

    static void Replay() {
        replayAsked_ = false;
        // A key handed on may open another page under a dialog of its own;
        // what is typed then waits behind the keys still held. One that
        // opens a box drops the rest.
        while (dialogs_.empty() && !events_.empty()) {
            const Held held = events_.front();
            events_.pop_front();
            if (StillTakes(held.window)) {
                replaying_ = held.event;
                Api()->dispatchEvent(held.event);
                replaying_ = nullptr;
            }
            Free(held);
        }
        ReleaseIfIdle();
    }

    static void DropHeld() {
        for (const Held& held : events_)
            Free(held);
        events_.clear();
    }

    static void Free(const Held& held) {
        Api()->freeEvent(held.event);
        if (held.window)
            Api()->unref(held.window);
    }

    static void ReleaseIfIdle() {
        if (dialogs_.empty() && events_.empty() && !replayAsked_ && !AnyBox())
            Release();
    }

    static void Release() {
        if (snooper_)
            Api()->removeSnooper(snooper_);
        snooper_ = 0;
        if (watching_) {
            boxWatch_.Unregister();
            watching_ = false;
        }
    }

    static inline std::vector<void*> dialogs_;
    static inline std::deque<Held> events_;
    static inline std::vector<wxWeakRef<wxDialog>> boxes_;
    static inline BoxWatch boxWatch_;
    static inline bool watching_ = false;
    static inline unsigned snooper_ = 0;
    static inline bool replayAsked_ = false;
    static inline void* replaying_ = nullptr;
};

namespace {
// The dialog has nothing to type into: it comes up without taking the
// keyboard from the window it covers, so that what is typed meanwhile is
// aimed at that window and can be handed on to it; keys aimed at the dialog
// would go when it goes.
class QuietProgressDialog : public wxGenericProgressDialog {
public:
    QuietProgressDialog(const wxString& title, const wxString& message, int maximum, wxWindow* parent, int style) {
        Create(title, message, maximum, parent, style);
    }
    bool Show(bool show = true) override {
        if (!show || quiet_ || IsShown())
            return wxGenericProgressDialog::Show(show);
        quiet_ = true;
        ShowWithoutActivating();
        quiet_ = false;
        return IsShown();
    }

private:
    bool quiet_ = false;
};
} // namespace

ProgressShower::ProgressShower(wxWindow* parent, const wxString& message) : parent_(parent), message_(message) {}

ProgressShower::~ProgressShower() {
    // The windows are enabled again once the dialog has gone.
    void* dialog = dialog_ ? dialog_->GetHandle() : nullptr;
    dialog_.reset();
    keptFocus_.reset();
    HeldKeys::End(dialog);
}

long ProgressShower::SetDelayMilliseconds(long delay) {
    const long previous = g_delay;
    g_delay = delay;
    return previous;
}

void ProgressShower::SetMessage(const wxString& message) {
    message_ = message;
    messageChanged_ = true;
}

bool ProgressShower::LongToGo(long now, long long done, long long total) {
    // A new part of the step starts when the total changes or the count
    // goes back: its pace is measured from there.
    if (total != partTotal_ || done < partStartDone_) {
        partTotal_ = total;
        partStart_ = now;
        partStartDone_ = done;
    }
    if (now < g_delay)
        return false;
    // Without an end to measure against, or once a further update would
    // leave the windows unpainted too long, the dialog shows.
    if (total <= 0 || now >= g_delay + kInterval)
        return true;
    const long spent = now - partStart_;
    const long long advanced = done - partStartDone_;
    if (spent <= 0 || advanced <= 0)
        return true;
    // Showing the dialog repaints every window twice, which costs more than
    // the few hundredths of a second a part about to end still takes.
    const double remaining = static_cast<double>(spent) * static_cast<double>(total - done) / advanced;
    return remaining > kInterval;
}

void ProgressShower::Update(long long done, long long total) {
    const long now = watch_.Time();
    if (!dialog_) {
        if (!LongToGo(now, done, total))
            return;
        keptFocus_ = std::make_unique<KeptFocus>();
        dialog_ = std::make_unique<QuietProgressDialog>(ProductSettingsKeys::AppTitle, message_, kSteps, parent_,
                                                        wxPD_APP_MODAL | wxPD_ELAPSED_TIME);
        HeldKeys::Begin(dialog_->GetHandle());
        messageChanged_ = false;
    } else if (now - lastShown_ < kInterval) {
        return;
    }
    lastShown_ = now;
    const wxString message = messageChanged_ ? message_ : wxString();
    messageChanged_ = false;
    if (total <= 0) {
        dialog_->Pulse(message);
    } else {
        const int step = static_cast<int>(std::min<long long>(kSteps, std::max<long long>(0, done) * kSteps / total));
        // The dialog would end itself at its maximum; it goes with the shower.
        dialog_->Update(std::min(step, kSteps - 1), message);
    }
    // The dialog's yield paints only what the toolkit's frame clock has come
    // round to; a window the step just changed would wait for the next update.
    if (parent_)
        parent_->Update();
}
