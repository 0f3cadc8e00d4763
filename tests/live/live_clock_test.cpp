// The bundled live sample through the main window as the user reaches it: the data type chosen
// with the Data Type button, Use DST from its menu, the charts picked in the item combo box; a
// July and a December moment of the machine clock, in a zone that keeps summer time and in one
// that does not. Each live value goes into the bar of its own moment, the one the clock is in.
#include "live_data_fixture.h"

#include "readers/live/symbol_list_editor.h"
#include "shell/data_source_dialogs.h"

#include <QAbstractItemView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

using live_fixture::LiveDataTest;
using live_fixture::PumpUntil;

namespace
{

int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

std::tm UtcFields(int64_t seconds)
{
    const std::time_t s = static_cast<std::time_t>(seconds);
    std::tm t{};
    gmtime_r(&s, &t);
    return t;
}

// The minute lines of the last day of a sample history file, by their time.
struct MinuteLine {
    double open = 0, high = 0, low = 0, close = 0;
};
std::map<int, MinuteLine> LastDayOf(const std::string &path)
{
    TStringList lines;
    lines.LoadFromFile(path);
    std::map<int, std::map<int, MinuteLine>> days;
    for (const std::string &line : lines.Lines()) {
        int date = 0, time = 0;
        MinuteLine m;
        if (std::sscanf(line.c_str(), "%d,%d,%lf,%lf,%lf,%lf", &date, &time, &m.open, &m.high,
                        &m.low, &m.close) == 6)
            days[date][time] = m;
    }
    return days.empty() ? std::map<int, MinuteLine>{} : days.rbegin()->second;
}

// The minutes from `first` to `last` of a day as one bar.
MinuteLine Grouped(const std::map<int, MinuteLine> &day, int first, int last)
{
    auto at = [&day](int minute) { return day.at(minute / 60 * 100 + minute % 60); };
    MinuteLine bar{at(first).open, -1e9, 1e9, 0};
    for (int m = first; m <= last; ++m) {
        bar.high = std::max(bar.high, at(m).high);
        bar.low = std::min(bar.low, at(m).low);
        bar.close = at(m).close;
    }
    return bar;
}

// The chart's bar dated at the 15 minutes that hold the moment whose UTC fields are the time
// the bars show; -1 when there is none.
int CurrentBar(const TMDIChild &chart, int64_t shown)
{
    const std::tm t = UtcFields(shown);
    const double day = EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    const int hhmm = t.tm_hour * 100 + t.tm_min / 15 * 15;
    for (int k = 0; k < chart.BarCount; ++k)
        if (std::atof(chart.Bars->XLabel(k).c_str()) == day && (*chart.BarTimes)[size_t(k)] == hhmm)
            return k;
    return -1;
}

struct LiveClockTest : LiveDataTest {
    std::string oldZone;
    bool hadZone = false;

