// The window on which the items of one rating or weighting are placed and
// dragged along a scale.
#pragma once

#include "model/Measurement.h"
#include "model/ModelObserver.h"
#include "views/commands/PositionChange.h"
#include "views/rulers/RulerCore.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class ItemCommands;
class Model;
class UndoKeeper;
class wxDC;
class wxMenu;
class wxUpdateUIEvent;

/// The rulers' own texts.
namespace RulerTexts {
inline constexpr const wchar_t* Remove = L"Remove";
inline constexpr const wchar_t* AddAll = L"Add All";
inline constexpr const wchar_t* Expand = L"Expand";
inline constexpr const wchar_t* ShowAllItems = L"Show All Items";
inline constexpr const wchar_t* HideAllItems = L"Hide All Items";
inline constexpr const wchar_t* Worst = L"Worst";
inline constexpr const wchar_t* Best = L"Best";
} // namespace RulerTexts

/// The colours a ruler is drawn in: its own on a light theme; on a dark one
/// the theme's paper and ink, and its own colours wherever they still stand
/// out from that paper.
struct RulerPalette {
    wxColour paper;         ///< behind everything
    wxColour ink;           ///< scale, leaders, labels, the value's text
    wxColour inactiveInk;   ///< the same on a read-only ruler
    wxColour faint;         ///< ticks and the scale's open ends
    wxColour endLabel;      ///< the texts at the ends of a closed scale
    wxColour range;         ///< the bar between the outermost positions
    wxColour readOnlyRange; ///< the same on a read-only ruler
    wxColour valueLow;      ///< the current value's bar up to it
    wxColour valueHigh;     ///< and beyond it
    wxColour marker;        ///< the current value's line across the band

    /// For the theme the desktop has now.
    static RulerPalette ForTheme();
};

/// The side panel beside a ruler.
class RulerViewListener {
public:
    /// The list of positions changed (added, removed, moved or re-sorted).
    virtual bool PositionsChanged(const std::vector<Position*>& positions) = 0;
    virtual void ShowComments(const wxString& text) = 0;
    /// Asked after a successful save; false keeps the ruler modified.
    virtual bool ConfirmSave() = 0;

protected:
    ~RulerViewListener() = default;
};

/// A ruler window: the items of its measurement stand as labelled ticks on
/// a horizontal scale and are placed, dragged, nudged, hidden and removed.
/// Edits stay in the measurement's positions until the owner saves them.
/// It follows the model it is given: an item the model removes leaves the
/// ruler there and then, a renamed one is laid out again. The subclasses
/// name the candidate items and build the context menu.
class RulerView : public wxScrolledWindow, public RulerCore, public ModelObserver, public PositionChangeTarget {
public:
    /// The Ruler menu (may be none) lends its labels to the context menus.
    RulerView(wxWindow* parent, wxMenu* rulerMenu, bool compact);
    ~RulerView() override;

    // ---- the measurement ----

    virtual void SetMeasurement(Measurement* measurement);
    /// Loads the overlay's values through the model first.
    virtual void SetReferenceMeasurement(Measurement* measurement);
    void ReloadMeasurement() { SetMeasurement(GetMeasurement()); }
    void ReloadReferenceMeasurement() { SetReferenceMeasurement(GetReferenceMeasurement()); }
    /// Lets go of every position but the end items, at once: for callers
    /// about to replace a measurement's positions (an unload, a re-read).
    void ForgetPositions();
    /// The model the ruler follows (none stops following); it must outlive
    /// the ruler or close first.
    void SetModel(Model* model);
    Model* GetModel() const { return model_; }
    void SetSidePanel(RulerViewListener* sidePanel) { sidePanel_ = sidePanel; }
    /// The commands that store the ruler's values.
    void SetOwner(ItemCommands* owner) { owner_ = owner; }
    ItemCommands* GetOwner() const { return owner_; }
    /// Where the ruler's edits are kept for Undo; by default a keeper of
    /// its own. The keeper must outlive the ruler.
    void SetUndoKeeper(UndoKeeper* keeper);
    wxMenu* GetRulerMenu() const { return rulerMenu_; }

    // ---- editing ----

