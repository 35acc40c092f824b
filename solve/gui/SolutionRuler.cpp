#include "solve/gui/SolutionRuler.h"

#include "model/Measurement.h"
#include "model/ModelItem.h"
#include "views/RulerCore.h"

SolutionRuler::SolutionRuler() : measurement_(std::make_unique<Measurement>(-1, wxString(), MeasurementRating, false)) {
    measurement_->SetReadOnly(true);
}

SolutionRuler::~SolutionRuler() {
    // The positions point to the items: they go with the rating, first.
    measurement_.reset();
    items_.clear();
}

void SolutionRuler::Load(const SolutionValueList& values) {
    std::vector<std::unique_ptr<Alternative>> items;
    auto positions = std::make_unique<PositionArray>();
    items.reserve(values.size());
    positions->reserve(values.size());
    for (const auto& row : values) {
        if (!row)
            continue;
        items.push_back(std::make_unique<Alternative>(-1, row->name));
        positions->push_back(new Position(items.back().get(), row->value));
    }
    // The old positions stop listening to the old items before those go.
    measurement_->SetPositions(std::move(positions));
    items_.swap(items);
}

void SolutionRuler::MeasureLabels(const RulerCore& ruler, const std::function<void()>& tick) const {
    const PositionArray* positions = measurement_->GetPositions();
    if (!positions)
        return;
    constexpr size_t kTickEvery = 256;
    for (size_t i = 0; i < positions->size(); ++i) {
        ruler.LabelWidth((*positions)[i]);
        if (tick && i % kTickEvery == 0)
            tick();
    }
}
