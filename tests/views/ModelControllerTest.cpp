// The controller's node gestures, its questions in message boxes over the
// frame and its registered dialog, over a real model file with a recording
// output sink; message boxes are answered by script.
#include "views/ModelController.h"

#include "GuiTestSupport.h"
#include "RecordingSink.h"
#include "model/ModelXMLDocument.h"
#include "views/tree/TreeNodeData.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <map>
#include <optional>

namespace {

using namespace xmltest;
using viewtest::ControlledModel;

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Orvex UVR"), wxPoint(10, 10), wxSize(400, 300));
        frame->Show();
        guitest::Settle();
    }
    void TearDown() override {
        frame->Destroy();
        guitest::Settle();
    }
    DecisionMaker* User(Model& model) { return model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID()); }
    wxFrame* frame = nullptr;
};

// Deletes with the interactive flag false need no scripted answer. Each deleted item writes
// exactly one line to the sink, and the undo record set beforehand is still the same pointer
// afterwards, so these deletes neither replace nor clear it.
TEST_F(ControllerTest, NonInteractiveDeletesAskNothingAndLeaveTheUndoRecord) {
    ControlledModel m(wxS("Deletes"));
    DecisionMaker* user = User(*m.model);
    Alternative* house = AddAlternative(*m.model, wxS("House"));
    Criterion* comfort = AddCriterion(*m.model, m.Root(), wxS("Comfort"));
    Criterion* space = AddCriterion(*m.model, comfort, wxS("Space"));
    Measurement* rating = AddMeasurement(*m.model, space, wxS("R"), MeasurementRating, false, user, {{house, 5.0}});
    // A placeholder record, so that the final pointer comparison can show whether any delete
    // touched the undo slot.
    m.undo.SetRecord(std::make_unique<UndoRecord>(ItemKindAlternative));
    const UndoRecord* held = m.undo.GetRecord();

    TreeNodeData ratingNode(rating);
    EXPECT_TRUE(m.controller.DeleteItem(&ratingNode, false));
    EXPECT_EQ(0u, space->GetMeasurementCount());
    // Deleting Comfort takes Space and its rating along, which leaves the root childless, yet the
    // sink gets only the one line for Comfort.
    EXPECT_TRUE(m.controller.GetCommands().DeleteItem(comfort, false)); // with its subtree
    EXPECT_EQ(0u, m.Root()->GetChildCount());
    EXPECT_TRUE(m.controller.GetCommands().DeleteItem(house, false));
    const std::vector<wxString> expected = {wxS("Rating \"R\" deleted."), wxS("Criterion \"Comfort\" deleted."),
                                            wxS("Alternative \"House\" deleted.")};
    EXPECT_EQ(expected, m.sink.lines);
    EXPECT_EQ(held, m.undo.GetRecord());

    // Nothing to delete, a decision maker, and the root criterion are refused.
    EXPECT_FALSE(m.controller.DeleteItem(nullptr, false));
    // A decision maker wrapped as a tree node is refused by DeleteItem, as is the root criterion
    // below; the root remains afterwards.
    TreeNodeData userNode(user);
    EXPECT_FALSE(m.controller.DeleteItem(&userNode, false));
    EXPECT_FALSE(m.controller.GetCommands().DeleteItem(m.Root(), false));
    EXPECT_NE(nullptr, m.Root());
}

