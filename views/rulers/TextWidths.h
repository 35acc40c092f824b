// Widths of many one-line texts at once.
#pragma once

#include <functional>
#include <vector>

class wxFont;
class wxString;
class wxWindow;

/// The width in pixels of each text (0 for a null one) in font on window, as the window's own
/// GetTextExtent gives it. A plain one-line text is shaped without a text
/// layout of its own, which a ruler of a hundred thousand names needs: a
/// layout costs more than the shaping. Texts a layout treats differently
/// (tabs, line breaks, control characters) are measured by GetTextExtent.
/// tick is called every few hundred texts.
std::vector<int> MeasureTextWidths(const wxWindow& window, const wxFont& font,
                                   const std::vector<const wxString*>& texts, const std::function<void()>& tick = {});
