#include "dialogs/ProgressShower.h"

#include "platform/ProductSettingsKeys.h"
#include "platform/ToolkitFunction.h"

#include <wx/app.h>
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
            FindToolkitFunction<void* (*)(void*)>("g_object_ref"),
            FindToolkitFunction<void (*)(void*)>("g_object_unref"),
        };
        const bool whole = functions.getFocus && functions.setFocus && functions.getToplevel && functions.isSensitive &&
                           functions.isVisible && functions.ref && functions.unref;
        return whole ? &functions : nullptr;
    }

    struct Kept {
        wxWeakRef<wxWindow> window;
        void* control;
    };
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
class ProgressShower::HeldKeys {
public:
    static void Begin(void* dialog) {
        if (!Api() || !dialog)
            return;
        dialogs_.push_back(dialog);
        if (!snooper_)
            snooper_ = Api()->installSnooper(&HeldKeys::Snoop, nullptr);
    }
    static void End(void* dialog) {
        const auto found = std::find(dialogs_.begin(), dialogs_.end(), dialog);
        if (!dialog || found == dialogs_.end())
            return;
        dialogs_.erase(found);
        if (!dialogs_.empty())
            return;
        if (events_.empty()) {
            Release();
        } else if (!wxTheApp) {
            Replay();
        } else if (!replayAsked_) {
            replayAsked_ = true;
            wxTheApp->CallAfter([] { Replay(); });
        }
    }

private:
    struct Functions {
        unsigned (*installSnooper)(int (*snooper)(void* grab, void* event, void* data), void* data);
        void (*removeSnooper)(unsigned id);
        void* (*copyEvent)(const void* event);
        void (*freeEvent)(void* event);
        void (*dispatchEvent)(void* event);
        void* (*getToplevel)(void* control);
        int (*isSensitive)(void* control);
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
        };
        const bool whole = functions.installSnooper && functions.removeSnooper && functions.copyEvent &&
                           functions.freeEvent && functions.dispatchEvent && functions.getToplevel &&
                           functions.isSensitive;
        return whole ? &functions : nullptr;
    }

    // Called by GTK for each key event before it goes to any window; true
    // keeps it from them.
    static int Snoop(void* grab, void* event, void*) {
        if (event == replaying_)
            return false;
        if (!dialogs_.empty()) {
            void* window = grab ? Api()->getToplevel(grab) : nullptr;
            const bool aimedAtDialog = std::find(dialogs_.begin(), dialogs_.end(), window) != dialogs_.end();
            if (window && !aimedAtDialog && Api()->isSensitive(window))
                return false;
        }
        if (void* copy = Api()->copyEvent(event)) {
            events_.push_back(copy);
            return true;
        }
        return false;
    }

    static void Replay() {
        replayAsked_ = false;
        // A key handed on may open another page under a dialog of its own;
        // what is typed then waits behind the keys still held.
        while (dialogs_.empty() && !events_.empty()) {
            void* event = events_.front();
            events_.pop_front();
            replaying_ = event;
            Api()->dispatchEvent(event);
            replaying_ = nullptr;
            Api()->freeEvent(event);
        }
        if (dialogs_.empty() && events_.empty())
            Release();
    }

    static void Release() {
        if (snooper_)
            Api()->removeSnooper(snooper_);
        snooper_ = 0;
    }

    static inline std::vector<void*> dialogs_;
    static inline std::deque<void*> events_;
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
