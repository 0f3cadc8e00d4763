// Names a chart window builds from its item line.
#include "chart_names.h"

#include "core/text.h"
#include "shell/main_form.h"

#include <QComboBox>

#include <algorithm>

std::string CurrentItemLine(const TMainForm &main)
{
    if (!main.ComboBox1 || main.ComboBox1->currentIndex() < 0)
        return {};
    return FromQString(main.ComboBox1->itemText(main.ComboBox1->currentIndex()));
}

std::string SymbolColumns(std::string_view line, size_t width)
{
    constexpr size_t kFirst = 21;
    // A start beyond the end would make substr throw, so a line too short to reach column 22 gives
    // an empty text. A line that ends inside the columns gives the shorter rest.
    if (line.size() <= kFirst)
        return {};
    return std::string(line.substr(kFirst, width));
}

std::string WindowStateSymbol(std::string_view line, bool esignal)
{
    std::string column = TrimRight(SymbolColumns(line, esignal ? 10 : 6));
    // Only the leading marks go: " @ES:X" gives "ES:X". A column of nothing but blanks and marks
    // gives an empty text.
    const size_t first = column.find_first_not_of(" @:*");
    return first == std::string::npos ? std::string() : column.substr(first);
}

std::string ChartSymbolPart(std::string_view line, bool live)
{
    std::string symbol = TrimRight(SymbolColumns(line, live ? 13 : 6));
    const size_t first = symbol.find_first_not_of(" @:*");
    symbol = first == std::string::npos ? std::string() : symbol.substr(first);
    // The symbol part names files in the program folder, so it can never name another folder.
    return SafeFileNamePart(symbol);
}

std::string ChartSectionName(std::string_view line, const std::string &symbolPart)
{
    std::string section(line.substr(0, std::min<size_t>(line.size(), 20)));
    // Padding to 20 lets one comparison catch empty, short and blank lines alike. The padding is
    // trimmed off again below.
    section.resize(20, ' ');
    if (section == std::string(20, ' '))
        section = symbolPart;
    return SafeSectionName(TrimRight(section));
}

std::string LivePeriodSuffix(int minutes, const std::string &other)
{
    switch (minutes) {
    case 1:
    case 3:
    case 5:
    case 10:
    case 15:
    case 30:
    case 60:
        return "~I" + std::to_string(minutes);
    case 1440:
        return {};
    case 10080:
        return "~W";
    case 43200:
        return "~M";
    default:
        return other;
    }
}

std::string SafeFileNamePart(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
        // characters, so accented letters would turn into '_'.
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            out[i] = '_';
    }
    // A single dot stays, so "a.b" is unchanged while "a..b" becomes "a__b".
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '.' && out[i + 1] == '.') {
            size_t j = i;
            while (j < out.size() && out[j] == '.')
                out[j++] = '_';
            // j is at the first character after the run, or at the end. The loop's increment then
            // skips that character, which is no dot and so cannot start another run.
            i = j;
        }
    }
    return out;
}

std::string SafeSectionName(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c == ']' || c == '\r' || c == '\n')
            c = '_';
    return out;
}
