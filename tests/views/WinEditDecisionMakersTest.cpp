// The decision makers dialog over a real model file.
#include "TreeTestSupport.h"
#include "storage/DBConnection.h"
#include "storage/DBManager.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "views/rulers/RulerView.h"
#include "views/itemdialogs/WinEditDecisionMakers.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace {

using namespace xmltest;
using dialogtest::Click;
using dialogtest::RunModal;
using dialogtest::Text;
using viewtest::TreeModel;
using W = WinEditDecisionMakers;

/// Anna (decision maker), Bob (read only) and Olga (another model owner).
void BuildModel(const wxString& name) {
    // The number after each name is the stored type, which TypesByWhoIsShown later sees as the
    // type choice's selection: Bob 0, Anna 1, Olga 2.
    viewtest::BuildModelFile(name, [](Model& model) {
        DecisionMaker* anna = AddDecisionMaker(model, wxS("Anna"), 1);
        AddDecisionMaker(model, wxS("Bob"), 0);
        Alternative* house = AddAlternative(model, wxS("House"));
        Criterion* space = AddCriterion(model, model.GetRootCriterion(), wxS("Space"));
        // Anna's own rating of House on Space; the Deleting test opens it in an editor page and
        // expects it to leave the model with her.
        AddMeasurement(model, space, wxS("Hers"), MeasurementRating, false, anna, {{house, 40.0}});
        AddDecisionMaker(model, wxS("Olga"), 2);
    });
}

/// What typing does: the text changes, the field is marked modified, and
/// the change is announced.
void TypeInto(wxWindow& dialog, int id, const wxString& text) {
    // The field must exist, or the rest of the typing has nothing to act on; the id is printed to
    // say which field was missing.
    wxTextCtrl* field = Text(dialog, id);
    ASSERT_NE(nullptr, field) << id;
    // ChangeValue sends no text event, so the field is marked modified and the event is sent by
    // hand, which is how the dialog learns of the edit.
    field->ChangeValue(text);
    field->MarkDirty();
    wxCommandEvent changed(wxEVT_TEXT, id);
    changed.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(changed);
}

wxChoice* TypeChoice(wxWindow& dialog) {
    // Null if the window with that id is not a wxChoice.
    return dynamic_cast<wxChoice*>(dialog.FindWindow(W::ID_TYPE));
}

struct Fixture {
    // The comma operator writes the model file before the TreeModel member opens it; members are
    // built in the initializer list, so building the file in the body would come too late.
    explicit Fixture(const wxString& name) : m((BuildModel(name), name)) {}

    /// Runs the dialog as the main frame does; the tree is filled before the
    /// actions run.
    int Run(const std::function<void(W&)>& actions) {
        // The dialog lives on the stack for one run, parented to the fixture's frame.
        W dialog(m.frame, wxID_ANY, wxS("Edit Decision Makers"), wxDefaultPosition, wxSize(450, 400));
        dialog.SetModel(m.model.get());
        dialog.SetController(&m.controller.GetCommands());
        // The dialog's tree uses the icon list already made for the model tree by
        // CreateItemIconImageList.
        dialog.SetImageList(m.tree->GetImageList());
        return RunModal(dialog, [&] {
            // The dialog's tree fills only once it is running; without this wait the actions would
            // find no nodes and Select would fall back to the root.
            guitest::PumpUntil([&] { return dialog.GetTree()->GetCount() > 0; });
            actions(dialog);
        });
    }
    /// Selects the named node (the root for an empty name) as a click would.
    void Select(W& dialog, const wxString& label) {
        wxTreeCtrl* tree = dialog.GetTree();
        wxTreeItemId node = tree->GetRootItem();
        wxTreeItemIdValue cookie;
        // An empty label stops the loop at once, leaving the root; otherwise a later child with
        // the same label replaces an earlier match.
        for (wxTreeItemId child = tree->GetFirstChild(node, cookie); child.IsOk() && !label.empty();
             child = tree->GetNextChild(tree->GetRootItem(), cookie))
            if (tree->GetItemText(child) == label)
                node = child;
        // SelectItem raises the tree's selection events as a click does, so pending edits are
        // asked about here (see the password test's switch to Bob).
        tree->SelectItem(node);
    }
    /// The decision maker as the file holds it now, read apart from the
    /// model's own list (its rulers point into that one).
    DecisionMaker* Stored(const wxString& name) {
        // Each call reloads the list and frees the one before, so a pointer returned earlier must
        // not be used after the next call.
        stored = m.model->GetStore().LoadDecisionMakers();
        EXPECT_NE(nullptr, stored);
        for (size_t i = 0; stored && i < stored->GetCount(); ++i)
            if (stored->Item(i)->GetName() == name)
                return stored->Item(i);
        // Names are matched exactly, letter case included, which is what lets "anna" and "Anna" be
        // told apart below.
        return nullptr;
    }
    std::vector<wxString> Labels(W& dialog) { return m.Children(dialog.GetTree()->GetRootItem()); }
    wxString UserName() { return m.model->GetCurrentUser().GetName(); }

