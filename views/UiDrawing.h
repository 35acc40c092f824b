// The program's drawing colours (red 237,34,41, green 38,169,76, blue
// 48,78,159, grey 128,128,128), pens and brushes.
#pragma once

class wxColour;
class wxPen;
class wxBrush;

namespace UiDrawing {
const wxColour& RedColour();
const wxColour& GreenColour();
const wxColour& BlueColour();
const wxColour& GreyColour();
const wxPen& RedPen();
const wxPen& GreenPen();
const wxPen& BluePen();
const wxBrush& RedBrush();
const wxBrush& GreenBrush();
const wxBrush& BlueBrush();

/// Contrast ratio of two colours, 1 (same) to 21 (black on white).
double Contrast(const wxColour& a, const wxColour& b);
/// Black or white, whichever stands out more on the background.
wxColour BlackOrWhiteOn(const wxColour& background);
/// The wanted text colour where it is readable on the background (a
/// contrast of 4.5 or more), otherwise the fallback.
wxColour ReadableOn(const wxColour& wanted, const wxColour& background, const wxColour& fallback);
} // namespace UiDrawing
