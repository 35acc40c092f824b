// Walking the model tree: next and previous rating or weighting with the
// wrap-around, item by item through lazily loaded criteria, and the
// highlighted criterion path with its reset.
#include "TreeTestSupport.h"
#include "views/tree/TreeNavigator.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

#include <map>

namespace {

using namespace xmltest;
using viewtest::TreeModel;

/// root > Comfort (weighting W) > Light (unrated), Space (the user's and
/// Anna's ratings); root > Cost > Tax (weighting TaxW) > Fee (unrated),
/// Rate (rated). The root's and Cost's "Weights" nodes stay empty. Answers
/// the criteria ids by name.
std::map<wxString, int> BuildNavigationModel(const wxString& name) {
    std::map<wxString, int> ids;
    viewtest::BuildModelFile(name, [&ids](Model& model) {
        DecisionMaker* anna = AddDecisionMaker(model, wxS("Anna"), 1);
        Alternative* house = AddAlternative(model, wxS("House"));
        AddAlternative(model, wxS("Flat"));
        Alternative* anchor = AddAlternative(model, wxS("Anchor"), wxString(), true);
        Criterion* comfort = AddCriterion(model, model.GetRootCriterion(), wxS("Comfort"));
        Criterion* space = AddCriterion(model, comfort, wxS("Space"));
        Criterion* light = AddCriterion(model, comfort, wxS("Light"));
        Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
        Criterion* tax = AddCriterion(model, cost, wxS("Tax"));
        Criterion* fee = AddCriterion(model, tax, wxS("Fee"));
        Criterion* rate = AddCriterion(model, tax, wxS("Rate"));
        AddMeasurement(model, space, wxS("Space R"), MeasurementRating, false, nullptr, {{house, 70.0}});
        AddMeasurement(model, space, wxS("Anna R"), MeasurementRating, false, anna, {{house, 40.0}});
        AddMeasurement(model, comfort, wxS("W"), MeasurementCriteriaWeighting, false, nullptr,
                       {{space, 2.0}, {light, 1.0}});
        AddMeasurement(model, tax, wxS("TaxW"), MeasurementCriteriaWeighting, false, nullptr,
                       {{fee, 1.0}, {rate, 3.0}});
        AddMeasurement(model, rate, wxS("Rate R"), MeasurementRating, false, nullptr, {{house, 10.0}});
        AddMeasurement(model, nullptr, wxS("Ref 1"), MeasurementRating, true, nullptr, {{anchor, 50.0}});
        for (Criterion* criterion : {model.GetRootCriterion(), comfort, cost, tax, rate})
            ids[criterion == model.GetRootCriterion() ? wxString(wxS("root")) : criterion->GetName()] =
                criterion->GetID();
    });
    return ids;
}

Criterion* Find(Criterion* criterion, const wxString& name) {
    if (!criterion)
        return nullptr;
    if (criterion->GetName() == name)
        return criterion;
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        if (Criterion* found = Find(criterion->GetChild(i), name))
            return found;
    return nullptr;
}

Measurement* FindMeasurement(Criterion* criterion, const wxString& name) {
    if (!criterion)
        return nullptr;
    for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i)
        if (criterion->GetMeasurement(i)->GetName() == name)
            return criterion->GetMeasurement(i);
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        if (Measurement* found = FindMeasurement(criterion->GetChild(i), name))
            return found;
    return nullptr;
}

/// The node of a criterion, a measurement or (as "<name>/Weights") the
/// "Weights" node of a criterion.
wxTreeItemId NodeNamed(TreeModel& m, const wxString& name) {
    if (name.EndsWith(wxS("/Weights"))) {
        Criterion* criterion = Find(m.Root(), name.BeforeLast(L'/'));
        return criterion ? wxTreeItemId(criterion->GetWeightsItem()) : wxTreeItemId();
    }
    if (Criterion* criterion = Find(m.Root(), name))
        return criterion->GetTreeItemId();
    if (Measurement* measurement = FindMeasurement(m.Root(), name))
        return measurement->GetTreeItemId();
    for (size_t i = 0; i < m.model->GetReferenceRatings()->GetCount(); ++i)
        if (m.model->GetReferenceRatings()->Item(i)->GetName() == name)
            return m.model->GetReferenceRatings()->Item(i)->GetTreeItemId();
    for (AlternativeArray* alternatives : {m.model->GetAlternatives(), m.model->GetReferenceAlternatives()})
        for (size_t i = 0; i < alternatives->GetCount(); ++i)
            if (alternatives->Item(i)->GetName() == name)
                return alternatives->Item(i)->GetTreeItemId();
    return wxTreeItemId();
}

