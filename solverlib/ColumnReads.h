// How the solver library reads ids, numbers and names from a model file:
// through the storage layer's typed row reads, the way the table layer and
// the model read them, so that the library and the program agree on every
// item, odd bytes included.
#pragma once

#include <cstdint>

#include <wx/string.h>
#include <wx/wxsqlite3.h>

#include "storage/DBConnection.h"
#include "storage/SQLiteRow.h"
#include "storage/SQLiteStatement.h"

namespace solverlib {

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
inline wxString ReadName(const SQLiteRow& row, int column) {
    size_t length = 0;
    const unsigned char* bytes = row.ReadText(column, length);
    return DecodeName(bytes, length);
}

/// A number as the table layer reads a double column: a stored float, and 0
/// for anything else (an integer included).
inline double ReadStoredDouble(const SQLiteRow& row, int column) {
    double value = 0.0;
    return row.TypeOf(column) == SQLiteStatement::Type::Float && row.ReadNumber(column, value) ? value : 0.0;
}

/// A statement of the library's reads, whose failure throws as the
/// wrapper's would, so that each load's one catch handles every read.
class RawQuery : public SQLiteStatement {
public:
    RawQuery(wxSQLite3Database& db, const char* sql) : SQLiteStatement(db, sql) {
        if (!IsOk())
            Fail();
    }

    /// Binds `value` to the first parameter, before the first row.
    void Start(int value) {
        if (!Restart(value))
            Fail();
    }

    bool NextRow() {
        const Step step = SQLiteRow::Next(*this);
        if (step == Step::Failed)
            Fail();
        return step == Step::Row;
    }

private:
    [[noreturn]] void Fail() { throw wxSQLite3Exception(ErrorCode(), ErrorText()); }
};

} // namespace solverlib
