// The model tree's node data and gestures, and the controller's commands
// with the tree wired in, over real model files.
#include "TreeTestSupport.h"
#include "dialogs/ProgressShower.h"
#include "model/ModelXMLDocument.h"
#include "storage/DBConnection.h"
#include "views/tree/TreeCommandIds.h"
#include "views/tree/TreeDragDrop.h"
#include "views/tree/TreeNavigator.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace xmltest;
using viewtest::TreeModel;

class ModelTreeTest : public ::testing::Test {};

/// Two alternatives, a reference alternative with a reference rating, and
/// root > Comfort > Space, Light plus root > Cost; Space holds the user's
/// and Anna's ratings, Comfort the user's criteria weighting.
void BuildHouses(const wxString& name) {
    viewtest::BuildModelFile(name, [](Model& model) {
        DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
        DecisionMaker* anna = AddDecisionMaker(model, wxS("Anna"), 1);
        Alternative* house = AddAlternative(model, wxS("House"), wxS("with a garden"));
        Alternative* flat = AddAlternative(model, wxS("Flat"));
        Alternative* anchor = AddAlternative(model, wxS("Anchor"), wxString(), true);
        Criterion* comfort = AddCriterion(model, model.GetRootCriterion(), wxS("Comfort"));
        Criterion* space = AddCriterion(model, comfort, wxS("Space"));
        Criterion* light = AddCriterion(model, comfort, wxS("Light"));
        AddCriterion(model, model.GetRootCriterion(), wxS("Cost"), false);
        AddMeasurement(model, space, wxS("Space R"), MeasurementRating, false, user, {{house, 70.0}, {flat, 20.0}});
        AddMeasurement(model, space, wxS("Anna R"), MeasurementRating, false, anna, {{house, 40.0}});
        AddMeasurement(model, comfort, wxS("W"), MeasurementCriteriaWeighting, false, user,
                       {{space, 2.0}, {light, 1.0}});
        AddMeasurement(model, nullptr, wxS("Ref 1"), MeasurementRating, true, user, {{anchor, 50.0}});
    });
}

Criterion* Child(Criterion* parent, const wchar_t* name) {
    return parent ? parent->FindChildByName(name) : nullptr;
}

Measurement* MeasurementNamed(Criterion* criterion, const wchar_t* name) {
    for (size_t i = 0; criterion && i < criterion->GetMeasurementCount(); ++i)
        if (criterion->GetMeasurement(i)->GetName() == name)
            return criterion->GetMeasurement(i);
    return nullptr;
}

wxTreeEvent KeyEvent(KZTreeCtrl* tree, int key) {
    wxKeyEvent keyEvent(wxEVT_KEY_DOWN);
    keyEvent.m_keyCode = key;
    wxTreeEvent event(wxEVT_TREE_KEY_DOWN, tree);
    event.SetKeyEvent(keyEvent);
    return event;
}

/// Delete, Rename, Copy and Cut as T or F.
wxString Answers(const TreeNodeData* node) {
    wxString answers;
    for (bool answer : {node->CanDelete(), node->CanRename(), node->CanCopy(), node->CanCut()})
        answers += answer ? wxS("T") : wxS("F");
    return answers;
}

TEST_F(ModelTreeTest, CapabilitiesByNodeKindAndRole) {
    BuildHouses(wxS("Capabilities"));
    TreeModel m(wxS("Capabilities"));
    Criterion* comfort = Child(m.Root(), L"Comfort");
    Criterion* space = Child(comfort, L"Space");
    ASSERT_NE(nullptr, space);
    TreeNodeData* weights = m.tree->GetNodeData(comfort->GetWeightsItem());
    ASSERT_NE(nullptr, weights);

    // Delete, Rename, Copy and Cut, as T or F, for roles 0, 1, 2 and without
    // a permission checker.
    struct Case {
        const char* node;
        TreeNodeData* data;
        const char* answers[3];
    };
    const Case cases[] = {
        {"alternative", m.Node(m.model->GetAlternatives()->Item(0)), {"FFTF", "FFTF", "TTTT"}},
        {"reference alternative", m.Node(m.model->GetReferenceAlternatives()->Item(0)), {"FFTF", "FFTF", "TTTT"}},
        {"root criterion", m.Node(m.Root()), {"FFFF", "FFFF", "FFFF"}},
        {"criterion", m.Node(comfort), {"FFTF", "FFTF", "TTTT"}},
        {"own rating", m.Node(MeasurementNamed(space, L"Space R")), {"FFTF", "TTTT", "TTTT"}},
        {"another's rating", m.Node(MeasurementNamed(space, L"Anna R")), {"FFTF", "FFTF", "FFTF"}},
        {"criteria weighting", m.Node(MeasurementNamed(comfort, L"W")), {"FFTF", "FFTF", "TTTT"}},
        {"reference rating", m.Node(m.model->GetReferenceRatings()->Item(0)), {"FFTF", "FFTF", "TTTT"}},
        {"Alternatives group", m.tree->GetNodeData(m.tree->GetAlternativesNode()), {"FFFF", "FFFF", "FFFF"}},
        {"Reference Ratings group", m.tree->GetNodeData(m.tree->GetReferenceRatingsNode()), {"FFFF", "FFFF", "FFFF"}},
        {"Weights", weights, {"FFFF", "FFFF", "FFFF"}},
        {"model root", m.tree->GetNodeData(m.tree->GetModelNode()), {"FFFF", "FFFF", "FFFF"}},
    };
    PermissionChecker& checker = m.model->GetPermissionChecker();
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, c.data) << c.node;
        for (int role = 0; role < 3; ++role) {
            checker.SetRole(RoleFromStoredType(role));
            EXPECT_EQ(wxString(c.answers[role]), Answers(c.data)) << c.node << ", role " << role;
        }
    }
    // Node data that no tree holds reaches no model: it permits nothing.
    const std::unique_ptr<TreeNodeData> detached[] = {
        std::make_unique<AlternativeNodeData>(m.model->GetAlternatives()->Item(0)),
        std::make_unique<CriterionNodeData>(comfort),
        std::make_unique<MeasurementNodeData>(MeasurementNamed(space, L"Space R")),
        std::make_unique<MeasurementNodeData>(m.model->GetReferenceRatings()->Item(0)),
    };
    for (const auto& node : detached) {
        EXPECT_EQ(wxS("FFFF"), Answers(node.get())) << node->GetItem()->GetName();
    }
    // Nothing is pasteable from an empty clipboard, whoever asks.
    checker.SetRole(Role::ModelOwner);
    for (const Case& c : cases)
        EXPECT_FALSE(c.data->CanPaste()) << c.node;
}

TEST_F(ModelTreeTest, LabelEditsReachTheControllerCleaned) {
    BuildHouses(wxS("Labels"));
    TreeModel m(wxS("Labels"));
    Alternative* house = FindAlternativeByName(m.model->GetAlternatives(), wxS("House"));
    ASSERT_NE(nullptr, house);
    // A rename moves the node to its sorted place as a new item: the
    // alternative always knows its current one.
    auto node = [&] {
        return house->GetTreeItemId();
    };
    auto endEdit = [&](const wxString& text, bool cancelled) {
        wxTreeEvent event(wxEVT_TREE_END_LABEL_EDIT, m.tree, node());
        event.SetLabel(text);
        event.SetEditCanceled(cancelled);
        m.tree->OnEndLabelEdit(event);
        // The tree never takes the typed text itself.
        EXPECT_FALSE(event.IsAllowed());
    };

    endEdit(wxS(" Cott\tage\x01\n "), false);
    EXPECT_EQ(wxS("Cottage"), house->GetName());
    EXPECT_EQ(wxS("Cottage"), m.tree->GetItemText(node()));
    EXPECT_EQ(wxS("Alternative \"House\" renamed to \"Cottage\"."), m.sink.lines.back());
    // The group is sorted again: Cottage before Flat.
    EXPECT_EQ((std::vector<wxString>{wxS("Cottage"), wxS("Flat")}), m.Children(m.tree->GetAlternativesNode()));

    const size_t lines = m.sink.lines.size();
    endEdit(wxS("Villa"), true); // Escape
    EXPECT_EQ(wxS("Cottage"), house->GetName());

    // Refused names keep the label: an invalid name, and a name that differs
    // from another alternative's only in letter case.
    guitest::ModalScript script;
    script.Then(wxID_OK).Then(wxID_OK);
    endEdit(wxS("a/b"), false);
    endEdit(wxS("flat"), false);
    ASSERT_EQ(2u, script.Messages().size());
    EXPECT_EQ(wxS("Cannot rename alternative.  An alternative of that name already exists."), script.Messages()[1]);
    EXPECT_EQ(wxS("Cottage"), house->GetName());
    EXPECT_EQ(wxS("Cottage"), m.tree->GetItemText(node()));
    EXPECT_EQ(lines, m.sink.lines.size());
}

