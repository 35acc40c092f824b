// How the solver library reads ids, numbers and names from a model file:
// through the storage layer's typed row reads, the way the table layer and
// the model read them, so that the library and the program agree on every
// item, odd bytes included.
#pragma once

#include <cstdint>

#include <wx/string.h>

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

/// A read of the library on the model's connection. A failure to prepare,
/// bind or step is traced and kept on the connection by the statement, and
/// ends the read: no more rows, and Failed says so.
class RawQuery : public SQLiteStatement {
public:
    RawQuery(DBConnection& connection, const char* sql) : SQLiteStatement(connection, sql), failed_(!IsOk()) {}

    /// Binds `value` to the first parameter, before the first row.
    void Start(int value) {
        if (!failed_ && !Restart(value))
            failed_ = true;
    }

    bool NextRow() {
        if (failed_)
            return false;
        const Step step = Next();
        failed_ = step == Step::Failed;
        return step == Step::Row;
    }

    bool Failed() const { return failed_; }

private:
    bool failed_;
};

} // namespace solverlib
