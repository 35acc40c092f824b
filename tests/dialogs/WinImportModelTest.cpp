// The import dialog under a real window system: its controls, the mapping
// of its choices to the import rules, and imports driven through it.
#include "dialogs/WinImportModel.h"

#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "dialogs/WinConfirmAction.h"
#include "tests/views/RecordingSink.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <optional>

namespace {

using namespace xmltest;
using viewtest::ControlledModel;

// Opens the file with "wb", so an earlier file of the same name is overwritten, and writes the
// text as UTF-8 bytes; the result of the write is not checked, so a test that fails to write only
// finds out when the import reads the file.
wxString WriteFile(const wxString& name, const wxString& text) {
    const wxString path = testenv::TempDir() + wxS("/") + name;
    wxFFile file(path, wxS("wb"));
    file.Write(text, wxConvUTF8);
    return path;
}

// An export of House and Flat with Cost (rated) and Comfort under the root.
wxString ExportFile(const wxString& name) {
    ControlledModel source(name);
    Model& model = *source.model;
    // The user is looked up by the current user's id, so the rating below belongs to the same
    // decision maker the import will later see as the current user.
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    Alternative* house = AddAlternative(model, wxS("House"));
    AddAlternative(model, wxS("Flat"));
    Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    Criterion* comfort = AddCriterion(model, model.GetRootCriterion(), wxS("Comfort"));
    // Space under Comfort gives the export a third criterion, one level deeper, which the prompt
    // test expects as its third question.
    AddCriterion(model, comfort, wxS("Space"));
    // Only House gets a rating (20 on Cost); Flat is left unrated, so the export carries one rated
    // value.
    AddMeasurement(model, cost, wxS("Cost ratings"), MeasurementRating, false, user, {{house, 20.0}});
    const wxString path = testenv::TempDir() + wxS("/") + name + wxS(".orvexexp");
    ModelXMLDocument document(&model, &source.controller.GetCommands(), nullptr);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void; a failed save still reports the failure and returns the path.
    EXPECT_TRUE(document.SaveFile(path));
    return path;
}

using guitest::PressButton;

wxChoice* ChoiceOf(wxWindow* dialog, int id) {
    // Yields null when no child has the id or the child is not a wxChoice; the tests dereference
    // the result at once, so each id passed must name a wxChoice.
    return dynamic_cast<wxChoice*>(dialog->FindWindow(id));
}

class ImportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every dialog in these tests is parented to this frame, which is shown and settled first
        // so the dialogs open over a live top-level window.
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Orvex UVR"), wxPoint(10, 10), wxSize(700, 500));
        frame->Show();
        guitest::Settle();
    }
    void TearDown() override {
        // Clears the chooser a test installed; some choosers capture that test's locals by
        // reference and would dangle if they outlived it.
        SetImportFileChooser(nullptr);
        // wx destroys top-level windows lazily, so Settle runs the pending events that finish the
        // destruction before the next test.
        frame->Destroy();
        guitest::Settle();
    }
    // Answers the file dialog with the path.
    static void ChooseFile(const wxString& path) {
        // The path is captured by value, so the chooser stays valid after the caller's string is
        // gone; returning true reports a file as chosen.
        SetImportFileChooser([path](wxWindow*, wxString& chosen) {
            chosen = path;
            return true;
        });
    }
    wxFrame* frame = nullptr;
};

