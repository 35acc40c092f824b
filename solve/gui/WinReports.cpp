/*
 * Builds the report dialog: a notebook of ratings, criteria-weights and decision-maker-weights
 * grids, filled through the RatingsTableBuilder callbacks and exported as CSV. LoadModel makes a
 * fresh filter over every alternative and decision maker, binds it to the builder, and then runs
 * FillRatings and BuildCriteriaWeights. Those in turn call back AddRatingsCriterion,
 * AddRatingsRow, AddCriterionWeights and FinishTable, which write the rows. One ProgressShower,
 * ratingsProgress_, is shared by all of these steps while they load. A model error met before the
 * dialog is modal is kept in loadError_ and put back into the model when LoadModel ends; once the
 * dialog is modal, the error is shown to the user or ends the run. Position and size go to the
 * configuration once RestoreGeometry has applied the stored ones.
 */
#include "solve/gui/WinReports.h"

#include "dialogs/ProgressShower.h"
#include "dialogs/WorkArea.h"
#include "model/Model.h"
#include "model/ModelItemFilter.h"
#include "platform/ConfigAccess.h"
#include "platform/ProductSettingsKeys.h"
#include "solve/NumberText.h"
#include "solve/gui/ReportCellRenderer.h"
#include "solve/gui/ReportGridKeys.h"
#include "solve/gui/ReportGridTables.h"
#include "solve/gui/WinExportRatings.h"
#include "solve/gui/WinModelItemFilter.h"
#include "solve/gui/WxGridCsvSource.h"
#include "storage/WeightingMode.h"
#include "views/rulers/GridTables.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace ProductSettingsKeys;

// Headings of the criteria-weights grid, written as they are.
const wchar_t* const kCriterionHeading = L"Criterion";
// Same order as the three cells AddCriterionWeightsRow writes for each decision maker: local
// weight, global weight, value text.
const wchar_t* const kWeightHeadings[] = {L"Local Weights", L"Global Weights", L"Weighting Values"};
// Must match the number of entries in kWeightHeadings.
constexpr int kWeightColumns = 3;

void ShowError(wxWindow* parent, const wxString& message) {
    wxMessageBox(message, AppTitle, wxOK | wxICON_ERROR, parent);
}

/// A grid of its own cells, or over the table given (which it then owns).
wxGrid* NewGrid(wxWindow* parent, int id, const wxSize& size, int rows, int columns, wxGridTableBase* table = nullptr) {
    auto* grid = new wxGrid(parent, id, wxDefaultPosition, size, wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL, wxS("grid"));
    grid->SetDefaultColSize(50);
    grid->SetDefaultRowSize(20);
    grid->SetColLabelSize(20);
    // Row labels are hidden, so FitToContents counts a width of 0 for them.
    grid->SetRowLabelSize(0);
    // With a table the grid takes its size from the table, and rows and columns are ignored.
    if (table)
        grid->SetTable(table, true, wxGrid::wxGridSelectCells);
    else
        grid->CreateGrid(rows, columns, wxGrid::wxGridSelectCells);
    MakeTabLeaveReportGrid(grid);
    return grid;
}

void ClearRows(wxGrid* grid) {
    // Only when there is something to delete; an empty grid is left as it is.
    if (grid->GetNumberRows() > 0)
        grid->DeleteRows(0, grid->GetNumberRows());
}

void ClearColumns(wxGrid* grid) {
    if (grid->GetNumberCols() > 0)
        grid->DeleteCols(0, grid->GetNumberCols());
}

// For example, 4 columns and a count of 7 appends 3; a count of 1 deletes the 3 columns from index
// 1 and keeps column 0.
void SetColumnCount(wxGrid* grid, int count) {
    if (grid->GetNumberCols() < count)
        grid->AppendCols(count - grid->GetNumberCols());
    else if (grid->GetNumberCols() > count)
        grid->DeleteCols(count, grid->GetNumberCols() - count);
}

