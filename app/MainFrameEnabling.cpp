// MainFrame: whether each command is enabled, decided in idle time.
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "model/Model.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/RulerView.h"

#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace ids = CommandIds;

// Yields false without a model; otherwise asks the model's permission checker under a held-lock
// scope, so callers need no null check of their own.
bool MainFrame::May(Operation operation, ModelItemKind kind) {
    if (!model_)
        return false;
    // Asking in idle time must never request the exclusive lock.
    PermissionChecker& checker = model_->GetPermissionChecker();
    // The scope lives until the return, so CheckPermission runs entirely inside it.
    PermissionScope scope(&checker, LockContext::Held);
    return checker.CheckPermission(operation, kind);
}

void MainFrame::OnUpdateAlways(wxUpdateUIEvent& event) {
    event.Enable(true);
}

void MainFrame::OnUpdateModelOpen(wxUpdateUIEvent& event) {
    event.Enable(model_ != nullptr);
}

void MainFrame::OnUpdateRecentModels(wxUpdateUIEvent& event) {
    // Disabled both when no history object exists and when it lists no files.
    event.Enable(history_ && history_->GetCount() > 0);
}

void MainFrame::OnUpdateAddAlternative(wxUpdateUIEvent& event) {
    event.Enable(May(Operation::Add, ItemKindAlternative));
}

void MainFrame::OnUpdateUndo(wxUpdateUIEvent& event) {
    // The tree's name editor always takes it: it puts the name back, or
    // ends and lets the model undo.
    event.Enable(TypingThatTakesUndo() || undoKeeper_.CanUndo(controller_.GetCurrentEditor()));
}

void MainFrame::OnUpdateNewCriterion(wxUpdateUIEvent& event) {
    // Both conditions must hold: the right to add a criterion and a criterion selected in the
    // tree.
    event.Enable(May(Operation::Add, ItemKindCriterion) && tree_ && tree_->IsCriterionSelected(false));
}

void MainFrame::OnUpdateNewMeasurement(wxUpdateUIEvent& event) {
    // The kind comes from the command id: ModelNewRating gives MeasurementRating,
    // ModelNewCriteriaWeighting gives MeasurementCriteriaWeighting, and any other id falls through
    // to MeasurementDMWeighting.
    const MeasurementKind kind = event.GetId() == ids::ModelNewRating              ? MeasurementRating
                                 : event.GetId() == ids::ModelNewCriteriaWeighting ? MeasurementCriteriaWeighting
                                                                                   : MeasurementDMWeighting;
    if (!model_) {
        event.Enable(false);
        return;
    }
    PermissionScope scope(&model_->GetPermissionChecker(), LockContext::Held);
    // A default-constructed wxTreeItemId is not a valid item, so the controller is asked without
    // any tree item.
    event.Enable(controller_.CanCreateMeasurement(kind, wxTreeItemId()));
}

void MainFrame::OnUpdateNewReferenceRating(wxUpdateUIEvent& event) {
    event.Enable(May(Operation::Add, ItemKindReferenceRating));
}

void MainFrame::OnUpdateGenerate(wxUpdateUIEvent& event) {
    // Weighting is asked only when ratings are allowed; for example, ratings allowed and
    // weightings refused gives the shorter texts and an enabled command.
    const bool ratings = May(Operation::Add, ItemKindRating);
    const bool both = ratings && May(Operation::Add, ItemKindWeighting);
    // The texts follow the user's rights even while the command is disabled.
    event.SetText(both ? _("Generate Ratings And Weightings...") : _("Generate Ratings..."));
    // The frame may have no toolbar, and then only the menu text changes.
    if (wxToolBar* bar = GetToolBar())
        bar->SetToolShortHelp(ids::ModelGenerate, both ? _("Generate Ratings And Weightings") : _("Generate Ratings"));
    event.Enable(ratings);
}

void MainFrame::OnUpdateNavigate(wxUpdateUIEvent& event) {
    event.Enable(model_ && tree_ && tree_->GetSelection().IsOk());
}

void MainFrame::OnUpdateEditDecisionMakers(wxUpdateUIEvent& event) {
    event.Enable(May(Operation::Edit, ItemKindDecisionMaker));
}

void MainFrame::OnUpdateExclusive(wxUpdateUIEvent& event) {
    if (!model_) {
        event.Enable(false);
        return;
    }
    // Under the scope only the owner's role answers yes, and nobody is asked.
    PermissionChecker& checker = model_->GetPermissionChecker();
    PermissionScope scope(&checker, LockContext::Held);
    event.Enable(checker.RequestExclusiveAccess());
}

void MainFrame::OnUpdateViewLog(wxUpdateUIEvent& event) {
    event.Enable(model_ && changeLogSettings_.IsLoggingOn());
}

void MainFrame::OnUpdateEditCommands(wxUpdateUIEvent& event) {
    // The tree decides the edit commands' state itself.
    if (tree_)
        tree_->OnUpdateEditCommands(event);
    else
        event.Enable(false);
}

void MainFrame::OnUpdateRulerCommands(wxUpdateUIEvent& event) {
    // Save All depends only on whether some ruler has unsaved changes, not on the current editor.
    if (event.GetId() == ids::RulerSaveAll) {
        event.Enable(AnyRulerModified());
        return;
    }
    // Disabled first, so the command stays off unless the forwarded editor enables it.
    event.Enable(false);
    ForwardToEditor(event);
}
