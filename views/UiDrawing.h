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
} // namespace UiDrawing