// Interactive deletes ask through a message box titled with the frame's title. The first scripted
// answer, No, leaves Comfort in place; the second, Yes, deletes it and leaves a RemoveItemUndo
// whose parent is the root, which is where undo puts the subtree back.
TEST_F(ControllerTest, InteractiveDeleteAsksThenUndoBringsTheSubtreeBack) {
    ControlledModel m(wxS("Interactive"));
    m.controller.SetFrame(frame);
    DecisionMaker* user = User(*m.model);
    Alternative* house = AddAlternative(*m.model, wxS("House"));
    Criterion* comfort = AddCriterion(*m.model, m.Root(), wxS("Comfort"), false, wxS("all of it"));
    Criterion* space = AddCriterion(*m.model, comfort, wxS("Space"));
    Criterion* light = AddCriterion(*m.model, comfort, wxS("Light"));
    DecisionMaker* anna = AddDecisionMaker(*m.model, wxS("Anna"), 1);
    AddMeasurement(*m.model, space, wxS("Space R"), MeasurementRating, false, user, {{house, 70.0}});
    AddMeasurement(*m.model, space, wxS("Anna R"), MeasurementRating, false, anna, {{house, 40.0}});
    AddMeasurement(*m.model, comfort, wxS("W"), MeasurementCriteriaWeighting, false, user,
                   {{space, 2.0}, {light, 1.0}});
    const int userId = user->GetID();
    const int annaId = anna->GetID();

    guitest::ModalScript script;
    // Answers are taken in order, one for each box shown: No for the first question, Yes for the
    // second.
    script.Then(wxID_NO).Then(wxID_YES);
    TreeNodeData node(comfort);
    EXPECT_FALSE(m.controller.DeleteItem(&node, true));
    EXPECT_EQ(1u, m.Root()->GetChildCount());
    ASSERT_TRUE(m.controller.DeleteItem(&node, true));
    ASSERT_EQ(2u, script.Messages().size());
    EXPECT_EQ(wxS("Are you sure you want to delete the criterion \"Comfort\"?"), script.Messages()[0]);
    EXPECT_EQ(wxS("Orvex UVR"), script.Titles()[0]);
    EXPECT_EQ(0u, m.Root()->GetChildCount());
    auto* record = dynamic_cast<RemoveItemUndo*>(m.undo.GetRecord());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(m.Root(), record->GetParentCriterion());

    // Cleared so that only the lines written while undoing are compared.
    m.sink.lines.clear();
    ASSERT_TRUE(m.undo.Undo(nullptr));
    Criterion* back = m.Root()->FindChildByName(wxS("Comfort"));
    ASSERT_NE(nullptr, back);
    // Comfort was added with its preference flag false and a comment, and undo restores both.
    EXPECT_FALSE(back->IsPreferredHigher());
    EXPECT_EQ(wxS("all of it"), back->GetComments());
    Criterion* spaceBack = back->FindChildByName(wxS("Space"));
    ASSERT_NE(nullptr, spaceBack);
    // Every decision maker's rating comes back, each with its own owner.
    ASSERT_EQ(2u, spaceBack->GetMeasurementCount());
    // The ratings are keyed by their owner's ID, so the check does not depend on the order in
    // which undo re-creates them.
    std::map<int, double> byOwner;
    for (size_t i = 0; i < spaceBack->GetMeasurementCount(); ++i) {
        Measurement* rating = spaceBack->GetMeasurement(i);
        ASSERT_NE(nullptr, rating->GetDecisionMaker());
        byOwner[rating->GetDecisionMaker()->GetID()] = ValueOf(*m.model, rating, wxS("House"));
    }
    EXPECT_EQ((std::map<int, double>{{userId, 70.0}, {annaId, 40.0}}), byOwner);
    ASSERT_EQ(1u, back->GetMeasurementCount());
    EXPECT_EQ(2.0, ValueOf(*m.model, back->GetMeasurement(0), wxS("Space")));
    // Undo logs each re-created item as added, going depth first: a criterion, then its ratings,
    // then the next sibling. The parent's weighting W comes last because it refers to both
    // children.
    const std::vector<wxString> expected = {wxS("New criterion 'Comfort' added."), wxS("New criterion 'Space' added."),
                                            wxS("New rating 'Space R' added."),    wxS("New rating 'Anna R' added."),
                                            wxS("New criterion 'Light' added."),   wxS("New weighting 'W' added.")};
    EXPECT_EQ(expected, m.sink.lines);

    // While a tree drag moves a node, the question speaks of moving; a
    // decision maker's permission is asked after the answer.
    script.Then(wxID_YES);
    // With DeleteReason::Move the question speaks of moving. Pending() being zero shows that the
    // one Yes was used.
    EXPECT_TRUE(m.Commands().DeleteItem(house, DeleteReason::Move));
    EXPECT_EQ(wxS("Are you sure you want to move the alternative \"House\"?"), script.Messages().back());
    EXPECT_EQ(0u, script.Pending());
}

