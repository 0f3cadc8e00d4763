/*
 * Builds a placeable Windows metafile in memory as a list of 16-bit words. The constructor writes
 * the setup records, the drawing calls append theirs through Record, and Finish puts the headers
 * in front, adds the end record and returns the bytes. Pens, brushes and fonts live in numbered
 * slots that Replace hands out and frees. The slot list and the largest record size are kept up to
 * date along the way, because the header needs both.
 */
#include "wmf_sink.h"

#include <algorithm>
#include <climits>

namespace charting::metafile
{

namespace
{
constexpr std::uint16_t META_EOF = 0x0000;
constexpr std::uint16_t META_SETBKMODE = 0x0102;
constexpr std::uint16_t META_SETTEXTALIGN = 0x012E;
constexpr std::uint16_t META_SELECTOBJECT = 0x012D;
constexpr std::uint16_t META_DELETEOBJECT = 0x01F0;
constexpr std::uint16_t META_SETTEXTCOLOR = 0x0209;
constexpr std::uint16_t META_SETWINDOWORG = 0x020B;
constexpr std::uint16_t META_SETWINDOWEXT = 0x020C;
constexpr std::uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr std::uint16_t META_CREATEFONTINDIRECT = 0x02FB;
constexpr std::uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr std::uint16_t META_POLYGON = 0x0324;
constexpr std::uint16_t META_POLYLINE = 0x0325;
constexpr std::uint16_t META_ELLIPSE = 0x0418;
constexpr std::uint16_t META_RECTANGLE = 0x041B;
constexpr std::uint16_t META_TEXTOUT = 0x0521;
constexpr std::uint16_t META_STRETCHDIB = 0x0F43;
constexpr std::uint16_t TRANSPARENT = 1;
constexpr std::uint16_t TA_BASELINE = 24;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;

// Coordinates are 16-bit in this format.
std::uint16_t W(int v)
{
    // Clamping keeps a far-off point on its own side: 40000 becomes 32767, where a plain cast
    // would wrap it to -25536. Negative values are stored in two's complement, so -1 is 0xFFFF.
    return static_cast<std::uint16_t>(std::clamp(v, SHRT_MIN, SHRT_MAX));
}
std::uint16_t Lo(std::uint32_t v)
{
    return static_cast<std::uint16_t>(v & 0xFFFF);
}
std::uint16_t Hi(std::uint32_t v)
{
    return static_cast<std::uint16_t>(v >> 16);
}

// Packs two bytes to a word, the first in the low half, and fills an odd end with zero. The bytes
// of "ABC" become 0x4241 and 0x0043.
void Bytes(std::vector<std::uint16_t> &out, const unsigned char *data, size_t n)
{
    for (size_t i = 0; i < n; i += 2)
        out.push_back(static_cast<std::uint16_t>(data[i] | (i + 1 < n ? data[i + 1] << 8 : 0)));
}
} // namespace

WmfSink::WmfSink(int width, int height) : width_(width), height_(height)
{
    // Window origin and extent take y before x, as record parameters stand in the reverse order of
    // the GDI call's. The extent equals the picture size, so one unit is one pixel.
    Record(META_SETWINDOWORG, {0, 0});
    Record(META_SETWINDOWEXT, {W(height_), W(width_)});
    Record(META_SETBKMODE, {TRANSPARENT});
    // Text is placed by its baseline, so the y given to Text is the baseline's and not the top of
    // the letters.
    Record(META_SETTEXTALIGN, {TA_BASELINE});
}

void WmfSink::Record(std::uint16_t function, const std::vector<std::uint16_t> &params)
{
    // The size counts words and includes the three of size and function: a rectangle with four
    // parameters has size 7.
    const std::uint32_t size = static_cast<std::uint32_t>(3 + params.size());
    words_.push_back(Lo(size));
    words_.push_back(Hi(size));
    words_.push_back(function);
    words_.insert(words_.end(), params.begin(), params.end());
    maxRecord_ = std::max(maxRecord_, size);
}

// Creates an object, selects it and only then deletes the one it replaces, since GDI must not
// delete an object that is still selected.
void WmfSink::Replace(Kind kind, std::uint16_t function, const std::vector<std::uint16_t> &params)
{
    Record(function, params);
    // A player gives a new object the lowest free slot, and the file holds no slot number for it,
    // so the same choice must be made here. With pen, brush and font in 0, 1 and 2, a second pen
    // takes 3 and frees 0; the next brush then takes 0.
    auto free = std::find(slots_.begin(), slots_.end(), false);
    const int slot = static_cast<int>(free - slots_.begin());
    if (free == slots_.end())
        slots_.push_back(true);
    else
        *free = true;
    Record(META_SELECTOBJECT, {static_cast<std::uint16_t>(slot)});
    if (current_[kind] >= 0) {
        Record(META_DELETEOBJECT, {static_cast<std::uint16_t>(current_[kind])});
        slots_[size_t(current_[kind])] = false;
    }
    current_[kind] = slot;
}

void WmfSink::SelectPen(const Pen &pen)
{
    // The pen's width is stored as a point whose y is not used, hence the 0 after it. Colours go
    // low word first.
    Replace(kPen, META_CREATEPENINDIRECT,
            {static_cast<std::uint16_t>(pen.style), W(pen.width), 0, Lo(pen.color), Hi(pen.color)});
}

void WmfSink::SelectBrush(const Brush &brush)
{
    // Brush styles: 0 solid, 1 hollow.
    Replace(
        kBrush, META_CREATEBRUSHINDIRECT,
        {static_cast<std::uint16_t>(brush.hollow ? 1 : 0), Lo(brush.color), Hi(brush.color), 0});
}

void WmfSink::SelectFont(const Font &font)
{
    // A negative height asks for the height of the characters themselves, without the line's
    // internal leading. The three zeros are width, escapement and orientation.
    std::vector<std::uint16_t> p = {W(-font.height), 0, 0, 0, W(font.weight)};
    // Italic, underline, strike-out, character set (ANSI), then output precision, clip
    // precision, quality and pitch-and-family, two bytes to a word.
    p.push_back(static_cast<std::uint16_t>((font.italic ? 1 : 0) | (font.underline ? 1 : 0) << 8));
    p.push_back(static_cast<std::uint16_t>(font.strikeOut ? 1 : 0));
    p.push_back(0);
    p.push_back(0);
    // The face name field has room for 32 bytes, the last of them for the closing zero.
    std::string face = font.face.substr(0, 31);
    face.push_back('\0');
    Bytes(p, reinterpret_cast<const unsigned char *>(face.data()), face.size());
    Replace(kFont, META_CREATEFONTINDIRECT, p);
}

void WmfSink::SetTextColor(std::uint32_t color)
{
    Record(META_SETTEXTCOLOR, {Lo(color), Hi(color)});
}

void WmfSink::Points(std::uint16_t function, const std::vector<Point> &points)
{
    // A record holds at most 32767 points: a longer line goes in pieces that share their ends.
    const size_t chunk = 16000;
    size_t start = 0;
    do {
        const size_t end = std::min(points.size(), start + chunk);
        std::vector<std::uint16_t> p = {static_cast<std::uint16_t>(end - start)};
        for (size_t i = start; i < end; ++i) {
            p.push_back(W(points[i].x));
            p.push_back(W(points[i].y));
        }
        Record(function, p);
        if (end == points.size() || function == META_POLYGON)
            break;
        // The next piece starts at the last point of this one, so the line has no gap. With 20000
        // points the first piece holds 0 to 15999 and the second 15999 to 19999, which is 4001
        // points.
        start = end - 1;
    } while (true);
}

void WmfSink::Polyline(const std::vector<Point> &points)
{
    if (points.size() >= 2)
        Points(META_POLYLINE, points);
}

void WmfSink::Polygon(const std::vector<Point> &points)
{
    if (points.size() >= 3)
        Points(META_POLYGON, points);
}

void WmfSink::Rectangle(int left, int top, int right, int bottom)
{
    // The sides go in reverse order, bottom first. Right and bottom are the exclusive edges of
    // GDI.
    Record(META_RECTANGLE, {W(bottom), W(right), W(top), W(left)});
}

void WmfSink::Ellipse(int left, int top, int right, int bottom)
{
    Record(META_ELLIPSE, {W(bottom), W(right), W(top), W(left)});
}

void WmfSink::Text(int x, int y, const std::string &text)
{
    if (text.empty())
        return;
    // The length is stored in one 16-bit word, so the text is cut to stay within it.
    const std::string t = text.substr(0, 32000);
    std::vector<std::uint16_t> p = {static_cast<std::uint16_t>(t.size())};
    // The count before it is in bytes, while the text itself takes whole words: 5 characters fill
    // 3 words, and y and x follow.
    Bytes(p, reinterpret_cast<const unsigned char *>(t.data()), t.size());
    p.push_back(W(y));
    p.push_back(W(x));
    Record(META_TEXTOUT, p);
}

void WmfSink::StretchDib(int x, int y, int width, int height, const Dib &dib)
{
    // Raster operation, colour usage (RGB values), source height, width, y, x, destination
    // height, width, y, x, then the bitmap.
    std::vector<std::uint16_t> p;
    p = {Lo(SRCCOPY), Hi(SRCCOPY), 0,        W(dib.height), W(dib.width), 0,
         0,           W(height),   W(width), W(y),          W(x)};
    // The header's length is even, so it packs without a filler byte and the pixel rows follow it
    // directly.
    Bytes(p, dib.header.data(), dib.header.size());
    Bytes(p, dib.bits.data(), dib.bits.size());
    Record(META_STRETCHDIB, p);
}

std::string WmfSink::Finish()
{
    // Works on a copy, so the recorded words stay as they were and the end record is not added to
    // them.
    std::vector<std::uint16_t> body = words_;
    body.push_back(3);
    body.push_back(0);
    body.push_back(META_EOF);
    const std::uint32_t maxRecord = std::max<std::uint32_t>(maxRecord_, 3);

    std::vector<std::uint16_t> file;
    // Placeable header: key, handle, bounds (left, top, right, bottom), units per inch,
    // reserved double word, checksum of the ten words before it.
    file = {0xCDD7, 0x9AC6, 0, 0, 0, W(width_), W(height_), 96, 0, 0};
    // The checksum is the exclusive or of the ten words: for 800 by 600 it comes to 0x5609.
    std::uint16_t sum = 0;
    for (std::uint16_t w : file)
        sum ^= w;
    file.push_back(sum);
    // The 9 words of the standard header count towards the size, the 11 of the placeable header do
    // not.
    const std::uint32_t total = static_cast<std::uint32_t>(9 + body.size());
    // Slots are reused and never removed, so their number is the most objects that existed at one
    // time, which is what a player must make room for.
    const std::uint16_t objects = static_cast<std::uint16_t>(std::max<size_t>(slots_.size(), 1));
    // Standard header: type (in memory), header size, version 3.0, size of the whole metafile
    // in words, number of objects, largest record in words, unused.
    const std::vector<std::uint16_t> header = {
        1, 9, 0x0300, Lo(total), Hi(total), objects, Lo(maxRecord), Hi(maxRecord), 0};
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), body.begin(), body.end());
    std::string out;
    out.reserve(file.size() * 2);
    // Writes the low byte first whatever the machine's own byte order.
    for (std::uint16_t w : file) {
        out.push_back(static_cast<char>(w & 0xFF));
        out.push_back(static_cast<char>(w >> 8));
    }
    return out;
}

} // namespace charting::metafile
