// Files and locales for tests: fresh paths in the test's folder, raw bytes,
// and a desktop locale with a decimal comma.
#pragma once

#include "TestEnvironment.h"

#include "storage/DatabaseFileSet.h"

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/utils.h>
#include <wx/wxsqlite3.h>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testfiles {

/// The file's inode, 0 when there is none: a save puts a new file in place.
inline ino_t InodeOf(const wxString& path) {
    struct stat status {};
    return ::stat(path.utf8_str(), &status) == 0 ? status.st_ino : 0;
}

/// A path in the test's temporary folder; the file does not exist yet.
inline wxString NewPath(const wxString& name = wxS("model.orvex")) {
    const wxString path = testenv::TempDir() + wxS("/") + name;
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
    return path;
}

/// The file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const wxString& path) {
    wxFFile file(path, wxS("rb"));
    std::string bytes;
    if (file.IsOpened()) {
        bytes.resize(static_cast<size_t>(file.Length()));
        file.Read(&bytes[0], bytes.size());
    }
    return bytes;
}

inline void WriteBytes(const wxString& path, const std::string& bytes) {
    wxFFile file(path, wxS("wb"));
    file.Write(bytes.data(), bytes.size());
}

/// Switches the process to a locale whose decimal separator is a comma,
/// building one in the test's folder when the system has none installed.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        active_ = Try();
        if (!active_) {
            const wxString dir = testenv::TempDir() + wxS("/locales");
            wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            wxArrayString out, err;
            wxExecute(wxS("localedef -i de_DE -f UTF-8 \"") + dir + wxS("/de_DE.UTF-8\""), out, err, wxEXEC_SYNC);
            setenv("LOCPATH", dir.utf8_str(), 1);
            active_ = Try();
        }
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }
    bool IsActive() const { return active_; }

private:
    static bool Try() {
        return std::setlocale(LC_ALL, "de_DE.UTF-8") && wxString::Format(wxS("%.1f"), 0.5) == wxS("0,5");
    }
    bool active_ = false;
};

/// The files in the folder, hidden ones too, sorted.
inline wxArrayString FolderContent(const wxString& folder) {
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    files.Sort();
    return files;
}

/// The side files (journal, log, log index) that lie beside the file the
/// path resolves to, where SQLite looks for them, joined by spaces; empty
/// when there are none.
inline std::string SideFilesBeside(const wxString& path) {
    const DatabaseFileSet set(path);
    std::string found;
    for (const DatabaseSideFile side : {DatabaseSideFile::Journal, DatabaseSideFile::Log, DatabaseSideFile::LogIndex})
        if (wxFileName::Exists(set.GetSidePath(side), wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_ANY))
            found += (found.empty() ? "" : " ") + std::string(set.GetSidePath(side).utf8_str());
    return found;
}

/// How many rows the table has in the file's own bytes, a journal or a log
/// beside it unread; "unreadable" when SQLite cannot read them.
inline std::string RowCountAsItLies(const wxString& path, const char* table) {
    sqlite3* db = nullptr;
    const std::string uri = "file:" + std::string(path.utf8_str()) + "?immutable=1";
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    std::string count = "unreadable";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = std::to_string(sqlite3_column_int(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

/// A folder (made, with its parents below base) whose path is so long that
/// no name fits below it.
inline wxString FolderWithNoRoomBelow(const wxString& base) {
    std::string path(base.fn_str());
    mkdir(path.c_str(), 0700);
    const size_t length = PATH_MAX - 6;
    while (path.size() + 1 < length) {
        path += "/" + std::string(std::min<size_t>(length - path.size() - 1, 200), 'd');
        mkdir(path.c_str(), 0700);
    }
    return wxString(path.c_str(), *wxConvFileName);
}

/// Fills the file system at folder but for room bytes, with a file of its
/// own there; answers that file, which frees the room again when removed.
inline std::string FillFileSystem(const wxString& folder, off_t room) {
    const std::string filler = std::string(folder.fn_str()) + "/filler";
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return filler;
    const std::string block(4096, 'x');
    off_t size = 0;
    for (ssize_t wrote = 0; (wrote = write(fd, block.data(), block.size())) > 0;)
        size += wrote;
    if (ftruncate(fd, size > room ? size - room : 0) != 0)
        size = 0;
    close(fd);
    return filler;
}

/// Runs each statement on the file, in order.
inline void Sql(const wxString& path, std::initializer_list<const char*> statements) {
    wxSQLite3Database db;
    db.Open(path);
    for (const char* sql : statements)
        db.ExecuteUpdate(wxString::FromUTF8(sql));
    db.Close();
}

/// The first column of every row of a query, joined by '\n'; "<NULL>" for NULL.
inline std::string Rows(const wxString& path, const char* sql) {
    wxSQLite3Database db;
    db.Open(path);
    std::string out;
    {
        wxSQLite3ResultSet rs = db.ExecuteQuery(wxString::FromUTF8(sql));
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

/// The criteria rows of a model file, one "ID ParentID Name" a line, by id.
inline std::string CriterionRows(const wxString& path) {
    wxSQLite3Database db;
    db.Open(path);
    std::string rows;
    {
        wxSQLite3ResultSet rs = db.ExecuteQuery(wxS("SELECT ID, ParentID, Name FROM Criterion ORDER BY ID"));
        while (rs.NextRow())
            rows += std::string(
                wxString::Format(wxS("%d %d %s\n"), rs.GetInt(0), rs.GetInt(1), rs.GetString(2)).utf8_str());
    }
    db.Close();
    return rows;
}

} // namespace testfiles
