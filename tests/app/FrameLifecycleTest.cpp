// The main window's model lifecycle: opening through the chooser, item
// commands with their log lines and undo, the save prompt, the recent
// models, dropped files and the recovery from an access error.
#include "OrvexAppRun.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "dialogs/ModelFileDialogs.h"
#include "platform/ConfigAccess.h"
#include "storage/ConnectionSettings.h"
#include "tests/model/XmlModelFixture.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/RulerView.h"

#include "ScopedSeam.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

using namespace xmltest;
namespace ids = CommandIds;

wxString Folder() {
    return testenv::TempDir() + wxS("/models");
}
wxString WorkPath() {
    return Folder() + wxS("/Work.orvex");
}
wxString OtherPath() {
    return Folder() + wxS("/Other.orvex");
}

void BuildWork(Model& model) {
    Alternative* house = AddAlternative(model, wxS("House"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 40.0}, {flat, 70.0}});
}

using apprun::OpenModel;

wxString UserPath() {
    return apprun::Frame()->GetModelFile().GetUserPath();
}

wxString LastOutputLine() {
    wxString text = apprun::Frame()->GetOutputText()->GetValue();
    text.Trim();
    return text.AfterLast('\n');
}

wxString FileText(const wxString& path) {
    return wxString::FromUTF8(apprun::Bytes(path));
}

Measurement* Price(Model* model) {
    Criterion* cost = model->GetRootCriterion()->FindChildByName(wxS("Cost"));
    return cost && cost->GetMeasurementCount() > 0 ? cost->GetMeasurement(0) : nullptr;
}

TEST(FrameLifecycle, OpenModelGoesThroughTheChooser) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    Model* fresh = OpenModel();
    ASSERT_NE(nullptr, fresh); // nothing named: a new model
    EXPECT_TRUE(UserPath().empty());
    ChangeLogSettings& log = frame->GetChangeLogSettings();
    log.SetLoggingOn(true);
    log.SetLogDir(testenv::TempDir() + wxS("/logs"), true);

    wxString startFolder;
    {
        const auto chooser = testseam::Swap(SetOpenModelFileChooser,
                                            [&](wxWindow*, wxString& path, const wxString& folder, const wxString&) {
                                                startFolder = folder;
                                                path = WorkPath();
                                                return true;
                                            });
        EXPECT_TRUE(apprun::Command(ids::FileOpenModel));
    }
    EXPECT_FALSE(startFolder.empty());
    ASSERT_NE(nullptr, OpenModel());
    EXPECT_EQ(WorkPath(), UserPath());
    EXPECT_EQ(wxS("Work"), OpenModel()->GetName());
    // The new model was unchanged: no question, and its copy is gone.
    EXPECT_TRUE(apprun::Boxes().Messages().empty());
    EXPECT_EQ(1u, apprun::WorkingCopies().size());
}

// Its own start, whatever ran before: logging on, the model opened with
// Ctrl+O (No to a question about one left changed), then F4 from the tree,
// where the open leaves the keyboard, and Ctrl+Z. A shortcut reaches the
// active window wherever the keyboard is inside it, or nowhere: a case
// before may have closed the control that had it.
TEST(FrameLifecycle, NewAlternativeIsLoggedAndItsUndoToo) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ChangeLogSettings& log = frame->GetChangeLogSettings();
    log.SetLoggingOn(true);
    log.SetLogDir(testenv::TempDir() + wxS("/logs"), true);
    const size_t seen = apprun::Boxes().Messages().size();
    const bool asks = OpenModel() && (OpenModel()->IsModified() || frame->AnyRulerModified());
    if (asks)
        apprun::Boxes().Then(wxID_NO);
    {
        // The open has run once the chooser has answered: the handler returns
        // before the wait looks again.
        bool chosen = false;
        const auto chooser = testseam::Swap(SetOpenModelFileChooser,
                                            [&chosen](wxWindow*, wxString& path, const wxString&, const wxString&) {
                                                chosen = true;
                                                path = WorkPath();
                                                return true;
                                            });
        ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
        ASSERT_TRUE(guitest::PumpUntil([frame] { return frame->IsActive(); }, "the main window active"));
        wxUIActionSimulator keys;
        keys.Char('o', wxMOD_CONTROL);
        ASSERT_TRUE(guitest::PumpUntil([&chosen] { return chosen && OpenModel() && UserPath() == WorkPath(); },
                                       "Ctrl+O to open the model"));
    }
    Model* model = OpenModel();
    ASSERT_TRUE(guitest::PumpUntil([frame] { return guitest::FocusWithin(frame->GetTree()); },
                                   "the keyboard in the tree after the open"));
    const size_t before = model->GetAlternativeCount();
    wxUIActionSimulator keys;
    keys.Char(WXK_F4);
    ASSERT_TRUE(guitest::PumpUntil([&] { return model->GetAlternativeCount() == before + 1; }, "F4 to add one"));
    guitest::Settle();
    EXPECT_FALSE(LastOutputLine().empty());
    const wxString logPath = model->GetChangeLog().GetFilePath();
    ASSERT_FALSE(logPath.empty());
    ASSERT_NE(nullptr, frame->GetUndoKeeper().GetRecord());
    EXPECT_TRUE(apprun::Enabled(ids::EditUndo));

    // Under a window manager the new item's name editor has the keyboard:
    // one Ctrl+Z still takes the item back.
    keys.Char('z', wxMOD_CONTROL);
    ASSERT_TRUE(guitest::PumpUntil([&] { return model->GetAlternativeCount() == before; }, "Ctrl+Z to undo"));
    guitest::Settle();
    // The reversal's own line, marked in the pane and in the change log.
    EXPECT_TRUE(LastOutputLine().EndsWith(wxS(" (Undo)"))) << LastOutputLine();
    const wxString logText = FileText(logPath);
    EXPECT_NE(wxNOT_FOUND, logText.Find(wxS(" (Undo)"))) << logText;
    EXPECT_EQ(nullptr, frame->GetUndoKeeper().GetRecord());
    EXPECT_FALSE(apprun::Enabled(ids::EditUndo));
    EXPECT_EQ(seen + (asks ? 1 : 0), apprun::Boxes().Messages().size());
}

