// Rulers over a real model file for the GUI tests: a frame to hold them,
// probes for the pointer and the context menu, synthetic input and pixels.
#pragma once

#include "GuiTestSupport.h"
#include "RecordingSink.h"
#include "views/RatingRulerView.h"
#include "views/RulerCommandIds.h"
#include "views/WeightingRulerView.h"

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

/// The Ruler menu as the menu bar builds it, after the trimming step took
/// out Add Decision Maker, Save Ruler and Save All Rulers.
inline std::unique_ptr<wxMenu> TrimmedRulerMenu() {
    auto menu = std::make_unique<wxMenu>();
    auto* alternatives = new wxMenu;
    alternatives->Append(10701, wxS("Select Alternative"));
    menu->Append(new wxMenuItem(menu.get(), RulerCommandIds::AddAlternative, wxS("Add Alternative"), wxEmptyString,
                                wxITEM_NORMAL, alternatives));
    auto* criteria = new wxMenu;
    criteria->Append(10703, wxS("Select Criterion"));
    menu->Append(new wxMenuItem(menu.get(), RulerCommandIds::AddCriterion, wxS("Add Criterion"), wxEmptyString,
                                wxITEM_NORMAL, criteria));
    menu->AppendSeparator();
    menu->Append(RulerCommandIds::ShowAllItems, wxS("Sho&w All Items"));
    menu->Append(RulerCommandIds::HideAllItems, wxS("Hi&de All Items"));
    menu->AppendSeparator();
    menu->Append(RulerCommandIds::SetLeft, wxS("Set &Left"), wxS("Set the current position to be the left position"));
    menu->Append(RulerCommandIds::SetRight, wxS("Set &Right"),
                 wxS("Set the current position to be the right position"));
    menu->Append(RulerCommandIds::ClearLeft, wxS("Clear L&eft"), wxS("Clear the current 'left' position"));
    menu->Append(RulerCommandIds::ClearRight, wxS("Clear R&ight"), wxS("Clear the current 'right' position"));
    menu->Append(RulerCommandIds::Expand, wxS("E&xpand"), wxS("Expand ruler items on ruler to fit in entire area"));
    return menu;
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
