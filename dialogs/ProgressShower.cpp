#include "dialogs/ProgressShower.h"

#include "platform/ProductSettingsKeys.h"

#include <wx/progdlg.h>

#include <algorithm>

namespace {
// A window that does not repaint for a fifth of a second looks hung, and the
// dialog takes some 50 ms to come up; a dialog that flashes up on shorter
// steps is worse than none.
long g_delay = 100;
// Each update runs the toolkit's paint events; more often only costs time.
constexpr long kInterval = 50;
constexpr int kSteps = 1000;
} // namespace

ProgressShower::ProgressShower(wxWindow* parent, const wxString& message) : parent_(parent), message_(message) {}

ProgressShower::~ProgressShower() = default;

long ProgressShower::SetDelayMilliseconds(long delay) {
    const long previous = g_delay;
    g_delay = delay;
    return previous;
}

void ProgressShower::SetMessage(const wxString& message) {
    message_ = message;
    messageChanged_ = true;
}

void ProgressShower::Update(long long done, long long total) {
    const long now = watch_.Time();
    if (!dialog_) {
        if (now < g_delay)
            return;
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
        return;
    }
    const int step = static_cast<int>(std::min<long long>(kSteps, std::max<long long>(0, done) * kSteps / total));
    // The dialog would end itself at its maximum; it goes with the shower.
    dialog_->Update(std::min(step, kSteps - 1), message);
}
