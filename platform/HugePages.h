// Advice on big blocks of memory about to be filled for the first time.
#pragma once

#include <cstddef>
#include <vector>

/// Asks the kernel to back the whole 2 MB pages inside the block with huge
/// pages. On a virtual machine a fresh 4 kB page costs a fault of several
/// microseconds, a tenth of filling a block of millions of values. Only
/// advice: where it is refused the block is as good, just slower to fill.
void AdviseHugePages(void* data, size_t bytes);

/// Room for count values, advised before anything is written to it: the
/// next assign or resize within it fills the advised pages.
template <typename T>
void ReserveAdvised(std::vector<T>& values, size_t count) {
    if (values.capacity() >= count)
        return;
    std::vector<T>().swap(values);
    values.reserve(count);
    AdviseHugePages(values.data(), count * sizeof(T));
}
