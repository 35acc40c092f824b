// The notice popup under Xvfb: sliding in, following its parent, closing.
#include "dialogs/WinToast.h"

#include "GuiTestSupport.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// True when GTK_THEME names a dark variant; it is used only to pick the screenshot's file name.
bool DarkTheme() {
    const char* theme = std::getenv("GTK_THEME");
    return theme && std::strstr(theme, ":dark");
}

class WinToastTest : public ::testing::Test {
protected:
    // The parent starts at a known place and size so the notice's corner position can be computed
    // from it.
    void SetUp() override {
        parent = new wxFrame(nullptr, wxID_ANY, wxS("Parent"), wxPoint(100, 80), wxSize(700, 500));
        parent->Show();
        guitest::Settle();
    }
    void TearDown() override {
        // The pointer is kept only for comparison, because Destroy defers deletion. Events are
        // pumped until the frame leaves the top-level list, so nothing from one test lingers into
        // the next.
        wxWindow* doomed = parent;
        parent->Destroy();
        guitest::PumpUntil([&] { return !wxTopLevelWindows.Find(doomed); });
    }

    // Where a fully shown notice belongs: 40 pixels in from the parent's corner.
    wxPoint Corner(WinToast* notice) const {
        // GetRight and GetBottom are inclusive, so adding 1 gives the outer edge. For a screen
        // rect starting at x 100 with width 700, GetRight is 799, and the notice's left is 800
        // minus its width minus CornerOffset.
        const wxRect outer = parent->GetScreenRect();
        const wxSize size = notice->GetSize();
        return wxPoint(outer.GetRight() + 1 - size.GetWidth() - WinToast::CornerOffset,
                       outer.GetBottom() + 1 - size.GetHeight() - WinToast::CornerOffset);
    }
    bool Settled(WinToast* notice) const {
        // A notice counts as settled once it is shown, has grown to its full height, and is no
        // longer frozen; the slide-in test shows it starts out hidden and frozen.
        return notice->IsShown() && notice->GetSize().GetHeight() == notice->GetFullHeight() && !notice->IsFrozen();
    }
    WinToast* Show(const wxString& title, const wxString& message) {
        // Notices the test does not close are destroyed along with their parent in TearDown.
        auto* notice = new WinToast(parent);
        notice->ShowMessage(title, message, wxART_INFORMATION);
        return notice;
    }
    // A destroyed top-level window leaves wxTopLevelWindows only once deletion has happened, so
    // this checks that a close has completed.
    bool Alive(WinToast* notice) const { return wxTopLevelWindows.Find(notice) != nullptr; }

    wxFrame* parent = nullptr;
};

// The recording handler is bound on the notice itself, so it sees each timer tick of the slide.
// The slide begins hidden and frozen, and the first two ticks see nothing shown.
TEST_F(WinToastTest, SlidesUpTenPixelsAtATimeIntoTheCorner) {
    auto* notice = new WinToast(parent);
    // Seen at the start of every step: how much of the notice shows.
    std::vector<int> visible;
    notice->Bind(wxEVT_TIMER, [&](wxTimerEvent& event) {
        visible.push_back(notice->IsShown() ? notice->GetSize().GetHeight() : 0);
        // A dynamically bound handler runs before the notice's own handling, and Skip lets that
        // handling still run, so each reading is taken before the step changes the height.
        event.Skip();
    });
    notice->ShowMessage(wxS("Model locked"), wxS("Nobody else can open the model until it is closed."),
                        wxART_INFORMATION);
    // ShowMessage returns before anything appears: the notice stays hidden and frozen until timer
    // steps reveal it.
    EXPECT_FALSE(notice->IsShown());
    EXPECT_TRUE(notice->IsFrozen());
    const int full = notice->GetFullHeight();
    // A full height above 20 ensures several 10-pixel steps, so the step checks below have
    // readings to compare.
    ASSERT_GT(full, 20);
    ASSERT_TRUE(guitest::PumpUntil([&] { return Settled(notice); }));

    // 0 until the first step has been taken, then 10, 20, ... below the full height.
    ASSERT_GE(visible.size(), 3u);
    EXPECT_EQ(0, visible[0]);
    EXPECT_EQ(0, visible[1]);
    // Reading i equals 10*(i-1): index 2 sees 10 and index 3 sees 20, so each tick grows the
    // notice by exactly 10 pixels.
    for (size_t i = 2; i < visible.size(); ++i)
        EXPECT_EQ(static_cast<int>(10 * (i - 1)), visible[i]) << "step " << i;
    // The last reading is below the full height but within 10 of it, so the final step adds at
    // most 10 pixels and stops exactly at the full height.
    EXPECT_LT(visible.back(), full);
    EXPECT_GE(visible.back() + 10, full);
    EXPECT_EQ(full, notice->GetSize().GetHeight());

    // Once settled, the notice sits at both the computed corner and its own target.
    EXPECT_EQ(Corner(notice), notice->GetPosition());
    EXPECT_EQ(notice->GetTarget(), notice->GetPosition());
    capture::SavePng(capture::ClientImage(notice), wxS("notice_shown"));
}

