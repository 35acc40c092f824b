#include "views/rulers/RulerSidePanel.h"

#include "model/Model.h"
#include "model/NameOrder.h"
#include "platform/ProductSettingsKeys.h"
#include "views/rulers/GridTables.h"
#include "views/rulers/Scrolling.h"
#include "views/rulers/SidePanelTable.h"
#include "views/shared/UiDrawing.h"
#include "views/shared/ViewTexts.h"

#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textentry.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <string>
#include <unordered_map>

namespace {

// Rows made between two calls of a fill's tick.
constexpr size_t kTickEvery = 4096;
// Round the reference list or the chart.
constexpr int kListBorder = 10;
const wchar_t* const kReferenceHeading = L"Reference Rating";

// clang-format off
const char* const kEyeXpm[] = {
    "16 16 6 1",
    "  c None",
    ". c #000000",
    "+ c #FFFFFF",
    "@ c #3C1450",
    "# c #5A2878",
    "$ c #C8C8C8",
    "                ",
    "                ",
    "                ",
    "     ......     ",
    "   ..$++++$..   ",
    "  .$++.##.++$.  ",
    " .$++.#@@#.++$. ",
    ".$+++#@..@#+++$.",
    ".$+++#@..@#+++$.",
    " .$++.#@@#.++$. ",
    "  .$++.##.++$.  ",
    "   ..$++++$..   ",
    "     ......     ",
    "                ",
    "                ",
    "                ",
};
// clang-format on

const wxBitmap& EyeBitmap() {
    static const wxBitmap eye(kEyeXpm);
    return eye;
}

/// The shown column's eye.
class VisibilityCellRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        if (grid.GetCellValue(row, col) == wxS("1"))
            dc.DrawBitmap(EyeBitmap(), rect.x + 4, rect.y + 1, true);
    }
    wxSize GetBestSize(wxGrid&, wxGridCellAttr&, wxDC&, int, int) override { return EyeBitmap().GetSize(); }
    wxGridCellRenderer* Clone() const override { return new VisibilityCellRenderer; }
};

/// The colour column's swatch of the row's slice.
class ColourSwatchRenderer : public wxGridCellRenderer {
public:
    explicit ColourSwatchRenderer(WeightPieChart* chart) : chart_(chart) {}
    void Draw(wxGrid&, wxGridCellAttr&, wxDC& dc, const wxRect& rect, int row, int, bool) override {
        const wxColour paper = UiDrawing::PaperColour();
        dc.SetPen(wxPen(paper));
        dc.SetBrush(wxBrush(paper));
        dc.DrawRectangle(rect);
        if (!chart_)
            return;
        const int side = std::min(rect.width, rect.height) - 4;
        dc.SetPen(WeightPieChart::OutlinePen());
        chart_->SelectSliceBrush(&dc, row);
        dc.DrawRectangle(rect.x + 2, rect.y + 2, side, side);
    }
    wxSize GetBestSize(wxGrid&, wxGridCellAttr&, wxDC&, int, int) override { return wxSize(1, 1); }
    wxGridCellRenderer* Clone() const override { return new ColourSwatchRenderer(chart_); }

private:
    WeightPieChart* chart_;
};

/// The panel's grid. wxGTK 3.2 moves every child window when it scrolls,
/// hidden ones too, which GTK refuses with a critical at every scrolled
/// row: the hidden label windows are left alone, and the value editor's
/// hidden control goes (the next edit makes it again).
class SidePanelGrid : public wxGrid {
public:
    SidePanelGrid(wxWindow* parent, wxWindowID id, long style, const wxString& name)
        : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, style, name) {}

    void ScrollWindow(int dx, int dy, const wxRect* rect) override {
        if (!IsCellEditControlEnabled() && GetNumberRows() > 0 && GetNumberCols() > 1) {
            wxGridCellEditor* editor = GetCellEditor(0, 1);
            if (editor && editor->IsCreated() && !editor->GetControl()->IsShown())
                editor->Destroy();
            if (editor)
                editor->DecRef();
        }
        if (GetGridRowLabelWindow()->IsShown() || GetGridColLabelWindow()->IsShown()) {
            wxGrid::ScrollWindow(dx, dy, rect);
            return;
        }
        // The grid window hands its own scrolling back to the grid.
        GetGridWindow()->wxWindow::ScrollWindow(dx, dy, rect);
    }
};

} // namespace

// ---- name order ----

