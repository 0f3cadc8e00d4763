#pragma once
// The bar lines of an ASCII price file as the contract price editor holds them: the heading
// line and one row of eight cells per bar line, read from the file's text and written back to
// it. The layout is the ASCII reader's: date, [time,] open, high, low, close, volume, open
// interest, separated by commas.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace contract_file
{

// Cells of a row: 0 date, 1 time, 2 open, 3 high, 4 low, 5 close, 6 volume, 7 open interest.
using Row = std::array<std::string, 8>;
// The longest text a cell keeps.
constexpr std::size_t kCellLength = 255;

struct Contents {
    // The file's heading line as read, with its line end; "0" when there is none.
    std::string heading = "0";
    std::vector<Row> rows;
    // The line end of the file's lines, kept when they are written back: "\r\n" when its first
    // line ends so, else "\n".
    std::string lineEnd = "\n";
};

// The heading line written into a new file.
std::string NewFileHeading(bool withTime);

// The file's text split into rows. The heading is the last line beginning with a double quote,
// or else a first line beginning with any other character than a blank, a digit or a comma,
// which the ASCII reader passes over as a heading too. A line beginning with a comma is passed
// over; any other line is split at commas and line ends, a run of them counting as one. Without
// the time column the time cell holds one blank.
Contents Parse(std::string_view text, bool withTime);

// The file's text: the heading (unless "0"), then one line per row ended by the file's line end.
// A row whose date is "0" or empty is left out.
std::string Compose(const Contents &contents, bool withTime);

// Why a row cannot be written: its index in `rows`, the cell at fault and a message naming the
// row as the grid numbers it (from 1).
struct RowFault {
    int row = 0;
    int cell = 0;
    std::string message;
};

// The first row whose date (read by the reader's rule for `dateFormat`, 1 to 6) is no calendar
// day or whose time, prices, volume or open interest the reader could not read as numbers;
// std::nullopt when every row that would be written is good.
std::optional<RowFault> FindFault(const Contents &contents, bool withTime, int dateFormat);

} // namespace contract_file
