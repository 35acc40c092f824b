// Rulers over a real model file for the GUI tests: a frame to hold them,
// probes for the pointer and the context menu, synthetic input and pixels.
#pragma once

#include "GuiTestSupport.h"
#include "RecordingSink.h"
#include "app/MenuBar.h"
#include "views/rulers/EditorPages.h"
#include "views/rulers/RatingRulerView.h"
#include "views/rulers/RulerCommandIds.h"
#include "views/rulers/WeightingRulerView.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <memory>
#include <vector>

namespace rulertest {

/// A ruler whose pointer position is set by the test and whose context
/// menu is recorded instead of shown.
template <class Base>
class Probe : public Base {
public:
    using Base::Base;
    int GetPointerX() const override { return pointerX; }
    void ShowContextMenu(wxMenu& menu) override {
        ++menusShown;
        shownIds.clear();
        for (const wxMenuItem* item : menu.GetMenuItems())
            shownIds.push_back(item->GetId());
    }
    void DrawLabel(wxDC& dc, Position* position) override {
        labelsDrawn.push_back(position);
        Base::DrawLabel(dc, position);
    }
    int pointerX = 0;
    int menusShown = 0;
    std::vector<int> shownIds;
    /// Every label drawn, in order, since the test last cleared the list.
    std::vector<Position*> labelsDrawn;
};
using RatingProbe = Probe<RatingRulerView>;
using WeightingProbe = Probe<WeightingRulerView>;

/// The Ruler menu of the program's own menu bar after trimming, found as
/// the editor pages find it and taken off the bar, so that a ruler tested on
/// its own holds the very menu the main window would lend it.
inline std::unique_ptr<wxMenu> TrimmedRulerMenu() {
    std::unique_ptr<wxMenuBar> bar(BuildMenuBar());
    TrimMenuBar(bar.get());
    wxMenu* ruler = EditorPages::FindRulerMenu(bar.get());
    EXPECT_NE(nullptr, ruler) << "the trimmed menu bar has no Ruler menu the pages can find";
    for (size_t i = 0; ruler && i < bar->GetMenuCount(); ++i)
        if (bar->GetMenu(i) == ruler)
            return std::unique_ptr<wxMenu>(bar->Remove(i));
    return nullptr;
}

/// Sends a mouse event at client coordinates.
inline void Mouse(wxWindow* window, wxEventType type, int x, int y, bool leftDown = false) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = leftDown;
    event.SetEventObject(window);
    event.SetId(window->GetId());
    window->GetEventHandler()->ProcessEvent(event);
}

inline void Key(wxWindow* window, wxEventType type, int code) {
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

inline bool Command(wxWindow* window, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    return window->GetEventHandler()->ProcessEvent(event);
}

/// Enabled state of a command as the ruler's update handling answers it.
inline bool Enabled(wxWindow* window, int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
    return event.GetSetEnabled() && event.GetEnabled();
}

/// The middle of the position's label, where a click hits it.
inline wxPoint LabelCentre(RulerView* ruler, Position* position) {
    const RulerRect rect = ruler->LabelRect(position);
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

/// Paints the ruler into a memory bitmap of the given size.
inline wxImage Paint(RulerView* ruler, int width = 800, int height = 300) {
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        ruler->OnDraw(dc);
    }
    return bitmap.ConvertToImage();
}

inline wxColour Pixel(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace rulertest

inline void PrintTo(const wxColour& colour, std::ostream* os) {
    *os << "(" << int(colour.Red()) << "," << int(colour.Green()) << "," << int(colour.Blue()) << ")";
}
