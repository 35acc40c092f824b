// The creation steps the small dialogs share.
#pragma once

#include <functional>

#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDialog;
class wxWindow;

/// Creates `dialog` as a window named "dialog" whose events stop at it,
/// builds its controls, sizes it to its sizer and centres it. False when the
/// window itself could not be created (no controls are built then).
bool CreateDialogSkeleton(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos, const wxSize& size, long style,
                          const std::function<void()>& createControls);
