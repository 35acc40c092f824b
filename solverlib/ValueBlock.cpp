#include "solverlib/ValueBlock.h"

#include "platform/HugePages.h"

#include <algorithm>
#include <new>

#include <sys/mman.h>

namespace {

// Blocks from this size on are mapped with huge pages of their own: the
// heap hands out blocks this large in fresh 4 kB pages that fault one by
// one (AdviseHugePages says what that costs). A smaller
// block comes from the heap, which keeps the pages of a block given back
// and hands them to the result rows or to the next load.
constexpr size_t kMappedBlockBytes = size_t(8) << 20;

} // namespace

void ValueBlock::Allocate(size_t count) {
    count = std::max<size_t>(count, 1);
    if (data_ && count <= capacity_ && count >= capacity_ / 2)
        return;
    Release();
    const size_t bytes = count * sizeof(double);
    if (bytes < kMappedBlockBytes) {
        data_ = new double[count];
    } else {
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        AdviseHugePages(memory, bytes);
        data_ = static_cast<double*>(memory);
        mapped_ = true;
    }
    capacity_ = count;
}

void ValueBlock::Release() {
    if (mapped_)
        munmap(data_, capacity_ * sizeof(double));
    else
        delete[] data_;
    data_ = nullptr;
    capacity_ = 0;
    mapped_ = false;
}