std::vector<size_t> RulerSidePanel::NameOrder(const std::vector<Position*>& positions,
                                              const std::function<void()>& tick) {
    // Each name is folded once, the way a case-blind comparison folds it
    // char by char, into one buffer; the sort then compares the prepared
    // keys in place. With thousands of positions, folding and copying both
    // names at every comparison was most of the time a page took to open.
    static_assert(wxUSE_UNICODE_WCHAR, "names are read as the wide characters they are stored in");
    std::vector<size_t> starts(positions.size() + 1, 0);
    size_t total = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const ModelItem* item = positions[i] ? positions[i]->GetItem() : nullptr;
        total += item ? item->GetName().length() : 0;
    }
    std::vector<wchar_t> folded(total);
    size_t at = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        starts[i] = at;
        const ModelItem* item = positions[i] ? positions[i]->GetItem() : nullptr;
        if (item) {
            const wxString& name = item->GetName();
            const wchar_t* chars = name.wc_str();
            for (size_t k = 0; k < name.length(); ++k)
                folded[at++] = nameorder::Fold(chars[k]);
        }
        if (tick && i % kTickEvery == kTickEvery - 1)
            tick();
    }
    starts[positions.size()] = at;
    // Names often share their start ("Alternative 1", "Alternative 2"...):
    // past what every name shares, the next four characters packed into a
    // number decide most comparisons without reaching into the buffer.
    size_t shared = positions.empty() ? 0 : starts[1] - starts[0];
    for (size_t i = 1; i < positions.size() && shared > 0; ++i) {
        shared = std::min(shared, starts[i + 1] - starts[i]);
        size_t k = 0;
        while (k < shared && folded[starts[i] + k] == folded[k])
            ++k;
        shared = k;
    }
    struct Key {
        std::uint64_t head; // four characters past the shared start, 0 past the end
        size_t index;
    };
    std::vector<Key> keys(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        // Names hold no NUL, so 0 stands for the end. A character of 16 bits
        // or more fills the rest with the top value: such heads tie, and the
        // full comparison orders them.
        std::uint64_t head = 0;
        bool saturated = false;
        for (size_t k = 0; k < 4; ++k) {
            const size_t place = starts[i] + shared + k;
            const std::uint64_t ch = place < starts[i + 1] ? static_cast<std::uint32_t>(folded[place]) : 0;
            saturated = saturated || ch >= 0xFFFF;
            head = (head << 16) | (saturated ? 0xFFFF : ch);
        }
        keys[i] = {head, i};
    }
    const auto keyLess = [&folded, &starts, shared](const Key& a, const Key& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const size_t lengthA = starts[a.index + 1] - starts[a.index] - shared;
        const size_t lengthB = starts[b.index + 1] - starts[b.index] - shared;
        const int compared = std::wmemcmp(folded.data() + starts[a.index] + shared,
                                          folded.data() + starts[b.index] + shared, std::min(lengthA, lengthB));
        return compared != 0 ? compared < 0 : lengthA < lengthB;
    };
    std::stable_sort(keys.begin(), keys.end(), keyLess);
    std::vector<size_t> order(positions.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = keys[i].index;
    if (tick)
        tick();
    return order;
}

std::vector<Position*> RulerSidePanel::SortedByName(const std::vector<Position*>& positions) {
    std::vector<Position*> sorted;
    sorted.reserve(positions.size());
    for (size_t i : NameOrder(positions))
        sorted.push_back(positions[i]);
    return sorted;
}

// ---- WeightPieChart ----

wxBEGIN_EVENT_TABLE(WeightPieChart, wxWindow)
    EVT_PAINT(WeightPieChart::OnPaint)
wxEND_EVENT_TABLE()

WeightPieChart::WeightPieChart(wxWindow* parent)
    : wxWindow(parent, ID_PIE_CHART, wxDefaultPosition, wxSize(0, 0), 0, wxS("panel")) {
    SetBackgroundColour(UiDrawing::PaperColour());
}

void WeightPieChart::SetPositions(const std::vector<Position*>& positions) {
    values_.clear();
    for (const Position* position : RulerSidePanel::SortedByName(positions))
        if (position && position->IsEditable())
            values_.push_back(position->GetValue());
    Refresh();
}

wxColour WeightPieChart::SliceColour(int index) {
    // No white: a slice or swatch must stand out from the white behind it.
    // On a dark theme the outline sets the dark ones apart.
    static const unsigned char kPalette[20][3] = {
        {0, 150, 136},   {192, 192, 192}, {48, 78, 159},   {237, 34, 41},   {193, 163, 255},
        {214, 255, 125}, {255, 160, 127}, {202, 222, 250}, {255, 105, 105}, {125, 255, 125},
        {255, 216, 123}, {141, 200, 255}, {77, 77, 77},    {228, 182, 184}, {143, 206, 76},
        {78, 127, 186},  {147, 112, 219}, {175, 138, 83},  {80, 180, 50},   {0, 0, 0},
    };
    const int slot = ((index % 20) + 20) % 20;
    return wxColour(kPalette[slot][0], kPalette[slot][1], kPalette[slot][2]);
}

