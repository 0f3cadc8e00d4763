/*
 * Saves one drawing tool into one INI section, with an overload of WriteTool chosen by the tool's
 * type. Each overload writes the anchor points and colour or line settings under key names of its
 * own kind, and the kinds with level rows then hand their two arrays to WriteRows. The key names
 * and the number format of each value form the contract with whatever reads the section back.
 * Nothing here erases a section first, so keys that are not written again stay as they were.
 */
#include "tool_ini_write.h"

#include "TMyAL.h"
#include "TMyELLIOTTWAVE.h"
#include "TMyFIBPRICE.h"
#include "TMyFIBTIME.h"
#include "TMyFibAPP.h"
#include "TMyFibATP.h"
#include "core/numfmt.h"

namespace tool_ini
{

// Row keys carry no tool prefix, so two tools with rows need separate sections; in a shared one
// the second tool's rows would replace the first's.
void WriteRows(TCustomIniFile &ini, const std::string &section, const std::array<bool, 15> &use,
               const std::array<std::int32_t, 15> &levels)
{
    // Unused rows are written as well, so a level survives while its use flag is off.
    for (size_t k = 0; k < 15; ++k) {
        const std::string n = std::to_string(k);
        ini.WriteBool(section, "UseThisOne" + n, use[k]);
        ini.WriteInteger(section, "UseThisValue" + n, levels[k]);
    }
}

void WriteRows(TCustomIniFile &ini, const std::string &section, const std::array<bool, 15> &use,
               const std::array<float, 15> &levels)
{
    for (size_t k = 0; k < 15; ++k) {
        const std::string n = std::to_string(k);
        ini.WriteBool(section, "UseThisOne" + n, use[k]);
        // The exact double of the single-precision level: 61.8 becomes 61.7999992370605,
        // which reads back as the very same single-precision number.
        ini.WriteFloat(section, "UseThisValue" + n, static_cast<double>(levels[k]));
    }
}

// Two points and a colour, with no point counter in the section for this kind.
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFIBTIME &tool)
{
    ini.WriteFloat(section, "FIBTIMEX1", tool.X1);
    ini.WriteFloat(section, "FIBTIMEY1", tool.Y1);
    ini.WriteFloat(section, "FIBTIMEX2", tool.X2);
    ini.WriteFloat(section, "FIBTIMEY2", tool.Y2);
    ini.WriteInteger(section, "FIBTIMEColor", tool.Color);
    // The element type of Levels selects the WriteRows overload, and with it whether levels are
    // stored as integers or as floats.
    WriteRows(ini, section, tool.Use, tool.Levels);
}

// The counter's key, UseFibPricePoint, does not follow the FIBPRICE prefix of the other keys, so
// the key names cannot all be built from one prefix.
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFIBPRICE &tool)
{
    ini.WriteFloat(section, "FIBPRICEX1", tool.X1);
    ini.WriteFloat(section, "FIBPRICEY1", tool.Y1);
    ini.WriteFloat(section, "FIBPRICEX2", tool.X2);
    ini.WriteFloat(section, "FIBPRICEY2", tool.Y2);
    ini.WriteInteger(section, "UseFibPricePoint", tool.Point);
    ini.WriteInteger(section, "FIBPRICEColor", tool.Color);
    WriteRows(ini, section, tool.Use, tool.Levels);
}

void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFIBPRICEext &tool)
{
    // The extension writes its colour before its point count, the retracement after it.
    ini.WriteFloat(section, "FIBPRICEextX1", tool.X1);
    ini.WriteFloat(section, "FIBPRICEextY1", tool.Y1);
    ini.WriteFloat(section, "FIBPRICEextX2", tool.X2);
    ini.WriteFloat(section, "FIBPRICEextY2", tool.Y2);
    ini.WriteInteger(section, "FIBPRICEextColor", tool.Color);
    // Spelt with "Ext", while the keys above have "ext".
    ini.WriteInteger(section, "UseFibPriceExtPoint", tool.Point);
    WriteRows(ini, section, tool.Use, tool.Levels);
}

// This kind has neither level rows nor a point counter: the section gets the colour and then the
// points.
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyELLIOTTWAVE &tool)
{
    ini.WriteInteger(section, "ElliottWaveColor", tool.Color);
    // Points 0 to 5; the seventh slot only follows the mouse after the last click.
    for (size_t k = 0; k < 6; ++k) {
        // The key number is the array index, so the first point is ElliottWaveX0 and ElliottWaveY0
        // and the last is ElliottWaveX5 and ElliottWaveY5.
        const std::string n = std::to_string(k);
        ini.WriteFloat(section, "ElliottWaveX" + n, tool.X[k]);
        ini.WriteFloat(section, "ElliottWaveY" + n, tool.Y[k]);
    }
}

