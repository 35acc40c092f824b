// The model tree under the real, trimmed menu bar: a model with every kind
// of node, loaded once per weighting mode, and the nodes' context menus.
#include "app/CommandIds.h"
#include "app/MenuBar.h"
#include "tests/views/TreeTestSupport.h"

#include "storage/WeightingMode.h"

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace xmltest;
using viewtest::TreeModel;
namespace ids = CommandIds;

// Returns the trimmed bar as a plain pointer, which each caller passes straight to TreeModel.
wxMenuBar* TrimmedBar() {
    wxMenuBar* bar = BuildMenuBar();
    TrimMenuBar(bar);
    return bar;
}

// A null parent gives null, so chained lookups need only one check at the end, such as the ASSERT
// on rooms and light.
Criterion* Child(Criterion* parent, const wchar_t* name) {
    return parent ? parent->FindChildByName(name) : nullptr;
}

// Searches by exact name and returns the first match. A null criterion, or no match, gives null.
Measurement* MeasurementNamed(Criterion* criterion, const wchar_t* name) {
    for (size_t i = 0; criterion && i < criterion->GetMeasurementCount(); ++i)
        if (criterion->GetMeasurement(i)->GetName() == name)
            return criterion->GetMeasurement(i);
    return nullptr;
}

/// Three alternatives, a reference alternative with a reference rating, the
/// criteria root > Comfort > Space > Rooms, Garden, with Comfort > Light and
/// root > Cost; ratings, weightings and decision-maker weightings of the
/// user and of Anna. Decision-maker weightings sit on the leaf Rooms in mode
/// 2386 and on the root otherwise. The mode lives only in the session that
/// sets it, as a model file never reads it back.
void BuildFixture(const wxString& name, WeightingMode mode) {
    // The lambda fills the model that is saved under the name. An ASSERT inside it returns only
    // from the lambda, so a failure still ends the build early.
    viewtest::BuildModelFile(name, [mode](Model& model) {
        ASSERT_TRUE(model.GetStore().GetDatabase().GetTables().properties->SetWeightingMode(mode));
        // The current user is looked up among the decision makers by ID, so the user's
        // measurements name a DecisionMaker object.
        DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
        DecisionMaker* anna = AddDecisionMaker(model, wxS("Anna"), 1);
        Alternative* house = AddAlternative(model, wxS("House"));
        Alternative* flat = AddAlternative(model, wxS("Flat"));
        AddAlternative(model, wxS("Cabin"));
        // The trailing true puts Anchor among the reference alternatives only; the test later
        // expects it under Reference Alternatives and not under Alternatives.
        Alternative* anchor = AddAlternative(model, wxS("Anchor"), wxString(), true);
        Criterion* root = model.GetRootCriterion();
        Criterion* comfort = AddCriterion(model, root, wxS("Comfort"));
        Criterion* space = AddCriterion(model, comfort, wxS("Space"));
        Criterion* rooms = AddCriterion(model, space, wxS("Rooms"));
        Criterion* garden = AddCriterion(model, space, wxS("Garden"));
        Criterion* light = AddCriterion(model, comfort, wxS("Light"));
        Criterion* cost = AddCriterion(model, root, wxS("Cost"), false);
        // The lowercase name "b" lets the test check that names sort ignoring case: "A" comes
        // before "b".
        AddMeasurement(model, rooms, wxS("b"), MeasurementRating, false, user, {{house, 60.0}, {flat, 30.0}});
        AddMeasurement(model, rooms, wxS("Anna R"), MeasurementRating, false, anna, {{house, 50.0}});
        AddMeasurement(model, garden, wxS("Garden R"), MeasurementRating, false, user, {{house, 80.0}});
        AddMeasurement(model, cost, wxS("Cost R"), MeasurementRating, false, user, {{flat, 90.0}});
        AddMeasurement(model, comfort, wxS("W"), MeasurementCriteriaWeighting, false, user,
                       {{space, 2.0}, {light, 1.0}});
        AddMeasurement(model, comfort, wxS("Anna W"), MeasurementCriteriaWeighting, false, anna, {{space, 1.0}});
        // The same choice is repeated in the test as `weighted`, so both sides look for the
        // decision-maker weightings on the same criterion.
        Criterion* weighted = mode == WeightingModePerCriterion ? rooms : root;
        AddMeasurement(model, weighted, wxS("A"), MeasurementDMWeighting, false, user, {{user, 1.0}, {anna, 1.0}});
        AddMeasurement(model, weighted, wxS("Anna DW"), MeasurementDMWeighting, false, anna, {{anna, 1.0}});
        // A null criterion with true makes a reference rating, which shows under Reference Ratings
        // and not under any criterion.
        AddMeasurement(model, nullptr, wxS("Ref 1"), MeasurementRating, true, user, {{anchor, 50.0}});
    });
}

