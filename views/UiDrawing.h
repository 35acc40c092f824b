// The program's blue (48,78,159), as the caption bar paints it.
#pragma once

class wxColour;
class wxBrush;

namespace UiDrawing {
const wxColour& BlueColour();
const wxBrush& BlueBrush();
} // namespace UiDrawing
