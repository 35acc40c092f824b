// The export dialog: the proposed name, the choices, the chooser and the
// question before a typed name replaces a file. Every modal run carries a
// script, so that an unexpected question fails the test instead of waiting
// for a click that never comes.
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "solve/gui/WinExportRatings.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Returns the documents folder with a trailing separator, so a case can append a bare file name
// directly; the chooser test strips that separator again with BeforeLast to compare against the
// folder the chooser was given.
wxString Documents() {
    return wxStandardPaths::Get().GetDocumentsDir() + wxFILE_SEP_PATH;
}

// Creates or truncates the file in binary mode and writes the bytes without their terminator.
// ASSERT_TRUE here returns only from this helper, so a failed open is recorded but the calling
// test goes on.
void Touch(const wxString& path, const char* bytes = "x") {
    wxFFile file(path, wxS("wb"));
    ASSERT_TRUE(file.IsOpened()) << path;
    file.Write(bytes, std::strlen(bytes));
}

// Reads the file back whole, so a test can show that the dialog left an existing file's bytes as
// they were.
wxString ReadAll(const wxString& path) {
    wxFFile file(path, wxS("rb"));
    wxString content;
    file.ReadAll(&content);
    return content;
}

// Each test gets a shown frame as the parent and a fresh export dialog; TearDown undoes this in
// reverse order and clears any chooser the test installed.
class ExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame is a raw pointer because a wx top-level window is ended with Destroy(), not
        // delete.
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Orvex UVR"), wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
        guitest::Settle();
        // The dialog is held by unique_ptr, so a test can replace it with a fresh one for each
        // case; assigning a new one destroys the old.
        dialog = std::make_unique<WinExportRatings>(frame, WinExportRatings::ID_WINEXPORTRATINGS,
                                                    wxS("Export Ratings and Weights"));
    }
    void TearDown() override {
        // SetExportFileChooser is a free function, so a chooser that one test sets would otherwise
        // remain for the next; nullptr clears it.
        SetExportFileChooser(nullptr);
        // The dialog is reset before its parent frame is destroyed, so the unique_ptr never holds
        // a dialog whose parent is already gone.
        dialog.reset();
        frame->Destroy();
        // Destroy on a top-level window only schedules deletion; settling lets it happen before
        // the next test builds its own frame.
        guitest::Settle();
    }
    // Looks the field up by id on every call, so it always follows whichever dialog the fixture
    // holds at that moment; dynamic_cast yields nullptr if the id names another kind of control.
    wxTextCtrl* Text() { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(WinExportRatings::ID_FILE_NAME)); }
    wxCheckBox* Box(int id) { return dynamic_cast<wxCheckBox*>(dialog->FindWindow(id)); }
    // OK's enabled state comes from update-UI handling rather than from the text change itself, so
    // the events are sent first; without them the check would read a stale state.
    bool OKEnabled() {
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog->FindWindow(wxID_OK)->IsEnabled();
    }
    // Cancels the dialog once the running handler has returned.
    void EndModalLater() {
        // Deferred with CallAfter so that the handler now running, such as OK's click, finishes
        // before the modal loop is told to end.
        dialog->CallAfter([this] { dialog->EndModal(wxID_CANCEL); });
    }
    // Delivers a button event synchronously to the control's own handler, with the button as its
    // event object, as a real click would, but without mouse input or focus.
    void Click(int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog->FindWindow(id));
        dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<WinExportRatings> dialog;
    // Registered once the dialog runs, so that it answers only what the
    // dialog itself asks.
    std::unique_ptr<guitest::ModalScript> script;
};

// The proposal is "<model> Report.csv" in the save folder, numbered from 1 when taken. With "House
// Report.csv" and "House Report1.csv" present, the next free name is "House Report2.csv".
TEST_F(ExportDialogTest, ProposesTheFirstFreeReportNameInTheSaveFolder) {
    const wxString folder = testenv::TempDir() + wxS("/models");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    dialog->SetSaveFolder(folder);
    dialog->SetModelName(wxS("House"));
    EXPECT_EQ(folder + wxS("/House Report.csv"), dialog->GetFileName());
    Touch(folder + wxS("/House Report.csv"));
    Touch(folder + wxS("/House Report1.csv"));
    // SetModelName is called again after the files are created, because the proposal checked is
    // the one made at this call.
    dialog->SetModelName(wxS("House"));
    EXPECT_EQ(folder + wxS("/House Report2.csv"), dialog->GetFileName());

    // No folder given: the home folder, never the program's working folder.
    dialog->SetSaveFolder(wxString());
    dialog->SetModelName(wxS("Flat"));
    EXPECT_EQ(wxGetHomeDir() + wxS("/Flat Report.csv"), dialog->GetFileName());
}

