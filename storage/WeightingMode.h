// The weighting modes a model's Properties row WPD holds.
#pragma once

#include <cstdint>

// Stored as a 32-bit integer: the fixed type keeps any stored number a value
// of the enum.
enum WeightingMode : std::int32_t {
    WeightingModeDefault = 7283,
    /// Decision makers may edit criteria weightings.
    WeightingModeEditWeightings = 6825,
    /// Every criterion has its own decision-maker weighting, which decision makers may edit.
    WeightingModePerCriterion = 2386,
};
