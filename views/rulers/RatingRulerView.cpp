/*
 * Implements a rating ruler whose two ends are fixed. The ends are held by a private measurement
 * with two end items placed at the scale's minimum and maximum. Candidate items are the model's
 * alternatives, or its reference alternatives when the shown measurement is a reference. The
 * context menu offers left and right anchor commands on a pressed position, or an Add submenu and
 * the common entries elsewhere. The anchor and add commands act on AnchorTarget's position, and
 * the update handler enables them from the same target and the current anchors.
 */
#include "views/rulers/RatingRulerView.h"

#include "model/Model.h"
#include "views/rulers/RulerCommandIds.h"

#include <wx/menu.h>

wxIMPLEMENT_CLASS(RatingRulerView, RulerView);

// Update events of both the Ruler menu range and the context menu range go to
// OnUpdateRatingCommand, which passes any id it does not handle to OnUpdateRulerCommand.
wxBEGIN_EVENT_TABLE(RatingRulerView, RulerView)
    EVT_MENU_RANGE(RulerCommandIds::SetLeft, RulerCommandIds::ClearRight, RatingRulerView::OnAnchorCommand)
    EVT_MENU(RulerCommandIds::Expand, RatingRulerView::OnExpand)
    EVT_MENU_RANGE(RulerCommandIds::AddAll, RulerCommandIds::LastAddItem, RatingRulerView::OnAddItems)
    EVT_UPDATE_UI_RANGE(RulerCommandIds::FirstRulerCommand, RulerCommandIds::LastRulerCommand,
                        RatingRulerView::OnUpdateRatingCommand)
    EVT_UPDATE_UI_RANGE(RulerCommandIds::FirstContextCommand, RulerCommandIds::LastContextCommand,
                        RatingRulerView::OnUpdateRatingCommand)
wxEND_EVENT_TABLE()

RatingRulerView::RatingRulerView(wxWindow* parent, wxMenu* rulerMenu, bool compact)
    : RulerView(parent, rulerMenu, compact) {
    // The ends are fixed before the end positions are placed, so the scale stays at its minimum
    // and maximum.
    SetEndsFixed(true, true);
    // Both end items have id 0, the same as real items; RulerCore's lookups by id skip end items
    // for that reason.
    zeroItem_ = std::make_unique<ModelItem>(0, wxS("Z/0"));
    hundredItem_ = std::make_unique<ModelItem>(0, wxS("H/100"));
    endItems_ = std::make_unique<Measurement>(0, wxString(), MeasurementRating, false);
    endItems_->AddPosition(new Position(zeroItem_.get(), GetScaleMinimum()));
    endItems_->AddPosition(new Position(hundredItem_.get(), GetScaleMaximum()));
    // Marked as a reference and loaded, the end measurement is treated as already read and not as
    // an editable rating.
    endItems_->SetReference(true);
    endItems_->SetLoaded(true);
    SetEndItemMeasurement(endItems_.get());
    // Rebuilds the position list so that it includes the two end positions.
    RebuildPositions();
}

// ShutDown is called while the end items and their measurement still exist; they are released only
// after it.
RatingRulerView::~RatingRulerView() {
    ShutDown();
    zeroItem_.reset();
    hundredItem_.reset();
    endItems_.reset();
}

// Returns null when either the model or the measurement is missing.
AlternativeArray* RatingRulerView::GetCandidateItems() const {
    Model* model = GetModel();
    Measurement* measurement = GetMeasurement();
    if (!model || !measurement)
        return nullptr;
    return measurement->IsReference() ? model->GetReferenceAlternatives() : model->GetAlternatives();
}

// An index past the candidates, or no candidates at all, gives null.
ModelItem* RatingRulerView::GetItem(size_t index) const {
    AlternativeArray* candidates = GetCandidateItems();
    return candidates && index < candidates->GetCount() ? candidates->Item(index) : nullptr;
}

ModelItem* RatingRulerView::FindItem(int id) const {
    AlternativeArray* candidates = GetCandidateItems();
    return candidates ? FindAlternativeByID(candidates, id) : nullptr;
}

size_t RatingRulerView::GetItemCount() const {
    AlternativeArray* candidates = GetCandidateItems();
    return candidates ? candidates->GetCount() : 0;
}