void TakeOutPage(wxNotebook* notebook, wxWindow* page) {
    const int index = notebook->FindPage(page);
    if (index == wxNOT_FOUND)
        return;
    // RemovePage detaches the page without destroying it. A page that is already out is not found,
    // so calling this again on a reload does nothing.
    notebook->RemovePage(index);
    // Out of the notebook but still the dialog's: keep it off the screen.
    page->Hide();
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(WinReports, wxDialog);

// OnSize and OnMove only store the geometry and pass the event on.
wxBEGIN_EVENT_TABLE(WinReports, wxDialog)
    EVT_SIZE(WinReports::OnSize)
    EVT_MOVE(WinReports::OnMove)
    EVT_BUTTON(WinReports::ID_FILTER, WinReports::OnFilter)
    EVT_BUTTON(WinReports::ID_EXPORT, WinReports::OnExport)
    EVT_BUTTON(WinReports::ID_CLOSE, WinReports::OnClose)
wxEND_EVENT_TABLE()

WinReports::WinReports() = default;

WinReports::WinReports(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style) {
    Create(parent, id, caption, pos, size, style);
}

WinReports::~WinReports() {
    // Unbinds the builder from filter_ before the members, filter_ among them, are destroyed.
    SetFilter(nullptr);
}

bool WinReports::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style) {
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog")))
        return false;
    // Must exist before CreateControls: the ratings table and every ReportCellRenderer are given
    // this list.
    reportIcons_.reset(CreateReportIconImageList());
    CreateControls();
    // Escape presses Close: GTK's dialog finds no button of the standard
    // cancel id to press by itself.
    SetEscapeId(ID_CLOSE);
    // Done last, so the moves and sizes made while building are not written to the configuration.
    RestoreGeometry(pos, size);
    return true;
}

void WinReports::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    notebook_ = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxBK_TOP, wxS("notebook"));
    top->Add(notebook_, wxSizerFlags(1).Expand().Border(wxALL, 5));

    auto* ratingsPage =
        new wxPanel(notebook_, ID_RATINGS_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("panel"));
    auto* ratingsSizer = new wxBoxSizer(wxVERTICAL);
    ratingsPage->SetSizer(ratingsSizer);
    ratingsTable_ = new RatingsGridTable(reportIcons_.get());
    // The table starts with one blank label and one blank heading row, so the grid attaches to a
    // table that is not empty; FillRatingsHeader replaces both.
    ratingsTable_->Reset({wxString()});
    ratingsTable_->AddHeadingRow(wxString());
    ratingsGrid_ = NewGrid(ratingsPage, ID_RATINGS_GRID, wxDefaultSize, 1, 1, ratingsTable_);
    ratingsTable_->Publish();
    ratingsGrid_->SetDefaultCellAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    // The numbers fit their fitted columns and nothing spills into them: a
    // cell that may overflow is measured again at every paint, and a paint
    // of a wide table shows hundreds of cells.
    ratingsGrid_->SetDefaultCellOverflow(false);
    ratingsSizer->Add(ratingsGrid_, wxSizerFlags(1).Expand().Border(wxALL, 5));
    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    ratingsSizer->Add(filterRow, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, 5));
    filterRow->Add(new wxButton(ratingsPage, ID_FILTER, _("Filter..."), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxS("button")),
                   wxSizerFlags().CentreVertical().Border(wxALL, 5));
    notebook_->AddPage(ratingsPage, _("Ratings"), false);

    auto* weightsPage = new wxPanel(notebook_, ID_CRITERIA_WEIGHTS_PAGE, wxDefaultPosition, wxSize(100, 80),
                                    wxTAB_TRAVERSAL, wxS("panel"));
    auto* weightsSizer = new wxBoxSizer(wxVERTICAL);
    weightsPage->SetSizer(weightsSizer);
    // One criterion column and one group of three weight columns; FillCriteriaWeightsHeader
    // resizes it to the decision makers.
    criteriaWeightsGrid_ = NewGrid(weightsPage, ID_CRITERIA_WEIGHTS_GRID, wxSize(450, 400), 1, 4);
    // The headings are cells in row 0, written by AddHeaderRow, not column labels.
    criteriaWeightsGrid_->SetColLabelSize(0);
    criteriaWeightsGrid_->SetDefaultCellAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    weightsSizer->Add(criteriaWeightsGrid_, wxSizerFlags(1).Expand().Border(wxALL, 5));
    notebook_->AddPage(weightsPage, _("Criteria Weights"), false);

    auto* dmWeightsPage =
        new wxPanel(notebook_, ID_DM_WEIGHTS_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("panel"));
    auto* dmWeightsSizer = new wxBoxSizer(wxVERTICAL);
    dmWeightsPage->SetSizer(dmWeightsSizer);
    // Starts at 1x1; LoadModel clears its rows and columns before the header adds its own.
    dmWeightsGrid_ = NewGrid(dmWeightsPage, ID_DM_WEIGHTS_GRID, wxSize(200, 150), 1, 1);
    dmWeightsGrid_->SetDefaultRowSize(25);
    dmWeightsGrid_->SetColLabelSize(0);
    dmWeightsSizer->Add(dmWeightsGrid_, wxSizerFlags(1).Expand().Border(wxALL, 5));
    notebook_->AddPage(dmWeightsPage, _("Decision Maker Weights"), false);

    auto* bottomRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(bottomRow, wxSizerFlags().Expand().Border(wxALL, 5));
    bottomRow->Add(new wxButton(this, ID_EXPORT, _("Export Report..."), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxS("button")),
                   wxSizerFlags().CentreVertical().Border(wxALL, 5));
    // A stretching spacer that keeps Export at the left and Close at the right.
    bottomRow->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    bottomRow->Add(new wxButton(this, ID_CLOSE, _("Close"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                wxS("button")),
                   wxSizerFlags().CentreVertical().Border(wxALL, 5));
}

