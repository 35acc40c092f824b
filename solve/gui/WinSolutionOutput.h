// The modal window in which a solve runs and its result is shown.
#pragma once

#include "dialogs/DialogResult.h"
#include "model/ModelItemFilter.h"
#include "solve/SolutionText.h"
#include "solve/gui/GridHeaderPainter.h"
#include "solve/gui/SolutionRuler.h"
#include "solverlib/VLMInterface.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include <functional>

class Criterion;
class ItemCommandsInterface;
class ProgressShower;
class RatingRulerView;
class SolutionGridTable;
class SolverBridge;
class TreeNavigator;
class wxGrid;
class wxGridEvent;
class wxListCtrl;
class wxPanel;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

/// What a run of the solution window computes.
enum class SolveMode : int {
    SolveOnly = 0,
    WeightsOnly = 1,
    WeightsThenSolve = 2,
};

/// Picks the file the report is saved to: (parent, path out, start folder)
/// -> whether one was chosen, overwriting confirmed.
using SolutionFileChooser = std::function<bool(wxWindow*, wxString&, const wxString&)>;
/// Prints the report page; answers whether it was printed.
using SolutionReportPrinter = std::function<bool(const wxString& page)>;

/// The save dialog over the solution window, HTML files first, opening in
/// the folder given.
bool ChooseSolutionFile(wxWindow* parent, wxString& path, const wxString& folder);
/// Prints the page through the toolkit's HTML printing, titled "Solution Report".
bool PrintSolutionReport(const wxString& page);

/// Generates the criteria weights and/or solves as it is initialised, listing
/// each step; on success shows the overall ratings in a sortable grid and on
/// a ruler and offers the HTML report for printing and saving. The modal run
/// answers ResultSolved, ResultFailed or ResultModelError; GetMessages holds
/// the lines of the run for the output pane.
///
/// The main window's use:
///   WinSolutionOutput dialog(frame);
///   dialog.SetModelName(...); dialog.SetSolverBridge(&bridge); dialog.SetMode(mode);
///   dialog.SetTreeNavigator(&navigator, root); dialog.SetController(commands);
///   const int result = dialog.ShowModal();
class WinSolutionOutput : public wxDialog, public SolverListener {
    wxDECLARE_DYNAMIC_CLASS(WinSolutionOutput);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_WINSOLUTIONOUTPUT = 10017;
    static constexpr int ID_PRINT = 10030;
    static constexpr int ID_GRID = 10031;
    static constexpr int ID_PROGRESS = 10032;
    static constexpr int ID_CLOSE = 10072;
    static constexpr int ID_DECISION_MAKERS = 10073;
    static constexpr int ID_SAVE = 10127;
    static constexpr int ID_PLACEHOLDER = 10169;
    static constexpr long Style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

    /// The answers of the modal run.
    static constexpr int ResultSolved = 98;
    static constexpr int ResultFailed = 99;
    /// Building the report found the model in error.
    static constexpr int ResultModelError = 100;
    /// A failed run has listed why in the window.
    static DialogResult ResultOf(int code) {
        return code == ResultSolved       ? DialogResult::OK
               : code == ResultModelError ? DialogResult::ModelError
                                          : DialogResult::Failed;
    }

    /// Images of the progress list, in the list's order.
    enum class ProgressImage : int { Error = 0, Warning = 1, Information = 2 };

    WinSolutionOutput();
    explicit WinSolutionOutput(wxWindow* parent, wxWindowID id = ID_WINSOLUTIONOUTPUT,
                               const wxString& caption = _("Solution"), const wxPoint& pos = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize, long style = Style);
    ~WinSolutionOutput() override;

