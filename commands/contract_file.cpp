#include "contract_file.h"

#include "core/datetime.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "damage_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>

namespace contract_file
{

namespace forms = varnak::ascii_forms;

namespace
{

forms::Form FormOf(const Layout &layout)
{
    forms::Form form;
    form.dateFormat = layout.dateFormat;
    form.columnType = layout.open ? 3 : 2;
    form.symbol = layout.symbol;
    form.time = layout.time;
    return form;
}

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
    int64_t date = 0;
    if (forms::DateNumbers(dateFormat) == 3) {
        static const std::regex parts(R"((\d{1,2})/(\d{1,2})/(\d{1,4}))");
        std::smatch m;
        if (!std::regex_match(text, m, parts))
            return false;
        date = forms::DateOf(dateFormat, std::stoll(m[1]), std::stoll(m[2]), std::stoll(m[3]));
    } else {
        if (!AllDigits(text, 8))
            return false;
        date = forms::DateOf(dateFormat, std::stoll(text));
    }
    const int64_t y = date / 10000;
    year = int(y + forms::CenturyOf(y));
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

} // namespace

std::vector<int> LineCells(const Layout &layout)
{
    // The cell of each of the reader's fields.
    static constexpr int kCellOfField[forms::kMostFields] = {kSymbolCell, 0, 1, 2, 3, 4, 5, 6, 7};
    forms::Field fields[forms::kMostFields];
    const int count = forms::FieldsOf(FormOf(layout), fields);
    std::vector<int> cells;
    for (int k = 0; k < count; ++k)
        cells.push_back(kCellOfField[int(fields[k])]);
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

namespace
{

// The cells of a bar line (the reader's view of it).
Row CellsOf(std::string_view line, const std::vector<int> &cells, const Layout &layout)
{
    const std::vector<std::string> words = Words(line);
    Row row;
    if (!layout.time)
        row[1] = " ";
    for (std::size_t k = 0; k < cells.size() && k < words.size(); ++k)
        row[std::size_t(cells[k])] = words[k];
    return row;
}

// The moment of a row as the reader orders bars: its date with the century and its time; false
// when the date is none.
bool MomentOf(const Row &row, const Layout &layout, int64_t &moment)
{
    int year = 0, month = 0, day = 0;
    if (!ReaderDate(Trim(row[0]), layout.dateFormat, year, month, day))
        return false;
    int64_t time = 0;
    if (layout.time) {
        const std::string t = Trim(row[1]);
        const std::size_t colon = t.find(':');
        const std::string hours = t.substr(0, colon);
        const std::string minutes = colon == std::string::npos ? "" : t.substr(colon + 1, 2);
        if (AllDigits(hours, 4))
            time = std::stoll(hours) * (colon == std::string::npos ? 1 : 100);
        if (AllDigits(minutes, 2))
            time += std::stoll(minutes);
        // As the reader reads "2:15:00 PM" and "12:05 AM".
        if (colon != std::string::npos && t.find('P') != std::string::npos)
            time += time < 1200 ? 1200 : 0;
        else if (colon != std::string::npos && t.find('A') != std::string::npos)
            time -= time >= 1200 ? 1200 : 0;
    }
    moment = ((int64_t(year) * 100 + month) * 100 + day) * 10000 + time;
    return true;
}

// Of the first 64 rows with a date, taken in turn from the first or from the last: how many are
// later and how many earlier than the one before.
void CountSteps(const std::vector<Row> &rows, const Layout &layout, bool fromLast, int &rises,
                int &falls)
{
    rises = falls = 0;
    int seen = 0;
    int64_t before = 0;
    for (std::size_t n = 0; n < rows.size() && seen < 64; ++n) {
        int64_t at = 0;
        if (!MomentOf(rows[fromLast ? rows.size() - 1 - n : n], layout, at))
            continue;
        if (seen++ > 0) {
            rises += at > before;
            falls += at < before;
        }
        before = at;
    }
}

std::string JoinCells(const Row &row, const std::vector<int> &cells)
{
    std::string line;
    for (std::size_t k = 0; k < cells.size(); ++k)
        line += (k ? "," : "") + row[std::size_t(cells[k])];
    return line;
}

} // namespace

Contents Parse(std::string_view text, const Layout &layout)
{
    const std::vector<int> cells = LineCells(layout);
    Contents contents;
    contents.text = std::string(text);
    contents.lines = forms::SplitLines(text);
    for (const forms::LineSpan &span : contents.lines) {
        if (span.Ended()) {
            contents.lineEnd = std::string(text.substr(span.end, span.next - span.end));
            break;
        }
    }
    const auto rowsOf = [&](const std::vector<forms::LineKind> &kinds) {
        std::vector<Row> rows;
        for (std::size_t k = 0; k < kinds.size(); ++k)
            if (kinds[k] == forms::LineKind::Bar)
                rows.push_back(CellsOf(forms::ReaderView(text, contents.lines[k]), cells, layout));
        return rows;
    };
    contents.kinds = forms::KindsOfLines(text, contents.lines, layout.symbol, false);
    contents.read = rowsOf(contents.kinds);
    // The reader reads a file whose dates fall from its end back: its first bars mostly fall,
    // and so do its last ones. Which lines it then takes for headings may differ.
    int rises = 0, falls = 0;
    CountSteps(contents.read, layout, false, rises, falls);
    if (falls > rises) {
        std::vector<forms::LineKind> back =
            forms::KindsOfLines(text, contents.lines, layout.symbol, true);
        std::vector<Row> backRows = back == contents.kinds ? contents.read : rowsOf(back);
        CountSteps(backRows, layout, true, rises, falls);
        if (rises > falls) {
            contents.backward = true;
            contents.kinds = std::move(back);
            contents.read = std::move(backRows);
        }
    }
    for (std::size_t k = 0; k < contents.kinds.size(); ++k)
        if (contents.kinds[k] == forms::LineKind::Bar)
            contents.barLines.push_back(k);
    contents.rows = contents.read;
    for (std::size_t k = 0; k < contents.rows.size(); ++k)
        contents.origin.push_back(int(k));
    return contents;
}

void Contents::InsertRow(std::size_t at, const Layout &layout)
{
    at = std::min(at, rows.size());
    // Rows past the end of `origin` are added ones; the list is made whole before it grows.
    origin.resize(std::max(origin.size(), rows.size()), -1);
    Row row;
    if (!layout.time)
        row[1] = " ";
    rows.insert(rows.begin() + std::ptrdiff_t(at), row);
    origin.insert(origin.begin() + std::ptrdiff_t(at), -1);
}

void Contents::EraseRow(std::size_t at)
{
    if (at >= rows.size())
        return;
    rows.erase(rows.begin() + std::ptrdiff_t(at));
    if (at < origin.size())
        origin.erase(origin.begin() + std::ptrdiff_t(at));
}

bool Contents::Unchanged(std::size_t r) const
{
    return r < rows.size() && r < origin.size() && origin[r] >= 0 &&
           std::size_t(origin[r]) < read.size() && rows[r] == read[std::size_t(origin[r])];
}

bool Contents::LeftOut(std::size_t r) const
{
    return r < rows.size() && !Unchanged(r) && (rows[r][0] == "0" || rows[r][0].empty());
}

std::string Compose(const Contents &contents, const Layout &layout)
{
    const std::vector<int> cells = LineCells(layout);
    const std::string_view text = contents.text;
    const auto &lines = contents.lines;
    std::string out;
    // Whether the text so far ends in a line without its line end (the file's last line): a
    // line written after it gives it one.
    bool unended = false;
    const auto put = [&](std::string_view piece, bool ended) {
        if (unended)
            out += contents.lineEnd;
        out += piece;
        unended = !ended;
    };
    // The file's lines that hold no row are written where they stand; the bar lines of rows
    // taken out are not.
    std::size_t next = 0;
    const auto keepTo = [&](std::size_t limit) {
        for (; next < limit && next < lines.size(); ++next)
            if (contents.kinds[next] != forms::LineKind::Bar)
                put(text.substr(lines[next].begin, lines[next].next - lines[next].begin),
                    lines[next].Ended());
    };
    std::size_t dataEnd = lines.size();
    for (std::size_t k = 0; k < contents.kinds.size(); ++k)
        if (contents.kinds[k] == forms::LineKind::EndOfData) {
            dataEnd = k;
            break;
        }
    const auto lineOf = [&](std::size_t r) -> std::ptrdiff_t {
        const int o = r < contents.origin.size() ? contents.origin[r] : -1;
        return o >= 0 && std::size_t(o) < contents.barLines.size()
                   ? std::ptrdiff_t(contents.barLines[std::size_t(o)])
                   : -1;
    };
    bool anyRead = false;
    std::string end = contents.lineEnd; // the line end of the row above
    for (std::size_t r = 0; r < contents.rows.size(); ++r) {
        if (contents.LeftOut(r))
            continue;
        const std::ptrdiff_t at = lineOf(r);
        if (at < 0) {
            // A row added above every row read goes after the lines before the first of them:
            // below the heading, above the end of the data.
            if (!anyRead) {
                std::size_t limit = dataEnd;
                for (std::size_t q = r + 1; q < contents.rows.size(); ++q)
                    if (!contents.LeftOut(q) && lineOf(q) >= 0) {
                        limit = std::size_t(lineOf(q));
                        break;
                    }
                keepTo(limit);
            }
            put(JoinCells(contents.rows[r], cells) + end, true);
            continue;
        }
        const forms::LineSpan &span = lines[std::size_t(at)];
        keepTo(std::size_t(at));
        anyRead = true;
        if (span.Ended())
            end = std::string(text.substr(span.end, span.next - span.end));
        if (contents.Unchanged(r))
            put(text.substr(span.begin, span.next - span.begin), span.Ended());
        else
            put(JoinCells(contents.rows[r], cells) + end, true);
        next = std::size_t(at) + 1;
    }
    keepTo(lines.size());
    return out;
}
std::optional<RowFault> FindFault(const Contents &contents, const Layout &layout)
{
    for (std::size_t r = 0; r < contents.rows.size(); ++r) {
        const Row &row = contents.rows[r];
        if (contents.LeftOut(r) || contents.Unchanged(r))
            continue; // not written, or written as the file held it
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
        // The bar the reader makes of the row must pass the reader's plausibility test, and
        // the chart must show it: otherwise the row is written and its bar is never seen.
        ReaderBar bar{};
        int year = 0, month = 0, day = 0;
        ReaderDate(date, layout.dateFormat, year, month, day);
        bar.year = year;
        bar.month = month;
        bar.day = day;
        bar.date = (year * 100 + month) * 100 + day;
        float prices[8] = {};
        for (int k = layout.open ? 2 : 3; k <= 5; ++k)
            prices[k] = float(std::strtod(Trim(row[std::size_t(k)]).c_str(), nullptr));
        const auto plausible = [&](float open, float high, float low, float close) {
            ReaderBar b = bar;
            b.open = open;
            b.high = high;
            b.low = low;
            b.close = close;
            return varnak::readers::PlausibleBar(b);
        };
        if (!plausible(prices[2], prices[3], prices[4], prices[5])) {
            // Which of the row's cells the test fails on, each tried with fair values beside it.
            if (!plausible(1, 1, 1, 1))
                return fault(
                    0, Format("the reader takes no bar dated \"%s\" (the year %d).", row[0], year));
            for (int k = layout.open ? 2 : 3; k <= 5; ++k) {
                const float p = prices[k];
                if (!plausible(p, p, p, p))
                    return fault(k, Format("the %s \"%s\" is beyond any price the reader "
                                           "takes.",
                                           kCellNames[k], row[std::size_t(k)]));
            }
            return fault(3, Format("the high \"%s\" is below the low \"%s\".", row[3], row[4]));
        }
        for (int k = 3; k <= 5; ++k)
            if (prices[k] <= 0)
                return fault(k, Format("the %s \"%s\" is not above 0, and a chart shows no bar "
                                       "whose high, low or close is 0 or less.",
                                       kCellNames[k], row[std::size_t(k)]));
    }
    return std::nullopt;
}

} // namespace contract_file

namespace contract_file
{

std::optional<RowFault> FindLoss(const Contents &contents, const Layout &layout,
                                 std::string_view composed)
{
    // The rows the user kept, and the grid's number of each.
    std::vector<std::size_t> kept;
    for (std::size_t r = 0; r < contents.rows.size(); ++r)
        if (!contents.LeftOut(r))
            kept.push_back(r);
    const Contents again = Parse(composed, layout);
    for (std::size_t n = 0; n < kept.size(); ++n) {
        const std::size_t r = kept[n];
        if (n >= again.read.size() || again.read[n] != contents.rows[r])
            return RowFault{int(r), 0,
                            Format("Row %d would not be read back from the file as it stands "
                                   "in the grid.",
                                   int(r) + 1)};
    }
    if (again.read.size() != kept.size())
        return RowFault{int(contents.rows.size()), 0,
                        Format("The file would hold %d bar lines where the grid keeps %d.",
                               int(again.read.size()), int(kept.size()))};
    // The file's last line may have been cut inside, when it has no line end and fewer fields
    // than the bar line before it: the reader leaves it out. Given a line end, as a row written
    // after it gives it one, it would be read as a whole bar of what is left of it.
    if (contents.barLines.size() >= 2) {
        const std::size_t o = contents.barLines.size() - 1;
        const forms::LineSpan &last = contents.lines[contents.barLines[o]];
        const forms::LineSpan &before = contents.lines[contents.barLines[o - 1]];
        const std::string_view text = contents.text;
        if (!last.Ended() && Words(forms::ReaderView(text, last)).size() <
                                 Words(forms::ReaderView(text, before)).size()) {
            for (std::size_t n = 0; n < kept.size(); ++n) {
                const std::size_t r = kept[n];
                if (contents.Unchanged(r) && contents.origin[r] == int(o) &&
                    again.lines[again.barLines[n]].Ended())
                    return RowFault{int(r), 0,
                                    Format("Row %d: the file's last line has fewer fields than "
                                           "the line before it and no line end, as a line cut "
                                           "short has; a row after it would make it a bar.",
                                           int(r) + 1)};
            }
        }
    }
    // A changed or added row keeps to the order of the rows kept around it, in the direction the
    // reader reads the file written: the one its dates give, which rows given to a file of one
    // row or none (a new contract typed newest first) may turn. A file turned so keeps every
    // row in that order, the rows left as they were too.
    const bool backward = again.backward;
    const bool turned = backward != contents.backward;
    for (std::size_t n = 0; n < kept.size(); ++n) {
        const std::size_t r = kept[n];
        int64_t at = 0;
        if ((contents.Unchanged(r) && !turned) || !MomentOf(contents.rows[r], layout, at))
            continue;
        const auto near = [&](std::size_t from, int step, int64_t &moment) {
            for (std::ptrdiff_t q = std::ptrdiff_t(from) + step;
                 q >= 0 && q < std::ptrdiff_t(kept.size()); q += step)
                if (MomentOf(contents.rows[kept[std::size_t(q)]], layout, moment))
                    return true;
            return false;
        };
        // In the order the reader reads the file: the rows above come before it, or after it
        // in a file read from its end back.
        int64_t before = 0, after = 0;
        const bool hasBefore = near(n, backward ? 1 : -1, before);
        const bool hasAfter = near(n, backward ? -1 : 1, after);
        if ((hasBefore && at <= before) || (hasAfter && at >= after))
            return RowFault{int(r), 0,
                            Format("Row %d: the date \"%s\" is out of the order of the rows "
                                   "around it, and the reader would leave a bar out.",
                                   int(r) + 1, contents.rows[r][0].c_str())};
    }
    return std::nullopt;
}

} // namespace contract_file
