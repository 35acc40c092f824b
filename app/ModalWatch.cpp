#include "app/ModalWatch.h"

#include <wx/msgdlg.h>

#include <algorithm>
#include <dlfcn.h>

namespace {
// GTK's own answer to a dialog it runs itself. The toolkit's message box
// runs GTK's loop rather than ours, so EndModal cannot reach it; GTK is
// loaded in every window program of ours, its headers are not needed.
void CancelToolkitDialog(wxDialog* dialog) {
    using Respond = void (*)(void* gtkDialog, int response);
    static const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    constexpr int kGtkResponseCancel = -6;
    if (respond && dialog->GetHandle())
        respond(dialog->GetHandle(), kGtkResponseCancel);
}
} // namespace

bool ModalWatch::Any() const {
    return std::any_of(open_.begin(), open_.end(), [](const wxWeakRef<wxDialog>& dialog) { return bool(dialog); });
}

int ModalWatch::Enter(wxDialog* dialog) {
    if (refusing_)
        return wxID_CANCEL;
    open_.erase(std::remove_if(open_.begin(), open_.end(), [](const wxWeakRef<wxDialog>& d) { return !d; }),
                open_.end());
    open_.emplace_back(dialog);
    return wxID_NONE;
}

void ModalWatch::Exit(wxDialog* dialog) {
    // One entry per Enter: a dialog shown modally again from inside its own
    // loop keeps the outer entry.
    const auto it = std::find_if(open_.rbegin(), open_.rend(),
                                 [dialog](const wxWeakRef<wxDialog>& d) { return d.get() == dialog; });
    if (it != open_.rend())
        open_.erase(std::next(it).base());
    if (!Any() && onAllClosed_)
        onAllClosed_();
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
