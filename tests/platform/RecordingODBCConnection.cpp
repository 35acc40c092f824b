/*
 * Stands in for an ODBC connection in tests: statements are recorded in a transcript instead of
 * reaching a server, and replies come from scripted rules matched by statement prefix. The
 * connection and each cursor it makes share one State through a shared_ptr, which holds the open
 * flag, the rules and the transcript. Fail, Warn and Rows all go through Script to add rules. A
 * cursor's Run records each statement, asks State::Answer for a reply, and keeps any scripted rows
 * for Fetch and GetData. Transactions are recorded the same way, as COMMIT or ROLLBACK, and are
 * answered from the same rules.
 */
#include "RecordingODBCConnection.h"

#include "platform/ODBCWideText.h"

#include <cstring>

// A row cell equal to this marker is reported to GetData callers as SQL_NULL_DATA instead of as
// text.
const wxString RecordingODBCConnection::NullValue = wxS("\x01NULL");

// Held by a shared_ptr in the connection and in every RecordingCursor, so cursors made before
// Close still see the open flag turn false.
struct RecordingODBCConnection::State {
    struct Rule {
        wxString prefix;
        Reply reply;
        // Uses left: a positive count is decremented on each match, zero means spent, and a
        // negative count matches without limit.
        int times;
    };
    bool open = true;
    std::vector<Rule> rules;
    // Every recorded statement in order; prepared statements carry their rendered parameters.
    std::vector<Entry> entries;

    // Rules are searched from the newest, so a later rule overrides an earlier one with a matching
    // prefix: after Rows("SELECT") and Rows("SELECT COUNT(*)"), a COUNT statement gets the second.
    // With no match, a default Reply comes back.
    Reply Answer(const wxString& statement) {
        for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
            if (it->times == 0 || !statement.StartsWith(it->prefix))
                continue;
            if (it->times > 0)
                --it->times;
            return it->reply;
        }
        return Reply();
    }
};

namespace {

// Renders a bound parameter as SQL-like text for the transcript. A NULL indicator or a missing
// buffer becomes NULL, text is quoted with inner quotes doubled (O'Brien becomes 'O''Brien'),
// numbers print in decimal, and any other C type prints as ?.
wxString RenderParam(const ODBCParam& p) {
    if (p.indicator && *p.indicator == SQL_NULL_DATA)
        return wxS("NULL");
    if (!p.data)
        return wxS("NULL");
    switch (p.cType) {
        case SQL_C_WCHAR: {
            // The buffer length is in bytes, so dividing by the unit size gives the most units
            // read; reading also stops at a NUL.
            wxString text =
                ODBCFromUTF16(static_cast<const SQLWCHAR*>(p.data), size_t(p.bufferLength) / sizeof(SQLWCHAR));
            text.Replace(wxS("'"), wxS("''"));
            return wxS("'") + text + wxS("'");
        }
        case SQL_C_LONG:
        case SQL_C_SLONG:
            return wxString::Format(wxS("%d"), *static_cast<const SQLINTEGER*>(p.data));
        case SQL_C_ULONG:
            return wxString::Format(wxS("%u"), *static_cast<const SQLUINTEGER*>(p.data));
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
            return wxString::Format(wxS("%d"), int(*static_cast<const SQLSMALLINT*>(p.data)));
        case SQL_C_USHORT:
            return wxString::Format(wxS("%u"), unsigned(*static_cast<const SQLUSMALLINT*>(p.data)));
        case SQL_C_SBIGINT:
            return wxString::Format(wxS("%lld"), (long long)*static_cast<const SQLBIGINT*>(p.data));
        case SQL_C_DOUBLE:
            // FromCDouble prints with a dot whatever the locale, so 0.5 reads the same everywhere.
            return wxString::FromCDouble(*static_cast<const SQLDOUBLE*>(p.data));
        case SQL_C_FLOAT:
            return wxString::FromCDouble(*static_cast<const SQLREAL*>(p.data));
        default:
            return wxS("?");
    }
}

// Holds one statement's results at a time: each run replaces the rows and diagnostics, and Fetch
// walks rows_ with row_.
class RecordingCursor : public ODBCCursor {
public:
    explicit RecordingCursor(std::shared_ptr<RecordingODBCConnection::State> state) : state_(std::move(state)) {}

    SQLRETURN ExecDirect(const wxString& statement) override { return Run({statement, {}}); }

    // Nothing is recorded until Execute, which pairs this text with the parameters.
    SQLRETURN Prepare(const wxString& statement) override {
        prepared_ = statement;
        return state_->open ? SQL_SUCCESS : Closed();
    }

