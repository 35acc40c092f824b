#include "views/rulers/Scrolling.h"

#include "platform/ToolkitFunction.h"

#include <wx/scrolbar.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include <algorithm>

namespace {

/// How far the view must move for the span [start, start + length) to show
/// in [viewStart, viewStart + viewLength): negative back, positive on.
int Shift(int start, int length, int viewStart, int viewLength) {
    if (start < viewStart || length > viewLength)
        return start - viewStart;
    const int overshoot = start + length - (viewStart + viewLength);
    return overshoot > 0 ? overshoot : 0;
}

/// The view's new first unit: rounded towards the shift, so that the whole
/// span shows where it fits.
int NewStart(int startUnits, int unit, int shift) {
    if (unit <= 0 || shift == 0)
        return startUnits;
    const int pixels = startUnits * unit + shift;
    const int units = shift < 0 ? pixels / unit : (pixels + unit - 1) / unit;
    return units < 0 ? 0 : units;
}

/// The least size of items whose own least sizes are up to date.
wxSize ItemsEndToEnd(const wxSizer* sizer) {
    const auto* box = dynamic_cast<const wxBoxSizer*>(sizer);
    if (!box)
        return const_cast<wxSizer*>(sizer)->GetMinSize();
    const bool vertical = box->GetOrientation() == wxVERTICAL;
    wxSize least(0, 0);
    for (const wxSizerItem* item : box->GetChildren()) {
        if (!item->IsShown())
            continue;
        wxSize size = item->GetMinSizeWithBorder();
        if (item->IsSizer()) {
            const int border = item->GetBorder();
            const int flags = item->GetFlag();
            size = ItemsEndToEnd(item->GetSizer());
            size.IncBy((flags & wxLEFT ? border : 0) + (flags & wxRIGHT ? border : 0),
                       (flags & wxTOP ? border : 0) + (flags & wxBOTTOM ? border : 0));
        }
        if (vertical) {
            least.y += size.y;
            least.x = std::max(least.x, size.x);
        } else {
            least.x += size.x;
            least.y = std::max(least.y, size.y);
        }
    }
    return least;
}

} // namespace

void UsePlainScrollbars(wxWindow* window) {
    using SetOverlayScrolling = void (*)(void* scrolledWindow, int overlay);
    static const auto setOverlay =
        FindToolkitFunction<SetOverlayScrolling>("gtk_scrolled_window_set_overlay_scrolling");
    if (setOverlay && window && window->GetHandle())
        setOverlay(window->GetHandle(), 0);
}

wxSize LeastSizeOf(const wxSizer* sizer) {
    if (!sizer)
        return wxSize(0, 0);
    // The sizer's own reckoning brings each item's least size up to date
    // with its window's.
    const_cast<wxSizer*>(sizer)->GetMinSize();
    return ItemsEndToEnd(sizer);
}

int ScrollBarLeastLength(wxWindow* parent) {
    // Asked of a bar of the theme's once: wx does not report it.
    static int length = 0;
    if (length == 0 && parent) {
        auto* probe = new wxScrollBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
        probe->Hide();
        length = probe->GetBestSize().y;
        probe->Destroy();
    }
    return length;
}

void ScrollToShow(wxScrollHelperBase& scrolled, const wxRect& rect) {
    wxWindow* target = scrolled.GetTargetWindow();
    if (!target)
        return;
    int unitX = 0, unitY = 0, startX = 0, startY = 0;
    scrolled.GetScrollPixelsPerUnit(&unitX, &unitY);
    scrolled.GetViewStart(&startX, &startY);
    const wxSize view = target->GetClientSize();
    const int x = NewStart(startX, unitX, Shift(rect.x, rect.width, startX * unitX, view.x));
    const int y = NewStart(startY, unitY, Shift(rect.y, rect.height, startY * unitY, view.y));
    if (x != startX || y != startY)
        scrolled.Scroll(x, y);
}

void ScrollIntoView(wxWindow* window, const wxRect& rect) {
    if (!window)
        return;
    for (wxWindow* parent = window->GetParent(); parent && !parent->IsTopLevel(); parent = parent->GetParent()) {
        auto* scrolled = dynamic_cast<wxScrollHelperBase*>(parent);
        if (!scrolled || scrolled->GetTargetWindow() != parent)
            continue;
        // Where the part is now: an inner window may have scrolled it.
        const wxPoint onScreen = window->ClientToScreen(rect.GetTopLeft());
        const wxPoint inParent = scrolled->CalcUnscrolledPosition(parent->ScreenToClient(onScreen));
        ScrollToShow(*scrolled, wxRect(inParent, rect.GetSize()));
    }
}
