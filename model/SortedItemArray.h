// Arrays of item pointers kept sorted by a comparison function.
#pragma once

#include <cstddef>
#include <vector>

/// A vector of pointers ordered by `Compare` (negative, 0, positive), searched
/// by bisection. Insertion goes to the lower bound, so an element equal to
/// ones already held goes in front of them. The array never deletes its
/// elements by itself: whoever owns the array owns them (DeleteContents).
template <typename T, int (*Compare)(const T*, const T*)>
class SortedItemArray {
public:
    using const_iterator = typename std::vector<T*>::const_iterator;

    size_t GetCount() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    T* Item(size_t index) const { return items_[index]; }
    T* operator[](size_t index) const { return items_[index]; }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    /// The first place whose element does not compare less than the key.
    size_t IndexForInsert(const T* key) const {
        size_t low = 0, high = items_.size();
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            if (Compare(items_[mid], key) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    /// Inserts at the lower bound and answers the index.
    size_t Add(T* item) {
        // Loads hand items over in order: past the last one, no search.
        if (items_.empty() || Compare(items_.back(), item) < 0) {
            items_.push_back(item);
            return items_.size() - 1;
        }
        const size_t index = IndexForInsert(item);
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
        return index;
    }

    /// The element that compares equal to the key, found by bisection, or null.
    T* FindSorted(const T* key) const {
        const size_t index = IndexForInsert(key);
        if (index < items_.size() && Compare(key, items_[index]) >= 0)
            return items_[index];
        return nullptr;
    }

    /// Index of the first occurrence of this very pointer, or -1.
    int Index(const T* item) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == item)
                return static_cast<int>(i);
        return -1;
    }

    /// Takes out the first occurrence of the pointer; false when not held.
    bool Remove(const T* item) {
        const int index = Index(item);
        if (index < 0)
            return false;
        RemoveAt(static_cast<size_t>(index));
        return true;
    }

    void RemoveAt(size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index)); }

    /// Empties the array without deleting the elements.
    void Clear() { items_.clear(); }

    /// Deletes every element and empties the array. Elements are taken out
    /// before they are deleted, so a destructor that looks at the array sees
    /// only live elements.
    void DeleteContents() {
        while (!items_.empty()) {
            T* item = items_.back();
            items_.pop_back();
            delete item;
        }
    }

private:
    std::vector<T*> items_;
};
