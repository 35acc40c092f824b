// Model files for the model store tests: fresh files, SQL run through the
// store's own connection, and reads through a connection of their own.
#pragma once

#include "FileTriggers.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "model/ModelStore.h"
#include "storage/DBConnection.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/textfile.h>
#include <wx/wxsqlite3.h>

#include <initializer_list>
#include <string>

namespace storetest {

using testfiles::NewPath;
using testfiles::Rows;

/// Runs statements on the store's own connection, so that nothing else
/// holds the file while the store works on it; triggers planted there to
/// refuse a step run on it.
inline void Sql(ModelStore& store, std::initializer_list<const char*> statements) {
    DBConnection* connection = store.GetDatabase().GetConnection();
    ASSERT_NE(nullptr, connection);
    ASSERT_TRUE(filetriggers::Allow(connection));
    for (const char* sql : statements)
        ASSERT_TRUE(connection->ExecSql(wxString::FromUTF8(sql))) << sql;
    connection->CommitTrans();
}

/// Runs statements on a file through a connection of their own.
inline void FileSql(const wxString& path, std::initializer_list<const char*> statements) {
    testfiles::Sql(path, statements);
}

/// Runs the statements of a file of tests/data, one a line; lines starting
/// with "--" are comments.
inline void FileSqlScript(const wxString& path, const wxString& script) {
    wxTextFile file(testenv::DataDir() + wxS("/") + script);
    ASSERT_TRUE(file.Open()) << script;
    wxSQLite3Database db;
    db.Open(path);
    for (size_t i = 0; i < file.GetLineCount(); ++i) {
        const wxString line = file[i].Strip(wxString::both);
        if (!line.empty() && !line.StartsWith(wxS("--")))
            db.ExecuteUpdate(line);
    }
    db.Close();
}

inline int Count(const wxString& path, const char* table, const char* where = "1=1") {
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + where;
    return std::stoi(Rows(path, sql.c_str()));
}

/// Every table's CREATE text and rows in row order: equal dumps mean a file
/// whose content did not change.
inline std::string Dump(const wxString& path) {
    wxSQLite3Database db;
    db.Open(path);
    std::string out;
    {
        wxSQLite3ResultSet tables = db.ExecuteQuery(
            wxS("SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'trigger') ORDER BY name"));
        while (tables.NextRow()) {
            const wxString name = tables.GetAsString(0);
            out += std::string(tables.GetAsString(1).utf8_str()) + "\n";
            if (db.TableExists(name)) {
                wxSQLite3ResultSet rows = db.ExecuteQuery(wxS("SELECT * FROM ") + name + wxS(" ORDER BY rowid"));
                while (rows.NextRow()) {
                    for (int c = 0; c < rows.GetColumnCount(); ++c)
                        out += std::string(rows.GetAsString(c).utf8_str()) + "|";
                    out += "\n";
                }
            }
        }
    }
    db.Close();
    return out;
}

/// Counts what the store tells its login listeners.
class CountingListener : public DBLoginListener {
public:
    bool Connect(const wxString&, const wxString&, const wxString&) override { return true; }
    void DatabaseOpened(DBManager* database) override {
        ++opened;
        last = database;
    }

    int opened = 0;
    DBManager* last = nullptr;
};

} // namespace storetest
