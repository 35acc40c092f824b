// The main window follows the model: after a failed import or paste the
// tree and pages show the reloaded model; a ruler the model deletes on the
// side takes its page with it; renames and reference ratings reach the open
// pages.
#include "OrvexAppRun.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "model/ModelXMLDocument.h"
#include "solve/gui/WinSolutionOutput.h"
#include "storage/DBConnection.h"
#include "storage/DBManager.h"
#include "tests/model/XmlModelFixture.h"
#include "views/commands/ItemCommands.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"
#include "views/tree/TreeDragDrop.h"
#include "views/tree/TreeNodeData.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/clipbrd.h>
#include <wx/grid.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

using namespace xmltest;
namespace ids = CommandIds;

// Every model file lives in the test environment's temporary folder under the given name, so two
// calls with the same name build over one file.
wxString PathOf(const wxString& name) {
    return testenv::TempDir() + wxS("/") + name + wxS(".orvex");
}

/// Cost (rated) and Comfort with its only child Space (rated), Comfort's
/// criteria weighting W, and a reference rating.
void BuildHomes(Model& model) {
    Alternative* house = AddAlternative(model, wxS("House"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Alternative* low = AddAlternative(model, wxS("Low"), wxString(), true);
    Criterion* root = model.GetRootCriterion();
    Criterion* cost = AddCriterion(model, root, wxS("Cost"));
    Criterion* comfort = AddCriterion(model, root, wxS("Comfort"));
    Criterion* space = AddCriterion(model, comfort, wxS("Space"));
    // The current user's decision maker owns every ruler built here, which is what lets Ruler()
    // find them again by the current user's ID.
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 40.0}, {flat, 70.0}});
    AddMeasurement(model, space, wxS("Size"), MeasurementRating, false, user, {{house, 80.0}, {flat, 30.0}});
    // W's only entry is Space, Comfort's only child; the second test removes Space and expects W
    // to go with it.
    AddMeasurement(model, comfort, wxS("W"), MeasurementCriteriaWeighting, false, user, {{space, 1.0}});
    AddMeasurement(model, root, wxS("Top"), MeasurementCriteriaWeighting, false, user, {{cost, 1.0}, {comfort, 2.0}});
    // Ref has no owning criterion and is built with the true flag; the third test expects it,
    // labelled Ref, in the side panel's reference list.
    AddMeasurement(model, nullptr, wxS("Ref"), MeasurementRating, true, user, {{low, 10.0}});
}

MainFrame* Frame() {
    return apprun::Frame();
}

using apprun::OpenModel;

KZTreeCtrl* Tree() {
    return Frame()->GetTree();
}

wxAuiNotebook* Notebook() {
    return Frame()->GetContentNotebook();
}

// Pages are looked up through the controller by notebook index; OpenHomes and
// ExpectViewsShowTheModel index both with the same i.
RulerView* Editor(size_t index) {
    return Frame()->GetController().GetEditorAt(index);
}

RulerSidePanel* SidePanel(size_t index) {
    // A page of another kind gives null instead of a bad cast.
    auto* pane = dynamic_cast<MeasurementEditorPane*>(Notebook()->GetPage(index));
    return pane ? pane->GetSidePanel() : nullptr;
}

Criterion* Find(const wxString& name) {
    return apprun::FindCriterion(OpenModel(), name);
}

// Rulers are found per decision maker, so only the current user's ruler counts; null when the
// criterion or ruler is gone, as after a deletion.
Measurement* Ruler(const wxString& criterion, const wxString& name) {
    Criterion* owner = Find(criterion);
    return owner ? owner->FindMeasurementByName(OpenModel()->GetCurrentUser().GetID(), name) : nullptr;
}