wxPen WeightPieChart::OutlinePen() {
    if (!UiDrawing::IsDarkTheme())
        return wxPen(wxColour(64, 64, 64));
    // As far from the dark paper as the dark grey is from white.
    return wxPen(UiDrawing::Mix(UiDrawing::PaperColour(), UiDrawing::InkColour(), 0.7));
}

void WeightPieChart::SelectSliceBrush(wxDC* dc, int index) {
    brush_ = wxBrush(SliceColour(index), wxBRUSHSTYLE_SOLID);
    if (dc)
        dc->SetBrush(brush_);
}

std::vector<int> WeightPieChart::SliceDegrees() const {
    double total = 0.0;
    for (double value : values_)
        total += value;
    std::vector<int> degrees;
    if (total <= 0.0)
        return degrees;
    for (double value : values_)
        degrees.push_back(std::max(1, static_cast<int>(value * 360.0 / total)));
    return degrees;
}

wxRect WeightPieChart::GetDiscRect() const {
    // The sizer may give the chart more room than its panel shows: the disc
    // goes in the part that is seen, with its outline inside too.
    wxRect area(GetClientSize());
    if (const wxWindow* panel = GetParent()) {
        const wxRect shown(ScreenToClient(panel->ClientToScreen(wxPoint(0, 0))), panel->GetClientSize());
        area.Intersect(shown);
    }
    const int diameter = std::min(area.width, area.height) - 2;
    if (diameter <= 0)
        return wxRect();
    return wxRect(area.x + (area.width - diameter) / 2, area.y + (area.height - diameter) / 2, diameter, diameter);
}

void WeightPieChart::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxRect disc = GetDiscRect();
    if (disc.IsEmpty())
        return;
    dc.SetPen(OutlinePen());
    const std::vector<int> degrees = SliceDegrees();
    double start = 0.0;
    for (size_t j = 0; j < degrees.size(); ++j) {
        const double end = start + degrees[j];
        SelectSliceBrush(&dc, static_cast<int>(j));
        // Equal angles draw the whole disc: the first slice is the
        // background the others are laid on.
        if (j == 0)
            dc.DrawEllipticArc(disc.x, disc.y, disc.width, disc.height, 0, 0);
        else
            dc.DrawEllipticArc(disc.x, disc.y, disc.width, disc.height, static_cast<int>(start), static_cast<int>(end));
        start = end;
    }
}

// ---- RulerSidePanel ----

wxBEGIN_EVENT_TABLE(RulerSidePanel, wxScrolled<wxPanel>)
    EVT_SIZE(RulerSidePanel::OnSize)
    EVT_CHILD_FOCUS(RulerSidePanel::OnChildFocus)
    EVT_GRID_CMD_CELL_CHANGED(RulerSidePanel::ID_GRID, RulerSidePanel::OnCellChanged)
    EVT_GRID_CMD_CELL_LEFT_CLICK(RulerSidePanel::ID_GRID, RulerSidePanel::OnCellLeftClick)
    EVT_GRID_CMD_TABBING(RulerSidePanel::ID_GRID, RulerSidePanel::OnGridTabbing)
    EVT_LIST_ITEM_SELECTED(RulerSidePanel::ID_REFERENCE_LIST, RulerSidePanel::OnReferenceSelected)
    EVT_LIST_ITEM_DESELECTED(RulerSidePanel::ID_REFERENCE_LIST, RulerSidePanel::OnReferenceDeselected)
wxEND_EVENT_TABLE()

