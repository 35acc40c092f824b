#include "views/ModelController.h"

#include "dialogs/ItemValidation.h"
#include "dialogs/WinConfirmAction.h"
#include "model/Criterion.h"
#include "model/ImportRules.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "model/ModelXMLDocument.h"
#include "platform/ProductSettingsKeys.h"
#include "storage/WeightingMode.h"
#include "views/ItemIcons.h"
#include "views/KZTreeCtrl.h"
#include "views/OutputSink.h"
#include "views/TreeNodeData.h"
#include "views/UndoRecord.h"
#include "views/ViewTexts.h"
#include "views/WinProperties.h"

#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

namespace {} // namespace

ModelController::ModelController() = default;

ConfirmActionFunction ModelController::GetConfirmFunction() const {
    return confirm_ ? confirm_ : WinConfirmAction::AskingOver(frame_);
}

ModelController::~ModelController() {
    frame_ = nullptr;
    sink_ = nullptr;
    model_ = nullptr;
    tree_ = nullptr;
    modalDialog_ = nullptr;
}

// ---- helpers ----

void ModelController::ReportModelError() {
    // The main window may close and reopen the model while reporting, so a
    // dialog working on it must end first.
    if (modalDialog_) {
        wxDialog* dialog = modalDialog_;
        modalDialog_ = nullptr;
        if (dialog->IsModal())
            dialog->EndModal(0);
    }
    if (sink_)
        sink_->ReportModelError();
}

void ModelController::ShowError(const wxString& message, wxWindow* parent) const {
    wxMessageBox(message, ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, parent);
}

void ModelController::Log(const wxString& line) {
    if (sink_)
        sink_->AddLogLine(line);
}

void ModelController::ClearUndo() {
    if (sink_)
        sink_->SetUndo(nullptr);
}

TreeNodeData* ModelController::FindNodeData(ModelItem* item) {
    if (!tree_ || !item)
        return nullptr;
    return tree_->GetNodeData(item->GetTreeItemId());
}

TreeNodeData* ModelController::NodeOf(ModelItem* item, std::unique_ptr<TreeNodeData>& scratch) {
    if (TreeNodeData* node = FindNodeData(item))
        return node;
    scratch = MakeTreeNodeData(item);
    return scratch.get();
}

Criterion* ModelController::SelectedCriterion() const {
    return tree_ ? CriterionOfNode(tree_->GetSelectedNodeData()) : nullptr;
}

void ModelController::SortChildren(const wxTreeItemId& parent) {
    if (!tree_ || !parent.IsOk())
        return;
    tree_->SortChildren(parent);
    tree_->Refresh();
}

void ModelController::Relabel(ModelItem* item) {
    if (!tree_ || !item)
        return;
    const wxTreeItemId node = item->GetTreeItemId();
    if (!node.IsOk())
        return;
    tree_->SetItemText(node, item->GetDisplayName());
    SortChildren(tree_->GetItemParent(node));
}

void ModelController::SetModalDialog(wxDialog* dialog) {
    modalDialog_ = dialog;
}

Criterion* ModelController::CriterionOfNode(TreeNodeData* node) const {
    if (!node)
        return nullptr;
    if (node->GetKind() == ItemKindCriterion)
        return static_cast<Criterion*>(node->GetItem());
    // Only the "Weights" node answers this kind.
    if (node->GetKind() == ItemKindWeightsNode)
        return static_cast<WeightsNodeData*>(node)->GetCriterion();
    return nullptr;
}

// ---- loading ----

bool ModelController::LoadCriterionContents(Criterion* criterion, bool thisLevelOnly) {
    if (!model_ || !criterion || model_->GetLastError() != ModelErrorNone)
        return false;
    if (!criterion->IsLoaded()) {
        model_->LoadCriterion(criterion);
        if (model_->GetLastError() != ModelErrorNone)
            return false;
        if (tree_) {
            if (!InsertCriterionNode(criterion, false))
                return false;
            for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i)
                if (!InsertMeasurementNode(criterion->GetMeasurement(i), false))
                    return false;
        }
    }
    if (!thisLevelOnly) {
        for (size_t i = 0; i < criterion->GetChildCount(); ++i)
            if (!LoadCriterionContents(criterion->GetChild(i), true))
                return false;
    }
    return true;
}

