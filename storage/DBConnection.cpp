#include "storage/DBConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/wxsqlite3.h>

#include <sqlite3.h>

#include <cerrno>

const wchar_t* const kSqlTraceMask = L"orvex.sql";

namespace {

// Wide characters a text buffer of `bytes` bytes really holds.
size_t TextBufferBytes(int bytes) {
    return static_cast<size_t>(TextBufferChars(bytes)) * sizeof(wchar_t);
}

void ZeroFill(void* buffer, int size, ColumnCType cType) {
    if (!buffer || size <= 0)
        return;
    std::memset(buffer, 0, cType == COLUMN_CTYPE_TEXT ? TextBufferBytes(size) : static_cast<size_t>(size));
}

bool IsIntegerCType(ColumnCType cType) {
    return cType == COLUMN_CTYPE_REF || cType == COLUMN_CTYPE_KEY || cType == COLUMN_CTYPE_INTEGER ||
           cType == COLUMN_CTYPE_FLAG;
}

bool StorageClassFits(int storageClass, ColumnCType cType) {
    if (storageClass == WXSQLITE_NULL)
        return true;
    if (cType == COLUMN_CTYPE_TEXT)
        return storageClass == WXSQLITE_TEXT;
    if (IsIntegerCType(cType))
        return storageClass == WXSQLITE_INTEGER;
    // A column declared without a type keeps whole numbers as integers.
    if (cType == COLUMN_CTYPE_FLOAT || cType == COLUMN_CTYPE_DOUBLE)
        return storageClass == WXSQLITE_FLOAT || storageClass == WXSQLITE_INTEGER;
    return false;
}

// Length of the well-formed UTF-8 sequence at text[0] (the code point goes
// to `code`), or 0 when the bytes there are no such sequence.
size_t Utf8Sequence(const unsigned char* text, size_t available, wxUint32& code) {
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (available < length || text[1] < low || text[1] > high)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (text[i] & 0x3F);
    }
    return length;
}

bool NamesAPassword(const wxString& statement) {
    const wxString upper = statement.Upper();
    for (const wchar_t* word : {L"PASSWORD", L"IDENTIFIED", L"SP_ADDLOGIN", L"PWD="})
        if (upper.find(word) != wxString::npos)
            return true;
    return false;
}

// Replaces the inside of every '...' and "..." literal (a doubled quote
// stays inside) and every PWD=value by ***; collects what was replaced.
wxString MaskLiterals(const wxString& statement, std::vector<wxString>& secrets) {
    wxString out;
    const size_t n = statement.length();
    size_t i = 0;
    while (i < n) {
        const wxUniChar c = statement[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            wxString inside;
            while (j < n) {
                if (statement[j] == c) {
                    if (j + 1 < n && statement[j + 1] == c) {
                        inside += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                inside += statement[j++];
            }
            secrets.push_back(inside);
            out << c << wxS("***") << c;
            i = j + 1;
            continue;
        }
        if (statement.substr(i, 4).Upper() == wxS("PWD=")) {
            size_t j = i + 4;
            while (j < n && statement[j] != ';')
                ++j;
            secrets.push_back(statement.substr(i + 4, j - i - 4));
            out << statement.substr(i, 4) << wxS("***");
            i = j;
            continue;
        }
        out << c;
        ++i;
    }
    return out;
}

} // namespace

// Another tool may have stored anything, and a strict conversion would give
// the empty text instead.
wxString DecodeUtf8Lenient(const unsigned char* text, size_t length) {
    std::wstring out;
    out.reserve(length);
    for (size_t i = 0; i < length;) {
        wxUint32 code = 0;
        const size_t used = Utf8Sequence(text + i, length - i, code);
        if (used == 0) {
            out += wchar_t(0xFFFD);
            ++i;
        } else {
            out += static_cast<wchar_t>(code);
            i += used;
        }
    }
    return wxString(out);
}

void MaskPasswords(wxString& statement, wxString& message, bool carriesPassword) {
    if (!carriesPassword && !NamesAPassword(statement))
        return;
    std::vector<wxString> secrets;
    statement = MaskLiterals(statement, secrets);
    // An error message may quote a piece of the statement, the secret too.
    for (const wxString& secret : secrets) {
        if (!secret.empty())
            message.Replace(secret, wxS("***"));
    }
}

void TraceSqlError(const wxSQLite3Exception& error, const wxString& statement, bool carriesPassword) {
    wxString shown = statement;
    wxString message = error.GetMessage();
    MaskPasswords(shown, message, carriesPassword);
    wxLogTrace(kSqlTraceMask, wxS("%s -- in: %s"), message, shown);
}

namespace {

bool IsFileSystemRefusal(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
            return true;
        default:
            return false;
    }
}

// The numbers with which the unix layer answers a failed read as a damaged
// file (SQLITE_IOERR_CORRUPTFS, which SQLite then reports as SQLITE_CORRUPT).
bool IsDiskReadErrno(int number) {
    return number == EIO || number == ENXIO || number == ERANGE;
}

// The system's error number the file's own layer kept at its last failure;
// 0 for none or a file that is not open.
int FileErrno(sqlite3_file* file) {
    int number = 0;
    if (file && file->pMethods && file->pMethods->xFileControl(file, SQLITE_FCNTL_LAST_ERRNO, &number) == SQLITE_OK)
        return number;
    return 0;
}

} // namespace

