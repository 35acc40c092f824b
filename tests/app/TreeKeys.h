// The keyboard in the model tree, tried as a user tries it: End goes to the
// last node the tree shows, Return opens that node's page.
#pragma once

#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "model/Measurement.h"
#include "views/rulers/RulerView.h"
#include "views/tree/KZTreeCtrl.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

/// The last node the tree shows: the last child of each expanded node down.
inline wxTreeItemId LastShownNode(KZTreeCtrl* tree) {
    wxTreeItemId node = tree->GetRootItem();
    while (node.IsOk() && tree->IsExpanded(node) && tree->GetChildrenCount(node, false) > 0)
        node = tree->GetLastChild(node);
    return node;
}

/// Return sent to whatever control has the keyboard, the node of that name
/// selected: its page opens.
inline void ReturnOpensThePageOf(const wxString& node) {
    MainFrame* frame = apprun::Frame();
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(guitest::PumpUntil(
        [&] {
            const RulerView* ruler = frame->GetController().GetCurrentEditor();
            return ruler && ruler->GetMeasurement() && ruler->GetMeasurement()->GetName() == node;
        },
        "Return to open the node's page"));
}

/// End and Return sent to whatever control has the keyboard: the tree's
/// last node, of that name, is selected and its page opens.
inline void EndAndReturnOpenTheLastPage(const wxString& lastNode) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    KZTreeCtrl* tree = frame->GetTree();
    const wxTreeItemId last = LastShownNode(tree);
    ASSERT_TRUE(last.IsOk());
    ASSERT_EQ(lastNode, tree->GetItemText(last));
    wxUIActionSimulator keys;
    keys.Char(WXK_END);
    ASSERT_TRUE(guitest::PumpUntil([&] { return tree->GetSelection() == last; }, "End to select the last node"));
    ReturnOpensThePageOf(lastNode);
}

/// With the keyboard in the tree, End selects the last node the tree
/// shows; label is that node's.
inline void EndSelectsTheLastNode(wxString& label) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    KZTreeCtrl* tree = frame->GetTree();
    const wxTreeItemId last = LastShownNode(tree);
    ASSERT_TRUE(last.IsOk());
    label = tree->GetItemText(last);
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard in the tree"));
    wxUIActionSimulator keys;
    keys.Char(WXK_END);
    ASSERT_TRUE(guitest::PumpUntil([&] { return tree->GetSelection() == last; }, "End to select the last node"));
}

/// End and Return once more, the tree perhaps built anew since: End selects
/// the last node again, by its name, and Return opens its page.
inline void EndAndReturnOpenThePageAgain(const wxString& lastNode) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    KZTreeCtrl* tree = frame->GetTree();
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree); }, "the keyboard back in the tree"));
    wxUIActionSimulator keys;
    keys.Char(WXK_END);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return tree->GetSelection().IsOk() && tree->GetItemText(tree->GetSelection()) == lastNode; },
        "End to select the ruler again"));
    ReturnOpensThePageOf(lastNode);
}
