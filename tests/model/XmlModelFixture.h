// A real model file with a few items, for the model XML tests.
#pragma once

#include "TestEnvironment.h"
#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/Measurement.h"
#include "model/Model.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>

/// Failed comparisons of texts print the text, not its characters' codes.
inline void PrintTo(const wxString& text, std::ostream* os) {
    *os << '"' << text.utf8_str() << '"';
}

namespace xmltest {

/// Opens (creating) the model file `name`.orvex in the test's folder.
inline std::unique_ptr<Model> OpenModel(const wxString& name, bool fresh = true) {
    // The file sits in the test's own temporary folder and gets the .orvex extension, so a name
    // "votes" opens TempDir()/votes.orvex.
    const wxString path = testenv::TempDir() + wxS("/") + name + wxS(".orvex");
    // With fresh set, a file left by an earlier run is deleted so Open starts an empty model;
    // passing false reopens what this test saved before, to check what survived.
    if (fresh && wxFileExists(path))
        wxRemoveFile(path);
    auto model = std::make_unique<Model>();
    // Open returning 0 is success; a failure is recorded but the model is still returned, so the
    // test goes on and reports what follows.
    EXPECT_EQ(0, model->Open(path));
    // Only a model that has a root criterion gets it loaded; a null root is passed over.
    if (model->GetRootCriterion())
        model->LoadCriterion(model->GetRootCriterion());
    return model;
}

inline Alternative* AddAlternative(Model& model, const wxString& name, const wxString& comments = wxString(),
                                   bool reference = false) {
    Alternative* alternative = model.CreateAlternative(name, comments, reference);
    EXPECT_NE(nullptr, alternative) << name;
    return alternative;
}

inline Criterion* AddCriterion(Model& model, Criterion* parent, const wxString& name, bool preferredHigher = true,
                               const wxString& comments = wxString()) {
    Criterion* criterion = model.CreateCriterion(parent, name, comments);
    EXPECT_NE(nullptr, criterion) << name;
    // On failure the caller gets null back and nothing further is attempted on the missing
    // criterion.
    if (!criterion)
        return nullptr;
    model.LoadCriterion(criterion);
    // CreateCriterion takes no direction, so only when the created criterion's direction differs
    // from the one asked for is it edited, keeping the same name and comments.
    if (criterion->IsPreferredHigher() != preferredHigher) {
        EXPECT_TRUE(model.EditCriterion(criterion, name, comments, preferredHigher));
    }
    return criterion;
}

inline DecisionMaker* AddDecisionMaker(Model& model, const wxString& name, int type) {
    // The code starts as ModelErrorNone so the failure message shows what AddDecisionMaker set it
    // to.
    ModelError code = ModelErrorNone;
    DecisionMaker* decisionMaker =
        model.GetDecisionMakers().AddDecisionMaker(&code, name, wxString(), wxString(), type);
    EXPECT_NE(nullptr, decisionMaker) << name << " code " << code;
    return decisionMaker;
}

/// A rating, weighting or reference rating with its values stored.
inline Measurement* AddMeasurement(Model& model, Criterion* criterion, const wxString& name, MeasurementKind kind,
                                   bool reference, DecisionMaker* owner,
                                   std::initializer_list<std::pair<ModelItem*, double>> values,
                                   const wxString& comments = wxString()) {
    Measurement* measurement = model.CreateMeasurement(criterion, name, comments, kind, reference, owner);
    EXPECT_NE(nullptr, measurement) << name;
    if (!measurement)
        return nullptr;
    // Each pair becomes a new Position after the stored ones are loaded, and only
    // SaveMeasurementValues writes them; a pair such as {alternative, 0.75} places that item at
    // 0.75.
    model.LoadPositions(measurement);
    for (const auto& value : values)
        measurement->AddPosition(new Position(value.first, value.second));
    EXPECT_TRUE(model.SaveMeasurementValues(measurement)) << name;
    return measurement;
}

/// The value placed for the item of that name, or -1 when there is none.
inline double ValueOf(Model& model, Measurement* measurement, const wxString& itemName) {
    if (!measurement)
        return -1;
    // Positions are reloaded so the value comes from what was stored; the first position whose
    // item name matches gives the value.
    model.LoadPositions(measurement);
    for (size_t i = 0; i < measurement->GetPositionCount(); ++i) {
        Position* position = measurement->GetPosition(i);
        if (position && position->GetItemName() == itemName)
            return position->GetValue();
    }
    return -1;
}

} // namespace xmltest
