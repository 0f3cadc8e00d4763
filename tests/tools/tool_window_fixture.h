#pragma once
// A chart window of the main window with daily bars, for drawing tools worked by real mouse
// events on the chart: pixels of bars and prices, presses, moves and releases, and what the
// chart shows. A suite sets the tools' colours before it opens the chart (OpenChart).
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "tests/support/main_window_fixture.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

namespace tool_window
{

struct ToolWindow : fixture::MainWindowTest {
    TMDIChild *chart = nullptr;

    void SetUp() override
    {
        barCount = 120;
        chartSize = QSize(900, 520);
        MainWindowTest::SetUp();
    }
    // Opens the test item's chart (again, after its window closed).
    void OpenChart()
    {
        chart = Open(fixture::Line("Test Item", "TST"));
        ASSERT_TRUE(chart);
        Settle();
    }
    // Closes every chart window, which writes their chart INI files, and opens the chart again.
    void ReopenChart()
    {
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        OpenChart();
    }

    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            chart->Chart1->Repaint();
            QCoreApplication::processEvents();
        }
        chart->SkipNextMouseMove = false;
    }
    QImage Grab()
    {
        Settle();
        return chart->Chart1->grab().toImage();
    }
    void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(chart->Chart1, b, Qt::NoModifier, QPoint(x, y));
    }
    void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(chart->Chart1, b, Qt::NoModifier, QPoint(x, y));
    }
    void Move(int x, int y, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), chart->Chart1->mapToGlobal(QPointF(x, y)),
                      Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(chart->Chart1, &e);
    }
    void Click(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        Move(x, y);
        Press(x, y, b);
        Release(x, y, b);
    }

    // Pixels of the plot: bars from the first in view, heights as fractions of the plot.
    int Px(double bars) const
    {
        return chart->Chart1->BottomAxis->CalcXPosValue(chart->Chart1->BottomAxis->Minimum() +
                                                        bars);
    }
    int Py(double fraction) const
    {
        const charting::TRect r = chart->Chart1->ChartRect();
        return r.Top + static_cast<int>(fraction * r.Height());
    }
    int XOf(double bar) const { return chart->Chart1->BottomAxis->CalcXPosValue(bar); }
    int YOf(double price) const { return chart->Chart1->RightAxis->CalcYPosValue(price); }
    TDateTime PivotDate(int px)
    {
        return chart->BarToDateTime(chart->Bars->XScreenToValue(px) + 0.5);
    }

    // The share of points along the segment (from t0 to t1 of its length) that show `colour`
    // within one pixel.
    // Only the points inside the plot count: the lines are clipped to it.
    double Along(const QImage &img, QPoint a, QPoint b, const QColor &colour, double t0 = 0.1,
                 double t1 = 0.9) const
    {
        const charting::TRect r = chart->Chart1->ChartRect();
        int hit = 0, n = 0;
        for (double t = t0; t <= t1; t += 0.01) {
            const int x = static_cast<int>(std::lround(a.x() + (b.x() - a.x()) * t));
            const int y = static_cast<int>(std::lround(a.y() + (b.y() - a.y()) * t));
            if (x < r.Left + 2 || x > r.Right - 2 || y < r.Top + 2 || y > r.Bottom - 2)
                continue;
            ++n;
            bool found = false;
            for (int dx = -1; dx <= 1 && !found; ++dx)
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    found = img.valid(x + dx, y + dy) && img.pixelColor(x + dx, y + dy) == colour;
            hit += found;
        }
        return n ? double(hit) / n : 0;
    }
    static QPoint Start(const charting::TChartSeries &s, int i = 0)
    {
        return {s.CalcXPos(i), s.CalcYPos(i)};
    }
    static int Count(const QImage &img, const QColor &colour)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == colour;
        return n;
    }
};

} // namespace tool_window
