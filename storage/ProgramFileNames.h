// The names this program gives what it makes in the temporary folder, in its
// private folders and in the kept folder; how each is read back; and when the
// run that made one has ended.
#pragma once

#include <wx/string.h>

#include <ctime>
#include <sys/stat.h>

/// Every name the program makes outside the user's own files lives here: the
/// private folder and its mark, working and kept copies and their name files,
/// a save's check copy, and the temporaries of a save or a keep. The sweep at
/// start, the search for left copies, the save and the keep make and judge
/// these names only through this unit. The forms earlier versions left are
/// still read. A name proves nothing on its own (anyone may make a file of any
/// name): callers still check the owner and the kind of what lies there.
namespace ProgramFileNames {

/// What a name is, by its form alone.
enum class NameKind : int {
    Other = 0,         ///< none of the program's names
    PrivateFolder = 1, ///< "orvex-<pid>-XXXXXX"
    CheckFolder = 2,   ///< "orvex-check-XXXXXX", an earlier version's folder of one check
    WorkingCopy = 3,   ///< "~OVX<pid>-<letters or digits>"
    KeptCopy = 4,      ///< a working copy's name with ".orvex" after it
    NameFile = 5,      ///< "." and a working or kept copy's name, then ".model"
    CheckCopy = 6,     ///< "~OVXCheck-<pid>@<host>+<tail>", or the earlier "~OVXCheck-<pid>-<tail>"
    Temporary = 7,     ///< ".~OVXSave.<pid>@<host>+<tail>", or a form that names no process
};

/// A name read back.
struct ParsedName {
    NameKind kind = NameKind::Other;
    /// The process that made it; 0 when the name names none.
    long pid = 0;
    /// The machine that process ran on; empty when the name names none.
    wxString host;
    /// For a name file: the full name of the copy it goes with.
    wxString copyName;
};

/// Reads a file or folder name (no path) back.
ParsedName Parse(const wxString& fullName);

/// The longest a run leaves a file of its own unwritten while it still needs
/// it: a save or a check keeps writing, and takes seconds. The rule for a name
/// whose process cannot be asked.
constexpr long kLeftRunSeconds = 5 * 60;
/// A working copy of a killed run that nobody has touched for a week belongs
/// to no session anyone will come back to: the start's sweep removes it.
constexpr long kLeftCopyMaxAgeSeconds = 7L * 24 * 60 * 60;

/// Whether a process of this machine runs (another user's included).
bool IsRunning(long pid);

/// Whether the run that made a name has ended, the name last written at
/// lastWritten. A name of this machine, or of a form that never named one, is
/// judged by whether its process runs; another machine's (which shares the
/// folder) by its age alone, as is a name that names no process: ended once
/// it was last written more than maxAgeSeconds ago.
bool HasRunEnded(const ParsedName& name, time_t lastWritten, long maxAgeSeconds = kLeftRunSeconds);

/// This machine's name as names carry it: letters, digits, dots and hyphens
/// only, so that the "+" after it ends it.
wxString HostTag();

/// What the name of a private folder starts with, and of an earlier
/// version's folder of one check.
const wxChar* PrivateFolderPrefix();
const wxChar* CheckFolderPrefix();
/// A pattern for mkdtemp in parent: a private folder of this process.
wxString PrivateFolderPattern(const wxString& parent);
/// The name of the mark that makes a private folder the program's.
const wxChar* MarkName();

/// What a working copy's name starts with.
const wxChar* WorkingCopyPrefix();
/// The start of a working copy's path in folder for this process, to which
/// the toolkit's temporary file adds six letters or digits.
wxString WorkingCopyStem(const wxString& folder);
/// What a kept copy's name ends with: a model file's, so that drops and
/// hand-overs take it.
const wxChar* KeptSuffix();
/// The name file beside a working or kept copy's path: hidden, so that it
/// is never taken for a copy.
wxString NameFileOf(const wxString& copyPath);
/// What a name file's name ends with.
const wxChar* NameFileSuffix();
/// The longest name file the start reads: a path, with room to spare.
constexpr long kNameFileMaxBytes = 64 * 1024;
/// Reads the user's path from the name file at path. Only a regular file of
/// this user is read, opened without following a link and without waiting on
/// a pipe or a device, and none longer than kNameFileMaxBytes: anything else
/// lying there (put there by another user in a shared temporary folder, say)
/// answers false and the empty text, and is left as it is.
bool ReadNameFile(const wxString& path, wxString& userPath);
/// Opens path for reading only when it is a regular file of this user: no
/// link is followed and nothing waits on a pipe or a device. Answers the
/// descriptor, with what it is in st, or -1.
int OpenOwnRegularFile(const wxString& path, struct stat& st);

/// What a save's check copy's name starts with.
const wxChar* CheckCopyPrefix();
/// A pattern for mkostemp in folder: a check copy of this process on this
/// machine.
wxString CheckCopyPattern(const wxString& folder);

/// What the name of every temporary file written beside a user's file (or in
/// a folder that is not the private one) starts with.
const wxChar* TemporaryPrefix();
/// A pattern for mkostemp in folder: the prefix, this process's id and this
/// machine's name, then "XXXXXX". What a killed run leaves under such a name
/// can be proved to be this program's, and its process to be gone.
wxString OwnedTemporaryPattern(const wxString& folder);

} // namespace ProgramFileNames