/// Opens the model afresh from a new file built like BuildHomes, every
/// criterion expanded, and the Size, W and Top rulers in pages.
void OpenHomes(const wxString& name) {
    // Marking the open model and each page unmodified first keeps the open below from stopping on
    // a save question that nothing answers.
    if (OpenModel()) {
        OpenModel()->SetModified(false);
        for (size_t i = 0; i < Notebook()->GetPageCount(); ++i)
            Editor(i)->SetModified(false);
    }
    apprun::BuildModel(PathOf(name), &BuildHomes);
    ASSERT_TRUE(Frame()->OpenModelFile(PathOf(name)));
    // Expanding gives every criterion and ruler a node, which the walks in ExpectViewsShowTheModel
    // and WorkEveryNodeAndSolve rely on.
    Tree()->ExpandModel();
    // The root's name is read from the loaded model, since BuildHomes never sets it.
    const wxString root = OpenModel()->GetRootCriterion()->GetName();
    const std::vector<std::pair<wxString, wxString>> pages = {
        {wxS("Space"), wxS("Size")}, {wxS("Comfort"), wxS("W")}, {root, wxS("Top")}};
    for (const auto& [criterion, ruler] : pages)
        ASSERT_TRUE(Frame()->GetController().OpenEditor(Ruler(criterion, ruler), true)) << ruler;
    // Events queued by opening the pages run here, before the test goes on.
    guitest::Settle();
}

/// Every node of the tree, depth first.
std::vector<wxTreeItemId> Nodes() {
    std::vector<wxTreeItemId> nodes;
    // Held in a std::function so the lambda can call itself for each child.
    std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& node) {
        nodes.push_back(node);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = Tree()->GetFirstChild(node, cookie); child.IsOk();
             child = Tree()->GetNextChild(node, cookie))
            walk(child);
    };
    // With no model the tree has no root, and the list stays empty.
    if (Tree()->GetRootItem().IsOk())
        walk(Tree()->GetRootItem());
    return nodes;
}

/// Every item the loaded model holds.
std::set<const ModelItem*> ModelItems() {
    std::set<const ModelItem*> items;
    Model* model = OpenModel();
    // Both alternative groups, the reference ratings and each criterion with its measurements make
    // up the set; a node or page whose item is not in it points into a replaced model.
    for (AlternativeArray* group : {model->GetAlternatives(), model->GetReferenceAlternatives()})
        for (Alternative* alternative : *group)
            items.insert(alternative);
    for (Measurement* rating : *model->GetReferenceRatings())
        items.insert(rating);
    std::function<void(Criterion*)> walk = [&](Criterion* c) {
        items.insert(c);
        for (size_t i = 0; i < c->GetMeasurementCount(); ++i)
            items.insert(c->GetMeasurement(i));
        for (size_t i = 0; i < c->GetChildCount(); ++i)
            walk(c->GetChild(i));
    };
    walk(model->GetRootCriterion());
    return items;
}

/// The tree and the pages show only items of the loaded model, each node
/// the one its item names.
void ExpectViewsShowTheModel() {
    const std::set<const ModelItem*> items = ModelItems();
    for (const wxTreeItemId& node : Nodes()) {
        TreeNodeData* data = Tree()->GetNodeData(node);
        // Nodes that carry no model item have nothing to compare and are skipped.
        if (!data || !data->GetItem())
            continue;
        // The count catches items of a replaced model; the next two checks then need the item to
        // point back to this very node and to show its current name.
        EXPECT_EQ(1u, items.count(data->GetItem())) << Tree()->GetItemText(node);
        EXPECT_TRUE(data->GetItem()->GetTreeItemId() == node) << Tree()->GetItemText(node);
        EXPECT_EQ(data->GetItem()->GetDisplayName(), Tree()->GetItemText(node));
    }
    for (size_t i = 0; i < Notebook()->GetPageCount(); ++i) {
        ASSERT_NE(nullptr, Editor(i));
        // Each open page must edit a measurement of the live model.
        EXPECT_EQ(1u, items.count(Editor(i)->GetMeasurement())) << i;
    }
}

