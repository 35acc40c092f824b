// A user who presses F4 and types a name at once after the start: the
// start-up splash goes in the middle of the name, and takes none of it.
#include "OrvexAppRun.h"
#include "WindowCapture.h"

#include "app/MainFrame.h"
#include "dialogs/WinAbout.h"
#include "model/Model.h"
#include "views/tree/KZTreeCtrl.h"

#include "HeldTimer.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <memory>

namespace {

// The splash goes when the test says, not when a busy machine lets it.
std::unique_ptr<guitest::HeldTimer<WinAbout>> g_splashClock;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Boathouse.orvex");
}

TEST(FrameSplashTyping, ANameTypedAfterF4KeepsItsFirstLettersWhenTheSplashGoes) {
    const testseam::Restore release([] { g_splashClock.reset(); });
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    KZTreeCtrl* tree = frame->GetTree();
    // The splash is still up: its clock is held.
    ASSERT_NE(nullptr, apprun::Splash());
    // Keys go to whichever window has the keyboard, so the tree must have it before F4.
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard in the tree"));

    const size_t before = model->GetAlternativeCount();
    wxUIActionSimulator keys;
    // F4 adds an alternative and opens its name editor.
    keys.Char(WXK_F4);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            // Both are needed: typing before the editor has the keyboard would land elsewhere.
            return model->GetAlternativeCount() == before + 1 && tree->GetEditControl() &&
                   wxWindow::FindFocus() == tree->GetEditControl();
        },
        "F4's new alternative in the name editor"));
    keys.Text("Boa");
    ASSERT_TRUE(
        guitest::PumpUntil([&] { return tree->GetEditControl() && tree->GetEditControl()->GetValue() == "Boa"; },
                           "the first letters in the name editor"));

    // Fires the held splash timer now, mid-name.
    g_splashClock->RunOut();
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash gone"));
    // The rest of the name goes in once the splash is gone; Return ends the edit.
    keys.Text("thouse");
    keys.Char(WXK_RETURN);
    // The editor closed with the whole name, first letters included.
    EXPECT_TRUE(guitest::PumpUntil([&] { return !tree->GetEditControl() && model->FindAlternative(wxS("Boathouse")); },
                                   "the new alternative named whole"))
        << (tree->GetEditControl() ? tree->GetEditControl()->GetValue() : wxString());
    // Only the one alternative was added.
    EXPECT_EQ(before + 1, model->GetAlternativeCount());
    capture::SavePng(capture::ClientImage(frame), wxS("splash_typing_named"));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        // Made before start-up, so the splash's timer is held from the first.
        g_splashClock = std::make_unique<guitest::HeldTimer<WinAbout>>();
        return apprun::CopySample(ModelPath());
    };
    return options;
}
