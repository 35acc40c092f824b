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
// its window), and the server's time then is what a key is compared with.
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
    };
    const bool whole = functions.installSnooper && functions.removeSnooper && functions.eventTime &&
                       functions.isMapped && functions.widgetType && functions.lookupSignal &&
                       functions.addEmissionHook && functions.objectOf;
    return whole ? &functions : nullptr;
}

std::vector<Box> g_boxes;
unsigned g_snooper = 0;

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

int Snoop(void*, void* event, void*) {
    return KeysBeforeBox::TypedBeforeTheBox(event);
}

void StopWhenNoBox() {
    DropGone();
    if (g_boxes.empty() && g_snooper) {
        Api()->removeSnooper(g_snooper);
        g_snooper = 0;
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

bool TypedBeforeTheBox(const void* gdkKeyEvent) {
    DropGone();
    if (g_boxes.empty() || !gdkKeyEvent || !Api())
        return false;
    Box& newest = g_boxes.back();
    // A key with no time of its own (GDK_CURRENT_TIME) is made now.
    const unsigned typed = Api()->eventTime(gdkKeyEvent);
    if (!newest.shown) {
        void* widget = newest.dialog->GetHandle();
        if (!newest.askedAt || typed == 0 || !widget || !Api()->isMapped(widget) ||
            static_cast<int>(typed - *newest.askedAt) <= static_cast<int>(kMapEventWaitMs))
            return true;
        newest.shown = true;
        newest.shownAt = *newest.askedAt + kMapEventWaitMs;
    }
    if (!newest.shownAt || typed == 0)
        return false;
    // X time wraps: the difference says which came first.
    return static_cast<int>(typed - *newest.shownAt) <= 0;
}

} // namespace KeysBeforeBox
