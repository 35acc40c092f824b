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
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/RulerView.h"
#include "views/itemdialogs/WinEditDecisionMakers.h"
#include "views/WinGenerateMeasurements.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/ffile.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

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

using apprun::OpenModel;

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

    // Dating the file back is another program's change to it: the save
    // asks before it replaces the file.
    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_YES);
    EXPECT_TRUE(apprun::Command(ids::FileSaveModel));
    ASSERT_EQ(boxes + 1, apprun::Boxes().Messages().size());
    EXPECT_TRUE(apprun::Boxes().Messages().back().Contains(wxS("was changed by another program")));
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
    // The new item waits in the tree's name editor, untouched: one Undo
    // ends it and takes the item back.
    ASSERT_NE(nullptr, frame->GetTree()->GetEditControl());
    apprun::Command(ids::EditUndo);
    ASSERT_TRUE(guitest::PumpUntil([frame] { return frame->GetTree()->GetEditControl() == nullptr; },
                                   "the name editor closed"));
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
    const size_t boxes = apprun::Boxes().Messages().size();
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
    EXPECT_EQ(boxes, apprun::Boxes().Messages().size());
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
    // says whether weightings are made too, without the menu's dots.
    struct GenerateCase {
        Role role;
        const wchar_t* title;
    };
    for (const GenerateCase& c : {GenerateCase{Role::ModelOwner, L"Generate Ratings And Weightings"},
                                  GenerateCase{Role::DecisionMaker, L"Generate Ratings"}}) {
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
            return WinEditDecisionMakers::ResultModelError;
        })
        .Then(wxID_OK);
    apprun::Command(ids::ModelEditDecisionMakers);
    EXPECT_EQ(before + 2, apprun::Boxes().Messages().size());
    EXPECT_EQ(ModelErrorNone, OpenModel()->GetLastError());
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

/// The desktop as this test sets it up: its own XDG data folders, where the
/// system's are linked in except the system's applications, and one
/// application of its own, the default for plain text, that writes down
/// its arguments. Nothing is registered for PDF files.
struct TestDesktop {
    static wxString Root() { return testenv::Root() + wxS("/desktop"); }
    static wxString ArgsFile() { return Root() + wxS("/args"); }

    /// The variables, set before the toolkit starts.
    static std::vector<std::pair<std::string, std::string>> Environment() {
        return {{"XDG_DATA_HOME", std::string((Root() + wxS("/home")).utf8_str())},
                {"XDG_DATA_DIRS", std::string((Root() + wxS("/system")).utf8_str())}};
    }