    bool Create(wxWindow* parent, wxWindowID id = ID_WINSOLUTIONOUTPUT, const wxString& caption = _("Solution"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = Style);

    /// The model's file name (or path): the label shows its name part.
    void SetModelName(const wxString& name);
    /// Shows and copies the bridge's filter; the results then belong to its model.
    void SetSolverBridge(SolverBridge* bridge);
    void SetMode(SolveMode mode) { mode_ = mode; }
    /// Where criteria that stop a run are highlighted; none by default.
    void SetTreeNavigator(TreeNavigator* navigator, Criterion* rootCriterion);
    void SetController(ItemCommandsInterface* commands) { commands_ = commands; }
    void SetSaveFileChooser(SolutionFileChooser chooser) { chooseFile_ = std::move(chooser); }
    /// Where Save To File opens; the user's home folder when none is given.
    void SetSaveFolder(const wxString& folder) { saveFolder_ = folder; }
    void SetReportPrinter(SolutionReportPrinter printer) { printReport_ = std::move(printer); }

    /// The lines of the run: those of the weight generation, then the solve's.
    const wxArrayString& GetMessages() const { return messages_; }
    int GetResultCode() const { return resultCode_; }
    /// The report of the current values; false (ending the modal run with
    /// ResultModelError) when the model could not be read.
    bool BuildReportHtml(wxString& html);

    /// Every report moves the progress dialog of a long run and is answered
    /// with "continue": this window cannot stop a solve.
    bool Progress(int percent) override;

    wxGrid* GetGrid() const { return grid_; }
    wxListCtrl* GetProgressList() const { return progressList_; }
    RatingRulerView* GetRulerView() const { return rulerView_; }
    const GridHeaderPainter& GetHeaderPainter() const { return headerPainter_; }
    SolutionText& GetContainer() { return container_; }
    wxStaticText* GetModelNameLabel() const { return modelNameLabel_; }

private:
    void Init();
    void CreateControls();
    void SetupControls();
    void ShowFilter(ModelItemFilter& filter);

    bool RunWeightGeneration();
    bool RunSolve();
    void AddProgressLine(const wxString& text, ProgressImage image);
    void HighlightFailures();
    void FillGrid(bool firstFill);
    /// Sizes the window to its contents within the work area, centred on
    /// its parent, wide enough for every result column and progress line:
    /// where the work area is narrower, the progress lines and then the
    /// results give way, and where it is shorter, the ruler and the lists,
    /// down to their least sizes.
    void FitWithinWorkArea();
    /// The grid's width with every column whole.
    int GridWidthWanted() const;
    /// The progress list's width with every line whole.
    int ProgressWidthWanted() const;
    /// The least client size with the controls' least sizes as they are.
    wxSize LeastClientSize();
    void SaveReport(const wxString& path, const wxString& page);
    /// Ends the modal run with the code; outside one only keeps it.
    void EndRun(int code);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnGridLabelClick(wxGridEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnUpdateReport(wxUpdateUIEvent& event);
    void OnCloseButton(wxCommandEvent& event);

    wxStaticText* modelNameLabel_ = nullptr;
    wxStaticText* parentCriterionLabel_ = nullptr;
    wxTextCtrl* decisionMakersText_ = nullptr;
    wxPanel* placeholder_ = nullptr;
    wxGrid* grid_ = nullptr;
    /// Owned by the grid.
    SolutionGridTable* gridTable_ = nullptr;
    wxStaticText* progressCaption_ = nullptr;
    wxListCtrl* progressList_ = nullptr;
    wxSizer* topSizer_ = nullptr;
    /// The grid beside the progress column.
    wxSizer* resultsRow_ = nullptr;
    RatingRulerView* rulerView_ = nullptr;
    /// The window manager's frame the last fit counted with.
    wxSize fittedFrame_;
    bool refitAsked_ = false;

    /// The bridge's own: what is solved and reported. Nothing can change it
    /// while the window runs, which holds every other window.
    ModelItemFilter* filter_ = nullptr;
    wxString modelName_;
    SolutionText container_;
    SolverBridge* bridge_ = nullptr;
    TreeNavigator* navigator_ = nullptr;
    Criterion* rootCriterion_ = nullptr;
    ItemCommandsInterface* commands_ = nullptr;
    wxArrayString messages_;
    SolveMode mode_ = SolveMode::WeightsThenSolve;
    int resultCode_ = ResultFailed;
    int sortColumn_ = 0;
    bool forwardOrder_ = true;
    SolutionRuler solutionRuler_;
    GridHeaderPainter headerPainter_;
    SolutionFileChooser chooseFile_;
    wxString saveFolder_;
    SolutionReportPrinter printReport_;
    /// The progress of the run under way; none outside it.
    ProgressShower* progress_ = nullptr;
};