    void SetUp() override
    {
        LiveDataTest::SetUp();
        if (const char *zone = std::getenv("TZ")) {
            hadZone = true;
            oldZone = zone;
        }
    }
    void TearDown() override
    {
        LiveDataTest::TearDown();
        SetMachineClock(nullptr);
        if (hadZone)
            setenv("TZ", oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Data Type > E-Signal, the symbol list kept as it is and every item selected.
    void ChooseLiveData()
    {
        Answer<TfrmDataType>([](TfrmDataType &d) {
            QListWidget *list = d.ListBox1;
            const auto rows = list->findItems(QStringLiteral("E-Signal"), Qt::MatchExactly);
            if (rows.size() == 1)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(rows[0]).center());
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BitBtn1")),
                              Qt::LeftButton);
            return d.result();
        });
        Answer<TfrmESIGsym>([](TfrmESIGsym &d) {
            QTest::mouseClick(d.Button2, Qt::LeftButton);
            return d.result();
        });
        Answer<TfrmSetup>([](TfrmSetup &d) {
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BitBtn1")),
                              Qt::LeftButton);
            return d.result();
        });
        QTest::mouseClick(B("ToolButton6").Button(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void UseDst(bool on)
    {
        if (M("UseDST1").Checked() != on)
            Trigger("UseDST1");
        ASSERT_EQ(form->IsDST, on);
    }
    // The line of the item combo box picked from its list; gives the chart it opened, loaded.
    TMDIChild *Pick(int line)
    {
        const int before = form->MDIChildCount();
        QAbstractItemView *list = form->ComboBox1->view();
        if (!list->isVisible()) {
            QTest::mouseClick(form->ComboBox1, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        if (!list->isVisible())
            return nullptr;
        list->setCurrentIndex(list->model()->index(line, 0));
        QTest::keyClick(list, Qt::Key_Return);
        if (!PumpUntil([&] { return form->MDIChildCount() == before + 1 && CurrentRequest < 0; }))
            return nullptr;
        return dynamic_cast<TMDIChild *>(form->MDIChildren().front()->widget());
    }
    void CloseCharts()
    {
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            w->close();
        QCoreApplication::processEvents();
        ASSERT_EQ(form->MDIChildCount(), 0);
    }
};

// The chart's bar of the clock's moment: the bars are the file's times with the daylight-saving
// hour when Use DST is on, so the bar is that of the moment's standard time plus that hour.
// Before any value the bar holds the file's minutes from its start up to the present one, and
// it is the chart's latest; every value goes into it and no other bar changes.
TEST_F(LiveClockTest, LiveValuesGoIntoTheBarOfTheClocksMoment)
{
    if (!CopySample())
        GTEST_SKIP() << "no sample data in " << VARNAK_BIN_DIR;
    struct Zone {
        const char *rules;
        int64_t standardOffset; // seconds west of UTC
    } const zones[] = {{"UTC0", 0}, {"EST5EDT,M3.2.0,M11.1.0", 5 * 3600}};
    const int64_t july = UtcSeconds(2026, 7, 15, 15, 20, 30);
    const int64_t december = UtcSeconds(2026, 12, 9, 15, 20, 30);
    const char *const symbols[] = {"ES #F", "CL #F"}; // the combo box's lines

    ChooseLiveData();
    ASSERT_EQ(DataType, 12);
    // The command ends with the item list dropped down; the user closes it to change the mode.
    QAbstractItemView *list = form->ComboBox1->view();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_FALSE(list->isVisible());
    Activate();
    if (M("SingleCharts1").Checked())
        QTest::keyClick(form.get(), Qt::Key_F12);
    ASSERT_FALSE(M("SingleCharts1").Checked());
    int run = 0;
    for (const Zone &zone : zones)
        for (const int64_t moment : {july, december})
            for (const bool dst : {true, false}) {
                // One chart of Crude Oil, or both sample charts, in turn.
                const int charts = 1 + run++ % 2;
                SCOPED_TRACE(Format("%s, %s, Use DST %s, %d chart(s)", zone.rules,
                                    moment == july ? "July" : "December", dst ? "on" : "off",
                                    charts));
                setenv("TZ", zone.rules, 1);
                tzset();
                SetMachineClock([moment] { return moment; });
                CloseCharts();
                UseDst(dst);
                struct Shown {
                    TMDIChild *chart;
                    std::string symbol;
                    int current;
                    std::vector<double> closes;
                };
                std::vector<Shown> shown;
                for (int c = 0; c < charts; ++c) {
                    const int line = c == 0 ? 1 : 0;
                    TMDIChild *chart = Pick(line);
                    ASSERT_NE(chart, nullptr);
                    ASSERT_EQ(chart->BarMinutes, 15);
                    shown.push_back({chart, symbols[line], -1, {}});
                }
                const int64_t standard = moment - zone.standardOffset;
                for (Shown &s : shown) {
                    SCOPED_TRACE(s.symbol);
                    s.current = CurrentBar(*s.chart, standard + (dst ? 3600 : 0));
                    ASSERT_GT(s.current, 0);
                    const TMyCandleSeries &bars = *s.chart->Bars;
                    int latest = s.chart->BarCount - 1;
                    while (latest > 0 && bars.CloseValues[latest] == 0)
                        --latest;
                    EXPECT_EQ(s.current, latest);
                    // The file's minutes of the bar's quarter up to the present one, and the
                    // quarter before it whole.
                    const std::map<int, MinuteLine> file =
                        LastDayOf(SampleFile(s.symbol + ".bars"));
                    const std::tm at = UtcFields(standard);
                    const int now = at.tm_hour * 60 + at.tm_min, start = now / 15 * 15;
                    const MinuteLine group = Grouped(file, start, now);
                    const int k = s.current;
                    EXPECT_NEAR(bars.OpenValues[k], group.open, 1e-4);
                    EXPECT_NEAR(bars.HighValues[k], group.high, 1e-4);
                    EXPECT_NEAR(bars.LowValues[k], group.low, 1e-4);
                    EXPECT_NEAR(bars.CloseValues[k], group.close, 1e-4);
                    EXPECT_NEAR(bars.CloseValues[k - 1], Grouped(file, start - 15, start - 1).close,
                                1e-4);
                    s.closes = bars.CloseValues.Values();
                }
                // A value above the bar, then one below it.
                std::map<std::string, std::pair<double, double>> values;
                for (const Shown &s : shown) {
                    const TMyCandleSeries &bars = *s.chart->Bars;
                    const double above = std::round(bars.HighValues[s.current] * 100) / 100 + 1;
                    const double below = std::round(bars.LowValues[s.current] * 100) / 100 - 1;
                    values[s.symbol] = {above, below};
                    Manager().SetTicks(s.symbol, {above, below});
                }
                Tick();
                for (const Shown &s : shown) {
                    SCOPED_TRACE(s.symbol);
                    EXPECT_DOUBLE_EQ(s.chart->Bars->CloseValues[s.current], values[s.symbol].first);
                    EXPECT_DOUBLE_EQ(s.chart->Bars->HighValues[s.current], values[s.symbol].first);
                }
                Tick();
                for (const Shown &s : shown) {
                    SCOPED_TRACE(s.symbol);
                    const TMyCandleSeries &bars = *s.chart->Bars;
                    EXPECT_DOUBLE_EQ(bars.CloseValues[s.current], values[s.symbol].second);
                    EXPECT_DOUBLE_EQ(bars.LowValues[s.current], values[s.symbol].second);
                    EXPECT_DOUBLE_EQ(bars.HighValues[s.current], values[s.symbol].first);
                    std::vector<double> after = bars.CloseValues.Values();
                    after[size_t(s.current)] = s.closes[size_t(s.current)];
                    EXPECT_EQ(after, s.closes);
                }
            }
}

} // namespace
