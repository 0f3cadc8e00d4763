// Chart files that were edited by hand, damaged or carried over from another data type, and
// charts saved in the middle of a drawing: each is opened, shown and closed through the chart
// window of the main window, and what it showed and what its close wrote are checked.
#include "chart/TMyCandleSeries.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"

#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{

const std::string kLine = fixture::Line("Test Item", "TST");
constexpr int kMedianRef = 0xFF00FF; // magenta, a colour the bars never use
const QColor kMedian(255, 0, 255);

struct ChartReopen : tool_window::ToolWindow {
    void SetUp() override
    {
        ToolWindow::SetUp();
        TIniFile ini(form->SettingsIniPath());
        for (const char *key : {"Color", "ColorHL", "ColorW"})
            ini.WriteInteger("AndrewsLines", key, kMedianRef);
        ini.UpdateFile();
        form->ElliottWaveColor = kMedianRef;
    }
    void TearDown() override
    {
        ToolWindow::TearDown();
        ReaderTable = TReaderTable{};
    }
    void Put(const std::string &name, const std::string &text)
    {
        AtomicWriteFile(ProgramFile(name), text);
    }
    void CloseAll()
    {
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        chart = nullptr;
    }
    TMDIChild *FrontChart() const
    {
        QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
        return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
    }
    std::string Key(const std::string &file, const std::string &section, const std::string &key)
    {
        return TMemIniFile(ProgramFile(file)).ReadString(section, key, "<none>");
    }
};

// --- The stored period ---

TEST_F(ChartReopen, AnIntradayFlagOfADailyItemOpensTheDailyChart)
{
    // A hand edit, or a template saved from a chart of intraday data.
    struct Case {
        const char *name;
        std::string file;
        std::string pending; // the period code the chart is opened with ("" none)
    } cases[] = {
        {"period-free file", "[Test Item]\r\nIntraDayTimePeriod=1440\r\nIntraDay=1\r\nDaily=0\r\n",
         ""},
        {"per-period key only", "[Test Item]\r\nIntraDay=1\r\n", ""},
        {"intraday period code", "[Test Item]\r\nIntraDay=1\r\n", "~I1440"},
    };
    // The reader's items are daily.
    ReaderTable.GetFormat = [](int) -> const char * { return "D"; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Put("TST.INI", c.file);
        DeleteFile(ProgramFile("TST~I1440.INI"));
        form->PendingPeriod = c.pending;
        OpenChart();
        EXPECT_FALSE(chart->IntraDay);
        EXPECT_TRUE(chart->Daily);
        EXPECT_TRUE(chart->BarTimes->empty());
        EXPECT_EQ(chart->PeriodSuffix, "");
        // The blank bars after the last one go on by days, not by hours.
        ASSERT_GT(chart->Bars->Count(), barCount + 1);
        const std::string last = chart->Bars->XLabel(barCount - 1);
        EXPECT_LT(std::stoll(last), std::stoll(chart->Bars->XLabel(barCount)));
        EXPECT_LT(std::stoll(chart->Bars->XLabel(barCount)),
                  std::stoll(chart->Bars->XLabel(barCount + 1)));
        EXPECT_TRUE(M("Period1").Enabled());
        EXPECT_TRUE(form->OvcNotebook1->widget(1)->isEnabled());
        CloseAll();
        EXPECT_EQ(Key("TST.INI", "Test Item", "IntraDay"), "0");
        EXPECT_EQ(Key("TST.INI", "Test Item", "Daily"), "1");
        EXPECT_FALSE(FileExists(ProgramFile("TST~I1440.INI")));
    }
}