void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFibAPP &tool)
{
    ini.WriteFloat(section, "FibAPPX1", tool.X1);
    ini.WriteFloat(section, "FibAPPY1", tool.Y1);
    ini.WriteFloat(section, "FibAPPX2", tool.X2);
    ini.WriteFloat(section, "FibAPPY2", tool.Y2);
    ini.WriteFloat(section, "FibAPPX3", tool.X3);
    ini.WriteFloat(section, "FibAPPY3", tool.Y3);
    // The counter goes out as a float, unlike the integer counters of the price tools;
    // ReadTruncated is the matching reader and turns a stored 3 back into the integer 3.
    ini.WriteFloat(section, "FibAPPPoint", static_cast<double>(tool.Point));
    ini.WriteInteger(section, "FibAPPColor", tool.Color);
    WriteRows(ini, section, tool.Use, tool.Levels);
}

namespace
{
// Shared body for the tools with four points. It compiles for a type that has X1 to Y4, Point,
// Color, Use and Levels, and the prefix alone tells the kinds apart in the file: "FibATP" gives
// FibATPX1, "FibEXT" gives FibEXTX1. The WriteRows overloads must stay declared above it, because
// the argument types do not lead the compiler to this namespace.
template <class Tool>
void WriteFourPointTool(TCustomIniFile &ini, const std::string &section, const std::string &prefix,
                        const Tool &tool)
{
    ini.WriteFloat(section, prefix + "X1", tool.X1);
    ini.WriteFloat(section, prefix + "Y1", tool.Y1);
    ini.WriteFloat(section, prefix + "X2", tool.X2);
    ini.WriteFloat(section, prefix + "Y2", tool.Y2);
    ini.WriteFloat(section, prefix + "X3", tool.X3);
    ini.WriteFloat(section, prefix + "Y3", tool.Y3);
    ini.WriteFloat(section, prefix + "X4", tool.X4);
    ini.WriteFloat(section, prefix + "Y4", tool.Y4);
    ini.WriteFloat(section, prefix + "Point", static_cast<double>(tool.Point));
    ini.WriteInteger(section, prefix + "Color", tool.Color);
    WriteRows(ini, section, tool.Use, tool.Levels);
}
} // namespace

// The prefix is part of the stored format; changing it would leave the values in existing sections
// under names no longer written.
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFibATP &tool)
{
    WriteFourPointTool(ini, section, "FibATP", tool);
}

void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyFibEXT &tool)
{
    WriteFourPointTool(ini, section, "FibEXT", tool);
}

// The only kind here whose points are stored as strings rather than through WriteFloat, and it has
// no colour, counter or level rows. The key names contain a space, which a reader has to match
// exactly.
void WriteTool(TCustomIniFile &ini, const std::string &section, const TMyAL &tool)
{
    // The pivots are stored as "%g" text, read back with the C library's text-to-number rule.
    ini.WriteString(section, "AndrewsLinesA Date", Format("%g", tool.DateA));
    ini.WriteString(section, "AndrewsLinesA Value", Format("%g", tool.PriceA));
    ini.WriteString(section, "AndrewsLinesB Date", Format("%g", tool.DateB));
    ini.WriteString(section, "AndrewsLinesB Value", Format("%g", tool.PriceB));
    ini.WriteString(section, "AndrewsLinesC Date", Format("%g", tool.DateC));
    ini.WriteString(section, "AndrewsLinesC Value", Format("%g", tool.PriceC));
    // From here on the values are settings, not points, and use the plain integer and bool forms,
    // so they need no text conversion when read.
    ini.WriteInteger(section, "AndrewsLines WarnNum", tool.WarnNum);
    ini.WriteBool(section, "AndrewsLines Both", tool.WarnBoth);
    ini.WriteBool(section, "AndrewsLines High", tool.WarnHigh);
    ini.WriteBool(section, "AndrewsLines Low", tool.WarnLow);
    ini.WriteInteger(section, "AndrewsLines WC", tool.WidthC);
    ini.WriteInteger(section, "AndrewsLines WHL", tool.WidthHL);
    ini.WriteInteger(section, "AndrewsLines WWarn", tool.WidthWarn);
    ini.WriteBool(section, "AndrewsLines RegML", tool.RegML);
    ini.WriteBool(section, "AndrewsLines SchiffML", tool.SchiffML);
    ini.WriteBool(section, "AndrewsLines ModSchiff", tool.ModSchiff);
}

} // namespace tool_ini
