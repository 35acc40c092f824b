// Writes the sample model shipped with Orvex, built through the model's own
// operations so that it always matches the current file format.
// Usage: make_sample <output .orvex path>
#include "model/Model.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/string.h>

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

// Used as the comments of the root, the houses and every ruler, so each part of the sample says
// its data is illustrative.
const wxChar* const kIllustrative = wxS("Illustrative data for learning Orvex; not real houses or prices.");

/// A ruler of the model owner with its values stored.
bool AddRuler(Model& model, Criterion* criterion, const wxString& name, MeasurementKind kind,
              std::initializer_list<std::pair<ModelItem*, double>> values) {
    // A null ruler means the model refused it, and Build's chain of AddRuler calls stops there.
    Measurement* ruler = model.CreateMeasurement(criterion, name, kIllustrative, kind, false, nullptr);
    if (!ruler)
        return false;
    // Each pair puts one item at that value on the ruler. The values reach the file only through
    // SaveMeasurementValues, so its result is the ruler's result.
    for (const auto& [item, value] : values)
        ruler->AddPosition(new Position(item, value));
    return model.SaveMeasurementValues(ruler);
}

Criterion* AddCriterion(Model& model, Criterion* parent, const wxString& name, const wxString& comments) {
    // The new criterion is loaded at once, as Build loads the root, before children or rulers go
    // under it. A null result is returned for the caller to check.
    Criterion* criterion = model.CreateCriterion(parent, name, comments);
    if (criterion)
        model.LoadCriterion(criterion);
    return criterion;
}

bool Build(Model& model) {
    Criterion* root = model.GetRootCriterion();
    if (!root)
        return false;
    model.LoadCriterion(root);
    // Keeps the root's name and replaces its comments. The root passes true as the last argument,
    // while Price is edited below with false.
    if (!model.EditCriterion(root, root->GetName(), kIllustrative, true))
        return false;

    Alternative* cottage = model.CreateAlternative(wxS("Maple Street Cottage"), kIllustrative, false);
    Alternative* apartment = model.CreateAlternative(wxS("Riverside Apartment"), kIllustrative, false);
    Alternative* house = model.CreateAlternative(wxS("Hilltop House"), kIllustrative, false);
    // The three are checked together after all are created. A failure can leave some in the file,
    // but main then discards the whole file.
    if (!cottage || !apartment || !house)
        return false;

    Criterion* price = AddCriterion(model, root, wxS("Price"),
                                    wxS("Asking price: a higher rating means a dearer house, so lower is better. ") +
                                        wxString(kIllustrative));
    Criterion* location = AddCriterion(model, root, wxS("Location"), kIllustrative);
    Criterion* size = AddCriterion(model, root, wxS("Size"), kIllustrative);
    if (!price || !location || !size)
        return false;
    // Re-saves Price with its own name and comments, changing only the last argument.
    if (!model.EditCriterion(price, price->GetName(), price->GetComments(), false))
        return false;
    Criterion* commute = AddCriterion(model, location, wxS("Commute"), kIllustrative);
    Criterion* schools = AddCriterion(model, location, wxS("Schools"), kIllustrative);
    if (!commute || !schools)
        return false;

    // Each rating ruler scores the three houses on a leaf criterion. The two weighting rulers
    // split each level's weight so that it totals 100: 50 + 30 + 20 under the root and 60 + 40
    // under Location. The && chain stops at the first ruler refused.
    return AddRuler(model, price, wxS("Price rating"), MeasurementRating,
                    {{cottage, 40}, {apartment, 25}, {house, 85}}) &&
           AddRuler(model, commute, wxS("Commute rating"), MeasurementRating,
                    {{cottage, 55}, {apartment, 85}, {house, 20}}) &&
           AddRuler(model, schools, wxS("Schools rating"), MeasurementRating,
                    {{cottage, 75}, {apartment, 35}, {house, 90}}) &&
           AddRuler(model, size, wxS("Size rating"), MeasurementRating,
                    {{cottage, 50}, {apartment, 30}, {house, 95}}) &&
           AddRuler(model, root, wxS("What matters most"), MeasurementCriteriaWeighting,
                    {{price, 50}, {location, 30}, {size, 20}}) &&
           AddRuler(model, location, wxS("Location weighting"), MeasurementCriteriaWeighting,
                    {{commute, 60}, {schools, 40}});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample <output .orvex path>\n");
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    const wxString target = wxString::FromUTF8(argv[1]);
    // Opening an existing file would add to it: build in a fresh file and
    // move it into place only when it is complete.
    const wxString building = target + wxS(".building");
    // A file left by an earlier failed run is removed, so that Open starts from an empty file.
    if (wxFileExists(building))
        wxRemoveFile(building);
    bool ok = false;
    {
        // Scoped so that the model is destroyed before the file is renamed or removed.
        Model model;
        // Build runs only when Open reports ModelErrorNone. Either failure is printed with the
        // model's own error text.
        ok = model.Open(building) == ModelErrorNone && Build(model);
        if (!ok)
            std::fprintf(stderr, "make_sample: %s\n", static_cast<const char*>(model.GetErrorText().utf8_str()));
    }
    // Passing true lets the rename replace an existing target. On any failure the partial file is
    // deleted and the exit code is 1; 2 is kept for a usage error.
    if (!ok || !wxRenameFile(building, target, true)) {
        wxRemoveFile(building);
        return 1;
    }
    return 0;
}