// A pressed position gets only the anchor entries, plus Remove when it can be moved. Elsewhere,
// the Add submenu is offered only when a ruler menu exists and FillAddItemMenu put something in
// it; an empty submenu is deleted.
wxMenu* RatingRulerView::CreateContextMenu() {
    auto* menu = new wxMenu;
    Position* pressed = GetPressedPosition();
    if (pressed) {
        AppendRulerMenuItem(menu, RulerCommandIds::SetLeft, nullptr);
        AppendRulerMenuItem(menu, RulerCommandIds::SetRight, nullptr);
        menu->AppendSeparator();
        AppendRulerMenuItem(menu, RulerCommandIds::ClearLeft, nullptr);
        AppendRulerMenuItem(menu, RulerCommandIds::ClearRight, nullptr);
        if (IsMovable(pressed)) {
            menu->AppendSeparator();
            menu->Append(RulerCommandIds::Remove, RulerTexts::Remove, wxEmptyString);
        }
        return menu;
    }
    if (GetRulerMenu()) {
        auto* add = new wxMenu;
        if (FillAddItemMenu(add)) {
            // The separator follows only when the submenu was actually appended.
            if (AppendRulerMenuItem(menu, RulerCommandIds::AddAlternative, add))
                menu->AppendSeparator();
        } else {
            delete add;
        }
    }
    AppendRulerMenuItem(menu, RulerCommandIds::ClearLeft, nullptr);
    AppendRulerMenuItem(menu, RulerCommandIds::ClearRight, nullptr);
    AppendCommonMenuItems(menu);
    return menu;
}

Position* RatingRulerView::AnchorTarget() const {
    // GTK gives no source object for a menu command, so the ruler's own
    // popup marks itself: from there the command means the pressed item,
    // from the main menu the selected one.
    return IsPopupOpen() ? GetPressedPosition() : GetSelectedPosition();
}

// Setting an anchor clears the current position when it is the target or lies outside the new
// anchor. Clearing an anchor moves it to the outermost shown position.
void RatingRulerView::OnAnchorCommand(wxCommandEvent& event) {
    Position* target = AnchorTarget();
    Position* current = GetCurrentPosition();
    switch (event.GetId()) {
        case RulerCommandIds::SetLeft:
            if (target) {
                SetLeftPosition(target);
                if (current && (current == target || current->GetValue() < target->GetValue()))
                    ClearCurrentPosition();
            }
            break;
        case RulerCommandIds::SetRight:
            if (target) {
                SetRightPosition(target);
                if (current && (current == target || current->GetValue() > target->GetValue()))
                    ClearCurrentPosition();
            }
            break;
        case RulerCommandIds::ClearLeft:
            SetLeftPosition(NextPosition(nullptr, Visibility::Shown, PositionClass::Any));
            break;
        case RulerCommandIds::ClearRight:
            SetRightPosition(PreviousPosition(nullptr, Visibility::Shown, PositionClass::Any));
            break;
        default:
            break;
    }
    // Repaints without erasing the background.
    Refresh(false);
}

// Any other id in the add range names one menu entry's item, which is placed at the x where the
// context menu was opened.
void RatingRulerView::OnAddItems(wxCommandEvent& event) {
    if (event.GetId() == RulerCommandIds::AddAll)
        AddAllItems(75, 50, true);
    else
        AddItemAtPixel(FindAddMenuItem(event.GetId()), GetContextX());
    Refresh(false);
}

// Each update clears the Add submenu and fills it again, so it lists only the items not yet
// placed. The submenu is enabled only when the ruler is writable and the fill found something.
void RatingRulerView::OnUpdateRatingCommand(wxUpdateUIEvent& event) {
    Position* target = AnchorTarget();
    switch (event.GetId()) {
        case RulerCommandIds::AddAlternative: {
            wxMenu* add = FindRulerSubMenu(RulerCommandIds::AddAlternative);
            ClearMenu(add);
            event.Enable(!IsReadOnly() && add && FillAddItemMenu(add));
            break;
        }
        case RulerCommandIds::SetLeft:
            // An anchor can be set only with at least two positions, on a target that is not
            // already an anchor and that does not lie past the opposite anchor.
            event.Enable(target && GetPositions().size() > 1 && target != GetLeftPosition() &&
                         target != GetRightPosition() && target->GetValue() <= GetHighValue());
            break;
        case RulerCommandIds::SetRight:
            event.Enable(target && GetPositions().size() > 1 && target != GetLeftPosition() &&
                         target != GetRightPosition() && target->GetValue() >= GetLowValue());
            break;
        case RulerCommandIds::ClearLeft:
            // Enabled only while the left anchor is not already the first shown position.
            event.Enable(NextPosition(nullptr, Visibility::Shown, PositionClass::Any) != GetLeftPosition());
            break;
        case RulerCommandIds::ClearRight:
            event.Enable(PreviousPosition(nullptr, Visibility::Shown, PositionClass::Any) != GetRightPosition());
            break;
        default:
            OnUpdateRulerCommand(event);
            break;
    }
}
