/*
 * Runs a scrolled window whose measurement's positions are placed, moved, hidden and removed, and
 * keeps the model, an undo keeper, an owner and a side panel in step with those edits. Each edit
 * goes through AddPosition, RemovePosition or MovePosition, which change the measurement, tell the
 * side panel, set the modified flag and hand the keeper an undo record. The PositionChangeTarget
 * methods let the keeper replay a record by item id. Model notifications drop the ruler's pointers
 * before the model frees what they point to. ShutDown runs once, guarded by shutDown_; after it
 * the notifications return early, SetModel takes no new model and SetUndo reaches no keeper.
 */
#include "views/rulers/RulerView.h"

#include "model/Criterion.h"
#include "model/Model.h"
#include "model/NameOrder.h"
#include "views/commands/ItemCommands.h"
#include "views/commands/UndoKeeper.h"
#include "views/rulers/Scrolling.h"

#include <wx/aui/auibook.h>
#include "views/rulers/RulerCommandIds.h"

#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>
#include <unordered_set>

// Abstract: GetItem, FindItem and GetItemCount are left to subclasses.
wxIMPLEMENT_ABSTRACT_CLASS(RulerView, wxScrolledWindow);

// Both update-UI ranges reach one handler, which decides by id and disables any id it does not
// name.
wxBEGIN_EVENT_TABLE(RulerView, wxScrolledWindow)
    EVT_SIZE(RulerView::OnSize)
    EVT_MOUSE_EVENTS(RulerView::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(RulerView::OnCaptureLost)
    EVT_TIMER(wxID_ANY, RulerView::OnTimer)
    EVT_SET_FOCUS(RulerView::OnSetFocus)
    EVT_KILL_FOCUS(RulerView::OnKillFocus)
    EVT_KEY_DOWN(RulerView::OnKeyDown)
    EVT_KEY_UP(RulerView::OnKeyUp)
    EVT_MENU(RulerCommandIds::SaveRuler, RulerView::OnSave)
    EVT_MENU(RulerCommandIds::Remove, RulerView::OnRemove)
    EVT_MENU(RulerCommandIds::Expand, RulerView::OnExpand)
    EVT_UPDATE_UI_RANGE(RulerCommandIds::FirstRulerCommand, RulerCommandIds::LastRulerCommand,
                        RulerView::OnUpdateRulerCommand)
    EVT_UPDATE_UI_RANGE(RulerCommandIds::FirstContextCommand, RulerCommandIds::LastContextCommand,
                        RulerView::OnUpdateRulerCommand)
wxEND_EVENT_TABLE()

RulerView::RulerView(wxWindow* parent, wxMenu* rulerMenu, bool compact)
    : RulerCore(compact), measurer_(this), rulerMenu_(rulerMenu) {
    // A null parent gives a zero size. The height is capped at 200 when compact and 300 otherwise,
    // and is never negative: a parent 150 high gives 150, one 500 high gives 300.
    const wxSize parentSize = parent ? parent->GetClientSize() : wxSize(0, 0);
    const int height = std::min(compact ? 200 : 300, std::max(parentSize.GetHeight(), 0));
    // The background is left to the paint code rather than erased by the toolkit.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxPoint(0, 0), wxSize(parentSize.GetWidth(), height),
           wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER, wxS("panel"));
    // The toolkit tells GTK whether a new window takes the keyboard by
    // whether it could take it at that moment: a page is made while its
    // window is disabled under the progress, and GTK would never hand the
    // ruler the keyboard, by Tab, a click or when asked. It has no controls
    // inside; it takes the keyboard itself.
    SetCanFocus(true);
    // Timer events come to this window's OnTimer; ShutDown and ForgetPositions stop it.
    timer_.SetOwner(this);
    // A still ruler of thousands of items would be painted anew at every
    // frame of a fade after every drag.
    UsePlainScrollbars(this);
    palette_ = RulerPalette::ForTheme();
    // A null keeper makes SetUndoKeeper build the ruler's own, so undo_ is set from here on.
    SetUndoKeeper(nullptr);
    // measurer_ is built in the initialiser list before this body, so it is ready here.
    SetTextMeasurer(&measurer_);
    // Overlay scrollbars report 0 or -1: the back buffer only wants a margin.
    verticalScrollbarWidth_ = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
    horizontalScrollbarHeight_ = std::max(0, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this));
    // A first virtual area of 1000 by 1000 pixels, scrolled in steps of 20.
    SetScrollbars(20, 20, 50, 50, 0, 0);
}

