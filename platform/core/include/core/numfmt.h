#pragma once
// Number formatting and parsing with the rules the program's files were always written with:
// '.' as decimal separator and ',' as thousands separator whatever the locale, "%g" with 15
// significant digits, "%f" with two decimals.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// General format with up to `precision` significant digits: "38.2000007629395", "1E-7".
std::string FloatToStr(double value);
enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);

std::string IntToStr(long long value);
std::string IntToHex(unsigned long long value, int digits);

// Delphi-style parsing: optional blanks, sign, decimal digits or "$"/"0x" hex; anything else
// throws EConvertError "'text' is not a valid integer value".
int StrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int fallback);
bool TryStrToInt(std::string_view text, int &value);
// "'text' is not a valid floating point value" on failure.
double StrToFloat(std::string_view text);
double StrToFloatDef(std::string_view text, double fallback);
bool TryStrToFloat(std::string_view text, double &value);

// The C library's text-to-number rule: the leading decimal number is taken; no number, a word
// such as "nan" or "inf", or a value beyond a double's range gives 0.
double TextToDouble(std::string_view text);
// As TextToDouble, but NaN where the text stands for a number no double holds: the words
// "inf", "infinity" and "nan" (with or without a sign) and a number beyond a double's range
// ("1e309", thousands of digits). A reader of stored values tells such a word from a stored 0.
double TextToDoubleOrNaN(std::string_view text);
long TextToLong(std::string_view text);

// A list value split at commas; runs of commas count as one separator.
std::vector<std::string> SplitCommaList(std::string_view text);
// Field i of such a list as a number, 0 when missing.
double CommaListNumber(const std::vector<std::string> &fields, size_t index);
// The same by TextToDoubleOrNaN (0 when missing).
double CommaListNumberOrNaN(const std::vector<std::string> &fields, size_t index);

// printf-like formatting as the program's Format: integer and text conversions as in C,
// %g as FloatToStr (precision = significant digits, default 15), %f/%n default two decimals,
// %n with thousands separators, %x in upper case.
class FormatArg {
public:
    FormatArg(int v) : value_(static_cast<long long>(v)) {}
    FormatArg(long v) : value_(static_cast<long long>(v)) {}
    FormatArg(long long v) : value_(v) {}
    FormatArg(unsigned v) : value_(static_cast<long long>(v)) {}
    FormatArg(unsigned long v) : value_(static_cast<long long>(v)) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(float v) : value_(static_cast<double>(v)) {}
    FormatArg(const char *v) : value_(std::string(v ? v : "")) {}
    FormatArg(const std::string &v) : value_(v) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}
    FormatArg(char v) : value_(std::string(1, v)) {}
    const std::variant<long long, double, std::string> &value() const { return value_; }

private:
    std::variant<long long, double, std::string> value_;
};

std::string FormatList(std::string_view format, const std::vector<FormatArg> &args);

template <typename... Args> std::string Format(std::string_view format, const Args &...args)
{
    return FormatList(format, std::vector<FormatArg>{FormatArg(args)...});
}
