#include "solve/NumberText.h"

#include <charconv>

namespace {

// Large enough for the longest fixed form of a double with three decimals.
constexpr size_t kDecimal3Buffer = 400;

/// The text's end in buffer, or buffer when it could not be written.
const char* WriteDecimal3(char (&buffer)[kDecimal3Buffer], double value) {
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
    return result.ec == std::errc() ? result.ptr : buffer;
}

} // namespace

void AppendDecimal3(wxString& text, double value) {
    char buffer[kDecimal3Buffer];
    const char* end = WriteDecimal3(buffer, value);
    for (const char* c = buffer; c != end; ++c)
        text.append(1, static_cast<wxChar>(*c));
}

size_t Decimal3Length(double value) {
    char buffer[kDecimal3Buffer];
    return static_cast<size_t>(WriteDecimal3(buffer, value) - buffer);
}

wxString FormatDecimal3(double value) {
    wxString text;
    AppendDecimal3(text, value);
    return text;
}
