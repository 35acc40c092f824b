// Keeping top-level windows on the part of the screen that windows may use.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

/// The work area of the display the window is on: the display less the
/// desktop's panels. A window on no display yet (one not placed) goes by
/// its top-level parent, then by the first display.
wxRect WorkAreaOf(const wxWindow* window);

/// The rectangle moved and shrunk as little as needed to lie inside the
/// area.
wxRect FitRectToArea(const wxRect& wanted, const wxRect& area);

/// Shrinks and moves the top-level window as little as needed for it and
/// its least size to lie inside its work area. Its sizes are the window
/// manager's frame included, as far as the toolkit knows that frame; a
/// window not placed yet is left for the window manager to place.
void KeepInWorkArea(wxTopLevelWindow* window);
