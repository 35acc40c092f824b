// The "Export Ratings and Weights" dialog: which file, which tables.
#pragma once

#include <wx/dialog.h>

#include <functional>

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

/// Chooses the CSV file: (parent, chosen path out, start folder, proposed
/// file name) -> whether one was chosen. The chooser itself asks before an
/// existing file is replaced.
using ExportFileChooser = std::function<bool(wxWindow*, wxString&, const wxString&, const wxString&)>;

/// The save-file dialog "Export Ratings" for CSV files.
bool ChooseExportFile(wxWindow* parent, wxString& path, const wxString& folder, const wxString& fileName);
/// Replaces the file dialog behind Browse (an empty function puts it back)
/// and answers the previous chooser: a native chooser cannot be scripted.
ExportFileChooser SetExportFileChooser(ExportFileChooser chooser);

/// Proposes a CSV file name that no file has yet, lets the user choose
/// another one and which tables to export. Writes nothing itself: after OK
/// (wxID_OK) the opener reads the file name and the three choices. A name
/// typed over an existing file is confirmed before OK ends the dialog; a
/// name taken from the chooser was confirmed there.
class WinExportRatings : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinExportRatings);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_WINEXPORTRATINGS = 10067;
    static constexpr int ID_RATINGS = 10000;
    static constexpr int ID_CRITERIA_WEIGHTS = 10001;
    static constexpr int ID_DM_WEIGHTS = 10013;
    static constexpr int ID_FILE_NAME = 10069;
    static constexpr int ID_BROWSE = 10070;
    static constexpr int ID_FILE_PROBLEM = 10071;
    static constexpr long Style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;

    WinExportRatings() = default;
    WinExportRatings(wxWindow* parent, wxWindowID id = ID_WINEXPORTRATINGS, const wxString& caption = wxString(),
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300), long style = Style);

    bool Create(wxWindow* parent, wxWindowID id = ID_WINEXPORTRATINGS, const wxString& caption = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300), long style = Style);
    void CreateControls();

    /// "<name> Report.csv" in the save folder, numbered from 1 while such a
    /// file exists. Not shown until the values are transferred.
    void SetModelName(const wxString& modelName);
    /// Where the proposed name and the chooser start; the user's home folder
    /// when none is given. Set it before the model name.
    void SetSaveFolder(const wxString& folder) { saveFolder_ = folder; }
    /// Unticks and disables "Criteria Weights" when false; shows the values.
    void SetWeightsAvailable(bool available);

    const wxString& GetFileName() const { return fileName_; }
    bool GetExportRatings() const { return exportRatings_; }
    bool GetExportCriteriaWeights() const { return exportCriteriaWeights_; }
    bool GetExportDMWeights() const { return exportDMWeights_; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnUpdateOK(wxUpdateUIEvent& event);
    /// Widens the file field to show the whole path it holds.
    void FitFileField();
    /// Why the file name cannot be exported to, or the empty text.
    static wxString FileProblem(const wxString& fileName);

    wxTextCtrl* fileText_ = nullptr;
    wxStaticText* fileProblem_ = nullptr;
    wxCheckBox* criteriaWeightsBox_ = nullptr;
    wxCheckBox* dmWeightsBox_ = nullptr;
    wxString fileName_;
    wxString saveFolder_;
    // The path the chooser confirmed: it needs no second question.
    wxString confirmedPath_;
    bool exportRatings_ = true;
    bool exportCriteriaWeights_ = true;
    bool exportDMWeights_ = true;
};