// Each visible choice, set to each index, reaches its rule as an action.
TEST_F(ImportDialogTest, ChoicesMapToRuleActions) {
    ControlledModel m(wxS("Mapping"));
    WinImportModel dialog(frame);
    dialog.SetModel(m.model.get(), &m.controller.GetCommands());
    ImportRules& rules = dialog.GetDocument().GetImportRules();

    // Never shown (the batch use): the selections made while building.
    dialog.ApplyMergeOptions();
    // Each of the five item rules starts at Keep if it exists and Create if it is missing, while
    // decision makers below start at Keep for both.
    for (XMLParseRule* rule :
         std::initializer_list<XMLParseRule*>{&rules.alternatives, &rules.criteria, &rules.measurements,
                                              &rules.ratingAlternatives, &rules.weightingCriteria}) {
        EXPECT_EQ(MergeKeep, rule->GetActionIfExists());
        EXPECT_EQ(MergeCreate, rule->GetActionIfMissing());
    }
    EXPECT_EQ(MergeKeep, rules.decisionMakers.GetActionIfExists());
    EXPECT_EQ(MergeKeep, rules.decisionMakers.GetActionIfMissing());
    EXPECT_TRUE(rules.measurements.GetReassign());

    const struct {
        int existsId;
        XMLParseRule* rule;
    } rows[] = {
        {WinImportModel::ID_ALTERNATIVES_EXIST, &rules.alternatives},
        {WinImportModel::ID_CRITERIA_EXIST, &rules.criteria},
        {WinImportModel::ID_MEASUREMENTS_EXIST, &rules.measurements},
        {WinImportModel::ID_RATING_ALTERNATIVES_EXIST, &rules.ratingAlternatives},
        {WinImportModel::ID_WEIGHTING_CRITERIA_EXIST, &rules.weightingCriteria},
    };
    // Index i of an "exists" choice maps to existsActions[i], and index i of a "missing" choice
    // maps to missingActions[i].
    const int existsActions[] = {MergeKeep, MergeReplace, MergeAsk};
    const int missingActions[] = {MergeCreate, MergeKeep, MergeAsk};
    for (const auto& row : rows) {
        for (int index = 0; index < 3; ++index) {
            ChoiceOf(&dialog, row.existsId)->SetSelection(index);
            // The missing choice is found at the exists id plus one and set to the opposite index,
            // so the two controls never agree. For example, index 0 gives exists Keep with missing
            // index 2, which is Ask, and index 2 gives Ask with missing index 0, which is Create.
            ChoiceOf(&dialog, row.existsId + 1)->SetSelection(2 - index);
            dialog.ApplyMergeOptions();
            // The id and index are streamed into the failure text so a broken row can be told
            // apart from the others.
            EXPECT_EQ(existsActions[index], row.rule->GetActionIfExists()) << row.existsId << " " << index;
            EXPECT_EQ(missingActions[2 - index], row.rule->GetActionIfMissing()) << row.existsId << " " << index;
        }
    }

    // Shown, a new dialog starts from its members: the hidden row becomes
    // "Replace Existing" / "Do Not Create".
    WinImportModel shown(frame);
    shown.SetModel(m.model.get(), &m.controller.GetCommands());
    // CallAfter runs once ShowModal has started its event loop, so the body sees the shown dialog;
    // EndModal with Cancel then lets ShowModal return.
    shown.CallAfter([&shown] {
        guitest::Settle();
        // The screenshot is taken after Settle so the saved image shows the fully laid-out dialog.
        guitest::SaveScreenshot(&shown, wxS("WinImportModel"));
        shown.ApplyMergeOptions();
        shown.EndModal(wxID_CANCEL);
    });
    shown.ShowModal();
    ImportRules& shownRules = shown.GetDocument().GetImportRules();
    // Unlike the unshown dialog, which kept decision makers at Keep/Keep, the shown one reports
    // Replace for existing ones.
    EXPECT_EQ(MergeReplace, shownRules.decisionMakers.GetActionIfExists());
    EXPECT_EQ(MergeKeep, shownRules.decisionMakers.GetActionIfMissing());
    EXPECT_EQ(MergeKeep, shownRules.alternatives.GetActionIfExists());
    EXPECT_EQ(MergeCreate, shownRules.alternatives.GetActionIfMissing());
}

TEST_F(ImportDialogTest, CancelChangesNothing) {
    ControlledModel m(wxS("Cancel"));
    WinImportModel dialog(frame);
    dialog.SetModel(m.model.get(), &m.controller.GetCommands());
    // The Cancel press is posted with CallAfter so it happens inside the modal loop that ShowModal
    // starts.
    dialog.CallAfter([&dialog] { PressButton(&dialog, wxID_CANCEL); });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    // The count stays 0 and the sink gets no line, so cancelling neither imports anything nor logs
    // anything.
    EXPECT_EQ(0u, m.model->GetAlternatives()->GetCount());
    EXPECT_TRUE(m.sink.lines.empty());
}