RulerSidePanel::RulerSidePanel(wxWindow* parent, wxWindow* owner, MeasurementArray* referenceRatings,
                               wxImageList* itemIcons)
    : referenceRatings_(referenceRatings), owner_(owner) {
    wxSize size = wxDefaultSize;
    if (parent) {
        const wxSize client = parent->GetClientSize();
        size = wxSize(client.x, std::min(300, client.y));
    }
    Create(parent, wxID_ANY, wxPoint(0, 0), size, wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER, wxS("panel"));
    SetBackgroundColour(UiDrawing::PaperColour());

    grid_ = new SidePanelGrid(this, ID_GRID, wxWANTS_CHARS, wxS("grid"));
    table_ = new SidePanelTable;
    table_->SetColumns(columnCount_, shareColumn_, shownColumn_, colourColumn_);
    grid_->SetTable(table_, true, wxGrid::wxGridSelectRows);
    grid_->SetColSize(colourColumn_, grid_->GetDefaultRowSize());
    grid_->HideRowLabels();
    grid_->HideColLabels();
    // The keyboard coming in stops at the grid itself, or goes straight to
    // its cells' window: each has its own listener.
    grid_->Bind(wxEVT_SET_FOCUS, &RulerSidePanel::OnGridFocus, this);
    grid_->GetGridWindow()->Bind(wxEVT_SET_FOCUS, &RulerSidePanel::OnCellsFocus, this);
    // A click hands the cells the keyboard from inside its own handling,
    // before the button is up: its cell is the grid's to place.
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN})
        grid_->GetGridWindow()->Bind(type, [this](wxMouseEvent& event) {
            clicking_ = true;
            event.Skip();
            CallAfter([this] { clicking_ = false; });
        });

    pieChart_ = new WeightPieChart(this);
    pieChart_->Hide();
    referenceList_ = new wxListCtrl(this, ID_REFERENCE_LIST, wxDefaultPosition, wxSize(0, 0),
                                    wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, wxS("listCtrl"));
    referenceList_->InsertColumn(0, wxGetTranslation(kReferenceHeading));
    if (itemIcons)
        referenceList_->SetImageList(itemIcons, wxIMAGE_LIST_SMALL);
    referenceList_->Hide();
    // GTK's list may send no deselection for a click on empty space, so the
    // click itself is looked at.
    referenceList_->Bind(wxEVT_LEFT_DOWN, &RulerSidePanel::OnReferenceListClick, this);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(grid_, wxSizerFlags(1).Expand());
    sizer->AddStretchSpacer(1);
    sizer->AddStretchSpacer(1);
    SetSizer(sizer);
    // Only where even the grid's least size does not fit does the panel
    // itself scroll.
    SetScrollRate(grid_->GetCharWidth(), grid_->GetDefaultRowSize());
    FitGridToPanel();
}

RulerSidePanel::~RulerSidePanel() {
    SetRuler(nullptr);
}

bool RulerSidePanel::IsWeightingPanel() const {
    if (!ruler_ || !pieChart_)
        return false;
    const MeasurementKind kind = ruler_->GetMeasurementKind();
    return ruler_->GetMeasurement() && (kind == MeasurementCriteriaWeighting || kind == MeasurementDMWeighting);
}

bool RulerSidePanel::HasReferenceList() const {
    if (!ruler_ || !referenceList_ || IsWeightingPanel())
        return false;
    const Measurement* measurement = ruler_->GetMeasurement();
    return measurement && !measurement->IsReference();
}

void RulerSidePanel::SetRuler(RulerView* ruler, const std::function<void()>& tick) {
    if (ruler_) {
        ruler_->Unbind(wxEVT_DESTROY, &RulerSidePanel::OnRulerDestroyed, this);
        ruler_->SetSidePanel(nullptr);
    }
    ruler_ = ruler;
    filledFrom_.clear();
    filledRows_.clear();
    if (!ruler_)
        return;
    ruler_->SetSidePanel(this);
    ruler_->Bind(wxEVT_DESTROY, &RulerSidePanel::OnRulerDestroyed, this);
    Measurement* measurement = ruler_->GetMeasurement();
    ArrangeSidePanel();

    // Name and value, then a weighting's share, the shown mark of a ruler
    // that is no reference, and a weighting's slice colour.
    const bool weighting = IsWeightingPanel();
    columnCount_ = 2;
    shareColumn_ = weighting ? columnCount_++ : -1;
    shownColumn_ = measurement && !measurement->IsReference() ? columnCount_++ : -1;
    colourColumn_ = weighting ? columnCount_++ : -1;
    table_->SetColumns(columnCount_, shareColumn_, shownColumn_, colourColumn_);
    SetColumnAttributes(weighting);
    if (measurement && measurement->IsReadOnly()) {
        grid_->ClearSelection();
        Disable();
    }
    FillRows(ruler_->GetPositions(), tick);
    if (HasReferenceList())
        FillReferenceList(-1);
}

void RulerSidePanel::SetColumnAttributes(bool weighting) {
    for (int column = 0; column < columnCount_; ++column) {
        auto* attr = new wxGridCellAttr;
        if (column != 1)
            attr->SetReadOnly();
        if (column == shownColumn_)
            attr->SetRenderer(new VisibilityCellRenderer);
        if (column == shareColumn_) {
            // Greyed where the theme's grey is readable on the grid, else
            // the grid's own text colour.
            attr->SetTextColour(UiDrawing::ReadableOn(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT),
                                                      grid_->GetDefaultCellBackgroundColour(),
                                                      grid_->GetDefaultCellTextColour()));
        }
        if (column == colourColumn_ && weighting)
            attr->SetRenderer(new ColourSwatchRenderer(pieChart_));
        grid_->SetColAttr(column, attr);
    }
}

