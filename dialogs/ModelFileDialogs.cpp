#include "dialogs/ModelFileDialogs.h"

#include "platform/ProductSettingsKeys.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

namespace {

const wxChar* const kModelFileFilter = wxS("Orvex Models (*.orvex)|*.orvex|All Files (*.*)|*.*");
const wxChar* const kSavingVerb = wxS("saving");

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

// Every failure of the write is worded alike: the user can only make the
// folder writable or choose another.
bool Report(ModelFileSave result, const ModelFile& file, wxWindow* parent) {
    if (result == ModelFileSave::Saved)
        return true;
    ShowModelFileError(parent, kSavingVerb, file.GetUserPath());
    return false;
}

} // namespace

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

wxString ModelFileErrorText(const wxString& verb, const wxString& fileName) {
    const wxString folder = wxFileName(fileName).GetPath(wxPATH_GET_VOLUME);
    return wxString::Format(wxS("Error %s the model.  Please ensure '%s' is writable."), verb, folder);
}

void ShowModelFileError(wxWindow* parent, const wxString& verb, const wxString& fileName) {
    if (!parent)
        return;
    wxMessageBox(ModelFileErrorText(verb, fileName), ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, parent);
}

bool SaveModelFile(ModelFile& file, wxWindow* parent) {
    const ModelFileSave result = file.Save();
    if (result == ModelFileSave::NoUserFile)
        return SaveModelFileAs(file, parent);
    return Report(result, file, parent);
}

bool SaveModelFileAs(ModelFile& file, wxWindow* parent) {
    wxString folder;
    wxString fileName;
    if (!file.GetUserPath().empty()) {
        const wxFileName current(file.GetUserPath());
        folder = current.GetPath(wxPATH_GET_VOLUME);
        fileName = current.GetFullName();
    }
    wxString chosen;
    if (!ChooseModelFileToSave(parent, chosen, folder, fileName) || chosen.empty())
        return false;
    return Report(file.SaveAs(chosen), file, parent);
}
