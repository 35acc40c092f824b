/*
 * Builds the image list for tree items: one 16 by 16 picture per ItemIcon, added in ItemIcon order
 * so that positions in the list follow that order.
 */
#include "views/ItemIcons.h"

#include "rc/graphics/Images.h"

#include <wx/bitmap.h>
#include <wx/imaglist.h>

wxImageList* CreateItemIconImageList() {
    // In ItemIcon order; the item pictures of the menu entries are reused.
    const Images::Xpm pictures[ItemIconCount] = {
        Images::ModelRoot,
        Images::Alternatives,
        Images::Alternative,
        Images::Criterion,
        Images::BranchCriterion,
        Images::Rating,
        Images::ReadOnlyRating,
        Images::Weights,
        Images::Weighting,
        Images::ReadOnlyWeighting,
        Images::DMWeighting,
        Images::ReadOnlyDMWeighting,
        Images::ReferenceAlternative,
        Images::ReferenceAlternatives,
        Images::ReferenceRating,
        Images::ReferenceRatings,
        Images::DecisionMaker,
    };
    // The list is made with new and returned to the caller, who takes it over.
    auto* list = new wxImageList(16, 16, true, ItemIconCount);
    for (Images::Xpm picture : pictures)
        list->Add(wxBitmap(picture));
    return list;
}
