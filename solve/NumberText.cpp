#include "solve/NumberText.h"

#include <charconv>

void AppendDecimal3(wxString& text, double value) {
    // Large enough for the longest fixed form of a double with three decimals.
    char buffer[400];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
    if (result.ec != std::errc())
        return;
    for (const char* c = buffer; c != result.ptr; ++c)
        text.append(1, static_cast<wxChar>(*c));
}

wxString FormatDecimal3(double value) {
    wxString text;
    AppendDecimal3(text, value);
    return text;
}