bool ModelController::LoadCriterion(Criterion* criterion, bool reportFailure) {
    const bool loaded = LoadCriterionContents(criterion, false);
    if (!loaded && reportFailure)
        ReportModelError();
    return loaded;
}

// ---- creating ----

bool ModelController::CheckNewMeasurement(Criterion* criterion, ModelItemKind itemKind, int decisionMakerId,
                                          bool showMessage) {
    if (!model_ || !model_->GetPermissionChecker().CheckPermission(Operation::Add, itemKind))
        return false;
    if (itemKind != ItemKindReferenceRating && (!criterion || !LoadCriterionContents(criterion, false)))
        return false;
    const int mode = model_->GetWeightParadigm();

    wxString message;
    bool allowed = true;
    switch (itemKind) {
        case ItemKindRating:
            if (!criterion->IsLeaf()) {
                message = wxGetTranslation(UiTexts::CannotAddRatingToParent);
                allowed = false;
            }
            break;
        case ItemKindWeighting:
            if (!criterion->IsBranch())
                return false;
            if (mode != WeightingModeEditWeightings && decisionMakerId != model_->GetCurrentUser().GetID())
                return false;
            break;
        case ItemKindDMWeighting: {
            const bool fits = mode == WeightingModePerCriterion ? criterion->IsLeaf() : !criterion->GetParent();
            if (!fits) {
                message = wxGetTranslation(UiTexts::CannotAddDMWeighting);
                allowed = false;
            }
            break;
        }
        default:
            break;
    }
    if (allowed && criterion &&
        criterion->CountMeasurements(decisionMakerId, MeasurementKindOfItemKind(itemKind)) > 0) {
        message =
            wxString::Format(_("Only one %s can be created per criterion."), MeasurementItemKindName(itemKind).Lower());
        allowed = false;
    }
    if (!allowed && showMessage && !message.empty())
        ShowError(message, frame_);
    return allowed;
}

bool ModelController::NewAlternative(Alternative* templ, Alternative** created) {
    if (created)
        *created = nullptr;
    if (!model_)
        return false;
    Alternative* alternative =
        templ ? model_->CreateAlternative(templ->GetName(), templ->GetComments(), templ->IsReference())
              : model_->CreateAlternative(wxString(), wxString(), false);
    if (model_->GetLastError() != ModelErrorNone || !alternative) {
        ReportModelError();
        return false;
    }
    if (created)
        *created = alternative;
    if (tree_ && !InsertAlternativeNode(alternative, !created))
        return false;
    const wxString format = alternative->IsReference() ? wxGetTranslation(UiTexts::LogNewReferenceAlternative)
                                                       : wxGetTranslation(UiTexts::LogNewAlternative);
    if (sink_)
        sink_->SetUndo(std::make_unique<AddItemUndo>(this, ItemKindAlternative, alternative));
    Log(wxString::Format(format, alternative->GetName()));
    return true;
}

bool ModelController::NewCriterion(Criterion* parent, Criterion* templ, Criterion** created) {
    if (created)
        *created = nullptr;
    if (!parent)
        parent = SelectedCriterion();
    if (!parent || !model_)
        return false;
    if (!LoadCriterionContents(parent, false))
        return false;
    if (parent->IsLeaf() && parent->GetRatingCount(&model_->GetStore()) != 0) {
        ShowError(wxGetTranslation(model_->GetWeightParadigm() == WeightingModePerCriterion
                                       ? UiTexts::CannotAddChildToRatedOrDMWeightedCriterion
                                       : UiTexts::CannotAddChildToRatedCriterion),
                  frame_);
        return false;
    }
    Criterion* criterion = templ ? model_->CreateCriterion(parent, templ->GetName(), templ->GetComments())
                                 : model_->CreateCriterion(parent, wxString(), wxString());
    if (model_->GetLastError() != ModelErrorNone || !criterion) {
        ReportModelError();
        return false;
    }
    if (created)
        *created = criterion;
    if (!templ) {
        criterion->SetLoaded(true);
        if (tree_ && !InsertCriterionNode(criterion, true))
            return false;
    } else {
        LoadCriterionContents(criterion, false);
        // The model gives a new criterion its parent's direction of
        // preference; a template (an imported or restored criterion) brings
        // its own.
        if (criterion->IsPreferredHigher() != templ->IsPreferredHigher() &&
            !model_->EditCriterion(criterion, criterion->GetName(), criterion->GetComments(),
                                   templ->IsPreferredHigher())) {
            ReportModelError();
            return false;
        }
    }
    if (sink_)
        sink_->SetUndo(std::make_unique<AddItemUndo>(this, ItemKindCriterion, criterion));
    Log(wxString::Format(wxGetTranslation(UiTexts::LogNewCriterion), criterion->GetName()));
    return true;
}

