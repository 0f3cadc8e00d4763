// Pane studies on a real chart window, off screen: bars from a fake reader, studies switched on
// and off through their table rows, checked by the chart's axes, the annotations and a grab.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/kinds.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "studies/TMyADX.h"
#include "studies/TMyCCI.h"
#include "studies/TMyDMI.h"
#include "studies/TMyMACD.h"
#include "studies/TMyRSI.h"
#include "tests/support/fake_bars.h"
#include "tests/support/program_test.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace charting;

namespace
{
using fake_bars::gBars;
// n weekday bars from 2004-01-05 with closes that wander up and down.
std::vector<ReaderBar> DailyBars(int n)
{
    std::vector<ReaderBar> out;
    TDateTime day = EncodeDate(2004, 1, 5);
    for (int k = 0; k < n; ++k) {
        ReaderBar b{};
        int y, m, d;
        DecodeDate(day, y, m, d);
        b.year = y;
        b.month = m;
        b.day = d;
        b.date = y * 10000 + m * 100 + d;
        b.close = 100.0f + static_cast<float>((k * 7) % 11) - static_cast<float>(k % 3);
        b.open = b.close - 1;
        b.high = b.close + 2;
        b.low = b.close - 3;
        b.volume = 1000;
        out.push_back(b);
        day += 1;
        if (DayOfWeek(day) == 7)
            day += 2;
    }
    return out;
}

// Pane order from the bottom of the chart up.
const std::vector<std::string> kPaneOrder = {"RSI", "DMI", "MACD", "CCI", "ADX"};

struct PaneStudies : ::testing::Test {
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
        // Prices kept in hundredths, as a reader converts them for the read-out line; without
        // the conversions the mouse-move read-out fails and ends the move before the studies
        // are asked for their values.
        ReaderTable.Rconv = [](int, double price) {
            return static_cast<int>(std::lround(price * 100));
        };
        ReaderTable.Dconv = [](int, double raw) { return raw / 100; };
        form = std::make_unique<TMainForm>();
        MaxP = 100;
        MaxS = 20;
        form->BackgroundColor = 0;
        if (!form->ItemList)
            form->ItemList = std::make_unique<TStringList>();
        form->ItemList->Add(line);
        form->ComboBox1->addItem(QString::fromStdString(line));
        form->ComboBox1->setCurrentIndex(0);
    }
    void TearDown() override
    {
        if (chart)
            chart->close();
        chart.reset();
        form.reset();
        ReaderTable = TReaderTable{};
        SetMessageBoxHook(nullptr);
    }
    void Open(int bars = 60)
    {
        gBars = DailyBars(bars);
        chart = std::make_unique<TMDIChild>(form.get());
        chart->setWindowTitle(QString::fromStdString(line));
        chart->resize(900, 700);
        chart->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(chart->Bars);
    }
    void Paint()
    {
        // Bands set by a paint show at the next one.
        for (int i = 0; i < 3; ++i) {
            chart->Chart1->Repaint();
            QCoreApplication::processEvents();
        }
    }
    // Switching a study on and off as its command does, through the study's table row.
    void On(const std::string &key)
    {
        const StudyKind *k = FindStudyKind(key);
        ASSERT_TRUE(k) << key;
        k->flag(*chart) = true;
        k->create(*chart);
        k->calculate(*chart);
    }
    void Off(const std::string &key)
    {
        const StudyKind *k = FindStudyKind(key);
        ASSERT_TRUE(k) << key;
        k->clear(*chart);
        k->flag(*chart) = false;
    }
    // Clear and Calculate, as the setup path does.
    void Recalc(const std::string &key)
    {
        const StudyKind *k = FindStudyKind(key);
        k->beforeLoad(*chart);
        k->calculate(*chart);
    }
    TChartAxis *AxisOf(const std::string &key)
    {
        const StudyKind *k = FindStudyKind(key);
        auto axes = k->axes(*chart);
        return axes.empty() ? nullptr : axes.front();
    }
    // Every shown pane sits in its 15 % band in the fixed order, the price axes above them,
    // and the chart holds no axis of a study that is off.
    void ExpectBands(const std::vector<std::string> &on, int baseAxes, const std::string &what)
    {
        Paint();
        int m = 0;
        for (const std::string &key : kPaneOrder) {
            if (std::find(on.begin(), on.end(), key) == on.end())
                continue;
            TChartAxis *axis = AxisOf(key);
            ASSERT_TRUE(axis) << what << " " << key;
            EXPECT_DOUBLE_EQ(axis->StartPosition(), 85 - 15.0 * m) << what << " " << key;
            EXPECT_DOUBLE_EQ(axis->EndPosition(), 100 - 15.0 * m) << what << " " << key;
            ++m;
        }
        EXPECT_DOUBLE_EQ(chart->Chart1->LeftAxis->EndPosition(), 100 - 15.0 * m) << what;
        EXPECT_DOUBLE_EQ(chart->Chart1->RightAxis->EndPosition(), 99 - 15.0 * m) << what;
        EXPECT_EQ(chart->Chart1->CustomAxisCount(), baseAxes + static_cast<int>(on.size())) << what;
    }
    int XOfBar(int bar) const { return chart->Chart1->BottomAxis->CalcXPosValue(bar); }
    // The pointer coming onto the chart. The chart passes over the first move after it was
    // shown (a user's pointer arrives with a stream of moves), so that one only arms it.
    void PointerArrives()
    {
        const TRect r = chart->Chart1->ChartRect();
        QTest::mouseMove(chart->Chart1, QPoint(r.Left + 2, r.Top + 2));
        QCoreApplication::processEvents();
        ASSERT_FALSE(chart->SkipNextMouseMove);
    }
    // The mouse moved over a bar, halfway down the plot.
    void MoveToBar(int bar)
    {
        const TRect r = chart->Chart1->ChartRect();
        QTest::mouseMove(chart->Chart1, QPoint(XOfBar(bar), (r.Top + r.Bottom) / 2));
        QCoreApplication::processEvents();
    }
    void PutChartKeys(const std::vector<std::pair<std::string, std::string>> &keys)
    {
        TIniFile ini(chart->ChartFilePath(chart->SymbolFile, chart->PeriodSuffix));
        for (const auto &[k, v] : keys)
            ini.WriteString(chart->IniSection, k, v);
    }
};
} // namespace

