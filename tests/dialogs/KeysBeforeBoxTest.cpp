// A box takes no key typed before a person could have seen it, whichever
// way the key would reach it, and a box whose map event never reaches the
// program must not stay deaf.
#include "dialogs/KeysBeforeBox.h"
#include "platform/ToolkitFunction.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <optional>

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

/// A question as a box asks it: a field, Yes (the default), No and Cancel,
/// each button ending the box with its id.
class Question : public wxDialog {
public:
    explicit Question(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxS("Question")) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        field = new wxTextCtrl(this, wxID_ANY);
        sizer->Add(field, wxSizerFlags().Expand().Border());
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        const std::pair<wxWindowID, const wchar_t*> kinds[] = {
            {wxID_YES, L"&Yes"}, {wxID_NO, L"&No"}, {wxID_CANCEL, L"Cancel"}};
        for (const auto& [id, label] : kinds) {
            auto* button = new wxButton(this, id, label);
            button->Bind(wxEVT_BUTTON, [this, id = id](wxCommandEvent&) { EndModal(id); });
            buttons->Add(button, wxSizerFlags().Border());
        }
        sizer->Add(buttons);
        static_cast<wxButton*>(FindWindow(wxID_YES))->SetDefault();
        SetSizerAndFit(sizer);
    }
    wxTextCtrl* field = nullptr;
};

/// Keys typed on the program's own connection to the X server, so that a
/// round trip after them sees them stamped.
struct ServerKeys {
    using FakeKey = int (*)(Display*, unsigned keycode, int press, unsigned long delay);
    FakeKey fake = FindToolkitFunction<FakeKey>("XTestFakeKeyEvent");
    Display* (*xDisplayOf)(void*) = FindToolkitFunction<Display* (*)(void*)>("gdk_x11_display_get_xdisplay");
    void* (*defaultDisplay)() = FindToolkitFunction<void* (*)()>("gdk_display_get_default");

    bool Whole() const { return fake && xDisplayOf && defaultDisplay; }
    /// Presses (or lets go of) the key, with Alt held where asked, and
    /// returns once the server has typed it.
    void Send(KeySym key, bool alt, bool press) {
        Display* display = xDisplayOf(defaultDisplay());
        const unsigned code = XKeysymToKeycode(display, key);
        const unsigned altCode = XKeysymToKeycode(display, XK_Alt_L);
        if (alt && press)
            fake(display, altCode, True, 0);
        fake(display, code, press, 0);
        if (alt && !press)
            fake(display, altCode, False, 0);
        XSync(display, False);
    }
};

TEST(KeysBeforeBox, AKeyPressedInTheBoxsFirstMomentReachesItByNoRoute) {
    ServerKeys keys;
    ASSERT_TRUE(keys.Whole());
    wxFrame* const frame = new wxFrame(nullptr, wxID_ANY, wxS("Window"));
    frame->Show();
    guitest::Settle();

    enum class Start { Field, No };
    struct Route {
        const char* what;
        Start start;
        KeySym key;
        bool alt;
        // How the box ends; none: it takes the key as text.
        std::optional<int> ends;
    };
    const Route routes[] = {
        {"Return in the field presses the default button", Start::Field, XK_Return, false, wxID_YES},
        {"Return on a button presses it", Start::No, XK_Return, false, wxID_NO},
        {"Space on a button presses it as it is let go", Start::No, XK_space, false, wxID_NO},
        {"Alt and a button's underlined letter press it", Start::Field, XK_n, true, wxID_NO},
        {"Escape cancels", Start::Field, XK_Escape, false, wxID_CANCEL},
        {"a letter goes into the field", Start::Field, XK_q, false, std::nullopt},
    };
    // A machine too busy to type the key within the moment proves nothing:
    // that route goes again.
    constexpr int kTries = 5;
    for (const Route& route : routes) {
        bool early = false;
        for (int attempt = 0; attempt < kTries && !early; ++attempt) {
            SCOPED_TRACE(testing::Message() << route.what << ", try " << attempt + 1);
            Question box(frame);
            bool endedEarly = false;
            wxString textEarly;
            bool seen = false;
            box.CallAfter([&] {
                if (!guitest::WaitUntilSeen(&box)) {
                    box.EndModal(wxID_ABORT);
                    return;
                }
                wxWindow* start =
                    route.start == Start::Field ? static_cast<wxWindow*>(box.field) : box.FindWindow(wxID_NO);
                start->SetFocus();
                guitest::PumpUntil([&] { return wxWindow::FindFocus() == start; }, "the keyboard where the key starts");
                // The box counts as appearing now; the key is pressed within
                // the moment, and let go of after it.
                const std::optional<unsigned> asked = KeysBeforeBox::ServerTimeNow();
                KeysBeforeBox::BoxAsked(&box);
                keys.Send(route.key, route.alt, true);
                const std::optional<unsigned> typed = KeysBeforeBox::ServerTimeNow();
                early = asked && typed && static_cast<int>(*typed - *asked) < static_cast<int>(guitest::kSeenMs);
                guitest::Settle();
                seen = guitest::WaitUntilSeen(&box);
                keys.Send(route.key, route.alt, false);
                guitest::Settle();
                endedEarly = !box.IsModal();
                textEarly = box.field->GetValue();
                if (endedEarly)
                    return;
                // Typed once the box has been seen, the key is its own.
                keys.Send(route.key, route.alt, true);
                keys.Send(route.key, route.alt, false);
                if (route.ends)
                    guitest::PumpUntil([&] { return !box.IsModal(); }, "the key typed later to end the box");
                else
                    guitest::PumpUntil([&] { return !box.field->GetValue().empty(); }, "the key typed later");
                if (box.IsModal())
                    box.EndModal(wxID_ABORT);
            });
            const int ended = box.ShowModal();
            KeysBeforeBox::BoxGone(&box);
            ASSERT_TRUE(seen);
            if (!early)
                continue;
            EXPECT_FALSE(endedEarly) << "ended by a key pressed in its first moment";
            EXPECT_EQ(wxS(""), textEarly) << "took a key pressed in its first moment";
            if (route.ends) {
                EXPECT_EQ(*route.ends, ended);
            } else {
                EXPECT_EQ(wxID_ABORT, ended);
                EXPECT_EQ(wxS("q"), box.field->GetValue());
            }
        }
        EXPECT_TRUE(early) << route.what << ": in " << kTries << " tries no key came within the moment";
    }
    frame->Destroy();
}

} // namespace
