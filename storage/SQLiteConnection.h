// The connection through which the database layer talks to a model file.
#pragma once

#include <string>
#include <vector>

#include "storage/DBConnection.h"
#include "storage/OwnCommitWatch.h"

struct sqlite3;

/// Called with each connection that SQLiteConnection::Open opened, after the
/// file's triggers and views were switched off. The program sets none; a
/// test that stores failing triggers in a file turns them back on here.
using SQLiteOpenedHook = void (*)(sqlite3*);
/// Sets the hook (null for none) and answers the one it replaces.
SQLiteOpenedHook SetSQLiteOpenedHook(SQLiteOpenedHook hook);

/// Connection to a SQLite model file through wxSQLite3. It keeps track of
/// every result set living on it, so that none is left active when it
/// commits, reopens or closes. Errors of the wrapper never escape: they
/// become false, 0 or an empty result.
class SQLiteConnection : public DBConnection {
public:
    /// The environment handle is that of DBEnvironment; the file store needs none.
    explicit SQLiteConnection(void* environment = nullptr);
    ~SQLiteConnection() override;

    /// Opens (or creates) the file at `dataSource`; the other arguments belong
    /// to the server connection and are ignored.
    bool Open(const wxString& dataSource, const wxString& databaseName = wxEmptyString,
              const wxString& password = wxEmptyString, bool failOnUnsupportedTypes = true) override;
    void Close() override;
    /// Runs a statement into the connection's own result set.
    bool ExecSql(const wxString& statement) override;
    /// Finishes every result set; the file store runs in autocommit, so this
    /// is its only real effect. Always true.
    bool CommitTrans() override;
    /// Reads column `column` (from 1) of the own result set's current row.
    bool GetData(int column, ColumnCType cType, void* buffer, int bufferSize, long* length = nullptr) override;
    bool GetNext() override;
    DBMSKind Dbms() override;
    bool IsOpen() override;
    /// A new CatalogInfo with the number of tables; the caller deletes it.
    CatalogInfo* GetCatalog() override;
    /// Whether a table of exactly that name (case-sensitive) exists.
    bool TableExists(const wxString& tableName, const wxString& userName = wxEmptyString,
                     const wxString& path = wxEmptyString) override;
    /// SQL logging is not available on this store: false.
    bool SetSqlLogging(bool on, const wxString& logFile = wxEmptyString, bool append = false) override;
    wxSQLite3Database* GetDatabase() override;
    bool FinishResultSet(wxSQLite3ResultSet* resultSet) override;
    void FinishAllResultSets() override;
    void RegisterResultSet(wxSQLite3ResultSet* resultSet) override;
    void UnregisterResultSet(wxSQLite3ResultSet* resultSet) override;
    /// Steps a result set: the first call after a query yields the row that
    /// the query's first step produced. False at the end or without a statement.
    bool NextRow(wxSQLite3ResultSet* resultSet) override;
    /// ExecSql for a statement that carries a password: a connection that
    /// logs statements keeps this one out of its log. The file store logs
    /// nothing, so here it is plain ExecSql.
    bool ExecSqlUnlogged(const wxString& statement) override;
    /// Whether the file is still as this connection's last commit (or its
    /// open) left it; once not, the connection commits nothing more into it.
    void WatchOwnCommits() override;
    bool IsFileAsLeft() override { return commits_.IsFileAsLeft(); }
    bool WasFileRewritten() const override { return commits_.WasRewritten(); }
    /// The watch on the connection's commits, for a test that hooks the
    /// connection itself and must pass SQLite's calls on.
    OwnCommitWatch& GetCommitWatch() { return commits_; }

private:
    void StartWatch();

    wxSQLite3Database* database_;
    wxSQLite3ResultSet* ownResultSet_;
    std::vector<wxSQLite3ResultSet*> resultSets_;
    OwnCommitWatch commits_;
    bool watching_ = false;
};
