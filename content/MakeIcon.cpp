// Writes the desktop icon: the program's own icon, scaled to 48 x 48 PNG.
// Usage: make_icon <output .png path>
#include "rc/graphics/Images.h"

#include <wx/image.h>
#include <wx/init.h>
#include <wx/string.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <output .png path>\n");
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxImage::AddHandler(new wxPNGHandler);
    wxImage icon(Images::AppIcon);
    if (!icon.IsOk())
        return 1;
    icon.Rescale(48, 48, wxIMAGE_QUALITY_HIGH);
    return icon.SaveFile(wxString::FromUTF8(argv[1]), wxBITMAP_TYPE_PNG) ? 0 : 1;
}
