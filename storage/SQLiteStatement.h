// A statement on SQLite's own handle, read with typed column calls: for the
// readers of millions of rows (the ratings report, the solver's scans), whom
// the wrapper's checks around each column call would slow down, and for the
// few bound statements of the model, which thus needs no SQLite header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

class DBConnection;
class SQLiteRow;
class wxSQLite3Database;
struct sqlite3;
struct sqlite3_stmt;

/// An integer as an id column may hold it: false outside the id range, so
/// that every reader of the model agrees on which rows have an id.
bool IDFromInteger(long long value, std::int32_t& id);

/// A statement prepared on the database and finalized when it goes. Not ok
/// when the database is not open or the statement did not prepare. Every
/// failure is traced with the statement's text; one made on a connection is
/// also kept there as its last error. Columns count from 0, parameters from 1.
class SQLiteStatement {
public:
    enum class Step { Row, Done, Failed };
    /// The storage class of a column of the current row.
    enum class Type { Integer, Float, Text, Blob, Null };

    SQLiteStatement(wxSQLite3Database& database, const char* sql);
    /// On the connection's database; a connection that is not open gives a
    /// statement that is not ok.
    SQLiteStatement(DBConnection& connection, const char* sql);
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    bool IsOk() const { return statement_ != nullptr; }
    /// The next row; a failure is traced with the statement's text.
    Step Next();
    /// Back before the first row, with `value` bound to the first parameter.
    bool Restart(int value);
    /// Back before the first row; the bound values stay.
    void Reset();

    bool Bind(int parameter, int value);
    bool Bind(int parameter, double value);
    /// As UTF-8 text.
    bool Bind(int parameter, const wxString& value);
    /// Runs a statement that gives no rows to its end and makes it ready to
    /// run again; `changed` (when given) gets the rows it changed.
    bool Execute(int* changed = nullptr);

    /// An id column: false for anything but an integer in the id range.
    bool ReadID(int column, std::int32_t& id) const;
    /// A number column: false for NULL, text and blobs.
    bool ReadNumber(int column, double& value) const;
    long long ReadInteger(int column) const;
    bool IsNull(int column) const;
    Type TypeOf(int column) const;
    /// The bytes of a text column (not terminated), or null for any other type.
    const unsigned char* ReadText(int column, size_t& length) const;
    /// A column as text, numbers written out, decoded as names are
    /// (DecodeUtf8Lenient); empty for NULL.
    wxString ReadString(int column) const;

    /// SQLite's message of the last failure.
    wxString ErrorText() const;
    /// The message and the statement's text, for a trace.
    wxString Failure() const;

private:
    friend class SQLiteRow;

    void Prepare();
    /// Traces the last failure, and keeps it on the connection when there is one.
    void Fail();
    /// True for SQLITE_OK; any other code of a bind is kept and traced.
    bool Bound(int code);

    sqlite3* handle_;
    DBConnection* connection_ = nullptr;
    std::string sql_;
    sqlite3_stmt* statement_ = nullptr;
};
