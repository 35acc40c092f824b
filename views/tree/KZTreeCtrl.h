// The navigation tree of the main window.
#pragma once

#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/ModelItem.h"
#include "model/ModelObserver.h"
#include "views/tree/TreeNodeData.h"
#include "views/tree/TypeAhead.h"

#include <wx/dnd.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Model;
class PermissionChecker;
class TreeDragData;
class TreeDropTarget;
class TreeGestures;
class wxMenuBar;

/// Shows the open model as the model root, the "Alternatives",
/// "Reference Alternatives" and "Reference Ratings" groups and the criteria
/// tree, and follows the model: nodes come and go with the items, take
/// their new names, and the whole tree is rebuilt (expanded state and
/// selection kept) when the model reloads. Gestures on a node go to its
/// node data, which hands them to the window's controller as TreeGestures.
class KZTreeCtrl : public wxTreeCtrl, public ModelObserver, public TreeNodeHost {
public:
    KZTreeCtrl();
    /// menuBar: the main window's bar, from which context menus copy entries.
    KZTreeCtrl(wxWindow* parent, wxMenuBar* menuBar, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_EDIT_LABELS);
    /// Stops following the model.
    ~KZTreeCtrl() override;

    /// Replaces the whole tree by the model's and follows it (none empties
    /// the tree): root and groups, then every item, everything expanded.
    /// Without withCriteria, criteria show only as something loads them.
    /// tick runs now and then throughout, once for each criterion shown.
    bool LoadModel(Model* model, TreeGestures* gestures, bool withCriteria = true,
                   const std::function<void()>& tick = {});
    Model* GetModel() const { return model_; }
    TreeGestures* GetGestures() const override { return gestures_; }
    /// The followed model's checker; none without a model.
    PermissionChecker* GetPermissionChecker() const override;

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
    TreeNodeData* GetNodeData(const wxTreeItemId& item) const override;
    /// The node data of the selection, or null.
    TreeNodeData* GetSelectedNodeData() const;
    /// The node data of the item's node, or null.
    TreeNodeData* FindNodeData(const ModelItem* item) const;

    // ---- nodes of items ----

    /// Inserts the node in its sorted place under the parent; takes the node
    /// data. With startEditing the node is selected and its label editor
    /// started.
    wxTreeItemId InsertNode(const wxTreeItemId& parent, int image, TreeNodeData* data, bool startEditing);
    /// The parent's child at the index, at once.
    wxTreeItemId ChildAt(const wxTreeItemId& parent, size_t index) const;
    /// The first index from first on among the parent's children, kept in
    /// order, whose data reached holds for; it must hold from some child to
    /// the last.
    size_t FirstChildWhere(const wxTreeItemId& parent, size_t first,
                           const std::function<bool(const TreeNodeData*)>& reached) const;
    /// The index among the parent's children where the data sorts.
    size_t SortedPlace(const wxTreeItemId& parent, const TreeNodeData* data) const;
    bool InsertAlternativeNode(Alternative* alternative, bool startEditing);
    /// Needs the parent's node (the model node for the root criterion).
    bool InsertCriterionNode(Criterion* criterion, bool startEditing);
    /// Only for attached measurements whose criterion has a node.
    bool InsertMeasurementNode(Measurement* measurement, bool startEditing);
    /// Gives a branch criterion its "Weights" node, once.
    void EnsureWeightsNode(Criterion* criterion);
    /// Deletes the node and its subtree; their items forget them. Inside a
    /// call of the toolkit's the nodes only retire, and go once it is over.
    void RemoveNode(const wxTreeItemId& item);
    /// How far a long step has come: done of total.
    using ProgressTold = std::function<void(long long done, long long total)>;
    /// The node of a new item is selected and its label editor started;
    /// progress hears of a group of thousands shown for the first time.
    void EditNewItemName(ModelItem* item, const ProgressTold& progress = {});
    /// Undo while the name editor is open: what was typed gives way to the
    /// name the editor opened with. With nothing typed the editor closes,
    /// the name unchanged, and the answer is false, as it is when no editor
    /// is open: the undo is then the model's.
    bool UndoNameTyping();
    /// Ends the name editor, if open, taking what was typed as the new name.
    void EndNameEditing();

    // ---- ModelObserver ----
    void ItemAdded(ModelItem* item) override;
    void CriterionLoaded(Criterion* criterion) override;
    void ItemRemoving(ModelItem* item) override;
    void ItemChanged(ModelItem* item) override;
    void ModelReloading() override;
    void ModelReloaded() override;
    void ModelClosing() override;
    /// Items forget their nodes first: the tree may be emptied by others.
    /// Inside a call of the toolkit's the nodes retire, and are deleted once
    /// it is over.
    void DeleteAllItems() override;
    /// Counts the calls of the toolkit's running on the tree: an event it
    /// sends may still use the items it names once its handlers return.
    bool ProcessEvent(wxEvent& event) override;
    /// How often the tree has been emptied. A node held across a nested
    /// event loop may be used afterwards only while this is unchanged.
    unsigned long GetClearCount() const { return clears_; }