bool ModelController::NewMeasurement(MeasurementKind measurementKind, Criterion* criterion, Measurement* templ,
                                     Measurement** created) {
    if (created)
        *created = nullptr;
    if (!model_)
        return false;
    if (!criterion && !(templ && templ->IsReference()))
        criterion = SelectedCriterion();
    const bool loaded = criterion && LoadCriterionContents(criterion, false);
    if (!loaded && !(templ && templ->IsAttached()))
        return false;
    Measurement* measurement =
        templ ? model_->CreateMeasurement(criterion, templ->GetName(), templ->GetComments(),
                                          templ->GetMeasurementKind(), templ->IsReference(), templ->GetDecisionMaker())
              : model_->CreateMeasurement(criterion, wxString(), wxString(), measurementKind, false, nullptr);
    if (model_->GetLastError() != ModelErrorNone || !measurement) {
        ReportModelError();
        return false;
    }
    if (created)
        *created = measurement;
    if (tree_ && !InsertMeasurementNode(measurement, !created))
        return false;
    if (sink_)
        sink_->SetUndo(std::make_unique<AddItemUndo>(this, measurement->GetItemKind(), measurement));
    Log(wxString::Format(wxGetTranslation(UiTexts::LogNewItem), measurement->GetKindName().Lower(),
                         measurement->GetName()));
    return true;
}

// ---- removing ----

bool ModelController::ConfirmRemoval(TreeNodeData* node) {
    if (!node)
        return false;
    if (cutting_)
        return true;
    ModelItem* item = node->GetItem();
    if (!item)
        return false;
    const wxString question =
        wxGetTranslation(IsTreeDragging() ? UiTexts::ConfirmMovePrefix : UiTexts::ConfirmDeletePrefix) +
        item->GetKindName().Lower() + wxS(" \"") + item->GetName() + wxS("\"?");
    if (wxMessageBox(question, ProductSettingsKeys::AppTitle, wxYES_NO | wxICON_QUESTION, frame_) != wxYES)
        return false;
    return node->CanDelete();
}

bool ModelController::DeleteItem(TreeNodeData* node, bool interactive) {
    if (!node)
        return false;
    const ModelItemKind kind = node->GetKind();
    if (IsMeasurementKind(kind))
        return DeleteMeasurement(node, interactive);
    if (kind == ItemKindAlternative)
        return DeleteAlternative(node, interactive);
    if (kind == ItemKindCriterion)
        return DeleteCriterion(node, interactive);
    return false;
}

bool ModelController::DeleteModelItem(ModelItem* item) {
    if (!item)
        return false;
    if (TreeNodeData* node = FindNodeData(item))
        return DeleteItem(node, false);
    // An item the tree does not show (no tree, or a criterion never
    // expanded) is deleted all the same.
    std::unique_ptr<TreeNodeData> node = MakeTreeNodeData(item);
    return DeleteItem(node.get(), false);
}

bool ModelController::DeleteAlternative(TreeNodeData* node, bool interactive) {
    if (!node || node->GetKind() != ItemKindAlternative || !node->GetItem() || !model_ ||
        (interactive && !ConfirmRemoval(node))) {
        ReportModelError();
        return false;
    }
    auto* alternative = static_cast<Alternative*>(node->GetItem());
    wxString xml;
    if (interactive) {
        ModelXMLDocument document(model_, this, GetConfirmFunction());
        if (!document.WriteAlternative(alternative)) {
            ReportModelError();
            return false;
        }
        xml = document.ToString();
    }
    if (!model_->DeleteAlternative(alternative)) {
        ReportModelError();
        return false;
    }
    if (interactive && sink_)
        sink_->SetUndo(std::make_unique<RemoveItemUndo>(this, ItemKindAlternative, xml, model_, nullptr));
    RemoveTreeNode(alternative->GetTreeItemId(), false);
    const wxString format = alternative->IsReference() ? wxGetTranslation(UiTexts::LogReferenceAlternativeDeleted)
                                                       : wxGetTranslation(UiTexts::LogAlternativeDeleted);
    Log(wxString::Format(format, alternative->GetName()));
    delete alternative;
    return true;
}

