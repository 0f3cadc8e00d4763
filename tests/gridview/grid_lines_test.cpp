// Colour grid lines on charts of each period: which bars carry a line, in which colour and
// letter, on price bars and on the blank bars after the last one; and the cycle arithmetic on
// the dates where it matters.
#include "astro/astro.h"
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/kinds.h"
#include "core/datetime.h"
#include "core/files.h"
#include "gridview/grid_lines.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/fake_bars.h"
#include "tests/support/program_test.h"
#include "ui/menu.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
using fake_bars::gBars;
ReaderBar Bar(TDateTime day, int time, float mid)
{
    ReaderBar b{};
    int y, m, d;
    DecodeDate(day, y, m, d);
    b.year = y;
    b.month = m;
    b.day = d;
    b.date = y * 10000 + m * 100 + d;
    b.time = time;
    b.open = mid;
    b.high = mid + 1;
    b.low = mid - 1;
    b.close = mid + 0.5f;
    b.volume = 1000;
    return b;
}

// A reader bar for every weekday from `first` to `last`, prices in a zigzag between 100 and
// 110 that turns every `leg` bars, so that every bar (and every longer-period bar made of them)
// leaves room above or below it in the pane.
std::vector<ReaderBar> Weekdays(TDateTime first, TDateTime last, int leg = 20)
{
    std::vector<ReaderBar> out;
    int k = 0;
    for (TDateTime day = first; day <= last; day += 1) {
        const int dow = DayOfWeek(day);
        if (dow == 1 || dow == 7)
            continue;
        const int phase = k++ % (2 * leg);
        const int up = phase < leg ? phase : 2 * leg - phase;
        out.push_back(
            Bar(day, 0, 100.0f + 10.0f * static_cast<float>(up) / static_cast<float>(leg)));
    }
    return out;
}

