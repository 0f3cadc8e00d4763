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
// A text made safe as part of a file name in the program folder: path separators, control
// characters and runs of two or more dots become '_'.
std::string SafeFileNamePart(std::string_view text);
// A text made safe as an INI section name: ']' and line breaks become '_'.
std::string SafeSectionName(std::string_view text);
