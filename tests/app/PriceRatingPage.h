// The sample model's "Price rating" page in the main window, where the
// typed-cell scenarios start: each case from the sample as the build stages
// it, whatever the case before it left.
#pragma once

#include "OrvexAppRun.h"

#include <wx/string.h>

#include <string>

class Measurement;
class wxGrid;

namespace pricepage {

/// Where the scenario keeps its copy of the sample.
wxString ModelPath();
/// The program starts on a fresh copy of the sample at ModelPath.
apprun::Options SampleOptions();
/// The rating "Price rating" of the open model.
Measurement* PriceRating();
/// The alternative's value on "Price rating" as the saved file holds it.
std::string Stored(const char* alternative);
/// The current page's side panel grid, or none.
wxGrid* SideGrid();
/// A fresh copy of the sample open in the window, its "Price rating" page
/// opened from the tree: what the case before left typed, unsaved or in
/// the file is gone, and nothing is asked on the way.
void StartFromTheSample();
/// Text typed into Hilltop House's value cell, with no Return.
void TypeWithoutReturn(const wxString& text);

} // namespace pricepage