TEST_F(ImportDialogTest, ImportWithDefaultsEndsWithOkAndShowsNothing) {
    // The source and the target are separate models, so anything found in the target afterwards
    // can only have come from the import.
    const wxString path = ExportFile(wxS("DialogSource"));
    ControlledModel m(wxS("DialogTarget"));
    WinImportModel dialog(frame);
    dialog.SetModel(m.model.get(), &m.controller.GetCommands());

    // First the chooser is cancelled and the warning refused: the dialog stays.
    std::optional<guitest::ModalScript> script;
    int attempts = 0;
    SetImportFileChooser([&](wxWindow* parent, wxString& chosen) {
        EXPECT_EQ(&dialog, parent);
        chosen = path;
        // The first call returns false, a cancelled chooser; the second and third return true. A
        // first press that shows no box shows that the chooser is asked before the warning.
        return ++attempts > 1;
    });
    bool stillOpen = false;
    dialog.CallAfter([&] {
        // The script is built inside the callback and kept in an optional, so it can be read after
        // ShowModal returns.
        script.emplace();
        // No answers the warning of the second press and Yes the warning of the third; the first
        // press uses no answer because the chooser was cancelled.
        script->Then(wxID_NO).Then(wxID_YES);
        PressButton(&dialog, WinImportModel::ID_IMPORT_FILE); // chooser cancelled
        PressButton(&dialog, WinImportModel::ID_IMPORT_FILE); // warning answered No
        // Read between the refused warning and the accepted one, this shows a No leaves the dialog
        // open.
        stillOpen = dialog.IsModal();
        PressButton(&dialog, WinImportModel::ID_IMPORT_FILE); // Yes: imports
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_TRUE(stillOpen);
    // Both boxes are the warning; a successful import with nothing left out adds no further box.
    ASSERT_EQ(2u, script->Messages().size());
    EXPECT_EQ(wxS("Warning:  an import operation cannot be undone.  Are you sure you wish to proceed?"),
              script->Messages()[0]);
    EXPECT_EQ(wxS("Import Warning"), script->Titles()[0]);
    EXPECT_EQ(2u, m.model->GetAlternatives()->GetCount());
    // The two root children are Cost and Comfort from the export; Space sits one level down.
    EXPECT_EQ(2u, m.Root()->GetChildCount());
    // No undo record is left, which matches the warning that an import cannot be undone.
    EXPECT_EQ(nullptr, m.undo.GetRecord());
    EXPECT_EQ(nullptr, m.controller.GetModalDialog());
}

TEST_F(ImportDialogTest, FailedImportShowsItsTextAndStillEndsWithOk) {
    ControlledModel m(wxS("WrongVersion"));
    WinImportModel dialog(frame);
    dialog.SetModel(m.model.get(), &m.controller.GetCommands());
    // A file whose version attribute is "1.0" reaches the import and is refused there, after the
    // warning.
    ChooseFile(WriteFile(wxS("old.orvexexp"), wxS("<Model VLM_XML_Version=\"1.0\"/>")));
    std::optional<guitest::ModalScript> script;
    long style = 0;
    dialog.CallAfter([&] {
        script.emplace();
        // The second box is the failure message; its handler records its style and closes it with
        // OK.
        script->Then(wxID_YES).Then([&style](wxDialog* box) {
            if (auto* message = dynamic_cast<wxMessageDialogBase*>(box))
                style = message->GetMessageDialogStyle();
            return wxID_OK;
        });
        PressButton(&dialog, WinImportModel::ID_IMPORT_FILE);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    ASSERT_EQ(2u, script->Messages().size());
    // Compared exactly, including the trailing space the dialog's text carries.
    EXPECT_EQ(wxS("The file version is not supported "), script->Messages()[1]);
    EXPECT_EQ(wxS("Orvex UVR"), script->Titles()[1]);
    EXPECT_TRUE(style & wxICON_ERROR);
    EXPECT_TRUE(style & wxOK);
}

TEST_F(ImportDialogTest, PromptedCriteriaAskThroughTheConfirmationDialog) {
    const wxString path = ExportFile(wxS("PromptSource"));
    ControlledModel m(wxS("PromptTarget"));
    WinImportModel dialog(frame);
    dialog.SetModel(m.model.get(), &m.controller.GetCommands());
    ChooseFile(path);

    std::optional<guitest::ModalScript> script;
    std::vector<wxString> questions;
    std::vector<wxWindow*> parents;
    auto answer = [&](int code) {
        // The code is captured by value because the outer lambda's parameter ends when it returns;
        // the vectors are captured by reference so the test can read them afterwards.
        return [&, code](wxDialog* box) {
            // Only WinConfirmAction boxes add a question, so the question list skips the plain
            // warning box.
            if (auto* confirm = dynamic_cast<WinConfirmAction*>(box))
                questions.push_back(confirm->GetMessageText()->GetLabel());
            parents.push_back(box->GetParent());
            return code;
        };
    };
    dialog.CallAfter([&] {
        // The user's choices, made once the dialog shows its members' values.
        ChoiceOf(&dialog, WinImportModel::ID_CRITERIA_EXIST)->SetSelection(2);
        ChoiceOf(&dialog, WinImportModel::ID_CRITERIA_MISSING)->SetSelection(2);
        // Warning: Yes. Cost: No. Comfort: Yes. Space: No.
        script.emplace();
        // The answers follow the export's criteria in depth-first order: Cost, then Comfort, then
        // Space, which is under Comfort.
        script->Then(wxID_YES).Then(answer(ConfirmNo)).Then(answer(ConfirmYes)).Then(answer(ConfirmNo));
        PressButton(&dialog, WinImportModel::ID_IMPORT_FILE);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    ASSERT_EQ(3u, questions.size());
    // Each question names the criterion by its path from the root "Criteria", with backslash
    // separators, followed by a blank line.
    EXPECT_TRUE(questions[0].StartsWith(wxS("Criterion:  Criteria\\Cost\n\n")));
    EXPECT_TRUE(questions[1].StartsWith(wxS("Criterion:  Criteria\\Comfort\n\n")));
    EXPECT_TRUE(questions[2].StartsWith(wxS("Criterion:  Criteria\\Comfort\\Space\n\n")));
    for (wxWindow* parent : parents)
        EXPECT_EQ(&dialog, parent);
    // Cost was refused, so it is absent; Comfort was accepted, but its refused child Space leaves
    // it with no children.
    EXPECT_EQ(nullptr, m.Root()->FindChildByName(wxS("Cost")));
    ASSERT_NE(nullptr, m.Root()->FindChildByName(wxS("Comfort")));
    EXPECT_EQ(0u, m.Root()->FindChildByName(wxS("Comfort"))->GetChildCount());
}

TEST_F(ImportDialogTest, WhatWasLeftOutIsShownAfterSuccess) {
    ControlledModel m(wxS("LeftOut"));
    WinImportModel dialog(frame);
    dialog.SetModel(m.model.get(), &m.controller.GetCommands());
    // The export rates an alternative, Ghost, that the target does not have, on measurement R
    // under Criteria\Size.
    ChooseFile(
        WriteFile(wxS("ghost.orvexexp"),
                  wxS("<Model VLM_XML_Version=\"2.0\"><Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\">"
                      "<Comment/><Criterion Name=\"Size\" IsPreferenceIncreasing=\"1\"><Comment/>"
                      "<Measurement Name=\"R\" Type=\"0\" DecisionMaker=\"Default User\"><Comment/>"
                      "<RulerValue Name=\"Ghost\" Value=\"5\"/></Measurement></Criterion></Criterion></Model>")));
    std::optional<guitest::ModalScript> script;
    long style = 0;
    dialog.CallAfter([&] {
        // Index 1 of a missing choice maps to Keep, shown as "Do Not Create", so Ghost is not
        // created and its rating value is dropped.
        ChoiceOf(&dialog, WinImportModel::ID_RATING_ALTERNATIVES_MISSING)->SetSelection(1); // Do Not Create
        script.emplace();
        script->Then(wxID_YES).Then([&style](wxDialog* box) {
            if (auto* message = dynamic_cast<wxMessageDialogBase*>(box))
                style = message->GetMessageDialogStyle();
            return wxID_OK;
        });
        PressButton(&dialog, WinImportModel::ID_IMPORT_FILE);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    ASSERT_EQ(2u, script->Messages().size());
    // Each dropped item is listed on its own line with its value, measurement type and name, and
    // criterion path, under a heading.
    EXPECT_EQ(wxS("The model data was imported, but these items were left out:\n"
                  "Value of \"Ghost\" on Rating \"R\" (Criteria\\Size)"),
              script->Messages()[1]);
    // A partial import is reported as information, not as an error.
    EXPECT_TRUE(style & wxICON_INFORMATION);

    wxString message;
    WinImportModel batch(frame);
    batch.SetModel(m.model.get(), &m.controller.GetCommands());
    // Called without showing the dialog, ImportFile returns false and puts the reason into the
    // message instead of showing a box.
    EXPECT_FALSE(batch.ImportFile(testenv::TempDir() + wxS("/nowhere.orvexexp"), message));
    EXPECT_EQ(wxS("The specified file does not exist."), message);
}

/// Writes each log line into the model's change log too, as the main window does.
struct ChangeLogSink : viewtest::RecordingSink {
    // A sink whose model is null records the line but writes nothing to any change log.
    void AddLogLine(const wxString& text) override {
        RecordingSink::AddLogLine(text);
        if (model)
            model->GetChangeLog().Write(text);
    }
};

wxString ReadText(const wxString& path) {
    wxFFile file(path, wxS("rb"));
    wxString text;
    // A file that cannot be opened reads as empty text, so searching a missing log finds nothing.
    if (file.IsOpened())
        file.ReadAll(&text, wxConvUTF8);
    return text;
}

// The export brings Barn and a child of Cost; here Cost is rated, so the
// child is refused half way. The refusal is the one box; what the import had
// added is taken back, in the model and in the change log; a later import
// that stands is logged.
TEST_F(ImportDialogTest, RefusedItemIsTheOneBoxAndLeavesNoLogLines) {
    wxString path;
    {
        ControlledModel source(wxS("RefusalSource"));
        Model& model = *source.model;
        AddAlternative(model, wxS("Barn"));
        Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
        AddCriterion(model, cost, wxS("Parts"));
        path = testenv::TempDir() + wxS("/RefusalSource.orvexexp");
        ModelXMLDocument document(&model, &source.controller.GetCommands(), nullptr);
        ASSERT_TRUE(document.SaveFile(path));
    }
    ControlledModel m(wxS("RefusalTarget"));
    Model& model = *m.model;
    Alternative* house = AddAlternative(model, wxS("House"));
    Criterion* cost = AddCriterion(model, m.Root(), wxS("Cost"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    // Because Cost carries ratings, the export's Parts under Cost is refused partway through,
    // after Barn has already been added.
    AddMeasurement(model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 40.0}});
    ChangeLogSink logSink;
    logSink.model = &model;
    m.controller.SetOutputSink(&logSink);
    model.GetChangeLog().SetEnabled(true);
    model.GetChangeLog().SetFolder(testenv::TempDir());
    // The change log is enabled and given a folder before it is opened, so it has a file path for
    // the test to read.
    model.OpenChangeLog();
    const wxString logPath = model.GetChangeLog().GetFilePath();
    ASSERT_FALSE(logPath.empty());

    ChooseFile(path);
    {
        WinImportModel dialog(frame);
        dialog.SetModel(&model, &m.controller.GetCommands());
        std::optional<guitest::ModalScript> script;
        dialog.CallAfter([&] {
            script.emplace();
            // Yes answers the warning and OK closes the refusal box; the exact list below shows
            // there is no third box.
            script->Then(wxID_YES).Then(wxID_OK);
            PressButton(&dialog, WinImportModel::ID_IMPORT_FILE);
        });
        EXPECT_EQ(wxID_OK, dialog.ShowModal());
        // The refusal is recorded as already told, so no second failure message is shown for it.
        EXPECT_TRUE(dialog.GetDocument().IsFailureTold());
        EXPECT_EQ((std::vector<wxString>{wxS("Warning:  an import operation cannot be undone.  Are you sure you wish "
                                             "to proceed?"),
                                         wxS("Cannot add a child criterion to a criterion that contains ratings.")}),
                  script->Messages());
    }
    // Barn, which the import added before the refusal, has been removed again.
    EXPECT_EQ(nullptr, model.FindAlternative(wxS("Barn")));
    // Neither the window nor the log file hears of what was taken back.
    EXPECT_EQ(logSink.lines.end(),
              std::find(logSink.lines.begin(), logSink.lines.end(), wxString(wxS("New alternative 'Barn' added."))));
    EXPECT_EQ(wxNOT_FOUND, ReadText(logPath).Find(wxS("Barn")));

    // An import that stands keeps its lines.
    ControlledModel shedSource(wxS("ShedSource"));
    AddAlternative(*shedSource.model, wxS("Shed"));
    const wxString shedPath = testenv::TempDir() + wxS("/ShedSource.orvexexp");
    ModelXMLDocument shedDocument(shedSource.model.get(), &shedSource.controller.GetCommands(), nullptr);
    ASSERT_TRUE(shedDocument.SaveFile(shedPath));
    ChooseFile(shedPath);
    WinImportModel dialog(frame);
    dialog.SetModel(&model, &m.controller.GetCommands());
    std::optional<guitest::ModalScript> script;
    dialog.CallAfter([&] {
        script.emplace();
        script->Then(wxID_YES);
        PressButton(&dialog, WinImportModel::ID_IMPORT_FILE);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    // Only the warning is shown, because nothing was refused or left out.
    EXPECT_EQ(1u, script->Messages().size());
    EXPECT_FALSE(dialog.GetDocument().IsFailureTold());
    const wxString log = ReadText(logPath);
    EXPECT_NE(wxNOT_FOUND, log.Find(wxS("New alternative 'Shed' added."))) << log;
    EXPECT_EQ(wxNOT_FOUND, log.Find(wxS("Barn"))) << log;
    // logSink was declared after m and is destroyed first, so the controller is pointed back at
    // m's own sink before the test ends.
    m.controller.SetOutputSink(&m.sink);
}

// A model failure inside an item command ends the dialog with 0 before the
// main window reports it, when the window registered the dialog.
TEST_F(ImportDialogTest, ModelFailureEndsTheDialog) {
    const wxString path = ExportFile(wxS("FailSource"));
    ControlledModel m(wxS("FailTarget"));
    // A read-only role makes the item commands fail with a permission error.
    m.model->GetPermissionChecker().SetRole(Role::ReadOnly);
    WinImportModel dialog(frame);
    dialog.SetModel(m.model.get(), &m.controller.GetCommands());
    // Registering the dialog lets the controller end it with 0 when the failure arrives, and the
    // controller clears the registration afterwards.
    m.controller.SetModalDialog(&dialog);
    ChooseFile(path);
    std::optional<guitest::ModalScript> script;
    dialog.CallAfter([&] {
        script.emplace();
        script->Then(wxID_YES);
        PressButton(&dialog, WinImportModel::ID_IMPORT_FILE);
    });
    EXPECT_EQ(0, dialog.ShowModal());
    EXPECT_EQ(std::vector<int>{ModelErrorPermission}, m.sink.errors);
    EXPECT_EQ(nullptr, m.controller.GetModalDialog());
}

TEST_F(ImportDialogTest, TheFileDialogBehindTheChooser) {
    guitest::ModalScript script;
    // The one handler checks the real file dialog that ChooseImportFile opens, then cancels it.
    script.Then([](wxDialog* dialog) {
        auto* files = dynamic_cast<wxFileDialogBase*>(dialog);
        EXPECT_NE(nullptr, files);
        if (files) {
            EXPECT_EQ(wxS("Import from file"), files->GetMessage());
            EXPECT_EQ(wxStandardPaths::Get().GetDocumentsDir(), files->GetDirectory());
            EXPECT_EQ(wxS("Orvex Export File (*.orvexexp)|*.orvexexp|All Files (*.*)|*.*"), files->GetWildcard());
            EXPECT_TRUE(files->HasFdFlag(wxFD_OPEN));
        }
        return wxID_CANCEL;
    });
    wxString path;
    EXPECT_FALSE(ChooseImportFile(frame, path));
    // Pending reaching 0 shows the handler was used, so a file dialog really did open.
    EXPECT_EQ(0u, script.Pending());
}

} // namespace
