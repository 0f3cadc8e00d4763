// The forms of an ASCII price file's lines, as the ASCII reader takes them and as the contract
// price editor reads them and writes them back: where a line ends, which lines hold no bar, the
// fields of a bar line in their order, and the date each date format stands for. One table for
// both, so that the editor never shows or writes a file otherwise than the reader reads it.
// Platform-free: linked into the reader plug-in and into the host alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace varnak::ascii_forms
{

// Characters of a line the reader looks at; the rest of a longer line is passed over.
constexpr std::size_t kLineLength = 255;

// The settings the host hands over through ASCIIparams that shape a line.
struct Form {
    int dateFormat = 5;  // 1 YYMMDD, 2 MMDDYY, 3 MM/DD/YY, 4 MM/DD/YYYY, 5 YYYYMMDD, 6 MMDDYYYY
    int columnType = 3;  // 1 and 3: the lines have an open column
    bool symbol = false; // each line begins with a symbol field ended by a comma
    bool time = false;   // a time field follows the date
};

inline bool HasOpen(int columnType)
{
    return columnType == 1 || columnType == 3;
}

// The fields of a bar line, in the order a line holds them.
enum class Field { Symbol, Date, Time, Open, High, Low, Close, Volume, OpenInterest };
constexpr int kMostFields = 9;
// The fields of a line of `form` into `out`; their count.
int FieldsOf(const Form &form, Field out[kMostFields]);

// --- Dates ---

// The numbers the date field is read as: three (month, day, year) for formats 3 and 4, else one.
inline int DateNumbers(int dateFormat)
{
    return dateFormat == 3 || dateFormat == 4 ? 3 : 1;
}
// The date, as year × 10000 + month × 100 + day before the century is supplied, that the date
// field's numbers stand for: `a` alone, or month `a`, day `b` and year `c`. Formats outside 1 to
// 6 take the number as it stands.
inline int64_t DateOf(int dateFormat, int64_t a, int64_t b = 0, int64_t c = 0)
{
    switch (dateFormat) {
    case 2: // MMDDYY
        return a % 100 * 10000 + a / 100;
    case 6: // MMDDYYYY: the year keeps its four digits
        return a % 10000 * 10000 + a / 10000;
    case 3:
    case 4:
        return c * 10000 + a * 100 + b;
    default: // 1, 5
        return a;
    }
}
// The century supplied to a year below 1000 (2000 to a year below 45, 1900 to any other); 0 to
// a year of four digits.
inline int64_t CenturyOf(int64_t year)
{
    return year >= 1000 ? 0 : year < 45 ? 2000 : 1900;
}

// --- Lines ---

// Each CR of `bytes` that `next` (the byte after them, or -1 when none is known to come) or the
// byte after it does not follow with an LF becomes an LF: a CR ends a line as an LF does, and as
// a CR LF does. A CR LF keeps its CR, which ends the numbers of its line. The bytes keep their
// places, so a line of the result stands where it stands in the file.
void LoneCrsToLf(char *bytes, std::size_t size, int next);

// A line of a whole text: its first byte, the end of its characters (where its line end, an LF,
// a CR LF or a CR alone, begins) and the first byte of the line after it. The last line need
// have no line end; a text that ends with one has no empty line after it.
struct LineSpan {
    std::size_t begin = 0, end = 0, next = 0;
    bool Ended() const { return next > end; }
};
std::vector<LineSpan> SplitLines(std::string_view text);
// The line as the reader looks at it: its first kLineLength characters with the CR of a CR LF
// (the LF taken off), cut at a NUL.
std::string_view ReaderView(std::string_view text, const LineSpan &span);

// Lines that hold no bar and are passed over wherever they stand: beginning with two blanks, a
// '"' or a '<'.
inline bool PassedOver(std::string_view line)
{
    const char c0 = line.empty() ? '\0' : line[0];
    return (c0 == ' ' && line.size() > 1 && line[1] == ' ') || c0 == '"' || c0 == '<';
}

// What the reader takes a line for.
enum class LineKind {
    PassedOver, // a comment line, wherever it stands
    Heading,    // text where a bar line is looked for first, passed over once
    Bar,        // a bar line: read as a bar, though a damaged one may give none
    EndOfData,  // with the symbol field, a line without its comma: no line from here on is read
    AfterData,  // a line after the end of the data
};
// The kind of `line` (the reader's view of it). `first`: the line is the first that the reading
// of the next bar comes to (the first of the file in the direction it is read, or the one after
// a bar line); only such a line is passed over as a heading. The heading is told by the line's
// first character, or with the symbol field by the one after the symbol's comma: one that is
// neither a blank nor a digit.
inline LineKind KindOfLine(std::string_view line, bool first, bool symbol)
{
    if (PassedOver(line)) {
        return LineKind::PassedOver;
    }
    char lead = line.empty() ? '\0' : line[0];
    std::size_t comma = std::string_view::npos;
    if (symbol) {
        comma = line.find(',');
        lead = comma == std::string_view::npos ? '0'
               : comma + 1 < line.size()       ? line[comma + 1]
                                               : '\0';
    }
    if (first && lead != ' ' && !(lead >= '0' && lead <= '9')) {
        return LineKind::Heading;
    }
    return symbol && comma == std::string_view::npos ? LineKind::EndOfData : LineKind::Bar;
}

// The kind of each of a text's lines (`spans` of SplitLines) as the reader takes them reading
// forward, or from the end of the data back (as it reads a file whose dates fall).
std::vector<LineKind> KindsOfLines(std::string_view text, const std::vector<LineSpan> &spans,
                                   bool symbol, bool backward);

} // namespace varnak::ascii_forms
