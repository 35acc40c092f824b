#include "views/tree/KZTreeCtrl.h"

#include "model/Model.h"
#include "model/NameOrder.h"
#include "model/PermissionChecker.h"
#include "storage/WeightingMode.h"
#include "views/shared/ItemIcons.h"
#include "views/commands/ClipboardObjects.h"
#include "views/commands/ItemCommands.h"
#include "views/tree/TreeDragDrop.h"
#include "views/tree/TreeGestures.h"
#include "views/tree/TreeCommandIds.h"
#include "views/tree/TreeNodeData.h"
#include "views/shared/UiDrawing.h"
#include "views/shared/ViewTexts.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <map>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(KZTreeCtrl, wxTreeCtrl);

namespace {
/// Keeps a load's tick for as long as the load runs.
struct HeldTick {
    HeldTick(std::function<void()>& held, const std::function<void()>& tick) : held_(held), before_(held) {
        held_ = tick;
    }
    ~HeldTick() { held_ = std::move(before_); }
    HeldTick(const HeldTick&) = delete;
    HeldTick& operator=(const HeldTick&) = delete;

private:
    std::function<void()>& held_;
    std::function<void()> before_;
};
/// Drops the clipboard's answers when an edit command ends.
struct ForgetAnswers {
    std::optional<std::set<wxString>>& answers;
    ~ForgetAnswers() { answers.reset(); }
};
/// Counts a call of the toolkit's for as long as it runs.
struct ToolkitCall {
    explicit ToolkitCall(int& calls) : calls_(calls) { ++calls_; }
    ~ToolkitCall() { --calls_; }
    ToolkitCall(const ToolkitCall&) = delete;
    ToolkitCall& operator=(const ToolkitCall&) = delete;

private:
    int& calls_;
};
// The most nodes a group may hold and still come up expanded on open.
constexpr size_t kLargestExpandedGroup = 1000;
// Nodes made between two calls of a load's tick.
constexpr size_t kTickEvery = 4096;
// Nodes of a group shown for the first time that the toolkit measures
// between two turns of the loop: some 20 ms of text layout on a busy machine.
constexpr size_t kLayoutSlice = 1024;
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(KZTreeCtrl, wxTreeCtrl)
    EVT_TREE_ITEM_ACTIVATED(wxID_ANY, KZTreeCtrl::OnItemChosen)
    EVT_TREE_ITEM_EXPANDING(wxID_ANY, KZTreeCtrl::OnItemExpanding)
    EVT_TREE_ITEM_GETTOOLTIP(wxID_ANY, KZTreeCtrl::OnGetTooltip)
    EVT_MOTION(KZTreeCtrl::OnPointerMoved)
    EVT_LEAVE_WINDOW(KZTreeCtrl::OnPointerLeft)
    EVT_TREE_ITEM_RIGHT_CLICK(wxID_ANY, KZTreeCtrl::OnItemRightClick)
    EVT_TREE_BEGIN_LABEL_EDIT(wxID_ANY, KZTreeCtrl::OnBeginLabelEdit)
    EVT_TREE_END_LABEL_EDIT(wxID_ANY, KZTreeCtrl::OnEndLabelEdit)
    EVT_TREE_KEY_DOWN(wxID_ANY, KZTreeCtrl::OnKeyDown)
    EVT_CHAR(KZTreeCtrl::OnCharTyped)
    EVT_TREE_BEGIN_DRAG(wxID_ANY, KZTreeCtrl::OnBeginDrag)

    EVT_MENU(TreeCommandIds::Cut, KZTreeCtrl::OnCut)
    EVT_MENU(TreeCommandIds::Copy, KZTreeCtrl::OnCopy)
    EVT_MENU(TreeCommandIds::Paste, KZTreeCtrl::OnPaste)
    EVT_MENU(TreeCommandIds::Rename, KZTreeCtrl::OnRename)
    EVT_MENU(TreeCommandIds::Delete, KZTreeCtrl::OnDelete)
    EVT_MENU(TreeCommandIds::Properties, KZTreeCtrl::OnProperties)
    EVT_UPDATE_UI_RANGE(TreeCommandIds::Cut, TreeCommandIds::EditLast, KZTreeCtrl::OnUpdateEditCommands)
wxEND_EVENT_TABLE()
// clang-format on

KZTreeCtrl::KZTreeCtrl() = default;

KZTreeCtrl::KZTreeCtrl(wxWindow* parent, wxMenuBar* menuBar, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style)
    : wxTreeCtrl(parent, id, pos, size, style, wxDefaultValidator, wxS("treeCtrl")), menuBar_(menuBar) {
    dropTarget_ = new TreeDropTarget(this, this);
    SetDropTarget(dropTarget_);
}

KZTreeCtrl::~KZTreeCtrl() {
    // The items outlive the nodes they point at.
    if (model_ && modelNode_.IsOk())
        ForgetItems(modelNode_);
    if (model_)
        model_->RemoveObserver(this);
    model_ = nullptr;
    gestures_ = nullptr;
    menuBar_ = nullptr;
}

TreeNodeData* KZTreeCtrl::GetNodeData(const wxTreeItemId& item) const {
    return item.IsOk() ? static_cast<TreeNodeData*>(GetItemData(item)) : nullptr;
}

TreeNodeData* KZTreeCtrl::GetSelectedNodeData() const {
    return GetNodeData(GetSelection());
}

TreeNodeData* KZTreeCtrl::FindNodeData(const ModelItem* item) const {
    // A decision maker has no node here: the tree item it keeps is one of
    // the decision makers dialog's, whose data is no node data of ours.
    if (!item || item->GetItemKind() == ItemKindDecisionMaker)
        return nullptr;
    TreeNodeData* node = GetNodeData(item->GetTreeItemId());
    return node && node->GetItem() == item ? node : nullptr;
}

PermissionChecker* KZTreeCtrl::GetPermissionChecker() const {
    return model_ ? &model_->GetPermissionChecker() : nullptr;
}

TreeNodeData* KZTreeCtrl::Adopt(TreeNodeData* data) {
    if (data)
        data->SetTree(this, nextSequence_++);
    return data;
}

bool KZTreeCtrl::LoadModel(Model* model, TreeGestures* gestures, bool withCriteria, const std::function<void()>& tick) {
    if (model_ != model) {
        if (model_)
            model_->RemoveObserver(this);
        model_ = model;
        if (model_)
            model_->AddObserver(this);
    }
    gestures_ = gestures;
    if (InToolkitCall()) {
        // The toolkit may still use the nodes it named: they retire now, and
        // the tree is built once it is done.
        RetireAll();
        rebuild_ = model_ ? Rebuild::Load : Rebuild::Empty;
        rebuildWithCriteria_ = withCriteria;
        return true;
    }
    // One layout and paint for the whole tree, not one per node.
    wxWindowUpdateLocker frozen(this);
    DeleteAllItems();
    if (!model_)
        return true;
    // Showing the criteria loads each from the file, a few queries apiece:
    // thousands take seconds, through which the caller's progress must go on.
    const HeldTick held{loadTick_, tick};

    modelNode_ = AddRoot(model_->GetName(), IconIndex(ItemIcon::ModelRoot), -1, Adopt(new TreeNodeData()));
    SetItemBold(modelNode_, true);
    alternativesNode_ =
        AppendItem(modelNode_, wxGetTranslation(UiTexts::Alternatives), IconIndex(ItemIcon::Alternatives), -1,
                   Adopt(new AlternativeGroupNodeData(model_->GetAlternatives(), false)));
    referenceAlternativesNode_ = AppendItem(
        modelNode_, wxGetTranslation(UiTexts::ReferenceAlternatives), IconIndex(ItemIcon::ReferenceAlternatives), -1,
        Adopt(new AlternativeGroupNodeData(model_->GetReferenceAlternatives(), true)));
    referenceRatingsNode_ =
        AppendItem(modelNode_, wxGetTranslation(UiTexts::ReferenceRatings), IconIndex(ItemIcon::ReferenceRatings), -1,
                   Adopt(new ReferenceRatingGroupNodeData(model_->GetReferenceRatings())));

    AppendAlternativeNodes(tick);
    // Appended first and sorted once.
    bulkLoading_ = true;
    for (size_t i = 0; model_->GetReferenceRatings() && i < model_->GetReferenceRatings()->GetCount(); ++i)
        InsertMeasurementNode(model_->GetReferenceRatings()->Item(i), false);
    bulkLoading_ = false;
    SortChildren(referenceRatingsNode_);
    for (const wxTreeItemId& group : {alternativesNode_, referenceAlternativesNode_, referenceRatingsNode_})
        SetItemHasChildren(group, GetChildrenCount(group, false) > 0);
    if (Criterion* root = withCriteria ? model_->GetRootCriterion() : nullptr) {
        if (root->IsLoaded())
            CriterionLoaded(root);
        else if (gestures_)
            gestures_->LoadCriterion(root, false);
    }

    Expand(modelNode_);
    SelectItem(modelNode_);
    SetFocus();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(modelNode_, cookie); child.IsOk();
         child = GetNextChild(modelNode_, cookie)) {
        // A group of thousands stays folded: shown open it would only bury
        // the criteria, and laying it out costs a text measurement per node.
        const bool group =
            child == alternativesNode_ || child == referenceAlternativesNode_ || child == referenceRatingsNode_;
        if (group && GetChildrenCount(child, false) > kLargestExpandedGroup)
            continue;
        ExpandRecursively(true, child, -1);
    }
    const wxTreeItemId selection = GetSelection();
    ScrollTo(selection.IsOk() ? selection : modelNode_);
    return true;
}