    // Each Execute records one entry, so executing a prepared statement twice gives two entries.
    SQLRETURN Execute(const ODBCParam* params, size_t count) override {
        RecordingODBCConnection::Entry entry{prepared_, {}};
        for (size_t i = 0; i < count; ++i)
            entry.params.push_back(RenderParam(params[i]));
        return Run(entry);
    }

    // Run leaves row_ at size_t(-1), so on the first Fetch row_ + 1 wraps to 0. With three rows,
    // fetches move to rows 0, 1 and 2; the fourth sets row_ to 3 and returns SQL_NO_DATA, after
    // which GetData fails.
    SQLRETURN Fetch() override {
        if (row_ + 1 >= rows_.size()) {
            row_ = rows_.size();
            return SQL_NO_DATA;
        }
        ++row_;
        return SQL_SUCCESS;
    }

    // Columns count from 1, as in ODBC; column 0, a column past the row, or no current row give
    // 07009.
    SQLRETURN GetData(SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLength,
                      SQLLEN* indicator) override {
        if (row_ >= rows_.size() || column == 0 || column > rows_[row_].size()) {
            SetDiagnostic(wxS("07009"), wxS("invalid descriptor index"));
            return SQL_ERROR;
        }
        const wxString& value = rows_[row_][column - 1];
        if (value == RecordingODBCConnection::NullValue) {
            *indicator = SQL_NULL_DATA;
            return SQL_SUCCESS;
        }
        long long number = 0;
        double real = 0;
        switch (cType) {
            case SQL_C_WCHAR: {
                const std::vector<SQLWCHAR> text = ODBCToUTF16(value);
                // The converted text ends with a terminator, which this length leaves out.
                const size_t units = text.size() - 1;
                const size_t room = size_t(bufferLength) / sizeof(SQLWCHAR);
                // A buffer with no room even for the terminator fails without a diagnostic.
                if (room == 0)
                    return SQL_ERROR;
                // When the text does not fit, one unit is kept for the terminator: 70 units into a
                // 122-byte buffer gives room 61, copies 60, and sets the indicator to the full 140
                // bytes with 01004.
                const size_t copied = units < room ? units : room - 1;
                std::memcpy(buffer, text.data(), copied * sizeof(SQLWCHAR));
                static_cast<SQLWCHAR*>(buffer)[copied] = 0;
                *indicator = SQLLEN(units * sizeof(SQLWCHAR));
                if (copied < units) {
                    SetDiagnostic(wxS("01004"), wxS("string data, right truncated"));
                    return SQL_SUCCESS_WITH_INFO;
                }
                return SQL_SUCCESS;
            }
            case SQL_C_DOUBLE:
            case SQL_C_FLOAT:
                // Text that is not a number fails with 22018 and leaves the buffer untouched.
                if (!value.ToCDouble(&real))
                    return Conversion();
                if (cType == SQL_C_DOUBLE)
                    *static_cast<SQLDOUBLE*>(buffer) = real;
                else
                    *static_cast<SQLREAL*>(buffer) = SQLREAL(real);
                break;
            default:
                // Every other C type is read as a whole number and then cast to the width its type
                // names.
                if (!value.ToLongLong(&number))
                    return Conversion();
                switch (cType) {
                    case SQL_C_SHORT:
                    case SQL_C_SSHORT:
                    case SQL_C_USHORT:
                        *static_cast<SQLSMALLINT*>(buffer) = SQLSMALLINT(number);
                        break;
                    case SQL_C_SBIGINT:
                        *static_cast<SQLBIGINT*>(buffer) = SQLBIGINT(number);
                        break;
                    default:
                        *static_cast<SQLINTEGER*>(buffer) = SQLINTEGER(number);
                        break;
                }
        }
        *indicator = 0;
        return SQL_SUCCESS;
    }

    // The count comes from the first row, so a statement with no scripted rows has no columns.
    SQLSMALLINT ResultColumns() override { return rows_.empty() ? 0 : SQLSMALLINT(rows_.front().size()); }

    // Catalog lookups are recorded as TABLES followed by the name, so rules can match them by that
    // prefix.
    SQLRETURN Tables(const wxString& name) override { return Run({wxS("TABLES ") + name, {}}); }

    void Close() override {
        rows_.clear();
        row_ = 0;
    }