std::string Iso(int serial)
{
    int y, m, d;
    DecodeDate(serial, y, m, d);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

struct Line {
    std::string date;
    char letter;
    bool operator==(const Line &o) const { return date == o.date && letter == o.letter; }
};
std::ostream &operator<<(std::ostream &os, const Line &l)
{
    return os << l.date << " " << l.letter;
}

// Whether a pixel shows a letter's colour, exactly (lines) or blended into the black background
// (the edges of a letter's strokes).
bool Shade(const QColor &c, int ref, bool blended)
{
    const QColor full(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
    if (!blended)
        return c == full;
    const double t = std::max({c.red(), c.green(), c.blue()}) /
                     static_cast<double>(std::max({full.red(), full.green(), full.blue()}));
    if (t < 0.3)
        return false;
    return std::abs(c.red() - t * full.red()) < 40 && std::abs(c.green() - t * full.green()) < 40 &&
           std::abs(c.blue() - t * full.blue()) < 40;
}

char LetterOfPixel(const QColor &c, bool blended = false)
{
    for (char letter : {'G', 'R', 'B', 'O'}) {
        const int ref = gridview::LetterColour(letter);
        if (Shade(c, ref, blended))
            return letter;
    }
    return 0;
}

struct GridChart : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMDIChild> chart;
    const std::string line = "Test Item            TST";

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString());
        SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
        DataType = 1;
        DataFolder = dir.path().toStdString();
        ReaderTable = TReaderTable{};
        fake_bars::Bind(ReaderTable);
        form = std::make_unique<TMainForm>();
        MaxP = 400;
        MaxS = 20;
        form->BackgroundColor = 0;
        if (!form->ItemList)
            form->ItemList = std::make_unique<TStringList>();
        form->ItemList->Add(line);
        form->ComboBox1->addItem(QString::fromStdString(line));
        form->ComboBox1->setCurrentIndex(0);
        TciReportRunning = ZarvoPlusReportRunning = JolvReportRunning = false;
    }
    void TearDown() override
    {
        if (chart)
            chart->close();
        chart.reset();
        form.reset();
        ReaderTable = TReaderTable{};
        ReleaseProgram();
    }

    // Opens the chart of `bars` in the period ("" daily, "~W", "~M", "~Q", "~Y", "~I60") with
    // the main window's grid-line settings.
    void Open(std::vector<ReaderBar> bars, const std::string &period, bool moonLines,
              bool orlek = false, int weeklyMode = 1, int monthlyMode = 1)
    {
        gBars = std::move(bars);
        form->Menu("MoonLines1")->SetChecked(moonLines);
        form->OrlekLines = orlek;
        form->ColorLinesMode = weeklyMode;
        form->SltdLinesMode = monthlyMode;
        form->PendingPeriod = period;
        chart = std::make_unique<TMDIChild>(form.get());
        chart->setWindowTitle(QString::fromStdString(line));
        chart->resize(1400, 500);
        chart->show();
        QCoreApplication::processEvents();
        chart->FormActivate(chart.get());
        ASSERT_TRUE(chart->Bars);
    }

    // Shows bars min..max (blank bars appended beyond the last one, as scrolling does).
    void Window(double min, double max)
    {
        chart->Chart1->BottomAxis->SetMinMax(min, max);
        chart->Chart1Scroll();
        chart->Chart1->BottomAxis->SetMinMax(min, max);
    }

    QImage Grab()
    {
        for (int i = 0; i < 3; ++i) {
            chart->Chart1->Repaint();
            QCoreApplication::processEvents();
        }
        return chart->Chart1->grab().toImage();
    }

    int Count() const { return chart->Bars->Count(); }
    // The last bar with a price (blank bars follow it).
    int LastPriced() const
    {
        int bar = Count() - 1;
        while (bar > 0 && chart->Bars->CloseValues[bar] == 0)
            --bar;
        return bar;
    }
    int DateOf(int bar) const { return std::stoi(chart->Bars->XLabel(bar)); }
    int YTop() const { return chart->Chart1->LeftAxis->CalcYPosValue(1000); }
    int Y10() const { return chart->Chart1->LeftAxis->CalcYPosValue(10); }
    int YPrice(double v) const { return chart->Chart1->RightAxis->CalcYPosValue(v); }
    bool Blank(int bar) const { return chart->Bars->CloseValues[bar] == 0; }

    // A row of the bar's column that a line covers: between the letter and the gap above the
    // bar, or between the gap below the bar and the pane's bottom, or anywhere on a blank bar.
    int SampleRow(int bar) const
    {
        const int top = YTop() + 25; // below the letter and the line's top end
        if (Blank(bar))
            return (top + Y10()) / 2;
        const int high = YPrice(chart->Bars->HighValues[bar]) - 10;
        const int low = YPrice(chart->Bars->LowValues[bar]) + 10;
        if (high - top >= 4)
            return (top + high) / 2;
        if (Y10() - low >= 4)
            return (low + Y10()) / 2;
        return -1;
    }

    // The bars of the window that carry a line, with the line's letter.
    std::vector<Line> Lines(const QImage &img)
    {
        std::vector<Line> out;
        const auto *axis = chart->Chart1->BottomAxis;
        const int first = std::max(0, static_cast<int>(std::ceil(axis->Minimum())));
        const int last = std::min(Count() - 1, static_cast<int>(std::floor(axis->Maximum())));
        for (int bar = first; bar <= last; ++bar) {
            const int y = SampleRow(bar);
            EXPECT_GE(y, 0) << "no free row at bar " << bar;
            if (y < 0)
                continue;
            if (char letter = LetterOfPixel(img.pixelColor(chart->Bars->CalcXPos(bar), y)))
                out.push_back({Iso(DateOf(bar)), letter});
        }
        return out;
    }

    int BarOf(const std::string &iso) const
    {
        for (int bar = 0; bar < Count(); ++bar)
            if (Iso(DateOf(bar)) == iso)
                return bar;
        ADD_FAILURE() << "no bar dated " << iso;
        return 0;
    }

    // Pixels of the letter's colour in the box of the letter above the bar.
    int LetterPixels(const QImage &img, int bar, char letter)
    {
        const int x = chart->Bars->CalcXPos(bar);
        int n = 0;
        for (int y = YTop(); y < YTop() + 14; ++y)
            for (int dx = -8; dx <= 8; ++dx)
                if (LetterOfPixel(img.pixelColor(x + dx, y), true) == letter)
                    ++n;
        return n;
    }
};

struct PeriodCase {
    const char *name;
    TDateTime first, last; // reader bars on every weekday between
    int leg;
    const char *period;
    bool moonLines, orlek;
    int weeklyMode, monthlyMode;
    std::vector<Line> expected;
};

