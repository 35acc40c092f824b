// The server login against a fake store and the real one, the status pane
// and the upgrade box.
#include "DialogTestSupport.h"
#include "ModelStoreTestSupport.h"

#include "dialogs/WinDBLogin.h"
#include "dialogs/WinUpgradeModel.h"
#include "model/Model.h"
#include "model/ModelStore.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/statusbr.h>

namespace {

using dialogtest::RunModal;
using dialogtest::Text;
using dialogtest::Type;

/// Answers every open with a fixed code and keeps what it was given; its one
/// user's password is "secret", kept only in its stored form. A check
/// answer other than none stands for a store that fails to read it.
class FakeStore : public ModelStore {
public:
    // Stores a hash of "secret" so that CheckPassword verifies against a stored form, as a real
    // store would.
    FakeStore() { HashPassword(wxS("secret"), storedForm); }
    // Records each call and its arguments, then returns the preset answer whatever the name and
    // user.
    ModelError Open(const wxString& name, const wxString& user, NewUser admits) override {
        ++calls;
        lastName = name;
        lastUser = user;
        newUser = admits;
        return static_cast<ModelError>(answer);
    }
    // A preset non-zero checkAnswer is returned unchanged. Otherwise the user must match the last
    // Open's user, exactly and case-sensitively, and the password must verify against the stored
    // form.
    ModelError CheckPassword(const wxString& user, const wxString& password) override {
        ++checks;
        if (checkAnswer != ModelErrorNone)
            return static_cast<ModelError>(checkAnswer);
        return user == lastUser && VerifyPasswordHash(password, storedForm) ? ModelErrorNone : ModelErrorWrongPassword;
    }
    // Only counts, so the tests can check whether the dialog closed the store after a failure.
    void Close() override { ++closes; }
    // Kept as an int so any ModelError code can be preset and cast back.
    int answer = 0;
    int checkAnswer = ModelErrorNone;
    NewUser newUser = NewUser::Add;
    int calls = 0;
    int checks = 0;
    int closes = 0;
    wxString lastName, lastUser, storedForm;
};

// The owner frame gets a three-pane status bar; the tests register pane 2 with the dialog.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Owner"), wxPoint(20, 20), wxSize(500, 400));
        frame->CreateStatusBar(3);
        frame->Show();
    }
    void TearDown() override {
        frame->Destroy();
        guitest::Settle();
    }
    wxFrame* frame = nullptr;
};

// Only a login that got in ends with OK; a refusal leaves the dialog open
// for another try, and any other failure ends it as one, the store closed.
TEST_F(LoginTest, AnswersOfTheStoreDecideWhetherTheDialogStaysOpen) {
    // The exact text shown for a failed open and for a wrong password.
    const wxString refused = wxS("Cannot open model.  Please ensure that the user password is correct.");
    const struct {
        int answer;
        int checkAnswer; ///< what the password check answers after an open
        int modal;
        bool message;
    } cases[] = {
        {ModelErrorNone, ModelErrorNone, wxID_OK, false},
        {ModelErrorOpen, ModelErrorNone, -1, true},
        {ModelErrorWrongPassword, ModelErrorNone, -1, true},
        {ModelErrorLockedByOther, ModelErrorNone, wxID_CANCEL, false},
        {ModelErrorUpgradeFailed, ModelErrorNone, wxID_CANCEL, false},
        {ModelErrorMissingKeys, ModelErrorNone, wxID_CANCEL, false},
        // The password could not be read: no login, however the rest went.
        {ModelErrorNone, ModelErrorLoad, wxID_CANCEL, false},
    };
    for (const auto& c : cases) {
        FakeStore store;
        store.answer = c.answer;
        store.checkAnswer = c.checkAnswer;
        // The open's error takes precedence; only when the open succeeds does the check's answer
        // become the result. For example, an open of None with a check of ModelErrorLoad gives
        // result ModelErrorLoad, one close and wxID_CANCEL.
        const int result = c.answer != ModelErrorNone ? c.answer : c.checkAnswer;
        // The title is the given prefix plus the model name, which gives "Login Budget".
        WinDBLogin dialog(frame, &store, wxS("Budget"), wxID_ANY, wxS("Login "));
        dialog.SetStatusBar(frame->GetStatusBar(), 2);
        wxString statusDuring;
        std::vector<wxString> messages;
        const int modal = RunModal(dialog, [&] {
            EXPECT_EQ(wxS("Login Budget"), dialog.GetTitle());
            Type(dialog, WinDBLogin::ID_USER, wxS("anna"));
            Type(dialog, WinDBLogin::ID_PASSWORD, wxS("secret"));
            guitest::ModalScript script;
            // Only the cases expecting a box queue an answer. That answer also captures the status
            // pane while the box is up, which should read "Connecting to server...".
            if (c.message)
                script.Then([&](wxDialog*) {
                    statusDuring = frame->GetStatusBar()->GetStatusText(2);
                    return wxID_OK;
                });
            dialogtest::Click(dialog, WinDBLogin::ID_OK);
            messages = script.Messages();
            // In every case the OK press leaves the password empty and both entries enabled for
            // another try.
            EXPECT_TRUE(Text(dialog, WinDBLogin::ID_PASSWORD)->IsEmpty()) << c.answer;
            EXPECT_TRUE(Text(dialog, WinDBLogin::ID_USER)->IsEnabled()) << c.answer;
            EXPECT_TRUE(Text(dialog, WinDBLogin::ID_PASSWORD)->IsEnabled()) << c.answer;
        });
        // wxID_OK for success, -1 when a refusal keeps the dialog open, and wxID_CANCEL for any
        // other failure.
        EXPECT_EQ(c.modal, modal) << result;
        EXPECT_EQ(result, dialog.GetResult());
        EXPECT_EQ(1, store.calls) << result;
        // The store is closed exactly once after any failure and never after a successful login.
        EXPECT_EQ(result == ModelErrorNone ? 0 : 1, store.closes) << result;
        // The dialog always opens with NewUser::Refuse, so logging in never creates a user.
        EXPECT_TRUE(store.newUser == NewUser::Refuse) << "a login adds no user";
        EXPECT_EQ(wxS("Budget"), store.lastName);
        EXPECT_EQ(wxS("anna"), store.lastUser);
        if (c.message) {
            ASSERT_EQ(1u, messages.size()) << c.answer;
            EXPECT_EQ(refused, messages[0]);
            EXPECT_EQ(wxS("Connecting to server..."), statusDuring);
        }
        // The status pane is empty again once the dialog has finished.
        EXPECT_EQ(wxString(), frame->GetStatusBar()->GetStatusText(2)) << c.answer;
    }
}