// Moving or resizing the parent changes its corner, and the notice must reach the new one. The
// test pumps events until it does, because repositioning follows the parent's events.
TEST_F(WinToastTest, FollowsTheParentWhenItMovesOrResizes) {
    WinToast* notice = Show(wxS("Model locked"), wxS("Locked."));
    ASSERT_TRUE(guitest::PumpUntil([&] { return Settled(notice); }));

    parent->Move(220, 150);
    ASSERT_TRUE(guitest::PumpUntil([&] { return notice->GetPosition() == Corner(notice); }))
        << "notice at " << notice->GetPosition().x << "," << notice->GetPosition().y;

    parent->SetSize(900, 640);
    ASSERT_TRUE(guitest::PumpUntil([&] { return notice->GetPosition() == Corner(notice); }))
        << "notice at " << notice->GetPosition().x << "," << notice->GetPosition().y;
}

// A second notice gets the same bottom-right edges as the first, so the two lie over each other at
// the corner rather than stacking. CloseAll empties the open list at once, and a second call with
// nothing open leaves the count at zero.
TEST_F(WinToastTest, SecondNoticeLiesOverTheFirstAndCloseAllDestroysBoth) {
    WinToast* first = Show(wxS("First"), wxS("One."));
    WinToast* second = Show(wxS("Second"), wxS("Two."));
    EXPECT_EQ(2u, WinToast::GetOpenNotices().GetCount());
    ASSERT_TRUE(guitest::PumpUntil([&] { return Settled(first) && Settled(second); }));
    EXPECT_EQ(first->GetPosition().x + first->GetSize().GetWidth(),
              second->GetPosition().x + second->GetSize().GetWidth());
    EXPECT_EQ(first->GetPosition().y + first->GetSize().GetHeight(),
              second->GetPosition().y + second->GetSize().GetHeight());

    WinToast::CloseAll();
    // The count drops immediately, while the windows themselves go away only after events are
    // pumped.
    EXPECT_EQ(0u, WinToast::GetOpenNotices().GetCount());
    EXPECT_TRUE(guitest::PumpUntil([&] { return !Alive(first) && !Alive(second); }));
    // Nothing left to close: no effect.
    WinToast::CloseAll();
    EXPECT_EQ(0u, WinToast::GetOpenNotices().GetCount());
}

TEST_F(WinToastTest, CloseGlyphDestroysTheNotice) {
    WinToast* notice = Show(wxS("Other users are accessing this model"), wxS("Try again later."));
    ASSERT_TRUE(guitest::PumpUntil([&] { return Settled(notice); }));
    // The close button's label is a single glyph. Clicking its centre must destroy the notice and
    // leave no window with the notice's id under the parent.
    EXPECT_EQ(wxString(wxUniChar(0x2716)), notice->GetCloseButton()->GetLabel());

    wxUIActionSimulator sim;
    const wxRect button = notice->GetCloseButton()->GetScreenRect();
    // The simulator sends a real mouse click through the native button, rather than calling a
    // handler directly.
    sim.MouseMove(button.x + button.width / 2, button.y + button.height / 2);
    sim.MouseClick();
    ASSERT_TRUE(guitest::PumpUntil([&] { return !Alive(notice); }));
    EXPECT_EQ(0u, WinToast::GetOpenNotices().GetCount());
    EXPECT_EQ(nullptr, parent->FindWindow(WinToast::ID_WINTOAST));
}

