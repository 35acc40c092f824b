// The main window's editor pages, the enabling of its commands by the
// user's role, and the documents it hands to the desktop.
#include "OrvexAppRun.h"

#include "app/CommandIds.h"
#include "app/DesktopLauncher.h"
#include "app/MainFrame.h"
#include "dialogs/WinOptions.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"
#include "solve/gui/WinReports.h"
#include "storage/SchemaTables.h"
#include "storage/WeightingMode.h"
#include "tests/model/XmlModelFixture.h"
#include "views/KZTreeCtrl.h"
#include "views/RulerView.h"
#include "views/WinEditDecisionMakers.h"
#include "views/WinGenerateMeasurements.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/ffile.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <sys/stat.h>

namespace {

using namespace xmltest;
namespace ids = CommandIds;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Pages.orvex");
}

void BuildPages(Model& model) {
    Alternative* house = AddAlternative(model, wxS("House"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Criterion* root = model.GetRootCriterion();
    Criterion* cost = AddCriterion(model, root, wxS("Cost"));
    Criterion* comfort = AddCriterion(model, root, wxS("Comfort"));
    Criterion* space = AddCriterion(model, comfort, wxS("Space"));
    AddCriterion(model, comfort, wxS("Light"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 40.0}, {flat, 70.0}});
    AddMeasurement(model, space, wxS("Size"), MeasurementRating, false, user, {{house, 80.0}, {flat, 30.0}});
    AddMeasurement(model, comfort, wxS("W"), MeasurementCriteriaWeighting, false, user, {{space, 2.0}});
}

Model* OpenModel() {
    return apprun::Frame()->GetModel();
}

Criterion* Find(const wchar_t* name) {
    return apprun::FindCriterion(OpenModel(), name);
}

wxAuiNotebook* Notebook() {
    return apprun::Frame()->GetContentNotebook();
}

RulerView* Editor(size_t index) {
    return apprun::Frame()->GetController().GetEditorAt(index);
}

/// Sends the notebook's close request for a tab, as its button or a middle
/// click does; answers whether the close was allowed.
bool RequestPageClose(int index) {
    wxAuiNotebookEvent event(wxEVT_AUINOTEBOOK_PAGE_CLOSE, PaneFrame::ID_CONTENT_NOTEBOOK);
    event.SetSelection(index);
    event.SetEventObject(Notebook());
    Notebook()->GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
}

void OpenThreePages() {
    MainFrame* frame = apprun::Frame();
    Notebook()->DeleteAllPages();
    for (const wchar_t* criterion : {L"Cost", L"Space", L"Comfort"})
        ASSERT_TRUE(frame->GetController().OpenEditor(Find(criterion)->GetMeasurement(0), true)) << criterion;
    guitest::Settle();
    ASSERT_EQ(3u, Notebook()->GetPageCount());
    ASSERT_EQ(2, Notebook()->GetSelection());
}

TEST(FramePages, ClosingAPageSavesTheRulerOfTheTabThatAsked) {
    OpenThreePages();
    EXPECT_FALSE(apprun::Enabled(ids::RulerSaveAll));
    Editor(0)->SetModified(true);
    Editor(2)->SetModified(true);
    EXPECT_TRUE(apprun::Enabled(ids::RulerSaveAll));

    // A middle click on the first tab while the last is selected.
    EXPECT_TRUE(RequestPageClose(0));
    EXPECT_FALSE(Editor(0)->IsModified());
    EXPECT_TRUE(Editor(2)->IsModified());

    // A ruler that cannot be saved keeps its page.
    RulerView* stuck = Editor(1);
    ItemCommands* owner = stuck->GetOwner();
    stuck->SetOwner(nullptr);
    stuck->SetModified(true);
    EXPECT_FALSE(RequestPageClose(1));
    stuck->SetOwner(owner);
    stuck->SetModified(false);
    Editor(2)->SetModified(false);
    EXPECT_FALSE(apprun::Enabled(ids::RulerSaveAll));
}

TEST(FramePages, CloseAllButThisKeepsTheSelectedPageAndOneThatCannotBeSaved) {
    OpenThreePages();
    Editor(0)->SetModified(true);
    RulerView* stuck = Editor(1);
    ItemCommands* owner = stuck->GetOwner();
    stuck->SetOwner(nullptr);
    stuck->SetModified(true);
    RulerView* selected = Editor(2);

    EXPECT_TRUE(apprun::Command(ids::TabCloseAllButThis));
    ASSERT_EQ(2u, Notebook()->GetPageCount());
    EXPECT_EQ(stuck, Editor(0));
    EXPECT_EQ(selected, Editor(1));
    EXPECT_EQ(selected, apprun::Frame()->GetController().GetCurrentEditor());

    stuck->SetOwner(owner);
    EXPECT_TRUE(apprun::Command(ids::TabCloseAll));
    EXPECT_EQ(0u, Notebook()->GetPageCount());
}

TEST(FramePages, SaveSelectsTheRulerThatFailsAndStillWritesTheFile) {
    OpenThreePages();
    RulerView* stuck = Editor(1);
    ItemCommands* owner = stuck->GetOwner();
    stuck->SetOwner(nullptr);
    stuck->SetModified(true);
    OpenModel()->SetModified(true);
    const wxDateTime longAgo(1, wxDateTime::Jan, 2001);
    ASSERT_TRUE(wxFileName(ModelPath()).SetTimes(nullptr, &longAgo, nullptr));
    const wxDateTime before = wxFileName(ModelPath()).GetModificationTime();

    EXPECT_TRUE(apprun::Command(ids::FileSaveModel));
    EXPECT_EQ(1, Notebook()->GetSelection());
    EXPECT_TRUE(stuck->IsModified());
    EXPECT_FALSE(OpenModel()->IsModified());
    EXPECT_NE(before, wxFileName(ModelPath()).GetModificationTime());
    stuck->SetOwner(owner);
    stuck->SetModified(false);
    Notebook()->DeleteAllPages();
}

TEST(FramePages, UndoTakesBackTheRulerEditFirstAndThenTheItemCommand) {
    MainFrame* frame = apprun::Frame();
    OpenThreePages();
    Notebook()->SetSelection(0);
    RulerView* ruler = Editor(0);
    ASSERT_EQ(ruler, frame->GetController().GetCurrentEditor());
    Measurement* shown = ruler->GetMeasurement();
    ASSERT_GT(shown->GetPositionCount(), 0u);
    Position* dragged = shown->GetPosition(0);
    auto drag = [&] {
        const RulerRect rect = ruler->LabelRect(dragged);
        const wxPoint p(rect.x + rect.width / 2, rect.y + rect.height / 2);
        for (auto step : {std::make_pair(wxEVT_LEFT_DOWN, 0), std::make_pair(wxEVT_MOTION, 10),
                          std::make_pair(wxEVT_MOTION, 30), std::make_pair(wxEVT_LEFT_UP, 30)}) {
            wxMouseEvent event(step.first);
            event.m_x = p.x + step.second;
            event.m_y = p.y;
            event.m_leftDown = step.first != wxEVT_LEFT_UP;
            event.SetEventObject(ruler);
            ruler->GetEventHandler()->ProcessEvent(event);
        }
    };

    // An item command, then a drag on the open page: the drag goes first,
    // and the item command's record stays for the next Undo.
    Alternative* house = OpenModel()->FindAlternative(wxS("House"));
    ASSERT_NE(nullptr, house);
    ASSERT_TRUE(frame->GetController().RenameItem(frame->GetTree()->FindNodeData(house), wxS("Villa")));
    ASSERT_NE(nullptr, frame->GetUndoKeeper().GetRecord());
    const double before = dragged->GetValue();
    drag();
    ASSERT_NE(before, dragged->GetValue());
    ASSERT_TRUE(ruler->CanUndo());
    EXPECT_TRUE(apprun::Enabled(ids::EditUndo));
    EXPECT_TRUE(apprun::Command(ids::EditUndo));
    EXPECT_EQ(before, dragged->GetValue());
    EXPECT_FALSE(ruler->CanUndo());
    EXPECT_EQ(wxS("Villa"), house->GetName());
    EXPECT_NE(nullptr, frame->GetUndoKeeper().GetRecord());
    EXPECT_TRUE(apprun::Enabled(ids::EditUndo));
    EXPECT_TRUE(apprun::Command(ids::EditUndo));
    EXPECT_EQ(wxS("House"), house->GetName());
    EXPECT_EQ(before, dragged->GetValue());
    EXPECT_EQ(nullptr, frame->GetUndoKeeper().GetRecord());
    EXPECT_FALSE(apprun::Enabled(ids::EditUndo));

    // A later item command takes the ruler's record away.
    drag();
    ASSERT_TRUE(ruler->CanUndo());
    const size_t alternatives = OpenModel()->GetAlternativeCount();
    apprun::Command(ids::ModelNewAlternative);
    guitest::Settle();
    ASSERT_EQ(alternatives + 1, OpenModel()->GetAlternativeCount());
    EXPECT_FALSE(ruler->CanUndo());
    EXPECT_NE(nullptr, frame->GetUndoKeeper().GetRecord());
    apprun::Command(ids::EditUndo);
    EXPECT_EQ(alternatives, OpenModel()->GetAlternativeCount());
    EXPECT_EQ(nullptr, frame->GetUndoKeeper().GetRecord());
    ruler->SetModified(false);
    Notebook()->DeleteAllPages();
}

TEST(FramePages, RulerCommandsReachTheRulerAndItsPageOnce) {
    OpenThreePages();
    RulerView* ruler = Editor(2);
    int seen = 0;
    auto count = [&](wxCommandEvent& event) {
        ++seen;
        event.Skip();
    };
    // Neither the ruler nor its page takes Select Alternative: it must not
    // come back to the frame and round again.
    apprun::Frame()->Bind(wxEVT_MENU, count, ids::RulerSelectAlternative);
    apprun::Command(ids::RulerSelectAlternative);
    apprun::Frame()->Unbind(wxEVT_MENU, count, ids::RulerSelectAlternative);
    EXPECT_EQ(1, seen);
    // Hide All is the page's: every item leaves the ruler.
    apprun::Command(ids::RulerHideAll);
    Measurement* shown = ruler->GetMeasurement();
    ASSERT_GT(shown->GetPositionCount(), 0u);
    for (size_t i = 0; i < shown->GetPositionCount(); ++i)
        EXPECT_FALSE(shown->GetPosition(i)->IsShown());
    apprun::Command(ids::RulerShowAll);
    Notebook()->DeleteAllPages();
    // With no page every ruler command is off.
    EXPECT_FALSE(apprun::Enabled(ids::RulerShowAll));
    EXPECT_FALSE(apprun::Enabled(ids::RulerExpand));
}

struct RoleCase {
    const char* state;
    bool model;
    Role role;
    WeightingMode mode;
    // newAlternative: the owner's commands, solving and the reports among them.
    bool newAlternative, newRating, save, changePassword;
    const wchar_t* generateLabel;
};

TEST(FramePages, EnablingFollowsTheModelAndTheRole) {
    MainFrame* frame = apprun::Frame();
    const wchar_t* shortLabel = L"Generate Ratings...";
    const wchar_t* longLabel = L"Generate Ratings And Weightings...";
    const RoleCase cases[] = {
        {"no model", false, Role::ModelOwner, WeightingModeDefault, false, false, false, false, shortLabel},
        {"read only", true, Role::ReadOnly, WeightingModeDefault, false, false, true, true, shortLabel},
        {"decision maker", true, Role::DecisionMaker, WeightingModeDefault, false, true, true, true, shortLabel},
        {"decision maker who edits weightings", true, Role::DecisionMaker, WeightingModeEditWeightings, false, true,
         true, true, longLabel},
        {"owner", true, Role::ModelOwner, WeightingModeDefault, true, true, true, true, longLabel},
    };
    for (const RoleCase& c : cases) {
        SCOPED_TRACE(c.state);
        if (!c.model) {
            ASSERT_TRUE(frame->CloseModel(false));
        } else {
            if (!OpenModel()) {
                ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
            }
            PermissionChecker& checker = OpenModel()->GetPermissionChecker();
            checker.SetRole(c.role);
            checker.SetWeightingMode(c.mode);
            OpenModel()->GetStore().GetDatabase().GetTables().properties->SetWeightingMode(c.mode);
            // A leaf criterion without a rating of the user's.
            frame->GetTree()->SelectItem(wxTreeItemId(Find(L"Light")->GetTreeItemId().GetID()));
        }
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(apprun::Enabled(ids::FileNewModel));
        EXPECT_TRUE(apprun::Enabled(ids::FileOpenModel));
        EXPECT_EQ(c.newAlternative, apprun::Enabled(ids::ModelNewAlternative));
        EXPECT_EQ(c.newAlternative, apprun::Enabled(ids::FileImport));
        EXPECT_EQ(c.newRating, apprun::Enabled(ids::ModelNewRating));
        EXPECT_EQ(c.newAlternative, apprun::Enabled(ids::ModelSolveAll));
        EXPECT_EQ(c.newAlternative, apprun::Enabled(ids::ModelSolvePartial));
        EXPECT_EQ(c.newAlternative, apprun::Enabled(ids::ModelShowRatings));
        EXPECT_EQ(c.newAlternative, apprun::Enabled(ids::ModelEditDecisionMakers));
        EXPECT_EQ(c.newRating, apprun::Enabled(ids::ModelGenerate)); // may add ratings
        EXPECT_TRUE(apprun::Enabled(ids::EditPreferences));
        EXPECT_EQ(c.save, apprun::Enabled(ids::FileSaveModel));
        EXPECT_EQ(c.save, apprun::Enabled(ids::ModelExpand));
        EXPECT_EQ(c.changePassword, apprun::Enabled(ids::ModelChangePassword));
        EXPECT_EQ(c.model, apprun::Enabled(ids::ModelNextRating));
        EXPECT_FALSE(apprun::Enabled(ids::EditUndo));
        EXPECT_FALSE(apprun::Enabled(ids::ModelViewLog)); // logging is off
        // The label and the tool's tip switch also while the command is off.
        wxMenuItem* generate = frame->GetMenuBar()->FindItem(ids::ModelGenerate);
        ASSERT_NE(nullptr, generate);
        EXPECT_EQ(wxString(c.generateLabel), generate->GetItemLabelText());
        wxToolBarToolBase* tool = frame->GetToolBar()->FindById(ids::ModelGenerate);
        ASSERT_NE(nullptr, tool);
        EXPECT_EQ(wxString(c.generateLabel).BeforeLast('.').BeforeLast('.').BeforeLast('.'), tool->GetShortHelp());
        // Asking in idle time never shows the lock's notice.
        EXPECT_TRUE(WinToast::GetOpenNotices().IsEmpty());
    }
    EXPECT_TRUE(apprun::Boxes().Messages().empty());
}

TEST(FramePages, ShowRatingsOpensTheReportOnItsPage) {
    MainFrame* frame = apprun::Frame();
    if (!OpenModel()) {
        ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
    }
    OpenModel()->GetPermissionChecker().SetRole(Role::ModelOwner);
    OpenModel()->SetWeightsStale(false);
    ASSERT_TRUE(apprun::Enabled(ids::ModelShowRatings));
    bool shown = false;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        auto* reports = dynamic_cast<WinReports*>(dialog);
        EXPECT_NE(nullptr, reports);
        if (reports) {
            shown = true;
            EXPECT_EQ(WinReports::ID_WINREPORTS, reports->GetId());
            EXPECT_GT(reports->GetRatingsGrid()->GetNumberRows(), 0);
        }
        return wxID_CANCEL;
    });
    apprun::Command(ids::ModelShowRatings);
    EXPECT_TRUE(shown);
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

