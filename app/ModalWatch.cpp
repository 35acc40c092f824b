#include "app/ModalWatch.h"

#include "dialogs/KeysBeforeBox.h"
#include "platform/ToolkitFunction.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {
// GTK's own answer to a dialog it runs itself. The toolkit's message box
// runs GTK's loop rather than ours, so EndModal cannot reach it.
void CancelToolkitDialog(wxDialog* dialog) {
    using Respond = void (*)(void* gtkDialog, int response);
    static const auto respond = FindToolkitFunction<Respond>("gtk_dialog_response");
    constexpr int kGtkResponseCancel = -6;
    if (respond && dialog->GetHandle())
        respond(dialog->GetHandle(), kGtkResponseCancel);
}
} // namespace

namespace {

template <typename T>
void DropGone(std::vector<wxWeakRef<T>>& windows) {
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](const wxWeakRef<T>& w) { return !w; }),
                  windows.end());
}

/// A progress dialog yields to the event loop on each update, without
/// ShowModal: the toolkit gives it no class information of its own, so the
/// language's is asked.
bool AnyProgressShown() {
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown() && !window->IsBeingDeleted())
            return true;
    return false;
}

} // namespace

ModalWatch::ModalWatch() {
    Register();
    wxEvtHandler::AddFilter(this);
}

ModalWatch::~ModalWatch() {
    wxEvtHandler::RemoveFilter(this);
    Unregister();
}

bool ModalWatch::Any() const {
    const auto up = [](const wxWeakRef<wxWindow>& w) {
        return w && w->IsShown() && !w->IsBeingDeleted();
    };
    return !OpenPopups().empty() ||
           std::any_of(open_.begin(), open_.end(), [](const wxWeakRef<wxDialog>& dialog) { return bool(dialog); }) ||
           std::any_of(held_.begin(), held_.end(), up) || AnyProgressShown();
}

void ModalWatch::Hold(wxWindow* window) {
    DropGone(held_);
    if (window)
        held_.emplace_back(window);
}

int ModalWatch::Enter(wxDialog* dialog) {
    if (refusing_)
        return wxID_CANCEL;
    DropGone(open_);
    open_.emplace_back(dialog);
    // Asked last of all hooks, so the dialog is really shown.
    KeysBeforeBox::BoxAsked(dialog);
    return wxID_NONE;
}

void ModalWatch::Exit(wxDialog* dialog) {
    // One entry per Enter: a dialog shown modally again from inside its own
    // loop keeps the outer entry.
    const auto it = std::find_if(open_.rbegin(), open_.rend(),
                                 [dialog](const wxWeakRef<wxDialog>& d) { return d.get() == dialog; });
    if (it != open_.rend()) {
        open_.erase(std::next(it).base());
        KeysBeforeBox::BoxGone(dialog);
    }
    if (!Any() && onAllClosed_)
        onAllClosed_();
}

int ModalWatch::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MENU_OPEN || type == wxEVT_MENU_CLOSE) {
        // A menu bar's menus run no loop of their own; a pop-up menu's
        // close comes before PopupMenu returns, but nothing queued runs
        // until it has.
        auto& menuEvent = static_cast<wxMenuEvent&>(event);
        wxMenu* menu = menuEvent.GetMenu();
        if (!menuEvent.IsPopup() || !menu)
            return Event_Skip;
        DropGone(popups_);
        const auto known = std::find_if(popups_.begin(), popups_.end(),
                                        [menu](const wxWeakRef<wxMenu>& m) { return m.get() == menu; });
        if (type == wxEVT_MENU_OPEN) {
            if (known == popups_.end())
                popups_.emplace_back(menu);
        } else if (known != popups_.end()) {
            popups_.erase(known);
            if (!Any() && onAllClosed_)
                onAllClosed_();
        }
    } else if (type == wxEVT_DESTROY && onAllClosed_) {
        // Being destroyed, a window has lost what it was made as (a progress
        // dialog is a bare window by now), but it is still listed.
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (window && wxTopLevelWindows.Find(window))
            onAllClosed_();
    }
    return Event_Skip;
}

std::vector<wxMenu*> ModalWatch::OpenPopups() const {
    std::vector<wxMenu*> menus;
    for (const wxWeakRef<wxMenu>& menu : popups_)
        if (menu)
            menus.push_back(menu.get());
    return menus;
}

void ModalWatch::CancelAll() {
    const std::vector<wxWeakRef<wxDialog>> open = open_;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        wxDialog* dialog = it->get();
        if (!dialog)
            continue;
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        else if (dynamic_cast<wxMessageDialog*>(dialog))
            CancelToolkitDialog(dialog);
    }
}