// A name typed or chosen without an extension gets ".csv"; one with an
// extension, even another, is taken as it is.
TEST_F(ExportDialogTest, ANameWithoutAnExtensionGetsCsv) {
    // Each case pairs a typed name with the name the dialog must end up with.
    struct NameCase {
        const char* typed;
        const char* taken;
    };
    // "Dotted." has only a trailing dot, so it counts as having no extension and becomes
    // "Dotted.csv", not "Dotted..csv".
    const NameCase cases[] = {
        {"Typed", "Typed.csv"},
        {"Typed.csv", "Typed.csv"},
        {"notes.txt", "notes.txt"},
        {"Dotted.", "Dotted.csv"},
    };
    for (const NameCase& c : cases) {
        // The previous case's script is dropped, so each case's check sees only the questions of
        // its own run.
        script.reset();
        dialog = std::make_unique<WinExportRatings>(frame);
        dialog->SetModelName(wxS("House"));
        // Runs once ShowModal has started its loop; c is captured by reference, which holds
        // because ShowModal returns within the same iteration.
        dialog->CallAfter([&] {
            // Created inside the running dialog, so the script answers only questions the dialog
            // itself raises.
            script = std::make_unique<guitest::ModalScript>();
            Text()->SetValue(Documents() + wxString::FromUTF8(c.typed));
            Click(wxID_OK);
        });
        EXPECT_EQ(wxID_OK, dialog->ShowModal()) << c.typed;
        EXPECT_EQ(Documents() + wxString::FromUTF8(c.taken), dialog->GetFileName()) << c.typed;
        // A missing script would mean the deferred callback never ran, so the message check below
        // would prove nothing.
        ASSERT_TRUE(script);
        // No question may be raised for any of these names.
        EXPECT_TRUE(script->Messages().empty()) << c.typed;
    }

    // The completed name of an existing file is asked about like a typed one.
    Touch(Documents() + wxS("Kept.csv"), "kept");
    // A fresh dialog and script for the overwrite case, so no state from the loop above carries
    // over.
    script.reset();
    dialog = std::make_unique<WinExportRatings>(frame);
    dialog->SetModelName(wxS("House"));
    bool stayedOpen = false;
    dialog->CallAfter([&] {
        script = std::make_unique<guitest::ModalScript>();
        // One scripted answer: No to the overwrite question.
        script->Then(wxID_NO);
        Text()->SetValue(Documents() + wxS("Kept"));
        Click(wxID_OK);
        // Read straight after the click: answering No must leave the dialog running.
        stayedOpen = dialog->IsModal();
        // The dialog is still modal after No, so it is cancelled to end the run.
        EndModalLater();
    });
    dialog->ShowModal();
    EXPECT_TRUE(stayedOpen);
    ASSERT_TRUE(script);
    ASSERT_EQ(1U, script->Messages().size());
    // The question names the completed path, "Kept.csv", not the "Kept" that was typed.
    EXPECT_TRUE(script->Messages()[0].Contains(Documents() + wxS("Kept.csv"))) << script->Messages()[0];
}