TEST(FramePages, ItemDialogsOpenFromTheirCommands) {
    MainFrame* frame = apprun::Frame();
    if (!OpenModel()) {
        ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
    }
    PermissionChecker& checker = OpenModel()->GetPermissionChecker();
    checker.SetRole(Role::ModelOwner);
    wxString seen;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        EXPECT_NE(nullptr, dynamic_cast<WinOptions*>(dialog));
        EXPECT_EQ(WinOptions::ID_DIALOG, dialog->GetId());
        return wxID_CANCEL;
    });
    apprun::Command(ids::EditPreferences);

    // The generation dialog takes its title from the command's label, which
    // says whether weightings are made too.
    struct GenerateCase {
        Role role;
        const wchar_t* title;
    };
    for (const GenerateCase& c : {GenerateCase{Role::ModelOwner, L"Generate Ratings And Weightings..."},
                                  GenerateCase{Role::DecisionMaker, L"Generate Ratings..."}}) {
        checker.SetRole(c.role);
        checker.SetWeightingMode(WeightingModeDefault);
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        ASSERT_TRUE(apprun::Enabled(ids::ModelGenerate));
        apprun::Boxes().Then([&](wxDialog* dialog) {
            EXPECT_NE(nullptr, dynamic_cast<WinGenerateMeasurements*>(dialog));
            seen = dialog->GetTitle();
            return wxID_CANCEL;
        });
        apprun::Command(ids::ModelGenerate);
        EXPECT_EQ(wxString(c.title), seen);
    }

    // The decision makers dialog's access error is reported by the frame.
    checker.SetRole(Role::ModelOwner);
    OpenModel()->SetLastError(ModelErrorOpen);
    const size_t before = apprun::Boxes().Messages().size();
    apprun::Boxes()
        .Then([](wxDialog* dialog) {
            EXPECT_NE(nullptr, dynamic_cast<WinEditDecisionMakers*>(dialog));
            return WinEditDecisionMakers::ResultAccessError;
        })
        .Then(wxID_OK);
    apprun::Command(ids::ModelEditDecisionMakers);
    EXPECT_EQ(before + 2, apprun::Boxes().Messages().size());
    EXPECT_EQ(ModelErrorNone, OpenModel()->GetLastError());
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

