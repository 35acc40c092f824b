// The model selection dialog: list-only and over a fake connection manager.
#include "DialogTestSupport.h"

#include "dialogs/WinSelectModel.h"
#include "platform/ProductSettingsKeys.h"
#include "storage/ModelConnectionManager.h"

#include "TestEnvironment.h"

#include <wx/choice.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <map>

namespace {

using dialogtest::Click;
using dialogtest::RunModal;
using dialogtest::Text;

/// Model connections on two servers, kept in memory.
class FakeManager : public ModelConnectionManager {
public:
    // Returns the map's keys in ascending key order, so "S1" comes before "S2" even though it is
    // declared after it; the count returned equals the list's size.
    int GetServerNames(wxArrayString& list) override {
        list.clear();
        for (const auto& server : models)
            list.Add(server.first);
        return static_cast<int>(list.size());
    }
    // An empty server name means every server, and names are appended in server key order without
    // sorting. A name that matches no key yields an empty list.
    void GetModelNames(wxArrayString& list, const wxString& serverName) override {
        list.clear();
        for (const auto& server : models)
            if (serverName.empty() || server.first == serverName)
                for (const wxString& name : server.second)
                    list.Add(name);
    }
    // Records every request, refused ones included, before deciding, so a test can count attempts.
    // With refuse set it returns false and leaves the models untouched; otherwise it erases the
    // name from every server.
    bool RemoveConnection(const wxString& name) override {
        removed.push_back(name);
        if (refuse)
            return false;
        for (auto& server : models)
            server.second.erase(std::remove(server.second.begin(), server.second.end(), name), server.second.end());
        return true;
    }

