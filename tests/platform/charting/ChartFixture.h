// Shared set-up of the chart tests: a shown chart of a fixed size on the offscreen platform.
#pragma once

#include "charting/Charting.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace charting::test
{

class ChartTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        chart = std::make_unique<TChart>();
        chart->resize(400, 300);
        chart->SetMarginUnits(muPixels);
        chart->show();
        QApplication::processEvents();
    }
    QImage Grab() { return chart->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // A move with buttons held, as the mouse sends it while dragging.
    void MoveTo(int x, int y, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent ev(QEvent::MouseMove, QPointF(x, y), chart->mapToGlobal(QPointF(x, y)),
                       Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(chart.get(), &ev);
    }
    void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(chart.get(), b, Qt::NoModifier, QPoint(x, y));
    }
    void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(chart.get(), b, Qt::NoModifier, QPoint(x, y));
    }
    // Candles at X = 0..n-1 with a date label each.
    TCandleSeries *AddBars(int n, double base = 100)
    {
        auto *bars = chart->AddSeries<TCandleSeries>();
        bars->SetVertAxis(chart->RightAxis);
        for (int i = 0; i < n; ++i) {
            const double o = base + i, c = base + i + ((i % 2) ? -0.5 : 0.5);
            bars->AddCandle(i, o, std::max(o, c) + 1, std::min(o, c) - 1, c,
                            std::to_string(38000 + i));
        }
        return bars;
    }
    std::unique_ptr<TChart> chart;
};

inline int CountDifferent(const QImage &a, const QImage &b, const QRect &r = QRect())
{
    const QRect area = r.isNull() ? a.rect() : r;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                ++n;
    return n;
}

} // namespace charting::test
