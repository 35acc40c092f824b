// A kit connection that runs nothing: it records every statement, commit and
// rollback, and answers with scripted results, rows, warnings and failures.
// It stands in for the DBMS kinds that have no server in the tests.
#pragma once

#include "platform/ODBCConnection.h"

#include <memory>
#include <vector>

class RecordingODBCConnection : public ODBCConnection {
public:
    /// What a statement answers.
    struct Reply {
        SQLRETURN result = SQL_SUCCESS;
        wxString sqlState;
        wxString message;
        std::vector<std::vector<wxString>> rows; ///< the NullValue text reads as NULL
    };
    /// One recorded call: a statement run directly or a prepared one executed
    /// (with its parameter values written as SQL would), "COMMIT",
    /// "ROLLBACK" or "TABLES <name>" for a catalogue lookup.
    struct Entry {
        wxString statement;
        std::vector<wxString> params;
    };

    static const wxString NullValue;

    explicit RecordingODBCConnection(int dbms, const wxString& dbmsName = wxString());
    ~RecordingODBCConnection() override;

    /// Statements that start with prefix answer reply, times times (or for
    /// good with -1). The latest matching script wins; unscripted statements
    /// succeed without rows.
    void Script(const wxString& prefix, const Reply& reply, int times = -1);
    void Fail(const wxString& prefix, const wxString& sqlState = wxS("42000"),
              const wxString& message = wxS("scripted failure"), int times = -1);
    void Warn(const wxString& prefix, const wxString& sqlState = wxS("01000"),
              const wxString& message = wxS("scripted warning"), int times = -1);
    void Rows(const wxString& prefix, const std::vector<std::vector<wxString>>& rows, int times = -1);

    const std::vector<Entry>& Entries() const;
    /// The statements of the entries, in order.
    std::vector<wxString> Statements() const;
    void ClearTranscript();

    void Close() override;
    bool IsOpen() const override;
    ODBCCursor* NewCursor() override;

    struct State;

protected:
    bool EndTransaction(bool commit) override;

private:
    std::shared_ptr<State> state_;
};
