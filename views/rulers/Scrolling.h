// Scrolled windows: bars that stay put, and a part of a window brought into
// view through every window round it that scrolls.
#pragma once

#include <wx/gdicmn.h>

class wxScrollHelperBase;
class wxSizer;
class wxWindow;

/// GTK fades its overlay scroll indicators in only while the pointer moves
/// and out again a second later, redrawing the whole window at every frame
/// of the fade: the window's bars stay put instead, and show that there is
/// more to scroll to.
void UsePlainScrollbars(wxWindow* window);

/// The least size of a sizer's items laid end to end: what a window that
/// scrolls needs to show each of them at its least size. A box sizer's own
/// least size is larger where it grows items in proportion, to the share
/// of the item that asks most for its proportion.
wxSize LeastSizeOf(const wxSizer* sizer);

/// The least length of the toolkit's scroll bar: a scrolled window with
/// less room than that for a bar it shows gets it squeezed, which GTK
/// reports on standard error.
int ScrollBarLeastLength(wxWindow* parent);

/// Scrolls the window as little as needed for the part of its content at
/// rect (unscrolled pixels) to show; a part larger than the view shows from
/// its top left.
void ScrollToShow(wxScrollHelperBase& scrolled, const wxRect& rect);

/// Scrolls each window round `window` that scrolls, from its parent up to
/// its top-level window, as little as needed for rect (in window's client
/// pixels) to show.
void ScrollIntoView(wxWindow* window, const wxRect& rect);
