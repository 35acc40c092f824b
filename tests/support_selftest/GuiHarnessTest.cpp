// Proves the GUI runner: a real frame, a real button, a scripted message box
// and a screenshot.
#include "GuiTestSupport.h"

#include "views/shared/UiDrawing.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/filename.h>

namespace {

class ProbeFrame : public wxFrame {
public:
    ProbeFrame() : wxFrame(nullptr, wxID_ANY, wxS("Harness"), wxPoint(20, 20), wxSize(320, 200)) {
        auto* panel = new wxPanel(this);
        panel->SetBackgroundColour(UiDrawing::BlueColour());
        button = new wxButton(panel, wxID_ANY, wxS("Press"));
        label = new wxStaticText(panel, wxID_ANY, wxS("not pressed"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(button, 0, wxALL, 10);
        sizer->Add(label, 0, wxALL, 10);
        panel->SetSizer(sizer);
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            ++presses;
            answer = wxMessageBox(wxS("Continue?"), wxS("Orvex UVR"), wxYES_NO, this);
            label->SetLabel(answer == wxYES ? wxS("yes") : wxS("no"));
        });
    }
    wxButton* button = nullptr;
    wxStaticText* label = nullptr;
    int presses = 0;
    int answer = 0;
};

// A simulated key goes down and up in two requests to the server; on a loaded
// machine the test may not run again before the repeat delay has passed, and
// the server would type the key again. The test's display never repeats.
TEST(GuiHarness, AKeyHeldPastTheRepeatDelayIsTypedOnce) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Keys"), wxPoint(20, 20), wxSize(320, 120));
    auto* text = new wxTextCtrl(frame, wxID_ANY);
    frame->Show();
    text->SetFocus();
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(text); }, "the keyboard in the text"));

    wxUIActionSimulator keys;
    keys.KeyDown('X');
    // The test held up between the two halves, as a busy machine holds it.
    wxMilliSleep(1500);
    keys.KeyUp('X');
    ASSERT_TRUE(guitest::PumpUntil([&] { return !text->GetValue().empty(); }, "the key typed"));
    guitest::Settle();
    EXPECT_EQ(wxS("x"), text->GetValue());
    frame->Destroy();
    guitest::Settle();
}

TEST(GuiHarness, ClickAnswersMessageBoxAndSavesScreenshot) {
    auto* frame = new ProbeFrame;
    frame->Show();
    guitest::Settle();

    guitest::ModalScript script;
    script.Then(wxID_YES); // dialogs answer ids; wxMessageBox maps them to wxYES

    wxUIActionSimulator sim;
    const wxRect r = frame->button->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    sim.MouseClick();
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->presses == 1; }));

    EXPECT_EQ(wxYES, frame->answer);
    EXPECT_EQ(wxS("yes"), frame->label->GetLabel());
    ASSERT_EQ(1u, script.Messages().size());
    EXPECT_EQ(wxS("Continue?"), script.Messages()[0]);

    const wxString png = guitest::SaveScreenshot(frame, wxS("gui_harness"));
    ASSERT_FALSE(png.empty());
    EXPECT_GT(wxFileName::GetSize(png), 100u);

    // The panel's blue is really on screen.
    wxImage shot(png, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(shot.IsOk());
    const wxPoint inside(shot.GetWidth() - 5, shot.GetHeight() - 5); // the blue panel fills the client area
    EXPECT_EQ(UiDrawing::BlueColour().Red(), shot.GetRed(inside.x, inside.y));
    EXPECT_EQ(UiDrawing::BlueColour().Blue(), shot.GetBlue(inside.x, inside.y));
    frame->Destroy();
}

} // namespace
