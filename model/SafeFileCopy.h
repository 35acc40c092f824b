// Copying model files without ever leaving a half-written file behind.
#pragma once

#include "storage/DBManager.h"
#include "storage/DatabaseFileSet.h"

#include <wx/filefn.h>
#include <wx/string.h>

#include <functional>

/// Given the path of a complete copy before it takes the target's place, to
/// change it there; false fails the save.
using CopyFilter = std::function<bool(const wxString& copy)>;

/// Copies set's last committed state into target (an empty private file,
/// see DatabaseFileSet::CopyCommittedTo); a state recovered from a side file
/// must also pass the model file's check, or the copy fails as Damaged,
/// naming the journal (or the log), with what the check found in kind.
/// judged, when given, gets the set's stamp when side files made a state
/// that passed, and nothing changed the set meanwhile; else no stamp.
bool CopyCommittedModel(const DatabaseFileSet& set, const wxString& target, const CopyProgress& progress,
                        FileSetError& error, ModelFileKind* kind = nullptr, FileSetStamp* judged = nullptr);

/// Replaces target by a copy of source's committed state, read under
/// SQLite's lock (DatabaseFileSet::WriteCommittedInto; a file that is no
/// database is copied as it is). When target is a symbolic link (or a chain
/// of them) the file it points to is replaced and the link stays. The copy
/// is written to a new file in the real file's folder, named with
/// SaveTempFilePrefix, this process's id and machine name and a short random
/// tail (whatever the length of target's name), flushed, given the original's
/// owner and group (where the process may) and permission bits (or the usual
/// ones for a new file). Then the old file is made whole on its own (SQLite
/// plays a journal or a log beside it into it, and nothing is left beside
/// it), the copy is renamed over it while SQLite's reserved lock on the old
/// file keeps other programs from starting a change, and the folder is
/// flushed so that the rename survives a power cut. A change another program
/// has under way on target is waited for first, with progress told, before
/// anything is written (DatabaseFileSet::WaitWhileWritten), and refuses the
/// save as Writing when it outlasts the wait; nothing of it is touched. A
/// folder that is gone fails as NoFolder, a rename the system refuses as
/// Replace with its reason. A kill at any step leaves target as SQLite
/// opens it soundly: the old state or the complete copy. Something that is
/// no file where SQLite keeps a side file (a folder) refuses the save before
/// anything is written. What SQLite would play into the old file is first
/// recovered on a private copy (named with SaveCheckCopyPrefix) and checked
/// as an open checks it; a side file that would not leave a sound model
/// there (another model's journal) refuses the save as Damaged, naming it,
/// with target and all beside it as they were. The temporary file never
/// stays behind. Stale temporary files of earlier saves that were killed are
/// removed from that folder first (RemoveStaleSaveFiles). False on any
/// failure, with the reason in error where one is known. progress, when
/// given, is told after each block copied and during the judging;
/// filter, when given, runs on the complete copy before the rename. judged
/// is the stamp of target's set whose side files were already judged sound
/// (CopyCommittedModel at the open): while the set is unchanged, they are
/// not judged again. known, when given and taken, is target's set as this
/// program last read or wrote it: a target that exists and is no longer so
/// (its file, or a log with commits in it) is left as it is and the save
/// refused as Changed, with known set to what was found; it is compared
/// under SQLite's reserved lock just before the rename, so a change another
/// program commits while the save waits counts. After the rename known is
/// the set as the save left it, and so it is after a settling that wrote the
/// file when a later step fails.
bool ReplaceFileWithCopy(const wxString& source, const wxString& target, const CopyProgress& progress = CopyProgress(),
                         const CopyFilter& filter = CopyFilter(), FileSetError* error = nullptr,
                         const FileSetStamp& judged = FileSetStamp(), FileSetStamp* known = nullptr);

/// Whether the set found is still the one known: the same file, and the
/// same log (written at the same time) where either holds commits. A journal's coming and going
/// changes nothing committed, and neither does a file that is gone: a save
/// there loses nothing. Anything is still so when nothing is known.
bool StillAsKnown(const FileSetStamp& known, const FileSetStamp& found);

/// The points a save passes between the steps at which a kill may cut it
/// off: the copy is written beside the file, what SQLite would play into the
/// old file was judged sound, the old file is whole on its own, the copy has
/// taken its place.
enum class SaveStep : int {
    CopyWritten = 0,
    OldFileSettled = 1,
    Renamed = 2,
    SideFilesJudged = 3,
};
using SaveStepHook = std::function<void(SaveStep)>;
/// Told as every save passes each step (nothing by default); answers the
/// hook it replaces. For tests that cut a save off at a chosen step.
SaveStepHook SetSaveStepHook(SaveStepHook hook);

/// Flushes a folder's entries, so that a rename or a new file inside it
/// survives a power cut. A file system that cannot sync a folder counts as
/// done.
bool SyncFolder(const wxString& folder);

/// What the name of every temporary file of a save starts with
/// (ProgramFileNames::TemporaryPrefix): the save's copy, the copy that takes a
/// journal link's place, and a kept copy written across file systems.
extern const wxChar* const SaveTempFilePrefix;
/// What the name of the private copy starts with on which a save judges what
/// lies beside the user's file ("<prefix><process id>@<host>+<six letters
/// or digits>", in the private folder; see ProgramFileNames).
extern const wxChar* const SaveCheckCopyPrefix;

/// Removes what saves and Keeps that were killed before their rename left
/// behind: the regular files of this user in folder whose name starts with
/// SaveTempFilePrefix and whose run has ended (ProgramFileNames::HasRunEnded:
/// the process named in the file name, on this machine, is gone). A name
/// that names no process of this machine (an older form, another machine's
/// save, or the prefix without its final dot that earlier saves wrote)
/// counts as stale only once the file was last written more than
/// maxAgeSeconds ago. Answers how many were removed.
int RemoveStaleSaveFiles(const wxString& folder, long maxAgeSeconds);

/// RemoveStaleSaveFiles, with the usual age, in the folder of the file that
/// modelPath names (through symbolic links, as a save would write there).
int RemoveLeftSaveFiles(const wxString& modelPath);
