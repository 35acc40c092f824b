// The overall ratings of a solve as a read-only rating a ruler can show.
#pragma once

#include "model/ModelItem.h"
#include "storage/SolutionContainer.h"
#include "views/rulers/RatingRulerView.h"

#include <functional>
#include <memory>
#include <vector>

class Alternative;
class Measurement;
class RulerCore;
class wxDC;

/// A read-only rating with one position per solution value, on temporary
/// alternatives that exist only for it. Owns both; the rating goes before the
/// alternatives its positions point to. A ruler showing the rating must let
/// go of it before this object is destroyed.
class SolutionRuler {
public:
    SolutionRuler();
    ~SolutionRuler();

    SolutionRuler(const SolutionRuler&) = delete;
    SolutionRuler& operator=(const SolutionRuler&) = delete;

    /// Replaces the positions by one per value, in list order, each on a new
    /// alternative named after the value's row. A ruler showing the rating
    /// must be detached first: the old positions are deleted. tick, when
    /// given, is called every few hundred values.
    void Load(const SolutionValueList& values, const std::function<void()>& tick = {});
    /// Gives each item the label width the model's alternative of the row's
    /// id already keeps, where the names are the same: a rating page that
    /// showed them has measured them once. The values are the ones loaded.
    void TakeWidthsFrom(const SolutionValueList& values, const AlternativeArray& alternatives);
    /// Has the ruler measure each position's label now, calling tick every
    /// few hundred labels. The ruler keeps the widths with the items, so its
    /// first paint only places the labels.
    void MeasureLabels(const RulerCore& ruler, const std::function<void()>& tick) const;
    Measurement* GetMeasurement() const { return measurement_.get(); }
    size_t GetItemCount() const { return items_.size(); }

private:
    // Declared before the rating so that they are destroyed after it.
    std::vector<std::unique_ptr<Alternative>> items_;
    std::unique_ptr<Measurement> measurement_;
};
