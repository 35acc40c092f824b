#include "solve/NumberText.h"

#include <charconv>

wxString FormatDecimal3(double value) {
    // Large enough for the longest fixed form of a double with three decimals.
    char buffer[400];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
    if (result.ec != std::errc())
        return wxString();
    return wxString::FromAscii(buffer, static_cast<size_t>(result.ptr - buffer));
}
