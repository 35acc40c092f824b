/*
 * Converts text between wchar_t strings, which hold one whole character per element, and the
 * UTF-16 units that ODBC exchanges. Encoding passes each character through Checked and splits
 * those above U+FFFF into surrogate pairs. Decoding joins pairs through NextChar and turns stray
 * surrogates into U+FFFD. The copying forms always write a terminator after their limit.
 */
#include "platform/ODBCWideText.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(unsigned u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(unsigned u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// One character of the source, checked: surrogates and values beyond the
// Unicode range cannot be written as UTF-16.
char32_t Checked(wchar_t c) {
    const auto v = static_cast<unsigned long>(c);
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return kReplacement;
    return static_cast<char32_t>(v);
}

// Reads one character at src[i] (i < units), advancing i past it.
char32_t NextChar(const SQLWCHAR* src, size_t units, size_t& i) {
    const unsigned u = src[i++];
    if (IsHighSurrogate(u)) {
        // An unpaired high surrogate gives U+FFFD without consuming the next unit, so that unit is
        // read on its own at the next call.
        if (i < units && IsLowSurrogate(src[i])) {
            const unsigned low = src[i++];
            // Example: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        }
        return kReplacement;
    }
    if (IsLowSurrogate(u))
        return kReplacement;
    return u;
}

size_t UnitsUpTo(const SQLWCHAR* src, size_t units) {
    size_t n = 0;
    // The loop is bounded by units, so an unterminated buffer is never overrun.
    while (n < units && src[n] != 0)
        ++n;
    return n;
}

} // namespace

std::vector<SQLWCHAR> ODBCToUTF16(const wxString& text) {
    std::vector<SQLWCHAR> out;
    out.reserve(text.length() + 1);
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const char32_t c = Checked(static_cast<wchar_t>(*it));
        if (c >= 0x10000) {
            // Example: U+1F600 minus 0x10000 is 0xF600; its top ten bits, 0x3D, give 0xD83D and
            // its low ten bits, 0x200, give 0xDE00.
            out.push_back(static_cast<SQLWCHAR>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<SQLWCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<SQLWCHAR>(c));
        }
    }
    out.push_back(0);
    return out;
}

size_t ODBCCopyToUTF16(const wchar_t* src, SQLWCHAR* dst, size_t maxUnits) {
    size_t n = 0;
    for (; src && *src; ++src) {
        const char32_t c = Checked(*src);
        if (c >= 0x10000) {
            // A pair that does not fit ends the copy instead of writing half of it.
            if (n + 2 > maxUnits)
                break;
            dst[n++] = static_cast<SQLWCHAR>(0xD800 + ((c - 0x10000) >> 10));
            dst[n++] = static_cast<SQLWCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            if (n + 1 > maxUnits)
                break;
            dst[n++] = static_cast<SQLWCHAR>(c);
        }
    }
    // Here n is at most maxUnits, so dst needs one unit more than that. A null src gives an empty
    // string.
    dst[n] = 0;
    return n;
}

wxString ODBCFromUTF16(const SQLWCHAR* src, size_t units) {
    wxString out;
    if (!src)
        return out;
    units = UnitsUpTo(src, units);
    out.reserve(units);
    for (size_t i = 0; i < units;)
        out += static_cast<wchar_t>(NextChar(src, units, i));
    return out;
}

size_t ODBCCopyFromUTF16(const SQLWCHAR* src, size_t units, wchar_t* dst, size_t maxChars) {
    size_t n = 0;
    if (src) {
        units = UnitsUpTo(src, units);
        // Units left after maxChars characters are dropped, and dst[maxChars] can take the
        // terminator.
        for (size_t i = 0; i < units && n < maxChars;)
            dst[n++] = static_cast<wchar_t>(NextChar(src, units, i));
    }
    dst[n] = 0;
    return n;
}
