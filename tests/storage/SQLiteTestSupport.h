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
using testfiles::Rows;

/// Runs statements on a file of its own connection, so the code under test
/// sees only what is really in the file.
inline void Exec(const wxString& path, std::initializer_list<const char*> statements) {
    wxSQLite3Database db;
    db.Open(path);
    for (const char* sql : statements)
        db.ExecuteUpdate(sql);
    db.Close();
}

inline std::string Str(const wxString& s) {
    return std::string(s.utf8_str());
}

} // namespace sqlitetest