bool ModelController::DeleteCriterion(TreeNodeData* node, bool interactive) {
    Criterion* criterion = CriterionOfNode(node);
    // The root criterion is never deleted.
    if (!criterion || !criterion->GetParent() || !model_ || (interactive && !ConfirmRemoval(node))) {
        ReportModelError();
        return false;
    }
    Criterion* parent = criterion->GetParent();
    const bool parentBecomesLeaf = parent->GetParent() && parent->GetChildCount() == 1;
    wxString xml;
    if (interactive) {
        ModelXMLDocument document(model_, this, GetConfirmFunction());
        // Every owner's rulers go into the record, so that Undo brings back
        // the other decision makers' ratings too.
        document.GetFilter().SelectAllDecisionMakers();
        if (!document.WriteCriterion(criterion)) {
            ReportModelError();
            return false;
        }
        xml = document.ToString();
    }
    // Its pages would point at rulers that are about to go.
    CloseCriterionEditors(criterion);
    if (!model_->DeleteCriterion(criterion, false)) {
        ReportModelError();
        return false;
    }
    if (interactive && sink_)
        sink_->SetUndo(std::make_unique<RemoveItemUndo>(this, ItemKindCriterion, xml, model_, parent));
    RemoveTreeNode(criterion->GetTreeItemId(), parentBecomesLeaf);
    if (parentBecomesLeaf) {
        const wxTreeItemId parentNode = parent->GetTreeItemId();
        if (tree_ && parentNode.IsOk()) {
            tree_->SetItemImage(parentNode, IconIndex(ItemIcon::LeafCriterion), wxTreeItemIcon_Normal);
            tree_->SetItemImage(parentNode, IconIndex(ItemIcon::LeafCriterion), wxTreeItemIcon_Selected);
        }
        parent->SetWeightsItem(ModelTreeItemId());
    }
    Log(wxString::Format(wxGetTranslation(UiTexts::LogCriterionDeleted), criterion->GetName()));
    parent->RemoveChild(criterion);
    delete criterion;
    return true;
}

bool ModelController::DeleteMeasurement(TreeNodeData* node, bool interactive) {
    if (!node || !IsMeasurementKind(node->GetKind()) || !node->GetItem() || !model_ ||
        (interactive && !ConfirmRemoval(node))) {
        ReportModelError();
        return false;
    }
    auto* measurement = static_cast<Measurement*>(node->GetItem());
    Criterion* criterion = measurement->GetCriterion();
    const ModelItemKind kind = measurement->GetItemKind();
    wxString xml;
    if (interactive) {
        ModelXMLDocument document(model_, this, GetConfirmFunction());
        document.GetFilter().SelectAllDecisionMakers();
        if (!document.WriteMeasurement(measurement)) {
            ReportModelError();
            return false;
        }
        xml = document.ToString();
    }
    CloseEditor(measurement);
    if (!model_->DeleteMeasurement(measurement, true, true)) {
        ReportModelError();
        return false;
    }
    if (interactive && sink_)
        sink_->SetUndo(std::make_unique<RemoveItemUndo>(this, kind, xml, model_, criterion));
    RemoveTreeNode(measurement->GetTreeItemId(), false);
    Log(wxString::Format(wxGetTranslation(UiTexts::LogItemDeleted), measurement->GetKindName(),
                         measurement->GetName()));
    delete measurement;
    return true;
}

bool ModelController::CanCreateMeasurement(MeasurementKind measurementKind, const wxTreeItemId& item) {
    if (!tree_ || !model_)
        return false;
    const wxTreeItemId node = item.IsOk() ? item : tree_->GetSelection();
    Criterion* criterion = CriterionOfNode(tree_->GetNodeData(node));
    return CheckNewMeasurement(criterion, ItemKindOfMeasurement(measurementKind, false),
                               model_->GetCurrentUser().GetID(), false);
}

// ---- renaming and modifying ----

