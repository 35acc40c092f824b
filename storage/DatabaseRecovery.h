// What a commit that was killed leaves beside an SQLite database, and the
// state SQLite recovers from it.
#pragma once

#include <wx/string.h>

/// What SQLite keeps beside a database while it writes it: the rollback
/// journal, the write-ahead log and the log's index.
extern const wchar_t* const kDatabaseSideSuffixes[3];

/// Whether a rollback journal or a write-ahead log that is not empty lies
/// beside the database at path. SQLite reads either when it opens the file,
/// so the state it gives may differ from the file's own bytes: a commit
/// that was killed is rolled back, a log's commits are laid over the file.
bool HasJournalBeside(const wxString& path);

/// Copies the journal and the log beside source, where there are any, to the
/// same names beside target, readable by this user only. False when one of
/// them could not be copied.
bool CopyJournalsBeside(const wxString& source, const wxString& target);

/// Brings the database at path to the state SQLite recovers from what lies
/// beside it: a hot journal rolled back, a log's commits written into the
/// file, which then keeps no log; then nothing is left beside it. It writes
/// the file: for this program's own copies only. False, with the cause
/// traced, when SQLite could not open or read it.
bool RecoverDatabase(const wxString& path);

/// Removes the journal, the log and its index beside path; true when none
/// is left.
bool RemoveJournalsBeside(const wxString& path);