/// Calls the visitor for every node below the item, depth first.
void ForEachNode(KZTreeCtrl* tree, const wxTreeItemId& item, const std::function<void(const wxTreeItemId&)>& visit) {
    // The cookie keeps the position between GetFirstChild and GetNextChild for this one level;
    // each recursive call has its own.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie)) {
        // Visits a node before its children, so a parent is always checked before anything below
        // it.
        visit(child);
        ForEachNode(tree, child, visit);
    }
}

// Each test runs once per WeightingMode value that INSTANTIATE_TEST_SUITE_P lists.
class ModelTreeFixtureTest : public ::testing::TestWithParam<WeightingMode> {};

TEST_P(ModelTreeFixtureTest, TheWholeModelShowsSortedAndExpanded) {
    const WeightingMode mode = GetParam();
    // The file name includes the mode, so the two instances build and load separate files.
    const wxString name = wxString::Format(wxS("Houses%d"), static_cast<int>(mode));
    BuildFixture(name, mode);
    TreeModel m(name, TrimmedBar(), mode);
    KZTreeCtrl* tree = m.tree;
    Criterion* root = m.Root();
    Criterion* comfort = Child(root, L"Comfort");
    Criterion* space = Child(comfort, L"Space");
    Criterion* rooms = Child(space, L"Rooms");
    Criterion* light = Child(comfort, L"Light");
    Criterion* weighted = mode == WeightingModePerCriterion ? rooms : root;
    ASSERT_TRUE(rooms && light);

    // The model node is the tree's root, and its text is the model's name.
    EXPECT_EQ(tree->GetModelNode(), tree->GetRootItem());
    EXPECT_EQ(name, tree->GetItemText(tree->GetModelNode()));
    EXPECT_TRUE(tree->IsBold(tree->GetModelNode()));
    // The model node's children come in a fixed order, not sorted, with the criteria root last
    // under its own name.
    EXPECT_EQ((std::vector<wxString>{wxS("Alternatives"), wxS("Reference Alternatives"), wxS("Reference Ratings"),
                                     root->GetName()}),
              m.Children(tree->GetModelNode()));
    // Alternatives are sorted by name: they were added as House, Flat, Cabin and show as Cabin,
    // Flat, House.
    EXPECT_EQ((std::vector<wxString>{wxS("Cabin"), wxS("Flat"), wxS("House")}),
              m.Children(tree->GetAlternativesNode()));
    EXPECT_EQ(std::vector<wxString>{wxS("Anchor")}, m.Children(tree->GetReferenceAlternativesNode()));
    EXPECT_EQ(std::vector<wxString>{wxS("Ref 1")}, m.Children(tree->GetReferenceRatingsNode()));
    // Decision-maker weightings ("0" keys) before ratings ("1" keys): 0A
    // before 1b, and names ignoring case.
    if (mode == WeightingModePerCriterion) {
        // Measurements of other users show as "Anna:" plus the name, and that full text is what
        // sorts. In this mode the leaf Rooms holds the two decision-maker weightings along with
        // its ratings.
        EXPECT_EQ((std::vector<wxString>{wxS("A"), wxS("Anna:Anna DW"), wxS("Anna:Anna R"), wxS("b")}),
                  m.Children(rooms->GetTreeItemId()));
        // Root gets a Weights node, placed first, before its criteria, which are sorted among
        // themselves.
        EXPECT_EQ((std::vector<wxString>{wxS("Weights"), wxS("Comfort"), wxS("Cost")}),
                  m.Children(root->GetTreeItemId()));
    } else {
        // In the default mode Rooms holds only ratings, and the decision-maker weightings go to
        // the root's Weights node.
        EXPECT_EQ((std::vector<wxString>{wxS("Anna:Anna R"), wxS("b")}), m.Children(rooms->GetTreeItemId()));
        EXPECT_EQ((std::vector<wxString>{wxS("A"), wxS("Anna:Anna DW")}), m.Children(root->GetWeightsItem()));
    }
    EXPECT_EQ((std::vector<wxString>{wxS("Weights"), wxS("Light"), wxS("Space")}),
              m.Children(comfort->GetTreeItemId()));
    // Sorting uses the full text, so "Anna:Anna W" comes before "W".
    EXPECT_EQ((std::vector<wxString>{wxS("Anna:Anna W"), wxS("W")}), m.Children(comfort->GetWeightsItem()));

    // Where the decision-maker weighting goes depends on the mode.
    Measurement* dmWeighting = MeasurementNamed(weighted, L"A");
    ASSERT_NE(nullptr, dmWeighting);
    // The tree parent of the user's decision-maker weighting is the leaf itself in one mode and
    // the root's Weights node in the other.
    EXPECT_EQ(mode == WeightingModePerCriterion ? rooms->GetTreeItemId() : root->GetWeightsItem(),
              tree->GetItemParent(dmWeighting->GetTreeItemId()));

    struct Icon {
        const char* node;
        wxTreeItemId item;
        ItemIcon icon;
    };
    const Icon icons[] = {
        {"model root", tree->GetModelNode(), ItemIcon::ModelRoot},
        {"Alternatives", tree->GetAlternativesNode(), ItemIcon::Alternatives},
        {"Reference Alternatives", tree->GetReferenceAlternativesNode(), ItemIcon::ReferenceAlternatives},
        {"Reference Ratings", tree->GetReferenceRatingsNode(), ItemIcon::ReferenceRatings},
        {"alternative", m.model->GetAlternatives()->Item(0)->GetTreeItemId(), ItemIcon::Alternative},
        {"reference alternative", m.model->GetReferenceAlternatives()->Item(0)->GetTreeItemId(),
         ItemIcon::ReferenceAlternative},
        {"reference rating", m.model->GetReferenceRatings()->Item(0)->GetTreeItemId(), ItemIcon::ReferenceRating},
        {"root criterion", root->GetTreeItemId(), ItemIcon::BranchCriterion},
        {"branch", space->GetTreeItemId(), ItemIcon::BranchCriterion},
        {"leaf", rooms->GetTreeItemId(), ItemIcon::LeafCriterion},
        {"Weights", comfort->GetWeightsItem(), ItemIcon::Weights},
        {"own rating", MeasurementNamed(rooms, L"b")->GetTreeItemId(), ItemIcon::Rating},
        {"Anna's rating", MeasurementNamed(rooms, L"Anna R")->GetTreeItemId(), ItemIcon::ReadOnlyRating},
        {"own weighting", MeasurementNamed(comfort, L"W")->GetTreeItemId(), ItemIcon::Weighting},
        {"Anna's weighting", MeasurementNamed(comfort, L"Anna W")->GetTreeItemId(), ItemIcon::ReadOnlyWeighting},
        {"own decision-maker weighting", dmWeighting->GetTreeItemId(), ItemIcon::DMWeighting},
        {"Anna's decision-maker weighting", MeasurementNamed(weighted, L"Anna DW")->GetTreeItemId(),
         ItemIcon::ReadOnlyDMWeighting},
    };
    // Each node's image index must match the icon for its kind. Anna's measurements use the
    // read-only icons, and the user's own use the normal ones.
    for (const Icon& c : icons)
        EXPECT_EQ(IconIndex(c.icon), m.Image(c.item)) << c.node;

    // Every branch has its "Weights" node first; every node with children is
    // expanded; a criterion shows an expander exactly when it has content.
    ForEachNode(tree, tree->GetModelNode(), [&](const wxTreeItemId& item) {
        // Every node below the model node, group nodes included, must carry node data.
        TreeNodeData* node = tree->GetNodeData(item);
        ASSERT_NE(nullptr, node);
        // Any node with children must start expanded.
        if (tree->GetChildrenCount(item, false) > 0) {
            EXPECT_TRUE(tree->IsExpanded(item)) << tree->GetItemText(item);
        }
        if (node->GetKind() != ItemKindCriterion)
            return;
        auto* criterion = static_cast<Criterion*>(node->GetItem());
        EXPECT_TRUE(criterion->IsLoaded()) << criterion->GetName();
        // A criterion shows an expander only when it is a branch or holds measurements. Light is a
        // leaf with none, so it shows no expander, as checked below.
        EXPECT_EQ(criterion->IsBranch() || criterion->GetMeasurementCount() > 0, tree->ItemHasChildren(item))
            << criterion->GetName();
        if (criterion->IsBranch()) {
            // For a branch, the first child must be its Weights item, the one the criterion
            // reports.
            wxTreeItemIdValue cookie;
            const wxTreeItemId first = tree->GetFirstChild(item, cookie);
            EXPECT_EQ(criterion->GetWeightsItem(), first) << criterion->GetName();
            EXPECT_EQ(wxS("Weights"), tree->GetItemText(first)) << criterion->GetName();
        }
    });
    EXPECT_FALSE(tree->ItemHasChildren(light->GetTreeItemId()));

    // Lets pending drawing finish before the screenshot; each mode saves to its own picture name.
    guitest::Settle();
    const wxString shot =
        guitest::SaveScreenshot(tree, mode == WeightingModePerCriterion ? wxS("tree") : wxS("tree-7283"));
    EXPECT_FALSE(shot.empty());

    // Collapse Model leaves the root expanded and its children collapsed.
    tree->CollapseModel();
    // CollapseModel keeps the model node open but closes the nodes under it, nested ones such as
    // Comfort included.
    EXPECT_TRUE(tree->IsExpanded(tree->GetModelNode()));
    EXPECT_FALSE(tree->IsExpanded(root->GetTreeItemId()));
    EXPECT_FALSE(tree->IsExpanded(comfort->GetTreeItemId()));
    tree->ExpandModel();
    // ExpandModel opens nested nodes again, down to the Space branch.
    EXPECT_TRUE(tree->IsExpanded(space->GetTreeItemId()));
}

