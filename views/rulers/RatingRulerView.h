// The ruler on which a rating places the alternatives on a 0-100 scale.
#pragma once

#include "views/rulers/RulerView.h"

#include <memory>

/// Both ends are fixed at 0 and 100 with the end items "Z/0" and "H/100";
/// the candidates are the model's alternatives, or its reference
/// alternatives for a reference rating.
class RatingRulerView : public RulerView {
public:
    RatingRulerView(wxWindow* parent, wxMenu* rulerMenu, bool compact);
    ~RatingRulerView() override;

    wxMenu* CreateContextMenu() override;
    ModelItem* GetItem(size_t index) const override;
    ModelItem* FindItem(int id) const override;
    size_t GetItemCount() const override;
    /// None without model or measurement; both arrays are sorted by id.
    AlternativeArray* GetCandidateItems() const;

private:
    /// The pressed position while this ruler's own context menu is open,
    /// else the keyboard selection.
    Position* AnchorTarget() const;
    void OnAnchorCommand(wxCommandEvent& event);
    void OnAddItems(wxCommandEvent& event);
    void OnUpdateRatingCommand(wxUpdateUIEvent& event);

    std::unique_ptr<ModelItem> zeroItem_;
    std::unique_ptr<ModelItem> hundredItem_;
    std::unique_ptr<Measurement> endItems_;

    wxDECLARE_CLASS(RatingRulerView);
    wxDECLARE_EVENT_TABLE();
};
