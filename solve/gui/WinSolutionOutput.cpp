#include "solve/gui/WinSolutionOutput.h"

#include "dialogs/DialogSkeleton.h"
#include "dialogs/ModelFileDialogs.h"
#include "dialogs/ProgressShower.h"
#include "dialogs/WorkArea.h"
#include "model/DecisionMaker.h"
#include "model/Model.h"
#include "platform/ProductSettingsKeys.h"
#include "rc/graphics/Images.h"
#include "solve/HtmlSolutionReport.h"
#include "solve/NumberText.h"
#include "solve/SolverBridge.h"
#include "solve/gui/ReportGridKeys.h"
#include "solve/gui/ReportGridTables.h"
#include "storage/CriterionInfoQuery.h"
#include "views/rulers/GridTables.h"
#include "views/rulers/RatingRulerView.h"
#include "views/rulers/Scrolling.h"
#include "views/tree/TreeNavigator.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/html/htmprint.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/file.h>

#include <algorithm>

namespace {

constexpr int ProgressImageSize = 15;
// The heights the ruler and the grid ask for where the screen has room.
constexpr int RoomyRulerHeight = 200;
constexpr int RoomyGridHeight = 200;
// The least width of the grid and of the progress list, which scroll.
constexpr int LeastListWidth = 120;
// Room for the sort arrow after the text; the painter draws it there.
const wxChar* const AlternativeColumnLabel = wxS("Alternative      ");
const wxChar* const SolutionColumnLabel = wxS("Solution      ");

/// The progress list's pictures, drawn here so that they look the same
/// whatever icon theme the desktop has: a red disc with a white cross, a
/// yellow triangle with an exclamation mark, a speech bubble with an "i".
wxBitmap DrawProgressImage(WinSolutionOutput::ProgressImage kind) {
    const wxColour transparent(255, 0, 255);
    wxBitmap bitmap(ProgressImageSize, ProgressImageSize, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(transparent));
        dc.Clear();
        switch (kind) {
            case WinSolutionOutput::ProgressImage::Error:
                dc.SetPen(wxPen(wxColour(160, 0, 0)));
                dc.SetBrush(wxBrush(wxColour(220, 30, 30)));
                dc.DrawEllipse(0, 0, ProgressImageSize, ProgressImageSize);
                dc.SetPen(wxPen(*wxWHITE, 2));
                dc.DrawLine(4, 4, 11, 11);
                dc.DrawLine(10, 4, 3, 11);
                break;
            case WinSolutionOutput::ProgressImage::Warning: {
                const wxPoint corners[] = {wxPoint(7, 0), wxPoint(14, 14), wxPoint(0, 14)};
                dc.SetPen(wxPen(wxColour(120, 90, 0)));
                dc.SetBrush(wxBrush(wxColour(250, 210, 20)));
                dc.DrawPolygon(3, corners);
                dc.SetPen(wxPen(*wxBLACK, 2));
                dc.DrawLine(7, 5, 7, 10);
                dc.DrawRectangle(6, 11, 2, 2);
                break;
            }
            case WinSolutionOutput::ProgressImage::Information: {
                const wxPoint tail[] = {wxPoint(3, 10), wxPoint(3, 14), wxPoint(8, 10)};
                dc.SetPen(wxPen(wxColour(90, 90, 90)));
                dc.SetBrush(*wxWHITE_BRUSH);
                dc.DrawPolygon(3, tail);
                dc.DrawRoundedRectangle(0, 0, ProgressImageSize, 11, 3);
                dc.SetPen(wxPen(wxColour(0, 60, 200), 2));
                dc.DrawLine(7, 5, 7, 9);
                dc.DrawRectangle(6, 2, 2, 2);
                break;
            }
        }
        dc.SelectObject(wxNullBitmap);
    }
    bitmap.SetMask(new wxMask(bitmap, transparent));
    return bitmap;
}

} // namespace