TEST_F(PaneStudies, BandsAndAxesInEveryOrderOfSwitchingOnAndOff)
{
    Open();
    Paint();
    const int base = chart->Chart1->CustomAxisCount();
    std::vector<std::string> keys = {"RSI", "MACD", "ADX"};
    std::sort(keys.begin(), keys.end());
    do {
        std::vector<std::string> on;
        for (const std::string &k : keys) {
            On(k);
            on.push_back(k);
            ExpectBands(on, base, "on " + k);
        }
        // Off in the reverse of the order they came on, then in the same order next time.
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string k = keys[(i * 2) % keys.size()];
            Off(k);
            on.erase(std::find(on.begin(), on.end(), k));
            ExpectBands(on, base, "off " + k);
        }
    } while (std::next_permutation(keys.begin(), keys.end()));

    // All five, switched on backwards and off from the middle.
    std::vector<std::string> on;
    for (auto it = kPaneOrder.rbegin(); it != kPaneOrder.rend(); ++it) {
        On(*it);
        on.push_back(*it);
    }
    ExpectBands(on, base, "all five");
    for (const char *k : {"MACD", "RSI", "ADX", "DMI", "CCI"}) {
        Off(k);
        on.erase(std::find(on.begin(), on.end(), k));
        ExpectBands(on, base, std::string("all but ") + k);
    }
    EXPECT_EQ(chart->Chart1->CustomAxisCount(), base);
}

TEST_F(PaneStudies, AnnotationShowsTheLastValueOnceDrawnAndTheBarUnderTheCursor)
{
    Open();
    On("RSI");
    TMyRSI &rsi = *chart->MyRSI;
    EXPECT_FALSE(rsi.Annotation->Active());
    EXPECT_EQ(rsi.Annotation->Text(), "RSI ");
    Paint();
    ASSERT_TRUE(rsi.Annotation->Active());
    const int last = rsi.Series->Count() - 1;
    EXPECT_EQ(rsi.Annotation->Text(), rsi.ValueText(rsi.Series->YValue(last)));
    EXPECT_EQ(rsi.Annotation->Shape.Top, rsi.PaneAxis->CalcYPosValue(100));

    // The mouse over bars with a value: the value text of each bar, one decimal; a repaint
    // keeps it.
    PointerArrives();
    for (int bar : {40, 41, 57, 23}) {
        MoveToBar(bar);
        char want[64];
        std::snprintf(want, sizeof want, "RSI (14)  %.1f", rsi.Series->YValue(rsi.PointIndex[bar]));
        EXPECT_EQ(rsi.Annotation->Text(), want) << "bar " << bar;
    }
    const std::string at23 = rsi.Annotation->Text();
    Paint();
    EXPECT_EQ(rsi.Annotation->Text(), at23);
    EXPECT_NE(at23, rsi.ValueText(rsi.Series->YValue(last)));
    // Bar 1 holds the first point (point 0), which is never read out.
    MoveToBar(1);
    EXPECT_EQ(rsi.Annotation->Text(), "RSI (14)   ");
    // The price-box cursor hands the studies any X: left of the bars and past them there is no
    // value either.
    for (int x : {XOfBar(-5), XOfBar(chart->Bars->Count() + 10)}) {
        MoveToBar(30);
        chart->DispAllValues({}, x, 0);
        EXPECT_EQ(rsi.Annotation->Text(), "RSI (14)   ") << x;
    }
}

