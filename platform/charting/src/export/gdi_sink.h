// The drawing calls a metafile records, in the terms of the metafile formats themselves: GDI
// objects (pen, brush, font) chosen before each figure, integer device coordinates, colours as
// 0x00BBGGRR. The paint engine (metafile_engine.h) turns a QPainter's work into these calls;
// one sink writes Windows metafile records, the other enhanced metafile records. This header
// stays free of Qt and of the GDI headers, so that each sink can include what it needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace charting::metafile
{

struct Point {
    int x = 0, y = 0;
};

enum class PenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    std::uint32_t color = 0;
    bool operator==(const Pen &) const = default;
};

struct Brush {
    bool hollow = false;
    std::uint32_t color = 0;
    bool operator==(const Brush &) const = default;
};

struct Font {
    int height = 12; // character height in pixels (the em size)
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    std::string face; // Windows-1252
    bool operator==(const Font &) const = default;
};

// A bitmap as a device-independent bitmap: 24-bit rows bottom-up, each padded to 4 bytes,
// after its 40-byte information header.
struct Dib {
    int width = 0, height = 0;
    std::vector<unsigned char> header; // BITMAPINFOHEADER, 40 bytes
    std::vector<unsigned char> bits;
};

class GdiSink
{
  public:
    virtual ~GdiSink() = default;
    virtual void SelectPen(const Pen &pen) = 0;
    virtual void SelectBrush(const Brush &brush) = 0;
    virtual void SelectFont(const Font &font) = 0;
    virtual void SetTextColor(std::uint32_t color) = 0;
    virtual void Polyline(const std::vector<Point> &points) = 0;
    virtual void Polygon(const std::vector<Point> &points) = 0;
    // Corners as GDI takes them: the right and bottom edges are outside the figure.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    // Text drawn with its baseline's left end at (x, y), in the selected font and text colour,
    // with a transparent background.
    virtual void Text(int x, int y, const std::string &text) = 0;
    virtual void StretchDib(int x, int y, int width, int height, const Dib &dib) = 0;
};

// 0x00BBGGRR from red, green and blue.
inline std::uint32_t ColorRef(int r, int g, int b)
{
    return std::uint32_t(r & 0xFF) | std::uint32_t(g & 0xFF) << 8 | std::uint32_t(b & 0xFF) << 16;
}

} // namespace charting::metafile
