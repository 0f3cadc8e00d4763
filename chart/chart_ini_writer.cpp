#include "chart_ini_writer.h"

#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "chart_names.h"
#include "core/files.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "kinds.h"

#include <QVariant>

#include <algorithm>

namespace chart_ini
{

namespace
{
// The chart's own section, the same rule as at opening and saving: also while the chart shows
// a template, whose section it read its settings from.
std::string OwnSection(const TMDIChild &c)
{
    std::string section = c.ChartName.substr(0, std::min<size_t>(c.ChartName.size(), 20));
    section.resize(20, ' ');
    if (section == std::string(20, ' '))
        section = c.SymbolFile;
    return SafeSectionName(TrimRight(section));
}

std::string OwnLimitFile(const TMDIChild &c)
{
    const std::string perPeriod = c.ChartFilePath(c.SymbolFile, c.PeriodSuffix);
    return FileExists(perPeriod) ? perPeriod : c.ChartFilePath(c.SymbolFile, "");
}

// Kept on the window itself, so that it lives and goes with it.
constexpr const char *kTemplateSwingLimit = "templateSwingLimit";

// The turning-point keys close both passes.
void WriteTurningPointKeys(const TMDIChild &c, TCustomIniFile &ini, const std::string &s)
{
    ini.WriteBool(s, "IMT", c.ShowIMT);
    ini.WriteBool(s, "MDM", c.ShowMDM);
    ini.WriteBool(s, "LNG", c.ShowLNG);
    ini.WriteBool(s, "Comm", c.Comm);
    ini.WriteBool(s, "Stock", c.Stock);
    ini.WriteInteger(s, "Reference", c.Reference);
    ini.WriteInteger(s, "UseShort", c.UseShort);
    ini.WriteBool(s, "Inverted", c.Inverted);
    ini.WriteBool(s, "IMTlines", c.IMTlines);
    ini.WriteBool(s, "FOREX", c.Forex);
}

void WritePeriodFlags(const TMDIChild &c, TCustomIniFile &ini, const std::string &s)
{
    ini.WriteBool(s, "Daily", c.Daily);
    ini.WriteBool(s, "Weekly", c.Weekly);
    ini.WriteBool(s, "Monthly", c.Monthly);
    ini.WriteBool(s, "Quarterly", c.Quarterly);
    ini.WriteBool(s, "Yearly", c.Yearly);
}

// What the file format places by hand in its key order: the study flags and tool lists written
// so far. A study or tool kind that is not among them is written after them, so a new kind
// needs no line of its own here.
struct PlacedKeys {
    std::vector<std::string> keys;
    bool Has(const std::string &key) const
    {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
};

// Whether `name` is a section of the tool list with this section format ("%s FT%02d") under the
// chart section `chartSection`: the format's own spelling of the number at its end.
bool IsListSection(const std::string &name, const std::string &format,
                   const std::string &chartSection)
{
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    const size_t width = name.size() - digits;
    if (width == 0 || width > 9)
        return false;
    const int index = std::stoi(name.substr(digits));
    return SameText(Format(format.c_str(), chartSection, index), name);
}

TDateTime DateAt(const std::vector<TDateTime> &dates, size_t i)
{
    // A date array shorter than its objects means "no date" for the ones it does not reach.
    return i < dates.size() ? dates[i] : 0;
}
} // namespace

void WriteToolList(TMDIChild &c, TCustomIniFile &ini, const std::string &s,
                   const std::string &countKey)
{
    const ToolKind *kind = FindToolKind(countKey);
    // A row without the entries of a stored list (a test's) stores nothing.
    if (!kind || !kind->slotCount || !(kind->stored || kind->present) || !kind->writeOne ||
        !kind->count)
        return;
    const std::string &format = kind->sectionFormat;
    // The list's old sections are the ones the file holds, whatever its count key says: a
    // damaged count must neither cost a pass over billions of names nor leave sections behind.
    for (const std::string &name : ini.ReadSections()) {
        if (IsListSection(name, format, s)) {
            try {
                ini.EraseSection(name);
            } catch (const std::exception &) {
                // An old section that cannot be erased is left; the next one is tried.
            }
        }
    }
    int count = 0;
    const size_t n = kind->slotCount(c);
    for (size_t slot = 0; slot < n; ++slot) {
        if (!(kind->stored ? kind->stored(c, slot) : kind->present(c, slot)))
            continue;
        kind->writeOne(c, slot, ini, Format(format.c_str(), s, count));
        ++count;
    }
    kind->count(c) = count;
    ini.WriteInteger(s, countKey, count);
}

void WritePeriodFreeKeys(const TMDIChild &c, TCustomIniFile &ini, const std::string &s)
{
    ini.WriteInteger(s, "IntraDayTimePeriod", c.BarMinutes);
    ini.WriteBool(s, "IntraDay", c.IntraDay);
    WritePeriodFlags(c, ini, s);
    ini.WriteBool(s, "TCI", c.TCIOn);
    ini.WriteBool(s, "JOLV", c.JolvOn);
    ini.WriteBool(s, "ZARVOPLUS", c.ZarvoPlusOn);
    ini.WriteBool(s, "TCIsystem", c.TCIsystemOn);
    WriteTurningPointKeys(c, ini, s);
}

void WritePerPeriodKeys(TMDIChild &c, TCustomIniFile &ini, const std::string &s,
                        const std::function<std::string(int)> &notePath,
                        std::vector<NoteText> &notes)
{
    ini.WriteBool(s, "IntraDay", c.IntraDay);
    ini.WriteInteger(s, "IntraDayTimePeriod", c.BarMinutes);
    WritePeriodFlags(c, ini, s);
    ini.WriteInteger(s, "WorM", c.WorM);
    ini.WriteBool(s, "LogScale", c.Chart1->RightAxis->Logarithmic());
    ini.WriteInteger(s, "Candlesticks", c.Bars ? static_cast<int>(c.Bars->CandleStyle) : 1);
    ini.WriteBool(s, "InvertedPrices", c.Chart1->RightAxis->Inverted());
    PlacedKeys placed;
    const auto study = [&](const char *key, bool on) {
        ini.WriteBool(s, key, on);
        placed.keys.push_back(key);
    };
    const auto tools = [&](const char *countKey) {
        WriteToolList(c, ini, s, countKey);
        placed.keys.push_back(countKey);
    };
    study("JolvProjection", c.JolvProjectionOn);
    study("MA1", c.MA1On);
    study("MA2", c.MA2On);
    study("MA3", c.MA3On);
    study("BOLL", c.BOLLOn);
    study("FIB", c.FIBOn);

    for (const char *list :
         {"FIBTIMECOUNT", "FIBTIME2COUNT", "FIBTIME3COUNT", "FIBPRICECOUNT", "FIBPRICEextCOUNT",
          "ELLIOTTWAVECount", "FIBAPPCOUNT", "FIBATPCOUNT", "FIBEXTCOUNT"})
        tools(list);
    study("KELTNER", c.KELTNEROn);
    tools("ANDREWSLINESCOUNT");
    for (const ToolKind &kind : ToolKinds())
        if (!kind.countKey.empty() && !placed.Has(kind.countKey))
            WriteToolList(c, ini, s, kind.countKey);

    study("STOCHASTIC", c.STOCHASTICOn);
    study("VOLOI", c.VOLOIOn);
    study("VOLIT", c.VOLITOn);
    study("RSI", c.RSIOn);
    study("DMI", c.DMIOn);
    study("MACD", c.MACDOn);
    study("PARA", c.PARAOn);
    study("CCI", c.CCIOn);
    study("ADX", c.ADXOn);
    ini.WriteBool(s, "UseParaZarvoP", c.UseParaZarvoP);
    study("Momentum", c.MomentumOn);
    study("KeyReversalDay", c.KeyReversalDayOn);
    study("SWING", c.SWINGOn);
    study("MFI", c.MFIOn);
    for (const StudyKind &kind : StudyKinds())
        if (!kind.key.empty() && kind.flag && !placed.Has(kind.key))
            ini.WriteBool(s, kind.key, kind.flag(c));
    ini.WriteInteger(s, "ThisMaxP", c.ThisMaxP);
    ini.WriteInteger(s, "ThisMaxS", c.ThisMaxS);

    ini.WriteBool(s, "TCI", c.TCIOn);
    ini.WriteBool(s, "JOLV", c.JolvOn);
    ini.WriteBool(s, "ZARVOPLUS", c.ZarvoPlusOn);
    ini.WriteBool(s, "TCIsystem", c.TCIsystemOn);
    ini.WriteBool(s, "DDS", c.DDSOn);
    ini.WriteBool(s, "DDSthird", c.DDSthirdOn);
    ini.WriteInteger(s, "DDSX1", c.DDSX1);
    ini.WriteString(s, "DDSY1", c.DDSY1);
    ini.WriteString(s, "DDSZ1", c.DDSZ1);
    // Counters of points 4, 3, 2 and 1, as text that reads back as an integer.
    ini.WriteString(s, "DDSmoveflag4", IntToStr(c.DDSMoveFlags[0]));
    ini.WriteString(s, "DDSmoveflag3", IntToStr(c.DDSMoveFlags[1]));
    ini.WriteString(s, "DDSmoveflag2", IntToStr(c.DDSMoveFlags[2]));
    ini.WriteString(s, "DDSmoveflag1", IntToStr(c.DDSMoveFlags[3]));
    WriteTurningPointKeys(c, ini, s);

    WriteTrendLines(c, ini, s);
    WriteNotes(c, ini, s, notePath, notes);
    WriteWhatIf(c, ini, s);
}

void WriteTrendLines(const TMDIChild &c, TCustomIniFile &ini, const std::string &s)
{
    const std::string section = Format("%s %s", s, "TrLines279");
    ini.EraseSection(section);
    const int n = c.ChartTool1 ? c.ChartTool1->LineCount() : 0;
    ini.WriteInteger(section, "Count", n);
    for (int i = 0; i < n; ++i) {
        const charting::TDrawLine &line = *c.ChartTool1->Line(i);
        double x0 = line.X0, x1 = line.X1, dated = 0;
        const TDateTime start = DateAt(c.LineStartDates, static_cast<size_t>(i));
        const TDateTime end = DateAt(c.LineEndDates, static_cast<size_t>(i));
        // A line whose dates are known is stored by its dates, so that it keeps its days in
        // any period; otherwise by its bar positions.
        if (start > 0 && end > 0) {
            x0 = start;
            x1 = end;
            dated = 1;
        }
        ini.WriteString(section, Format("Line%d", i),
                        Format("%g,%g,%g,%g,%g", x0, line.Y0, x1, line.Y1, dated));
    }
}

void WriteNotes(const TMDIChild &c, TCustomIniFile &ini, const std::string &s,
                const std::function<std::string(int)> &notePath, std::vector<NoteText> &notes)
{
    const std::string section = Format("%s %s", s, "Notes");
    const size_t slotCount = c.Notes.size();
    ini.EraseSection(section);
    int k = 0;
    for (size_t i = 0; i < slotCount; ++i) {
        const charting::TChartShape *note = c.Notes[i].get();
        if (!note)
            continue;
        double x0 = note->X0();
        int tag = note->Tag;
        const TDateTime date = DateAt(c.NoteDates, i);
        if (tag > 0 && date > 0) {
            x0 = date;
            tag = 1;
        }
        // Corners and tag with 15 significant digits, so that four-decimal prices and the
        // time of day of an intraday note survive the save.
        ini.WriteString(section, Format("Note%d", k),
                        Format("%g,%g,%g,%g,%g,%d", x0, note->Y0(), note->X1(), note->Y1(),
                               static_cast<double>(tag), note->Style()));
        TStringList text;
        for (const std::string &line : note->Text())
            text.Add(line);
        notes.push_back({notePath(k), text.Text()});
        ++k;
    }
    ini.WriteInteger(section, "Count", k);
}

void WriteWhatIf(const TMDIChild &c, TCustomIniFile &ini, const std::string &s)
{
    const auto &v = c.WhatIfValues;
    ini.WriteString(s, "WhatIf", Format("%g,%g,%g,%g,%g", v[0], v[1], v[2], v[3], v[4]));
}

void SetTemplateSwingLimit(TMDIChild &c, double limit)
{
    c.setProperty(kTemplateSwingLimit, limit > 0 ? QVariant(limit) : QVariant());
}

double TemplateSwingLimit(const TMDIChild &c)
{
    return c.property(kTemplateSwingLimit).toDouble();
}

double ReadSwingLimit(const TMDIChild &c, double fallback)
{
    if (const double carried = TemplateSwingLimit(c); carried > 0)
        return carried;
    try {
        TIniFile ini(OwnLimitFile(c));
        return ini.ReadFloat(OwnSection(c), "SwingLIMIT", fallback);
    } catch (const std::exception &) {
        return fallback;
    }
}

void WriteSwingLimit(TMDIChild &c, double limit)
{
    TIniFile ini(c.ChartFilePath(c.SymbolFile, c.PeriodSuffix));
    ini.WriteFloat(OwnSection(c), "SwingLIMIT", limit);
    SetTemplateSwingLimit(c, 0);
}

} // namespace chart_ini