    // Names mix case so that sorting and completion can be checked across case. Across both
    // servers the dialog lists Alpha, alpine, beta, Gamma, an order that ignores case.
    std::map<wxString, std::vector<wxString>> models = {
        {wxS("S2"), {wxS("Gamma"), wxS("alpine")}},
        {wxS("S1"), {wxS("Alpha"), wxS("beta")}},
    };
    // Each name passed to RemoveConnection, in call order, whether or not it was refused.
    std::vector<wxString> removed;
    // When true, RemoveConnection fails, which lets a test drive the dialog's failure message.
    bool refuse = false;
};

// Reads the list control's rows from top to bottom as text, for whole-list comparisons.
std::vector<wxString> Items(wxListCtrl* list) {
    std::vector<wxString> items;
    for (long i = 0; i < list->GetItemCount(); ++i)
        items.push_back(list->GetItemText(i));
    return items;
}

/// What typing does to the field: the text changes and the change is announced.
void TypeInto(wxWindow& dialog, const wxString& text) {
    // ChangeValue sets the text without emitting wxEVT_TEXT, so the event is built and processed
    // by hand. The dialog's handler thus sees exactly one change per call, as from a keystroke or
    // a paste.
    wxTextCtrl* field = Text(dialog, WinSelectModel::ID_MODEL_NAME);
    field->ChangeValue(text);
    wxCommandEvent changed(wxEVT_TEXT, WinSelectModel::ID_MODEL_NAME);
    // The source is set to the field itself, so a handler that checks where the event came from
    // sees the real control.
    changed.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(changed);
}

class SelectModelTest : public ::testing::Test {
protected:
    // Each test gets a shown owner frame and a fresh file-backed configuration, so settings
    // written by one test, such as the remembered view, never reach another.
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Owner"), wxPoint(20, 20), wxSize(500, 400));
        frame->Show();
        const wxString file = testenv::TempDir() + wxS("/select.conf");
        // Removing a leftover file from an earlier run keeps a stored view from changing the first
        // dialog's state.
        if (wxFileExists(file))
            wxRemoveFile(file);
        // Set returns the previous global configuration, which is deleted here. The new one stays
        // in the global slot until TearDown.
        delete wxConfigBase::Set(
            new wxFileConfig(wxS("Orvex UVR"), wxS("Norvane Systems Inc."), file, wxString(), wxCONFIG_USE_LOCAL_FILE));
    }
    void TearDown() override {
        // Clearing the global slot hands back the file configuration for deletion. The frame is
        // destroyed afterwards, and pending events are settled so that no window outlives the
        // test.
        delete wxConfigBase::Set(nullptr);
        frame->Destroy();
        guitest::Settle();
    }
    /// Runs the dialog once its init step has run.
    int Run(WinSelectModel& dialog, const std::function<void()>& actions) {
        // Settling first lets the dialog's initialisation step, run once it is shown, finish
        // before the actions inspect its controls. The return value is the code the dialog ends
        // with.
        return RunModal(dialog, [&] {
            guitest::Settle();
            actions();
        });
    }
    // Null if the control with that id is not a wxListCtrl.
    wxListCtrl* List(wxWindow& dialog) { return dynamic_cast<wxListCtrl*>(dialog.FindWindow(WinSelectModel::ID_LIST)); }
    void SelectItem(wxWindow& dialog, long index) {
        // Selecting the row raises the list's selection event, and Settle lets the dialog react to
        // it, for example by copying the row into the name field.
        List(dialog)->SetItemState(index, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        guitest::Settle();
    }

    wxFrame* frame = nullptr;
};

// With no manager and the list-only flag, the dialog shows just the given names, sorted without
// regard to case: b, A, c becomes A, b, c. The server choice, name field and Remove are hidden,
// and Open is disabled before anything is chosen. Activating row 1 ends the dialog with Open and
// the name "b".
TEST_F(SelectModelTest, ListOnlyShowsTheSortedNamesAndOpensOnADoubleClick) {
    WinSelectModel dialog(frame, wxID_ANY, wxS("Select Model"));
    dialog.SetConnections(nullptr, wxString(), nullptr, true);
    dialog.SetModelNames(wxArrayString{3, std::vector<wxString>{wxS("b"), wxS("A"), wxS("c")}.data()});
    EXPECT_EQ(WinSelectModel::ID_OPEN, Run(dialog, [&] {
                  EXPECT_EQ((std::vector<wxString>{wxS("A"), wxS("b"), wxS("c")}), Items(List(dialog)));
                  EXPECT_FALSE(dialog.FindWindow(WinSelectModel::ID_SERVER)->IsShown());
                  EXPECT_FALSE(dialog.FindWindow(WinSelectModel::ID_MODEL_NAME)->IsShown());
                  EXPECT_FALSE(dialog.FindWindow(WinSelectModel::ID_REMOVE)->IsShown());
                  // Open's enabled state comes from update-UI handling, which is forced here
                  // instead of waiting for idle time.
                  dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
                  EXPECT_FALSE(dialog.FindWindow(WinSelectModel::ID_OPEN)->IsEnabled());
                  wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, WinSelectModel::ID_LIST);
                  // Row 1 of the sorted list is "b", the name expected back after the dialog
                  // closes.
                  activated.m_itemIndex = 1;
                  dialog.OnItemActivated(activated);
              }));
    EXPECT_EQ(wxS("b"), dialog.GetModelName());
}

// Escape pressed on the focused Cancel control ends the dialog with ID_CANCEL, and Tab moves the
// focus on rather than being swallowed. Each check shows a fresh dialog through the show lambda.
TEST_F(SelectModelTest, EscapeOnTheFocusedControlCancelsAndTabMovesOn) {
    auto show = [&] {
        WinSelectModel dialog(frame, wxID_ANY, wxS("Select Model"));
        dialog.SetConnections(nullptr, wxString(), nullptr, true);
        dialog.SetModelNames(wxArrayString{2, std::vector<wxString>{wxS("b"), wxS("A")}.data()});
        dialog.ShowModal();
    };
    EXPECT_EQ(WinSelectModel::ID_CANCEL, dialogtest::PressOnFocus(WXK_ESCAPE, WinSelectModel::ID_CANCEL, show).code);
    EXPECT_TRUE(dialogtest::PressOnFocus(WXK_TAB, WinSelectModel::ID_CANCEL, show).focusMoved);
}