// ---- nodes of items ----

int KZTreeCtrl::CompareNodes(const TreeNodeData* a, const TreeNodeData* b) {
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    const int byKey = nameorder::Compare(a->GetSortPrefix(), a->GetSortName(), b->GetSortPrefix(), b->GetSortName());
    if (byKey != 0)
        return byKey;
    // The toolkit's sort is not stable: the order of insertion stands in.
    return a->GetSequence() < b->GetSequence() ? -1 : (a->GetSequence() > b->GetSequence() ? 1 : 0);
}

wxTreeItemId KZTreeCtrl::ChildAt(const wxTreeItemId& parent, size_t index) const {
    // The tree here is the toolkit's generic one, whose child cookie is the
    // child's index: a sibling is reached at once, not by a walk.
    wxTreeItemIdValue cookie = reinterpret_cast<wxTreeItemIdValue>(index);
    return GetNextChild(parent, cookie);
}

size_t KZTreeCtrl::FirstChildWhere(const wxTreeItemId& parent, size_t first,
                                   const std::function<bool(const TreeNodeData*)>& reached) const {
    // By halving: a group of a hundred thousand is looked at a few times.
    size_t low = first;
    size_t high = GetChildrenCount(parent, false);
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (reached(GetNodeData(ChildAt(parent, middle))))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

size_t KZTreeCtrl::SortedPlace(const wxTreeItemId& parent, const TreeNodeData* data) const {
    // After any equal ones: no re-sort of the rest.
    return FirstChildWhere(parent, 0, [data](const TreeNodeData* child) { return CompareNodes(child, data) > 0; });
}

wxTreeItemId KZTreeCtrl::InsertNode(const wxTreeItemId& parent, int image, TreeNodeData* data, bool startEditing) {
    std::unique_ptr<TreeNodeData> owned(data);
    ModelItem* item = data ? data->GetItem() : nullptr;
    if (!item || !parent.IsOk())
        return wxTreeItemId();
    Adopt(data);
    wxTreeItemId node;
    bool waits = false;
    if (bulkLoading_) {
        node = AppendItem(parent, item->GetDisplayName(), image, -1, owned.release());
    } else if (IsUnsettled(parent)) {
        // Siblings that wait for their places are not in order yet: no place
        // is found among them by halving, and the node waits with them.
        node = AppendItem(parent, item->GetDisplayName(), image, -1, owned.release());
        waitingMoves_.push_back(item);
        waits = true;
    } else if (const wxTreeItemId last = GetLastChild(parent);
               !last.IsOk() || CompareNodes(GetNodeData(last), data) <= 0) {
        // After the last sibling, as most new and imported items go.
        node = AppendItem(parent, item->GetDisplayName(), image, -1, owned.release());
    } else {
        // In its sorted place among the siblings, found by halving: no
        // re-sort of the rest, and an import of thousands that all sort
        // before one sibling looks at a few each, not at all before it.
        node = InsertItem(parent, SortedPlace(parent, data), item->GetDisplayName(), image, -1, owned.release());
    }
    item->SetTreeItemId(node);
    SetItemHasChildren(parent, true);
    if (waits && !InToolkitCall() && !GetEditControl())
        SettleNodes();
    // Settled, the node may have been made anew in its place.
    node = item->GetTreeItemId();
    if (startEditing && node.IsOk()) {
        Expand(parent);
        SelectItem(node);
        EditLabel(node);
    }
    return node;
}

void KZTreeCtrl::EnsureWeightsNode(Criterion* criterion) {
    if (!criterion || !criterion->IsBranch())
        return;
    if (criterion->GetWeightsItem().IsOk() || !FindNodeData(criterion))
        return;
    const wxTreeItemId node = criterion->GetTreeItemId();
    criterion->SetWeightsItem(InsertItem(node, 0, wxGetTranslation(UiTexts::Weights), IconIndex(ItemIcon::Weights), -1,
                                         Adopt(new WeightsNodeData(criterion))));
}

void KZTreeCtrl::AppendAlternativeNodes(const std::function<void()>& tick) {
    // The groups can hold a hundred thousand: each name is lowered once and
    // the nodes are sorted before they go in, in the order CompareNodes
    // gives (a name without prefix, ignoring case, then the order of
    // insertion), rather than sorted by the control a comparison at a time.
    struct Entry {
        wxString key;
        TreeNodeData* data;
    };
    std::vector<Entry> entries;
    for (AlternativeArray* alternatives : {model_->GetAlternatives(), model_->GetReferenceAlternatives()}) {
        if (!alternatives)
            continue;
        entries.reserve(entries.size() + alternatives->GetCount());
        for (Alternative* alternative : *alternatives) {
            if (!alternative || FindNodeData(alternative))
                continue;
            entries.push_back({nameorder::Folded(alternative->GetName()), Adopt(new AlternativeNodeData(alternative))});
            if (tick && entries.size() % kTickEvery == 0)
                tick();
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int byKey = a.key.compare(b.key);
        return byKey != 0 ? byKey < 0 : a.data->GetSequence() < b.data->GetSequence();
    });
    if (tick)
        tick();
    const int ordinaryImage = IconIndex(ItemIcon::Alternative);
    const int referenceImage = IconIndex(ItemIcon::ReferenceAlternative);
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        if (tick && i % kTickEvery == kTickEvery - 1)
            tick();
        auto* alternative = static_cast<Alternative*>(entry.data->GetItem());
        const bool reference = alternative->IsReference();
        alternative->SetTreeItemId(AppendItem(reference ? referenceAlternativesNode_ : alternativesNode_,
                                              alternative->GetDisplayName(), reference ? referenceImage : ordinaryImage,
                                              -1, entry.data));
    }
}

