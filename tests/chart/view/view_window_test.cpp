// The chart window as a view, off screen: a chart loaded through a fake reader, driven by keys
// and the mouse, checked by its bar window, its axes and what a grab of the chart shows.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/view.h"
#include "core/datetime.h"
#include "core/files.h"
#include "shell/command_table.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/fake_bars.h"
#include "tests/support/program_test.h"
#include "tools/all_tools.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace charting;

namespace
{
using fake_bars::gBars;
ReaderBar Bar(TDateTime day, float open, float high, float low, float close, int time = 0)
{
    ReaderBar b{};
    int y, m, d;
    DecodeDate(day, y, m, d);
    b.year = y;
    b.month = m;
    b.day = d;
    b.date = y * 10000 + m * 100 + d;
    b.time = time;
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    b.volume = 1000;
    return b;
}

// n weekday bars from Monday 2004-01-05: odd bars close up, even bars close down; the weekday
// `skip` (0 = none) is missing from the data, so the chart gets a gap bar there.
std::vector<ReaderBar> DailyBars(int n, int skip = 0)
{
    std::vector<ReaderBar> out;
    TDateTime day = EncodeDate(2004, 1, 5);
    for (int k = 0; k < n; ++k) {
        const float open = 100.0f + static_cast<float>(k % 20);
        const float close = k % 2 ? open + 2 : open - 2;
        if (k != skip || skip == 0)
            out.push_back(
                Bar(day, open, std::max(open, close) + 1, std::min(open, close) - 1, close));
        day += 1;
        if (DayOfWeek(day) == 7)
            day += 2;
    }
    return out;
}

const QColor kUp(0, 255, 0);   // clLime
const QColor kDown(255, 0, 0); // clRed
const QColor kBack(0, 0, 0);   // black background

struct ChartView : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    TMDIChild *chart = nullptr;
    std::vector<std::string> boxes;
    const std::string line = "Test Item            TST";

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString());
        // The chart stands outside the main window's MDI area here, so the main window's menu
        // state would see no chart and disable the chart commands the tests bind.
        SetMenuStateUpdater(nullptr);
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        DataType = 1;
        DataFolder = dir.path().toStdString();
        ReaderTable = TReaderTable{};
        fake_bars::Bind(ReaderTable);
        form = std::make_unique<TMainForm>();
        MaxP = 100;
        MaxS = 20;
        form->BackgroundColor = 0;
        form->UpBarColor = 0x00FF00;
        form->DownBarColor = 0x0000FF;
        form->BarWidth = 1;
        form->Menu("HollowUpCandlestick1")->SetChecked(false);
        form->Menu("PriceBox1")->SetChecked(true);
        form->Menu("ViewScrollbar1")->SetChecked(true);
        if (!form->ItemList)
            form->ItemList = std::make_unique<TStringList>();
        form->ItemList->Add(line);
        form->ComboBox1->addItem(QString::fromStdString(line));
        form->ComboBox1->setCurrentIndex(0);
        TciReportRunning = ZarvoPlusReportRunning = JolvReportRunning = false;
    }
    void TearDown() override
    {
        if (chart) {
            chart->close();
            delete chart;
        }
        form.reset();
        ReaderTable = TReaderTable{};
        SetMessageBoxHook(nullptr);
    }

    void Open(std::vector<ReaderBar> bars)
    {
        gBars = std::move(bars);
        chart = new TMDIChild(form.get());
        chart->setWindowTitle(QString::fromStdString(line));
        chart->resize(900, 500);
        chart->show();
        QCoreApplication::processEvents();
        chart->FormActivate(chart);
        ASSERT_TRUE(chart->Bars);
    }

    QImage Grab()
    {
        for (int i = 0; i < 4; ++i) {
            chart->Chart1->Repaint();
            QCoreApplication::processEvents();
        }
        return chart->Chart1->grab().toImage();
    }

    double Min() const { return chart->Chart1->BottomAxis->Minimum(); }
    double Max() const { return chart->Chart1->BottomAxis->Maximum(); }
    int Count() const { return chart->Bars->Count(); }
    int RealBars() const
    {
        int last = -1;
        for (int i = 0; i < Count(); ++i)
            if (chart->Bars->CloseValues[i] > 0)
                last = i;
        return last + 1;
    }

    // The colours found along the vertical line of bar i between its high and low.
    std::vector<QColor> ColoursAt(const QImage &img, int i)
    {
        const int x = chart->Chart1->BottomAxis->CalcXPosValue(i);
        const auto *price = chart->Chart1->RightAxis;
        int y0 = price->CalcYPosValue(chart->Bars->HighValues[i]);
        int y1 = price->CalcYPosValue(chart->Bars->LowValues[i]);
        if (y0 > y1)
            std::swap(y0, y1);
        std::vector<QColor> out;
        for (int y = y0; y <= y1; ++y)
            out.push_back(img.pixelColor(x, y));
        return out;
    }
    bool AllOf(const std::vector<QColor> &cs, const QColor &c)
    {
        if (cs.empty())
            return false;
        for (const auto &x : cs)
            if (x != c)
                return false;
        return true;
    }
    // No bar colour anywhere in the column of bar i inside the price pane.
    bool EmptyColumn(const QImage &img, int i)
    {
        const int x = chart->Chart1->BottomAxis->CalcXPosValue(i);
        const TRect r = chart->Chart1->ChartRect();
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
            const QColor c = img.pixelColor(x, y);
            if (c == kUp || c == kDown)
                return false;
        }
        return true;
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(chart->Chart1, static_cast<Qt::Key>(key), mods);
        QCoreApplication::processEvents();
    }
};
} // namespace

