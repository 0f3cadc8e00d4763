/*
 * Converts between numbers and their stored forms: scrambled text fields and little-endian binary
 * values. Encoding adds a per-position shift and decoding subtracts the same one, so both must use
 * the same table and count positions from the start of the field. Blanks bypass the shift in both
 * directions, which keeps the padding readable as leading blanks.
 */
#include "fields.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace zarvo
{

namespace
{

// The shift of each character position of a field. Every amount is below 0x20, so no digit,
// sign, point, exponent letter or terminating zero byte ever scrambles into a blank.
constexpr unsigned char kShift[8] = {17, 5, 23, 11, 29, 3, 13, 19};

locale_t CLocale()
{
    // Created once and kept for the life of the process. A fixed locale keeps '.' as the decimal
    // point whatever locale the host has set.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

} // namespace

int ShiftOfPosition(int position)
{
    return kShift[position % 8];
}

double DecodeNumberField(const char *field, int len)
{
    char text[9];
    if (len > 8)
        len = 8;
    for (int i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        // A stored '1' in position 0 is 0x42, and 0x42 - 17 gives 0x31 again. A scrambled zero
        // byte likewise returns to zero and ends the text for strtod_l.
        if (c != ' ')
            c = static_cast<unsigned char>(c - kShift[i]);
        text[i] = static_cast<char>(c);
    }
    text[len] = '\0';
    return strtod_l(text, nullptr, CLocale());
}

double DecodeNumberField4(const char *field)
{
    return DecodeNumberField(field, 4);
}
double DecodeNumberField8(const char *field)
{
    return DecodeNumberField(field, 8);
}

void EncodeNumberField(char *field, int len)
{
    if (len > 8)
        len = 8;
    for (int i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c != ' ')
            field[i] = static_cast<char>(static_cast<unsigned char>(c + kShift[i]));
    }
}

void EncodeNumberField4(char *field)
{
    EncodeNumberField(field, 4);
}
void EncodeNumberField8(char *field)
{
    EncodeNumberField(field, 8);
}

bool WriteNumberField(char *field, int len, const std::string &text)
{
    // Refused before anything is written, so field is unchanged when false is returned.
    if (len > 8 || text.size() > static_cast<std::size_t>(len))
        return false;
    std::memset(field, ' ', static_cast<std::size_t>(len));
    // Right-aligned before scrambling, since the shift depends on the final position: "9" in a
    // 4-character field lands in position 3 and is stored as 0x39 + 11 = 0x44.
    std::memcpy(field + len - text.size(), text.data(), text.size());
    EncodeNumberField(field, len);
    return true;
}

std::int32_t ReadInt32LE(const unsigned char *p)
{
    // Built from unsigned bytes so that a set top bit is not shifted into a signed int.
    std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                      (static_cast<std::uint32_t>(p[2]) << 16) |
                      (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

double ReadDoubleLE(const unsigned char *p)
{
    std::uint64_t v = 0;
    // Starts at the highest byte, so p[0] ends up in the lowest eight bits.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

void WriteInt32LE(unsigned char *p, std::int32_t value)
{
    std::uint32_t v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void WriteDoubleLE(unsigned char *p, double value)
{
    std::uint64_t v;
    std::memcpy(&v, &value, sizeof v);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace zarvo
