// The rubber-band helpers: an image drawn twice in XOR leaves the picture bit-identical, and
// the band colour follows the back wall.
#include "chart/rubber_band.h"
#include "interact_support.h"

using namespace charting;
using namespace interact_test;

namespace
{
// Adds nothing to ChartFixture; it only gives these tests a suite name of their own.
struct RubberBand : ChartFixture {
};
} // namespace

TEST_F(RubberBand, StepsEraseExactlyAndLeaveOneImage)
{
    Open(DailyBars(200));
    const QImage before = Picture();
    TChartCanvas &canvas = *chart->Chart1->Canvas;
    const TRect r = chart->Chart1->ChartRect();
    int x = r.Left + 40, y = r.Top + 30;
    // Reads x and y by reference at each call, so the same lambda draws the old line before a move
    // and the new one after it. It leaves the pen mode to the helpers.
    auto draw = [&] {
        canvas.Pen.Color = clYellow;
        canvas.Pen.Style = psSolid;
        canvas.MoveTo(r.Left + 10, r.Top + 10);
        canvas.LineTo(x, y);
    };
    chart::XorDraw(*chart, draw);
    const QImage first = Picture();
    EXPECT_NE(first, before);
    EXPECT_EQ(canvas.Pen.Mode, pmXor);

    // The step has to erase with the old x and y before it runs the move. Otherwise the first line
    // would stay, and the single XorDraw below could not bring back the original picture.
    chart::RubberBandStep(*chart, draw, [&] {
        x += 100;
        y += 60;
    });
    const QImage second = Picture();
    EXPECT_NE(second, first);
    // Erasing the last image gives back the picture exactly.
    chart::XorDraw(*chart, draw);
    EXPECT_EQ(Picture(), before);
}

TEST_F(RubberBand, ZoomRectangleIsDroppedByAStep)
{
    Open(DailyBars(200));
    chart->Chart1->Zoom->SetActive(true);
    // Both callbacks are empty, so only the step itself can have switched the zoom off.
    chart::RubberBandStep(
        *chart, [] {}, [] {});
    EXPECT_FALSE(chart->Chart1->Zoom->Active());
}

TEST_F(RubberBand, RetracementBandAndPitchforkEraseExactly)
{
    Open(DailyBars(200));
    const QImage before = Picture();
    TChartCanvas &canvas = *chart->Chart1->Canvas;
    const TRect r = chart->Chart1->ChartRect();
    canvas.Pen.Color = chart::RubberBandColor(*chart);
    // Set by hand because the two helpers are called directly. This mode also undoes itself: pen
    // 1100 over pixel 1010 gives 1001, and pen 1100 over 1001 gives 1010 again.
    canvas.Pen.Mode = pmNotXor;
    chart::DrawRetracementBand(canvas, r.Left + 50, r.Top + 40, r.Left + 200, r.Top + 200,
                               r.Right - 1);
    chart::DrawPitchforkLines(canvas, r.Left + 50, r.Top + 150, r.Left + 120, r.Top + 60,
                              r.Left + 180, r.Top + 220, r.Right - 1);
    const QImage drawn = Picture();
    EXPECT_NE(drawn, before);
    // The anchor line runs to the right end of the window.
    EXPECT_NE(drawn.pixel(r.Right - 2, r.Top + 40), before.pixel(r.Right - 2, r.Top + 40));
    // Erasing needs exactly the coordinates of the first pass, since any pixel touched only once
    // stays changed.
    chart::DrawRetracementBand(canvas, r.Left + 50, r.Top + 40, r.Left + 200, r.Top + 200,
                               r.Right - 1);
    chart::DrawPitchforkLines(canvas, r.Left + 50, r.Top + 150, r.Left + 120, r.Top + 60,
                              r.Left + 180, r.Top + 220, r.Right - 1);
    EXPECT_EQ(Picture(), before);
}

TEST_F(RubberBand, ColourIsPlainRedOnWhiteOrSilverWalls)
{
    Open(DailyBars(50));
    chart->Chart1->BackWall.Color = clBlack;
    // clBtnFace is a system colour number, so it must be turned into a real RGB value before the
    // XOR.
    EXPECT_EQ(chart::RubberBandColor(*chart), clRed ^ ColorToRGB(clBtnFace));
    for (TColor wall : {clWhite, clSilver}) {
        chart->Chart1->BackWall.Color = wall;
        EXPECT_EQ(chart::RubberBandColor(*chart), clRed);
    }
}

TEST_F(RubberBand, PitchforkWithHorizontalMedianDrawsThreeHorizontalLines)
{
    Open(DailyBars(50));
    const QImage before = Picture();
    TChartCanvas &canvas = *chart->Chart1->Canvas;
    const TRect r = chart->Chart1->ChartRect();
    const int x = r.Left + 40, y = r.Top + 150;
    canvas.Pen.Color = clYellow;
    canvas.Pen.Mode = pmXor;
    // The second and third anchors lie 30 above and 30 below y, so their midpoint is at y, level
    // with the first anchor. The median is therefore flat, and the parallels through the two
    // anchors run at y - 30 and y + 30.
    chart::DrawPitchforkLines(canvas, x, y, x + 50, y - 30, x + 50, y + 30, r.Right - 1);
    const QImage drawn = Picture();
    for (int row : {y - 30, y, y + 30})
        EXPECT_NE(drawn.pixel(r.Right - 2, row), before.pixel(r.Right - 2, row)) << row;
}
