/*
 * A modal dialog that edits a caller's item filter through a PanelModelItemFilter, working on a
 * private copy. The constructor calls Create, which builds the panel, a separator and the OK and
 * Cancel buttons. SetFilter then copies the caller's filter into workingCopy_ and gives the panel
 * that copy, so every edit lands there. Only OnOK writes the copy back to the caller's filter;
 * Cancel, Escape, the close box and EndFilter leave it untouched. SetFilter needs panel_, so it
 * works only after Create has built the controls.
 */
#include "solve/gui/WinModelItemFilter.h"

#include "dialogs/WorkArea.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statline.h>

wxIMPLEMENT_DYNAMIC_CLASS(WinModelItemFilter, wxDialog);

wxBEGIN_EVENT_TABLE(WinModelItemFilter, wxDialog)
    EVT_INIT_DIALOG(WinModelItemFilter::OnInitDialog)
    EVT_BUTTON(WinModelItemFilter::ID_OK, WinModelItemFilter::OnOK)
    EVT_BUTTON(WinModelItemFilter::ID_CANCEL, WinModelItemFilter::OnCancel)
wxEND_EVENT_TABLE()

WinModelItemFilter::WinModelItemFilter(wxWindow* parent, ModelItemFilter* filter, ItemCommandsInterface* commands,
                                       wxImageList* images, const wxString& caption) {
    Create(parent, caption);
    // The model is recorded even when there is no panel to bind the filter to.
    model_ = filter ? filter->GetModel() : nullptr;
    if (filter && panel_)
        SetFilter(filter, commands, images);
}

WinModelItemFilter::~WinModelItemFilter() = default;

bool WinModelItemFilter::Create(wxWindow* parent, const wxString& caption) {
    // Blocks command events from travelling past the dialog up to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, Style, wxS("dialog")))
        return false;
    CreateControls();
    // GTK closes nothing on Escape by itself when no button has the
    // standard cancel id.
    SetEscapeId(ID_CANCEL);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    KeepInWorkArea(this);
    return true;
}

void WinModelItemFilter::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    panel_ = new PanelModelItemFilter(this, ID_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, this);
    top->Add(panel_, wxSizerFlags(1).Expand().Border(wxALL, 5));
    top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, wxS("staticLine")),
             wxSizerFlags().Expand().Border(wxALL, 5));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    // A stretching spacer that pushes OK and Cancel to the right edge.
    buttons->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    okButton_ = new wxButton(this, ID_OK, _("OK"));
    // Enter in the dialog presses OK.
    okButton_->SetDefault();
    buttons->Add(okButton_, wxSizerFlags().CentreVertical().Border(wxALL, 5));
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), wxSizerFlags().CentreVertical().Border(wxALL, 5));
}

void WinModelItemFilter::SetFilter(ModelItemFilter* filter, ItemCommandsInterface* commands, wxImageList* images) {
    if (!filter || !panel_)
        return;
    model_ = filter->GetModel();
    callerFilter_ = filter;
    // The caller's selection is copied into the working copy; the panel edits only the copy, so a
    // cancelled dialog changes nothing.
    filter->ApplyTo(&workingCopy_);
    // The pictures first: the lists' widths count them.
    panel_->SetImageList(images);
    panel_->SetController(commands);
    panel_->SetFilter(&workingCopy_);
    // The lists have grown to their names.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    KeepInWorkArea(this);
}

void WinModelItemFilter::SetOKLabel(const wxString& label) {
    if (okButton_)
        okButton_->SetLabel(label);
}

// A code of 0 is ignored and the dialog stays open.
void WinModelItemFilter::EndFilter(int code) {
    if (code != 0)
        EndModal(code);
}

void WinModelItemFilter::OnInitDialog(wxInitDialogEvent&) {
    // No validators: nothing to transfer. The toolkit finds no control of
    // the panel to focus by itself, and a window without a focused control
    // hears no keys, not even Escape.
    if (panel_ && panel_->GetAvailableAlternatives())
        panel_->GetAvailableAlternatives()->SetFocus();
}

void WinModelItemFilter::OnOK(wxCommandEvent&) {
    // Without a filter bound by SetFilter there is nothing to write back, and OK only closes the
    // dialog.
    if (callerFilter_)
        workingCopy_.ApplyTo(callerFilter_);
    EndModal(ID_OK);
}

void WinModelItemFilter::OnCancel(wxCommandEvent&) {
    EndModal(ID_CANCEL);
}
