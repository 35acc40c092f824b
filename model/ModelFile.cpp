#include "model/ModelFile.h"

#include "model/SafeFileCopy.h"

#include <wx/debug.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const wxChar* const kWorkingCopyPrefix = wxS("~OVX");
// The side file is hidden, so that it is never taken for a working copy.
const wxChar* const kSideFileSuffix = wxS(".model");

wxString SideFileOf(const wxString& working) {
    const wxFileName name(working);
    return name.GetPathWithSep() + wxS(".") + name.GetFullName() + kSideFileSuffix;
}

// What SQLite may leave beside a database that was in use when its program died.
const wxChar* const kJournalSuffixes[] = {wxS("-journal"), wxS("-wal"), wxS("-shm")};

void RemoveWorkingFiles(const wxString& working) {
    wxLogNull quiet;
    for (const wxChar* suffix : kJournalSuffixes)
        if (wxFileExists(working + suffix))
            wxRemoveFile(working + suffix);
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
    if (!ok) {
        // Staying bound to a file that was not read would let the next Save
        // write an empty model over it.
        if (!working.empty())
            wxRemoveFile(working);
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

wxString ModelFile::Keep() {
    const wxString kept = workingPath_;
    workingPath_.clear();
    userPath_.clear();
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
        // Only this user's regular files: a link or another user's file in
        // a shared folder is not ours to judge or remove.
        if (lstat(path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid())
            continue;
        LeftWorkingCopy copy;
        copy.path = path;
        const wxString user = ReadSideFile(path);
        copy.modelName = user.empty() ? wxString(NewModelName()) : wxFileName(user).GetName();
        copy.time = wxDateTime(static_cast<time_t>(st.st_mtime));
        if (now - st.st_mtime > removeAfterSeconds) {
            RemoveWorkingFiles(path);
            copy.removed = wxRemoveFile(path);
        }
        left.push_back(copy);
    }
    return left;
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
