/*
 * Builds the item pictures as a 16 x 16 image list or as scalable bundles from one table in
 * ItemIcon order, so an ItemIcon's integer value indexes the list, the bundle vector and the table
 * alike.
 */
#include "views/shared/ItemIcons.h"

#include "rc/graphics/Bundles.h"

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/imaglist.h>

namespace {

// In ItemIcon order; the item pictures of the menu entries are reused.
const Images::Xpm kPictures[ItemIconCount] = {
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

} // namespace

wxImageList* CreateItemIconImageList() {
    // Masked 16 x 16 images; the count only sizes the list up front.
    auto* list = new wxImageList(16, 16, true, ItemIconCount);
    for (Images::Xpm picture : kPictures)
        list->Add(wxBitmap(picture));
    return list;
}

wxBitmapBundle ItemIconBundle(ItemIcon icon) {
    const int index = IconIndex(icon);
    // An ItemIcon cast from an out-of-range integer, such as 17, would read past the table, so it
    // gets an empty bundle instead.
    if (index < 0 || index >= ItemIconCount)
        return wxBitmapBundle();
    return Images::Bundle(kPictures[index]);
}

wxVector<wxBitmapBundle> CreateItemIconBundles() {
    // The table is copied into a vector in the same order, keeping the bundle indices equal to the
    // image-list indices.
    return Images::Bundles(std::vector<Images::Xpm>(std::begin(kPictures), std::end(kPictures)));
}