void RulerSidePanel::ArrangeSidePanel() {
    wxSizer* sizer = GetSizer();
    if (!sizer || sizer->GetItemCount() < 3)
        return;
    wxWindow* placed = nullptr;
    if (IsWeightingPanel()) {
        placed = pieChart_;
        sizer->Detach(2);
        // The chart takes what the grid leaves and draws its disc in the
        // part of that the panel shows, so the disc is never cut off.
        sizer->Insert(2, pieChart_, wxSizerFlags(2).Expand().Border(wxALL, kListBorder));
    } else if (HasReferenceList()) {
        placed = referenceList_;
        sizer->Detach(2);
        // Its heading, whole, over room for its scroll bar, which GTK would
        // squeeze.
        referenceList_->SetMinSize(wxSize(
            referenceList_->GetTextExtent(wxGetTranslation(kReferenceHeading)).x + 4 * referenceList_->GetCharWidth(),
            wxRendererNative::Get().GetHeaderButtonHeight(referenceList_) + ScrollBarLeastLength(this)));
        sizer->Insert(2, referenceList_, wxSizerFlags(1).Expand().Border(wxALL, kListBorder));
    }
    if (!placed)
        return;
    placed->Show();
    Layout();
    if (placed == referenceList_) {
        listPlaced_ = true;
        referenceList_->SetColumnWidth(0, referenceList_->GetClientSize().x -
                                              wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, referenceList_));
    }
}

bool RulerSidePanel::PositionsChanged(const std::vector<Position*>& positions) {
    FillRows(positions);
    return true;
}

bool RulerSidePanel::RowsShow(const std::vector<Position*>& movable) {
    if (movable != filledFrom_ || filledRows_.size() != movable.size())
        return false;
    for (size_t i = 0; i < movable.size(); ++i) {
        const Position* position = movable[i];
        const SidePanelRow* row = table_->GetRow(filledRows_[i]);
        const ModelItem* item = position->GetItem();
        if (!row || !item || row->itemId != position->GetItemID() || row->name != item->GetName() ||
            row->value != position->GetValue() || row->shown != position->IsShown() ||
            row->editable != position->IsEditable())
            return false;
    }
    return true;
}

void RulerSidePanel::FillRows(const std::vector<Position*>& positions, const std::function<void()>& tick) {
    if (!ruler_ || !grid_)
        return;
    const size_t count =
        static_cast<size_t>(std::max(ruler_->CountPositions(Visibility::Any, PositionClass::Movable), 0));
    std::vector<Position*> movable;
    movable.reserve(count);
    for (Position* position : positions)
        if (ruler_->IsMovable(position))
            movable.push_back(position);
    // Opening a page, selecting it and settling its overlay each hand the
    // panel the same list: rows that already show it are kept as they are.
    if (RowsShow(movable))
        return;
    const std::vector<size_t> order = NameOrder(movable, tick);
    std::vector<SidePanelRow> rows;
    rows.reserve(std::min(count, movable.size()));
    filledRows_.assign(movable.size(), -1);
    for (size_t i : order) {
        if (rows.size() >= count)
            break;
        const Position* position = movable[i];
        filledRows_[i] = static_cast<int>(rows.size());
        SidePanelRow row;
        row.itemId = position->GetItemID();
        row.name = position->GetItemName();
        row.value = position->GetValue();
        row.shown = position->IsShown();
        row.editable = position->IsEditable();
        rows.push_back(std::move(row));
        if (tick && rows.size() % kTickEvery == 0)
            tick();
    }
    filledFrom_ = std::move(movable);
    table_->SetRows(std::move(rows));
    if (IsWeightingPanel()) {
        pieChart_->SetPositions(positions);
        UpdatePercentages();
    }
    Refit();
}

void RulerSidePanel::Refit() {
    refitting_ = true;
    // The longest names and an even spread of the rest, the numbers at their
    // longest texts: measuring every cell of a ruler of thousands of
    // positions would block the window.
    std::vector<size_t> lengths(static_cast<size_t>(table_->GetNumberRows()));
    for (size_t row = 0; row < lengths.size(); ++row)
        lengths[row] = table_->GetRow(static_cast<int>(row))->name.length();
    GridTables::FitColumns(grid_, GridTables::SampleRows(table_->GetNumberRows(), GridTables::LongestRows(lengths, 20)),
                           {}, -1, table_->LongestTexts());
    if (colourColumn_ >= 0)
        grid_->SetColSize(colourColumn_, grid_->GetDefaultRowSize());
    refitting_ = false;
    FitGridToPanel();
    Layout();
}

int RulerSidePanel::LeastHeight() const {
    int least = 2 * (grid_ ? grid_->GetDefaultRowSize() : 0);
    if (listPlaced_ && referenceList_)
        least = std::max(least, referenceList_->GetMinSize().GetHeight() + 2 * kListBorder);
    return least + GetWindowBorderSize().GetHeight();
}

wxSize RulerSidePanel::GetBestVirtualSize() const {
    wxSize size = GetClientSize();
    if (const wxSizer* sizer = GetSizer())
        size.IncTo(LeastSizeOf(sizer));
    return size;
}

