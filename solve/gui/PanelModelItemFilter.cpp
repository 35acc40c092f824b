/*
 * Builds a panel with an alternatives section and a decision-makers section, each made of an
 * Available and a Selected list with move buttons between them, and a read-only parent-criterion
 * field with a browse button; the owner decides which of the three sections are shown. SetFilter
 * binds the panel to a ModelItemFilter and fills each list from the filter's model, putting an
 * item in Selected when the filter names it. Every move between lists also adds it to or removes
 * it from the filter, so the filter and the Selected lists stay in step. The criterion button
 * writes the chosen criterion back into the filter.
 */
#include "solve/gui/PanelModelItemFilter.h"

#include "dialogs/WinCriteriaBrowser.h"
#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/Model.h"
#include "model/ModelItem.h"
#include "model/ModelItemFilter.h"
#include "model/NameOrder.h"
#include "storage/CriterionInfoQuery.h"
#include "views/shared/ItemIcons.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(PanelModelItemFilter, wxPanel);

// The single-item buttons are enabled only while their source list has a selected row, the
// all-items buttons only while it has any row.
wxBEGIN_EVENT_TABLE(PanelModelItemFilter, wxPanel)
    // Alternatives
    EVT_BUTTON(PanelModelItemFilter::ID_ADD_ALTERNATIVE, PanelModelItemFilter::OnAddAlternative)
    EVT_UPDATE_UI(PanelModelItemFilter::ID_ADD_ALTERNATIVE, PanelModelItemFilter::OnUpdateHasSelection)
    EVT_BUTTON(PanelModelItemFilter::ID_REMOVE_ALTERNATIVE, PanelModelItemFilter::OnRemoveAlternative)
    EVT_UPDATE_UI(PanelModelItemFilter::ID_REMOVE_ALTERNATIVE, PanelModelItemFilter::OnUpdateHasSelection)
    EVT_BUTTON(PanelModelItemFilter::ID_ADD_ALL_ALTERNATIVES, PanelModelItemFilter::OnAddAllAlternatives)
    EVT_UPDATE_UI(PanelModelItemFilter::ID_ADD_ALL_ALTERNATIVES, PanelModelItemFilter::OnUpdateHasItems)
    EVT_BUTTON(PanelModelItemFilter::ID_REMOVE_ALL_ALTERNATIVES, PanelModelItemFilter::OnRemoveAllAlternatives)
    EVT_UPDATE_UI(PanelModelItemFilter::ID_REMOVE_ALL_ALTERNATIVES, PanelModelItemFilter::OnUpdateHasItems)
    EVT_LIST_ITEM_ACTIVATED(PanelModelItemFilter::ID_AVAILABLE_ALTERNATIVES,
                            PanelModelItemFilter::OnAlternativeActivated)
    EVT_LIST_ITEM_ACTIVATED(PanelModelItemFilter::ID_SELECTED_ALTERNATIVES,
                            PanelModelItemFilter::OnAlternativeActivated)
    // Decision makers
    EVT_BUTTON(PanelModelItemFilter::ID_ADD_DECISION_MAKER, PanelModelItemFilter::OnAddDecisionMaker)
    EVT_UPDATE_UI(PanelModelItemFilter::ID_ADD_DECISION_MAKER, PanelModelItemFilter::OnUpdateHasSelection)
    EVT_BUTTON(PanelModelItemFilter::ID_REMOVE_DECISION_MAKER, PanelModelItemFilter::OnRemoveDecisionMaker)
    EVT_UPDATE_UI(PanelModelItemFilter::ID_REMOVE_DECISION_MAKER, PanelModelItemFilter::OnUpdateHasSelection)
    EVT_BUTTON(PanelModelItemFilter::ID_ADD_ALL_DECISION_MAKERS, PanelModelItemFilter::OnAddAllDecisionMakers)
    EVT_UPDATE_UI(PanelModelItemFilter::ID_ADD_ALL_DECISION_MAKERS, PanelModelItemFilter::OnUpdateHasItems)
    EVT_BUTTON(PanelModelItemFilter::ID_REMOVE_ALL_DECISION_MAKERS, PanelModelItemFilter::OnRemoveAllDecisionMakers)
    EVT_UPDATE_UI(PanelModelItemFilter::ID_REMOVE_ALL_DECISION_MAKERS, PanelModelItemFilter::OnUpdateHasItems)
    EVT_LIST_ITEM_ACTIVATED(PanelModelItemFilter::ID_AVAILABLE_DECISION_MAKERS,
                            PanelModelItemFilter::OnDecisionMakerActivated)
    EVT_LIST_ITEM_ACTIVATED(PanelModelItemFilter::ID_SELECTED_DECISION_MAKERS,
                            PanelModelItemFilter::OnDecisionMakerActivated)
    // Parent criterion
    EVT_BUTTON(PanelModelItemFilter::ID_SELECT_CRITERION, PanelModelItemFilter::OnSelectCriterion)
