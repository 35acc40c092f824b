// A database on disk as SQLite sees it: the file its path resolves to and
// what SQLite keeps beside that file while it writes it.
#pragma once

#include <wx/filefn.h>
#include <wx/string.h>

#include <functional>

class wxFile;
struct sqlite3;

/// Told after each block of a copy: bytes copied so far, bytes in all.
using CopyProgress = std::function<void(wxFileOffset copied, wxFileOffset total)>;
/// The total a CopyProgress is told, with nothing copied, while another
/// program's lock is waited for: a window can say what the step waits for.
constexpr wxFileOffset kWaitingForOtherProgram = -1;

/// What SQLite keeps beside a database: the rollback journal, the
/// write-ahead log and the log's index.
enum class DatabaseSideFile : int {
    Journal = 0,
    Log = 1,
    LogIndex = 2,
};

/// Why something done to a set failed.
enum class FileSetFailure : int {
    None = 0,
    ReadFile = 1,      ///< the database file cannot be read
    ReadSideFile = 2,  ///< a journal or log that SQLite would read cannot be
    WriteCopy = 3,     ///< a file of this program's could not be made or written
    Recover = 4,       ///< SQLite could not bring a copy to its committed state
    Damaged = 5,       ///< the state recovered from a side file fails SQLite's own check
    Busy = 6,          ///< another program holds the file in the middle of a commit
    SideFileInWay = 7, ///< where SQLite keeps a side file lies something that is no file
    Remove = 8,        ///< a side file could not be removed
    Writing = 9,       ///< another program holds a change to the file that it has not finished
    NoFolder = 10,     ///< the folder the file is to be in is not there
    Replace = 11,      ///< the new file could not take the old one's name
    Changed = 12,      ///< the file is no longer the one this program last read or wrote
};

/// A failure, where it was met and why.
struct FileSetError {
    FileSetFailure failure = FileSetFailure::None;
    /// The file concerned: the database, a side file, or a private copy.
    wxString path;
    /// errno, 0 where SQLite gave the reason.
    int systemError = 0;
    /// SQLite's own text, where it gave one.
    wxString detail;
};

/// What a database file and its journal and log were when looked at: two
/// equal stamps mean that none of them was written, replaced, made or
/// removed in between.
struct FileSetStamp {
    struct File {
        bool exists = false;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        long long changedSeconds = 0;
        long changedNanoseconds = 0;
        bool operator==(const File& other) const;
    };
    /// The file, its journal, its log; nothing at all for a set never looked at.
    File files[3];
    bool taken = false;
    bool operator==(const FileSetStamp& other) const;
    bool operator!=(const FileSetStamp& other) const { return !(*this == other); }
};

/// A database file and its side files, as one thing. The path is resolved
/// once as the kernel resolves it (links followed component by component, a
/// ".." taken where the links before it lead), so the file is the one SQLite
/// opens and the side files are the ones beside it, where SQLite looks.
/// Every check, copy, recovery, move and removal of a model file's side
/// files goes through this type.
class DatabaseFileSet final {
public:
    explicit DatabaseFileSet(const wxString& path);

    const wxString& GetPath() const { return path_; }
    /// The file the path resolves to, absolute, with no link and no ".."
    /// left in it (the end may not exist yet: a new name, or what a dangling
    /// link names); empty when the links loop or cannot be read.
    const wxString& GetRealPath() const { return real_; }
    wxString GetSidePath(DatabaseSideFile side) const;

    /// The file, its journal and its log as they are now.
    FileSetStamp GetStamp() const;

    /// Whether a journal or a log that is not empty lies beside the file.
    bool HasSideContent() const;

    /// Whether the file's committed state differs from its bytes, or cannot
    /// be read without writing: SQLite finds a hot journal, or a log with
    /// content. Judged by SQLite itself, read-only: a journal SQLite would
    /// not take as hot (a zeroed header, say) does not count.
    bool NeedsRecovery() const;

    /// The first side file SQLite would read that cannot be read (no
    /// permission, a folder in its place); false with error filled, true
    /// when all can be.
    bool CheckSideFilesReadable(FileSetError& error) const;