// ---- geometry ----

void WinReports::RestoreGeometry(const wxPoint& pos, const wxSize& size) {
    // Counts as stored only when both the stored width and height are positive; LoadModel then
    // skips FitToContents.
    geometryStored_ = ReadConfigLong(ReportsWValue, 0) > 0 && ReadConfigLong(ReportsHValue, 0) > 0;
    const int x = ReadConfigLong(ReportsXValue, pos.x);
    const int y = ReadConfigLong(ReportsYValue, pos.y);
    int width = ReadConfigLong(ReportsWValue, size.GetWidth());
    int height = ReadConfigLong(ReportsHValue, size.GetHeight());
    // Without a store every value reads 0: an empty window helps nobody.
    if (width <= 0)
        width = size.GetWidth();
    if (height <= 0)
        height = size.GetHeight();
    // wxSIZE_AUTO lets wxWidgets choose any coordinate given as -1, as the default position is.
    SetSize(x, y, width, height, wxSIZE_AUTO);

    // A layout saved on a display that has since gone, or on a larger
    // screen, must not put the report where nobody can reach it.
    KeepInWorkArea(this);
    // From here on OnMove and OnSize write to the configuration.
    geometryRestored_ = true;
}

void WinReports::FitToContents() {
    // Each shown grid asks for room for all its cells (and its scroll bars)
    // while the window is fitted around it, then asks for its own again.
    std::vector<std::pair<wxGrid*, wxSize>> asked;
    for (wxGrid* grid : {ratingsGrid_, criteriaWeightsGrid_}) {
        // The decision-maker grid and any page taken out of the notebook are never shown, so they
        // are not counted.
        if (!grid || notebook_->FindPage(grid->GetParent()) == wxNOT_FOUND)
            continue;
        // For example, a row label of 0 and columns of 120, 60 and 60 give 240, before the scroll
        // bars and the border are added.
        int width = grid->GetRowLabelSize();
        for (int column = 0; column < grid->GetNumberCols(); ++column)
            width += grid->GetColSize(column);
        int height = grid->GetColLabelSize();
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            height += grid->GetRowSize(row);
        const wxSize bars(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid),
                          wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, grid));
        wxSize content = wxSize(width, height) + bars + grid->GetWindowBorderSize();
        // The original minimum is kept so that it can be restored after fitting.
        asked.emplace_back(grid, grid->GetMinSize());
        // Never asks for less than the grid's own minimum.
        content.IncTo(grid->GetMinSize());
        grid->SetMinSize(content);
        grid->InvalidateBestSize();
    }
    // Fitted within the display the window is on.
    const wxSize wanted = GetSizer() ? GetSizer()->ComputeFittingWindowSize(this) : GetSize();
    for (const auto& [grid, minimum] : asked) {
        // Restored so that the user can later shrink the window below the full grid size.
        grid->SetMinSize(minimum);
        grid->InvalidateBestSize();
    }
    SetSize(wanted);
    CentreOnParent();
    KeepInWorkArea(this);
}