// Only "secret" is accepted. A wrong, empty or differently cased password is refused as a wrong
// password, shows one box and closes the store.
TEST_F(LoginTest, OnlyTheUsersPasswordLetsThemIn) {
    const struct {
        const wchar_t* password;
        int modal;
        int result;
    } cases[] = {
        {L"secret", wxID_OK, ModelErrorNone},
        {L"wrong", -1, ModelErrorWrongPassword},
        {L"", -1, ModelErrorWrongPassword},
        {L"Secret", -1, ModelErrorWrongPassword},
    };
    for (const auto& c : cases) {
        FakeStore store;
        WinDBLogin dialog(frame, &store, wxS("Budget"));
        std::vector<wxString> messages;
        const int modal = RunModal(dialog, [&] {
            Type(dialog, WinDBLogin::ID_USER, wxS("anna"));
            Type(dialog, WinDBLogin::ID_PASSWORD, c.password);
            guitest::ModalScript script;
            if (c.modal != wxID_OK)
                script.Then(wxID_OK);
            dialogtest::Click(dialog, WinDBLogin::ID_OK);
            messages = script.Messages();
        });
        EXPECT_EQ(c.modal, modal) << c.password;
        EXPECT_EQ(c.result, dialog.GetResult()) << c.password;
        // Exactly one password check per OK press, whatever the password.
        EXPECT_EQ(1, store.checks) << c.password;
        // A refused login leaves nothing open.
        EXPECT_EQ(c.result == ModelErrorNone ? 0 : 1, store.closes) << c.password;
        EXPECT_EQ(c.modal == wxID_OK ? 0u : 1u, messages.size()) << c.password;
    }
}