    TreeModel m;
    std::unique_ptr<OwnedDecisionMakers> stored;
};

TEST(WinEditDecisionMakersTest, NewNamesAndNameClashes) {
    Fixture f(wxS("Names"));
    f.Run([&](W& dialog) {
        // The root node carries the model's name, and with nothing selected no decision maker is
        // shown and the name field is disabled.
        EXPECT_EQ(f.m.model->GetName(), dialog.GetTree()->GetItemText(dialog.GetTree()->GetRootItem()));
        EXPECT_EQ(nullptr, dialog.GetShown());
        EXPECT_FALSE(Text(dialog, W::ID_NAME)->IsEnabled());
        // Cleared first so that the check below shows that adding decision makers marks the
        // weights stale.
        f.m.model->SetWeightsStale(false);
        Click(dialog, W::ID_NEW);
        ASSERT_NE(nullptr, dialog.GetShown());
        EXPECT_EQ(wxS("DM"), dialog.GetShown()->GetName());
        Click(dialog, W::ID_NEW);
        // "DM" is taken by the first new one, so the second gets "DM1".
        EXPECT_EQ(wxS("DM1"), dialog.GetShown()->GetName());
        EXPECT_EQ(wxS("DM1"), Text(dialog, W::ID_NAME)->GetValue());
        EXPECT_TRUE(f.m.model->IsWeightsStale());
        // The two additions leave two lines in the sink.
        EXPECT_EQ(2u, f.m.sink.lines.size());

        // Exactly another's name is refused; a letter-case variant is not.
        f.Select(dialog, wxS("Bob"));
        TypeInto(dialog, W::ID_NAME, wxS("Anna"));
        {
            // The script answers the next message box with OK and records its text.
            guitest::ModalScript script;
            script.Then(wxID_OK);
            Click(dialog, W::ID_APPLY);
            EXPECT_EQ(std::vector<wxString>{wxS("A decision maker with the specified name already exists.")},
                      script.Messages());
        }
        // The refused rename leaves Bob's name as it was.
        EXPECT_EQ(wxS("Bob"), dialog.GetShown()->GetName());
        TypeInto(dialog, W::ID_NAME, wxS("anna"));
        Click(dialog, W::ID_APPLY);
        EXPECT_EQ(wxS("anna"), dialog.GetShown()->GetName());
        guitest::SaveScreenshot(&dialog, wxS("decision_makers"));
    });
    // The file now holds the renamed "anna" (once Bob) beside the untouched "Anna", and the second
    // new one.
    EXPECT_NE(nullptr, f.Stored(wxS("anna")));
    EXPECT_NE(nullptr, f.Stored(wxS("Anna")));
    EXPECT_NE(nullptr, f.Stored(wxS("DM1")));
}