bool ModelController::ValidateLabel(TreeNodeData* node, const wxString& text) {
    return node && node->CanRename() && node->GetItem() && ValidateItemName(*node->GetItem(), text, frame_);
}

bool ModelController::ModifyItem(ModelItem* item, const wxString& name, const wxString& comments) {
    wxString cleanName = name;
    wxString cleanComments = comments;
    StripControlCharacters(cleanName, true);
    StripControlCharacters(cleanComments, false);
    TreeNodeData* node = FindNodeData(item);
    if (!node)
        return false;
    const ModelItemKind kind = node->GetKind();
    if (kind == ItemKindAlternative)
        return ModifyAlternative(node, cleanName, cleanComments, false);
    if (kind == ItemKindCriterion)
        return ModifyCriterion(node, cleanName, cleanComments, false);
    if (IsMeasurementKind(kind))
        return ModifyMeasurement(node, cleanName, cleanComments, false);
    return false;
}

bool ModelController::RenameItem(TreeNodeData* node, const wxString& name) {
    ModelItem* item = node ? node->GetItem() : nullptr;
    if (!item || item->GetName() == name)
        return false;
    const ModelItemKind kind = node->GetKind();
    if (kind == ItemKindAlternative)
        return ModifyAlternative(node, name, item->GetComments(), true);
    if (kind == ItemKindCriterion)
        return ModifyCriterion(node, name, item->GetComments(), true);
    if (IsMeasurementKind(kind))
        return ModifyMeasurement(node, name, item->GetComments(), true);
    return false;
}

bool ModelController::ModifyAlternative(TreeNodeData* node, const wxString& name, const wxString& comments,
                                        bool isRename) {
    if (!node || node->GetKind() != ItemKindAlternative || !node->GetItem() || !ValidateLabel(node, name) || !model_ ||
        !tree_)
        return false;
    auto* alternative = static_cast<Alternative*>(node->GetItem());
    const wxString oldName = alternative->GetName();
    const bool nameChanged = name.CmpNoCase(oldName) != 0;
    // The same rule as for new alternatives, so that a rename never makes a
    // name that creating one would refuse.
    if (nameChanged && model_->ItemNameExists(name, ItemKindAlternative, nullptr, nullptr)) {
        ShowError(wxGetTranslation(UiTexts::CannotRenameAlternative), modalDialog_);
        return false;
    }
    if (!model_->EditAlternative(alternative, name, comments, alternative->IsReference())) {
        ReportModelError();
        return false;
    }
    Relabel(alternative);
    Log(isRename ? wxString::Format(wxGetTranslation(UiTexts::LogAlternativeRenamed), oldName, alternative->GetName())
                 : wxString::Format(wxGetTranslation(UiTexts::LogAlternativeModified), oldName));
    if (nameChanged && sink_)
        sink_->SetUndo(std::make_unique<RenameItemUndo>(this, ItemKindAlternative, alternative, oldName));
    return true;
}

bool ModelController::ModifyCriterion(TreeNodeData* node, const wxString& name, const wxString& comments,
                                      bool isRename) {
    Criterion* criterion = CriterionOfNode(node);
    // The root criterion keeps its name and comments.
    if (!criterion || !criterion->GetParent() || !ValidateLabel(node, name) || !model_ || !tree_)
        return false;
    const wxString oldName = criterion->GetName();
    const bool nameChanged = name.CmpNoCase(oldName) != 0;
    if (nameChanged && model_->CriterionNameExists(name)) {
        ShowError(wxGetTranslation(UiTexts::CannotRenameCriterion), frame_);
        return false;
    }
    if (!model_->EditCriterion(criterion, name, comments, criterion->IsPreferredHigher())) {
        ReportModelError();
        return false;
    }
    Relabel(criterion);
    for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i)
        UpdatePageTitle(criterion->GetMeasurement(i));
    Log(isRename ? wxString::Format(wxGetTranslation(UiTexts::LogCriterionRenamed), oldName, criterion->GetName())
                 : wxString::Format(wxGetTranslation(UiTexts::LogCriterionModified), oldName));
    if (nameChanged && sink_)
        sink_->SetUndo(std::make_unique<RenameItemUndo>(this, ItemKindCriterion, criterion, oldName));
    return true;
}

