/*
 * Keeps sixteen custom colours in a text file of name=hex lines and offers them in the colour
 * dialog. ChooseColor loads them, runs the dialog and, once it is accepted, writes them back.
 * Loading leaves a slot at -1 when the file, its line or its value cannot be read.
 */
#include "ui/custom_colors.h"

#include "core/files.h"
#include "core/text.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <vector>

namespace
{
// Slots 0 to 15 are named ColorA to ColorP.
std::string SlotName(int i)
{
    return std::string("Color") + char('A' + i);
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        // Saving ends each line in CRLF, so the CR is dropped here; otherwise every save would add
        // another one to the lines it keeps.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

int SlotOf(const std::string &name)
{
    for (int i = 0; i < 16; ++i)
        if (SameText(name, SlotName(i)))
            return i;
    return -1;
}

// "FFFFFFFF" and anything that is not a colour read as an empty slot.
int ParseSlot(const std::string &value)
{
    const std::string v = Trim(value);
    // With at most eight digits n stays within 32 bits, and FFFFFFFF can still be read and turned
    // into -1 by the range check at the end.
    if (v.empty() || v.size() > 8)
        return -1;
    unsigned long n = 0;
    for (char ch : v) {
        int d = 0;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else
            return -1;
        n = n * 16 + unsigned(d);
    }
    return n > 0xFFFFFF ? -1 : int(n);
}

// Writes the stored int as hex, so red is in the last two digits: 255, pure red, gives 0000FF.
std::string FormatSlot(int color)
{
    if (color < 0)
        return "FFFFFFFF";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", unsigned(color) & 0xFFFFFFu);
    return buf;
}
} // namespace

std::string CustomColorsPath()
{
    return ProgramFile("CustomColor.txt");
}

CustomColors LoadCustomColors(const std::string &path)
{
    CustomColors colors;
    colors.fill(-1);
    std::string text;
    if (!ReadWholeFile(path, text))
        return colors;
    for (const std::string &line : Lines(text)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const int slot = SlotOf(Trim(line.substr(0, eq)));
        // When a slot is named twice, the last line wins.
        if (slot >= 0)
            colors[size_t(slot)] = ParseSlot(line.substr(eq + 1));
    }
    return colors;
}

bool SaveCustomColors(const std::string &path, const CustomColors &colors)
{
    // Slot lines are rewritten where they stand and the file's other lines are kept, so a file
    // the user arranged by hand keeps its order; slots not yet in the file are appended.
    std::string text;
    std::vector<std::string> lines;
    // A file that cannot be read counts as empty, and the sixteen slot lines are then all that is
    // written.
    if (ReadWholeFile(path, text))
        lines = Lines(text);
    std::array<bool, 16> written{};
    for (std::string &line : lines) {
        const size_t eq = line.find('=');
        const int slot = eq == std::string::npos ? -1 : SlotOf(Trim(line.substr(0, eq)));
        if (slot < 0)
            continue;
        line = SlotName(slot) + "=" + FormatSlot(colors[size_t(slot)]);
        written[size_t(slot)] = true;
    }
    for (int i = 0; i < 16; ++i)
        if (!written[size_t(i)])
            lines.push_back(SlotName(i) + "=" + FormatSlot(colors[size_t(i)]));
    std::string out;
    for (const std::string &line : lines)
        out += line + "\r\n";
    try {
        // A write that throws is reported to the caller as false.
        AtomicWriteFile(path, out);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool ChooseColor(int &color)
{
    CustomColors custom = LoadCustomColors(CustomColorsPath());
    int chosen = color;
    if (!ExecuteColorDialog(nullptr, chosen, custom))
        return false;
    color = chosen;
    // A failed save leaves the file as it was; the colour itself is still taken.
    SaveCustomColors(CustomColorsPath(), custom);
    return true;
}
