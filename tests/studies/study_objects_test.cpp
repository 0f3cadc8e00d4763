// The price studies on a chart window opened on fake bars: their points, point indexes and
// colours, their parameters from the settings INI and the chart INI, the Fibonacci retracement
// from its chart keys, and the price-axis fit of the bands.
#include "studies_fixture.h"

#include "chart/kinds.h"
#include "studies/TMyBoll.h"
#include "studies/TMyFIB.h"
#include "studies/TMyKeltner.h"
#include "studies/TMyMA1.h"
#include "studies/TMyMA2.h"
#include "studies/fib_pick.h"
#include "ui/statusbar.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

using namespace studies_test;

namespace
{
template <class T> T &Make(TMDIChild *c, KindPtr<T> &ptr, bool &flag)
{
    flag = true;
    ptr = MakeKind<T>(c);
    ptr->Calculate();
    return *ptr;
}
} // namespace

TEST_F(StudiesTest, DefaultMovingAverageStartsAfterItsPeriod)
{
    Fake().bars = RisingDays(20);
    TMDIChild *c = Open();
    ASSERT_EQ(c->Bars->Count(), 21); // the 20 bars and the blank bar after them
    TMyMA1 &ma = Make(c, c->MyMA1, c->MA1On);
    EXPECT_EQ(ma.Period, 7);
    EXPECT_EQ(ma.Color, 65280);
    ASSERT_EQ(ma.MALine->Count(), 12); // bars 8 to 19
    EXPECT_EQ(ma.MALine->XValue(0), 8);
    EXPECT_DOUBLE_EQ(ma.MALine->YValue(0), (3 + 4 + 5 + 6 + 7 + 8 + 9) / 7.0);
    EXPECT_EQ(ma.MALine->SeriesColor(), 65280);
    // The first point has index 0, which reads as "none".
    EXPECT_EQ(ma.PointIndex.size(), 21u);
    EXPECT_EQ(ma.PointIndex[8], 0);
    EXPECT_EQ(ma.PointIndex[9], 1);
    EXPECT_EQ(ma.UpperBand->Count(), 0);
}

TEST_F(StudiesTest, MovingAverageKeysFromSettingsAndFromTheChart)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    Settings("MA1", "Period", "3");
    Settings("MA1", "Color", "255");
    Settings("MA1", "Band", "1");
    Settings("MA1", "Width", "25");
    Settings("MA1", "Disp", "1");
    Settings("MA1", "DispX", "3");
    TMyMA1 &ma = Make(c, c->MyMA1, c->MA1On);
    EXPECT_TRUE(ma.Global);
    EXPECT_EQ(ma.Period, 3);
    ASSERT_GT(ma.MALine->Count(), 0);
    // Bar 4 is drawn at 7; the price box at bar 7 reads the value computed at bar 4.
    EXPECT_EQ(ma.MALine->XValue(0), 7);
    EXPECT_DOUBLE_EQ(ma.MALine->YValue(0), (3 + 4 + 5) / 3.0);
    EXPECT_EQ(ma.PointIndex.size(), 34u); // 30 bars, the blank bar, the displacement
    EXPECT_EQ(ma.PointIndex[8], 1);
    EXPECT_DOUBLE_EQ(ma.UpperBand->YValue(0), 4 * 1.025);
    EXPECT_DOUBLE_EQ(ma.LowerBand->YValue(0), 4 * 0.975);

    // The chart's own values: a missing key is the built-in default, not the portfolio's; the
    // colour still comes from the settings.
    ChartKey(c, "MA1 Global", "0");
    ma.Clear();
    ma.Calculate();
    EXPECT_FALSE(ma.Global);
    EXPECT_EQ(ma.Period, 7);
    EXPECT_FALSE(ma.Disp);
    EXPECT_EQ(ma.MALine->XValue(0), 8);
    EXPECT_EQ(ma.MALine->SeriesColor(), 255);
    EXPECT_EQ(ma.UpperBand->Count(), 0);
}

