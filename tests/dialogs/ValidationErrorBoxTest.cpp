// The validation error box over a real editing window.
#include "dialogs/ItemValidation.h"

#include "GuiTestSupport.h"
#include "model/Criterion.h"
#include "model/ModelItem.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace {

// A minimal rename window: OK validates the typed name the way the item
// dialogs do.
class RenameFrame : public wxFrame {
public:
    // The frame owns text and ok as child windows, but item_ is only borrowed, so the item must
    // outlive the frame. The OK handler passes the frame as the parent window, so any box
    // ValidateItemName shows belongs to this frame. accepted holds the answer of the latest press
    // only.
    explicit RenameFrame(ModelItem* item)
        : wxFrame(nullptr, wxID_ANY, wxS("Rename"), wxPoint(30, 30), wxSize(320, 120)), item_(item) {
        text = new wxTextCtrl(this, wxID_ANY);
        ok = new wxButton(this, wxID_OK, wxS("OK"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(text, 0, wxEXPAND | wxALL, 8);
        sizer->Add(ok, 0, wxALL, 8);
        SetSizer(sizer);
        ok->Bind(wxEVT_BUTTON,
                 [this](wxCommandEvent&) { accepted = ValidateItemName(*item_, text->GetValue(), this); });
    }
    // Builds a button event and hands it straight to the button's handler. The bound lambda
    // therefore runs synchronously, before PressOk returns, with no mouse input. SetEventObject
    // makes the event carry the button as its sender, as a real click would.
    void PressOk() {
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
    }
    wxTextCtrl* text = nullptr;
    wxButton* ok = nullptr;
    bool accepted = false;

private:
    ModelItem* item_;
};

// A name containing "/" is refused. The error box is parented to the rename frame, has an error
// icon and only an OK button, and its caption uses the item's current name. A name with a space is
// then accepted and shows no second box.
TEST(ValidationErrorBox, RefusedNameShowsErrorBoxOverTheWindow) {
    Alternative item(3, wxS("House"));
    auto* frame = new RenameFrame(&item);
    frame->Show();
    guitest::Settle();

    guitest::ModalScript script;
    wxWindow* parentSeen = nullptr;
    long styleSeen = 0;
    // The answer records what the box was built with. If the box is not a wxMessageDialogBase,
    // styleSeen stays 0 and the icon and button checks below fail rather than crash.
    script.Then([&](wxDialog* box) {
        parentSeen = box->GetParent();
        if (auto* message = dynamic_cast<wxMessageDialogBase*>(box))
            styleSeen = message->GetMessageDialogStyle();
        return wxID_OK;
    });

    // ChangeValue sets the text without sending a text-changed event; only the OK press triggers
    // validation.
    frame->text->ChangeValue(wxS("Flat/2"));
    frame->PressOk();
    EXPECT_FALSE(frame->accepted);
    ASSERT_EQ(1u, script.Messages().size());
    // The caption names the item as it is, not the refused proposal.
    EXPECT_EQ(wxS("Orvex UVR:  Alternative 'House'"), script.Titles()[0]);
    EXPECT_EQ(ModelItem::InvalidNameMessage(), script.Messages()[0]);
    EXPECT_EQ(frame, parentSeen);
    EXPECT_TRUE(styleSeen & wxICON_ERROR);
    EXPECT_TRUE(styleSeen & wxOK);
    EXPECT_FALSE(styleSeen & wxCANCEL);

    frame->text->ChangeValue(wxS("Flat 2"));
    frame->PressOk();
    EXPECT_TRUE(frame->accepted);
    // The count is still one, so an accepted name shows no box at all.
    EXPECT_EQ(1u, script.Messages().size());
    EXPECT_EQ(wxS("House"), item.GetName()); // validation never changes the item
    // Destroy only queues the frame for deletion; guitest::Settle runs before the test ends so
    // later tests do not meet this frame.
    frame->Destroy();
    guitest::Settle();
}

// Comments are accepted up to 1024 characters and refused from 1025, with one box captioned by the
// item's kind and name. Passing a null parent makes both checks return false without showing
// anything.
TEST(ValidationErrorBox, CommentsAndTheWindowlessCheck) {
    Criterion item(1, wxS("Price"), true);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("Properties"));
    guitest::ModalScript script;
    // Only one answer is queued, matching the single box the 1025-character comment should raise.
    script.Then(wxID_OK);

    // Boundary pair: 1024 characters pass with no box, one more fails with exactly one box.
    EXPECT_TRUE(ValidateItemComments(item, wxString('c', 1024), frame));
    EXPECT_FALSE(ValidateItemComments(item, wxString('c', 1025), frame));
    ASSERT_EQ(1u, script.Messages().size());
    EXPECT_EQ(ModelItem::InvalidCommentsMessage(), script.Messages()[0]);
    EXPECT_EQ(wxS("Orvex UVR:  Criterion 'Price'"), script.Titles()[0]);

    // Without a window the checks only answer.
    EXPECT_FALSE(ValidateItemName(item, wxString(), nullptr));
    // Even a comment far over the limit shows no box without a parent window, which is why the
    // count below stays at one.
    EXPECT_FALSE(ValidateItemComments(item, wxString('c', 2000), nullptr));
    EXPECT_EQ(1u, script.Messages().size());
    frame->Destroy();
    guitest::Settle();
}

// Not a message box, but the other window the items meet: the model tree's
// node handle goes into an item and comes back usable by the tree.
TEST(ModelTreeItemId, RoundTripsThroughATreeControl) {
    // The handles stored with SetTreeItemId and SetWeightsItem must come back equal to the
    // originals and still resolve in the tree that made them.
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Tree"));
    auto* tree = new wxTreeCtrl(frame, wxID_ANY);
    const wxTreeItemId root = tree->AddRoot(wxS("Goal"));
    const wxTreeItemId node = tree->AppendItem(root, wxS("Price"));
    Criterion criterion(2, wxS("Price"), true);
    criterion.SetTreeItemId(node);
    criterion.SetWeightsItem(root);
    // Reading the node's label through the returned handle shows it still addresses the right tree
    // node.
    EXPECT_EQ(wxS("Price"), tree->GetItemText(criterion.GetTreeItemId()));
    const wxTreeItemId back = criterion.GetTreeItemId();
    EXPECT_TRUE(back == node);
    EXPECT_TRUE(criterion.GetWeightsItem() == root);
    frame->Destroy();
    guitest::Settle();
}

} // namespace