// The bottom of the first movable row, half a label line of margin below it, then the border and
// the horizontal scroll bar.
int RulerView::LeastHeight() const {
    return Geometry().MovableRowBottom(0) + LabelCharHeight() / 2 + FrameHeight();
}

int RulerView::FrameHeight() const {
    // The scale is always wider than the window by the room to grow an end
    // into, so the horizontal bar always shows; counted before the window
    // first shows, which is when its size knows none of it.
    return GetWindowBorderSize().GetHeight() + std::max(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this), 0);
}

RulerView::~RulerView() {
    // The shutDown_ guard makes the subclass destructors' earlier call and this one harmless
    // together.
    ShutDown();
}

void RulerView::ShutDown() {
    if (shutDown_)
        return;
    // Set first, so any notification or SetUndo reached during the rest of the teardown returns
    // early.
    shutDown_ = true;
    // The keeper drops any edit held for this ruler, so it never calls back into a dead window.
    if (undo_)
        undo_->ForgetRuler(this);
    timer_.Stop();
    if (HasCapture())
        ReleaseMouse();
    // A drag in progress keeps its value; the page is going, so neither the
    // owner nor the side panel hears of it.
    owner_ = nullptr;
    sidePanel_ = nullptr;
    // The dragged position is sorted back into order before the drag pointer is cleared.
    if (GetDraggedPosition()) {
        SortPositions();
        SetDraggedPosition(nullptr);
    }
    // The observer is removed before model_ is cleared, so the model keeps no pointer to the
    // ruler.
    if (model_)
        model_->RemoveObserver(this);
    model_ = nullptr;
    SetMeasurementPointer(nullptr);
    SetReferencePointer(nullptr);
    ClearPositionState();
    SetEndItemMeasurement(nullptr);
}

void RulerView::SetModel(Model* model) {
    // Returning on the same model avoids a second AddObserver; after ShutDown the old model is
    // still released but no new one is taken.
    if (model == model_)
        return;
    if (model_)
        model_->RemoveObserver(this);
    model_ = shutDown_ ? nullptr : model;
    if (model_)
        model_->AddObserver(this);
}

// Unlike ShutDown, the window lives on: it clears its pointers and rebuilds an empty position
// list. The drag pointer is dropped without sorting, since every position goes.
void RulerView::LetGoOfModel() {
    if (model_)
        model_->RemoveObserver(this);
    model_ = nullptr;
    if (GetDraggedPosition())
        SetDraggedPosition(nullptr);
    SetMeasurementPointer(nullptr);
    SetReferencePointer(nullptr);
    ForgetPositions();
    RebuildPositions();
}

// ---- the measurement ----

void RulerView::SetMeasurement(Measurement* measurement) {
    // No check for the same measurement: ReloadMeasurement passes the current one to force a
    // rebuild.
    SetMeasurementPointer(measurement);
    RebuildPositions();
    Refresh(false);
}

void RulerView::SetReferenceMeasurement(Measurement* measurement) {
    // Asked at every change of page: with no overlay before or after, a
    // rebuild would only lay a large ruler out again for nothing.
    if (!measurement && !GetReferenceMeasurement())
        return;
    // The values are loaded before the pointer is set, so the rebuild below sees them; without a
    // model the overlay shows whatever values it already holds.
    if (measurement && model_)
        model_->LoadPositions(measurement);
    SetReferencePointer(measurement);
    // No current position carries over into the list rebuilt from the new overlay.
    ClearCurrentPosition();
    RebuildPositions();
    Expand();
    Refresh(false);
}

