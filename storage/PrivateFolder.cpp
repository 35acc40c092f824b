#include "storage/PrivateFolder.h"

#include "storage/ProgramFileNames.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kTrace = "orvex.file";

std::string Narrow(const wxString& text) {
    return std::string(text.fn_str());
}

wxString Wide(const std::string& text) {
    return wxString(text.c_str(), *wxConvFileName);
}

// A folder only this user can enter, and no link to one.
bool IsOwnPrivateFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string MarkOf(const std::string& folder) {
    return folder + "/" + Narrow(PrivateFolder::MarkName());
}

// Made at once inside the folder mkdtemp just made, which nobody else can
// enter: a mark there was put there by this program.
bool WriteMark(const std::string& folder) {
    const int fd =
        open(MarkOf(folder).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == EEXIST && PrivateFolder::IsMarked(Wide(folder));
    return close(fd) == 0;
}

// Whether the folder holds nothing but its mark.
bool OnlyTheMark(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    const std::string mark = Narrow(PrivateFolder::MarkName());
    bool alone = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != mark) {
            alone = false;
            break;
        }
    }
    closedir(dir);
    return alone;
}

// Removes the folder where it was made, empty, at exit; a working copy
// still in it (a model kept open past exit) keeps it.
struct Made {
    std::string parent;
    std::string path;
    ~Made() {
        if (!path.empty())
            PrivateFolder::RemoveIfEmpty(Wide(path));
    }
};

Made& Current() {
    static Made made;
    return made;
}

} // namespace

const wxChar* PrivateFolder::Prefix() {
    return ProgramFileNames::PrivateFolderPrefix();
}

wxString PrivateFolder::Path(int* systemError) {
    Made& made = Current();
    const std::string parent = Narrow(wxFileName::GetTempDir());
    // A cleaner of the temporary folder may have taken the mark alone.
    if (made.parent == parent && IsOwnPrivateFolder(made.path) && WriteMark(made.path))
        return Wide(made.path);
    std::string pattern = Narrow(ProgramFileNames::PrivateFolderPattern(Wide(parent)));
    errno = 0;
    if (!mkdtemp(&pattern[0])) {
        const int error = errno;
        wxLogTrace(kTrace, "private folder not made in %s (errno %d)", parent.c_str(), error);
        if (systemError)
            *systemError = error;
        return wxString();
    }
    if (!WriteMark(pattern)) {
        const int error = errno;
        wxLogTrace(kTrace, "private folder %s not marked (errno %d)", pattern.c_str(), error);
        rmdir(pattern.c_str());
        if (systemError)
            *systemError = error;
        return wxString();
    }
    // The folder of an earlier temporary folder goes now if it is empty:
    // exit only removes the latest.
    if (!made.path.empty())
        RemoveIfEmpty(Wide(made.path));
    made.parent = parent;
    made.path = pattern;
    if (systemError)
        *systemError = 0;
    return Wide(made.path);
}

int PrivateFolder::CreateFile(const wxString& path) {
    return open(Narrow(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

std::vector<wxString> PrivateFolder::LeftFolders(const wxString& tempFolder) {
    using ProgramFileNames::NameKind;
    std::vector<wxString> left;
    const std::string root = Narrow(tempFolder);
    DIR* dir = opendir(root.c_str());
    if (!dir)
        return left;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const ProgramFileNames::ParsedName parsed = ProgramFileNames::Parse(Wide(name));
        if (parsed.kind != NameKind::PrivateFolder && parsed.kind != NameKind::CheckFolder)
            continue;
        const std::string path = root + "/" + name;
        struct stat st {};
        if (!IsOwnPrivateFolder(path) || lstat(path.c_str(), &st) != 0 ||
            !ProgramFileNames::HasRunEnded(parsed, st.st_mtime))
            continue;
        left.push_back(Wide(path));
    }
    closedir(dir);
    return left;
}

const wxChar* PrivateFolder::MarkName() {
    return ProgramFileNames::MarkName();
}

bool PrivateFolder::IsMarked(const wxString& folder) {
    struct stat st {};
    return lstat(MarkOf(Narrow(folder)).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}

bool PrivateFolder::RemoveIfEmpty(const wxString& folder) {
    const std::string path = Narrow(folder);
    if (!IsMarked(folder) || !OnlyTheMark(path) || unlink(MarkOf(path).c_str()) != 0)
        return false;
    if (rmdir(path.c_str()) == 0)
        return true;
    // Something came in meanwhile: the folder stays the program's.
    WriteMark(path);
    return false;
}
