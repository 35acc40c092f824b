// The program's blue (48,78,159), as the caption bar paints it, and the
// colours drawn windows take from a light or dark theme.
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
/// The wanted colour where it has at least the given contrast with the
/// background, otherwise the wanted colour moved towards black or white
/// (whichever stands out more) just far enough to have it.
wxColour StandOut(const wxColour& wanted, const wxColour& background, double contrast);
/// a and b mixed: 0 is a, 1 is b.
wxColour Mix(const wxColour& a, const wxColour& b, double share);

/// Whether the desktop's theme is a dark one.
bool IsDarkTheme();
/// What the program draws on: white, or on a dark theme the theme's window
/// colour.
wxColour PaperColour();
/// What it draws with on the paper: black, or the theme's window text.
wxColour InkColour();
} // namespace UiDrawing
