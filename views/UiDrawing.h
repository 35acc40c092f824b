// The program's blue (48,78,159), as the caption bar paints it.
#pragma once

class wxColour;
class wxBrush;

namespace UiDrawing {
const wxColour& BlueColour();
const wxBrush& BlueBrush();

/// Contrast ratio of two colours, 1 (same) to 21 (black on white).
double Contrast(const wxColour& a, const wxColour& b);
/// Black or white, whichever stands out more on the background.
wxColour BlackOrWhiteOn(const wxColour& background);
/// The wanted text colour where it is readable on the background (a
/// contrast of 4.5 or more), otherwise the fallback.
wxColour ReadableOn(const wxColour& wanted, const wxColour& background, const wxColour& fallback);
} // namespace UiDrawing