// Over the fake manager, the server choice lists "All servers" followed by the server names,
// starts on that first entry, and the list shows every model. The steps below show that typing
// completes only when exactly one character is added to the text before.
TEST_F(SelectModelTest, ServersFilterTheListAndTypingCompletes) {
    FakeManager manager;
    WinSelectModel dialog(frame, wxID_ANY, wxS("Select Model"));
    dialog.SetConnections(&manager, wxString(), nullptr, false);
    Run(dialog, [&] {
        auto* servers = dynamic_cast<wxChoice*>(dialog.FindWindow(WinSelectModel::ID_SERVER));
        const wxArrayString entries = servers->GetStrings();
        EXPECT_EQ((std::vector<wxString>{wxS("All servers"), wxS("S1"), wxS("S2")}),
                  std::vector<wxString>(entries.begin(), entries.end()));
        EXPECT_EQ(0, servers->GetSelection());
        EXPECT_EQ((std::vector<wxString>{wxS("Alpha"), wxS("alpine"), wxS("beta"), wxS("Gamma")}), Items(List(dialog)));
        guitest::SaveScreenshot(&dialog, wxS("select_model"));

        wxTextCtrl* field = Text(dialog, WinSelectModel::ID_MODEL_NAME);
        // Each step gives the field's whole text after a change, the text expected afterwards, and
        // where the selection should start when completion added text.
        const struct {
            const wchar_t* typed;
            const wchar_t* shown;
            long selectedFrom; // the completed part stays selected for typing on
        } steps[] = {
            {L"a", L"Alpha", 1},  // one character more: completed, in the name's own case
            {L"al", L"Alpha", 2}, // and again
            {L"a", L"a", 1},      // a character deleted: no completion
            {L"bet", L"bet", 3},  // two characters at once (pasted): none either
            {L"BETA", L"beta", 4},
        };
        // The steps depend on their order, because whether completion happens is judged against
        // the change from the step before. For example, "BETA" after "bet" adds one character,
        // becomes "beta", and expects a selection from 4 to 4, so nothing is left selected.
        for (const auto& step : steps) {
            TypeInto(dialog, step.typed);
            EXPECT_EQ(wxString(step.shown), field->GetValue()) << step.typed;
            long from = 0;
            long to = 0;
            field->GetSelection(&from, &to);
            // The selection is checked only when the text changed. For "a" becoming "Alpha" it
            // must run from 1 to 5, covering the added "lpha".
            if (wxString(step.shown) != step.typed) {
                EXPECT_EQ(step.selectedFrom, from) << step.typed;
                EXPECT_EQ(static_cast<long>(wxString(step.shown).length()), to) << step.typed;
            }
        }

        // SetSelection on a wxChoice raises no event, so the choice event is built and passed to
        // the handler directly. Index 2 is "S2", because "All servers" sits at index 0.
        servers->SetSelection(2);
        wxCommandEvent chosen(wxEVT_CHOICE, WinSelectModel::ID_SERVER);
        chosen.SetInt(2);
        chosen.SetString(wxS("S2"));
        dialog.OnServerChoice(chosen);
        EXPECT_EQ((std::vector<wxString>{wxS("alpine"), wxS("Gamma")}), Items(List(dialog)));
        // Completion follows the chosen server.
        TypeInto(dialog, wxString());
        TypeInto(dialog, wxS("a"));
        EXPECT_EQ(wxS("alpine"), field->GetValue());
    });
}

