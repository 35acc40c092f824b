// The password change over a real model file.
#include "DialogTestSupport.h"
#include "XmlModelFixture.h"

#include "dialogs/WinChangePassword.h"
#include "storage/DBManager.h"

#include <wx/frame.h>

namespace {

using dialogtest::RunModal;
using dialogtest::Text;
using dialogtest::Type;

// Each test gets a shown owner frame and a model opened from the "password" XML fixture. TearDown
// closes the model before destroying the frame.
class ChangePasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Owner"), wxPoint(20, 20), wxSize(500, 400));
        frame->Show();
        model = xmltest::OpenModel(wxS("password"));
    }
    void TearDown() override {
        model->Close();
        frame->Destroy();
        guitest::Settle();
    }

    /// One OK press with the three entries; the message box is answered and
    /// its text kept in *message.
    int Attempt(const wxString& oldPassword, const wxString& newPassword, const wxString& confirmation,
                wxString* message, bool* fieldsEmpty = nullptr) {
        // Each attempt builds a fresh dialog, so the fields start empty. It types all three
        // entries, presses OK with one message box answered by OK, and returns the modal result.
        // The refusal tests expect -1 when the dialog does not end.
        WinChangePassword dialog(frame, WinChangePassword::ID_DIALOG, wxS("Change User Password"));
        dialog.SetModel(model.get());
        return RunModal(dialog, [&] {
            Type(dialog, WinChangePassword::ID_OLD_PASSWORD, oldPassword);
            Type(dialog, WinChangePassword::ID_NEW_PASSWORD, newPassword);
            Type(dialog, WinChangePassword::ID_CONFIRM_PASSWORD, confirmation);
            guitest::ModalScript script;
            script.Then(wxID_OK);
            dialogtest::Click(dialog, WinChangePassword::ID_OK);
            // When no box appeared, *message keeps whatever the caller had in it, so a reused
            // string still holds the previous text.
            if (!script.Messages().empty())
                *message = script.Messages().front();
            // Read inside the modal run after the OK press, so it shows whether that press cleared
            // all three entries.
            if (fieldsEmpty)
                *fieldsEmpty = Text(dialog, WinChangePassword::ID_OLD_PASSWORD)->IsEmpty() &&
                               Text(dialog, WinChangePassword::ID_NEW_PASSWORD)->IsEmpty() &&
                               Text(dialog, WinChangePassword::ID_CONFIRM_PASSWORD)->IsEmpty();
        });
    }

    /// The stored form of the current user as the file holds it now.
    wxString StoredForm() {
        // Reloads the users from the file on every call, so the stored form reflects what was
        // actually written. It returns an empty string when the current user is not found.
        EXPECT_TRUE(model->GetDecisionMakers().Load());
        DecisionMaker* user = model->GetDecisionMakers().FindById(model->GetCurrentUser().GetID());
        return user ? user->GetPasswordHash() : wxString();
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<Model> model;
};

TEST_F(ChangePasswordTest, RefusalsKeepTheDialogOpenAndStoreNothing) {
    // Sets the wrong-password error on the model only to read back its text, which is what the
    // dialog is expected to show for a bad old password.
    model->SetLastError(ModelErrorWrongPassword);
    const wxString wrongPassword = model->GetErrorText();
    const wxString mismatch =
        wxS("The entered new password and confirmation do not match.  Please reenter the new password.");
    const struct {
        const wchar_t* oldPassword;
        const wchar_t* newPassword;
        const wchar_t* confirmation;
        wxString message;
    } cases[] = {
        {L"not the password", L"secret", L"secret", wrongPassword},
        {L"", L"secret", L"other", mismatch},
        {L"", L"secret", L"Secret", mismatch},
    };
    // The stored form is taken once before the loop, and each refusal must leave it unchanged.
    const wxString before = StoredForm();
    for (const auto& c : cases) {
        wxString message;
        bool fieldsEmpty = false;
        EXPECT_EQ(-1, Attempt(c.oldPassword, c.newPassword, c.confirmation, &message, &fieldsEmpty)) << c.oldPassword;
        EXPECT_EQ(c.message, message) << c.oldPassword;
        EXPECT_TRUE(fieldsEmpty) << c.oldPassword;
        EXPECT_EQ(before, StoredForm()) << c.oldPassword;
    }
}

// Changing from the empty password to "secret" succeeds with a confirmation message and cleared
// fields. The stored form then verifies "secret" and no longer verifies the empty string.
TEST_F(ChangePasswordTest, AChangeStoresAFormThatVerifiesAndIsCheckedNextTime) {
    wxString message;
    bool fieldsEmpty = false;
    EXPECT_EQ(WinChangePassword::ResultChanged,
              Attempt(wxString(), wxS("secret"), wxS("secret"), &message, &fieldsEmpty));
    EXPECT_EQ(wxS("The password was successfully changed."), message);
    EXPECT_TRUE(fieldsEmpty);
    EXPECT_TRUE(VerifyPasswordHash(wxS("secret"), StoredForm()));
    EXPECT_FALSE(VerifyPasswordHash(wxString(), StoredForm()));

    // The old empty password is refused now; the new one is the old one.
    EXPECT_EQ(-1, Attempt(wxString(), wxS("x"), wxS("x"), &message));
    EXPECT_TRUE(VerifyPasswordHash(wxS("secret"), StoredForm()));
    // An empty new password removes the password.
    EXPECT_EQ(WinChangePassword::ResultChanged, Attempt(wxS("secret"), wxString(), wxString(), &message));
    EXPECT_TRUE(VerifyPasswordHash(wxString(), StoredForm()));
}

// With a load error already set, pressing OK ends the dialog with ResultModelError and no box. The
// mismatched "a" and "b" would otherwise draw the mismatch message, so the earlier error must be
// checked first.
TEST_F(ChangePasswordTest, AnEarlierModelFileErrorEndsWithEightAndNoMessage) {
    model->SetLastError(ModelErrorLoad);
    WinChangePassword dialog(frame, WinChangePassword::ID_DIALOG, wxS("Change User Password"));
    dialog.SetModel(model.get());
    EXPECT_EQ(WinChangePassword::ResultModelError, RunModal(dialog, [&] {
                  Type(dialog, WinChangePassword::ID_NEW_PASSWORD, wxS("a"));
                  Type(dialog, WinChangePassword::ID_CONFIRM_PASSWORD, wxS("b"));
                  // No answers are queued, so no box is expected here.
                  guitest::ModalScript script; // any message box fails the test
                  dialogtest::Click(dialog, WinChangePassword::ID_OK);
              }));
}

// Each of the three entries is a password field that holds at most 60 characters.
TEST_F(ChangePasswordTest, FieldsTakeAtMostSixtyCharacters) {
    WinChangePassword dialog(frame, WinChangePassword::ID_DIALOG, wxS("Change User Password"));
    for (int id : {WinChangePassword::ID_OLD_PASSWORD, WinChangePassword::ID_NEW_PASSWORD,
                   WinChangePassword::ID_CONFIRM_PASSWORD}) {
        wxTextCtrl* field = Text(dialog, id);
        ASSERT_NE(nullptr, field);
        // The toolkit refuses a typed insertion that would go past the limit.
        field->AppendText(wxString(wxS('p'), 60));
        field->AppendText(wxS("q"));
        EXPECT_EQ(60u, field->GetValue().length()) << id;
        EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD)) << id;
    }
}

} // namespace
