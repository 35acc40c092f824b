// Conversion between ODBC's 2-byte wide characters (UTF-16 code units) and
// wchar_t, which holds whole UTF-32 characters on Linux.
#pragma once

#include <sqltypes.h>
#include <wx/string.h>

#include <cstddef>
#include <vector>

/// The text as NUL-terminated UTF-16, for statement texts and names.
std::vector<SQLWCHAR> ODBCToUTF16(const wxString& text);

/// Copies at most maxUnits UTF-16 code units of src into dst and a NUL after
/// them (dst holds maxUnits + 1 units); a surrogate pair is never split.
/// Characters that UTF-16 cannot carry become U+FFFD. Returns the units written.
size_t ODBCCopyToUTF16(const wchar_t* src, SQLWCHAR* dst, size_t maxUnits);

/// Reads units code units (or up to a NUL, whichever comes first) of UTF-16;
/// a lone surrogate becomes U+FFFD.
wxString ODBCFromUTF16(const SQLWCHAR* src, size_t units);

/// Like ODBCFromUTF16, written into a wchar_t buffer of maxChars characters
/// plus the terminator. Returns the characters written.
size_t ODBCCopyFromUTF16(const SQLWCHAR* src, size_t units, wchar_t* dst, size_t maxChars);
