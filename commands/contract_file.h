#pragma once
// The bar lines of an ASCII price file as the contract price editor holds them: one row of
// cells per line the reader takes for a bar line, read from the file's text and written back
// into it, every other line and every row left as it was kept as the file held it.
// The layout, the line ends and the lines that hold no bar are the ASCII reader's own
// (ascii_forms.h): [symbol,] date, [time,] [open,] high, low, close, volume, open interest,
// separated by commas, as the ASCII options describe the files.
#include "ascii_forms.h"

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
    bool time = false;   // a time field follows the date
    int dateFormat = 5;  // the reader's date format, 1 to 6
    bool symbol = false; // each line begins with a symbol field
    bool open = true;    // the lines have an open column
};

// The cells of a line in the order of its fields.
std::vector<int> LineCells(const Layout &layout);
// The grid's column headings: "Record", then one per field of a line.
std::vector<std::string> ColumnHeadings(const Layout &layout);

// The file as the editor holds it: the grid's rows, and the file's own text, which every line
// that holds no row and every row left as it was is written back from, byte for byte.
struct Contents {
    std::vector<Row> rows;
    // The line end of the file's first line that has one ("\n" when none has), which a row
    // added where no row above it tells the line end takes.
    std::string lineEnd = "\n";

    // For each row: the index of the file's bar line it was read from, or -1 for a row added.
    // A row past the end of this list counts as added.
    std::vector<int> origin;
    // Whether the reader reads the file from its end back (its dates fall).
    bool backward = false;

    // The file's text as read, and its lines as the ASCII reader cuts and takes them.
    std::string text;
    std::vector<varnak::ascii_forms::LineSpan> lines;
    std::vector<varnak::ascii_forms::LineKind> kinds;
    // For each of the file's bar lines: its line and its cells as read.
    std::vector<std::size_t> barLines;
    std::vector<Row> read;

    // A row of empty cells inserted at `at`, and the row at `at` taken out.
    void InsertRow(std::size_t at, const Layout &layout);
    void EraseRow(std::size_t at);
    // Whether row `r` is written as it was read (an original row whose cells are as read).
    bool Unchanged(std::size_t r) const;
    // Whether row `r` is left out of the file: one the user emptied or set to date "0".
    bool LeftOut(std::size_t r) const;
};

// The heading line written into a new file.
std::string NewFileHeading(bool withTime);

// The file's text split into rows: one row for each line the ASCII reader takes for a bar line
// (read from the end back when the file's dates fall, as the reader reads it), each split at
// commas and line ends, a run of them counting as one. Without the time column the time cell
// holds one blank. The lines the reader passes over (headings, comments, the lines after the end
// of the data) are kept as they stand.
Contents Parse(std::string_view text, const Layout &layout);
inline Contents Parse(std::string_view text, bool withTime)
{
    return Parse(text, Layout{withTime});
}

// The file's text: every line that holds no row and every row left as it was, as the file held
// them; a changed or added row as its cells joined by commas in the layout's order, with its own
// line end (an added one with the line end of the row above it). A row the user emptied or set
// to date "0" is left out.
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

// The first changed or added row that would be written whose date (read by the reader's rule
// for the layout's date format) is no calendar day, whose symbol the reader would not pass over
// as one field, or whose time, prices, volume or open interest the reader could not read as
// numbers; std::nullopt when every such row is good. A row left as it was is written as the file
// held it and is not looked at.
std::optional<RowFault> FindFault(const Contents &contents, const Layout &layout);
inline std::optional<RowFault> FindFault(const Contents &contents, bool withTime, int dateFormat)
{
    return FindFault(contents, Layout{withTime, dateFormat});
}

// Why `composed` (Compose of `contents`) would lose a bar the file held, other than those the
// user took out: a row of it that the reader would not read back as the grid shows it, a row
// the file held that it would no longer hold as it stood, or a changed or added row whose date
// and time break the file's order (the reader keeps its bars in rising order and leaves out
// those that break it). std::nullopt when every row the user
// kept comes back as it is.
std::optional<RowFault> FindLoss(const Contents &contents, const Layout &layout,
                                 std::string_view composed);

} // namespace contract_file