wxEND_EVENT_TABLE()

namespace {

/// The list an update-UI handler of a button looks at.
int ListOfButton(int buttonId) {
    // Maps each move button to the list it takes items from; for example,
    // ID_REMOVE_ALL_ALTERNATIVES looks at the Selected alternatives list.
    switch (buttonId) {
        case PanelModelItemFilter::ID_ADD_ALTERNATIVE:
        case PanelModelItemFilter::ID_ADD_ALL_ALTERNATIVES:
            return PanelModelItemFilter::ID_AVAILABLE_ALTERNATIVES;
        case PanelModelItemFilter::ID_REMOVE_ALTERNATIVE:
        case PanelModelItemFilter::ID_REMOVE_ALL_ALTERNATIVES:
            return PanelModelItemFilter::ID_SELECTED_ALTERNATIVES;
        case PanelModelItemFilter::ID_ADD_DECISION_MAKER:
        case PanelModelItemFilter::ID_ADD_ALL_DECISION_MAKERS:
            return PanelModelItemFilter::ID_AVAILABLE_DECISION_MAKERS;
        case PanelModelItemFilter::ID_REMOVE_DECISION_MAKER:
        case PanelModelItemFilter::ID_REMOVE_ALL_DECISION_MAKERS:
            return PanelModelItemFilter::ID_SELECTED_DECISION_MAKERS;
        default:
            return wxID_NONE;
    }
}

void MakeBold(wxWindow* window) {
    wxFont font = window->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    window->SetFont(font);
}

/// The list's ascending order: letter case decides only between otherwise
/// equal labels.
int CompareLabels(const wxString& a, const wxString& b) {
    // When nameorder::Compare finds two labels equal, wxString::Cmp decides by character code, so
    // "Apple" (A is 65) comes before "apple" (a is 97).
    const int noCase = nameorder::Compare(a, b);
    return noCase != 0 ? noCase : a.Cmp(b);
}

/// The widest a list grows to show its names whole; longer names scroll.
constexpr int kMaxListWidth = 400;

/// The name column is as wide as the longest name, and at least as wide as
/// the list, so that a selection spans the row.
void FitNameColumn(wxListCtrl* list) {
    if (!list || list->GetColumnCount() < 1)
        return;
    // Autosizing fits the longest name first; example: names needing 120 pixels in a list 200 wide
    // get a 200-wide column, names needing 300 get 300 and the list scrolls sideways.
    list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    const int client = list->GetClientSize().GetWidth();
    if (list->GetColumnWidth(0) < client)
        list->SetColumnWidth(0, client);
}

/// The width the list's names need, its scroll bar included.
int NamesWidth(wxListCtrl* list) {
    // Example: widest name 150, icon 16, a 16-pixel margin at normal scale and a 15-pixel scroll
    // bar give 197. The scroll bar is counted so that a bar appearing later does not cover the end
    // of a name.
    int widest = 0;
    for (long i = 0; i < list->GetItemCount(); ++i)
        widest = std::max(widest, list->GetTextExtent(list->GetItemText(i)).GetWidth());
    int icon = 0;
    int iconHeight = 0;
    // Only the first image's size is read; all rows are taken to use icons of that size.
    if (wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL))
        images->GetSize(0, icon, iconHeight);
    // The icon, the gaps around it and the text, and the row's margins.
    return widest + icon + list->FromDIP(16) + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
}

} // namespace