TEST_F(ModelTreeTest, CriteriaLoadOneLevelBelowWhatIsExpanded) {
    viewtest::BuildModelFile(wxS("Levels"), [](Model& model) {
        Criterion* first = AddCriterion(model, model.GetRootCriterion(), wxS("First"));
        Criterion* second = AddCriterion(model, first, wxS("Second"));
        Criterion* third = AddCriterion(model, second, wxS("Third"));
        AddCriterion(model, third, wxS("Fourth"));
    });
    TreeModel m(wxS("Levels"), nullptr, std::nullopt, false);
    // The tree shows a model without its criteria first.
    m.tree->LoadModel(m.model.get(), &m.controller, false);
    EXPECT_FALSE(m.Root()->GetTreeItemId().IsOk());
    ASSERT_TRUE(m.controller.LoadCriterion(m.Root(), true));
    Criterion* first = Child(m.Root(), L"First");
    Criterion* second = Child(first, L"Second");
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(first->GetTreeItemId().IsOk());
    EXPECT_FALSE(second->GetTreeItemId().IsOk());
    // The expand button shows before the children are there.
    EXPECT_TRUE(m.tree->ItemHasChildren(first->GetTreeItemId()));

    // Expanding a criterion loads its direct children, no deeper.
    m.tree->Expand(first->GetTreeItemId());
    ASSERT_TRUE(second->GetTreeItemId().IsOk());
    EXPECT_TRUE(m.tree->ItemHasChildren(second->GetTreeItemId()));
    Criterion* third = Child(second, L"Third");
    ASSERT_NE(nullptr, third);
    EXPECT_FALSE(third->GetTreeItemId().IsOk());
    EXPECT_FALSE(third->IsLoaded());
    m.tree->ExpandModel();
    EXPECT_TRUE(third->IsLoaded());
    EXPECT_TRUE(Child(third, L"Fourth")->GetTreeItemId().IsOk());
    EXPECT_TRUE(m.tree->IsExpanded(third->GetTreeItemId()));
}

TEST_F(ModelTreeTest, KeysAndPropertiesOnRootAndGroupNodes) {
    BuildHouses(wxS("Keys"));
    TreeModel m(wxS("Keys"));
    guitest::ModalScript script; // no dialog may appear until answers are added
    const wxTreeItemId weights = m.Root()->GetWeightsItem();
    const wxTreeItemId nodes[] = {m.Root()->GetTreeItemId(), m.tree->GetAlternativesNode(), weights};
    for (const wxTreeItemId& item : nodes) {
        m.tree->SelectItem(item);
        for (int key : {WXK_DELETE, WXK_NUMPAD_DELETE, WXK_F2}) {
            wxTreeEvent event = KeyEvent(m.tree, key);
            m.tree->OnKeyDown(event);
        }
        EXPECT_EQ(nullptr, m.tree->GetEditControl());
        EXPECT_TRUE(m.tree->GetItemParent(item).IsOk());
    }
    EXPECT_EQ(0u, script.Messages().size());
    EXPECT_EQ(2u, m.model->GetAlternativeCount());

    // Tooltips are the items' comments.
    wxTreeEvent tooltip(wxEVT_TREE_ITEM_GETTOOLTIP, m.tree,
                        FindAlternativeByName(m.model->GetAlternatives(), wxS("House"))->GetTreeItemId());
    m.tree->OnGetTooltip(tooltip);
    EXPECT_EQ(wxS("with a garden"), tooltip.GetToolTip());

    struct Case {
        const char* node;
        wxTreeItemId item;
        bool properties;
    };
    const Case cases[] = {
        {"root criterion", m.Root()->GetTreeItemId(), true},
        {"Alternatives group", m.tree->GetAlternativesNode(), false},
        {"Reference Ratings group", m.tree->GetReferenceRatingsNode(), false},
        {"Weights", weights, false},
        {"model root", m.tree->GetModelNode(), false},
        {"alternative", m.model->GetAlternatives()->Item(0)->GetTreeItemId(), true},
    };
    for (const Case& c : cases) {
        m.tree->SelectItem(c.item);
        wxUpdateUIEvent event(TreeCommandIds::Properties);
        m.tree->OnUpdateEditCommands(event);
        EXPECT_EQ(c.properties, event.GetEnabled()) << c.node;
    }

    // What the main window asks before criterion commands.
    m.tree->SelectItem(m.Root()->GetTreeItemId());
    EXPECT_TRUE(m.tree->IsCriterionSelected(false));
    EXPECT_FALSE(m.tree->IsCriterionSelected(true));
    m.tree->SelectItem(m.Root()->GetChild(0)->GetTreeItemId());
    EXPECT_TRUE(m.tree->IsCriterionSelected(true));
    m.tree->SelectItem(weights);
    EXPECT_FALSE(m.tree->IsCriterionSelected(false));

    // On an alternative, Delete asks first and F2 starts the label editor.
    Alternative* flat = FindAlternativeByName(m.model->GetAlternatives(), wxS("Flat"));
    m.tree->SelectItem(flat->GetTreeItemId());
    script.Then(wxID_YES);
    wxTreeEvent del = KeyEvent(m.tree, WXK_DELETE);
    m.tree->OnKeyDown(del);
    EXPECT_EQ(wxS("Are you sure you want to delete the alternative \"Flat\"?"), script.Messages().back());
    EXPECT_EQ(1u, m.model->GetAlternativeCount());
    EXPECT_EQ(std::vector<wxString>{wxS("House")}, m.Children(m.tree->GetAlternativesNode()));
    m.tree->SelectItem(m.model->GetAlternatives()->Item(0)->GetTreeItemId());
    wxTreeEvent f2 = KeyEvent(m.tree, WXK_F2);
    m.tree->OnKeyDown(f2);
    EXPECT_NE(nullptr, m.tree->GetEditControl());
    m.tree->EndEditLabel(m.tree->GetSelection(), true);
}

// A node's tooltip shows over that node only: away from every node, after
// the pointer left, and once the model is closed, no text is left behind.
TEST_F(ModelTreeTest, TooltipsGoWithThePointerAndTheModel) {
    BuildHouses(wxS("Tips"));
    TreeModel m(wxS("Tips"));
    const wxTreeItemId house = FindAlternativeByName(m.model->GetAlternatives(), wxS("House"))->GetTreeItemId();
    m.tree->EnsureVisible(house);
    guitest::Settle();
    wxRect rect;
    ASSERT_TRUE(m.tree->GetBoundingRect(house, rect, true));
    auto move = [&](wxEventType type, int x, int y) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.SetEventObject(m.tree);
        m.tree->GetEventHandler()->ProcessEvent(event);
    };
    const wxPoint onHouse(rect.x + rect.width / 2, rect.y + rect.height / 2);
    const int below = m.tree->GetClientSize().GetHeight() - 3;
    ASSERT_FALSE(m.tree->HitTest(wxPoint(onHouse.x, below)).IsOk());

    move(wxEVT_MOTION, onHouse.x, onHouse.y);
    EXPECT_EQ(wxS("with a garden"), m.tree->GetToolTipText());
    move(wxEVT_MOTION, onHouse.x, below);
    EXPECT_EQ(wxString(), m.tree->GetToolTipText());
    move(wxEVT_MOTION, onHouse.x, onHouse.y);
    EXPECT_EQ(wxS("with a garden"), m.tree->GetToolTipText());
    move(wxEVT_LEAVE_WINDOW, onHouse.x, onHouse.y);
    EXPECT_EQ(wxString(), m.tree->GetToolTipText());
    move(wxEVT_MOTION, onHouse.x, onHouse.y);
    EXPECT_EQ(wxS("with a garden"), m.tree->GetToolTipText());
    m.tree->ModelClosing();
    EXPECT_EQ(wxString(), m.tree->GetToolTipText());
}

TEST_F(ModelTreeTest, NewItemsGoUnderTheSelectedNode) {
    BuildHouses(wxS("NewItems"));
    TreeModel m(wxS("NewItems"));
    // New Alternative from the menu: the new node is selected and edited.
    ASSERT_TRUE(m.controller.GetCommands().NewAlternative(nullptr));
    Alternative* created = FindAlternativeByName(m.model->GetAlternatives(), wxS("A1"));
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(created->GetTreeItemId(), m.tree->GetSelection());
    EXPECT_NE(nullptr, m.tree->GetEditControl());
    m.tree->EndEditLabel(m.tree->GetSelection(), true);
    EXPECT_EQ(wxS("New alternative 'A1' added."), m.sink.lines.back());

    // New Rating takes the selected criterion; New Criteria Weighting the
    // criterion of the selected "Weights" node.
    Criterion* light = Child(Child(m.Root(), L"Comfort"), L"Light");
    m.tree->SelectItem(light->GetTreeItemId());
    EXPECT_TRUE(m.controller.CanCreateMeasurement(MeasurementRating, wxTreeItemId()));
    ASSERT_TRUE(
        m.controller.GetCommands().NewMeasurement(MeasurementRating, m.controller.SelectedCriterion(), nullptr));
    m.tree->EndEditLabel(m.tree->GetSelection(), true);
    ASSERT_EQ(1u, light->GetMeasurementCount());
    EXPECT_EQ(light->GetTreeItemId(), m.tree->GetItemParent(light->GetMeasurement(0)->GetTreeItemId()));
    EXPECT_EQ(IconIndex(ItemIcon::Rating), m.Image(light->GetMeasurement(0)->GetTreeItemId()));

    m.tree->SelectItem(m.Root()->GetWeightsItem());
    EXPECT_TRUE(m.controller.CanCreateMeasurement(MeasurementCriteriaWeighting, wxTreeItemId()));
    EXPECT_FALSE(m.controller.CanCreateMeasurement(MeasurementRating, wxTreeItemId()));
    ASSERT_TRUE(m.controller.GetCommands().NewMeasurement(MeasurementCriteriaWeighting,
                                                          m.controller.SelectedCriterion(), nullptr));
    m.tree->EndEditLabel(m.tree->GetSelection(), true);
    Measurement* weighting = m.Root()->NextMeasurementOfKind(nullptr, MeasurementCriteriaWeighting);
    ASSERT_NE(nullptr, weighting);
    EXPECT_EQ(m.Root()->GetWeightsItem(), m.tree->GetItemParent(weighting->GetTreeItemId()));
    EXPECT_EQ(IconIndex(ItemIcon::Weighting), m.Image(weighting->GetTreeItemId()));

    // The first child of a leaf turns it into a branch with a "Weights" node.
    Criterion* cost = Child(m.Root(), L"Cost");
    Criterion* child = nullptr;
    ASSERT_TRUE(m.controller.GetCommands().NewCriterion(cost, nullptr, &child));
    // The parent stays selected, so that the next new criterion is a sibling.
    EXPECT_TRUE(m.tree->GetSelection() == cost->GetTreeItemId());
    m.tree->EndEditLabel(m.tree->GetSelection(), true);
    EXPECT_EQ(IconIndex(ItemIcon::BranchCriterion), m.Image(cost->GetTreeItemId()));
    EXPECT_EQ((std::vector<wxString>{wxS("Weights"), child->GetName()}), m.Children(cost->GetTreeItemId()));
}