bool ChooseSolutionFile(wxWindow* parent, wxString& path, const wxString& folder) {
    wxFileDialog dialog(parent, _("Save solution to file..."), folder, wxString(),
                        wxS("HTML Files (*.html;*.htm)|*.html;*.htm|All Files (*.*)|*.*"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

bool PrintSolutionReport(const wxString& page) {
    wxHtmlEasyPrinting printer(_("Solution Report"), nullptr);
    return printer.PrintText(page, wxString());
}

wxIMPLEMENT_DYNAMIC_CLASS(WinSolutionOutput, wxDialog);

wxBEGIN_EVENT_TABLE(WinSolutionOutput, wxDialog)
    EVT_INIT_DIALOG(WinSolutionOutput::OnInitDialog)
    EVT_CLOSE(WinSolutionOutput::OnClose)
    EVT_SIZE(WinSolutionOutput::OnSize)
    EVT_GRID_LABEL_LEFT_CLICK(WinSolutionOutput::OnGridLabelClick)
    // Report: both commands need values to report.
    EVT_BUTTON(WinSolutionOutput::ID_PRINT, WinSolutionOutput::OnPrint)
    EVT_UPDATE_UI(WinSolutionOutput::ID_PRINT, WinSolutionOutput::OnUpdateReport)
    EVT_BUTTON(WinSolutionOutput::ID_SAVE, WinSolutionOutput::OnSave)
    EVT_UPDATE_UI(WinSolutionOutput::ID_SAVE, WinSolutionOutput::OnUpdateReport)
    EVT_BUTTON(WinSolutionOutput::ID_CLOSE, WinSolutionOutput::OnCloseButton)
wxEND_EVENT_TABLE()

WinSolutionOutput::WinSolutionOutput() {
    Init();
}

WinSolutionOutput::WinSolutionOutput(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

WinSolutionOutput::~WinSolutionOutput() {
    // The ruler lets go of the solution's rating before the rating and its
    // temporary alternatives go with the members.
    if (rulerView_)
        rulerView_->SetMeasurement(nullptr);
    container_.SetModel(nullptr);
}

void WinSolutionOutput::Init() {
    mode_ = SolveMode::WeightsThenSolve;
    resultCode_ = ResultFailed;
    sortColumn_ = 0;
    forwardOrder_ = true;
}

bool WinSolutionOutput::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style) {
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog")))
        return false;
    CreateControls();
    // Escape presses Close: GTK's dialog finds no button of the standard
    // cancel id to press by itself.
    SetEscapeId(ID_CLOSE);
    SetupControls();
    return true;
}

void WinSolutionOutput::CreateControls() {
    topSizer_ = new wxBoxSizer(wxVERTICAL);
    SetSizer(topSizer_);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    topSizer_->Add(header, wxSizerFlags().Expand().Border(wxALL, 5));
    header->Add(new wxStaticBitmap(this, wxID_STATIC, wxBitmap(Images::Solve)), wxSizerFlags().Border(wxALL, 5));
    auto* labels = new wxFlexGridSizer(0, 2, 0, 0);
    labels->AddGrowableCol(1);
    header->Add(labels, wxSizerFlags(1).Expand());

    const wxSizerFlags caption = wxSizerFlags().Right().CentreVertical().Border(wxALL, 5);
    const wxSizerFlags value = wxSizerFlags().Expand().Border(wxALL, 5);
    labels->Add(new wxStaticText(this, wxID_STATIC, _("Solving Model:")), caption);
    modelNameLabel_ = new wxStaticText(this, wxID_STATIC, _("A Model"));
    modelNameLabel_->SetToolTip(_("Model Name"));
    modelNameLabel_->SetHelpText(_("Model Name"));
    labels->Add(modelNameLabel_, value);
    labels->Add(new wxStaticText(this, wxID_STATIC, _("Solver:")), caption);
    labels->Add(new wxStaticText(this, wxID_STATIC, _("VLM")), value);
    labels->Add(new wxStaticText(this, wxID_STATIC, _("Parent Criterion:")), wxSizerFlags().Centre().Border(wxALL, 5));
    parentCriterionLabel_ = new wxStaticText(this, wxID_STATIC, _("Static text"));
    labels->Add(parentCriterionLabel_, value);
    labels->Add(new wxStaticText(this, wxID_STATIC, _("Decision Makers:")), caption);
    decisionMakersText_ = new wxTextCtrl(this, ID_DECISION_MAKERS, wxString(), wxDefaultPosition, wxDefaultSize,
                                         wxTE_MULTILINE | wxTE_READONLY);
    // Many names wrap and scroll: three lines show, and a shorter text would
    // squeeze the toolkit's scrollbar below its own least height.
    SetMinTextLines(decisionMakersText_, 3);
    labels->Add(decisionMakersText_, value);

    topSizer_->Add(new wxStaticLine(this, wxID_STATIC), wxSizerFlags().Expand().Border(wxALL, 5));
    topSizer_->Add(new wxStaticText(this, wxID_STATIC, _("Solution")), wxSizerFlags().Border(wxALL, 5));
    placeholder_ = new wxPanel(this, ID_PLACEHOLDER);
    topSizer_->Add(placeholder_, wxSizerFlags(3).Expand().Border(wxLEFT | wxRIGHT, 5));

    auto* results = new wxBoxSizer(wxHORIZONTAL);
    resultsRow_ = results;
    topSizer_->Add(results, wxSizerFlags().Expand().Border(wxALL, 5));
    grid_ = new wxGrid(this, ID_GRID, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxVSCROLL);
    grid_->SetDefaultColSize(0);
    grid_->SetDefaultRowSize(20);
    grid_->SetColLabelSize(20);
    grid_->SetRowLabelSize(0);
    gridTable_ = new SolutionGridTable;
    grid_->SetTable(gridTable_, true, wxGrid::wxGridSelectRows);
    results->Add(grid_, wxSizerFlags(1).Expand());

    auto* progress = new wxBoxSizer(wxVERTICAL);
    results->Add(progress, wxSizerFlags(2).Expand());
    progressCaption_ = new wxStaticText(this, wxID_STATIC, _("Solver Progress"));
    progress->Add(progressCaption_, wxSizerFlags().Border(wxLEFT | wxRIGHT, 5));
    progressList_ = new wxListCtrl(this, ID_PROGRESS, wxDefaultPosition, wxDefaultSize,
                                   wxLC_REPORT | wxLC_NO_HEADER | wxSUNKEN_BORDER);
    progress->Add(progressList_, wxSizerFlags(1).Expand().Border(wxTOP, 5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    topSizer_->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 5));
    buttons->Add(new wxButton(this, ID_PRINT, _("Print Report...")), wxSizerFlags().CentreVertical().Border(wxALL, 5));
    buttons->Add(new wxButton(this, ID_SAVE, _("Save To File...")), wxSizerFlags().CentreVertical().Border(wxALL, 5));
    buttons->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_CLOSE, _("Close")), wxSizerFlags().CentreVertical().Border(wxALL, 5));
}

void WinSolutionOutput::SetupControls() {
    auto* images = new wxImageList(ProgressImageSize, ProgressImageSize, true, 3);
    for (ProgressImage kind : {ProgressImage::Error, ProgressImage::Warning, ProgressImage::Information})
        images->Add(DrawProgressImage(kind));
    progressList_->AssignImageList(images, wxIMAGE_LIST_SMALL);
    progressList_->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 2000);

    grid_->EnableEditing(false);
    grid_->DisableDragRowSize();
    MakeTabLeaveReportGrid(grid_);
    grid_->SetColLabelValue(0, AlternativeColumnLabel);
    grid_->SetColLabelValue(1, SolutionColumnLabel);
    GridTables::FitColumns(grid_, {});
    headerPainter_.Attach(grid_);
    headerPainter_.SetSortColumn(0, true);

    rulerView_ = new RatingRulerView(this, nullptr, true);
    if (topSizer_->Replace(placeholder_, rulerView_)) {
        // Nothing else ever shows in its place.
        placeholder_->Destroy();
        placeholder_ = nullptr;
    }
    // Made last, it would come last to Tab: in its place above the grid.
    rulerView_->MoveBeforeInTabOrder(grid_);
    topSizer_->Layout();

    FitWithinWorkArea();
    progressList_->DeleteAllItems();
    gridTable_->SetValues(nullptr, true);
    container_.Reset();
}

