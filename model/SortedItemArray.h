// Arrays of item pointers kept sorted by a comparison function.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/// Pointers ordered by `Compare` (negative, 0, positive), searched by
/// bisection. This is the reading side that every array of items shares;
/// who may change an array, and whether it owns what it holds, is said by
/// the two kinds below: `SortedItemRefs` borrows its elements,
/// `SortedItemOwner` owns them.
template <typename T, int (*Compare)(const T*, const T*)>
class SortedItemArray {
public:
    using const_iterator = typename std::vector<T*>::const_iterator;

    SortedItemArray(const SortedItemArray&) = delete;
    SortedItemArray& operator=(const SortedItemArray&) = delete;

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

protected:
    SortedItemArray() = default;
    ~SortedItemArray() = default;

    /// Inserts at the lower bound, so an element equal to ones already held
    /// goes in front of them, and answers the index.
    size_t Insert(T* item) {
        // Loads hand items over in order: past the last one, no search.
        if (items_.empty() || Compare(items_.back(), item) < 0) {
            items_.push_back(item);
            return items_.size() - 1;
        }
        const size_t index = IndexForInsert(item);
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
        return index;
    }

    T* TakeAt(size_t index) {
        T* item = items_[index];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        return item;
    }

    std::vector<T*> items_;
};

/// A sorted array of elements that others own: lists, selections, scratch.
template <typename T, int (*Compare)(const T*, const T*)>
class SortedItemRefs : public SortedItemArray<T, Compare> {
public:
    SortedItemRefs() = default;

    size_t Add(T* item) { return this->Insert(item); }

    /// Takes out the first occurrence of the pointer; false when not held.
    bool Remove(const T* item) {
        const int index = this->Index(item);
        if (index < 0)
            return false;
        this->TakeAt(static_cast<size_t>(index));
        return true;
    }

    void RemoveAt(size_t index) { this->TakeAt(index); }
    void Clear() { this->items_.clear(); }
};

/// A sorted array that owns its elements: they come in and go out as
/// unique_ptrs, and whatever is still held when the array goes is deleted.
/// An owner that needs its items deleted in a given order (rulers before
/// the items they place) says so with DeleteContents.
template <typename T, int (*Compare)(const T*, const T*)>
class SortedItemOwner : public SortedItemArray<T, Compare> {
public:
    SortedItemOwner() = default;
    ~SortedItemOwner() { DeleteContents(); }

    /// Takes the element over and answers where it went.
    size_t Adopt(std::unique_ptr<T> item) {
        // Released only once held: an insert that throws (the vector out of
        // memory) leaves it to the unique_ptr to delete.
        const size_t index = this->Insert(item.get());
        item.release();
        return index;
    }

    /// Hands the first occurrence of the pointer back; null when not held.
    std::unique_ptr<T> Release(const T* item) {
        const int index = this->Index(item);
        if (index < 0)
            return nullptr;
        return ReleaseAt(static_cast<size_t>(index));
    }

    std::unique_ptr<T> ReleaseAt(size_t index) { return std::unique_ptr<T>(this->TakeAt(index)); }

    /// Deletes every element, last first. Each is taken out before it is
    /// deleted, so a destructor that looks at the array sees only live ones.
    void DeleteContents() {
        while (!this->items_.empty()) {
            std::unique_ptr<T> item(this->items_.back());
            this->items_.pop_back();
        }
    }
};