TEST_F(ChartView, LoadedChartShowsTheLastPageWithBlankFutureBars)
{
    Open(DailyBars(300, 290));
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    const int real = RealBars();
    EXPECT_EQ(real, 300);          // 299 bars read plus the gap bar
    EXPECT_EQ(Count(), real + 20); // MaxS blank future bars
    EXPECT_EQ(chart->BarCount, Count());
    EXPECT_EQ(chart->Chart1->MaxPointsPerPage(), 100);
    EXPECT_DOUBLE_EQ(Max(), Count());
    EXPECT_DOUBLE_EQ(Min(), Count() - 100);

    // The price axis spans the lows and highs of the window (with the bar just left of it).
    double lo = 1e9, hi = -1e9;
    for (int i = static_cast<int>(Min()) - 1; i < real; ++i)
        if (chart->Bars->CloseValues[i] > 0) {
            lo = std::min(lo, chart->Bars->LowValues[i]);
            hi = std::max(hi, chart->Bars->HighValues[i]);
        }
    EXPECT_DOUBLE_EQ(chart->Chart1->RightAxis->Minimum(), lo);
    EXPECT_DOUBLE_EQ(chart->Chart1->RightAxis->Maximum(), hi);
    EXPECT_EQ(chart->PriceBoxBar, real - 1);
}

TEST_F(ChartView, GrabShowsUpAndDownColoursAndNothingAtEmptyBars)
{
    Open(DailyBars(300, 290));
    const QImage img = Grab();
    const int real = RealBars();
    int checked = 0;
    for (int i = static_cast<int>(Min()) + 1; i < real; ++i) {
        if (i == 290 || i == chart->PriceBoxBar)
            continue;
        const bool up = chart->Bars->CloseValues[i] >= chart->Bars->OpenValues[i];
        EXPECT_TRUE(AllOf(ColoursAt(img, i), up ? kUp : kDown)) << "bar " << i;
        ++checked;
    }
    EXPECT_GT(checked, 60);
    // The gap bar and the blank future bars leave their columns empty.
    EXPECT_EQ(chart->Bars->CloseValues[290], 0);
    EXPECT_TRUE(EmptyColumn(img, 290));
    for (int i = real; i < Count() - 1; ++i)
        EXPECT_TRUE(EmptyColumn(img, i)) << "blank bar " << i;
    // The background shows around the bars.
    const TRect r = chart->Chart1->ChartRect();
    EXPECT_EQ(img.pixelColor(r.Left + 2, r.Top + 2), kBack);
}

TEST_F(ChartView, CandlesticksHollowUpBodiesAndOpenFilledFromClose)
{
    auto bars = DailyBars(150);
    bars[140].open = 0; // an open of 0 is drawn at the close in candlestick style
    Open(bars);
    chart->Bars->CandleStyle = csCandleStick;
    form->Menu("HollowUpCandlestick1")->SetChecked(true);
    const QImage img = Grab();
    EXPECT_EQ(chart->Bars->OpenValues[140], chart->Bars->CloseValues[140]);
    // An up candle's body is in the background colour, a down candle's in the down colour.
    const auto *price = chart->Chart1->RightAxis;
    auto bodyMiddle = [&](int i) {
        const int x = chart->Chart1->BottomAxis->CalcXPosValue(i);
        const double mid = (chart->Bars->OpenValues[i] + chart->Bars->CloseValues[i]) / 2;
        return img.pixelColor(x + 1, price->CalcYPosValue(mid));
    };
    EXPECT_EQ(bodyMiddle(131), kBack);
    EXPECT_EQ(bodyMiddle(132), kDown);
}

TEST_F(ChartView, TciColoursFollowTheBarsNotThePaints)
{
    Open(DailyBars(300));
    chart->TCIOn = true;
    TciUpColor = 0xFF0000;   // blue
    TciDownColor = 0x00FFFF; // yellow
    const QImage first = Grab();
    // What each bar should show: the state left by the last bar at which a rule fired.
    auto expected = [&](int i) {
        const int s = chart->Bars->TciStateBefore(i + 1);
        return s > 0 ? QColor(0, 0, 255) : s < 0 ? QColor(255, 255, 0) : kUp;
    };
    const int from = static_cast<int>(Min()) + 1, to = RealBars();
    for (int i = from; i < to; ++i) {
        if (i != chart->PriceBoxBar) {
            EXPECT_TRUE(AllOf(ColoursAt(first, i), expected(i))) << "bar " << i;
        }
    }

    // Paged away and back, the same bars show the same colours.
    chart::PageLeft(*chart);
    Grab();
    chart::PageLeft(*chart);
    Grab();
    chart::LastDate(*chart);
    chart->TCIOn = true;
    const QImage again = Grab();
    for (int i = from; i < to; ++i) {
        if (i != chart->PriceBoxBar) {
            EXPECT_EQ(ColoursAt(again, i), ColoursAt(first, i)) << "bar " << i;
        }
    }
}