    // ---- pasting and dragging ----

    /// Whether items of that format can be pasted now: the drag payload's
    /// format during a drag from this tree, else what the clipboard offers
    /// (as answered before the running edit command began, if it asked).
    bool Offers(const wxString& format) const override;
    /// The text to paste under that format, as UTF-8 (the drag payload
    /// during a drag); false when there is none.
    bool ReadPasteText(const wxString& format, std::string* utf8) const;
    /// True exactly while a drag that started in this tree is running.
    bool IsDragging() const override { return dragging_; }

    // ---- highlights of a solve's criterion path ----

    /// Remembers a highlighted criterion node; the node may be gone by the
    /// time the highlight is reset, so it is only ever found again by
    /// walking the tree, never dereferenced.
    void AddHighlight(const wxTreeItemId& item, int criterionId);
    /// Takes the highlighting off every remembered node still shown.
    void ResetHighlights();

    /// Drags the item's node: its model XML is the payload that targets
    /// paste while the drag runs; the system clipboard is left alone. False
    /// when the node cannot be copied.
    bool DragNode(const wxTreeItemId& item);
    /// The toolkit's drag loop unless replaced (tests script one).
    using DragLoop = std::function<wxDragResult(TreeDragData& data)>;
    void SetDragLoop(DragLoop loop) { dragLoop_ = std::move(loop); }
    TreeDropTarget* GetTreeDropTarget() const { return dropTarget_; }

    /// By sort key ignoring case; nodes without data first; ties keep the
    /// order in which the nodes were inserted.
    int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;
    static int CompareNodes(const TreeNodeData* first, const TreeNodeData* second);