TEST_F(ModelTreeTest, RenameAndModifyLogLines) {
    BuildHouses(wxS("Renames"));
    TreeModel m(wxS("Renames"));
    Criterion* comfort = Child(m.Root(), L"Comfort");
    Criterion* cost = Child(m.Root(), L"Cost");
    Criterion* space = Child(comfort, L"Space");
    Alternative* house = FindAlternativeByName(m.model->GetAlternatives(), wxS("House"));
    Measurement* rating = MeasurementNamed(space, L"Space R");
    Measurement* weighting = MeasurementNamed(comfort, L"W");
    ASSERT_TRUE(cost && rating && weighting && house);

    struct Case {
        const char* what;
        ModelItem* item;
        const wchar_t* name;
        bool rename; // else a change through the properties dialog
        const wchar_t* line;
        bool record;
    };
    const Case cases[] = {
        {"alternative", house, L"Villa", true, L"Alternative \"House\" renamed to \"Villa\".", true},
        {"alternative, letter case only", house, L"VILLA", true, L"Alternative \"Villa\" renamed to \"VILLA\".", false},
        {"alternative, comments", house, L"VILLA", false, L"Alternative \"VILLA\" modified.", false},
        {"criterion", cost, L"Price", true, L"Criterion \"Cost\" renamed to \"Price\".", true},
        {"criterion, properties", cost, L"Expense", false, L"Criterion \"Price\" modified.", true},
        {"rating", rating, L"Size", true, L"Rating \"Space R\" renamed to \"Size\".", true},
        {"weighting", weighting, L"Balance", false, L"Weighting \"W\" modified.", true},
    };
    for (const Case& c : cases) {
        m.undo.SetRecord(nullptr);
        const bool done = c.rename ? m.controller.RenameItem(m.Node(c.item), c.name)
                                   : m.controller.GetCommands().ModifyItem(c.item, c.name, wxS("note\tkept\x01"));
        ASSERT_TRUE(done) << c.what;
        EXPECT_EQ(wxString(c.line), m.sink.lines.back()) << c.what;
        EXPECT_EQ(wxString(c.name), c.item->GetName()) << c.what;
        EXPECT_EQ(c.item->GetDisplayName(), m.tree->GetItemText(c.item->GetTreeItemId())) << c.what;
        if (!c.rename) {
            EXPECT_EQ(wxS("note\tkept"), c.item->GetComments()) << c.what;
        }
        auto* record = dynamic_cast<RenameItemUndo*>(m.undo.GetRecord());
        EXPECT_EQ(c.record, record != nullptr) << c.what;
    }
    // The direction of preference is kept.
    EXPECT_FALSE(cost->IsPreferredHigher());

    // The root criterion is never changed, and nothing is said about it.
    const size_t lines = m.sink.lines.size();
    const wxString rootName = m.Root()->GetName();
    EXPECT_FALSE(m.controller.GetCommands().ModifyItem(m.Root(), wxS("Goal"), wxS("x")));
    EXPECT_FALSE(m.controller.RenameItem(m.Node(m.Root()), wxS("Goal")));
    EXPECT_EQ(rootName, m.Root()->GetName());
    EXPECT_TRUE(m.Root()->GetComments().empty());
    EXPECT_EQ(lines, m.sink.lines.size());

    // Undo of a rename gives the old name back; a record whose item was
    // deleted meanwhile (by a removal that records nothing) does nothing.
    ASSERT_TRUE(m.controller.RenameItem(m.Node(house), wxS("Cabin")));
    EXPECT_TRUE(m.undo.Undo(nullptr));
    EXPECT_EQ(wxS("VILLA"), house->GetName());
    ASSERT_TRUE(m.controller.RenameItem(m.Node(house), wxS("Cabin")));
    ASSERT_TRUE(m.controller.GetCommands().DeleteItem(house, false));
    ASSERT_TRUE(m.undo.CanUndo(nullptr));
    EXPECT_FALSE(m.undo.Undo(nullptr));
}

TEST_F(ModelTreeTest, DeletingTheOnlyChildMakesTheParentALeafAgain) {
    viewtest::BuildModelFile(wxS("OnlyChild"), [](Model& model) {
        Criterion* comfort = AddCriterion(model, model.GetRootCriterion(), wxS("Comfort"));
        Criterion* space = AddCriterion(model, comfort, wxS("Space"));
        AddCriterion(model, space, wxS("Rooms"));
        AddCriterion(model, space, wxS("Garden"));
    });
    TreeModel m(wxS("OnlyChild"));
    Criterion* comfort = Child(m.Root(), L"Comfort");
    Criterion* space = Child(comfort, L"Space");
    ASSERT_TRUE(m.controller.GetCommands().DeleteItem(Child(space, L"Rooms"), false));
    // One of two children gone: still a branch with its "Weights" node.
    EXPECT_EQ(IconIndex(ItemIcon::BranchCriterion), m.Image(space->GetTreeItemId()));
    EXPECT_EQ((std::vector<wxString>{wxS("Weights"), wxS("Garden")}), m.Children(space->GetTreeItemId()));

    ASSERT_TRUE(m.controller.GetCommands().DeleteItem(Child(space, L"Garden"), false));
    EXPECT_EQ(IconIndex(ItemIcon::LeafCriterion), m.Image(space->GetTreeItemId()));
    EXPECT_TRUE(m.Children(space->GetTreeItemId()).empty());
    EXPECT_FALSE(m.tree->ItemHasChildren(space->GetTreeItemId()));
    EXPECT_FALSE(space->HasWeightsItem());
    // The root keeps its "Weights" node whatever it loses.
    ASSERT_TRUE(m.controller.GetCommands().DeleteItem(comfort, false));
    EXPECT_EQ(std::vector<wxString>{wxS("Weights")}, m.Children(m.Root()->GetTreeItemId()));
}

TEST_F(ModelTreeTest, GroupsOpenSortedIgnoringCase) {
    // Added in an order that differs from the names' order.
    viewtest::BuildModelFile(wxS("Sorted"), [](Model& model) {
        for (const wchar_t* name : {L"beta", L"Gamma", L"alpha 2", L"Beta 10", L"Alpha", L"beta 9", L"\u00c9clair"})
            AddAlternative(model, name);
        AddAlternative(model, wxS("Zed"), wxString(), true);
        AddAlternative(model, wxS("anchor"), wxString(), true);
    });
    TreeModel m(wxS("Sorted"));
    EXPECT_EQ((std::vector<wxString>{wxS("Alpha"), wxS("alpha 2"), wxS("beta"), wxS("Beta 10"), wxS("beta 9"),
                                     wxS("Gamma"), wxS("\u00c9clair")}),
              m.Children(m.tree->GetAlternativesNode()));
    EXPECT_EQ((std::vector<wxString>{wxS("anchor"), wxS("Zed")}), m.Children(m.tree->GetReferenceAlternativesNode()));
    // Each node is where the comparison that places later nodes puts it.
    std::vector<TreeNodeData*> nodes;
    for (Alternative* alternative : *m.model->GetAlternatives())
        nodes.push_back(m.Node(alternative));
    std::sort(nodes.begin(), nodes.end(),
              [](const TreeNodeData* a, const TreeNodeData* b) { return KZTreeCtrl::CompareNodes(a, b) < 0; });
    std::vector<wxString> compared;
    for (const TreeNodeData* node : nodes)
        compared.push_back(node->GetItem()->GetName());
    EXPECT_EQ(m.Children(m.tree->GetAlternativesNode()), compared);
    // A new alternative goes to its sorted place (first, between two, just
    // before the last), a late one to the end.
    for (const wchar_t* name : {L"ALPHA 1", L"aardvark", L"Delta", L"zulu", L"Zeta"})
        ASSERT_NE(nullptr, m.model->CreateAlternative(name, wxString(), false)) << name;
    EXPECT_EQ((std::vector<wxString>{wxS("aardvark"), wxS("Alpha"), wxS("ALPHA 1"), wxS("alpha 2"), wxS("beta"),
                                     wxS("Beta 10"), wxS("beta 9"), wxS("Delta"), wxS("Gamma"), wxS("Zeta"),
                                     wxS("zulu"), wxS("\u00c9clair")}),
              m.Children(m.tree->GetAlternativesNode()));
}

TEST_F(ModelTreeTest, AGroupOfThousandsStaysFoldedOnOpen) {
    // Up to a thousand alternatives come up shown, more stay folded; the
    // criteria are shown either way.
    for (const int count : {1000, 1001}) {
        const wxString name = wxString::Format(wxS("Many%d"), count);
        viewtest::BuildModelFile(name, [count](Model& model) {
            AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
            DBConnection* connection = model.GetStore().GetDatabase().GetConnection();
            ASSERT_TRUE(connection->ExecSql(wxString::Format(
                wxS("INSERT INTO Alternative (Name, Type, Comments) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                    "SELECT i + 1 FROM n WHERE i < %d) SELECT printf('Alt %%05d', %d - i), 0, '' FROM n"),
                count, count)));
            connection->CommitTrans();
        });
        TreeModel m(name);
        const wxTreeItemId group = m.tree->GetAlternativesNode();
        ASSERT_EQ(static_cast<size_t>(count), m.tree->GetChildrenCount(group, false));
        EXPECT_EQ(count <= 1000, m.tree->IsExpanded(group)) << count;
        EXPECT_TRUE(m.tree->IsExpanded(m.Root()->GetTreeItemId())) << count;
        const std::vector<wxString> labels = m.Children(group);
        EXPECT_EQ(wxS("Alt 00000"), labels.front()) << count;
        EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end())) << count;
        // A load under a progress ticks it and builds the same tree.
        int ticks = 0;
        ASSERT_TRUE(m.tree->LoadModel(m.model.get(), &m.controller, true, [&ticks] { ++ticks; }));
        EXPECT_GT(ticks, 0) << count;
        EXPECT_EQ(labels, m.Children(m.tree->GetAlternativesNode())) << count;
    }
}