TEST(WinEditDecisionMakersTest, PasswordsAreStoredOnlyWhenConfirmedAndNeverKept) {
    Fixture f(wxS("Passwords"));
    // Read from the file before the dialog runs, as the baseline both checks compare against.
    const wxString before = f.Stored(wxS("Anna"))->GetPasswordHash();
    f.Run([&](W& dialog) {
        f.Select(dialog, wxS("Anna"));
        TypeInto(dialog, W::ID_PASSWORD, wxS("secret"));
        TypeInto(dialog, W::ID_CONFIRM_PASSWORD, wxS("other"));
        {
            guitest::ModalScript script;
            script.Then(wxID_OK);
            Click(dialog, W::ID_APPLY);
            EXPECT_EQ(std::vector<wxString>{wxS(
                          "The entered password and confirmation do not match.  Please reenter the password.")},
                      script.Messages());
        }
        // A mismatch stores nothing, not even on the shown object.
        EXPECT_EQ(before, dialog.GetShown()->GetPasswordHash());
        Click(dialog, W::ID_CANCEL);
    });
    EXPECT_EQ(before, f.Stored(wxS("Anna"))->GetPasswordHash());

    f.Run([&](W& dialog) {
        f.Select(dialog, wxS("Anna"));
        TypeInto(dialog, W::ID_PASSWORD, wxS("secret"));
        // No discards the typed password with the other edits.
        {
            guitest::ModalScript script;
            // Switching away from an edited decision maker asks once; No drops the typed password
            // along with the other edits.
            script.Then(wxID_NO);
            f.Select(dialog, wxS("Bob"));
            EXPECT_EQ(1u, script.Messages().size());
        }
        EXPECT_EQ(wxS("Bob"), dialog.GetShown()->GetName());
        f.Select(dialog, wxS("Anna"));
        TypeInto(dialog, W::ID_PASSWORD, wxS("secret"));
        TypeInto(dialog, W::ID_CONFIRM_PASSWORD, wxS("secret"));
        Click(dialog, W::ID_APPLY);
        // After a confirmed apply both password fields are emptied.
        EXPECT_TRUE(Text(dialog, W::ID_PASSWORD)->IsEmpty());
        EXPECT_TRUE(Text(dialog, W::ID_CONFIRM_PASSWORD)->IsEmpty());
    });
    EXPECT_TRUE(VerifyPasswordHash(wxS("secret"), f.Stored(wxS("Anna"))->GetPasswordHash()));
    // The stored hash matches "secret" and not an empty password.
    EXPECT_FALSE(VerifyPasswordHash(wxString(), f.Stored(wxS("Anna"))->GetPasswordHash()));
}

TEST(WinEditDecisionMakersTest, TypesByWhoIsShown) {
    Fixture f(wxS("Types"));
    f.Run([&](W& dialog) {
        // Per shown decision maker: how many entries the type choice offers, which one is
        // selected, and whether type and name may be edited.
        const struct {
            wxString name;
            unsigned entries;
            int selection;
            bool editable;
        } cases[] = {
            {f.UserName(), 3, 2, false},
            {wxS("Anna"), 2, 1, true},
            {wxS("Bob"), 2, 0, true},
            {wxS("Olga"), 3, 2, true},
        };
        for (const auto& c : cases) {
            f.Select(dialog, c.name);
            EXPECT_EQ(c.entries, TypeChoice(dialog)->GetCount()) << c.name;
            EXPECT_EQ(c.selection, TypeChoice(dialog)->GetSelection()) << c.name;
            EXPECT_EQ(c.editable, TypeChoice(dialog)->IsEnabled()) << c.name;
            EXPECT_EQ(c.editable, Text(dialog, W::ID_NAME)->IsEnabled()) << c.name;
        }
        // Another owner stays an owner through an edit of his comments.
        f.Select(dialog, wxS("Olga"));
        TypeInto(dialog, W::ID_COMMENTS, wxS("chairs"));
        Click(dialog, W::ID_APPLY);
    });
    // Olga keeps type 2 after her comments are saved.
    EXPECT_EQ(2, f.Stored(wxS("Olga"))->GetType());
    EXPECT_EQ(wxS("chairs"), f.Stored(wxS("Olga"))->GetComments());
}

