/*
 * Orders names case-blind by walking both strings in step and folding each character with Fold.
 * The two-string Compare is the prefixed one with no prefixes, and Folded applies the same folding
 * to a whole string.
 */
#include "model/NameOrder.h"

namespace nameorder {

static_assert(wxUSE_UNICODE_WCHAR, "a character of the string is a whole code point");

int Compare(const wxString& a, const wxString& b) {
    return Compare(0, a, 0, b);
}

int Compare(wchar_t prefixA, const wxString& a, wchar_t prefixB, const wxString& b) {
    const wchar_t* at = a.wc_str();
    const wchar_t* const endA = at + a.length();
    const wchar_t* bt = b.wc_str();
    const wchar_t* const endB = bt + b.length();
    for (;;) {
        const bool endedA = prefixA == 0 && at == endA;
        const bool endedB = prefixB == 0 && bt == endB;
        // Both ended means equal; otherwise the string that ended first, a start of the other,
        // sorts first: "a" against "ab" matches 'a', then a ends, giving -1.
        if (endedA || endedB)
            return endedA == endedB ? 0 : (endedA ? -1 : 1);
        const wchar_t x = prefixA != 0 ? prefixA : *at++;
        const wchar_t y = prefixB != 0 ? prefixB : *bt++;
        prefixA = 0;
        prefixB = 0;
        const wchar_t fx = Fold(x);
        const wchar_t fy = Fold(y);
        // Unsigned, so the order is by code value whatever the sign of wchar_t.
        if (fx != fy)
            return static_cast<wxUint32>(fx) < static_cast<wxUint32>(fy) ? -1 : 1;
    }
}

wxString Folded(const wxString& name) {
    wxString folded(name);
    for (wxString::iterator it = folded.begin(); it != folded.end(); ++it)
        *it = Fold(static_cast<wchar_t>((*it).GetValue()));
    return folded;
}

} // namespace nameorder
