/*
 * Asks whether to generate ratings, weightings or both, each optionally adding every item, and
 * runs the model's generation steps. The checkbox states live in bool members bound by generic
 * validators, so each handler calls TransferDataFromWindow before reading them. SetModel must
 * follow Create to supply the controller, tree and model. OnGenerate runs ratings, then
 * weightings, and ends the modal loop with wxID_OK, ResultModelError or wxID_CANCEL.
 */
#include "views/WinGenerateMeasurements.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/WorkArea.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"
#include "model/PermissionChecker.h"
#include "views/ModelController.h"
#include "views/shared/UiDrawing.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_DYNAMIC_CLASS(WinGenerateMeasurements, wxDialog);

// The update-UI handlers run as the toolkit refreshes the controls, so each control's enabled
// state follows the checkboxes as the user toggles them.
wxBEGIN_EVENT_TABLE(WinGenerateMeasurements, wxDialog)
    EVT_UPDATE_UI(WinGenerateMeasurements::ID_ADD_ALTERNATIVES, WinGenerateMeasurements::OnUpdateAddAlternatives)
    EVT_UPDATE_UI(WinGenerateMeasurements::ID_ADD_CRITERIA, WinGenerateMeasurements::OnUpdateAddCriteria)
    EVT_BUTTON(WinGenerateMeasurements::ID_GENERATE, WinGenerateMeasurements::OnGenerate)
    EVT_UPDATE_UI(WinGenerateMeasurements::ID_GENERATE, WinGenerateMeasurements::OnUpdateGenerate)
    EVT_BUTTON(WinGenerateMeasurements::ID_CANCEL, WinGenerateMeasurements::OnCancel)
wxEND_EVENT_TABLE()

WinGenerateMeasurements::WinGenerateMeasurements() = default;

WinGenerateMeasurements::WinGenerateMeasurements(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool WinGenerateMeasurements::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style) {
    // CreateDialogSkeleton gets the control builder as a lambda; when it fails, Create returns
    // before the escape id and the style are set.
    if (!CreateDialogSkeleton(this, parent, id, caption, pos, size, style, [this] { CreateControls(); }))
        return false;
    // Escape presses Cancel: GTK's dialog finds no button of the standard
    // cancel id to press by itself.
    SetEscapeId(ID_CANCEL);
    // The checkboxes are children of their static boxes, not of the dialog; without recursive
    // validation TransferDataToWindow and TransferDataFromWindow would not reach their validators.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    return true;
}

void WinGenerateMeasurements::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    topSizer_ = top;
    SetSizer(top);

    // Builds one group: a generate checkbox and, under it, an add checkbox, each bound to its
    // bool; it answers the box so a group can be hidden later.
    auto group = [&](const wxString& label, int generateId, const wxString& generateText, bool* generate, int addId,
                     const wxString& addText, bool* add) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, label);
        top->Add(box, wxSizerFlags().Expand().Border(wxALL, 5));
        box->Add(new wxCheckBox(box->GetStaticBox(), generateId, generateText, wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(generate)),
                 wxSizerFlags().Expand().Border(wxALL, 5));
        // Indented 20 pixels under the generate checkbox it depends on; its update-UI handler
        // disables it while that checkbox is clear.
        box->Add(new wxCheckBox(box->GetStaticBox(), addId, addText, wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(add)),
                 wxSizerFlags().Border(wxLEFT, 20));
        return box;
    };
    group(_("Ratings"), ID_GENERATE_RATINGS, _("Generate Ratings"), &generateRatings_, ID_ADD_ALTERNATIVES,
          _("Add Alternatives"), &addAlternatives_);
    weightingsSizer_ = group(_("Weightings"), ID_GENERATE_WEIGHTINGS, _("Generate Weightings"), &generateWeightings_,
                             ID_ADD_CRITERIA, _("Add Criteria"), &addCriteria_);

    auto* warning = new wxBoxSizer(wxHORIZONTAL);
    top->Add(warning, wxSizerFlags().Expand().Border(wxALL, 5));
    warning->Add(
        new wxStaticBitmap(this, wxID_STATIC, wxArtProvider::GetBitmap(wxART_WARNING, wxART_OTHER, wxSize(20, 20))),
        wxSizerFlags().CentreVertical().Border(wxALL, 5));
    auto* text = new wxStaticText(this, wxID_STATIC, _("Warning: this operation cannot be undone."));
    // Dark red where it reads on the theme's dialog colour; a dark theme gets
    // the same red lightened just enough.
    text->SetForegroundColour(UiDrawing::StandOut(wxColour(128, 0, 0), GetBackgroundColour(), 4.5));
    warning->Add(text, wxSizerFlags(1).CentreVertical().Border(wxALL, 5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    buttons->Add(50, 5, 1, wxALL, 5);
    buttons->Add(new wxButton(this, ID_GENERATE, _("Generate")), wxSizerFlags().CentreVertical().Border(wxALL, 5));
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), wxSizerFlags().CentreVertical().Border(wxALL, 5));

    TransferDataToWindow();
}

