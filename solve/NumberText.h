// Numbers written into reports and result texts.
#pragma once

#include <wx/string.h>

/// The value with three decimals and a full stop as the decimal mark,
/// whatever locale the desktop sets: "%.3f" in the C locale.
wxString FormatDecimal3(double value);
