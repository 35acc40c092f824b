// Progress of a long step, shown only when the step is long.
#pragma once

#include <wx/stopwatch.h>
#include <wx/string.h>

#include <memory>

class wxGenericProgressDialog;
class wxWindow;

/// Told how far a step has come; once the step has taken longer than a
/// moment it shows an application-modal progress dialog over parent (no
/// Cancel), which keeps the windows painted while the step runs and goes
/// when the shower does. A quick step shows nothing, nor a step whose
/// pace says it ends in a moment. Calls may come as often as the step
/// likes: the dialog is updated a few times a second. Each window has its
/// keyboard focus back when the dialog goes, and the keys typed while it
/// showed follow, in order, to the window they were typed into, once the
/// caller has had its say; a box that comes up first (the step's or one a
/// key handed on opens) drops them and takes only what is typed once it
/// could be seen.
class ProgressShower {
public:
    ProgressShower(wxWindow* parent, const wxString& message);
    ~ProgressShower();
    ProgressShower(const ProgressShower&) = delete;
    ProgressShower& operator=(const ProgressShower&) = delete;

    /// done of total units; a total of 0 or less tells nothing of the end.
    void Update(long long done, long long total);
    /// Some progress, with no idea of the end.
    void Pulse() { Update(0, 0); }
    /// A new text under the title, for the next part of the step.
    void SetMessage(const wxString& message);
    /// Whether the dialog has been shown.
    bool WasShown() const { return dialog_ != nullptr; }

    /// How long a step runs before the dialog appears; answers the previous
    /// value. Tests set 0 to see it on any step.
    static long SetDelayMilliseconds(long delay);

private:
    /// Whether the step, or the part of it under way, will last long enough
    /// to show the dialog for.
    bool LongToGo(long now, long long done, long long total);

    wxWindow* parent_;
    wxString message_;
    bool messageChanged_ = false;
    wxStopWatch watch_;
    long lastShown_ = 0;
    long long partTotal_ = -1;
    long partStart_ = 0;
    long long partStartDone_ = 0;
    class KeptFocus;
    class HeldKeys;
    std::unique_ptr<KeptFocus> keptFocus_;
    std::unique_ptr<wxGenericProgressDialog> dialog_;
};
