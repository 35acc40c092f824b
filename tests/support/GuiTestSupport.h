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

/// Runs the event loop (events, idle, timers) for about `ms` milliseconds.
void Pump(int ms = 50);

/// Pumps events until `done` answers true or `ms` milliseconds pass.
bool PumpUntil(const std::function<bool()>& done, int ms = 3000);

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
