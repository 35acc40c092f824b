// Readable wxString values in GoogleTest failure messages.
#pragma once

#include <wx/string.h>

#include <ostream>

inline void PrintTo(const wxString& s, std::ostream* os) {
    *os << '"' << s.utf8_str() << '"';
}