// Scans back from the end while the row before is greater, so a new label goes after any equal
// ones. Example: with rows a, c, d, inserting b starts at 3, steps past d and c, and stops at 1
// because a is not greater. The data is set on the index InsertItem returns, which is where the
// control actually put the row.
long InsertSortedListItem(wxListCtrl* list, const wxString& label, int image, long data) {
    long index = list->GetItemCount();
    while (index > 0 && CompareLabels(list->GetItemText(index - 1), label) > 0)
        --index;
    const long inserted = list->InsertItem(index, label, image);
    list->SetItemData(inserted, data);
    return inserted;
}

// owner_ is set in the initializer, before Create, because CreateControls asks the owner which
// sections to show.
PanelModelItemFilter::PanelModelItemFilter(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                           long style, FilterPanelOwner* owner)
    : owner_(owner) {
    Create(parent, id, pos, size, style);
}

bool PanelModelItemFilter::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
    // With this extra style, events do not pass from the panel to its parent; TryAfter lets one
    // kind through.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    CreateControls();
    // The least size is taken from the controls as first created; FitListsToNames recomputes it
    // once names are in the lists.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

bool PanelModelItemFilter::TryAfter(wxEvent& event) {
    // The block keeps the buttons' and lists' command events, whose ids are
    // the panel's own, from reaching the window around it. A key's char hook
    // is no command: stopping it here would leave the dialog deaf to Escape
    // whenever the focus is on one of the panel's controls.
    wxWindow* parent = GetParent();
    // Only a char hook that may still propagate is passed on, and never to a parent that is being
    // deleted.
    if (event.GetEventType() == wxEVT_CHAR_HOOK && event.ShouldPropagate() && parent && !parent->IsBeingDeleted()) {
        // wxPropagateOnce lowers the event's propagation level for the parent's handling and
        // restores it afterwards, so the parent does not pass the event further up than this one
        // step.
        wxPropagateOnce once(event, this);
        return parent->GetEventHandler()->ProcessEvent(event);
    }
    return wxPanel::TryAfter(event);
}

