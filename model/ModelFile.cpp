#include "model/ModelFile.h"

#include "model/SafeFileCopy.h"
#include "platform/UserFolders.h"
#include "storage/DatabaseRecovery.h"

#include <wx/debug.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
const wxChar* const kWorkingCopyPrefix = wxS("~OVX");
// The side file is hidden, so that it is never taken for a working copy.
const wxChar* const kSideFileSuffix = wxS(".model");

wxString SideFileOf(const wxString& working) {
    const wxFileName name(working);
    return name.GetPathWithSep() + wxS(".") + name.GetFullName() + kSideFileSuffix;
}

// A kept copy ends like a model file, so that drops and hand-overs take it.
const wxChar* const kKeptSuffix = wxS(".orvex");

void RemoveWorkingFiles(const wxString& working) {
    wxLogNull quiet;
    RemoveJournalsBeside(working);
    const wxString side = SideFileOf(working);
    if (wxFileExists(side))
        wxRemoveFile(side);
}

// The process id in a working copy's name "~OVX<pid>-<random>", or 0 for a
// name of another form (copies made before the id was recorded included).
long OwnerOf(const wxString& fullName) {
    wxString rest;
    if (!fullName.StartsWith(kWorkingCopyPrefix, &rest))
        return 0;
    const wxString digits = rest.BeforeFirst('-');
    const wxString tail = rest.AfterFirst('-');
    if (digits.empty() || tail.empty() || !digits.IsNumber())
        return 0;
    for (const wxUniChar c : tail)
        if (!wxIsalnum(c))
            return 0;
    long pid = 0;
    return digits.ToLong(&pid) && pid > 0 ? pid : 0;
}

bool IsRunning(long pid) {
    if (pid == static_cast<long>(getpid()))
        return true;
    // EPERM: alive, but another user's; ESRCH: gone.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

wxString ReadSideFile(const wxString& working) {
    wxLogNull quiet;
    wxFFile side(SideFileOf(working), wxS("rb"));
    wxString path;
    if (!side.IsOpened() || !side.ReadAll(&path, wxConvUTF8))
        return wxString();
    return path;
}

bool SameBytes(const wxString& a, const wxString& b) {
    wxFFile first(a, wxS("rb"));
    wxFFile second(b, wxS("rb"));
    if (!first.IsOpened() || !second.IsOpened() || first.Length() != second.Length())
        return false;
    std::vector<char> one(1 << 16);
    std::vector<char> two(one.size());
    for (;;) {
        const size_t read = first.Read(one.data(), one.size());
        if (read != second.Read(two.data(), two.size()) || std::memcmp(one.data(), two.data(), read) != 0)
            return false;
        if (read == 0)
            return !first.Error() && !second.Error();
    }
}

// Moves a file without ever replacing one already at target. Across file
// systems (a temporary folder in memory) the copy is on the disk before the
// original goes.
bool MoveFile(const wxString& source, const wxString& target) {
    const std::string from(source.fn_str());
    const std::string to(target.fn_str());
    if (link(from.c_str(), to.c_str()) == 0) {
        // The target holds it either way; a source left over is only a
        // second listing at the next start.
        unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST)
        return false;
    wxFile out;
    if (!out.Create(target, false, wxS_IRUSR | wxS_IWUSR))
        return false;
    bool copied = CopyFileContent(source, out);
    copied = out.Close() && copied;
    if (!copied) {
        wxRemoveFile(target);
        return false;
    }
    wxRemoveFile(source);
    return true;
}

// Only this user's regular files: a link or another user's file is not
// ours to judge or remove.
bool IsOwnRegularFile(const wxString& path, struct stat& st) {
    return lstat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}

LeftWorkingCopy Describe(const wxString& path, const struct stat& st) {
    LeftWorkingCopy copy;
    copy.path = path;
    const wxString user = ReadSideFile(path);
    copy.modelName = user.empty() ? wxString(ModelFile::NewModelName()) : wxFileName(user).GetName();
    copy.time = wxDateTime(static_cast<time_t>(st.st_mtime));
    return copy;
}
} // namespace

ModelFile::~ModelFile() {
    wxLogNull quiet;
    if (!workingPath_.empty()) {
        RemoveWorkingFiles(workingPath_);
        if (wxFileExists(workingPath_))
            wxRemoveFile(workingPath_);
    }
    workingPath_.clear();
    userPath_.clear();
}

const wxChar* ModelFile::NewModelName() {
    return wxS("New Model");
}

