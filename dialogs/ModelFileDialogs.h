// The window side of the model file: where to open or save, and the words
// for a save that failed.
#pragma once

#include "model/ModelFile.h"
#include "storage/DBManager.h"

#include <wx/string.h>

#include <functional>

class wxWindow;

/// A model file chooser: (parent, chosen path out, start folder, file name)
/// -> whether a path was chosen.
using ModelFileChooser = std::function<bool(wxWindow*, wxString&, const wxString&, const wxString&)>;

/// "Open Model": an existing model file. The path is cleared first.
bool ChooseModelFileToOpen(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName);
/// "Save Model As", prompting before an existing file is overwritten; the
/// path is written only when the user confirms. A name typed without an
/// extension gets ".orvex".
bool ChooseModelFileToSave(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName);
/// Adds the first extension of pattern ("*.orvex") to a path whose name has
/// none. When that names an existing file the user is asked whether to
/// replace it (the chooser asked about the name as typed); false when the
/// user declines.
bool AddSaveExtension(wxWindow* parent, wxString& path, const wxString& pattern);
/// Why a file chosen for opening is refused, naming it; empty for a model.
wxString ModelFileRefusalText(const ModelFileCheck& check, const wxString& path);
/// Why the last open (saving false) or save of file failed, naming the
/// model file at path and the file that was the cause; empty when the file
/// gave no reason beyond a failed write.
wxString ModelFileFailureText(const ModelFile& file, const wxString& path, bool saving);
/// Why the working copy of the model file at path (a new model: empty)
/// could not be made where error.path lies, with the error's reason.
wxString WorkingCopyFailureText(const wxString& path, const FileSetError& error);
/// The given folder, or the user's documents folder when it is empty.
wxString DefaultModelFolder(const wxString& folder);
/// The folder a save chooser opens in: the model file's own folder when the
/// user may write there, else the user's home folder. The program runs in
/// its content folder, which is no place for a user's files. A working copy
/// (opened from the notice of copies left behind) or a file in a private
/// folder of the program's gets the user's documents folder instead.
wxString SaveFolderFor(const wxString& modelPath);
/// An existing folder the user may create files in. A folder with no write
/// bit counts as read-only even for a user whom the system would let in.
bool IsWritableFolder(const wxString& folder);

/// Replace the file dialogs behind the two choosers (an empty function puts
/// the dialog back); the previous chooser is answered. Tests answer them
/// here, since a native chooser cannot be scripted.
ModelFileChooser SetOpenModelFileChooser(ModelFileChooser chooser);
ModelFileChooser SetSaveModelFileChooser(ModelFileChooser chooser);

/// "Error <verb> the model.  Please ensure '<folder>' is writable."
wxString ModelFileErrorText(const wxString& verb, const wxString& fileName);
/// That text in a message box over parent; nothing without a parent.
void ShowModelFileError(wxWindow* parent, const wxString& verb, const wxString& fileName);

/// Writes the working copy over the user's file, asking where first for a
/// model that has none (as SaveModelFileAs). A failure is shown over parent
/// and leaves the user's file as it was; a file without write permission is
/// named and the user is offered Save As.
bool SaveModelFile(ModelFile& file, wxWindow* parent);
/// Asks for a path (starting where the model lives now), binds the file to
/// it and writes the working copy there; a failure is shown over parent.
bool SaveModelFileAs(ModelFile& file, wxWindow* parent);
