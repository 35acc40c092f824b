/*
 * Implements the node data of each kind of tree node. Each gesture is forwarded to the
 * TreeGestures reached through the host tree given by SetTree, and each capability test goes
 * through the host's PermissionChecker; a missing host, gestures or checker makes them answer
 * false. Context menus are built by copying menu-bar entries by command id. Each kind with paste
 * checks clipboard formats in a fixed order of preference. Retire cuts a node loose from both the
 * model and the tree, so anything it is asked afterwards fails.
 */
#include "views/tree/TreeNodeData.h"

#include "model/Criterion.h"
#include "model/ItemKindNames.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "model/PermissionChecker.h"
#include "rc/graphics/Bundles.h"
#include "views/tree/TreeCommandIds.h"
#include "views/tree/TreeGestures.h"

#include <wx/bmpbndl.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include <initializer_list>

namespace {
namespace cmd = TreeCommandIds;
/// A separator in a list of context-menu commands.
constexpr int kSeparator = 0;

// The store that holds the tree's model; none before a model is loaded.
ModelStoreInterface* StoreOf(TreeGestures* gestures) {
    // This is null when there are no gestures or no model is open.
    Model* model = gestures ? gestures->GetModel() : nullptr;
    return model ? &model->GetStore() : nullptr;
}

// Zero marks a separator, so no command can use id 0. A null menu adds nothing. A null bar lets
// only the separators through, since each command copy then fails.
void AppendEntries(TreeNodeData* node, wxMenu* menu, wxMenuBar* menuBar, std::initializer_list<int> commands) {
    if (!menu)
        return;
    for (int command : commands) {
        if (command == kSeparator)
            menu->AppendSeparator();
        else
            AppendMenuCommand(node, command, menu, menuBar);
    }
}
} // namespace

wxMenuItem* AppendMenuCommand(TreeNodeData*, int commandId, wxMenu* menu, wxMenuBar* menuBar) {
    if (!menu || !menuBar)
        return nullptr;
    // Commands that this edition's menu bar lacks are left out here too.
    wxMenuItem* source = menuBar->FindItem(commandId);
    if (!source)
        return nullptr;
    // The new item takes the bar entry's id, label, help and kind. After Append the menu owns it.
    auto* item = new wxMenuItem(menu, commandId, source->GetItemLabel(), source->GetHelp(), source->GetKind());
    // The picture is copied only when the bar entry has a valid one.
    if (source->GetBitmap().IsOk())
        item->SetBitmap(source->GetBitmap());
    return menu->Append(item);
}

// ---- TreeNodeData ----

TreeNodeData::TreeNodeData(ModelItem* item) : item_(nullptr) {
    // A virtual call made during construction would reach this class's version anyway; the
    // qualified name makes plain that a subclass override never runs here.
    TreeNodeData::SetItem(item);
}

void TreeNodeData::SetItem(ModelItem* item) {
    // The id and kind are cached beside the pointer, and a null item resets them to 0 and
    // ItemKindNone.
    item_ = item;
    itemId_ = item ? item->GetID() : 0;
    itemKind_ = item ? item->GetItemKind() : ItemKindNone;
}

// With the tree cleared, Gestures, Checker and Offers all answer null or false, so every forwarded
// gesture and every capability test fails from now on.
void TreeNodeData::Retire() {
    SetItem(nullptr);
    tree_ = nullptr;
    retired_ = true;
}

// The sequence breaks ties when sorting siblings with equal keys.
void TreeNodeData::SetTree(TreeNodeHost* tree, unsigned long sequence) {
    tree_ = tree;
    sequence_ = sequence;
}

TreeGestures* TreeNodeData::Gestures() const {
    return tree_ ? tree_->GetGestures() : nullptr;
}

PermissionChecker* TreeNodeData::Checker() const {
    return tree_ ? tree_->GetPermissionChecker() : nullptr;
}

// A missing checker denies everything.
bool TreeNodeData::Allowed(Operation operation, ModelItemKind kind) const {
    PermissionChecker* checker = Checker();
    return checker && checker->CheckPermission(operation, kind);
}

