#include "storage/SolutionContainer.h"

#include <climits>
#include <cmath>

SolutionContainer::SolutionContainer()
{
    SolutionContainer::ClearSolvability();
    SolutionContainer::ClearUnmeasuredNodes();
    SolutionContainer::ClearValues();
}

SolutionContainer::~SolutionContainer()
{
    SolutionContainer::ClearSolvability();
    SolutionContainer::ClearUnmeasuredNodes();
    SolutionContainer::ClearValues();
}

void SolutionContainer::Reset()
{
    ClearSolvability();
    ClearUnmeasuredNodes();
    ClearValues();
}

SolutionValueList& SolutionContainer::GetValues()
{
    return m_values;
}

bool SolutionContainer::HasValues() const
{
    return !m_values.empty();
}

void SolutionContainer::ClearValues()
{
    m_values.clear();
    m_status = 1;
}

void SolutionContainer::SetStatus(int status)
{
    m_status = status;
}

int SolutionContainer::GetStatus() const
{
    return m_status;
}

SolvabilityRecord& SolutionContainer::GetSolvability()
{
    return m_solvability;
}

void SolutionContainer::ClearSolvability()
{
    m_solvability.items.clear();
    m_solvability.kind = 0;
    m_solvability.criterionNamed = 0;
    m_solvability.criterionId = 0;
    m_solvability.solvable = 0;
}

UnmeasuredNodeList& SolutionContainer::GetUnmeasuredNodes()
{
    return m_nodes;
}

bool SolutionContainer::HasUnmeasuredNodes() const
{
    return !m_nodes.empty();
}

void SolutionContainer::ClearUnmeasuredNodes()
{
    m_nodes.clear();
}

int CompareSolutionValues(const SolutionValue* a, const SolutionValue* b)
{
    if (!a || !b)
        return 0;
    int d = 0;
    const double diff = (b->value - a->value) * 1000.0;
    if (std::isnan(diff))
    {
        // A value that is not a number ranks below every number; two of them
        // (or two equal infinities) count as equal values.
        const bool aNaN = std::isnan(a->value);
        const bool bNaN = std::isnan(b->value);
        d = aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
    }
    else if (diff >= static_cast<double>(INT_MAX))
    {
        d = INT_MAX;
    }
    else if (diff <= -static_cast<double>(INT_MAX))
    {
        d = -INT_MAX;
    }
    else
    {
        d = static_cast<int>(std::trunc(diff));
    }
    if (d != 0)
        return d;
    return a->name.Cmp(b->name);
}

int CompareSolutionValueNames(const SolutionValue* a, const SolutionValue* b)
{
    if (a && b)
    {
        const int byName = a->name.Cmp(b->name);
        if (byName != 0)
            return byName;
    }
    return CompareSolutionValues(a, b);
}

SolutionRanking::SolutionRanking(const SolutionValueList& values)
{
    m_sorted.reserve(values.size());
    for (const auto& row : values)
        if (row)
            m_sorted.push_back(row.get());
    SortSolutionValues(m_sorted, CompareSolutionValues);

    m_ranks.reserve(m_sorted.size());
    int rank = 0;
    for (std::size_t i = 0; i < m_sorted.size(); ++i)
    {
        // Dense ranks: only an exactly different value moves on, so rows that
        // sort together by tolerance may still hold different ranks.
        if (i == 0 || m_sorted[i]->value != m_sorted[i - 1]->value)
            ++rank;
        m_ranks.push_back(rank);
    }
}

int SolutionRanking::GetRank(const SolutionValue* value) const
{
    if (!value)
        return 0;
    for (std::size_t i = 0; i < m_sorted.size(); ++i)
        if (m_sorted[i] == value)
            return m_ranks[i];
    return 0;
}
