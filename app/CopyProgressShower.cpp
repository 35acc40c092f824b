#include "app/CopyProgressShower.h"

#include "platform/ProductSettingsKeys.h"

#include <wx/intl.h>
#include <wx/progdlg.h>

#include <algorithm>

namespace {
// Under this a copy passes unnoticed; a progress dialog that flashes up is
// worse than none.
long g_delay = 500;
constexpr int kSteps = 1000;
} // namespace

CopyProgressShower::CopyProgressShower(wxWindow* parent, const wxString& path) : parent_(parent), path_(path) {}

CopyProgressShower::~CopyProgressShower() = default;

long CopyProgressShower::SetDelayMilliseconds(long delay) {
    const long previous = g_delay;
    g_delay = delay;
    return previous;
}

void CopyProgressShower::Update(wxFileOffset copied, wxFileOffset total) {
    if (total <= 0)
        return;
    const int step = static_cast<int>(std::min<wxFileOffset>(kSteps, copied * kSteps / total));
    if (!dialog_) {
        if (watch_.Time() < g_delay)
            return;
        dialog_ = std::make_unique<wxGenericProgressDialog>(
            ProductSettingsKeys::AppTitle, wxString::Format(_("Opening '%s'..."), path_), kSteps, parent_,
            wxPD_APP_MODAL | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME);
    }
    // The dialog would end itself at its maximum; it goes with the shower.
    dialog_->Update(std::min(step, kSteps - 1));
}