TEST(WinEditDecisionMakersTest, OnlyOKAndTheCloseBoxAskAboutEdits) {
    Fixture f(wxS("Closing"));
    auto edit = [&](W& dialog, const wxString& comments) {
        f.Select(dialog, wxS("Anna"));
        TypeInto(dialog, W::ID_COMMENTS, comments);
    };
    // Cancel: nothing asked, nothing saved.
    EXPECT_EQ(wxID_CANCEL, f.Run([&](W& dialog) {
        edit(dialog, wxS("lost"));
        guitest::ModalScript script; // any question fails the test
        Click(dialog, W::ID_CANCEL);
    }));
    EXPECT_EQ(wxString(), f.Stored(wxS("Anna"))->GetComments());

    // OK asks; Cancel there keeps the dialog open, Yes saves and closes.
    EXPECT_EQ(wxID_OK, f.Run([&](W& dialog) {
        edit(dialog, wxS("kept"));
        guitest::ModalScript script;
        // The first OK is answered Cancel, the second Yes.
        script.Then(wxID_CANCEL).Then(wxID_YES);
        Click(dialog, W::ID_OK);
        // Cancel in the question keeps the dialog running.
        EXPECT_TRUE(dialog.IsModal());
        Click(dialog, W::ID_OK);
        EXPECT_EQ(2u, script.Messages().size());
    }));
    EXPECT_EQ(wxS("kept"), f.Stored(wxS("Anna"))->GetComments());

    // The close box asks too; No discards.
    f.Run([&](W& dialog) {
        edit(dialog, wxS("discarded"));
        guitest::ModalScript script;
        script.Then(wxID_NO);
        // Close stands in for the close box.
        dialog.Close();
        EXPECT_EQ(1u, script.Messages().size());
        EXPECT_FALSE(dialog.IsModal());
    });
    // Still the comments saved by the second run; the discarded ones never reached the file.
    EXPECT_EQ(wxS("kept"), f.Stored(wxS("Anna"))->GetComments());
}

TEST(WinEditDecisionMakersTest, Deleting) {
    Fixture f(wxS("Deleting"));
    // Anna's rating is open in an editor page, which must go with her.
    auto* notebook = new wxAuiNotebook(f.m.frame, 108);
    f.m.controller.SetNotebook(notebook);
    Criterion* space = f.m.Root()->FindChildByName(wxS("Space"));
    ASSERT_NE(nullptr, space);
    ASSERT_EQ(1u, space->GetMeasurementCount());
    ASSERT_TRUE(f.m.controller.OpenEditor(space->GetMeasurement(0), true));
    ASSERT_EQ(1u, notebook->GetPageCount());
    // The user's weighting of Anna and Bob stays open, without her.
    DecisionMaker* anna = f.m.model->GetDecisionMakers().FindByName(wxS("Anna"), true);
    DecisionMaker* bob = f.m.model->GetDecisionMakers().FindByName(wxS("Bob"), true);
    ASSERT_TRUE(anna && bob);
    const int annaId = anna->GetID();
    // A weighting of decision makers on the root, owned by no one, with Anna at 2.0 and Bob at
    // 1.0.
    Measurement* people = AddMeasurement(*f.m.model, f.m.Root(), wxS("People"), MeasurementDMWeighting, false, nullptr,
                                         {{anna, 2.0}, {bob, 1.0}});
    ASSERT_NE(nullptr, people);
    ASSERT_TRUE(f.m.controller.OpenEditor(people, true));
    RulerView* weights = f.m.controller.GetCurrentEditor();
    ASSERT_NE(nullptr, weights);
    // Anna has a position on the ruler before the deletion.
    ASSERT_NE(nullptr, weights->FindPositionByItemID(annaId));
    // The stale flag and the sink are reset so the checks after the run see only what the deletion
    // did.
    f.m.model->SetWeightsStale(false);
    f.m.sink.lines.clear();
    f.Run([&](W& dialog) {
        // The root: the Delete key does nothing, not even ask.
        f.Select(dialog, wxString());
        {
            guitest::ModalScript script;
            // A Delete key press wrapped in a tree key event and handed straight to the handler;
            // with no answers queued, any question would fail.
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = WXK_DELETE;
            wxTreeEvent event(wxEVT_TREE_KEY_DOWN, dialog.GetTree());
            event.SetKeyEvent(key);
            dialog.OnTreeKeyDown(event);
        }
        // Oneself: refused.
        f.Select(dialog, f.UserName());
        {
            guitest::ModalScript script;
            script.Then(wxID_OK);
            // Deleting the logged-in decision maker is refused with a message.
            Click(dialog, W::ID_DELETE);
            EXPECT_EQ(std::vector<wxString>{wxS("You are currently logged in as this decision maker.  The delete "
                                                "operation is disallowed.")},
                      script.Messages());
        }
        // Anna with pending edits: one question, the deletion's own.
        f.Select(dialog, wxS("Anna"));
        TypeInto(dialog, W::ID_COMMENTS, wxS("pending"));
        {
            guitest::ModalScript script;
            script.Then(wxID_YES);
            // Only the deletion's own question appears, even though comments were pending.
            Click(dialog, W::ID_DELETE);
            EXPECT_EQ(1u, script.Messages().size());
        }
        EXPECT_EQ(nullptr, dialog.GetShown());
        // Only the count is compared: three nodes remain under the root.
        EXPECT_EQ((std::vector<wxString>{wxS("Bob"), wxS("Olga"), f.UserName()}).size(), f.Labels(dialog).size());
    });
    EXPECT_EQ(nullptr, f.Stored(wxS("Anna")));
    EXPECT_NE(nullptr, f.Stored(wxS("Bob")));
    // The item commands removed her: their log line, the weights to be made
    // again, and every ruler let go of her.
    EXPECT_EQ(std::vector<wxString>{wxS("Decision maker 'Anna' deleted.")}, f.m.sink.lines);
    EXPECT_TRUE(f.m.model->IsWeightsStale());
    // Anna's rating page has closed; the weighting page remains, now first.
    ASSERT_EQ(1u, notebook->GetPageCount());
    EXPECT_EQ(weights, f.m.controller.GetEditorAt(0));
    EXPECT_EQ(nullptr, weights->FindPositionByItemID(annaId));
    // Only Bob's position is left.
    EXPECT_EQ(1u, people->GetPositionCount());
    // Repainted and updated right away without Anna's position.
    weights->Refresh();
    weights->Update();
    notebook->DeletePage(0);
    // Anna's rating left the Space criterion along with her.
    EXPECT_EQ(0u, space->GetMeasurementCount());
    EXPECT_FALSE(f.m.tree->ItemHasChildren(space->GetTreeItemId()) && !f.m.Children(space->GetTreeItemId()).empty());
    // Detached so the controller holds no notebook once the fixture destroys the frame that owns
    // it.
    f.m.controller.SetNotebook(nullptr);
}

