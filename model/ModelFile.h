// The temporary working copy in which an open model is edited.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

/// The user's model file is never edited in place: it is copied to a
/// private temporary file ("~OVX..." in the temporary folder), the database
/// works on that copy, Save writes it back and Close deletes it. A new model
/// starts as an empty temporary file with no user's file behind it.
class ModelFile {
public:
    ModelFile() = default;
    /// Removes the working copy, if any.
    virtual ~ModelFile();

    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;

    /// Closes the current copy and makes an empty one for a new model. The
    /// answer is that of the close; the working path stays empty when the
    /// close failed or no temporary file could be made.
    virtual bool NewWorkingCopy();
    /// Closes the current copy and copies the user's file into a new one.
    /// When the copy fails the new file is removed and nothing is bound, so
    /// a later Save cannot write over the user's file. Shows nothing.
    virtual bool OpenWorkingCopy(const wxString& path);
    /// Removes the working copy; true when there was none. Both paths are
    /// cleared in every case.
    virtual bool Close();
    /// Writes the working copy over the user's file (Save As for a new
    /// model). A failure is shown over parent and leaves the user's file as
    /// it was.
    virtual bool Save(wxWindow* parent);
    /// Asks for a path, binds to it and writes the working copy there.
    virtual bool SaveAs(wxWindow* parent);
    /// The user's path, or "New Model" for a model without one.
    virtual wxString GetDisplayPath() const;
    virtual wxString GetWorkingPath() const { return workingPath_; }
    /// "Error <verb> the model.  Please ensure '<folder>' is writable." in a
    /// message box over parent; nothing without a parent.
    virtual void ShowFileError(wxWindow* parent, const wxString& verb, const wxString& fileName);

    wxString GetUserPath() const { return userPath_; }

    /// Name of a model that has no file yet.
    static const wxChar* NewModelName();

private:
    bool CopyTo(const wxString& target);

    wxString workingPath_;
    wxString userPath_;
};

/// A model file chooser: (parent, chosen path out, start folder, file name)
/// -> whether a path was chosen.
using ModelFileChooser = std::function<bool(wxWindow*, wxString&, const wxString&, const wxString&)>;

/// "Open Model": an existing model file. The path is cleared first.
bool ChooseModelFileToOpen(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName);
/// "Save Model As", prompting before an existing file is overwritten; the
/// path is written only when the user confirms.
bool ChooseModelFileToSave(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName);
/// The given folder, or the user's documents folder when it is empty.
wxString DefaultModelFolder(const wxString& folder);

/// Replace the file dialogs behind the two choosers (an empty function puts
/// the dialog back); the previous chooser is answered. Tests answer them
/// here, since a native chooser cannot be scripted.
ModelFileChooser SetOpenModelFileChooser(ModelFileChooser chooser);
ModelFileChooser SetSaveModelFileChooser(ModelFileChooser chooser);
