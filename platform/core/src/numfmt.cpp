/*
 * Turns numbers into text and text into numbers, and fills printf-like formats. General, Fixed and
 * Exponent make the floating point texts for both FloatToStrF and FormatList. Reading comes in two
 * kinds: ParseInt and ParseFloat demand that the whole text is a number and serve the StrTo and
 * TryStrTo functions, while the TextTo functions take a leading number, ignore what follows and
 * give 0 where there is none. Floating point values pass through std::to_chars and
 * std::from_chars, so the decimal separator is a point in both directions.
 */
#include "core/numfmt.h"

#include "core/error.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Decimal digits and exponent of |value| rounded to `precision` significant digits:
// value = 0.d1d2d3... * 10^(exp+1), i.e. exp is the power of ten of the first digit.
void Digits(double value, int precision, std::string &digits, int &exponent)
{
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;
    // to_chars ignores the C locale, so a user's decimal comma never leaks in.
    char buf[64];
    // Scientific form has one digit before the point, hence precision - 1 after it: 1234.5 at
    // precision 3 gives "1.23e+03", so digits "123" and exponent 3. One byte of the buffer is held
    // back for the terminator.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific,
                             precision - 1);
    *res.ptr = '\0';
    // buf: d.ddddde[+-]xx
    digits.clear();
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    // The exponent is read after rounding, so a carry is already in it: 9.99 at two digits prints
    // as "1.0e+01" and yields digits "10" with exponent 1.
    exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
}

// Keeps at least one digit. The zeros dropped may belong to the integer part (1200 leaves "12");
// General puts those back from the exponent.
std::string StripZeros(std::string digits)
{
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    return digits;
}

// Pads with zeros but never cuts: exponent 5 with minDigits 3 and plus set gives "E+005", and 300
// with minDigits 1 stays "E300" without plus.
std::string ExponentText(int exponent, int minDigits, bool plus)
{
    std::string out = "E";
    if (exponent < 0)
        out += '-';
    else if (plus)
        out += '+';
    std::string e = std::to_string(std::abs(exponent));
    while (int(e.size()) < minDigits)
        e.insert(e.begin(), '0');
    return out + e;
}

// Precision counts significant digits, not decimals. Trailing zeros are dropped, so 2.50 prints as
// "2.5".
std::string General(double value, int precision)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Negative zero compares equal to 0 as well, so it prints without a sign.
    if (value == 0)
        return "0";
    // A double carries 15 decimal digits reliably; more would show binary rounding noise. At 15
    // digits the sum 0.1 + 0.2 prints as "0.3".
    if (precision <= 0 || precision > 15)
        precision = 15;
    std::string digits;
    int exponent = 0;
    Digits(value, precision, digits, exponent);
    digits = StripZeros(digits);
    std::string out = value < 0 ? "-" : "";
    // Fixed notation from 0.0001 up to `precision` digits before the point; exponent form
    // below and beyond.
    if (exponent >= precision || exponent < -4) {
        // 1234567 at precision 3 has digits "123" and exponent 6, which gives "1.23E6".
        out += digits[0];
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        return out + ExponentText(exponent, 1, false);
    }
    if (exponent >= 0) {
        // The stripped digits can be shorter than the integer part: 1200 arrives as "12" with
        // exponent 3 and is filled up to four places. 123.45 arrives as "12345" with exponent 2
        // and splits into "123" and "45".
        std::string intPart = digits.substr(0, std::min<size_t>(digits.size(), exponent + 1));
        while (int(intPart.size()) < exponent + 1)
            intPart += '0';
        out += intPart;
        if (int(digits.size()) > exponent + 1)
            out += "." + digits.substr(exponent + 1);
        return out;
    }
    // 0.00123 has digits "123" and exponent -3, so two zeros go between the point and the digits.
    return out + "0." + std::string(size_t(-exponent - 1), '0') + digits;
}

