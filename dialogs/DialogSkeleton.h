// The creation steps the small dialogs share.
#pragma once

#include <functional>

#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDialog;
class wxFlexGridSizer;
class wxSizer;
class wxTextCtrl;
class wxWindow;

/// Creates `dialog` as a window named "dialog" whose events stop at it,
/// builds its controls, sizes it to its sizer, centres it and keeps it
/// inside the work area. False when the
/// window itself could not be created (no controls are built then).
bool CreateDialogSkeleton(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos, const wxSize& size, long style,
                          const std::function<void()>& createControls);

/// A two-column grid of right-aligned labels and growing fields, centred in
/// top.
wxFlexGridSizer* AddFieldGrid(wxSizer* top);

/// One grid row: the label and a single-line text field whose validator
/// transfers value.
wxTextCtrl* AddTextRow(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label, wxWindowID id, wxString* value,
                       long style, unsigned long maxLength, const wxSize& size = wxDefaultSize);

/// Widens a one-line field so that its whole text shows, up to three
/// quarters of the screen's width (a longer text scrolls in it), and lays
/// its dialog out again around it. A field already wide enough stays.
void FitFieldToText(wxDialog* dialog, wxTextCtrl* field);

/// Gives a multi-line field room for at least `lines` lines: where a long
/// text wraps and scrolls, the toolkit's scrollbar then has its room too.
void SetMinTextLines(wxTextCtrl* field, int lines);
