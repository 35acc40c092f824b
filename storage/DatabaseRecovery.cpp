#include "storage/DatabaseRecovery.h"

#include "storage/DBConnection.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/wxsqlite3.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

const wchar_t* const kDatabaseSideSuffixes[3] = {L"-journal", L"-wal", L"-shm"};

namespace {

// The index is rebuilt from the log: only these two carry what was written.
const wchar_t* const kRecoveredSuffixes[] = {L"-journal", L"-wal"};

off_t SizeOf(const wxString& path) {
    struct stat st {};
    if (lstat(path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return st.st_size;
}

} // namespace

bool HasJournalBeside(const wxString& path) {
    for (const wchar_t* suffix : kRecoveredSuffixes)
        if (SizeOf(path + suffix) > 0)
            return true;
    return false;
}

bool CopyJournalsBeside(const wxString& source, const wxString& target) {
    wxLogNull quiet;
    for (const wchar_t* suffix : kRecoveredSuffixes) {
        const wxString from = source + suffix;
        if (SizeOf(from) == 0)
            continue;
        const wxString to = target + suffix;
        // The copy is this program's, whatever the permissions of the
        // user's journal: SQLite must write the file it rolls back.
        if (!wxCopyFile(from, to, true) || chmod(to.fn_str(), S_IRUSR | S_IWUSR) != 0) {
            wxLogTrace(kSqlTraceMask, "%s not copied beside %s (errno %d)", from, target, errno);
            return false;
        }
    }
    return true;
}

bool RecoverDatabase(const wxString& path) {
    try {
        wxSQLite3Database database;
        database.Open(path, wxEmptyString, WXSQLITE_OPEN_READWRITE);
        // The first read is where SQLite rolls a hot journal back or reads
        // the log; nothing from the file runs.
        database.ExecuteScalar(wxS("SELECT count(*) FROM sqlite_master"));
        wxSQLite3ResultSet mode = database.ExecuteQuery(wxS("PRAGMA journal_mode"));
        const bool logged = !mode.Eof() && mode.GetString(0).IsSameAs(wxS("wal"), false);
        mode.Finalize();
        // The log's commits go into the file, and the file keeps no log:
        // a copy or a save then carries the whole model.
        if (logged) {
            wxSQLite3ResultSet switched = database.ExecuteQuery(wxS("PRAGMA journal_mode=DELETE"));
            const bool done = !switched.Eof() && switched.GetString(0).IsSameAs(wxS("delete"), false);
            switched.Finalize();
            if (!done) {
                wxLogTrace(kSqlTraceMask, "recovering %s: its log could not be written into it", path);
                return false;
            }
        }
        database.Close();
    } catch (const wxSQLite3Exception& e) {
        wxLogTrace(kSqlTraceMask, "recovering %s: %s", path, e.GetMessage());
        return false;
    }
    return RemoveJournalsBeside(path);
}

bool RemoveJournalsBeside(const wxString& path) {
    bool removed = true;
    for (const wchar_t* suffix : kDatabaseSideSuffixes) {
        const std::string side(wxString(path + suffix).fn_str());
        // A name too long for the folder is one SQLite could not have made.
        if (unlink(side.c_str()) != 0 && errno != ENOENT && errno != ENAMETOOLONG) {
            wxLogTrace(kSqlTraceMask, "%s not removed (errno %d)", side.c_str(), errno);
            removed = false;
        }
    }
    return removed;
}
