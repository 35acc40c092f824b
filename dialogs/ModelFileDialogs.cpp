/*
 * Turns the model file's opens and saves into dialogs: choosing a path, showing progress while a
 * save writes, and explaining in a message box why an open or save failed. SaveModelFile and
 * SaveModelFileAs run the write through WriteShowingProgress and hand its outcome to Report, which
 * may ask the user and then call back into SaveModelFileAs or SaveModelFile. The failure words
 * come from ModelFileFailureText, which looks at the working copy's fault first (only when saving)
 * and then at the kind of FileSetError, with WithReason adding the system's or the database
 * library's reason. The two choosers are function-local statics that tests can replace, and every
 * box needs a parent window: without one, nothing is shown and a failure just returns false.
 */
#include "dialogs/ModelFileDialogs.h"

#include "dialogs/ProgressShower.h"
#include "platform/ProductSettingsKeys.h"

#include "storage/PrivateFolder.h"
#include "storage/SchemaTables.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Label and pattern pairs separated by '|', as wxFileDialog takes them. The model pattern comes
// first, so the dialog opens filtered on it.
const wxChar* const kModelFileFilter = wxS("Orvex Models (*.orvex)|*.orvex|All Files (*.*)|*.*");
// The verb fills ModelFileErrorText's "Error %s the model", giving "Error saving the model".
const wxChar* const kSavingVerb = wxS("saving");

// Declared ahead because Report, above its definition, already uses it.
wxString WithReason(const wxString& text, const FileSetError& error);

// A function-local static, so the hook exists from its first use whatever the order of static
// construction. It stays empty until SetOpenModelFileChooser fills it, and an empty std::function
// tests false, so the native dialog is used.
ModelFileChooser& OpenChooser() {
    static ModelFileChooser chooser;
    return chooser;
}

ModelFileChooser& SaveChooser() {
    static ModelFileChooser chooser;
    return chooser;
}

