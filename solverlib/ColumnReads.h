// How the solver library reads ids and names from a model file: the way the
// table layer reads them, so that the library and the program agree on every
// item, odd bytes included.
#pragma once

#include <cstdint>

#include <wx/string.h>
#include <wx/wxsqlite3.h>

#include "storage/DBConnection.h"
#include "storage/SQLiteStatement.h"

namespace solverlib {

/// An integer column of the current row, or false when the value is no
/// integer that an id column could equal.
inline bool ReadID(wxSQLite3ResultSet& rows, int column, std::int32_t& id) {
    return rows.GetColumnType(column) == WXSQLITE_INTEGER && IDFromInteger(rows.GetInt64(column).GetValue(), id);
}

/// Characters of a name as the table layer keeps it (its buffer of a
/// 120-byte column).
constexpr size_t kNameChars = static_cast<size_t>(TextBufferChars(120) - 1);

/// The bytes of a text column as ReadName gives them.
inline wxString DecodeName(const unsigned char* bytes, size_t length) {
    if (!bytes || length == 0)
        return wxString();
    wxString name = DecodeUtf8Lenient(bytes, length);
    if (name.length() > kNameChars)
        name.Truncate(kNameChars);
    return name;
}

/// A name as the table layer reads it: a text column decoded with one U+FFFD
/// per byte that is no part of a well-formed UTF-8 sequence (a strict read
/// gives the empty text), cut to the layer's buffer; other types give "".
inline wxString ReadName(wxSQLite3ResultSet& rows, int column) {
    if (rows.GetColumnType(column) != WXSQLITE_TEXT)
        return wxString();
    int length = 0;
    const unsigned char* bytes = rows.GetBlob(column, length);
    if (!bytes || length <= 0)
        return wxString();
    return DecodeName(bytes, static_cast<size_t>(length));
}

} // namespace solverlib