void DBConnection::KeepError(const wxSQLite3Exception& error, const wxString& statement, bool carriesPassword) {
    KeepError(error.GetMessage(), statement, carriesPassword);
    errorCode_ = error.GetExtendedErrorCode();
    wxSQLite3Database* database = IsOpen() ? GetDatabase() : nullptr;
    sqlite3* handle = database ? SQLiteHandleOf(*database) : nullptr;
    // SQLite keeps the number per file, and for the connection only where
    // the failure met a statement's step: a refused write or sync of the
    // database file itself at a commit leaves the connection's at 0 or at
    // an older failure's.
    int fileErrno = 0;
    int journalErrno = 0;
    sqlite3_file* journal = nullptr;
    if (handle) {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK)
            fileErrno = FileErrno(file);
        if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK)
            journalErrno = FileErrno(journal);
    }
    const int systemErrno = handle ? sqlite3_system_errno(handle) : 0;
    const bool fileFailed = fileErrno != 0 && fileErrno != seenFileErrno_;
    const bool stepFailed = systemErrno != 0 && systemErrno != seenSystemErrno_;
    seenFileErrno_ = fileErrno;
    seenSystemErrno_ = systemErrno;
    if ((errorCode_ & 0xff) == SQLITE_CORRUPT || (errorCode_ & 0xff) == SQLITE_NOTADB)
        damaged_ = true;
    // The unix layer answers a read the disk failed as a damaged file, and
    // SQLite says no more than "malformed"; only the number the file's
    // layer kept tells that the disk refused it. That number may be older
    // than this failure (SQLite never clears it), but a disk that failed
    // this file once is the likelier cause of its damage.
    const int readErrno = IsDiskReadErrno(journalErrno) ? journalErrno : fileErrno;
    if (errorCode_ == SQLITE_CORRUPT && IsDiskReadErrno(readErrno)) {
        refusalCode_ = SQLITE_IOERR_CORRUPTFS;
        refusalErrno_ = readErrno;
        lastRefusalErrno_ = refusalErrno_;
        wxLogTrace(kSqlTraceMask, wxS("a read refused by the disk: system error number %d"), refusalErrno_);
        return;
    }
    if (!IsFileSystemRefusal(errorCode_))
        return;
    const int errorClass = errorCode_ & 0xff;
    refusalCode_ = errorCode_;
    refusalErrno_ = 0;
    // A full disk says so itself; only an I/O error or a file that could not
    // be opened carries a number of its own.
    if (errorClass == SQLITE_IOERR || errorClass == SQLITE_CANTOPEN) {
        if (journalErrno != 0)
            refusalErrno_ = journalErrno;
        else if (fileFailed)
            refusalErrno_ = fileErrno;
        else if (stepFailed)
            refusalErrno_ = systemErrno;
        // The same refusal again (a change tried once more on a full
        // quota) leaves every number as it was.
        else if (lastRefusalErrno_ != 0 && (lastRefusalErrno_ == fileErrno || lastRefusalErrno_ == systemErrno))
            refusalErrno_ = lastRefusalErrno_;
    }
    lastRefusalErrno_ = RefusalErrno();
    wxLogTrace(kSqlTraceMask, wxS("refused by the file system: result code %d, system error number %d"), refusalCode_,
               refusalErrno_);
}

