#include "dialogs/ProgressShower.h"

#include "platform/ProductSettingsKeys.h"
#include "platform/ToolkitFunction.h"

#include <wx/progdlg.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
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

ProgressShower::ProgressShower(wxWindow* parent, const wxString& message) : parent_(parent), message_(message) {}

ProgressShower::~ProgressShower() {
    // The windows are enabled again once the dialog has gone.
    dialog_.reset();
    keptFocus_.reset();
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
        dialog_ = std::make_unique<wxGenericProgressDialog>(ProductSettingsKeys::AppTitle, message_, kSteps, parent_,
                                                            wxPD_APP_MODAL | wxPD_ELAPSED_TIME);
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
