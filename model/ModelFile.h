// The temporary working copy in which an open model is edited.
#pragma once

#include "model/SafeFileCopy.h"
#include "storage/DBManager.h"
#include "storage/DatabaseFileSet.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <functional>
#include <utility>
#include <vector>

class wxFile;

/// What a save of the working copy came to.
enum class ModelFileSave : int {
    Saved = 0,
    NoUserFile = 1,    ///< a new model: the window side asks where first
    NoWorkingCopy = 2, ///< nothing to write, and the user's file is left alone
    WriteFailed = 3,   ///< the user's file is as it was before
    ReadOnly = 4,      ///< the user's file may not be written and is left alone
    Changed = 5,       ///< another program changed the user's file, which is left alone
    NotTheModel = 6,   ///< the working copy is not the model open (GetWorkingCopyFault); the user's file is left alone
};

/// What a save found wrong with the working copy it was to put in place of
/// the user's file.
enum class WorkingCopyFault : int {
    None = 0,
    Gone = 1,         ///< its name leads to no file
    OtherFile = 2,    ///< its name leads to a file other than the one the model is open on
    NotADatabase = 3, ///< what it holds is empty, or no database SQLite opens
    NoModel = 4,      ///< a database without the model's tables
    Rewritten = 5,    ///< someone else wrote into it since the model's own last change
    Damaged = 6,      ///< its copy about to replace the user's file fails SQLite's check
};

/// A working copy found in the temporary folder whose program has gone.
struct LeftWorkingCopy {
    wxString path;
    /// The name of the model it was a copy of ("New Model" when unknown).
    wxString modelName;
    /// When it was last written.
    wxDateTime time;
    /// Whether it was old enough to be removed, and was.
    bool removed = false;
    /// Whether a logout kept it (it stays until the user deletes it).
    bool kept = false;
};

/// The points a logout's Keep passes, at which a kill may cut it off: the
/// copy's name file lies in the kept folder, a block of a copy across file
/// systems is written, the whole copy is at its kept name, the working copy
/// is gone from the temporary folder.
enum class KeepStep : int {
    NameWritten = 0,
    BlockCopied = 1,
    CopyPlaced = 2,
    WorkingCopyRemoved = 3,
};
using KeepStepHook = std::function<void(KeepStep)>;
/// Told as every Keep passes each step (nothing by default); answers the
/// hook it replaces. For tests that cut a Keep off at a chosen step.
KeepStepHook SetKeepStepHook(KeepStepHook hook);

/// The user's model file is never edited in place: it is copied to a
/// private temporary file ("~OVX<process id>-<random>" in the program's
/// private folder, see PrivateFolder), the database works on that copy, Save writes it back and Close
/// deletes it. A new model starts as an empty temporary file with no user's
/// file behind it. Beside the copy a hidden side file names the user's file,
/// so that a copy left by a program that was killed can be told apart.
class ModelFile final {
public:
    ModelFile() = default;
    /// Removes the working copy, if any.
    ~ModelFile();

    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;

