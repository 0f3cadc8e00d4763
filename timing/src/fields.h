// The scrambled number fields of the rotation table files, and the little-endian helpers of
// their binary parts.
#pragma once

#include <cstdint>
#include <string>

namespace zarvo
{

// Every number in a rotation table is stored as text whose characters are shifted up by an
// amount that depends on their position in the field; a blank stays a blank. The amounts are
// fixed by the file format: reader and writer both use ShiftOfPosition.
int ShiftOfPosition(int position);

// Decodes len characters (at most 8) and converts them like strtod in the "C" locale: leading
// blanks allowed, conversion stops at the first character that cannot continue a number.
double DecodeNumberField(const char *field, int len);
double DecodeNumberField4(const char *field);
double DecodeNumberField8(const char *field);

// Scrambles len characters in place, blanks left as they are.
void EncodeNumberField(char *field, int len);
void EncodeNumberField4(char *field);
void EncodeNumberField8(char *field);

// Puts text right-aligned into a len-character field (blank-filled) and scrambles it. Returns
// false when the text does not fit.
bool WriteNumberField(char *field, int len, const std::string &text);

std::int32_t ReadInt32LE(const unsigned char *p);
double ReadDoubleLE(const unsigned char *p);
void WriteInt32LE(unsigned char *p, std::int32_t value);
void WriteDoubleLE(unsigned char *p, double value);

} // namespace zarvo
