/*
 * Translates GDI-style colours, fonts and strings to and from their Qt counterparts, and holds two
 * text helpers. Colours keep red in the low byte; ToQColor first resolves system colours through
 * ColorToRGB, then settles what its two markers clNone and clDefault mean on screen. FormatFloat
 * reads a digit mask and builds its result as text, and SplitLines cuts text at line breaks. No
 * state is kept between calls.
 */
#include "charting/Types.h"

#include "core/text.h"

#include <cmath>
#include <cstdio>

namespace charting
{

TColor ColorToRGB(TColor c)
{
    // Both markers pass through unchanged, so a caller such as ToQColor can still tell them from
    // real colours.
    if (c == clNone || c == clDefault)
        return c;
    // A top byte of 0xFF marks a system colour whose low byte is the index: 0xFF00000F gives the
    // button face.
    if ((static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u) {
        // The system colours of a default desktop scheme.
        switch (c & 0xFF) {
        case 0x0F:
            return RGB(0xF0, 0xF0, 0xF0); // button face
        case 0x05:
            return clWhite; // window
        case 0x08:
            return clBlack; // window text
        default:
            return clGray;
        }
    }
    return c & 0x00FFFFFF;
}

QColor ToQColor(TColor c)
{
    if (c == clNone)
        return QColor(Qt::transparent);
    TColor v = ColorToRGB(c);
    if (v == clDefault)
        v = clBlack;
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Alpha is dropped, so a transparent colour does not come back as clNone.
TColor FromQColor(const QColor &c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// The program's one Windows-1252 conversion, so chart labels show the same characters as
// every other text.
QString ToQString(const std::string &s) { return ::ToQString(s); }

std::string FromQString(const QString &s) { return ::FromQString(s); }

QFont TChartFont::ToQFont() const
{
    QFont f;
    if (!Name.empty())
        f.setFamily(ToQString(Name));
    // QFont takes only point sizes above zero, so zero and negative sizes become 8.
    f.setPointSize(Size > 0 ? Size : 8);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    return f;
}

// With "#,##0.0#", 1234.5 is printed as "1234.50", loses one optional zero and is grouped to
// "1,234.5".
std::string FormatFloat(const std::string &format, double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    const auto dot = format.find('.');
    const std::string intPart = format.substr(0, dot);
    const bool thousands = intPart.find(',') != std::string::npos;
    int minInt = 0;
    for (char ch : intPart)
        if (ch == '0')
            ++minInt;
    int minDec = 0, maxDec = 0;
    if (dot != std::string::npos) {
        for (size_t i = dot + 1; i < format.size(); ++i) {
            if (format[i] == '0') {
                ++minDec;
                ++maxDec;
            } else if (format[i] == '#') {
                ++maxDec;
            } else {
                break;
            }
        }
    }
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", maxDec, std::fabs(value));
    std::string digits = buf;
    std::string ip = digits, dp;
    if (auto p = digits.find('.'); p != std::string::npos) {
        ip = digits.substr(0, p);
        dp = digits.substr(p + 1);
    }
    while (static_cast<int>(dp.size()) > minDec && !dp.empty() && dp.back() == '0')
        dp.pop_back();
    // Leading zeros of the whole part only as many as the format asks for.
    while (ip.size() > 1 && ip[0] == '0')
        ip.erase(0, 1);
    // Without a '0' before the point, "#.00" turns 0.5 into ".50".
    if (ip == "0" && minInt == 0)
        ip.clear();
    // Padding precedes grouping, so "0,000" turns 7 into "0,007".
    if (static_cast<int>(ip.size()) < minInt)
        ip = std::string(static_cast<size_t>(minInt) - ip.size(), '0') + ip;
    if (thousands && ip.size() > 3) {
        // Build the grouped digits back to front, then reverse once.
        std::string rev;
        int n = 0;
        for (auto it = ip.rbegin(); it != ip.rend(); ++it) {
            if (n && n % 3 == 0)
                rev.push_back(',');
            rev.push_back(*it);
            ++n;
        }
        ip.assign(rev.rbegin(), rev.rend());
    }
    std::string out = ip;
    if (!dp.empty())
        out += "." + dp;
    if (out.empty())
        return std::string(1, '0');
    // The sign depends on the rounded digits: -0.004 with "0.00" gives "0.00", not "-0.00".
    bool zero = true;
    for (char ch : out)
        if (ch >= '1' && ch <= '9')
            zero = false;
    if (value < 0 && !zero)
        out = "-" + out;
    return out;
}

// Empty lines inside the text are kept, but a final break adds none: "a\n\nb\n" gives "a", "",
// "b".
std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            lines.push_back(cur);
            cur.clear();
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            cur += ch;
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

} // namespace charting
