#include "app/HelpController.h"

#include <wx/html/helpfrm.h>
#include <wx/notebook.h>

wxHtmlHelpFrame* HelpController::CreateHelpFrame(wxHtmlHelpData* data) {
    wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
    if (!frame)
        return frame;
    // A client size of its own, as for the main window: otherwise the first
    // show waits for the window manager while the toolbar is laid out in a
    // window 2 pixels wide.
    frame->SetClientSize(frame->GetClientSize());
    frame->Layout();
    // The toolkit names its navigation notebook so; without one there is
    // nothing to lay out.
    if (auto* notebook = wxDynamicCast(frame->FindWindow(wxS("notebook")), wxNotebook)) {
        const wxSize size = notebook->GetClientSize();
        for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
            wxWindow* page = notebook->GetPage(i);
            page->SetSize(size);
            page->Layout();
        }
    }
    // A frame, not a dialog: Escape closes it only when told to.
    frame->Bind(wxEVT_CHAR_HOOK, [frame](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
            frame->Close();
        else
            event.Skip();
    });
    return frame;
}
