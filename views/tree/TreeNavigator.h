// Walks the model tree in tree order: to the next or previous rating or
// weighting, item by item, and down a criterion path that is highlighted.
#pragma once

#include "model/ModelItem.h"
#include "storage/ModelItemID.h"

#include <wx/treebase.h>

#include <vector>

class Criterion;
class KZTreeCtrl;

/// A short-lived walker over the tree it is given (not owned). The criteria
/// tree is loaded lazily, so every walk loads a criterion before it steps
/// into it; a criterion that fails to load counts as a leaf.
class TreeNavigator {
public:
    /// Node kinds at which a walk stops.
    using KindList = std::vector<ModelItemKind>;

    explicit TreeNavigator(KZTreeCtrl* tree);

    /// Ratings, and leaf criteria that have none yet.
    static const KindList& RatingNavigationKinds();
    /// Criteria weightings, decision-maker weightings and empty "Weights" nodes.
    static const KindList& WeightingNavigationKinds();

    /// The next leaf of one of the kinds after the start, wrapping around to
    /// the top once; it is made visible and selected, and with open its node
    /// is opened (a ruler opens its editor). None without a start.
    wxTreeItemId GoToNext(const wxTreeItemId& start, const KindList& kinds, bool open);
    /// The previous one, wrapping around to the end of the tree once.
    wxTreeItemId GoToPrevious(const wxTreeItemId& start, const KindList& kinds, bool open);
    /// The next node that holds a model item, stepping over the root, the
    /// groups and the "Weights" nodes; with select it is selected.
    wxTreeItemId NextItemNode(const wxTreeItemId& start, bool select);
    wxTreeItemId PreviousItemNode(const wxTreeItemId& start, bool select);
    /// Loads the criteria along the path (ids from the wanted criterion up to
    /// the root criterion) and shows the wanted one in bold red, expanded and
    /// selected. False, highlighting nothing, when the path does not match.
    bool HighlightCriterionPath(Criterion* rootCriterion, const ModelItemIDList& path);

    // Building blocks.

    wxTreeItemId NextLeaf(const wxTreeItemId& item);
    wxTreeItemId PreviousLeaf(const wxTreeItemId& item);
    /// Steps leaf by leaf until a leaf of one of the kinds (or one without
    /// node data); that leaf is shown, selected and, with open, opened.
    wxTreeItemId FindLeafOfKind(const wxTreeItemId& start, bool forward, const KindList& kinds, bool open);
    wxTreeItemId NextInOrder(const wxTreeItemId& item);
    wxTreeItemId PreviousInOrder(const wxTreeItemId& item);

private:
    /// Has node data and, for a criterion, loads.
    bool CanEnter(const wxTreeItemId& item);
    bool HasChildNodes(const wxTreeItemId& item) const;
    /// The next (or previous) sibling once the parent has all its children.
    wxTreeItemId SiblingOf(const wxTreeItemId& item, bool next);
    /// Down through first (or last) children while a node can be entered.
    wxTreeItemId DescendFirst(wxTreeItemId item);
    wxTreeItemId DescendLast(wxTreeItemId item);
    bool IsOfKind(const wxTreeItemId& item, const KindList& kinds) const;
    /// Shows and selects the item, then opens it when asked.
    void Reach(const wxTreeItemId& item, bool open);

    KZTreeCtrl* tree_;
};

/// Takes the highlighting of every criterion that HighlightCriterionPath
/// marked off again and forgets them; harmless when there are none, or
/// when their nodes are gone.
void ResetHighlightedTreeItems(KZTreeCtrl* tree);
