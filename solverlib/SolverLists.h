// The lists in which the data sources hand matrices, weights and rows to the
// computations.
#pragma once

#include <memory>
#include <vector>

#include "storage/Matrix.h"

/// An indexed list that owns copies of its elements. An index out of range
/// answers a default element (reset on every such answer) instead of failing.
template <typename T>
class OwningList
{
public:
    OwningList() = default;
    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;
    virtual ~OwningList() = default;

    virtual bool Append(const T& element)
    {
        m_items.push_back(std::make_unique<T>(element));
        return true;
    }
    /// Inserts before the element at `index`; `index` = Count appends.
    virtual bool InsertAt(const T& element, int index)
    {
        if (index == Count())
            return Append(element);
        if (index < 0 || index > Count())
            return false;
        m_items.insert(m_items.begin() + index, std::make_unique<T>(element));
        return true;
    }
    virtual bool RemoveAt(int index)
    {
        if (index < 0 || index >= Count())
            return false;
        m_items.erase(m_items.begin() + index);
        return true;
    }
    virtual int Count() const { return static_cast<int>(m_items.size()); }
    virtual void Clear() { m_items.clear(); }
    virtual T& At(int index)
    {
        if (index < 0 || index >= Count())
        {
            m_default = T();
            return m_default;
        }
        return *m_items[static_cast<size_t>(index)];
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
    T m_default{};
};

/// One matrix per ruler, in load order.
class MatrixList : public OwningList<Matrix>
{
};

/// One weight per ruler, in load order.
class ValueList : public OwningList<double>
{
};
