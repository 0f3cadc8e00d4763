#pragma once
// The bar lines of an ASCII price file as the contract price editor holds them: the heading
// line and one row of cells per bar line, read from the file's text and written back to it.
// The layout is the ASCII reader's: [symbol,] date, [time,] [open,] high, low, close, volume,
// open interest, separated by commas, as the ASCII options describe the files.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace contract_file
{

// Cells of a row: 0 date, 1 time, 2 open, 3 high, 4 low, 5 close, 6 volume, 7 open interest,
// 8 symbol.
using Row = std::array<std::string, 9>;
constexpr int kSymbolCell = 8;
// The longest text a cell keeps.
constexpr std::size_t kCellLength = 255;

// The fields of a bar line, as the ASCII options set them.
struct Layout {
    bool time = false;      // a time field follows the date
    int dateFormat = 5;     // the reader's date format, 1 to 6
    bool symbol = false;    // each line begins with a symbol field
    bool open = true;       // the lines have an open column
};

// The cells of a line in the order of its fields.
std::vector<int> LineCells(const Layout &layout);
// The grid's column headings: "Record", then one per field of a line.
std::vector<std::string> ColumnHeadings(const Layout &layout);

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
// With a symbol field the reader looks for the heading at the field after the symbol.
Contents Parse(std::string_view text, const Layout &layout);
inline Contents Parse(std::string_view text, bool withTime)
{
    return Parse(text, Layout{withTime});
}

// The file's text: the heading (unless "0"), then one line per row ended by the file's line end.
// A row whose date is "0" or empty is left out.
std::string Compose(const Contents &contents, const Layout &layout);
inline std::string Compose(const Contents &contents, bool withTime)
{
    return Compose(contents, Layout{withTime});
}

// Why a row cannot be written: its index in `rows`, the cell at fault and a message naming the
// row as the grid numbers it (from 1).
struct RowFault {
    int row = 0;
    int cell = 0;
    std::string message;
};

// The first row whose date (read by the reader's rule for the layout's date format) is no
// calendar day, whose symbol the reader would not pass over as one field, or whose time,
// prices, volume or open interest the reader could not read as numbers; std::nullopt when
// every row that would be written is good.
std::optional<RowFault> FindFault(const Contents &contents, const Layout &layout);
inline std::optional<RowFault> FindFault(const Contents &contents, bool withTime, int dateFormat)
{
    return FindFault(contents, Layout{withTime, dateFormat});
}

} // namespace contract_file
