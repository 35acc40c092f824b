// What a measurement reads of its criterion and decision maker: kept out of
// Measurement.cpp, as both classes hold measurements and include its header.
#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/Measurement.h"

wxString Measurement::GetLongName(bool withCriterion) const {
    wxString name;
    if (withCriterion && criterion_)
        name << criterion_->GetName() << wxS(":");
    if (decisionMaker_ && readOnly_ && !reference_)
        name << decisionMaker_->GetName() << wxS(":");
    name << GetName();
    return name;
}

Measurement* FindMeasurement(const MeasurementArray* measurements, int criterionId, int decisionMakerId) {
    if (!measurements)
        return nullptr;
    for (Measurement* measurement : *measurements) {
        const Criterion* criterion = measurement->GetCriterion();
        const DecisionMaker* decisionMaker = measurement->GetDecisionMaker();
        if (criterion && decisionMaker && criterion->GetID() == criterionId &&
            decisionMaker->GetID() == decisionMakerId)
            return measurement;
    }
    return nullptr;
}
