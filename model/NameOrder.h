// The one order items are listed in by name.
#pragma once

#include <wx/string.h>
#include <wx/wxcrt.h>

namespace nameorder {

/// A character as a case-blind comparison sees it.
inline wchar_t Fold(wchar_t ch) {
    // Most names are ASCII, which folds without asking the locale.
    if (ch < 0x80)
        return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch + (L'a' - L'A')) : ch;
    return static_cast<wchar_t>(wxTolower(ch));
}

/// Negative, 0 or positive as a comes before, with or after b: character by
/// character, case aside, a name before any longer name it starts. The
/// order of wxString::CmpNoCase, without building folded copies, except
/// that ASCII letters fold alike in every locale.
int Compare(const wxString& a, const wxString& b);

/// As Compare, of prefixA followed by a with prefixB followed by b; a
/// prefix of 0 is none.
int Compare(wchar_t prefixA, const wxString& a, wchar_t prefixB, const wxString& b);

/// The name with each character folded, for sort keys compared as they are.
wxString Folded(const wxString& name);

} // namespace nameorder
