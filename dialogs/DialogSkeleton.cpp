/*
 * Shared building steps for the small dialogs. CreateDialogSkeleton creates the window, runs the
 * caller's callback to build the controls, then sizes the dialog to its sizer, centres it and
 * keeps it in the work area. AddFieldGrid and AddTextRow build rows of a label and a text field
 * bound to a string. After a field's text is known, FitFieldToText and SetMinTextLines enlarge it,
 * and FitFieldToText repeats the size, centre and work-area steps.
 */
#include "dialogs/DialogSkeleton.h"

#include "dialogs/WorkArea.h"

#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>

bool CreateDialogSkeleton(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos, const wxSize& size, long style,
                          const std::function<void()>& createControls) {
    wxCHECK_MSG(dialog, false, "CreateDialogSkeleton without a dialog");
    // Set before Create, so command events from the dialog's controls stop at the dialog and never
    // reach the parent.
    dialog->SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!dialog->wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog")))
        return false;
    // Runs only once the window exists, because the callback creates children of it and installs
    // the sizer used on the next line.
    createControls();
    if (wxSizer* sizer = dialog->GetSizer())
        sizer->SetSizeHints(dialog);
    dialog->Centre(wxBOTH);
    // Centred on a parent partly off a small screen, or larger than it.
    KeepInWorkArea(dialog);
    return true;
}

wxFlexGridSizer* AddFieldGrid(wxSizer* top) {
    // Two columns with no gaps: only column 1, the fields, grows, so the labels keep their natural
    // width.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, wxSizerFlags().CentreHorizontal().Border(wxALL, 5));
    return grid;
}

wxTextCtrl* AddTextRow(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label, wxWindowID id, wxString* value,
                       long style, unsigned long maxLength, const wxSize& size) {
    grid->Add(new wxStaticText(parent, wxID_STATIC, label, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT),
              wxSizerFlags().Right().CentreVertical().Border(wxALL, 5));
    // The field starts empty: the validator copies *value into it, and back out, only when the
    // dialog transfers its data.
    auto* edit =
        new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, size, style, wxTextValidator(wxFILTER_NONE, value));
    edit->SetMaxLength(maxLength);
    grid->Add(edit, wxSizerFlags().Expand().CentreVertical().Border(wxALL, 5));
    return edit;
}

void FitFieldToText(wxDialog* dialog, wxTextCtrl* field) {
    if (!dialog || !field)
        return;
    // The text's width plus one character gives the caret room. With text 200 px wide and
    // characters 8 px wide, 208 px of text, plus the control's borders, capped at 1440 px on a
    // 1920 px display.
    const int text = field->GetTextExtent(field->GetValue()).GetWidth() + field->GetCharWidth();
    const int width = std::min(field->GetSizeFromTextSize(text).GetWidth(), wxGetDisplaySize().GetWidth() * 3 / 4);
    // Nothing is relaid out when the field's minimum and current widths already hold the text.
    if (width <= field->GetMinSize().GetWidth() && width <= field->GetSize().GetWidth())
        return;
    field->SetMinSize(wxSize(width, -1));
    if (dialog->GetSizer())
        dialog->GetSizer()->SetSizeHints(dialog);
    dialog->Centre(wxBOTH);
    KeepInWorkArea(dialog);
}

void SetMinTextLines(wxTextCtrl* field, int lines) {
    // A width of -1 leaves the minimum width alone. The height fits `lines` rows of text plus
    // borders: 4 lines of 17 px ask for 68 px of text.
    if (field)
        field->SetMinSize(wxSize(-1, field->GetSizeFromTextSize(-1, lines * field->GetCharHeight()).GetHeight()));
}