/// The item's name, or "<criterion>/Weights", or "" for none.
wxString NameOf(TreeModel& m, const wxTreeItemId& item) {
    if (!item.IsOk())
        return wxString();
    TreeNodeData* node = m.tree->GetNodeData(item);
    if (node && node->GetKind() == ItemKindWeightsNode)
        return static_cast<WeightsNodeData*>(node)->GetCriterion()->GetName() + wxS("/Weights");
    if (node && node->GetItem())
        return node->GetItem()->GetName();
    return m.tree->GetItemText(item);
}

TEST(TreeNavigatorTest, RatingAndWeightingWalksStopAtLeavesAndWrapOnce) {
    BuildNavigationModel(wxS("Walks"));
    TreeModel m(wxS("Walks"));
    auto* notebook = new wxAuiNotebook(m.frame, 108, wxPoint(420, 0), wxSize(400, 400));
    m.controller.SetNotebook(notebook);
    const TreeNavigator::KindList& ratings = TreeNavigator::RatingNavigationKinds();
    const TreeNavigator::KindList& weightings = TreeNavigator::WeightingNavigationKinds();
    EXPECT_EQ((TreeNavigator::KindList{ItemKindRating, ItemKindCriterion}), ratings);
    EXPECT_EQ((TreeNavigator::KindList{ItemKindWeighting, ItemKindDMWeighting, ItemKindWeightsNode}), weightings);

    // Rating stops in tree order: Light, Anna R, Space R, Fee, Rate R (a
    // rated criterion is no stop, its ratings are). Weighting stops: the
    // root's empty "Weights", W, Cost's empty "Weights", TaxW.
    struct Case {
        const char* what;
        const wchar_t* start;
        bool forward;
        bool rating;
        const wchar_t* expected;
    };
    const wxString root = m.Root()->GetName();
    const Case kCases[] = {
        {"next rating after an unrated leaf", L"Light", true, true, L"Anna R"},
        {"next rating skips to an unrated leaf", L"Space R", true, true, L"Fee"},
        {"next rating from the last wraps to the top", L"Rate R", true, true, L"Light"},
        {"next rating from the root group", L"House", true, true, L"Light"},
        {"previous rating from the first wraps to the last leaf", L"Light", false, true, L"Rate R"},
        {"previous rating", L"Fee", false, true, L"Space R"},
        {"next weighting stops at an empty Weights node", L"W", true, false, L"Cost/Weights"},
        {"next weighting from the last wraps to the top", L"TaxW", true, false, nullptr},
        {"previous weighting wraps past a last leaf that is a rating", nullptr, false, false, L"TaxW"},
        {"previous weighting", L"TaxW", false, false, L"Cost/Weights"},
    };
    for (const Case& c : kCases) {
        const wxString start = c.start ? wxString(c.start) : root + wxS("/Weights");
        const wxString expected = c.expected ? wxString(c.expected) : root + wxS("/Weights");
        const wxTreeItemId from = NodeNamed(m, start);
        ASSERT_TRUE(from.IsOk()) << c.what;
        TreeNavigator navigator(m.tree);
        const TreeNavigator::KindList& kinds = c.rating ? ratings : weightings;
        const wxTreeItemId found =
            c.forward ? navigator.GoToNext(from, kinds, false) : navigator.GoToPrevious(from, kinds, false);
        EXPECT_EQ(expected, NameOf(m, found)) << c.what;
        EXPECT_TRUE(found.IsOk() && m.tree->GetSelection() == found) << c.what;
    }
    EXPECT_EQ(0u, notebook->GetPageCount());

    // With open, the ruler found after wrapping opens its editor.
    TreeNavigator navigator(m.tree);
    const wxTreeItemId found = navigator.GoToPrevious(NodeNamed(m, root + wxS("/Weights")), weightings, true);
    ASSERT_EQ(wxS("TaxW"), NameOf(m, found));
    ASSERT_EQ(1u, notebook->GetPageCount());
    EXPECT_EQ(0, m.controller.GetPages().FindEditorIndex(FindMeasurement(m.Root(), wxS("TaxW"))));

    // No start, or no node of the kinds anywhere: nothing, and the
    // selection stays.
    const wxTreeItemId selection = m.tree->GetSelection();
    EXPECT_FALSE(navigator.GoToNext(wxTreeItemId(), ratings, true).IsOk());
    EXPECT_FALSE(navigator.GoToPrevious(wxTreeItemId(), ratings, true).IsOk());
    const TreeNavigator::KindList none{ItemKindDecisionMaker};
    EXPECT_FALSE(navigator.GoToNext(NodeNamed(m, wxS("Fee")), none, true).IsOk());
    EXPECT_FALSE(navigator.GoToPrevious(NodeNamed(m, wxS("Fee")), none, true).IsOk());
    EXPECT_TRUE(m.tree->GetSelection() == selection);
    EXPECT_FALSE(TreeNavigator(nullptr).GoToNext(selection, ratings, false).IsOk());
    EXPECT_EQ(1u, notebook->GetPageCount());
    m.controller.SetNotebook(nullptr);
}

