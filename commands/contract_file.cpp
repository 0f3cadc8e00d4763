#include "contract_file.h"

#include "core/datetime.h"
#include "core/numfmt.h"
#include "core/text.h"

#include <regex>

namespace contract_file
{

namespace
{

bool IsSeparator(char c)
{
    return c == ',' || c == '\n' || c == '\r';
}

std::vector<std::string> Words(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && IsSeparator(line[k]))
            ++k;
        const std::size_t start = k;
        while (k < line.size() && !IsSeparator(line[k]))
            ++k;
        if (k > start)
            words.emplace_back(line.substr(start, std::min(k - start, kCellLength)));
    }
    return words;
}

bool AllDigits(const std::string &s, std::size_t most)
{
    if (s.empty() || s.size() > most)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The date the reader makes of the text, as year, month and day after it supplies the century.
bool ReaderDate(const std::string &text, int dateFormat, int &year, int &month, int &day)
{
    long long date = 0;
    if (dateFormat == 3 || dateFormat == 4) {
        static const std::regex parts(R"((\d{1,2})/(\d{1,2})/(\d{1,4}))");
        std::smatch m;
        if (!std::regex_match(text, m, parts))
            return false;
        date = std::stoll(m[3]) * 10000 + std::stoll(m[1]) * 100 + std::stoll(m[2]);
    } else {
        if (!AllDigits(text, 8))
            return false;
        const long long v = std::stoll(text);
        date = dateFormat == 2   ? v % 100 * 10000 + v / 100
               : dateFormat == 6 ? v % 100 * 10000 + v / 10000
                                 : v;
    }
    long long y = date / 10000;
    if (y < 1000)
        y += y < 45 ? 2000 : 1900;
    year = int(y);
    month = int(date % 10000 / 100);
    day = int(date % 100);
    return true;
}

bool IsDate(const std::string &text, int dateFormat)
{
    int year = 0, month = 0, day = 0;
    TDateTime unused = 0;
    return ReaderDate(text, dateFormat, year, month, day) &&
           TryEncodeDate(year, month, day, unused);
}

bool IsTime(const std::string &text)
{
    static const std::regex clock(R"((\d{1,2}):(\d{2})(:\d{2})? ?([AaPp][Mm])?)");
    std::smatch m;
    int hours = 0, minutes = 0;
    if (std::regex_match(text, m, clock)) {
        hours = std::stoi(m[1]);
        minutes = std::stoi(m[2]);
    } else if (AllDigits(text, 4)) {
        const int hhmm = std::stoi(text);
        hours = hhmm / 100;
        minutes = hhmm % 100;
    } else {
        return false;
    }
    return hours < 24 && minutes < 60;
}

bool IsNumber(const std::string &text)
{
    static const std::regex number(R"([+-]?(\d+(\.\d*)?|\.\d+))");
    return std::regex_match(text, number);
}

const char *const kCellNames[9] = {"date",  "time",   "open",          "high",  "low",
                                   "close", "volume", "open interest", "symbol"};
const char *const kCellHeadings[9] = {"Date",  "Time",   "Open", "High",  "Low",
                                      "Close", "Volume", "OI",   "Symbol"};

// Where the reader looks for a heading: the line's first character, or with a symbol field
// the one after the symbol's comma (a line without that comma ends the data, no heading).
char HeadingLead(std::string_view line, const Layout &layout)
{
    if (!layout.symbol)
        return line.front();
    const std::size_t comma = line.find(',');
    return comma == std::string_view::npos ? '0'
           : comma + 1 < line.size()       ? line[comma + 1]
                                           : '\0';
}

} // namespace

std::vector<int> LineCells(const Layout &layout)
{
    std::vector<int> cells;
    if (layout.symbol)
        cells.push_back(kSymbolCell);
    cells.push_back(0);
    if (layout.time)
        cells.push_back(1);
    if (layout.open)
        cells.push_back(2);
    for (int k = 3; k < 8; ++k)
        cells.push_back(k);
    return cells;
}

std::vector<std::string> ColumnHeadings(const Layout &layout)
{
    std::vector<std::string> headings{"Record"};
    for (int cell : LineCells(layout))
        headings.emplace_back(kCellHeadings[cell]);
    return headings;
}

