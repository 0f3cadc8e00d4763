#include "core/large_lists.h"

#include <sys/mman.h>

#include <cstdint>

namespace large_lists
{
namespace
{
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
constexpr std::uintptr_t kPage = 4096;
// Below this a list gains too little from huge pages to be worth a system call.
constexpr std::size_t kLeast = std::size_t(4) << 20;

std::uintptr_t RoundUp(std::uintptr_t v, std::uintptr_t unit)
{
    return (v + unit - 1) / unit * unit;
}
std::uintptr_t RoundDown(std::uintptr_t v, std::uintptr_t unit)
{
    return v / unit * unit;
}
} // namespace

void AdviseHugePages(void *data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (data == nullptr || bytes < kLeast)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = RoundUp(at, kHugePage), end = RoundDown(at + bytes, kHugePage);
    if (first < end)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void ReleaseUnused(void *data, std::size_t used, std::size_t capacity)
{
    if (data == nullptr || capacity < kLeast || used >= capacity)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = RoundUp(at + used, kPage), end = RoundDown(at + capacity, kPage);
    if (first < end)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED);
}

} // namespace large_lists
