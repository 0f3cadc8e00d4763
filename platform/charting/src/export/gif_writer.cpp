// GIF files through giflib: LZW-compressed 8-bit pictures. The palette holds the twenty
// static colours of the Windows system palette and up to 236 colours taken from the picture
// (all of them when it has no more, else a median cut); pixels are mapped with Stucki error
// diffusion, so a colour that the palette holds comes out exactly.
#include "image_writers.h"

#include "core/error.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace charting
{

namespace
{
using Rgb = std::array<int, 3>;

// These fill palette entries 0 to 19 in this order, and MakePalette adds the picture's own colours
// behind them.
const Rgb kSystemColors[20] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                               {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                               {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                               {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// Packs a colour as 0xRRGGBB for use as a map key. Each channel must lie in 0 to 255, or it would
// spill into its neighbour.
std::uint32_t Key(const Rgb &c)
{
    return std::uint32_t(c[0] << 16 | c[1] << 8 | c[2]);
}
Rgb FromKey(std::uint32_t k)
{
    return {int(k >> 16 & 0xFF), int(k >> 8 & 0xFF), int(k & 0xFF)};
}

// A distinct colour and the number of pixels that have it.
struct Weighted {
    Rgb color;
    long long count;
};

// Median cut of `colors` into at most `boxes` colours, each the weighted mean of its box.
std::vector<Rgb> MedianCut(std::vector<Weighted> colors, size_t boxes)
{
    // A half-open range of `colors`. The boxes together always cover the whole vector without
    // overlapping, and none is empty as long as `colors` is not.
    struct Box {
        size_t begin, end;
    };
    auto range = [&](const Box &b, int &channel) {
        // Starting below zero makes the first channel count even when its spread is 0, so
        // `channel` is always set.
        int best = -1;
        for (int ch = 0; ch < 3; ++ch) {
            int lo = 255, hi = 0;
            for (size_t i = b.begin; i < b.end; ++i) {
                lo = std::min(lo, colors[i].color[size_t(ch)]);
                hi = std::max(hi, colors[i].color[size_t(ch)]);
            }
            if (hi - lo > best) {
                best = hi - lo;
                channel = ch;
            }
        }
        return best;
    };
    std::vector<Box> list = {{0, colors.size()}};
    while (list.size() < boxes) {
        int bestRange = 0, bestChannel = 0;
        // list.size() stands for "nothing to split": it remains when every box holds a single
        // colour, and the loop then ends with fewer boxes than allowed.
        size_t pick = list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            int ch = 0;
            const int r = list[i].end - list[i].begin > 1 ? range(list[i], ch) : 0;
            if (r > bestRange) {
                bestRange = r;
                bestChannel = ch;
                pick = i;
            }
        }
        if (pick == list.size())
            break;
        Box b = list[pick];
        // Sorting stays within the picked box, so the ranges of the other boxes remain valid.
        std::sort(colors.begin() + long(b.begin), colors.begin() + long(b.end),
                  [&](const Weighted &x, const Weighted &y) {
                      return x.color[size_t(bestChannel)] < y.color[size_t(bestChannel)];
                  });
        long long total = 0, half = 0;
        for (size_t i = b.begin; i < b.end; ++i)
            total += colors[i].count;
        size_t split = b.begin + 1;
        // Cuts where half the pixels, not half the colours, are reached: counts 5, 1, 1, 1 total
        // 8, and 2 * 5 >= 8 already splits after the first colour. Stopping before the last colour
        // leaves both parts non-empty.
        for (size_t i = b.begin; i + 1 < b.end; ++i) {
            half += colors[i].count;
            split = i + 1;
            if (2 * half >= total)
                break;
        }
        list[pick] = {b.begin, split};
        list.push_back({split, b.end});
    }
    std::vector<Rgb> out;
    for (const Box &b : list) {
        double sum[3] = {0, 0, 0};
        long long n = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            for (size_t ch = 0; ch < 3; ++ch)
                sum[ch] += double(colors[i].color[ch]) * double(colors[i].count);
            n += colors[i].count;
        }
        if (n > 0)
            out.push_back({int(sum[0] / double(n) + 0.5), int(sum[1] / double(n) + 0.5),
                           int(sum[2] / double(n) + 0.5)});
    }
    return out;
}

std::vector<Rgb> MakePalette(const QImage &rgb)
{
    std::unordered_map<std::uint32_t, long long> histogram;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *p = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            ++histogram[std::uint32_t(p[3 * x] << 16 | p[3 * x + 1] << 8 | p[3 * x + 2])];
    }
    std::vector<Rgb> palette(std::begin(kSystemColors), std::end(kSystemColors));
    // The static colours are in the palette already; left in the histogram they would use up room
    // meant for the picture's other colours.
    for (const Rgb &c : kSystemColors)
        histogram.erase(Key(c));
    std::vector<Weighted> rest;
    for (const auto &[key, count] : histogram)
        rest.push_back({FromKey(key), count});
    const size_t room = 256 - palette.size();
    if (rest.size() <= room) {
        for (const Weighted &w : rest)
            palette.push_back(w.color);
    } else {
        for (const Rgb &c : MedianCut(std::move(rest), room))
            palette.push_back(c);
    }
    // Unused entries become black. They are never chosen, because entry 0 is black too and the
    // lookup keeps the first of equal matches.
    palette.resize(256, Rgb{0, 0, 0});
    return palette;
}

// Palette index of every pixel, with Stucki error diffusion.
std::vector<GifByteType> MapPixels(const QImage &rgb, const std::vector<Rgb> &palette)
{
    const int w = rgb.width(), h = rgb.height();
    std::vector<GifByteType> out(size_t(w) * size_t(h));
    // Remembers the answer for each colour, so the search through 256 entries runs once per
    // distinct colour. This holds because the palette does not change during the mapping.
    std::unordered_map<std::uint32_t, GifByteType> nearest;
    auto lookup = [&](const Rgb &c) {
        const std::uint32_t k = Key(c);
        auto it = nearest.find(k);
        if (it != nearest.end())
            return it->second;
        long best = -1;
        GifByteType index = 0;
        for (size_t i = 0; i < palette.size(); ++i) {
            long d = 0;
            for (size_t ch = 0; ch < 3; ++ch)
                d += long(c[ch] - palette[i][ch]) * long(c[ch] - palette[i][ch]);
            // The strict comparison gives ties to the lower index.
            if (best < 0 || d < best) {
                best = d;
                index = GifByteType(i);
            }
        }
        nearest.emplace(k, index);
        return index;
    };
    // Error rows: this row and the two below, two pixels of margin each side.
    const int pad = 2;
    // With the margins, x + pad + dx runs from 0 to w + 3, so spreading error at the picture's
    // edges needs no bounds checks.
    std::vector<std::array<float, 3>> err[3];
    for (auto &row : err)
        row.assign(size_t(w + 2 * pad), {0, 0, 0});
    // The Stucki weights add up to 42, the divisor below. The zeros in the first row stand for the
    // pixel itself and those to its left, which are already mapped.
    static const int kWeights[3][5] = {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}};
    for (int y = 0; y < h; ++y) {
        const uchar *p = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            Rgb want;
            for (size_t ch = 0; ch < 3; ++ch) {
                const float v = float(p[3 * x + int(ch)]) + err[0][size_t(x + pad)][ch];
                // Rounds to the nearest integer, and the clamp keeps carried error from pushing a
                // channel out of the range Key needs.
                want[ch] = std::clamp(int(v + (v >= 0 ? 0.5f : -0.5f)), 0, 255);
            }
            const GifByteType index = lookup(want);
            out[size_t(y) * size_t(w) + size_t(x)] = index;
            for (size_t ch = 0; ch < 3; ++ch) {
                // If 130 is wanted and 128 is the nearest, e is 2 and the right neighbour receives
                // 2 * 8 / 42, about 0.38.
                const float e = float(want[ch] - palette[index][ch]);
                if (e == 0)
                    continue;
                for (int r = 0; r < 3; ++r)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (kWeights[r][dx + 2])
                            err[r][size_t(x + pad + dx)][ch] +=
                                e * float(kWeights[r][dx + 2]) / 42.0f;
            }
        }
        // The next row's errors move to the front. The finished row lands last and must be
        // cleared, or its old errors would be added again two rows further down.
        std::rotate(std::begin(err), std::begin(err) + 1, std::end(err));
        err[2].assign(size_t(w + 2 * pad), {0, 0, 0});
    }
    return out;
}
} // namespace