    std::vector<ODBCDiagnostic> Diagnostics() override { return diagnostics_; }

private:
    // Clears the previous results first, so a failing or refused run never leaves old rows to
    // fetch. A closed connection records nothing; otherwise the statement is recorded before its
    // reply is known, so failures show in the transcript too. Rows are kept only for success or
    // success with information.
    SQLRETURN Run(const RecordingODBCConnection::Entry& entry) {
        rows_.clear();
        row_ = size_t(-1);
        diagnostics_.clear();
        if (!state_->open)
            return Closed();
        state_->entries.push_back(entry);
        const RecordingODBCConnection::Reply reply = state_->Answer(entry.statement);
        if (!reply.sqlState.empty())
            SetDiagnostic(reply.sqlState, reply.message);
        if (reply.result == SQL_SUCCESS || reply.result == SQL_SUCCESS_WITH_INFO)
            rows_ = reply.rows;
        return reply.result;
    }

    SQLRETURN Closed() {
        SetDiagnostic(wxS("08003"), wxS("connection not open"));
        return SQL_ERROR;
    }

    SQLRETURN Conversion() {
        SetDiagnostic(wxS("22018"), wxS("invalid character value for cast"));
        return SQL_ERROR;
    }

    // Keeps only the newest diagnostic and prefixes its message, which is why error messages in
    // the tests start with [recording].
    void SetDiagnostic(const wxString& state, const wxString& message) {
        ODBCDiagnostic d;
        d.sqlState = state;
        d.message = wxS("[recording]") + message;
        diagnostics_.assign(1, d);
    }

    std::shared_ptr<RecordingODBCConnection::State> state_;
    wxString prepared_;
    std::vector<std::vector<wxString>> rows_;
    size_t row_ = 0;
    std::vector<ODBCDiagnostic> diagnostics_;
};

} // namespace

RecordingODBCConnection::RecordingODBCConnection(int dbms, const wxString& dbmsName)
    : state_(std::make_shared<State>()) {
    SetDbms(dbms, dbmsName);
}

// Calls the base Close only, leaving the shared open flag as it is for any cursor that still holds
// the state.
RecordingODBCConnection::~RecordingODBCConnection() {
    ODBCConnection::Close();
}

// Rules are appended, and Answer looks at the newest first.
void RecordingODBCConnection::Script(const wxString& prefix, const Reply& reply, int times) {
    state_->rules.push_back({prefix, reply, times});
}

void RecordingODBCConnection::Fail(const wxString& prefix, const wxString& sqlState, const wxString& message,
                                   int times) {
    Reply r;
    r.result = SQL_ERROR;
    r.sqlState = sqlState;
    r.message = message;
    Script(prefix, r, times);
}

void RecordingODBCConnection::Warn(const wxString& prefix, const wxString& sqlState, const wxString& message,
                                   int times) {
    Reply r;
    r.result = SQL_SUCCESS_WITH_INFO;
    r.sqlState = sqlState;
    r.message = message;
    Script(prefix, r, times);
}

// The result is left at Reply's default; only the rows are set.
void RecordingODBCConnection::Rows(const wxString& prefix, const std::vector<std::vector<wxString>>& rows, int times) {
    Reply r;
    r.rows = rows;
    Script(prefix, r, times);
}

const std::vector<RecordingODBCConnection::Entry>& RecordingODBCConnection::Entries() const {
    return state_->entries;
}

std::vector<wxString> RecordingODBCConnection::Statements() const {
    std::vector<wxString> out;
    for (const Entry& e : state_->entries)
        out.push_back(e.statement);
    return out;
}

// Only the transcript is cleared; scripted rules, with their remaining uses, stay in force.
void RecordingODBCConnection::ClearTranscript() {
    state_->entries.clear();
}

// After this, NewCursor gives nullptr and existing cursors answer 08003.
void RecordingODBCConnection::Close() {
    ODBCConnection::Close();
    state_->open = false;
}

bool RecordingODBCConnection::IsOpen() const {
    return state_->open;
}

ODBCCursor* RecordingODBCConnection::NewCursor() {
    return state_->open ? new RecordingCursor(state_) : nullptr;
}

// COMMIT or ROLLBACK is recorded and answered from the same rules, so Fail("COMMIT") makes a
// commit fail. A failure goes to ReportDiagnostics without the [recording] prefix, and the open
// flag is not checked here.
bool RecordingODBCConnection::EndTransaction(bool commit) {
    const wxString statement = commit ? wxS("COMMIT") : wxS("ROLLBACK");
    state_->entries.push_back({statement, {}});
    const Reply reply = state_->Answer(statement);
    if (reply.result == SQL_SUCCESS || reply.result == SQL_SUCCESS_WITH_INFO)
        return true;
    ODBCDiagnostic d;
    d.sqlState = reply.sqlState;
    d.message = reply.message;
    ReportDiagnostics({d}, reply.result);
    return false;
}
