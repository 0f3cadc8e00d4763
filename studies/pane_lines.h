#pragma once
// The user lines of a study pane (stochastic, volume and open interest, momentum, money flow):
// a draw-line tool bound to one of the study's series, with drawing and selection off until the
// study's "Line Mode" is ticked, and its lines stored in the chart's per-period INI under the
// study's count key and numbered line keys ("STO LineCount", "STO Line0" = "X0,Y0,X1,Y1").
// The study's constructor restores the lines and its destructor stores them.
#include "charting/Charting.h"

#include <memory>
#include <string>

class TCustomIniFile;
class TMDIChild;

namespace studies
{

// The four numbers of a stored line: the words of `text` split at commas (a run of commas is
// one separator, leading commas are skipped), each read as its longest leading decimal number
// (0 when it has none); missing words are 0.
charting::TDrawLine ParsePaneLine(const std::string &text);
// "%g,%g,%g,%g" of the line (15 significant digits).
std::string FormatPaneLine(const charting::TDrawLine &line);

// The line tool of a pane study on the chart, bound to `series`: red, as wide as the chart's own
// trend lines, drawing and selection off.
std::unique_ptr<charting::TDrawLineTool> MakePaneLineTool(TMDIChild &chart,
                                                          charting::TChartSeries *series);

// Restores the stored lines into `tool` (the count key bounds the entries read; an entry that
// is missing or all zeros is skipped) and stores them back (count, then one key per line;
// keys of an earlier, longer store stay but are never read again).
void RestorePaneLines(charting::TDrawLineTool &tool, TCustomIniFile &ini,
                      const std::string &section, const std::string &countKey,
                      const std::string &lineKey);
void StorePaneLines(const charting::TDrawLineTool &tool, TCustomIniFile &ini,
                    const std::string &section, const std::string &countKey,
                    const std::string &lineKey);

// The user lines of one pane study on a chart: the tool bound to `series`, its lines restored
// from the chart INI at creation and stored back when the set goes (keys "<prefix> LineCount"
// and "<prefix> Line<n>").
class PaneLineSet
{
  public:
    PaneLineSet(TMDIChild &chart, charting::TChartSeries *series, std::string prefix);
    ~PaneLineSet();
    PaneLineSet(const PaneLineSet &) = delete;
    PaneLineSet &operator=(const PaneLineSet &) = delete;

    charting::TDrawLineTool *Tool() const { return tool_.get(); }

  private:
    TMDIChild &chart_;
    std::string prefix_;
    std::unique_ptr<charting::TDrawLineTool> tool_;
};

} // namespace studies