void RulerSidePanel::FitGridToPanel() {
    // The grid scrolls its own rows and columns, with the wheel, the keys and
    // its scrollbars. Asking for all of them would make it taller or wider
    // than the panel, its edges cut off where nothing scrolls them into view:
    // it asks for one row and at most the width the rest leaves.
    if (!grid_ || !GetSizer())
        return;
    const wxSize best = grid_->GetBestSize();
    const int others = std::max(LeastSizeOf(GetSizer()).x - grid_->GetEffectiveMinSize().x, 0);
    const int width = std::max(GetClientSize().x - others, 4 * grid_->GetCharWidth());
    const int height = grid_->GetDefaultRowSize() + std::max(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, grid_), 0);
    const wxSize least(std::min(best.x, width), std::min(best.y, height));
    if (least != grid_->GetMinSize())
        grid_->SetMinSize(least);
}

void RulerSidePanel::UpdatePercentages() {
    if (!ruler_ || !IsWeightingPanel())
        return;
    std::vector<double> values;
    for (int row = 0; row < table_->GetNumberRows(); ++row) {
        const SidePanelRow* entry = table_->GetRow(row);
        values.push_back(entry->editable ? entry->value : 0.0);
    }
    const std::vector<int> shares = Percentages(values);
    for (size_t row = 0; row < shares.size(); ++row)
        table_->GetRow(static_cast<int>(row))->share = shares[row];
    grid_->ForceRefresh();
}

std::vector<int> RulerSidePanel::Percentages(const std::vector<double>& values) {
    double total = 0.0;
    for (double value : values)
        total += value;
    std::vector<int> shares;
    for (double value : values) {
        if (total == 0.0) {
            shares.push_back(100);
            continue;
        }
        // Nearest whole percent; an exact half goes down.
        shares.push_back(static_cast<int>(std::ceil(value * 100.0 / total - 0.5)));
    }
    return shares;
}

wxString RulerSidePanel::FormatValue(double value) {
    return FormatSidePanelValue(value);
}

int RulerSidePanel::GetRowItemID(int row) const {
    const SidePanelRow* entry = table_ ? table_->GetRow(row) : nullptr;
    return entry ? entry->itemId : -1;
}

Position* RulerSidePanel::RowPosition(int row) const {
    const int id = GetRowItemID(row);
    return ruler_ && id >= 0 ? ruler_->FindPositionByItemID(id) : nullptr;
}

void RulerSidePanel::ShowError(const wxString& message) const {
    wxMessageBox(message, ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, owner_);
}

void RulerSidePanel::OnCellChanged(wxGridEvent& event) {
    if (event.GetCol() != 1 || !grid_ || !ruler_ || refitting_) {
        event.Skip();
        return;
    }
    const int row = event.GetRow();
    wxString text = grid_->GetCellValue(row, 1);
    text.Replace(wxS(","), wxEmptyString);
    double value = 0.0;
    wxString message;
    if (!text.Trim(true).Trim(false).ToCDouble(&value) || !std::isfinite(value))
        message = wxGetTranslation(UiTexts::InvalidNumber);
    else if (value < 0.0 && !ruler_->AllowsNegativeValues())
        message = wxGetTranslation(UiTexts::NegativeWeightRulerValue);
    else if (!ruler_->AcceptsValue(value))
        message = wxGetTranslation(UiTexts::ValueOutOfRange);
    Position* position = message.empty() ? RowPosition(row) : nullptr;
    if (message.empty() && !position)
        message = wxGetTranslation(UiTexts::PositionNotFound);
    if (!message.empty()) {
        refused_ = true;
        ShowError(message);
        event.Veto();
        return;
    }
    if (value != position->GetValue())
        ruler_->SetUndo(std::make_unique<PositionChange>(ruler_, position->GetItemID(), position->GetValue(),
                                                         PositionChangeKind::Moved));
    ruler_->MovePosition(position, value, false, true, true);
    // The ruler may have clamped the value to its fixed ends: show what it kept.
    if (SidePanelRow* entry = table_->GetRow(row))
        entry->value = position->GetValue();
    table_->ClearTyped();
    grid_->ForceRefresh();
    // After the shares: "100%" may be longer than any share fitted before.
    if (IsWeightingPanel()) {
        pieChart_->SetPositions(ruler_->GetPositions());
        UpdatePercentages();
    }
    Refit();
}

