// Reading and writing per-user values through the program's global
// configuration store, relative to its current path (the version key).
#pragma once

#include <wx/string.h>

/// Answers the stored number, the default when the key is missing, and 0
/// when there is no configuration store at all.
int ReadConfigLong(const wxString& key, int defaultValue);

/// Answers the stored text, the default when the key is missing, and the
/// empty text when there is no configuration store at all.
wxString ReadConfigString(const wxString& key, const wxString& defaultValue);

/// Stores and flushes the value; false without a store or when it fails.
bool WriteConfigLong(const wxString& key, long value);

/// Stores and flushes the text; false without a store or when it fails.
bool WriteConfigString(const wxString& key, const wxString& value);