// A name OK cannot take greys OK and says why beside the field; a good one
// clears the text.
TEST_F(ExportDialogTest, AGreyedOKSaysWhyBesideTheField) {
    // A folder under the test's temporary folder that is never created.
    const wxString missing = testenv::TempDir() + wxS("/no such folder");
    struct Case {
        wxString typed;
        wxString told;
    };
    // Each typed name with the text expected beside the field; an empty text marks a good name,
    // for which OK must be enabled.
    const Case cases[] = {
        {missing + wxS("/House.csv"), wxS("The folder '") + missing + wxS("' does not exist.")},
        {wxS("House.csv"), wxS("Type the folder of the file as well as its name.")},
        {wxString(), wxS("Type the name of the file to export to.")},
        {Documents() + wxS("House.csv"), wxString()},
    };
    dialog->SetModelName(wxS("House"));
    dialog->Show();
    for (const Case& c : cases) {
        Text()->SetValue(c.typed);
        // OK is enabled exactly when no problem text is expected.
        EXPECT_EQ(c.told.empty(), OKEnabled()) << c.typed;
        const auto* told = dynamic_cast<wxStaticText*>(dialog->FindWindow(WinExportRatings::ID_FILE_PROBLEM));
        ASSERT_NE(nullptr, told);
        // Trim drops trailing whitespace, so only the words are compared.
        EXPECT_EQ(c.told, told->GetLabel().Trim()) << c.typed;
        // The label must be on screen in every case, including the good name, whose text is empty.
        EXPECT_TRUE(told->IsShownOnScreen());
    }
    // Back to the missing-folder case, and OKEnabled runs for its update-UI side effect only, so
    // the screenshot shows the greyed state with its text.
    Text()->SetValue(cases[0].typed);
    OKEnabled();
    guitest::Settle();
    EXPECT_FALSE(guitest::SaveScreenshot(dialog.get(), wxS("export_dialog_missing_folder")).empty());
    dialog->Hide();
}

// With weights unavailable, only the criteria-weights choice is unticked and disabled; the other
// choices stay ticked.
TEST_F(ExportDialogTest, UnavailableWeightsUntickAndDisableTheirChoiceOnly) {
    dialog->SetModelName(wxS("Flat"));
    dialog->SetWeightsAvailable(false);
    // The field starts out showing the proposed name.
    EXPECT_EQ(dialog->GetFileName(), Text()->GetValue());
    EXPECT_FALSE(Box(WinExportRatings::ID_CRITERIA_WEIGHTS)->GetValue());
    EXPECT_FALSE(Box(WinExportRatings::ID_CRITERIA_WEIGHTS)->IsEnabled());
    EXPECT_TRUE(Box(WinExportRatings::ID_RATINGS)->GetValue());
    EXPECT_TRUE(Box(WinExportRatings::ID_DM_WEIGHTS)->GetValue());

    bool hidden = false;
    dialog->CallAfter([&] {
        script = std::make_unique<guitest::ModalScript>();
        // The decision-maker weights choice is expected to be hidden once the dialog runs;
        // PumpUntil waits for that rather than checking once.
        hidden = guitest::PumpUntil([&] { return !Box(WinExportRatings::ID_DM_WEIGHTS)->IsShown(); });
        guitest::SaveScreenshot(dialog.get(), wxS("export"));
        struct Case {
            const char* path;
            bool enabled;
        };
        // A name in a missing subfolder and an empty name grey OK; ".csv" alone is accepted.
        const Case cases[] = {
            {"Flat Report.csv", true},
            {"missing/Flat Report.csv", false},
            {"", false},
            {".csv", true},
        };
        for (const Case& c : cases) {
            Text()->SetValue(Documents() + wxString::FromUTF8(c.path));
            EXPECT_EQ(c.enabled, OKEnabled()) << c.path;
        }
        // Ends on a good name, so OK closes the dialog with wxID_OK.
        Text()->SetValue(Documents() + wxS("Flat Report.csv"));
        Click(wxID_OK);
    });
    EXPECT_EQ(wxID_OK, dialog->ShowModal());
    EXPECT_TRUE(hidden);
    // The results come from the ticks as shown: ratings yes, criteria weights no.
    EXPECT_TRUE(dialog->GetExportRatings());
    EXPECT_FALSE(dialog->GetExportCriteriaWeights());
    // Hidden, still handed on: the export writes the section.
    EXPECT_TRUE(dialog->GetExportDMWeights());
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->Messages().empty());
}

// Browsing from a bare typed name starts the chooser in the save folder with that name; the
// chooser's answer without an extension gets ".csv".
TEST_F(ExportDialogTest, ABareTypedNameBrowsesFromTheSaveFolderAndTheAnswerGetsCsv) {
    const wxString folder = testenv::TempDir() + wxS("/browse");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    wxString proposedFolder, proposedName;
    // Stands in for the file chooser: it records where and with what name it was started, writes
    // its answer into path, and returns true for a choice made.
    SetExportFileChooser([&](wxWindow*, wxString& path, const wxString& start, const wxString& name) {
        proposedFolder = start;
        proposedName = name;
        path = folder + wxS("/Chosen");
        return true;
    });
    dialog->SetSaveFolder(folder);
    dialog->SetModelName(wxS("Villa"));
    dialog->CallAfter([&] {
        script = std::make_unique<guitest::ModalScript>();
        Text()->SetValue(wxS("Bare.csv"));
        Click(WinExportRatings::ID_BROWSE);
        // The completed answer is already in the field once Browse returns, before OK is pressed.
        EXPECT_EQ(folder + wxS("/Chosen.csv"), Text()->GetValue());
        Click(wxID_OK);
    });
    EXPECT_EQ(wxID_OK, dialog->ShowModal());
    EXPECT_EQ(folder, proposedFolder);
    EXPECT_EQ(wxS("Bare.csv"), proposedName);
    EXPECT_EQ(folder + wxS("/Chosen.csv"), dialog->GetFileName());
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->Messages().empty());
}

