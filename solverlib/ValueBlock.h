// The solver's memory of the loaded values and its index of ids to their
// places in it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

/// The memory of the loaded values. Fresh memory costs a page fault per 4 kB
/// written (AdviseHugePages says what that costs): a large block asks for
/// huge pages.
class ValueBlock {
public:
    ValueBlock() = default;
    ValueBlock(const ValueBlock&) = delete;
    ValueBlock& operator=(const ValueBlock&) = delete;
    ~ValueBlock() { Release(); }

    /// Room for `count` values (at least one), not zero-filled: the block
    /// held when it fits and is not more than twice the size, else a new
    /// one. Throws std::bad_alloc as new does.
    void Allocate(size_t count);
    void Release();
    double* get() const { return data_; }
    size_t Bytes() const { return capacity_ * sizeof(double); }

private:
    double* data_ = nullptr;
    size_t capacity_ = 0;
    bool mapped_ = false;
};

/// Position of an id among the ids it was built from: a plain array when the
/// ids are dense enough, a hash map otherwise.
class IDIndex {
public:
    IDIndex() = default;
    explicit IDIndex(const std::vector<std::int32_t>& ids) {
        std::int32_t highest = -1;
        bool nonNegative = true;
        for (std::int32_t id : ids) {
            highest = std::max(highest, id);
            nonNegative = nonNegative && id >= 0;
        }
        dense_ = nonNegative && static_cast<long long>(highest) < 4LL * static_cast<long long>(ids.size()) + 4096;
        if (dense_) {
            positions_.assign(static_cast<size_t>(highest + 1), -1);
            for (size_t i = 0; i < ids.size(); ++i)
                positions_[static_cast<size_t>(ids[i])] = static_cast<int>(i);
        } else {
            for (size_t i = 0; i < ids.size(); ++i)
                map_.emplace(ids[i], static_cast<int>(i));
        }
    }

    int Find(long long id) const {
        if (dense_)
            return id >= 0 && id < static_cast<long long>(positions_.size()) ? positions_[static_cast<size_t>(id)] : -1;
        const auto it = map_.find(id);
        return it == map_.end() ? -1 : it->second;
    }

private:
    bool dense_ = false;
    std::vector<int> positions_;
    std::unordered_map<long long, int> map_;
};
