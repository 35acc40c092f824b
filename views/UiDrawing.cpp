#include "views/UiDrawing.h"

#include <wx/brush.h>
#include <wx/colour.h>

// Function-local statics: the brush is made from its colour on first use,
// so no order of global initialisation can leave it blank.
namespace UiDrawing {
const wxColour& BlueColour() {
    static const wxColour c(48, 78, 159, wxALPHA_OPAQUE);
    return c;
}
const wxBrush& BlueBrush() {
    static const wxBrush b(BlueColour(), wxBRUSHSTYLE_SOLID);
    return b;
}
} // namespace UiDrawing
