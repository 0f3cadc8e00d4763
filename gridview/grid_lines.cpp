#include "grid_lines.h"

#include "astro/astro.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/kinds.h"
#include "core/datetime.h"
#include "shell/main_form.h"
#include "ui/menu.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>

using namespace charting;

namespace gridview
{
namespace
{
constexpr const char *kGRBO = "GRBO";
constexpr const char *kRBOG = "RBOG";
constexpr const char *kOGRB = "OGRB";

// A bar whose X label is not a whole-day serial: that bar's step draws no line.
struct BadDateLabel : std::runtime_error {
    BadDateLabel() : std::runtime_error("bar label is not a date") {}
};

int DateOf(const TMDIChild &c, int bar)
{
    const std::string &label = c.Bars->XLabel(bar);
    int serial = 0;
    const char *end = label.data() + label.size();
    const auto [at, ec] = std::from_chars(label.data(), end, serial);
    if (ec != std::errc() || at != end || label.empty())
        throw BadDateLabel();
    return serial;
}

enum class Step { Next, End };

// Moves `i` forward while the date of bar i lies before `target`, stopping as soon as i passes
// `limit`. False when the last bar is reached without meeting the target.
bool Scan(const TMDIChild &c, int &i, int target, double limit)
{
    const int last = c.Bars->Count() - 1;
    while (DateOf(c, i) < target) {
        if (i >= last)
            return false;
        ++i;
        if (i > limit)
            break;
    }
    return true;
}

void DrawLine(TMDIChild &c, int bar, const char *sequence, int k)
{
    TChartCanvas &canvas = *c.Chart1->Canvas;
    const char letter = SequenceLetter(sequence, k);
    const TColor colour = static_cast<TColor>(LetterColour(letter));
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = colour;
    // The hidden left axis spans the price pane from 0 to 1000.
    const int x = c.Bars->CalcXPos(bar);
    const int y10 = c.Chart1->LeftAxis->CalcYPosValue(10);
    const int yTop = c.Chart1->LeftAxis->CalcYPosValue(1000);
    const int w = canvas.TextWidth("X");
    if (c.Bars->CloseValues[bar] == 0) {
        canvas.MoveTo(x, y10);
        canvas.LineTo(x, yTop + 2 * w);
    } else {
        // A gap of 10 pixels below the bar's low and above its high.
        const int yLow = c.Chart1->RightAxis->CalcYPosValue(c.Bars->LowValues[bar]);
        const int yHigh = c.Chart1->RightAxis->CalcYPosValue(c.Bars->HighValues[bar]);
        canvas.MoveTo(x, y10);
        canvas.LineTo(x, yLow + 10);
        canvas.MoveTo(x, yHigh - 10);
        canvas.LineTo(x, yTop + 2 * w);
    }
    canvas.Font.Color = colour;
    const std::string text(1, letter);
    canvas.TextOut(x - canvas.TextWidth(text) / 2, yTop, text);
}

bool MoonLinesOn(const TMDIChild &c)
{
    const TMainForm *main = c.Owner();
    const TMenuItem *item = main ? main->Menu("MoonLines1") : nullptr;
    return item && item->Checked();
}

// The frame every painter shares: the chart's automatic repaint off while it draws and as it
// was afterwards, a clear brush, the hourglass while the bars are walked. `step` handles bar i
// and may move i on itself; an error in one bar's step costs that bar its line only.
// A step passes over, without reading it, every bar outside [low(min, max), high(min, max)]
// (bottom-axis minimum and maximum); the walk starts at the first bar inside and ends after
// the last, since those steps would do nothing.
template <class Low, class High, class StepFn>
void Walk(TMDIChild &c, bool guard, Low low, High high, StepFn step)
{
    TChart &chart = *c.Chart1;
    const bool autoRepaint = chart.AutoRepaint();
    chart.SetAutoRepaint(false);
    chart.Canvas->Brush.Style = bsClear;
    if (!guard || !c.Bars) {
        chart.SetAutoRepaint(autoRepaint);
        return;
    }
    c.setCursor(Qt::WaitCursor);
    const double min = chart.BottomAxis->Minimum();
    const double max = chart.BottomAxis->Maximum();
    const int count = c.Bars->Count();
    const double from = std::ceil(low(min, max));
    const double to = high(min, max);
    for (int i = from > 0 ? static_cast<int>(std::min<double>(from, count)) : 0;
         i < count - 1 && i <= to; ++i) {
        try {
            if (step(i, min, max) == Step::End)
                break;
        } catch (const BadDateLabel &) {
            // No line on this bar; the walk goes on.
        }
    }
    c.unsetCursor();
    chart.SetAutoRepaint(autoRepaint);
}

// The windows of the painters' steps.
constexpr auto kFromMinLess1 = [](double min, double) { return min - 1; };
constexpr auto kFromMinPlus1 = [](double min, double) { return min + 1; };
constexpr auto kToMaxPlus1 = [](double, double max) { return max + 1; };
constexpr auto kToMaxLess1 = [](double, double max) { return max - 1; };

// The lunar painters' step up to the month count: the bar of the next full moon, or the end.
bool ScanToFullMoon(TMDIChild &c, int &i, double max, int &months)
{
    if (!Scan(c, i, NextFullMoonDay(DateOf(c, i)), max - 1) || i > max - 1)
        return false;
    months = LunarMonths(DaysSince1900(DateOf(c, i)));
    return true;
}
} // namespace

int DaysSince1900(int serial)
{
    return std::abs(serial - 2); // 1900-01-01 is day 2
}

int LunarMonths(int days)
{
    return static_cast<int>(static_cast<int64_t>(days) * 1000000 / 29531124);
}

int YearsSince1600(int serial)
{
    int y, m, d;
    DecodeDate(serial, y, m, d);
    const int days = serial - static_cast<int>(EncodeDate(1600, m, d));
    return static_cast<int>(static_cast<int64_t>(days) * 4 / 1461);
}

int NextFullMoonDay(int serial)
{
    return astro::FullMoonDayAfter(serial);
}

namespace
{
// 1 for Monday to 7 for Sunday.
int IsoWeekday(int serial)
{
    return (DayOfWeek(serial) + 5) % 7 + 1;
}
} // namespace

int NextMonday(int serial)
{
    return serial + 8 - IsoWeekday(serial);
}

int FirstThursdayOfNextYear(int serial)
{
    int y, m, d;
    DecodeDate(serial, y, m, d);
    const int first = static_cast<int>(EncodeDate(y + 1, 1, 1));
    return first + (4 - IsoWeekday(first) + 7) % 7;
}

void MonthsSince1700(int serial, int &total, int &months)
{
    int y, m, d;
    DecodeDate(serial, y, m, d);
    const int month = d == DaysInAMonth(y, m) ? m + 1 : m;
    total = (y - 1700) * 12 + month - 2;
    months = ((month - 2) % 12 + 12) % 12;
}

char SequenceLetter(const char *sequence, int k)
{
    return sequence[((k % 4) + 4) % 4];
}

int LetterColour(char letter)
{
    switch (letter) {
    case 'G':
        return 0x008000;
    case 'R':
        return 0x0000FF;
    case 'B':
        return 0xFF0000;
    default:
        return 0x0080FF; // 'O'
    }
}

void DrawMoonLinesIntraday(TMDIChild &c)
{
    // Every bar from the first: where a line falls depends on the days scanned before it, and
    // only reading them tells whether the dates before the window rise.
    const auto first = [](double, double) { return 0.0; };
    const auto all = [](double, double) { return std::numeric_limits<double>::infinity(); };
    Walk(c, c.IntraDay && MoonLinesOn(c), first, all, [&](int &i, double min, double max) {
        if (!Scan(c, i, DateOf(c, i) + 1, max))
            return Step::End;
        if (i < min)
            return Step::Next;
        if (i > max)
            return Step::End;
        DrawLine(c, i, kGRBO, DaysSince1900(DateOf(c, i)) % 4);
        return Step::Next;
    });
}

void DrawMoonLinesOrlek(TMDIChild &c)
{
    const bool orlek = c.Owner() && c.Owner()->OrlekLines;
    Walk(c, c.Daily && orlek, kFromMinLess1, kToMaxPlus1, [&](int &i, double, double max) {
        if (!Scan(c, i, NextMonday(DateOf(c, i)), max - 1) || i > max - 1)
            return Step::End;
        DrawLine(c, i, kGRBO, DaysSince1900(DateOf(c, i)) % 4);
        return Step::Next;
    });
}

void DrawMoonLinesDaily(TMDIChild &c)
{
    Walk(c, c.Daily && MoonLinesOn(c), kFromMinLess1, kToMaxPlus1, [&](int &i, double, double max) {
        int n = 0;
        if (!ScanToFullMoon(c, i, max, n))
            return Step::End;
        DrawLine(c, i, kGRBO, n % 4);
        return Step::Next;
    });
}

void DrawMoonLinesMedium(TMDIChild &c)
{
    Walk(c, c.Weekly && MoonLinesOn(c), kFromMinLess1, kToMaxLess1,
         [&](int &i, double, double max) {
             int n = 0;
             if (!ScanToFullMoon(c, i, max, n))
                 return Step::End;
             if ((n + 2) % 3 == 0)
                 DrawLine(c, i, kRBOG, (3 * n + 2) % 4);
             return Step::Next;
         });
}

void DrawMoonLinesLong(TMDIChild &c)
{
    Walk(c, (c.Weekly || c.Monthly) && MoonLinesOn(c), kFromMinLess1, kToMaxLess1,
         [&](int &i, double, double max) {
             if (!Scan(c, i, FirstThursdayOfNextYear(DateOf(c, i)), max - 1) || i > max - 1)
                 return Step::End;
             DrawLine(c, i, kOGRB, YearsSince1600(DateOf(c, i)) % 4);
             return Step::Next;
         });
}

void DrawMoonLinesSltd(TMDIChild &c)
{
    Walk(c, (c.Monthly || c.Quarterly) && MoonLinesOn(c), kFromMinPlus1, kToMaxLess1,
         [&](int &i, double, double) {
             int total = 0, months = 0;
             MonthsSince1700(DateOf(c, i), total, months);
             // A 57-month line takes the same colour on both periods: the quarterly bar two
             // months after the monthly one.
             if (c.Quarterly && total % 57 == 44)
                 DrawLine(c, i, kOGRB, months % 4);
             else if (!c.Quarterly && total % 57 == 42)
                 DrawLine(c, i, kOGRB, (months + 2) % 4);
             return Step::Next;
         });
}

void DrawColourGridLines(TMDIChild &c)
{
    const TMainForm *main = c.Owner();
    if (!main || !c.Chart1)
        return;
    c.WorM = main->ColorLinesMode;
    const bool moon = MoonLinesOn(c);
    TCanvasStateGuard keep(*c.Chart1->Canvas);
    if (c.IntraDay && moon)
        DrawMoonLinesIntraday(c);
    // Week lines first, so that a lunar line on the same bar is drawn over its week line.
    if (c.Daily && main->OrlekLines)
        DrawMoonLinesOrlek(c);
    if (c.Daily && moon)
        DrawMoonLinesDaily(c);
    if (c.Weekly && moon && c.WorM == 1)
        DrawMoonLinesMedium(c);
    if (c.Weekly && moon && c.WorM == 2)
        DrawMoonLinesLong(c);
    if (c.Monthly && moon && main->SltdLinesMode == 1)
        DrawMoonLinesLong(c);
    if (c.Monthly && moon && main->SltdLinesMode == 2)
        DrawMoonLinesSltd(c);
    if (c.Quarterly && moon)
        DrawMoonLinesSltd(c);
}

void Install()
{
    // The price series' after-draw pass has lifted the series' clip (the lines reach above and
    // below the series area) before it calls this step.
    InstalledChartHandlers().ColourGridLines = DrawColourGridLines;
}

} // namespace gridview