// The output pane is a text that cannot undo: a click into it leaves Undo
// to the model, on the menu and on Ctrl+Z.
TEST(FrameLifecycle, UndoAfterAClickIntoTheOutputPaneUndoesTheModel) {
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    const size_t before = model->GetAlternativeCount();
    // F4, Model > New Alternative's key, from the tree, clicked first.
    apprun::SelectNodeInTree(model->GetRootCriterion()->GetTreeItemId());
    wxUIActionSimulator keys;
    keys.Char(WXK_F4);
    ASSERT_TRUE(guitest::PumpUntil([&] { return model->GetAlternativeCount() == before + 1; }, "F4 to add one"));
    wxTextCtrl* pane = frame->GetOutputText();
    ASSERT_TRUE(pane && pane->IsShownOnScreen());
    guitest::ClickAt(pane, wxPoint(pane->GetClientSize().x / 2, pane->GetClientSize().y / 2));
    ASSERT_TRUE(guitest::PumpUntil([pane] { return guitest::FocusWithin(pane); }, "the keyboard in the output pane"));
    EXPECT_TRUE(apprun::Enabled(ids::EditUndo));
    keys.Char('z', wxMOD_CONTROL);
    EXPECT_TRUE(guitest::PumpUntil([&] { return model->GetAlternativeCount() == before; }, "Ctrl+Z to undo"));
    EXPECT_TRUE(apprun::Boxes().Messages().empty());
}

TEST(FrameLifecycle, DraggingOnARulerModifiesIt) {
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    Measurement* price = Price(model);
    ASSERT_NE(nullptr, price);
    ASSERT_TRUE(frame->GetController().OpenEditor(price, true));
    RulerView* ruler = frame->GetController().GetCurrentEditor();
    ASSERT_NE(nullptr, ruler);
    guitest::Settle();
    EXPECT_FALSE(frame->AnyRulerModified());
    EXPECT_FALSE(apprun::Enabled(ids::RulerSaveAll));

    Position* house = ruler->FindPositionByName(wxS("House"));
    ASSERT_NE(nullptr, house);
    const RulerRect rect = ruler->LabelRect(house);
    const wxPoint p(rect.x + rect.width / 2, rect.y + rect.height / 2);
    auto mouse = [&](wxEventType type, int x, bool down) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = p.y;
        event.m_leftDown = down;
        event.SetEventObject(ruler);
        ruler->GetEventHandler()->ProcessEvent(event);
    };
    mouse(wxEVT_LEFT_DOWN, p.x, true);
    mouse(wxEVT_MOTION, p.x + 10, true);
    mouse(wxEVT_MOTION, p.x + 40, true);
    mouse(wxEVT_LEFT_UP, p.x + 40, false);
    EXPECT_TRUE(ruler->IsModified());
    EXPECT_TRUE(frame->AnyRulerModified());
    EXPECT_TRUE(apprun::Enabled(ids::RulerSaveAll));
}