bool DBConnection::StillReads() {
    wxSQLite3Database* database = IsOpen() ? GetDatabase() : nullptr;
    if (!database)
        return false;
    // Past KeepError, so that the failure being reported stays the kept one.
    try {
        if (database->ExecuteScalar(wxS("SELECT count(*) FROM sqlite_master")) < 0)
            return false;
        if (!damaged_)
            return true;
        // A file called damaged is read whole: a passing fault reads sound
        // the second time, and a page that is truly damaged is never worked
        // on again, nor saved over the user's file.
        wxSQLite3ResultSet check = database->ExecuteQuery(wxS("PRAGMA quick_check(1)"));
        return check.NextRow() && check.GetAsString(0) == wxS("ok");
    } catch (const wxSQLite3Exception& e) {
        TraceSqlError(e, wxS("read after a refused write"));
        return false;
    }
}

bool DBConnection::LastFailureWasFullDisk() const {
    return (errorCode_ & 0xff) == SQLITE_FULL;
}

void DBConnection::ForgetFileSystemRefusal() {
    refusalCode_ = 0;
    refusalErrno_ = 0;
    damaged_ = false;
}

bool DBConnection::RefusalWasRead() const {
    return refusalCode_ == SQLITE_IOERR_READ || refusalCode_ == SQLITE_IOERR_SHORT_READ ||
           refusalCode_ == SQLITE_IOERR_CORRUPTFS;
}

int DBConnection::RefusalErrno() const {
    return (refusalCode_ & 0xff) == SQLITE_FULL ? ENOSPC : refusalErrno_;
}

wxString DBConnection::FileSystemReason() const {
    if (!HasFileSystemRefusal())
        return wxString();
    if (RefusalErrno() != 0)
        return wxSysErrorMsgStr(RefusalErrno());
    // Where SQLite kept no number, its code still says what was refused.
    switch (refusalCode_) {
        case SQLITE_IOERR_WRITE:
            return wxS("The system refused to write to the disk");
        case SQLITE_IOERR_FSYNC:
        case SQLITE_IOERR_DIR_FSYNC:
            return wxS("The system could not flush the written data to the disk");
        case SQLITE_IOERR_TRUNCATE:
            return wxS("The system could not shorten the file");
        case SQLITE_IOERR_DELETE:
            return wxS("The system could not remove the journal");
        case SQLITE_IOERR_READ:
        case SQLITE_IOERR_SHORT_READ:
        case SQLITE_IOERR_CORRUPTFS:
            return wxS("The system could not read the file");
        default: {
            // SQLite's own words start small.
            wxString text = wxString::FromUTF8(sqlite3_errstr(refusalCode_));
            if (!text.empty())
                text[0] = wxToupper(text[0]);
            return text;
        }
    }
}

wxString DBConnection::GetOpenFileName() {
    wxSQLite3Database* database = IsOpen() ? GetDatabase() : nullptr;
    if (!database)
        return wxString();
    try {
        return database->GetDatabaseFilename(wxS("main"));
    } catch (const wxSQLite3Exception& e) {
        TraceSqlError(e, wxS("database file name"));
        return wxString();
    }
}

void DBConnection::KeepError(const wxString& message, const wxString& statement, bool carriesPassword) {
    errorCode_ = 0;
    wxString shown = statement;
    ++undoMark_;
    errorMessage_ = message;
    MaskPasswords(shown, errorMessage_, carriesPassword);
    wxLogTrace(kSqlTraceMask, wxS("%s -- in: %s"), errorMessage_, shown);
}

