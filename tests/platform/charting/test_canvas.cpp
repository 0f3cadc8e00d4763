// The canvas inside a paint: long lines cut down to the clip draw what the platform draws for
// the whole line, and texts are measured in the font in force.
#include "ChartFixture.h"

#include <QPainter>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace charting::test
{
namespace
{

class CanvasTest : public ChartTest
{
  protected:
    // The chart painted onto an image, with `draw` run on the canvas after the chart.
    QImage PaintWith(const std::function<void(TChartCanvas &)> &draw)
    {
        QImage img(400, 300, QImage::Format_RGB32);
        chart->OnAfterDraw = [&] { draw(*chart->Canvas); };
        chart->PaintTo(&img, img.rect());
        chart->OnAfterDraw = nullptr;
        return img;
    }
};

struct LongLine {
    int x0, y0, x1, y1;
    int width;
    TPenStyle style;
};

Qt::PenStyle QtStyle(TPenStyle s)
{
    switch (s) {
    case psDot:
        return Qt::DotLine;
    case psDash:
        return Qt::DashLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

TEST_F(CanvasTest, LongLinesCutToTheClipDrawWhatTheWholeLineDraws)
{
    const TRect clip{30, 20, 350, 260};
    // Level lines of tools far to the left of the page (and lines run the other way, up and
    // down, wholly outside and ending just past the clip), in every pen the tools use.
    std::vector<LongLine> lines;
    for (int width : {1, 2, 3})
        for (TPenStyle style : {psSolid, psDot, psDash, psDashDot, psDashDotDot}) {
            lines.push_back({-20011, 100, 349, 100, width, style});
            lines.push_back({-7, 120, 9000, 120, width, style});
            lines.push_back({-5003, 140, 200, 140, width, style});
            lines.push_back({20011, 160, 31, 160, width, style});
            lines.push_back({300, 180, -9001, 180, width, style});
            lines.push_back({100, -9001, 100, 259, width, style});
            lines.push_back({120, 9001, 120, 21, width, style});
            lines.push_back({140, 250, 140, -7777, width, style});
            lines.push_back({-9000, 200, -60, 200, width, style});
            lines.push_back({160, 263, 160, 9000, width, style});
        }
    AddBars(30);
    const QImage bare = PaintWith([](TChartCanvas &) {});
    for (const LongLine &l : lines) {
        SCOPED_TRACE(::testing::Message()
                     << "(" << l.x0 << "," << l.y0 << ")-(" << l.x1 << "," << l.y1 << ") width "
                     << l.width << " style " << static_cast<int>(l.style));
        TPoint end;
        const QImage drawn = PaintWith([&](TChartCanvas &c) {
            c.ClipRectangle(clip);
            c.Pen.Color = clRed;
            c.Pen.Width = l.width;
            c.Pen.Style = l.style;
            c.Pen.Mode = pmCopy;
            c.MoveTo(l.x0, l.y0);
            c.LineTo(l.x1, l.y1);
            end = c.PenPos();
            c.UnClipRectangle();
            c.Pen.Width = 1;
            c.Pen.Style = psSolid;
        });
        QImage whole = bare;
        {
            QPainter p(&whole);
            p.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()));
            QPen pen(QColor(255, 0, 0));
            pen.setWidth(l.width);
            pen.setStyle(QtStyle(l.style));
            pen.setCapStyle(l.width > 1 ? Qt::RoundCap : Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.drawLine(l.x0, l.y0, l.x1, l.y1);
        }
        EXPECT_EQ(CountDifferent(drawn, whole), 0);
        const bool reaches = std::max(l.x0, l.x1) >= clip.Left &&
                             std::min(l.x0, l.x1) < clip.Right &&
                             std::max(l.y0, l.y1) >= clip.Top && std::min(l.y0, l.y1) < clip.Bottom;
        EXPECT_EQ(CountDifferent(drawn, bare) > 0, reaches);
        // The pen stands at the end asked for, not at the end drawn.
        EXPECT_EQ(end.X, l.x1);
        EXPECT_EQ(end.Y, l.y1);
    }
}

TEST_F(CanvasTest, TextsAreMeasuredInTheFontInForce)
{
    TChartCanvas &c = *chart->Canvas;
    const std::string label = ".618  1234.5678  ";
    c.Font.Size = 8;
    const int small = c.TextWidth(label), smallHeight = c.TextHeight(label);
    c.Font.Size = 16;
    EXPECT_GT(c.TextWidth(label), small);
    EXPECT_GT(c.TextHeight(label), smallHeight);
    c.Font.Size = 8;
    c.Font.Bold = true;
    EXPECT_GT(c.TextWidth(label), small);
    c.Font.Bold = false;
    EXPECT_EQ(c.TextWidth(label), small);
    EXPECT_LT(c.TextWidth(".618"), small);
    // Inside a paint the device being drawn on measures: a device of twice the resolution,
    // painted at half scale, measures the same text in its own pixels.
    QImage fine(800, 600, QImage::Format_RGB32);
    fine.setDotsPerMeterX(fine.dotsPerMeterX() * 2);
    fine.setDotsPerMeterY(fine.dotsPerMeterY() * 2);
    int onFine = 0;
    chart->OnAfterDraw = [&] { onFine = c.TextWidth(label); };
    chart->PaintTo(&fine, fine.rect());
    chart->OnAfterDraw = nullptr;
    EXPECT_GT(onFine, small * 3 / 2);
    EXPECT_EQ(c.TextWidth(label), small);
}

} // namespace
} // namespace charting::test
