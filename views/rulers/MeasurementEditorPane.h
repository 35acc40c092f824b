// The content-notebook page of an open rating or weighting.
#pragma once

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <functional>

class RulerSidePanel;
class RulerView;
class wxCommandEvent;

/// Holds a ruler above its side panel (3:2 of the height) and wires the
/// two together. The windows are the pane's children; it only points at them.
/// Shorter than the ruler's band and first row of names and the side panel's
/// least height, the pane scrolls.
class MeasurementEditorPane : public wxScrolled<wxPanel> {
public:
    /// Sized to the notebook's client area.
    MeasurementEditorPane(wxWindow* notebook, wxWindow* owner);

    /// Detaches the earlier pair, attaches the new one and lays them out.
    /// tick, when given, is called while the side panel fills its list.
    void SetWindows(RulerView* editor, RulerSidePanel* sidePanel, const std::function<void()>& tick = {});
    RulerView* GetEditor() const { return editor_; }
    RulerSidePanel* GetSidePanel() const { return sidePanel_; }
    wxWindow* GetOwner() const { return owner_; }
    /// Gives the ruler at least the height its names take; true when that
    /// height changed, which lays the names out anew for the new size.
    bool FitRulerToNames();
    /// The ruler and the side panel each at its least height, one above the
    /// other, or the pane's own size where it is larger.
    wxSize GetBestVirtualSize() const override;

private:
    /// The most height the ruler may take and still leave the side panel
    /// its least height, but never less than the ruler's own least height.
    int MostRulerHeight() const;
    /// Lays the windows out over the height they need where the pane is
    /// shorter.
    void LayOut();
    /// Show All Items and Hide All Items from the ruler's context menu.
    void OnShowAllItems(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    wxWindow* owner_;
    RulerView* editor_ = nullptr;
    RulerSidePanel* sidePanel_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