/// Counts the comparisons that a sort by the toolkit asks of the tree.
class SortCountingTree : public KZTreeCtrl {
public:
    SortCountingTree(wxWindow* parent, wxMenuBar* menuBar) : KZTreeCtrl(parent, menuBar, 103) {}
    int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override {
        ++compared;
        return KZTreeCtrl::OnCompareItems(first, second);
    }
    long compared = 0;
};

TEST_F(ModelTreeTest, ARenamedNodeMovesAloneToItsSortedPlace) {
    viewtest::BuildModelFile(wxS("Renamed"), [](Model& model) {
        DBConnection* connection = model.GetStore().GetDatabase().GetConnection();
        ASSERT_TRUE(connection->ExecSql(
            wxS("INSERT INTO Alternative (Name, Type, Comments) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                "SELECT i + 1 FROM n WHERE i < 1999) SELECT printf('Alt %05d', i), 0, '' FROM n")));
        connection->CommitTrans();
    });
    SortCountingTree* counting = nullptr;
    TreeModel m(wxS("Renamed"), nullptr, std::nullopt, true, [&counting](wxFrame* frame, wxMenuBar* menuBar) {
        counting = new SortCountingTree(frame, menuBar);
        return counting;
    });
    ASSERT_NE(nullptr, counting);
    const wxTreeItemId group = m.tree->GetAlternativesNode();
    // From last to first, from first to the end, into the middle, one that
    // stays between its neighbours, and one whose new name differs only in
    // case; each selected first, as a rename from the tree leaves it.
    struct RenameCase {
        const wchar_t* from;
        const wchar_t* to;
        size_t place;
    };
    const RenameCase cases[] = {
        {L"Alt 01999", L"aardvark", 0},     {L"Alt 00000", L"zebra", 1999},    {L"Alt 00007", L"Alt 01000b", 1000},
        {L"Alt 00500", L"Alt 00500b", 499}, {L"Alt 00600", L"ALT 00600", 599},
    };
    for (const RenameCase& c : cases) {
        Alternative* alternative = m.model->FindAlternative(c.from);
        ASSERT_NE(nullptr, alternative) << c.from;
        m.tree->SelectItem(m.Node(alternative)->GetId());
        counting->compared = 0;
        ASSERT_TRUE(m.controller.RenameItem(m.Node(alternative), c.to)) << c.to;
        EXPECT_EQ(0, counting->compared) << c.to;
        TreeNodeData* node = m.Node(alternative);
        ASSERT_NE(nullptr, node) << c.to;
        EXPECT_EQ(c.to, m.tree->GetItemText(node->GetId()));
        EXPECT_TRUE(m.tree->IsSelected(node->GetId())) << c.to;
        const std::vector<wxString> labels = m.Children(group);
        ASSERT_EQ(2000u, labels.size()) << c.to;
        EXPECT_EQ(c.to, labels[c.place]) << c.to;
        std::vector<TreeNodeData*> nodes;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m.tree->GetFirstChild(group, cookie); child.IsOk();
             child = m.tree->GetNextChild(group, cookie))
            nodes.push_back(m.tree->GetNodeData(child));
        EXPECT_TRUE(std::is_sorted(nodes.begin(), nodes.end(), [](const TreeNodeData* a, const TreeNodeData* b) {
            return KZTreeCtrl::CompareNodes(a, b) < 0;
        })) << c.to;
    }
}

TEST_F(ModelTreeTest, ANewAlternativeInAFoldedGroupOfThousandsTurnsTheLoop) {
    viewtest::BuildModelFile(wxS("Thousands"), [](Model& model) {
        DBConnection* connection = model.GetStore().GetDatabase().GetConnection();
        ASSERT_TRUE(connection->ExecSql(
            wxS("INSERT INTO Alternative (Name, Type, Comments) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                "SELECT i + 1 FROM n WHERE i < 19999) SELECT printf('Alt %05d', i), 0, '' FROM n")));
        connection->CommitTrans();
    });
    TreeModel m(wxS("Thousands"));
    const wxTreeItemId group = m.tree->GetAlternativesNode();
    ASSERT_FALSE(m.tree->IsExpanded(group));
    const long delay = ProgressShower::SetDelayMilliseconds(0);
    // A paint comes only from a turn of the loop while the group is shown.
    struct PaintCounter : wxEventFilter {
        int FilterEvent(wxEvent& event) override {
            if (event.GetEventType() == wxEVT_PAINT)
                ++paints;
            return Event_Skip;
        }
        int paints = 0;
    } counter;
    wxEvtHandler::AddFilter(&counter);
    const bool created = m.Commands().NewAlternative(nullptr);
    wxEvtHandler::RemoveFilter(&counter);
    ProgressShower::SetDelayMilliseconds(delay);
    ASSERT_TRUE(created);
    EXPECT_GT(counter.paints, 0);
    // What the user sees is as before: the group open, every alternative in
    // it in order, the new one selected with its name editor open.
    EXPECT_TRUE(m.tree->IsExpanded(group));
    const std::vector<wxString> labels = m.Children(group);
    ASSERT_EQ(20001u, labels.size());
    EXPECT_EQ(wxS("A1"), labels.front());
    EXPECT_TRUE(std::is_sorted(labels.begin() + 1, labels.end()));
    Alternative* added = m.model->FindAlternative(wxS("A1"));
    ASSERT_NE(nullptr, added);
    ASSERT_NE(nullptr, m.Node(added));
    EXPECT_TRUE(m.tree->IsSelected(m.Node(added)->GetId()));
    EXPECT_NE(nullptr, m.tree->GetEditControl());
    for (Alternative* alternative : *m.model->GetAlternatives())
        ASSERT_NE(nullptr, m.Node(alternative)) << alternative->GetName();
    m.tree->EndEditLabel(m.Node(added)->GetId(), true);
}

// The progress dialog waits a moment from the first word it is told before
// it shows and turns the loop: told only after the first slice of nodes, it
// left the window unanswered for that slice and the wait together.
TEST_F(ModelTreeTest, ShowingAGroupOfThousandsTellsItsProgressBeforeAnyNodeMoves) {
    viewtest::BuildModelFile(wxS("Told"), [](Model& model) {
        DBConnection* connection = model.GetStore().GetDatabase().GetConnection();
        ASSERT_TRUE(connection->ExecSql(
            wxS("INSERT INTO Alternative (Name, Type, Comments) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                "SELECT i + 1 FROM n WHERE i < 4999) SELECT printf('Alt %05d', i), 0, '' FROM n")));
        connection->CommitTrans();
    });
    TreeModel m(wxS("Told"));
    const wxTreeItemId group = m.tree->GetAlternativesNode();
    Alternative* added = m.model->CreateAlternative(wxS("A1"), wxString(), false);
    ASSERT_NE(nullptr, added);
    ASSERT_FALSE(m.tree->IsExpanded(group));
    struct Told {
        long long done;
        long long total;
        size_t nodesShown;
    };
    std::vector<Told> told;
    m.tree->EditNewItemName(added, [&](long long done, long long total) {
        told.push_back({done, total, m.tree->GetChildrenCount(group, false)});
    });
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(0, told.front().done);
    EXPECT_EQ(5001, told.front().total);
    EXPECT_EQ(5001u, told.front().nodesShown) << "told after the group was taken apart";
    EXPECT_EQ(5001, told.back().done);
    ASSERT_NE(nullptr, m.Node(added));
    m.tree->EndEditLabel(m.Node(added)->GetId(), true);
}

/// A tree that checks every item its events name: in the tree, and not one
/// it has deleted, nor deleted before its event has returned. A freed item's
/// address may be taken at once by the next node made, so the nodes made are
/// followed too.
class ItemWatchingTree : public KZTreeCtrl {
public:
    ItemWatchingTree(wxWindow* parent, wxMenuBar* menuBar) : KZTreeCtrl(parent, menuBar, 103) {
        for (const auto& type :
             {wxEVT_TREE_DELETE_ITEM, wxEVT_TREE_END_LABEL_EDIT, wxEVT_TREE_BEGIN_LABEL_EDIT, wxEVT_TREE_SEL_CHANGING,
              wxEVT_TREE_SEL_CHANGED, wxEVT_TREE_ITEM_EXPANDING, wxEVT_TREE_ITEM_EXPANDED, wxEVT_TREE_ITEM_COLLAPSING,
              wxEVT_TREE_ITEM_COLLAPSED, wxEVT_TREE_ITEM_GETTOOLTIP, wxEVT_TREE_ITEM_RIGHT_CLICK, wxEVT_TREE_ITEM_MENU,
              wxEVT_TREE_ITEM_ACTIVATED, wxEVT_TREE_ITEM_MIDDLE_CLICK, wxEVT_TREE_BEGIN_DRAG, wxEVT_TREE_END_DRAG,
              wxEVT_TREE_STATE_IMAGE_CLICK})
            Bind(type, &ItemWatchingTree::Check, this);
    }

    /// What the events that named a deleted item were.
    std::vector<wxString> stale;

    wxTreeItemId AddRoot(const wxString& text, int image, int selectedImage, wxTreeItemData* data) override {
        return Made(KZTreeCtrl::AddRoot(text, image, selectedImage, data));
    }

    // The toolkit holds the item its event names until the event returns:
    // no later event names a dragged node again, so one freed under its drag
    // would otherwise pass unseen.
    bool ProcessEvent(wxEvent& event) override {
        const auto* treeEvent = dynamic_cast<const wxTreeEvent*>(&event);
        const bool names = treeEvent && treeEvent->GetItem().IsOk() && event.GetEventType() != wxEVT_TREE_DELETE_ITEM;
        if (names)
            handling_.emplace_back(treeEvent->GetItem().GetID(), event.GetEventType());
        const bool processed = KZTreeCtrl::ProcessEvent(event);
        if (names)
            handling_.pop_back();
        return processed;
    }

protected:
    wxTreeItemId DoInsertItem(const wxTreeItemId& parent, size_t previous, const wxString& text, int image,
                              int selectedImage, wxTreeItemData* data) override {
        return Made(KZTreeCtrl::DoInsertItem(parent, previous, text, image, selectedImage, data));
    }
    wxTreeItemId DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& previous, const wxString& text,
                               int image, int selectedImage, wxTreeItemData* data) override {
        return Made(KZTreeCtrl::DoInsertAfter(parent, previous, text, image, selectedImage, data));
    }

private:
    wxTreeItemId Made(const wxTreeItemId& item) {
        deleted_.erase(item.GetID());
        return item;
    }
    bool InTree(const wxTreeItemId& item) const {
        std::vector<wxTreeItemId> pending{GetRootItem()};
        while (!pending.empty()) {
            const wxTreeItemId node = pending.back();
            pending.pop_back();
            if (!node.IsOk())
                continue;
            if (node == item)
                return true;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie))
                pending.push_back(child);
        }
        return false;
    }
    void Check(wxTreeEvent& event) {
        event.Skip();
        const wxTreeItemId item = event.GetItem();
        if (!item.IsOk())
            return;
        if (event.GetEventType() == wxEVT_TREE_DELETE_ITEM) {
            deleted_.insert(item.GetID());
            for (const auto& [named, type] : handling_)
                if (named == item.GetID())
                    stale.push_back(
                        wxString::Format(wxS("event %d, its item deleted under it"), static_cast<int>(type)));
            return;
        }
        if (!deleted_.count(item.GetID()) && InTree(item))
            return;
        if (event.GetEventType() == wxEVT_TREE_END_LABEL_EDIT)
            stale.push_back(event.IsEditCancelled() ? wxS("end of an edit, cancelled") : wxS("end of an edit"));
        else
            stale.push_back(wxString::Format(wxS("event %d"), static_cast<int>(event.GetEventType())));
    }
    std::set<void*> deleted_;
    // The items of the events being handled, outermost first.
    std::vector<std::pair<void*, wxEventType>> handling_;
};

// The toolkit's label editor goes on with the node it edits after the
// rename's event has returned when the focus leaves it (a click on another
// node): a node made anew in its sorted place inside that event was handed
// to the toolkit's closing event freed. However the edit ends, the node
// moves once the editor has gone, and an item deleted before that is
// simply gone.
TEST_F(ModelTreeTest, ARenameEndedByTheFocusLeavingHandsTheTreeNoDeletedNode) {
    BuildHouses(wxS("FocusRename"));
    ItemWatchingTree* watched = nullptr;
    TreeModel m(wxS("FocusRename"), nullptr, std::nullopt, true, [&watched](wxFrame* frame, wxMenuBar* menuBar) {
        watched = new ItemWatchingTree(frame, menuBar);
        return watched;
    });
    ASSERT_NE(nullptr, watched);
    const wxTreeItemId group = m.tree->GetAlternativesNode();
    Alternative* house = FindAlternativeByName(m.model->GetAlternatives(), wxS("House"));
    Alternative* flat = FindAlternativeByName(m.model->GetAlternatives(), wxS("Flat"));
    ASSERT_NE(nullptr, house);
    ASSERT_NE(nullptr, flat);
    enum class Ending { Click, FocusLeaves, Return };
    struct EndCase {
        const char* what;
        Ending ending;
        const wchar_t* name;
        bool deletedBeforeTheMove;
        std::vector<wxString> order;
    };
    // House starts last, after Flat; each rename takes it to the other end.
    const EndCase cases[] = {
        {"a click on Flat, to the front", Ending::Click, L"Avenue", false, {wxS("Avenue"), wxS("Flat")}},
        {"focus leaves, to the end", Ending::FocusLeaves, L"Zebra", false, {wxS("Flat"), wxS("Zebra")}},
        {"Return, to the front", Ending::Return, L"Abbey", false, {wxS("Abbey"), wxS("Flat")}},
        {"focus leaves, then deleted", Ending::FocusLeaves, L"Yard", true, {wxS("Flat")}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        watched->stale.clear();
        const wxTreeItemId node = house->GetTreeItemId();
        ASSERT_TRUE(node.IsOk());
        m.tree->SelectItem(node);
        m.tree->EditLabel(node);
        wxTextCtrl* editor = m.tree->GetEditControl();
        ASSERT_NE(nullptr, editor);
        editor->ChangeValue(c.name);
        if (c.ending == Ending::Click) {
            wxGetTopLevelParent(m.tree)->Raise();
            ASSERT_TRUE(
                guitest::PumpUntil([&] { return wxWindow::FindFocus() == editor; }, "the keyboard in the editor"));
            wxRect label;
            ASSERT_TRUE(m.tree->GetBoundingRect(flat->GetTreeItemId(), label, true));
            wxUIActionSimulator mouse;
            mouse.MouseMove(m.tree->ClientToScreen(label.GetPosition() + wxPoint(label.width / 2, label.height / 2)));
            mouse.MouseClick();
            ASSERT_TRUE(guitest::PumpUntil([&] { return m.tree->GetSelection() == flat->GetTreeItemId(); },
                                           "the click to select Flat"));
        } else if (c.ending == Ending::FocusLeaves) {
            // What the toolkit's editor hears as a click takes the focus to
            // another node, which the click then selects.
            wxFocusEvent lost(wxEVT_KILL_FOCUS, editor->GetId());
            lost.SetEventObject(editor);
            lost.SetWindow(m.tree);
            editor->GetEventHandler()->ProcessEvent(lost);
            m.tree->SelectItem(flat->GetTreeItemId());
        } else {
            m.tree->EndEditLabel(node, false);
        }
        EXPECT_EQ(c.name, house->GetName());
        if (c.deletedBeforeTheMove) {
            ASSERT_TRUE(m.Commands().DeleteItem(house, false));
            house = nullptr;
        }
        ASSERT_TRUE(guitest::PumpUntil([&] { return !m.tree->GetEditControl(); }, "the editor to go"));
        guitest::Settle();
        EXPECT_EQ(std::vector<wxString>{}, watched->stale);
        EXPECT_EQ(c.order, m.Children(group));
        if (!house)
            break;
        ASSERT_NE(nullptr, m.Node(house));
        EXPECT_EQ(c.name, m.tree->GetItemText(house->GetTreeItemId()));
    }
}

/// The main window's Edit menu as far as the tree copies it into its
/// context menus, with the keys the main window gives its entries; the frame
/// hands those keys on to the tree as the main window does.
wxMenuBar* EditMenuBar() {
    auto* edit = new wxMenu;
    edit->Append(wxID_UNDO, wxS("&Undo\tCtrl+Z"));
    edit->Append(TreeCommandIds::Cut, wxS("Cu&t\tCtrl+X"));
    edit->Append(TreeCommandIds::Copy, wxS("&Copy\tCtrl+C"));
    edit->Append(TreeCommandIds::Paste, wxS("&Paste\tCtrl+V"));
    edit->Append(TreeCommandIds::Delete, wxS("&Delete"));
    edit->Append(TreeCommandIds::Rename, wxS("&Rename"));
    edit->Append(TreeCommandIds::Properties, wxS("P&roperties"));
    auto* bar = new wxMenuBar;
    bar->Append(edit, wxS("&Edit"));
    return bar;
}

void ForwardEditKeys(viewtest::TreeModel& m) {
    KZTreeCtrl* tree = m.tree;
    m.frame->Bind(
        wxEVT_MENU, [tree](wxCommandEvent& event) { tree->OnCut(event); }, TreeCommandIds::Cut);
    m.frame->Bind(
        wxEVT_MENU, [tree](wxCommandEvent& event) { tree->OnCopy(event); }, TreeCommandIds::Copy);
    m.frame->Bind(
        wxEVT_MENU, [tree](wxCommandEvent& event) { tree->OnPaste(event); }, TreeCommandIds::Paste);
    UndoKeeper* undo = &m.undo;
    m.frame->Bind(
        wxEVT_MENU, [undo](wxCommandEvent&) { undo->Undo(nullptr); }, wxID_UNDO);
}

/// Chooses an entry of the popup menu that open shows by its label with
/// keys, as a user does: Down until the entry is highlighted, then Return.
/// A timer does it from inside the menu's own loop; a Down that shows
/// nothing within a while goes again, and so does the opening (a click
/// while the last menu still lets go is lost).
class PopupChoice : public wxEventFilter {
public:
    PopupChoice(const wxString& label, std::function<void()> open) : label_(label), open_(std::move(open)) {
        wxEvtHandler::AddFilter(this);
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        since_.Start();
        open_();
        timer_.Start(20);
    }
    ~PopupChoice() override {
        timer_.Stop();
        wxEvtHandler::RemoveFilter(this);
    }
    PopupChoice(const PopupChoice&) = delete;
    PopupChoice& operator=(const PopupChoice&) = delete;

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_MENU_OPEN) {
            opened_ = true;
        } else if (type == wxEVT_MENU_CLOSE) {
            closed_ = opened_;
        } else if (type == wxEVT_MENU_HIGHLIGHT) {
            auto& menuEvent = static_cast<wxMenuEvent&>(event);
            const wxMenuItem* item =
                menuEvent.GetMenu() ? menuEvent.GetMenu()->FindItem(menuEvent.GetMenuId()) : nullptr;
            highlighted_ = item ? item->GetItemLabelText() : wxString();
            ++highlights_;
        }
        return Event_Skip;
    }
    /// The entry was chosen and the menu has gone.
    bool Done() const { return chosen_ && closed_; }

private:
    void Tick() {
        if (!opened_ && !chosen_ && since_.Time() > 2000) {
            since_.Start();
            // Not from inside this timer: the menu's loop must see it fire.
            wxTheApp->CallAfter(open_);
        }
        if (!opened_ || chosen_)
            return;
        wxUIActionSimulator keys;
        if (highlighted_ == label_) {
            keys.Char(WXK_RETURN);
            chosen_ = true;
        } else if (highlights_ != highlightsAtKey_ || since_.Time() > 1000) {
            highlightsAtKey_ = highlights_;
            since_.Start();
            keys.Char(WXK_DOWN);
        }
    }

    wxString label_;
    std::function<void()> open_;
    wxString highlighted_;
    wxTimer timer_;
    wxStopWatch since_;
    int highlights_ = 0;
    int highlightsAtKey_ = -1;
    bool opened_ = false;
    bool closed_ = false;
    bool chosen_ = false;
};

/// What the tree shows is the model: every alternative and criterion has a
/// node bearing its name, siblings sort as the model orders names, and no
/// node waits without its item.
void ExpectTreeFollowsModel(viewtest::TreeModel& m) {
    for (AlternativeArray* group : {m.model->GetAlternatives(), m.model->GetReferenceAlternatives()})
        for (Alternative* alternative : *group) {
            const TreeNodeData* node = m.Node(alternative);
            ASSERT_NE(nullptr, node) << alternative->GetName();
            EXPECT_EQ(alternative->GetDisplayName(), m.tree->GetItemText(node->GetId()));
        }
    std::vector<wxTreeItemId> pending{m.tree->GetRootItem()};
    while (!pending.empty()) {
        const wxTreeItemId parent = pending.back();
        pending.pop_back();
        std::vector<const TreeNodeData*> children;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m.tree->GetFirstChild(parent, cookie); child.IsOk();
             child = m.tree->GetNextChild(parent, cookie)) {
            const TreeNodeData* data = m.tree->GetNodeData(child);
            ASSERT_NE(nullptr, data) << m.tree->GetItemText(child);
            EXPECT_TRUE(!IsItemKind(data->GetItemKind()) || data->GetItem()) << m.tree->GetItemText(child);
            children.push_back(data);
            pending.push_back(child);
        }
        EXPECT_TRUE(std::is_sorted(children.begin(), children.end(), [](const TreeNodeData* a, const TreeNodeData* b) {
            return KZTreeCtrl::CompareNodes(a, b) < 0;
        })) << m.tree->GetItemText(parent);
    }
}