    /// Tells the owner when the flag changes.
    virtual void SetModified(bool modified);
    /// The page's tab takes the ruler's long name (with its modified mark).
    void ShowTitle();
    bool IsModified() const { return modified_; }
    /// Takes ownership: places the position on the measurement and leaves
    /// an undo record. A position the ruler cannot take is deleted.
    bool AddPosition(Position* position);
    /// Takes the position off (deleting it when the measurement held it).
    void RemovePosition(Position* position);
    void NotifyPositionsChanged();
    void MovePosition(Position* position, double value, bool notify, bool refresh, bool sort);
    /// Has the owner save the measurement; the side panel confirms.
    bool Save();
    virtual bool AcceptsValue(double) const { return true; }
    /// Runs this ruler's held edit once; afterwards none is held.
    bool Undo();
    /// Hands the edit (none drops this ruler's) to the undo keeper.
    void SetUndo(std::unique_ptr<PositionChange> change);
    bool CanUndo() const { return GetUndo() != nullptr; }
    /// The keeper's edit when it was made on this ruler.
    PositionChange* GetUndo() const;
    void SetPositionVisible(Position* position, bool shown);
    void RebuildPositions();
    /// An item on the ruler and its value, by the item's id.
    struct PlacedValue {
        int itemId;
        double value;
    };
    /// The measurement's own positions, end items and overlay aside.
    std::vector<PlacedValue> GetPlacedValues() const;
    /// Places the items at those values and takes the others off, as edits
    /// not yet saved and with no undo record: a ruler's edits carried across
    /// a reload of the model. Items gone since are left out.
    void PutPlacedValues(const std::vector<PlacedValue>& values);
    void AddItemAtPixel(ModelItem* item, int x);
    /// Places every unplaced candidate at start, start + step, ... (pixels
    /// or values); one undo record takes exactly those off again.
    void AddAllItems(double start, double step, bool inPixels);

    // ---- candidates and menus ----

    virtual ModelItem* GetItem(size_t index) const = 0;
    virtual ModelItem* FindItem(int id) const = 0;
    virtual size_t GetItemCount() const = 0;
    /// Id and name of every candidate not placed; answers the candidate count.
    size_t CollectUnplacedItems(std::vector<std::pair<int, wxString>>& list) const;
    /// A new menu for the last right-button press; none in this class.
    virtual wxMenu* CreateContextMenu() { return nullptr; }
    static wxString EscapeMenuText(const wxString& text);
    /// Appends the Ruler menu's entry of that id, label without mnemonic or
    /// accelerator, with the submenu. An entry the Ruler menu lacks (the menu
    /// bar trims some) is left out and the submenu deleted; false then.
    bool AppendRulerMenuItem(wxMenu* menu, int id, wxMenu* submenu);
    static void ClearMenu(wxMenu* menu);
    void AppendCommonMenuItems(wxMenu* menu);
    /// "Add All" (two or more) and one entry per unplaced candidate by name;
    /// true when any candidate is unplaced. The entries are numbered from
    /// AddItemBase in menu order, and the ruler keeps which item each one
    /// names until the next fill.
    bool FillAddItemMenu(wxMenu* menu);
    /// The candidate that an Add entry of the last filled menu names; none
    /// for another id or a candidate gone since.
    ModelItem* FindAddMenuItem(int commandId) const;
    /// The Ruler menu's submenu under that id, none when it lacks the entry.
    wxMenu* FindRulerSubMenu(int id) const;
    int GetContextX() const { return contextX_; }

    // ---- PositionChangeTarget ----

    bool ReAddPosition(int id, double value) override;
    bool MovePositionTo(int id, double value) override;
    bool RemovePositionOf(int id) override;
    bool RemovePositionsOf(const std::vector<int>& ids) override;

    // ---- ModelObserver ----

    /// The ruler's own measurement or overlay lets go of it; an item it
    /// places is taken off before the model drops its positions.
    void ItemRemoving(ModelItem* item) override;
    /// The comments of its measurement, or a placed item's new name.
    void ItemChanged(ModelItem* item) override;
    /// Values put back by the model are shown; its own save changes nothing.
    void ValuesChanged(Measurement* measurement) override;
    void ModelReloading() override { LetGoOfModel(); }
    void ModelClosing() override { LetGoOfModel(); }

    // ---- drawing ----

    /// Paints through a back buffer and copies it to dc at (0, 0).
    void OnDraw(wxDC& dc) override;
    virtual void DrawScale(wxDC& dc);
    virtual void LayoutAndDrawItems(wxDC& dc);
    virtual void DrawLeader(wxDC& dc, Position* position);
    virtual void DrawLabel(wxDC& dc, Position* position);
    virtual void DrawCurrentValue(wxDC& dc);
    virtual void DrawExtras(wxDC&) {}
    /// Whether the ruler shows that it has the keyboard by a dotted frame
    /// round what is in view: it has, and no selected item shows it.
    bool IsFocusFramed() const;
    wxColour TextColour() const;
    wxColour RangeColour() const;
    /// The mark of a position without a label: the text colour, lightened.
    wxColour StubColour() const;
    /// The long run of a leader, between its tick and its label: lighter
    /// than the text, darker than a mark.
    wxColour LeaderColour() const;
    /// The mark of a position whose label is not drawn, below the band.
    static constexpr int kStubLength = 6;