void RulerView::ForgetPositions() {
    // A running auto-scroll and a held mouse are ended before the positions they act on are
    // cleared.
    timer_.Stop();
    if (HasCapture())
        ReleaseMouse();
    ClearPositionState();
    RefreshHover();
    Refresh(false);
}

void RulerView::RebuildPositions() {
    RebuildPositionList();
    RefreshHover();
    // The side panel gets the new list after every rebuild.
    if (sidePanel_)
        sidePanel_->PositionsChanged(GetPositions());
}

// ---- editing ----

void RulerView::SetModified(bool modified) {
    // Only a real change of the flag retitles the tab.
    if (modified == modified_)
        return;
    modified_ = modified;
    ShowTitle();
}

void RulerView::ShowTitle() {
    if (!GetMeasurement())
        return;
    // The page's tab carries the modified mark of its ruler.
    wxWindow* page = this;
    // page is always the direct child of parent, so at the first wxAuiNotebook ancestor it is the
    // window that notebook holds: for ruler, panel, notebook, the panel's index is looked up.
    for (wxWindow* parent = GetParent(); parent; page = parent, parent = parent->GetParent()) {
        auto* notebook = dynamic_cast<wxAuiNotebook*>(parent);
        if (!notebook)
            continue;
        const int index = notebook->GetPageIndex(page);
        if (index != wxNOT_FOUND)
            notebook->SetPageText(static_cast<size_t>(index), GetMeasurement()->GetLongName(true));
        // Returns at the first notebook even when the page is not in it, so outer notebooks are
        // never retitled.
        return;
    }
}

bool RulerView::AddPosition(Position* position) {
    Measurement* measurement = GetMeasurement();
    // A null position returns false with nothing to delete.
    if (!position)
        return false;
    // A rejected position is deleted because the call owns it: a value of -0.5 is refused unless
    // AllowsNegativeValues says yes.
    if (!measurement || (position->GetValue() < 0.0 && !AllowsNegativeValues())) {
        delete position;
        return false;
    }
    // One position per item: the measurement replaces an older one, which
    // the ruler lets go of first.
    if (Position* old = measurement->FindPositionOf(position->GetItem()); old && old != position) {
        OnPositionHidden(old);
        ForgetPosition(old);
    }
    // Appended unsorted; callers that need order sort later, as PutPlacedValues does.
    MutablePositions().push_back(position);
    measurement->AddPosition(position);
    OnPositionShown(position);
    if (sidePanel_)
        sidePanel_->PositionsChanged(GetPositions());
    SetModified(true);
    // The item id and value are read here, while the position still exists, so Undo can take off
    // just this one.
    SetUndo(
        std::make_unique<PositionChange>(this, position->GetItemID(), position->GetValue(), PositionChangeKind::Added));
    RefreshHover();
    return true;
}

void RulerView::RemovePosition(Position* position) {
    if (!position)
        return;
    // The ruler drops its own references in every case; a position the measurement does not hold
    // for that item is only forgotten, with no undo record and no modified flag.
    OnPositionHidden(position);
    ForgetPosition(position);
    Measurement* measurement = GetMeasurement();
    if (measurement && position->GetItem() && measurement->FindPositionOf(position->GetItem()) == position) {
        // The record is made before the measurement's removal, since the position is deleted there
        // and its id and value are gone after.
        SetUndo(std::make_unique<PositionChange>(this, position->GetItemID(), position->GetValue(),
                                                 PositionChangeKind::Removed));
        measurement->RemovePosition(position, true, true);
        if (sidePanel_)
            sidePanel_->PositionsChanged(GetPositions());
        SetModified(true);
    }
    RefreshHover();
    Refresh(false);
}

