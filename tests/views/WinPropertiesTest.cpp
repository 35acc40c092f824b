// The properties dialog over a model tree: editing through the controller,
// stepping through the tree, and its registration with the controller.
#include "TreeTestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "storage/DBConnection.h"
#include "views/itemdialogs/WinProperties.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

namespace {

using namespace xmltest;
using dialogtest::Click;
using dialogtest::RunModal;
using dialogtest::Text;
using viewtest::TreeModel;

/// House and Flat, root > Space with the user's and Anna's ratings.
void BuildModel(const wxString& name) {
    // The current user and Anna each own one rating on Space, and each rating scores House only.
    // House has a description, and Flat has none.
    viewtest::BuildModelFile(name, [](Model& model) {
        // The current user is looked up among the decision makers by id, so "Mine" belongs to that
        // user.
        DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
        DecisionMaker* anna = AddDecisionMaker(model, wxS("Anna"), 1);
        Alternative* house = AddAlternative(model, wxS("House"), wxS("with a garden"));
        AddAlternative(model, wxS("Flat"));
        Criterion* space = AddCriterion(model, model.GetRootCriterion(), wxS("Space"));
        AddMeasurement(model, space, wxS("Mine"), MeasurementRating, false, user, {{house, 70.0}});
        AddMeasurement(model, space, wxS("Hers"), MeasurementRating, false, anna, {{house, 40.0}});
    });
}

// Returns the first alternative with that exact name, or null when none has it.
Alternative* AlternativeNamed(Model& model, const wxString& name) {
    for (size_t i = 0; i < model.GetAlternativeCount(); ++i)
        if (model.GetAlternative(i)->GetName() == name)
            return model.GetAlternative(i);
    return nullptr;
}

// A null criterion gives null, because the loop condition tests the criterion before the count.
Measurement* MeasurementNamed(Criterion* criterion, const wxString& name) {
    for (size_t i = 0; criterion && i < criterion->GetMeasurementCount(); ++i)
        if (criterion->GetMeasurement(i)->GetName() == name)
            return criterion->GetMeasurement(i);
    return nullptr;
}

/// The dialog as ModelController::ShowProperties builds it, kept alive after
/// its modal loop so that tests can look at it.
struct Dialog {
    // Once this constructor returns, the controller already reports the dialog as its modal
    // dialog, as the first test checks. The dialog is given the item's tree node, not the model
    // item itself.
    Dialog(TreeModel& m, ModelItem* item)
        : dialog(m.frame, wxID_ANY, wxS("Properties"), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER) {
        dialog.SetPermissionChecker(&m.model->GetPermissionChecker());
        dialog.SetController(&m.controller);
        dialog.SetItem(m.Node(item));
        dialog.SetTree(m.tree);
    }
    // Being a member, the dialog lives on after RunModal returns, until the enclosing scope ends.
    WinProperties dialog;
};

TEST(WinPropertiesTest, TitleFollowsTheNameAndEditsGoThroughTheController) {
    BuildModel(wxS("Edits"));
    TreeModel m(wxS("Edits"));
    Alternative* house = AlternativeNamed(*m.model, wxS("House"));
    ASSERT_NE(nullptr, house);

    // A description-only change: logged under the name, no undo record.
    {
        // Each dialog sits in its own block, so it is destroyed before the log and the undo record
        // are checked.
        Dialog d(m, house);
        EXPECT_EQ(&d.dialog, m.controller.GetModalDialog());
        EXPECT_EQ(wxS("Properties for \"House\""), d.dialog.GetTitle());
        EXPECT_EQ(WinProperties::ID_OK, RunModal(d.dialog, [&] {
                      EXPECT_EQ(wxS("with a garden"), Text(d.dialog, WinProperties::ID_DESCRIPTION)->GetValue());
                      // The title follows the typed name at once. Setting it back to House leaves
                      // only the description changed.
                      Text(d.dialog, WinProperties::ID_NAME)->SetValue(wxS("Villa"));
                      EXPECT_EQ(wxS("Properties for \"Villa\""), d.dialog.GetTitle());
                      Text(d.dialog, WinProperties::ID_NAME)->SetValue(wxS("House"));
                      Text(d.dialog, WinProperties::ID_DESCRIPTION)->SetValue(wxS("big garden"));
                      guitest::SaveScreenshot(&d.dialog, wxS("properties"));
                      Click(d.dialog, WinProperties::ID_OK);
                  }));
        // The registration ends as soon as the modal loop returns, while the dialog object still
        // exists.
        EXPECT_EQ(nullptr, m.controller.GetModalDialog());
    }
    EXPECT_EQ(wxS("big garden"), house->GetComments());
    EXPECT_EQ(std::vector<wxString>{wxS("Alternative \"House\" modified.")}, m.sink.lines);
    // A change of description alone leaves no undo record behind.
    EXPECT_EQ(nullptr, m.undo.GetRecord());

    // A new name: logged under the old name, with a rename undo record.
    {
        Dialog d(m, house);
        EXPECT_EQ(WinProperties::ID_OK, RunModal(d.dialog, [&] {
                      Text(d.dialog, WinProperties::ID_NAME)->SetValue(wxS("Villa"));
                      Click(d.dialog, WinProperties::ID_OK);
                  }));
    }
    EXPECT_EQ(wxS("Villa"), house->GetName());
    EXPECT_EQ(wxS("Villa"), m.tree->GetItemText(house->GetTreeItemId()));
    ASSERT_EQ(2u, m.sink.lines.size());
    // Even after a rename, the log names the item by its old name.
    EXPECT_EQ(wxS("Alternative \"House\" modified."), m.sink.lines[1]);
    EXPECT_NE(nullptr, dynamic_cast<RenameItemUndo*>(m.undo.GetRecord()));

    // Unchanged texts: OK closes without touching the model.
    {
        Dialog d(m, house);
        // OK with texts unchanged still returns ID_OK, and the log keeps its two lines.
        EXPECT_EQ(WinProperties::ID_OK, RunModal(d.dialog, [&] { Click(d.dialog, WinProperties::ID_OK); }));
    }
    EXPECT_EQ(2u, m.sink.lines.size());
}

// A description of many lines needs its scrollbar from the first time the
// dialog shows, when the page's controls still stand where the page's first
// layout put them: the scrollbar must have its room even then, or GTK logs
// a critical, which fails every GUI test.
TEST(WinPropertiesTest, ALongDescriptionShowsWithoutSqueezingItsScrollbar) {
    BuildModel(wxS("LongDescription"));
    TreeModel m(wxS("LongDescription"));
    Alternative* house = AlternativeNamed(*m.model, wxS("House"));
    ASSERT_NE(nullptr, house);
    // Thirty lines, each ending in a line break, are more than the description box can show at
    // once.
    wxString lines;
    for (int i = 1; i <= 30; ++i)
        lines << wxString::Format(wxS("Line %d of the description\n"), i);
    house->SetComments(lines);

    Dialog d(m, house);
    EXPECT_EQ(WinProperties::ID_CANCEL, RunModal(d.dialog, [&] {
                  wxTextCtrl* description = Text(d.dialog, WinProperties::ID_DESCRIPTION);
                  // The text comes back whole, trailing line break included.
                  EXPECT_EQ(lines, description->GetValue());
                  guitest::SaveScreenshot(&d.dialog, wxS("properties_long_description"));
                  Click(d.dialog, WinProperties::ID_CANCEL);
              }));
}

TEST(WinPropertiesTest, AnInvalidNameHoldsTheDialogUntilCancel) {
    BuildModel(wxS("Invalid"));
    TreeModel m(wxS("Invalid"));
    Alternative* house = AlternativeNamed(*m.model, wxS("House"));
    ASSERT_NE(nullptr, house);
    // The name is set on the model directly, bypassing the dialog's checks.
    house->SetName(wxS("a/b")); // as a damaged file could hold it
    Dialog d(m, house);
    EXPECT_EQ(WinProperties::ID_CANCEL, RunModal(d.dialog, [&] {
                  // OK, Previous and Next are each refused while the name is invalid. Each click
                  // raises exactly one message, the dialog stays modal, and it stays on the same
                  // item.
                  for (int button : {WinProperties::ID_OK, WinProperties::ID_PREVIOUS, WinProperties::ID_NEXT}) {
                      // The script answers the message box with wxID_OK. It is made anew for each
                      // button, so its message count starts from zero.
                      guitest::ModalScript script;
                      script.Then(wxID_OK);
                      Click(d.dialog, button);
                      EXPECT_EQ(1u, script.Messages().size()) << button;
                      EXPECT_TRUE(d.dialog.IsModal()) << button;
                      EXPECT_EQ(m.Node(house), d.dialog.GetItem()) << button;
                  }
                  Click(d.dialog, WinProperties::ID_CANCEL);
              }));
    // Cancel after the refusals logs nothing.
    EXPECT_TRUE(m.sink.lines.empty());
    EXPECT_EQ(nullptr, m.controller.GetModalDialog());
}

TEST(WinPropertiesTest, AnotherDecisionMakersRatingIsShownDisabled) {
    BuildModel(wxS("ReadOnly"));
    TreeModel m(wxS("ReadOnly"));
    Criterion* space = m.Root()->FindChildByName(wxS("Space"));
    Measurement* hers = MeasurementNamed(space, wxS("Hers"));
    Measurement* mine = MeasurementNamed(space, wxS("Mine"));
    ASSERT_NE(nullptr, hers);
    ASSERT_NE(nullptr, mine);
    // Anna's rating must show read-only, while the user's own rating stays editable.
    for (Measurement* rating : {hers, mine}) {
        Dialog d(m, rating);
        const bool editable = rating == mine;
        RunModal(d.dialog, [&] {
            // Settling and then running the update-UI handlers applies the enabled states before
            // they are checked.
            guitest::Settle();
            d.dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
            EXPECT_EQ(rating->GetName(), Text(d.dialog, WinProperties::ID_NAME)->GetValue());
            EXPECT_EQ(editable, Text(d.dialog, WinProperties::ID_NAME)->IsEnabled()) << rating->GetName();
            EXPECT_EQ(editable, Text(d.dialog, WinProperties::ID_DESCRIPTION)->IsEnabled()) << rating->GetName();
            EXPECT_EQ(editable, Text(d.dialog, WinProperties::ID_NAME)->IsEditable()) << rating->GetName();
        });
    }
}

TEST(WinPropertiesTest, TheRegistrationEndsHoweverTheDialogCloses) {
    BuildModel(wxS("Closing"));
    TreeModel m(wxS("Closing"));
    Alternative* flat = AlternativeNamed(*m.model, wxS("Flat"));
    // Two ways to close without a button: Close(), as the close box does, and Escape on the
    // focused control.
    const std::pair<const char*, std::function<void(WinProperties&)>> ways[] = {
        {"close box",
         [](WinProperties& dialog) {
             dialog.Close();
         }},
        {"escape",
         [](WinProperties& dialog) {
             guitest::PressEscapeOnFocus(dialog);
         }},
    };
    for (const auto& way : ways) {
        Dialog d(m, flat);
        RunModal(d.dialog, [&] {
            way.second(d.dialog);
            // Either way may finish its close through later events, so events are pumped until the
            // modal loop has ended.
            guitest::PumpUntil([&] { return !d.dialog.IsModal(); });
            EXPECT_FALSE(d.dialog.IsModal()) << way.first;
        });
        EXPECT_EQ(nullptr, m.controller.GetModalDialog()) << way.first;
    }
}

TEST(WinPropertiesTest, AModelErrorEndsTheDialogWithZeroBeforeTheReport) {
    BuildModel(wxS("Failure"));
    TreeModel m(wxS("Failure"));
    Alternative* flat = AlternativeNamed(*m.model, wxS("Flat"));
    DBConnection* connection = m.model->GetStore().GetDatabase().GetConnection();
    // The trigger refuses any update of an Alternative row, so the rename fails in the database.
    ASSERT_TRUE(connection->ExecSql(
        wxS("CREATE TEMP TRIGGER Refuse BEFORE UPDATE ON Alternative BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    Dialog d(m, flat);
    bool modalWhenReported = true;
    // Records whether the dialog was still modal at the moment the error was reported.
    m.sink.onReport = [&] {
        modalWhenReported = d.dialog.IsModal();
    };
    // The dialog ends with 0, neither ID_OK nor ID_CANCEL.
    EXPECT_EQ(0, RunModal(d.dialog, [&] {
                  Text(d.dialog, WinProperties::ID_NAME)->SetValue(wxS("Apartment"));
                  Click(d.dialog, WinProperties::ID_OK);
              }));
    EXPECT_FALSE(modalWhenReported);
    ASSERT_EQ(1u, m.sink.errors.size());
    EXPECT_NE(0, m.sink.errors[0]);
    // The refused rename leaves the name in memory unchanged.
    EXPECT_EQ(wxS("Flat"), flat->GetName());
    EXPECT_EQ(nullptr, m.controller.GetModalDialog());
}

TEST(WinPropertiesTest, PreviousAndNextStepThroughTheItemNodesAndStopAtTheEnds) {
    BuildModel(wxS("Stepping"));
    TreeModel m(wxS("Stepping"));
    Dialog d(m, AlternativeNamed(*m.model, wxS("House")));
    // Clicks the button up to 20 times and records the name at each stop, starting with the
    // current item. It stops early once a click leaves the item unchanged, which marks the end.
    // The cap of 20 bounds the loop should stepping never stop.
    auto walk = [&](int button) {
        std::vector<wxString> names;
        for (int i = 0; i < 20; ++i) {
            names.push_back(d.dialog.GetItem()->GetItem()->GetName());
            const TreeNodeData* before = d.dialog.GetItem();
            Click(d.dialog, button);
            if (d.dialog.GetItem() == before)
                break;
        }
        return names;
    };
    RunModal(d.dialog, [&] {
        const std::vector<wxString> forward = walk(WinProperties::ID_NEXT);
        const std::vector<wxString> backward = walk(WinProperties::ID_PREVIOUS);
        // From House the steps reach the root criterion, Criteria, then Space and its two ratings,
        // and stop at Mine.
        const std::vector<wxString> expected = {wxS("House"), wxS("Criteria"), wxS("Space"), wxS("Hers"), wxS("Mine")};
        EXPECT_EQ(expected, forward);
        // Stepping also moves the tree's selection to the shown item.
        EXPECT_EQ(m.tree->GetSelection(), d.dialog.GetItem()->GetItem()->GetTreeItemId());
        // The backward walk starts at Mine, where the forward walk stopped. Reversed, it reads
        // from the top: it starts at Flat and ends with the forward path.
        std::vector<wxString> reversed(backward.rbegin(), backward.rend());
        ASSERT_FALSE(reversed.empty());
        EXPECT_EQ(wxS("Flat"), reversed.front());
        // Compares the last five names of the reversed walk with the forward path.
        EXPECT_EQ(std::vector<wxString>(reversed.end() - expected.size(), reversed.end()), expected);
        EXPECT_EQ(wxS("Properties for \"Flat\""), d.dialog.GetTitle());
    });
}

/// Counts the requests for the exclusive lock, which the main window answers
/// with its "Model locked" notice.
struct CountingLock : LockRequestListener {
    // Always grants the lock, counting each request.
    bool RequestExclusiveLock() override {
        ++requests;
        return true;
    }
    int requests = 0;
};

TEST(WinPropertiesTest, LookingAtASharedItemAsksForNoLockAndAnEditAsksAtOK) {
    BuildModel(wxS("Lock"));
    TreeModel m(wxS("Lock"));
    PermissionChecker& checker = m.model->GetPermissionChecker();
    // Under AskListener the checker consults the listener, which is what makes the requests
    // countable.
    ASSERT_EQ(LockContext::AskListener, checker.GetLockContext());
    CountingLock lock;
    checker.SetLockRequestListener(&lock);
    Alternative* house = AlternativeNamed(*m.model, wxS("House"));
    Criterion* space = m.Root()->FindChildByName(wxS("Space"));
    // Opening a shared alternative or criterion and cancelling must not ask for the lock.
    for (ModelItem* item : std::initializer_list<ModelItem*>{house, space}) {
        Dialog d(m, item);
        RunModal(d.dialog, [&] {
            guitest::Settle();
            d.dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
            // The name is editable even though no lock has been taken.
            EXPECT_TRUE(Text(d.dialog, WinProperties::ID_NAME)->IsEditable()) << item->GetName();
            Click(d.dialog, WinProperties::ID_CANCEL);
        });
        EXPECT_EQ(0, lock.requests) << item->GetName();
    }
    {
        Dialog d(m, house);
        EXPECT_EQ(WinProperties::ID_OK, RunModal(d.dialog, [&] {
                      Text(d.dialog, WinProperties::ID_NAME)->SetValue(wxS("Villa"));
                      Click(d.dialog, WinProperties::ID_OK);
                  }));
    }
    // Saving the new name at OK asks for the lock at least once.
    EXPECT_GE(lock.requests, 1);
    EXPECT_EQ(wxS("Villa"), house->GetName());
    // The listener is detached here, because lock goes out of scope before m, whose checker would
    // otherwise keep a pointer to it.
    checker.SetLockRequestListener(nullptr);
}

TEST(WinPropertiesTest, ShowPropertiesRunsTheDialogOverTheFrame) {
    BuildModel(wxS("Show"));
    TreeModel m(wxS("Show"));
    Alternative* flat = AlternativeNamed(*m.model, wxS("Flat"));
    wxString title;
    // ShowProperties blocks in the dialog's modal loop, so the checks are queued to run from
    // inside that loop.
    m.frame->CallAfter([&] {
        guitest::Settle();
        auto* dialog = dynamic_cast<WinProperties*>(m.controller.GetModalDialog());
        ASSERT_NE(nullptr, dialog);
        title = dialog->GetTitle();
        EXPECT_EQ(m.frame, dialog->GetParent());
        Click(*dialog, WinProperties::ID_CANCEL);
    });
    // Returns true once the dialog has run, cancelled here.
    EXPECT_TRUE(m.controller.ShowProperties(m.Node(flat)));
    EXPECT_EQ(wxS("Properties for \"Flat\""), title);
    EXPECT_EQ(nullptr, m.controller.GetModalDialog());
    // A null node shows nothing and returns false.
    EXPECT_FALSE(m.controller.ShowProperties(nullptr));
}

} // namespace
