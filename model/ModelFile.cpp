#include "model/ModelFile.h"

#include "model/SafeFileCopy.h"
#include "platform/UserFolders.h"
#include "storage/DBManager.h"
#include "storage/DatabaseFileSet.h"
#include "storage/PrivateFolder.h"
#include "storage/ProgramFileNames.h"

#include <wx/debug.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
namespace names = ProgramFileNames;
using names::NameKind;

wxString SideFileOf(const wxString& working) {
    return names::NameFileOf(working);
}

void RemoveWorkingFiles(const wxString& working) {
    wxLogNull quiet;
    DatabaseFileSet(working).RemoveSideFiles();
    const wxString side = SideFileOf(working);
    if (wxFileExists(side))
        wxRemoveFile(side);
}

wxString ReadSideFile(const wxString& working) {
    wxString path;
    names::ReadNameFile(SideFileOf(working), path);
    return path;
}

bool ReadFull(int fd, char* into, size_t size) {
    while (size > 0) {
        const ssize_t got = read(fd, into, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Whether two open files hold the same bytes, read as far as the size they
// had when they were compared: a file that grows meanwhile is not read on.
bool SameContent(int first, int second) {
    struct stat one {};
    struct stat two {};
    if (fstat(first, &one) != 0 || fstat(second, &two) != 0 || one.st_size != two.st_size)
        return false;
    std::vector<char> a(1 << 16);
    std::vector<char> b(a.size());
    for (off_t left = one.st_size; left > 0;) {
        const size_t want = static_cast<size_t>(std::min<off_t>(left, static_cast<off_t>(a.size())));
        if (!ReadFull(first, a.data(), want) || !ReadFull(second, b.data(), want) ||
            std::memcmp(a.data(), b.data(), want) != 0)
            return false;
        left -= static_cast<off_t>(want);
    }
    return true;
}

bool SameBytes(const wxString& a, const wxString& b) {
    const int first = open(a.fn_str(), O_RDONLY | O_CLOEXEC);
    const int second = open(b.fn_str(), O_RDONLY | O_CLOEXEC);
    const bool same = first >= 0 && second >= 0 && SameContent(first, second);
    if (first >= 0)
        close(first);
    if (second >= 0)
        close(second);
    return same;
}

// SameBytes for what the start finds in the temporary and kept folders:
// only this user's regular files are read, no link is followed and nothing
// waits on a pipe.
bool SameOwnBytes(const wxString& a, const wxString& b) {
    struct stat st {};
    const int first = names::OpenOwnRegularFile(a, st);
    const int second = names::OpenOwnRegularFile(b, st);
    const bool same = first >= 0 && second >= 0 && SameContent(first, second);
    if (first >= 0)
        close(first);
    if (second >= 0)
        close(second);
    return same;
}

// Only this user's regular files: a link or another user's file is not
// ours to judge or remove.
bool IsOwnRegularFile(const wxString& path, struct stat& st) {
    return lstat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}

KeepStepHook& KeepHook() {
    static KeepStepHook hook;
    return hook;
}

void Passed(KeepStep step) {
    if (KeepHook())
        KeepHook()(step);
}

// The name file of a kept copy, written whole under a temporary name of
// this process and renamed into place: no half name is ever listed.
bool WriteKeptSideFile(const wxString& side, const wxString& user) {
    std::string temporary(names::OwnedTemporaryPattern(wxFileName(side).GetPath()).fn_str());
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0)
        return false;
    const wxScopedCharBuffer bytes = user.utf8_str();
    const bool written = write(fd, bytes.data(), bytes.length()) == static_cast<ssize_t>(bytes.length()) &&
                         (fsync(fd) == 0 || errno == EINVAL);
    // Never over a name file that lies there already: that is another copy's.
    const bool placed = close(fd) == 0 && written &&
                        (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, side.fn_str(), RENAME_NOREPLACE) == 0 ||
                         ((errno == EINVAL || errno == ENOSYS) && link(temporary.c_str(), side.fn_str()) == 0));
    unlink(temporary.c_str());
    return placed;
}

// The name file beside a working copy that the copy's name no longer leads
// to: it goes only while it is this user's regular file naming the model's
// file, as this program wrote it.
void RemoveOwnNameFile(const wxString& working, const wxString& user) {
    const wxString side = SideFileOf(working);
    struct stat st {};
    if (IsOwnRegularFile(side, st) && ReadSideFile(working) == user)
        wxRemoveFile(side);
}

// Whether the file starts as every SQLite database does.
bool HasSQLiteHeader(const wxString& path) {
    static const char kHeader[] = "SQLite format 3";
    char header[sizeof(kHeader)] = {};
    wxFile file;
    return file.Open(path, wxFile::read) && file.Read(header, sizeof(header)) == static_cast<ssize_t>(sizeof(header)) &&
           std::memcmp(header, kHeader, sizeof(kHeader)) == 0;
}

// What is wrong with a complete copy of the working copy, as a model file.
WorkingCopyFault ContentFault(const wxString& copy) {
    const ModelFileCheck check = CheckModelFile(copy);
    if (check.kind == ModelFileKind::Model && !check.noTables)
        return WorkingCopyFault::None;
    if (check.kind == ModelFileKind::Unreadable || check.kind == ModelFileKind::CutShort || !HasSQLiteHeader(copy))
        return WorkingCopyFault::NotADatabase;
    return WorkingCopyFault::NoModel;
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

KeepStepHook SetKeepStepHook(KeepStepHook hook) {
    KeepStepHook previous = std::move(KeepHook());
    KeepHook() = std::move(hook);
    return previous;
}

ModelFile::~ModelFile() {
    RemoveWorkingCopy();
    workingPath_.clear();
    userPath_.clear();
}

const wxChar* ModelFile::NewModelName() {
    return wxS("New Model");
}

wxString ModelFile::CreateWorkingFile(wxFile* file) {
    // mkstemp makes the file, readable by its owner only, under a fresh name
    // that carries this process's id, in a folder nobody else can enter.
    int error = 0;
    const wxString folder = PrivateFolder::Path(&error);
    if (folder.empty()) {
        lastError_ = FileSetError{FileSetFailure::WriteCopy, wxFileName::GetTempDir(), error, wxString()};
        return wxString();
    }
    const wxString prefix = names::WorkingCopyStem(folder);
    errno = 0;
    wxFile made;
    const wxString path = wxFileName::CreateTempFileName(prefix, file ? file : &made);
    if (path.empty())
        lastError_ = FileSetError{FileSetFailure::WriteCopy, folder, errno, wxString()};
    return path;
}

void ModelFile::RecordWorkingCopy() {
    struct stat st {};
    workingRecorded_ = !workingPath_.empty() && lstat(workingPath_.fn_str(), &st) == 0 && S_ISREG(st.st_mode);
    workingDevice_ = workingRecorded_ ? static_cast<unsigned long long>(st.st_dev) : 0;
    workingInode_ = workingRecorded_ ? static_cast<unsigned long long>(st.st_ino) : 0;
}

bool ModelFile::IsWorkingCopyInPlace() const {
    struct stat st {};
    return workingRecorded_ && lstat(workingPath_.fn_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<unsigned long long>(st.st_dev) == workingDevice_ &&
           static_cast<unsigned long long>(st.st_ino) == workingInode_;
}

bool ModelFile::RemoveWorkingCopy() {
    if (workingPath_.empty())
        return true;
    wxLogNull quiet;
    // Whatever another program put at the name (an empty database, the
    // user's own file) and beside it is not the program's to remove.
    if (!IsWorkingCopyInPlace()) {
        RemoveOwnNameFile(workingPath_, userPath_);
        return true;
    }
    RemoveWorkingFiles(workingPath_);
    return !wxFileExists(workingPath_) || wxRemoveFile(workingPath_);
}

bool ModelFile::PutBackWorkingCopy(const std::function<bool(const wxString& target)>& fill) {
    wxCHECK_MSG(fill, false, wxS("putting the working copy back needs what fills it"));
    if (workingPath_.empty())
        return false;
    wxLogNull quiet;
    // A fresh name: the old one now leads elsewhere, or nowhere, and is not
    // the program's to take back.
    const wxString fresh = CreateWorkingFile(nullptr);
    if (fresh.empty())
        return false;
    if (!fill(fresh) || ContentFault(fresh) != WorkingCopyFault::None) {
        wxLogTrace(wxS("orvex.file"), wxS("working copy %s not put back in %s"), workingPath_, fresh);
        RemoveWorkingFiles(fresh);
        wxRemoveFile(fresh);
        return false;
    }
    RemoveOwnNameFile(workingPath_, userPath_);
    workingPath_ = fresh;
    RecordWorkingCopy();
    WriteSideFile();
    return true;
}

void ModelFile::WriteSideFile() {
    if (workingPath_.empty())
        return;
    wxLogNull quiet;
    // Only a name for the list of copies left behind: a failure costs that
    // name, never the model.
    const wxString side = SideFileOf(workingPath_);
    wxRemoveFile(side);
    const int fd = PrivateFolder::CreateFile(side);
    if (fd < 0)
        return;
    wxFile file;
    file.Attach(fd);
    file.Write(userPath_, wxConvUTF8);
}

bool ModelFile::NewWorkingCopy() {
    const bool closed = Close();
    userPath_.clear();
    lastError_ = FileSetError();
    recoveredCheckKind_ = ModelFileKind::Model;
    workingPath_ = closed ? CreateWorkingFile(nullptr) : wxString();
    RecordWorkingCopy();
    WriteSideFile();
    return closed;
}

bool ModelFile::OpenWorkingCopy(const wxString& path, const CopyProgress& progress) {
    const bool closed = Close();
    lastError_ = FileSetError();
    recoveredCheckKind_ = ModelFileKind::Model;
    wxLogNull quiet;
    if (!closed)
        return false;

    // The copy goes into the file that mkstemp just made in the private
    // folder; it stays private and writable whatever the permissions of the
    // user's file, which is never written here.
    const wxString working = CreateWorkingFile(nullptr);
    if (working.empty())
        return false;
    // Before the copy: a change another program makes meanwhile may or may
    // not be in it, and a save must ask about it either way.
    const FileSetStamp read = DatabaseFileSet(path).GetStamp();
    if (!CopyCommittedModel(DatabaseFileSet(path), working, progress, lastError_, &recoveredCheckKind_,
                            &judgedSides_)) {
        // Staying bound to a file that was not read would let the next Save
        // write an empty model over it.
        RemoveWorkingFiles(working);
        wxRemoveFile(working);
        return false;
    }
    workingPath_ = working;
    RecordWorkingCopy();
    userPath_ = wxFileName(path).GetFullPath();
    userFile_ = read;
    WriteSideFile();
    // What saves of this model that were killed left beside it goes now, not
    // only at the next save.
    RemoveLeftSaveFiles(userPath_);
    return true;
}

bool ModelFile::Close() {
    const bool removed = RemoveWorkingCopy();
    workingPath_.clear();
    workingRecorded_ = false;
    fault_ = WorkingCopyFault::None;
    userPath_.clear();
    judgedSides_ = FileSetStamp();
    userFile_ = FileSetStamp();
    changedFile_ = FileSetStamp();
    return removed;
}

wxString ModelFile::Keep(const wxString& folder) {
    const bool inPlace = IsWorkingCopyInPlace();
    const wxString working = std::exchange(workingPath_, wxString());
    const wxString user = std::exchange(userPath_, wxString());
    workingRecorded_ = false;
    wxLogNull quiet;
    // What another program put at the copy's name is its own: it is
    // neither moved nor removed.
    if (!working.empty() && !inPlace) {
        RemoveOwnNameFile(working, user);
        return wxString();
    }
    if (working.empty() || !wxFileExists(working))
        return wxString();
    if (!user.empty() && !DatabaseFileSet(working).HasSideContent() && SameBytes(working, user)) {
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
    const wxString kept = wxFileName(folder, wxFileName(working).GetFullName() + names::KeptSuffix()).GetFullPath();
    // The name goes first: a copy at its kept name always has it, and a
    // name alone there (a kill before the copy) goes at the next start.
    const wxString keptSide = SideFileOf(kept);
    if (!user.empty() && !WriteKeptSideFile(keptSide, user)) {
        wxLogTrace(wxS("orvex.file"), wxS("name of working copy %s not kept (errno %d)"), working, errno);
        return working;
    }
    Passed(KeepStep::NameWritten);
    // The copy moves with its journal, if a commit left one: whole at one
    // place or the other, whenever the move is cut off.
    if (!DatabaseFileSet(working).MoveTo(
            kept, [](wxFileOffset, wxFileOffset) { Passed(KeepStep::BlockCopied); },
            [] { Passed(KeepStep::CopyPlaced); })) {
        wxLogTrace(wxS("orvex.file"), wxS("working copy %s not moved to %s (errno %d)"), working, kept, errno);
        wxRemoveFile(keptSide);
        return working;
    }
    Passed(KeepStep::WorkingCopyRemoved);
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
    judgedSides_ = FileSetStamp();
    // Whatever lies at the new place, the user chose to replace it.
    userFile_ = FileSetStamp();
    changedFile_ = FileSetStamp();
    WriteSideFile();
    return CopyTo(userPath_, progress);
}

void ModelFile::AcceptChangedFile() {
    if (changedFile_.taken)
        userFile_ = changedFile_;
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

namespace {

// Whether the copy a cut-off Keep left in the temporary folder lies whole at
// its kept name too: the same file linked, or the same bytes copied.
bool IsKeptAlready(const wxString& path, const struct stat& st, const wxString& keptFolder) {
    if (keptFolder.empty())
        return false;
    const wxString kept = wxFileName(keptFolder, wxFileName(path).GetFullName() + names::KeptSuffix()).GetFullPath();
    struct stat keptSt {};
    if (!IsOwnRegularFile(kept, keptSt))
        return false;
    return (keptSt.st_dev == st.st_dev && keptSt.st_ino == st.st_ino) || SameOwnBytes(path, kept);
}

// The working copies directly in folder whose program has gone.
void SweepFolder(const wxString& folder, long removeAfterSeconds, const wxString& keptFolder,
                 std::vector<LeftWorkingCopy>& left) {
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return;
    const time_t now = std::time(nullptr);
    wxArrayString found;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(names::WorkingCopyPrefix()) + wxS("*"), wxDIR_FILES); more;
         more = dir.GetNext(&name))
        found.Add(name);
    for (const wxString& fullName : found) {
        const names::ParsedName parsed = names::Parse(fullName);
        if (parsed.kind != NameKind::WorkingCopy && parsed.kind != NameKind::CheckCopy)
            continue;
        const wxString path = wxFileName(folder, fullName).GetFullPath();
        struct stat st {};
        if (!IsOwnRegularFile(path, st) || !names::HasRunEnded(parsed, st.st_mtime))
            continue;
        // A save killed while it judged what lay beside the user's file left
        // its check copy: nothing of the user's is in it.
        if (parsed.kind == NameKind::CheckCopy) {
            RemoveWorkingFiles(path);
            wxRemoveFile(path);
            continue;
        }
        // A Keep cut off after its copy was whole: the kept one is listed.
        if (IsKeptAlready(path, st, keptFolder)) {
            RemoveWorkingFiles(path);
            wxRemoveFile(path);
            continue;
        }
        LeftWorkingCopy copy = Describe(path, st);
        if (now - st.st_mtime > removeAfterSeconds) {
            RemoveWorkingFiles(path);
            copy.removed = wxRemoveFile(path);
        }
        left.push_back(copy);
    }
}

} // namespace

std::vector<LeftWorkingCopy> ModelFile::SweepLeftWorkingCopies(const wxString& folder, long removeAfterSeconds,
                                                               const wxString& keptFolder) {
    std::vector<LeftWorkingCopy> left;
    wxLogNull quiet;
    // Earlier versions left their copies in the temporary folder itself.
    SweepFolder(folder, removeAfterSeconds, keptFolder, left);
    for (const wxString& privateFolder : PrivateFolder::LeftFolders(folder)) {
        // Only the names this program makes go, in a folder of its name
        // whether or not it bears the mark: whatever else lies there (a
        // model the user saved there, the user's own folder of that name)
        // is not the program's to remove, and keeps the folder.
        SweepFolder(privateFolder, removeAfterSeconds, keptFolder, left);
        RemoveLoneSideFiles(privateFolder);
        PrivateFolder::RemoveIfEmpty(privateFolder);
    }
    return left;
}

std::vector<LeftWorkingCopy> ModelFile::FindLeftCopies(const wxString& tempFolder, const wxString& keptFolder,
                                                       long removeAfterSeconds) {
    RemoveLoneSideFiles(keptFolder);
    RemoveLoneSideFiles(tempFolder);
    std::vector<LeftWorkingCopy> copies = ListKeptCopies(keptFolder);
    for (LeftWorkingCopy& copy : copies)
        copy.kept = true;
    for (LeftWorkingCopy& copy : SweepLeftWorkingCopies(tempFolder, removeAfterSeconds, keptFolder))
        copies.push_back(std::move(copy));
    return copies;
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
    for (bool more =
             dir.GetFirst(&name, wxString(names::WorkingCopyPrefix()) + wxS("*") + names::KeptSuffix(), wxDIR_FILES);
         more; more = dir.GetNext(&name)) {
        const wxString path = wxFileName(folder, name).GetFullPath();
        struct stat st {};
        if (names::Parse(name).kind == NameKind::KeptCopy && IsOwnRegularFile(path, st))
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
    // A Keep cut off while it wrote a file under its temporary name.
    RemoveStaleSaveFiles(folder, names::kLeftRunSeconds);
    // Each side file with the name of the copy it goes with: the hidden name
    // file, and a journal that a cut-off move placed before its copy.
    std::vector<std::pair<wxString, wxString>> sides;
    wxString name;
    for (bool more =
             dir.GetFirst(&name, wxS(".") + wxString(names::WorkingCopyPrefix()) + wxS("*") + names::NameFileSuffix(),
                          wxDIR_FILES | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name)) {
        const names::ParsedName parsed = names::Parse(name);
        if (parsed.kind == NameKind::NameFile)
            sides.emplace_back(name, parsed.copyName);
    }
    for (const wxChar* suffix : {wxS("-journal"), wxS("-wal"), wxS("-shm")}) {
        for (bool more = dir.GetFirst(&name, wxString(names::WorkingCopyPrefix()) + wxS("*") + suffix, wxDIR_FILES);
             more; more = dir.GetNext(&name))
            sides.emplace_back(name, name.Left(name.length() - wxStrlen(suffix)));
    }
    int removed = 0;
    for (const auto& [sideName, copyName] : sides) {
        const names::ParsedName copyOf = names::Parse(copyName);
        if (copyOf.kind != NameKind::WorkingCopy && copyOf.kind != NameKind::KeptCopy)
            continue;
        const wxString side = wxFileName(folder, sideName).GetFullPath();
        struct stat st {};
        // A running program moves its copy before the side file.
        if (!IsOwnRegularFile(side, st) || !names::HasRunEnded(copyOf, st.st_mtime))
            continue;
        const wxString copy = wxFileName(folder, copyName).GetFullPath();
        struct stat copySt {};
        if (lstat(copy.fn_str(), &copySt) == 0 || errno != ENOENT)
            continue;
        if (wxRemoveFile(side))
            ++removed;
    }
    return removed;
}

bool ModelFile::IsWorkingCopyName(const wxString& fullName) {
    const NameKind kind = names::Parse(fullName).kind;
    return kind == NameKind::WorkingCopy || kind == NameKind::KeptCopy;
}

bool ModelFile::IsTheModel() {
    fault_ = WorkingCopyFault::None;
    if (IsWorkingCopyInPlace())
        return true;
    struct stat st {};
    const bool gone = lstat(workingPath_.fn_str(), &st) != 0 && errno == ENOENT;
    fault_ = gone ? WorkingCopyFault::Gone : WorkingCopyFault::OtherFile;
    lastError_ = FileSetError{FileSetFailure::None, workingPath_, gone ? ENOENT : 0, wxString()};
    wxLogTrace(wxS("orvex.file"), wxS("working copy %s is no longer the file the model is open on: not saved"),
               workingPath_);
    return false;
}

bool ModelFile::IsAsLeft() {
    if (!ownWritesCheck_ || ownWritesCheck_())
        return true;
    fault_ = WorkingCopyFault::Rewritten;
    lastError_ = FileSetError{FileSetFailure::None, workingPath_, 0, wxString()};
    wxLogTrace(wxS("orvex.file"), wxS("working copy %s was written by another program: not saved"), workingPath_);
    return false;
}

bool ModelFile::PassesCheck(const wxString& copy, const CopyProgress& progress) {
    wxString found;
    if (DatabaseFileSet(copy).PassesQuickCheck(progress, found))
        return true;
    fault_ = WorkingCopyFault::Damaged;
    lastError_ = FileSetError{FileSetFailure::None, workingPath_, 0, found};
    wxLogTrace(wxS("orvex.file"), wxS("copy %s of working copy %s fails the check (%s): not saved"), copy, workingPath_,
               found);
    return false;
}

bool ModelFile::IsModelCopy(const wxString& copy) {
    fault_ = ContentFault(copy);
    if (fault_ == WorkingCopyFault::None)
        return true;
    lastError_ = FileSetError{FileSetFailure::None, workingPath_, 0, wxString()};
    wxLogTrace(wxS("orvex.file"), wxS("copy %s of working copy %s is no model (%d): not saved"), copy, workingPath_,
               static_cast<int>(fault_));
    return false;
}

ModelFileSave ModelFile::CopyTo(const wxString& target, const CopyProgress& progress) {
    if (workingPath_.empty())
        return ModelFileSave::NoWorkingCopy;
    if (IsReadOnly(target))
        return ModelFileSave::ReadOnly;
    wxLogNull quiet;
    lastError_ = FileSetError();
    // The save reads the copy by its name: a name another program took
    // would put that program's file in place of the user's.
    if (!IsTheModel() || !IsAsLeft())
        return ModelFileSave::NotTheModel;
    // Judged again once it was read, before it takes the user's file's
    // place: another program may have taken the name, or written into the
    // copy, meanwhile. What the copy holds is read whole, as no check of
    // names and times sees a page the disk itself spoilt.
    const CopyFilter filter = [this, &progress](const wxString& copy) {
        if (!IsTheModel() || !IsAsLeft())
            return false;
        const bool model = !savedCopyFilter_ || savedCopyFilter_(copy);
        // A damaged copy can fail the filter's own work as well: the check
        // then says why. Bytes that are no database at all are the
        // filter's to judge.
        if (fault_ == WorkingCopyFault::None && HasSQLiteHeader(copy) && !PassesCheck(copy, progress))
            return false;
        return model;
    };
    FileSetStamp known = userFile_;
    const bool saved = ReplaceFileWithCopy(workingPath_, target, progress, filter, &lastError_, judgedSides_, &known);
    if (!saved && fault_ != WorkingCopyFault::None)
        return ModelFileSave::NotTheModel;
    // What another program made of the file is only taken as known once the
    // user says so.
    if (!saved && lastError_.failure == FileSetFailure::Changed) {
        changedFile_ = known;
        return ModelFileSave::Changed;
    }
    userFile_ = known;
    changedFile_ = FileSetStamp();
    return saved ? ModelFileSave::Saved : ModelFileSave::WriteFailed;
}
