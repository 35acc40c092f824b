// The navigation tree of the main window.
#pragma once

#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/ModelItem.h"

#include <wx/dnd.h>
#include <wx/treectrl.h>

#include <functional>

class ModelController;
class TreeDragData;
class TreeDropTarget;
class TreeNodeData;
class wxMenuBar;

/// Shows the open model as the model root, the "Alternatives",
/// "Reference Alternatives" and "Reference Ratings" groups and the criteria
/// tree. The tree owns the root and group nodes; the controller inserts,
/// relabels and removes the item nodes. Gestures on a node go to its node
/// data, which forwards them to the controller.
class KZTreeCtrl : public wxTreeCtrl {
public:
    KZTreeCtrl();
    /// menuBar: the main window's bar, from which context menus copy entries.
    KZTreeCtrl(wxWindow* parent, wxMenuBar* menuBar, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_EDIT_LABELS);
    /// Leaves the node data without a controller.
    ~KZTreeCtrl() override;

    /// Replaces the whole tree by the model's: root and groups, then every
    /// item through the controller, everything expanded. Always true.
    bool LoadModel(const wxString& rootText, AlternativeArray* alternatives, AlternativeArray* referenceAlternatives,
                   Criterion* rootCriterion, MeasurementArray* referenceRatings, ModelController* controller);

    wxTreeItemId GetModelNode() const { return modelNode_; }
    wxTreeItemId GetAlternativesNode() const { return alternativesNode_; }
    wxTreeItemId GetReferenceAlternativesNode() const { return referenceAlternativesNode_; }
    wxTreeItemId GetReferenceRatingsNode() const { return referenceRatingsNode_; }
    wxMenuBar* GetMenuBar() const { return menuBar_; }

    /// Expands everything, loading each criterion first.
    void ExpandModel();
    /// Collapses everything below the root, which stays expanded.
    void CollapseModel();
    /// Expands (or collapses) the item and, depth first, its children; a
    /// criterion is loaded before it is expanded.
    bool ExpandRecursively(bool expand, const wxTreeItemId& item, int depth);
    /// A criterion node is selected (not the root criterion when excludeRoot).
    bool IsCriterionSelected(bool excludeRoot);
    void OpenNodeEditor(const wxTreeItemId& item);
    /// The node data of the item, or null.
    TreeNodeData* GetNodeData(const wxTreeItemId& item) const;
    /// The node data of the selection, or null.
    TreeNodeData* GetSelectedNodeData() const;

    /// Drags the item's node: its model XML is the payload that targets
    /// paste while the drag runs; the system clipboard is left alone. False
    /// when the node cannot be copied.
    bool DragNode(const wxTreeItemId& item);
    /// The toolkit's drag loop unless replaced (tests script one).
    using DragLoop = std::function<wxDragResult(TreeDragData& data)>;
    void SetDragLoop(DragLoop loop) { dragLoop_ = std::move(loop); }
    TreeDropTarget* GetTreeDropTarget() const { return dropTarget_; }

    /// By sort key ignoring case; nodes without data first; ties keep the
    /// order in which the nodes were made.
    int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;

    // Event handlers, public for tests that drive them directly.
    void OnItemChosen(wxTreeEvent& event);
    void OnItemExpanding(wxTreeEvent& event);
    void OnGetTooltip(wxTreeEvent& event);
    void OnItemRightClick(wxTreeEvent& event);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    void OnKeyDown(wxTreeEvent& event);
    void OnBeginDrag(wxTreeEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnRename(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnProperties(wxCommandEvent& event);
    void OnUpdateEditCommands(wxUpdateUIEvent& event);

private:
    wxTreeItemId modelNode_;
    wxTreeItemId alternativesNode_;
    wxTreeItemId referenceAlternativesNode_;
    wxTreeItemId referenceRatingsNode_;
    wxMenuBar* menuBar_ = nullptr;
    TreeDropTarget* dropTarget_ = nullptr; // owned by the window
    DragLoop dragLoop_;

    wxDECLARE_DYNAMIC_CLASS(KZTreeCtrl);
    wxDECLARE_EVENT_TABLE();
};
