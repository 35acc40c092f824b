#include "storage/SQLiteConnection.h"

#include <algorithm>

#include <wx/debug.h>
#include <wx/log.h>
#include <wx/wxsqlite3.h>

#include "storage/DatabaseFileSet.h"
#include "storage/SQLiteTickingFiles.h"

// After wxSQLite3's header, whose enumerators share names with its macros.
#include <sqlite3.h>

namespace {

// wxSQLite3 keeps the handle protected; a member pointer taken through a
// class of our own reaches it without touching the object's type.
struct HandleAccess : wxSQLite3Database {
    static void* Of(wxSQLite3Database& database) { return (database.*(&HandleAccess::GetDatabaseHandle))(); }
};

SQLiteOpenedHook& OpenedHook() {
    static SQLiteOpenedHook hook = nullptr;
    return hook;
}

// A model file comes from anywhere: SQL stored in it (a trigger, a view, a
// function in a schema expression) must not run on the user's edits. The
// program's own schema holds none of these.
bool RunNothingFromTheFile(sqlite3* handle) {
    int state = -1;
    return handle && sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &state) == SQLITE_OK && state == 0 &&
           sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &state) == SQLITE_OK && state == 0 &&
           sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &state) == SQLITE_OK && state == 0;
}

} // namespace

SQLiteOpenedHook SetSQLiteOpenedHook(SQLiteOpenedHook hook) {
    const SQLiteOpenedHook previous = OpenedHook();
    OpenedHook() = hook;
    return previous;
}

sqlite3* SQLiteHandleOf(wxSQLite3Database& database) {
    return database.IsOpen() ? static_cast<sqlite3*>(HandleAccess::Of(database)) : nullptr;
}

SQLiteConnection::SQLiteConnection(void* /*environment*/)
    : database_(new wxSQLite3Database), ownResultSet_(new wxSQLite3ResultSet) {
    resultSets_.reserve(16);
    resultSets_.push_back(ownResultSet_);
}

SQLiteConnection::~SQLiteConnection() {
    FinishAllResultSets();
    try {
        if (database_->IsOpen())
            database_->Close();
    } catch (const wxSQLite3Exception& e) {
        KeepError(e, wxS("close"));
    }
    commits_.Stop();
    UnregisterResultSet(ownResultSet_);
    delete ownResultSet_;
    delete database_;
}

