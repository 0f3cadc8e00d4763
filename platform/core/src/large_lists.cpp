#include "core/large_lists.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace large_lists
{
namespace
{
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
constexpr std::uintptr_t kPage = 4096;
// Below this a buffer holds too few whole huge pages to be worth the advice.
constexpr std::size_t kLeastHuge = std::size_t(4) << 20;
// Below this a system call saves fewer faults than it costs.
constexpr std::size_t kLeast = std::size_t(64) << 10;

std::uintptr_t RoundUp(std::uintptr_t v, std::uintptr_t unit)
{
    return (v + unit - 1) / unit * unit;
}
std::uintptr_t RoundDown(std::uintptr_t v, std::uintptr_t unit)
{
    return v / unit * unit;
}
} // namespace

void PrepareBuffer(void *data, std::size_t capacity, std::size_t filled)
{
    if (data == nullptr || capacity < kLeast)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    std::size_t written = filled;
#ifdef MADV_HUGEPAGE
    if (capacity >= kLeastHuge) {
        const std::uintptr_t first = RoundUp(at, kHugePage);
        const std::uintptr_t end = RoundDown(at + capacity, kHugePage);
        if (first < end)
            madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
        written = std::min<std::size_t>(capacity, std::max<std::size_t>(filled, first - at));
    }
#endif
    Prefault(data, written);
}

void Prefault(void *data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (data == nullptr || bytes < kLeast)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = RoundDown(at, kPage), end = RoundUp(at + bytes, kPage);
    // Writable faults only: the contents stay as they are.
    madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void ReleaseUnused(void *data, std::size_t used, std::size_t capacity)
{
    // Smaller buffers come from the allocator's reused memory, whose pages the next buffers
    // would only fault in again.
    if (data == nullptr || capacity < kLeastHuge || used >= capacity)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = RoundUp(at + used, kPage), end = RoundDown(at + capacity, kPage);
    if (first < end)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED);
}

} // namespace large_lists