bool DBConnection::ReadColumn(int index, void* buffer, int size, ColumnCType cType, wxSQLite3ResultSet& resultSet) {
    try {
        const int columns = resultSet.IsOk() ? resultSet.GetColumnCount() : 0;
        if (!buffer || index < 0 || index >= columns) {
            ZeroFill(buffer, size, cType);
            return false;
        }
        const int storageClass = resultSet.GetColumnType(index);
        if (!StorageClassFits(storageClass, cType)) {
            ZeroFill(buffer, size, cType);
            return false;
        }
        const bool isNull = storageClass == WXSQLITE_NULL;
        if (cType == COLUMN_CTYPE_TEXT) {
            if (size < 0)
                size = 0;
            wxString text;
            if (!isNull) {
                int length = 0;
                const unsigned char* bytes = resultSet.GetBlob(index, length);
                if (bytes && length > 0)
                    text = DecodeUtf8Lenient(bytes, static_cast<size_t>(length));
            }
            const size_t room = static_cast<size_t>(size / 2);
            const size_t count = std::min(room, text.length());
            auto* out = static_cast<wchar_t*>(buffer);
            const std::wstring wide = text.ToStdWstring();
            std::wmemcpy(out, wide.data(), count);
            out[count] = L'\0';
        } else if (IsIntegerCType(cType)) {
            const wxLongLong value = isNull ? wxLongLong(0) : resultSet.GetInt64(index);
            const auto narrow = static_cast<std::int32_t>(value.GetValue());
            switch (size) {
                case 1:
                    *static_cast<std::int8_t*>(buffer) = static_cast<std::int8_t>(narrow);
                    break;
                case 2:
                    *static_cast<std::int16_t*>(buffer) = static_cast<std::int16_t>(narrow);
                    break;
                case 4:
                    *static_cast<std::int32_t*>(buffer) = narrow;
                    break;
                case 8:
                    *static_cast<std::int64_t*>(buffer) = value.GetValue();
                    break;
                default:
                    break;
            }
        } else if (cType == COLUMN_CTYPE_FLOAT) {
            *static_cast<float*>(buffer) = static_cast<float>(isNull ? 0.0 : resultSet.GetDouble(index));
        } else if (cType == COLUMN_CTYPE_DOUBLE) {
            *static_cast<double*>(buffer) = isNull ? 0.0 : resultSet.GetDouble(index);
        }
        return true;
    } catch (const wxSQLite3Exception& e) {
        KeepError(e, wxString::Format(wxS("read column %d"), index));
        ZeroFill(buffer, size, cType);
        return false;
    }
}

bool DBConnection::QueryInto(wxSQLite3ResultSet& resultSet, const wxString& sql, bool carriesPassword) {
    FinishResultSet(&resultSet);
    wxSQLite3Database* database = GetDatabase();
    if (!database)
        return false;
    try {
        resultSet = database->ExecuteQuery(sql);
        return resultSet.IsOk();
    } catch (const wxSQLite3Exception& e) {
        KeepError(e, sql, carriesPassword);
        resultSet = wxSQLite3ResultSet();
        return false;
    }
}

namespace {

// Runs one step of a unit on the open database; a refusal is kept on the
// connection with the operation's name.
template <typename Step>
bool RunOnDatabase(DBConnection& connection, const wxString& what, Step step) {
    wxSQLite3Database* database = connection.IsOpen() ? connection.GetDatabase() : nullptr;
    if (!database)
        return false;
    try {
        step(*database);
        return true;
    } catch (const wxSQLite3Exception& e) {
        connection.KeepError(e, what);
        return false;
    }
}

} // namespace

bool DBConnection::InTransaction() {
    bool open = false;
    RunOnDatabase(*this, wxS("autocommit state"), [&](wxSQLite3Database& db) { open = !db.GetAutoCommit(); });
    return open;
}

bool DBConnection::Savepoint(const wxString& name) {
    return RunOnDatabase(*this, wxS("SAVEPOINT ") + name, [&](wxSQLite3Database& db) { db.Savepoint(name); });
}

bool DBConnection::ReleaseSavepoint(const wxString& name) {
    return RunOnDatabase(*this, wxS("RELEASE ") + name, [&](wxSQLite3Database& db) { db.ReleaseSavepoint(name); });
}

bool DBConnection::RollbackToSavepoint(const wxString& name) {
    ++undoMark_;
    return RunOnDatabase(*this, wxS("ROLLBACK TO ") + name, [&](wxSQLite3Database& db) {
        db.Rollback(name);
        db.ReleaseSavepoint(name);
    });
}

bool DBConnection::RollbackTransaction() {
    ++undoMark_;
    return RunOnDatabase(*this, wxS("ROLLBACK"), [](wxSQLite3Database& db) {
        if (!db.GetAutoCommit())
            db.Rollback();
    });
}

long long DBConnection::Scalar(const wxString& sql) {
    wxSQLite3Database* database = GetDatabase();
    try {
        if (!database || !database->IsOpen())
            return 0;
        wxSQLite3ResultSet rs = database->ExecuteQuery(sql);
        long long value = 0;
        if (!rs.Eof() && !rs.IsNull(0)) {
            // Leading digits only, as a C-locale integer: "12abc" reads 12.
            const wxString text = rs.GetAsString(0);
            value = std::strtoll(text.utf8_str(), nullptr, 10);
        }
        rs.Finalize();
        return value;
    } catch (const wxSQLite3Exception& e) {
        KeepError(e, sql);
        return 0;
    }
}
