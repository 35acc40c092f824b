/*
 * Specialises RulerView for weightings. The low end is a fixed, non-editable "0" position held in
 * an end-item measurement that the view owns, while the high end is open. The candidates are the
 * measured criterion's children or the decision makers in the given list, depending on the
 * measurement's kind. Every modification also marks the model's weights stale. The view adds its
 * own context menu, with Set Right and Remove over a pressed position and an Add submenu
 * elsewhere, plus handlers for set-right, add commands and command enabling; any other command's
 * enabling is left to RulerView's updater.
 */
#include "views/rulers/WeightingRulerView.h"

#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/Model.h"
#include "views/rulers/RulerCommandIds.h"

#include <wx/menu.h>

wxIMPLEMENT_CLASS(WeightingRulerView, RulerView);

// Both the ruler-command and the context-command update-UI ranges go to one handler, which
// delegates the ids it does not handle.
wxBEGIN_EVENT_TABLE(WeightingRulerView, RulerView)
    EVT_MENU(RulerCommandIds::SetRight, WeightingRulerView::OnSetRight)
    EVT_MENU(RulerCommandIds::Expand, WeightingRulerView::OnExpand)
    EVT_MENU_RANGE(RulerCommandIds::AddAll, RulerCommandIds::LastAddItem, WeightingRulerView::OnAddItems)
    EVT_UPDATE_UI_RANGE(RulerCommandIds::FirstRulerCommand, RulerCommandIds::LastRulerCommand,
                        WeightingRulerView::OnUpdateWeightingCommand)
    EVT_UPDATE_UI_RANGE(RulerCommandIds::FirstContextCommand, RulerCommandIds::LastContextCommand,
                        WeightingRulerView::OnUpdateWeightingCommand)
wxEND_EVENT_TABLE()

WeightingRulerView::WeightingRulerView(wxWindow* parent, wxMenu* rulerMenu, DecisionMakerList* decisionMakers)
    : RulerView(parent, rulerMenu, false) {
    // Per the class comment, the zero end is fixed and the top end grows; end labels are hidden
    // because the "0" item marks the zero end.
    SetEndsFixed(true, false);
    SetShowEndLabels(false);
    // The view owns the zero item, so the zero position keeps a live item for as long as the end
    // measurement exists.
    zeroItem_ = std::make_unique<ModelItem>(0, wxS("0"));
    auto* zero = new Position(zeroItem_.get(), 0.0);
    // Not editable, so the zero position's value cannot be changed.
    zero->SetEditable(false);
    endItems_ = std::make_unique<Measurement>(0, wxString(), MeasurementRating, false);
    endItems_->AddPosition(zero);
    endItems_->SetReference(true);
    endItems_->SetLoaded(true);
    // The end measurement is complete before it is handed over, so RebuildPositions already sees
    // the zero position.
    SetEndItemMeasurement(endItems_.get());
    RebuildPositions();
    decisionMakers_ = decisionMakers;
}

WeightingRulerView::~WeightingRulerView() {
    // ShutDown runs first, so the base's teardown happens while the zero item and the end
    // measurement still exist.
    ShutDown();
    zeroItem_.reset();
    endItems_.reset();
}

void WeightingRulerView::SetModified(bool modified) {
    RulerView::SetModified(modified);
    // Generated weights no longer match the ruler, saved or not.
    if (modified && GetModel())
        GetModel()->SetWeightsStale(true);
}

void WeightingRulerView::OnPositionShown(Position* position) {
    RulerView::OnPositionShown(position);
    // The anchor rule is rechecked each time the set of shown positions changes, after the base
    // has handled the change.
    KeepAnchorsForFewItems();
}

void WeightingRulerView::OnPositionHidden(Position* position) {
    RulerView::OnPositionHidden(position);
    KeepAnchorsForFewItems();
}

ModelItem* WeightingRulerView::GetItem(size_t index) const {
    const Measurement* measurement = GetMeasurement();
    if (!measurement)
        return nullptr;
    // Criteria weightings index the criterion's children, decision-maker weightings index the
    // list; other kinds or an index out of range give null.
    if (measurement->GetMeasurementKind() == MeasurementCriteriaWeighting) {
        const Criterion* criterion = measurement->GetCriterion();
        const CriterionArray* children = criterion ? criterion->GetChildren() : nullptr;
        return children && index < children->GetCount() ? children->Item(index) : nullptr;
    }
    if (measurement->GetMeasurementKind() == MeasurementDMWeighting) {
        const DecisionMakerArray* all = decisionMakers_ ? decisionMakers_->GetAll() : nullptr;
        return all && index < all->GetCount() ? all->Item(index) : nullptr;
    }
    return nullptr;
}