// Here decimals counts the places after the point, held to 0..18, and trailing zeros stay.
std::string Fixed(double value, int decimals, bool thousands)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (decimals < 0)
        decimals = 0;
    if (decimals > 18)
        decimals = 18;
    // Room for the largest double: a sign, 309 integer digits, the point and 18 decimals.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, res.ec == std::errc() ? res.ptr : buf);
    // -0.001 with two decimals rounds to zero but keeps its minus. The search starts behind the
    // sign and finds no other digit than 0, so the minus goes; "-0.01" keeps it.
    if (s == "-0" || (s.rfind("-0.", 0) == 0 && s.find_first_not_of("0.", 1) == std::string::npos))
        s.erase(0, 1); // no "-0.00"
    if (!thousands)
        return s;
    size_t start = (s[0] == '-') ? 1 : 0;
    size_t dot = s.find('.');
    size_t end = dot == std::string::npos ? s.size() : dot;
    // Works from the right so that an insertion does not move the places still to come: "1234567"
    // gets a comma at 4, then at 1. Stopping short of start keeps "-123456" from becoming
    // "-,123,456". The index is signed because it can fall below zero.
    for (long i = long(end) - 3; i > long(start); i -= 3)
        s.insert(size_t(i), ",");
    return s;
}

// Precision is the number of significant digits, and digits the least width of the exponent.
// Trailing zeros stay, unlike in General: 1500 with precision 4 and digits 3 gives "1.500E+003".
std::string Exponent(double value, int precision, int digits)
{
    if (precision <= 0 || precision > 18)
        precision = 15;
    std::string d;
    int exponent = 0;
    if (value == 0) {
        d = std::string(size_t(precision), '0');
    } else {
        Digits(value, precision, d, exponent);
    }
    std::string out = value < 0 ? "-" : "";
    out += d[0];
    if (d.size() > 1)
        out += "." + d.substr(1);
    return out + ExponentText(exponent, digits, true);
}

// Leading blanks are skipped, but anything after the last digit, even a blank, makes the text
// invalid. On failure out is left as it was.
bool ParseInt(std::string_view text, long long &out)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    // The sign stands before the base prefix: "$1F" and "0x1F" are 31, "-$10" is -16.
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    // Reading as unsigned refuses a second sign, which from_chars would accept for a signed type;
    // "--5" is no number.
    unsigned long long v = 0;
    auto res = std::from_chars(text.data() + i, text.data() + text.size(), v, base);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return false;
    if (base == 16) {
        // Hexadecimal texts name a 32-bit pattern: $FFFFFFFF is -1.
        if (v > 0xFFFFFFFFull)
            return false;
        long long s = static_cast<long long>(static_cast<int32_t>(static_cast<uint32_t>(v)));
        out = neg ? -s : s;
        return true;
    }
    // 2147483648 must pass this first test because it is the size of the lowest 32-bit integer.
    // The test after the sign is applied then accepts "-2147483648" and refuses "2147483648".
    if (v > 2147483648ull)
        return false;
    long long s = static_cast<long long>(v);
    s = neg ? -s : s;
    if (s > 2147483647ll)
        return false;
    out = s;
    return true;
}

// Blanks at both ends are allowed. The shape is checked by hand first because from_chars alone
// would take "inf" and "nan". ".5" and "5." pass, "." and "1e" do not. On failure out is left as
// it was.
bool ParseFloat(std::string_view text, double &out)
{
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty())
        return false;
    // Shape check: [sign] digits [. digits] [E [sign] digits], at least one mantissa digit.
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-')
        ++i;
    size_t mant = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        ++i, ++mant;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i, ++mant;
    }
    if (mant == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        size_t ed = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i, ++ed;
        if (ed == 0)
            return false;
    }
    if (i != t.size())
        return false;
    std::string_view num = t;
    // from_chars takes a leading minus but no plus.
    if (num[0] == '+')
        num.remove_prefix(1);
    double v = 0;
    auto res = std::from_chars(num.data(), num.data() + num.size(), v);
    // The shape can be right and the value still not fit: "1e400" fails here as out of range.
    if (res.ec != std::errc() || res.ptr != num.data() + num.size())
        return false;
    out = v;
    return true;
}

} // namespace

std::string FloatToStr(double value) { return General(value, 15); }

// The meaning of digits depends on the format: least exponent width for ffExponent, decimal places
// for ffFixed and ffNumber, unused for ffGeneral. ffFixed and ffNumber ignore precision.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    switch (format) {
    case TFloatFormat::ffGeneral:
        return General(value, precision);
    case TFloatFormat::ffExponent:
        return Exponent(value, precision, digits);
    case TFloatFormat::ffFixed:
        return Fixed(value, digits, false);
    case TFloatFormat::ffNumber:
        return Fixed(value, digits, true);
    }
    return General(value, precision);
}

