#include "dialogs/KeysBeforeBox.h"

#include "platform/ToolkitFunction.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

// A box asked for is not yet on screen: GTK maps it, and under a window
// manager the manager maps it later still. Keys that come in meanwhile go to
// the box, which grabs the keyboard from the moment it is shown, and a key
// typed 30 ms after Ctrl+S would answer a question nobody has seen. So a box
// counts as there only once the X server has mapped it (GTK's map event for
// its window), and the server's time then is what a key is compared with;
// even then a box that comes up at once is there before anyone has seen it,
// so a key typed in its first moment goes the same way.
// GTK's key snooper sees every key before any window does, the toolkit's own
// message boxes' too, which run GTK's loop and never pass our event filters.
namespace {

struct Box {
    wxWeakRef<wxDialog> dialog;
    int asks = 1;
    bool shown = false;
    std::optional<unsigned> askedAt;
    std::optional<unsigned> shownAt;
};

// A box whose map event never came must not stay deaf: once GTK has mapped
// it and this long has passed since it was asked for, it is there.
constexpr unsigned kMapEventWaitMs = 2000;

struct Functions {
    unsigned (*installSnooper)(int (*snooper)(void* grab, void* event, void* data), void* data);
    void (*removeSnooper)(unsigned id);
    unsigned (*eventTime)(const void* event);
    int (*isMapped)(void* widget);
    unsigned long (*widgetType)();
    unsigned (*lookupSignal)(const char* name, unsigned long type);
    unsigned long (*addEmissionHook)(unsigned signal, unsigned detail,
                                     int (*hook)(void* hint, unsigned count, const void* values, void* data),
                                     void* data, void (*destroy)(void*));
    void* (*objectOf)(const void* value);
    int (*eventType)(const void* event);
    int (*keycode)(const void* event, unsigned short* keycode);
};

const Functions* Api() {
    static const Functions functions = {
        FindToolkitFunction<unsigned (*)(int (*)(void*, void*, void*), void*)>("gtk_key_snooper_install"),
        FindToolkitFunction<void (*)(unsigned)>("gtk_key_snooper_remove"),
        FindToolkitFunction<unsigned (*)(const void*)>("gdk_event_get_time"),
        FindToolkitFunction<int (*)(void*)>("gtk_widget_get_mapped"),
        FindToolkitFunction<unsigned long (*)()>("gtk_widget_get_type"),
        FindToolkitFunction<unsigned (*)(const char*, unsigned long)>("g_signal_lookup"),
        FindToolkitFunction<unsigned long (*)(unsigned, unsigned, int (*)(void*, unsigned, const void*, void*), void*,
                                              void (*)(void*))>("g_signal_add_emission_hook"),
        FindToolkitFunction<void* (*)(const void*)>("g_value_get_object"),
        FindToolkitFunction<int (*)(const void*)>("gdk_event_get_event_type"),
        FindToolkitFunction<int (*)(const void*, unsigned short*)>("gdk_event_get_keycode"),
    };
    const bool whole = functions.installSnooper && functions.removeSnooper && functions.eventTime &&
                       functions.isMapped && functions.widgetType && functions.lookupSignal &&
                       functions.addEmissionHook && functions.objectOf && functions.eventType && functions.keycode;
    return whole ? &functions : nullptr;
}

std::vector<Box> g_boxes;
unsigned g_snooper = 0;

// A key held down when a box is asked for, or pressed too soon for it, was
// meant for what came before: its repeats and its release never reach the
// box either, however late they come. Hardware key codes.
std::vector<unsigned short> g_heldKeys;

void Hold(unsigned short code) {
    if (std::find(g_heldKeys.begin(), g_heldKeys.end(), code) == g_heldKeys.end())
        g_heldKeys.push_back(code);
}

/// Notes the keys down now, as the X server has them.
void NoteKeysDown() {
    using XDisplayOf = void* (*)(void* gdkDisplay);
    using QueryKeymap = int (*)(void* xDisplay, char keys[32]);
    static const auto defaultDisplay = FindToolkitFunction<void* (*)()>("gdk_display_get_default");
    static const auto xDisplayOf = FindToolkitFunction<XDisplayOf>("gdk_x11_display_get_xdisplay");
    static const auto queryKeymap = FindToolkitFunction<QueryKeymap>("XQueryKeymap");
    void* display = defaultDisplay && xDisplayOf && queryKeymap ? defaultDisplay() : nullptr;
    char keys[32] = {};
    if (!display || !queryKeymap(xDisplayOf(display), keys))
        return;
    for (unsigned short code = 0; code < 256; ++code)
        if ((keys[code / 8] >> (code % 8)) & 1)
            Hold(code);
}

void DropGone() {
    g_boxes.erase(std::remove_if(g_boxes.begin(), g_boxes.end(), [](const Box& box) { return !box.dialog; }),
                  g_boxes.end());
}

// Every window's map event passes here, once installed; a box asked for and
// not yet there is there from now on.
int BoxMapped(void*, unsigned count, const void* values, void*) {
    void* widget = count > 0 ? Api()->objectOf(values) : nullptr;
    for (Box& box : g_boxes)
        if (!box.shown && box.dialog && widget && box.dialog->GetHandle() == widget) {
            box.shown = true;
            box.shownAt = KeysBeforeBox::ServerTimeNow();
        }
    // Kept for the next box.
    return true;
}

bool WatchingMaps() {
    static const bool watching = [] {
        const unsigned signal = Api()->lookupSignal("map-event", Api()->widgetType());
        return signal != 0 && Api()->addEmissionHook(signal, 0, &BoxMapped, nullptr, nullptr) != 0;
    }();
    return watching;
}

// A person cannot answer what they have not seen, and the quickest answer to
// something seen takes about this long: a key typed sooner after the box
// appeared was meant for what was there before.
constexpr unsigned kSeenAfterMs = 150;

bool TypedTooSoon(const void* gdkKeyEvent) {
    Box& newest = g_boxes.back();
    unsigned typed = Api()->eventTime(gdkKeyEvent);
    // A key with no time of its own (GDK_CURRENT_TIME) is made now.
    if (typed == 0) {
        const std::optional<unsigned> now = KeysBeforeBox::ServerTimeNow();
        if (!now)
            return !newest.shown;
        typed = *now;
    }
    if (!newest.shown) {
        void* widget = newest.dialog->GetHandle();
        if (!newest.askedAt || !widget || !Api()->isMapped(widget) ||
            static_cast<int>(typed - *newest.askedAt) <= static_cast<int>(kMapEventWaitMs))
            return true;
        // Waited out: on screen long enough to be seen by the end of the wait.
        newest.shown = true;
        newest.shownAt = *newest.askedAt + kMapEventWaitMs - kSeenAfterMs;
    }
    if (!newest.shownAt)
        return false;
    // X time wraps: the difference says which came first.
    return static_cast<int>(typed - *newest.shownAt) < static_cast<int>(kSeenAfterMs);
}

int Snoop(void*, void* event, void*) {
    return KeysBeforeBox::TooSoonForTheBox(event);
}

void StopWhenNoBox() {
    DropGone();
    if (g_boxes.empty() && g_snooper) {
        Api()->removeSnooper(g_snooper);
        g_snooper = 0;
        g_heldKeys.clear();
    }
}

} // namespace

