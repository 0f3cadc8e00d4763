#include "turning_point_commands.h"

#include "chart/TMDIChild.h"
#include "chart_windows.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "shell/command_table.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "timingview/TfrmZarvo.h"
#include "ui/messagebox.h"

#include <algorithm>
#include <string>
#include <vector>

namespace commands
{

namespace
{
constexpr int kEsignalData = 12;

// The symbol column of an item line (6 characters from column 22, 13 for eSignal data) without
// its trailing blanks and its leading " @:*".
std::string SetupSymbol(const std::string &line)
{
    const size_t width = DataType == kEsignalData ? 13 : 6;
    std::string symbol = line.size() > 21 ? TrimRight(line.substr(21, width)) : std::string();
    const size_t first = symbol.find_first_not_of(" @:*");
    return first == std::string::npos ? std::string() : symbol.substr(first);
}

void ZarvoSetup1Click(TMainForm &main)
{
    if (TMDIChild *c = ActiveChart(main)) {
        ZarvoSetupName = Format("%-20.20s", c->ChartName);
        ZarvoSetupSymbol = SetupSymbol(c->ChartName);
    }
    TfrmZarvo::Instance(main).ShowModal();
    ForEveryChart(main, [](TMDIChild &c) {
        c.Chart1->Repaint();
        c.UpdateChartTitles();
    });
    // The chart in front takes the keyboard back: a box that the repaint of the setup's OK
    // raised over the dialog leaves, once both have gone, no window with the keyboard.
    main.activateWindow();
    if (TMDIChild *c = ActiveChart(main))
        c->Chart1->setFocus(Qt::ActiveWindowFocusReason);
}

// One term command: its series cleared, then the term switched, or the setup dialog when the
// chart has no market chosen yet and the term is on.
void TermCommand(TMainForm &main, charting::TPointSeries *TMDIChild::*series, bool TMDIChild::*flag)
{
    TMDIChild *c = ActiveChart(main);
    if (!c)
        return;
    (c->*series)->Clear();
    if (c->Reference < 0 && c->*flag)
        ZarvoSetup1Click(main);
    else
        c->*flag = !(c->*flag);
    main.UpdateMenuItems();
    c->Chart1->Repaint();
    c->UpdateChartTitles();
}

// Whether a shown term has a point with a sign (set to a high or a low) among the records its
// latest request wrote; record 0 is the header.
template <class P> bool HasSignedPoint(const std::vector<P> &records, int count, bool shown)
{
    if (!shown)
        return false;
    const int end = std::min<int>(count, static_cast<int>(records.size()));
    for (int r = 1; r < end; ++r)
        if (records[static_cast<size_t>(r)].Sign != 0)
            return true;
    return false;
}

// The period of a chart in the words of a message.
const char *PeriodWord(const TMDIChild &c)
{
    if (c.IntraDay)
        return "intraday";
    if (c.Weekly)
        return "weekly";
    if (c.Monthly)
        return "monthly";
    if (c.Quarterly)
        return "quarterly";
    if (c.Yearly)
        return "yearly";
    return "daily";
}

// Why the chart shows no STD DEV bars, which are the date windows of its long- and medium-term
// turning points; empty when it shows some of those points. A term counts only where its points
// are placed: the long term on daily, weekly and monthly charts, the medium term on daily and
// weekly ones.
std::string NoStdDevBarsReason(const TMDIChild &c)
{
    const std::string name = TrimRight(c.ChartName) + "\r";
    if (c.Reference < 0)
        return name + "has no " + (c.Stock ? "industry group" : "market") +
               " chosen for its turning points, so it shows no STD DEV bars: they are the date "
               "windows of the long- and medium-term turning points.\rChoose one with Turning "
               "Points > Zarvo Setup.";
    if (!c.ShowLNG && !c.ShowMDM)
        return name + "shows neither the long- nor the medium-term turning points, whose date "
                      "windows the STD DEV bars are.\rSwitch one on with Turning Points > Long "
                      "Term or Medium Term.";
    const bool lngPlaced = c.Daily || c.Weekly || c.Monthly;
    const bool mdmPlaced = c.Daily || c.Weekly;
    const bool lng = c.ShowLNG && lngPlaced;
    const bool mdm = c.ShowMDM && mdmPlaced;
    if (!lng && !mdm) {
        const std::string chart = name + "is a " + PeriodWord(c) + " chart, ";
        if (!lngPlaced)
            return chart + "which shows no long- or medium-term turning points, so it shows no "
                           "STD DEV bars: they are the date windows of those points.\rThey are "
                           "shown on daily and weekly charts, the long-term points on monthly "
                           "charts too.";
        return chart + "which shows no medium-term turning points, and its long-term points are "
                       "switched off, so it shows no STD DEV bars.\rSwitch them on with Turning "
                       "Points > Long Term, or see the medium-term points on a daily or weekly "
                       "chart.";
    }
    const char *terms = lng && mdm ? "long- or medium-term" : lng ? "long-term" : "medium-term";
    // On a monthly chart the medium-term points are not placed, whatever their marks.
    const std::string onlyLong =
        lng && !mdm && !mdmPlaced
            ? std::string(" (a ") + PeriodWord(c) + " chart shows no medium-term points)"
            : std::string();
    if ((!lng || c.LNGseries->Count() == 0) && (!mdm || c.MDMseries->Count() == 0))
        return name + "has no " + terms + " turning points in its bars" + onlyLong +
               ", so there are no STD DEV bars to show.";
    // A point's date window is drawn only once the point is known to be a high or a low, which
    // the inversion marks of the term give it.
    if (!HasSignedPoint(c.LngPoints, c.LngPointCount, lng) &&
        !HasSignedPoint(c.MdmPoints, c.MdmPointCount, mdm))
        return name + "has no " + terms + " turning point set to a high or a low" + onlyLong +
               ", so it shows no STD DEV bars: they are drawn only for such points.\r" +
               "Right-click a " + terms +
               " point and choose Set Point to High or Set Point to Low.";
    return {};
}

void ShowSTDDEVBars1Click(TMainForm &main)
{
    main.StdDevBars = !main.StdDevBars;
    RepaintEveryChart(main);
    main.UpdateMenuItems();
    // A switch that draws nothing on the chart in front says why.
    if (main.StdDevBars)
        if (TMDIChild *c = ActiveChart(main))
            if (const std::string why = NoStdDevBarsReason(*c); !why.empty())
                MessageBox(why, "Show STD DEV Bars", MB_OK | MB_ICONINFORMATION);
}
} // namespace

void InstallTurningPointCommands()
{
    InstallCommand({"ZarvoSetup1Click", {"ZarvoSetup1"}, {"OvcSpeedButton20"}, ZarvoSetup1Click});
    InstallCommand(
        {"IntermediateTerm1Click", {"IntermediateTerm1"}, {"OvcSpeedButton17"}, [](TMainForm &m) {
             TermCommand(m, &TMDIChild::IMTseries, &TMDIChild::ShowIMT);
         }});
    InstallCommand({"MediumTerm1Click", {"MediumTerm1"}, {"OvcSpeedButton18"}, [](TMainForm &m) {
                        TermCommand(m, &TMDIChild::MDMseries, &TMDIChild::ShowMDM);
                    }});
    InstallCommand({"LongTerm1Click", {"LongTerm1"}, {"OvcSpeedButton19"}, [](TMainForm &m) {
                        TermCommand(m, &TMDIChild::LNGseries, &TMDIChild::ShowLNG);
                    }});
    InstallCommand(
        {"ShowSTDDEVBars1Click", {"ShowSTDDEVBars1"}, {"OvcSpeedButton37"}, ShowSTDDEVBars1Click});
}

} // namespace commands
