#include "storage/SQLiteConnection.h"

#include <algorithm>

#include <wx/wxsqlite3.h>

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
    } catch (const wxSQLite3Exception&) {
    }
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
        database_->Open(dataSource, wxEmptyString);
    } catch (const wxSQLite3Exception&) {
        try {
            if (database_->IsOpen())
                database_->Close();
        } catch (const wxSQLite3Exception&) {
        }
    }
    return database_->IsOpen();
}

void SQLiteConnection::Close() {
    FinishAllResultSets();
    try {
        if (database_->IsOpen())
            database_->Close();
    } catch (const wxSQLite3Exception&) {
    }
}

bool SQLiteConnection::ExecSql(const wxString& statement) {
    return QueryInto(*ownResultSet_, statement);
}

bool SQLiteConnection::ExecSqlUnlogged(const wxString& statement) {
    return ExecSql(statement);
}

bool SQLiteConnection::CommitTrans() {
    FinishAllResultSets();
    try {
        if (database_->IsOpen())
            database_->ExecuteUpdate(wxS("commit transaction"));
    } catch (const wxSQLite3Exception&) {
        // No transaction is open in autocommit: the commit fails and that is fine.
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
    } catch (const wxSQLite3Exception&) {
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
    if (!resultSet)
        return false;
    while (NextRow(resultSet)) {
    }
    try {
        resultSet->Finalize();
    } catch (const wxSQLite3Exception&) {
        return false;
    }
    return true;
}

void SQLiteConnection::FinishAllResultSets() {
    for (wxSQLite3ResultSet* resultSet : resultSets_)
        FinishResultSet(resultSet);
}

void SQLiteConnection::RegisterResultSet(wxSQLite3ResultSet* resultSet) {
    if (resultSet)
        resultSets_.push_back(resultSet);
}

void SQLiteConnection::UnregisterResultSet(wxSQLite3ResultSet* resultSet) {
    const auto it = std::find(resultSets_.begin(), resultSets_.end(), resultSet);
    if (it != resultSets_.end())
        resultSets_.erase(it);
}

bool SQLiteConnection::NextRow(wxSQLite3ResultSet* resultSet) {
    if (!resultSet)
        return false;
    try {
        if (!resultSet->IsOk() || resultSet->Eof())
            return false;
        return resultSet->NextRow();
    } catch (const wxSQLite3Exception&) {
        return false;
    }
}
