// The help window, with its navigation pages laid out before it shows.
#pragma once

#include <wx/html/helpctrl.h>

/// The toolkit's help controller, whose frame has its size, and every
/// navigation page its own, before the frame is first shown. Until a page is first selected
/// its controls keep their initial few pixels, and a list that scrolls there
/// (the book's index does) makes GTK complain about scrollbars longer than
/// their list.
class HelpController : public wxHtmlHelpController {
public:
    explicit HelpController(int style) : wxHtmlHelpController(style, nullptr) {}

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override;
};