wxString ModelFile::CreateWorkingFile(wxFile* file) {
    // mkstemp makes the file, readable by its owner only, under a fresh name
    // that carries this process's id.
    const wxString prefix = wxString(kWorkingCopyPrefix) + wxString::Format(wxS("%ld-"), static_cast<long>(getpid()));
    return wxFileName::CreateTempFileName(prefix, file);
}

void ModelFile::WriteSideFile() {
    if (workingPath_.empty())
        return;
    wxLogNull quiet;
    // Only a name for the list of copies left behind: a failure costs that
    // name, never the model.
    wxFile side;
    if (side.Create(SideFileOf(workingPath_), true, wxS_IRUSR | wxS_IWUSR))
        side.Write(userPath_, wxConvUTF8);
}

bool ModelFile::NewWorkingCopy() {
    const bool closed = Close();
    userPath_.clear();
    workingPath_ = closed ? CreateWorkingFile(nullptr) : wxString();
    WriteSideFile();
    return closed;
}

bool ModelFile::OpenWorkingCopy(const wxString& path, const CopyProgress& progress) {
    const bool closed = Close();
    wxLogNull quiet;
    if (!closed)
        return false;

    // The copy goes into the file that mkstemp just opened, never into a
    // name that someone else could have placed in the temporary folder; it
    // stays private and writable whatever the permissions of the user's file.
    wxFile copy;
    const wxString working = CreateWorkingFile(&copy);
    bool ok = !working.empty() && CopyFileContent(path, copy, progress);
    ok = copy.IsOpened() ? copy.Close() && ok : ok;
    // A commit that was killed left its journal (or a log) beside the file:
    // it goes along, and SQLite recovers the last committed state in the
    // copy. The user's file stays as it is until a save replaces it.
    if (ok && HasJournalBeside(path))
        ok = CopyJournalsBeside(path, working) && RecoverDatabase(working);
    if (!ok) {
        // Staying bound to a file that was not read would let the next Save
        // write an empty model over it.
        if (!working.empty()) {
            RemoveJournalsBeside(working);
            wxRemoveFile(working);
        }
        return false;
    }
    workingPath_ = working;
    userPath_ = wxFileName(path).GetFullPath();
    WriteSideFile();
    // What saves of this model that were killed left beside it goes now, not
    // only at the next save.
    RemoveLeftSaveFiles(userPath_);
    return true;
}

bool ModelFile::Close() {
    bool removed = true;
    {
        wxLogNull quiet;
        if (!workingPath_.empty()) {
            RemoveWorkingFiles(workingPath_);
            if (wxFileExists(workingPath_))
                removed = wxRemoveFile(workingPath_);
        }
    }
    workingPath_.clear();
    userPath_.clear();
    return removed;
}

wxString ModelFile::Keep(const wxString& folder) {
    const wxString working = std::exchange(workingPath_, wxString());
    const wxString user = std::exchange(userPath_, wxString());
    wxLogNull quiet;
    if (working.empty() || !wxFileExists(working))
        return wxString();
    if (!user.empty() && SameBytes(working, user)) {
        RemoveWorkingFiles(working);
        wxRemoveFile(working);
        return wxString();
    }
    // Where a failure leaves it, the next start still finds it among the
    // copies left behind, only less safe from a boot.
    if (folder.empty() ||
        (!wxDirExists(folder) &&
         !wxFileName::Mkdir(folder, wxPOSIX_USER_READ | wxPOSIX_USER_WRITE | wxPOSIX_USER_EXECUTE, wxPATH_MKDIR_FULL)))
        return working;
    const wxString kept = wxFileName(folder, wxFileName(working).GetFullName() + kKeptSuffix).GetFullPath();
    if (!MoveFile(working, kept)) {
        wxLogTrace(wxS("orvex.file"), wxS("working copy %s not moved to %s (errno %d)"), working, kept, errno);
        return working;
    }
    // A journal still beside the copy is what SQLite needs to make it whole.
    for (const wchar_t* suffix : {L"-journal", L"-wal"})
        if (wxFileExists(working + suffix))
            MoveFile(working + suffix, kept + suffix);
    const wxString side = SideFileOf(working);
    if (wxFileExists(side))
        MoveFile(side, SideFileOf(kept));
    RemoveWorkingFiles(working);
    SyncFolder(folder);
    return kept;
}

ModelFileSave ModelFile::Save(const CopyProgress& progress) {
    if (userPath_.empty())
        return ModelFileSave::NoUserFile;
    return CopyTo(userPath_, progress);
}

