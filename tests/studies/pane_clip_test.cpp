// The volume and open-interest pane as the user moves the window of bars through the main window
// (a pan by the right button, a zoom box by the left): the pane's axes fit the points inside the
// window, so a window edge between two bars leaves the line to the point beyond it free to climb
// or fall far past the pane. What each pane series draws stays inside its own pane: nothing of the
// open-interest line lands in the price pane above it or in the stochastic pane below it, on one
// chart, on each of two charts, and on each of twelve.
#include "core/ini.h"
#include "studies/TMySTO.h"
#include "studies/TMyVOLOI.h"
#include "tests/support/main_window_fixture.h"

#include <QImage>
#include <QTest>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace
{
using fixture::Line;

// The open-interest line's colour (magenta), which nothing else on the chart takes.
constexpr int kOiColour = 0xFF00FF;

bool IsOiPixel(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) > 200;
}

enum class Gesture { Pan, ZoomBox };

struct Case {
    const char *name;
    int charts;
    Gesture gesture;
};

struct OiPaneInView : fixture::MainWindowTest, ::testing::WithParamInterface<Case> {
    OiPaneInView()
    {
        barCount = 300;
        chartSize = QSize(700, 500);
    }

    // 300 weekday bars whose open interest wanders between 50000 and 50600, but for the bar just
    // left of the window and the bar just right of it: the largest count a file holds there,
    // none (0) here.
    void LayBars(int spikeBar, int blankBar)
    {
        fixture::Bars() = fixture::DailyBars(barCount);
        for (int k = 0; k < barCount; ++k) {
            ReaderBar &b = fixture::Bars()[static_cast<size_t>(k)];
            b.volume = 1000 + 10 * (k % 13);
            b.openInterest = 50000 + 100 * (k % 7);
        }
        fixture::Bars()[static_cast<size_t>(spikeBar)].openInterest = INT_MAX;
        fixture::Bars()[static_cast<size_t>(blankBar)].openInterest = 0;
    }

    static QImage Grab(TMDIChild &c)
    {
        // The bands a paint sets show at the next one.
        for (int i = 0; i < 3; ++i) {
            c.Chart1->Repaint();
            QCoreApplication::processEvents();
        }
        return c.Chart1->grab().toImage();
    }

    int X(TMDIChild &c, double bar) const { return c.Chart1->BottomAxis->CalcXPosValue(bar); }

    // The price pane's middle row, clear of the bars' highs and lows at a half bar.
    static int PriceMiddle(TMDIChild &c)
    {
        const charting::TChartAxis *left = c.Chart1->LeftAxis;
        return (left->CalcYPosValue(left->Maximum()) + left->CalcYPosValue(left->Minimum())) / 2;
    }

    // The window moved right by a third of a bar: the right button dragged across the price pane.
    void Pan(TMDIChild &c)
    {
        const QPoint from(X(c, 170.5), PriceMiddle(c));
        const int step = std::max(1, (X(c, 171) - X(c, 170)) / 3);
        const QPoint to = from + QPoint(step, 0);
        Move(c, from);
        QTest::mousePress(c.Chart1, Qt::RightButton, {}, from);
        Move(c, to, Qt::RightButton);
        QTest::mouseRelease(c.Chart1, Qt::RightButton, {}, to);
        QCoreApplication::processEvents();
    }