// The real file store: Anna's stored form is a hash of "secret", Bob has
// none. Only the matching password opens the model; a refusal leaves it
// closed. A name the model does not hold is refused as a wrong login and
// not added, "Default User" included, whom only the program's own open adds.
TEST_F(LoginTest, TheRealStoreLetsOnlyTheUsersPasswordIn) {
    // The two setup opens leave two users in the file, as the row check below confirms. The update
    // then gives only the lowercase-named user a stored form, a hash of "secret".
    const wxString path = storetest::NewPath(wxS("RealLogin.orvex"));
    wxString storedForm;
    ASSERT_TRUE(HashPassword(wxS("secret"), storedForm));
    {
        ModelStore setup;
        ASSERT_EQ(ModelErrorNone, setup.Open(path, wxS("Bob")));
        ASSERT_EQ(ModelErrorNone, setup.Open(path, wxS("anna")));
    }
    // The stored form is pasted into the SQL literal as UTF-8.
    const std::string update =
        std::string("UPDATE DecisionMaker SET Password = '") + storedForm.utf8_string() + "' WHERE Name = 'anna'";
    storetest::FileSql(path, {update.c_str()});

    const struct {
        const wchar_t* user;
        const wchar_t* password;
        int result;
    } cases[] = {
        {L"anna", L"secret", ModelErrorNone},          {L"anna", L"wrong", ModelErrorWrongPassword},
        {L"anna", L"", ModelErrorWrongPassword},       {L"Bob", L"", ModelErrorNone},
        {L"Bob", L"secret", ModelErrorWrongPassword},  {L"Carl", L"", ModelErrorWrongPassword},
        {L"Anna", L"secret", ModelErrorWrongPassword}, {L"Default User", L"", ModelErrorWrongPassword},
    };
    // Lists every user as Name:Type. The list is compared after each case to show that no login
    // added or changed a user.
    const std::string users = "SELECT group_concat(Name || ':' || Type, ' ') FROM DecisionMaker";
    const std::string before = storetest::Rows(path, users.c_str());
    ASSERT_EQ("Bob:2 anna:2", before);
    // Each case uses a new real store and a dialog opened on the file path, so no connection
    // carries over between cases.
    for (const auto& c : cases) {
        ModelStore store;
        WinDBLogin dialog(frame, &store, path);
        std::vector<wxString> messages;
        const int modal = RunModal(dialog, [&] {
            Type(dialog, WinDBLogin::ID_USER, c.user);
            Type(dialog, WinDBLogin::ID_PASSWORD, c.password);
            guitest::ModalScript script;
            if (c.result != ModelErrorNone)
                script.Then(wxID_OK);
            dialogtest::Click(dialog, WinDBLogin::ID_OK);
            messages = script.Messages();
        });
        const bool admitted = c.result == ModelErrorNone;
        EXPECT_EQ(admitted ? wxID_OK : -1, modal) << c.user << " / " << c.password;
        EXPECT_EQ(c.result, dialog.GetResult()) << c.user << " / " << c.password;
        // A connection exists only after a successful login; a refused one leaves the store
        // closed.
        EXPECT_EQ(admitted, store.GetDatabase().GetConnection() != nullptr) << c.user << " / " << c.password;
        if (admitted) {
            EXPECT_TRUE(messages.empty());
            // After a login the store's current user is the typed name. Matching is
            // case-sensitive, which is why the capitalised variant is refused.
            EXPECT_EQ(c.user, store.GetCurrentUser().GetName());
        } else {
            ASSERT_EQ(1u, messages.size()) << c.user << " / " << c.password;
            EXPECT_EQ(wxS("Cannot open model.  Please ensure that the user password is correct."), messages[0]);
        }
        EXPECT_EQ(before, storetest::Rows(path, users.c_str())) << c.user;
    }
}

// A failure other than a refused login, from the real store: the file's
// users table lost its key. The login ends as failed, with the store closed.
TEST_F(LoginTest, AnotherFailureOfTheRealStoreEndsTheLogin) {
    const wxString path = storetest::NewPath(wxS("KeylessLogin.orvex"));
    {
        ModelStore setup;
        ASSERT_EQ(ModelErrorNone, setup.Open(path, wxS("Bob")));
    }
    // Rebuilds the users table under the same name by rename, create, copy and drop. The rows
    // stay, but the table loses its key constraint, which the store reports as
    // ModelErrorMissingKeys.
    storetest::FileSql(path, {"ALTER TABLE DecisionMaker RENAME TO Kept",
                              "CREATE TABLE DecisionMaker(ID INTEGER, Name VARCHAR(120), Password VARCHAR(120), "
                              "Type INTEGER, Comments VARCHAR(2048))",
                              "INSERT INTO DecisionMaker SELECT * FROM Kept", "DROP TABLE Kept"});
    ModelStore store;
    WinDBLogin dialog(frame, &store, path);
    std::vector<wxString> messages;
    const int modal = RunModal(dialog, [&] {
        Type(dialog, WinDBLogin::ID_USER, wxS("Bob"));
        // No answers are queued: this failure must end the dialog without any box.
        guitest::ModalScript script;
        dialogtest::Click(dialog, WinDBLogin::ID_OK);
        messages = script.Messages();
    });
    // The missing key ends the login as a cancel, with no message and no connection left open.
    EXPECT_EQ(wxID_CANCEL, modal);
    EXPECT_EQ(ModelErrorMissingKeys, dialog.GetResult());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(nullptr, store.GetDatabase().GetConnection());
}

