#include "storage/SQLiteStatement.h"

#include <wx/log.h>
#include <wx/wxsqlite3.h>

#include "storage/SQLiteConnection.h"

// After wxSQLite3's header, whose enumerators share names with its macros.
#include <sqlite3.h>

bool IDFromInteger(long long value, std::int32_t& id) {
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    id = static_cast<std::int32_t>(value);
    return true;
}

SQLiteStatement::SQLiteStatement(wxSQLite3Database& database, const char* sql)
    : handle_(SQLiteHandleOf(database)), sql_(sql ? sql : "") {
    if (handle_ && sqlite3_prepare_v2(handle_, sql_.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
    if (!statement_)
        wxLogTrace("orvex.sql", "%s", Failure());
}

SQLiteStatement::~SQLiteStatement() {
    sqlite3_finalize(statement_);
}

SQLiteStatement::Step SQLiteStatement::Next() {
    const int result = statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE;
    if (result == SQLITE_ROW)
        return Step::Row;
    if (result == SQLITE_DONE)
        return Step::Done;
    wxLogTrace("orvex.sql", "%s", Failure());
    return Step::Failed;
}

bool SQLiteStatement::Restart(int value) {
    if (!statement_)
        return false;
    sqlite3_reset(statement_);
    if (sqlite3_bind_int(statement_, 1, value) == SQLITE_OK)
        return true;
    wxLogTrace("orvex.sql", "%s", Failure());
    return false;
}

// One column call a read: the type and the value come from the column's
// value without the statement's checks again.
bool SQLiteStatement::ReadID(int column, std::int32_t& id) const {
    sqlite3_value* const value = sqlite3_column_value(statement_, column);
    return sqlite3_value_type(value) == SQLITE_INTEGER && IDFromInteger(sqlite3_value_int64(value), id);
}

bool SQLiteStatement::ReadNumber(int column, double& number) const {
    sqlite3_value* const value = sqlite3_column_value(statement_, column);
    const int type = sqlite3_value_type(value);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return false;
    number = sqlite3_value_double(value);
    return true;
}

long long SQLiteStatement::ReadInteger(int column) const {
    return sqlite3_column_int64(statement_, column);
}

bool SQLiteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

const unsigned char* SQLiteStatement::ReadText(int column, size_t& length) const {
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

int SQLiteStatement::ErrorCode() const {
    return handle_ ? sqlite3_errcode(handle_) : SQLITE_MISUSE;
}

wxString SQLiteStatement::ErrorText() const {
    return handle_ ? wxString::FromUTF8(sqlite3_errmsg(handle_)) : wxString(wxS("no open database"));
}

wxString SQLiteStatement::Failure() const {
    return ErrorText() + wxS(": ") + wxString::FromUTF8(sql_.c_str());
}