bool TreeNodeData::Offers(const wchar_t* format) const {
    return tree_ && tree_->Offers(format);
}

// Unlike GetItemKind, this reads the live item, and subclasses may answer for nodes without one.
ModelItemKind TreeNodeData::GetKind() const {
    return item_ ? item_->GetItemKind() : ItemKindNone;
}

void TreeNodeData::AppendMenuItems(wxMenu*, wxMenuBar*) {}

bool TreeNodeData::Rename(const wxString& name) {
    return Gestures() && Gestures()->RenameItem(this, name);
}

// Passing true makes the gestures ask before deleting.
bool TreeNodeData::Delete() {
    return Gestures() && Gestures()->DeleteItem(this, true);
}

bool TreeNodeData::Cut() {
    return Gestures() && Gestures()->Cut(this);
}

bool TreeNodeData::Copy() {
    return Gestures() && Gestures()->Copy(this);
}

bool TreeNodeData::Permitted(Operation operation) const {
    return Allowed(operation, GetKind());
}

bool TreeNodeData::CanDelete() const {
    return Permitted(Operation::Delete);
}

bool TreeNodeData::CanRename() const {
    return Permitted(Operation::Edit);
}

// The static empty string lets a reference be returned even without an item.
const wxString& TreeNodeData::GetSortName() const {
    static const wxString none;
    return item_ ? item_->GetName() : none;
}

wxString TreeNodeData::GetTooltip() const {
    return item_ ? item_->GetComments() : wxString();
}

// ---- AlternativeNodeData ----

void AlternativeNodeData::AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) {
    AppendEntries(this, menu, menuBar,
                  {cmd::Cut, cmd::Copy, kSeparator, cmd::Delete, cmd::Rename, kSeparator, cmd::Properties});
}

bool AlternativeNodeData::ShowProperties() {
    return Gestures() && Gestures()->ShowProperties(this);
}

// ---- CriterionNodeData ----

CriterionNodeData::CriterionNodeData(Criterion* criterion) : TreeNodeData(criterion) {}

Criterion* CriterionNodeData::GetCriterion() const {
    return static_cast<Criterion*>(GetItem());
}

// The root criterion has no parent, so it cannot be deleted, copied or renamed, and its menu
// offers only a new criterion and paste.
bool CriterionNodeData::HasParentCriterion() const {
    return GetCriterion() && GetCriterion()->GetParent();
}

void CriterionNodeData::AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) {
    if (!HasParentCriterion()) {
        AppendEntries(this, menu, menuBar, {cmd::NewCriterion, kSeparator, cmd::Paste});
        return;
    }
    AppendEntries(this, menu, menuBar,
                  {cmd::NewCriterion, cmd::NewRating, kSeparator, cmd::Cut, cmd::Copy, cmd::Paste, kSeparator,
                   cmd::Delete, cmd::Rename, kSeparator, cmd::Properties});
}

// This loads quietly. Expand below asks for load failures to be reported.
bool CriterionNodeData::Open() {
    return Gestures() && Gestures()->LoadCriterion(GetCriterion(), false);
}

bool CriterionNodeData::ShowProperties() {
    return Gestures() && Gestures()->ShowProperties(this);
}

bool CriterionNodeData::HasContent() const {
    const Criterion* criterion = GetCriterion();
    // A branch has content even when it has no measurements.
    return criterion && (criterion->GetMeasurementCount() > 0 || criterion->IsBranch());
}

bool CriterionNodeData::Expand() {
    return Gestures() && Gestures()->LoadCriterion(GetCriterion(), true);
}

// The criterion format wins whenever it is offered. For example, if the clipboard offers both a
// criterion and a rating on a leaf that already has ratings, the answer is false and the rating is
// never considered.
bool CriterionNodeData::CanPaste() const {
    Criterion* criterion = GetCriterion();
    if (!criterion || !Checker() || !Gestures())
        return false;
    if (Offers(ItemTypeNames::CriterionName))
        // A rated leaf never becomes a parent by pasting.
        return Allowed(Operation::Add, ItemKindCriterion) &&
               (criterion->IsBranch() || criterion->GetRatingCount(StoreOf(Gestures())) == 0);
    // GetId is this node's own tree item, which the gestures use to find the criterion.
    if (Offers(ItemTypeNames::RatingName) && Gestures()->CanCreateMeasurement(MeasurementRating, GetId()))
        return true;
    return Offers(ItemTypeNames::DecisionMakerWeightingName) &&
           Gestures()->CanCreateMeasurement(MeasurementDMWeighting, GetId());
}