bool KZTreeCtrl::InsertAlternativeNode(Alternative* alternative, bool startEditing) {
    if (!alternative || FindNodeData(alternative))
        return false;
    const bool reference = alternative->IsReference();
    const wxTreeItemId parent = reference ? referenceAlternativesNode_ : alternativesNode_;
    const int image = IconIndex(reference ? ItemIcon::ReferenceAlternative : ItemIcon::Alternative);
    return InsertNode(parent, image, new AlternativeNodeData(alternative), startEditing).IsOk();
}

bool KZTreeCtrl::InsertCriterionNode(Criterion* criterion, bool startEditing) {
    if (!criterion || !modelNode_.IsOk())
        return false;
    if (FindNodeData(criterion))
        return true;
    const int image = IconIndex(criterion->IsBranch() ? ItemIcon::BranchCriterion : ItemIcon::LeafCriterion);
    Criterion* parent = criterion->GetParent();
    wxTreeItemId node;
    if (!parent) {
        node = InsertNode(modelNode_, image, new CriterionNodeData(criterion), startEditing);
        if (!node.IsOk())
            return false;
        EnsureWeightsNode(criterion);
    } else {
        if (!FindNodeData(parent))
            return false;
        const wxTreeItemId parentNode = parent->GetTreeItemId();
        SetItemImage(parentNode, IconIndex(ItemIcon::BranchCriterion), wxTreeItemIcon_Normal);
        SetItemImage(parentNode, IconIndex(ItemIcon::BranchCriterion), wxTreeItemIcon_Selected);
        SetItemHasChildren(parentNode, true);
        EnsureWeightsNode(parent);
        node = InsertNode(parentNode, image, new CriterionNodeData(criterion), startEditing);
        if (!node.IsOk())
            return false;
    }
    SetItemHasChildren(node, criterion->IsBranch() || criterion->GetMeasurementCount() > 0);
    return true;
}

bool KZTreeCtrl::InsertMeasurementNode(Measurement* measurement, bool startEditing) {
    if (!measurement || !measurement->IsAttached() || FindNodeData(measurement))
        return false;
    Criterion* criterion = measurement->GetCriterion();
    if (!measurement->IsReference() && !FindNodeData(criterion))
        return false;
    const bool readOnly = measurement->IsReadOnly();
    wxTreeItemId parent;
    ItemIcon icon = ItemIcon::Rating;
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating:
            if (measurement->IsReference()) {
                icon = ItemIcon::ReferenceRating;
                parent = referenceRatingsNode_;
            } else if (criterion) {
                icon = readOnly ? ItemIcon::ReadOnlyRating : ItemIcon::Rating;
                parent = criterion->GetTreeItemId();
            }
            break;
        case MeasurementCriteriaWeighting:
            EnsureWeightsNode(criterion);
            icon = readOnly ? ItemIcon::ReadOnlyWeighting : ItemIcon::Weighting;
            if (criterion)
                parent = criterion->GetWeightsItem();
            break;
        case MeasurementDMWeighting:
            icon = readOnly ? ItemIcon::ReadOnlyDMWeighting : ItemIcon::DMWeighting;
            if (criterion && model_ && model_->GetWeightParadigm() == WeightingModePerCriterion) {
                parent = criterion->GetTreeItemId();
            } else if (criterion) {
                EnsureWeightsNode(criterion);
                parent = criterion->GetWeightsItem();
            }
            break;
        default:
            break;
    }
    return InsertNode(parent, IconIndex(icon), new MeasurementNodeData(measurement), startEditing).IsOk();
}

void KZTreeCtrl::ForEachNode(const wxTreeItemId& from, const std::function<bool(const wxTreeItemId&)>& visit) const {
    // Depth first without recursion: criteria trees can be deep.
    std::vector<wxTreeItemId> pending;
    if (from.IsOk())
        pending.push_back(from);
    while (!pending.empty()) {
        const wxTreeItemId node = pending.back();
        pending.pop_back();
        if (!visit(node))
            return;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie))
            pending.push_back(child);
    }
}

void KZTreeCtrl::ForgetItems(const wxTreeItemId& item) {
    // Retired nodes below go with this one: none may be deleted twice.
    std::set<void*> within;
    ForEachNode(item, [this, &within](const wxTreeItemId& node) {
        if (!retired_.empty())
            within.insert(node.GetID());
        TreeNodeData* data = GetNodeData(node);
        if (!data)
            return true;
        if (ModelItem* modelItem = data->GetItem()) {
            modelItem->SetTreeItemId(ModelTreeItemId());
            if (!waitingMoves_.empty())
                waitingMoves_.erase(std::remove(waitingMoves_.begin(), waitingMoves_.end(), modelItem),
                                    waitingMoves_.end());
        }
        if (auto* weights = dynamic_cast<WeightsNodeData*>(data);
            weights && weights->GetCriterion() && weights->GetCriterion()->GetWeightsItem() == node)
            weights->GetCriterion()->SetWeightsItem(ModelTreeItemId());
        data->Retire();
        return true;
    });
    if (!within.empty())
        retired_.erase(std::remove_if(retired_.begin(), retired_.end(),
                                      [&within](const wxTreeItemId& node) { return within.count(node.GetID()) > 0; }),
                       retired_.end());
}