void WinReports::OnMove(wxMoveEvent& event) {
    if (geometryRestored_) {
        const wxPoint position = GetPosition();
        WriteConfigLong(ReportsXValue, position.x);
        WriteConfigLong(ReportsYValue, position.y);
    }
    event.Skip();
}

void WinReports::OnSize(wxSizeEvent& event) {
    if (geometryRestored_) {
        const wxSize size = GetSize();
        WriteConfigLong(ReportsWValue, size.GetWidth());
        WriteConfigLong(ReportsHValue, size.GetHeight());
    }
    event.Skip();
}

// ---- loading ----

bool WinReports::LoadModel(Model* model, wxImageList* images, int commandId) {
    if (!model)
        return false;
    images_ = images;
    // One progress for the whole build, shown over the opener: the report
    // itself is not on the screen yet. It starts before the selection, which
    // takes a while of its own on a model of many alternatives.
    ratingsProgress_ = std::make_unique<ProgressShower>(GetParent(), _("Reading the ratings for the report..."));
    // Unbind the old filter before filter_ is replaced, because replacing it frees the old one.
    SetFilter(nullptr);
    filter_ = std::make_unique<ModelItemFilter>();
    filter_->SetModel(model);
    // The selection pulses the progress as it goes, so a long pick still shows that work is being
    // done.
    filter_->SelectAllAlternatives([this] { ratingsProgress_->Pulse(); });
    filter_->SelectAllDecisionMakers();
    SetFilter(filter_.get());
    // Cleared so that an error from an earlier load is not reported again.
    loadError_ = ModelErrorNone;

    for (wxGrid* grid : {ratingsGrid_, criteriaWeightsGrid_, dmWeightsGrid_})
        if (grid)
            ConfigureGrid(grid);

    if (ratingsGrid_)
        FillRatings();

    // Both grids are needed, because every criterion visited writes a row to each of them.
    if (criteriaWeightsGrid_ && dmWeightsGrid_) {
        ratingsProgress_->SetMessage(_("Reading the criteria weights for the report..."));
        // Not modal yet, so ReportModelError stores the error in loadError_ and clears it in the
        // model.
        if (!LoadDMWeights())
            ReportModelError();
        ClearRows(criteriaWeightsGrid_);
        ClearRows(dmWeightsGrid_);
        // Its columns are cleared as well, because AddDMWeightsHeader appends to whatever columns
        // remain; the criteria grid's columns are set exactly by SetColumnCount.
        ClearColumns(dmWeightsGrid_);
        FillCriteriaWeightsHeader();
        AddDMWeightsHeader();
        // BuildCriteriaWeights calls AddCriterionWeights once for each criterion; the columns are
        // fitted only when it succeeds.
        if (BuildCriteriaWeights()) {
            FitWeightColumns(criteriaWeightsGrid_);
            dmWeightsGrid_->AutoSizeColumns(true);
        }
    }

    // The progress closes before the page is chosen and the window is fitted.
    ratingsProgress_.reset();

    SelectPage(commandId);
    if (!geometryStored_)
        FitToContents();
    if (loadError_ != ModelErrorNone)
        model->SetLastError(loadError_);
    return model->GetLastError() == ModelErrorNone;
}