void RulerView::NotifyPositionsChanged() {
    // Labels are laid out anew, since a name or the set of positions may have changed their
    // widths.
    InvalidateLabelLayout();
    if (sidePanel_)
        sidePanel_->PositionsChanged(GetPositions());
    Refresh(false);
}

// The flags let a batch, as in PutPlacedValues, put off sorting, notifying and painting until its
// end. Modified is set only when ApplyValue reports a change; the rest runs even for a null
// position.
void RulerView::MovePosition(Position* position, double value, bool notify, bool refresh, bool sort) {
    if (position && ApplyValue(position, value))
        SetModified(true);
    if (sort)
        SortPositions();
    if (notify && sidePanel_)
        sidePanel_->PositionsChanged(GetPositions());
    if (refresh)
        Refresh(false);
    RefreshHover();
}

bool RulerView::Save() {
    Measurement* measurement = GetMeasurement();
    if (!owner_ || !measurement)
        return false;
    // saving_ makes ValuesChanged ignore the model's announcement of these very values during the
    // store.
    saving_ = true;
    const bool saved = owner_->SaveMeasurement(measurement);
    saving_ = false;
    if (!saved)
        return false;
    // A refused confirmation leaves the ruler marked modified although the owner stored it.
    if (sidePanel_ && !sidePanel_->ConfirmSave())
        return false;
    SetModified(false);
    return true;
}

bool RulerView::Undo() {
    // The keeper runs the held change against this ruler through the PositionChangeTarget methods;
    // with none held the result is false.
    return GetUndo() && undo_->Undo(this);
}

void RulerView::SetUndo(std::unique_ptr<PositionChange> change) {
    // After ShutDown no edit reaches the keeper.
    if (undo_ && !shutDown_)
        undo_->SetRulerChange(this, std::move(change));
}

PositionChange* RulerView::GetUndo() const {
    return undo_ ? undo_->GetRulerChange(this) : nullptr;
}

void RulerView::SetUndoKeeper(UndoKeeper* keeper) {
    // The old keeper forgets this ruler first, so no edit held there can call a ruler it no longer
    // serves.
    if (undo_)
        undo_->ForgetRuler(this);
    if (!keeper) {
        // The own keeper is made once and reused on later resets to null.
        if (!ownUndo_)
            ownUndo_ = std::make_unique<UndoKeeper>();
        keeper = ownUndo_.get();
    }
    undo_ = keeper;
}

void RulerView::SetPositionVisible(Position* position, bool shown) {
    if (!position || !GetMeasurement())
        return;
    if (shown)
        OnPositionShown(position);
    else
        OnPositionHidden(position);
    RefreshHover();
    Refresh(false);
}

std::vector<RulerView::PlacedValue> RulerView::GetPlacedValues() const {
    std::vector<PlacedValue> values;
    const Measurement* measurement = GetMeasurement();
    // Positions without an item are skipped.
    for (size_t i = 0; measurement && i < measurement->GetPositionCount(); ++i)
        if (const Position* position = measurement->GetPosition(i); position && position->GetItem())
            values.push_back({position->GetItemID(), position->GetValue()});
    return values;
}

