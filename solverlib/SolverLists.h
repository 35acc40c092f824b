// The lists in which the data sources hand matrices, weights and rows to the
// computations.
#pragma once

#include <memory>
#include <vector>

#include "storage/Matrix.h"

/// An indexed list that owns copies of its elements. An index out of range
/// answers a default element (reset on every such answer) instead of failing.
template <typename T>
class OwningList {
public:
    OwningList() = default;
    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;
    virtual ~OwningList() = default;

    virtual bool Append(const T& element) {
        items_.push_back(std::make_unique<T>(element));
        return true;
    }
    /// Takes an element made elsewhere, such as a matrix that views a block
    /// of its owner's.
    bool AppendOwned(std::unique_ptr<T> element) {
        if (!element)
            return false;
        items_.push_back(std::move(element));
        return true;
    }
    /// Inserts before the element at `index`; `index` = Count appends.
    virtual bool InsertAt(const T& element, int index) {
        if (index == Count())
            return Append(element);
        if (index < 0 || index > Count())
            return false;
        items_.insert(items_.begin() + index, std::make_unique<T>(element));
        return true;
    }
    virtual bool RemoveAt(int index) {
        if (index < 0 || index >= Count())
            return false;
        items_.erase(items_.begin() + index);
        return true;
    }
    virtual int Count() const { return static_cast<int>(items_.size()); }
    virtual void Clear() { items_.clear(); }
    virtual T& At(int index) {
        if (index < 0 || index >= Count()) {
            default_ = T();
            return default_;
        }
        return *items_[static_cast<size_t>(index)];
    }

private:
    std::vector<std::unique_ptr<T>> items_;
    T default_{};
};

/// One matrix per ruler, in load order.
class MatrixList : public OwningList<Matrix> {};

/// One weight per ruler, in load order.
class ValueList : public OwningList<double> {};