TEST_F(PaneStudies, EveryPaneReadsOutTheSameBar)
{
    Open();
    for (const std::string &k : kPaneOrder)
        On(k);
    Paint();
    TMyRSI &rsi = *chart->MyRSI;
    TMyDMI &dmi = *chart->MyDMI;
    TMyMACD &macd = *chart->MyMACD;
    TMyCCI &cci = *chart->MyCCI;
    TMyADX &adx = *chart->MyADX;
    PointerArrives();
    for (int bar : {45, 30, 58}) {
        MoveToBar(bar);
        EXPECT_EQ(rsi.Annotation->Text(), rsi.ValueText(rsi.Series->YValue(rsi.PointIndex[bar])))
            << bar;
        const int p = dmi.PointIndex[bar];
        EXPECT_EQ(dmi.Annotation->Text(), dmi.ValueText(p, p, p, p)) << bar;
        EXPECT_EQ(dmi.Annotation->Text().find('\r'), std::string::npos); // Switch 0: one line
        EXPECT_EQ(macd.Annotation->Text(), macd.ValueText(bar)) << bar;
        EXPECT_EQ(macd.Annotation->Text().substr(0, 13), "MACD (7,14)\rO");
        EXPECT_EQ(cci.Annotation->Text(), cci.ValueText(cci.PointIndex[bar])) << bar;
        EXPECT_EQ(adx.Annotation->Text(), adx.ValueText(adx.Series->YValue(adx.PointIndex[bar])))
            << bar;
        EXPECT_EQ(adx.Annotation->Text().substr(0, 9), "ADX (9)  ");
    }
    // Each bar has its own values.
    MoveToBar(45);
    const std::string cci45 = cci.Annotation->Text();
    MoveToBar(46);
    EXPECT_NE(cci.Annotation->Text(), cci45);

    // MACD reads its bar's values also before its first drawn point; the others their warm-up.
    MoveToBar(3);
    EXPECT_EQ(macd.PointIndex[3], 0);
    EXPECT_EQ(macd.Annotation->Text(), macd.ValueText(3));
    const int p3 = dmi.PointIndex[3];
    EXPECT_EQ(dmi.Annotation->Text(), dmi.ValueText(p3, p3, p3, p3));
    EXPECT_EQ(cci.Annotation->Text(), cci.ValueText(cci.PointIndex[3]));
    // Bar 0, on the axis minimum, is no read-out for the mouse; the price-box cursor may hand
    // its X to the studies, and none reads it out.
    MoveToBar(45);
    chart->DispAllValues({}, XOfBar(0), 0);
    EXPECT_EQ(macd.Annotation->Text(), "MACD (7,14)   ");
    EXPECT_EQ(dmi.Annotation->Text(), "DMI (14)   ");
    EXPECT_EQ(cci.Annotation->Text(), "CCI (20)   ");
}

TEST_F(PaneStudies, ChartKeysOverTheSettingsWhenGlobalIsOff)
{
    Open();
    {
        TIniFile settings(ProgramFolder() + form->SettingsIniName);
        settings.WriteInteger("RSI", "Period", 5);
        settings.WriteInteger("DMI", "Switch", 1);
        settings.WriteInteger("CCI", "maCCI", 4);
        settings.WriteInteger("CCI", "Switch", 1);
    }
    On("RSI");
    On("DMI");
    On("CCI");
    EXPECT_EQ(chart->MyRSI->Period, 5);
    EXPECT_EQ(chart->MyDMI->Switch, 1);
    EXPECT_GT(chart->MyDMI->AdxSeries->Count(), 0);
    EXPECT_EQ(chart->MyDMI->AdxSeries->Count(), chart->MyDMI->PlusSeries->Count());
    EXPECT_GT(chart->MyCCI->CCIAverageLine->Count(), 0);
    PutChartKeys({{"RSI Global", "0"}, {"DMI Global", "0"}, {"CCI Global", "0"}});
    for (const char *k : {"RSI", "DMI", "CCI"})
        Recalc(k);
    // Missing chart keys give the built-in defaults, not the settings' values.
    EXPECT_EQ(chart->MyRSI->Period, 14);
    EXPECT_EQ(chart->MyDMI->Switch, 0);
    EXPECT_EQ(chart->MyDMI->AdxSeries->Count(), 0);
    EXPECT_EQ(chart->MyCCI->maCCI, 20);
    EXPECT_FALSE(chart->MyCCI->Switch);
    EXPECT_EQ(chart->MyCCI->CCIAverageLine->Count(), 0);
}

