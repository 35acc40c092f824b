// The folder of this program's own files: working copies, what lies beside
// them, and copies made to judge a file. Nobody else may reach into it.
#pragma once

#include <wx/string.h>

#include <vector>

/// A folder of this process in the system's temporary folder, named
/// "orvex-<process id>-XXXXXX" and made with mode 0700 by mkdtemp on first
/// use. Made again when it went (a cleaner of the temporary folder, say);
/// removed at exit when it is empty.
class PrivateFolder final {
public:
    /// The folder's path, made when needed; empty when it cannot be made,
    /// with errno in systemError.
    static wxString Path(int* systemError = nullptr);

    /// Creates a new file at path, exclusively, without following a link
    /// that lies there, readable and writable by this user only. Answers its
    /// descriptor, or -1 with errno set.
    static int CreateFile(const wxString& path);

    /// What the folder's name starts with, and the older name of a folder
    /// that checked one file.
    static const wxChar* Prefix();
    static const wxChar* CheckFolderPrefix();

    /// The private folders in tempFolder that this user's runs left behind:
    /// real folders (no links) of this user whose process is gone. Folders
    /// of the older check form are among them once they are older than
    /// five minutes, the longest a check took.
    static std::vector<wxString> LeftFolders(const wxString& tempFolder);

    /// Removes folder when nothing is left in it; true when it went.
    static bool RemoveIfEmpty(const wxString& folder);
};