std::string NewFileHeading(bool withTime)
{
    return withTime ? "\"Date\",\"Time\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n"
                    : "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n";
}

Contents Parse(std::string_view text, const Layout &layout)
{
    const std::vector<int> cells = LineCells(layout);
    Contents contents;
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd != std::string_view::npos && firstEnd > 0 && text[firstEnd - 1] == '\r')
        contents.lineEnd = "\r\n";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        const std::string_view line = text.substr(pos, end - pos);
        const bool first = pos == 0;
        pos = end;
        const char c = line.front();
        const char lead = HeadingLead(line, layout);
        const bool readerHeading = first && c != ',' && c != '\n' && c != '\r' && lead != ' ' &&
                                   lead != ',' && lead != '\n' && lead != '\r' &&
                                   (lead < '0' || lead > '9');
        if (c == '"' || readerHeading) {
            contents.heading = std::string(line);
            continue;
        }
        if (c == ',')
            continue;
        const std::vector<std::string> words = Words(line);
        Row row;
        if (!layout.time)
            row[1] = " ";
        for (std::size_t k = 0; k < cells.size() && k < words.size(); ++k)
            row[std::size_t(cells[k])] = words[k];
        contents.rows.push_back(std::move(row));
    }
    return contents;
}

std::string Compose(const Contents &contents, const Layout &layout)
{
    const std::vector<int> cells = LineCells(layout);
    std::string out;
    if (contents.heading != "0") {
        out += contents.heading;
        // A heading that ended the file without a line end gets one before the rows.
        if (out.back() != '\n' && !contents.rows.empty())
            out += contents.lineEnd;
    }
    for (const Row &row : contents.rows) {
        if (row[0] == "0" || row[0].empty())
            continue;
        std::string line;
        for (std::size_t k = 0; k < cells.size(); ++k)
            line += (k ? "," : "") + row[std::size_t(cells[k])];
        line += contents.lineEnd;
        if (line.front() != ',')
            out += line;
    }
    return out;
}

std::optional<RowFault> FindFault(const Contents &contents, const Layout &layout)
{
    for (std::size_t r = 0; r < contents.rows.size(); ++r) {
        const Row &row = contents.rows[r];
        if (row[0] == "0" || row[0].empty())
            continue; // not written
        const int number = int(r) + 1;
        auto fault = [&](int cell, const std::string &why) {
            return RowFault{int(r), cell, Format("Row %d: %s", number, why)};
        };
        if (layout.symbol) {
            // The reader passes over one field up to the first comma, and over a line that
            // begins with a blank pair, a quote or '<'.
            const std::string &symbol = row[kSymbolCell];
            if (Trim(symbol).empty())
                return fault(kSymbolCell, "the symbol is missing.");
            if (symbol.find(',') != std::string::npos || symbol.front() == ' ' ||
                symbol.front() == '"' || symbol.front() == '<')
                return fault(kSymbolCell, Format("\"%s\" is not a symbol.", symbol));
        }
        const std::string date = Trim(row[0]);
        if (!IsDate(date, layout.dateFormat))
            return fault(0, Format("\"%s\" is not a date.", row[0]));
        if (layout.time && !IsTime(Trim(row[1])))
            return fault(1, Format("\"%s\" is not a time of day.", row[1]));
        for (int k = layout.open ? 2 : 3; k < 8; ++k) {
            const std::string cell = Trim(row[std::size_t(k)]);
            // Volume and open interest may be left out at the end of the line; a gap before a
            // later value would move that value into the gap when the file is read.
            const bool mayBeEmpty = k == 7 || (k == 6 && Trim(row[7]).empty());
            if (cell.empty() && mayBeEmpty)
                continue;
            if (cell.empty())
                return fault(k, Format("the %s is missing.", kCellNames[k]));
            if (!IsNumber(cell))
                return fault(k, Format("the %s \"%s\" is not a number.", kCellNames[k],
                                       row[std::size_t(k)]));
        }
    }
    return std::nullopt;
}

} // namespace contract_file