void WinSolutionOutput::SetModelName(const wxString& name) {
    modelName_ = name;
    if (!modelNameLabel_)
        return;
    modelNameLabel_->SetToolTip(name);
    modelNameLabel_->SetHelpText(name);
    modelNameLabel_->SetLabel(wxControl::EscapeMnemonics(wxFileName(name).GetName()));
}

void WinSolutionOutput::SetSolverBridge(SolverBridge* bridge) {
    bridge_ = bridge;
    if (bridge) {
        ShowFilter(bridge->GetFilter());
        container_.SetModel(filter_->GetModel());
    } else {
        filter_ = nullptr;
        container_.SetModel(nullptr);
    }
}

void WinSolutionOutput::SetTreeNavigator(TreeNavigator* navigator, Criterion* rootCriterion) {
    navigator_ = navigator;
    rootCriterion_ = rootCriterion;
}

void WinSolutionOutput::ShowFilter(ModelItemFilter& filter) {
    // Shown, not copied: a copy of a hundred thousand alternatives' names
    // would only repeat the bridge's.
    filter_ = &filter;
    Model* model = filter_->GetModel();
    if (!model)
        return;
    if (decisionMakersText_) {
        wxString names;
        const ModelItemIDList& selected = filter_->GetDecisionMakers();
        const DecisionMakerArray* all = model->GetDecisionMakers().GetAll();
        if (all && selected.size() == all->GetCount())
            names = _("All: ");
        bool first = true;
        for (const auto& entry : selected) {
            if (!first)
                names << wxS(", ");
            names << entry->name;
            first = false;
        }
        decisionMakersText_->ChangeValue(names);
    }
    Criterion* parent = filter_->GetCriterion();
    if (parent && parentCriterionLabel_) {
        if (CriterionInfoQuery* query = model->GetCriterionInfoQuery()) {
            ModelItemIDList path;
            if (query->GetCriterionPath(parent->GetID(), path))
                parentCriterionLabel_->SetLabel(wxControl::EscapeMnemonics(query->FormatPath(path)));
        }
        model->ReleaseCriterionInfoQuery();
    }
}

