#pragma once
// Lists of a million bars and more. Every first touch of a 4 KiB page costs a fault, which on a
// virtual machine is dear. A new buffer of such a list is therefore prepared before its first
// touch: backed by 2 MiB pages where the system has them, and what will surely be written
// faulted in at once (one system call in place of a fault per page). At the end of a load the
// room a list has beyond its last element is handed back to the system, so that neither counts
// memory a chart never used. Lists below 64 KiB are left as they are.
#include <cstddef>
#include <type_traits>
#include <vector>

namespace large_lists
{

// Prepares a buffer of `capacity` bytes not touched yet of which the first `filled` bytes are
// written next: the pages that will be written at once faulted in (the filled part; in a
// buffer of 4 MiB and more also the part before its first whole 2 MiB page, which the list
// reaches first), and huge pages advised for its whole 2 MiB pages.
void PrepareBuffer(void *data, std::size_t capacity, std::size_t filled);
// Faults [data, data + bytes) in at once, as the next writes would page by page. Nothing for
// small ranges or where the system cannot.
void Prefault(void *data, std::size_t bytes);
// Returns the whole pages inside [data + used, data + capacity) of a buffer of 4 MiB and more
// to the system: they read as zero when touched again.
void ReleaseUnused(void *data, std::size_t used, std::size_t capacity);

// Gives `list` room for `n` elements in one new buffer prepared before its first touch (the
// elements move over after that). Nothing when it has the room already.
template <class T> void Reserve(std::vector<T> &list, std::size_t n)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (n <= list.capacity())
        return;
    std::vector<T> bigger;
    bigger.reserve(n);
    PrepareBuffer(bigger.data(), bigger.capacity() * sizeof(T), list.size() * sizeof(T));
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
