// Waits as a person does before typing into a window another program shows:
// wait_until_seen <X window id> returns once the window has been on screen
// for kSeenMs by the X server's clock, which stamps the keys typed; status 1
// when it never comes on screen.
#include "SeenMs.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The server's time now: a property change comes back stamped with it.
Time ServerTime(Display* display, Window probe) {
    XChangeProperty(display, probe, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, probe, PropertyChangeMask, &event);
    return event.xproperty.time;
}

bool OnScreen(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wait_until_seen <window id>\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "wait_until_seen: no display\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, probe, PropertyChangeMask);
    using namespace std::chrono_literals;
    // Far beyond any wait on a busy machine; only a window that never shows
    // meets it.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!OnScreen(display, window)) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "wait_until_seen: window %s never came on screen\n", argv[1]);
            return 1;
        }
        std::this_thread::sleep_for(10ms);
    }
    const Time shown = ServerTime(display, probe);
    while (static_cast<long>(ServerTime(display, probe) - shown) < static_cast<long>(guitest::kSeenMs))
        std::this_thread::sleep_for(5ms);
    XCloseDisplay(display);
    return 0;
}
