// The four-answer confirmation, shown for real and answered by clicks.
#include "GuiTestSupport.h"

#include "dialogs/WinConfirmAction.h"
#include "model/Criterion.h"
#include "model/ImportRules.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

namespace {

// Clicks a button of the dialog once its modal loop runs.
void ClickLater(WinConfirmAction& dialog, int buttonId) {
    // CallAfter holds the click until the dialog's modal loop processes events. The dialog is
    // captured by reference, which works because it lives on the caller's stack while ShowModal
    // runs.
    dialog.CallAfter([&dialog, buttonId] {
        auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(buttonId));
        ASSERT_NE(nullptr, button);
        wxCommandEvent click(wxEVT_BUTTON, buttonId);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    });
}

// Each test gets a shown owner frame, settled before use and destroyed afterwards.
class ConfirmActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Owner"), wxPoint(20, 20), wxSize(500, 400));
        frame->Show();
        guitest::Settle();
    }
    void TearDown() override {
        frame->Destroy();
        guitest::Settle();
    }
    wxFrame* frame = nullptr;
};

// The four buttons end ShowModal with 0 to 3 in this order: Yes, Yes To All, No, No To All.
TEST_F(ConfirmActionTest, EachButtonEndsWithItsAnswer) {
    const struct {
        int button;
        int result;
    } cases[] = {
        {WinConfirmAction::ID_YES, 0},
        {WinConfirmAction::ID_YES_TO_ALL, 1},
        {WinConfirmAction::ID_NO, 2},
        {WinConfirmAction::ID_NO_TO_ALL, 3},
    };
    for (const auto& c : cases) {
        // A fresh dialog for each button, since each one ends its modal loop.
        WinConfirmAction dialog(frame, wxS("Alternative:  House"), wxS("Confirm Action"));
        ClickLater(dialog, c.button);
        EXPECT_EQ(c.result, dialog.ShowModal()) << c.button;
    }
}

TEST_F(ConfirmActionTest, ClosingTheWindowCountsAsNo) {
    WinConfirmAction dialog(frame, wxS("Alternative:  House"), wxS("Confirm Action"));
    // Closing through the window gives 2, the same code as No.
    dialog.CallAfter([&dialog] { dialog.Close(); });
    EXPECT_EQ(2, dialog.ShowModal());
}

TEST_F(ConfirmActionTest, EnterChoosesYes) {
    WinConfirmAction dialog(frame, wxS("Alternative:  House"), wxS("Confirm Action"));
    auto* yes = dynamic_cast<wxButton*>(dialog.FindWindow(WinConfirmAction::ID_YES));
    ASSERT_NE(nullptr, yes);
    // Yes is the default item, which is why Enter should choose it.
    EXPECT_EQ(yes, dialog.GetDefaultItem());
    // Waits until the dialog is visible and settled before focusing Yes, so the synthetic Return
    // reaches the shown dialog.
    dialog.CallAfter([&dialog] {
        guitest::WaitUntilSeen(&dialog);
        guitest::Settle();
        dialog.FindWindow(WinConfirmAction::ID_YES)->SetFocus();
        wxUIActionSimulator keys;
        keys.Char(WXK_RETURN);
        // A display that drops synthetic keys must not hang the test.
        if (!guitest::PumpUntil([&dialog] { return !dialog.IsModal(); }))
            dialog.EndModal(-1);
    });
    EXPECT_EQ(0, dialog.ShowModal());
}

TEST_F(ConfirmActionTest, ShowsTitleMessageIconAndGrowsWithTheMessage) {
    // The constructor that takes an ID shows a placeholder message and no icon. The one that takes
    // a message and title uses ID_WINCONFIRMACTION as its window ID.
    WinConfirmAction plain(frame, wxID_ANY, wxS("Confirm Action"));
    EXPECT_EQ(wxS("A message"), plain.GetMessageText()->GetLabel());
    EXPECT_FALSE(plain.GetIcon()->GetBitmap().IsOk());
    EXPECT_EQ(WinConfirmAction::ID_WINCONFIRMACTION, WinConfirmAction(frame, wxS("x"), wxS("y")).GetId());

    const wxString message = wxS("Criterion:  Criteria\\Running costs per year including insurance\\Fuel\n\n"
                                 "This item does not exist in the model.  Create a new item?");
    WinConfirmAction dialog(frame, message, wxS("Import: criteria"));
    EXPECT_EQ(wxS("Import: criteria"), dialog.GetTitle());
    EXPECT_EQ(message, dialog.GetMessageText()->GetLabel());
    // An item name with "&" is shown as it is, not as a mnemonic.
    const wxString withAmpersand = wxS("Alternative:  R&D\n\nReplace it?");
    // GetLabelText strips mnemonic markers. Equality with the raw text therefore shows the "&" was
    // escaped rather than taken as a mnemonic.
    EXPECT_EQ(withAmpersand, WinConfirmAction(frame, withAmpersand, wxS("Import")).GetMessageText()->GetLabelText());
    EXPECT_TRUE(dialog.GetIcon()->GetBitmap().IsOk());
    // The long, multi-line message makes the dialog taller than the plain one and wide enough to
    // show the text at its best width.
    EXPECT_GT(dialog.GetSize().GetHeight(), plain.GetSize().GetHeight());
    EXPECT_GE(dialog.GetClientSize().GetWidth(), dialog.GetMessageText()->GetBestSize().GetWidth());

    dialog.CallAfter([&dialog] {
        guitest::Settle();
        guitest::SaveScreenshot(&dialog, wxS("WinConfirmAction"));
        // Ends the loop with 2 after the screenshot; the result is not checked.
        dialog.EndModal(2);
    });
    dialog.ShowModal();
}

// The rules' question through the real dialog: message, title and parent
// reach it, and Yes To All is remembered by the rule.
TEST_F(ConfirmActionTest, ImportRuleAsksThroughTheDialog) {
    // A criterion rule that asks in both merge modes, under the root criterion, and asks through a
    // WinConfirmAction over the frame.
    Criterion root(1, wxS("Criteria"), true);
    CriterionMatchRule rule;
    rule.SetMode(MergeAsk, MergeAsk);
    rule.SetParent(&root);
    rule.SetConfirmFunction(WinConfirmAction::AskingOver(frame));

    guitest::ModalScript script;
    wxString message;
    wxWindow* parent = nullptr;
    // Returning 1 answers Yes To All, the code that button gives in EachButtonEndsWithItsAnswer.
    script.Then([&](wxDialog* dialog) {
        auto* confirm = dynamic_cast<WinConfirmAction*>(dialog);
        if (confirm)
            message = confirm->GetMessageText()->GetLabel();
        parent = dialog->GetParent();
        return 1; // Yes To All
    });
    // With no existing item the rule asks once and the answer gives MergeCreate. The second name
    // gets MergeCreate from the remembered answer, so only one dialog appears.
    EXPECT_EQ(MergeCreate, rule.Resolve(wxS("Quality"), nullptr));
    EXPECT_EQ(MergeCreate, rule.Resolve(wxS("Comfort"), nullptr)); // remembered, not asked
    EXPECT_EQ(0u, script.Pending());
    EXPECT_EQ(wxS("Confirm Action"), script.Titles().at(0));
    // The question names the kind and the path from the rule's parent to the new name.
    EXPECT_EQ(wxS("Criterion:  Criteria\\Quality\n\nThis item does not exist in the model.  Create a new item?"),
              message);
    EXPECT_EQ(frame, parent);
}

} // namespace