TEST_F(WinToastTest, AmpersandsInTitleAndMessageAreShownLiterally) {
    WinToast* notice = Show(wxS("Smith & Sons"), wxS("Model \"R&D budget\" is locked && shared."));
    ASSERT_TRUE(guitest::PumpUntil([&] { return Settled(notice); }));
    // GetLabelText strips mnemonic markers, so getting the ampersands back unchanged shows that
    // the labels were set as plain text.
    EXPECT_EQ(wxS("Smith & Sons"), notice->GetTitleText()->GetLabelText());
    wxString message = notice->GetMessageText()->GetLabelText();
    // The message may be wrapped to fit the notice, so line breaks are turned back into spaces
    // before comparing.
    message.Replace(wxS("\n"), wxS(" "));
    EXPECT_EQ(wxS("Model \"R&D budget\" is locked && shared."), message);
    capture::SavePng(capture::ClientImage(notice), wxS("notice_ampersand"));
    WinToast::CloseAll();
}

// The notice tells; it does not take the keyboard. Keys keep going to the
// control that had the focus when it came up, so F10 or Escape still work
// there without a click. A bare Xvfb never moves the focus: CTest runs this
// once more under a window manager, which would hand it to the notice.
TEST_F(WinToastTest, LeavesTheFocusWhereItWas) {
    auto* text = new wxTextCtrl(parent, wxID_ANY);
    parent->Raise();
    text->SetFocus();
    // Focus arrives asynchronously, so the test pumps events until the text control reports it.
    ASSERT_TRUE(guitest::PumpUntil([&] { return wxWindow::FindFocus() == text; }));

    WinToast* notice = Show(wxS("Read-only model file"), wxS("Save your changes elsewhere."));
    ASSERT_TRUE(guitest::PumpUntil([&] { return Settled(notice); }));
    // An extra settle gives any late focus change a chance to happen before the focus is checked.
    guitest::Settle();
    ASSERT_EQ(text, wxWindow::FindFocus());
    EXPECT_TRUE(parent->IsActive());

    wxUIActionSimulator keys;
    // Simulated keys go to whichever window has the focus, so the text arriving in the control
    // proves the keyboard stayed there.
    keys.Text("ok");
    EXPECT_TRUE(guitest::PumpUntil([&] { return text->GetValue() == wxS("ok"); })) << text->GetValue();
    WinToast::CloseAll();
}

// A notice that takes the keyboard gives it back, when Escape closes it, to
// the control that had it, or, where that one went meanwhile, to the control
// its window names: typing goes on there.
TEST_F(WinToastTest, EscapeGivesTheKeyboardBackToTheControlThatHadIt) {
    // Each case has a label for the trace and says whether the focused control is destroyed while
    // the notice holds the keyboard.
    struct Case {
        const char* name;
        bool controlGoes;
    };
    const Case kCases[] = {{"the control stays", false}, {"the control goes", true}};
    // Shared by both cases: the fallback named to the notice, which should get the keyboard when
    // the original control is gone.
    auto* fallback = new wxTextCtrl(parent, wxID_ANY, wxString(), wxPoint(10, 60));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh control is made per case, since the second case destroys it.
        auto* had = new wxTextCtrl(parent, wxID_ANY, wxString(), wxPoint(10, 10));
        parent->Raise();
        had->SetFocus();
        ASSERT_TRUE(guitest::PumpUntil([&] { return wxWindow::FindFocus() == had; }, "the control focused"));

        auto* notice = new WinToast(parent);
        // Opting in makes the notice take the keyboard, unlike the default checked in the focus
        // test above. The fallback names where the keyboard goes if the control that had it no
        // longer exists.
        notice->SetTakesFocus(true);
        notice->SetFocusFallback(fallback);
        notice->ShowMessage(wxS("Unsaved work kept"), wxS("Orvex ended without closing a model."), wxART_WARNING);
        ASSERT_TRUE(guitest::PumpUntil([&] { return Settled(notice) && notice->IsActive(); },
                                       "the notice to take the keyboard"));
        if (c.controlGoes)
            had->Destroy();
        guitest::Settle();
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
        ASSERT_TRUE(guitest::PumpUntil([&] { return !Alive(notice); }, "Escape to close the notice"));
        wxTextCtrl* expected = c.controlGoes ? fallback : had;
        keys.Text("ok");
        EXPECT_TRUE(guitest::PumpUntil([&] { return expected->GetValue() == wxS("ok"); }, "typing to go on"))
            << expected->GetValue();
        // Clearing keeps the next case's "ok" from being appended to this one. In the first case
        // the control is destroyed only here.
        expected->Clear();
        if (!c.controlGoes)
            had->Destroy();
        guitest::Settle();
    }
}