TEST_F(ChartView, TciStateTable)
{
    // Flat bars, then one that breaks out upward, then flat bars again, then one down.
    std::vector<ReaderBar> bars;
    TDateTime day = EncodeDate(2004, 1, 5);
    auto add = [&](float o, float h, float l, float c) {
        bars.push_back(Bar(day, o, h, l, c));
        day += 1;
        if (DayOfWeek(day) == 7)
            day += 2;
    };
    for (int k = 0; k < 10; ++k)
        add(100, 101, 99, 100);
    add(100, 106, 100, 105); // bar 10: up
    add(104, 105, 103, 104); // bar 11: middle test fails, keeps up
    add(104, 105, 103, 104);
    add(100, 100, 94, 95); // bar 13: down
    add(96, 97, 95, 96);
    Open(bars);
    auto *s = chart->Bars.get();
    EXPECT_EQ(s->TciStateBefore(10), 0);
    EXPECT_EQ(s->TciStateBefore(11), 1);
    EXPECT_EQ(s->TciStateBefore(13), 1);
    EXPECT_EQ(s->TciStateBefore(14), -1);
    EXPECT_EQ(s->TciStateBefore(15), -1);
}

TEST_F(ChartView, PriceAxisRangeLinearLogAndInverted)
{
    Open(DailyBars(300));
    auto *price = chart->Chart1->RightAxis;
    const double lo = price->Minimum(), hi = price->Maximum();
    ASSERT_LT(lo, hi);
    struct Row {
        bool log, inverted;
    };
    for (const Row r : {Row{false, false}, Row{true, false}, Row{false, true}, Row{true, true}}) {
        SCOPED_TRACE(std::to_string(r.log) + std::to_string(r.inverted));
        price->SetLogarithmic(r.log);
        price->SetInverted(r.inverted);
        chart->RescalePriceAxis();
        Grab();
        // The range is the bars' whatever the scale; the scale decides where they are drawn.
        EXPECT_DOUBLE_EQ(price->Minimum(), lo);
        EXPECT_DOUBLE_EQ(price->Maximum(), hi);
        const int yHi = price->CalcYPosValue(hi), yLo = price->CalcYPosValue(lo);
        EXPECT_EQ(yHi < yLo, !r.inverted);
        const int yMid = price->CalcYPosValue((hi + lo) / 2);
        const int linearMid = (yHi + yLo) / 2;
        if (r.log) {
            EXPECT_NE(yMid, linearMid); // the arithmetic middle lies off centre
        } else {
            EXPECT_NEAR(yMid, linearMid, 1);
        }
    }
}

TEST_F(ChartView, PriceAxisEdgeCases)
{
    Open(DailyBars(300));
    auto *bottom = chart->Chart1->BottomAxis;
    auto *price = chart->Chart1->RightAxis;
    // Only blank bars in the window and nothing placed there: the range of the last page of
    // bars (the one End shows), whatever page was shown before, never 0..0.
    const double lowest = price->Minimum(), highest = price->Maximum();
    ASSERT_LT(lowest, highest);
    for (const double first : {0.0, 150.0, 200.0}) {
        SCOPED_TRACE(first);
        bottom->SetMinMax(first, first + 50);
        chart->RescalePriceAxis();
        bottom->SetMinMax(305, 318);
        chart->RescalePriceAxis();
        EXPECT_EQ(price->Minimum(), lowest);
        EXPECT_EQ(price->Maximum(), highest);
    }
    // A line and a note on those blank bars: the axis fits them, the line where it crosses
    // the window.
    chart->ChartTool1->AddLine(290, 150, 330, 190);
    chart->ChartTool1NewLine(chart->ChartTool1);
    bottom->SetMinMax(305, 318);
    chart->RescalePriceAxis();
    EXPECT_DOUBLE_EQ(price->Minimum(), 165);
    EXPECT_DOUBLE_EQ(price->Maximum(), 178);
    chart->AddNote(chart, 0, 310, 60, 0);
    chart->RescalePriceAxis();
    EXPECT_DOUBLE_EQ(price->Minimum(), 60);
    EXPECT_DOUBLE_EQ(price->Maximum(), 178);
    // A window starting at bar 50 includes bar 49's high and low.
    chart->Bars->HighValues.SetValue(49, 500);
    bottom->SetMinMax(50, 60);
    chart->RescalePriceAxis();
    EXPECT_EQ(price->Maximum(), 500);
    // A window left of bar 0 reads nothing out of range.
    bottom->SetMinMax(-60, 5);
    chart->RescalePriceAxis();
    EXPECT_GT(price->Maximum(), 0);
}

