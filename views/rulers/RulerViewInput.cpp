// The ruler's mouse, keyboard, focus and auto-scroll handling.
#include "views/rulers/RulerView.h"

#include "views/rulers/RulerCommandIds.h"
#include "views/rulers/Scrolling.h"

#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {
// Travel below which a press stays a click.
constexpr int kDragThreshold = 2;
// How far past an open end the pointer must be before that end grows.
constexpr int kGrowMargin = 75;
constexpr int kAutoScrollMilliseconds = 10;
constexpr int kKeyStep = 5;
} // namespace

void RulerView::OnSize(wxSizeEvent& event) {
    const RulerLayout& l = GetLayout();
    const wxSize client = GetClientSize();
    SetScaleWidth(std::max(l.MinimumScaleWidth(), client.GetWidth() - l.SideMargins()));
    SetVirtualSize(std::max(l.MinimumScaleWidth(), client.GetWidth()) + l.ExtraVirtualWidth(),
                   client.GetHeight() + l.ExtraVirtualHeight());
    // Labels stay within what scrolling can reach.
    SetViewHeight(client.GetHeight() + l.ExtraVirtualHeight());
    Refresh(false);
    event.Skip();
}

void RulerView::OnMouse(wxMouseEvent& event) {
    const wxPoint point = CalcUnscrolledPosition(event.GetPosition());
    const bool readOnly = IsReadOnly();

    if (!readOnly && event.RightDown()) {
        contextX_ = point.x;
        Position* pressed = RulerCore::HitTest(point.x, point.y);
        SetPressedPosition(pressed);
        if (IsMovable(pressed)) {
            SetSelectedPosition(pressed);
            Refresh(false);
        }
        std::unique_ptr<wxMenu> menu(CreateContextMenu());
        if (menu) {
            // The menu runs the event loop until it closes: should the page
            // be closed meanwhile, this ruler is gone when it returns.
            const wxWeakRef<RulerView> alive(this);
            popupOpen_ = true;
            ShowContextMenu(*menu);
            if (alive)
                popupOpen_ = false;
        }
        return;
    }
    if (!readOnly && event.LeftDown()) {
        SetDraggedPosition(nullptr);
        Position* pressed = RulerCore::HitTest(point.x, point.y);
        SetPressedPosition(pressed);
        if (IsMovable(pressed)) {
            grabOffset_ = point.x - PositionToPixel(pressed);
            SetCurrentPosition(pressed);
            SetSelectedPosition(pressed);
            dragStartValue_ = pressed->GetValue();
            Refresh(false);
        }
        event.Skip(); // focus
        return;
    }
    if (!readOnly && event.LeftUp() && GetDraggedPosition()) {
        Position* dragged = GetDraggedPosition();
        if (dragged->GetValue() != dragStartValue_)
            SetUndo(std::make_unique<PositionChange>(this, dragged->GetItemID(), dragStartValue_,
                                                     PositionChangeKind::Moved));
        EndDrag();
        return;
    }
    if (event.Leaving()) {
        hovering_ = false;
        RefreshHover();
        return;
    }
    if (event.Moving()) {
        hovering_ = true;
        hoverPoint_ = point;
        UpdateHover(point.x, point.y);
        return;
    }
    if (!readOnly && event.Dragging() && event.LeftIsDown()) {
        ContinueDrag(point.x);
        return;
    }
    // Everything else, the wheel included, is consumed.
}

