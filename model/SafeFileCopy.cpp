#include "model/SafeFileCopy.h"

#include "storage/DBManager.h"
#include "storage/DatabaseFileSet.h"
#include "storage/PrivateFolder.h"
#include "storage/ProgramFileNames.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

const wxChar* const SaveTempFilePrefix = ProgramFileNames::TemporaryPrefix();
const wxChar* const SaveCheckCopyPrefix = ProgramFileNames::CheckCopyPrefix();

namespace {

const char* const kTrace = "orvex.save";

// Only for temporaries whose process cannot be asked: older names without
// it, or a save from another machine sharing the folder.
constexpr long kStaleSaveSeconds = ProgramFileNames::kLeftRunSeconds;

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

// Flushes a folder's entries, so that a rename inside it is on the disk.
// File systems that cannot sync a folder say so with EINVAL; that is no
// failure of the save.
bool SyncFolderPath(const std::string& folder) {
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

SaveStepHook& StepHook() {
    static SaveStepHook hook;
    return hook;
}

void Passed(SaveStep step) {
    if (StepHook())
        StepHook()(step);
}

// What SQLite would play into the user's file from beside it (a journal
// another program's commit left, a log), judged as an open judges it before
// any of it touches that file: recovered on a private copy, then SQLite's
// check and the model file's own. Anything else beside the file is nothing
// SQLite plays, and settling only removes it.
bool JudgeSideFiles(const DatabaseFileSet& set, const CopyProgress& progress, const FileSetStamp& judged,
                    FileSetError& why) {
    if (!set.NeedsRecovery())
        return true;
    // The same side files beside the same file were judged when the model
    // was opened from them: the copy would only say that again, and needs
    // room the temporary folder may not have beside the working copy.
    if (judged.taken && judged == set.GetStamp())
        return true;
    int systemError = 0;
    const wxString folder = PrivateFolder::Path(&systemError);
    if (folder.empty()) {
        why = FileSetError{FileSetFailure::WriteCopy, wxFileName::GetTempDir(), systemError, wxString()};
        return false;
    }
    // mkostemp makes it 0600, in a folder nobody else can enter. Named for
    // this machine too: a sweep on another one sharing the temporary folder
    // must not take it while this save runs.
    std::string pattern(ProgramFileNames::CheckCopyPattern(folder).fn_str());
    const int fd = mkostemp(&pattern[0], O_CLOEXEC);
    if (fd < 0) {
        why = FileSetError{FileSetFailure::WriteCopy, folder, errno, wxString()};
        return false;
    }
    close(fd);
    const wxString copy(pattern.c_str(), *wxConvFileName);
    const bool sound = CopyCommittedModel(set, copy, progress, why);
    if (!sound)
        wxLogTrace(kTrace, "%s would not leave a model in %s", why.path, set.GetRealPath());
    DatabaseFileSet(copy).RemoveSideFiles();
    unlink(pattern.c_str());
    return sound;
}

} // namespace

bool CopyCommittedModel(const DatabaseFileSet& set, const wxString& target, const CopyProgress& progress,
                        FileSetError& error, ModelFileKind* kind, FileSetStamp* judged) {
    if (judged)
        *judged = FileSetStamp();
    const FileSetStamp before = set.GetStamp();
    bool recovered = false;
    if (!set.CopyCommittedTo(target, progress, recovered, error))
        return false;
    if (!recovered)
        return true;
    // What SQLite recovered from a side file is judged as the file itself
    // would be, before anything trusts it.
    const ModelFileCheck check = CheckModelFile(target);
    if (kind)
        *kind = check.kind;
    if (check.kind == ModelFileKind::Model) {
        if (judged && set.GetStamp() == before)
            *judged = before;
        return true;
    }
    const wxString journal = set.GetSidePath(DatabaseSideFile::Journal);
    error = FileSetError{FileSetFailure::Damaged,
                         wxFileExists(journal) ? journal : set.GetSidePath(DatabaseSideFile::Log), 0, wxString()};
    return false;
}

SaveStepHook SetSaveStepHook(SaveStepHook hook) {
    SaveStepHook previous = std::move(StepHook());
    StepHook() = std::move(hook);
    return previous;
}

bool SyncFolder(const wxString& folder) {
    return SyncFolderPath(std::string(folder.fn_str()));
}

int RemoveStaleSaveFiles(const wxString& folder, long maxAgeSeconds) {
    const std::string dirPath(folder.fn_str());
    DIR* dir = opendir(dirPath.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const ProgramFileNames::ParsedName parsed = ProgramFileNames::Parse(wxString(name.c_str(), *wxConvFileName));
        if (parsed.kind != ProgramFileNames::NameKind::Temporary)
            continue;
        const std::string path = dirPath + "/" + name;
        struct stat st {};
        // lstat: a link that happens to carry the prefix is not ours to
        // follow; another user's temporary is not ours to judge.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid())
            continue;
        if (ProgramFileNames::HasRunEnded(parsed, st.st_mtime, maxAgeSeconds) && unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

int RemoveLeftSaveFiles(const wxString& modelPath) {
    const std::string real(DatabaseFileSet(modelPath).GetRealPath().fn_str());
    if (real.empty())
        return 0;
    return RemoveStaleSaveFiles(wxString(FolderOf(real).c_str(), *wxConvFileName), kStaleSaveSeconds);
}

bool StillAsKnown(const FileSetStamp& known, const FileSetStamp& found) {
    if (!known.taken || !found.files[0].exists)
        return true;
    // An empty log holds no commit: a reader in log mode leaves one behind.
    // Its change time is not the writers' alone: SQLite run by the
    // superuser hands the log to the file's owner as it opens it, which a
    // read does too.
    const auto commitsIn = [](const FileSetStamp::File& log) {
        FileSetStamp::File commits = log.exists && log.size > 0 ? log : FileSetStamp::File();
        commits.changedSeconds = 0;
        commits.changedNanoseconds = 0;
        return commits;
    };
    return known.files[0] == found.files[0] && commitsIn(known.files[2]) == commitsIn(found.files[2]);
}

bool ReplaceFileWithCopy(const wxString& source, const wxString& target, const CopyProgress& progress,
                         const CopyFilter& filter, FileSetError* error, const FileSetStamp& judged,
                         FileSetStamp* known) {
    FileSetError unused;
    FileSetError& why = error ? *error : unused;
    const wxFileName targetName(target);
    if (!targetName.IsOk() || targetName.GetFullName().empty())
        return false;

    const DatabaseFileSet targetSet(target);
    const std::string real(targetSet.GetRealPath().fn_str());
    if (real.empty())
        return false;
    // A folder where SQLite keeps the journal would make the saved file one
    // that no SQLite program opens: nothing is written.
    if (!targetSet.CheckNothingInTheWay(why))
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

    // A change another program has under way on the file is its own:
    // nothing here or beside the file is touched until that is done.
    if (exists && !targetSet.WaitWhileWritten(progress, why))
        return false;

    const wxString folderName = wxString(folder.c_str(), *wxConvFileName);
    RemoveStaleSaveFiles(folderName, kStaleSaveSeconds);

    // The new content goes next to the real file so that the final rename
    // stays inside one file system and replaces the file in one step. Its
    // name is short whatever the model's: a file name near the system's
    // limit must still be savable.
    // mkostemp itself: the toolkit's temporary names drop whatever follows
    // the last dot of the prefix, which would lose the prefix's own dot and
    // the owner.
    std::string pattern(ProgramFileNames::OwnedTemporaryPattern(wxString(folder.c_str(), *wxConvFileName)).fn_str());
    const int fd = mkostemp(&pattern[0], O_CLOEXEC);
    if (fd < 0) {
        // A folder renamed away or removed since the model was opened: no
        // permission of the user's can bring it back.
        if (errno == ENOENT || errno == ENOTDIR)
            why = FileSetError{FileSetFailure::NoFolder, folderName, errno, wxString()};
        return false;
    }
    wxFile copy;
    copy.Attach(fd);
    const wxString temporary(pattern.c_str(), *wxConvFileName);

    bool ok = DatabaseFileSet(source).WriteCommittedInto(copy, progress, why);
    // What was refused there is the new copy's, which the box names.
    if (!ok && why.failure == FileSetFailure::WriteCopy && why.path.empty())
        why.path = temporary;
    if (ok && exists)
        KeepOwner(copy.fd(), existing);
    // After the owner: a change of owner clears the set-id bits.
    ok = ok && fchmod(copy.fd(), mode) == 0;
    ok = copy.Close() && ok;
    ok = ok && (!filter || filter(temporary));
    if (ok)
        Passed(SaveStep::CopyWritten);
    // The old file is made whole on its own before the rename: a journal
    // left beside it would otherwise be played onto the new content, and
    // removing it first would leave the old content half-written. SQLite's
    // own recovery is safe to cut off at any point, but only what was judged
    // sound is played in: another model's journal would damage the file,
    // which is then left as it is and the save refused.
    ok = ok && JudgeSideFiles(targetSet, progress, judged, why);
    if (ok)
        Passed(SaveStep::SideFilesJudged);
    // What the file must still be under the lock the rename is made under.
    // Where settling writes the file itself, the file is compared before
    // that, and what the settling left is what must still be there.
    const bool compare = known && known->taken;
    FileSetStamp expected = compare ? *known : FileSetStamp();
    const auto changed = [&](const FileSetStamp& found) {
        why = FileSetError{FileSetFailure::Changed, targetSet.GetRealPath(), 0, wxString()};
        wxLogTrace(kTrace, "%s changed since it was last read or written", targetSet.GetRealPath());
        *known = found;
        return false;
    };
    if (ok && compare && targetSet.SettlingWrites()) {
        const FileSetStamp found = targetSet.GetStamp();
        // Written by this save: the file as it now knows it.
        const auto settled = [&] {
            *known = expected = targetSet.GetStamp();
            return true;
        };
        ok = StillAsKnown(expected, found) ? targetSet.SettleInPlace(why, progress, settled) : changed(found);
    }
    // Renamed before the file's lock goes: another program must not start
    // a change on the old file between the two, and one it committed while
    // this save waited is seen here.
    const auto rename = [&] {
        if (compare) {
            const FileSetStamp found = targetSet.GetStamp();
            if (!StillAsKnown(expected, found))
                return changed(found);
        }
        Passed(SaveStep::OldFileSettled);
        if (std::rename(temporary.fn_str(), real.c_str()) != 0) {
            why = FileSetError{FileSetFailure::Replace, targetSet.GetRealPath(), errno, wxString()};
            return false;
        }
        // At once: another program that opens the new file takes longer
        // than this to write it.
        if (known)
            *known = targetSet.GetStamp();
        return true;
    };
    ok = ok && targetSet.SettleInPlace(why, progress, rename);
    if (!ok) {
        wxRemoveFile(temporary);
        return false;
    }
    Passed(SaveStep::Renamed);
    if (!SyncFolderPath(folder)) {
        wxLogTrace(kTrace, "folder of the saved file not flushed (errno %d)", errno);
        return false;
    }
    return true;
}
