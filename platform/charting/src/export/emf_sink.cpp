#include "emf_sink.h"

#include "core/error.h"

#include <libEMF/emf.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace charting::metafile
{

struct EmfSink::State {
    int width = 0, height = 0;
    std::FILE *file = nullptr;
    HDC dc = 0;
    HGDIOBJ current[3] = {0, 0, 0}; // pen, brush, font
};

namespace
{
std::vector<POINT> ToPoints(const std::vector<Point> &points)
{
    std::vector<POINT> out(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        out[i].x = points[i].x;
        out[i].y = points[i].y;
    }
    return out;
}

void PutInt32(std::string &bytes, std::size_t at, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        bytes[at + std::size_t(k)] = static_cast<char>(v >> (8 * k) & 0xFF);
}

// The header's picture bounds, in device pixels, and the size of its reference device: the
// library takes the device for 1024 by 768 pixels on 320 by 240 mm (81 pixels per inch) and
// derives the bounds from the frame by it, so that a picture drawn at 96 pixels per inch came
// out with bounds a sixth smaller than the drawing, and viewers that honour them cut it off.
// The device is said to be 96 pixels per inch, as the frame is, and the bounds are the
// picture's pixels up to and with its right and bottom edges, where the chart's edge lines end.
void SetPictureBounds(std::string &bytes, int width, int height)
{
    constexpr std::size_t kBounds = 8, kDevice = 72, kMillimetres = 80, kMicrometres = 100;
    PutInt32(bytes, kBounds, 0);
    PutInt32(bytes, kBounds + 4, 0);
    PutInt32(bytes, kBounds + 8, width);
    PutInt32(bytes, kBounds + 12, height);
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v << 8 | static_cast<unsigned char>(bytes[at + std::size_t(k)]);
        return static_cast<std::int32_t>(v);
    };
    const std::int32_t deviceWidth = u32(kDevice), deviceHeight = u32(kDevice + 4);
    PutInt32(bytes, kMillimetres, (deviceWidth * 254 + 480) / 960);
    PutInt32(bytes, kMillimetres + 4, (deviceHeight * 254 + 480) / 960);
    // The header record's size: the extension with the size in micrometres is there.
    if (u32(4) >= 108) {
        PutInt32(bytes, kMicrometres, (deviceWidth * 25400 + 48) / 96);
        PutInt32(bytes, kMicrometres + 4, (deviceHeight * 25400 + 48) / 96);
    }
}

// The new object becomes current; the one it replaces is deleted.
void Replace(HDC dc, HGDIOBJ &current, HGDIOBJ object)
{
    if (!object)
        throw Exception("The metafile could not take a drawing object");
    SelectObject(dc, object);
    if (current)
        DeleteObject(current);
    current = object;
}
} // namespace

EmfSink::EmfSink(int width, int height) : s_(std::make_unique<State>())
{
    s_->width = width;
    s_->height = height;
    s_->file = std::tmpfile();
    if (!s_->file)
        throw Exception("Cannot create a temporary file for the metafile");
    // The frame is in hundredths of a millimetre.
    RECT frame;
    frame.left = 0;
    frame.top = 0;
    frame.right = width * 2540 / 96;
    frame.bottom = height * 2540 / 96;
    s_->dc = CreateEnhMetaFileWithFILEA(0, s_->file, &frame, nullptr);
    if (!s_->dc) {
        std::fclose(s_->file);
        s_->file = nullptr;
        throw Exception("Cannot start the metafile");
    }
    SetBkMode(s_->dc, TRANSPARENT);
    SetTextAlign(s_->dc, TA_BASELINE | TA_LEFT);
}

EmfSink::~EmfSink()
{
    if (s_->dc) {
        HENHMETAFILE mf = CloseEnhMetaFileWithFILE(s_->dc);
        if (mf)
            DeleteEnhMetaFile(mf);
    }
    if (s_->file)
        std::fclose(s_->file);
}

void EmfSink::SelectPen(const Pen &pen)
{
    Replace(s_->dc, s_->current[0],
            CreatePen(static_cast<INT>(pen.style), pen.width, static_cast<COLORREF>(pen.color)));
}

void EmfSink::SelectBrush(const Brush &brush)
{
    LOGBRUSH lb;
    lb.lbStyle = brush.hollow ? BS_NULL : BS_SOLID;
    lb.lbColor = static_cast<COLORREF>(brush.color);
    lb.lbHatch = 0;
    Replace(s_->dc, s_->current[1], CreateBrushIndirect(&lb));
}

void EmfSink::SelectFont(const Font &font)
{
    Replace(s_->dc, s_->current[2],
            CreateFontA(-font.height, 0, 0, 0, font.weight, font.italic, font.underline,
                        font.strikeOut, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.face.c_str()));
}

void EmfSink::SetTextColor(std::uint32_t color)
{
    ::SetTextColor(s_->dc, static_cast<COLORREF>(color));
}

void EmfSink::Polyline(const std::vector<Point> &points)
{
    if (points.size() < 2)
        return;
    const std::vector<POINT> p = ToPoints(points);
    ::Polyline(s_->dc, p.data(), static_cast<INT>(p.size()));
}

void EmfSink::Polygon(const std::vector<Point> &points)
{
    if (points.size() < 3)
        return;
    const std::vector<POINT> p = ToPoints(points);
    ::Polygon(s_->dc, p.data(), static_cast<INT>(p.size()));
}

void EmfSink::Rectangle(int left, int top, int right, int bottom)
{
    ::Rectangle(s_->dc, left, top, right, bottom);
}

void EmfSink::Ellipse(int left, int top, int right, int bottom)
{
    ::Ellipse(s_->dc, left, top, right, bottom);
}

void EmfSink::Text(int x, int y, const std::string &text)
{
    if (!text.empty())
        TextOutA(s_->dc, x, y, text.data(), static_cast<INT>(text.size()));
}

void EmfSink::StretchDib(int x, int y, int width, int height, const Dib &dib)
{
    ::StretchDIBits(s_->dc, x, y, width, height, 0, 0, dib.width, dib.height, dib.bits.data(),
                    reinterpret_cast<const BITMAPINFO *>(dib.header.data()), DIB_RGB_COLORS,
                    SRCCOPY);
}

std::string EmfSink::Finish()
{
    for (HGDIOBJ &o : s_->current)
        if (o) {
            DeleteObject(o);
            o = 0;
        }
    HENHMETAFILE mf = CloseEnhMetaFileWithFILE(s_->dc);
    s_->dc = 0;
    if (mf)
        DeleteEnhMetaFile(mf);
    std::string bytes;
    std::fflush(s_->file);
    std::rewind(s_->file);
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, s_->file)) > 0)
        bytes.append(buffer, n);
    const bool failed = std::ferror(s_->file) != 0;
    std::fclose(s_->file);
    s_->file = nullptr;
    // The header's byte count (offset 48) must match what was written.
    if (failed || bytes.size() < 88 ||
        (static_cast<unsigned char>(bytes[48]) | static_cast<unsigned char>(bytes[49]) << 8 |
         static_cast<unsigned char>(bytes[50]) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[51])) << 24) != bytes.size())
        throw Exception("The metafile could not be written completely");
    SetPictureBounds(bytes, s_->width, s_->height);
    return bytes;
}

} // namespace charting::metafile