void RulerView::UpdateHover(int x, int y) {
    Position* hit = RulerCore::HitTest(x, y);
    SetCursor(hit ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
    const wxString tip =
        hit ? hit->GetItemName() + wxS(" = ") + wxString::Format(wxS("%g"), hit->GetValue()) : wxString();
    // Setting the same text again would make the toolkit ask anew.
    if (tip != GetToolTipText())
        SetToolTip(tip);
}

void RulerView::RefreshHover() {
    // A tooltip names what is under the pointer now, with its value now: an
    // item moved by the keyboard or by undo, or taken off, leaves none stale.
    if (shutDown_ || HasCapture())
        return;
    if (hovering_)
        UpdateHover(hoverPoint_.x, hoverPoint_.y);
    else if (!GetToolTipText().empty())
        SetToolTip(wxString());
}

void RulerView::ContinueDrag(int x) {
    Position* dragged = GetDraggedPosition();
    if (!dragged) {
        Position* pressed = GetPressedPosition();
        if (!IsMovable(pressed))
            return;
        const int travel = x - grabOffset_ - PositionToPixel(pressed);
        if (std::abs(travel) > kDragThreshold) {
            dragStep_ = TwoPixelStep();
            SetDraggedPosition(pressed);
            SetToolTip(wxString());
            if (!HasCapture())
                CaptureMouse();
            Refresh(false);
        }
        return;
    }
    const double value = PixelToValue(x - grabOffset_);
    if (value >= GetScaleMinimum() && value <= GetScaleMaximum()) {
        timer_.Stop();
        MovePosition(dragged, value, false, true, false);
    } else if (!timer_.IsRunning()) {
        timer_.Start(kAutoScrollMilliseconds);
    }
}

void RulerView::AutoScrollStep() {
    Position* dragged = GetDraggedPosition();
    if (!dragged)
        return;
    const RulerLayout& l = GetLayout();
    const int x = GetPointerX() - grabOffset_;
    double value = PixelToValue(x);
    // An end grows only while it stays finite.
    if (!IsLowEndFixed() && x < l.ScaleLeft() - kGrowMargin && std::isfinite(GetScaleMinimum() - dragStep_))
        SetScaleRange(GetScaleMinimum() - dragStep_, GetScaleMaximum());
    if (!IsHighEndFixed() && x + grabOffset_ > l.ScaleLeft() + GetScaleWidth() + kGrowMargin &&
        std::isfinite(GetScaleMaximum() + dragStep_))
        SetScaleRange(GetScaleMinimum(), GetScaleMaximum() + dragStep_);
    if (x < l.ScaleLeft())
        value = GetScaleMinimum();
    else if (x > l.ScaleLeft() + GetScaleWidth())
        value = GetScaleMaximum();
    MovePosition(dragged, value, false, true, false);
}

int RulerView::GetPointerX() const {
    return CalcUnscrolledPosition(ScreenToClient(wxGetMousePosition())).x;
}

void RulerView::EndDrag() {
    timer_.Stop();
    if (HasCapture())
        ReleaseMouse();
    if (Position* dragged = GetDraggedPosition()) {
        MovePosition(dragged, dragged->GetValue(), true, true, true);
        SetDraggedPosition(nullptr);
    }
}

void RulerView::OnCaptureLost(wxMouseCaptureLostEvent&) {
    EndDrag();
}

void RulerView::OnTimer(wxTimerEvent&) {
    AutoScrollStep();
}

void RulerView::OnSetFocus(wxFocusEvent& event) {
    if (!IsReadOnly() && !GetSelectedPosition())
        SetSelectedPosition(GetCurrentPosition() ? GetCurrentPosition()
                                                 : NextPosition(nullptr, Visibility::Shown, PositionClass::Movable));
    // The keyboard came in: the band the keys move items along is shown,
    // in a window too short for the whole ruler too. A click shows what it
    // clicked already and must not move it under the pointer.
    if (!wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY))
        ShowPart(BandAtSelection());
    Refresh(false);
    event.Skip();
}

wxRect RulerView::BandAtSelection() const {
    const RulerLayout& l = GetLayout();
    const Position* selected = GetSelectedPosition();
    const int x = selected ? PositionToPixel(selected) : l.ScaleLeft();
    return wxRect(x - kKeyStep, l.BandTop(), 2 * kKeyStep + 1, l.BandHeight());
}

void RulerView::ShowPart(const wxRect& part) {
    ScrollToShow(*this, part);
    ScrollIntoView(this, wxRect(CalcScrolledPosition(part.GetTopLeft()), part.GetSize()));
}

void RulerView::ShowSelectedItem() {
    Position* selected = GetSelectedPosition();
    if (!selected)
        return;
    const wxRect band = BandAtSelection();
    LayoutLabelRows();
    if (!HasLabel(selected)) {
        ShowPart(band);
        return;
    }
    const RulerRect rect = LabelRect(selected);
    const wxRect label(rect.x, rect.y, rect.width, rect.height);
    // Both where they fit; the label last, so that it shows where they do
    // not.
    ShowPart(band.Union(label));
    ShowPart(label);
}

void RulerView::OnKillFocus(wxFocusEvent& event) {
    Refresh(false);
    event.Skip();
}

void RulerView::OnKeyDown(wxKeyEvent& event) {
    // Tab goes on down the page in the order the page set up. GTK's own
    // traversal follows that order only once the page is laid out and the
    // window has been idle: a Tab typed right after the Return that opened
    // the page would leave it for the tree.
    if (event.GetKeyCode() == WXK_TAB && event.GetModifiers() == wxMOD_NONE)
        for (wxWindow* next = GetNextSibling(); next; next = next->GetNextSibling())
            if (next->CanAcceptFocusFromKeyboard()) {
                next->SetFocusFromKbd();
                return;
            }
    Position* selected = GetSelectedPosition();
    if (HasCapture() || IsReadOnly() || !selected) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
        case WXK_LEFT:
        case WXK_RIGHT: {
            if (!IsMovable(selected))
                return;
            SetDraggedPosition(selected);
            SetCurrentPosition(selected);
            const int x = PositionToPixel(selected);
            const int step = event.GetKeyCode() == WXK_LEFT ? -kKeyStep : kKeyStep;
            MovePosition(selected, PixelToValue(x + step), true, true, true);
            ShowSelectedItem();
            return;
        }
        case WXK_UP: {
            Position* next = NextPosition(selected, Visibility::Shown, PositionClass::Movable);
            SetSelectedPosition(next ? next : NextPosition(nullptr, Visibility::Shown, PositionClass::Movable));
            ShowSelectedItem();
            Refresh(false);
            return;
        }
        case WXK_DOWN: {
            Position* previous = PreviousPosition(selected, Visibility::Shown, PositionClass::Movable);
            SetSelectedPosition(previous ? previous
                                         : PreviousPosition(nullptr, Visibility::Shown, PositionClass::Movable));
            ShowSelectedItem();
            Refresh(false);
            return;
        }
        default:
            event.Skip();
            return;
    }
}

void RulerView::OnKeyUp(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if ((key == WXK_LEFT || key == WXK_RIGHT) && !HasCapture()) {
        SetDraggedPosition(nullptr);
        Refresh(false);
        return;
    }
    event.Skip();
}
