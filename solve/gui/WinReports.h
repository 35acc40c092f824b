// The "Ratings and Weightings" report: ratings and criteria weights as
// grids, narrowed by the item filter and exported as CSV.
#pragma once

#include "dialogs/DialogResult.h"
#include "model/ModelError.h"
#include "solve/GridCsvWriter.h"
#include "solve/RatingsTableBuilder.h"

#include <wx/dialog.h>
#include <wx/gdicmn.h>

#include <memory>

class wxGrid;
class wxImageList;
class wxNotebook;
class ProgressShower;
class RatingsGridTable;
class ReportCellRenderer;
enum class ReportIcon : int;

/// Shows the ratings of the filter's selection, the criteria weights of the
/// visible decision makers and (filled for the export only, never shown) the
/// decision-maker weights. Open it with SetController, SetWeightsAvailable
/// and LoadModel; show it modally only when LoadModel answers true, and
/// report the model's error otherwise. With several visible decision makers
/// the criteria-weights grid has a group of three columns for each, headed
/// with his name.
class WinReports : public wxDialog, public RatingsTableBuilder, public GridIndentProvider {
    wxDECLARE_DYNAMIC_CLASS(WinReports);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_WINREPORTS = 10047;
    static constexpr int ID_NOTEBOOK = 10048;
    static constexpr int ID_RATINGS_PAGE = 10049;
    static constexpr int ID_CRITERIA_WEIGHTS_PAGE = 10050;
    static constexpr int ID_RATINGS_GRID = 10051;
    static constexpr int ID_CRITERIA_WEIGHTS_GRID = 10052;
    static constexpr int ID_FILTER = 10053;
    static constexpr int ID_CLOSE = 10054;
    static constexpr int ID_EXPORT = 10066;
    static constexpr int ID_EXPORT_DIALOG = 10067;
    static constexpr int ID_DM_WEIGHTS_PAGE = 10110;
    static constexpr int ID_DM_WEIGHTS_GRID = 10111;
    /// The commands that open the report, and the page each asks for.
    static constexpr int ID_SHOW_DM_WEIGHTS = 10012;
    static constexpr int ID_SHOW_RATINGS = 10103;
    static constexpr int ID_SHOW_CRITERIA_WEIGHTS = 10104;
    /// The modal result when an access error ended the report.
    static constexpr int ResultModelError = 1;
    /// The report reads the model for as long as it is open: however it
    /// closed, what the model met meanwhile is looked at by the opener.
    static DialogResult ResultOf(int) { return DialogResult::ModelError; }
    static constexpr long Style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

    WinReports();
    WinReports(wxWindow* parent, wxWindowID id = ID_WINREPORTS, const wxString& caption = wxString(),
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300), long style = Style);
    ~WinReports() override;

    bool Create(wxWindow* parent, wxWindowID id = ID_WINREPORTS, const wxString& caption = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300), long style = Style);
    void CreateControls();

    /// False when generating the criteria weights failed: their page and
    /// their export are left out.
    void SetWeightsAvailable(bool available) { weightsAvailable_ = available; }
    bool GetWeightsAvailable() const { return weightsAvailable_; }
    /// Where the export proposes its file; the user's home folder when none
    /// is given.
    void SetSaveFolder(const wxString& folder) { saveFolder_ = folder; }

    /// Fills the three grids for every alternative and decision maker and
    /// selects the page of the command. False without a model or when the
    /// model has an error afterwards: the error stays in the model for the
    /// opener to report.
    bool LoadModel(Model* model, wxImageList* images, int commandId);

    wxNotebook* GetNotebook() const { return notebook_; }
    wxGrid* GetRatingsGrid() const { return ratingsGrid_; }
    wxGrid* GetCriteriaWeightsGrid() const { return criteriaWeightsGrid_; }
    wxGrid* GetDMWeightsGrid() const { return dmWeightsGrid_; }

    void AddRatingsCriterion(Criterion* criterion, const CriterionPathInfo& pathInfo) override;
    void AddRatingsRow(Measurement* rating, const wxString& decisionMakerName, const RatingsRowValues& values) override;
    void ShowRatingsProgress(long long done, long long total) override;
    /// The criteria-weights row, then the decision-maker weights row.
    void AddCriterionWeights(Criterion* criterion, int depth) override;
    void FinishTable() override;

    /// Column 0 of the criteria-weights grid: its criterion's depth.
    int GetIndent(const GridCsvSource& grid, int row, int column) override;

    /// Writes the chosen grids to the file; false after showing why not.
    bool WriteExport(const wxString& path, bool ratings, bool criteriaWeights, bool dmWeights);

private:
    void RestoreGeometry(const wxPoint& pos, const wxSize& size);
    void ConfigureGrid(wxGrid* grid);
    void SetReportCell(wxGrid* grid, int row, int column, const wxString& text, ReportIcon icon, int indent);
    void AddHeaderRow(wxGrid* grid);
    void FillRatingsHeader();
    void FillCriteriaWeightsHeader();
    void AddDMWeightsHeader();
    void AddCriterionWeightsRow(Criterion* criterion, int depth);
    void AddDMWeightsRow(Criterion* criterion);
    void SelectPage(int commandId);
    void RebuildRatings();
    /// Builds the ratings table and fits its columns to a sample of it.
    void FillRatings();
    /// On the first opening, with no stored geometry: the window fitted to
    /// its grids, within the display.
    void FitToContents();
    void ReportModelError();

    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnFilter(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

    wxImageList* images_ = nullptr;
    wxNotebook* notebook_ = nullptr;
    wxGrid* ratingsGrid_ = nullptr;
    /// Owned by the ratings grid.
    RatingsGridTable* ratingsTable_ = nullptr;
    /// Shown while a large ratings table is built.
    std::unique_ptr<ProgressShower> ratingsProgress_;
    wxGrid* criteriaWeightsGrid_ = nullptr;
    wxGrid* dmWeightsGrid_ = nullptr;
    bool weightsAvailable_ = true;
    wxString saveFolder_;
    std::unique_ptr<ModelItemFilter> filter_;
    std::unique_ptr<wxImageList> reportIcons_;
    // Moves and sizes are stored only once the stored ones are applied.
    bool geometryRestored_ = false;
    bool geometryStored_ = false;
    // The first error met while loading, before the report runs: a later
    // table that reads cleanly resets the model's error, yet the opener must
    // still hear of it.
    ModelError loadError_ = ModelErrorNone;
};