TEST_F(StudiesTest, MovingAverageSkipsBarsWithoutAPriceAndTheLastEmptyBars)
{
    Fake().bars = RisingDays(20);
    Fake().bars[12].close = 0;
    MaxS = 5; // five blank bars after the data
    TMDIChild *c = Open();
    ASSERT_GT(c->Bars->Count(), 20);
    TMyMA2 &ma = Make(c, c->MyMA2, c->MA2On);
    EXPECT_EQ(ma.Period, 14);
    EXPECT_EQ(ma.MALine->SeriesColor(), 16777215);
    // Bars 15 to 19 with prices; bar 12 has none and the blank bars after the data get nothing.
    ASSERT_EQ(ma.MALine->Count(), 5);
    EXPECT_EQ(ma.MALine->XValue(ma.MALine->Count() - 1), 19);
    double sum = 0;
    for (int bar : {15, 14, 13, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1})
        sum += bar + 1;
    EXPECT_DOUBLE_EQ(ma.MALine->YValue(0), sum / 14);
}

TEST_F(StudiesTest, BollingerLeadInNullPointsAndLevelLinesOverAGap)
{
    Fake().bars = RisingDays(30);
    Fake().bars[25].close = 0;
    TMDIChild *c = Open();
    TMyBoll &b = Make(c, c->MyBoll, c->BOLLOn);
    EXPECT_EQ(b.Period, 20);
    EXPECT_DOUBLE_EQ(b.Width, 2.0);
    // Null points for bars 0 to 21, then one point per bar from 21 to 29.
    ASSERT_EQ(b.MiddleLine->Count(), 22 + 9);
    EXPECT_TRUE(b.MiddleLine->IsNull(21));
    EXPECT_FALSE(b.MiddleLine->IsNull(22));
    EXPECT_EQ(b.MiddleLine->XValue(22), 21);
    EXPECT_DOUBLE_EQ(b.MiddleLine->YValue(22), (3 + 22) / 2.0); // closes of bars 2 to 21
    EXPECT_EQ(b.PointIndex[21], 22);
    // The bar without a price repeats the bar before it and is not indexed.
    const int gap = 22 + (25 - 21);
    EXPECT_EQ(b.MiddleLine->XValue(gap), 25);
    EXPECT_EQ(b.MiddleLine->YValue(gap), b.MiddleLine->YValue(gap - 1));
    EXPECT_EQ(b.UpperBand->YValue(gap), b.UpperBand->YValue(gap - 1));
    EXPECT_EQ(b.PointIndex[25], 0);
    EXPECT_EQ(b.UpperBand->Count(), b.LowerBand->Count());

    // The price axis range takes the upper and lower bands of the visible points.
    double low = 100, high = 0;
    const StudyKind *row = FindStudyKind("BOLL");
    ASSERT_TRUE(row && row->fitPriceAxis);
    row->fitPriceAxis(*c, 21, 21, low, high);
    EXPECT_DOUBLE_EQ(high, b.UpperBand->YValue(22));
    EXPECT_DOUBLE_EQ(low, b.LowerBand->YValue(22));
}

TEST_F(StudiesTest, BollingerAndKeltnerChartKeysKeepTheirOwnNames)
{
    Fake().bars = RisingDays(40, 2);
    TMDIChild *c = Open();
    Settings("BOLL", "Boll Width", "300");
    Settings("KELTNER", "Keltner Width", "100");
    ChartKey(c, "BOLL Global", "0");
    TMyBoll &b = Make(c, c->MyBoll, c->BOLLOn);
    EXPECT_DOUBLE_EQ(b.Width, 2.0); // the chart has no "Boll Width": the built-in 200
    TMyKeltner &k = Make(c, c->MyKeltner, c->KELTNEROn);
    EXPECT_TRUE(k.Global);
    EXPECT_DOUBLE_EQ(k.Width, 1.0);
    EXPECT_EQ(k.Period, 9);
    // The first channel point is at the 19th bar with a price.
    ASSERT_GT(k.MiddleLine->Count(), 0);
    EXPECT_EQ(k.MiddleLine->XValue(0), 18);
    // Every bar has high - low = 2, so the range stays 2 and the bands lie 2 x 1.0 away.
    EXPECT_NEAR(k.UpperBand->YValue(0) - k.MiddleLine->YValue(0), 2.0, 1e-12);
    EXPECT_NEAR(k.MiddleLine->YValue(0) - k.LowerBand->YValue(0), 2.0, 1e-12);
    EXPECT_EQ(k.PointIndex[18], 0);
    EXPECT_EQ(k.PointIndex[19], 1);
}

TEST_F(StudiesTest, ReloadEmptiesTheLinesBeforeTheyAreComputedAgain)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    TMyMA1 &ma = Make(c, c->MyMA1, c->MA1On);
    const int points = ma.MALine->Count();
    c->RecalcChart(c);
    ASSERT_EQ(c->MyMA1.get(), &ma);
    EXPECT_EQ(ma.MALine->Count(), points);
}