TEST_F(GridChart, BarsCarryingALineForEachCycleKind)
{
    const TDateTime y1999 = EncodeDate(1999, 7, 5), e2001 = EncodeDate(2001, 12, 14);
    const TDateTime y2000 = EncodeDate(2000, 1, 3), m2008 = EncodeDate(2008, 6, 27);
    // Monthly and longer bars from prices that turn every two years.
    const int slow = 500;
    const std::vector<PeriodCase> cases = {
        // Full moons of 1999 to 2001 (UT); the line is on the weekly bar (labelled Friday)
        // of the full moon, every third lunar month, the colours in turn.
        {"weekly, medium",
         y1999,
         e2001,
         20,
         "~W",
         true,
         false,
         1,
         1,
         {{"1999-07-30", 'G'},
          {"1999-10-29", 'R'},
          {"2000-01-21", 'B'},
          {"2000-04-21", 'O'},
          {"2000-07-21", 'G'},
          {"2000-10-13", 'R'},
          {"2001-01-12", 'B'},
          {"2001-04-13", 'O'},
          {"2001-07-06", 'G'},
          {"2001-10-05", 'R'}}},
        // The first weekly bar on or after the year's first Thursday (2000-01-06, 2001-01-04).
        {"weekly, long",
         y1999,
         e2001,
         20,
         "~W",
         true,
         false,
         2,
         1,
         {{"2000-01-07", 'B'}, {"2001-01-05", 'O'}}},
        {"weekly, mode 3", y1999, e2001, 20, "~W", true, false, 3, 1, {}},
        {"weekly, lines off", y1999, e2001, 20, "~W", false, true, 1, 1, {}},
        // Monthly bars are labelled with the month's last day: each January after the first.
        {"monthly, long",
         y2000,
         m2008,
         slow,
         "~M",
         true,
         false,
         1,
         1,
         {{"2001-01-31", 'O'},
          {"2002-01-31", 'G'},
          {"2003-01-31", 'R'},
          {"2004-01-31", 'B'},
          {"2005-01-31", 'O'},
          {"2006-01-31", 'G'},
          {"2007-01-31", 'R'},
          {"2008-01-31", 'B'}}},
        // The 57-month cycle: October 2002 and July 2007 on monthly charts, two months later
        // on quarterly charts, in the same colours.
        {"monthly, SLTD",
         y2000,
         m2008,
         slow,
         "~M",
         true,
         false,
         1,
         2,
         {{"2002-10-31", 'B'}, {"2007-07-31", 'O'}}},
        {"quarterly",
         y2000,
         m2008,
         slow,
         "~Q",
         true,
         false,
         1,
         1,
         {{"2002-12-31", 'B'}, {"2007-09-30", 'O'}}},
        {"yearly", y2000, m2008, slow, "~Y", true, true, 2, 1, {}},
    };
    for (const PeriodCase &c : cases) {
        SCOPED_TRACE(c.name);
        Open(Weekdays(c.first, c.last, c.leg), c.period, c.moonLines, c.orlek, c.weeklyMode,
             c.monthlyMode);
        Window(0, LastPriced());
        EXPECT_EQ(Lines(Grab()), c.expected);
        chart->close();
        chart.reset();
        QCoreApplication::processEvents();
    }
}