bool WinSolutionOutput::Progress(int) {
    if (progress_)
        progress_->Pulse();
    return true;
}

// ---- the run ----

void WinSolutionOutput::OnInitDialog(wxInitDialogEvent& event) {
    // GTK initialises the dialog once it is mapped, not before: the run
    // still happens here, before the first paint, so that the caller gets
    // its result from the one modal run.
    messages_.Clear();
    bool succeeded = false;
    {
        // The library reads every value of the model in one call: on a big
        // model the dialog keeps the windows painted meanwhile. Nothing can
        // change the model under it: the dialog holds every window.
        ProgressShower progress(this, wxString());
        progress_ = &progress;
        if (bridge_)
            bridge_->SetProgressCallback([&progress] { progress.Pulse(); });
        switch (mode_) {
            case SolveMode::SolveOnly:
                succeeded = RunSolve();
                break;
            case SolveMode::WeightsOnly:
                succeeded = RunWeightGeneration();
                break;
            case SolveMode::WeightsThenSolve:
                succeeded = RunWeightGeneration() && RunSolve();
                break;
        }
        // Sized once the lines and the results are in: the window opens at
        // a size that shows them whole.
        FitWithinWorkArea();
        if (bridge_)
            bridge_->SetProgressCallback({});
        progress_ = nullptr;
    }
    resultCode_ = succeeded ? ResultSolved : ResultFailed;
    event.Skip();
}

bool WinSolutionOutput::RunWeightGeneration() {
    if (!bridge_)
        return false;
    AddProgressLine(_("Generating Weights..."), ProgressImage::Information);
    if (progress_)
        progress_->SetMessage(_("Generating Weights..."));
    container_.Reset();
    // The bridge empties the list it is given: each step has its own, so
    // that the lines of the weights survive the solve.
    wxArrayString lines;
    const bool generated = bridge_->GenerateWeights(&container_, lines);
    for (const wxString& line : lines) {
        AddProgressLine(line, generated ? ProgressImage::Warning : ProgressImage::Error);
        messages_.Add(line);
    }
    if (!generated)
        HighlightFailures();
    return generated;
}

bool WinSolutionOutput::RunSolve() {
    if (!bridge_)
        return false;
    AddProgressLine(_("Solving..."), ProgressImage::Information);
    if (progress_)
        progress_->SetMessage(_("Solving..."));
    container_.Reset();
    wxArrayString lines;
    const bool solved = bridge_->Solve(&container_, lines, this);
    if (solved) {
        forwardOrder_ = true;
        FillGrid(true);
        AddProgressLine(_("Solution Complete."), ProgressImage::Information);
        if (container_.GetStatus() == 0)
            AddProgressLine(container_.FormatSuggestion(), ProgressImage::Warning);
    } else {
        for (const wxString& line : lines)
            AddProgressLine(line, ProgressImage::Error);
    }
    // The solution's text runs to a line per alternative: moved, not copied.
    for (wxString& line : lines) {
        messages_.Add(wxString());
        messages_.Last().swap(line);
    }
    HighlightFailures();
    return solved;
}

