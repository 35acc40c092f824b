// What the model items ask of the model's persistence.
#pragma once

#include "model/DecisionMakerArray.h"

#include <memory>

class DecisionMaker;

/// The part of the ModelStore that criteria and the decision-maker list use.
/// The ModelStore derives from it, so a ModelStore pointer is passed where
/// these items want their store; a test can stand in with a small fake.
class ModelStoreInterface {
public:
    /// Ratings and decision-maker weightings stored for a criterion.
    virtual unsigned CountRatingsOfCriterion(int criterionId) = 0;
    virtual ~ModelStoreInterface() = default;
    /// Every decision maker of the model, a new id-sorted array; null when
    /// the load failed.
    virtual std::unique_ptr<OwnedDecisionMakers> LoadDecisionMakers() = 0;
    /// Inserts the row and writes its new id into the decision maker.
    virtual bool InsertDecisionMaker(DecisionMaker* decisionMaker) = 0;
    /// Writes id, name, stored password, comments and type of the row.
    virtual bool UpdateDecisionMaker(DecisionMaker* decisionMaker) = 0;
    /// Deletes the decision maker with everything it made.
    virtual bool DeleteDecisionMaker(DecisionMaker* decisionMaker) = 0;
};
