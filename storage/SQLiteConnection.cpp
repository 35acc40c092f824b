#include "storage/SQLiteConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include <wx/wxsqlite3.h>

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
    if (cType == COLUMN_CTYPE_FLOAT || cType == COLUMN_CTYPE_DOUBLE)
        return storageClass == WXSQLITE_FLOAT;
    return false;
}

} // namespace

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

bool SQLiteConnection::ReadColumn(int index, void* buffer, int size, ColumnCType cType, wxSQLite3ResultSet& resultSet) {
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
            const wxString text = isNull ? wxString() : resultSet.GetAsString(index);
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
    } catch (const wxSQLite3Exception&) {
        ZeroFill(buffer, size, cType);
        return false;
    }
}

bool SQLiteConnection::QueryInto(wxSQLite3ResultSet& resultSet, const wxString& sql) {
    FinishResultSet(&resultSet);
    try {
        resultSet = database_->ExecuteQuery(sql);
        return resultSet.IsOk();
    } catch (const wxSQLite3Exception&) {
        resultSet = wxSQLite3ResultSet();
        return false;
    }
}

long long SQLiteConnection::Scalar(const wxString& sql) {
    try {
        if (!database_->IsOpen())
            return 0;
        wxSQLite3ResultSet rs = database_->ExecuteQuery(sql);
        long long value = 0;
        if (!rs.Eof() && !rs.IsNull(0)) {
            // Leading digits only, as a C-locale integer: "12abc" reads 12.
            const wxString text = rs.GetAsString(0);
            value = std::strtoll(text.utf8_str(), nullptr, 10);
        }
        rs.Finalize();
        return value;
    } catch (const wxSQLite3Exception&) {
        return 0;
    }
}