TEST_F(GridChart, DailyLunarAndWeekLinesIntoTheBlankBars)
{
    // Weekdays from 2004-01-05 to 2004-06-18, then blank bars to the window's end. The full
    // moons of 2004 (UT): Jan 7, Feb 6, Mar 6 (a Saturday: the line is on Monday), Apr 5,
    // May 4, Jun 3 and Jul 2, which falls on a blank bar.
    Open(Weekdays(EncodeDate(2004, 1, 5), EncodeDate(2004, 6, 18)), "", true);
    Window(0, 140);
    const std::vector<Line> lunar = {{"2004-01-07", 'B'}, {"2004-02-06", 'O'}, {"2004-03-08", 'G'},
                                     {"2004-04-05", 'R'}, {"2004-05-04", 'B'}, {"2004-06-03", 'O'},
                                     {"2004-07-02", 'G'}};
    QImage img = Grab();
    EXPECT_EQ(Lines(img), lunar);
    for (const Line &l : lunar)
        EXPECT_GT(LetterPixels(img, BarOf(l.date), l.letter), 3) << l;

    // A price bar's line leaves 10 pixels free below and above the bar; a blank bar's line
    // runs through.
    const int priced = BarOf("2004-04-05");
    ASSERT_FALSE(Blank(priced));
    const int x = chart->Bars->CalcXPos(priced);
    EXPECT_EQ(LetterOfPixel(img.pixelColor(x, YPrice(chart->Bars->LowValues[priced]) + 5)), 0);
    EXPECT_EQ(LetterOfPixel(img.pixelColor(x, YPrice(chart->Bars->HighValues[priced]) - 5)), 0);
    const int blank = BarOf("2004-07-02");
    ASSERT_TRUE(Blank(blank));
    const int bx = chart->Bars->CalcXPos(blank);
    int covered = 0;
    for (int y = YTop() + 25; y < Y10() - 2; ++y)
        covered += LetterOfPixel(img.pixelColor(bx, y)) == 'G';
    EXPECT_EQ(covered, Y10() - 2 - (YTop() + 25));

    // With the week lines as well: every Monday, coloured by its day count, and the lunar
    // line over the week line where both fall on one bar (Monday 2004-04-05, week G, lunar R).
    chart->close();
    chart.reset();
    Open(Weekdays(EncodeDate(2004, 1, 5), EncodeDate(2004, 4, 16)), "", true, true);
    Window(0, LastPriced());
    const std::vector<Line> both = {
        {"2004-01-07", 'B'}, {"2004-01-12", 'G'}, {"2004-01-19", 'O'}, {"2004-01-26", 'B'},
        {"2004-02-02", 'R'}, {"2004-02-06", 'O'}, {"2004-02-09", 'G'}, {"2004-02-16", 'O'},
        {"2004-02-23", 'B'}, {"2004-03-01", 'R'}, {"2004-03-08", 'G'}, {"2004-03-15", 'O'},
        {"2004-03-22", 'B'}, {"2004-03-29", 'R'}, {"2004-04-05", 'R'}, {"2004-04-12", 'O'}};
    EXPECT_EQ(Lines(Grab()), both);
}

TEST_F(GridChart, IntradayLineAtEachNewDayAfterTheScannedOne)
{
    // Hourly bars: Monday six, Tuesday one, Wednesday to Friday six each. The walk starts at
    // the first bar and looks for the next day; after a line it goes on from the bar after it,
    // so the day after a one-bar day gets no line.
    std::vector<ReaderBar> bars;
    const TDateTime monday = EncodeDate(2004, 3, 1);
    const int perDay[] = {6, 1, 6, 6, 6};
    for (int d = 0; d < 5; ++d)
        for (int h = 0; h < perDay[d]; ++h)
            bars.push_back(Bar(monday + d, 1000 + 100 * h, 100.0f + static_cast<float>(h)));
    // The chart's files choose hourly bars.
    const std::string keys = "[Test Item]\r\nIntraDay=1\r\nIntraDayTimePeriod=60\r\n";
    AtomicWriteFile(ProgramFolder() + "TST.INI", keys);
    AtomicWriteFile(ProgramFolder() + "TST~I60.INI", keys);
    Open(bars, "", true);
    ASSERT_TRUE(chart->IntraDay);
    Window(0, LastPriced());
    EXPECT_EQ(Lines(Grab()),
              (std::vector<Line>{{"2004-03-02", 'B'}, {"2004-03-04", 'G'}, {"2004-03-05", 'R'}}));
}