TEST_F(ChartView, ArrowKeysMoveThePriceBoxBarAndStopAtTheLastBar)
{
    Open(DailyBars(300));
    chart::FirstDate(*chart); // window [0, 100]
    chart->PriceBoxBar = 50;
    Key(Qt::Key_Right);
    EXPECT_EQ(chart->PriceBoxBar, 51);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(chart->PriceBoxBar, 61);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(chart->PriceBoxBar, 51);
    Key(Qt::Key_Left);
    EXPECT_EQ(chart->PriceBoxBar, 50);
    // Near the window's right end ten-bar steps turn to one-bar steps: 100 < 104 gives 110.
    chart->Chart1->BottomAxis->SetMinMax(15, 115);
    chart->PriceBoxBar = 100;
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(chart->PriceBoxBar, 110);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(chart->PriceBoxBar, 111);
    // At bar 0 the left arrow does nothing.
    chart->PriceBoxBar = 0;
    Key(Qt::Key_Left);
    EXPECT_EQ(chart->PriceBoxBar, 0);
    // Past the last point the bar is held at the last one.
    chart->Chart1->BottomAxis->SetMinMax(Count() - 5, Count() + 50);
    chart->PriceBoxBar = Count() - 2;
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right);
    EXPECT_EQ(chart->PriceBoxBar, Count() - 1);
    // With the price box off the arrows are swallowed and change nothing.
    form->Menu("PriceBox1")->SetChecked(false);
    chart->PriceBoxBar = 40;
    Key(Qt::Key_Left);
    EXPECT_EQ(chart->PriceBoxBar, 40);
}

TEST_F(ChartView, EnterCutsAtThePriceBoxBarSpaceStepsAndEndShowsAllAgain)
{
    Open(DailyBars(300));
    // Wire the main window's Last Date command (End) to this chart.
    form->Menu("LastDate1")->OnClick = [this] { chart::LastDate(*chart); };
    chart->addAction(form->Menu("LastDate1")->Action());
    chart->activateWindow();
    QCoreApplication::processEvents();

    chart->PriceBoxBar = 200;
    const std::string cutLabel = chart->Bars->XLabel(200);
    Key(Qt::Key_Return);
    EXPECT_EQ(RealBars(), 201);
    EXPECT_EQ(chart->Bars->XLabel(200), cutLabel);
    EXPECT_GT(chart->CutDate, std::stod(cutLabel)); // moved on to the next bar's date
    Key(Qt::Key_Space);
    EXPECT_EQ(RealBars(), 202);
    Key(Qt::Key_Space);
    EXPECT_EQ(RealBars(), 203);
    Key(Qt::Key_End);
    EXPECT_EQ(chart->CutDate, 0);
    EXPECT_EQ(RealBars(), 300);
    EXPECT_DOUBLE_EQ(Max(), Count());
    EXPECT_DOUBLE_EQ(Min(), Count() - 100);
    // Space without a cut does nothing.
    Key(Qt::Key_Space);
    EXPECT_EQ(RealBars(), 300);
}

