#include "solve/gui/SolutionRuler.h"

#include "model/Measurement.h"
#include "model/ModelItem.h"
#include "views/rulers/RulerCore.h"

SolutionRuler::SolutionRuler() : measurement_(std::make_unique<Measurement>(-1, wxString(), MeasurementRating, false)) {
    measurement_->SetReadOnly(true);
    // Its items are its own and outlive it: nothing else renames or deletes
    // them, so its positions need not register on each of them.
    measurement_->SetObservingItems(false);
}

SolutionRuler::~SolutionRuler() {
    // The positions point to the items: they go with the rating, first.
    measurement_.reset();
    items_.clear();
}

namespace {
constexpr size_t kTickEvery = 256;
} // namespace

void SolutionRuler::Load(const SolutionValueList& values, const std::function<void()>& tick) {
    std::vector<std::unique_ptr<Alternative>> items;
    auto positions = std::make_unique<PositionArray>();
    items.reserve(values.size());
    positions->reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const auto& row = values[i];
        if (tick && i % kTickEvery == 0)
            tick();
        if (!row)
            continue;
        items.push_back(std::make_unique<Alternative>(-1, row->name));
        positions->push_back(new Position(items.back().get(), row->value));
    }
    // The old positions stop listening to the old items before those go.
    measurement_->SetPositions(std::move(positions));
    items_.swap(items);
}

void SolutionRuler::TakeWidthsFrom(const SolutionValueList& values, const AlternativeArray& alternatives) {
    size_t item = 0;
    for (const auto& row : values) {
        if (!row)
            continue;
        if (item >= items_.size())
            return;
        Alternative* own = items_[item++].get();
        const Alternative* known = FindAlternativeByID(&alternatives, row->id);
        if (known && known->GetTag() != 0 && known->GetName() == own->GetName())
            own->SetTag(known->GetTag());
    }
}

void SolutionRuler::MeasureLabels(const RulerCore& ruler, const std::function<void()>& tick) const {
    if (const PositionArray* positions = measurement_->GetPositions())
        ruler.MeasureLabels(*positions, tick);
}