// A preset name is matched without regard to case, so "BETA" selects row 2, beta. Switching to
// list view is stored by the time the dialog is gone and is restored next time. An unknown preset
// leaves the field empty and Open disabled.
TEST_F(SelectModelTest, PreselectionAndTheRememberedView) {
    FakeManager manager;
    {
        WinSelectModel dialog(frame, wxID_ANY, wxS("Select Model"));
        dialog.SetConnections(&manager, wxS("BETA"), nullptr, false);
        EXPECT_EQ(WinSelectModel::ID_OPEN, Run(dialog, [&] {
                      // Icon view is the starting view because SetUp removed any stored setting.
                      EXPECT_TRUE(dialog.IsIconView());
                      EXPECT_EQ(wxS("beta"), Text(dialog, WinSelectModel::ID_MODEL_NAME)->GetValue());
                      EXPECT_EQ(2, List(dialog)->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
                      Click(dialog, WinSelectModel::ID_LIST_VIEW);
                      EXPECT_FALSE(dialog.IsIconView());
                      EXPECT_TRUE(List(dialog)->HasFlag(wxLC_LIST));
                      Click(dialog, WinSelectModel::ID_OPEN);
                  }));
        EXPECT_EQ(wxS("beta"), dialog.GetModelName());
    }
    // This is read after the dialog's destruction. The stored value is 1 after list view was
    // chosen, and the default of 0 applies when the key is missing.
    EXPECT_EQ(1, wxConfigBase::Get()->ReadLong(ProductSettingsKeys::SelectDialogViewValue, 0));

    WinSelectModel dialog(frame, wxID_ANY, wxS("Select Model"));
    // "Delta" is on neither server, so nothing is preselected.
    dialog.SetConnections(&manager, wxS("Delta"), nullptr, false);
    Run(dialog, [&] {
        EXPECT_FALSE(dialog.IsIconView());
        EXPECT_TRUE(Text(dialog, WinSelectModel::ID_MODEL_NAME)->IsEmpty());
        EXPECT_EQ(wxString(), dialog.GetModelName());
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dialog.FindWindow(WinSelectModel::ID_OPEN)->IsEnabled());
        // A name outside ASCII is refused by the field's validator.
        Text(dialog, WinSelectModel::ID_MODEL_NAME)->ChangeValue(wxString::FromUTF8("Z\xc3\xbcrich"));
        // The script answers the next modal message box with OK and records its text. One message,
        // with the dialog still modal, shows that the click on Open was refused instead of ending
        // the dialog.
        guitest::ModalScript script;
        script.Then(wxID_OK);
        Click(dialog, WinSelectModel::ID_OPEN);
        EXPECT_EQ(1u, script.Messages().size());
        EXPECT_TRUE(dialog.IsModal());
    });
}

// Remove asks for confirmation naming the selected model. No does nothing. Yes with a refusing
// manager shows a second message and keeps the row. Yes with an accepting manager removes the row
// and clears the name field.
TEST_F(SelectModelTest, RemovalAsksAndReportsARefusal) {
    FakeManager manager;
    WinSelectModel dialog(frame, wxID_ANY, wxS("Select Model"));
    dialog.SetConnections(&manager, wxString(), nullptr, false);
    Run(dialog, [&] {
        // Row 2 of the case-ignoring order Alpha, alpine, beta, Gamma.
        SelectItem(dialog, 2); // beta
        EXPECT_EQ(wxS("beta"), Text(dialog, WinSelectModel::ID_MODEL_NAME)->GetValue());
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(dialog.FindWindow(WinSelectModel::ID_REMOVE)->IsEnabled());
        {
            guitest::ModalScript script;
            script.Then(wxID_NO);
            Click(dialog, WinSelectModel::ID_REMOVE);
            ASSERT_EQ(1u, script.Messages().size());
            EXPECT_EQ(wxS("Are you sure you want to remove the model connection for 'beta'?\n\nNote:  this does not "
                          "delete the model from the server.  Use the Orvex Administration tool to delete the model."),
                      script.Messages()[0]);
        }
        // Answering No must not reach the manager at all.
        EXPECT_TRUE(manager.removed.empty());
        manager.refuse = true;
        {
            guitest::ModalScript script;
            // Two answers are queued: Yes for the confirmation, then OK for the failure message
            // that follows it.
            script.Then(wxID_YES).Then(wxID_OK);
            Click(dialog, WinSelectModel::ID_REMOVE);
            ASSERT_EQ(2u, script.Messages().size());
            EXPECT_EQ(wxS("The selected model connection could not be removed."), script.Messages()[1]);
        }
        EXPECT_EQ(4, List(dialog)->GetItemCount());
        manager.refuse = false;
        {
            guitest::ModalScript script;
            script.Then(wxID_YES);
            Click(dialog, WinSelectModel::ID_REMOVE);
        }
        // There are two entries because the refused attempt is recorded too; the No answer added
        // nothing.
        EXPECT_EQ((std::vector<wxString>{wxS("beta"), wxS("beta")}), manager.removed);
        EXPECT_EQ((std::vector<wxString>{wxS("Alpha"), wxS("alpine"), wxS("Gamma")}), Items(List(dialog)));
        EXPECT_TRUE(Text(dialog, WinSelectModel::ID_MODEL_NAME)->IsEmpty());
    });
}

} // namespace
