// The About box and the start-up splash.
#include "dialogs/WinAbout.h"

#include "GuiTestSupport.h"
#include "HeldTimer.h"
#include "WindowCapture.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

// Function-local static, built on the first call and shared by every test in this file for the
// rest of the run.
RegistrySettings* Settings() {
    static RegistrySettings settings(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName,
                                     ProductSettingsKeys::Version, nullptr);
    return &settings;
}

// Returns the first WinAbout among the top-level windows, or nullptr. The splash tests use nullptr
// to tell that the splash has left the window list.
WinAbout* FindAbout() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* about = dynamic_cast<WinAbout*>(w))
            return about;
    return nullptr;
}

// Runs once with settings and once without. The edition line comes from the settings and is empty
// without them. Version, title, frame style and logo size are the same either way.
TEST(WinAbout, AboutBoxIsModalAndShowsVersionAndEdition) {
    struct Case {
        RegistrySettings* settings;
        wxString edition;
    };
    const Case cases[] = {{Settings(), ProductSettingsKeys::EditionDescription}, {nullptr, wxString()}};
    for (const Case& c : cases) {
        wxString version, edition, title;
        long style = 0;
        wxSize logo;
        guitest::ModalScript script;
        // Runs while the box is modal. The static_casts require the windows with these IDs to be
        // wxStaticText. Returning wxID_CANCEL ends the modal loop so the constructor can return.
        script.Then([&](wxDialog* dialog) {
            version = static_cast<wxStaticText*>(dialog->FindWindow(WinAbout::ID_VERSION_TEXT))->GetLabelText();
            edition = static_cast<wxStaticText*>(dialog->FindWindow(WinAbout::ID_EDITION_TEXT))->GetLabelText();
            title = dialog->GetTitle();
            style = dialog->GetWindowStyleFlag();
            // If there are several bitmap children, the last one found sets logo.
            for (wxWindow* child : dialog->GetChildren())
                if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(child))
                    logo = bitmap->GetBitmap().GetSize();
            return wxID_CANCEL;
        });
        {
            // With the last argument true, the constructor shows the box modally and returns only
            // after the script has answered it. The inner scope destroys the box before its values
            // are checked.
            WinAbout about(nullptr, c.settings, true);
            EXPECT_EQ(0u, script.Pending()); // it ran modally inside the constructor
        }
        EXPECT_EQ(wxS("Version 3.7.0 Build 295 (64-bit)"), version);
        EXPECT_EQ(c.edition, edition);
        EXPECT_EQ(wxS("About Orvex"), title);
        EXPECT_TRUE(style & wxCAPTION);
        EXPECT_TRUE(style & wxCLOSE_BOX);
        EXPECT_EQ(wxSize(224, 51), logo);
    }
}

// Escape and the Close button must each end the modal About box. The splash, built with
// SplashStyle, must have no Close button at all.
TEST(WinAbout, TheAboutBoxClosesWithEscapeOrItsCloseButton) {
    const struct {
        const char* way;
        bool escape;
    } ways[] = {{"Escape", true}, {"Close button", false}};
    for (const auto& w : ways) {
        bool closed = false;
        // CallAfter queues the lambda until the About constructor's modal loop processes events.
        // Capturing closed and w by reference is fine, because that constructor blocks until the
        // lambda has run.
        wxTheApp->CallAfter([&] {
            WinAbout* about = FindAbout();
            if (!about || !about->IsModal()) {
                ADD_FAILURE() << "no modal About box";
                return;
            }
            guitest::Settle();
            auto* close = dynamic_cast<wxButton*>(about->FindWindow(wxID_CLOSE));
            EXPECT_TRUE(close && close->GetLabelText() == wxS("Close"));
            if (w.escape) {
                guitest::SaveScreenshot(about, wxS("about_box"));
                guitest::PressEscapeOnFocus(*about);
            } else if (close) {
                wxCommandEvent click(wxEVT_BUTTON, wxID_CLOSE);
                click.SetEventObject(close);
                close->GetEventHandler()->ProcessEvent(click);
            }
            // closed records whether the key or click itself ended the modal loop. If it did not,
            // EndModal(-1) still ends the loop, so the constructor returns and the test fails
            // instead of hanging.
            closed = !about->IsModal();
            if (about->IsModal())
                about->EndModal(-1);
        });
        WinAbout about(nullptr, Settings(), true);
        EXPECT_TRUE(closed) << w.way;
    }
    // The splash has no button.
    WinAbout splash;
    // A splash made by the default constructor plus Create is never shown. That is enough to check
    // that its controls include no wxID_CLOSE button.
    ASSERT_TRUE(
        splash.Create(nullptr, wxID_ANY, wxS("About Orvex"), wxDefaultPosition, wxDefaultSize, WinAbout::SplashStyle));
    EXPECT_EQ(nullptr, splash.FindWindow(wxID_CLOSE));
}

