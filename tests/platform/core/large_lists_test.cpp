// Lists grown and trimmed through the large-list helpers keep every element, whatever the size
// (below the sizes the system is asked anything for, just above, and far above) and whatever
// the alignment of the element's end within a page.
#include "core/large_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

int32_t ValueAt(size_t i)
{
    return static_cast<int32_t>(i * 2654435761u);
}

TEST(LargeLists, GrownAndTrimmedListsKeepTheirElements)
{
    for (const size_t n : {size_t(0), size_t(100), size_t(20000), size_t(1024 * 1024 + 3),
                           size_t(3 * 1024 * 1024 + 1021)}) {
        SCOPED_TRACE(n);
        std::vector<int32_t> list;
        for (size_t i = 0; i < n / 2; ++i)
            list.push_back(ValueAt(i));
        large_lists::Reserve(list, n + n / 3 + 1);
        ASSERT_GE(list.capacity(), n + n / 3 + 1);
        const int32_t *data = list.data();
        for (size_t i = n / 2; i < n; ++i)
            list.push_back(ValueAt(i));
        EXPECT_EQ(list.data(), data); // the room was there
        large_lists::ReleaseUnused(list);
        // The room handed back is room still: elements written into it read back.
        for (size_t i = n; i < n + n / 3 + 1; ++i)
            list.push_back(ValueAt(i));
        EXPECT_EQ(list.data(), data);
        ASSERT_EQ(list.size(), n + n / 3 + 1);
        size_t wrong = 0;
        for (size_t i = 0; i < list.size(); ++i)
            wrong += list[i] != ValueAt(i);
        EXPECT_EQ(wrong, 0u);
        // A reserve below the room changes nothing.
        large_lists::Reserve(list, 1);
        EXPECT_EQ(list.data(), data);
    }
}

} // namespace