namespace KeysBeforeBox {

std::optional<unsigned> ServerTimeNow() {
    using ServerTime = unsigned (*)(void* gdkWindow);
    using IsA = int (*)(void* instance, unsigned long type);
    static const auto serverTime = FindToolkitFunction<ServerTime>("gdk_x11_get_server_time");
    static const auto x11DisplayType = FindToolkitFunction<unsigned long (*)()>("gdk_x11_display_get_type");
    static const auto defaultDisplay = FindToolkitFunction<void* (*)()>("gdk_display_get_default");
    static const auto isA = FindToolkitFunction<IsA>("g_type_check_instance_is_a");
    static const auto gdkWindowOf = FindToolkitFunction<void* (*)(void*)>("gtk_widget_get_window");
    if (!serverTime || !x11DisplayType || !defaultDisplay || !isA || !gdkWindowOf)
        return std::nullopt;
    void* display = defaultDisplay();
    if (!display || !isA(display, x11DisplayType()))
        return std::nullopt;
    for (wxWindow* window : wxTopLevelWindows)
        if (void* gdkWindow = window->GetHandle() ? gdkWindowOf(window->GetHandle()) : nullptr)
            return serverTime(gdkWindow);
    return std::nullopt;
}

void BoxAsked(wxDialog* box) {
    if (!box || !Api())
        return;
    DropGone();
    const auto known =
        std::find_if(g_boxes.begin(), g_boxes.end(), [box](const Box& b) { return b.dialog.get() == box; });
    if (known != g_boxes.end()) {
        ++known->asks;
        return;
    }
    const std::optional<unsigned> now = ServerTimeNow();
    if (!now)
        return;
    NoteKeysDown();
    Box asked;
    asked.dialog = box;
    asked.askedAt = now;
    // Shown already (or no map to wait for): it is there now.
    if (!WatchingMaps() || (box->GetHandle() && Api()->isMapped(box->GetHandle()))) {
        asked.shown = true;
        asked.shownAt = now;
    }
    g_boxes.push_back(std::move(asked));
    if (!g_snooper)
        g_snooper = Api()->installSnooper(&Snoop, nullptr);
}

void BoxGone(wxDialog* box) {
    const auto it =
        std::find_if(g_boxes.rbegin(), g_boxes.rend(), [box](const Box& b) { return b.dialog.get() == box; });
    if (it != g_boxes.rend() && --it->asks <= 0)
        g_boxes.erase(std::next(it).base());
    StopWhenNoBox();
}

bool TooSoonForTheBox(const void* gdkKeyEvent) {
    DropGone();
    if (g_boxes.empty() || !gdkKeyEvent || !Api())
        return false;
    constexpr int kGdkKeyPress = 8;
    constexpr int kGdkKeyRelease = 9;
    const int type = Api()->eventType(gdkKeyEvent);
    unsigned short code = 0;
    if (!Api()->keycode(gdkKeyEvent, &code))
        return TypedTooSoon(gdkKeyEvent);
    const auto held = std::find(g_heldKeys.begin(), g_heldKeys.end(), code);
    if (held != g_heldKeys.end()) {
        if (type == kGdkKeyRelease)
            g_heldKeys.erase(held);
        return true;
    }
    if (!TypedTooSoon(gdkKeyEvent))
        return false;
    if (type == kGdkKeyPress)
        Hold(code);
    return true;
}

} // namespace KeysBeforeBox