TEST(WinEditDecisionMakersTest, RefusalsShowTheirTextAndAccessErrorsEndWithOne) {
    Fixture f(wxS("Refusals"));
    // As a plain decision maker the apply is refused with a message containing "Permission error",
    // and the dialog stays open.
    f.m.model->GetPermissionChecker().SetRole(Role::DecisionMaker);
    f.Run([&](W& dialog) {
        f.Select(dialog, wxS("Anna"));
        TypeInto(dialog, W::ID_COMMENTS, wxS("refused"));
        guitest::ModalScript script;
        script.Then(wxID_OK);
        Click(dialog, W::ID_APPLY);
        ASSERT_EQ(1u, script.Messages().size());
        EXPECT_NE(wxNOT_FOUND, script.Messages()[0].Find(wxS("Permission error")));
        EXPECT_TRUE(dialog.IsModal());
    });
    // A refusal sets no model error and leaves the file unchanged.
    EXPECT_EQ(ModelErrorNone, f.m.model->GetLastError());
    EXPECT_EQ(wxString(), f.Stored(wxS("Anna"))->GetComments());

    f.m.model->GetPermissionChecker().SetRole(Role::ModelOwner);
    // A temporary trigger aborts every update of the DecisionMaker table, so the save fails in the
    // database itself.
    ASSERT_TRUE(f.m.model->GetStore().GetDatabase().GetConnection()->ExecSql(
        wxS("CREATE TEMP TRIGGER Refuse BEFORE UPDATE ON DecisionMaker BEGIN SELECT RAISE(ABORT, 'no'); END")));
    // The failed write ends the dialog with ResultModelError and no message, and the model is left
    // with an access error.
    EXPECT_EQ(W::ResultModelError, f.Run([&](W& dialog) {
        f.Select(dialog, wxS("Anna"));
        TypeInto(dialog, W::ID_COMMENTS, wxS("lost"));
        guitest::ModalScript script; // the opener reports it, not the dialog
        Click(dialog, W::ID_APPLY);
    }));
    EXPECT_TRUE(f.m.model->HasAccessError());
}

} // namespace