// The painters as they walked every bar from the first on every repaint, with NextPhase's own
// search for every full moon: the pictures of the painters that start at the window must match
// theirs pixel for pixel. Each line drawn is also noted, so a case shows what it compared.
namespace reference
{
using namespace charting;
using gridview::DaysSince1900;
using gridview::LetterColour;
using gridview::LunarMonths;
using gridview::MonthsSince1700;
using gridview::NextMonday;
using gridview::SequenceLetter;
using gridview::YearsSince1600;

std::vector<std::pair<int, char>> gDrawn;

int NextFullMoonDay(int serial)
{
    static std::unordered_map<int, int> days; // the search is slow, and its answer fixed
    const auto it = days.find(serial);
    if (it != days.end())
        return it->second;
    const double full = astro::NextPhase(astro::Phase::FullMoon, astro::DateSerialToJulian(serial));
    return days[serial] = static_cast<int>(std::floor(astro::JulianToDateSerial(full)));
}

struct BadDateLabel {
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
    gDrawn.emplace_back(bar, letter);
    const TColor colour = static_cast<TColor>(LetterColour(letter));
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = colour;
    const int x = c.Bars->CalcXPos(bar);
    const int y10 = c.Chart1->LeftAxis->CalcYPosValue(10);
    const int yTop = c.Chart1->LeftAxis->CalcYPosValue(1000);
    const int w = canvas.TextWidth("X");
    if (c.Bars->CloseValues[bar] == 0) {
        canvas.MoveTo(x, y10);
        canvas.LineTo(x, yTop + 2 * w);
    } else {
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

template <class StepFn> void Walk(TMDIChild &c, bool guard, StepFn step)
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
    for (int i = 0; i < c.Bars->Count() - 1; ++i) {
        try {
            if (step(i, min, max) == Step::End)
                break;
        } catch (const BadDateLabel &) {
        }
    }
    c.unsetCursor();
    chart.SetAutoRepaint(autoRepaint);
}

bool Within(int i, double low, double high)
{
    return low <= i && i <= high;
}

bool ScanToFullMoon(TMDIChild &c, int &i, double max, int &months)
{
    if (!Scan(c, i, NextFullMoonDay(DateOf(c, i)), max - 1) || i > max - 1)
        return false;
    months = LunarMonths(DaysSince1900(DateOf(c, i)));
    return true;
}

int FirstThursdayOfNextYear(int serial)
{
    return gridview::FirstThursdayOfNextYear(serial);
}

void Intraday(TMDIChild &c)
{
    Walk(c, c.IntraDay && MoonLinesOn(c), [&](int &i, double min, double max) {
        if (!Scan(c, i, DateOf(c, i) + 1, max))
            return Step::End;
        if (i < min)
            return Step::Next;
        if (i > max)
            return Step::End;
        DrawLine(c, i, "GRBO", DaysSince1900(DateOf(c, i)) % 4);
        return Step::Next;
    });
}

void Orlek(TMDIChild &c)
{
    const bool orlek = c.Owner() && c.Owner()->OrlekLines;
    Walk(c, c.Daily && orlek, [&](int &i, double min, double max) {
        if (!Within(i, min - 1, max + 1))
            return Step::Next;
        if (!Scan(c, i, NextMonday(DateOf(c, i)), max - 1) || i > max - 1)
            return Step::End;
        DrawLine(c, i, "GRBO", DaysSince1900(DateOf(c, i)) % 4);
        return Step::Next;
    });
}

void Daily(TMDIChild &c)
{
    Walk(c, c.Daily && MoonLinesOn(c), [&](int &i, double min, double max) {
        if (!Within(i, min - 1, max + 1))
            return Step::Next;
        int n = 0;
        if (!ScanToFullMoon(c, i, max, n))
            return Step::End;
        DrawLine(c, i, "GRBO", n % 4);
        return Step::Next;
    });
}

void Medium(TMDIChild &c)
{
    Walk(c, c.Weekly && MoonLinesOn(c), [&](int &i, double min, double max) {
        if (!Within(i, min - 1, max - 1))
            return Step::Next;
        int n = 0;
        if (!ScanToFullMoon(c, i, max, n))
            return Step::End;
        if ((n + 2) % 3 == 0)
            DrawLine(c, i, "RBOG", (3 * n + 2) % 4);
        return Step::Next;
    });
}

void Long(TMDIChild &c)
{
    Walk(c, (c.Weekly || c.Monthly) && MoonLinesOn(c), [&](int &i, double min, double max) {
        if (!Within(i, min - 1, max - 1))
            return Step::Next;
        if (!Scan(c, i, FirstThursdayOfNextYear(DateOf(c, i)), max - 1) || i > max - 1)
            return Step::End;
        DrawLine(c, i, "OGRB", YearsSince1600(DateOf(c, i)) % 4);
        return Step::Next;
    });
}

void Sltd(TMDIChild &c)
{
    Walk(c, (c.Monthly || c.Quarterly) && MoonLinesOn(c), [&](int &i, double min, double max) {
        if (!Within(i, min + 1, max - 1))
            return Step::Next;
        int total = 0, months = 0;
        MonthsSince1700(DateOf(c, i), total, months);
        if (c.Quarterly && total % 57 == 44)
            DrawLine(c, i, "OGRB", months % 4);
        else if (!c.Quarterly && total % 57 == 42)
            DrawLine(c, i, "OGRB", (months + 2) % 4);
        return Step::Next;
    });
}

void Draw(TMDIChild &c)
{
    const TMainForm *main = c.Owner();
    if (!main || !c.Chart1)
        return;
    c.WorM = main->ColorLinesMode;
    const bool moon = MoonLinesOn(c);
    TCanvasStateGuard keep(*c.Chart1->Canvas);
    if (c.IntraDay && moon)
        Intraday(c);
    if (c.Daily && main->OrlekLines)
        Orlek(c);
    if (c.Daily && moon)
        Daily(c);
    if (c.Weekly && moon && c.WorM == 1)
        Medium(c);
    if (c.Weekly && moon && c.WorM == 2)
        Long(c);
    if (c.Monthly && moon && main->SltdLinesMode == 1)
        Long(c);
    if (c.Monthly && moon && main->SltdLinesMode == 2)
        Sltd(c);
    if (c.Quarterly && moon)
        Sltd(c);
}
} // namespace reference

// Hourly bars from Monday 2003-11-03 over twelve weeks of weekdays, six a day, but one on each
// Wednesday and none on the Friday of the fifth week: the walk's day after a one-bar day goes
// without a line, so where a line falls depends on every day before it.
std::vector<ReaderBar> HourlyBars()
{
    std::vector<ReaderBar> bars;
    const TDateTime monday = EncodeDate(2003, 11, 3);
    for (int d = 0; d < 84; ++d) {
        const int dow = DayOfWeek(monday + d);
        if (dow == 1 || dow == 7 || d == 32)
            continue;
        const int hours = dow == 4 ? 1 : 6;
        for (int h = 0; h < hours; ++h)
            bars.push_back(Bar(monday + d, 900 + 100 * h,
                               100.0f + static_cast<float>((d * 6 + h) % 17) * 0.5f));
    }
    return bars;
}

TEST_F(GridChart, EveryFamilyPaintsAsTheWalkFromTheFirstBar)
{
    struct Family {
        const char *name;
        const char *period;
        bool moonLines, orlek;
        int weeklyMode, monthlyMode;
        bool intraday;
    };
    const Family families[] = {
        {"intraday", "", true, false, 1, 1, true},
        {"daily, weeks", "", false, true, 1, 1, false},
        {"daily, lunar months and weeks", "", true, true, 1, 1, false},
        {"weekly, every third lunar month", "~W", true, false, 1, 1, false},
        {"weekly, years", "~W", true, false, 2, 1, false},
        {"monthly, years", "~M", true, false, 1, 1, false},
        {"monthly, 57 months", "~M", true, false, 1, 2, false},
        {"quarterly, 57 months", "~Q", true, false, 1, 1, false},
    };
    // Daily bars from 1990 (about twelve years); monthly and quarterly ones from 1960.
    const std::vector<ReaderBar> daily = Weekdays(EncodeDate(1990, 1, 1), EncodeDate(2001, 12, 31));
    const std::vector<ReaderBar> decades =
        Weekdays(EncodeDate(1960, 1, 4), EncodeDate(2025, 6, 30), 300);
    const std::string intradayKeys = "[Test Item]\r\nIntraDay=1\r\nIntraDayTimePeriod=60\r\n";
    for (const Family &f : families) {
        SCOPED_TRACE(f.name);
        const bool longBars = f.period[0] == '~' && f.period[1] != 'W';
        if (f.intraday) {
            AtomicWriteFile(ProgramFolder() + "TST.INI", intradayKeys);
            AtomicWriteFile(ProgramFolder() + "TST~I60.INI", intradayKeys);
        }
        Open(f.intraday ? HourlyBars()
             : longBars ? decades
                        : daily,
             f.period, f.moonLines, f.orlek, f.weeklyMode, f.monthlyMode);
        ASSERT_EQ(chart->IntraDay, f.intraday);
        const int last = LastPriced();
        const int page = std::min(135, last / 3);
        // The window as opened, the first and the last page, a wide and a narrow zoom, and a
        // window whose ends fall between bars.
        const std::vector<std::pair<double, double>> windows = {
            {chart->Chart1->BottomAxis->Minimum(), chart->Chart1->BottomAxis->Maximum()},
            {0, page},
            {last - page, last + 10},
            {0, last},
            {last / 2.0, last / 2.0 + 12},
            {page + 0.4, 2 * page - 0.6},
        };
        size_t drawn = 0;
        for (const auto &[min, max] : windows) {
            SCOPED_TRACE(testing::Message() << "bars " << min << " to " << max);
            Window(min, max);
            InstalledChartHandlers().ColourGridLines = reference::Draw;
            reference::gDrawn.clear();
            const QImage before = Grab();
            const auto lines = reference::gDrawn;
            InstalledChartHandlers().ColourGridLines = gridview::DrawColourGridLines;
            const QImage now = Grab();
            drawn += lines.size();
            ASSERT_EQ(before.size(), now.size());
            int differ = 0, firstX = -1;
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    if (before.pixel(x, y) != now.pixel(x, y) && differ++ == 0)
                        firstX = x;
            EXPECT_EQ(differ, 0) << "first at x " << firstX << "; the walk drew " << lines.size()
                                 << " lines";
        }
        // Each family draws, on some window, the lines the comparison is about.
        EXPECT_GT(drawn, 6u);
        chart->close();
        chart.reset();
        QCoreApplication::processEvents();
        if (f.intraday) {
            std::remove((ProgramFolder() + "TST.INI").c_str());
            std::remove((ProgramFolder() + "TST~I60.INI").c_str());
        }
    }
}

TEST(GridArithmetic, FullMoonDaysAsNextPhaseFindsThem)
{
    // Around every full moon of 1997 to 2003, and of 1800 and 2199 where the quick series ends,
    // the day asked for the day before, of and after it, and for a date outside those years.
    for (const auto &[from, to] : {std::pair{1997, 2004}, {1800, 1801}, {2199, 2200}}) {
        double jd = astro::JulianDay(from, 1, 1);
        while (jd < astro::JulianDay(to, 1, 1)) {
            const double full = astro::NextPhase(astro::Phase::FullMoon, jd);
            const int day = static_cast<int>(std::floor(astro::JulianToDateSerial(full)));
            for (int serial = day - 1; serial <= day + 1; ++serial)
                EXPECT_EQ(astro::FullMoonDayAfter(serial), reference::NextFullMoonDay(serial))
                    << Iso(serial);
            jd = full;
        }
    }
    for (const int serial : {-200000, -36600, 120000, 2958465})
        EXPECT_EQ(astro::FullMoonDayAfter(serial), reference::NextFullMoonDay(serial)) << serial;
}

TEST(GridArithmetic, CycleCountsAndTargets)
{
    // Day counts from 1900-01-01 and the cycle counts of the bars the lines fall on.
    EXPECT_EQ(gridview::DaysSince1900(static_cast<int>(EncodeDate(2000, 1, 3))), 36526);
    EXPECT_EQ(gridview::LunarMonths(36544), 1237);
    EXPECT_EQ(gridview::YearsSince1600(static_cast<int>(EncodeDate(2003, 1, 3))), 402);
    struct {
        int y, m, d, total, months;
    } const sltd[] = {{2003, 1, 31, 3636, 0},
                      {2003, 1, 30, 3635, 11},
                      {2002, 11, 15, 3633, 9},
                      {2003, 1, 15, 3635, 11},
                      {2003, 12, 31, 3647, 11}};
    for (const auto &c : sltd) {
        int total = 0, months = 0;
        gridview::MonthsSince1700(static_cast<int>(EncodeDate(c.y, c.m, c.d)), total, months);
        EXPECT_EQ(total, c.total) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(months, c.months) << c.y << "-" << c.m << "-" << c.d;
    }
    // Targets: the Monday after (a Monday gives the next one), the first Thursday of the next
    // year, and the day of the next full moon, which may be the date itself.
    const auto serial = [](int y, int m, int d) { return static_cast<int>(EncodeDate(y, m, d)); };
    EXPECT_EQ(gridview::NextMonday(serial(2004, 1, 5)), serial(2004, 1, 12));
    EXPECT_EQ(gridview::NextMonday(serial(2004, 1, 11)), serial(2004, 1, 12));
    EXPECT_EQ(gridview::FirstThursdayOfNextYear(serial(2002, 6, 1)), serial(2003, 1, 2));
    EXPECT_EQ(gridview::FirstThursdayOfNextYear(serial(2014, 3, 1)), serial(2015, 1, 1));
    EXPECT_EQ(gridview::NextFullMoonDay(serial(2000, 1, 21)), serial(2000, 1, 21));
    EXPECT_EQ(gridview::NextFullMoonDay(serial(2000, 1, 22)), serial(2000, 2, 19));
    EXPECT_EQ(gridview::NextFullMoonDay(serial(2004, 3, 6)), serial(2004, 3, 6));
}
} // namespace