bool ModelController::ModifyMeasurement(TreeNodeData* node, const wxString& name, const wxString& comments,
                                        bool isRename) {
    if (!node || !IsMeasurementKind(node->GetKind()) || !node->GetItem() || !model_ || !tree_)
        return false;
    auto* measurement = static_cast<Measurement*>(node->GetItem());
    if (!measurement->IsAttached() || !ValidateLabel(node, name))
        return false;
    const wxString oldName = measurement->GetName();
    const bool nameChanged = name.CmpNoCase(oldName) != 0;
    if (nameChanged) {
        Criterion* criterion = measurement->GetCriterion();
        const bool duplicate =
            measurement->IsReference()
                ? FindMeasurementByName(model_->GetReferenceRatings(), name) != nullptr
                : criterion && criterion->FindMeasurementByName(model_->GetCurrentUser().GetID(), name) != nullptr;
        if (duplicate) {
            ShowError(wxGetTranslation(measurement->IsWeighting() ? UiTexts::CannotRenameWeighting
                                                                  : UiTexts::CannotRenameRating),
                      modalDialog_);
            return false;
        }
    }
    if (!model_->EditMeasurement(measurement, name, comments)) {
        ReportModelError();
        return false;
    }
    // The node moves among its actual siblings, wherever the weighting mode put it.
    Relabel(measurement);
    UpdatePageTitle(measurement);
    const wxString kindName = measurement->GetKindName();
    Log(isRename
            ? wxString::Format(wxGetTranslation(UiTexts::LogItemRenamed), kindName, oldName, measurement->GetName())
            : wxString::Format(wxGetTranslation(UiTexts::LogItemModified), kindName, oldName));
    if (nameChanged && sink_)
        sink_->SetUndo(std::make_unique<RenameItemUndo>(this, measurement->GetItemKind(), measurement, oldName));
    return true;
}

// ---- clipboard, properties and editors ----

bool ModelController::ShowProperties(TreeNodeData* node) {
    if (!frame_ || !node || !model_)
        return false;
    WinProperties dialog(frame_, wxID_ANY, wxGetTranslation(UiTexts::Properties), wxDefaultPosition, wxDefaultSize,
                         wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER);
    dialog.SetPermissionChecker(&model_->GetPermissionChecker());
    dialog.SetController(this);
    dialog.SetItem(node);
    dialog.SetTree(tree_);
    dialog.ShowModal();
    return true;
}

// ---- decision makers ----

void ModelController::NewDecisionMaker(DecisionMaker* decisionMaker) {
    if (decisionMaker)
        Log(wxString::Format(wxGetTranslation(UiTexts::LogNewDecisionMaker), decisionMaker->GetName()));
}

void ModelController::ModifyDecisionMaker(DecisionMaker* decisionMaker) {
    if (decisionMaker)
        Log(wxString::Format(wxGetTranslation(UiTexts::LogDecisionMakerModified), decisionMaker->GetName()));
}

void ModelController::RenameDecisionMaker(DecisionMaker* decisionMaker, const wxString& name) {
    if (!decisionMaker)
        return;
    if (model_) {
        // Another decision maker's rulers show the owner's name in their labels.
        MeasurementArray measurements;
        if (model_->CollectMeasurementsOfDecisionMaker(decisionMaker->GetID(), &measurements))
            for (size_t i = 0; i < measurements.GetCount(); ++i) {
                Relabel(measurements.Item(i));
                UpdatePageTitle(measurements.Item(i));
            }
    }
    Log(wxString::Format(wxGetTranslation(UiTexts::LogDecisionMakerModified), name));
}

void ModelController::DeleteDecisionMaker(DecisionMaker* decisionMaker, MeasurementArray* measurements) {
    if (!decisionMaker)
        return;
    // The caller deletes the measurements next: no page may keep showing one.
    for (size_t i = 0; measurements && i < measurements->GetCount(); ++i) {
        CloseEditor(measurements->Item(i));
        RemoveTreeNode(measurements->Item(i)->GetTreeItemId(), false);
    }
    Log(wxString::Format(wxGetTranslation(UiTexts::LogDecisionMakerDeleted), decisionMaker->GetName()));
}

// ---- tree nodes ----