// The path is written only when the dialog ends with OK. On a cancel it keeps whatever the caller
// passed in.
bool ShowModelFileDialog(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName,
                         const wxString& title, long style) {
    wxFileDialog dialog(parent, title, folder, fileName, kModelFileFilter, style);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

// A big model takes a while to write: a dialog keeps the windows painted
// meanwhile, over the window that asked (none without one). It is gone by
// the time the outcome is reported.
ModelFileSave WriteShowingProgress(wxWindow* parent, const wxString& path,
                                   const std::function<ModelFileSave(const CopyProgress&)>& write) {
    // With no window to put the dialog over, the write runs with a default-made CopyProgress and
    // no dialog is shown.
    if (!parent)
        return write(CopyProgress());
    const wxString saving = wxString::Format(_("Saving '%s'..."), path);
    ProgressShower progress(parent, saving);
    // A wait for another program can outlast the user's patience: the
    // dialog says what it waits for, and goes back once the save goes on.
    bool waiting = false;
    // The callback receives the bytes done and the total. `waiting` flips only when the wait
    // marker appears or goes, so SetMessage runs once per change, not on every tick. For example,
    // the first call with all equal to kWaitingForOtherProgram switches the message, later such
    // calls leave it alone, and the first normal total switches it back to the saving text.
    return write([&](wxFileOffset done, wxFileOffset all) {
        if ((all == kWaitingForOtherProgram) != waiting) {
            waiting = !waiting;
            progress.SetMessage(waiting ? wxString::Format(_("Saving '%s': waiting for another program to finish "
                                                             "writing it..."),
                                                           path)
                                        : saving);
        }
        // Update runs on every call, during a wait as well.
        progress.Update(done, all);
    });
}

// A failure of the write itself is the folder's: the user can only make it
// writable or choose another. A file that may not be written is named, and
// another place offered.
bool Report(ModelFileSave result, ModelFile& file, wxWindow* parent) {
    // A successful save returns true even with no parent, since there is nothing to show.
    if (result == ModelFileSave::Saved)
        return true;
    if (result == ModelFileSave::ReadOnly) {
        if (!parent)
            return false;
        // On Yes the outcome of the Save As, including its own failure boxes, becomes this call's
        // result. On No, or with no parent, the read-only file simply stays unsaved.
        const int answer = wxMessageBox(
            wxString::Format(_("The model file '%s' is read-only and was not replaced.\n\nSave the model under "
                               "another name?"),
                             file.GetUserPath()),
            ProductSettingsKeys::AppTitle, wxYES_NO | wxICON_WARNING, parent);
        return answer == wxYES && SaveModelFileAs(file, parent);
    }
    // Never replaced unasked: the other program was told its change was
    // made. No leaves both the file and the model as they are.
    if (result == ModelFileSave::Changed) {
        if (!parent)
            return false;
        const int answer = wxMessageBox(
            wxString::Format(_("The model file '%s' was changed by another program since the model was opened or "
                               "last saved.\n\nReplace it with this model?  What the other program wrote to it "
                               "will be lost."),
                             file.GetUserPath()),
            ProductSettingsKeys::AppTitle, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, parent);
        if (answer != wxYES)
            return false;
        // The change is accepted before the retry goes through SaveModelFile, which reports its
        // own outcome in turn, so a second failure gets its own box.
        file.AcceptChangedFile();
        return SaveModelFile(file, parent);
    }
    // Every other result is explained in saving words. An empty text with a WriteCopy failure that
    // carries a system error gets the generic writable-folder text plus the system's reason. For
    // example, ModelFileFailureText returns empty for WriteCopy when error.path is empty. Any
    // other empty text gets the generic text alone, and ShowModelFileError shows nothing without a
    // parent.
    const wxString why = ModelFileFailureText(file, file.GetUserPath(), true);
    const FileSetError& error = file.GetLastError();
    if (why.empty() && error.failure == FileSetFailure::WriteCopy && error.systemError != 0 && parent)
        wxMessageBox(WithReason(ModelFileErrorText(kSavingVerb, file.GetUserPath()), error),
                     ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, parent);
    else if (why.empty())
        ShowModelFileError(parent, kSavingVerb, file.GetUserPath());
    else if (parent)
        wxMessageBox(why, ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, parent);
    // Every failed result ends here as false, whether or not a box was shown.
    return false;
}

// The journal (or log) beside a model file that cannot be read.
wxString SideFileUnreadableText(const wxString& path, const wxString& side, int systemError, bool notAFile) {
    // A folder has the system's own words for it.
    if (notAFile && systemError == 0)
        return wxString::Format(_("The model file '%s' cannot be opened: '%s' lies beside it where its journal is "
                                  "kept, and it is not a file.  Rename or remove it, then open the model again."),
                                path, side);
    // Also reached when the side path is not a file but a system error was recorded: the system's
    // message then says what is wrong.
    wxString text = wxString::Format(_("The model file '%s' cannot be opened: '%s' beside it, which holds changes "
                                       "that belong in it, cannot be read."),
                                     path, side);
    if (systemError != 0)
        text += wxS("  ") + wxSysErrorMsgStr(systemError);
    return text;
}

// The disk itself refused (failing, full, over quota), where making a
// folder writable would not help.
bool IsDiskRefusal(int systemError) {
    // These errno values are the disk's refusals. EACCES and the like are left to the
    // folder-permission wording.
    return systemError == EIO || systemError == ENOSPC || systemError == EDQUOT;
}

// The system error takes precedence over the library's detail. A detail such as "disk I/O error"
// becomes "Disk I/O error." after two spaces. With neither, the text is returned unchanged.
wxString WithReason(const wxString& text, const FileSetError& error) {
    if (error.systemError != 0)
        return text + wxS("  ") + wxSysErrorMsgStr(error.systemError);
    if (error.detail.empty())
        return text;
    // The database library's own words start small and end bare.
    wxString detail = error.detail;
    // Safe to index here, since the empty detail has already returned.
    detail[0] = wxToupper(detail[0]);
    if (!detail.EndsWith(wxS(".")))
        detail += wxS(".");
    return text + wxS("  ") + detail;
}

} // namespace

