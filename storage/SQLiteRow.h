// The typed column reads of SQLiteStatement, inline for the scans that read
// millions of rows. Only the storage layer and the solver library include
// this header: it brings SQLite's own, which the model never sees.
#pragma once

#include <cstddef>
#include <cstdint>

// After wxSQLite3's header (when a file has both), whose enumerators share
// names with SQLite's macros.
#include <wx/wxsqlite3.h>

#include <sqlite3.h>

#include "storage/SQLiteStatement.h"

/// The current row of a statement, read column by column without a call
/// into our code per column. Valid as long as its statement; each read
/// answers for the row the statement stands on.
class SQLiteRow {
public:
    explicit SQLiteRow(const SQLiteStatement& statement) : statement_(statement.statement_) {}

    // One column call a read: the type and the value come from the column's
    // value without the statement's checks again.
    bool ReadID(int column, std::int32_t& id) const {
        sqlite3_value* const value = sqlite3_column_value(statement_, column);
        return sqlite3_value_type(value) == SQLITE_INTEGER && IDFromInteger(sqlite3_value_int64(value), id);
    }

    bool ReadNumber(int column, double& number) const {
        sqlite3_value* const value = sqlite3_column_value(statement_, column);
        const int type = sqlite3_value_type(value);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
            return false;
        number = sqlite3_value_double(value);
        return true;
    }

    long long ReadInteger(int column) const { return sqlite3_column_int64(statement_, column); }

    SQLiteStatement::Type TypeOf(int column) const {
        switch (sqlite3_column_type(statement_, column)) {
            case SQLITE_INTEGER:
                return SQLiteStatement::Type::Integer;
            case SQLITE_FLOAT:
                return SQLiteStatement::Type::Float;
            case SQLITE_TEXT:
                return SQLiteStatement::Type::Text;
            case SQLITE_BLOB:
                return SQLiteStatement::Type::Blob;
            default:
                return SQLiteStatement::Type::Null;
        }
    }

    const unsigned char* ReadText(int column, size_t& length) const {
        length = 0;
        sqlite3_value* const value = sqlite3_column_value(statement_, column);
        if (sqlite3_value_type(value) != SQLITE_TEXT)
            return nullptr;
        // As a blob: the stored bytes as they are, with no conversion.
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(value));
        const int count = bytes ? sqlite3_value_bytes(value) : 0;
        length = count > 0 ? static_cast<size_t>(count) : 0;
        return bytes;
    }

private:
    sqlite3_stmt* statement_;
};