    // Event handlers, public for tests that drive them directly.
    void OnItemChosen(wxTreeEvent& event);
    void OnItemExpanding(wxTreeEvent& event);
    void OnGetTooltip(wxTreeEvent& event);
    void OnPointerMoved(wxMouseEvent& event);
    void OnPointerLeft(wxMouseEvent& event);
    void OnItemRightClick(wxTreeEvent& event);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    void OnKeyDown(wxTreeEvent& event);
    /// Before the toolkit's own handling of characters.
    void OnCharTyped(wxKeyEvent& event);
    void OnBeginDrag(wxTreeEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnRename(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnProperties(wxCommandEvent& event);
    void OnUpdateEditCommands(wxUpdateUIEvent& event);

private:
    /// A character typed into the tree goes to the name it begins, as the
    /// toolkit's own tree does; false leaves the key to the tree.
    bool TypeToFind(const wxKeyEvent& key);
    /// The first node from the item on whose label starts with the prefix,
    /// case aside, in the order the tree lists its nodes all opened (groups
    /// never shown included), round from the top again once; with afterFrom
    /// the item itself is looked at last. The groups of alternatives are
    /// looked up by halving through their sorted names, not node by node.
    wxTreeItemId FindTypedName(const wxTreeItemId& from, const wxString& prefix, bool afterFrom) const;
    /// Selects the node a typed prefix found and brings it into view,
    /// laying out its group first if that has never been shown.
    void ShowTypedNode(wxTreeItemId node);
    /// Whether the node's children are leaves kept in the order of their
    /// labels (as names order), so that a prefix is found among them by
    /// halving.
    bool ChildrenSortedByName(const wxTreeItemId& node) const;
    /// The first node at or below the parent's child at index first, depth
    /// first, whose label the prefix starts.
    wxTreeItemId FirstTypedBelow(const wxTreeItemId& parent, size_t first, const wxString& prefix) const;
    /// The child's index among the parent's children.
    size_t IndexAmongChildren(const wxTreeItemId& parent, const wxTreeItemId& child) const;

    /// The nodes of every alternative, sorted, into their empty groups.
    void AppendAlternativeNodes(const std::function<void()>& tick);
    /// The tooltip of the node under the pointer; empty drops it.
    void ShowTooltip(const wxString& text);
    /// Registers the node data with this tree and returns it.
    TreeNodeData* Adopt(TreeNodeData* data);
    /// Expands the node; an alternatives group of thousands shown for the
    /// first time is laid out a slice at a time under progress (the
    /// window's own when none is given).
    void ExpandGroup(const wxTreeItemId& group, const ProgressTold& progress = {});
    /// Expands the group once the toolkit's call in hand has returned; with
    /// selectFirst its first node is then selected, if the group still is.
    void ShowGroupLater(const wxTreeItemId& group, bool selectFirst);
    /// An alternatives group of thousands that has never been shown open.
    bool AwaitsFirstShowing(const wxTreeItemId& group) const;
    /// Makes the group's nodes anew under it, open, a slice at a time.
    void LayOutInSlices(const wxTreeItemId& group, const ProgressTold& progress);
    /// Re-sorts the node among its siblings after its key changed; inside a
    /// call of the toolkit's, or while a label editor is open, the move
    /// waits.
    void Resort(const wxTreeItemId& item);
    /// Whether a call of the toolkit's is running on the tree.
    bool InToolkitCall() const { return toolkitCalls_ > 0; }
    /// Whether any waiting work can be done now, a call of the toolkit's
    /// aside.
    bool CanSettle() const;
    /// Does the waiting work once the loop has turned, when no call of the
    /// toolkit's runs.
    void FinishLater();
    void FinishWaitingWork();
    /// Deletes the retired nodes, then puts the waiting nodes in their places
    /// (not under an open label editor) and opens the waiting groups.
    void SettleNodes();
    /// Takes every waiting node of a parent out before any goes back, so
    /// that no place is looked for among siblings not yet in order.
    void PlaceWaitingNodes();
    /// Deletes the node, whose items have forgotten it already; its parent
    /// keeps a button only while something is left to open.
    void DeleteForgotten(const wxTreeItemId& item);
    /// The node and everything below it forget their items and retire; the
    /// selection leaves them now, and the nodes go once the toolkit is done.
    void RetireNodes(const wxTreeItemId& item);
    /// Every node retires, as the tree is emptied.
    void RetireAll();
    /// The parent's children wait to be put in order.
    bool IsUnsettled(const wxTreeItemId& parent) const;
    /// Builds the reloaded model's tree, its collapsed criteria and its
    /// selection as they were.
    void ShowReloadedModel();
    /// Visits the node and everything below it, depth first, until the
    /// visitor answers false.
    void ForEachNode(const wxTreeItemId& from, const std::function<bool(const wxTreeItemId&)>& visit) const;
    /// Every item under the node (the node's own included) forgets its node.
    void ForgetItems(const wxTreeItemId& item);
    /// The parent criterion lost its last child: its "Weights" node goes
    /// and it shows as a leaf.
    void ShowAsLeaf(Criterion* criterion);
    /// The node of the criterion of a key, or of an item kind and id.
    wxTreeItemId FindNodeByKey(ModelItemKind kind, int id) const;
    /// Asks the clipboard which of the selected node's paste formats it
    /// offers, for Offers to answer from; false when an ask is already
    /// running further up the stack.
    bool AskClipboard();

    struct Highlight {
        void* node;
        int criterionId;
    };
    std::vector<Highlight> highlights_;
    std::uint64_t dragSerial_ = 0;

    Model* model_ = nullptr;
    TreeGestures* gestures_ = nullptr;
    unsigned long nextSequence_ = 0;
    bool dragging_ = false;
    bool bulkLoading_ = false;
    bool askingClipboard_ = false;
    // The caller's tick while LoadModel runs, for each criterion shown.
    std::function<void()> loadTick_;
    unsigned long clears_ = 0;
    // The clipboard's answers while an edit command runs.
    std::optional<std::set<wxString>> offered_;
    // The pointer left the tree: no node may bring its tooltip back.
    bool pointerLeft_ = false;
    wxString dragFormat_;
    std::string dragText_; // UTF-8, as the clipboard's reader gives it
    // What a reload keeps: criteria that were collapsed, and the selection.
    std::vector<int> collapsedCriteria_;
    std::optional<std::pair<ModelItemKind, int>> reloadSelection_;
    wxTreeItemId modelNode_;
    wxTreeItemId alternativesNode_;
    wxTreeItemId referenceAlternativesNode_;
    wxTreeItemId referenceRatingsNode_;
    // Groups laid out once: the toolkit keeps their labels measured.
    std::set<void*> laidOut_;
    // The node data of groups being laid out a slice at a time, not yet
    // back in the tree: a removed item or an emptied tree drops its entry.
    std::vector<std::vector<TreeNodeData*>*> slicing_;
    // Calls of the toolkit's running on the tree, each of which may still
    // use the items it named after its handlers return: nodes are deleted or
    // made anew only when none runs, after a turn of the loop.
    int toolkitCalls_ = 0;
    bool finishQueued_ = false;
    // Retired nodes, shown without their items until they can be deleted.
    std::vector<wxTreeItemId> retired_;
    // Items whose nodes wait to be put in their sorted places.
    std::vector<ModelItem*> waitingMoves_;
    // Parents whose children wait for either: a place is not looked for by
    // halving there until they are done.
    std::set<void*> unsettled_;
    // Groups whose first showing waits: reference group, select its first.
    std::vector<std::pair<bool, bool>> groupsToShow_;
    // The whole tree retired: emptied, and the model shown again, later.
    enum class Rebuild { Nothing, Empty, Load, Reload };
    Rebuild rebuild_ = Rebuild::Nothing;
    bool rebuildWithCriteria_ = true;
    bool settling_ = false;
    // The node whose name editor was opened last.
    wxTreeItemId nameEditNode_;
    wxMenuBar* menuBar_ = nullptr;
    TreeDropTarget* dropTarget_ = nullptr; // owned by the window
    DragLoop dragLoop_;
    // The name typed so far.
    TypeAhead typeAhead_;

    wxDECLARE_DYNAMIC_CLASS(KZTreeCtrl);
    wxDECLARE_EVENT_TABLE();
};
