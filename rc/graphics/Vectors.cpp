/*
 * Pairs each embedded XPM picture with its SVG drawing from VectorData.h, so Bundle can render a
 * picture sharply at sizes other than its own pixel size.
 */
#include "rc/graphics/Bundles.h"

#include "rc/graphics/VectorData.h"

namespace Images {

const char* VectorOf(Xpm picture) {
    // Built once, on the first call, from the Images constants; the entries are matched by
    // address, not by picture content.
    static const struct {
        Xpm picture;
        const char* vector;
    } kVectors[] = {
        {NewModel, newmodel_svg},
        {OpenModel, openmodel_svg},
        {Save, save_svg},
        {SaveAll, saveall_svg},
        {Cut, cut_svg},
        {Copy, copy_svg},
        {Paste, paste_svg},
        {Delete, delete_svg},
        {Alternative, alt_svg},
        {Criterion, crit_svg},
        {Rating, meas_svg},
        {Weighting, weight_svg},
        {DMWeighting, DMWeighting_svg},
        {ReferenceAlternative, RefAlternative_svg},
        {ReferenceRating, RefMeasurement_svg},
        {GenerateMeasurement, GenerateMeasurement_svg},
        {MeasurementPrev, MeasurementPrev_svg},
        {MeasurementNext, MeasurementNext_svg},
        {WeightingPrev, WeightingPrev_svg},
        {WeightingNext, WeightingNext_svg},
        {EditDecisionMakers, EditDM_svg},
        {Solve, solve_svg},
        {ModelRoot, modelroot_svg},
        {Alternatives, alternatives_svg},
        {BranchCriterion, critbranch_svg},
        {ReadOnlyRating, measro_svg},
        {Weights, weights_svg},
        {ReadOnlyWeighting, weightro_svg},
        {ReadOnlyDMWeighting, DMWeightingro_svg},
        {ReferenceAlternatives, RefAlternatives_svg},
        {ReferenceRatings, RefMeasurements_svg},
        {DecisionMaker, dm_svg},
        {Edit, edit_svg},
        {NavigationPane, navpane_svg},
        {ContentPane, contentpane_svg},
        {OutputPane, outputpane_svg},
        {ReportLeafCriterion, report_leaf_svg},
        {ReportBranchCriterion, report_branch_svg},
        {ReportRating, report_rating_svg},
        {ReportCylinder, report_cylinder_svg},
        {ReportDecisionMaker, report_dm_svg},
        {AppIcon, orvex_emblem_svg},
    };
    // A linear scan over 42 entries, one for every picture in Images.h; a copy of a picture's data
    // kept elsewhere finds nothing.
    for (const auto& entry : kVectors)
        if (entry.picture == picture)
            return entry.vector;
    // With null, Bundle falls back to the XPM alone, scaled by the bundle.
    return nullptr;
}

// The About logo draws its emblem from this, the same drawing that AppIcon is paired with.
const char* EmblemVector() {
    return orvex_emblem_svg;
}

} // namespace Images