// The chooser starts in the folder of the typed path with its file name; choosing an existing file
// there raises no overwrite question on OK.
TEST_F(ExportDialogTest, TheChooserStartsFromTheTypedNameAndItsAnswerNeedsNoSecondQuestion) {
    const wxString existing = Documents() + wxS("Chosen.csv");
    Touch(existing);
    wxString proposedFolder, proposedName;
    SetExportFileChooser([&](wxWindow*, wxString& path, const wxString& folder, const wxString& name) {
        proposedFolder = folder;
        proposedName = name;
        path = existing;
        return true;
    });
    dialog->SetModelName(wxS("Villa"));
    dialog->SetWeightsAvailable(true);
    dialog->CallAfter([&] {
        script = std::make_unique<guitest::ModalScript>();
        Text()->SetValue(Documents() + wxS("Typed.csv"));
        Click(WinExportRatings::ID_BROWSE);
        EXPECT_EQ(existing, Text()->GetValue());
        Click(wxID_OK);
    });
    EXPECT_EQ(wxID_OK, dialog->ShowModal());
    // Documents() ends in a separator, and BeforeLast removes it to match the folder the chooser
    // received.
    EXPECT_EQ(Documents().BeforeLast(wxFILE_SEP_PATH), proposedFolder);
    EXPECT_EQ(wxS("Typed.csv"), proposedName);
    EXPECT_EQ(existing, dialog->GetFileName());
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->Messages().empty());
}

// Typing an existing file asks before replacing it; No keeps the dialog open, and a second OK asks
// again.
TEST_F(ExportDialogTest, ATypedExistingNameIsConfirmedFirstAndNoKeepsTheFile) {
    const wxString model = Documents() + wxS("House.orvex");
    Touch(model, "model bytes");
    dialog->SetModelName(wxS("House"));
    dialog->SetWeightsAvailable(true);
    bool stayedOpen = false;
    dialog->CallAfter([&] {
        script = std::make_unique<guitest::ModalScript>();
        // The answers are used in order: No to the first question, Yes to the second.
        script->Then(wxID_NO).Then(wxID_YES);
        Text()->SetValue(model);
        Click(wxID_OK);
        stayedOpen = dialog->IsModal();
        // The second OK asks again and is answered Yes, which ends the dialog with wxID_OK.
        Click(wxID_OK);
    });
    EXPECT_EQ(wxID_OK, dialog->ShowModal());
    EXPECT_TRUE(stayedOpen);
    ASSERT_TRUE(script);
    // Two questions in all, one for each OK.
    ASSERT_EQ(2U, script->Messages().size());
    EXPECT_TRUE(script->Messages()[0].Contains(model)) << script->Messages()[0];
    EXPECT_EQ(model, dialog->GetFileName());
    // The dialog writes nothing itself: the file is as it was.
    EXPECT_EQ(wxS("model bytes"), ReadAll(model));
}