void WinGenerateMeasurements::SetModel(ModelController* controller, KZTreeCtrl* tree, Model* model) {
    controller_ = controller;
    tree_ = tree;
    model_ = model;
    if (!model_)
        return;
    PermissionChecker& checker = model_->GetPermissionChecker();
    if (checker.CheckPermission(Operation::Add, ItemKindWeighting))
        return;
    // Cleared and written to the window before hiding, so the next TransferDataFromWindow reads
    // false from the hidden checkbox and OnGenerate skips weightings.
    generateWeightings_ = false;
    TransferDataToWindow();
    if (topSizer_ && weightingsSizer_) {
        // Hides the box with its children, then uses the smaller minimum as both minimum and
        // current client size, so the dialog shrinks, and keeps it inside the work area.
        topSizer_->Hide(weightingsSizer_, true);
        Layout();
        const wxSize minimum = topSizer_->GetMinSize();
        SetMinClientSize(minimum);
        SetClientSize(minimum);
        KeepInWorkArea(this);
    }
}

wxString WinGenerateMeasurements::SuccessText(bool ratings, bool weightings) {
    wxString text;
    if (ratings && weightings)
        text = _("Ratings and weightings ");
    else if (weightings)
        text = _("Weightings ");
    else
        text = _("Ratings ");
    return text + _("were successfully generated.");
}

void WinGenerateMeasurements::OnUpdateAddAlternatives(wxUpdateUIEvent& event) {
    TransferDataFromWindow();
    event.Enable(generateRatings_);
}

void WinGenerateMeasurements::OnUpdateAddCriteria(wxUpdateUIEvent& event) {
    TransferDataFromWindow();
    event.Enable(generateWeightings_);
}

void WinGenerateMeasurements::OnUpdateGenerate(wxUpdateUIEvent& event) {
    TransferDataFromWindow();
    // Generate is enabled only while at least one generate checkbox is set.
    event.Enable(generateRatings_ || generateWeightings_);
}

void WinGenerateMeasurements::OnGenerate(wxCommandEvent&) {
    // Before SetModel supplies all three pointers the button does nothing and the dialog stays
    // open.
    if (!model_ || !tree_ || !controller_)
        return;
    TransferDataFromWindow();
    bool succeeded = true;
    bool ran = false;
    bool changed = false;
    // succeeded starts true so the weightings step also runs when ratings were not asked for.
    if (generateRatings_) {
        ran = true;
        succeeded = model_->GenerateRatings(addAlternatives_);
        changed = succeeded;
    }
    if (generateWeightings_ && succeeded) {
        ran = true;
        succeeded = model_->GenerateWeightings(addCriteria_);
        // With ratings succeeding and weightings failing, changed is true and succeeded false:
        // undo is cleared, the tree refreshed and the dialog ends with ResultModelError.
        changed = changed || succeeded;
    }
    // A failed weightings step leaves the ratings it followed in the file:
    // the tree must show them too, and nothing before them can be undone.
    if (changed)
        controller_->GetCommands().ClearUndo();
    if (ran) {
        // The re-read refuses to run over a pending error; the failed step's
        // error is the one the opener must report, so it is put back after.
        const ModelError failure = model_->GetLastError();
        model_->SetLastError(ModelErrorNone);
        controller_->RefreshFromStore();
        if (failure != ModelErrorNone)
            model_->SetLastError(failure);
    }
    if (!succeeded) {
        // The error put back above is still set when the opener reports it.
        EndModal(ResultModelError);
        return;
    }
    // The toast belongs to the dialog's parent, so it can stay on screen after EndModal closes
    // this dialog.
    auto* notice = new WinToast(GetParent());
    notice->ShowMessage(_("Ratings auto-generated"), SuccessText(generateRatings_, generateWeightings_),
                        wxART_INFORMATION);
    EndModal(wxID_OK);
}

void WinGenerateMeasurements::OnCancel(wxCommandEvent&) {
    EndModal(wxID_CANCEL);
}