// A failed model operation ends a registered dialog with 0, then the sink
// reports the error; without an error the step reports nothing.
TEST_F(ControllerTest, ModelFailureEndsTheRegisteredDialogFirst) {
    // The read-only role makes NewAlternative fail with a permission error while the registered
    // dialog is modal.
    ControlledModel m(wxS("Failure"));
    m.model->GetPermissionChecker().SetRole(Role::ReadOnly);
    wxDialog dialog(frame, wxID_ANY, wxS("Properties"));
    m.controller.SetModalDialog(&dialog);
    std::vector<int> errorsWhileModal;
    bool modalWhenReported = true;
    // Records whether the dialog was still modal at the moment the sink reported. False shows that
    // the controller ended the dialog before reporting.
    m.sink.onReport = [&] {
        modalWhenReported = dialog.IsModal();
    };
    // CallAfter runs the failing command from inside the dialog's modal loop, once ShowModal has
    // started.
    dialog.CallAfter([&] {
        // A non-null sentinel, so the check below proves that the failed call writes nullptr into
        // its output.
        Alternative* created = reinterpret_cast<Alternative*>(1);
        EXPECT_FALSE(m.controller.GetCommands().NewAlternative(nullptr, &created));
        EXPECT_EQ(nullptr, created);
        errorsWhileModal = m.sink.errors;
    });
    // ShowModal returns only because the controller ends the dialog, and it ends it with 0.
    // Afterwards the controller no longer holds the dialog, and nothing is logged or recorded for
    // undo.
    EXPECT_EQ(0, dialog.ShowModal());
    EXPECT_EQ(std::vector<int>{ModelErrorPermission}, errorsWhileModal);
    EXPECT_FALSE(modalWhenReported);
    EXPECT_EQ(nullptr, m.controller.GetModalDialog());
    EXPECT_TRUE(m.sink.lines.empty());
    EXPECT_EQ(nullptr, m.undo.GetRecord());

    // ClearUndo through the commands drops whatever record the keeper holds.
    m.undo.SetRecord(std::make_unique<UndoRecord>(ItemKindAlternative));
    m.controller.GetCommands().ClearUndo();
    EXPECT_EQ(nullptr, m.undo.GetRecord());
}

// A label edit passes when the node may be renamed and the name keeps the
// rule; a bad name is named in a box over the frame, a refused node silently.
TEST_F(ControllerTest, LabelCheckNeedsTheRenamePermissionAndAValidName) {
    // Labels are checked against the rename permission first, then against the name rule. The
    // item's name never changes here, because ValidateLabel only checks.
    ControlledModel m(wxS("Labels"));
    m.controller.SetFrame(frame);
    Alternative* house = AddAlternative(*m.model, wxS("House"));
    // A node reaches the model's permissions through its tree.
    struct Host : TreeNodeHost {
        PermissionChecker* checker = nullptr;
        TreeGestures* GetGestures() const override { return nullptr; }
        PermissionChecker* GetPermissionChecker() const override { return checker; }
        bool Offers(const wxString&) const override { return false; }
        bool IsDragging() const override { return false; }
        TreeNodeData* GetNodeData(const wxTreeItemId&) const override { return nullptr; }
    } host;
    host.checker = &m.model->GetPermissionChecker();
    TreeNodeData node(house);
    node.SetTree(&host, 1);
    guitest::ModalScript script;
    // A single OK is scripted because only the invalid name shows a box. The null node and the
    // read-only refusal add no message, so the count stays at one.
    script.Then(wxID_OK);
    EXPECT_TRUE(m.controller.ValidateLabel(&node, wxS("Cottage")));
    EXPECT_EQ(0u, script.Messages().size());
    EXPECT_FALSE(m.controller.ValidateLabel(&node, wxS("Commute/Time")));
    ASSERT_EQ(1u, script.Messages().size());
    EXPECT_EQ(ModelItem::InvalidNameMessage(), script.Messages()[0]);
    EXPECT_FALSE(m.controller.ValidateLabel(nullptr, wxS("Cottage")));
    m.model->GetPermissionChecker().SetRole(Role::ReadOnly);
    EXPECT_FALSE(m.controller.ValidateLabel(&node, wxS("Cottage")));
    EXPECT_EQ(1u, script.Messages().size());
    EXPECT_EQ(wxS("House"), house->GetName());
}

} // namespace