void WinSolutionOutput::AddProgressLine(const wxString& text, ProgressImage image) {
    if (!progressList_)
        return;
    // No Update(): on GTK it paints every pending part of the window, the
    // ruler of a just-finished solve among them, once per line. A long step
    // has its lines painted by the progress dialog's updates; a short one
    // shows them when the window is first painted, a moment later.
    progressList_->InsertItem(progressList_->GetItemCount(), text, static_cast<int>(image));
}

void WinSolutionOutput::HighlightFailures() {
    if (!navigator_ || !rootCriterion_)
        return;
    for (size_t i = 0; i < container_.GetUnmeasuredNodes().size(); ++i) {
        ModelItemIDList path;
        if (container_.GetUnmeasuredNodePath(i, path))
            navigator_->HighlightCriterionPath(rootCriterion_, path);
    }
    const SolvabilityRecord& record = container_.GetSolvability();
    if (!record.solvable && record.criterionNamed) {
        ModelItemIDList path;
        if (container_.GetUnsolvablePath(path))
            navigator_->HighlightCriterionPath(rootCriterion_, path);
    }
}

// ---- the grid ----

void WinSolutionOutput::FillGrid(bool firstFill) {
    if (!grid_ || !rulerView_)
        return;
    SolutionValueList& values = container_.GetValues();
    const auto pulse = [this] {
        if (progress_)
            progress_->Pulse();
    };
    if (firstFill) {
        // The ruler must not hold the old positions while they are replaced.
        rulerView_->SetMeasurement(nullptr);
        solutionRuler_.Load(values, pulse);
        if (const Model* model = filter_ ? filter_->GetModel() : nullptr; model && model->GetAlternatives())
            solutionRuler_.TakeWidthsFrom(values, *model->GetAlternatives());
        // Measuring a hundred thousand names takes most of a second: here
        // the progress dialog keeps the windows painted meanwhile, where the
        // ruler's first paint would hold them.
        solutionRuler_.MeasureLabels(*rulerView_, pulse);
    }
    gridTable_->SetValues(&values, forwardOrder_, pulse);
    pulse();
    // The longest names and an even spread of the rest, and the values at
    // their longest texts: measuring every cell of thousands of rows would
    // hold the window up.
    std::vector<size_t> lengths(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        lengths[forwardOrder_ ? i : values.size() - 1 - i] = values[i] ? values[i]->name.length() : 0;
    GridTables::FitColumns(grid_, GridTables::SampleRows(grid_->GetNumberRows(), GridTables::LongestRows(lengths, 20)),
                           {}, -1, gridTable_->GetLongestTexts());
    pulse();
    if (firstFill) {
        // Last: a progress update from here on would paint the ruler before
        // the window has its final size, and paint it again after.
        rulerView_->SetMeasurement(solutionRuler_.GetMeasurement());
        rulerView_->SetCurrentPosition(
            rulerView_->PreviousPosition(nullptr, Visibility::Shown, PositionClass::Movable));
        rulerView_->Refresh(false);
    } else {
        // The first fill is fitted with the run's last lines.
        FitWithinWorkArea();
    }
}

int WinSolutionOutput::GridWidthWanted() const {
    int columns = grid_->GetRowLabelSize();
    for (int column = 0; column < grid_->GetNumberCols(); ++column)
        columns += grid_->GetColSize(column);
    // Room for the vertical scroll bar that many rows bring.
    return columns + std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid_), 0) + grid_->GetWindowBorderSize().x;
}

