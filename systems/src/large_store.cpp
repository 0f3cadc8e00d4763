#include "large_store.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tradesys::detail
{
namespace
{
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
} // namespace

void *allocateStore(std::size_t bytes)
{
    if (bytes < kMappedStoreBytes)
        return ::operator new(bytes);
    const std::size_t size = roundUp(bytes);
    // One huge page more than needed, so that an aligned block fits; the rest is given back.
    void *raw =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t end = start + size + kHugePage;
    if (aligned > start)
        munmap(raw, aligned - start);
    if (end > aligned + size)
        munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
    // Only a hint: without huge pages the block works page by page.
    madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void freeStore(void *p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes < kMappedStoreBytes) {
        ::operator delete(p);
        return;
    }
    munmap(p, roundUp(bytes));
}

} // namespace tradesys::detail
