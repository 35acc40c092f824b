// The panel on which the alternatives, decision makers and parent criterion
// of a solve, report or export are chosen.
#pragma once

#include <wx/panel.h>

class ItemCommandsInterface;
class ModelItemFilter;
class wxButton;
class wxImageList;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

/// What the window around a filter panel decides about it.
class FilterPanelOwner {
public:
    virtual bool ShowAlternatives() = 0;
    virtual bool ShowDecisionMakers() = 0;
    virtual bool ShowParentCriterion() = 0;
    /// Ends the owner's modal run; the panel itself never calls it.
    virtual void EndFilter(int code) = 0;

protected:
    ~FilterPanelOwner() = default;
};

/// Edits a ModelItemFilter in place: every move between the "Available" and
/// "Selected" lists adds the item to or removes it from the filter at once.
/// The panel never owns the filter. Hidden sections are neither filled nor
/// changed, so their part of the filter stays as it came.
class PanelModelItemFilter : public wxPanel {
    wxDECLARE_DYNAMIC_CLASS(PanelModelItemFilter);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_ALTERNATIVES_PANEL = 10034;
    static constexpr int ID_AVAILABLE_ALTERNATIVES = 10057;
    static constexpr int ID_ADD_ALTERNATIVE = 10019;
    static constexpr int ID_REMOVE_ALTERNATIVE = 10020;
    static constexpr int ID_ADD_ALL_ALTERNATIVES = 10021;
    static constexpr int ID_REMOVE_ALL_ALTERNATIVES = 10022;
    static constexpr int ID_SELECTED_ALTERNATIVES = 10023;
    static constexpr int ID_DECISION_MAKERS_PANEL = 10035;
    static constexpr int ID_AVAILABLE_DECISION_MAKERS = 10024;
    static constexpr int ID_ADD_DECISION_MAKER = 10025;
    static constexpr int ID_REMOVE_DECISION_MAKER = 10026;
    static constexpr int ID_ADD_ALL_DECISION_MAKERS = 10027;
    static constexpr int ID_REMOVE_ALL_DECISION_MAKERS = 10028;
    static constexpr int ID_SELECTED_DECISION_MAKERS = 10029;
    static constexpr int ID_CRITERION_PANEL = 10036;
    static constexpr int ID_CRITERION_TEXT = 10038;
    static constexpr int ID_SELECT_CRITERION = 10037;
    static constexpr int ID_CRITERIA_BROWSER = 10039;

    PanelModelItemFilter() = default;
    PanelModelItemFilter(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         FilterPanelOwner* owner);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    void CreateControls();

    /// Set once per panel: fills the shown sections from it.
    void SetFilter(ModelItemFilter* filter);
    ModelItemFilter* GetFilter() const { return filter_; }
    void SetController(ItemCommandsInterface* commands) { commands_ = commands; }
    /// The lists show its pictures; they do not own it.
    void SetImageList(wxImageList* images);

    wxListCtrl* GetAvailableAlternatives() const { return availableAlternatives_; }
    wxListCtrl* GetSelectedAlternatives() const { return selectedAlternatives_; }
    wxListCtrl* GetAvailableDecisionMakers() const { return availableDecisionMakers_; }
    wxListCtrl* GetSelectedDecisionMakers() const { return selectedDecisionMakers_; }
    wxTextCtrl* GetCriterionText() const { return criterionText_; }

    void FillAlternatives();
    void FillDecisionMakers();
    void ShowParentCriterion();
    /// Widens the lists to their longest names, up to a limit; the window
    /// around the panel refits itself afterwards.
    void FitListsToNames();

protected:
    /// The keys the dialog around the panel handles (Escape) pass the block.
    bool TryAfter(wxEvent& event) override;

private:
    enum class MovedKind { Alternative, DecisionMaker };

    /// Moves the items of source that have every state of stateMask (0: all
    /// items) to destination and adds them to or removes them from the filter.
    void MoveItems(wxListCtrl* source, wxListCtrl* destination, long stateMask, MovedKind kind, bool add);
    wxListCtrl* CreateListSection(wxWindow* section, const wxString& title, int availableId, int addId, int removeId,
                                  int addAllId, int removeAllId, int selectedId, wxListCtrl** selected);

    void OnAddAlternative(wxCommandEvent& event);
    void OnRemoveAlternative(wxCommandEvent& event);
    void OnAddAllAlternatives(wxCommandEvent& event);
    void OnRemoveAllAlternatives(wxCommandEvent& event);
    void OnAddDecisionMaker(wxCommandEvent& event);
    void OnRemoveDecisionMaker(wxCommandEvent& event);
    void OnAddAllDecisionMakers(wxCommandEvent& event);
    void OnRemoveAllDecisionMakers(wxCommandEvent& event);
    void OnAlternativeActivated(wxListEvent& event);
    void OnDecisionMakerActivated(wxListEvent& event);
    void OnSelectCriterion(wxCommandEvent& event);
    // Shared by the buttons: something selected in, or anything in, a list.
    void OnUpdateHasSelection(wxUpdateUIEvent& event);
    void OnUpdateHasItems(wxUpdateUIEvent& event);

    wxPanel* alternativesPanel_ = nullptr;
    wxListCtrl* availableAlternatives_ = nullptr;
    wxListCtrl* selectedAlternatives_ = nullptr;
    wxPanel* decisionMakersPanel_ = nullptr;
    wxListCtrl* availableDecisionMakers_ = nullptr;
    wxListCtrl* selectedDecisionMakers_ = nullptr;
    wxPanel* criterionPanel_ = nullptr;
    wxTextCtrl* criterionText_ = nullptr;
    FilterPanelOwner* owner_ = nullptr;
    ItemCommandsInterface* commands_ = nullptr;
    ModelItemFilter* filter_ = nullptr;
    wxImageList* images_ = nullptr;
};

/// Appends an item to a list at the place its label takes in ascending
/// order (GTK's list ignores the sorting style); answers its index.
long InsertSortedListItem(wxListCtrl* list, const wxString& label, int image, long data);