TEST_F(ChartView, PageKeysHomeAndEndMoveTheWindow)
{
    Open(DailyBars(300));
    // The main window's page commands, as its menu binds them to the keys.
    form->Menu("PageDown1")->OnClick = [this] { chart::PageLeft(*chart); };
    form->Menu("PageUp1")->OnClick = [this] { chart::PageRight(*chart); };
    form->Menu("FirstDate1")->OnClick = [this] { chart::FirstDate(*chart); };
    form->Menu("LastDate1")->OnClick = [this] { chart::LastDate(*chart); };
    for (const char *name : {"PageDown1", "PageUp1", "FirstDate1", "LastDate1"})
        chart->addAction(form->Menu(name)->Action());
    chart->activateWindow();
    QCoreApplication::processEvents();

    const double max0 = Max(), min0 = Min();
    Key(Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(Min(), min0 - 100);
    EXPECT_DOUBLE_EQ(Max(), max0 - 100);
    Key(Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(Max(), max0);
    // At the end a further page right does nothing.
    Key(Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(Max(), max0);
    Key(Qt::Key_Home);
    EXPECT_DOUBLE_EQ(Min(), 0);
    EXPECT_DOUBLE_EQ(Max(), 100);
    // From [0, 100] a page left does nothing; from [50, 150] it may start below 0.
    Key(Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(Min(), 0);
    chart->Chart1->BottomAxis->SetMinMax(50, 150);
    Key(Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(Min(), -50);
    EXPECT_DOUBLE_EQ(Max(), 50);
    // The price axis follows the window and the scroll bar its right end.
    double hi = 0;
    for (int i = 0; i < 50; ++i)
        hi = std::max(hi, chart->Bars->HighValues[i]);
    EXPECT_DOUBLE_EQ(chart->Chart1->RightAxis->Maximum(), hi);
    EXPECT_EQ(chart->ScrollBar1->value(), static_cast<int>(std::ceil(30000.0 * 50 / Count())));
    Key(Qt::Key_End);
    EXPECT_DOUBLE_EQ(Max(), Count());
    EXPECT_DOUBLE_EQ(Min(), Count() - 100);
    EXPECT_EQ(chart->ScrollBar1->value(), 30000);
}

TEST_F(ChartView, PeriodKeysCallTheMainWindowsPeriodCommands)
{
    Open(DailyBars(50));
    std::vector<std::string> calls;
    for (const char *name : {"OvcSpeedButton7", "OvcSpeedButton8", "OvcSpeedButton9"})
        form->Button(name)->OnClick = [&calls, name] { calls.push_back(name); };
    Key(Qt::Key_Plus, Qt::KeypadModifier);  // daily: weekly
    Key(Qt::Key_Minus, Qt::KeypadModifier); // daily: monthly
    chart->Daily = false;
    chart->Quarterly = true;
    Key(Qt::Key_Plus, Qt::KeypadModifier); // quarterly: daily
    chart->Quarterly = false;
    chart->Monthly = true;
    Key(Qt::Key_Minus, Qt::KeypadModifier); // monthly: weekly
    // The + and - of the main keyboard are not period keys.
    Key(Qt::Key_Plus, Qt::NoModifier);
    Key(Qt::Key_Minus, Qt::NoModifier);
    EXPECT_EQ(calls, (std::vector<std::string>{"OvcSpeedButton8", "OvcSpeedButton9",
                                               "OvcSpeedButton7", "OvcSpeedButton8"}));
    // While a report runs the keys are left alone.
    TciReportRunning = true;
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    TciReportRunning = false;
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(ChartView, ScrollBarMovesTheWindow)
{
    Open(DailyBars(300));
    const int count = Count();
    chart->ScrollBar1->setValue(15000);
    EXPECT_DOUBLE_EQ(Max(), 15000.0 * count / 30000);
    EXPECT_DOUBLE_EQ(Min(), Max() - 100);
    double hi = 0;
    for (int i = static_cast<int>(std::ceil(Min())) - 1; i <= Max(); ++i)
        hi = std::max(hi, chart->Bars->HighValues[i]);
    EXPECT_DOUBLE_EQ(chart->Chart1->RightAxis->Maximum(), hi);
}

TEST_F(ChartView, PanningPastTheEndAppendsDatedBlankBars)
{
    Open(DailyBars(300));
    const int count = Count();
    const long long lastLabel = std::stoll(chart->Bars->XLabel(count - 1));
    // Drag with the right button from right to left: the window moves to later bars.
    const TRect r = chart->Chart1->ChartRect();
    Grab();
    const int y = (r.Top + r.Bottom) / 2;
    QTest::mousePress(chart->Chart1, Qt::RightButton, {}, QPoint(r.Right - 20, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(r.Left + 20, y), QPointF(r.Left + 20, y),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart->Chart1, &move);
    QTest::mouseRelease(chart->Chart1, Qt::RightButton, {}, QPoint(r.Left + 20, y));
    QCoreApplication::processEvents();

    EXPECT_GT(Max(), count);
    EXPECT_TRUE(chart->BlankBarsAppended);
    EXPECT_EQ(Count(), static_cast<int>(std::ceil(Max())));
    EXPECT_EQ(chart->BarCount, Count());
    // Each appended bar is empty and dated on the next weekday.
    long long prev = lastLabel;
    for (int i = count; i < Count(); ++i) {
        EXPECT_EQ(chart->Bars->CloseValues[i], 0);
        const long long d = std::stoll(chart->Bars->XLabel(i));
        EXPECT_GT(d, prev);
        EXPECT_LT(DayOfWeek(static_cast<double>(d)), 7);
        EXPECT_GT(DayOfWeek(static_cast<double>(d)), 1);
        prev = d;
    }
    EXPECT_EQ(chart->CursorBar, -1);
    // Last Date drops them by reloading.
    chart::LastDate(*chart);
    EXPECT_FALSE(chart->BlankBarsAppended);
    EXPECT_EQ(Count(), count);
}

TEST_F(ChartView, ZoomByRubberBandAndBack)
{
    Open(DailyBars(300));
    Grab();
    const double min0 = Min(), max0 = Max();
    const TRect r = chart->Chart1->ChartRect();
    const int x0 = r.Left + r.Width() / 4, x1 = r.Left + r.Width() / 2;
    const int y0 = r.Top + 10, y1 = r.Bottom - 10;
    QTest::mousePress(chart->Chart1, Qt::LeftButton, {}, QPoint(x0, y0));
    QTest::mouseMove(chart->Chart1, QPoint(x1, y1));
    QTest::mouseRelease(chart->Chart1, Qt::LeftButton, {}, QPoint(x1, y1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(chart->Chart1->Zoomed());
    EXPECT_EQ(chart->Bars->CandleWidth, 8);
    EXPECT_GT(Min(), min0);
    EXPECT_LT(Max(), max0);
    EXPECT_TRUE(chart->SkipNextMouseMove);
    EXPECT_EQ(chart->ScrollBar1->value(),
              static_cast<int>(std::ceil(30000.0 * Max() / chart->BarCount)));

    // Dragging up and to the left undoes the zoom.
    QTest::mousePress(chart->Chart1, Qt::LeftButton, {}, QPoint(x1, y1));
    QTest::mouseMove(chart->Chart1, QPoint(x0, y0));
    QTest::mouseRelease(chart->Chart1, Qt::LeftButton, {}, QPoint(x0, y0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(chart->Chart1->Zoomed());
    EXPECT_EQ(chart->Bars->CandleWidth, 4);
    EXPECT_DOUBLE_EQ(Min(), min0);
    EXPECT_DOUBLE_EQ(Max(), max0);
}

TEST_F(ChartView, AxisClicksChangeBarsPerPageAndThePriceRange)
{
    Open(DailyBars(300));
    Grab();
    auto *c = chart->Chart1;
    const TRect r = c->ChartRect();
    // A right click on the bottom axis: 100 + 10 bars per page, and a reload pages by it.
    QTest::mouseClick(c, Qt::RightButton, {}, QPoint((r.Left + r.Right) / 2, r.Bottom + 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->BarsPerPage, 110);
    EXPECT_EQ(c->MaxPointsPerPage(), 110);
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, r.Bottom + 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->BarsPerPage, 99);
    // Below 10 a left click changes nothing.
    chart->BarsPerPage = 9;
    chart->Chart1ClickAxis(c->BottomAxis, mbLeft, TShiftState{ssLeft}, 0, 0);
    EXPECT_EQ(chart->BarsPerPage, 9);
    // Activation drops the page size.
    chart->FormActivate(chart);
    EXPECT_EQ(chart->BarsPerPage, 0);

    // Price axis clicks widen and narrow the range by 1 %.
    struct Row {
        double min, max;
        unsigned button;
        double newMin, newMax;
    };
    const Row rows[] = {
        {90, 110, ssRight, 89.1, 111.1},
        {90, 110, ssLeft, 90.9, 108.9},
        {99, 100, ssLeft, 99, 100},
    };
    for (const Row &row : rows) {
        c->RightAxis->SetMinMax(row.min, row.max);
        chart->Chart1ClickAxis(c->RightAxis, row.button == ssLeft ? mbLeft : mbRight,
                               TShiftState{row.button}, 0, 0);
        EXPECT_NEAR(c->RightAxis->Minimum(), row.newMin, 1e-9);
        EXPECT_NEAR(c->RightAxis->Maximum(), row.newMax, 1e-9);
    }
    // The same by a real click on the price axis labels, where the paint put them.
    c->RightAxis->SetMinMax(90, 110);
    Grab();
    const int xAxis = c->RightAxis->LinePos() + 8;
    QTest::mouseClick(c, Qt::RightButton, {}, QPoint(xAxis, (r.Top + r.Bottom) / 2));
    EXPECT_NEAR(c->RightAxis->Minimum(), 89.1, 1e-9);
    EXPECT_NEAR(c->RightAxis->Maximum(), 111.1, 1e-9);
}

TEST_F(ChartView, BottomLabelsAndMargins)
{
    Open(DailyBars(300));
    const QImage img = Grab();
    // Daily: a bar's label is its date; the margins are pixels with 8 at the bottom.
    std::string text = chart->Bars->XLabel(250);
    chart->Chart1GetAxisLabel(chart->Chart1->BottomAxis, chart->Bars.get(), 250, text);
    EXPECT_EQ(text, DateToStr(std::stod(chart->Bars->XLabel(250))));
    EXPECT_EQ(chart->Chart1->MarginUnits(), muPixels);
    EXPECT_EQ(chart->Chart1->MarginBottom(), 8);
    // Labels are drawn in the strip under the plotting rectangle.
    const TRect r = chart->Chart1->ChartRect();
    const QColor face = img.pixelColor(2, img.height() - 2);
    int ink = 0;
    for (int y = r.Bottom + 4; y < img.height() - 8; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (img.pixelColor(x, y) != face)
                ++ink;
    EXPECT_GT(ink, 50);
    // Intraday: the time above the date, 16 pixels at the bottom.
    chart->IntraDay = true;
    chart->BarTimes->assign(static_cast<size_t>(Count()), 0);
    (*chart->BarTimes)[250] = 945;
    text = chart->Bars->XLabel(250);
    chart->Chart1GetAxisLabel(chart->Chart1->BottomAxis, chart->Bars.get(), 250, text);
    EXPECT_EQ(text, "09:45\r" + DateToStr(std::stod(chart->Bars->XLabel(250))));
    EXPECT_EQ(chart->Chart1->MarginBottom(), 16);
    // A bar without a time gets an empty label; a plain value label stays as it was.
    text = chart->Bars->XLabel(5);
    chart->BarTimes->resize(3);
    chart->Chart1GetAxisLabel(chart->Chart1->BottomAxis, chart->Bars.get(), 5, text);
    EXPECT_EQ(text, "");
    text = "12";
    chart->Chart1GetAxisLabel(chart->Chart1->BottomAxis, chart->Bars.get(), -1, text);
    EXPECT_EQ(text, "12");
}

// Dates differ in width ("1/5/2004" against "12/31/2004"), so a step of bars taken from one
// label let wider neighbours touch and were then dropped unevenly, and the leftmost label was
// cut by the chart's edge. At every page and zoom the bottom labels stand a whole step of bars
// apart, never overlap, lie inside the axis, and the leftmost one is drawn whole.
TEST_F(ChartView, BottomLabelsKeepApartInsideTheAxisAtEveryPageAndZoom)
{
    Open(DailyBars(600));
    auto *axis = chart->Chart1->BottomAxis;
    struct Window {
        double min, max;
    } windows[] = {{0, 100}, {1, 101},   {37, 137},  {180, 280}, {475, 575}, {Min(), Max()},
                   {0, 20},  {203, 223}, {300, 360}, {0, 250},   {2, 619},   {488.5, 501.5}};
    for (const Window &w : windows) {
        SCOPED_TRACE(std::to_string(w.min) + ".." + std::to_string(w.max));
        axis->SetMinMax(w.min, w.max);
        const QImage img = Grab();
        const QColor back = img.pixelColor(2, img.height() - 2);
        const auto &boxes = axis->LabelBoxes();
        ASSERT_GE(boxes.size(), 2u);
        const int lo = std::min(axis->IStartPos(), axis->IEndPos());
        const int hi = std::max(axis->IStartPos(), axis->IEndPos());
        for (size_t k = 0; k < boxes.size(); ++k) {
            const TRect &r = boxes[k].Rect;
            EXPECT_GE(r.Left, lo) << boxes[k].Text;
            EXPECT_LE(r.Right, hi + 1) << boxes[k].Text;
            EXPECT_LE(r.Bottom, img.height()) << boxes[k].Text;
            if (k == 0)
                continue;
            const TRect &prev = boxes[k - 1].Rect;
            EXPECT_GE(r.Left - prev.Right, 4) << boxes[k - 1].Text << " | " << boxes[k].Text;
            EXPECT_EQ(boxes[k].ValueIndex - boxes[k - 1].ValueIndex,
                      boxes[1].ValueIndex - boxes[0].ValueIndex)
                << boxes[k].Text;
        }
        // In the label strip no ink lies left of the first label: it is not a cut one.
        const TRect &first = boxes.front().Rect;
        int inkLeft = img.width();
        for (int y = first.Top; y < first.Bottom && y < img.height(); ++y)
            for (int x = 0; x < first.Right; ++x)
                if (img.pixelColor(x, y) != back) {
                    inkLeft = std::min(inkLeft, x);
                    break;
                }
        EXPECT_GE(inkLeft, first.Left - 1);
        EXPECT_GE(inkLeft, lo);
        EXPECT_LT(inkLeft, first.Right);
    }
}

TEST_F(ChartView, PanesAreStackedUnderThePricePaneWithSeparators)
{
    Open(DailyBars(300));
    auto *c = chart->Chart1;
    // Two study panes on their own axes, laid out as the after-draw hook does.
    TChartAxis *a = c->AddCustomAxis();
    TChartAxis *b = c->AddCustomAxis();
    auto *sa = c->AddSeries<TLineSeries>();
    auto *sb = c->AddSeries<TLineSeries>();
    sa->SetVertAxis(a);
    sb->SetVertAxis(b);
    sa->SetSeriesColor(clGray);
    sb->SetSeriesColor(clGray);
    for (int i = 0; i < Count(); ++i) {
        sa->AddXY(i, i % 7);
        sb->AddXY(i, i % 5);
    }
    c->OnAfterDraw = [&] { chart::LayOutPanes(*c, {{a}, {b}}, 0, true); };
    const QImage img = Grab();
    EXPECT_DOUBLE_EQ(a->StartPosition(), 85);
    EXPECT_DOUBLE_EQ(a->EndPosition(), 100);
    EXPECT_DOUBLE_EQ(b->StartPosition(), 70);
    EXPECT_DOUBLE_EQ(b->EndPosition(), 85);
    EXPECT_DOUBLE_EQ(c->RightAxis->EndPosition(), 69);
    EXPECT_DOUBLE_EQ(c->LeftAxis->EndPosition(), 70);
    // A white separator runs along the top of each pane.
    const int x = (c->ChartRect().Left + c->ChartRect().Right) / 2;
    EXPECT_EQ(img.pixelColor(x, a->CalcYPosValue(a->Maximum())), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(x, b->CalcYPosValue(b->Maximum())), QColor(255, 255, 255));
    // No bar is drawn below the price pane.
    const int bottomOfPrice = c->LeftAxis->CalcYPosValue(c->LeftAxis->Minimum());
    const int xb = c->BottomAxis->CalcXPosValue(RealBars() - 3);
    for (int y = bottomOfPrice + 2; y < c->ChartRect().Bottom; ++y) {
        const QColor p = img.pixelColor(xb, y);
        EXPECT_TRUE(p != kUp && p != kDown) << y;
    }
    c->OnAfterDraw = [this] { chart->Chart1AfterDraw(); };
}

TEST_F(ChartView, PaintResetsBandsAndTurningPointMargins)
{
    Open(DailyBars(100));
    chart->Reference = 1;
    chart->ShowLNG = chart->ShowMDM = chart->ShowIMT = true;
    Grab();
    EXPECT_DOUBLE_EQ(chart->Chart1->RightAxis->StartPosition(), 16);
    EXPECT_DOUBLE_EQ(chart->Chart1->RightAxis->EndPosition(), 84);
    chart->Daily = false;
    chart->Weekly = true; // LNG and MDM only
    Grab();
    EXPECT_DOUBLE_EQ(chart->Chart1->RightAxis->StartPosition(), 11);
    chart->Reference = -1;
    Grab();
    EXPECT_DOUBLE_EQ(chart->Chart1->RightAxis->StartPosition(), 1);
    EXPECT_DOUBLE_EQ(chart->Chart1->RightAxis->EndPosition(), 99);
    EXPECT_DOUBLE_EQ(chart->Chart1->LeftAxis->EndPosition(), 100);
    EXPECT_TRUE(chart->Chart1->Zoom->Allow);
}

TEST_F(ChartView, PriceBoxCursorLineAtThePriceBoxBar)
{
    Open(DailyBars(300));
    form->Menu("PriceBox1")->SetChecked(true);
    chart->Chart1->Canvas->Pen.Color = clWhite;
    chart->PriceBoxBar = RealBars() - 30;
    QImage img = Grab();
    const int x = chart->Chart1->BottomAxis->CalcXPosValue(chart->PriceBoxBar);
    const TRect r = chart->Chart1->ChartRect();
    EXPECT_EQ(img.pixelColor(x, r.Top + 2), QColor(255, 255, 255));
    form->Menu("PriceBox1")->SetChecked(false);
    img = Grab();
    EXPECT_EQ(img.pixelColor(x, r.Top + 2), kBack);
}

TEST_F(ChartView, ActivationHandsOverTheMouseAndEndsPickModes)
{
    Open(DailyBars(50));
    chart->TrendLinesOn = chart->NotesOn = chart->FibPickState = true;
    chart->ChartTool2->SetActive(true);
    form->Menu("TrendLines1")->SetChecked(true);
    form->Menu("Notes1")->SetEnabled(false);
    chart->FormDeactivate(chart);
    EXPECT_FALSE(chart->TrendLinesOn);
    EXPECT_FALSE(chart->NotesOn);
    EXPECT_FALSE(chart->FibPickState);
    EXPECT_FALSE(chart->ChartTool2->Active());
    EXPECT_FALSE(form->Menu("TrendLines1")->Checked());
    EXPECT_TRUE(form->Menu("Notes1")->Enabled());
    EXPECT_EQ(chart->Chart1->AllowPanning, pmNone);
    EXPECT_FALSE(chart->ScrollBar1->isEnabled());
    EXPECT_FALSE(chart->Chart1->OnMouseDown);
    EXPECT_TRUE(chart->Chart1->OnMouseMove);

    chart->FIBOn = false;
    chart->DataIndex = 0;
    form->CurrentItem = 7;
    chart->BarsPerPage = 120;
    chart->FormActivate(chart);
    EXPECT_EQ(chart->BarsPerPage, 0);
    EXPECT_EQ(form->CurrentItem, 0);
    EXPECT_TRUE(form->Menu("FibonacciSR1")->Visible());
    EXPECT_TRUE(chart->Chart1->Zoom->Allow);
    EXPECT_EQ(chart->Chart1->AllowPanning, pmBoth);
    EXPECT_TRUE(chart->ScrollBar1->isEnabled());
    EXPECT_TRUE(chart->Chart1->OnMouseDown);
    EXPECT_TRUE(chart->SkipNextMouseMove);
    // Without the View Scrollbar option activation leaves the scroll bar disabled.
    chart->FormDeactivate(chart);
    form->Menu("ViewScrollbar1")->SetChecked(false);
    chart->FormActivate(chart);
    EXPECT_FALSE(chart->ScrollBar1->isEnabled());
}

TEST_F(ChartView, LiveChartActivationChecksItsPeriod)
{
    Open(DailyBars(50));
    const int saved = DataType;
    DataType = 12;
    chart->BarMinutes = 15;
    chart->Daily1->SetChecked(true);
    chart->FormActivate(chart);
    DataType = saved;
    EXPECT_TRUE(chart->N15Minutes1->Checked());
    EXPECT_FALSE(chart->Daily1->Checked());
    EXPECT_FALSE(chart->N1Minute1->Checked());
}

TEST_F(ChartView, DoubleClickAsksTheMainWindowToCutUnlessDrawing)
{
    Open(DailyBars(50));
    const auto before = form->HandledMessages().size();
    chart->TrendLinesOn = true;
    chart->Chart1DblClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->HandledMessages().size(), before);
    chart->TrendLinesOn = false;
    chart->Chart1DblClick();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->HandledMessages().size(), before + 1);
    EXPECT_EQ(form->HandledMessages().back(), WM_APP + 5);
}

TEST_F(ChartView, StdDevNoteIsCentredAndAClickRemovesIt)
{
    Open(DailyBars(50));
    Grab();
    chart::ShowStdDevNote(*chart, "LNG 1/5/2004\rSTD DEV 3");
    EXPECT_TRUE(chart->STDDEV->Active());
    EXPECT_EQ(chart->STDDEV->Text(), "LNG 1/5/2004\rSTD DEV 3\r\rClick to remove");
    const TRect r = chart->Chart1->ChartRect();
    const int mid = r.Left + (r.Right - r.Left) / 2;
    EXPECT_LT(chart->STDDEV->Shape.Left, mid);
    EXPECT_GT(chart->STDDEV->Shape.Left, r.Left);
    EXPECT_FALSE(chart->STDDEV->Callout.Visible);
    chart->STDDEVClick(chart->STDDEV, mbLeft, {}, 0, 0);
    EXPECT_FALSE(chart->STDDEV->Active());
    EXPECT_EQ(chart->STDDEV->Text(), "");
}
