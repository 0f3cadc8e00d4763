#pragma once
// Lists of a million bars and more. Every first touch of a 4 KiB page costs a fault, which on a
// virtual machine is dear: such lists are asked to be backed by 2 MiB pages where the system
// has them, and the room a list has beyond its last element is handed back to the system, so
// that the huge pages do not count memory a chart never used. Lists below a few MiB are left
// as they are.
#include <cstddef>
#include <type_traits>
#include <vector>

namespace large_lists
{

// Advises huge pages for the whole 2 MiB pages inside [data, data + bytes) of a buffer not
// touched yet; nothing for small buffers or where the system has no such advice.
void AdviseHugePages(void *data, std::size_t bytes);
// Returns the whole pages inside [data + used, data + capacity) to the system: they read as
// zero when touched again.
void ReleaseUnused(void *data, std::size_t used, std::size_t capacity);

// Gives `list` room for `n` elements in one new buffer advised before its first touch (the
// elements move over after the advice). Nothing when it has the room already.
template <class T> void Reserve(std::vector<T> &list, std::size_t n)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (n <= list.capacity())
        return;
    std::vector<T> bigger;
    bigger.reserve(n);
    AdviseHugePages(bigger.data(), bigger.capacity() * sizeof(T));
    bigger.insert(bigger.end(), list.begin(), list.end());
    list.swap(bigger);
}

// The room a list has beyond its elements handed back to the system (kept as room).
template <class T> void ReleaseUnused(std::vector<T> &list)
{
    static_assert(std::is_trivially_copyable_v<T>);
    ReleaseUnused(list.data(), list.size() * sizeof(T), list.capacity() * sizeof(T));
}

} // namespace large_lists
