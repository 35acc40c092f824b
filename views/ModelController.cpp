#include "views/ModelController.h"

#include "dialogs/WinConfirmAction.h"
#include "model/Criterion.h"
#include "model/ImportRules.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "model/ModelXMLDocument.h"
#include "model/TextConstants.h"
#include "storage/WeightingMode.h"
#include "views/OutputSink.h"
#include "views/TreeNodeData.h"
#include "views/UndoRecord.h"

#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

namespace {} // namespace

ModelController::ModelController() {
    // Model XML reads ask their questions with the four-answer dialog,
    // unless someone installed another way of asking.
    if (!XMLParseRule::GetConfirmFunction())
        XMLParseRule::SetConfirmFunction(&WinConfirmAction::Ask);
}

ModelController::~ModelController() {
    frame_ = nullptr;
    sink_ = nullptr;
    model_ = nullptr;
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

TreeNodeData* ModelController::FindNodeData(ModelItem*) {
    return nullptr;
}

void ModelController::SetModalDialog(wxDialog* dialog) {
    modalDialog_ = dialog;
}

Criterion* ModelController::CriterionOfNode(TreeNodeData* node) const {
    if (node && node->GetKind() == ItemKindCriterion)
        return static_cast<Criterion*>(node->GetItem());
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

bool ModelController::CheckNewMeasurement(Criterion* criterion, int itemKind, int decisionMakerId, bool showMessage) {
    if (!model_ || !model_->GetPermissionChecker().CheckPermission(OperationAdd, itemKind))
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
    const wxString format = alternative->IsReference() ? wxGetTranslation(UiTexts::LogNewReferenceAlternative)
                                                       : wxGetTranslation(UiTexts::LogNewAlternative);
    if (sink_)
        sink_->SetUndo(new AddItemUndo(ItemKindAlternative, alternative));
    Log(wxString::Format(format, alternative->GetName()));
    if (created)
        *created = alternative;
    return true;
}

bool ModelController::NewCriterion(Criterion* parent, Criterion* templ, Criterion** created) {
    if (created)
        *created = nullptr;
    // The tree's selection would stand in for a missing parent.
    if (!parent || !model_)
        return false;
    if (!LoadCriterionContents(parent, false))
        return false;
    if (parent->IsLeaf() && parent->GetRatingCount() != 0) {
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
    if (!templ) {
        criterion->SetLoaded(true);
    } else {
        LoadCriterionContents(criterion, false);
        // The model gives a new criterion its parent's direction of
        // preference; a template (an imported or restored criterion) brings
        // its own.
        if (criterion->IsPreferredHigher() != templ->IsPreferredHigher() &&
            !model_->EditCriterion(criterion, criterion->GetName(), criterion->GetComments(),
                                   templ->IsPreferredHigher())) {
            ReportModelError();
            if (created)
                *created = criterion;
            return false;
        }
    }
    if (sink_)
        sink_->SetUndo(new AddItemUndo(ItemKindCriterion, criterion));
    Log(wxString::Format(wxGetTranslation(UiTexts::LogNewCriterion), criterion->GetName()));
    if (created)
        *created = criterion;
    return true;
}

bool ModelController::NewMeasurement(int measurementKind, Criterion* criterion, Measurement* templ,
                                     Measurement** created) {
    if (created)
        *created = nullptr;
    if (!model_)
        return false;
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
    if (sink_)
        sink_->SetUndo(new AddItemUndo(measurement->GetItemKind(), measurement));
    Log(wxString::Format(wxGetTranslation(UiTexts::LogNewItem), measurement->GetKindName().Lower(),
                         measurement->GetName()));
    if (created)
        *created = measurement;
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
    const int kind = node->GetKind();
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
    TreeNodeData node(item);
    return DeleteItem(&node, false);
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
        ModelXMLDocument document(model_, this, frame_);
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
        sink_->SetUndo(new RemoveItemUndo(ItemKindAlternative, xml, model_, frame_, nullptr));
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
        ModelXMLDocument document(model_, this, frame_);
        if (!document.WriteCriterion(criterion)) {
            ReportModelError();
            return false;
        }
        xml = document.ToString();
    }
    if (!model_->DeleteCriterion(criterion, false)) {
        ReportModelError();
        return false;
    }
    if (interactive && sink_)
        sink_->SetUndo(new RemoveItemUndo(ItemKindCriterion, xml, model_, frame_, parent));
    if (parentBecomesLeaf)
        parent->SetWeightsItem(ModelTreeItemId());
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
    const int kind = measurement->GetItemKind();
    wxString xml;
    if (interactive) {
        ModelXMLDocument document(model_, this, frame_);
        if (!document.WriteMeasurement(measurement)) {
            ReportModelError();
            return false;
        }
        xml = document.ToString();
    }
    if (!model_->DeleteMeasurement(measurement, true, true)) {
        ReportModelError();
        return false;
    }
    if (interactive && sink_)
        sink_->SetUndo(new RemoveItemUndo(kind, xml, model_, frame_, criterion));
    Log(wxString::Format(wxGetTranslation(UiTexts::LogItemDeleted), measurement->GetKindName(),
                         measurement->GetName()));
    delete measurement;
    return true;
}