/// Selects, expands, opens and renames every node, then solves: nothing of
/// the replaced model may be touched on the way.
void WorkEveryNodeAndSolve() {
    int renamed = 0;
    // Nodes() is called again on every pass because opening and renaming can rebuild the tree; the
    // bound follows its current size.
    for (size_t i = 0; i < Nodes().size(); ++i) {
        const wxTreeItemId node = Nodes()[i];
        Tree()->SelectItem(node);
        Tree()->Expand(node);
        TreeNodeData* data = Tree()->GetNodeData(node);
        ASSERT_NE(nullptr, data);
        (void)data->GetTooltip();
        if (data->GetItem() && IsMeasurementKind(data->GetKind()))
            data->Open();
        // A successful rename appends "2"; more than five must succeed for the walk to have
        // reached items of several kinds.
        if (data->GetItem() && data->CanRename() && data->Rename(data->GetItem()->GetName() + wxS("2")))
            ++renamed;
    }
    EXPECT_GT(renamed, 5);
    guitest::Settle();
    ExpectViewsShowTheModel();

    bool solved = false;
    // The first dialog that solving shows is recorded, then closed through its own Close button
    // event once its loop runs; wxID_NONE lets it show for real.
    apprun::Boxes().Then([&](wxDialog* dialog) {
        solved = dynamic_cast<WinSolutionOutput*>(dialog) != nullptr;
        dialog->CallAfter([dialog] {
            wxCommandEvent close(wxEVT_BUTTON, WinSolutionOutput::ID_CLOSE);
            close.SetEventObject(dialog->FindWindow(WinSolutionOutput::ID_CLOSE));
            dialog->GetEventHandler()->ProcessEvent(close);
        });
        return wxID_NONE;
    });
    EXPECT_TRUE(apprun::Command(ids::ModelSolveAll));
    EXPECT_TRUE(solved);
    // No queued answer is left, so the dialog did come up.
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

/// Refuses inserting a criterion of that name in the open model's file.
void RefuseCriterion(const wxString& name) {
    // A temporary trigger on the model's own connection makes the database abort the insert of any
    // criterion with that name.
    DBConnection* connection = OpenModel()->GetStore().GetDatabase().GetConnection();
    ASSERT_TRUE(connection->ExecSql(
        wxString::Format(wxS("CREATE TEMP TRIGGER refuse_criterion BEFORE INSERT ON Criterion WHEN NEW.Name = '%s' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                         name)));
}

TEST(FrameFollowsModel, FailedImportAndPasteLeaveTreeAndPagesOnTheReloadedModel) {
    OpenHomes(wxS("Reloads"));
    // An export of other items, the second criterion of which is refused.
    const wxString source = PathOf(wxS("ReloadSource"));
    // Garden comes before Refused, so the import has already created Garden, with its Green ruler,
    // when the refusal aborts it.
    apprun::BuildModel(source, [](Model& model) {
        Alternative* barn = AddAlternative(model, wxS("Barn"));
        Criterion* first = AddCriterion(model, model.GetRootCriterion(), wxS("Garden"));
        AddCriterion(model, model.GetRootCriterion(), wxS("Refused"));
        DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
        AddMeasurement(model, first, wxS("Green"), MeasurementRating, false, user, {{barn, 50.0}});
    });
    const wxString exported = testenv::TempDir() + wxS("/ReloadSource.orvexexp");
    {
        // The export is written from the source model reopened through the XML fixture; closing it
        // inside the block lets go of the file before the import reads its export.
        std::unique_ptr<Model> model = xmltest::OpenModel(wxS("ReloadSource"), false);
        ModelXMLDocument document(model.get(), nullptr, nullptr);
        ASSERT_TRUE(document.SaveFile(exported));
        model->Close();
    }
    // Size's page and node are selected now so the test can check that both are selected again on
    // the reloaded model's Size.
    Notebook()->SetSelection(
        static_cast<size_t>(Frame()->GetController().GetPages().FindEditorIndex(Ruler(wxS("Space"), wxS("Size")))));
    Tree()->SelectItem(Ruler(wxS("Space"), wxS("Size"))->GetTreeItemId());
    guitest::Settle();
    // The failed import and the failed paste must both leave this many pages open.
    const size_t pages = Notebook()->GetPageCount();
    RefuseCriterion(wxS("Refused"));

    // Commands of their own, so that the failure is not reported: the main
    // window answers an access error by opening the model anew, which
    // would hide what a reload leaves behind.
    ItemCommands quiet;
    quiet.SetModel(OpenModel());
    ModelXMLDocument import(OpenModel(), &quiet, nullptr);
    ImportRules& rules = import.GetImportRules();
    for (XMLParseRule* rule :
         std::initializer_list<XMLParseRule*>{&rules.alternatives, &rules.criteria, &rules.measurements,
                                              &rules.ratingAlternatives, &rules.weightingCriteria})
        rule->SetMode(MergeKeep, MergeCreate);
    // The import must not succeed; clearing the model's last error afterwards keeps the main
    // window from acting on it while events settle.
    EXPECT_NE(ImportSucceeded, import.Read(exported));
    OpenModel()->SetLastError(ModelErrorNone);
    guitest::Settle();
    // Garden went in before the refusal yet is not in the model, so the views are checked against
    // a model reloaded from the file, not one half imported.
    EXPECT_EQ(nullptr, Find(wxS("Garden")));
    EXPECT_EQ(pages, Notebook()->GetPageCount());
    ExpectViewsShowTheModel();
    // The page and the node selected before are selected again, each on
    // the item's successor.
    ASSERT_NE(nullptr, Frame()->GetController().GetCurrentEditor());
    EXPECT_EQ(Ruler(wxS("Space"), wxS("Size")), Frame()->GetController().GetCurrentEditor()->GetMeasurement());
    TreeNodeData* selected = Tree()->GetSelectedNodeData();
    ASSERT_NE(nullptr, selected);
    EXPECT_EQ(Ruler(wxS("Space"), wxS("Size")), selected->GetItem()) << Tree()->GetItemText(Tree()->GetSelection());

    // A paste of a criterion whose child is refused: what went in before
    // the refusal stays, and the views show it.
    wxString format;
    wxString text;
    // The Comfort subtree is written as text; renaming it Pasted and its child Refused makes the
    // paste fail after Pasted has gone in.
    ASSERT_TRUE(Frame()->GetController().GetCommands().WriteItemText(Find(wxS("Comfort")), &format, &text));
    text.Replace(wxS("\"Space\""), wxS("\"Refused\""));
    text.Replace(wxS("\"Comfort\""), wxS("\"Pasted\""));
    RefuseCriterion(wxS("Refused"));
    quiet.SetModel(OpenModel());
    // Pasted under the root through the quiet commands; the paste must report failure.
    EXPECT_FALSE(quiet.PasteText(ItemKindCriterion, OpenModel()->GetRootCriterion(), text.utf8_str().data(), false));
    OpenModel()->SetLastError(ModelErrorNone);
    guitest::Settle();
    EXPECT_EQ(pages, Notebook()->GetPageCount());
    ExpectViewsShowTheModel();

    WorkEveryNodeAndSolve();
}

// Deleting, cutting or moving away a criterion's only child takes its
// parent's criteria weightings with it: their pages close, and a modified
// one no longer holds up saving or solving.
TEST(FrameFollowsModel, TheLastChildGoesWithItsParentsWeightingPage) {
    enum class How { Delete, Cut, DragMove };
    for (How how : {How::Delete, How::Cut, How::DragMove}) {
        SCOPED_TRACE(static_cast<int>(how));
        OpenHomes(wxString::Format(wxS("LastChild%d"), static_cast<int>(how)));
        // The pointer is kept only for comparing page lookups after W has been removed; it is not
        // read through afterwards.
        Measurement* w = Ruler(wxS("Comfort"), wxS("W"));
        const int wPage = Frame()->GetController().GetPages().FindEditorIndex(w);
        ASSERT_GE(wPage, 0);
        // A modified W page is what would hold up Save All if it outlived its ruler.
        Editor(static_cast<size_t>(wPage))->SetModified(true);
        Criterion* space = Find(wxS("Space"));
        TreeNodeData* node = Tree()->FindNodeData(space);
        ASSERT_NE(nullptr, node);
        switch (how) {
            case How::Delete:
                // Deleting asks for confirmation, answered yes; cutting and dragging ask nothing,
                // so all three cases end with no queued answers.
                apprun::Boxes().Then(wxID_YES);
                EXPECT_TRUE(node->Delete());
                break;
            case How::Cut:
                EXPECT_TRUE(node->Cut());
                break;
            case How::DragMove: {
                TreeDropTarget* target = Tree()->GetTreeDropTarget();
                const wxTreeItemId rootNode = OpenModel()->GetRootCriterion()->GetTreeItemId();
                wxDragResult result = wxDragError;
                // The drag loop copies the dragged data into the tree's own drop target and drops
                // it on the root criterion's node as a move, so DragNode runs with no real drag.
                Tree()->SetDragLoop([&](TreeDragData& data) {
                    std::vector<unsigned char> bytes(data.GetDataSize());
                    EXPECT_TRUE(data.GetDataHere(bytes.data()));
                    EXPECT_TRUE(target->GetDragData()->SetData(bytes.size(), bytes.data()));
                    result = target->DropOn(rootNode, wxDragMove);
                    return result;
                });
                EXPECT_TRUE(Tree()->DragNode(space->GetTreeItemId()));
                Tree()->SetDragLoop(nullptr);
                EXPECT_EQ(wxDragMove, result);
                // Space now hangs straight under the root, so Comfort has no children and W is
                // gone.
                EXPECT_EQ(OpenModel()->GetRootCriterion(), Find(wxS("Space"))->GetParent());
                break;
            }
        }
        EXPECT_EQ(0u, apprun::Boxes().Pending());
        EXPECT_EQ(nullptr, Ruler(wxS("Comfort"), wxS("W")));
        EXPECT_EQ(-1, Frame()->GetController().GetPages().FindEditorIndex(w));
        ExpectViewsShowTheModel();
        ASSERT_GE(Notebook()->GetPageCount(), 1u);

        // Save All and Solve run again.
        Editor(0)->SetModified(true);
        EXPECT_TRUE(apprun::Enabled(ids::RulerSaveAll));
        EXPECT_TRUE(apprun::Command(ids::RulerSaveAll));
        for (size_t i = 0; i < Notebook()->GetPageCount(); ++i)
            EXPECT_FALSE(Editor(i)->IsModified()) << i;
        bool solveShown = false;
        apprun::Boxes().Then([&](wxDialog* dialog) {
            solveShown = dynamic_cast<WinSolutionOutput*>(dialog) != nullptr;
            // Cancel closes the solution window at once; the test only needs it, or a message box,
            // to answer the command.
            return wxID_CANCEL;
        });
        // Whatever the solver makes of the model, a message or the window
        // answers the command.
        const size_t boxesBefore = apprun::Boxes().Messages().size();
        apprun::Command(ids::ModelSolveAll);
        EXPECT_TRUE(solveShown || apprun::Boxes().Messages().size() > boxesBefore);
    }
}

TEST(FrameFollowsModel, RenamesAndReferenceRatingsReachTheOpenPages) {
    OpenHomes(wxS("Renames"));
    Measurement* size = Ruler(wxS("Space"), wxS("Size"));
    const int page = Frame()->GetController().GetPages().FindEditorIndex(size);
    ASSERT_GE(page, 0);
    Notebook()->SetSelection(static_cast<size_t>(page));
    guitest::Settle();
    RulerView* ruler = Editor(static_cast<size_t>(page));
    RulerSidePanel* panel = SidePanel(static_cast<size_t>(page));
    ASSERT_NE(nullptr, panel);
    ItemCommands& commands = Frame()->GetController().GetCommands();

    // An alternative's new name shows on the ruler and in the side panel.
    Alternative* house = OpenModel()->FindAlternative(wxS("House"));
    ASSERT_TRUE(commands.RenameItem(house, wxS("Villa")));
    guitest::Settle();
    // The rename reaches the open ruler, which finds a position named Villa.
    EXPECT_NE(nullptr, ruler->FindPositionByName(wxS("Villa")));
    std::vector<wxString> names;
    for (int row = 0; row < panel->GetGrid()->GetNumberRows(); ++row)
        names.push_back(panel->GetGrid()->GetCellValue(row, 0));
    // The first column of the side panel's grid holds the alternatives' names, here Flat and then
    // Villa.
    EXPECT_EQ((std::vector<wxString>{wxS("Flat"), wxS("Villa")}), names);
    EXPECT_EQ(wxS("Villa"), Tree()->GetItemText(house->GetTreeItemId()));

    // The criterion's new name shows in the page title.
    ASSERT_TRUE(commands.RenameItem(Find(wxS("Space")), wxS("Room")));
    // The page title follows the ruler's long name, which now holds the new criterion name Room.
    EXPECT_EQ(size->GetLongName(true), Notebook()->GetPageText(static_cast<size_t>(page)));
    EXPECT_NE(wxNOT_FOUND, Notebook()->GetPageText(static_cast<size_t>(page)).Find(wxS("Room")));

    // Reference ratings made, renamed and deleted show in the list at once.
    auto references = [&] {
        std::vector<wxString> labels;
        wxListCtrl* list = panel->GetReferenceList();
        for (long i = 0; list && i < list->GetItemCount(); ++i)
            labels.push_back(list->GetItemText(i));
        // Sorted, so the checks do not depend on the list's order.
        std::sort(labels.begin(), labels.end());
        return labels;
    };
    ASSERT_EQ((std::vector<wxString>{wxS("Ref")}), references());
    // Built like Ref, with the true flag, and created with no owning criterion.
    Measurement templ(0, wxS("Second"), MeasurementRating, true);
    Measurement* second = nullptr;
    ASSERT_TRUE(commands.NewMeasurement(MeasurementRating, nullptr, &templ, &second));
    EXPECT_EQ((std::vector<wxString>{wxS("Ref"), wxS("Second")}), references());
    ASSERT_TRUE(commands.RenameItem(second, wxS("Another")));
    EXPECT_EQ((std::vector<wxString>{wxS("Another"), wxS("Ref")}), references());
    ASSERT_TRUE(commands.DeleteItem(second, false));
    EXPECT_EQ((std::vector<wxString>{wxS("Ref")}), references());
    guitest::SaveScreenshot(Frame(), wxS("follows_model_renames"));
}

TEST(FrameFollowsModel, AFailedRulerDeleteKeepsItsPageAndEdits) {
    OpenHomes(wxS("FailedDelete"));
    Measurement* size = Ruler(wxS("Space"), wxS("Size"));
    const int page = Frame()->GetController().GetPages().FindEditorIndex(size);
    ASSERT_GE(page, 0);
    RulerView* ruler = Editor(static_cast<size_t>(page));
    Position* house = ruler->FindPositionByName(wxS("House"));
    ASSERT_NE(nullptr, house);
    // House is moved to 12 and the page marked modified: an unsaved edit the failed delete must
    // keep.
    ruler->MovePosition(house, 12.0, true, true, true);
    ruler->SetModified(true);
    DBConnection* connection = OpenModel()->GetStore().GetDatabase().GetConnection();
    // This trigger aborts every delete from the Ruler table, so the ruler's deletion fails in the
    // database.
    ASSERT_TRUE(connection->ExecSql(
        wxS("CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON Ruler BEGIN SELECT RAISE(ABORT, 'no'); END")));

    // Yes confirms the delete; OK dismisses the box that reports its failure.
    apprun::Boxes().Then(wxID_YES).Then(wxID_OK);
    EXPECT_FALSE(Tree()->FindNodeData(size)->Delete());
    EXPECT_EQ(0u, apprun::Boxes().Pending());
    // The same page index and the same view object remain, not a page opened anew.
    ASSERT_EQ(page, Frame()->GetController().GetPages().FindEditorIndex(size));
    EXPECT_EQ(ruler, Editor(static_cast<size_t>(page)));
    EXPECT_TRUE(ruler->IsModified());
    EXPECT_DOUBLE_EQ(12.0, ruler->FindPositionByName(wxS("House"))->GetValue());
    // Dropping the trigger and clearing the modified flag keep the refusal and the unsaved edit
    // from reaching whatever runs after.
    ASSERT_TRUE(connection->ExecSql(wxS("DROP TRIGGER refuse_delete")));
    ruler->SetModified(false);
}

} // namespace

// The app starts on a BuildHomes model named Start, built before start-up and passed as its one
// argument; each test then opens its own file through OpenHomes.
apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        apprun::BuildModel(PathOf(wxS("Start")), &BuildHomes);
        return true;
    };
    options.args = {std::string(PathOf(wxS("Start")).utf8_str())};
    return options;
}
