#include "views/shared/UiDrawing.h"

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/settings.h>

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

wxColour Mix(const wxColour& a, const wxColour& b, double share) {
    auto channel = [share](unsigned char x, unsigned char y) {
        return static_cast<unsigned char>(std::lround(x + (y - x) * std::clamp(share, 0.0, 1.0)));
    };
    return wxColour(channel(a.Red(), b.Red()), channel(a.Green(), b.Green()), channel(a.Blue(), b.Blue()));
}

wxColour StandOut(const wxColour& wanted, const wxColour& background, double contrast) {
    if (Contrast(wanted, background) >= contrast)
        return wanted;
    // Contrast grows with the share of black or white: the least share that
    // reaches it keeps most of the colour's own hue.
    const wxColour extreme = BlackOrWhiteOn(background);
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 16; ++i) {
        const double middle = (low + high) / 2;
        (Contrast(Mix(wanted, extreme, middle), background) >= contrast ? high : low) = middle;
    }
    return Mix(wanted, extreme, high);
}

bool IsDarkTheme() {
    return wxSystemSettings::GetAppearance().IsDark();
}

wxColour PaperColour() {
    return IsDarkTheme() ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW) : *wxWHITE;
}

wxColour InkColour() {
    // The theme's text where it is readable on its window colour, which a
    // theme gets right almost always.
    if (!IsDarkTheme())
        return *wxBLACK;
    const wxColour paper = PaperColour();
    return ReadableOn(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT), paper, BlackOrWhiteOn(paper));
}
} // namespace UiDrawing
