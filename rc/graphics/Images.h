// The program's embedded pictures as XPM data, ready for wxBitmap.
#pragma once

namespace Images {

/// XPM data: the header line, the colours, then one text per pixel row.
using Xpm = const char* const*;

// 16 x 16 pictures of menu entries, toolbar tools and tree nodes.
extern const Xpm NewModel;
extern const Xpm OpenModel;
extern const Xpm Save;
extern const Xpm SaveAll;
extern const Xpm Cut;
extern const Xpm Copy;
extern const Xpm Paste;
extern const Xpm Delete;
extern const Xpm Alternative;
extern const Xpm Criterion;
extern const Xpm Rating;
extern const Xpm Weighting;
extern const Xpm DMWeighting;
extern const Xpm ReferenceAlternative;
extern const Xpm ReferenceRating;
extern const Xpm GenerateMeasurement;
extern const Xpm MeasurementPrev;
extern const Xpm MeasurementNext;
extern const Xpm WeightingPrev;
extern const Xpm WeightingNext;
extern const Xpm EditDecisionMakers;
extern const Xpm Solve;

// 16 x 16 pictures that only tree nodes and the Edit entry use.
extern const Xpm ModelRoot;
extern const Xpm Alternatives;
extern const Xpm BranchCriterion;
extern const Xpm ReadOnlyRating;
extern const Xpm Weights;
extern const Xpm ReadOnlyWeighting;
extern const Xpm ReadOnlyDMWeighting;
extern const Xpm ReferenceAlternatives;
extern const Xpm ReferenceRatings;
extern const Xpm DecisionMaker;
extern const Xpm Edit;

// 16 x 15 pictures of the pane tools.
extern const Xpm NavigationPane;
extern const Xpm ContentPane;
extern const Xpm OutputPane;

// 16 x 16 pictures in front of the cells of the ratings and weights report.
extern const Xpm ReportLeafCriterion;
extern const Xpm ReportBranchCriterion;
extern const Xpm ReportRating;
extern const Xpm ReportCylinder;
extern const Xpm ReportDecisionMaker;

/// 32 x 32 picture of the main window.
extern const Xpm AppIcon;

} // namespace Images