bool KZTreeCtrl::CanSettle() const {
    // Moves wait for an open label editor to go, without a turn of the loop
    // each: its end, or the next event the tree gets, brings them.
    return rebuild_ != Rebuild::Nothing || !retired_.empty() || !groupsToShow_.empty() ||
           (!waitingMoves_.empty() && !GetEditControl());
}

bool KZTreeCtrl::IsUnsettled(const wxTreeItemId& parent) const {
    return parent.IsOk() && unsettled_.count(parent.GetID()) > 0;
}

bool KZTreeCtrl::ProcessEvent(wxEvent& event) {
    // The waiting work itself comes as such a call, after a turn of the loop.
    if (event.GetEventType() == wxEVT_ASYNC_METHOD_CALL)
        return wxTreeCtrl::ProcessEvent(event);
    bool processed = false;
    {
        const ToolkitCall call(toolkitCalls_);
        processed = wxTreeCtrl::ProcessEvent(event);
    }
    // The toolkit may go on with the items of the event once it returns (a
    // right click builds its menu event after the click's handler): what
    // waits is done once the loop has turned.
    if (!InToolkitCall() && CanSettle())
        FinishLater();
    return processed;
}

void KZTreeCtrl::FinishLater() {
    if (finishQueued_)
        return;
    finishQueued_ = true;
    CallAfter(&KZTreeCtrl::FinishWaitingWork);
}

void KZTreeCtrl::FinishWaitingWork() {
    finishQueued_ = false;
    // Run in a loop nested in a call of the toolkit's (a menu, a box): the
    // end of that call brings the work again.
    if (InToolkitCall())
        return;
    SettleNodes();
}

void KZTreeCtrl::SettleNodes() {
    if (settling_)
        return;
    settling_ = true;
    if (const Rebuild rebuild = rebuild_; rebuild != Rebuild::Nothing) {
        rebuild_ = Rebuild::Nothing;
        if (rebuild == Rebuild::Reload)
            ShowReloadedModel();
        else if (rebuild == Rebuild::Load && model_)
            LoadModel(model_, gestures_, rebuildWithCriteria_);
        else
            DeleteAllItems();
    }
    std::vector<wxTreeItemId> retired;
    retired.swap(retired_);
    for (const wxTreeItemId& node : retired)
        DeleteForgotten(node);
    // No node moves under an open label editor: its end brings the moves.
    if (!GetEditControl()) {
        PlaceWaitingNodes();
        unsettled_.clear();
    }
    std::vector<std::pair<bool, bool>> groups;
    groups.swap(groupsToShow_);
    const unsigned long clears = clears_;
    for (const auto& [reference, selectFirst] : groups) {
        if (clears != clears_)
            break;
        const wxTreeItemId shown = reference ? referenceAlternativesNode_ : alternativesNode_;
        ExpandGroup(shown);
        if (selectFirst && clears == clears_ && GetSelection() == shown && IsExpanded(shown))
            if (const wxTreeItemId first = ChildAt(shown, 0); first.IsOk())
                SelectItem(first);
    }
    settling_ = false;
    // What came while the groups were shown under their progress.
    if (CanSettle())
        FinishLater();
}

void KZTreeCtrl::RetireNodes(const wxTreeItemId& item) {
    const wxTreeItemId parent = GetItemParent(item);
    const auto within = [this, &item](wxTreeItemId node) {
        for (; node.IsOk(); node = GetItemParent(node))
            if (node == item)
                return true;
        return false;
    };
    // No editor may go on with a node whose item is gone.
    if (GetEditControl() && within(nameEditNode_))
        EndEditLabel(nameEditNode_, true);
    // The selection leaves at once, for where the toolkit would put it once
    // the nodes go: the next sibling that stays, else the parent.
    if (const wxTreeItemId selection = GetSelection(); selection.IsOk() && within(selection)) {
        wxTreeItemId next = GetNextSibling(item);
        while (next.IsOk() && GetNodeData(next) && GetNodeData(next)->IsRetired())
            next = GetNextSibling(next);
        if (!next.IsOk())
            next = parent;
        if (next.IsOk())
            SelectItem(next);
    }
    ForgetItems(item);
    retired_.push_back(item);
    if (parent.IsOk())
        unsettled_.insert(parent.GetID());
    Refresh();
}

void KZTreeCtrl::RemoveNode(const wxTreeItemId& item) {
    if (!item.IsOk())
        return;
    if (InToolkitCall()) {
        RetireNodes(item);
        return;
    }
    ForgetItems(item);
    DeleteForgotten(item);
}

void KZTreeCtrl::DeleteForgotten(const wxTreeItemId& item) {
    const wxTreeItemId parent = GetItemParent(item);
    Delete(item);
    if (parent.IsOk()) {
        TreeNodeData* parentData = GetNodeData(parent);
        SetItemHasChildren(parent, GetChildrenCount(parent, false) > 0 || (parentData && parentData->HasContent()));
    }
}

void KZTreeCtrl::ShowAsLeaf(Criterion* criterion) {
    if (!FindNodeData(criterion))
        return;
    const wxTreeItemId node = criterion->GetTreeItemId();
    if (const wxTreeItemId weights = criterion->GetWeightsItem(); weights.IsOk())
        RemoveNode(weights);
    criterion->SetWeightsItem(ModelTreeItemId());
    SetItemImage(node, IconIndex(ItemIcon::LeafCriterion), wxTreeItemIcon_Normal);
    SetItemImage(node, IconIndex(ItemIcon::LeafCriterion), wxTreeItemIcon_Selected);
    SetItemHasChildren(node, GetChildrenCount(node, false) > 0);
}

void KZTreeCtrl::Resort(const wxTreeItemId& item) {
    const wxTreeItemId parent = GetItemParent(item);
    TreeNodeData* data = GetNodeData(item);
    ModelItem* modelItem = data ? data->GetItem() : nullptr;
    if (!parent.IsOk() || !modelItem)
        return;
    if (std::find(waitingMoves_.begin(), waitingMoves_.end(), modelItem) == waitingMoves_.end())
        waitingMoves_.push_back(modelItem);
    unsettled_.insert(parent.GetID());
    Refresh();
    // The toolkit's label editor reads the item it edits after the rename's
    // event has returned (a rename ended by moving the focus does): no node
    // is made anew, nor are siblings moved, until the toolkit's call is over
    // and the editor has gone.
    if (!InToolkitCall() && !GetEditControl())
        SettleNodes();
}

