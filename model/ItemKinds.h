// The numbering of item kinds and of measurement kinds.
#pragma once

/// Item kinds; the number is the item's place in ItemTypeNames::ItemKindNames
/// and is what messages, permission checks and the tree use.
enum ModelItemKind : int {
    ItemKindNone = 0,        ///< a plain item, such as a ruler's end point
    ItemKindAlternative = 1, ///< ordinary and reference alternatives alike
    ItemKindCriterion = 2,
    ItemKindRating = 3,
    ItemKindWeighting = 4, ///< criteria weighting
    ItemKindReferenceRating = 5,
    ItemKindDMWeighting = 6, ///< decision-maker weighting
    ItemKindDecisionMaker = 7,
    ItemKindWeightsNode = 8, ///< the tree's "Weights" node, not an item
};

/// Measurement kinds, as model XML numbers them.
enum MeasurementKind : int {
    MeasurementRating = 0,            ///< item kind 3, or 5 with the reference flag
    MeasurementCriteriaWeighting = 1, ///< item kind 4
    MeasurementDMWeighting = 2,       ///< item kind 6
};

/// The measurement kind of a number read from model XML; false for a number
/// that names none, leaving the kind alone.
bool MeasurementKindFromNumber(int number, MeasurementKind* kind);
