// A model of thousands of rated criteria, the size at which the paste and
// the open of a big criteria tree show their progress.
#pragma once

#include "model/Criterion.h"
#include "model/Model.h"
#include "model/ModelChangeUnit.h"
#include "tests/model/XmlModelFixture.h"

#include <gtest/gtest.h>

namespace ratedmodel {

inline wxString RatedName(int i) {
    return wxString::Format(wxS("Rated %04d"), i);
}

inline double RatedValue(int criterion, int alternative) {
    return (criterion * 7 + alternative * 13) % 101;
}

/// Three alternatives, and "Group" holding count criteria, each rated with
/// all three; every other one prefers lower values. One unit in the file,
/// so the fixture takes a moment.
inline void BuildRated(Model& model, int count) {
    using namespace xmltest;
    Alternative* house = AddAlternative(model, wxS("House"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Alternative* barn = AddAlternative(model, wxS("Barn"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    ModelChangeUnit unit(&model);
    ASSERT_TRUE(unit.IsActive());
    Criterion* group = AddCriterion(model, model.GetRootCriterion(), wxS("Group"));
    ASSERT_NE(nullptr, group);
    for (int i = 0; i < count; ++i) {
        Criterion* rated = AddCriterion(model, group, RatedName(i), i % 2 == 0);
        ASSERT_NE(nullptr, rated);
        AddMeasurement(model, rated, wxS("Rating"), MeasurementRating, false, user,
                       {{house, RatedValue(i, 0)}, {flat, RatedValue(i, 1)}, {barn, RatedValue(i, 2)}});
    }
    ASSERT_TRUE(unit.Commit());
}

} // namespace ratedmodel
