// The item-icon image list that the tree, the dialogs and the side panels share.
#pragma once

#include <wx/vector.h>

class wxBitmapBundle;
class wxImageList;

/// Places of the pictures in the item-icon image list.
enum class ItemIcon : int {
    ModelRoot = 0,
    Alternatives = 1,
    Alternative = 2,
    LeafCriterion = 3,
    BranchCriterion = 4,
    Rating = 5,
    ReadOnlyRating = 6,
    Weights = 7,
    Weighting = 8,
    ReadOnlyWeighting = 9,
    DMWeighting = 10,
    ReadOnlyDMWeighting = 11,
    ReferenceAlternative = 12,
    ReferenceAlternatives = 13,
    ReferenceRating = 14,
    ReferenceRatings = 15,
    DecisionMaker = 16,
};

/// Number of pictures in the list.
inline constexpr int ItemIconCount = 17;

/// The index that image lists and tree controls take.
inline constexpr int IconIndex(ItemIcon icon) {
    return static_cast<int>(icon);
}

/// A new list of the 17 item pictures, 16 x 16 each, in ItemIcon order; the
/// caller owns it (a tree takes it with AssignImageList).
wxImageList* CreateItemIconImageList();

/// One of the pictures as a bundle (empty for a place outside the list).
wxBitmapBundle ItemIconBundle(ItemIcon icon);

/// The same 17 pictures as bundles, in ItemIcon order, for controls that draw
/// them at the window's scale (a tree takes them with SetImages).
wxVector<wxBitmapBundle> CreateItemIconBundles();
