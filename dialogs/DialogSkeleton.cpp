#include "dialogs/DialogSkeleton.h"

#include <wx/dialog.h>
#include <wx/sizer.h>

bool CreateDialogSkeleton(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos, const wxSize& size, long style,
                          const std::function<void()>& createControls) {
    wxCHECK_MSG(dialog, false, "CreateDialogSkeleton without a dialog");
    dialog->SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!dialog->wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog")))
        return false;
    createControls();
    if (wxSizer* sizer = dialog->GetSizer())
        sizer->SetSizeHints(dialog);
    dialog->Centre(wxBOTH);
    return true;
}