// Over a focused child of a main frame, the splash must appear non-modal, stay on top, have no
// caption and be centred on the screen. It must close on its own no earlier than about two
// seconds, and the focus must return to the child.
TEST(WinAbout, SplashShowsOverItsParentClosesItselfAndGivesTheFocusBack) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Main"), wxPoint(0, 0), wxSize(1000, 700));
    auto* tree = new wxTextCtrl(frame, wxID_ANY, wxS("tree"));
    frame->Show();
    guitest::Settle();
    tree->SetFocus();
    ASSERT_TRUE(guitest::PumpUntil([tree] { return wxWindow::FindFocus() == tree; }, "the focus on the tree"));

    // Looked at within its two seconds, however long the looks take here.
    guitest::HeldTimer<WinAbout> splashClock;
    // Started before the splash is built, so the elapsed time covers the splash's whole life.
    wxStopWatch clock;
    // The pointer is not kept. The splash is looked up through FindAbout and is expected to leave
    // the window list by itself.
    new WinAbout(frame, Settings(), false);
    WinAbout* splash = FindAbout();
    ASSERT_NE(nullptr, splash);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_FALSE(splash->IsModal());
    EXPECT_TRUE(splash->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(splash->HasFlag(wxCAPTION));
    EXPECT_EQ(ProductSettingsKeys::EditionDescription,
              static_cast<wxStaticText*>(splash->FindWindow(WinAbout::ID_EDITION_TEXT))->GetLabelText());
    // Centred on the screen.
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    const wxRect box = splash->GetScreenRect();
    // Compares centres with an 8-pixel tolerance. On a 1920-pixel-wide display the centre is 960,
    // so the box centre must fall between 952 and 968.
    EXPECT_NEAR(screen.GetWidth() / 2, box.x + box.width / 2, 8);
    EXPECT_NEAR(screen.GetHeight() / 2, box.y + box.height / 2, 8);
    guitest::Settle();
    // Confirms the held timer kept the splash alive through the Settle above and the screenshot
    // below.
    ASSERT_EQ(splash, FindAbout()) << "the splash closed while the test looked";
    EXPECT_FALSE(capture::SavePng(capture::ClientImage(splash), wxS("splash")).empty());

    splashClock.RunOut();
    ASSERT_TRUE(guitest::PumpUntil([] { return FindAbout() == nullptr; }, "the splash to close itself"));
    // At least 1900 ms must have passed, close to the two seconds the splash is meant to last,
    // with 100 ms of slack.
    EXPECT_GE(clock.Time(), 1900);
    // Focus must come back to the same control that had it before the splash appeared.
    EXPECT_TRUE(guitest::PumpUntil([tree] { return wxWindow::FindFocus() == tree; }, "the focus back on the tree"));

    frame->Destroy();
    guitest::Settle();
}

// A user who starts typing a name before the splash has gone: the splash
// going must leave what is typed, and where the next key goes, as they were.
TEST(WinAbout, TheSplashGoingLeavesANameBeingTypedAsItIs) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Main"), wxPoint(0, 0), wxSize(1000, 700));
    auto* name = new wxTextCtrl(frame, wxID_ANY, wxString());
    frame->Show();
    guitest::Settle();
    name->SetFocus();
    ASSERT_TRUE(guitest::PumpUntil([name] { return wxWindow::FindFocus() == name; }, "the focus on the name"));

    guitest::HeldTimer<WinAbout> splashClock;
    new WinAbout(frame, Settings(), false);
    ASSERT_NE(nullptr, FindAbout());
    // wxUIActionSimulator sends real keystrokes to whichever window actually has the focus. A
    // splash that grabbed the focus would therefore swallow them and the check below would fail.
    wxUIActionSimulator keys;
    keys.Text("Boa");
    ASSERT_TRUE(guitest::PumpUntil([name] { return name->GetValue() == wxS("Boa"); }, "the first keys typed"));

    splashClock.RunOut();
    ASSERT_TRUE(guitest::PumpUntil([] { return FindAbout() == nullptr; }, "the splash to close itself"));
    guitest::Settle();
    // The Settle above lets the splash's closing finish before more keys are sent, so these keys
    // test where the focus ended up.
    keys.Text("thouse");
    // The streamed value shows what the control held if the remaining keys went missing or landed
    // elsewhere.
    EXPECT_TRUE(guitest::PumpUntil([name] { return name->GetValue() == wxS("Boathouse"); }, "the rest typed"))
        << name->GetValue();
    EXPECT_EQ(name, wxWindow::FindFocus());

    frame->Destroy();
    guitest::Settle();
}

} // namespace
