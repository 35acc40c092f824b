// Numbers written into reports and result texts.
#pragma once

#include <wx/string.h>

#include <cstddef>

/// The value with three decimals and a full stop as the decimal mark,
/// whatever locale the desktop sets: "%.3f" in the C locale.
wxString FormatDecimal3(double value);
/// FormatDecimal3's text appended to the given one.
void AppendDecimal3(wxString& text, double value);
/// The length of FormatDecimal3's text, without making it.
size_t Decimal3Length(double value);