TEST_F(StudiesTest, FibonacciLevelsFromThePickKeysAndTheirMessage)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    ChartKey(c, "FIB Date", "1/5/2004");
    ChartKey(c, "FIB High", "120");
    ChartKey(c, "FIB Low", "100");
    Settings("FIB", "Color", "65535");
    TMyFIB &f = Make(c, c->MyFIB, c->FIBOn);
    EXPECT_EQ(f.Color, 65535);
    const double e = c->Chart1->BottomAxis->Maximum();
    const struct {
        charting::TLineSeries *line;
        double level;
    } lines[] = {{f.HighLine, 120},       {f.LowLine, 100},        {f.HalfLine, 110},
                 {f.High1618Line, 87.64}, {f.Low1618Line, 132.36}, {f.High618Line, 107.64},
                 {f.Low618Line, 112.36}};
    for (const auto &l : lines) {
        ASSERT_EQ(l.line->Count(), 2);
        EXPECT_EQ(l.line->XValue(0), 4); // 2004-01-05 is bar 4
        EXPECT_EQ(l.line->XValue(1), e);
        EXPECT_NEAR(l.line->YValue(0), l.level, 1e-9);
        EXPECT_EQ(l.line->YValue(1), l.line->YValue(0));
        EXPECT_EQ(l.line->SeriesColor(), 65535);
    }
    // The levels with the item's decimals: three for a reader without a price conversion.
    EXPECT_EQ(f.LevelsMessage(), "Fibonacci Retracement \n\n132.360\n120.000   High\n112.360\n"
                                 "110.000   50%\n107.640\n100.000   Low\n87.640\n");
    // A left click shows the message; a picked day without a bar anchors on the next bar.
    f.SeriesClick(f.HighLine, 0, charting::mbLeft, {}, 0, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, f.LevelsMessage());
    ChartKey(c, "FIB Date", "12/31/2003");
    f.Clear();
    f.Calculate();
    EXPECT_EQ(f.HighLine->XValue(0), 0);
}

TEST_F(StudiesTest, FibonacciKeysThatCannotBeReadKeepTheValuesBefore)
{
    Fake().bars = RisingDays(10);
    TMDIChild *c = Open();
    ChartKey(c, "FIB Date", "1/2/2004");
    ChartKey(c, "FIB High", "50");
    ChartKey(c, "FIB Low", "40");
    TMyFIB &f = Make(c, c->MyFIB, c->FIBOn);
    ChartKey(c, "FIB High", "6x");
    ChartKey(c, "FIB Low", "1");
    f.Clear();
    f.Calculate();
    EXPECT_EQ(f.FibHigh, 50);
    EXPECT_EQ(f.FibLow, 40); // the reading stopped at the bad key
    EXPECT_EQ(f.HighLine->Count(), 2);
    // A pick day after every bar draws nothing.
    ChartKey(c, "FIB Date", "3/1/2004");
    f.Clear();
    f.Calculate();
    EXPECT_EQ(f.HighLine->Count(), 0);
}