TEST(FrameLifecycle, ExitAsksAndKeepsTheModelOnCancelAndOnAFailedSave) {
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    ASSERT_TRUE(frame->AnyRulerModified());
    const size_t seen = apprun::Boxes().Messages().size();

    apprun::Boxes().Then(wxID_CANCEL);
    apprun::Command(ids::FileExit);
    guitest::Settle();
    ASSERT_EQ(frame, apprun::Frame());
    EXPECT_EQ(model, OpenModel());
    EXPECT_TRUE(frame->AnyRulerModified());
    ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxS("Save changes before closing?"), apprun::Boxes().Messages().back());

    // The folder of the user's file goes away after opening: Yes saves the
    // ruler into the working copy, then cannot write the file.
    const wxString away = Folder() + wxS(" away");
    ASSERT_TRUE(wxRenameFile(Folder(), away));
    apprun::Boxes().Then(wxID_YES).Then(wxID_OK);
    apprun::Command(ids::FileExit);
    guitest::Settle();
    ASSERT_TRUE(wxRenameFile(away, Folder()));
    ASSERT_EQ(frame, apprun::Frame());
    EXPECT_EQ(model, OpenModel());
    EXPECT_EQ(WorkPath(), UserPath());
    EXPECT_TRUE(model->IsModified());
    ASSERT_EQ(seen + 3, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxS("Save changes before closing?"), apprun::Boxes().Messages()[seen + 1]);
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

TEST(FrameLifecycle, NoClosesWithoutWritingAndRemembersTheModel) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, OpenModel());
    ASSERT_TRUE(OpenModel()->IsModified());
    const std::string before = apprun::Bytes(WorkPath());
    ASSERT_FALSE(before.empty());
    apprun::Boxes().Then(wxID_NO);
    apprun::Command(ids::FileClose);
    EXPECT_EQ(nullptr, OpenModel());
    EXPECT_EQ(before, apprun::Bytes(WorkPath()));
    EXPECT_TRUE(apprun::WorkingCopies().empty());
    ASSERT_GE(frame->GetFileHistory()->GetCount(), 1u);
    EXPECT_EQ(WorkPath(), frame->GetFileHistory()->GetHistoryFile(0));
    EXPECT_EQ(WorkPath(), ReadConfigString(GetDefaultModelKey(), wxString()));
    // Without a model only the file commands stay.
    EXPECT_TRUE(apprun::Enabled(ids::FileNewModel));
    EXPECT_TRUE(apprun::Enabled(ids::FileRecentModels));
    EXPECT_FALSE(apprun::Enabled(ids::FileSaveModel));
    EXPECT_FALSE(apprun::Enabled(ids::EditUndo));
}

TEST(FrameLifecycle, RecentModelsKeepTheirEntryUnlessTheFileIsGone) {
    MainFrame* frame = apprun::Frame();
    wxFileHistory* history = frame->GetFileHistory();
    ASSERT_TRUE(apprun::Command(ids::FileRecentFirst));
    ASSERT_NE(nullptr, OpenModel());
    EXPECT_EQ(WorkPath(), UserPath());

    ASSERT_TRUE(frame->OpenModelFile(OtherPath()));
    apprun::Command(ids::ModelNewAlternative);
    guitest::Settle();
    ASSERT_TRUE(OpenModel()->IsModified());
    ASSERT_EQ(WorkPath(), history->GetHistoryFile(0));

    // A cancelled close leaves the entry where it was.
    const size_t seen = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_CANCEL);
    apprun::Command(ids::FileRecentFirst);
    EXPECT_EQ(OtherPath(), UserPath());
    ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(WorkPath(), history->GetHistoryFile(0));

    // A file that is gone: said so, dropped from the history, and the open
    // model is not even asked about.
    const wxString gone = Folder() + wxS("/Gone.orvex");
    history->AddFileToHistory(gone);
    ASSERT_EQ(gone, history->GetHistoryFile(0));
    apprun::Boxes().Then(wxID_OK);
    apprun::Command(ids::FileRecentFirst);
    ASSERT_EQ(seen + 2, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxS("The model file '") + gone + wxS("' could not be opened."), apprun::Boxes().Messages().back());
    EXPECT_EQ(WorkPath(), history->GetHistoryFile(0));
    EXPECT_EQ(OtherPath(), UserPath());
    EXPECT_TRUE(OpenModel()->IsModified());
}