    /// Copies the last committed state into target, an empty file of this
    /// program's that nobody else can reach. A file SQLite can read as it
    /// lies is copied under SQLite's read lock, so that a commit by another
    /// program cannot tear the copy; a file in log mode with its log goes
    /// through SQLite's backup under the log's lock. A writer that holds the
    /// file is waited for as SQLite waits, with progress told (0 of 0), and
    /// is then Busy. A hot journal is copied beside target under a reader's
    /// lock and SQLite rolls it back there; a file changed meanwhile is
    /// copied anew, and after a few tries is Busy. The user's file is never
    /// written. target always ends in rollback-journal mode with nothing
    /// beside it. recovered tells whether side files made the state, which
    /// has then passed SQLite's quick check (Damaged otherwise, naming the
    /// side file); progress is told during the check too.
    bool CopyCommittedTo(const wxString& target, const CopyProgress& progress, bool& recovered,
                         FileSetError& error) const;

    /// Whether SQLite's quick check of the file, read-only, finds nothing
    /// wrong; found holds the first thing it found otherwise (or why it
    /// could not run). progress is told (0 of 0) while it reads.
    bool PassesQuickCheck(const CopyProgress& progress, wxString& found) const;

    /// Writes the file's bytes into out under SQLite's read lock, through
    /// SQLite's own handle; a writer is waited for with progress told. Only for a set with nothing to recover, in
    /// rollback-journal mode (this program's working copies): anything else
    /// fails, as a byte copy would not hold the committed state.
    bool WriteCommittedInto(wxFile& out, const CopyProgress& progress, FileSetError& error) const;

    /// Waits while another program holds a change to the file that it has
    /// not finished (SQLite's reserved lock, which a change holds through
    /// its pending and exclusive ones; a connection of this process counts
    /// too), telling progress (0 of 0) as a busy open does and as long as it
    /// waits; then Writing. The lock is only looked at, by SQLite: nothing
    /// is locked, written or removed. A file that is not there, or no
    /// regular file, has no writer.
    bool WaitWhileWritten(const CopyProgress& progress, FileSetError& error) const;

    /// Makes the file whole on its own: SQLite plays what lies beside it
    /// into it (a hot journal rolled back, a log written in) and the file is
    /// left in rollback-journal mode with nothing beside it. Beside a file
    /// that is no database the side files are removed: nothing can be lost.
    /// Writes the file: for a file about to be replaced. A database is
    /// settled under SQLite's reserved lock, taken as SQLite takes it (a
    /// change another program has under way is waited for with progress
    /// told, then Writing, and nothing beside the file is removed; readers
    /// read on), and whileHeld, when given, runs before that lock goes, so
    /// that no other program starts a change between the two; its false is
    /// the answer. A file SQLite can open only to read cannot be held so:
    /// a change under way is waited for as above, then it is Replace with
    /// the system's reason, and nothing is removed or run.
    bool SettleInPlace(FileSetError& error, const CopyProgress& progress = CopyProgress(),
                       const std::function<bool()>& whileHeld = std::function<bool()>()) const;

    /// Whether SettleInPlace would write the file itself: a journal or a
    /// log to play into it, or log mode to leave.
    bool SettlingWrites() const;

    /// Removes the side files; true when none is left.
    bool RemoveSideFiles() const;

    /// Moves the set to target (a name with nothing at it or beside it),
    /// never replacing anything: the side files are placed first, then the
    /// file, and only then are the old names removed, so that a kill at any
    /// step leaves a whole set at one place or the other. Across file
    /// systems each file is copied under a temporary name of this process
    /// (ProgramFileNames::OwnedTemporaryPattern) in target's folder, flushed
    /// and then renamed into place. progress is told after each block of
    /// the file's copy; whole, once the whole set is at target and before
    /// the old names go.
    bool MoveTo(const wxString& target, const CopyProgress& progress = CopyProgress(),
                const std::function<void()>& whole = std::function<void()>()) const;

    /// Where SQLite keeps a side file lies something that is not a regular
    /// file (a folder, say): SQLite could open no file here. False with
    /// error filled.
    bool CheckNothingInTheWay(FileSetError& error) const;

private:
    /// Puts a regular copy of what a linked journal or log names in the
    /// link's place.
    bool MaterializeLinkedSides(FileSetError& error) const;

    wxString path_;
    wxString real_;
};

/// Writes the committed state of the database open on source into target,
/// an empty file, through SQLite's backup; target is opened through the
/// program's file layer, as every database file is.
bool BackupInto(sqlite3* source, const wxString& target, FileSetError& error);

/// A path as an SQLite URI: every byte that could end or change the path
/// part ("?", "#", "%") or is not plain ASCII is percent-encoded.
wxString SQLiteFileUri(const wxString& path);
/// A value for an SQLite URI's query (after "name="), encoded the same way.
wxString SQLiteUriQueryValue(const char* text);
