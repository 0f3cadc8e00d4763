// Colour grid lines on charts of each period: which bars carry a line, in which colour and
// letter, on price bars and on the blank bars after the last one; and the cycle arithmetic on
// the dates where it matters.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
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
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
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