int WinSolutionOutput::ProgressWidthWanted() const {
    const long count = progressList_->GetItemCount();
    // Where the list starts a line's text, after its picture.
    int textLeft = ProgressImageSize + FromDIP(10);
    wxRect label;
    if (count > 0 && progressList_->GetSubItemRect(0, 0, label, wxLIST_RECT_LABEL))
        textLeft = label.x;
    // The longest lines in characters are the widest: a failed solve of a
    // big model lists a line per criterion.
    std::vector<size_t> lengths(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
        lengths[static_cast<size_t>(i)] = progressList_->GetItemText(i).length();
    int widest = 0;
    for (int line : GridTables::LongestRows(lengths, 20))
        widest = std::max(widest, progressList_->GetTextExtent(progressList_->GetItemText(line)).x);
    // The list's own margin after the text, its border and the scroll bar
    // that many lines bring.
    return textLeft + widest + FromDIP(8) + progressList_->GetWindowBorderSize().x +
           std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, progressList_), 0);
}

wxSize WinSolutionOutput::LeastClientSize() {
    // The toolkit counts a row shared by proportion as wide as its widest
    // item's share; laid out, the row gives each item its least width first
    // and needs only their sum.
    std::vector<int> proportions;
    for (wxSizerItem* item : resultsRow_->GetChildren()) {
        proportions.push_back(item->GetProportion());
        item->SetProportion(0);
    }
    const wxSize least = topSizer_->GetMinSize();
    size_t i = 0;
    for (wxSizerItem* item : resultsRow_->GetChildren())
        item->SetProportion(proportions[i++]);
    return least;
}

void WinSolutionOutput::FitWithinWorkArea() {
    const wxRect area = WorkAreaOf(this);
    // The size where the screen has room for it: the ruler and the lists at
    // their roomy heights, every column of the results and every progress
    // line whole.
    const int roomyRuler = FromDIP(RoomyRulerHeight);
    const int roomyLists = FromDIP(RoomyGridHeight);
    const int leastWidth = FromDIP(LeastListWidth);
    int gridWidth = std::max(GridWidthWanted(), leastWidth);
    int listWidth = std::max(ProgressWidthWanted(), leastWidth);
    rulerView_->SetMinSize(wxSize(rulerView_->GetMinSize().x, roomyRuler));
    grid_->SetMinSize(wxSize(gridWidth, roomyLists));
    progressList_->SetMinSize(wxSize(listWidth, -1));
    topSizer_->Fit(this);
    const wxSize frame = GetSize() - GetClientSize();

    // A narrower work area takes width off the progress lines first, which
    // scroll sideways, then off the results, down to their least widths.
    int overX = LeastClientSize().x + frame.x - area.width;
    const auto giveUpWidth = [&overX](int& width, int least) {
        const int taken = std::clamp(overX, 0, std::max(width - least, 0));
        width -= taken;
        overX -= taken;
    };
    giveUpWidth(listWidth, leastWidth);
    giveUpWidth(gridWidth, leastWidth);
    grid_->SetMinSize(wxSize(gridWidth, roomyLists));
    progressList_->SetMinSize(wxSize(listWidth, -1));

    // A shorter work area takes height off the ruler down to its band and a
    // row of names, then off the lists down to what their scroll bars need,
    // then off the ruler down to its band; the scroll bars reach what is
    // cut, and the buttons stay in the window.
    const int roomyHeight = LeastClientSize().y + frame.y;
    int over = roomyHeight - area.height;
    const auto giveUp = [&over](int& height, int least) {
        const int taken = std::clamp(over, 0, std::max(height - least, 0));
        height -= taken;
        over -= taken;
    };
    const int listLeast = ScrollBarLeastLength(this) +
                          std::max(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, grid_), 0) +
                          grid_->GetWindowBorderSize().y;
    const int captionHeight = progressCaption_->GetBestSize().y + FromDIP(5);
    int ruler = roomyRuler;
    int lists = roomyLists;
    giveUp(ruler, rulerView_->LeastHeight());
    giveUp(lists, listLeast + captionHeight);
    giveUp(ruler, rulerView_->GetLayout().BandBottom() + rulerView_->FrameHeight());
    // The ruler takes whatever height the window gets beyond that.
    rulerView_->SetMinSize(wxSize(rulerView_->GetMinSize().x, std::min(ruler, rulerView_->LeastHeight())));
    grid_->SetMinSize(wxSize(gridWidth, lists));
    progressList_->SetMinSize(wxSize(listWidth, lists - captionHeight));
    const wxSize least = LeastClientSize();
    SetMinClientSize(least);
    SetSize(wxSize(least.x + frame.x, roomyHeight));
    Centre();
    KeepInWorkArea(this);
    fittedFrame_ = GetSize() - GetClientSize();
}

