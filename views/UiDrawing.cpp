#include "views/UiDrawing.h"

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>

namespace {
struct Rgb {
    unsigned char r, g, b;
};
constexpr Rgb RedRgb{237, 34, 41};
constexpr Rgb GreenRgb{38, 169, 76};
constexpr Rgb BlueRgb{48, 78, 159};
constexpr Rgb GreyRgb{128, 128, 128};

wxColour Make(const Rgb& c) {
    return wxColour(c.r, c.g, c.b, wxALPHA_OPAQUE);
}
} // namespace

// Function-local statics: pens and brushes are made from their colours on
// first use, so no order of global initialisation can leave them blank.
namespace UiDrawing {
const wxColour& RedColour() {
    static const wxColour c = Make(RedRgb);
    return c;
}
const wxColour& GreenColour() {
    static const wxColour c = Make(GreenRgb);
    return c;
}
const wxColour& BlueColour() {
    static const wxColour c = Make(BlueRgb);
    return c;
}
const wxColour& GreyColour() {
    static const wxColour c = Make(GreyRgb);
    return c;
}
const wxPen& RedPen() {
    static const wxPen p(RedColour(), 1, wxPENSTYLE_SOLID);
    return p;
}
const wxPen& GreenPen() {
    static const wxPen p(GreenColour(), 1, wxPENSTYLE_SOLID);
    return p;
}
const wxPen& BluePen() {
    static const wxPen p(BlueColour(), 1, wxPENSTYLE_SOLID);
    return p;
}
const wxBrush& RedBrush() {
    static const wxBrush b(RedColour(), wxBRUSHSTYLE_SOLID);
    return b;
}
const wxBrush& GreenBrush() {
    static const wxBrush b(GreenColour(), wxBRUSHSTYLE_SOLID);
    return b;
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
