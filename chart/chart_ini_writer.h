#pragma once
// Writing a chart's own section of its chart INI files: the keys of the period-free file
// (pass 1) and of the per-period file (pass 2) in their fixed order, the ten drawing-tool
// lists, trend lines, notes and what-if values. The writers only fill an INI image; the save
// decides when it reaches the disk.
#include "core/ini.h"
#include "core/numfmt.h"
#include "tools/tool_ini_write.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMDIChild;

namespace chart_ini
{

// A stored tool list: the count key in the chart's section and the format of its tool
// sections (filled with the chart's section and the tool's number).
struct ToolList {
    const char *countKey;
    const char *sectionFormat;
};

inline constexpr ToolList kFibTimes{"FIBTIMECOUNT", "%s FT%02d"};
inline constexpr ToolList kFibTimes2{"FIBTIME2COUNT", "%s 2FT%02d"};
inline constexpr ToolList kFibTimes3{"FIBTIME3COUNT", "%s 3FT%02d"};
inline constexpr ToolList kFibPrices{"FIBPRICECOUNT", "%s FP%02d"};
inline constexpr ToolList kFibPriceExts{"FIBPRICEextCOUNT", "%s FPext%02d"};
inline constexpr ToolList kElliottWaves{"ELLIOTTWAVECount", "%s ElliottWave%02d"};
inline constexpr ToolList kFibAPPs{"FIBAPPCOUNT", "%s FAPP%02d"};
inline constexpr ToolList kFibATPs{"FIBATPCOUNT", "%s FATP%02d"};
inline constexpr ToolList kFibEXTs{"FIBEXTCOUNT", "%s FEXT%02d"};
inline constexpr ToolList kAndrewsLines{"ANDREWSLINESCOUNT", "%s AL%02d"};

// Writes one tool list into `ini` under the chart section `section`: the sections of the
// previous save (numbers below the stored count) are erased, the tools that exist are written
// renumbered from 00 in slot order with removed (null) slots passed over, and the count key
// gets the number written. `count` ends as that number.
template <class Tool>
void WriteToolList(TCustomIniFile &ini, const std::string &section, const ToolList &list,
                   int &count, const std::vector<std::unique_ptr<Tool>> &items)
{
    count = ini.ReadInteger(section, list.countKey, 0);
    for (int i = 0; i < count; ++i) {
        try {
            ini.EraseSection(Format(list.sectionFormat, section, i));
        } catch (const std::exception &) {
            // An old section that cannot be erased is left; the next one is tried.
        }
    }
    count = 0;
    for (const auto &tool : items) {
        if (!tool)
            continue;
        tool_ini::WriteTool(ini, Format(list.sectionFormat, section, count), *tool);
        ++count;
    }
    ini.WriteInteger(section, list.countKey, count);
}

// The keys of the period-free file: period, systems and turning-point settings.
void WritePeriodFreeKeys(const TMDIChild &chart, TCustomIniFile &ini, const std::string &section);

// A note text file the save has to write: its path and its content (lines ended by CR LF).
struct NoteText {
    std::string path;
    std::string content;
};

// Everything of the per-period file: chart keys, tool lists, trend lines, notes, what-if.
// The note texts are not written to disk here but returned in `notes`, numbered like their
// "Note%d" keys; `notePath` names the text file of note number k.
void WritePerPeriodKeys(TMDIChild &chart, TCustomIniFile &ini, const std::string &section,
                        const std::function<std::string(int)> &notePath,
                        std::vector<NoteText> &notes);

// The three parts of the per-period file after the chart keys, each on its own.
void WriteTrendLines(const TMDIChild &chart, TCustomIniFile &ini, const std::string &section);
void WriteNotes(const TMDIChild &chart, TCustomIniFile &ini, const std::string &section,
                const std::function<std::string(int)> &notePath, std::vector<NoteText> &notes);
void WriteWhatIf(const TMDIChild &chart, TCustomIniFile &ini, const std::string &section);

} // namespace chart_ini
