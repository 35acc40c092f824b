#include "model/ModelFile.h"

#include "model/SafeFileCopy.h"
#include "platform/ProductSettingsKeys.h"

#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

namespace {

const wxChar* const kWorkingCopyPrefix = wxS("~OVX");
const wxChar* const kModelFileFilter = wxS("Orvex Models (*.orvex)|*.orvex|All Files (*.*)|*.*");

ModelFileChooser& OpenChooser() {
    static ModelFileChooser chooser;
    return chooser;
}

ModelFileChooser& SaveChooser() {
    static ModelFileChooser chooser;
    return chooser;
}

bool ShowModelFileDialog(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName,
                         const wxString& title, long style) {
    wxFileDialog dialog(parent, title, folder, fileName, kModelFileFilter, style);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

} // namespace

ModelFile::~ModelFile() {
    wxLogNull quiet;
    if (!workingPath_.empty() && wxFileExists(workingPath_))
        wxRemoveFile(workingPath_);
    workingPath_.clear();
    userPath_.clear();
}

const wxChar* ModelFile::NewModelName() {
    return wxS("New Model");
}

bool ModelFile::NewWorkingCopy() {
    const bool closed = Close();
    userPath_.clear();
    // mkstemp makes the file, readable by its owner only, under a fresh name.
    workingPath_ = closed ? wxFileName::CreateTempFileName(kWorkingCopyPrefix) : wxString();
    return closed;
}

bool ModelFile::OpenWorkingCopy(const wxString& path) {
    const bool closed = Close();
    wxLogNull quiet;
    if (!closed)
        return false;

    // The copy goes into the file that mkstemp just opened, never into a
    // name that someone else could have placed in the temporary folder; it
    // stays private and writable whatever the permissions of the user's file.
    wxFile copy;
    const wxString working = wxFileName::CreateTempFileName(kWorkingCopyPrefix, &copy);
    bool ok = !working.empty() && CopyFileContent(path, copy);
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
    return true;
}

bool ModelFile::Close() {
    bool removed = true;
    {
        wxLogNull quiet;
        if (!workingPath_.empty() && wxFileExists(workingPath_))
            removed = wxRemoveFile(workingPath_);
    }
    workingPath_.clear();
    userPath_.clear();
    return removed;
}

bool ModelFile::Save(wxWindow* parent) {
    wxLogNull quiet;
    if (userPath_.empty())
        return SaveAs(parent);
    if (CopyTo(userPath_))
        return true;
    ShowFileError(parent, wxS("saving"), userPath_);
    return false;
}

bool ModelFile::SaveAs(wxWindow* parent) {
    wxLogNull quiet;
    wxString folder;
    wxString fileName;
    if (!userPath_.empty()) {
        const wxFileName current(userPath_);
        folder = current.GetPath(wxPATH_GET_VOLUME);
        fileName = current.GetFullName();
    }
    wxString chosen;
    if (!ChooseModelFileToSave(parent, chosen, folder, fileName))
        return false;
    // Bound to the chosen path even when the copy fails, so that the next
    // Save tries the same place again.
    userPath_ = chosen;
    if (CopyTo(userPath_))
        return true;
    ShowFileError(parent, wxS("saving"), userPath_);
    return false;
}

wxString ModelFile::GetDisplayPath() const {
    return userPath_.empty() ? wxString(NewModelName()) : userPath_;
}

void ModelFile::ShowFileError(wxWindow* parent, const wxString& verb, const wxString& fileName) {
    if (!parent)
        return;
    const wxString folder = wxFileName(fileName).GetPath(wxPATH_GET_VOLUME);
    wxMessageBox(wxString::Format(wxS("Error %s the model.  Please ensure '%s' is writable."), verb, folder),
                 ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, parent);
}

bool ModelFile::CopyTo(const wxString& target) {
    if (workingPath_.empty())
        return false;
    return ReplaceFileWithCopy(workingPath_, target);
}

bool ChooseModelFileToOpen(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName) {
    path.clear();
    if (OpenChooser())
        return OpenChooser()(parent, path, DefaultModelFolder(folder), fileName);
    return ShowModelFileDialog(parent, path, DefaultModelFolder(folder), fileName, wxS("Open Model"),
                               wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

bool ChooseModelFileToSave(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName) {
    wxString chosen;
    bool ok;
    if (SaveChooser())
        ok = SaveChooser()(parent, chosen, DefaultModelFolder(folder), fileName);
    else
        ok = ShowModelFileDialog(parent, chosen, DefaultModelFolder(folder), fileName, wxS("Save Model As"),
                                 wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (ok)
        path = chosen;
    return ok;
}

wxString DefaultModelFolder(const wxString& folder) {
    return folder.empty() ? wxStandardPaths::Get().GetDocumentsDir() : folder;
}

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