// These are the same three formats, in the order CanPaste and Paste try them.
std::vector<wxString> CriterionNodeData::PasteFormats() const {
    return {ItemTypeNames::CriterionName, ItemTypeNames::RatingName, ItemTypeNames::DecisionMakerWeightingName};
}

bool CriterionNodeData::Paste() {
    if (!Gestures())
        return false;
    // The criterion format takes precedence, as in CanPaste. Permissions are tested only in
    // CanPaste.
    if (Offers(ItemTypeNames::CriterionName))
        return Gestures()->Paste(this, ItemKindCriterion, ItemTypeNames::CriterionName);
    // The same choice as CanPaste: a rating only where one may be created.
    if (Offers(ItemTypeNames::RatingName) && Gestures()->CanCreateMeasurement(MeasurementRating, GetId()))
        return Gestures()->Paste(this, ItemKindRating, ItemTypeNames::RatingName);
    if (Offers(ItemTypeNames::DecisionMakerWeightingName))
        return Gestures()->Paste(this, ItemKindDMWeighting, ItemTypeNames::DecisionMakerWeightingName);
    return false;
}

// ---- MeasurementNodeData ----

Measurement* MeasurementNodeData::GetMeasurement() const {
    return static_cast<Measurement*>(GetItem());
}

void MeasurementNodeData::AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) {
    // A node without an item, such as a retired one, gets no entries.
    if (!GetItem() || !menu)
        return;
    // Opening the editor is not a menu-bar command, so the entry is made here.
    auto* edit = new wxMenuItem(menu, cmd::OpenEditor, _("Edit"));
    edit->SetBitmap(Images::Bundle(Images::Edit));
    menu->Append(edit);
    AppendEntries(this, menu, menuBar,
                  {kSeparator, cmd::Cut, cmd::Copy, kSeparator, cmd::Delete, cmd::Rename, kSeparator, cmd::Properties});
}

bool MeasurementNodeData::Open() {
    return Gestures() && Gestures()->OpenEditor(GetMeasurement(), true);
}

bool MeasurementNodeData::ShowProperties() {
    return Gestures() && Gestures()->ShowProperties(this);
}

bool MeasurementNodeData::CanDelete() const {
    // A read-only measurement is never deletable, whatever the permissions say; the same holds for
    // renaming below.
    return GetMeasurement() && !GetMeasurement()->IsReadOnly() && TreeNodeData::CanDelete();
}

bool MeasurementNodeData::CanRename() const {
    return GetMeasurement() && !GetMeasurement()->IsReadOnly() && TreeNodeData::CanRename();
}

// For example, a decision-maker weighting keyed "0…" sorts before a rating keyed "1…". Zero,
// meaning no prefix, is used only without a measurement.
wchar_t MeasurementNodeData::GetSortPrefix() const {
    const Measurement* measurement = GetMeasurement();
    if (!measurement)
        return 0;
    return measurement->GetMeasurementKind() == MeasurementDMWeighting ? L'0' : L'1';
}

// ---- AlternativeGroupNodeData ----

void AlternativeGroupNodeData::Retire() {
    // The group also drops its pointer into the model's alternatives, so HasContent turns false.
    TreeNodeData::Retire();
    alternatives_ = nullptr;
}

void AlternativeGroupNodeData::AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) {
    // The reference flag picks which creation command the group offers.
    AppendEntries(this, menu, menuBar,
                  {reference_ ? cmd::NewReferenceAlternative : cmd::NewAlternative, kSeparator, cmd::Paste});
}

bool AlternativeGroupNodeData::HasContent() const {
    // A missing array counts as empty.
    return alternatives_ && alternatives_->GetCount() > 0;
}