// An empty user name draws its own message and clears the password without calling Open.
TEST_F(LoginTest, AnEmptyUserIsRefusedWithoutAnAttempt) {
    FakeStore store;
    WinDBLogin dialog(frame, &store, wxS("Budget"));
    std::vector<wxString> messages;
    EXPECT_EQ(-1, RunModal(dialog, [&] {
        Type(dialog, WinDBLogin::ID_PASSWORD, wxS("secret"));
        guitest::ModalScript script;
        script.Then(wxID_OK);
        dialogtest::Click(dialog, WinDBLogin::ID_OK);
        messages = script.Messages();
        EXPECT_TRUE(Text(dialog, WinDBLogin::ID_PASSWORD)->IsEmpty());
        EXPECT_TRUE(Text(dialog, WinDBLogin::ID_USER)->IsEnabled());
    }));
    EXPECT_EQ(0, store.calls);
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(wxS("You must enter a username."), messages[0]);
}

// Status text goes only to the registered pane. After registering a null bar, SetStatusText
// changes nothing.
TEST_F(LoginTest, StatusTextGoesToTheRegisteredPaneOnly) {
    FakeStore store;
    WinDBLogin dialog(frame, &store, wxS("Budget"));
    dialog.SetStatusBar(frame->GetStatusBar(), 2);
    dialog.SetStatusText(wxS("Working"));
    EXPECT_EQ(wxS("Working"), frame->GetStatusBar()->GetStatusText(2));
    EXPECT_EQ(wxString(), frame->GetStatusBar()->GetStatusText(1));
    dialog.SetStatusBar(nullptr, 0);
    dialog.SetStatusText(wxS("Nowhere")); // nothing to write to, nothing happens
    EXPECT_EQ(wxS("Working"), frame->GetStatusBar()->GetStatusText(2));
}

// Run returns false for a null database or an empty name without starting a modal loop; otherwise
// the test would hang, since the answering lambda is queued only afterwards.
TEST_F(LoginTest, UpgradeWithTheFileStoreHasNoServerAndOnlyCancels) {
    WinUpgradeModel dialog(frame);
    EXPECT_FALSE(dialog.Run(nullptr, wxS("Budget")));
    DBManager database;
    EXPECT_FALSE(dialog.Run(&database, wxString()));

    // Runs inside the third Run's loop. With no server configured, an error text is shown, every
    // control but Cancel is disabled, and clicking Cancel makes Run return false.
    dialog.CallAfter([&] {
        guitest::Settle();
        EXPECT_EQ(wxS("No model server could be associated with this model.  Please define a server connection in "
                      "the Orvex Administration tool."),
                  dialog.GetErrorText());
        EXPECT_EQ(wxString(), dialog.GetMessageText());
        for (int id : {WinUpgradeModel::ID_USER, WinUpgradeModel::ID_PASSWORD, WinUpgradeModel::ID_UPGRADE})
            EXPECT_FALSE(dialog.FindWindow(id)->IsEnabled()) << id;
        EXPECT_TRUE(dialog.FindWindow(WinUpgradeModel::ID_CANCEL)->IsEnabled());
        EXPECT_TRUE(Text(dialog, WinUpgradeModel::ID_USER)->IsEmpty());
        guitest::SaveScreenshot(&dialog, wxS("upgrade_model"));
        dialogtest::Click(dialog, WinUpgradeModel::ID_CANCEL);
    });
    EXPECT_FALSE(dialog.Run(&database, wxS("Budget")));
}

TEST_F(LoginTest, EscapeOnTheFocusedControlCancelsAndTabMovesOn) {
    FakeStore store;
    DBManager database;
    // Each case shows a dialog modally. Escape on the focused control must end it with
    // wxID_CANCEL. The Tab check runs only for the login, because the upgrade box has one enabled
    // control and the focus cannot move.
    const struct {
        const char* name;
        std::function<void()> show;
        int cancelCode;
        bool tabMoves;
    } cases[] = {
        {"login",
         [&] {
             WinDBLogin dialog(frame, &store, wxS("Budget"));
             dialog.ShowModal();
         },
         wxID_CANCEL, true},
        // With no server, Cancel is its one enabled control.
        {"upgrade",
         [&] {
             WinUpgradeModel dialog(frame);
             dialog.Run(&database, wxS("Budget"));
         },
         wxID_CANCEL, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.cancelCode, dialogtest::PressOnFocus(WXK_ESCAPE, c.cancelCode, c.show).code) << c.name;
        if (c.tabMoves) {
            EXPECT_TRUE(dialogtest::PressOnFocus(WXK_TAB, c.cancelCode, c.show).focusMoved) << c.name;
        }
    }
    // Neither key press reached the store's Open.
    EXPECT_EQ(0, store.calls);
}

} // namespace