// Runs every TEST_P of ModelTreeFixtureTest for both modes.
INSTANTIATE_TEST_SUITE_P(WeightingModes, ModelTreeFixtureTest,
                         ::testing::Values(WeightingModePerCriterion, WeightingModeDefault));

/// The menu as ids, 0 for a separator.
std::vector<int> MenuIds(TreeNodeData* node, wxMenuBar* bar) {
    // Each call starts from an empty local menu, so only what AppendMenuItems adds for this node
    // and bar is counted.
    wxMenu menu;
    node->AppendMenuItems(&menu, bar);
    std::vector<int> entries;
    for (wxMenuItem* item : menu.GetMenuItems())
        entries.push_back(item->IsSeparator() ? 0 : item->GetId());
    return entries;
}

TEST(ItemIconTest, TheListReusesTheMenuPicturesOfItems) {
    std::unique_ptr<wxImageList> icons(CreateItemIconImageList());
    // The list holds one image per ItemIcon value, each 16 by 16.
    ASSERT_EQ(ItemIconCount, icons->GetImageCount());
    EXPECT_EQ(wxSize(16, 16), icons->GetSize());
    struct Shared {
        ItemIcon icon;
        const wchar_t* bitmap;
    };
    const Shared shared[] = {
        {ItemIcon::Alternative, L"alt"},
        {ItemIcon::LeafCriterion, L"crit"},
        {ItemIcon::Rating, L"meas"},
        {ItemIcon::Weighting, L"weight"},
        {ItemIcon::DMWeighting, L"DMWeighting"},
        {ItemIcon::ReferenceAlternative, L"RefAlternative"},
        {ItemIcon::ReferenceRating, L"RefMeasurement"},
    };
    // Compares raw RGB bytes, 3 per pixel, so two bitmaps are equal only when every pixel matches.
    // Alpha and masks are not compared.
    auto pixels = [](const wxBitmap& bitmap) {
        const wxImage image = bitmap.ConvertToImage();
        return std::string(reinterpret_cast<const char*>(image.GetData()), image.GetWidth() * image.GetHeight() * 3);
    };
    for (const Shared& c : shared) {
        // Loads the menu picture by the same path pattern the menu bar test uses.
        const wxBitmap menu =
            LoadMenuBitmap(wxString(wxS("rc/graphics/")) + c.bitmap + wxS(".xpm")).GetBitmap(wxDefaultSize);
        // These icons must be pixel for pixel the menu pictures with the same names.
        EXPECT_EQ(pixels(menu), pixels(icons->GetBitmap(IconIndex(c.icon)))) << wxString(c.bitmap).utf8_str();
    }
    // The others are pictures of their own.
    EXPECT_NE(pixels(icons->GetBitmap(IconIndex(ItemIcon::Rating))),
              pixels(icons->GetBitmap(IconIndex(ItemIcon::ReadOnlyRating))));
}

