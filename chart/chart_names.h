#pragma once
// Names a chart window builds from its item line: the symbol columns, file-name parts that
// cannot leave the program folder, and INI section names that cannot break a section header.
#include <string>
#include <string_view>

class TMainForm;

// The line of the main window's item combo box at its current index, or empty.
std::string CurrentItemLine(const TMainForm &main);
// The symbol columns of an item line: from column 22 (counted from 1), `width` columns.
std::string SymbolColumns(std::string_view line, size_t width);
// The symbol part of the window-state store's file name: the symbol columns (6, or 10 for
// eSignal data), trailing blanks removed, then every leading blank, "@", ":" and "*". The
// opening reads and the close writes the window state under this one name.
std::string WindowStateSymbol(std::string_view line, bool esignal);
// The symbol part of a chart's own file names: the symbol columns (13 for the live data type,
// else 6), trailing blanks removed, then every leading blank, "@", ":" and "*", made safe as
// a file name part.
std::string ChartSymbolPart(std::string_view line, bool live);
// The chart's own section of its chart INI: the item's name (the line's first 20 columns),
// or `symbolPart` when they are blank.
std::string ChartSectionName(std::string_view line, const std::string &symbolPart);
// The period suffix of a live chart's files in bars of `minutes`: "~I" and the minutes, none
// for daily bars, "~W", "~M"; a length the live feed does not offer gives `other`.
std::string LivePeriodSuffix(int minutes, const std::string &other);
// A text made safe as part of a file name in the program folder: path separators, control
// characters and runs of two or more dots become '_'.
std::string SafeFileNamePart(std::string_view text);
// A text made safe as an INI section name: ']' and line breaks become '_'.
std::string SafeSectionName(std::string_view text);