    /// Closes the current copy and makes an empty one for a new model. The
    /// answer is that of the close; the working path stays empty when the
    /// close failed or no temporary file could be made.
    bool NewWorkingCopy();
    /// Closes the current copy and copies the last committed state of the
    /// user's file into a new one (DatabaseFileSet::CopyCommittedTo): once,
    /// under SQLite's lock, in rollback-journal mode, with nothing beside
    /// it; the user's file and what lies beside it are left as they are. A
    /// state recovered from a journal or a log is checked as a model file
    /// before it is taken. When the copy fails or is refused the new file is
    /// removed, nothing is bound (a later Save cannot write over the user's
    /// file) and GetLastError says why. Once bound, the stale temporaries
    /// of killed saves beside the user's file are removed
    /// (RemoveLeftSaveFiles). Shows nothing. progress, when given, is told
    /// after each block copied.
    bool OpenWorkingCopy(const wxString& path, const CopyProgress& progress = CopyProgress());
    /// Removes the working copy; true when there was none. Both paths are
    /// cleared in every case.
    bool Close();
    /// Lets go of the working copy so that the next start names it: it and
    /// its side file move into folder (made, private, when missing) under
    /// the copy's name with ".orvex" added, so that it opens as any model
    /// file does. The name file goes first and the copy whole after it
    /// (DatabaseFileSet::MoveTo), so that a kill at any step leaves one
    /// whole copy under a listed name, with its model's name, at one place
    /// or the other (or at both, which the next start's sweep settles).
    /// A copy whose bytes equal the user's file holds nothing
    /// unsaved and is removed instead. A copy that cannot be moved stays
    /// where it is. Answers where the copy now is, or the empty text when
    /// nothing was kept. The user's file is untouched.
    wxString Keep(const wxString& folder);
    /// Writes the working copy's committed state over the user's file (see
    /// ReplaceFileWithCopy). Only the model open is put there: a working
    /// copy whose name no longer leads to the file the model was opened on
    /// (another program removed or replaced it), that someone else wrote
    /// into since the model's own last change (SetOwnWritesCheck), whose
    /// copy fails SQLite's quick check, or whose committed state a
    /// saved-copy filter refused as no model (IsModelCopy), is NotTheModel,
    /// and the user's file is not touched. A failure leaves the user's file as it was, or
    /// as SQLite recovers it, and GetLastError says why where it can; so does a file without write permission
    /// (ReadOnly), which a rename would otherwise replace. A user's file
    /// that is no longer the one the open read or the last save wrote
    /// (another program changed or replaced it, before the save or while it
    /// waited) is Changed, until AcceptChangedFile. progress, when given, is
    /// told after each block written.
    ModelFileSave Save(const CopyProgress& progress = CopyProgress());
    /// The user agreed to replace the user's file as the last Save that came
    /// to Changed found it: the next Save replaces it while it stays so.
    void AcceptChangedFile();
    /// Binds to the path and writes the working copy there. The binding
    /// stays when the write fails, so that the next Save tries the same
    /// place again.
    ModelFileSave SaveAs(const wxString& path, const CopyProgress& progress = CopyProgress());
    /// Whether the working copy is still as the model's own last change left
    /// it, nobody else having written into it since (none by default, which
    /// takes it as so). Save and SaveAs ask before they read the copy and
    /// again once its copy is written; when not, they are NotTheModel with
    /// Rewritten. It stays through Close and reopening.
    void SetOwnWritesCheck(std::function<bool()> check) { ownWritesCheck_ = std::move(check); }
    /// Runs on every copy that Save and SaveAs write, before it replaces the
    /// user's file (none by default); it stays through Close and reopening.
    void SetSavedCopyFilter(CopyFilter filter) { savedCopyFilter_ = std::move(filter); }
    /// For the saved-copy filter of a window whose files are all models:
    /// whether copy, the working copy's committed state about to replace the
    /// user's file, is a database SQLite opens with the model's tables. When
    /// not, the Save answers NotTheModel with what is wrong.
    bool IsModelCopy(const wxString& copy);
    /// Whether the working copy's name still leads to the file this program
    /// made there and opened: the same device and inode. False without a
    /// working copy.
    bool IsWorkingCopyInPlace() const;
    /// Puts the working copy back under a new private name after its name
    /// came to lead elsewhere: a fresh empty private file is made
    /// (exclusively, readable by its owner only), fill writes the model into
    /// it (from the connection still open on the old file), and once it
    /// holds a database with the model's tables it is the working copy, with
    /// a name file of its own. The old name, and whatever now lies at it, is
    /// left alone; only the old name file goes, when it is still the one
    /// this program wrote. False, with the new file removed and the working
    /// copy as it was, when any step fails.
    bool PutBackWorkingCopy(const std::function<bool(const wxString& target)>& fill);
    /// What the last Save that came to NotTheModel found.
    WorkingCopyFault GetWorkingCopyFault() const { return fault_; }
    /// The user's path, or "New Model" for a model without one.
    wxString GetDisplayPath() const;
    wxString GetWorkingPath() const { return workingPath_; }

    wxString GetUserPath() const { return userPath_; }

    /// Why the last open, new copy or save failed (None when it did not, or
    /// when the reason is only that the write failed).
    const FileSetError& GetLastError() const { return lastError_; }
    /// For an open refused as Damaged: what the check of the recovered copy
    /// found (Model when SQLite's own check refused it).
    ModelFileKind GetRecoveredCheckKind() const { return recoveredCheckKind_; }