std::string IntToStr(long long value) { return std::to_string(value); }

// digits is a least width filled with zeros: 255 with 4 gives "00FF", and with 1 still "FF".
std::string IntToHex(unsigned long long value, int digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, value);
    return buf;
}

// A failed parse leaves value untouched.
bool TryStrToInt(std::string_view text, int &value)
{
    long long v = 0;
    if (!ParseInt(text, v))
        return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

int StrToIntDef(std::string_view text, int fallback)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : fallback;
}

bool TryStrToFloat(std::string_view text, double &value) { return ParseFloat(text, value); }

double StrToFloat(std::string_view text)
{
    double v = 0;
    if (!ParseFloat(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view text, double fallback)
{
    double v = 0;
    return ParseFloat(text, v) ? v : fallback;
}

// Reads the number at the start and does not look at where it ended: " -12.5kg" gives -12.5 and
// "kg" gives 0. A caller cannot tell a real 0 from a text without a number.
double TextToDouble(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    // Only decimal digits begin a number: the words "nan" and "inf", and a value too large
    // for a double ("1e309"), are no number and read as 0, as any other word does.
    if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        return 0;
    double v = 0;
    auto res = std::from_chars(text.data() + i, text.data() + text.size(), v,
                               std::chars_format::general);
    if (res.ec != std::errc() || !std::isfinite(v))
        return 0;
    return neg ? -v : v;
}

// Differs from TextToDouble in giving NaN for texts that begin with "inf" or "nan", in either case
// and after a sign, and for numbers out of range. Other words still give 0.
double TextToDoubleOrNaN(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::string_view rest = text.substr(i);
    // Only the text is folded to lower case, so word must be passed in lower case.
    auto startsWith = [rest](std::string_view word) {
        if (rest.size() < word.size())
            return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(rest[k])) != word[k])
                return false;
        return true;
    };
    if (startsWith("inf") || startsWith("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.'))
        return 0;
    // This parse only finds out whether the number is out of range, which TextToDouble would
    // report as 0. The result itself comes from TextToDouble, which reads the text again with its
    // sign.
    double v = 0;
    const auto res =
        std::from_chars(rest.data(), rest.data() + rest.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::quiet_NaN();
    return TextToDouble(text);
}

// Stops at the first character that is no digit, so "42abc" gives 42 and "3.9" gives 3. A number
// too large for long gives 0.
long TextToLong(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    long v = 0;
    auto res = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (res.ec != std::errc())
        return 0;
    return neg ? -v : v;
}

// A run of commas separates like a single one and no empty field is produced: ",a,,b," gives "a"
// and "b". A field left empty therefore moves the later ones to lower indexes. Blanks around a
// field are kept.
std::vector<std::string> SplitCommaList(std::string_view text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ',')
            ++i;
        if (i >= text.size())
            break;
        size_t j = text.find(',', i);
        if (j == std::string_view::npos)
            j = text.size();
        out.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// An index past the end reads as 0, just like a field without a number.
double CommaListNumber(const std::vector<std::string> &fields, size_t index)
{
    return index < fields.size() ? TextToDouble(fields[index]) : 0.0;
}

// A missing field still gives 0; NaN comes only from a field that is present.
double CommaListNumberOrNaN(const std::vector<std::string> &fields, size_t index)
{
    return index < fields.size() ? TextToDoubleOrNaN(fields[index]) : 0.0;
}

// Arguments are used up strictly in order, a star taking its own before the value: "%*.*f" with 8,
// 2 and 3.14159 gives "3.14" behind four spaces. Too few arguments throw EConvertError; surplus
// ones are ignored.
std::string FormatList(std::string_view fmt, const std::vector<FormatArg> &args)
{
    std::string out;
    size_t argIndex = 0;
    auto nextArg = [&]() -> const FormatArg & {
        if (argIndex >= args.size())
            throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        return args[argIndex++];
    };
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // start keeps the place of the percent sign, so that a specifier that cannot be carried
        // out is copied as written.
        size_t start = i++;
        std::string flags;
        while (i < fmt.size() && (fmt[i] == '-' || fmt[i] == '0' || fmt[i] == '+' || fmt[i] == ' '))
            flags += fmt[i++];
        // -1 stands for "not given", which differs from 0: 2.7 gives "3" with "%.0f" but "2.70"
        // with "%f".
        int width = -1, precision = -1;
        if (i < fmt.size() && fmt[i] == '*') {
            // The argument for a star must hold an integer; std::get throws
            // std::bad_variant_access for another type.
            width = int(std::get<long long>(nextArg().value()));
            ++i;
        } else {
            while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i])))
                width = (width < 0 ? 0 : width * 10) + (fmt[i++] - '0');
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            precision = 0;
            if (i < fmt.size() && fmt[i] == '*') {
                precision = int(std::get<long long>(nextArg().value()));
                ++i;
            } else {
                while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i])))
                    precision = precision * 10 + (fmt[i++] - '0');
            }
        }
        // Length letters carry no meaning here, since integers are held as long long.
        while (i < fmt.size() && (fmt[i] == 'l' || fmt[i] == 'h'))
            ++i;
        // The format ended inside a specifier, so the rest is copied: "50%" stays "50%".
        if (i >= fmt.size()) {
            out.append(fmt.substr(start));
            break;
        }
        char conv = fmt[i];
        // Taken before the conversion letter is judged, so an unknown letter uses up an argument
        // too.
        const FormatArg &arg = nextArg();
        const auto &v = arg.value();
        std::string piece;
        auto asDouble = [&]() -> double {
            if (auto d = std::get_if<double>(&v))
                return *d;
            if (auto n = std::get_if<long long>(&v))
                return double(*n);
            throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        };
        auto asInt = [&]() -> long long {
            if (auto n = std::get_if<long long>(&v))
                return *n;
            throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        };
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': {
            // The specifier is rebuilt for snprintf with star values filled in and the length
            // matching long long: "%-5d" becomes "%-5lld".
            std::string spec = "%" + flags;
            if (width >= 0)
                spec += std::to_string(width);
            if (precision >= 0)
                spec += "." + std::to_string(precision);
            spec += (conv == 'x' || conv == 'X') ? "llX" : (conv == 'u' ? "llu" : "lld");
            long long n = asInt();
            // Hexadecimal output shows the low 32 bits, so -1 gives "FFFFFFFF" rather than sixteen
            // digits.
            if (conv == 'x' || conv == 'X')
                n = static_cast<long long>(static_cast<uint32_t>(n));
            char buf[128];
            std::snprintf(buf, sizeof buf, spec.c_str(), n);
            out += buf;
            // snprintf has applied width and flags already, so the padding below is skipped.
            continue;
        }
        case 's': {
            std::string s;
            if (auto p = std::get_if<std::string>(&v))
                s = *p;
            else
                throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
            // For strings precision is a greatest length in bytes: "%.3s" turns "abcdef" into
            // "abc".
            if (precision >= 0 && size_t(precision) < s.size())
                s.resize(size_t(precision));
            piece = s;
            break;
        }
        case 'g':
        case 'G':
            piece = General(asDouble(), precision < 0 ? 15 : precision);
            break;
        case 'f':
        case 'F':
            piece = Fixed(asDouble(), precision < 0 ? 2 : precision, false);
            break;
        case 'n':
        case 'N':
            piece = Fixed(asDouble(), precision < 0 ? 2 : precision, true);
            break;
        case 'e':
        case 'E':
            piece = Exponent(asDouble(), precision < 0 ? 15 : precision, 3);
            break;
        default:
            out.append(fmt.substr(start, i - start + 1));
            continue;
        }
        bool left = flags.find('-') != std::string::npos;
        // A minus flag overrides the zero flag, and strings are padded with spaces only.
        bool zero = flags.find('0') != std::string::npos && conv != 's' && !left;
        if (width > 0 && int(piece.size()) < width) {
            size_t pad = size_t(width) - piece.size();
            if (left)
                piece.append(pad, ' ');
            else if (zero) {
                // Zeros go behind the sign: -3.5 with "%07.2f" gives "-003.50".
                size_t at = (!piece.empty() && piece[0] == '-') ? 1 : 0;
                piece.insert(at, pad, '0');
            } else
                piece.insert(0, pad, ' ');
        }
        out += piece;
    }
    return out;
}