void KZTreeCtrl::PlaceWaitingNodes() {
    std::vector<ModelItem*> waiting;
    waiting.swap(waitingMoves_);
    std::map<void*, size_t> perParent;
    for (ModelItem* item : waiting)
        if (const TreeNodeData* node = FindNodeData(item))
            ++perParent[GetItemParent(node->GetId()).GetID()];
    struct Leaf {
        wxTreeItemId parent;
        TreeNodeData* data;
        ModelItem* item;
        int image;
        int selectedImage;
        bool hasChildren;
        bool selected;
    };
    std::vector<Leaf> out;
    std::vector<wxTreeItemId> sortWhole;
    for (ModelItem* item : waiting) {
        TreeNodeData* data = FindNodeData(item);
        const wxTreeItemId id = data ? data->GetId() : wxTreeItemId();
        const wxTreeItemId parent = id.IsOk() ? GetItemParent(id) : wxTreeItemId();
        if (!parent.IsOk())
            continue;
        // A criterion carries its subtree, its highlight and its "Weights"
        // node, none of which a node made anew would have: its siblings, few
        // as criteria go, are sorted instead.
        if (data->GetKind() == ItemKindCriterion || GetChildrenCount(id, false) > 0) {
            if (std::find(sortWhole.begin(), sortWhole.end(), parent) == sortWhole.end())
                sortWhole.push_back(parent);
            continue;
        }
        // Alone among its siblings, the node is the only one out of order,
        // and stays between neighbours it sorts between: a sort of all of
        // them would compare a hundred thousand alternatives again.
        if (perParent[parent.GetID()] == 1) {
            const wxTreeItemId before = GetPrevSibling(id);
            const wxTreeItemId after = GetNextSibling(id);
            if ((!before.IsOk() || CompareNodes(GetNodeData(before), data) <= 0) &&
                (!after.IsOk() || CompareNodes(data, GetNodeData(after)) <= 0))
                continue;
        }
        // Every waiting one is taken out before any goes back, so that each
        // place is looked for among siblings in order. A leaf goes back as a
        // new node with the same node data: its place among equal names
        // stays its own.
        out.push_back({parent, data, item, GetItemImage(id, wxTreeItemIcon_Normal),
                       GetItemImage(id, wxTreeItemIcon_Selected), ItemHasChildren(id), IsSelected(id)});
        SetItemData(id, nullptr);
        item->SetTreeItemId(ModelTreeItemId());
        Delete(id);
    }
    for (const wxTreeItemId& parent : sortWhole)
        SortChildren(parent);
    for (const Leaf& leaf : out) {
        const wxTreeItemId node = InsertItem(leaf.parent, SortedPlace(leaf.parent, leaf.data),
                                             leaf.item->GetDisplayName(), leaf.image, leaf.selectedImage, leaf.data);
        leaf.item->SetTreeItemId(node);
        SetItemHasChildren(node, leaf.hasChildren);
        if (leaf.selected)
            SelectItem(node);
    }
    Refresh();
}

void KZTreeCtrl::ShowGroupLater(const wxTreeItemId& group, bool selectFirst) {
    groupsToShow_.emplace_back(group == referenceAlternativesNode_, selectFirst);
    FinishLater();
}

bool KZTreeCtrl::AwaitsFirstShowing(const wxTreeItemId& group) const {
    return group.IsOk() && (group == alternativesNode_ || group == referenceAlternativesNode_) && !IsExpanded(group) &&
           !laidOut_.count(group.GetID()) && GetChildrenCount(group, false) > kLargestExpandedGroup;
}

void KZTreeCtrl::ExpandGroup(const wxTreeItemId& group, const ProgressTold& progress) {
    if (!AwaitsFirstShowing(group)) {
        if (group.IsOk())
            Expand(group);
        return;
    }
    if (progress) {
        LayOutInSlices(group, progress);
        return;
    }
    // However the group is opened, the window shows how far it has come.
    TreeGestures* told = gestures_;
    bool begun = false;
    LayOutInSlices(group, [told, &begun](long long done, long long total) {
        if (!told)
            return;
        if (!begun)
            told->BeginProgress(_("Showing the alternatives..."));
        begun = true;
        told->TellProgress(done, total);
    });
    if (begun)
        told->EndProgress();
}

void KZTreeCtrl::LayOutInSlices(const wxTreeItemId& group, const ProgressTold& progress) {
    // Shown for the first time, a group measures the label of every node in
    // it at once, deep in the toolkit: a hundred thousand take seconds with
    // the loop stopped. So its nodes are made again under the open group a
    // slice at a time, each slice measured before the loop turns. The node
    // data goes over as it is, so the nodes keep their order of insertion.
    const size_t count = GetChildrenCount(group, false);
    laidOut_.insert(group.GetID());
    // No editor may keep a node that is made anew.
    if (GetEditControl() && nameEditNode_.IsOk() && GetItemParent(nameEditNode_) == group)
        EndEditLabel(nameEditNode_, true);
    // Told before anything is moved: the dialog's delay runs from here.
    progress(0, static_cast<long long>(count));
    const unsigned long clears = clears_;
    std::vector<TreeNodeData*> moving;
    moving.reserve(count);
    const TreeNodeData* selected = nullptr;
    const wxTreeItemId selection = GetSelection();
    for (size_t i = 0; i < count; ++i) {
        const wxTreeItemId child = ChildAt(group, i);
        TreeNodeData* data = GetNodeData(child);
        if (child == selection)
            selected = data;
        SetItemData(child, nullptr);
        if (data && data->GetItem())
            data->GetItem()->SetTreeItemId(ModelTreeItemId());
        moving.push_back(data);
    }
    // Retired nodes of the group go with the rest of it.
    retired_.erase(std::remove_if(retired_.begin(), retired_.end(),
                                  [this, &group](const wxTreeItemId& node) { return GetItemParent(node) == group; }),
                   retired_.end());
    // The progress turns the loop, in which items may go and the tree may be
    // emptied: what is not yet back in the tree is found through here.
    slicing_.push_back(&moving);
    DeleteChildren(group);
    SetItemHasChildren(group, true);
    Expand(group);
    const int image = IconIndex(group == alternativesNode_ ? ItemIcon::Alternative : ItemIcon::ReferenceAlternative);
    wxTreeItemId reselect;
    for (size_t i = 0; i < moving.size() && clears == clears_; ++i) {
        TreeNodeData* data = moving[i];
        moving[i] = nullptr;
        ModelItem* item = data ? data->GetItem() : nullptr;
        if (!item) {
            delete data;
            continue;
        }
        const wxTreeItemId node = AppendItem(group, item->GetDisplayName(), image, -1, data);
        item->SetTreeItemId(node);
        if (data == selected)
            reselect = node;
        if (i % kLayoutSlice == kLayoutSlice - 1 || i + 1 == moving.size()) {
            // The toolkit lays the new slice out before it scrolls.
            ScrollTo(group);
            progress(static_cast<long long>(i + 1), static_cast<long long>(moving.size()));
        }
    }
    slicing_.pop_back();
    // Emptied meanwhile: the items are gone with the tree.
    for (TreeNodeData* data : moving)
        delete data;
    if (clears != clears_)
        return;
    // A node selected in the folded group (a walk that reached it) is
    // selected and shown again as its new self.
    if (const wxTreeItemId now = GetSelection(); reselect.IsOk() && (!now.IsOk() || now == group)) {
        SelectItem(reselect);
        EnsureVisible(reselect);
    }
}

