// Escape and Tab in every dialog the main window opens, pressed on the
// display so that they start at the control that has the focus.
#include "OrvexAppRun.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/WinAbout.h"
#include "dialogs/WinCriteriaBrowser.h"
#include "dialogs/WinOptions.h"
#include "model/Model.h"
#include "solve/gui/PanelModelItemFilter.h"
#include "solve/gui/WinModelItemFilter.h"
#include "solve/gui/WinReports.h"
#include "solve/gui/WinSolutionOutput.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/itemdialogs/WinProperties.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <vector>

namespace {

namespace ids = CommandIds;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House Purchase.orvex");
}

/// A dialog opened on the way to the one under test: a button pressed in it,
/// and the code it is ended with afterwards (the one its Cancel gives).
struct Through {
    int button;
    int endCode;
};

struct DialogCase {
    const char* name;
    /// The menu command that opens it, or the first dialog on its way.
    int command;
    std::vector<Through> through;
    /// The result its Cancel or Close button gives.
    int cancelCode;
    bool (*ready)(wxDialog*);
    /// Whether Tab is seen to move the focus: not where only one control
    /// takes it, nor where wx names no focus (GTK's choice controls).
    bool tabMoves = true;
};

bool Solved(wxDialog* dialog) {
    auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
    return window && window->GetResultCode() == WinSolutionOutput::ResultSolved;
}

const DialogCase kDialogs[] = {
    {"Solve Partial's filter", ids::ModelSolvePartial, {}, WinModelItemFilter::ID_CANCEL, nullptr},
    {"Export's filter", ids::FileExport, {}, WinModelItemFilter::ID_CANCEL, nullptr},
    {"the criterion picker of a filter",
     ids::ModelSolvePartial,
     {{PanelModelItemFilter::ID_SELECT_CRITERION, WinModelItemFilter::ID_CANCEL}},
     WinCriteriaBrowser::ID_CANCEL,
     nullptr},
    {"the ratings report", ids::ModelShowRatings, {}, 0, nullptr},
    {"the ratings report's filter",
     ids::ModelShowRatings,
     {{WinReports::ID_FILTER, 0}},
     WinModelItemFilter::ID_CANCEL,
     nullptr},
    {"the ratings report's export", ids::ModelShowRatings, {{WinReports::ID_EXPORT, 0}}, wxID_CANCEL, nullptr},
    {"the solution", ids::ModelSolveAll, {}, WinSolutionOutput::ResultSolved, Solved},
    {"the import", ids::FileImport, {}, wxID_CANCEL, nullptr, false},
    {"the preferences", ids::EditPreferences, {}, WinOptions::ID_CANCEL, nullptr},
    {"the properties", ids::EditProperties, {}, WinProperties::ID_CANCEL, nullptr},
    {"the decision makers", ids::ModelEditDecisionMakers, {}, wxID_CANCEL, nullptr},
    {"the generation", ids::ModelGenerate, {}, wxID_CANCEL, nullptr},
    {"the password change", ids::ModelChangePassword, {}, wxID_CANCEL, nullptr},
    {"the About box", ids::HelpAbout, {}, wxID_CLOSE, nullptr, false},
    {"the acknowledgements", ids::HelpAcknowledgements, {}, wxID_CANCEL, nullptr},
};

/// Presses the button of each dialog on the way, then ends it.
guitest::ModalScript::Answer PassThrough(const Through& step) {
    return [step](wxDialog* dialog) {
        dialog->CallAfter([step, dialog] {
            guitest::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, "the dialog on the way to show");
            guitest::Settle();
            wxWindow* button = dialog->FindWindow(step.button);
            EXPECT_NE(nullptr, button) << step.button;
            if (button) {
                wxCommandEvent click(wxEVT_BUTTON, step.button);
                click.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(click);
            }
            if (dialog->IsModal())
                dialog->EndModal(step.endCode);
        });
        return wxID_NONE;
    };
}

/// Opens the case's dialog as the program does and presses key in it.
guitest::DialogKeyResult Press(const DialogCase& c, int key) {
    guitest::DialogKeyResult result;
    for (const Through& step : c.through)
        apprun::Boxes().Then(PassThrough(step));
    apprun::Boxes().Then(guitest::PressKeyOnFocus(key, c.cancelCode, &result, c.ready));
    // The item the properties are shown for.
    Model* model = apprun::Frame()->GetModel();
    if (model && model->GetAlternativeCount() > 0)
        apprun::Frame()->GetTree()->SelectItem(model->GetAlternative(0)->GetTreeItemId());
    apprun::Frame()->Raise();
    guitest::Settle();
    apprun::Command(c.command);
    guitest::Settle();
    // A dialog never shown leaves its answer, which must not go to the next case.
    EXPECT_EQ(0u, apprun::Boxes().DropPending()) << c.name;
    return result;
}

TEST(DialogKeys, EscapeOnTheFocusedControlCancelsEveryDialog) {
    ASSERT_NE(nullptr, apprun::Frame()->GetModel());
    for (const DialogCase& c : kDialogs) {
        const guitest::DialogKeyResult seen = Press(c, WXK_ESCAPE);
        EXPECT_EQ(c.cancelCode, seen.code)
            << c.name << " (\"" << seen.title.utf8_str() << "\", focus on " << seen.focusBefore.utf8_str() << ")";
        EXPECT_NE(nullptr, apprun::Frame()->GetModel()) << c.name;
    }
}

TEST(DialogKeys, TabMovesTheFocusFromWhereEveryDialogPutsIt) {
    ASSERT_NE(nullptr, apprun::Frame()->GetModel());
    for (const DialogCase& c : kDialogs) {
        if (!c.tabMoves)
            continue;
        const guitest::DialogKeyResult seen = Press(c, WXK_TAB);
        EXPECT_TRUE(seen.focusMoved) << c.name << " (\"" << seen.title.utf8_str() << "\", focus on "
                                     << seen.focusBefore.utf8_str() << ", then on " << seen.focusAfter.utf8_str()
                                     << ")";
    }
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        return wxCopyFile(wxS(ORVEX_SAMPLE_MODEL), ModelPath());
    };
    return options;
}
