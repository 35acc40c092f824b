#include "app/ModalWatch.h"

#include <algorithm>

bool ModalWatch::Any() const {
    return std::any_of(open_.begin(), open_.end(), [](const wxWeakRef<wxDialog>& dialog) { return bool(dialog); });
}

int ModalWatch::Enter(wxDialog* dialog) {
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
