// Generation of the current user's missing rating and weighting rulers.
#pragma once

#include "dialogs/DialogResult.h"

#include <wx/dialog.h>

class KZTreeCtrl;
class Model;
class ModelController;
class wxSizer;
class wxStaticBoxSizer;

/// Generates, in one step, a rating ruler on every leaf criterion and a
/// criteria weighting on every branch criterion that the current user has
/// not made yet, optionally with every item already placed. Ends with 5100
/// after a success, 777 after a failure (the opener reports the model's
/// error) and 5101 for Cancel.
class WinGenerateMeasurements : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(WinGenerateMeasurements);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10137;
    static constexpr int ID_CANCEL = 10138;
    static constexpr int ID_GENERATE = 10139;
    static constexpr int ID_GENERATE_RATINGS = 10140;
    static constexpr int ID_ADD_ALTERNATIVES = 10141;
    static constexpr int ID_GENERATE_WEIGHTINGS = 10142;
    static constexpr int ID_ADD_CRITERIA = 10143;
    static constexpr int ResultModelError = 777;

    WinGenerateMeasurements();
    WinGenerateMeasurements(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxString(),
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                            long style = wxDEFAULT_DIALOG_STYLE);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    /// Without permission to add criteria weightings the "Weightings" group
    /// goes and the dialog shrinks to what is left.
    void SetModel(ModelController* controller, KZTreeCtrl* tree, Model* model);

    static DialogResult ResultOf(int code) {
        return code == wxID_OK            ? DialogResult::OK
               : code == ResultModelError ? DialogResult::ModelError
                                          : DialogResult::Cancel;
    }

    /// The notice text for what was asked: "Ratings ", "Weightings " or
    /// "Ratings and weightings ", then "were successfully generated.".
    static wxString SuccessText(bool ratings, bool weightings);

    // Event handlers, public for tests that drive them directly.
    void OnUpdateAddAlternatives(wxUpdateUIEvent& event);
    void OnUpdateAddCriteria(wxUpdateUIEvent& event);
    void OnUpdateGenerate(wxUpdateUIEvent& event);
    void OnGenerate(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    bool generateRatings_ = true;
    bool addAlternatives_ = true;
    bool generateWeightings_ = true;
    bool addCriteria_ = true;
    ModelController* controller_ = nullptr;
    KZTreeCtrl* tree_ = nullptr;
    Model* model_ = nullptr;
    wxSizer* topSizer_ = nullptr;
    wxStaticBoxSizer* weightingsSizer_ = nullptr;
};