TEST_F(PaneStudies, FixedLabelsAndRangesAfterZoomAndScroll)
{
    Open();
    On("RSI");
    On("CCI");
    On("MACD");
    Paint();
    TChartAxis *rsi = chart->MyRSI->PaneAxis;
    std::vector<double> labels;
    for (int i = 0; i < 10; ++i) {
        double v = 0;
        bool stop = true;
        chart->Chart1GetNextAxisLabel(rsi, i, v, stop);
        if (stop)
            break;
        labels.push_back(v);
    }
    EXPECT_EQ(labels, (std::vector<double>{30, 50, 70}));
    double v = 0;
    bool stop = true;
    chart->Chart1GetNextAxisLabel(chart->MyCCI->PaneAxis, 0, v, stop);
    EXPECT_TRUE(stop); // the CCI pane keeps the chart's own labels

    rsi->SetMinMax(20, 40);
    chart->MyCCI->PaneAxis->SetMinMax(-1, 1);
    chart->Chart1Scroll();
    EXPECT_EQ(rsi->Minimum(), 0);
    EXPECT_EQ(rsi->Maximum(), 100);
    EXPECT_EQ(chart->MyCCI->PaneAxis->Minimum(), -200);
    rsi->SetMinMax(20, 40);
    chart->Chart1Zoom();
    EXPECT_EQ(rsi->Maximum(), 100);

    // The MACD pane is symmetric about 0 around what is in view.
    TMyMACD &macd = *chart->MyMACD;
    macd.Rescale();
    EXPECT_EQ(macd.PaneAxis->Minimum(), -macd.PaneAxis->Maximum());
    double most = 0;
    for (int i = 0; i < macd.MACDLine->Count(); ++i) {
        const double x = macd.MACDLine->XValue(i);
        if (x >= chart->Chart1->BottomAxis->Minimum() && x <= chart->Chart1->BottomAxis->Maximum())
            most = std::max(
                {most, std::abs(macd.MACDLine->YValue(i)), std::abs(macd.SignalLine->YValue(i))});
    }
    EXPECT_GT(most, 0);
    EXPECT_DOUBLE_EQ(macd.PaneAxis->Maximum(), most);
}

TEST_F(PaneStudies, MacdSwitchesChooseTheSeriesAndThePointIndex)
{
    Open();
    TIniFile settings(ProgramFolder() + form->SettingsIniName);
    settings.WriteBool("MACD", "Hist", true);
    On("MACD");
    TMyMACD &m = *chart->MyMACD;
    EXPECT_EQ(m.MACDLine->Count(), 0);
    ASSERT_GT(m.Histogram->Count(), 0);
    EXPECT_EQ(m.Histogram->Count(), 60 - 28);
    EXPECT_EQ(m.PointIndex[28], 0); // the first drawn point
    EXPECT_EQ(m.PointIndex[29], 1);
    settings.WriteBool("MACD", "Both", true);
    Recalc("MACD");
    EXPECT_EQ(m.MACDLine->Count(), m.Histogram->Count());
    EXPECT_EQ(m.SignalLine->Count(), m.Histogram->Count());
}

TEST_F(PaneStudies, ChartWithoutClosesDrawsNothingAndKeepsTheAnnotationHidden)
{
    Open(1);
    for (const std::string &k : kPaneOrder)
        On(k);
    Paint();
    EXPECT_EQ(chart->MyRSI->Series->Count(), 0);
    EXPECT_FALSE(chart->MyRSI->Annotation->Active());
    EXPECT_EQ(chart->MyCCI->CCILine->Count(), 1); // the CCI draws from the first bar
    EXPECT_EQ(chart->MyMACD->MACDLine->Count(), 0);
    EXPECT_FALSE(chart->MyMACD->Annotation->Active());
}