TEST(FrameLifecycle, OnlyOneOrvexFileDropOpensAndItWaitsForAnOpenDialog) {
    MainFrame* frame = apprun::Frame();
    ASSERT_EQ(OtherPath(), UserPath());
    ASSERT_TRUE(frame->SaveModel(false));
    ASSERT_FALSE(OpenModel()->IsModified());
    const wxString upper = Folder() + wxS("/Upper.ORVEX");
    const wxString text = Folder() + wxS("/Notes.txt");
    ASSERT_TRUE(wxCopyFile(WorkPath(), upper));
    ASSERT_TRUE(wxCopyFile(WorkPath(), text));
    const wxString folder = Folder() + wxS("/Folder.orvex");
    ASSERT_TRUE(wxFileName::Mkdir(folder));

    struct DropCase {
        const char* what;
        wxArrayString files;
    };
    auto list = [](std::initializer_list<wxString> paths) {
        return wxArrayString(paths.size(), paths.begin());
    };
    const DropCase ignored[] = {
        {"two files", list({WorkPath(), WorkPath()})},
        {"upper-case extension", list({upper})},
        {"the open model", list({OtherPath()})},
        {"a text file", list({text})},
        {"a folder", list({folder})},
        {"a missing file", list({Folder() + wxS("/Missing.orvex")})},
        {"nothing", wxArrayString()},
    };
    // The start-up splash holds drops as a dialog does.
    ASSERT_TRUE(guitest::PumpUntil([&] { return !frame->IsBusy(); }, "the splash to go"));
    const size_t seen = apprun::Boxes().Messages().size();
    for (const DropCase& c : ignored) {
        Model* model = OpenModel();
        frame->OpenDroppedFiles(c.files);
        guitest::Settle();
        EXPECT_EQ(model, OpenModel()) << c.what;
        EXPECT_EQ(OtherPath(), UserPath()) << c.what;
    }
    EXPECT_EQ(seen, apprun::Boxes().Messages().size());

    frame->OpenDroppedFiles(list({WorkPath()}));
    EXPECT_EQ(WorkPath(), UserPath());

    // Under an open dialog the drop waits, then runs.
    bool dropped = false;
    apprun::Boxes().Then([&](wxDialog* dialog) {
        dialog->CallAfter([&, dialog] {
            frame->OpenDroppedFiles(list({OtherPath()}));
            guitest::Settle();
            dropped = true;
            EXPECT_EQ(WorkPath(), UserPath());
            dialog->EndModal(wxID_OK);
        });
        return wxID_NONE; // shown for real
    });
    {
        wxDialog busy(frame, wxID_ANY, wxS("Busy"));
        busy.ShowModal();
    }
    ASSERT_TRUE(dropped);
    EXPECT_EQ(WorkPath(), UserPath());
    EXPECT_TRUE(guitest::PumpUntil([] { return UserPath() == OtherPath(); }));
    EXPECT_EQ(1u, apprun::WorkingCopies().size());
}

TEST(FrameLifecycle, AnAccessErrorInsideATreeExpansionIsToldOnceAndKeepsTheModelOpenOnItsCopy) {
    MainFrame* frame = apprun::Frame();
    Model* model = OpenModel();
    ASSERT_NE(nullptr, model);
    const wxString path = UserPath();
    const wxString copy = WorkPath();
    // A reopen from the user's file would drop this mark of unsaved work.
    model->SetModified(true);
    KZTreeCtrl* tree = frame->GetTree();
    int raised = 0;
    bool refreshedInside = false;
    auto raise = [&](wxTreeEvent& event) {
        event.Skip();
        if (raised++ > 0)
            return;
        model->SetLastError(ModelErrorLoad);
        const wxTreeItemId root = tree->GetRootItem();
        // Reported twice on the way out: still one box, and the tree is not
        // rebuilt under the expansion that is still running.
        frame->ReportModelError();
        frame->ReportModelError();
        refreshedInside = OpenModel() != model || tree->GetRootItem() != root;
    };
    tree->Bind(wxEVT_TREE_ITEM_EXPANDING, raise);
    const size_t seen = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    tree->CollapseModel();
    tree->ExpandModel();
    tree->Unbind(wxEVT_TREE_ITEM_EXPANDING, raise);
    ASSERT_GE(raised, 1);
    EXPECT_FALSE(refreshedInside);
    guitest::Settle();
    // The copy still reads: the model stays open on it, its work kept.
    EXPECT_EQ(model, OpenModel());
    EXPECT_TRUE(model->IsModified());
    EXPECT_EQ(path, UserPath());
    EXPECT_EQ(copy, WorkPath());
    EXPECT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(1u, apprun::WorkingCopies().size());
}

TEST(FrameLifecycle, ExitWithNoClosesTheWindowAndLeavesTheFileAlone) {
    ASSERT_NE(nullptr, OpenModel());
    apprun::Command(ids::ModelNewAlternative);
    guitest::Settle();
    ASSERT_TRUE(OpenModel()->IsModified());
    const wxString path = UserPath();
    const std::string before = apprun::Bytes(path);
    apprun::Boxes().Then(wxID_NO);
    apprun::Command(ids::FileExit);
    EXPECT_TRUE(guitest::PumpUntil([] { return apprun::Frame() == nullptr; }));
    EXPECT_EQ(before, apprun::Bytes(path));
    EXPECT_TRUE(apprun::WorkingCopies().empty());
    EXPECT_EQ(path, ReadConfigString(GetDefaultModelKey(), wxString()));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        apprun::BuildModel(WorkPath(), BuildWork);
        apprun::BuildModel(OtherPath(), [](Model& model) { AddAlternative(model, wxS("Only")); });
        return !::testing::Test::HasFailure();
    };
    return options;
}