TEST_F(ChartReopen, AnIntradayChartGoesBackToDailyByItsPeriodKey)
{
    // An item whose reader gives intraday bars: the stored flag holds.
    ReaderTable.GetFormat = [](int) -> const char * { return "I"; };
    Put("TST.INI", "[Test Item]\r\nIntraDayTimePeriod=1440\r\nIntraDay=1\r\n");
    OpenChart();
    ASSERT_TRUE(chart->IntraDay);
    EXPECT_EQ(chart->PeriodSuffix, "~I1440");
    EXPECT_TRUE(M("Period1").Enabled());
    Activate();
    chart->Chart1->setFocus();
    QTest::keyClick(chart->Chart1, Qt::Key_D, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    TMDIChild *daily = FrontChart();
    ASSERT_TRUE(daily);
    EXPECT_FALSE(daily->IntraDay);
    EXPECT_TRUE(daily->Daily);
    EXPECT_EQ(daily->PeriodSuffix, "");
    EXPECT_TRUE(daily->BarTimes->empty());
    chart = daily;
    CloseAll();
    // Opened again without a period code, the chart is daily.
    OpenChart();
    EXPECT_FALSE(chart->IntraDay);
    EXPECT_TRUE(chart->Daily);
}

// --- Words for numbers ---

TEST_F(ChartReopen, WordsForNumbersReadAsZeroAndAreNotWrittenBack)
{
    Put("TST.INI", "[Test Item]\r\n"
                   "WhatIf=46370,nan,inf,-inf,inf\r\n"
                   "[Test Item TrLines279]\r\n"
                   "Count=2\r\n"
                   "Line0=1e309,100,38000,105,1\r\n"
                   "Line1=38000,102,38010,104,1\r\n"
                   "[Test Item Notes]\r\n"
                   "Count=1\r\n"
                   "Note0=inf,nan,38010,101,1,0\r\n");
    OpenChart();
    // A word for a number is no price: the what-if bar is not there at all, rather than an
    // empty bar after the last one.
    for (size_t i = 0; i < chart->WhatIfValues.size(); ++i)
        EXPECT_EQ(chart->WhatIfValues[i], 0.0) << i;
    // Only the line with a date is drawn; the note without a place is not made.
    EXPECT_EQ(chart->ChartTool1->LineCount(), 1);
    EXPECT_TRUE(chart->Notes.empty());
    // The chart shows its bars on a finite price scale.
    Grab();
    EXPECT_EQ(chart->Bars->Count() > 0, true);
    EXPECT_TRUE(std::isfinite(chart->Chart1->RightAxis->Minimum()));
    EXPECT_TRUE(std::isfinite(chart->Chart1->RightAxis->Maximum()));
    EXPECT_LT(chart->Chart1->RightAxis->Maximum() - chart->Chart1->RightAxis->Minimum(), 1000.0);
    CloseAll();

    const std::string text = Read("TST.INI");
    EXPECT_EQ(Key("TST.INI", "Test Item", "WhatIf"), "0,0,0,0,0");
    EXPECT_EQ(Key("TST.INI", "Test Item TrLines279", "Count"), "1");
    QString upper = QString::fromStdString(text).toUpper();
    EXPECT_FALSE(upper.contains("INF")) << text;
    EXPECT_FALSE(upper.contains("NAN")) << text;
}

// --- Numbers no bar could carry ---

// Each number in turn in one field of a what-if bar, a drawing tool, a trend line and a note:
// read as if the field were missing, so the chart shows its bars on their own scale, and the
// close writes none of them back.
TEST_F(ChartReopen, NumbersNoBarCouldCarryReadAsMissingAndAreNotWrittenBack)
{
    const ReaderBar &lastBar = fixture::Bars().back();
    TDateTime next = EncodeDate(lastBar.year, lastBar.month, lastBar.day) + 1;
    while (DayOfWeek(next) == 1 || DayOfWeek(next) == 7)
        next += 1;
    const std::string a = Format("%g", EncodeDate(2004, 2, 2));
    const std::string b = Format("%g", EncodeDate(2004, 4, 1));
    // Every stored value of the chart, each field a slot that a case may fill.
    struct Value {
        std::string section, key;
        std::vector<std::string> fields;
    };
    const std::vector<Value> values = {
        {"Test Item", "WhatIf", {Format("%g", next), "110", "115", "108", "112"}},
        {"Test Item FP00", "FIBPRICEX1", {a}},
        {"Test Item FP00", "FIBPRICEY1", {"120"}},
        {"Test Item FP00", "FIBPRICEX2", {b}},
        {"Test Item FP00", "FIBPRICEY2", {"100"}},
        {"Test Item AL00", "AndrewsLinesA Date", {b}},
        {"Test Item AL00", "AndrewsLinesA Value", {"112"}},
        {"Test Item TrLines279", "Line0", {a, "100", b, "110", "1"}},
        {"Test Item Notes", "Note0", {a, "105", "0", "0", "1", "0"}},
    };
    auto file = [&](size_t value, size_t field, const std::string &number) {
        std::map<std::string, std::string> sections;
        for (size_t v = 0; v < values.size(); ++v) {
            std::vector<std::string> fields = values[v].fields;
            if (v == value)
                fields[field] = number;
            std::string text;
            for (const std::string &f : fields)
                text += (text.empty() ? "" : ",") + f;
            sections[values[v].section] += values[v].key + "=" + text + "\r\n";
        }
        sections["Test Item"] += "FIBPRICECOUNT=1\r\nANDREWSLINESCOUNT=1\r\n";
        sections["Test Item FP00"] += "UseFibPricePoint=2\r\n";
        sections["Test Item AL00"] += "AndrewsLinesB Date=" + Format("%g", EncodeDate(2004, 3, 1)) +
                                      "\r\nAndrewsLinesB Value=100\r\nAndrewsLinesC Date=" + a +
                                      "\r\nAndrewsLinesC Value=104\r\n";
        sections["Test Item TrLines279"] += "Count=1\r\n";
        sections["Test Item Notes"] += "Count=1\r\n";
        std::string text;
        for (const auto &[name, keys] : sections)
            text += "[" + name + "]\r\n" + keys;
        return text;
    };
    auto normalScale = [&] {
        const double lo = chart->Chart1->RightAxis->Minimum();
        const double hi = chart->Chart1->RightAxis->Maximum();
        // The bars run from 97 to 122.
        EXPECT_GT(lo, 50.0);
        EXPECT_LE(lo, 97.0);
        EXPECT_GE(hi, 122.0);
        EXPECT_LT(hi, 200.0);
    };

    // The file as it stands: the what-if bar, the line and the note are there.
    Put("TST.INI", file(values.size(), 0, ""));
    OpenChart();
    Grab();
    ASSERT_GT(chart->Bars->Count(), barCount);
    EXPECT_EQ(chart->Bars->CloseValues[barCount], 112.0);
    EXPECT_EQ(chart->ChartTool1->LineCount(), 1);
    EXPECT_EQ(chart->Notes.size(), 1u);
    normalScale();
    CloseAll();

    // Dates beyond 31 December 9999 (a year of about 275,000, the first day of 10000) are no
    // dates, though prices may be that large; a word or a number beyond a double's range is
    // no number.
    const std::string huge = "1" + std::string(3000, '0');
    struct Number {
        std::string text;
        bool datesOnly;
    };
    const std::vector<Number> numbers = {
        {"1e300", false}, {"-1e300", false}, {"3e9", false}, {"1e-300", false},  {"inf", false},
        {"-inf", false},  {"1e309", false},  {huge, false},  {"99999999", true}, {"2958466", true},
    };
    // The fields that hold dates.
    const std::vector<std::pair<size_t, size_t>> dates = {{0, 0}, {1, 0}, {3, 0}, {5, 0},
                                                          {7, 0}, {7, 2}, {8, 0}};
    for (const Number &n : numbers) {
        const char *number = n.text.c_str();
        const double v = TextToDouble(number);
        for (size_t value = 0; value < values.size(); ++value)
            for (size_t field = 0; field < std::min<size_t>(values[value].fields.size(), 4);
                 ++field) {
                if (n.datesOnly && std::find(dates.begin(), dates.end(),
                                             std::make_pair(value, field)) == dates.end())
                    continue;
                SCOPED_TRACE(values[value].key + " field " + std::to_string(field) + " " +
                             n.text.substr(0, 12));
                Put("TST.INI", file(value, field, number));
                boxes.clear();
                OpenChart();
                Grab();
                EXPECT_GE(chart->Bars->Count(), barCount);
                normalScale();
                for (double w : chart->WhatIfValues) {
                    if (v != 0) {
                        EXPECT_NE(w, v);
                    }
                }
                // Nothing unseen is kept: the what-if bar, the line and the note are there
                // whole or not at all, and not at 0.
                if (value == 0) {
                    EXPECT_EQ(chart->Bars->Count() > barCount &&
                                  chart->Bars->CloseValues[barCount] > 0,
                              chart->WhatIfValues[0] > 0);
                }
                for (int i = 0; i < chart->ChartTool1->LineCount(); ++i) {
                    EXPECT_GT(chart->ChartTool1->Line(i)->Y0, 50.0);
                    EXPECT_GT(chart->ChartTool1->Line(i)->Y1, 50.0);
                }
                EXPECT_TRUE(boxes.empty());
                CloseAll();
                const std::string written =
                    Key("TST.INI", values[value].section, values[value].key);
                const std::vector<std::string> fields = SplitCommaList(written);
                if (field < fields.size() && v != 0) {
                    EXPECT_NE(TextToDouble(fields[field]), v) << written;
                }
                if (values[value].key == "WhatIf" || values[value].key == "Line0") {
                    for (size_t f = 0; f < 4 && f < fields.size(); ++f) {
                        EXPECT_TRUE(written == "<none>" || written == "0,0,0,0,0" ||
                                    TextToDouble(fields[f]) != 0)
                            << written;
                    }
                }
                const QString upper = QString::fromStdString(Read("TST.INI")).toUpper();
                for (const char *form :
                     {"E300", "E+300", "E-300", "3E9", "3E+09", "3000000000", "INF", "E309",
                      "E+309", "99999999", "2958466", "100000000000"})
                    EXPECT_FALSE(upper.contains(form)) << upper.toStdString();
            }
    }
}

// A bar position no chart reaches, beyond the most bars a chart can hold and its blank bars,
// places no line and no note, and the close writes neither back. One that a longer chart
// reaches (a line drawn to the right edge of a chart of thousands of bars, opened here over
// fewer) is kept and written back as it stood.
TEST_F(ChartReopen, BarPositionsPastAnyChartPlaceNothingAndThoseOfLongerChartsAreKept)
{
    struct Case {
        const char *position;
        bool kept;
    } cases[] = {
        {"3e9", false}, {"-3e9", false},   {"2147484300", false},
        {"5000", true}, {"7053.77", true}, {"99999999", true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.position);
        const std::string position = k.position;
        Put("TST.INI", "[Test Item TrLines279]\r\nCount=2\r\nLine0=10,100," + position +
                           ",110,0\r\nLine1=10,100,40,110,0\r\n[Test Item Notes]\r\n" +
                           "Count=1\r\nNote0=" + position + ",105,0,0,0,0\r\n");
        OpenChart();
        EXPECT_EQ(chart->ChartTool1->LineCount(), k.kept ? 2 : 1);
        EXPECT_EQ(chart->Notes.size(), k.kept ? 1u : 0u);
        if (k.kept && chart->ChartTool1->LineCount() == 2) {
            EXPECT_EQ(chart->ChartTool1->Line(0)->X1, TextToDouble(position));
        }
        CloseAll();
        EXPECT_EQ(Key("TST.INI", "Test Item TrLines279", "Count"), k.kept ? "2" : "1");
        if (k.kept) {
            EXPECT_EQ(Key("TST.INI", "Test Item TrLines279", "Line0"),
                      "10,100," + Format("%g", TextToDouble(position)) + ",110,0");
            EXPECT_EQ(Key("TST.INI", "Test Item Notes", "Count"), "1");
        } else {
            const std::string text = Read("TST.INI");
            EXPECT_EQ(text.find(position + ","), std::string::npos) << text;
        }
    }
}

// Whole-number keys are read within the values they can take, else as their default, and the
// close writes back what was used: a table reference among the tables' rows, a period among
// the periods offered, a day within the calendar, a move counter within the most bars a chart
// can hold (a point of a long chart is moved back over more bars than a page holds).
TEST_F(ChartReopen, WholeNumberKeysOutOfTheirRangeReadAsTheirDefaults)
{
    struct Case {
        std::string key, stored, used;
    };
    const std::vector<Case> cases = {
        {"Reference", "2147483647", "-1"},   {"Reference", "99", "-1"},
        {"Reference", "-7", "-1"},           {"Reference", "21", "21"},
        {"UseShort", "2147483647", "-1"},    {"IntraDayTimePeriod", "2147483647", "1440"},
        {"IntraDayTimePeriod", "7", "1440"}, {"IntraDayTimePeriod", "15", "15"},
        {"DDSX1", "2147483647", "0"},        {"DDSX1", "-3", "0"},
        {"DDSX1", "38100", "38100"},         {"DDSmoveflag1", "2147483647", "0"},
        {"DDSmoveflag2", "2147483647", "0"}, {"DDSmoveflag3", "-1", "0"},
        {"DDSmoveflag4", "2147483647", "0"}, {"DDSmoveflag4", "2", "2"},
        {"DDSmoveflag1", "551", "551"},      {"DDSmoveflag3", "7049", "7049"},
        {"DDSmoveflag2", "99999", "99999"},  {"DDSmoveflag4", "7050", "7050"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key + "=" + c.stored);
        Put("TST.INI", "[Test Item]\r\nIMT=1\r\n" + c.key + "=" + c.stored + "\r\n");
        boxes.clear();
        OpenChart();
        Grab();
        if (c.key == "Reference") {
            EXPECT_EQ(chart->Reference, std::stoi(c.used));
            // No turning-point file of a row that is not there is asked for or named.
            if (c.used == "-1") {
                EXPECT_TRUE(boxes.empty()) << boxes.front().text;
            }
            ASSERT_FALSE(chart->Chart1->Title.Text.empty());
            EXPECT_EQ(chart->Chart1->Title.Text[0].find("Using '-1"), std::string::npos)
                << chart->Chart1->Title.Text[0];
        }
        if (c.key == "DDSX1") {
            EXPECT_EQ(chart->DDSX1, std::stoi(c.used));
        }
        EXPECT_LT(chart->Chart1->RightAxis->Maximum() - chart->Chart1->RightAxis->Minimum(),
                  1000.0);
        CloseAll();
        EXPECT_EQ(Key("TST.INI", "Test Item", c.key), c.used);
    }
}

// --- The pitchfork at a load ---

TEST_F(ChartReopen, ALoadThatFindsNoDataLeavesNoPitchforkLines)
{
    Put("TST.INI", "[Test Item]\r\nANDREWSLINESCOUNT=1\r\n"
                   "[Test Item AL00]\r\n"
                   "AndrewsLinesC Date=38000\r\nAndrewsLinesC Value=110\r\n"
                   "AndrewsLinesB Date=38030\r\nAndrewsLinesB Value=96\r\n"
                   "AndrewsLinesA Date=38050\r\nAndrewsLinesA Value=112\r\n"
                   "AndrewsLines WarnNum=1\r\nAndrewsLines Both=1\r\n");
    OpenChart();
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    const TMyAL &fork = *chart->AndrewsLines[0];
    ASSERT_GT(fork.Median->Count(), 0);
    ASSERT_GT(Count(Grab(), kMedian), 100);

    // The data file is gone: the reload finds nothing to read.
    ReaderTable.OpenComm = [](const char *, int) { return 0; };
    Activate();
    QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(chart->Bars->Count(), 0);
    for (const charting::TChartSeries *s :
         {fork.Median.get(), fork.LateParallel.get(), fork.EarlyParallel.get(),
          fork.HighWarnings.get(), fork.LowWarnings.get()})
        if (s) {
            EXPECT_EQ(s->Count(), 0);
        }
    EXPECT_LT(Count(Grab(), kMedian), 10);

    // The data back: the pitchfork is drawn again.
    fixture::MainWindowTest::UseFakeReader();
    QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_GT(Count(Grab(), kMedian), 100);
}

// A count of warning lines or a pen width the setup dialog cannot give is its default: two
// billion warning lines would never be drawn.
TEST_F(ChartReopen, PitchforkOptionsOutOfTheDialogsRangeReadAsTheirDefaults)
{
    Put("TST.INI", "[Test Item]\r\nANDREWSLINESCOUNT=1\r\n"
                   "[Test Item AL00]\r\n"
                   "AndrewsLinesC Date=38000\r\nAndrewsLinesC Value=110\r\n"
                   "AndrewsLinesB Date=38030\r\nAndrewsLinesB Value=96\r\n"
                   "AndrewsLinesA Date=38050\r\nAndrewsLinesA Value=112\r\n"
                   "AndrewsLines WarnNum=2147483647\r\nAndrewsLines Both=1\r\n"
                   "AndrewsLines WC=2147483647\r\nAndrewsLines WHL=-5\r\n"
                   "AndrewsLines WWarn=11\r\n");
    OpenChart();
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    const TMyAL &fork = *chart->AndrewsLines[0];
    EXPECT_EQ(fork.WarnNum, 0);
    EXPECT_EQ(fork.WidthC, 1);
    EXPECT_EQ(fork.WidthHL, 1);
    EXPECT_EQ(fork.WidthWarn, 1);
    EXPECT_GT(Count(Grab(), kMedian), 100);
    CloseAll();
    EXPECT_EQ(Key("TST.INI", "Test Item AL00", "AndrewsLines WarnNum"), "0");
    EXPECT_EQ(Key("TST.INI", "Test Item AL00", "AndrewsLines WC"), "1");
    // The dialog's own ends are taken.
    Put("TST.INI", "[Test Item]\r\nANDREWSLINESCOUNT=1\r\n"
                   "[Test Item AL00]\r\n"
                   "AndrewsLinesC Date=38000\r\nAndrewsLinesC Value=110\r\n"
                   "AndrewsLinesB Date=38030\r\nAndrewsLinesB Value=96\r\n"
                   "AndrewsLinesA Date=38050\r\nAndrewsLinesA Value=112\r\n"
                   "AndrewsLines WarnNum=10\r\nAndrewsLines WC=0\r\nAndrewsLines WHL=10\r\n");
    OpenChart();
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    EXPECT_EQ(chart->AndrewsLines[0]->WarnNum, 10);
    EXPECT_EQ(chart->AndrewsLines[0]->WidthC, 0);
    EXPECT_EQ(chart->AndrewsLines[0]->WidthHL, 10);
}

// --- Texts stored as a blank ---

TEST_F(ChartReopen, ABlankDdsTextComesBackAsWritten)
{
    Put("TST.INI", "[Test Item]\r\nDDSX1=0\r\nDDSY1= \r\nDDSZ1= \r\n");
    OpenChart();
    EXPECT_EQ(chart->DDSY1, " ");
    EXPECT_EQ(chart->DDSZ1, " ");
    CloseAll();
    // A file as the program writes it, opened and closed unchanged, comes back as it was.
    const std::string once = Read("TST.INI");
    OpenChart();
    CloseAll();
    const std::string twice = Read("TST.INI");
    for (const std::string *text : {&once, &twice}) {
        EXPECT_NE(text->find("DDSY1= \r\n"), std::string::npos) << *text;
        EXPECT_NE(text->find("DDSZ1= \r\n"), std::string::npos) << *text;
    }
    OpenChart();
    CloseAll();
    EXPECT_EQ(Read("TST.INI"), twice);
}

// --- A wave saved while it is placed ---

TEST_F(ChartReopen, AWaveClosedAfterFiveClicksComesBackWithItsFivePoints)
{
    OpenChart();
    Trigger("Elliot1");
    ASSERT_EQ(chart->ElliottWaves.size(), 1u);
    const double heights[5] = {0.8, 0.4, 0.6, 0.2, 0.45};
    std::vector<QPoint> points;
    for (int k = 0; k < 5; ++k) {
        const QPoint p(Px(8 + 12 * k), Py(heights[k]));
        points.push_back(p);
        Click(p.x(), p.y());
    }
    // The sixth point follows the mouse, far to the right, and is never clicked.
    const QPoint rubber(Px(90), Py(0.1));
    Move(rubber.x(), rubber.y());
    std::vector<TDateTime> dates;
    for (size_t k = 0; k < 5; ++k)
        dates.push_back(chart->ElliottWaves[0]->X[k]);
    CloseAll();

    const std::string section = "Test Item ElliottWave00";
    for (int k = 0; k < 5; ++k)
        EXPECT_NE(Key("TST.INI", section, "ElliottWaveX" + std::to_string(k)), "0") << k;
    EXPECT_EQ(Key("TST.INI", section, "ElliottWaveX5"), "0");
    EXPECT_EQ(Key("TST.INI", section, "ElliottWaveY5"), "0");

    OpenChart();
    ASSERT_EQ(chart->ElliottWaves.size(), 1u);
    const TMyELLIOTTWAVE &w = *chart->ElliottWaves[0];
    EXPECT_FALSE(w.Placing);
    EXPECT_EQ(w.PointCount, 4); // four waves drawn, not complete
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(w.X[k], dates[k], 1e-9) << k;
    EXPECT_EQ(w.X[5], 0.0);
    const QImage img = Grab();
    auto at = [&](size_t k) { return QPoint(XOf(chart->DateTimeToBar(w.X[k])), YOf(w.Y[k])); };
    for (size_t k = 1; k < 5; ++k)
        EXPECT_GT(Along(img, at(k - 1), at(k), kMedian), 0.9) << k;
    // Nothing runs on to where the mouse last was.
    EXPECT_LT(Along(img, at(4), QPoint(Px(90), Py(0.1)), kMedian, 0.3, 0.9), 0.2);
}

// --- Closing the program while Escape is held ---

TEST_F(ChartReopen, TheWindowButtonWithEscapeHeldClosesTheProgram)
{
    OpenChart();
    chart->MA3On = true;
    SetKeyOverrideForTesting(HeldKey::Escape, true);
    form->close(); // the window button, not the Exit command
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_TRUE(boxes.empty());
    // The held key cancelled the chart's save; the program's own settings are written.
    EXPECT_EQ(Key("TST.INI", "Test Item", "MA3"), "<none>");
    EXPECT_TRUE(TMemIniFile(form->SettingsIniPath()).ReadBool("Params", "ExitOK", false));
}

} // namespace