bool AlternativeGroupNodeData::CanPaste() const {
    // Each group accepts only its own format, and only with permission to add alternatives.
    const wchar_t* format = reference_ ? ItemTypeNames::ReferenceAlternativeName : ItemTypeNames::AlternativeName;
    return Checker() && Offers(format) && Allowed(Operation::Add, ItemKindAlternative);
}

std::vector<wxString> AlternativeGroupNodeData::PasteFormats() const {
    return {reference_ ? ItemTypeNames::ReferenceAlternativeName : ItemTypeNames::AlternativeName};
}

bool AlternativeGroupNodeData::Paste() {
    const wchar_t* format = reference_ ? ItemTypeNames::ReferenceAlternativeName : ItemTypeNames::AlternativeName;
    return Gestures() && Gestures()->Paste(this, ItemKindAlternative, format);
}

// ---- WeightsNodeData ----

void WeightsNodeData::Retire() {
    TreeNodeData::Retire();
    criterion_ = nullptr;
}

void WeightsNodeData::AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) {
    AppendEntries(this, menu, menuBar, {cmd::NewCriteriaWeighting, kSeparator, cmd::Paste});
}

bool WeightsNodeData::HasContent() const {
    // The "Weights" node keeps its expand button only while its criterion has measurements.
    return criterion_ && criterion_->GetMeasurementCount() > 0;
}

// The criteria weighting format is tried before the decision-maker weighting format, each gated by
// whether such a measurement may be created here.
bool WeightsNodeData::CanPaste() const {
    if (!Checker() || !Gestures())
        return false;
    if (Offers(ItemTypeNames::WeightingName) && Gestures()->CanCreateMeasurement(MeasurementCriteriaWeighting, GetId()))
        return true;
    return Offers(ItemTypeNames::DecisionMakerWeightingName) &&
           Gestures()->CanCreateMeasurement(MeasurementDMWeighting, GetId());
}

std::vector<wxString> WeightsNodeData::PasteFormats() const {
    return {ItemTypeNames::WeightingName, ItemTypeNames::DecisionMakerWeightingName};
}

bool WeightsNodeData::Paste() {
    if (!Gestures())
        return false;
    // Unlike CriterionNodeData::Paste, a failed weighting paste falls through. For example, a
    // clipboard offering both formats whose weighting paste returns false goes on to paste a
    // decision-maker weighting.
    if (Offers(ItemTypeNames::WeightingName) &&
        Gestures()->Paste(this, ItemKindWeighting, ItemTypeNames::WeightingName))
        return true;
    if (Offers(ItemTypeNames::DecisionMakerWeightingName))
        return Gestures()->Paste(this, ItemKindDMWeighting, ItemTypeNames::DecisionMakerWeightingName);
    return false;
}

// ---- ReferenceRatingGroupNodeData ----

void ReferenceRatingGroupNodeData::Retire() {
    // The group also drops its pointer to the model's ratings, so HasContent turns false.
    TreeNodeData::Retire();
    ratings_ = nullptr;
}

void ReferenceRatingGroupNodeData::AppendMenuItems(wxMenu* menu, wxMenuBar* menuBar) {
    AppendEntries(this, menu, menuBar, {cmd::NewReferenceRating, kSeparator, cmd::Paste});
}

// A missing array counts as empty.
bool ReferenceRatingGroupNodeData::HasContent() const {
    return ratings_ && ratings_->GetCount() > 0;
}

// This needs the reference rating format on offer and permission to add reference ratings.
bool ReferenceRatingGroupNodeData::CanPaste() const {
    return Checker() && Offers(ItemTypeNames::ReferenceRatingName) && Allowed(Operation::Add, ItemKindReferenceRating);
}

std::vector<wxString> ReferenceRatingGroupNodeData::PasteFormats() const {
    return {ItemTypeNames::ReferenceRatingName};
}

bool ReferenceRatingGroupNodeData::Paste() {
    return Gestures() && Gestures()->Paste(this, ItemKindReferenceRating, ItemTypeNames::ReferenceRatingName);
}
