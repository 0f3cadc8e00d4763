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
            // Just beside the clip, where a wide pen reaches into it, and far beside it.
            lines.push_back({-5000, 19, 9000, 19, width, style});
            lines.push_back({-5000, -700, 9000, -700, width, style});
            lines.push_back({351, -5000, 351, 5000, width, style});
            lines.push_back({29, 5000, 29, -5000, width, style});
            // Level lines ending at every phase of the dashes, one of them on the page.
            for (int end = 300; end < 313; ++end)
                lines.push_back({end % 2 ? -4000 - end : 40 + end % 7, 60 + end % 13, end,
                                 60 + end % 13, width, style});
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
        // A line across the clip draws; one a pen's width beside it may; one further off not.
        auto reaches = [&](int grow) {
            return std::max(l.x0, l.x1) >= clip.Left - grow &&
                   std::min(l.x0, l.x1) < clip.Right + grow &&
                   std::max(l.y0, l.y1) >= clip.Top - grow &&
                   std::min(l.y0, l.y1) < clip.Bottom + grow;
        };
        if (reaches(0)) {
            EXPECT_GT(CountDifferent(drawn, bare), 0);
        }
        if (!reaches(l.width + 1)) {
            EXPECT_EQ(CountDifferent(drawn, bare), 0);
        }
        // The pen stands at the end asked for, not at the end drawn.
        EXPECT_EQ(end.X, l.x1);
        EXPECT_EQ(end.Y, l.y1);
    }
}

TEST_F(CanvasTest, ABatchDrawsWhatTheSameDrawingsDrawOneByOne)
{
    AddBars(30);
    // Lines, texts, boxes and fills in changing pens, brushes, modes and clips, as the
    // drawing tools draw their levels.
    auto drawings = [](TChartCanvas &c) {
        for (int k = 0; k < 12; ++k) {
            if (k % 4 == 0)
                c.ClipRectangle(TRect{20 + k, 15, 330 - k, 250});
            else if (k % 4 == 3)
                c.UnClipRectangle();
            c.Pen.Color = k % 3 ? clRed : clAqua;
            c.Pen.Width = 1 + k % 3;
            c.Pen.Style = k % 2 ? psDot : psSolid;
            c.Pen.Mode = k == 7 ? pmXor : pmCopy;
            c.MoveTo(-3000, 20 + 20 * k);
            c.LineTo(360, 20 + 20 * k);
            c.LineTo(10, 290 - 10 * k);
            c.Font.Color = k % 2 ? clYellow : clLime;
            c.Font.Size = 8 + k % 2;
            c.TextOut(200 - 10 * k, 10 + 20 * k, ".618  1234.5678  ");
            c.Brush.Color = clBlue;
            c.Brush.Style = k % 2 ? bsSolid : bsClear;
            c.Rectangle(40 + 10 * k, 200, 70 + 10 * k, 230);
            c.FillRect(TRect{300, 20 * k, 310, 20 * k + 5});
        }
        c.UnClipRectangle();
        c.Pen = TChartPen{};
        c.Brush = TChartBrush{};
        c.Font.Size = 8;
    };
    const QImage oneByOne = PaintWith(drawings);
    QImage batched = PaintWith([&](TChartCanvas &c) {
        const TCanvasBatch batch(c);
        drawings(c);
    });
    EXPECT_EQ(CountDifferent(oneByOne, batched), 0);
    // After the batch the painter is as it was: what the paint draws next is not clipped.
    QImage after = PaintWith([&](TChartCanvas &c) {
        {
            const TCanvasBatch batch(c);
            c.ClipRectangle(TRect{0, 0, 10, 10});
            c.Pen.Width = 3;
            c.MoveTo(0, 5);
            c.LineTo(9, 5);
            c.UnClipRectangle();
            c.Pen.Width = 1;
        }
        c.Painter()->setPen(QColor(0, 0, 255));
        c.Painter()->drawLine(0, 150, 399, 150);
    });
    EXPECT_EQ(after.pixel(350, 150), qRgb(0, 0, 255));
}

TEST_F(CanvasTest, TextsReachingIntoTheClipAreDrawnAndOnlyThose)
{
    AddBars(30);
    const TRect clip{100, 80, 300, 200};
    const QRect inside(clip.Left, clip.Top, clip.Width(), clip.Height());
    // Texts across every edge of the clip, just outside it and far off.
    const std::vector<TPoint> at{{60, 120},  {90, 120},    {295, 120},  {150, 70},
                                 {150, 195}, {150, 200},   {150, 60},   {40, 120},
                                 {300, 120}, {-9000, 120}, {150, 9000}, {20, 75}};
    for (const TPoint &p : at) {
        SCOPED_TRACE(::testing::Message() << p.X << "," << p.Y);
        auto text = [&](const TRect &r) {
            return PaintWith([&](TChartCanvas &c) {
                c.ClipRectangle(r);
                c.Font.Color = clYellow;
                c.Font.Size = 14;
                c.TextOut(p.X, p.Y, "Wg 1234.5678  ");
                c.UnClipRectangle();
                c.Font.Size = 8;
            });
        };
        const QImage clipped = text(clip);
        const QImage whole = text(TRect{0, 0, 400, 300});
        const QImage bare = PaintWith([](TChartCanvas &) {});
        EXPECT_EQ(CountDifferent(clipped, whole, inside), 0);
        EXPECT_EQ(CountDifferent(clipped, bare) - CountDifferent(clipped, bare, inside), 0);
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
