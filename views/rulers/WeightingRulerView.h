// The ruler on which a weighting places child criteria or decision makers.
#pragma once

#include "views/rulers/RulerView.h"

#include <memory>

class DecisionMakerList;

/// The scale starts at a fixed 0, marked by the end item "0", and grows at
/// its open top. Weights are never negative, and every change marks the
/// model's criteria weights as needing generation again.
class WeightingRulerView : public RulerView {
public:
    /// With a decision-maker list the candidates of a decision-maker
    /// weighting are its decision makers.
    WeightingRulerView(wxWindow* parent, wxMenu* rulerMenu, DecisionMakerList* decisionMakers);
    ~WeightingRulerView() override;

    void SetModified(bool modified) override;
    bool AllowsNegativeValues() const override { return false; }
    void OnPositionShown(Position* position) override;
    void OnPositionHidden(Position* position) override;
    wxMenu* CreateContextMenu() override;
    ModelItem* GetItem(size_t index) const override;
    ModelItem* FindItem(int id) const override;
    size_t GetItemCount() const override;

private:
    void OnSetRight(wxCommandEvent& event);
    void OnAddItems(wxCommandEvent& event);
    void OnUpdateWeightingCommand(wxUpdateUIEvent& event);

    std::unique_ptr<ModelItem> zeroItem_;
    std::unique_ptr<Measurement> endItems_;
    DecisionMakerList* decisionMakers_ = nullptr;

    wxDECLARE_CLASS(WeightingRulerView);
    wxDECLARE_EVENT_TABLE();
};
