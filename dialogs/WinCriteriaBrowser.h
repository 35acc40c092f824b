// The "Select Criterion" picker over the criteria tree.
#pragma once

#include <wx/dialog.h>
#include <wx/treebase.h>

class Criterion;
class ItemCommandsInterface;
class wxImageList;
class wxTreeCtrl;
class wxTreeEvent;

/// Shows the criteria below a start criterion, loading each level through
/// the controller only when its parent is expanded, and answers the
/// criterion chosen with OK. ShowModal answers ID_OK, ID_CANCEL, or
/// wxID_NO (5104) when an expansion could not be prepared.
class WinCriteriaBrowser : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinCriteriaBrowser);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_WINCRITERIABROWSER = 10039;
    static constexpr int ID_TREE = 10040;
    static constexpr int ID_OK = 10041;
    static constexpr int ID_CANCEL = 10042;
    static constexpr long Style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

    WinCriteriaBrowser();
    WinCriteriaBrowser(wxWindow* parent, wxWindowID id = ID_WINCRITERIABROWSER, const wxString& caption = wxString(),
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                       long style = Style);

    bool Create(wxWindow* parent, wxWindowID id = ID_WINCRITERIABROWSER, const wxString& caption = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300), long style = Style);
    void CreateControls();

    /// Shows the start criterion as the (collapsed) root; false when the
    /// tree, the loader or the start is missing or the start cannot be
    /// loaded. The image list stays the caller's.
    bool FillTree(ItemCommandsInterface* loader, Criterion* start, wxImageList* images);
    /// The criterion chosen with OK; null otherwise.
    Criterion* GetSelectedCriterion() const { return selected_; }
    wxTreeCtrl* GetTree() const { return tree_; }

private:
    /// Appends the node's children once and flags branches; false without
    /// loader, tree or criterion.
    bool ExpandNode(const wxTreeItemId& node);
    Criterion* NodeCriterion(const wxTreeItemId& node) const;

    void OnItemExpanding(wxTreeEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxTreeCtrl* tree_ = nullptr;
    ItemCommandsInterface* loader_ = nullptr;
    Criterion* selected_ = nullptr;
};
