// Where a top-level window really is on the screen: the X server's geometry
// and the frame the window manager drew round it, read from outside the
// toolkit, and the resize a user's drag of a corner makes.
#pragma once

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxTopLevelWindow;
class wxWindow;

namespace screen {

/// The X window the window manager knows the shown window by; 0 before it
/// has one.
unsigned long XWindowOf(wxTopLevelWindow* window);

/// The window's rectangle on the screen as the X server has it, with the
/// frame the window manager names in _NET_FRAME_EXTENTS (none on a bare
/// server); empty while the window has no X window.
wxRect FrameRect(wxTopLevelWindow* window);

/// Whether the window manager has named the window's frame; always true
/// without a window manager.
bool Framed(wxTopLevelWindow* window);

/// The work area of the display the window is on, as the toolkit gives it.
wxRect WorkArea(const wxWindow* window);

/// Waits until the shown window is framed and the X server's size of it is
/// the one the toolkit believes it has: the window manager has answered
/// the window's last request.
testing::AssertionResult WaitPlaced(wxTopLevelWindow* window);

/// Whether the window, its frame included, lies inside its work area, and
/// so does its least size.
testing::AssertionResult FitsWorkArea(wxTopLevelWindow* window);

/// Resizes the window from outside, as a user's drag of its corner does;
/// size is that of the window without the window manager's frame, which
/// holds the window to its least size. Waits until the toolkit has the new
/// size.
testing::AssertionResult ResizeFromOutside(wxTopLevelWindow* window, const wxSize& size);

wxString RectText(const wxRect& rect);
wxString SizeText(const wxSize& size);

} // namespace screen
