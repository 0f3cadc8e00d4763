#pragma once
// A chart window of the main window with daily bars, for drawing tools worked by real mouse
// events on the chart: pixels of bars and prices, presses, moves and releases, and what the
// chart shows. A suite sets the tools' colours before it opens the chart (OpenChart).
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/kinds.h"
#include "tests/support/main_window_fixture.h"
#include "tests/tools/tool_kind_cases.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <utility>
#include <vector>

namespace tool_window
{

// Every date the chart's lines, notes and tools store, with the bar position the chart's bars
// give it (NaN for none).
inline std::vector<std::pair<double, double>> DatePositions(TMDIChild &c)
{
    std::vector<double> dates(c.LineStartDates.begin(), c.LineStartDates.end());
    dates.insert(dates.end(), c.LineEndDates.begin(), c.LineEndDates.end());
    dates.insert(dates.end(), c.NoteDates.begin(), c.NoteDates.end());
    for (const ToolKind &kind : ToolKinds())
        if (kind.storedDates)
            kind.storedDates(c, dates);
    std::vector<std::pair<double, double>> out;
    for (double d : dates)
        if (d != 0)
            out.emplace_back(d, c.FindDateTimeBar(d).value_or(std::nan("")));
    return out;
}

// The same picture but for pixels whose colour the other shows one row above or below (a
// level computed from stored prices may round to the next pixel row).
inline bool SameWithinAPixel(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    auto near = [](const QImage &img, int x, int y, QRgb colour) {
        for (int dy = -1; dy <= 1; ++dy)
            if (img.valid(x, y + dy) && img.pixel(x, y + dy) == colour)
                return true;
        return false;
    };
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) &&
                (!near(b, x, y, a.pixel(x, y)) || !near(a, x, y, b.pixel(x, y))))
                return false;
    return true;
}

// The mouse on a chart window's plot, its pixels and its picture, over any main-window
// fixture: `chart` is the chart worked on.
template <class Base> struct ChartInput : Base {
    TMDIChild *chart = nullptr;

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
    QPoint P(tool_cases::At a) const { return {Px(a.bar), Py(a.height)}; }
    int XOf(double bar) const { return chart->Chart1->BottomAxis->CalcXPosValue(bar); }
    int YOf(double price) const { return chart->Chart1->RightAxis->CalcYPosValue(price); }

    // Panned by the right-button drag across the plot, `drags` times, along its top.
    void Pan(int drags)
    {
        const charting::TRect r = chart->Chart1->ChartRect();
        const int y = r.Top + 4;
        for (int k = 0; k < drags; ++k) {
            Move(r.Right - 3, y);
            Press(r.Right - 3, y, Qt::RightButton);
            for (int step = 1; step <= 4; ++step)
                Move(r.Right - 3 - (r.Right - r.Left - 6) * step / 4, y, Qt::RightButton);
            Release(r.Left + 3, y, Qt::RightButton);
            QCoreApplication::processEvents();
        }
        Settle();
    }
};

struct ToolWindow : ChartInput<fixture::MainWindowTest> {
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
