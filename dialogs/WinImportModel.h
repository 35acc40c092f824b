// The "Import Model" dialog: merge options, then an export file read into
// the open model.
#pragma once

#include "dialogs/DialogResult.h"
#include "model/ModelXMLDocument.h"

#include <wx/dialog.h>

#include <functional>

class Model;
class ItemCommandsInterface;
class wxSizer;
class wxStaticBoxSizer;

/// Chooses the export file to import: (parent, chosen path out) -> whether
/// one was chosen.
using ImportFileChooser = std::function<bool(wxWindow*, wxString&)>;

/// The file dialog over the import dialog: "Import from file", starting in
/// the user's documents folder, export files first.
bool ChooseImportFile(wxWindow* parent, wxString& path);
/// Replaces the file dialog behind the import (an empty function puts it
/// back) and answers the previous chooser. Tests answer it here, since a
/// native chooser cannot be scripted.
ImportFileChooser SetImportFileChooser(ImportFileChooser chooser);

/// Lets the user choose, per kind of item, what the import does with items
/// that exist in the open model and with those that do not, then reads the
/// chosen file. The decision-makers row and the reassign check box are built
/// but never shown: imported ratings and weightings go to the current user.
class WinImportModel : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinImportModel);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_WINIMPORTMODEL = 10149;
    static constexpr int ID_IMPORT_FILE = 10150;
    static constexpr int ID_ALTERNATIVES_EXIST = 10151;
    static constexpr int ID_ALTERNATIVES_MISSING = 10152;
    static constexpr int ID_CRITERIA_EXIST = 10153;
    static constexpr int ID_CRITERIA_MISSING = 10154;
    static constexpr int ID_MEASUREMENTS_EXIST = 10155;
    static constexpr int ID_MEASUREMENTS_MISSING = 10156;
    static constexpr int ID_RATING_ALTERNATIVES_EXIST = 10157;
    static constexpr int ID_RATING_ALTERNATIVES_MISSING = 10158;
    static constexpr int ID_WEIGHTING_CRITERIA_EXIST = 10159;
    static constexpr int ID_WEIGHTING_CRITERIA_MISSING = 10160;
    static constexpr int ID_DECISION_MAKERS_EXIST = 10161;
    static constexpr int ID_DECISION_MAKERS_MISSING = 10162;
    static constexpr int ID_REASSIGN = 10164;
    static constexpr long Style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

    WinImportModel();
    WinImportModel(wxWindow* parent, wxWindowID id = ID_WINIMPORTMODEL, const wxString& caption = wxString(),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300), long style = Style);
    ~WinImportModel() override;

    bool Create(wxWindow* parent, wxWindowID id = ID_WINIMPORTMODEL, const wxString& caption = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300), long style = Style);
    void CreateControls();

    /// Binds the document to the model and its item commands, with this dialog as
    /// the parent of the rules' questions.
    void SetModel(Model* model, ItemCommandsInterface* commands);
    /// An import ends with OK whether or not it worked, so whatever error it
    /// left in the model is the opener's to show. Ended with 0, an item
    /// command's failure has closed it and been shown already.
    static DialogResult ResultOf(int code) {
        return code == wxID_OK ? DialogResult::ModelError : code == 0 ? DialogResult::Failed : DialogResult::Cancel;
    }
    /// Copies the choices into the actions of the document's import rules.
    void ApplyMergeOptions();
    /// The batch entry: reads the file with the current options and shows
    /// nothing itself. The message tells the result and what was left out.
    bool ImportFile(const wxString& path, wxString& message);

    ModelXMLDocument& GetDocument() { return document_; }
    wxStaticBoxSizer* GetOptionsSizer() const { return optionsSizer_; }
    wxSizer* GetHiddenRowsSizer() const { return hiddenRowsSizer_; }

private:
    void OnImportFile(wxCommandEvent& event);
    void SetDefaults();

    wxStaticBoxSizer* optionsSizer_ = nullptr;
    wxSizer* hiddenRowsSizer_ = nullptr;
    int alternativesIfExists_ = 0;
    int alternativesIfMissing_ = 0;
    int criteriaIfExists_ = 0;
    int criteriaIfMissing_ = 0;
    int decisionMakersIfExists_ = 1;
    int decisionMakersIfMissing_ = 1;
    int measurementsIfExists_ = 0;
    int measurementsIfMissing_ = 0;
    int ratingAlternativesIfExists_ = 0;
    int ratingAlternativesIfMissing_ = 0;
    int weightingCriteriaIfExists_ = 0;
    int weightingCriteriaIfMissing_ = 0;
    bool reassign_ = true;
    ModelXMLDocument document_;
    ItemCommandsInterface* commands_ = nullptr;
};