void WinReports::ConfigureGrid(wxGrid* grid) {
    // Report grids are read-only, rows keep their height, and a click selects a whole row.
    grid->EnableEditing(false);
    grid->DisableDragRowSize();
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
}

void WinReports::SetReportCell(wxGrid* grid, int row, int column, const wxString& text, ReportIcon icon, int indent) {
    // Each call makes a new renderer for the cell, which the grid then holds. The indent it keeps
    // is what GetIndent reads back for the export.
    auto* renderer = new ReportCellRenderer(reportIcons_.get());
    renderer->SetIndent(indent);
    renderer->SetIcon(icon);
    grid->SetCellRenderer(row, column, renderer);
    grid->SetCellAlignment(row, column, wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetCellValue(row, column, text);
}

// Appends one row and styles only the columns present at the time of the call, so the column count
// has to be set before it.
void WinReports::AddHeaderRow(wxGrid* grid) {
    grid->AppendRows(1);
    const int row = grid->GetNumberRows() - 1;
    wxFont bold = grid->GetDefaultCellFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    for (int column = 0; column < grid->GetNumberCols(); ++column) {
        grid->SetCellFont(row, column, bold);
        grid->SetCellAlignment(row, column, wxALIGN_CENTRE, wxALIGN_BOTTOM);
    }
}

void WinReports::FillRatingsHeader() {
    ModelItemFilter* filter = GetFilter();
    if (!filter) {
        ratingsTable_->Reset({});
        return;
    }
    const ModelItemIDList& alternatives = filter->GetAlternatives();
    std::vector<wxString> labels;
    labels.reserve(alternatives.size() + 1);
    // Column 0 is labelled "Ratings"; then one label per selected alternative, empty for a null
    // entry.
    labels.push_back(wxS("Ratings"));
    for (const auto& alternative : alternatives) {
        labels.push_back(alternative ? alternative->name : wxString());
        // A pulse every 4096 labels keeps the progress alive without costing time on each one.
        if (ratingsProgress_ && labels.size() % 4096 == 0)
            ratingsProgress_->Pulse();
    }
    ratingsTable_->Reset(std::move(labels));
}

void WinReports::FillRatings() {
    FillRatingsHeader();
    // A rebuild after the filter has a progress of its own.
    const bool own = !ratingsProgress_;
    if (own)
        ratingsProgress_ = std::make_unique<ProgressShower>(this, _("Reading the ratings for the report..."));
    const bool built = BuildRatings();
    // What was gathered is published even when the build failed; only the column fit is skipped.
    ratingsTable_->SetValues(TakeRatingValues());
    ratingsTable_->Publish();
    if (!built) {
        if (own)
            ratingsProgress_.reset();
        return;
    }
    // The numbers are measured at their longest texts, which the table
    // found as it took them; the first column at its longest texts and an
    // even spread of rows, fewer the more columns there are: a fit of every
    // cell of thousands of rows and columns would take longer than building
    // them.
    std::vector<size_t> lengths(static_cast<size_t>(ratingsTable_->GetNumberRows()));
    for (size_t row = 0; row < lengths.size(); ++row)
        lengths[row] = ratingsTable_->GetValue(static_cast<int>(row), 0).length();
    // For example, 10 columns give 10000, capped at 200 rows; 1000 columns give 100; 10000 columns
    // give 10, raised to 20. With no columns, the divisor of 1 gives the cap of 200.
    const int spread = std::max(20, std::min(200, 100000 / std::max(1, ratingsTable_->GetNumberCols())));
    // Measuring the labels of tens of thousands of alternatives takes a while.
    ratingsProgress_->SetMessage(_("Laying out the report..."));
    FitReportColumns(
        ratingsGrid_,
        GridTables::SampleRows(ratingsTable_->GetNumberRows(), GridTables::LongestRows(lengths, 20), spread),
        ratingsTable_->GetLongestTexts(), [this](int done, int total) { ratingsProgress_->Update(done, total); });
    if (own)
        ratingsProgress_.reset();
}

void WinReports::FillCriteriaWeightsHeader() {
    // One group of three columns per visible decision maker, headed with his
    // name; one unnamed group when there is one (or none).
    DecisionMakerArray* decisionMakers = GetDecisionMakers();
    // A single decision maker, or none, gives one unnamed group.
    const bool named = decisionMakers && decisionMakers->GetCount() > 1;
    const int groups = named ? static_cast<int>(decisionMakers->GetCount()) : 1;
    // For example, 3 decision makers give 1 + 9 = 10 columns, and the second group takes columns 4
    // to 6.
    SetColumnCount(criteriaWeightsGrid_, 1 + kWeightColumns * groups);
    AddHeaderRow(criteriaWeightsGrid_);
    // Writes row 0, which relies on the rows having been cleared before the header is added, as
    // LoadModel does.
    criteriaWeightsGrid_->SetCellValue(0, 0, kCriterionHeading);
    for (int group = 0; group < groups; ++group) {
        const wxString prefix = named ? decisionMakers->Item(group)->GetName() + wxS(":  ") : wxString();
        for (int i = 0; i < kWeightColumns; ++i)
            criteriaWeightsGrid_->SetCellValue(0, 1 + kWeightColumns * group + i, prefix + kWeightHeadings[i]);
    }
}

void WinReports::AddDMWeightsHeader() {
    DecisionMakerArray* all = GetAllDecisionMakers();
    if (!dmWeightsGrid_ || !all)
        return;
    AddHeaderRow(dmWeightsGrid_);
    // Column 0 holds the criterion path, then one column for each decision maker of the model, not
    // only the visible ones.
    dmWeightsGrid_->AppendCols(static_cast<int>(all->GetCount()) + 1);
    for (size_t i = 0; i < all->GetCount(); ++i)
        SetReportCell(dmWeightsGrid_, 0, static_cast<int>(i) + 1, all->Item(i)->GetName(), ReportIcon::DecisionMaker,
                      0);
}

void WinReports::SelectPage(int commandId) {
    if (!notebook_)
        return;
    int wanted = 0;
    // For example, ID_SHOW_DM_WEIGHTS asks for page 2. That page is always taken out, so with the
    // weights available there are 2 pages and the check below falls back to page 0; with the
    // weights missing, 2 drops to 1, 1 page remains, and it falls back to 0 again.
    if (commandId == ID_SHOW_DM_WEIGHTS)
        wanted = 2;
    else if (commandId == ID_SHOW_CRITERIA_WEIGHTS)
        wanted = 1;
    // The decision-maker weights are filled for the export only.
    if (dmWeightsGrid_)
        TakeOutPage(notebook_, dmWeightsGrid_->GetParent());
    // With no criteria weights their page goes too, and every later page index moves down by one.
    if (!weightsAvailable_ && criteriaWeightsGrid_) {
        TakeOutPage(notebook_, criteriaWeightsGrid_->GetParent());
        if (wanted > 0)
            --wanted;
    }
    notebook_->SetSelection(wanted < static_cast<int>(notebook_->GetPageCount()) ? wanted : 0);
}

// ---- rows ----

void WinReports::AddRatingsCriterion(Criterion* criterion, const CriterionPathInfo& pathInfo) {
    if (!ratingsTable_ || !criterion)
        return;
    // Each criterion opens a heading row that shows its path text.
    ratingsTable_->AddHeadingRow(pathInfo.pathText);
}

void WinReports::AddRatingsRow(Measurement* rating, const wxString& decisionMakerName, const RatingsRowValues& values) {
    if (!ratingsTable_ || !rating)
        return;
    // The row label is the decision maker's name and the rating's name, joined by a colon.
    ratingsTable_->AddRatingRow(decisionMakerName + wxS(":") + rating->GetName(), values.row);
}

void WinReports::ShowRatingsProgress(long long done, long long total) {
    if (ratingsProgress_)
        ratingsProgress_->Update(done, total);
}

void WinReports::AddCriterionWeights(Criterion* criterion, int depth) {
    if (ratingsProgress_)
        ratingsProgress_->Pulse();
    AddCriterionWeightsRow(criterion, depth);
    AddDMWeightsRow(criterion);
}

void WinReports::AddCriterionWeightsRow(Criterion* criterion, int depth) {
    DecisionMakerArray* decisionMakers = GetDecisionMakers();
    if (!weightsAvailable_ || !criteriaWeightsGrid_ || !criterion || !decisionMakers)
        return;
    // The row and its criterion cell are written before the weights are checked. On a mismatch the
    // name stays and the weight cells are left empty.
    criteriaWeightsGrid_->AppendRows(1);
    const int row = criteriaWeightsGrid_->GetNumberRows() - 1;
    SetReportCell(criteriaWeightsGrid_, row, 0, criterion->GetName(),
                  criterion->IsBranch() ? ReportIcon::BranchCriterion : ReportIcon::LeafCriterion, depth);
    WeightingInfoList weights;
    GetWeightingInfo(criterion, weights);
    // One weighting entry is needed for each visible decision maker, or the group columns would
    // not match.
    if (weights.size() != decisionMakers->GetCount())
        return;
    int column = 1;
    for (const auto& info : weights) {
        // Stops before writing past the last column. With 10 columns, the group at column 7 writes
        // 7 to 9, and the one at 10 stops.
        if (column + kWeightColumns - 1 >= criteriaWeightsGrid_->GetNumberCols())
            break;
        criteriaWeightsGrid_->SetCellValue(row, column, FormatDecimal3(info->localWeight));
        criteriaWeightsGrid_->SetCellValue(row, column + 1, FormatDecimal3(info->globalWeight));
        criteriaWeightsGrid_->SetCellValue(row, column + 2, info->valueText);
        column += kWeightColumns;
    }
}

void WinReports::AddDMWeightsRow(Criterion* criterion) {
    Model* model = GetModel();
    DecisionMakerArray* all = GetAllDecisionMakers();
    if (!dmWeightsGrid_ || !criterion || !model || !all)
        return;
    const bool perCriterion = model->GetWeightParadigm() == WeightingModePerCriterion;
    // Under per-criterion weighting every criterion that is not a leaf gets a row; otherwise only
    // the root criterion does.
    if (perCriterion ? !criterion->IsLeaf() : criterion != model->GetRootCriterion())
        return;
    dmWeightsGrid_->AppendRows(1);
    const int row = dmWeightsGrid_->GetNumberRows() - 1;
    SetReportCell(dmWeightsGrid_, row, 0, criterion->GetPath(),
                  criterion->IsBranch() ? ReportIcon::BranchCriterion : ReportIcon::LeafCriterion, 0);
    DMWeightCalculator& calculator = GetDMWeightCalculator();
    for (size_t i = 0; i < all->GetCount(); ++i) {
        const int column = static_cast<int>(i) + 1;
        // Stops at the last column the header made.
        if (column >= dmWeightsGrid_->GetNumberCols())
            break;
        dmWeightsGrid_->SetCellValue(row, column,
                                     FormatDecimal3(calculator.GetWeight(criterion->GetID(), all->Item(i)->GetID())));
    }
}

void WinReports::FinishTable() {
    ReportModelError();
}

void WinReports::ReportModelError() {
    Model* model = GetModel();
    if (!model || model->GetLastError() == ModelErrorNone)
        return;
    // Before the report runs (inside LoadModel) there is no modal run to
    // end and no one to show it to yet: the opener reports it.
    if (!IsModal()) {
        if (loadError_ == ModelErrorNone)
            loadError_ = model->GetLastError();
        // Cleared until LoadModel ends, so that the tables after it are not
        // refused for an error that is not theirs.
        model->SetLastError(ModelErrorNone);
        return;
    }
    // An access error ends the modal run with ResultModelError. Any other error is shown and
    // cleared, so the report stays open.
    if (model->HasAccessError()) {
        EndModal(ResultModelError);
        return;
    }
    ShowError(this, model->GetErrorText());
    model->SetLastError(ModelErrorNone);
}

// ---- commands ----

void WinReports::RebuildRatings() {
    if (!ratingsGrid_)
        return;
    FillRatings();
    // Repaints the grid with the rebuilt table.
    ratingsGrid_->ForceRefresh();
}

void WinReports::OnFilter(wxCommandEvent&) {
    // The filter dialog edits a copy of the report's filter and writes it back only on OK.
    WinModelItemFilter dialog(this, GetFilter(), GetController(), images_, _("Specify Filter"));
    if (WinModelItemFilter::ResultOf(dialog.ShowModal()) == DialogResult::OK)
        RebuildRatings();
    else
        FinishTable();
}

void WinReports::OnExport(wxCommandEvent&) {
    WinExportRatings dialog(this, ID_EXPORT_DIALOG, _("Export Ratings and Weights"), wxDefaultPosition,
                            wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    Model* model = GetModel();
    dialog.SetSaveFolder(saveFolder_);
    dialog.SetModelName(model ? model->GetName() : wxString());
    dialog.SetWeightsAvailable(weightsAvailable_);
    // The export dialog is shown only when all three grids exist; on Cancel nothing is written.
    if (!ratingsGrid_ || !criteriaWeightsGrid_ || !dmWeightsGrid_ || dialog.ShowModal() != wxID_OK)
        return;
    WriteExport(dialog.GetFileName(), dialog.GetExportRatings(), dialog.GetExportCriteriaWeights(),
                dialog.GetExportDMWeights());
}

bool WinReports::WriteExport(const wxString& path, bool ratings, bool criteriaWeights, bool dmWeights) {
    GridCsvWriter writer(path);
    if (!writer.IsOpened()) {
        ShowError(this, _("The specified export file could not be opened.  Please try again."));
        return false;
    }
    ProgressShower progress(this, _("Writing the export file..."));
    writer.SetProgress([&progress](long long done, long long total) { progress.Update(done, total); });
    bool ok = true;
    if (ratings && ratingsGrid_)
        ok = writer.WriteGrid(WxGridCsvSource(ratingsGrid_), _("Ratings"), nullptr, true) && writer.WriteSectionBreak();
    if (ok && criteriaWeights && weightsAvailable_ && criteriaWeightsGrid_)
        ok = writer.WriteGrid(WxGridCsvSource(criteriaWeightsGrid_), _("Criteria Weights"), this, false) &&
             writer.WriteSectionBreak();
    if (ok && dmWeights && dmWeightsGrid_)
        ok = writer.WriteGrid(WxGridCsvSource(dmWeightsGrid_), _("Decision Maker Weights"), this, false);
    // Finish is called first, so the file is finished even after a failed section.
    ok = writer.Finish() && ok;
    if (!ok)
        ShowError(this, _("An error occurred while attempting to write the export file."));
    return ok;
}

int WinReports::GetIndent(const GridCsvSource& grid, int row, int column) {
    const auto* source = dynamic_cast<const WxGridCsvSource*>(&grid);
    // Only column 0 of the criteria-weights grid has an indent; every other cell, and any other
    // source, answers 0.
    if (column != 0 || !source || !criteriaWeightsGrid_ || source->GetGrid() != criteriaWeightsGrid_)
        return 0;
    if (row < 0 || row >= criteriaWeightsGrid_->GetNumberRows())
        return 0;
    wxGridCellRenderer* renderer = criteriaWeightsGrid_->GetCellRenderer(row, 0);
    const auto* report = dynamic_cast<ReportCellRenderer*>(renderer);
    const int indent = report ? report->GetIndent() : 0;
    if (renderer)
        renderer->DecRef();
    return indent;
}

void WinReports::OnClose(wxCommandEvent&) {
    if (IsModal())
        EndModal(0);
    else
        Hide();
}