// Enter typed in the file field presses OK, as in every other dialog; with
// OK disabled (a folder that does not exist) it leaves the dialog open.
TEST_F(ExportDialogTest, EnterInTheFileFieldPressesOK) {
    const wxString folder = testenv::TempDir() + wxS("/enter");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    struct EnterCase {
        const char* typed;
        bool ends;
    };
    // Each name is appended to the created folder; the first lies in a subfolder that does not
    // exist, so OK stays disabled.
    const EnterCase cases[] = {
        {"/missing/Typed.csv", false},
        {"/Typed.csv", true},
    };
    for (const EnterCase& c : cases) {
        script.reset();
        dialog = std::make_unique<WinExportRatings>(frame);
        dialog->SetSaveFolder(folder);
        dialog->SetModelName(wxS("House"));
        dialog->SetWeightsAvailable(true);
        const wxString typed = folder + wxString::FromUTF8(c.typed);
        bool stayedOpen = false;
        dialog->CallAfter([&] {
            script = std::make_unique<guitest::ModalScript>();
            // No window manager activates the dialog here: do what one does.
            dialog->Raise();
            // Each step must succeed before the next one runs, and the comma operator sets focus
            // before waiting for it. If any step fails, no key is sent, and the dialog is still
            // ended below, so a failure shows as a wrong result rather than a hang.
            const bool focused =
                guitest::PumpUntil([&] { return dialog->IsShownOnScreen() && dialog->IsActive(); },
                                   "the dialog active") &&
                guitest::WaitUntilSeen(dialog.get()) &&
                (Text()->SetFocus(),
                 guitest::PumpUntil([&] { return wxWindow::FindFocus() == Text(); }, "the field focused"));
            Text()->SetValue(typed);
            // OK follows the name in idle time.
            if (focused && guitest::PumpUntil([&] { return dialog->FindWindow(wxID_OK)->IsEnabled() == c.ends; },
                                              "OK enabled as the name allows")) {
                // The simulator sends a real key through the system to the focused window, which
                // is why the dialog must be active and the field focused first.
                wxUIActionSimulator keys;
                keys.Char(WXK_RETURN);
                // Only the ending case has something to wait for; otherwise Settle lets the key be
                // handled before the check.
                if (c.ends)
                    guitest::PumpUntil([&] { return !dialog->IsModal(); }, "Enter to end the dialog");
                else
                    guitest::Settle();
                stayedOpen = dialog->IsModal();
            }
            // Ends the modal loop on every path, including a failed focus or OK check.
            if (dialog->IsModal())
                EndModalLater();
        });
        // The case that does not end is cancelled by EndModalLater, so it returns wxID_CANCEL.
        EXPECT_EQ(c.ends ? wxID_OK : wxID_CANCEL, dialog->ShowModal()) << c.typed;
        EXPECT_EQ(!c.ends, stayedOpen) << c.typed;
        if (c.ends) {
            EXPECT_EQ(typed, dialog->GetFileName());
        }
        ASSERT_TRUE(script);
        EXPECT_TRUE(script->Messages().empty()) << c.typed;
    }
}

// The proposed path and a longer chosen one both show whole in the field.
// The field shows a path whether or not its folder is there, and the folder
// is one of a fixed length: under the test's temporary folder a long TMPDIR
// would take the path past three quarters of the screen, where the field
// stops growing.
TEST_F(ExportDialogTest, TheFileFieldShowsTheWholePath) {
    // A fixed folder that need not exist, so the path has the same length wherever the test runs.
    const wxString folder = wxS("/Reports of the house purchase/Second viewing in the spring");
    SetExportFileChooser([&](wxWindow*, wxString& path, const wxString&, const wxString&) {
        path = folder + wxS("/Family meeting report with every rating.csv");
        return true;
    });
    dialog->SetSaveFolder(folder);
    dialog->SetModelName(wxS("House Purchase"));
    dialog->SetWeightsAvailable(true);
    std::vector<wxString> clipped;
    // Compares the field's width with the width needed to show the whole path: its text extent
    // plus the control's own borders, from GetSizeFromTextSize. A narrower field is recorded as
    // clipped, and the field must also lie inside the dialog's client area.
    auto look = [&](const char* which) {
        guitest::Settle();
        const wxString path = Text()->GetValue();
        if (Text()->GetSize().GetWidth() <
            Text()->GetSizeFromTextSize(Text()->GetTextExtent(path).GetWidth()).GetWidth())
            clipped.push_back(wxString::FromUTF8(which) + wxS(": ") + path);
        EXPECT_TRUE(wxRect(dialog->GetClientSize()).Contains(Text()->GetRect())) << which;
    };
    dialog->CallAfter([&] {
        script = std::make_unique<guitest::ModalScript>();
        guitest::PumpUntil([&] { return dialog->IsShownOnScreen(); }, "the dialog shown");
        look("proposed");
        guitest::SaveScreenshot(dialog.get(), wxS("export_long_path"));
        // The chooser puts in a longer path, which must also show whole.
        Click(WinExportRatings::ID_BROWSE);
        look("chosen");
        EndModalLater();
    });
    dialog->ShowModal();
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(clipped.empty()) << clipped.front();
}

} // namespace