// White paper with the theme's light text could not be read on a dark
// theme: both come from the theme, as a readable pair. CTest runs this once
// more under GTK_THEME=Adwaita:dark.
TEST_F(WinToastTest, PaperAndInkAreAReadablePairOfTheTheme) {
    WinToast* notice = Show(wxS("Unsaved work kept"), wxS("Orvex ended without closing these models. Their working "
                                                          "copies are kept."));
    ASSERT_TRUE(guitest::PumpUntil([&] { return Settled(notice); }));
    guitest::Settle();
    const wxColour paper = notice->GetBackgroundColour();
    const wxImage shot = capture::ClientImage(notice);
    ASSERT_TRUE(shot.IsOk());
    // The paper as painted, beside the close glyph's row.
    const wxColour painted(shot.GetRed(1, shot.GetHeight() - 2), shot.GetGreen(1, shot.GetHeight() - 2),
                           shot.GetBlue(1, shot.GetHeight() - 2));
    EXPECT_LT(guitest::Contrast(paper, painted), 1.1)
        << paper.GetAsString(wxC2S_HTML_SYNTAX) << " painted as " << painted.GetAsString(wxC2S_HTML_SYNTAX);
    for (wxWindow* text :
         {static_cast<wxWindow*>(notice->GetTitleText()), static_cast<wxWindow*>(notice->GetMessageText())}) {
        // The 4.5 threshold is checked twice: for the label's declared colour against the paper,
        // and for the strongest contrast found inside the label's area of the screenshot.
        EXPECT_GE(guitest::Contrast(text->GetForegroundColour(), paper), 4.5)
            << text->GetForegroundColour().GetAsString(wxC2S_HTML_SYNTAX) << " on "
            << paper.GetAsString(wxC2S_HTML_SYNTAX);
        // The label's screen position is converted to the notice's client coordinates, which match
        // the screenshot's origin.
        const wxRect rect(notice->ScreenToClient(text->GetScreenPosition()), text->GetSize());
        EXPECT_GE(guitest::StrongestContrast(shot, rect, painted), 4.5) << "as painted";
    }
    capture::SavePng(shot, DarkTheme() ? wxS("dark_notice") : wxS("light_notice"));
    WinToast::CloseAll();
}