bool RulerSidePanel::KeepTypedValue() {
    if (!grid_ || !grid_->IsCellEditControlEnabled())
        return true;
    const int row = grid_->GetGridCursorRow();
    const int col = grid_->GetGridCursorCol();
    wxString typed;
    wxGridCellEditor* editor = grid_->GetCellEditor(row, col);
    if (editor->IsCreated())
        typed = editor->GetValue();
    editor->DecRef();
    refused_ = false;
    grid_->DisableCellEditControl();
    if (!refused_)
        return true;
    refused_ = false;
    // The grid has put the cell's old value back: the user is returned to
    // what they typed, to put it right. Only once the editor's loss of the
    // keyboard has been handled: the grid would end the new edit with it.
    CallAfter([this, row, col, typed] { ReopenCell(row, col, typed); });
    return false;
}

void RulerSidePanel::ReopenCell(int row, int col, const wxString& typed) {
    if (!grid_ || grid_->IsCellEditControlEnabled() || row >= grid_->GetNumberRows() || col >= grid_->GetNumberCols())
        return;
    grid_->SetGridCursor(row, col);
    grid_->MakeCellVisible(row, col);
    grid_->EnableCellEditControl();
    if (!grid_->IsCellEditControlEnabled())
        return;
    wxGridCellEditor* editor = grid_->GetCellEditor(row, col);
    if (auto* text = dynamic_cast<wxTextEntry*>(editor->GetWindow())) {
        text->ChangeValue(typed);
        text->SelectAll();
    }
    editor->GetWindow()->SetFocus();
    editor->DecRef();
}

void RulerSidePanel::OnCellLeftClick(wxGridEvent& event) {
    const Measurement* measurement = ruler_ ? ruler_->GetMeasurement() : nullptr;
    if (shownColumn_ >= 0 && event.GetCol() == shownColumn_ && measurement && !measurement->IsReference()) {
        SetRowShown(event.GetRow(), grid_->GetCellValue(event.GetRow(), shownColumn_) != wxS("1"));
        return;
    }
    event.Skip();
}

void RulerSidePanel::OnGridTabbing(wxGridEvent& event) {
    // Tab moves on to the next control, as everywhere else; the arrow keys
    // walk the cells. Not skipped: the grid would move to the next cell.
    const int direction = event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward;
    auto focusInGrid = [this] {
        for (wxWindow* window = FindFocus(); window; window = window->GetParent())
            if (window == grid_)
                return true;
        return false;
    };
    // GTK's traversal stops first at the grid's own windows: on until it is
    // out of them.
    for (int step = 0; step < 4 && focusInGrid(); ++step)
        if (!grid_->Navigate(direction))
            break;
}

void RulerSidePanel::OnGridFocus(wxFocusEvent& event) {
    event.Skip();
    // The cells' window hands its focus events on to the grid as well: those
    // are OnCellsFocus's.
    if (grid_ && event.GetEventObject() == grid_)
        KeyboardCameIn(event.GetWindow());
}

void RulerSidePanel::OnCellsFocus(wxFocusEvent& event) {
    event.Skip();
    KeyboardCameIn(event.GetWindow());
}

void RulerSidePanel::KeyboardCameIn(const wxWindow* from) {
    // The keyboard comes in from another control: Tab stops at the grid
    // itself, and a window the keyboard comes back to (after a dialog, say)
    // hands it straight to the cells' window; neither places a cursor that
    // typing reaches. A click places its own; Tab on from inside passes the
    // grid by (OnGridTabbing).
    const auto inGrid = [this](const wxWindow* window) {
        for (; window; window = window->GetParent())
            if (window == grid_)
                return true;
        return false;
    };
    if (!grid_ || inGrid(from) || clicking_ || wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY))
        return;
    // Only the value column takes typing: the cursor starts there, on its
    // row or the first, rather than on a name. At once, so that digits
    // typed right after the Tab, handled before the window is idle again,
    // find it there.
    const auto toValue = [this] {
        if (grid_->GetNumberRows() > 0 && (grid_->GetGridCursorCol() != 1 || grid_->GetGridCursorRow() < 0))
            grid_->GoToCell(std::max(grid_->GetGridCursorRow(), 0), 1);
    };
    const bool placed = grid_->GetNumberRows() > 0;
    toValue();
    // Once the focus has settled, not from inside its own event.
    CallAfter([this, placed, toValue] {
        if (!grid_ || grid_->GetNumberRows() == 0)
            return;
        // FindFocus names the grid for its cells' window too.
        if (FindFocus() != grid_)
            return;
        // Keys typed meanwhile may have moved the cursor on: it stays.
        if (!placed)
            toValue();
        // The cells' window takes the keyboard, as a click gives it, and
        // draws the cursor.
        wxWindow* cells = grid_->GetGridWindow();
        if (cells->HasFocus())
            cells->Refresh();
        else
            cells->SetFocus();
    });
}