TEST_F(StudiesTest, FibonacciDragWritesTheKeysAndMakesTheRetracement)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    c->resize(600, 400);
    c->Chart1->resize(600, 380);
    QImage picture(600, 380, QImage::Format_RGB32);
    c->Chart1->PaintTo(&picture, QRect(0, 0, 600, 380));
    c->FibPickState = true;
    const int xRight = c->Bars->CalcXPosValue(20), xLeft = c->Bars->CalcXPosValue(10);
    const int yTop = c->Bars->CalcYPosValue(25), yBottom = c->Bars->CalcYPosValue(12);
    // Dragged from right to left with the mouse: the date comes from the left point, the prices
    // from the rows.
    QTest::mousePress(c->Chart1, Qt::LeftButton, {}, QPoint(xRight, yBottom));
    QMouseEvent move(QEvent::MouseMove, QPointF(xLeft, yTop),
                     c->Chart1->mapToGlobal(QPointF(xLeft, yTop)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(c->Chart1, &move);
    QTest::mouseRelease(c->Chart1, Qt::LeftButton, {}, QPoint(xLeft, yTop));
    EXPECT_FALSE(c->FibPickState);
    EXPECT_TRUE(c->FIBOn);
    ASSERT_NE(c->MyFIB, nullptr);
    EXPECT_EQ(ChartValue(c, "FIB Date"), "1/11/2004");
    EXPECT_NEAR(std::stod(ChartValue(c, "FIB High")), 25, 0.2);
    EXPECT_NEAR(std::stod(ChartValue(c, "FIB Low")), 12, 0.2);
    EXPECT_EQ(c->MyFIB->HighLine->XValue(0), 10);
    // No pick armed: a second drag leaves the keys alone.
    ChartKey(c, "FIB High", "77");
    QTest::mousePress(c->Chart1, Qt::LeftButton, {}, QPoint(xRight, yBottom));
    QTest::mouseRelease(c->Chart1, Qt::LeftButton, {}, QPoint(xLeft, yTop));
    EXPECT_EQ(ChartValue(c, "FIB High"), "77");
}

TEST_F(StudiesTest, OverlayStudiesReadOutAtTheMouseAndInThePriceBox)
{
    Fake().bars = RisingDays(60, 2);
    ReaderTable.Rconv = [](int, double price) { return static_cast<int>(price * 100 + 0.5); };
    ReaderTable.Dconv = [](int, double raw) { return raw / 100; };
    Settings("MA1", "Period", "3");
    Settings("MA1", "Band", "1");
    Settings("MA1", "Width", "10");
    TMDIChild *c = Open();
    c->resize(900, 500);
    c->Chart1->resize(900, 480);
    TMyMA1 &ma = Make(c, c->MyMA1, c->MA1On);
    TMyMA2 &ma2 = Make(c, c->MyMA2, c->MA2On);
    TMyBoll &boll = Make(c, c->MyBoll, c->BOLLOn);
    Make(c, c->MyKeltner, c->KELTNEROn);
    QImage picture(900, 480, QImage::Format_RGB32);
    c->Chart1->PaintTo(&picture, picture.rect());

    const int bar = 40;
    const auto moveTo = [&](int b) {
        const charting::TRect r = c->Chart1->ChartRect();
        // The chart passes over the first move after it was shown, so the mouse comes in from
        // the left.
        for (int dx : {-2, 0}) {
            const QPointF at(c->Bars->CalcXPosValue(b) + dx, r.Top + r.Height() / 2);
            QMouseEvent e(QEvent::MouseMove, at, c->Chart1->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(c->Chart1, &e);
        }
    };
    form->DisplayFormat = 0;
    moveTo(bar);
    const int p = ma.PointIndex[bar], q = ma2.PointIndex[bar], b = boll.PointIndex[bar];
    ASSERT_GT(p, 0);
    ASSERT_GT(b, 0);
    const std::string readOut = form->StatusBar->Text(1);
    char want[160];
    std::snprintf(want, sizeof want, "   MA1 %.4f, %.4f, %.4f  MA2 %.4f Boll Bands %.4f,%.4f,%.4f",
                  ma.LowerBand->YValue(p), ma.MALine->YValue(p), ma.UpperBand->YValue(p),
                  ma2.MALine->YValue(q), boll.LowerBand->YValue(b), boll.MiddleLine->YValue(b),
                  boll.UpperBand->YValue(b));
    EXPECT_NE(readOut.find(want), std::string::npos) << readOut;
    EXPECT_NE(readOut.find("  Keltner Channel "), std::string::npos) << readOut;
    // In the reader's units.
    form->DisplayFormat = 1;
    moveTo(bar + 1);
    moveTo(bar);
    std::snprintf(want, sizeof want, "  MA2 %d", int(ma2.MALine->YValue(q) * 100 + 0.5));
    EXPECT_NE(form->StatusBar->Text(1).find(want), std::string::npos) << form->StatusBar->Text(1);

    // The price box: the averages with their direction, MA1's bands on a line of their own.
    form->Menu("PriceBox1")->SetChecked(true);
    c->PriceBoxBar = bar;
    c->UpdatePriceBox();
    const auto units = [](double v) { return int(v * 100 + 0.5); };
    char box[160];
    std::snprintf(box, sizeof box, "\rMA1(3) %d+\r %d, %d\rMA2(14) %d+",
                  units(ma.MALine->YValue(p)), units(ma.UpperBand->YValue(p)),
                  units(ma.LowerBand->YValue(p)), units(ma2.MALine->YValue(q)));
    EXPECT_NE(c->ChartTool5->Text().find(box), std::string::npos) << c->ChartTool5->Text();
    // A bar before the first point reads out nothing of the average.
    c->PriceBoxBar = 2;
    c->UpdatePriceBox();
    EXPECT_EQ(c->ChartTool5->Text().find("MA1("), std::string::npos);
}