bool SQLiteConnection::Open(const wxString& dataSource, const wxString& /*databaseName*/, const wxString& /*password*/,
                            bool /*failOnUnsupportedTypes*/) {
    FinishAllResultSets();
    try {
        if (database_->IsOpen())
            database_->Close();
        commits_.Stop();
        const char* layer = SQLiteTickingFilesName();
        if (!layer) {
            KeepError(kFileLayerRefused, wxS("open ") + dataSource);
            return false;
        }
        // One thread uses a connection at a time (the program's, or the
        // solver library's on the caller's thread): SQLite's own lock around
        // each call buys nothing and costs a fair part of a long read. The
        // wrapper names no file layer of its own; the name's URI does.
        database_->Open(SQLiteFileUri(dataSource) + wxS("?vfs=") + SQLiteUriQueryValue(layer), wxEmptyString,
                        WXSQLITE_OPEN_READWRITE | WXSQLITE_OPEN_CREATE | WXSQLITE_OPEN_NOMUTEX | WXSQLITE_OPEN_URI);
        sqlite3* handle = SQLiteHandleOf(*database_);
        if (RunNothingFromTheFile(handle)) {
            // A file whose header asks for a write-ahead log would keep its
            // commits in a log beside it, where a copy of the file misses them.
            if (sqlite3_exec(handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
                wxLogTrace(kSqlTraceMask, "open %s: journal mode kept: %s", dataSource, sqlite3_errmsg(handle));
            if (watching_)
                StartWatch();
            if (OpenedHook())
                OpenedHook()(handle);
            return true;
        }
        KeepError(wxS("the file's triggers and views could not be switched off"), wxS("open ") + dataSource);
    } catch (const wxSQLite3Exception& e) {
        KeepError(e, wxS("open ") + dataSource);
    }
    try {
        if (database_->IsOpen())
            database_->Close();
    } catch (const wxSQLite3Exception& closing) {
        // The cause kept is the open's; this one is only traced.
        TraceSqlError(closing, wxS("close after a failed open"));
    }
    commits_.Stop();
    return false;
}

void SQLiteConnection::WatchOwnCommits() {
    watching_ = true;
    if (database_->IsOpen())
        StartWatch();
}

void SQLiteConnection::StartWatch() {
    sqlite3* handle = SQLiteHandleOf(*database_);
    // Nothing is written into the file before its commit, so that a commit
    // refused as the file was rewritten leaves it untouched, and the file
    // changes under this connection only at its commits.
    if (sqlite3_exec(handle, "PRAGMA cache_spill=OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
        wxLogTrace(kSqlTraceMask, "cache spill kept: %s", sqlite3_errmsg(handle));
    commits_.Start(handle);
}

void SQLiteConnection::Close() {
    FinishAllResultSets();
    try {
        if (database_->IsOpen())
            database_->Close();
    } catch (const wxSQLite3Exception& e) {
        KeepError(e, wxS("close"));
    }
    // Only once SQLite has let go of the file and its locks.
    commits_.Stop();
}

bool SQLiteConnection::ExecSql(const wxString& statement) {
    return QueryInto(*ownResultSet_, statement);
}

bool SQLiteConnection::ExecSqlUnlogged(const wxString& statement) {
    return QueryInto(*ownResultSet_, statement, true);
}

bool SQLiteConnection::CommitTrans() {
    FinishAllResultSets();
    // In autocommit no transaction is open and there is nothing to commit.
    try {
        if (database_->IsOpen() && !database_->GetAutoCommit())
            database_->ExecuteUpdate(wxS("commit transaction"));
    } catch (const wxSQLite3Exception& e) {
        KeepError(e, wxS("commit transaction"));
    }
    return true;
}

bool SQLiteConnection::GetData(int column, ColumnCType cType, void* buffer, int bufferSize, long* length) {
    if (length)
        *length = bufferSize;
    return ReadColumn(column - 1, buffer, bufferSize, cType, *ownResultSet_);
}

bool SQLiteConnection::GetNext() {
    return NextRow(ownResultSet_);
}

DBMSKind SQLiteConnection::Dbms() {
    return DBMS_SQLITE;
}

bool SQLiteConnection::IsOpen() {
    return database_->IsOpen();
}

CatalogInfo* SQLiteConnection::GetCatalog() {
    FinishResultSet(ownResultSet_);
    auto* info = new CatalogInfo;
    info->tableCount =
        static_cast<std::int32_t>(Scalar(wxS("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")));
    return info;
}

bool SQLiteConnection::TableExists(const wxString& tableName, const wxString& /*userName*/, const wxString& /*path*/) {
    FinishResultSet(ownResultSet_);
    // The wrapper's own test compares with LIKE, which ignores case; table
    // names of a model are compared exactly.
    try {
        if (!database_->IsOpen())
            return false;
        wxSQLite3Statement stmt =
            database_->PrepareStatement(wxS("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
        stmt.Bind(1, tableName);
        wxSQLite3ResultSet rs = stmt.ExecuteQuery();
        const bool found = !rs.Eof() && rs.GetInt(0) > 0;
        rs.Finalize();
        stmt.Finalize();
        return found;
    } catch (const wxSQLite3Exception& e) {
        KeepError(e, wxS("table exists ") + tableName);
        return false;
    }
}

bool SQLiteConnection::SetSqlLogging(bool /*on*/, const wxString& /*logFile*/, bool /*append*/) {
    return false;
}

wxSQLite3Database* SQLiteConnection::GetDatabase() {
    return database_;
}

bool SQLiteConnection::FinishResultSet(wxSQLite3ResultSet* resultSet) {
    wxCHECK_MSG(resultSet, false, wxS("FinishResultSet needs a result set"));
    while (NextRow(resultSet)) {
    }
    try {
        resultSet->Finalize();
    } catch (const wxSQLite3Exception& e) {
        KeepError(e, wxS("finalize"));
        return false;
    }
    return true;
}

void SQLiteConnection::FinishAllResultSets() {
    for (wxSQLite3ResultSet* resultSet : resultSets_)
        FinishResultSet(resultSet);
}

void SQLiteConnection::RegisterResultSet(wxSQLite3ResultSet* resultSet) {
    wxCHECK_RET(resultSet, wxS("RegisterResultSet needs a result set"));
    resultSets_.push_back(resultSet);
}

void SQLiteConnection::UnregisterResultSet(wxSQLite3ResultSet* resultSet) {
    const auto it = std::find(resultSets_.begin(), resultSets_.end(), resultSet);
    if (it != resultSets_.end())
        resultSets_.erase(it);
}

bool SQLiteConnection::NextRow(wxSQLite3ResultSet* resultSet) {
    wxCHECK_MSG(resultSet, false, wxS("NextRow needs a result set"));
    try {
        if (!resultSet->IsOk() || resultSet->Eof())
            return false;
        return resultSet->NextRow();
    } catch (const wxSQLite3Exception& e) {
        // A step can fail after the first row (a lock, a constraint of a
        // later row): name the statement it belongs to.
        KeepError(e, resultSet->IsOk() ? resultSet->GetSQL() : wxString(wxS("step")));
        return false;
    }
}