TEST(ModelTreeMenuTest, ContextMenusCopyTheMenuBarsEntries) {
    BuildFixture(wxS("Menus"), WeightingModeDefault);
    wxMenuBar* bar = TrimmedBar();
    TreeModel m(wxS("Menus"), bar);
    Criterion* comfort = Child(m.Root(), L"Comfort");
    KZTreeCtrl* tree = m.tree;
    struct Case {
        const char* node;
        TreeNodeData* data;
        std::vector<int> entries;
    };
    // Each node kind has its menu as ids in order. The model root gets an empty menu.
    const Case cases[] = {
        {"root criterion", m.Node(m.Root()), {ids::ModelNewCriterion, 0, ids::EditPaste}},
        {"criterion",
         m.Node(comfort),
         {ids::ModelNewCriterion, ids::ModelNewRating, 0, ids::EditCut, ids::EditCopy, ids::EditPaste, 0,
          ids::EditDelete, ids::EditRename, 0, ids::EditProperties}},
        {"alternative",
         m.Node(m.model->GetAlternatives()->Item(0)),
         {ids::EditCut, ids::EditCopy, 0, ids::EditDelete, ids::EditRename, 0, ids::EditProperties}},
        {"measurement",
         m.Node(MeasurementNamed(comfort, L"W")),
         {ids::OpenNodeEditor, 0, ids::EditCut, ids::EditCopy, 0, ids::EditDelete, ids::EditRename, 0,
          ids::EditProperties}},
        {"Alternatives", tree->GetNodeData(tree->GetAlternativesNode()), {ids::ModelNewAlternative, 0, ids::EditPaste}},
        {"Reference Alternatives",
         tree->GetNodeData(tree->GetReferenceAlternativesNode()),
         {ids::ModelNewReferenceAlternative, 0, ids::EditPaste}},
        {"Reference Ratings",
         tree->GetNodeData(tree->GetReferenceRatingsNode()),
         {ids::ModelNewReferenceRating, 0, ids::EditPaste}},
        {"Weights", tree->GetNodeData(comfort->GetWeightsItem()), {ids::ModelNewCriteriaWeighting, 0, ids::EditPaste}},
        {"model root", tree->GetNodeData(tree->GetModelNode()), {}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, c.data) << c.node;
        // Compares the whole list of ids, so the order and place of separators count as much as
        // the commands.
        EXPECT_EQ(c.entries, MenuIds(c.data, bar)) << c.node;
    }

    // Entries carry the bar's label, accelerator, help and picture; the
    // editor entry is the tree's own.
    wxMenu menu;
    // Builds the menu of the user's weighting W, which is the only case here that has the tree's
    // own editor entry.
    m.Node(MeasurementNamed(comfort, L"W"))->AppendMenuItems(&menu, bar);
    wxMenuItem* edit = menu.FindItem(ids::OpenNodeEditor);
    ASSERT_NE(nullptr, edit);
    // The editor entry is labelled "Edit" and has a picture even though it is not an entry of the
    // bar.
    EXPECT_EQ(wxS("Edit"), edit->GetItemLabelText());
    EXPECT_TRUE(edit->GetBitmap().IsOk());
    wxMenuItem* cut = menu.FindItem(ids::EditCut);
    ASSERT_NE(nullptr, cut);
    // GetItemLabel keeps the mnemonic and the accelerator text, so the copy must match the bar's
    // entry in full.
    EXPECT_EQ(bar->FindItem(ids::EditCut)->GetItemLabel(), cut->GetItemLabel());
    EXPECT_EQ(bar->FindItem(ids::EditCut)->GetHelp(), cut->GetHelp());
    EXPECT_TRUE(cut->GetBitmap().IsOk());

    // A command the bar lacks is left out; its separators stay.
    wxMenu* model = nullptr;
    // The out parameter gives the menu that holds the entry, and Destroy removes the entry from
    // that menu and deletes it, so later lookups no longer find it.
    ASSERT_NE(nullptr, bar->FindItem(ids::ModelNewRating, &model));
    model->Destroy(ids::ModelNewRating);
    // Only ModelNewRating drops out. The separator after ModelNewCriterion stays, so the menu now
    // has one entry before it.
    EXPECT_EQ((std::vector<int>{ids::ModelNewCriterion, 0, ids::EditCut, ids::EditCopy, ids::EditPaste, 0,
                                ids::EditDelete, ids::EditRename, 0, ids::EditProperties}),
              MenuIds(m.Node(comfort), bar));
    // With no bar, no command can be copied, and only the criterion menu's three separators
    // remain.
    EXPECT_TRUE(MenuIds(m.Node(comfort), nullptr).size() == 3u); // separators only
}

} // namespace