/// A stand-in for xdg-open, first in PATH, that writes down its arguments
/// and ends with the given status.
struct FakeOpener {
    explicit FakeOpener(int status = 0) {
        const wxString bin = testenv::TempDir() + wxString::Format(wxS("/bin%d"), status);
        wxFileName::Mkdir(bin, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        argsFile = bin + wxS("/args");
        runsFile = bin + wxS("/runs");
        const wxString script = bin + wxS("/xdg-open");
        wxFFile file(script, wxS("w"));
        file.Write(wxS("#!/bin/sh\necho run >> \"") + runsFile +
                   wxS("\"\n{ printf '%s\\n' \"$#\"; for a; do printf '%s\\n' \"$a\"; done; } > \"") + argsFile +
                   wxS(".tmp\"\nmv \"") + argsFile + wxS(".tmp\" \"") + argsFile +
                   wxString::Format(wxS("\"\nexit %d\n"), status));
        file.Close();
        chmod(script.fn_str(), 0755);
        wxString path;
        wxGetEnv(wxS("PATH"), &path);
        wxSetEnv(wxS("PATH"), bin + wxS(":") + path);
    }
    /// The arguments of the next run; none when it never came.
    wxArrayString Next() {
        wxArrayString lines;
        if (!guitest::PumpUntil([&] { return wxFileName::FileExists(argsFile); }, "the desktop launcher to run"))
            return lines;
        wxString text;
        wxFFile(argsFile).ReadAll(&text);
        wxRemoveFile(argsFile);
        return wxSplit(text.BeforeLast('\n'), '\n', '\0');
    }
    /// How often the launcher ran so far.
    size_t Runs() const {
        wxString text;
        if (wxFileName::FileExists(runsFile))
            wxFFile(runsFile).ReadAll(&text);
        return static_cast<size_t>(text.Freq('\n'));
    }
    wxString argsFile;
    wxString runsFile;
};

TEST(FramePages, ViewLogAndQuickstartHandTheDesktopOneArgument) {
    MainFrame* frame = apprun::Frame();
    FakeOpener opener;
    EXPECT_FALSE(LaunchWithDesktop(wxString()));

    // Logging off: nothing to show.
    ASSERT_NE(nullptr, OpenModel());
    ASSERT_FALSE(frame->GetChangeLogSettings().IsLoggingOn());
    EXPECT_FALSE(apprun::Enabled(ids::ModelViewLog));
    apprun::Command(ids::ModelViewLog);

    frame->GetChangeLogSettings().SetLoggingOn(true);
    frame->GetChangeLogSettings().SetLogDir(testenv::TempDir() + wxS("/my logs"), true);
    ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
    EXPECT_TRUE(apprun::Enabled(ids::ModelViewLog));
    const wxString log = OpenModel()->GetChangeLog().GetFilePath();
    ASSERT_FALSE(log.empty());
    apprun::Command(ids::ModelViewLog);
    EXPECT_EQ(wxSplit(wxS("1\n") + log, '\n', '\0'), opener.Next());

    // The guide from the installation folder, whose name holds a blank.
    const wxString guide = apprun::InstallFolder() + wxS("/Quick.pdf");
    wxFFile(guide, wxS("w")).Write(wxS("%PDF-1.4\n"));
    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Command(ids::HelpQuickstart);
    EXPECT_EQ(wxSplit(wxS("1\n") + guide, '\n', '\0'), opener.Next());
    // The command with logging off, given first, started nothing.
    EXPECT_EQ(2u, opener.Runs());
    EXPECT_EQ(boxes, apprun::Boxes().Messages().size());
}

// xdg-open that fails (no application for the type: status 3), and none at
// all: the guide and the change log each say which file could not be
// opened and in which folder it is.
TEST(FramePages, AFailedDesktopLaunchNamesTheFileAndItsFolder) {
    MainFrame* frame = apprun::Frame();
    const wxString guide = apprun::InstallFolder() + wxS("/Quick.pdf");
    wxFFile(guide, wxS("w")).Write(wxS("%PDF-1.4\n"));
    frame->GetChangeLogSettings().SetLoggingOn(true);
    frame->GetChangeLogSettings().SetLogDir(testenv::TempDir() + wxS("/my logs"), true);
    ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
    const wxString log = OpenModel()->GetChangeLog().GetFilePath();
    ASSERT_FALSE(log.empty());

    wxString path;
    wxGetEnv(wxS("PATH"), &path);
    const wxString nowhere = testenv::TempDir() + wxS("/no launcher here");
    ASSERT_TRUE(wxFileName::Mkdir(nowhere, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    FakeOpener failing(3);
    wxString failingPath;
    wxGetEnv(wxS("PATH"), &failingPath);

    struct Case {
        const char* launcher;
        wxString path;
        int command;
        wxString file;
    };
    const Case cases[] = {
        {"failing", failingPath, ids::HelpQuickstart, guide},
        {"failing", failingPath, ids::ModelViewLog, log},
        {"missing", nowhere, ids::HelpQuickstart, guide},
        {"missing", nowhere, ids::ModelViewLog, log},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.launcher) + wxS(" ") + c.file);
        wxSetEnv(wxS("PATH"), c.path);
        const size_t before = apprun::Boxes().Messages().size();
        apprun::Boxes().Then(wxID_OK);
        apprun::Command(c.command);
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > before; },
                                       "the launch failure's message"));
        const wxString message = apprun::Boxes().Messages().back();
        const wxFileName file(c.file);
        EXPECT_NE(wxNOT_FOUND, message.Find(wxS("\"") + file.GetFullName() + wxS("\""))) << message;
        EXPECT_NE(wxNOT_FOUND, message.Find(wxS("\n") + file.GetPath())) << message;
    }
    wxSetEnv(wxS("PATH"), path);
    guitest::Settle();
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), BuildPages);
        return !::testing::Test::HasFailure();
    };
    return options;
}
