// The modal dialog around the item filter panel.
#pragma once

#include "dialogs/DialogResult.h"
#include "model/ModelItemFilter.h"
#include "solve/gui/PanelModelItemFilter.h"

#include <wx/dialog.h>

class Model;

/// Edits a working copy of the caller's filter and writes it back only on
/// OK. Offers the alternatives and the parent criterion; the decision-maker
/// part of the filter goes through unchanged. ShowModal answers ID_OK, or
/// ID_CANCEL for Cancel, Escape and the close box.
class WinModelItemFilter : public wxDialog, public FilterPanelOwner {
    wxDECLARE_DYNAMIC_CLASS(WinModelItemFilter);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_PANEL = 10044;
    static constexpr int ID_OK = 10045;
    static constexpr int ID_CANCEL = 10046;
    /// Anything but OK or Cancel ended it from outside, over a model in error.
    static DialogResult ResultOf(int code) {
        return code == ID_OK ? DialogResult::OK : code == ID_CANCEL ? DialogResult::Cancel : DialogResult::ModelError;
    }
    static constexpr long Style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

    WinModelItemFilter() = default;
    WinModelItemFilter(wxWindow* parent, ModelItemFilter* filter, ItemCommandsInterface* commands, wxImageList* images,
                       const wxString& caption);
    ~WinModelItemFilter() override;

    bool Create(wxWindow* parent, const wxString& caption);
    void CreateControls();

    /// Binds a caller's filter to a dialog made without one.
    void SetFilter(ModelItemFilter* filter, ItemCommandsInterface* commands, wxImageList* images);
    void SetOKLabel(const wxString& label);
    PanelModelItemFilter* GetPanel() const { return panel_; }

    bool ShowAlternatives() override { return true; }
    bool ShowDecisionMakers() override { return false; }
    bool ShowParentCriterion() override { return true; }
    void EndFilter(int code) override;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    PanelModelItemFilter* panel_ = nullptr;
    wxButton* okButton_ = nullptr;
    Model* model_ = nullptr;
    ModelItemFilter* callerFilter_ = nullptr;
    ModelItemFilter workingCopy_;
};
