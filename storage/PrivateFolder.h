// The folder of this program's own files: working copies, what lies beside
// them, and copies made to judge a file. Nobody else may reach into it.
#pragma once

#include <wx/string.h>

#include <vector>

/// A folder of this process in the system's temporary folder, named
/// "orvex-<process id>-XXXXXX" and made with mode 0700 by mkdtemp on first
/// use, with a mark file in it (MarkName) that makes it the program's: a
/// name alone proves nothing, as anyone may make a folder of that name.
/// Made again when it went (a cleaner of the temporary folder, say);
/// removed at exit when nothing but the mark is left in it.
class PrivateFolder final {
public:
    /// The folder's path, made when needed; empty when it cannot be made,
    /// with errno in systemError.
    static wxString Path(int* systemError = nullptr);

    /// Creates a new file at path, exclusively, without following a link
    /// that lies there, readable and writable by this user only. Answers its
    /// descriptor, or -1 with errno set.
    static int CreateFile(const wxString& path);

    /// What the folder's name starts with (ProgramFileNames).
    static const wxChar* Prefix();

    /// The name of the mark file (ProgramFileNames).
    static const wxChar* MarkName();
    /// Whether folder holds the mark, a regular file of this user: only
    /// then did this program make it.
    static bool IsMarked(const wxString& folder);

    /// The folders in tempFolder that may be private folders this user's
    /// runs left behind: real folders (no links) of this user, named as
    /// the program names them, whose run has ended
    /// (ProgramFileNames::HasRunEnded; folders of the older check form by
    /// their age). The name is no proof: only a marked one (IsMarked) is
    /// the program's own.
    static std::vector<wxString> LeftFolders(const wxString& tempFolder);

    /// Removes a marked folder when nothing but its mark is left in it, the
    /// mark last; true when it went. An unmarked folder stays.
    static bool RemoveIfEmpty(const wxString& folder);
};