void KZTreeCtrl::EditNewItemName(ModelItem* item, const ProgressTold& progress) {
    if (TreeNodeData* node = FindNodeData(item)) {
        const wxTreeItemId parent = GetItemParent(node->GetId());
        if (parent.IsOk())
            ExpandGroup(parent, progress);
        // The node may have been made again.
        node = FindNodeData(item);
        if (!node)
            return;
        const wxTreeItemId id = node->GetId();
        SelectItem(id);
        EditLabel(id);
        // The parent stays selected under a new criterion, so that the next
        // New Criterion makes a sibling.
        if (item->GetItemKind() == ItemKindCriterion && parent.IsOk() && parent != modelNode_)
            SelectItem(parent);
    }
}

// ---- following the model ----

void KZTreeCtrl::ItemAdded(ModelItem* item) {
    if (!item || !modelNode_.IsOk())
        return;
    const ModelItemKind kind = item->GetItemKind();
    if (kind == ItemKindAlternative) {
        InsertAlternativeNode(static_cast<Alternative*>(item), false);
    } else if (kind == ItemKindCriterion) {
        // A criterion shows once its parent's children are shown.
        auto* criterion = static_cast<Criterion*>(item);
        if (criterion->GetParent() && FindNodeData(criterion->GetParent()))
            InsertCriterionNode(criterion, false);
    } else if (IsMeasurementKind(kind)) {
        InsertMeasurementNode(static_cast<Measurement*>(item), false);
    }
}

void KZTreeCtrl::CriterionLoaded(Criterion* criterion) {
    if (!criterion || !modelNode_.IsOk())
        return;
    if (loadTick_)
        loadTick_();
    if (!FindNodeData(criterion) && !InsertCriterionNode(criterion, false))
        return;
    for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i)
        InsertMeasurementNode(criterion->GetMeasurement(i), false);
    SetItemHasChildren(criterion->GetTreeItemId(), criterion->IsBranch() || criterion->GetMeasurementCount() > 0);
    // Children loaded before this tree showed them (by a page or a command)
    // announce nothing again: they are shown now.
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        if (Criterion* child = criterion->GetChild(i); child && child->IsLoaded())
            CriterionLoaded(child);
}

void KZTreeCtrl::ItemRemoving(ModelItem* item) {
    if (!item)
        return;
    waitingMoves_.erase(std::remove(waitingMoves_.begin(), waitingMoves_.end(), item), waitingMoves_.end());
    if (TreeNodeData* node = FindNodeData(item)) {
        RemoveNode(node->GetId());
    } else {
        for (std::vector<TreeNodeData*>* moving : slicing_)
            for (TreeNodeData*& data : *moving)
                if (data && data->GetItem() == item) {
                    delete data;
                    data = nullptr;
                }
    }
    if (item->GetItemKind() != ItemKindCriterion)
        return;
    // A parent (not the root) that loses its only child becomes a leaf.
    Criterion* parent = static_cast<Criterion*>(item)->GetParent();
    if (parent && parent->GetParent() && parent->GetChildCount() <= 1)
        ShowAsLeaf(parent);
}

void KZTreeCtrl::ItemChanged(ModelItem* item) {
    TreeNodeData* node = FindNodeData(item);
    if (!node)
        return;
    const wxTreeItemId id = node->GetId();
    if (item->GetItemKind() == ItemKindAlternative) {
        // A changed reference flag moves the node to the other group.
        const bool reference = static_cast<Alternative*>(item)->IsReference();
        if (GetItemParent(id) != (reference ? referenceAlternativesNode_ : alternativesNode_)) {
            const bool selected = GetSelection() == id;
            RemoveNode(id);
            InsertAlternativeNode(static_cast<Alternative*>(item), false);
            if (selected && FindNodeData(item))
                SelectItem(item->GetTreeItemId());
            return;
        }
    }
    // The text is the sort key: a change that leaves it (a pasted
    // criterion's direction of preference) needs no sort of the siblings,
    // which for thousands of pasted criteria would cost their square.
    const wxString shown = item->GetDisplayName();
    if (GetItemText(id) == shown)
        return;
    SetItemText(id, shown);
    Resort(id);
}

wxTreeItemId KZTreeCtrl::FindNodeByKey(ModelItemKind kind, int id) const {
    wxTreeItemId found;
    ForEachNode(modelNode_, [&](const wxTreeItemId& node) {
        const TreeNodeData* data = GetNodeData(node);
        if (data && data->GetItem() && data->GetItemKind() == kind && data->GetItemID() == id)
            found = node;
        return !found.IsOk();
    });
    return found;
}

void KZTreeCtrl::ModelReloading() {
    collapsedCriteria_.clear();
    reloadSelection_.reset();
    if (!modelNode_.IsOk())
        return;
    if (GetEditControl())
        EndEditLabel(GetSelection(), true);
    // Collapsed criteria and the selection by id, while the items still live.
    ForEachNode(modelNode_, [this](const wxTreeItemId& node) {
        const TreeNodeData* data = GetNodeData(node);
        if (data && data->GetItem() && data->GetItemKind() == ItemKindCriterion && !IsExpanded(node))
            collapsedCriteria_.push_back(data->GetItemID());
        return true;
    });
    if (const TreeNodeData* selected = GetSelectedNodeData(); selected && selected->GetItem())
        reloadSelection_ = std::make_pair(selected->GetItemKind(), selected->GetItemID());
    DeleteAllItems();
}

void KZTreeCtrl::ModelClosing() {
    DeleteAllItems();
}

void KZTreeCtrl::DeleteAllItems() {
    RetireAll();
    if (InToolkitCall()) {
        rebuild_ = Rebuild::Empty;
        return;
    }
    rebuild_ = Rebuild::Nothing;
    wxTreeCtrl::DeleteAllItems();
}

void KZTreeCtrl::RetireAll() {
    if (GetEditControl())
        EndEditLabel(GetSelection(), true);
    if (const wxTreeItemId root = GetRootItem(); root.IsOk())
        ForgetItems(root);
    for (std::vector<TreeNodeData*>* moving : slicing_)
        for (TreeNodeData*& data : *moving)
            if (data) {
                delete data;
                data = nullptr;
            }
    retired_.clear();
    waitingMoves_.clear();
    unsettled_.clear();
    groupsToShow_.clear();
    ++clears_;
    // A closed model's comments must not show over the next one.
    ShowTooltip(wxString());
    highlights_.clear();
    modelNode_ = alternativesNode_ = referenceAlternativesNode_ = referenceRatingsNode_ = wxTreeItemId();
    laidOut_.clear();
}

