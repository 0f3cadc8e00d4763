// The allocator of the systems' per-bar stores. The store of a long chart grows to tens of
// megabytes in its first run, and where every first touch of a page costs a fault that run
// spent most of its time in faults. Large blocks are therefore mapped on their own, aligned to
// huge pages and marked for them, so that where the kernel backs such blocks with huge pages
// one fault covers 2 MB; elsewhere they behave as any block. Small blocks come from the heap.
#pragma once

#include <cstddef>
#include <vector>

namespace tradesys
{
namespace detail
{
// Blocks of at least this many bytes are mapped on their own.
inline constexpr std::size_t kMappedStoreBytes = std::size_t{4} << 20;
// Throws std::bad_alloc when the memory cannot be had.
void *allocateStore(std::size_t bytes);
void freeStore(void *p, std::size_t bytes) noexcept;
} // namespace detail

template <class T> struct LargeStoreAllocator {
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t));

    LargeStoreAllocator() = default;
    template <class U> LargeStoreAllocator(const LargeStoreAllocator<U> &) noexcept {}

    T *allocate(std::size_t n) { return static_cast<T *>(detail::allocateStore(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { detail::freeStore(p, n * sizeof(T)); }

    friend bool operator==(const LargeStoreAllocator &, const LargeStoreAllocator &)
    {
        return true;
    }
};

template <class T> using StoreVector = std::vector<T, LargeStoreAllocator<T>>;

} // namespace tradesys