// The path is cleared before either chooser runs, so a cancel leaves it empty. An empty folder
// becomes the documents folder.
bool ChooseModelFileToOpen(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName) {
    path.clear();
    if (OpenChooser())
        return OpenChooser()(parent, path, DefaultModelFolder(folder), fileName);
    return ShowModelFileDialog(parent, path, DefaultModelFolder(folder), fileName, wxS("Open Model"),
                               wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

// The choice goes into a local string, so the caller's path changes only once the chooser and the
// extension step have both accepted it.
bool ChooseModelFileToSave(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName) {
    wxString chosen;
    bool ok;
    if (SaveChooser())
        ok = SaveChooser()(parent, chosen, DefaultModelFolder(folder), fileName);
    else
        ok = ShowModelFileDialog(parent, chosen, DefaultModelFolder(folder), fileName, wxS("Save Model As"),
                                 wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // AddSaveExtension may ask a second replace question, this time about the completed name.
    // Declining it cancels the whole choice.
    if (!ok || !AddSaveExtension(parent, chosen, wxS("*.orvex")))
        return false;
    path = chosen;
    return true;
}

// wxFileDialog::AppendExtension adds the pattern's first extension only when the name has none.
// "/home/u/plan" becomes "/home/u/plan.orvex" and is checked for an existing file. "plan.txt"
// comes back unchanged and is accepted as typed. An empty path is accepted untouched.
bool AddSaveExtension(wxWindow* parent, wxString& path, const wxString& pattern) {
    if (path.empty())
        return true;
    const wxString completed = wxFileDialog::AppendExtension(path, pattern);
    if (completed == path)
        return true;
    if (wxFileName::Exists(completed)) {
        const int answer =
            wxMessageBox(wxString::Format(_("The file '%s' already exists.  Do you want to replace it?"), completed),
                         ProductSettingsKeys::AppTitle, wxYES_NO | wxICON_QUESTION, parent);
        if (answer != wxYES)
            return false;
    }
    path = completed;
    return true;
}

// A model gives an empty text, and Unreadable leaves the switch for the generic reading failure
// below.
wxString ModelFileRefusalText(const ModelFileCheck& check, const wxString& path) {
    switch (check.kind) {
        case ModelFileKind::Model:
            return wxString();
        case ModelFileKind::NotAModel:
            return wxString::Format(_("The file '%s' is not an Orvex model file and cannot be opened."), path);
        case ModelFileKind::MissingTables:
        case ModelFileKind::MissingKeys: {
            const bool missing = check.kind == ModelFileKind::MissingTables;
            wxString tables;
            // The kind picks the list: missing tables, or tables lacking their key. The names are
            // joined by ", ", so {"a", "b"} reads "a, b".
            for (const wxString& table : missing ? check.missingTables : check.tablesWithoutKey)
                tables += (tables.empty() ? wxString() : wxS(", ")) + table;
            return wxString::Format(
                missing ? _("The model file '%s' is damaged and cannot be opened.  Missing tables: %s.")
                        : _("The model file '%s' is damaged and cannot be opened.  Tables without their key: %s."),
                path, tables);
        }
        case ModelFileKind::OtherFormat:
            // FromCDouble formats the version in the C locale, so the decimal point does not
            // follow the user's locale.
            if (check.version > kCurrentSchemaVersion)
                return wxString::Format(_("The model file '%s' was saved in a newer format (%s) than this version of "
                                          "Orvex reads and cannot be opened."),
                                        path, wxString::FromCDouble(check.version));
            return wxString::Format(
                _("The model format of '%s' is unreadable by this version of Orvex and cannot be opened."), path);
        case ModelFileKind::CutShort:
            return wxString::Format(
                _("The model file '%s' is damaged and cannot be opened.  The file is shorter than its header records."),
                path);
        case ModelFileKind::SideFileUnreadable:
            return SideFileUnreadableText(path, check.sidePath, check.systemError, check.sideNotAFile);
        case ModelFileKind::Unreadable:
            break;
    }
    // Reached by Unreadable, with the system's message when one was recorded.
    wxString text = wxString::Format(_("The model file '%s' cannot be read."), path);
    if (check.systemError != 0)
        text += wxS("  ") + wxSysErrorMsgStr(check.systemError);
    return text;
}

// error.path may name the folder itself or a file in it. A file is reduced to its folder, so the
// message always names a folder. An empty path means a new model with no user file yet.
wxString WorkingCopyFailureText(const wxString& path, const FileSetError& error) {
    // The working copy, its folder or the temporary folder itself.
    const wxString folder = wxDirExists(error.path) ? error.path : wxFileName(error.path).GetPath();
    if (path.empty())
        return WithReason(
            wxString::Format(_("A new model could not be made: its working copy could not be made in the folder '%s'."),
                             folder),
            error);
    return WithReason(wxString::Format(_("The model file '%s' could not be opened: its working copy could not be made "
                                         "in the folder '%s'."),
                                       path, folder),
                      error);
}

// The working copy's fault is consulted only for a save. An open goes straight to the failure
// kind, and a fault of None falls through to it as well.
wxString ModelFileFailureText(const ModelFile& file, const wxString& path, bool saving) {
    const FileSetError& error = file.GetLastError();
    // What the save would have put in place of the user's file is not the
    // model: the working copy is named, and what is wrong with it.
    const wxString working = error.path.empty() ? file.GetWorkingPath() : error.path;
    switch (saving ? file.GetWorkingCopyFault() : WorkingCopyFault::None) {
        case WorkingCopyFault::None:
            break;
        case WorkingCopyFault::Gone:
            return wxString::Format(_("The model was not saved: its working copy '%s' was removed by another program.  "
                                      "The model file has not been changed."),
                                    working);
        case WorkingCopyFault::OtherFile:
            return wxString::Format(_("The model was not saved: another file now lies where its working copy '%s' "
                                      "was, and it is not the model.  The model file has not been changed."),
                                    working);
        case WorkingCopyFault::NotADatabase:
            return wxString::Format(_("The model was not saved: its working copy '%s' no longer holds a database.  "
                                      "The model file has not been changed."),
                                    working);
        case WorkingCopyFault::NoModel:
            return wxString::Format(_("The model was not saved: its working copy '%s' no longer holds the model's "
                                      "tables.  The model file has not been changed."),
                                    working);
        // Nothing of the copy can be trusted: the model as last saved is
        // what is left, and the box says how to get back to it.
        case WorkingCopyFault::Rewritten:
            return wxString::Format(_("The model was not saved: another program wrote into its working copy '%s' "
                                      "since the model's last change, so the copy no longer holds the model as you "
                                      "left it.  The model file has not been changed.  To go on from the model as "
                                      "last saved, close the model without saving it and open the model file again."),
                                    working);
        case WorkingCopyFault::Damaged:
            return wxString::Format(_("The model was not saved: its working copy '%s' is damaged.  The model file "
                                      "has not been changed.  To go on from the model as last saved, close the model "
                                      "without saving it and open the model file again."),
                                    working);
    }
    // Each failure gets wording for a save and for an open where the two differ. Kinds with one
    // text use it for both.
    switch (error.failure) {
        case FileSetFailure::None:
            return wxString();
        case FileSetFailure::WriteCopy: {
            // Without a path there is nothing to name. The empty text makes Report fall back to
            // the generic writable-folder message.
            if (error.path.empty())
                return wxString();
            // The save's new copy, beside the user's file, that the disk
            // refused: no permission of the folder's would help.
            const wxString real = DatabaseFileSet(path).GetRealPath();
            // The disk wording applies only when the failed copy sits in the same folder as the
            // resolved user file and errno is a disk refusal. For example, ENOSPC while writing
            // the new copy beside the file reads "its new copy ... could not be written".
            if (saving && !real.empty() && wxFileName(error.path).GetPath() == wxFileName(real).GetPath() &&
                IsDiskRefusal(error.systemError))
                return WithReason(wxString::Format(_("The model was not saved: its new copy '%s' could not be "
                                                     "written.  The model file has not been changed."),
                                                   error.path),
                                  error);
            // Only the save's check of what lies beside the user's file
            // names a private folder.
            if (saving) {
                // Any other WriteCopy failure during a save is the check copy, named by its folder
                // in the same way as in WorkingCopyFailureText.
                const wxString folder = wxDirExists(error.path) ? error.path : wxFileName(error.path).GetPath();
                return WithReason(wxString::Format(_("The model was not saved: something lies beside the model file "
                                                     "'%s', and the copy the program checks it on could not be made "
                                                     "in the folder '%s'.  The model file has not been changed."),
                                                   path, folder),
                                  error);
            }
            // When opening, a failed copy is the working copy, so the working-copy wording
            // applies.
            return WorkingCopyFailureText(path, error);
        }
        case FileSetFailure::ReadFile: {
            // A save reads the working copy, which is the program's file,
            // not the one the user named.
            const wxString working = file.GetWorkingPath();
            // The error path is compared with both the working path and its resolved real path, so
            // a failure reported through a link still counts as the working copy.
            if (saving && !working.empty() &&
                (error.path == working || error.path == DatabaseFileSet(working).GetRealPath()))
                return WithReason(wxString::Format(_("The model was not saved: its working copy '%s' cannot be "
                                                     "read.  The model file has not been changed."),
                                                   error.path),
                                  error);
            return WithReason(wxString::Format(_("The model file '%s' cannot be read."), path), error);
        }
        case FileSetFailure::ReadSideFile:
            if (saving)
                return WithReason(wxString::Format(_("The model was not saved: '%s' lies beside the model file '%s' "
                                                     "and cannot be read, so the program cannot tell whether it "
                                                     "belongs to that file.  The model file has not been changed."),
                                                   error.path, path),
                                  error);
            // A side file that cannot be read is reported as unreadable, not as a non-file, so the
            // system's message is appended when there is one.
            return SideFileUnreadableText(path, error.path, error.systemError, false);
        case FileSetFailure::Damaged:
            // The save judged what lies beside the user's file before
            // playing any of it in, and found it would damage the file.
            if (saving)
                return wxString::Format(_("The model was not saved: '%s' lies beside the model file '%s', and the "
                                          "model file would be damaged if the program played it in.  It may belong "
                                          "to another model.  The model file has not been changed; move '%s' away, "
                                          "then save again."),
                                        error.path, path, error.path);
            return wxString::Format(_("The model file '%s' cannot be opened: the state recovered from '%s' "
                                      "beside it is damaged.  That file may belong to another model.  Neither file "
                                      "has been changed."),
                                    path, error.path);
        case FileSetFailure::Recover:
            return WithReason(saving ? wxString::Format(_("The model was not saved: what lies beside '%s' could not "
                                                          "be played into it."),
                                                        path)
                                     : wxString::Format(_("The model file '%s' cannot be opened: it could not be "
                                                          "recovered from what lies beside it."),
                                                        path),
                              error);
        case FileSetFailure::Busy:
            if (saving)
                return wxString::Format(_("The model was not saved: another program has the model file '%s' open.  "
                                          "Close it there, then save again."),
                                        path);
            return wxString::Format(_("The model file '%s' is being written by another program.  Try again when it "
                                      "is done."),
                                    path);
        case FileSetFailure::Writing:
            if (saving)
                return wxString::Format(_("The model was not saved: the model file '%s' is being written by another "
                                          "program.  Try again when it is done."),
                                        path);
            return wxString::Format(_("The model file '%s' is being written by another program.  Try again when it "
                                      "is done."),
                                    path);
        case FileSetFailure::NoFolder:
            return wxString::Format(_("The model was not saved: the folder '%s' no longer exists."), error.path);
        case FileSetFailure::Replace:
            return WithReason(wxString::Format(_("The model was not saved: its new copy could not take the place of "
                                                 "the model file '%s', which has not been changed."),
                                               error.path),
                              error);
        case FileSetFailure::SideFileInWay:
            if (!saving)
                return SideFileUnreadableText(path, error.path, error.systemError, true);
            return wxString::Format(_("The model was not saved to '%s': '%s' is not a file, and the model "
                                      "file's journal is kept under that name.  No program could open the saved file "
                                      "while it is there.  Rename or remove it, then save again."),
                                    path, error.path);
        case FileSetFailure::Remove:
            return WithReason(wxString::Format(_("The model was not saved: '%s' beside the model file could not be "
                                                 "removed."),
                                               error.path),
                              error);
        case FileSetFailure::Changed:
            return wxString::Format(_("The model was not saved: the model file '%s' was changed by another program "
                                      "since the model was opened or last saved, and has not been replaced."),
                                    path);
    }
    // Reached only by a failure value outside the enumerators handled above.
    return wxString();
}

wxString DefaultModelFolder(const wxString& folder) {
    return folder.empty() ? wxStandardPaths::Get().GetDocumentsDir() : folder;
}

// stat must succeed and name a directory. access then asks for write and search permission, both
// of which creating a file inside needs. The mode bits are checked first, so a folder with no
// write bit is refused even where access would pass.
bool IsWritableFolder(const wxString& folder) {
    struct stat st {};
    if (folder.empty() || stat(folder.fn_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(folder.fn_str(), W_OK | X_OK) == 0;
}

// The checks run in order: a working copy or private folder gives the documents folder, a writable
// absolute folder is used as is, and everything else gives the home folder.
wxString SaveFolderFor(const wxString& modelPath) {
    if (!modelPath.empty()) {
        const wxFileName file(modelPath);
        // A working copy opened from the notice, or anything in a folder of
        // the program's own: a sweep of a later start takes what it made
        // there, and the folder is no place the user would look.
        if (ModelFile::IsWorkingCopyName(file.GetFullName()) ||
            PrivateFolder::IsMarked(file.GetPath(wxPATH_GET_VOLUME)))
            return DefaultModelFolder(wxString());
        // A relative path would be read against the content folder.
        if (file.IsAbsolute() && IsWritableFolder(file.GetPath(wxPATH_GET_VOLUME)))
            return file.GetPath(wxPATH_GET_VOLUME);
    }
    // Reached for an empty path, a relative one, or a folder the user cannot write.
    return wxGetHomeDir();
}

// The stored chooser is moved out and immediately replaced, so the moved-from state is never used.
// A test can restore the dialog by passing the returned chooser back.
ModelFileChooser SetOpenModelFileChooser(ModelFileChooser chooser) {
    ModelFileChooser previous = std::move(OpenChooser());
    OpenChooser() = std::move(chooser);
    return previous;
}

ModelFileChooser SetSaveModelFileChooser(ModelFileChooser chooser) {
    ModelFileChooser previous = std::move(SaveChooser());
    SaveChooser() = std::move(chooser);
    return previous;
}

// For a link, GetRealPath gives the target, whose folder is the one named. An empty name yields an
// empty folder in the text.
wxString ModelFileErrorText(const wxString& verb, const wxString& fileName) {
    // Through a link the file is written in its target's folder, which is
    // the one that has to be writable.
    const wxString real = fileName.empty() ? wxString() : DatabaseFileSet(fileName).GetRealPath();
    wxString folder = wxFileName(real.empty() ? fileName : real).GetPath(wxPATH_GET_VOLUME);
    // Named as the kernel resolves it: a ".." after a link is taken
    // physically.
    if (!real.empty()) {
        // realpath with a null buffer allocates the result with malloc, hence free. If it fails,
        // the unresolved folder is kept.
        if (char* resolved = realpath(folder.fn_str(), nullptr)) {
            folder = wxString(resolved, *wxConvFileName);
            free(resolved);
        }
    }
    return wxString::Format(wxS("Error %s the model.  Please ensure '%s' is writable."), verb, folder);
}

void ShowModelFileError(wxWindow* parent, const wxString& verb, const wxString& fileName) {
    if (!parent)
        return;
    wxMessageBox(ModelFileErrorText(verb, fileName), ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, parent);
}

// A model with no user file yet is sent to Save As, which chooses a path and reports on its own.
// Every other result goes to Report.
bool SaveModelFile(ModelFile& file, wxWindow* parent) {
    const ModelFileSave result = WriteShowingProgress(
        parent, file.GetUserPath(), [&file](const CopyProgress& progress) { return file.Save(progress); });
    if (result == ModelFileSave::NoUserFile)
        return SaveModelFileAs(file, parent);
    return Report(result, file, parent);
}

// The chooser starts in SaveFolderFor's folder with the current file name filled in. A new model
// starts with no name.
bool SaveModelFileAs(ModelFile& file, wxWindow* parent) {
    const wxString folder = SaveFolderFor(file.GetUserPath());
    wxString fileName;
    if (!file.GetUserPath().empty())
        fileName = wxFileName(file.GetUserPath()).GetFullName();
    wxString chosen;
    // An accepted but empty path is treated as a cancel.
    if (!ChooseModelFileToSave(parent, chosen, folder, fileName) || chosen.empty())
        return false;
    // The lambda holds `chosen` by reference. That is sound because WriteShowingProgress calls it
    // before returning, while `chosen` is still alive.
    const ModelFileSave result = WriteShowingProgress(
        parent, chosen, [&file, &chosen](const CopyProgress& progress) { return file.SaveAs(chosen, progress); });
    return Report(result, file, parent);
}