void KZTreeCtrl::ModelReloaded() {
    // The old nodes wait for the toolkit: the new ones come after them.
    if (rebuild_ != Rebuild::Nothing && InToolkitCall()) {
        rebuild_ = Rebuild::Reload;
        return;
    }
    ShowReloadedModel();
}

void KZTreeCtrl::ShowReloadedModel() {
    const std::vector<int> collapsed = std::move(collapsedCriteria_);
    collapsedCriteria_.clear();
    LoadModel(model_, gestures_);
    // The new tree comes up expanded; criteria that were collapsed fold again.
    for (const int id : collapsed)
        if (const wxTreeItemId node = FindNodeByKey(ItemKindCriterion, id); node.IsOk() && IsExpanded(node))
            Collapse(node);
    if (reloadSelection_)
        if (const wxTreeItemId node = FindNodeByKey(reloadSelection_->first, reloadSelection_->second); node.IsOk())
            SelectItem(node);
    reloadSelection_.reset();
}

// ---- highlights ----

void KZTreeCtrl::AddHighlight(const wxTreeItemId& item, int criterionId) {
    highlights_.push_back({item.GetID(), criterionId});
}

void KZTreeCtrl::ResetHighlights() {
    if (!highlights_.empty()) {
        ForEachNode(GetRootItem(), [this](const wxTreeItemId& item) {
            const TreeNodeData* node = GetNodeData(item);
            if (!node || node->GetKind() != ItemKindCriterion || !node->GetItem())
                return true;
            for (const Highlight& highlight : highlights_) {
                if (highlight.node == item.GetID() && highlight.criterionId == node->GetItem()->GetID()) {
                    SetItemBold(item, false);
                    // The plain text's colour: black would vanish on a dark theme.
                    SetItemTextColour(item, UiDrawing::InkColour());
                    break;
                }
            }
            return true;
        });
    }
    highlights_.clear();
}

// ---- pasting and dragging ----

bool KZTreeCtrl::Offers(const wxString& format) const {
    if (dragging_)
        return !dragFormat_.empty() && dragFormat_ == format;
    if (offered_)
        return offered_->count(format) > 0;
    return ClipboardOffers(format);
}

// Asking the clipboard runs a nested event loop, in which anything may run,
// the model's closing included. So it is asked first, with nothing of the
// model held, and the nodes' tests then read the answers.
bool KZTreeCtrl::AskClipboard() {
    offered_.reset();
    if (askingClipboard_)
        return false;
    std::vector<wxString> formats;
    if (const TreeNodeData* node = GetSelectedNodeData())
        formats = node->PasteFormats();
    std::set<wxString> offered;
    askingClipboard_ = true;
    for (const wxString& format : formats)
        if (ClipboardOffers(format))
            offered.insert(format);
    askingClipboard_ = false;
    offered_ = std::move(offered);
    return true;
}

bool KZTreeCtrl::ReadPasteText(const wxString& format, std::string* utf8) const {
    if (!utf8)
        return false;
    utf8->clear();
    if (!dragging_)
        return ReadClipboardText(format, utf8);
    if (dragFormat_.empty() || dragFormat_ != format)
        return false;
    *utf8 = dragText_;
    return true;
}

bool KZTreeCtrl::ExpandRecursively(bool expand, const wxTreeItemId& item, int depth) {
    if (depth == 0 || !item.IsOk())
        return depth != 0;
    if (expand) {
        // Loading never rests on the expanding event alone.
        if (TreeNodeData* node = GetNodeData(item); node && node->GetKind() == ItemKindCriterion)
            node->Expand();
        if (ItemHasChildren(item))
            ExpandGroup(item);
    } else if (ItemHasChildren(item) && IsExpanded(item)) {
        Collapse(item);
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        ExpandRecursively(expand, child, depth - 1);
    return true;
}

void KZTreeCtrl::ExpandModel() {
    if (!modelNode_.IsOk())
        return;
    ExpandRecursively(true, modelNode_, -1);
    const wxTreeItemId selection = GetSelection();
    ScrollTo(selection.IsOk() ? selection : modelNode_);
}

void KZTreeCtrl::CollapseModel() {
    if (!modelNode_.IsOk())
        return;
    if (GetEditControl())
        EndEditLabel(GetSelection(), true);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(modelNode_, cookie); child.IsOk(); child = GetNextChild(modelNode_, cookie))
        ExpandRecursively(false, child, -1);
}

bool KZTreeCtrl::IsCriterionSelected(bool excludeRoot) {
    TreeNodeData* node = GetSelectedNodeData();
    if (!node || node->GetKind() != ItemKindCriterion)
        return false;
    return !excludeRoot || static_cast<CriterionNodeData*>(node)->HasParentCriterion();
}

void KZTreeCtrl::OpenNodeEditor(const wxTreeItemId& item) {
    if (TreeNodeData* node = GetNodeData(item))
        node->Open();
}

int KZTreeCtrl::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) {
    return CompareNodes(GetNodeData(first), GetNodeData(second));
}

// ---- events ----

void KZTreeCtrl::OnItemChosen(wxTreeEvent& event) {
    if (TreeNodeData* node = GetNodeData(event.GetItem()))
        node->Open();
}

void KZTreeCtrl::OnItemExpanding(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    if (AwaitsFirstShowing(item)) {
        // Opened by the toolkit (its triangle, a key, a node in it made
        // visible), which goes on with the group and its nodes when this
        // returns: laid out a slice at a time once it has done.
        event.Veto();
        ShowGroupLater(item, false);
        return;
    }
    if (item == alternativesNode_ || item == referenceAlternativesNode_)
        laidOut_.insert(item.GetID());
    if (TreeNodeData* node = GetNodeData(event.GetItem()))
        node->Expand();
}

void KZTreeCtrl::OnGetTooltip(wxTreeEvent& event) {
    // The toolkit asks on every mouse event over a node, leaving included.
    if (pointerLeft_) {
        event.Veto();
        return;
    }
    if (TreeNodeData* node = GetNodeData(event.GetItem()))
        event.SetToolTip(node->GetTooltip());
}

void KZTreeCtrl::ShowTooltip(const wxString& text) {
    // Setting the same text again would make the toolkit ask anew.
    if (text != GetToolTipText())
        SetToolTip(text);
}

void KZTreeCtrl::OnPointerMoved(wxMouseEvent& event) {
    // The toolkit asks for a tooltip only over a node: away from every
    // node the last one's text would stay.
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    const TreeNodeData* node = item.IsOk() && (flags & wxTREE_HITTEST_ONITEM) ? GetNodeData(item) : nullptr;
    pointerLeft_ = false;
    ShowTooltip(node ? node->GetTooltip() : wxString());
    event.Skip();
}

