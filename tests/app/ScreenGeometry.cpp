/*
 * Measures top-level windows as the X server sees them under GTK. Toolkit functions looked up at
 * run time give the X display and each window's X id. The window manager's _NET_FRAME_EXTENTS
 * property then gives the border widths, and FrameRect adds them around the window's root
 * coordinates. WaitPlaced, FitsWorkArea and ResizeFromOutside turn these measurements into gtest
 * assertion results, and ResizeFromOutside resizes the window by running xdotool. Unless
 * ORVEX_WINDOW_MANAGER is set, Framed treats every window as framed without reading any extents.
 */
#include "ScreenGeometry.h"

#include "GuiTestSupport.h"

#include "platform/ToolkitFunction.h"

#include <wx/arrstr.h>
#include <wx/display.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace screen {
namespace {

Display* XDisplay() {
    using GetDisplay = Display* (*)();
    // Looked up once and kept; null when the toolkit has no such function, and then every X query
    // here gives up.
    static const auto display = FindToolkitFunction<GetDisplay>("gdk_x11_get_default_xdisplay");
    return display ? display() : nullptr;
}

bool UnderWindowManager() {
    // Only the variable's presence matters, not its value.
    return wxGetenv(wxS("ORVEX_WINDOW_MANAGER")) != nullptr;
}

/// Left, right, top and bottom of the window manager's frame; false while
/// it has named none.
bool ReadFrameExtents(Display* display, Window window, long extents[4]) {
    // With only_if_exists False, the atom is created if the server lacks it, so the lookup itself
    // cannot fail for want of the name.
    const Atom name = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, window, name, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    // Format 32 data arrives from Xlib as an array of long, so all four values are copied as
    // longs.
    const bool read = status == Success && type == XA_CARDINAL && format == 32 && count == 4 && data;
    if (read)
        for (int i = 0; i < 4; ++i)
            extents[i] = reinterpret_cast<long*>(data)[i];
    // The buffer is freed even when its type or count made it unusable.
    if (data)
        XFree(data);
    return read;
}

} // namespace

unsigned long XWindowOf(wxTopLevelWindow* window) {
    using GetWindow = void* (*)(WXWidget);
    using GetXid = unsigned long (*)(void*);
    static const auto gdkWindow = FindToolkitFunction<GetWindow>("gtk_widget_get_window");
    static const auto xid = FindToolkitFunction<GetXid>("gdk_x11_window_get_xid");
    // A window without a native handle (not yet realized) has no GDK window, and the result is
    // then 0.
    void* shown = gdkWindow && window && window->GetHandle() ? gdkWindow(window->GetHandle()) : nullptr;
    return shown && xid ? xid(shown) : 0;
}

bool Framed(wxTopLevelWindow* window) {
    // Without a window manager no frame is ever added, so the window counts as framed at once.
    if (!UnderWindowManager())
        return true;
    Display* display = XDisplay();
    const unsigned long id = XWindowOf(window);
    long extents[4] = {};
    // The extents are read only to learn that the window manager has set them; their values are
    // dropped.
    return display && id && ReadFrameExtents(display, id, extents);
}

wxRect FrameRect(wxTopLevelWindow* window) {
    Display* display = XDisplay();
    const unsigned long id = XWindowOf(window);
    if (!display || !id)
        return wxRect();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, id, &attributes))
        return wxRect();
    int x = 0;
    int y = 0;
    Window child = None;
    // This gives the client window's top-left corner in root coordinates.
    if (!XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return wxRect();
    long extents[4] = {};
    // When no extents are set they stay zero, so the result is the bare window. For example, a
    // window at 100,50 sized 400x300 with extents 2,2,30,2 gives 98,20 sized 404x332.
    ReadFrameExtents(display, id, extents);
    const int left = static_cast<int>(extents[0]);
    const int right = static_cast<int>(extents[1]);
    const int top = static_cast<int>(extents[2]);
    const int bottom = static_cast<int>(extents[3]);
    return wxRect(x - left, y - top, attributes.width + left + right, attributes.height + top + bottom);
}

wxRect WorkArea(const wxWindow* window) {
    // The client area of the window's display excludes panels and docks.
    return wxDisplay(window).GetClientArea();
}

testing::AssertionResult WaitPlaced(wxTopLevelWindow* window) {
    const bool placed = guitest::PumpUntil(
        [window] {
            // Sizes only: the toolkit may keep a stale place for a window
            // the window manager maximized.
            return window->IsShownOnScreen() && Framed(window) &&
                   FrameRect(window).GetSize() == window->GetScreenRect().GetSize();
        },
        "the window placed as the toolkit has it");
    // The failure message prints both rectangles, so a size mismatch between the X server and the
    // toolkit shows in the log.
    if (!placed)
        return testing::AssertionFailure() << "the X server has " << RectText(FrameRect(window)) << ", the toolkit "
                                           << RectText(window->GetScreenRect());
    guitest::Settle();
    return testing::AssertionSuccess();
}

testing::AssertionResult FitsWorkArea(wxTopLevelWindow* window) {
    const wxRect area = WorkArea(window);
    const wxRect frame = FrameRect(window);
    const wxSize least = window->GetMinSize();
    // An empty rectangle means the X window or its attributes could not be read.
    if (frame.IsEmpty() || !area.Contains(frame))
        return testing::AssertionFailure() << "\"" << window->GetTitle() << "\" at " << RectText(frame)
                                           << " is not inside the work area " << RectText(area);
    // A minimum size larger than the work area fails even when the current frame fits.
    if (least.x > area.width || least.y > area.height)
        return testing::AssertionFailure() << "\"" << window->GetTitle() << "\" has the least size " << SizeText(least)
                                           << ", more than the work area " << RectText(area);
    return testing::AssertionSuccess();
}

testing::AssertionResult ResizeFromOutside(wxTopLevelWindow* window, const wxSize& size) {
    // Named by its id: a search of the display's windows fails when a
    // window it looks at goes meanwhile.
    const unsigned long id = XWindowOf(window);
    if (id == 0)
        return testing::AssertionFailure() << "the window has no X window";
    const wxSize before = window->GetSize();
    // %lu matches the unsigned long id.
    const wxString command = wxString::Format(wxS("xdotool windowsize %lu %d %d"), id, size.x, size.y);
    wxArrayString output, errors;
    // The windows stay enabled: a disabled control loses the keyboard.
    const long status = wxExecute(command, output, errors, wxEXEC_SYNC | wxEXEC_NODISABLE);
    if (status != 0)
        return testing::AssertionFailure()
               << command << " ended with status " << status << ": " << wxJoin(errors, '\n', '\0');
    // Any change of size counts as done, not only reaching the requested size, since the window
    // manager or size limits may adjust it.
    if (!guitest::PumpUntil([&] { return window->GetSize() != before; }, "the window at its new size"))
        return testing::AssertionFailure() << command << ": the window stayed " << SizeText(before);
    guitest::Settle();
    return testing::AssertionSuccess();
}

wxString RectText(const wxRect& rect) {
    return wxString::Format(wxS("%dx%d at %d,%d"), rect.width, rect.height, rect.x, rect.y);
}

wxString SizeText(const wxSize& size) {
    return wxString::Format(wxS("%dx%d"), size.x, size.y);
}

} // namespace screen
