// Small helpers for the SQLite store tests: fresh files and direct SQL
// through wxSQLite3, beside the code under test.
#pragma once

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <wx/filename.h>
#include <wx/string.h>
#include <wx/wxsqlite3.h>

#include <string>

namespace sqlitetest {

using testfiles::NewPath;

/// Runs statements on a file of its own connection, so the code under test
/// sees only what is really in the file.
inline void Exec(const wxString& path, std::initializer_list<const char*> statements) {
    wxSQLite3Database db;
    db.Open(path);
    for (const char* sql : statements)
        db.ExecuteUpdate(sql);
    db.Close();
}

/// The first column of every row of a query, joined by '\n'; "<NULL>" for NULL.
inline std::string Rows(const wxString& path, const char* sql) {
    wxSQLite3Database db;
    db.Open(path);
    std::string out;
    {
        wxSQLite3ResultSet rs = db.ExecuteQuery(sql);
        bool first = true;
        while (rs.NextRow()) {
            if (!first)
                out += "\n";
            first = false;
            out += rs.IsNull(0) ? std::string("<NULL>") : std::string(rs.GetAsString(0).utf8_str());
        }
    }
    db.Close();
    return out;
}

inline std::string Str(const wxString& s) {
    return std::string(s.utf8_str());
}

} // namespace sqlitetest