ModelItem* WeightingRulerView::FindItem(int id) const {
    const Measurement* measurement = GetMeasurement();
    if (!measurement)
        return nullptr;
    // Looks up by id in the same source that GetItem indexes for this kind.
    if (measurement->GetMeasurementKind() == MeasurementCriteriaWeighting) {
        const Criterion* criterion = measurement->GetCriterion();
        return criterion && criterion->GetChildren() ? criterion->FindChildByID(id) : nullptr;
    }
    if (measurement->GetMeasurementKind() == MeasurementDMWeighting)
        return decisionMakers_ ? decisionMakers_->FindByID(id) : nullptr;
    return nullptr;
}

size_t WeightingRulerView::GetItemCount() const {
    const Measurement* measurement = GetMeasurement();
    if (!measurement)
        return 0;
    // Counts the same source as GetItem, so indices below this count resolve to items.
    if (measurement->GetMeasurementKind() == MeasurementCriteriaWeighting) {
        const Criterion* criterion = measurement->GetCriterion();
        return criterion && criterion->GetChildren() ? criterion->GetChildren()->GetCount() : 0;
    }
    if (measurement->GetMeasurementKind() == MeasurementDMWeighting)
        return decisionMakers_ && decisionMakers_->GetAll() ? decisionMakers_->GetAll()->GetCount() : 0;
    return 0;
}

wxMenu* WeightingRulerView::CreateContextMenu() {
    auto* menu = new wxMenu;
    Position* pressed = GetPressedPosition();
    // Over a pressed position the menu offers Set Right, and Remove only when the position is
    // movable.
    if (pressed) {
        AppendRulerMenuItem(menu, RulerCommandIds::SetRight, nullptr);
        if (IsMovable(pressed)) {
            menu->AppendSeparator();
            menu->Append(RulerCommandIds::Remove, RulerTexts::Remove, wxEmptyString);
        }
        return menu;
    }
    auto* add = new wxMenu;
    const MeasurementKind kind = GetMeasurementKind();
    // Other measurement kinds give 0, which leaves out the Add entry.
    const int addId = kind == MeasurementCriteriaWeighting ? RulerCommandIds::AddCriterion
                      : kind == MeasurementDMWeighting     ? RulerCommandIds::AddDecisionMaker
                                                           : 0;
    // A trimmed menu bar has no Add Decision Maker: the entry is left out.
    if (addId && GetRulerMenu() && FillAddItemMenu(add))
        AppendRulerMenuItem(menu, addId, add);
    else
        delete add;
    AppendCommonMenuItems(menu);
    return menu;
}

void WeightingRulerView::OnSetRight(wxCommandEvent&) {
    // The right-clicked position takes priority over the selected one.
    Position* target = GetPressedPosition() ? GetPressedPosition() : GetSelectedPosition();
    SetRightPosition(target);
    Position* current = GetCurrentPosition();
    // The current position is cleared when it is the new right end or lies beyond it: with the
    // target at 40, a current position at 55 is cleared.
    if (target && current && (current == target || current->GetValue() > target->GetValue()))
        ClearCurrentPosition();
    Refresh(false);
}

void WeightingRulerView::OnAddItems(wxCommandEvent& event) {
    // AddAll adds every candidate; any other id in the range is one Add-menu entry, placed at the
    // context menu's x pixel.
    if (event.GetId() == RulerCommandIds::AddAll)
        AddAllItems(10, 10, false);
    else
        AddItemAtPixel(FindAddMenuItem(event.GetId()), GetContextX());
    Refresh(false);
}

void WeightingRulerView::OnUpdateWeightingCommand(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    switch (id) {
        case RulerCommandIds::AddCriterion:
        case RulerCommandIds::AddDecisionMaker: {
            // The submenu is cleared and refilled on every update, so it follows the current
            // candidates; the entry is enabled only when the command matches the kind, the ruler
            // is writable and the fill succeeds.
            wxMenu* add = FindRulerSubMenu(id);
            ClearMenu(add);
            const MeasurementKind kind = GetMeasurementKind();
            const bool matches = (id == RulerCommandIds::AddCriterion && kind == MeasurementCriteriaWeighting) ||
                                 (id == RulerCommandIds::AddDecisionMaker && kind == MeasurementDMWeighting);
            event.Enable(matches && !IsReadOnly() && add && FillAddItemMenu(add));
            break;
        }
        case RulerCommandIds::SaveRuler:
            event.Enable(IsModified());
            break;
        // The low end is fixed at 0, so Set Left is never enabled.
        case RulerCommandIds::SetLeft:
            event.Enable(false);
            break;
        case RulerCommandIds::SetRight: {
            Position* target = GetPressedPosition() ? GetPressedPosition() : GetSelectedPosition();
            // Needs at least two shown movable positions, and a movable target that is not already
            // the right end.
            event.Enable(CountPositions(Visibility::Shown, PositionClass::Movable) >= 2 && target &&
                         IsMovable(target) && target != GetRightPosition());
            break;
        }
        default:
            // Every other id gets the base view's enabling.
            OnUpdateRulerCommand(event);
            break;
    }
}
