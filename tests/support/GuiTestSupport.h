// Helpers for tests that drive real wxGTK windows under Xvfb.
#pragma once

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <deque>
#include <functional>
#include <vector>

class wxWindow;

namespace guitest {

/// Runs what is already queued until nothing is left: the X server's answers
/// to every request made so far (maps, exposures, sizes), posted events, idle
/// handlers and windows waiting to be deleted. Timers that have not yet fired
/// are not waited for: wait on what they do with PumpUntil.
void Settle();

/// Pumps events until `done` answers true. The safety deadline lies far beyond
/// any normal wait so that a loaded machine never meets it; reaching it fails
/// the test (naming `what`) instead of hanging it. Answers whether `done` held.
bool PumpUntil(const std::function<bool()>& done, const char* what = "the awaited condition");

/// The window's client area as it is now; an empty image for an empty area.
wxImage ClientImage(wxWindow* window);

/// Saves an image as <name>.png into the screenshot folder
/// (ORVEX_SCREENSHOT_DIR, else the working folder); answers the path or "".
wxString SaveImage(const wxImage& image, const wxString& name);

/// Saves a PNG of the window's client area as it is on screen.
wxString SaveScreenshot(wxWindow* window, const wxString& name);

/// Answers modal dialogs (message boxes included) without showing them.
/// Each answer is taken in turn; a dialog with no answer left fails the test
/// and is cancelled.
class ModalScript : public wxModalDialogHook {
public:
    using Answer = std::function<int(wxDialog*)>;

    ModalScript();
    ~ModalScript() override;

    /// Answers the next dialog with a fixed return code.
    ModalScript& Then(int code);
    /// Answers the next dialog by a function that may inspect it.
    ModalScript& Then(Answer answer);

    /// Titles and messages of the dialogs seen so far (message boxes only give a message).
    const std::vector<wxString>& Messages() const { return messages_; }
    const std::vector<wxString>& Titles() const { return titles_; }
    size_t Pending() const { return answers_.size(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::deque<Answer> answers_;
    std::vector<wxString> messages_;
    std::vector<wxString> titles_;
};

} // namespace guitest