ModelFileSave ModelFile::SaveAs(const wxString& path, const CopyProgress& progress) {
    wxCHECK_MSG(!path.empty(), ModelFileSave::NoUserFile, "SaveAs needs a path");
    userPath_ = path;
    WriteSideFile();
    return CopyTo(userPath_, progress);
}

wxString ModelFile::GetDisplayPath() const {
    return userPath_.empty() ? wxString(NewModelName()) : userPath_;
}

bool ModelFile::IsReadOnly(const wxString& path) {
    struct stat st {};
    if (path.empty() || stat(path.fn_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.fn_str(), W_OK) != 0;
}

std::vector<LeftWorkingCopy> ModelFile::SweepLeftWorkingCopies(const wxString& folder, long removeAfterSeconds) {
    std::vector<LeftWorkingCopy> left;
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return left;
    const time_t now = std::time(nullptr);
    wxArrayString names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(kWorkingCopyPrefix) + wxS("*"), wxDIR_FILES); more;
         more = dir.GetNext(&name))
        names.Add(name);
    for (const wxString& fullName : names) {
        const long pid = OwnerOf(fullName);
        if (pid == 0 || IsRunning(pid))
            continue;
        const wxString path = wxFileName(folder, fullName).GetFullPath();
        struct stat st {};
        if (!IsOwnRegularFile(path, st))
            continue;
        LeftWorkingCopy copy = Describe(path, st);
        if (now - st.st_mtime > removeAfterSeconds) {
            RemoveWorkingFiles(path);
            copy.removed = wxRemoveFile(path);
        }
        left.push_back(copy);
    }
    return left;
}

wxString ModelFile::KeptCopiesFolder() {
    return UserFolders::Base(wxS("XDG_STATE_HOME"), wxS(".local/state")) + wxS("/orvex-uvr");
}

std::vector<LeftWorkingCopy> ModelFile::ListKeptCopies(const wxString& folder) {
    std::vector<LeftWorkingCopy> kept;
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return kept;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(kWorkingCopyPrefix) + wxS("*") + kKeptSuffix, wxDIR_FILES); more;
         more = dir.GetNext(&name)) {
        const wxString path = wxFileName(folder, name).GetFullPath();
        struct stat st {};
        if (IsWorkingCopyName(name) && IsOwnRegularFile(path, st))
            kept.push_back(Describe(path, st));
    }
    std::sort(kept.begin(), kept.end(), [](const LeftWorkingCopy& a, const LeftWorkingCopy& b) {
        return a.time != b.time ? a.time.IsEarlierThan(b.time) : a.path < b.path;
    });
    return kept;
}

int ModelFile::RemoveLoneSideFiles(const wxString& folder) {
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return 0;
    wxArrayString names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxS(".") + wxString(kWorkingCopyPrefix) + wxS("*") + kSideFileSuffix,
                                  wxDIR_FILES | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name))
        names.Add(name);
    int removed = 0;
    for (const wxString& sideName : names) {
        const wxString copyName = sideName.Mid(1, sideName.length() - 1 - wxStrlen(kSideFileSuffix));
        wxString bare;
        if (!copyName.EndsWith(kKeptSuffix, &bare))
            bare = copyName;
        const long pid = OwnerOf(bare);
        // A running program moves its copy before the side file.
        if (pid == 0 || IsRunning(pid))
            continue;
        const wxString copy = wxFileName(folder, copyName).GetFullPath();
        struct stat st {};
        if (lstat(copy.fn_str(), &st) == 0 || errno != ENOENT)
            continue;
        const wxString side = wxFileName(folder, sideName).GetFullPath();
        if (IsOwnRegularFile(side, st) && wxRemoveFile(side))
            ++removed;
    }
    return removed;
}

bool ModelFile::IsWorkingCopyName(const wxString& fullName) {
    wxString bare;
    return OwnerOf(fullName) > 0 || (fullName.EndsWith(kKeptSuffix, &bare) && OwnerOf(bare) > 0);
}

ModelFileSave ModelFile::CopyTo(const wxString& target, const CopyProgress& progress) {
    if (workingPath_.empty())
        return ModelFileSave::NoWorkingCopy;
    if (IsReadOnly(target))
        return ModelFileSave::ReadOnly;
    wxLogNull quiet;
    return ReplaceFileWithCopy(workingPath_, target, progress, savedCopyFilter_) ? ModelFileSave::Saved
                                                                                 : ModelFileSave::WriteFailed;
}
