// A kit connection behind the database layer's connection interface, so that
// the code that runs its statements through that interface (the user manager,
// the connection manager) can be driven against a real server or the
// recording connection. It also keeps what its SQL log held each time the
// log was switched off, with the file's permissions, for tests that must
// show what never reached the log.
#pragma once

#include "platform/ODBCConnection.h"
#include "storage/SQLiteConnection.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <sys/stat.h>

#include <vector>

class ODBCLayerConnection : public SQLiteConnection {
public:
    struct LogSnapshot {
        wxString path;
        wxString text;
        unsigned mode = 0; ///< permission bits of the file
    };

    /// The kit connection is not owned.
    explicit ODBCLayerConnection(ODBCConnection* db) : db_(db) {}

    bool ExecSql(const wxString& statement) override { return db_->ExecSql(statement); }
    bool ExecSqlUnlogged(const wxString& statement) override { return db_->ExecSqlUnlogged(statement); }
    bool CommitTrans() override { return db_->CommitTrans(); }
    DBMSKind Dbms() override { return DBMSKind(db_->Dbms()); }
    bool IsOpen() override { return db_->IsOpen(); }
    bool GetNext() override { return db_->GetNext(); }

    bool SetSqlLogging(bool on, const wxString& logFile, bool append) override {
        if (!logPath_.empty())
            Snapshot();
        logPath_ = on ? logFile : wxString();
        return db_->SetSqlLogging(on, logFile, append);
    }

    const std::vector<LogSnapshot>& LogSnapshots() const { return snapshots_; }

private:
    void Snapshot() {
        // The connection writes through its own handle: close it first so
        // that everything written so far is in the file.
        db_->SetSqlLogging(false);
        LogSnapshot shot;
        shot.path = logPath_;
        struct stat info {};
        if (stat(logPath_.utf8_str(), &info) == 0)
            shot.mode = info.st_mode & 07777;
        wxFFile file;
        if (wxFileName::FileExists(logPath_) && file.Open(logPath_, wxS("r")))
            file.ReadAll(&shot.text, wxConvUTF8);
        snapshots_.push_back(shot);
    }

    ODBCConnection* db_;
    wxString logPath_;
    std::vector<LogSnapshot> snapshots_;
};
