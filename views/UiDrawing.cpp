#include "views/UiDrawing.h"

#include <wx/brush.h>
#include <wx/colour.h>

#include <algorithm>
#include <cmath>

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

// Relative luminance and contrast as the web's accessibility guidelines
// define them: the one measure that themes, light or dark, are made for.
double Contrast(const wxColour& a, const wxColour& b) {
    auto luminance = [](const wxColour& c) {
        auto channel = [](unsigned char v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

wxColour BlackOrWhiteOn(const wxColour& background) {
    return Contrast(*wxBLACK, background) >= Contrast(*wxWHITE, background) ? *wxBLACK : *wxWHITE;
}

wxColour ReadableOn(const wxColour& wanted, const wxColour& background, const wxColour& fallback) {
    return Contrast(wanted, background) >= 4.5 ? wanted : fallback;
}
} // namespace UiDrawing