void WriteGifFile(const QImage &image, const std::string &path)
{
    if (image.isNull())
        throw Exception("There is no picture to save");
    // Three bytes per pixel in red, green, blue order, which the `3 * x` indexing in MakePalette
    // and MapPixels relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const std::vector<Rgb> palette = MakePalette(rgb);
    std::vector<GifByteType> pixels = MapPixels(rgb, palette);

    GifColorType colors[256];
    for (size_t i = 0; i < 256; ++i) {
        colors[i].Red = GifByteType(palette[i][0]);
        colors[i].Green = GifByteType(palette[i][1]);
        colors[i].Blue = GifByteType(palette[i][2]);
    }
    // Opened here rather than by giflib, which creates the file for its owner alone: a new
    // picture gets the ordinary permissions the umask leaves, as every other export does.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw FileWriteError(path, errno);
    int error = 0;
    GifFileType *gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
        // Saved first, because close and the file removal may change errno.
        const int openError = errno;
        ::close(fd);
        RemovePartialFile(path);
        throw FileWriteError(path, openError);
    }
    ColorMapObject *map = GifMakeMapObject(256, colors);
    // Each step runs only if the one before succeeded. The null map in the image descriptor makes
    // the picture use the screen's global palette.
    bool ok = map && EGifPutScreenDesc(gif, rgb.width(), rgb.height(), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, rgb.width(), rgb.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < rgb.height(); ++y)
        ok = EGifPutLine(gif, pixels.data() + size_t(y) * size_t(rgb.width()), rgb.width()) ==
             GIF_OK;
    // Must be read before EGifCloseFile, which frees `gif`.
    if (!ok)
        error = gif->Error;
    int closeError = 0;
    // Closing writes the GIF trailer and also closes the descriptor, so a failure here means an
    // incomplete file. An earlier error takes precedence in the message.
    if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
        ok = false;
        error = closeError;
    }
    GifFreeMapObject(map);
    if (!ok) {
        RemovePartialFile(path);
        // giflib returns null for a code it has no text for, and the message then ends after the
        // path.
        const char *text = GifErrorString(error);
        throw Exception("Cannot write " + path + (text ? ": " + std::string(text) : ""));
    }
}

} // namespace charting