void WinSolutionOutput::OnSize(wxSizeEvent& event) {
    event.Skip();
    // A window manager names its frame once the window shows, on a busy
    // machine after the fit: the fit is made again with that frame, or the
    // frame would push the window past the work area's edge.
    if (!IsShown() || IsIconized() || refitAsked_ || GetSize() - GetClientSize() == fittedFrame_)
        return;
    refitAsked_ = true;
    CallAfter([this] {
        refitAsked_ = false;
        if (GetSize() - GetClientSize() != fittedFrame_)
            FitWithinWorkArea();
    });
}

void WinSolutionOutput::OnGridLabelClick(wxGridEvent& event) {
    // Not skipped: the grid would select a column.
    if (!container_.HasValues() || event.GetRow() != -1 || event.GetCol() < 0)
        return;
    const int column = event.GetCol();
    forwardOrder_ = column != sortColumn_ ? true : !forwardOrder_;
    sortColumn_ = column;
    // Values sort best first, so there the forward order is the descending one.
    headerPainter_.SetSortColumn(column, column == 0 ? forwardOrder_ : !forwardOrder_);
    // The value comparison is tolerant and so not a strict weak order: only
    // the merge sort made for it may sort with it.
    SortSolutionValues(container_.GetValues(), column == 0 ? CompareSolutionValueNames : CompareSolutionValues);
    FillGrid(false);
    if (wxWindow* labels = grid_->GetGridColLabelWindow())
        labels->Refresh();
}

// ---- the report ----

bool WinSolutionOutput::BuildReportHtml(wxString& html) {
    HtmlSolutionReport report;
    report.SetController(commands_);
    const bool built = report.Build(filter_, container_.GetValues(), forwardOrder_, html);
    report.SetFilter(nullptr);
    if (!built)
        EndRun(ResultModelError);
    return built;
}

void WinSolutionOutput::OnPrint(wxCommandEvent&) {
    wxString page;
    if (!BuildReportHtml(page))
        return;
    if (printReport_)
        printReport_(page);
    else
        PrintSolutionReport(page);
}

void WinSolutionOutput::OnSave(wxCommandEvent&) {
    wxString path;
    const wxString folder = saveFolder_.empty() ? SaveFolderFor(wxString()) : saveFolder_;
    const bool chosen = chooseFile_ ? chooseFile_(this, path, folder) : ChooseSolutionFile(this, path, folder);
    if (!chosen || path.empty() || !AddSaveExtension(this, path, wxS("*.html")))
        return;
    wxString page;
    if (!BuildReportHtml(page))
        return;
    SaveReport(path, page);
}

void WinSolutionOutput::SaveReport(const wxString& path, const wxString& page) {
    // One line: the byte order mark makes browsers read the page as UTF-8.
    wxString text(wxUniChar(0xFEFF));
    text << page << wxS("\r\n");
    // Written beside the target and renamed over it: a failed write leaves
    // a file the user chose to replace as it was.
    bool saved = false;
    wxString cause;
    {
        // The box below says it in the user's terms; the toolkit's own
        // error window would say it twice.
        wxLogNull quiet;
        wxTempFile file;
        saved = file.Open(path) && file.Write(text, wxConvUTF8) && file.Commit();
        if (!saved) {
            cause = wxSysErrorMsgStr();
            file.Discard();
        }
    }
    if (!saved) {
        wxLogTrace(wxS("orvex.report"), wxS("saving the solution to '%s' failed: %s"), path, cause);
        wxMessageBox(_("The solution could not be saved to the specified file."), ProductSettingsKeys::AppTitle,
                     wxOK | wxICON_ERROR, this);
    }
}

void WinSolutionOutput::OnUpdateReport(wxUpdateUIEvent& event) {
    event.Enable(container_.HasValues());
}

// ---- closing ----

void WinSolutionOutput::EndRun(int code) {
    resultCode_ = code;
    SetReturnCode(code);
    if (IsModal())
        EndModal(code);
}

void WinSolutionOutput::OnCloseButton(wxCommandEvent&) {
    Close();
}

void WinSolutionOutput::OnClose(wxCloseEvent&) {
    if (IsModal())
        EndModal(resultCode_);
    else
        Hide();
}