wxListCtrl* PanelModelItemFilter::CreateListSection(wxWindow* section, const wxString& title, int availableId,
                                                    int addId, int removeId, int addAllId, int removeAllId,
                                                    int selectedId, wxListCtrl** selected) {
    // Lays out a title, then a row with the Available list, a column of four buttons and the
    // Selected list. The Available list is returned and the Selected list is written through
    // selected, so one call builds a whole section.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    section->SetSizer(sizer);
    auto* titleText =
        new wxStaticText(section, wxID_STATIC, title, wxDefaultPosition, wxDefaultSize, 0, wxS("staticText"));
    MakeBold(titleText);
    sizer->Add(titleText, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, 5));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(row, wxSizerFlags(1).Expand().Border(wxALL, 0));

    // One column beside its icon: GTK's icon views put the name under the
    // icon and cut it to the icon's width.
    const long listStyle = wxLC_REPORT | wxLC_NO_HEADER | wxLC_SORT_ASCENDING;
    auto* availableColumn = new wxBoxSizer(wxVERTICAL);
    row->Add(availableColumn, wxSizerFlags(1).Expand().Border(wxALL, 0));
    availableColumn->Add(
        new wxStaticText(section, wxID_STATIC, _("Available"), wxDefaultPosition, wxDefaultSize, 0, wxS("staticText")),
        wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, 5));
    auto* available = new wxListCtrl(section, availableId, wxDefaultPosition, wxSize(100, 100), listStyle,
                                     wxDefaultValidator, wxS("listCtrl"));
    // A report-style list shows nothing without a column, so one untitled column holds the names.
    available->AppendColumn(wxString());
    availableColumn->Add(available, wxSizerFlags(1).Expand().Border(wxALL, 5));

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    row->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    // The 5-by-5 spacers set the single-item buttons apart from the all-items buttons.
    buttons->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Captures buttons and section by reference; it is used only inside this function, while both
    // are alive.
    auto addButton = [&](int id, const wxString& label, int borders) {
        buttons->Add(
            new wxButton(section, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxS("button")),
            wxSizerFlags().Expand().Border(borders, 5));
    };
    addButton(addId, _("Add >"), wxALL);
    addButton(removeId, _("< Remove"), wxLEFT | wxRIGHT | wxBOTTOM);
    buttons->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    addButton(addAllId, _("Add All >>"), wxLEFT | wxRIGHT | wxTOP);
    addButton(removeAllId, _("<< Remove All"), wxALL);

    auto* selectedColumn = new wxBoxSizer(wxVERTICAL);
    row->Add(selectedColumn, wxSizerFlags(1).Expand().Border(wxALL, 0));
    selectedColumn->Add(
        new wxStaticText(section, wxID_STATIC, _("Selected"), wxDefaultPosition, wxDefaultSize, 0, wxS("staticText")),
        wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, 5));
    *selected = new wxListCtrl(section, selectedId, wxDefaultPosition, wxSize(100, 100), listStyle, wxDefaultValidator,
                               wxS("listCtrl"));
    (*selected)->AppendColumn(wxString());
    selectedColumn->Add(*selected, wxSizerFlags(1).Expand().Border(wxALL, 5));
    // On every resize the name column is refitted to the new client width; Skip lets the normal
    // size handling run as well.
    for (wxListCtrl* list : {available, *selected})
        list->Bind(wxEVT_SIZE, [list](wxSizeEvent& event) {
            FitNameColumn(list);
            event.Skip();
        });
    return available;
}

