// Helpers for tests that drive real wxGTK windows under Xvfb.
#pragma once

#include "SeenMs.h"

#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <deque>
#include <functional>
#include <vector>

class wxTreeCtrl;
class wxTreeItemId;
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
    /// Forgets the answers not taken; answers how many there were.
    size_t DropPending() {
        const size_t count = answers_.size();
        answers_.clear();
        return count;
    }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::deque<Answer> answers_;
    std::vector<wxString> messages_;
    std::vector<wxString> titles_;
};

/// Waits as a person does before typing into a box (a message box, a
/// question, any modal window): until it has been on screen with the
/// keyboard for kSeenMs by the X server's clock, which stamps the keys. On a
/// bare display the box is given the keyboard as a window manager would.
/// Answers whether that came.
bool WaitUntilSeen(wxWindow* box);

/// What a key pressed on a real modal dialog did.
struct DialogKeyResult {
    wxString title;
    /// Class names of the control that had the focus before the key, and after it.
    wxString focusBefore;
    wxString focusAfter;
    /// The dialog's modal result when the key closed it; kStillOpen otherwise.
    int code = kStillOpen;
    bool focusMoved = false;
    static constexpr int kStillOpen = -12345;
};

/// A ModalScript answer that shows the dialog for real. Inside its modal run
/// it activates the dialog as a window manager would, waits until `ready`
/// holds, leaves the focus where the dialog put it and presses key on the
/// display (XTest, so the key starts at the focused control), then waits for
/// the dialog to close (Escape) or the focus to move to another control of
/// it (other keys). A dialog still open afterwards is ended with endCode.
/// (wx names no focus for a few GTK controls, such as a choice: focusBefore
/// is "(none)" then.)
ModalScript::Answer PressKeyOnFocus(int key, int endCode, DialogKeyResult* result,
                                    std::function<bool(wxDialog*)> ready = {});

/// Activates a shown modal dialog as a window manager would, presses Escape
/// on the display, so that the key starts at the control the dialog focused,
/// and waits for the dialog to close; answers whether it did.
bool PressEscapeOnFocus(wxDialog& dialog);

/// Sends the button's click event, as a click on the button would, without
/// the pointer; fails the test when the parent has no such button.
void PressButton(wxWindow* parent, int id);

/// Moves the real pointer to the point of the window's client area and
/// clicks there.
void ClickAt(wxWindow* window, const wxPoint& point, int button = wxMOUSE_BTN_LEFT);

/// Clicks the button (the triangle) beside a tree's node with the real
/// pointer; false when the node shows none.
bool ClickItemButton(wxTreeCtrl* tree, const wxTreeItemId& item);

/// Drags with the real pointer from one screen point to another; dragging
/// tells whether the control's drag runs. The pointer goes down on from and
/// moves until the drag begins; the toolkit's drag loop then runs inside that
/// move, so a timer takes the pointer on from inside it: along to the target,
/// a few moves there for the drop target to see it, and up. Answers whether
/// the drag began and was dropped.
bool PointerDrag(const wxPoint& from, const wxPoint& to, const std::function<bool()>& dragging);

/// Relative luminance of a colour, 0 (black) to 1 (white), as the WCAG
/// contrast ratio counts it.
double Luminance(const wxColour& colour);
/// The WCAG contrast ratio of two colours, 1 to 21.
double Contrast(const wxColour& a, const wxColour& b);
/// The strongest contrast any pixel inside rect has with the paper: a
/// glyph's stem is drawn in the full ink.
double StrongestContrast(const wxImage& image, const wxRect& rect, const wxColour& paper);

/// Whether window is dialog or inside it.
bool IsWithin(const wxWindow* window, const wxWindow* dialog);
/// Whether the keyboard focus is on window or inside it.
bool FocusWithin(const wxWindow* window);

} // namespace guitest