void RulerView::PutPlacedValues(const std::vector<PlacedValue>& values) {
    Measurement* measurement = GetMeasurement();
    if (!measurement)
        return;
    // The ids to keep, looked up once per position below.
    std::unordered_set<int> wanted;
    for (const PlacedValue& placed : values)
        wanted.insert(placed.itemId);
    // Removals are gathered first and made afterwards, because RemovePosition changes the list
    // being indexed.
    std::vector<Position*> unwanted;
    for (size_t i = 0; i < measurement->GetPositionCount(); ++i)
        if (Position* position = measurement->GetPosition(i); position && !wanted.count(position->GetItemID()))
            unwanted.push_back(position);
    for (Position* position : unwanted)
        RemovePosition(position);
    // Existing positions move quietly, missing ones are added, unknown ids are skipped: with
    // values {3: 0.2, 7: 0.9} and positions for 3 and 5, item 5 goes, 3 moves to 0.2 and 7 is
    // added at 0.9.
    for (const PlacedValue& placed : values) {
        ModelItem* item = FindItem(placed.itemId);
        if (!item)
            continue;
        if (Position* position = measurement->FindPositionOf(item))
            MovePosition(position, placed.value, false, false, false);
        else
            AddPosition(new Position(item, placed.value));
    }
    SortPositions();
    NotifyPositionsChanged();
    // Drops the record the last AddPosition or RemovePosition left, so nothing undoes the carried
    // edits.
    SetUndo(nullptr);
    SetModified(true);
}

void RulerView::AddItemAtPixel(ModelItem* item, int x) {
    if (!item)
        return;
    double value = PixelToValue(x);
    // Only a fixed end clamps; a free end lets the value lie beyond the scale, and AddPosition
    // still refuses a negative one where none is allowed.
    if (IsLowEndFixed() && value < GetScaleMinimum())
        value = GetScaleMinimum();
    if (IsHighEndFixed() && value > GetScaleMaximum())
        value = GetScaleMaximum();
    AddPosition(new Position(item, value));
}

void RulerView::AddAllItems(double start, double step, bool inPixels) {
    std::vector<int> added;
    double at = start;
    // Items already placed take no slot, but a refused add still uses one: with start 10 and step
    // 5, unplaced B and C land at 10 and 15 even if A, placed already, comes first.
    for (size_t i = 0; i < GetItemCount(); ++i) {
        ModelItem* item = GetItem(i);
        if (!item || IsItemPlaced(item))
            continue;
        if (inPixels)
            AddItemAtPixel(item, static_cast<int>(at));
        else
            AddPosition(new Position(item, at));
        // Only items that really landed go into the record.
        if (IsItemPlaced(item))
            added.push_back(item->GetID());
        at += step;
    }
    // One record listing every added id replaces those each AddPosition left.
    SetUndo(std::make_unique<PositionChange>(this, std::move(added)));
}

// ---- candidates and menus ----

size_t RulerView::CollectUnplacedItems(std::vector<std::pair<int, wxString>>& list) const {
    // Appends without clearing the list, and answers the count of all candidates, placed or not.
    const size_t count = GetItemCount();
    for (size_t i = 0; i < count; ++i) {
        ModelItem* item = GetItem(i);
        if (item && !IsItemPlaced(item))
            list.emplace_back(item->GetID(), item->GetName());
    }
    return count;
}

wxString RulerView::EscapeMenuText(const wxString& text) {
    wxString escaped(text);
    // & marks a mnemonic in menu labels, so "A & B" becomes "A && B" to show literally.
    escaped.Replace(wxS("&"), wxS("&&"));
    return escaped;
}

wxMenu* RulerView::FindRulerSubMenu(int id) const {
    wxMenuItem* entry = rulerMenu_ ? rulerMenu_->FindItem(id) : nullptr;
    return entry ? entry->GetSubMenu() : nullptr;
}

bool RulerView::AppendRulerMenuItem(wxMenu* menu, int id, wxMenu* submenu) {
    wxMenuItem* source = rulerMenu_ ? rulerMenu_->FindItem(id) : nullptr;
    // The submenu is deleted when it is not appended, because the call owns it.
    if (!menu || !source) {
        delete submenu;
        return false;
    }
    menu->Append(new wxMenuItem(menu, id, source->GetItemLabelText(), wxEmptyString, wxITEM_NORMAL, submenu));
    return true;
}

void RulerView::ClearMenu(wxMenu* menu) {
    if (!menu)
        return;
    while (menu->GetMenuItemCount() > 0)
        menu->Destroy(menu->FindItemByPosition(0));
}

