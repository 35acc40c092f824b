// A stand-in for the solver library: a module with its own build of the
// storage code that refills a container the test program owns.
#include <memory>

#include "storage/SolutionContainer.h"

extern "C" __attribute__((visibility("default"))) bool FillSolutionRows(SolutionContainer* container) {
    if (!container)
        return false;
    // Frees the rows the program made, with this module's build of the code.
    container->Reset();
    container->GetValues().push_back(std::make_unique<SolutionValue>(1, L"House", 100.0));
    container->GetValues().push_back(std::make_unique<SolutionValue>(2, L"Flat", 0.0));
    SolvabilityRecord& record = container->GetSolvability();
    container->ClearSolvability();
    record.kind = 2;
    record.criterionNamed = 1;
    record.criterionId = 12;
    record.items.push_back(std::make_unique<ItemSolvability>(5, L"Cost weighting", ItemSolvability::Unconnected));
    auto node = std::make_unique<UnmeasuredNode>(3, 12);
    node->missingAlternatives.push_back(std::make_unique<ModelItemID>(2, L"Flat"));
    container->GetUnmeasuredNodes().push_back(std::move(node));
    return true;
}