TEST(TreeNavigatorTest, ItemNodesSkipGroupsAndWeightsAndLoadCriteria) {
    BuildNavigationModel(wxS("Items"));
    // Only the root criterion and its direct children are shown, as after a
    // load that expanded nothing: Light, Space, Tax and below have no nodes.
    TreeModel m(wxS("Items"), nullptr, std::nullopt, false);
    m.tree->LoadModel(m.model.get(), &m.controller, false);
    ASSERT_TRUE(m.controller.LoadCriterion(m.Root(), false));
    ASSERT_NE(nullptr, Find(m.Root(), wxS("Space")));
    ASSERT_FALSE(Find(m.Root(), wxS("Space"))->GetTreeItemId().IsOk());

    const std::vector<wxString> expected = {
        wxS("Flat"), wxS("House"), wxS("Anchor"), wxS("Ref 1"),  m.Root()->GetName(), wxS("Comfort"),
        wxS("W"),    wxS("Light"), wxS("Space"),  wxS("Anna R"), wxS("Space R"),      wxS("Cost"),
        wxS("Tax"),  wxS("TaxW"),  wxS("Fee"),    wxS("Rate"),   wxS("Rate R"),
    };
    TreeNavigator navigator(m.tree);
    std::vector<wxString> forward;
    for (wxTreeItemId item = navigator.NextItemNode(m.tree->GetModelNode(), true); item.IsOk();
         item = navigator.NextItemNode(item, true)) {
        forward.push_back(NameOf(m, item));
        EXPECT_TRUE(m.tree->GetSelection() == item);
        if (forward.size() > expected.size())
            break;
    }
    EXPECT_EQ(expected, forward);

    std::vector<wxString> backward;
    const wxTreeItemId last = NodeNamed(m, wxS("Rate R"));
    ASSERT_TRUE(last.IsOk());
    backward.push_back(NameOf(m, last));
    for (wxTreeItemId item = navigator.PreviousItemNode(last, false); item.IsOk();
         item = navigator.PreviousItemNode(item, false)) {
        backward.push_back(NameOf(m, item));
        if (backward.size() > expected.size())
            break;
    }
    EXPECT_EQ(std::vector<wxString>(expected.rbegin(), expected.rend()), backward);

    EXPECT_FALSE(navigator.NextItemNode(wxTreeItemId(), true).IsOk());
    EXPECT_FALSE(navigator.PreviousItemNode(wxTreeItemId(), true).IsOk());
}

TEST(TreeNavigatorTest, PreviousItemNodeEntersUnloadedCriteria) {
    BuildNavigationModel(wxS("Backwards"));
    TreeModel m(wxS("Backwards"), nullptr, std::nullopt, false);
    m.tree->LoadModel(m.model.get(), &m.controller, false);
    ASSERT_TRUE(m.controller.LoadCriterion(m.Root(), false));
    // From Cost, the previous item is the deepest last node under Comfort,
    // whose children were not shown yet.
    TreeNavigator navigator(m.tree);
    EXPECT_EQ(wxS("Space R"), NameOf(m, navigator.PreviousItemNode(NodeNamed(m, wxS("Cost")), false)));
    // Rating navigation from the top reaches a leaf two levels below a
    // criterion that was never expanded.
    EXPECT_EQ(wxS("Fee"), NameOf(m, navigator.GoToNext(NodeNamed(m, wxS("Space R")),
                                                       TreeNavigator::RatingNavigationKinds(), false)));
}

/// A path of ids, wanted criterion first; unknown names get an id no
/// criterion has.
ModelItemIDList PathOf(const std::map<wxString, int>& ids, std::initializer_list<const wchar_t*> names) {
    ModelItemIDList path;
    for (const wchar_t* name : names) {
        const auto found = ids.find(name);
        path.push_back(std::make_unique<ModelItemID>(found == ids.end() ? -5 : found->second, name));
    }
    return path;
}