// A list longer than the screen is tall scrolls inside a notice that keeps
// its heading and close glyph on the screen; one that takes the keyboard
// scrolls by it, and Escape puts it away and gives the keyboard back.
TEST_F(WinToastTest, ALongMessageScrollsOnTheScreenAndEscapeClosesIt) {
    // The parent is made large, and the message has 60 two-line entries plus a header and a last
    // line, meant to be taller than the screen.
    parent->SetSize(0, 0, 1000, 700);
    wxString message = wxS("Orvex ended without closing these models:\n\n");
    for (int i = 0; i < 60; ++i)
        message += wxString::Format(wxS("Model 'Kitchen %d' (Mon 3 Jun 2024):\n/home/someone/.local/state/orvex-uvr/"
                                        "~OVX%d-Ab12Cd.orvex\n"),
                                    i, 1000 + i);
    message += wxS("\nThe last line.");
    auto* notice = new WinToast(parent);
    notice->SetTakesFocus(true);
    notice->ShowMessage(wxS("Unsaved work kept"), message, wxART_WARNING);
    ASSERT_TRUE(guitest::PumpUntil([&] { return Settled(notice); }));
    guitest::Settle();

    // The whole notice, its heading and its close button must lie within the first display's
    // client area. The notice's height must also leave CornerOffset free twice within it.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Contains(notice->GetScreenRect()))
        << notice->GetScreenRect().y << "+" << notice->GetScreenRect().height;
    EXPECT_LE(notice->GetSize().GetHeight(), screen.GetHeight() - 2 * WinToast::CornerOffset);
    EXPECT_TRUE(screen.Contains(notice->GetTitleText()->GetScreenRect()));
    EXPECT_TRUE(screen.Contains(notice->GetCloseButton()->GetScreenRect()));
    wxScrolledWindow* pane = notice->GetMessagePane();
    // The pane's virtual height is larger than its visible height, which shows the message scrolls
    // inside it. Its client width is still at least the text's width.
    ASSERT_GT(pane->GetVirtualSize().GetHeight(), pane->GetClientSize().GetHeight());
    EXPECT_GE(pane->GetClientSize().GetWidth(), notice->GetMessageText()->GetSize().GetWidth());

    // With SetTakesFocus, the keyboard goes to the scrolling pane itself, so Page Down keys scroll
    // it.
    ASSERT_TRUE(guitest::PumpUntil([&] { return notice->IsActive() && wxWindow::FindFocus() == pane; },
                                   "the notice to take the keyboard"));
    wxUIActionSimulator keys;
    // Forty Page Down presses are sent. The check waits until the view has moved and the scroll
    // position plus the thumb size reaches the range, meaning the pane is at its bottom.
    for (int i = 0; i < 40; ++i)
        keys.Char(WXK_PAGEDOWN);
    EXPECT_TRUE(guitest::PumpUntil(
        [&] {
            int x = 0, y = 0;
            pane->GetViewStart(&x, &y);
            return y > 0 && pane->GetScrollPos(wxVERTICAL) + pane->GetScrollThumb(wxVERTICAL) >=
                                pane->GetScrollRange(wxVERTICAL);
        },
        "Page Down to reach the end"));
    guitest::Settle();
    capture::SavePng(capture::ClientImage(notice), wxS("notice_long_scrolled"));

    keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(guitest::PumpUntil([&] { return !Alive(notice); }, "Escape to close the notice"));
    EXPECT_EQ(0u, WinToast::GetOpenNotices().GetCount());
    // After the notice closes, the parent window must become active again.
    EXPECT_TRUE(guitest::PumpUntil([&] { return parent->IsActive(); }, "the keyboard back with the window"));
}

// The notice is made by class name through wx's dynamic-class registry and created with no parent.
// ShowMessage then never shows it, yet it counts as open until it is destroyed.
TEST(WinToastAlone, WithoutParentItIsNeverShownAndCanBeMadeByName) {
    auto* notice = wxDynamicCast(wxCreateDynamicObject(wxS("WinToast")), WinToast);
    ASSERT_NE(nullptr, notice);
    ASSERT_TRUE(notice->Create(nullptr, WinToast::ID_WINTOAST, wxS("WinToast")));
    // The window name is "dialog", even though "WinToast" was passed to Create.
    EXPECT_EQ(wxS("dialog"), notice->GetName());
    // wxWS_EX_BLOCK_EVENTS stops command events from propagating past this window to its parent.
    EXPECT_TRUE(notice->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    notice->ShowMessage(wxS("Title"), wxS("Message"), wxART_ERROR);
    guitest::Settle();
    EXPECT_FALSE(notice->IsShown());
    EXPECT_EQ(1u, WinToast::GetOpenNotices().GetCount());
    notice->Destroy();
    guitest::Settle();
    EXPECT_EQ(0u, WinToast::GetOpenNotices().GetCount());
}

} // namespace