void RulerSidePanel::SetRowShown(int row, bool shown) {
    if (!grid_ || row < 0 || row >= grid_->GetNumberRows() || shownColumn_ < 0)
        return;
    table_->GetRow(row)->shown = shown;
    grid_->RefreshBlock(row, shownColumn_, row, shownColumn_);
    if (Position* position = RowPosition(row))
        ruler_->SetPositionVisible(position, shown);
}

void RulerSidePanel::ShowAllItems(bool shown) {
    if (!grid_ || !ruler_ || shownColumn_ < 0)
        return;
    // Each row's position by id at once, not by a walk over the ruler per row.
    std::unordered_map<int, Position*> byId;
    for (Position* position : ruler_->GetPositions())
        if (position && ruler_->IsMovable(position))
            byId.emplace(position->GetItemID(), position);
    for (int row = 0; row < table_->GetNumberRows(); ++row) {
        SidePanelRow* entry = table_->GetRow(row);
        entry->shown = shown;
        const auto found = byId.find(entry->itemId);
        if (found != byId.end())
            ruler_->SetPositionVisible(found->second, shown);
    }
    grid_->ForceRefresh();
}

int RulerSidePanel::FillReferenceList(int selectedId) {
    if (!referenceList_)
        return -1;
    referenceList_->DeleteAllItems();
    if (!referenceRatings_)
        return -1;
    int selected = -1;
    long index = 0;
    for (Measurement* rating : *referenceRatings_) {
        if (!rating)
            continue;
        const long inserted = referenceList_->InsertItem(index++, rating->GetName(), 14);
        referenceList_->SetItemData(inserted, rating->GetID());
        if (rating->GetID() == selectedId) {
            referenceList_->SetItemState(inserted, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            selected = static_cast<int>(inserted);
        }
    }
    // Empty, the list has nothing to show the keyboard on: it is no Tab
    // stop then. Its inner windows are the ones that take the keyboard.
    const bool filled = referenceList_->GetItemCount() > 0;
    for (wxWindow* inner : referenceList_->GetChildren())
        inner->SetCanFocus(filled);
    return selected;
}

void RulerSidePanel::RefreshReferenceList() {
    if (!HasReferenceList())
        return;
    int id = -1;
    const long selected = referenceList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (selected >= 0)
        id = static_cast<int>(referenceList_->GetItemData(selected));
    // Refilling selects quietly; the ruler is told once below.
    referenceList_->SetEvtHandlerEnabled(false);
    FillReferenceList(id);
    referenceList_->SetEvtHandlerEnabled(true);
    ruler_->SetReferenceMeasurement(id >= 0 ? FindMeasurementByID(referenceRatings_, id) : nullptr);
}

void RulerSidePanel::OnReferenceSelected(wxListEvent& event) {
    if (!ruler_ || !HasReferenceList())
        return;
    ruler_->SetReferenceMeasurement(FindMeasurementByID(referenceRatings_, static_cast<int>(event.GetData())));
}

void RulerSidePanel::OnReferenceDeselected(wxListEvent&) {
    if (!ruler_ || !HasReferenceList())
        return;
    int flags = 0;
    const wxPoint pointer = referenceList_->ScreenToClient(wxGetMousePosition());
    // Selecting another rating also deselects this one; only a click on
    // empty space takes the overlay away.
    if (referenceList_->HitTest(pointer, flags) == wxNOT_FOUND)
        ruler_->SetReferenceMeasurement(nullptr);
}

void RulerSidePanel::OnReferenceListClick(wxMouseEvent& event) {
    event.Skip();
    if (!ruler_ || !HasReferenceList())
        return;
    int flags = 0;
    if (referenceList_->HitTest(event.GetPosition(), flags) != wxNOT_FOUND)
        return;
    const long selected = referenceList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (selected >= 0)
        referenceList_->SetItemState(selected, 0, wxLIST_STATE_SELECTED);
    ruler_->SetReferenceMeasurement(nullptr);
}

void RulerSidePanel::OnRulerDestroyed(wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() == ruler_)
        ruler_ = nullptr;
}

void RulerSidePanel::OnChildFocus(wxChildFocusEvent& event) {
    // The panel scrolls itself to the control; the pane round it, which
    // this event does not reach, is scrolled here, once the focus has
    // settled.
    event.Skip();
    CallAfter([this] {
        wxWindow* focus = FindFocus();
        for (wxWindow* window = focus; window; window = window->GetParent()) {
            if (window == this) {
                ScrollIntoView(focus, wxRect(focus->GetClientSize()));
                return;
            }
        }
    });
}

void RulerSidePanel::OnSize(wxSizeEvent& event) {
    Refresh();
    FitGridToPanel();
    Layout();
    if (listPlaced_ && referenceList_ && referenceList_->IsShown())
        referenceList_->SetColumnWidth(0, referenceList_->GetClientSize().x -
                                              wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, referenceList_));
    event.Skip();
}
