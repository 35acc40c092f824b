// A window that works under a progress from the moment it opens, under a
// window manager: there a window is put on the screen only once the manager
// has told the size of its frame, which can be while the progress holds it.
#include "dialogs/ProgressShower.h"
#include "platform/ToolkitFunction.h"

#include "GuiTestSupport.h"
#include "ScopedSeam.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

bool OnTheScreen(wxWindow* window) {
    static const auto mapped = FindToolkitFunction<int (*)(void*)>("gtk_widget_get_mapped");
    return mapped && window->GetHandle() && mapped(window->GetHandle());
}

bool AProgressShows() {
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown())
            return true;
    return false;
}

/// Works as it opens, as the solution window solves, and goes on until the
/// screen shows it with its progress up.
class WorksAsItOpens : public wxDialog {
public:
    WorksAsItOpens() : wxDialog(nullptr, wxID_ANY, wxS("Working")) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        first = new wxTextCtrl(this, wxID_ANY);
        sizer->Add(first, 0, wxEXPAND | wxALL, 10);
        sizer->Add(new wxButton(this, wxID_CANCEL), 0, wxALL, 10);
        SetSizer(sizer);
        // Sized as the solution window is: a window given its client size is
        // shown at once, one given its whole size waits for the manager.
        SetSize(wxSize(400, 200));
        Bind(wxEVT_INIT_DIALOG, &WorksAsItOpens::OnInit, this);
    }

    wxTextCtrl* first = nullptr;
    bool shownUnderProgress = false;

private:
    void OnInit(wxInitDialogEvent& event) {
        ProgressShower progress(this, wxS("Working..."));
        bool progressShown = false;
        const wxStopWatch watch;
        while (!(progressShown && OnTheScreen(this)) && watch.Time() < 60000) {
            progress.Pulse();
            progressShown = progressShown || AProgressShows();
            wxMilliSleep(1);
        }
        shownUnderProgress = progressShown && OnTheScreen(this);
        event.Skip();
    }
};

// The window comes up with the keyboard in its first control, as any
// window that appears does, and Escape closes it.
TEST(ProgressShowerFocus, AWindowShownUnderItsProgressHasTheKeyboardWhenTheProgressGoes) {
    if (!wxGetEnv(wxS("ORVEX_WINDOW_MANAGER"), nullptr))
        GTEST_SKIP() << "only a window manager puts a window on the screen late";
    const auto noDelay = testseam::Swap(ProgressShower::SetDelayMilliseconds, 0L);
    // The toolkit remembers the frame of each kind of window it has shown
    // and waits for the manager only on the first of its kind: the dialog
    // is the first window here.
    WorksAsItOpens dialog;
    bool keyboard = false;
    bool escaped = false;
    dialog.CallAfter([&] {
        keyboard = guitest::PumpUntil([&] { return dialog.IsActive() && wxWindow::FindFocus() == dialog.first; },
                                      "the keyboard in the first control") &&
                   guitest::WaitUntilSeen(&dialog);
        EXPECT_FALSE(guitest::SaveScreenshot(&dialog, wxS("progress_window_keyboard")).empty());
        wxUIActionSimulator().Char(WXK_ESCAPE);
        escaped = guitest::PumpUntil([&] { return !dialog.IsModal(); }, "Escape to close the window");
        if (dialog.IsModal())
            dialog.EndModal(-1);
    });
    const int result = dialog.ShowModal();
    EXPECT_TRUE(dialog.shownUnderProgress);
    EXPECT_TRUE(keyboard);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(wxID_CANCEL, result);
}

} // namespace
