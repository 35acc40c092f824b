#include "model/SafeFileCopy.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const wxChar* const SaveTempFilePrefix = wxS(".~OVXSave.");

bool CopyFileContent(const wxString& source, wxFile& out, const CopyProgress& progress) {
    if (!out.IsOpened())
        return false;
    wxFile in;
    if (!in.Open(source, wxFile::read))
        return false;
    const wxFileOffset total = progress ? in.Length() : 0;
    wxFileOffset copied = 0;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = in.Read(buffer.data(), buffer.size());
        if (got == wxInvalidOffset)
            return false;
        if (got == 0)
            break;
        if (out.Write(buffer.data(), static_cast<size_t>(got)) != static_cast<size_t>(got))
            return false;
        copied += got;
        if (progress)
            progress(copied, total);
    }
    return out.Flush();
}

namespace {

const char* const kTrace = "orvex.save";

// A save whose temporary file was written to less recently than this was
// killed: a running save keeps writing, and a copy takes seconds.
constexpr long kStaleSaveSeconds = 5 * 60;

// What a file created by open(0666) would get: the process's umask applied.
mode_t DefaultFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a chain of symbolic links ends at, or path itself when it is no
// link. The end need not exist: saving through a dangling link creates the
// file it names. Empty for a loop or an unreadable link.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0 || static_cast<size_t>(length) >= buffer.size())
            return std::string();
        const std::string link(buffer.data(), static_cast<size_t>(length));
        path = !link.empty() && link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return std::string();
}

// Flushes a folder's entries, so that a rename inside it is on the disk.
// File systems that cannot sync a folder say so with EINVAL; that is no
// failure of the save.
bool SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    close(fd);
    return synced;
}

// The owner and group of the file being replaced go to its successor. Only
// root may give a file away; anyone may pass on a group that they belong
// to, so that is tried alone when the pair is refused.
void KeepOwner(int fd, const struct stat& original) {
    if (fchown(fd, original.st_uid, original.st_gid) == 0)
        return;
    if (fchown(fd, static_cast<uid_t>(-1), original.st_gid) != 0)
        wxLogTrace(kTrace, "owner and group of the saved file not kept (errno %d)", errno);
}

} // namespace

int RemoveStaleSaveFiles(const wxString& folder, long maxAgeSeconds) {
    const std::string dirPath(folder.fn_str());
    DIR* dir = opendir(dirPath.c_str());
    if (!dir)
        return 0;
    const std::string prefix(wxString(SaveTempFilePrefix).fn_str());
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = dirPath + "/" + name;
        struct stat st {};
        // lstat: a link that happens to carry the prefix is not ours to follow.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (now - st.st_mtime <= maxAgeSeconds)
            continue;
        if (unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

bool ReplaceFileWithCopy(const wxString& source, const wxString& target, const CopyProgress& progress) {
    const wxFileName targetName(target);
    if (!targetName.IsOk() || targetName.GetFullName().empty())
        return false;

    const std::string real = FollowLinks(std::string(target.fn_str()));
    if (real.empty())
        return false;
    const std::string folder = FolderOf(real);

    mode_t mode = DefaultFileMode();
    struct stat existing {};
    const bool exists = stat(real.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode))
            return false;
        mode = existing.st_mode & 07777;
    }

    const wxString folderName = wxString(folder.c_str(), *wxConvFileName);
    RemoveStaleSaveFiles(folderName, kStaleSaveSeconds);

    // The new content goes next to the real file so that the final rename
    // stays inside one file system and replaces the file in one step. Its
    // name is short whatever the model's: a file name near the system's
    // limit must still be savable.
    wxFile copy;
    const wxString temporary = wxFileName::CreateTempFileName(folderName + wxFILE_SEP_PATH + SaveTempFilePrefix, &copy);
    if (temporary.empty())
        return false;

    bool ok = CopyFileContent(source, copy, progress);
    if (ok && exists)
        KeepOwner(copy.fd(), existing);
    // After the owner: a change of owner clears the set-id bits.
    ok = ok && fchmod(copy.fd(), mode) == 0;
    ok = copy.Close() && ok;
    ok = ok && std::rename(temporary.fn_str(), real.c_str()) == 0;
    if (!ok) {
        wxRemoveFile(temporary);
        return false;
    }
    if (!SyncFolder(folder)) {
        wxLogTrace(kTrace, "folder of the saved file not flushed (errno %d)", errno);
        return false;
    }
    return true;
}
