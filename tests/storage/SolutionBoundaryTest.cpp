#include <memory>

#include <gtest/gtest.h>
#include <wx/dynlib.h>

#include "storage/SolutionContainer.h"

// Rows cross the module boundary in both directions: the module frees what
// the program made and the program frees what the module made. The sanitizer
// build reports any mismatch or leak.
TEST(SolutionContainerBoundary, RowsMadeOnOneSideAreFreedOnTheOther) {
    wxDynamicLibrary module;
    ASSERT_TRUE(module.Load(ORVEX_SOLUTION_ROWS_MODULE, wxDL_NOW | wxDL_VERBATIM));
    using FillFn = bool (*)(SolutionContainer*);
    auto fill = reinterpret_cast<FillFn>(module.GetSymbol(L"FillSolutionRows"));
    ASSERT_NE(nullptr, fill);

    {
        SolutionContainer container;
        container.GetValues().push_back(std::make_unique<SolutionValue>(9, L"Old", 1.0));
        auto old = std::make_unique<UnmeasuredNode>(1, 1);
        old->missingAlternatives.push_back(std::make_unique<ModelItemID>(9, L"Old"));
        container.GetUnmeasuredNodes().push_back(std::move(old));
        container.GetSolvability().items.push_back(std::make_unique<ItemSolvability>(1, L"Old", 0));

        ASSERT_TRUE(fill(&container));

        ASSERT_EQ(2u, container.GetValues().size());
        EXPECT_EQ(L"House", container.GetValues()[0]->name);
        EXPECT_EQ(100.0, container.GetValues()[0]->value);
        const SolvabilityRecord& record = container.GetSolvability();
        EXPECT_EQ(2, record.kind);
        EXPECT_EQ(12, record.criterionId);
        ASSERT_EQ(1u, record.items.size());
        EXPECT_EQ(ItemSolvability::Unconnected, record.items[0]->state);
        ASSERT_EQ(1u, container.GetUnmeasuredNodes().size());
        const UnmeasuredNode& node = *container.GetUnmeasuredNodes()[0];
        EXPECT_EQ(3, node.decisionMakerId);
        ASSERT_EQ(1u, node.missingAlternatives.size());
        EXPECT_EQ(L"Flat", node.missingAlternatives[0]->name);
        EXPECT_EQ(1, container.GetStatus());

        const SolutionRanking ranking(container.GetValues());
        EXPECT_EQ(1, ranking.GetRank(container.GetValues()[0].get()));

        // Half of the rows are freed before the module goes, the rest with the
        // container, both by the program.
        container.ClearValues();
        EXPECT_FALSE(container.HasValues());
    }
    module.Unload();
}