TEST(TreeNavigatorTest, HighlightedPathAndReset) {
    const std::map<wxString, int> ids = BuildNavigationModel(wxS("Highlight"));
    TreeModel m(wxS("Highlight"), nullptr, std::nullopt, false);
    m.tree->LoadModel(m.model.get(), &m.controller, false);
    ASSERT_TRUE(m.controller.LoadCriterion(m.Root(), false));
    Criterion* cost = Find(m.Root(), wxS("Cost"));
    Criterion* comfort = Find(m.Root(), wxS("Comfort"));
    ASSERT_NE(nullptr, cost);
    ASSERT_NE(nullptr, comfort);
    ASSERT_EQ(nullptr, Find(m.Root(), wxS("Rate")));

    TreeNavigator navigator(m.tree);
    // Paths that do not match the tree answer false and highlight nothing.
    struct Bad {
        const char* what;
        std::initializer_list<const wchar_t*> path;
    };
    const Bad kBad[] = {
        {"empty", {}},
        {"not from the root", {L"Tax", L"Cost"}},
        {"unknown id", {L"Nowhere", L"Cost", L"root"}},
        {"not a child", {L"Tax", L"Comfort", L"root"}},
        {"a level left out", {L"Rate", L"Cost", L"root"}},
    };
    for (const Bad& b : kBad)
        EXPECT_FALSE(navigator.HighlightCriterionPath(m.Root(), PathOf(ids, b.path))) << b.what;
    EXPECT_FALSE(navigator.HighlightCriterionPath(nullptr, PathOf(ids, {L"root"})));
    EXPECT_FALSE(TreeNavigator(nullptr).HighlightCriterionPath(m.Root(), PathOf(ids, {L"root"})));
    ModelItemIDList withNull = PathOf(ids, {L"Cost", L"root"});
    withNull[0].reset();
    EXPECT_FALSE(navigator.HighlightCriterionPath(m.Root(), withNull));
    for (Criterion* criterion : {m.Root(), cost, comfort})
        EXPECT_FALSE(m.tree->IsBold(criterion->GetTreeItemId())) << criterion->GetName();

    // Four levels: the walk loads Tax and Rate, which had no nodes yet.
    ASSERT_TRUE(navigator.HighlightCriterionPath(m.Root(), PathOf(ids, {L"Rate", L"Tax", L"Cost", L"root"})));
    Criterion* tax = Find(m.Root(), wxS("Tax"));
    Criterion* rate = Find(m.Root(), wxS("Rate"));
    ASSERT_NE(nullptr, rate);
    const wxTreeItemId rateNode = rate->GetTreeItemId();
    ASSERT_TRUE(rateNode.IsOk());
    guitest::Settle();
    EXPECT_TRUE(m.tree->IsBold(rateNode));
    EXPECT_EQ(*wxRED, m.tree->GetItemTextColour(rateNode));
    EXPECT_TRUE(m.tree->GetSelection() == rateNode);
    EXPECT_TRUE(m.tree->IsVisible(rateNode));
    // A branch shows its "Weights" node opened.
    ASSERT_TRUE(navigator.HighlightCriterionPath(m.Root(), PathOf(ids, {L"Tax", L"Cost", L"root"})));
    EXPECT_TRUE(m.tree->IsExpanded(tax->GetWeightsItem()));
    EXPECT_TRUE(m.tree->IsBold(tax->GetTreeItemId()));
    // A failing path later leaves the earlier highlights.
    EXPECT_FALSE(navigator.HighlightCriterionPath(m.Root(), PathOf(ids, {L"Comfort", L"Cost", L"root"})));
    EXPECT_TRUE(m.tree->IsBold(rateNode));
    guitest::SaveScreenshot(m.frame, wxS("tree_highlight"));

    ResetHighlightedTreeItems(m.tree);
    for (Criterion* criterion : {rate, tax}) {
        EXPECT_FALSE(m.tree->IsBold(criterion->GetTreeItemId())) << criterion->GetName();
        EXPECT_EQ(*wxBLACK, m.tree->GetItemTextColour(criterion->GetTreeItemId())) << criterion->GetName();
    }
    // The model root keeps its own bold face; a second reset is harmless.
    EXPECT_TRUE(m.tree->IsBold(m.tree->GetModelNode()));
    ResetHighlightedTreeItems(m.tree);
    ResetHighlightedTreeItems(nullptr);
    EXPECT_TRUE(m.tree->IsBold(m.tree->GetModelNode()));

    // Highlighted nodes that are gone before the reset are never touched.
    ASSERT_TRUE(navigator.HighlightCriterionPath(m.Root(), PathOf(ids, {L"Rate", L"Tax", L"Cost", L"root"})));
    m.tree->LoadModel(m.model.get(), &m.controller, false);
    ResetHighlightedTreeItems(m.tree);
    EXPECT_TRUE(m.tree->IsBold(m.tree->GetModelNode()));
}

} // namespace
