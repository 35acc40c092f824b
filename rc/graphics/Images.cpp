/*
 * Binds each picture name the rest of the program uses to the XPM array of one embedded file, so
 * callers reach pixel data through Images.h alone. The constants hold the arrays' addresses, and
 * VectorOf in Vectors.cpp finds a picture's drawing by comparing those addresses.
 */
#include "rc/graphics/Images.h"

#include "rc/graphics/newmodel.xpm"
#include "rc/graphics/openmodel.xpm"
#include "rc/graphics/save.xpm"
#include "rc/graphics/saveall.xpm"
#include "rc/graphics/cut.xpm"
#include "rc/graphics/copy.xpm"
#include "rc/graphics/paste.xpm"
#include "rc/graphics/delete.xpm"
#include "rc/graphics/alt.xpm"
#include "rc/graphics/crit.xpm"
#include "rc/graphics/meas.xpm"
#include "rc/graphics/weight.xpm"
#include "rc/graphics/DMWeighting.xpm"
#include "rc/graphics/RefAlternative.xpm"
#include "rc/graphics/RefMeasurement.xpm"
#include "rc/graphics/GenerateMeasurement.xpm"
#include "rc/graphics/MeasurementPrev.xpm"
#include "rc/graphics/MeasurementNext.xpm"
#include "rc/graphics/WeightingPrev.xpm"
#include "rc/graphics/WeightingNext.xpm"
#include "rc/graphics/EditDM.xpm"
#include "rc/graphics/solve.xpm"
#include "rc/graphics/modelroot.xpm"
#include "rc/graphics/alternatives.xpm"
#include "rc/graphics/critbranch.xpm"
#include "rc/graphics/measro.xpm"
#include "rc/graphics/weights.xpm"
#include "rc/graphics/weightro.xpm"
#include "rc/graphics/DMWeightingro.xpm"
#include "rc/graphics/RefAlternatives.xpm"
#include "rc/graphics/RefMeasurements.xpm"
#include "rc/graphics/dm.xpm"
#include "rc/graphics/edit.xpm"
#include "rc/graphics/navpane.xpm"
#include "rc/graphics/contentpane.xpm"
#include "rc/graphics/outputpane.xpm"
#include "rc/graphics/app_icon.xpm"
#include "rc/graphics/report_leaf.xpm"
#include "rc/graphics/report_branch.xpm"
#include "rc/graphics/report_rating.xpm"
#include "rc/graphics/report_cylinder.xpm"
#include "rc/graphics/report_dm.xpm"

namespace Images {

// Each constant is an array's address, a constant expression, so it is set before any dynamic
// initialiser in another file can read it.
const Xpm NewModel = newmodel_xpm;
const Xpm OpenModel = openmodel_xpm;
const Xpm Save = save_xpm;
const Xpm SaveAll = saveall_xpm;
const Xpm Cut = cut_xpm;
const Xpm Copy = copy_xpm;
const Xpm Paste = paste_xpm;
const Xpm Delete = delete_xpm;
const Xpm Alternative = alt_xpm;
const Xpm Criterion = crit_xpm;
// Rating and ReferenceRating are bound to the meas and RefMeasurement files, and Vectors.cpp pairs
// them with meas_svg and RefMeasurement_svg.
const Xpm Rating = meas_xpm;
const Xpm Weighting = weight_xpm;
const Xpm DMWeighting = DMWeighting_xpm;
const Xpm ReferenceAlternative = RefAlternative_xpm;
const Xpm ReferenceRating = RefMeasurement_xpm;
const Xpm GenerateMeasurement = GenerateMeasurement_xpm;
const Xpm MeasurementPrev = MeasurementPrev_xpm;
const Xpm MeasurementNext = MeasurementNext_xpm;
const Xpm WeightingPrev = WeightingPrev_xpm;
const Xpm WeightingNext = WeightingNext_xpm;
const Xpm EditDecisionMakers = EditDM_xpm;
const Xpm Solve = solve_xpm;
const Xpm ModelRoot = modelroot_xpm;
const Xpm Alternatives = alternatives_xpm;
const Xpm BranchCriterion = critbranch_xpm;
// ReadOnlyRating is bound to measro, an array separate from Rating's meas, so VectorOf gives it
// its own drawing, measro_svg.
const Xpm ReadOnlyRating = measro_xpm;
const Xpm Weights = weights_xpm;
const Xpm ReadOnlyWeighting = weightro_xpm;
const Xpm ReadOnlyDMWeighting = DMWeightingro_xpm;
const Xpm ReferenceAlternatives = RefAlternatives_xpm;
const Xpm ReferenceRatings = RefMeasurements_xpm;
const Xpm DecisionMaker = dm_xpm;
const Xpm Edit = edit_xpm;
// Images.h gives the pane pictures as 16 x 15, so Bundle makes 16 x 15 their default size.
const Xpm NavigationPane = navpane_xpm;
const Xpm ContentPane = contentpane_xpm;
const Xpm OutputPane = outputpane_xpm;
// AppIcon is the 32 x 32 window picture, and VectorOf pairs it with the emblem drawing, the same
// SVG the About logo uses.
const Xpm AppIcon = app_icon_xpm;
const Xpm ReportLeafCriterion = report_leaf_xpm;
const Xpm ReportBranchCriterion = report_branch_xpm;
const Xpm ReportRating = report_rating_xpm;
const Xpm ReportCylinder = report_cylinder_xpm;
const Xpm ReportDecisionMaker = report_dm_xpm;

} // namespace Images