wxTreeItemId ModelController::InsertTreeNode(const wxTreeItemId& parent, int image, TreeNodeData* data,
                                             bool startEditing) {
    std::unique_ptr<TreeNodeData> owned(data);
    ModelItem* item = data ? data->GetItem() : nullptr;
    if (!tree_ || !item || !parent.IsOk())
        return wxTreeItemId();
    const wxTreeItemId node = tree_->AppendItem(parent, item->GetDisplayName(), image, -1, owned.release());
    item->SetTreeItemId(node);
    SortChildren(parent);
    tree_->SetItemHasChildren(parent, true);
    if (startEditing) {
        tree_->Expand(parent);
        tree_->SelectItem(node);
        tree_->EditLabel(node);
    }
    return node;
}

void ModelController::EnsureWeightsNode(Criterion* criterion) {
    if (!tree_ || !criterion || criterion->HasWeightsItem() || !criterion->IsBranch())
        return;
    const wxTreeItemId node = criterion->GetTreeItemId();
    if (!node.IsOk())
        return;
    criterion->SetWeightsItem(tree_->InsertItem(node, 0, wxGetTranslation(UiTexts::Weights),
                                                IconIndex(ItemIcon::Weights), -1, new WeightsNodeData(criterion)));
}

bool ModelController::InsertAlternativeNode(Alternative* alternative, bool startEditing) {
    if (!tree_ || !alternative)
        return false;
    const bool reference = alternative->IsReference();
    const wxTreeItemId parent = reference ? tree_->GetReferenceAlternativesNode() : tree_->GetAlternativesNode();
    const int image = IconIndex(reference ? ItemIcon::ReferenceAlternative : ItemIcon::Alternative);
    return InsertTreeNode(parent, image, new AlternativeNodeData(alternative), startEditing).IsOk();
}

bool ModelController::InsertCriterionNode(Criterion* criterion, bool startEditing) {
    if (!tree_ || !criterion)
        return false;
    const int image = IconIndex(criterion->IsBranch() ? ItemIcon::BranchCriterion : ItemIcon::LeafCriterion);
    Criterion* parent = criterion->GetParent();
    wxTreeItemId node;
    if (!parent) {
        node = InsertTreeNode(tree_->GetModelNode(), image, new CriterionNodeData(criterion), startEditing);
        if (!node.IsOk())
            return false;
        EnsureWeightsNode(criterion);
    } else {
        const wxTreeItemId parentNode = parent->GetTreeItemId();
        if (!parentNode.IsOk())
            return false;
        tree_->SetItemImage(parentNode, IconIndex(ItemIcon::BranchCriterion), wxTreeItemIcon_Normal);
        tree_->SetItemImage(parentNode, IconIndex(ItemIcon::BranchCriterion), wxTreeItemIcon_Selected);
        tree_->SetItemHasChildren(parentNode, true);
        EnsureWeightsNode(parent);
        node = InsertTreeNode(parentNode, image, new CriterionNodeData(criterion), startEditing);
        if (!node.IsOk())
            return false;
        if (startEditing)
            tree_->SelectItem(parentNode);
    }
    tree_->SetItemHasChildren(node, criterion->IsBranch() || criterion->GetMeasurementCount() > 0);
    return true;
}

bool ModelController::InsertMeasurementNode(Measurement* measurement, bool startEditing) {
    if (!tree_ || !measurement || !measurement->IsAttached())
        return false;
    Criterion* criterion = measurement->GetCriterion();
    const bool readOnly = measurement->IsReadOnly();
    wxTreeItemId parent;
    ItemIcon icon = ItemIcon::Rating;
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating:
            if (measurement->IsReference()) {
                icon = ItemIcon::ReferenceRating;
                parent = tree_->GetReferenceRatingsNode();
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
    return InsertTreeNode(parent, IconIndex(icon), new MeasurementNodeData(measurement), startEditing).IsOk();
}

void ModelController::RemoveTreeNode(const wxTreeItemId& item, bool clearParent) {
    if (!tree_ || !item.IsOk())
        return;
    const wxTreeItemId parent = tree_->GetItemParent(item);
    if (!clearParent) {
        tree_->Delete(item);
        if (parent.IsOk()) {
            TreeNodeData* parentData = tree_->GetNodeData(parent);
            tree_->SetItemHasChildren(parent, parentData && parentData->HasContent());
        }
    } else if (parent.IsOk()) {
        tree_->DeleteChildren(parent);
        tree_->SetItemHasChildren(parent, false);
    }
}