    // A zoom box from the middle of bar 140 to the middle of bar 180, from the price pane down
    // into the volume pane.
    void ZoomBox(TMDIChild &c)
    {
        const charting::TChartAxis *pane = c.MyVOLOI->PaneAxis;
        const QPoint from(X(c, 140.5), PriceMiddle(c));
        const QPoint to(X(c, 180.5), (pane->IStartPos() + pane->IEndPos()) / 2);
        Move(c, from);
        QTest::mousePress(c.Chart1, Qt::LeftButton, {}, from);
        Move(c, (from + to) / 2, Qt::LeftButton);
        Move(c, to, Qt::LeftButton);
        QTest::mouseRelease(c.Chart1, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
};

TEST_P(OiPaneInView, TheOpenInterestLineStaysInsideItsPane)
{
    const Case &k = GetParam();
    if (k.gesture == Gesture::Pan)
        LayBars(119, 220); // the page of bars 120 to 220, moved a third of a bar left
    else
        LayBars(140, 181); // the zoom box's bars 141 to 180
    TIniFile(ProgramFile("ZV175.INI")).WriteInteger("VOLOI", "Color2", kOiColour);

    std::vector<TMDIChild *> charts;
    for (int n = 0; n < k.charts; ++n) {
        TMDIChild *c = Open(Line("Item " + std::to_string(n), "I" + std::to_string(n)));
        ASSERT_NE(c, nullptr) << n;
        // The volume pane with the stochastic pane below it.
        Trigger("VolumeandOI1");
        Trigger("Stocastic1");
        ASSERT_TRUE(c->MyVOLOI && c->MySTO) << n;
        charts.push_back(c);
    }

    for (size_t n = 0; n < charts.size(); ++n) {
        SCOPED_TRACE("chart " + std::to_string(n + 1) + " of " + std::to_string(charts.size()));
        TMDIChild &c = *charts[n];
        form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c.parentWidget()));
        QCoreApplication::processEvents();
        // Last Date, then Page Down from the last page (which ends on the blank bars after
        // the data): bars 120 to 220.
        Trigger("LastDate1");
        Trigger("PageDown1");
        ASSERT_DOUBLE_EQ(c.Chart1->BottomAxis->Minimum(), 120);
        ASSERT_DOUBLE_EQ(c.Chart1->BottomAxis->Maximum(), 220);
        Grab(c);
        if (k.gesture == Gesture::Pan)
            Pan(c);
        else
            ZoomBox(c);

        // The window's edges now fall between bars, with the spike and the blank bar just
        // beyond them; the axis is fitted to the bars inside.
        const charting::TChartAxis *bottom = c.Chart1->BottomAxis;
        const double lo = bottom->Minimum(), hi = bottom->Maximum();
        const int spike = k.gesture == Gesture::Pan ? 119 : 140;
        const int blank = k.gesture == Gesture::Pan ? 220 : 181;
        ASSERT_GT(lo, spike);
        ASSERT_LT(lo, spike + 1);
        ASSERT_GT(hi, blank - 1);
        ASSERT_LT(hi, blank);
        TMyVOLOI &v = *c.MyVOLOI;
        EXPECT_GE(v.OIMin, 50000);
        EXPECT_LE(v.OIMax, 50600);

        const QImage img = Grab(c);
        const charting::TChartAxis *pane = v.PaneAxis;
        const int top = std::min(pane->IStartPos(), pane->IEndPos());
        const int bottomRow = std::max(pane->IStartPos(), pane->IEndPos());
        const charting::TRect plot = c.Chart1->ChartRect();
        int inside = 0, above = 0, below = 0;
        for (int y = plot.Top; y < plot.Bottom && y < img.height(); ++y)
            for (int x = plot.Left; x < plot.Right && x < img.width(); ++x) {
                if (!IsOiPixel(img.pixel(x, y)))
                    continue;
                if (y < top)
                    ++above;
                else if (y > bottomRow)
                    ++below;
                else
                    ++inside;
            }
        EXPECT_GT(inside, 100) << "the line is drawn in its pane";
        EXPECT_EQ(above, 0) << "over the price pane";
        EXPECT_EQ(below, 0) << "over the stochastic pane";
    }
}

INSTANTIATE_TEST_SUITE_P(MainWindow, OiPaneInView,
                         ::testing::Values(Case{"PanOneChart", 1, Gesture::Pan},
                                           Case{"PanTwoCharts", 2, Gesture::Pan},
                                           Case{"PanTwelveCharts", 12, Gesture::Pan},
                                           Case{"ZoomBoxOneChart", 1, Gesture::ZoomBox},
                                           Case{"ZoomBoxTwoCharts", 2, Gesture::ZoomBox},
                                           Case{"ZoomBoxTwelveCharts", 12, Gesture::ZoomBox}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