void RulerView::AppendCommonMenuItems(wxMenu* menu) {
    menu->Append(RulerCommandIds::Expand, RulerTexts::Expand, wxEmptyString);
    menu->AppendSeparator();
    menu->Append(RulerCommandIds::ShowAllItems, RulerTexts::ShowAllItems, wxEmptyString);
    menu->Append(RulerCommandIds::HideAllItems, RulerTexts::HideAllItems, wxEmptyString);
}

bool RulerView::FillAddItemMenu(wxMenu* menu) {
    std::vector<std::pair<int, wxString>> unplaced;
    CollectUnplacedItems(unplaced);
    // The stable sort keeps model order among names that compare equal.
    std::stable_sort(unplaced.begin(), unplaced.end(),
                     [](const auto& a, const auto& b) { return nameorder::Compare(a.second, b.second) < 0; });
    // With no menu it only answers whether any candidate is unplaced, leaving addMenuItems_ as it
    // was.
    if (!menu)
        return !unplaced.empty();
    if (unplaced.size() >= 2) {
        menu->Append(RulerCommandIds::AddAll, RulerTexts::AddAll, wxEmptyString);
        menu->AppendSeparator();
    }
    addMenuItems_.clear();
    // The count of command ids kept for Add entries; the third entry gets AddItemBase + 2 and
    // addMenuItems_[2] holds its item id.
    const size_t room = static_cast<size_t>(RulerCommandIds::LastAddItem - RulerCommandIds::AddItemBase + 1);
    for (const auto& entry : unplaced) {
        // More entries than this are no menu anyone could use; Add All
        // still places every one.
        if (addMenuItems_.size() == room)
            break;
        menu->Append(RulerCommandIds::AddItemBase + static_cast<int>(addMenuItems_.size()),
                     EscapeMenuText(entry.second), wxEmptyString);
        addMenuItems_.push_back(entry.first);
    }
    return !unplaced.empty();
}

ModelItem* RulerView::FindAddMenuItem(int commandId) const {
    const int entry = commandId - RulerCommandIds::AddItemBase;
    if (entry < 0 || static_cast<size_t>(entry) >= addMenuItems_.size())
        return nullptr;
    // Looked up again by id, so a candidate gone since gives null.
    return FindItem(addMenuItems_[static_cast<size_t>(entry)]);
}

// ---- PositionChangeTarget ----

bool RulerView::ReAddPosition(int id, double value) {
    ModelItem* item = FindItem(id);
    if (!item)
        return false;
    const bool added = AddPosition(new Position(item, value));
    // AddPosition does not paint, so the replayed add is painted here.
    Refresh(false);
    return added;
}

bool RulerView::MovePositionTo(int id, double value) {
    Position* position = FindPositionByItemID(id);
    if (!position)
        return false;
    // A single replayed move sorts, notifies and paints at once.
    MovePosition(position, value, true, true, true);
    return true;
}

bool RulerView::RemovePositionOf(int id) {
    Position* position = FindPositionByItemID(id);
    if (!position)
        return false;
    RemovePosition(position);
    return true;
}

bool RulerView::RemovePositionsOf(const std::vector<int>& ids) {
    bool all = true;
    for (int id : ids)
        all = RemovePositionOf(id) && all;
    return all;
}

// ---- following the model ----

namespace {
bool IsWithin(const Criterion* criterion, const ModelItem* ancestor) {
    // The criterion itself counts as within the ancestor, as do its parents up the chain.
    for (; criterion; criterion = criterion->GetParent())
        if (criterion == ancestor)
            return true;
    return false;
}
} // namespace

Position* RulerView::ListedPositionOf(const ModelItem* item) const {
    // The own measurement is searched before the overlay; positions not listed are passed over.
    for (const Measurement* source : {GetMeasurement(), GetReferenceMeasurement()})
        if (Position* position = source ? source->FindPositionOf(item) : nullptr; position && IsListed(position))
            return position;
    return nullptr;
}

