/*
 * Converts between Windows-1252 bytes and QString, and trims, folds and compares byte strings.
 * Only ASCII letters change case, so accented letters differ from their capitals in CompareText
 * and in SameText, which builds on it.
 */
#include "core/text.h"

#include <array>

namespace {
// Windows-1252 code points 0x80..0x9F; the rest of the high half is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
// Control characters count as blank too. The cast matters where char is signed: bytes from 0x80 up
// would be negative and get trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
} // namespace

QString ToQString(std::string_view s)
{
    QString out;
    out.reserve(int(s.size()));
    for (char ch : s) {
        // One byte gives exactly one QChar, so lengths and positions agree on both sides.
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c < 0xA0)
            out.append(QChar(kHigh[c - 0x80]));
        else
            out.append(QChar(char16_t(c)));
    }
    return out;
}

std::string FromQString(const QString &text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar qc : text) {
        char16_t u = qc.unicode();
        // Code points 0x80 to 0x9F must go through the table as well: 0x81 is listed and survives,
        // 0x80 is not and becomes '?'. A character stored as a surrogate pair becomes two question
        // marks.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(char(u));
            continue;
        }
        char mapped = '?';
        for (size_t i = 0; i < kHigh.size(); ++i) {
            if (kHigh[i] == u) {
                mapped = char(0x80 + i);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}

std::string TrimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return std::string(s.substr(0, n));
}

std::string TrimLeft(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return std::string(s.substr(i));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string UpperCase(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = ToUpperAscii(c);
    return out;
}

std::string LowerCase(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = ToLowerAscii(c);
    return out;
}

// Folding to upper case puts '_' after the letters, and unsigned values put bytes from 0x80 up
// after ASCII. If one text begins the other, the shorter comes first. Only the sign of the result
// matters.
int CompareText(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(ToUpperAscii(a[i]));
        int cb = static_cast<unsigned char>(ToUpperAscii(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    return int(a.size()) - int(b.size());
}

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}
