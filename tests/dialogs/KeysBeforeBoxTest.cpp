// A box whose map event never reaches the program: it must not stay deaf.
#include "dialogs/KeysBeforeBox.h"
#include "platform/ToolkitFunction.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>

namespace {

using Filter = int (*)(void* xevent, void* event, void* data);
using FilterCall = void (*)(void* window, Filter filter, void* data);

struct Gtk {
    FilterCall addFilter = FindToolkitFunction<FilterCall>("gdk_window_add_filter");
    FilterCall removeFilter = FindToolkitFunction<FilterCall>("gdk_window_remove_filter");
    void* (*windowOf)(void* widget) = FindToolkitFunction<void* (*)(void*)>("gtk_widget_get_window");
    void (*present)(void* window) = FindToolkitFunction<void (*)(void*)>("gtk_window_present");

    bool Whole() const { return addFilter && removeFilter && windowOf && present; }
};

const Gtk& TheGtk() {
    static const Gtk gtk;
    return gtk;
}

// What a GDK filter answers to have an X event dropped.
constexpr int kGdkFilterRemove = 2;

/// Drops the X server's word that the window is on screen, so that GTK never
/// sends its map event.
int g_mapsWithheld = 0;
int WithholdTheMap(void* xevent, void*, void*) {
    if (static_cast<XEvent*>(xevent)->type != MapNotify)
        return 0;
    ++g_mapsWithheld;
    return kGdkFilterRemove;
}

TEST(KeysBeforeBox, ABoxWhoseMapEventNeverCameTakesKeysOnceItHasWaitedLongEnough) {
    ASSERT_TRUE(TheGtk().Whole());
    // The window the box is asked from, on screen, as a command's is.
    wxFrame* const frame = new wxFrame(nullptr, wxID_ANY, wxS("Window"));
    frame->Show();
    guitest::Settle();
    wxDialog box(frame, wxID_ANY, wxS("Box"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* field = new wxTextCtrl(&box, wxID_ANY);
    sizer->Add(field, 0, wxEXPAND | wxALL, 10);
    box.SetSizerAndFit(sizer);
    box.SetSize(wxSize(300, 120));

    const std::optional<unsigned> asked = KeysBeforeBox::ServerTimeNow();
    ASSERT_TRUE(asked);
    KeysBeforeBox::BoxAsked(&box);
    ASSERT_TRUE(box.GetHandle());
    box.Show();
    void* const window = TheGtk().windowOf(box.GetHandle());
    ASSERT_TRUE(window);
    TheGtk().addFilter(window, &WithholdTheMap, nullptr);
    const bool focused = guitest::PumpUntil(
        [&] {
            if (!guitest::FocusWithin(field))
                TheGtk().present(box.GetHandle());
            return g_mapsWithheld > 0 && guitest::FocusWithin(field);
        },
        "the box on screen with the keyboard, its map withheld");

    wxUIActionSimulator keys;
    std::optional<unsigned> typedEarly;
    if (focused) {
        // A key typed well within the wait is still held from the box.
        typedEarly = KeysBeforeBox::ServerTimeNow();
        keys.Char('a');
        guitest::Settle();
    }
    // Once the wait is over, the box is there and the keys are its own.
    const bool waited = guitest::PumpUntil(
        [&] {
            const std::optional<unsigned> now = KeysBeforeBox::ServerTimeNow();
            return now && static_cast<int>(*now - *asked) > 2500;
        },
        "the wait for a map that never comes to be over");
    if (focused && waited) {
        keys.Char('b');
        guitest::PumpUntil([&] { return !field->GetValue().empty(); }, "the key typed after the wait");
    }

    TheGtk().removeFilter(window, &WithholdTheMap, nullptr);
    box.Hide();
    KeysBeforeBox::BoxGone(&box);
    frame->Destroy();

    ASSERT_TRUE(focused);
    ASSERT_TRUE(waited);
    ASSERT_TRUE(typedEarly);
    // A machine too slow to type the first key within the wait lets it in.
    if (static_cast<int>(*typedEarly - *asked) < 1500)
        EXPECT_EQ(wxS("b"), field->GetValue());
    else
        EXPECT_TRUE(field->GetValue().EndsWith(wxS("b"))) << field->GetValue();
}

} // namespace
