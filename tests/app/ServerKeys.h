// Keys typed as a person types them, whatever the program is busy with.
#pragma once

#include "platform/ToolkitFunction.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

/// Keys typed through an X connection of the test's own, each some
/// milliseconds after the one before as the X server counts them: the
/// server holds the connection, not the program, so a busy program cannot
/// change when they are typed (the toolkit's simulator waits on the program
/// after each key).
class ServerKeys {
public:
    ServerKeys() : display_(XOpenDisplay(nullptr)), fake_(FindToolkitFunction<FakeKey>("XTestFakeKeyEvent")) {}
    ~ServerKeys() {
        if (display_)
            XCloseDisplay(display_);
    }
    ServerKeys(const ServerKeys&) = delete;
    ServerKeys& operator=(const ServerKeys&) = delete;

    bool Ready() const { return display_ && fake_; }
    /// Presses and lets go of key (with modifier held) delay ms after the
    /// last key sent; returns at once. Latin-1 characters are their own key
    /// symbols. Without send, the key goes with the next one sent, so the
    /// server takes both at once.
    bool Type(KeySym key, unsigned long delay, KeySym modifier = NoSymbol, bool send = true) {
        const unsigned code = Ready() ? XKeysymToKeycode(display_, key) : 0;
        if (code == 0)
            return false;
        const unsigned held = modifier == NoSymbol ? 0 : XKeysymToKeycode(display_, modifier);
        if (held) {
            fake_(display_, held, True, delay);
            delay = 0;
        }
        fake_(display_, code, True, delay);
        fake_(display_, code, False, 0);
        if (held)
            fake_(display_, held, False, 0);
        if (send)
            XFlush(display_);
        return true;
    }
    /// Returns once the server has typed every key sent.
    void Typed() {
        if (display_)
            XSync(display_, False);
    }
    /// Types key now if the X window is not yet on screen, with every other
    /// program held meanwhile so that it cannot come up in between; answers
    /// whether it did.
    bool TypeBeforeItShows(unsigned long window, KeySym key) {
        if (!Ready())
            return false;
        XGrabServer(display_);
        XWindowAttributes attributes{};
        const bool hidden = XGetWindowAttributes(display_, window, &attributes) && attributes.map_state != IsViewable;
        if (hidden)
            Type(key, 0);
        XUngrabServer(display_);
        Typed();
        return hidden;
    }

private:
    using FakeKey = int (*)(Display*, unsigned keycode, int press, unsigned long delay);
    Display* display_;
    FakeKey fake_;
};
