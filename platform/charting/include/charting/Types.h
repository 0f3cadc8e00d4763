// Basic types of the chart component: colours as Windows colour values, pens, brushes, fonts,
// mouse buttons and shift states, rectangles in widget pixels.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace charting
{

// A colour is a Windows colour value, 0x00BBGGRR. Two values outside that range carry meaning:
// clNone (nothing is drawn; a point with this colour is a null point) and clDefault (a point
// takes its series' colour). System colours have the top byte 0xFF.
using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
// System colours (resolved through ColorToRGB).
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);

inline constexpr TColor RGB(int r, int g, int b)
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The plain 0x00BBGGRR value of a colour; system colours are resolved from the fixed palette of
// a default desktop. clNone and clDefault come back unchanged.
TColor ColorToRGB(TColor c);
QColor ToQColor(TColor c);
TColor FromQColor(const QColor &c);

// 8-bit program texts (Windows-1252) to and from Qt.
QString ToQString(const std::string &s);
std::string FromQString(const QString &s);

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
// Pen modes of the canvas: copy, exclusive-or with the pen colour, its inverse, and inversion of
// what is under the pen. Drawing twice in pmXor, pmNotXor or pmNot restores the pixels exactly.
enum TPenMode { pmCopy, pmXor, pmNotXor, pmNot };
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

struct TChartPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    bool Visible = true;
};

struct TChartBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TChartFont {
    std::string Name; // empty: the application's default family
    int Size = 8;     // points
    TColor Color = clBlack;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QFont ToQFont() const;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};

struct TShiftState {
    unsigned Bits = 0;
    bool Contains(TShiftFlag f) const { return (Bits & f) != 0; }
    TShiftState &operator<<(TShiftFlag f)
    {
        Bits |= f;
        return *this;
    }
};

// A rectangle in widget pixels; Right and Bottom lie just outside it (Contains excludes them).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const TRect &o) const = default;
};

struct TPoint {
    int X = 0;
    int Y = 0;
};

// Number formatting after the picture texts the axes use ("#,##0.###", "0.##"): ',' anywhere
// before the point asks for thousands separators, '0' after the point a fixed decimal, '#' an
// optional one.
std::string FormatFloat(const std::string &format, double value);

// The lines of a text whose lines are separated by carriage returns (a CR LF pair or a lone LF
// also ends a line).
std::vector<std::string> SplitLines(const std::string &text);

// Raises an event through a copy of its handler, so a handler may unbind or rebind itself (or
// its event) while it runs.
template <class F, class... A> void Fire(const std::function<F> &handler, A &&...args)
{
    if (handler) {
        const std::function<F> copy = handler;
        copy(std::forward<A>(args)...);
    }
}

} // namespace charting
