/*
 * Finds the usable screen rectangle for a window and keeps top-level windows inside it. WorkAreaOf
 * picks a display index, falls back to the top-level parent's display and then to the first
 * display, and answers that display's client area. FitRectToArea clamps the size first and then
 * the position. KeepInWorkArea caps the window's least size before resizing, because the toolkit
 * would grow a smaller size back up to it.
 */
#include "dialogs/WorkArea.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>

wxRect WorkAreaOf(const wxWindow* window) {
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    if (index == wxNOT_FOUND && window && window->GetParent())
        index = wxDisplay::GetFromWindow(wxGetTopLevelParent(window->GetParent()));
    // An index past the current display count is handled like no display at all and falls back to
    // display 0.
    if (index == wxNOT_FOUND || static_cast<unsigned>(index) >= wxDisplay::GetCount())
        index = 0;
    return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

wxRect FitRectToArea(const wxRect& wanted, const wxRect& area) {
    wxRect fitted = wanted;
    fitted.width = std::min(wanted.width, area.width);
    fitted.height = std::min(wanted.height, area.height);
    // Example: an area at x 0 with width 1000 and a wanted rectangle at x 900 with width 300 give
    // x = max(0, min(900, 700)) = 700. Because the width was capped first, the right edge of the
    // area always lies to the right of the area's left edge.
    fitted.x = std::max(area.x, std::min(wanted.x, area.x + area.width - fitted.width));
    fitted.y = std::max(area.y, std::min(wanted.y, area.y + area.height - fitted.height));
    return fitted;
}

void KeepInWorkArea(wxTopLevelWindow* window) {
    wxCHECK_RET(window, "KeepInWorkArea without a window");
    const wxRect area = WorkAreaOf(window);
    if (area.IsEmpty())
        return;
    // The least size first: the toolkit would hold a smaller size up to it.
    const wxSize least = window->GetMinSize();
    const wxSize cappedLeast(least.x > area.width ? area.width : least.x,
                             least.y > area.height ? area.height : least.y);
    if (cappedLeast != least)
        window->SetMinSize(cappedLeast);
    const wxRect current = window->GetRect();
    const wxRect fitted = FitRectToArea(current, area);
    if (fitted == current)
        return;
    // A window still at the default position only takes the new size, so the window manager still
    // places it.
    if (window->GetPosition() == wxDefaultPosition)
        window->SetSize(fitted.GetSize());
    else
        window->SetSize(fitted);
}