/// Runs what a command left queued, the tree's waiting work included.
void SettleTree() {
    guitest::Settle();
    guitest::Settle();
}

Criterion* CriterionNamed(Model& model, const wxString& name) {
    std::vector<Criterion*> pending{model.GetRootCriterion()};
    while (!pending.empty()) {
        Criterion* criterion = pending.back();
        pending.pop_back();
        if (!criterion)
            continue;
        if (criterion->GetName() == name)
            return criterion;
        for (size_t i = 0; i < criterion->GetChildCount(); ++i)
            pending.push_back(criterion->GetChild(i));
    }
    return nullptr;
}

Alternative* AlternativeNamed(Model& model, const wchar_t* name) {
    return FindAlternativeByName(model.GetAlternatives(), name);
}

wxPoint LabelCentre(KZTreeCtrl* tree, const wxTreeItemId& item) {
    tree->EnsureVisible(item);
    guitest::Settle();
    wxRect rect;
    tree->GetBoundingRect(item, rect, true);
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

/// One command reached from the tree, run on the nodes of BuildHouses one
/// after another: where it starts, how, and what the model holds after it.
struct TreeCommandCase {
    const char* what;
    std::function<wxTreeItemId(viewtest::TreeModel&)> node;
    std::function<void(viewtest::TreeModel&, guitest::ModalScript&, const wxTreeItemId&)> run;
    std::function<void(viewtest::TreeModel&)> check;
};

/// A watched tree over BuildHouses with the edit menu, the keys forwarded.
struct WatchedHouses {
    explicit WatchedHouses(const wxString& name)
        : m((BuildHouses(name), name), EditMenuBar(), std::nullopt, true, [this](wxFrame* frame, wxMenuBar* bar) {
              watched = new ItemWatchingTree(frame, bar);
              return watched;
          }) {
        ForwardEditKeys(m);
    }
    ItemWatchingTree* watched = nullptr;
    viewtest::TreeModel m;
};

/// Runs each case from where the previous one left the tree; after each,
/// no event named a deleted item, and the tree shows the model.
void RunTreeCommands(WatchedHouses& houses, const std::vector<TreeCommandCase>& cases) {
    viewtest::TreeModel& m = houses.m;
    m.tree->ExpandAll();
    for (const TreeCommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        houses.watched->stale.clear();
        guitest::ModalScript script;
        const wxTreeItemId node = c.node(m);
        ASSERT_TRUE(node.IsOk());
        c.run(m, script, node);
        SettleTree();
        EXPECT_EQ(std::vector<wxString>{}, houses.watched->stale);
        EXPECT_EQ(0u, script.Pending()) << "a box the case answers did not come";
        c.check(m);
        ExpectTreeFollowsModel(m);
        if (m.tree->GetEditControl())
            m.tree->EndEditLabel(m.tree->GetSelection(), true);
        SettleTree();
    }
}

std::function<wxTreeItemId(viewtest::TreeModel&)> AlternativeNode(const wchar_t* name) {
    return [name](viewtest::TreeModel& m) -> wxTreeItemId {
        Alternative* alternative = AlternativeNamed(*m.model, name);
        return alternative ? wxTreeItemId(alternative->GetTreeItemId()) : wxTreeItemId();
    };
}

std::function<wxTreeItemId(viewtest::TreeModel&)> CriterionNode(const wchar_t* name) {
    return [name](viewtest::TreeModel& m) -> wxTreeItemId {
        Criterion* criterion = CriterionNamed(*m.model, name);
        return criterion ? wxTreeItemId(criterion->GetTreeItemId()) : wxTreeItemId();
    };
}

std::function<wxTreeItemId(viewtest::TreeModel&)> GroupNode() {
    return [](viewtest::TreeModel& m) {
        return m.tree->GetAlternativesNode();
    };
}

std::function<void(viewtest::TreeModel&)> AlternativesAre(std::vector<wxString> names) {
    return [names](viewtest::TreeModel& m) {
        EXPECT_EQ(names, m.Children(m.tree->GetAlternativesNode()));
    };
}

// The toolkit goes on with the node a command named once the command's
// handler has returned: a right click builds its menu event after the
// click's handler, which ran the menu. However a command is reached (the
// context menu, a key, a drag), no node its item took along is freed while
// the toolkit may still use it, and the tree shows the model once the loop
// has turned.
TEST_F(ModelTreeTest, ContextMenuCommandsHandTheToolkitNoDeletedNode) {
    WatchedHouses houses(wxS("ContextMenu"));
    const auto choose = [](const wxString& entry, std::vector<int> answers = {}) {
        return [entry, answers](viewtest::TreeModel& m, guitest::ModalScript& script, const wxTreeItemId& node) {
            for (int answer : answers)
                script.Then(answer);
            wxGetTopLevelParent(m.tree)->Raise();
            const wxPoint at = LabelCentre(m.tree, node);
            PopupChoice choice(entry, [&m, at] { guitest::ClickAt(m.tree, at, wxMOUSE_BTN_RIGHT); });
            ASSERT_TRUE(guitest::PumpUntil([&choice] { return choice.Done(); }, "the context menu's entry"));
        };
    };
    const std::vector<TreeCommandCase> cases = {
        {"Copy on an alternative", AlternativeNode(L"House"), choose(wxS("Copy")),
         AlternativesAre({wxS("Flat"), wxS("House")})},
        {"Properties, cancelled", AlternativeNode(L"House"), choose(wxS("Properties"), {wxID_CANCEL}),
         AlternativesAre({wxS("Flat"), wxS("House")})},
        {"Rename", AlternativeNode(L"Flat"), choose(wxS("Rename")), AlternativesAre({wxS("Flat"), wxS("House")})},
        {"Cut on an alternative", AlternativeNode(L"Flat"), choose(wxS("Cut")), AlternativesAre({wxS("House")})},
        {"Paste on the group", GroupNode(), choose(wxS("Paste")), AlternativesAre({wxS("Flat"), wxS("House")})},
        {"Delete on an alternative", AlternativeNode(L"House"), choose(wxS("Delete"), {wxID_YES}),
         AlternativesAre({wxS("Flat")})},
        {"Delete on a rating",
         [](viewtest::TreeModel& m) {
             return MeasurementNamed(CriterionNamed(*m.model, wxS("Space")), L"Space R")->GetTreeItemId();
         },
         choose(wxS("Delete"), {wxID_YES}),
         [](viewtest::TreeModel& m) {
             EXPECT_EQ(nullptr, MeasurementNamed(CriterionNamed(*m.model, wxS("Space")), L"Space R"));
         }},
        {"Cut on a criterion with children", CriterionNode(L"Comfort"), choose(wxS("Cut")),
         [](viewtest::TreeModel& m) {
             EXPECT_EQ(nullptr, CriterionNamed(*m.model, wxS("Comfort")));
         }},
        {"Paste on a criterion", CriterionNode(L"Cost"), choose(wxS("Paste")),
         [](viewtest::TreeModel& m) {
             Criterion* cost = CriterionNamed(*m.model, wxS("Cost"));
             ASSERT_NE(nullptr, cost);
             EXPECT_EQ(1u, cost->GetChildCount());
         }},
        {"Delete on a criterion", CriterionNode(L"Cost"), choose(wxS("Delete"), {wxID_YES}),
         [](viewtest::TreeModel& m) {
             EXPECT_EQ(nullptr, CriterionNamed(*m.model, wxS("Cost")));
         }},
    };
    RunTreeCommands(houses, cases);
}

TEST_F(ModelTreeTest, KeysHandTheToolkitNoDeletedNode) {
    WatchedHouses houses(wxS("TreeKeys"));
    // Keys typed into the tree, with the keyboard there.
    const auto type = [](std::vector<std::pair<int, int>> keys, const wchar_t* text = nullptr,
                         std::vector<int> answers = {}) {
        return [keys, text, answers](viewtest::TreeModel& m, guitest::ModalScript& script, const wxTreeItemId& node) {
            for (int answer : answers)
                script.Then(answer);
            m.tree->SelectItem(node);
            wxGetTopLevelParent(m.tree)->Raise();
            m.tree->SetFocus();
            ASSERT_TRUE(
                guitest::PumpUntil([&m] { return wxWindow::FindFocus() == m.tree; }, "the keyboard in the tree"));
            wxUIActionSimulator simulator;
            for (const auto& [key, modifiers] : keys) {
                simulator.Char(key, modifiers);
                if (key == WXK_F2 && text) {
                    ASSERT_TRUE(
                        guitest::PumpUntil([&m] { return m.tree->GetEditControl() != nullptr; }, "the name editor"));
                    simulator.Text(wxString(text).utf8_str());
                }
            }
        };
    };
    const std::vector<TreeCommandCase> cases = {
        {"Return on a criterion", CriterionNode(L"Cost"), type({{WXK_RETURN, wxMOD_NONE}}),
         AlternativesAre({wxS("Flat"), wxS("House")})},
        {"F2, a name and Return", AlternativeNode(L"House"),
         type({{WXK_F2, wxMOD_NONE}, {WXK_RETURN, wxMOD_NONE}}, L"Abbey"),
         AlternativesAre({wxS("Abbey"), wxS("Flat")})},
        {"Delete", AlternativeNode(L"Flat"), type({{WXK_DELETE, wxMOD_NONE}}, nullptr, {wxID_YES}),
         AlternativesAre({wxS("Abbey")})},
        {"Ctrl+Z", GroupNode(), type({{'Z', wxMOD_CONTROL}}), AlternativesAre({wxS("Abbey"), wxS("Flat")})},
        {"Ctrl+X", AlternativeNode(L"Abbey"), type({{'X', wxMOD_CONTROL}}), AlternativesAre({wxS("Flat")})},
        {"Ctrl+V", GroupNode(), type({{'V', wxMOD_CONTROL}}), AlternativesAre({wxS("Abbey"), wxS("Flat")})},
        {"Delete on a criterion with children", CriterionNode(L"Comfort"),
         type({{WXK_DELETE, wxMOD_NONE}}, nullptr, {wxID_YES}),
         [](viewtest::TreeModel& m) {
             EXPECT_EQ(nullptr, CriterionNamed(*m.model, wxS("Comfort")));
         }},
        {"Ctrl+Z of the criterion", CriterionNode(L"Cost"), type({{'Z', wxMOD_CONTROL}}),
         [](viewtest::TreeModel& m) {
             EXPECT_NE(nullptr, CriterionNamed(*m.model, wxS("Space")));
         }},
    };
    RunTreeCommands(houses, cases);
}

TEST_F(ModelTreeTest, DragsHandTheToolkitNoDeletedNode) {
    WatchedHouses houses(wxS("TreeDrags"));
    // A drag started through the toolkit's own event, the drop scripted.
    const auto drop = [](const wxString& onto, wxDragResult kind, std::vector<int> answers = {}) {
        return [onto, kind, answers](viewtest::TreeModel& m, guitest::ModalScript& script, const wxTreeItemId& node) {
            for (int answer : answers)
                script.Then(answer);
            TreeDropTarget* target = m.tree->GetTreeDropTarget();
            wxDragResult result = wxDragError;
            m.tree->SetDragLoop([&](TreeDragData& data) {
                std::vector<unsigned char> bytes(data.GetDataSize());
                EXPECT_TRUE(data.GetDataHere(bytes.data()));
                EXPECT_TRUE(target->GetDragData()->SetData(bytes.size(), bytes.data()));
                result = target->DropOn(CriterionNamed(*m.model, onto)->GetTreeItemId(), kind);
                return result;
            });
            wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, m.tree, node);
            m.tree->GetEventHandler()->ProcessEvent(begin);
            m.tree->SetDragLoop(nullptr);
            EXPECT_NE(wxDragError, result);
        };
    };
    const std::vector<TreeCommandCase> cases = {
        {"a copy of a criterion", CriterionNode(L"Light"), drop(L"Cost", wxDragCopy),
         [](viewtest::TreeModel& m) {
             EXPECT_EQ(1u, CriterionNamed(*m.model, wxS("Cost"))->GetChildCount());
         }},
        {"a move of a criterion", CriterionNode(L"Cost"), drop(L"Comfort", wxDragMove),
         [](viewtest::TreeModel& m) {
             EXPECT_EQ(wxS("Comfort"), CriterionNamed(*m.model, wxS("Cost"))->GetParent()->GetName());
         }},
        {"a move the file refuses, taken back", CriterionNode(L"Light"),
         [&](viewtest::TreeModel& m, guitest::ModalScript& script, const wxTreeItemId& node) {
             DBConnection* connection = m.model->GetStore().GetDatabase().GetConnection();
             // Nothing may go in under the root, on this connection only.
             ASSERT_TRUE(connection->ExecSql(
                 wxString::Format(wxS("CREATE TEMP TRIGGER refuse_root BEFORE INSERT ON Criterion WHEN NEW.ParentID "
                                      "= %d BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                                  m.Root()->GetID())));
             connection->CommitTrans();
             drop(m.Root()->GetName(), wxDragMove, {wxID_OK})(m, script, node);
             ASSERT_FALSE(script.Messages().empty());
             EXPECT_TRUE(script.Messages().back().Contains(wxS("could not be moved"))) << script.Messages().back();
         },
         [](viewtest::TreeModel& m) {
             Criterion* light = CriterionNamed(*m.model, wxS("Light"));
             ASSERT_NE(nullptr, light);
             EXPECT_EQ(wxS("Comfort"), light->GetParent()->GetName());
         }},
    };
    RunTreeCommands(houses, cases);
    // And a real one, with the pointer.
    viewtest::TreeModel& m = houses.m;
    houses.watched->stale.clear();
    Criterion* space = CriterionNamed(*m.model, wxS("Space"));
    Criterion* cost = CriterionNamed(*m.model, wxS("Cost"));
    ASSERT_TRUE(space && cost);
    ASSERT_TRUE(guitest::PointerDrag(m.tree->ClientToScreen(LabelCentre(m.tree, space->GetTreeItemId())),
                                     m.tree->ClientToScreen(LabelCentre(m.tree, cost->GetTreeItemId())),
                                     [&m] { return m.tree->IsDragging(); }));
    SettleTree();
    EXPECT_EQ(std::vector<wxString>{}, houses.watched->stale);
    ASSERT_NE(nullptr, CriterionNamed(*m.model, wxS("Space")));
    EXPECT_EQ(wxS("Cost"), CriterionNamed(*m.model, wxS("Space"))->GetParent()->GetName());
    ExpectTreeFollowsModel(m);
}

// Names typed ahead: a rename is ended by Return, and the next node's name
// typed and ended before the loop turns, so that several nodes wait to move
// at once. Whatever the order, every group ends sorted and every node
// keeps its new name.
TEST_F(ModelTreeTest, RenamesTypedAheadEndSorted) {
    struct Rename {
        const wchar_t* from;
        const wchar_t* to;
    };
    struct Case {
        const char* what;
        std::vector<Rename> renames;
        std::vector<wxString> order;
    };
    const Case cases[] = {
        {"B to Gx, then D to Iy", {{L"B", L"Gx"}, {L"D", L"Iy"}}, {wxS("F"), wxS("Gx"), wxS("H"), wxS("Iy"), wxS("J")}},
        {"both to the front", {{L"J", L"Ab"}, {L"H", L"Aa"}}, {wxS("Aa"), wxS("Ab"), wxS("B"), wxS("D"), wxS("F")}},
        {"the ends swap", {{L"B", L"Zz"}, {L"J", L"Aa"}}, {wxS("Aa"), wxS("D"), wxS("F"), wxS("H"), wxS("Zz")}},
        {"one stays where it is", {{L"D", L"Dd"}, {L"F", L"Aa"}}, {wxS("Aa"), wxS("B"), wxS("Dd"), wxS("H"), wxS("J")}},
        {"the same node twice", {{L"D", L"Kx"}, {L"Kx", L"Ca"}}, {wxS("B"), wxS("Ca"), wxS("F"), wxS("H"), wxS("J")}},
        {"three crossing",
         {{L"J", L"Ba"}, {L"B", L"Ha"}, {L"F", L"Ja"}},
         {wxS("Ba"), wxS("D"), wxS("H"), wxS("Ha"), wxS("Ja")}},
        {"letter case only, then past its neighbour",
         {{L"F", L"f"}, {L"D", L"G"}},
         {wxS("B"), wxS("f"), wxS("G"), wxS("H"), wxS("J")}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString name = wxString::Format(wxS("TypedAhead%d"), ++run);
        viewtest::BuildModelFile(name, [](Model& model) {
            for (const wchar_t* letter : {L"B", L"D", L"F", L"H", L"J"})
                AddAlternative(model, letter);
        });
        ItemWatchingTree* watched = nullptr;
        TreeModel m(name, nullptr, std::nullopt, true, [&watched](wxFrame* frame, wxMenuBar* menuBar) {
            watched = new ItemWatchingTree(frame, menuBar);
            return watched;
        });
        for (const Rename& rename : c.renames) {
            Alternative* alternative = AlternativeNamed(*m.model, rename.from);
            ASSERT_NE(nullptr, alternative) << rename.from;
            const wxTreeItemId node = alternative->GetTreeItemId();
            m.tree->SelectItem(node);
            m.tree->EditLabel(node);
            wxTextCtrl* editor = m.tree->GetEditControl();
            ASSERT_NE(nullptr, editor);
            editor->ChangeValue(rename.to);
            // Return as the editor hears it, with no turn of the loop.
            wxKeyEvent key(wxEVT_CHAR);
            key.m_keyCode = WXK_RETURN;
            key.SetEventObject(editor);
            editor->GetEventHandler()->ProcessEvent(key);
            EXPECT_EQ(rename.to, alternative->GetName());
        }
        SettleTree();
        EXPECT_EQ(c.order, m.Children(m.tree->GetAlternativesNode()));
        EXPECT_EQ(std::vector<wxString>{}, watched->stale);
        ExpectTreeFollowsModel(m);
    }
}

/// The text of a progress dialog that showed while it lived, if one did.
class ProgressSeen : public wxEventFilter {
public:
    ProgressSeen() { wxEvtHandler::AddFilter(this); }
    ~ProgressSeen() override { wxEvtHandler::RemoveFilter(this); }
    ProgressSeen(const ProgressSeen&) = delete;
    ProgressSeen& operator=(const ProgressSeen&) = delete;
    int FilterEvent(wxEvent&) override {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window); dialog && dialog->IsShown())
                message = dialog->GetMessage();
        return Event_Skip;
    }
    wxString message;
};

// However a group of thousands is first opened, it is laid out a slice at a
// time under the progress F4 shows, not measured whole with the loop
// stopped; what the user sees at the end is the same group, open, in order.
TEST_F(ModelTreeTest, AGroupOfThousandsShowsItsProgressHoweverItIsFirstOpened) {
    constexpr int kCount = 1100;
    viewtest::BuildModelFile(wxS("Opened"), [](Model& model) {
        DBConnection* connection = model.GetStore().GetDatabase().GetConnection();
        ASSERT_TRUE(connection->ExecSql(wxString::Format(
            wxS("INSERT INTO Alternative (Name, Type, Comments) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                "SELECT i + 1 FROM n WHERE i < %d) SELECT printf('Alt %%05d', i), 0, '' FROM n"),
            kCount - 1)));
        connection->CommitTrans();
    });
    // The toolkit's own ways (its button, its keys, a node in the group made
    // visible) and the window's (Model > Expand Model, a walk to a node).
    auto typeKey = [](KZTreeCtrl* tree, int key, int modifiers) {
        wxGetTopLevelParent(tree)->Raise();
        tree->SetFocus();
        ASSERT_TRUE(guitest::PumpUntil([tree] { return wxWindow::FindFocus() == tree; }, "the keyboard in the tree"));
        wxUIActionSimulator().Char(key, modifiers);
    };
    struct OpenCase {
        const char* way;
        std::function<void(KZTreeCtrl*, const wxTreeItemId&)> open;
        bool firstSelected;
    };
    const OpenCase cases[] = {
        {"its button clicked",
         [](KZTreeCtrl* tree, const wxTreeItemId& group) {
             EXPECT_TRUE(guitest::ClickItemButton(tree, group)) << "no button beside the group";
         },
         false},
        {"Right", [&](KZTreeCtrl* tree, const wxTreeItemId&) { typeKey(tree, WXK_RIGHT, wxMOD_NONE); }, true},
        {"+", [&](KZTreeCtrl* tree, const wxTreeItemId&) { typeKey(tree, '+', wxMOD_SHIFT); }, false},
        {"Expand Model", [](KZTreeCtrl* tree, const wxTreeItemId&) { tree->ExpandModel(); }, false},
        {"a walk to its first node",
         [](KZTreeCtrl* tree, const wxTreeItemId& group) { TreeNavigator(tree).NextItemNode(group, true); }, true},
    };
    const long delay = ProgressShower::SetDelayMilliseconds(0);
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.way);
        TreeModel m(wxS("Opened"));
        const wxTreeItemId group = m.tree->GetAlternativesNode();
        ASSERT_FALSE(m.tree->IsExpanded(group));
        m.tree->SelectItem(group);
        guitest::Settle();
        ProgressSeen seen;
        c.open(m.tree, group);
        ASSERT_TRUE(guitest::PumpUntil(
            [&] { return m.tree->IsExpanded(group) && m.tree->GetChildrenCount(group, false) == size_t{kCount}; },
            "the group to open"));
        guitest::Settle();
        EXPECT_EQ(wxS("Showing the alternatives..."), seen.message);
        const std::vector<wxString> labels = m.Children(group);
        EXPECT_EQ(wxS("Alt 00000"), labels.front());
        EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
        for (Alternative* alternative : *m.model->GetAlternatives())
            ASSERT_NE(nullptr, m.Node(alternative)) << alternative->GetName();
        // Right and the walk go on to the first alternative, shown.
        const wxTreeItemId selection = m.tree->GetSelection();
        wxTreeItemIdValue cookie;
        const wxTreeItemId first = m.tree->GetFirstChild(group, cookie);
        EXPECT_EQ(c.firstSelected ? first : group, selection);
        EXPECT_TRUE(!c.firstSelected || m.tree->IsVisible(selection));
    }
    ProgressShower::SetDelayMilliseconds(delay);
}

TEST_F(ModelTreeTest, UndoBringsBackRatingsOfBothOwners) {
    BuildHouses(wxS("Owners"));
    TreeModel m(wxS("Owners"));
    Criterion* comfort = Child(m.Root(), L"Comfort");
    guitest::ModalScript script;
    script.Then(wxID_YES);
    ASSERT_TRUE(m.controller.DeleteItem(m.Node(comfort), true));
    EXPECT_EQ(nullptr, Child(m.Root(), L"Comfort"));
    EXPECT_EQ((std::vector<wxString>{wxS("Weights"), wxS("Cost")}), m.Children(m.Root()->GetTreeItemId()));

    ASSERT_TRUE(m.undo.Undo(nullptr));
    Criterion* back = Child(m.Root(), L"Comfort");
    ASSERT_NE(nullptr, back);
    Criterion* space = Child(back, L"Space");
    ASSERT_NE(nullptr, space);
    Measurement* own = MeasurementNamed(space, L"Space R");
    Measurement* annas = MeasurementNamed(space, L"Anna R");
    ASSERT_TRUE(own && annas);
    EXPECT_EQ(m.model->GetCurrentUser().GetID(), own->GetDecisionMaker()->GetID());
    EXPECT_EQ(wxS("Anna"), annas->GetDecisionMaker()->GetName());
    EXPECT_EQ(40.0, ValueOf(*m.model, annas, wxS("House")));
    // The restored sub-tree is in the tree again, read-only icon included.
    EXPECT_TRUE(back->GetTreeItemId().IsOk());
    EXPECT_EQ(IconIndex(ItemIcon::ReadOnlyRating), m.Image(annas->GetTreeItemId()));
    EXPECT_EQ(wxS("Anna:Anna R"), m.tree->GetItemText(annas->GetTreeItemId()));

    // Undo of an added alternative removes its node too.
    ASSERT_TRUE(m.controller.GetCommands().NewAlternative(nullptr));
    m.tree->EndEditLabel(m.tree->GetSelection(), true);
    ASSERT_TRUE(m.undo.Undo(nullptr));
    EXPECT_EQ((std::vector<wxString>{wxS("Flat"), wxS("House")}), m.Children(m.tree->GetAlternativesNode()));
}

TEST_F(ModelTreeTest, DecisionMakerChangesFollowInTheTree) {
    BuildHouses(wxS("People"));
    TreeModel m(wxS("People"));
    Criterion* space = Child(Child(m.Root(), L"Comfort"), L"Space");
    DecisionMaker* anna = m.model->GetDecisionMakers().FindByName(wxS("Anna"), true);
    ASSERT_NE(nullptr, anna);
    ItemCommands& commands = m.controller.GetCommands();
    ASSERT_TRUE(commands.ModifyDecisionMaker(anna, wxS("Ann"), anna->GetPasswordHash(), wxString(), anna->GetType()));
    EXPECT_EQ(wxS("Ann:Anna R"), m.tree->GetItemText(MeasurementNamed(space, L"Anna R")->GetTreeItemId()));
    EXPECT_EQ(wxS("Decision maker 'Anna' modified."), m.sink.lines.back());

    DecisionMaker* added = commands.NewDecisionMaker();
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(wxS("New decision maker 'DM' added."), m.sink.lines.back());

    // A rename record of one of her rulers is forgotten with the ruler.
    RenameItemUndo record(&commands, ItemKindRating, MeasurementNamed(space, L"Anna R"), wxS("Old"));
    ASSERT_NE(nullptr, record.GetItem());
    ASSERT_TRUE(commands.DeleteDecisionMaker(anna));
    EXPECT_EQ(nullptr, m.model->GetDecisionMakers().FindByName(wxS("Ann"), true));
    EXPECT_EQ(std::vector<wxString>{wxS("Space R")}, m.Children(space->GetTreeItemId()));
    EXPECT_EQ(wxS("Decision maker 'Ann' deleted."), m.sink.lines.back());
    EXPECT_EQ(nullptr, record.GetItem());
    EXPECT_FALSE(record.Execute());
}

} // namespace