void KZTreeCtrl::OnPointerLeft(wxMouseEvent& event) {
    pointerLeft_ = true;
    ShowTooltip(wxString());
    event.Skip();
}

void KZTreeCtrl::OnItemRightClick(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk())
        return;
    SelectItem(item);
    TreeNodeData* node = GetNodeData(item);
    if (!node)
        return;
    wxMenu menu;
    node->AppendMenuItems(&menu, menuBar_);
    if (menu.GetMenuItemCount() > 0)
        PopupMenu(&menu, event.GetPoint());
}

void KZTreeCtrl::OnBeginLabelEdit(wxTreeEvent& event) {
    TreeNodeData* node = GetNodeData(event.GetItem());
    PermissionScope scope(GetPermissionChecker(), LockContext::Held);
    if (!node || !node->CanRename())
        event.Veto();
    else
        nameEditNode_ = event.GetItem();
}

bool KZTreeCtrl::UndoNameTyping() {
    wxTextCtrl* editor = GetEditControl();
    if (!editor)
        return false;
    if (editor->CanUndo()) {
        editor->Undo();
        return true;
    }
    // The node's label is the name the editor opened with: the rename
    // reaches the label only when the model announces it.
    const wxString opened = nameEditNode_.IsOk() ? GetItemText(nameEditNode_) : wxString();
    if (nameEditNode_.IsOk() && editor->GetValue() != opened) {
        editor->ChangeValue(opened);
        editor->SelectAll();
        return true;
    }
    EndEditLabel(nameEditNode_, true);
    return false;
}

void KZTreeCtrl::EndNameEditing() {
    if (GetEditControl() && nameEditNode_.IsOk())
        EndEditLabel(nameEditNode_, false);
}

void KZTreeCtrl::OnEndLabelEdit(wxTreeEvent& event) {
    // The label and place change when the model announces the rename; the
    // tree never takes the typed text on its own.
    event.Veto();
    nameEditNode_ = wxTreeItemId();
    TreeNodeData* node = event.IsEditCancelled() ? nullptr : GetNodeData(event.GetItem());
    // Outside a permission scope: a model owner may be asked for the lock here.
    if (node && node->CanRename()) {
        wxString text = event.GetLabel();
        StripControlCharacters(text, true);
        node->Rename(text);
    }
    // The editor still holds its item: renamed nodes move once it has gone,
    // which the end of this event brings.
}

void KZTreeCtrl::OnKeyDown(wxTreeEvent& event) {
    const int key = event.GetKeyCode();
    // Right opens the node and goes on to its first child: on a group whose
    // opening waits its turn, the toolkit would go on to the next group.
    if (key == WXK_RIGHT) {
        if (const wxTreeItemId group = GetSelection(); AwaitsFirstShowing(group)) {
            ShowGroupLater(group, true);
            return;
        }
    }
    const bool isDelete = key == WXK_DELETE || key == WXK_NUMPAD_DELETE;
    TreeNodeData* node = GetSelectedNodeData();
    if (!node || (!isDelete && key != WXK_F2)) {
        // Navigation keys go on to the tree.
        event.Skip();
        return;
    }
    bool allowed = false;
    {
        PermissionScope scope(GetPermissionChecker(), LockContext::Held);
        allowed = isDelete ? node->CanDelete() : node->CanRename();
    }
    if (!allowed)
        return;
    if (isDelete)
        node->Delete();
    else
        EditLabel(GetSelection());
}

void KZTreeCtrl::OnBeginDrag(wxTreeEvent& event) {
    DragNode(event.GetItem());
}

bool KZTreeCtrl::DragNode(const wxTreeItemId& item) {
    TreeNodeData* node = GetNodeData(item);
    if (!dropTarget_ || !node || !node->GetItem() || !gestures_ || !node->CanCopy() || dragging_)
        return false;
    wxString format;
    wxString text;
    if (!gestures_->GetCommands().WriteItemText(node->GetItem(), &format, &text))
        return false;
    const TreeDragToken token = MakeTreeDragToken(++dragSerial_);
    TreeDragData data(token);
    dragFormat_ = format;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    dragText_.assign(utf8.data(), utf8.length());
    dropTarget_->SetDraggedNode(item, token);
    dragging_ = true;
    if (dragLoop_) {
        dragLoop_(data);
    } else {
        wxDropSource source(data, this);
        source.DoDragDrop(wxDrag_DefaultMove);
    }
    dragging_ = false;
    dropTarget_->ClearDraggedNode();
    dragFormat_.clear();
    dragText_.clear();
    // The node may be gone now: a move deletes it.
    return true;
}

void KZTreeCtrl::OnCut(wxCommandEvent&) {
    if (TreeNodeData* node = GetSelectedNodeData())
        node->Cut();
}

void KZTreeCtrl::OnCopy(wxCommandEvent&) {
    if (TreeNodeData* node = GetSelectedNodeData())
        node->Copy();
}

void KZTreeCtrl::OnPaste(wxCommandEvent&) {
    if (!AskClipboard())
        return;
    const ForgetAnswers forget{offered_};
    if (TreeNodeData* node = GetSelectedNodeData())
        node->Paste();
}

void KZTreeCtrl::OnRename(wxCommandEvent&) {
    const wxTreeItemId selection = GetSelection();
    if (selection.IsOk())
        EditLabel(selection);
}

void KZTreeCtrl::OnDelete(wxCommandEvent&) {
    if (TreeNodeData* node = GetSelectedNodeData())
        node->Delete();
}

void KZTreeCtrl::OnProperties(wxCommandEvent&) {
    if (TreeNodeData* node = GetSelectedNodeData())
        node->ShowProperties();
}

void KZTreeCtrl::OnUpdateEditCommands(wxUpdateUIEvent& event) {
    if (event.GetId() == TreeCommandIds::Paste && !AskClipboard()) {
        event.Enable(false);
        return;
    }
    const ForgetAnswers forget{offered_};
    PermissionScope scope(GetPermissionChecker(), LockContext::Held);
    TreeNodeData* node = GetSelectedNodeData();
    bool enable = false;
    if (node) {
        switch (event.GetId()) {
            case TreeCommandIds::Cut:
                enable = node->CanCut();
                break;
            case TreeCommandIds::Copy:
                enable = node->CanCopy();
                break;
            case TreeCommandIds::Paste:
                enable = node->CanPaste();
                break;
            case TreeCommandIds::Rename:
                enable = node->CanRename();
                break;
            case TreeCommandIds::Delete:
                enable = node->CanDelete();
                break;
            case TreeCommandIds::Properties:
                enable = IsItemKind(node->GetKind());
                break;
            default:
                break;
        }
    }
    event.Enable(enable);
}
