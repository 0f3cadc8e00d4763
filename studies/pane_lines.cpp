#include "pane_lines.h"

#include "chart/TMDIChild.h"
#include "chart/pick.h"
#include "core/ini.h"
#include "study_common.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace charting;

namespace studies
{
namespace
{
// The line key with its number: "STO Line" + "3".
std::string LineKeyOf(const std::string &lineKey, int i)
{
    return lineKey + std::to_string(i);
}
} // namespace

TDrawLine ParsePaneLine(const std::string &text)
{
    std::array<double, 4> v{};
    size_t word = 0, pos = 0;
    while (word < v.size() && pos < text.size()) {
        while (pos < text.size() && text[pos] == ',')
            ++pos;
        if (pos >= text.size())
            break;
        const size_t end = text.find(',', pos);
        const std::string w =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        v[word++] = std::strtod(w.c_str(), nullptr);
        pos = end == std::string::npos ? text.size() : end;
    }
    return {v[0], v[1], v[2], v[3]};
}

std::string FormatPaneLine(const TDrawLine &l)
{
    char text[128];
    const int n =
        std::snprintf(text, sizeof text, "%.15g,%.15g,%.15g,%.15g", l.X0, l.Y0, l.X1, l.Y1);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

std::unique_ptr<TDrawLineTool> MakePaneLineTool(TMDIChild &chart, TChartSeries *series)
{
    auto tool = std::make_unique<TDrawLineTool>();
    tool->SetParentChart(chart.Chart1);
    tool->Series = series;
    tool->Pen.Width = chart.ChartTool1 ? chart.ChartTool1->Pen.Width : 1;
    tool->Pen.Color = clRed;
    tool->EnableDraw = false;
    tool->EnableSelect = false;
    return tool;
}

void RestorePaneLines(TDrawLineTool &tool, TCustomIniFile &ini, const std::string &section,
                      const std::string &countKey, const std::string &lineKey)
{
    // Each line has a key of its own in the section: a count beyond the section's keys (a
    // damaged file, up to the largest int) is never walked to its end.
    const long long keys = static_cast<long long>(ini.ReadSection(section).size());
    const int count =
        static_cast<int>(std::min<long long>(ini.ReadInteger(section, countKey, 0), keys));
    for (int i = 0; i < count; ++i) {
        const TDrawLine l =
            ParsePaneLine(ini.ReadString(section, LineKeyOf(lineKey, i), "0,0,0,0"));
        // An entry that holds no line (missing, or all four numbers 0) is skipped; a line that
        // merely starts at bar 0 is kept.
        if (l.X0 == 0 && l.Y0 == 0 && l.X1 == 0 && l.Y1 == 0)
            continue;
        tool.AddLine(l.X0, l.Y0, l.X1, l.Y1);
    }
}

void StorePaneLines(const TDrawLineTool &tool, TCustomIniFile &ini, const std::string &section,
                    const std::string &countKey, const std::string &lineKey)
{
    ini.WriteInteger(section, countKey, tool.LineCount());
    for (int i = 0; i < tool.LineCount(); ++i)
        ini.WriteString(section, LineKeyOf(lineKey, i), FormatPaneLine(*tool.Line(i)));
}

PaneLineSet::PaneLineSet(TMDIChild &chart, TChartSeries *series, std::string prefix)
    : chart_(chart), prefix_(std::move(prefix)), tool_(MakePaneLineTool(chart, series))
{
    ReadIniQuietly(ChartIniPath(chart_), [this](TCustomIniFile &ini) {
        RestorePaneLines(*tool_, ini, chart_.IniSection, prefix_ + " LineCount", prefix_ + " Line");
    });
}

PaneLineSet::~PaneLineSet()
{
    // The pane goes in line mode: its mode and prompt on the chart go with it.
    if (tool_->EnableDraw && chart_.ChartTool2)
        chart::EndPick(chart_, chart::PickKind::PaneLines);
    WriteIniQuietly(ChartIniPath(chart_), [this](TCustomIniFile &ini) {
        // A pane that never had a line leaves the chart INI as it was.
        if (tool_->LineCount() == 0 && !ini.ValueExists(chart_.IniSection, prefix_ + " LineCount"))
            return;
        StorePaneLines(*tool_, ini, chart_.IniSection, prefix_ + " LineCount", prefix_ + " Line");
    });
}

} // namespace studies
