// The program's drawing colours, pens and brushes.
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