void RulerView::ItemRemoving(ModelItem* item) {
    if (!item || shutDown_)
        return;
    // A ruler goes with its criterion: the page closes too, but a ruler on
    // its own must not keep pointing into the subtree.
    const bool criterion = item->GetItemKind() == ItemKindCriterion;
    // A measurement goes when it is the item itself, or, for a criterion, when its own criterion
    // lies in that criterion's subtree.
    const auto goes = [item, criterion](const Measurement* measurement) {
        return measurement && (measurement == item || (criterion && IsWithin(measurement->GetCriterion(), item)));
    };
    const bool own = goes(GetMeasurement());
    const bool overlay = goes(GetReferenceMeasurement());
    // When a measurement goes, only the pointers to it are cleared and the list rebuilt; no single
    // position needs dropping then.
    if (own || overlay) {
        if (own)
            SetMeasurementPointer(nullptr);
        if (overlay)
            SetReferencePointer(nullptr);
        ForgetPositions();
        RebuildPositions();
        return;
    }
    // The model drops the item's positions right after this: nothing here
    // may keep pointing at them.
    Position* position = ListedPositionOf(item);
    if (!position)
        return;
    OnPositionHidden(position);
    ForgetPosition(position);
    NotifyPositionsChanged();
    RefreshHover();
}

void RulerView::ItemChanged(ModelItem* item) {
    if (!item || shutDown_)
        return;
    // For its own measurement only the comments reach the side panel; nothing is laid out again.
    if (item == GetMeasurement()) {
        if (sidePanel_)
            sidePanel_->ShowComments(GetMeasurement()->GetComments());
        return;
    }
    // A new name takes new room among the labels, and a tooltip showing the
    // old one under a pointer that stayed put must follow.
    if (ListedPositionOf(item)) {
        NotifyPositionsChanged();
        RefreshHover();
    }
}

void RulerView::ValuesChanged(Measurement* measurement) {
    if (saving_ || shutDown_ || !measurement)
        return;
    // Changes to any other measurement are ignored.
    if (measurement == GetMeasurement() || measurement == GetReferenceMeasurement()) {
        RebuildPositions();
        Refresh(false);
    }
}

// ---- commands ----

void RulerView::OnSave(wxCommandEvent&) {
    Save();
}

void RulerView::OnRemove(wxCommandEvent&) {
    // A null pressed position makes RemovePosition do nothing; the pressed pointer is cleared
    // either way.
    RemovePosition(GetPressedPosition());
    SetPressedPosition(nullptr);
}

void RulerView::OnExpand(wxCommandEvent&) {
    Expand();
    Refresh(false);
}

void RulerView::OnUpdateRulerCommand(wxUpdateUIEvent& event) {
    const Measurement* measurement = GetMeasurement();
    // Editable means a measurement that is not a reference.
    const bool editable = measurement && !measurement->IsReference();
    switch (event.GetId()) {
        case RulerCommandIds::Remove:
            // The event is left untouched, so Remove keeps the state it already has.
            break;
        case RulerCommandIds::ShowAllItems:
            event.Enable(editable && CountPositions(Visibility::Hidden, PositionClass::Movable) > 0);
            break;
        case RulerCommandIds::HideAllItems:
            event.Enable(editable && CountPositions(Visibility::Shown, PositionClass::Movable) > 0);
            break;
        case RulerCommandIds::SaveRuler:
            event.Enable(IsModified());
            break;
        case RulerCommandIds::Expand:
            // Expand needs at least one free end and two or more shown positions.
            event.Enable(!(IsLowEndFixed() && IsHighEndFixed()) &&
                         CountPositions(Visibility::Shown, PositionClass::Any) >= 2);
            break;
        default:
            event.Enable(false);
            break;
    }
}

void RulerView::ShowContextMenu(wxMenu& menu) {
    PopupMenu(&menu);
}