    // ---- mouse and keyboard ----

    void ContinueDrag(int x);
    void EndDrag();
    /// One tick of the auto-scroll timer.
    void AutoScrollStep();
    bool IsAutoScrolling() const { return timer_.IsRunning(); }
    /// The mouse's x in unscrolled client coordinates.
    virtual int GetPointerX() const;

    // ---- size ----

    /// The least height that shows the band and the first row of names
    /// below it, the window's border and scroll bars included.
    int LeastHeight() const;
    /// The window's border and horizontal scroll bar, one above the other.
    int FrameHeight() const;

protected:
    /// Shows the context menu; tests record it instead.
    virtual void ShowContextMenu(wxMenu& menu);
    /// True while this ruler's own context menu is open.
    bool IsPopupOpen() const { return popupOpen_; }
    /// Stops everything a dying ruler could still set off and lets go of
    /// every position, without calling owner or side panel; the subclasses
    /// call it first in their destructors, before their end items go.
    void ShutDown();
    void OnUpdateRulerCommand(wxUpdateUIEvent& event);
    void OnExpand(wxCommandEvent& event);
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

private:
    /// Measures labels in the ruler's fonts.
    class WindowMeasurer : public RulerTextMeasurer {
    public:
        explicit WindowMeasurer(const wxWindow* window) : window_(window) {}
        int TextWidth(const wxString& text, RulerFont font) const override;
        std::vector<int> TextWidths(const std::vector<const wxString*>& texts, RulerFont font,
                                    const std::function<void()>& tick) const override;
        int CharHeight() const override;

    private:
        const wxWindow* window_;
    };

    /// The layers of a leader, drawn for every position one after another.
    enum class LeaderPart { Stub, Run, Ends };
    void DrawLeaderPart(wxDC& dc, Position* position, LeaderPart part);
    /// Scrolls the ruler and the windows round it to show the part (in
    /// unscrolled pixels).
    void ShowPart(const wxRect& part);
    /// Shows the selected item's label with its tick on the band; where
    /// the two do not fit together, the label, which names the item.
    void ShowSelectedItem();
    /// The band's full height where the selected item stands on it.
    wxRect BandAtSelection() const;
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void UpdateHover(int x, int y);
    void RefreshHover();
    /// Every item of the model is about to go: the ruler shows nothing and
    /// follows no model any more.
    void LetGoOfModel();
    /// The listed position of the item (not an end item); none when the
    /// ruler does not show it.
    Position* ListedPositionOf(const ModelItem* item) const;

    WindowMeasurer measurer_;
    wxMenu* rulerMenu_;
    Model* model_ = nullptr;
    ItemCommands* owner_ = nullptr;
    RulerViewListener* sidePanel_ = nullptr;
    std::unique_ptr<UndoKeeper> ownUndo_;
    UndoKeeper* undo_ = nullptr;
    wxTimer timer_;
    wxBitmap buffer_;
    // Taken from the theme at each paint, so a change of theme shows at once.
    RulerPalette palette_;
    // The strip of the ruler being painted, in unscrolled pixels.
    int paintLeft_ = 0;
    int paintRight_ = 0;
    int verticalScrollbarWidth_ = 0;
    int horizontalScrollbarHeight_ = 0;
    int grabOffset_ = 0;
    double dragStep_ = 0.0;
    double dragStartValue_ = 0.0;
    int contextX_ = 0;
    // Item ids of the Add entries, by entry number: ids are row ids and may
    // be any size, so they cannot be the command ids themselves.
    std::vector<int> addMenuItems_;
    wxPoint hoverPoint_;
    bool hovering_ = false;
    bool modified_ = false;
    bool popupOpen_ = false;
    bool shutDown_ = false;
    // While the ruler's own values are stored: their announcement is no news.
    bool saving_ = false;

    wxDECLARE_ABSTRACT_CLASS(RulerView);
    wxDECLARE_EVENT_TABLE();
};

/// The label fonts shared by every ruler.
const wxFont& RulerLabelFont(RulerFont font);

/// Label widths as the toolkit measures them, kept by font and text: shaping
/// a hundred thousand names takes most of a second, and the solution window
/// shows the same names again. Every ruler of the process shares one.
class LabelWidthCache {
public:
    static LabelWidthCache& Shared();
    /// The width of the text in that font on the window, measured on the
    /// first request only.
    int TextWidth(const wxWindow& window, const wxString& text, const wxFont& font);
    /// How many widths are kept.
    size_t GetSize() const;
    void Clear() { byFont_.clear(); }

private:
    std::vector<std::pair<wxFont, std::unordered_map<wxString, int>>> byFont_;
};