    /// Builds the folders; true when they are in place.
    static bool Build() {
        const wxString system = Root() + wxS("/system");
        const wxString applications = Root() + wxS("/home/applications");
        if (!wxFileName::Mkdir(system, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) ||
            !wxFileName::Mkdir(applications, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
            return false;
        // The type database, icons, schemas and the rest stay the system's.
        wxDir share(wxS("/usr/share"));
        wxString entry;
        for (bool more = share.GetFirst(&entry, wxString(), wxDIR_DIRS | wxDIR_FILES); more;
             more = share.GetNext(&entry))
            if (entry != wxS("applications") &&
                symlink(("/usr/share/" + entry).utf8_str(), (system + wxS("/") + entry).utf8_str()) != 0)
                return false;
        const wxString opener = Root() + wxS("/opener");
        wxFFile script(opener, wxS("w"));
        script.Write(wxS("#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a; do printf '%s\\n' \"$a\"; done; } > \"") +
                     ArgsFile() + wxS(".tmp\"\nmv \"") + ArgsFile() + wxS(".tmp\" \"") + ArgsFile() + wxS("\"\n"));
        script.Close();
        chmod(opener.fn_str(), 0755);
        wxFFile entryFile(applications + wxS("/orvex-test-opener.desktop"), wxS("w"));
        entryFile.Write(
            wxS("[Desktop Entry]\nType=Application\nName=Test opener\nNoDisplay=true\nMimeType=text/plain;\n"
                "Exec=\"") +
            opener + wxS("\" %f\n"));
        entryFile.Close();
        wxString config;
        wxGetEnv(wxS("XDG_CONFIG_HOME"), &config);
        wxFileName::Mkdir(config, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFFile defaults(config + wxS("/mimeapps.list"), wxS("w"));
        defaults.Write(wxS("[Default Applications]\ntext/plain=orvex-test-opener.desktop\n"));
        return defaults.Close() && wxFileName::FileExists(applications + wxS("/orvex-test-opener.desktop"));
    }

    /// The arguments of the opener's next run; none when it never came.
    static wxArrayString Next() {
        wxArrayString lines;
        if (!guitest::PumpUntil([] { return wxFileName::FileExists(ArgsFile()); }, "the desktop's application to run"))
            return lines;
        wxString text;
        wxFFile(ArgsFile()).ReadAll(&text);
        wxRemoveFile(ArgsFile());
        return wxSplit(text.BeforeLast('\n'), '\n', '\0');
    }
};

TEST(FramePages, ViewLogHandsTheDesktopOneArgument) {
    MainFrame* frame = apprun::Frame();
    wxString reason;
    EXPECT_FALSE(LaunchWithDesktop(wxString(), reason));

    // Logging off: nothing to show.
    ASSERT_NE(nullptr, OpenModel());
    ASSERT_FALSE(frame->GetChangeLogSettings().IsLoggingOn());
    EXPECT_FALSE(apprun::Enabled(ids::ModelViewLog));
    apprun::Command(ids::ModelViewLog);

    // A log folder whose name holds a blank.
    frame->GetChangeLogSettings().SetLoggingOn(true);
    frame->GetChangeLogSettings().SetLogDir(testenv::TempDir() + wxS("/my logs"), true);
    ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
    EXPECT_TRUE(apprun::Enabled(ids::ModelViewLog));
    const wxString log = OpenModel()->GetChangeLog().GetFilePath();
    ASSERT_FALSE(log.empty());
    const size_t boxes = apprun::Boxes().Messages().size();
    apprun::Command(ids::ModelViewLog);
    // The command with logging off, given first, started nothing: this is
    // the only run.
    EXPECT_EQ(wxSplit(wxS("1\n") + log, '\n', '\0'), TestDesktop::Next());
    EXPECT_EQ(boxes, apprun::Boxes().Messages().size());
}

// Nothing handles PDF files on this desktop: the guide's message says so in
// the desktop's own words, at once, and names the file and its folder; it
// blames no missing package.
TEST(FramePages, AFailedDesktopLaunchGivesTheDesktopsReason) {
    const wxString guide = apprun::InstallFolder() + wxS("/Quick.pdf");
    wxFFile(guide, wxS("w")).Write(wxS("%PDF-1.4\n"));
    const size_t before = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    apprun::Command(ids::HelpQuickstart);
    // Shown from within the command: no process was waited for.
    ASSERT_EQ(before + 1, apprun::Boxes().Messages().size());
    const wxString message = apprun::Boxes().Messages().back();
    EXPECT_TRUE(
        message.StartsWith(wxS("\"Quick.pdf\" could not be opened with the desktop's default application.\n\n")))
        << message;
    const wxString reason = message.AfterFirst('\n').AfterFirst('\n').BeforeFirst('\n');
    EXPECT_FALSE(reason.empty()) << message;
    EXPECT_NE(wxS("The desktop gave no reason."), reason);
    EXPECT_TRUE(message.EndsWith(wxS("\n\nThe file is in the folder:\n") + apprun::InstallFolder())) << message;
    EXPECT_EQ(wxNOT_FOUND, message.Lower().Find(wxS("xdg"))) << message;
    EXPECT_EQ(0u, apprun::Boxes().Pending());
    wxRemoveFile(guide);
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.environment = TestDesktop::Environment();
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), BuildPages);
        return TestDesktop::Build() && !::testing::Test::HasFailure();
    };
    return options;
}
