#pragma once
// The ways another program rewrites a data file while this one reads it, as updaters and
// copies do: cut, replaced by a rename, grown in place, written anew. A test makes the rewrite
// at a read of its choosing (the readers' look before each read) and checks what was read.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace rewrites
{
constexpr long long kPage = 4096;

enum class Kind { CutToNothing, CutToHalf, CutAtAPageBorder, ReplacedByRename, Grown, WrittenAnew };
inline const std::pair<Kind, const char *> kKinds[] = {
    {Kind::CutToNothing, "cut to nothing"},
    {Kind::CutToHalf, "cut to half"},
    {Kind::CutAtAPageBorder, "cut at the page border after the read"},
    {Kind::ReplacedByRename, "replaced by a rename"},
    {Kind::Grown, "grown in place"},
    {Kind::WrittenAnew, "cut to nothing and written anew"},
};

inline bool IsCut(Kind kind)
{
    return kind == Kind::CutToNothing || kind == Kind::CutToHalf || kind == Kind::CutAtAPageBorder;
}

// Writes `bytes` over the start of the file, with or without cutting it to nothing first.
inline void WriteOver(const std::string &path, const std::string &bytes, bool cutFirst)
{
    const int fd = ::open(path.c_str(), O_WRONLY | (cutFirst ? O_TRUNC : 0));
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

// A file of `size` bytes at `path` and what its rewrites put there: `grown`, the file with bars
// more (its first bytes are the file's own), and `renamed`, what a rename puts in its place,
// written first at `scratch` beside it.
struct File {
    std::string path;
    long long size = 0;
    std::string grown, renamed, scratch;

    // The rewrite of the kind, made before a read at `offset`.
    void Rewrite(Kind kind, long long offset) const
    {
        switch (kind) {
        case Kind::CutToNothing:
            ASSERT_EQ(::truncate(path.c_str(), 0), 0) << path;
            break;
        case Kind::CutToHalf:
            ASSERT_EQ(::truncate(path.c_str(), off_t(size / 2)), 0) << path;
            break;
        case Kind::CutAtAPageBorder: {
            // The bytes before the page border after the read's offset stay.
            long long border = (offset / kPage + 1) * kPage;
            if (border >= size)
                border = (size - 1) / kPage * kPage;
            ASSERT_EQ(::truncate(path.c_str(), off_t(border)), 0) << path;
            break;
        }
        case Kind::ReplacedByRename: {
            std::FILE *out = std::fopen(scratch.c_str(), "wb");
            ASSERT_NE(out, nullptr) << scratch;
            EXPECT_EQ(std::fwrite(renamed.data(), 1, renamed.size(), out), renamed.size());
            std::fclose(out);
            EXPECT_EQ(std::rename(scratch.c_str(), path.c_str()), 0);
            break;
        }
        case Kind::Grown:
            WriteOver(path, grown, false);
            break;
        case Kind::WrittenAnew:
            WriteOver(path, grown, true);
            break;
        }
    }
};
} // namespace rewrites