void PanelModelItemFilter::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    alternativesPanel_ = new wxPanel(this, ID_ALTERNATIVES_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    top->Add(alternativesPanel_, wxSizerFlags(1).Expand().Border(wxALL, 0));
    availableAlternatives_ = CreateListSection(
        alternativesPanel_, _("Alternatives"), ID_AVAILABLE_ALTERNATIVES, ID_ADD_ALTERNATIVE, ID_REMOVE_ALTERNATIVE,
        ID_ADD_ALL_ALTERNATIVES, ID_REMOVE_ALL_ALTERNATIVES, ID_SELECTED_ALTERNATIVES, &selectedAlternatives_);

    decisionMakersPanel_ =
        new wxPanel(this, ID_DECISION_MAKERS_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    top->Add(decisionMakersPanel_, wxSizerFlags(1).Expand().Border(wxTOP, 5));
    availableDecisionMakers_ =
        CreateListSection(decisionMakersPanel_, _("Decision Makers"), ID_AVAILABLE_DECISION_MAKERS,
                          ID_ADD_DECISION_MAKER, ID_REMOVE_DECISION_MAKER, ID_ADD_ALL_DECISION_MAKERS,
                          ID_REMOVE_ALL_DECISION_MAKERS, ID_SELECTED_DECISION_MAKERS, &selectedDecisionMakers_);

    criterionPanel_ = new wxPanel(this, ID_CRITERION_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    top->Add(criterionPanel_, wxSizerFlags().Expand().Border(wxALL, 0));
    auto* criterionRow = new wxBoxSizer(wxHORIZONTAL);
    criterionPanel_->SetSizer(criterionRow);
    auto* criterionLabel = new wxStaticText(criterionPanel_, wxID_STATIC, _("Parent Criterion:"), wxDefaultPosition,
                                            wxDefaultSize, 0, wxS("staticText"));
    MakeBold(criterionLabel);
    criterionRow->Add(criterionLabel, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    criterionText_ = new wxTextCtrl(criterionPanel_, ID_CRITERION_TEXT, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxTE_READONLY, wxDefaultValidator, wxS("text"));
    criterionRow->Add(criterionText_, wxSizerFlags(1).CentreVertical().Border(wxALL, 5));
    criterionRow->Add(new wxButton(criterionPanel_, ID_SELECT_CRITERION, wxS("..."), wxDefaultPosition, wxDefaultSize,
                                   wxBU_EXACTFIT, wxDefaultValidator, wxS("button")),
                      wxSizerFlags().CentreVertical().Border(wxRIGHT | wxTOP | wxBOTTOM, 5));

    // Without an owner all three sections are hidden. The lists still exist, which is why the fill
    // functions also check the owner's flags.
    top->Show(alternativesPanel_, owner_ && owner_->ShowAlternatives());
    top->Show(decisionMakersPanel_, owner_ && owner_->ShowDecisionMakers());
    top->Show(criterionPanel_, owner_ && owner_->ShowParentCriterion());
}

// The lists are filled before FitListsToNames runs, because the widths are computed from the names
// just inserted.
void PanelModelItemFilter::SetFilter(ModelItemFilter* filter) {
    filter_ = filter;
    FillAlternatives();
    FillDecisionMakers();
    ShowParentCriterion();
    FitListsToNames();
}

void PanelModelItemFilter::FitListsToNames() {
    // Both lists of a section share one width, so that a name moved across
    // shows whole on the other side too.
    const std::pair<wxListCtrl*, wxListCtrl*> sections[] = {{availableAlternatives_, selectedAlternatives_},
                                                            {availableDecisionMakers_, selectedDecisionMakers_}};
    for (const auto& [available, selected] : sections) {
        if (!available || !selected)
            continue;
        // Example: a current least width of 100, Available names needing 180 and Selected names
        // needing 250 give 250 for both lists; names needing 600 are capped at 400 at normal
        // scale. The current least width is part of the maximum, so a list never gets narrower
        // here.
        const int width =
            std::min(available->FromDIP(kMaxListWidth),
                     std::max({available->GetMinSize().GetWidth(), NamesWidth(available), NamesWidth(selected)}));
        for (wxListCtrl* list : {available, selected}) {
            // Only the width changes; the least height stays as it was.
            list->SetMinSize(wxSize(width, list->GetMinSize().GetHeight()));
            FitNameColumn(list);
        }
    }
    // The panel's own least size was taken from the lists as they were.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
}

// The image list is also kept in images_ for the criterion browser. SetImageList does not give the
// lists ownership, so the caller must keep the images alive as long as the lists.
void PanelModelItemFilter::SetImageList(wxImageList* images) {
    images_ = images;
    for (wxListCtrl* list :
         {availableAlternatives_, selectedAlternatives_, availableDecisionMakers_, selectedDecisionMakers_})
        if (list)
            list->SetImageList(images, wxIMAGE_LIST_SMALL);
}

void PanelModelItemFilter::FillAlternatives() {
    // Does nothing unless the lists exist, a model is bound and the owner shows alternatives.
    if (!owner_ || !availableAlternatives_ || !selectedAlternatives_ || !filter_ || !filter_->GetModel() ||
        !owner_->ShowAlternatives())
        return;
    Model* model = filter_->GetModel();
    for (size_t i = 0; i < model->GetAlternativeCount(); ++i) {
        Alternative* alternative = model->GetAlternative(i);
        if (!alternative)
            continue;
        // Membership in the filter is checked by name; the item's data holds the alternative's ID,
        // which MoveItems hands back to the filter.
        wxListCtrl* list =
            filter_->IsAlternativeSelected(alternative->GetName()) ? selectedAlternatives_ : availableAlternatives_;
        InsertSortedListItem(list, alternative->GetName(), IconIndex(ItemIcon::Alternative), alternative->GetID());
    }
}

void PanelModelItemFilter::FillDecisionMakers() {
    if (!owner_ || !availableDecisionMakers_ || !selectedDecisionMakers_ || !filter_ || !filter_->GetModel() ||
        !owner_->ShowDecisionMakers())
        return;
    // Takes every decision maker of the model, not only the visible ones.
    DecisionMakerArray* all = filter_->GetModel()->GetDecisionMakers().GetAll();
    if (!all)
        return;
    for (size_t i = 0; i < all->GetCount(); ++i) {
        DecisionMaker* decisionMaker = all->Item(i);
        if (!decisionMaker)
            continue;
        wxListCtrl* list = filter_->IsDecisionMakerSelected(decisionMaker->GetName()) ? selectedDecisionMakers_
                                                                                      : availableDecisionMakers_;
        InsertSortedListItem(list, decisionMaker->GetName(), IconIndex(ItemIcon::DecisionMaker),
                             decisionMaker->GetID());
    }
}

void PanelModelItemFilter::ShowParentCriterion() {
    if (!filter_)
        return;
    Model* model = filter_->GetModel();
    Criterion* criterion = filter_->GetCriterion();
    // Without a criterion in the filter the root is shown.
    if (!criterion && model)
        criterion = model->GetRootCriterion();
    if (!model || !criterion || !criterionText_ || !owner_ || !owner_->ShowParentCriterion())
        return;
    CriterionInfoQuery* query = model->GetCriterionInfoQuery();
    if (!query)
        return;
    ModelItemIDList path;
    // When the path cannot be listed the text field keeps its previous value.
    if (query->GetCriterionPath(criterion->GetID(), path))
        criterionText_->SetValue(query->FormatPath(path));
    // The query obtained from the model is released on both outcomes once the path has been
    // formatted.
    model->ReleaseCriterionInfoQuery();
}

void PanelModelItemFilter::MoveItems(wxListCtrl* source, wxListCtrl* destination, long stateMask, MovedKind kind,
                                     bool add) {
    if (!source || !destination || !filter_)
        return;
    // With a stateMask of 0, GetNextItem matches every row, so the all-items buttons move the
    // whole list; with wxLIST_STATE_SELECTED only selected rows move.
    std::vector<long> moved;
    for (long index = source->GetNextItem(-1, wxLIST_NEXT_ALL, stateMask); index != -1;
         index = source->GetNextItem(index, wxLIST_NEXT_ALL, stateMask)) {
        wxListItem item;
        item.SetId(index);
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE | wxLIST_MASK_DATA);
        // A row that cannot be read is skipped: it stays in the source list and the filter is not
        // changed.
        if (!source->GetItem(item))
            continue;
        const wxString label = item.GetText();
        const long data = static_cast<long>(item.GetData());
        InsertSortedListItem(destination, label, item.GetImage(), data);
        const ModelItemID entry(static_cast<int>(data), label);
        // Adding gives the filter the ID and the label; removing needs only the label.
        if (kind == MovedKind::Alternative) {
            if (add)
                filter_->AddAlternative(entry);
            else
                filter_->RemoveAlternative(label);
        } else {
            if (add)
                filter_->AddDecisionMaker(entry);
            else
                filter_->RemoveDecisionMaker(label);
        }
        moved.push_back(index);
    }
    // Rows are deleted from the highest index down so that the indices still to delete stay valid.
    // Example: with rows 1 and 3 moved, 3 goes first; deleting 1 first would shift row 3 to 2.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        source->DeleteItem(*it);
    // Both name columns are refitted only when a row actually moved.
    if (!moved.empty()) {
        FitNameColumn(source);
        FitNameColumn(destination);
    }
}

void PanelModelItemFilter::OnAddAlternative(wxCommandEvent&) {
    MoveItems(availableAlternatives_, selectedAlternatives_, wxLIST_STATE_SELECTED, MovedKind::Alternative, true);
}

void PanelModelItemFilter::OnRemoveAlternative(wxCommandEvent&) {
    MoveItems(selectedAlternatives_, availableAlternatives_, wxLIST_STATE_SELECTED, MovedKind::Alternative, false);
}

void PanelModelItemFilter::OnAddAllAlternatives(wxCommandEvent&) {
    MoveItems(availableAlternatives_, selectedAlternatives_, 0, MovedKind::Alternative, true);
}

void PanelModelItemFilter::OnRemoveAllAlternatives(wxCommandEvent&) {
    MoveItems(selectedAlternatives_, availableAlternatives_, 0, MovedKind::Alternative, false);
}

void PanelModelItemFilter::OnAddDecisionMaker(wxCommandEvent&) {
    MoveItems(availableDecisionMakers_, selectedDecisionMakers_, wxLIST_STATE_SELECTED, MovedKind::DecisionMaker, true);
}

void PanelModelItemFilter::OnRemoveDecisionMaker(wxCommandEvent&) {
    MoveItems(selectedDecisionMakers_, availableDecisionMakers_, wxLIST_STATE_SELECTED, MovedKind::DecisionMaker,
              false);
}

void PanelModelItemFilter::OnAddAllDecisionMakers(wxCommandEvent&) {
    MoveItems(availableDecisionMakers_, selectedDecisionMakers_, 0, MovedKind::DecisionMaker, true);
}

void PanelModelItemFilter::OnRemoveAllDecisionMakers(wxCommandEvent&) {
    MoveItems(selectedDecisionMakers_, availableDecisionMakers_, 0, MovedKind::DecisionMaker, false);
}

void PanelModelItemFilter::OnAlternativeActivated(wxListEvent& event) {
    // Every selected item moves, not only the one double-clicked.
    if (event.GetId() == ID_AVAILABLE_ALTERNATIVES)
        MoveItems(availableAlternatives_, selectedAlternatives_, wxLIST_STATE_SELECTED, MovedKind::Alternative, true);
    else
        MoveItems(selectedAlternatives_, availableAlternatives_, wxLIST_STATE_SELECTED, MovedKind::Alternative, false);
}

// As with alternatives, every selected decision maker moves, not only the activated row.
void PanelModelItemFilter::OnDecisionMakerActivated(wxListEvent& event) {
    if (event.GetId() == ID_AVAILABLE_DECISION_MAKERS)
        MoveItems(availableDecisionMakers_, selectedDecisionMakers_, wxLIST_STATE_SELECTED, MovedKind::DecisionMaker,
                  true);
    else
        MoveItems(selectedDecisionMakers_, availableDecisionMakers_, wxLIST_STATE_SELECTED, MovedKind::DecisionMaker,
                  false);
}

void PanelModelItemFilter::OnUpdateHasSelection(wxUpdateUIEvent& event) {
    // The button's list is found among the panel's children by its ID; if no list is found, the
    // button is disabled.
    auto* list = dynamic_cast<wxListCtrl*>(FindWindow(ListOfButton(event.GetId())));
    event.Enable(list && list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) != -1);
}

void PanelModelItemFilter::OnUpdateHasItems(wxUpdateUIEvent& event) {
    auto* list = dynamic_cast<wxListCtrl*>(FindWindow(ListOfButton(event.GetId())));
    event.Enable(list && list->GetItemCount() > 0);
}

void PanelModelItemFilter::OnSelectCriterion(wxCommandEvent&) {
    // Does nothing without a filter, a model, the text field or commands_, which the browser needs
    // to fill its tree.
    if (!filter_ || !criterionText_ || !filter_->GetModel() || !commands_)
        return;
    Model* model = filter_->GetModel();
    WinCriteriaBrowser picker(this, ID_CRITERIA_BROWSER, _("Select Criterion"), wxDefaultPosition, wxSize(400, 300),
                              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    // If the tree cannot be filled, no dialog is shown and the filter is not changed.
    if (!picker.FillTree(commands_, model->GetRootCriterion(), images_))
        return;
    // Any result other than OK leaves the filter as it was.
    if (picker.ShowModal() != WinCriteriaBrowser::ID_OK)
        return;
    Criterion* chosen = picker.GetSelectedCriterion();
    // Confirming with no criterion selected falls back to the root, so the filter always names a
    // criterion after a confirmed choice.
    filter_->SetCriterion(chosen ? chosen : model->GetRootCriterion());
    ShowParentCriterion();
}