    /// Name of a model that has no file yet.
    static const wxChar* NewModelName();

    /// Whether the file exists and may not be written: no write permission
    /// for this user, or none for anybody (which the superuser would ignore).
    static bool IsReadOnly(const wxString& path);

    /// The working copies of this user whose program is no longer running,
    /// in folder (the temporary folder) and in the private folders that
    /// runs which ended without closing left in it; those last written more
    /// than removeAfterSeconds ago are removed with their side files and
    /// journals, and so are side files whose copy is gone. Only these names
    /// are removed: anything else in such a folder stays, and so does the
    /// folder, which goes only when it holds nothing but its mark
    /// (PrivateFolder::RemoveIfEmpty). A copy that a cut-off Keep already
    /// put whole into keptFolder is removed and not listed: it is listed
    /// once, from there.
    static std::vector<LeftWorkingCopy> SweepLeftWorkingCopies(const wxString& folder, long removeAfterSeconds,
                                                               const wxString& keptFolder = wxString());
    /// Where Keep puts the copies a logout keeps: "orvex-uvr" in
    /// $XDG_STATE_HOME, or in ~/.local/state when that is unset or relative.
    /// Not in the temporary folder, which a boot may empty.
    static wxString KeptCopiesFolder();
    /// Every copy Keep left in folder for this user, oldest first. Nothing
    /// is removed, however old.
    static std::vector<LeftWorkingCopy> ListKeptCopies(const wxString& folder);
    /// Everything a start offers: the copies logouts kept in keptFolder
    /// (ListKeptCopies), then those killed runs left in tempFolder
    /// (SweepLeftWorkingCopies, which removes those older than
    /// removeAfterSeconds), each once; side files whose copy is gone and the
    /// temporaries of cut-off Keeps are removed from both folders first.
    static std::vector<LeftWorkingCopy> FindLeftCopies(const wxString& tempFolder, const wxString& keptFolder,
                                                       long removeAfterSeconds);
    /// Removes from folder the side files of this user (the hidden name
    /// file, a journal or a log) whose working copy is gone (the user
    /// deleted a kept copy, say) and whose program is no longer running,
    /// and the temporaries of a cut-off Keep (RemoveStaleSaveFiles).
    /// Answers how many side files went.
    static int RemoveLoneSideFiles(const wxString& folder);
    /// Whether a file's name is that of a working copy, in the temporary
    /// folder or kept.
    static bool IsWorkingCopyName(const wxString& fullName);

private:
    ModelFileSave CopyTo(const wxString& target, const CopyProgress& progress);
    /// Makes an empty private working copy named for this process.
    wxString CreateWorkingFile(wxFile* file);
    /// Records the user's path beside the working copy.
    void WriteSideFile();
    /// Records which file the working copy is, as it was made or copied.
    void RecordWorkingCopy();
    /// Whether the working copy's name still leads to the file the model is
    /// open on; fault_ and lastError_ say why not.
    bool IsTheModel();
    /// Whether the working copy is as the model's own last change left it;
    /// fault_ and lastError_ say when not.
    bool IsAsLeft();
    /// Whether copy, about to replace the user's file, passes SQLite's quick
    /// check, with progress told while it reads; fault_ and lastError_ say
    /// when not.
    bool PassesCheck(const wxString& copy, const CopyProgress& progress);
    /// Removes the working copy and its side files, when its name still
    /// leads to the file made there; only the name file otherwise.
    bool RemoveWorkingCopy();

    wxString workingPath_;
    wxString userPath_;
    CopyFilter savedCopyFilter_;
    std::function<bool()> ownWritesCheck_;
    FileSetError lastError_;
    ModelFileKind recoveredCheckKind_ = ModelFileKind::Model;
    /// The user's file with the side files the open judged sound, as they
    /// were then.
    FileSetStamp judgedSides_;
    /// The user's file as the open read it or the last save left it.
    FileSetStamp userFile_;
    /// What the last Save that came to Changed found there instead.
    FileSetStamp changedFile_;
    /// The file the working copy is: its device and inode when made.
    unsigned long long workingDevice_ = 0;
    unsigned long long workingInode_ = 0;
    bool workingRecorded_ = false;
    WorkingCopyFault fault_ = WorkingCopyFault::None;
};
