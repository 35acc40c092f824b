/*
 * Implements SQLiteStatement on SQLite's raw handle. The statement is prepared when it is built
 * and finalized when it goes. Each failure goes through Fail, which keeps it on the connection
 * when there is one and traces it otherwise. Next steps through the rows, Execute steps to the end
 * and then resets, and ReadString reads a column of the current row.
 */
#include "storage/SQLiteStatement.h"

#include <sqlite3.h>

#include <wx/log.h>

#include "storage/DBConnection.h"
#include "storage/SQLiteConnection.h"

// Outside the 32-bit range the answer is false and id is left as it was: 2147483648 gives false,
// 2147483647 gives true.
bool IDFromInteger(long long value, std::int32_t& id) {
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    id = static_cast<std::int32_t>(value);
    return true;
}

namespace {

// A connection that is not open gives a null handle, so Prepare skips preparing and the statement
// stays not ok.
sqlite3* HandleOfConnection(DBConnection& connection) {
    wxSQLite3Database* database = connection.IsOpen() ? connection.GetDatabase() : nullptr;
    return database ? SQLiteHandleOf(*database) : nullptr;
}

} // namespace

SQLiteStatement::SQLiteStatement(wxSQLite3Database& database, const char* sql)
    : handle_(SQLiteHandleOf(database)), sql_(sql ? sql : "") {
    Prepare();
}

SQLiteStatement::SQLiteStatement(DBConnection& connection, const char* sql)
    : handle_(HandleOfConnection(connection)), connection_(&connection), sql_(sql ? sql : "") {
    Prepare();
}

SQLiteStatement::~SQLiteStatement() {
    sqlite3_finalize(statement_);
}

void SQLiteStatement::Prepare() {
    // Preparing an empty or comment-only text succeeds but sets no statement, so that case also
    // reaches Fail below.
    if (handle_ && sqlite3_prepare_v2(handle_, sql_.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
    if (!statement_)
        Fail();
}

void SQLiteStatement::Fail() {
    if (connection_)
        connection_->KeepError(ErrorText(), wxString::FromUTF8(sql_.c_str()));
    else
        wxLogTrace(kSqlTraceMask, "%s", Failure());
}

SQLiteStatement::Step SQLiteStatement::Next() {
    // Without a statement the step counts as misuse, so it is traced and gives Failed.
    const int result = statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE;
    if (result == SQLITE_ROW)
        return Step::Row;
    if (result == SQLITE_DONE)
        return Step::Done;
    Fail();
    return Step::Failed;
}

bool SQLiteStatement::Restart(int value) {
    if (!statement_)
        return false;
    // Reset keeps the bound values; the bind replaces only parameter 1.
    sqlite3_reset(statement_);
    return Bind(1, value);
}

void SQLiteStatement::Reset() {
    if (statement_)
        sqlite3_reset(statement_);
}

bool SQLiteStatement::Bound(int code) {
    if (code == SQLITE_OK)
        return true;
    Fail();
    return false;
}

// A statement that did not prepare has been traced already.
bool SQLiteStatement::Bind(int parameter, int value) {
    if (!statement_)
        return false;
    return Bound(sqlite3_bind_int(statement_, parameter, value));
}

bool SQLiteStatement::Bind(int parameter, double value) {
    if (!statement_)
        return false;
    return Bound(sqlite3_bind_double(statement_, parameter, value));
}

bool SQLiteStatement::Bind(int parameter, const wxString& value) {
    if (!statement_)
        return false;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the buffer may go when this method returns.
    const wxScopedCharBuffer text = value.utf8_str();
    return Bound(
        sqlite3_bind_text(statement_, parameter, text.data(), static_cast<int>(text.length()), SQLITE_TRANSIENT));
}

bool SQLiteStatement::Execute(int* changed) {
    if (changed)
        *changed = 0;
    if (!statement_)
        return false;
    Step step;
    while ((step = Next()) == Step::Row) {
    }
    // The count of changed rows is taken only after a clean end; a failure leaves it at 0.
    if (step == Step::Done && changed)
        *changed = sqlite3_changes(handle_);
    // Reset runs on failure too, so the statement can be run again either way.
    Reset();
    return step == Step::Done;
}

wxString SQLiteStatement::ReadString(int column) const {
    if (!statement_ || sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return wxString();
    // The length is read after the text call, so it counts the bytes of the text form of a number
    // column.
    const unsigned char* text = sqlite3_column_text(statement_, column);
    const int length = text ? sqlite3_column_bytes(statement_, column) : 0;
    return length > 0 ? DecodeUtf8Lenient(text, static_cast<size_t>(length)) : wxString();
}

wxString SQLiteStatement::ErrorText() const {
    return handle_ ? wxString::FromUTF8(sqlite3_errmsg(handle_)) : wxString(wxS("no open database"));
}

wxString SQLiteStatement::Failure() const {
    return ErrorText() + wxS(": ") + wxString::FromUTF8(sql_.c_str());
}
