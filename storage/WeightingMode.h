// The weighting modes a model's Properties row WPD holds.
#pragma once

enum WeightingMode {
    WeightingModeDefault = 7283,
    /// Decision makers may edit criteria weightings.
    WeightingModeEditWeightings = 6825,
    /// Every criterion has its own decision-maker weighting, which decision makers may edit.
    WeightingModePerCriterion = 2386,
};
