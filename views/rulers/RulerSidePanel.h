// The panel below a ruler: its items in a grid, the reference ratings of a
// rating, and the pie chart of a weighting.
#pragma once

#include "model/Measurement.h"
#include "views/rulers/RulerView.h"

#include <wx/brush.h>
#include <wx/pen.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <functional>
#include <vector>

class wxChildFocusEvent;
class wxGrid;
class wxFocusEvent;
class wxGridEvent;
class wxImageList;
class wxListCtrl;
class wxListEvent;
class wxPaintEvent;
class SidePanelTable;
class wxSizeEvent;
class wxWindowDestroyEvent;

/// The weights of a weighting ruler as a pie chart. It copies the values it
/// is given, so a ruler that lets go of its positions leaves nothing behind.
class WeightPieChart : public wxWindow {
public:
    static constexpr int ID_PIE_CHART = 7778;

    explicit WeightPieChart(wxWindow* parent);

    /// Keeps the editable positions' values in name order and repaints.
    void SetPositions(const std::vector<Position*>& positions);
    /// Solid brush of the palette colour for slice `index`; selected into
    /// the dc when one is given.
    void SelectSliceBrush(wxDC* dc, int index);
    const wxBrush& GetBrush() const { return brush_; }
    /// The palette colour of a slice (index modulo 20).
    static wxColour SliceColour(int index);
    /// Whole degrees of each slice: the share of the total, at least one.
    std::vector<int> SliceDegrees() const;
    /// The outline of every slice and swatch.
    static wxPen OutlinePen();
    /// Where the disc is drawn, in the chart's client coordinates: centred
    /// in the part of the chart that its panel shows; empty when none is.
    wxRect GetDiscRect() const;

private:
    void OnPaint(wxPaintEvent& event);

    wxBrush brush_;
    std::vector<double> values_;

    wxDECLARE_EVENT_TABLE();
};

/// Lists the ruler's movable items with their values, whether they are
/// shown, and for a weighting their shares and slice colours. Typed values
/// move the items; a rating can lay one reference rating over the ruler.
/// Rows find their positions by item id. The grid reads its cells from a
/// table of its own and Tab leaves it for the next control.
class RulerSidePanel : public wxScrolled<wxPanel>, public RulerViewListener {
public:
    static constexpr int ID_GRID = 3334;
    static constexpr int ID_REFERENCE_LIST = 3335;

    /// Message boxes go to the owner window; both lists are the model's.
    RulerSidePanel(wxWindow* parent, wxWindow* owner, MeasurementArray* referenceRatings, wxImageList* itemIcons);
    ~RulerSidePanel() override;

    /// Attaches to the ruler (none detaches) and shapes the panel for its
    /// measurement.
    /// tick, when given, is called every few thousand rows while the list
    /// is filled.
    void SetRuler(RulerView* ruler, const std::function<void()>& tick = {});
    RulerView* GetRuler() const { return ruler_; }

    virtual void ShowAllItems(bool shown);
    /// Refills the reference list, keeping the chosen rating while it exists.
    virtual void RefreshReferenceList();
    /// Ends an edit open in a value cell, taking its value as Return does.
    /// False when the value was refused: its message has been shown, and
    /// the cell's editor opens again on what was typed, with the keyboard.
    bool KeepTypedValue();

    // ---- RulerViewListener ----

    bool PositionsChanged(const std::vector<Position*>& positions) override;
    void ShowComments(const wxString&) override {}
    bool ConfirmSave() override { return true; }

    void FillRows(const std::vector<Position*>& positions, const std::function<void()>& tick = {});
    /// Inserts one entry per reference rating, the one with that id
    /// selected; answers its index or -1.
    int FillReferenceList(int selectedId);
    void SetRowShown(int row, bool shown);
    /// "%f" for 0 and magnitudes strictly between 1e-6 and 1e6, else "%e",
    /// always with a decimal point.
    static wxString FormatValue(double value);
    /// Whole-percent shares: the nearest integer, an exact half rounded
    /// down; 100 each when the total is 0.
    static std::vector<int> Percentages(const std::vector<double>& values);
    /// Indexes of the positions ordered by item name ignoring case, equal
    /// names in the order given.
    static std::vector<size_t> NameOrder(const std::vector<Position*>& positions,
                                         const std::function<void()>& tick = {});
    static std::vector<Position*> SortedByName(const std::vector<Position*>& positions);

    /// The least height that shows two rows of the grid, and the heading
    /// and room for the scroll bar of the reference list where it shows.
    int LeastHeight() const;
    /// The grid and the reference list or chart side by side, each at its
    /// least size, or the panel's own size where it is larger.
    wxSize GetBestVirtualSize() const override;
    wxGrid* GetGrid() const { return grid_; }
    wxListCtrl* GetReferenceList() const { return referenceList_; }
    WeightPieChart* GetPieChart() const { return pieChart_; }
    int GetShownColumn() const { return shownColumn_; }
    int GetColourColumn() const { return colourColumn_; }
    bool IsWeightingPanel() const;
    bool HasReferenceList() const;
    /// The item id behind a grid row; -1 out of range.
    int GetRowItemID(int row) const;

private:
    void ArrangeSidePanel();
    /// Whether the rows show exactly these movable positions as they are now.
    bool RowsShow(const std::vector<Position*>& movable);
    void UpdatePercentages();
    /// Fits the columns to their contents; the swatches keep a square.
    void Refit();
    /// Keeps the grid's least size within the panel, so that it scrolls.
    void FitGridToPanel();
    Position* RowPosition(int row) const;
    /// Gives the columns their read-only marks, renderers and colours.
    void SetColumnAttributes(bool weighting);
    /// Opens the cell's editor on the text typed there, with the keyboard.
    void ReopenCell(int row, int col, const wxString& typed);
    /// Shows the error in a box parented to the owner window.
    void ShowError(const wxString& message) const;

    void OnSize(wxSizeEvent& event);
    /// The page round the panel scrolls to the control the keyboard came to.
    void OnChildFocus(wxChildFocusEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    void OnGridTabbing(wxGridEvent& event);
    void OnGridFocus(wxFocusEvent& event);
    void OnCellsFocus(wxFocusEvent& event);
    /// Brings the cursor to a value, drawn, when the keyboard came into the
    /// grid from another control.
    void KeyboardCameIn(const wxWindow* from);
    void OnReferenceSelected(wxListEvent& event);
    void OnReferenceDeselected(wxListEvent& event);
    void OnReferenceListClick(wxMouseEvent& event);
    void OnRulerDestroyed(wxWindowDestroyEvent& event);

    wxGrid* grid_ = nullptr;
    /// Owned by the grid.
    SidePanelTable* table_ = nullptr;
    int columnCount_ = 5;
    int shareColumn_ = 2;
    int colourColumn_ = 4;
    int shownColumn_ = 3;
    WeightPieChart* pieChart_ = nullptr;
    wxListCtrl* referenceList_ = nullptr;
    MeasurementArray* referenceRatings_;
    RulerView* ruler_ = nullptr;
    wxWindow* owner_;
    /// Set while the panel refits its own columns, so that the grid's
    /// reaction does not count as a typed value.
    bool refitting_ = false;
    /// Set when a typed value is refused.
    bool refused_ = false;
    bool listPlaced_ = false;
    bool clicking_ = false;
    /// The movable positions of the last fill in the order given, and the
    /// row each one got (-1 when it got none).
    std::vector<Position*> filledFrom_;
    std::vector<int> filledRows_;

    wxDECLARE_EVENT_TABLE();
};
