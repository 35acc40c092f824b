// The id-sorted array of decision makers, declared apart from the class so
// that the store's interface can name it without including the list that
// calls the store.
#pragma once

#include "model/SortedItemArray.h"

class DecisionMaker;

int CompareDecisionMakersByID(const DecisionMaker* first, const DecisionMaker* second);

/// Decision makers sorted by id.
using DecisionMakerArray = SortedItemArray<DecisionMaker, CompareDecisionMakersByID>;
using DecisionMakerRefs = SortedItemRefs<DecisionMaker, CompareDecisionMakersByID>;
using OwnedDecisionMakers = SortedItemOwner<DecisionMaker, CompareDecisionMakersByID>;
