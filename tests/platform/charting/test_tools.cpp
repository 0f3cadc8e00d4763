// Tools and mouse handling: draw lines, cursor lines, zoom, panning, axis clicks, annotations,
// colour bands and dragged points.
#include "ChartFixture.h"

#include <algorithm>
#include <utility>

namespace charting::test
{

class ToolTest : public ChartTest
{
  protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        bars = AddBars(60);
        chart->BottomAxis->SetMinMax(0, 59);
        chart->RightAxis->SetMinMax(90, 170);
        Grab();
    }
    TCandleSeries *bars = nullptr;
};

TEST_F(ToolTest, DrawLineToolDrawsSelectsAndDragsLines)
{
    auto *tool = chart->AddTool<TDrawLineTool>();
    tool->Series = bars;
    int newLines = 0, dragged = 0;
    tool->OnNewLine = [&](TDrawLineTool *t) {
        EXPECT_EQ(t, tool);
        ++newLines;
    };
    tool->OnDraggedLine = [&](TDrawLineTool *) { ++dragged; };
    const QImage clean = Grab();

    // Drawing: press, rubber band, release.
    Press(100, 80);
    MoveTo(150, 120, Qt::LeftButton);
    EXPECT_GT(CountDifferent(clean, Grab()), 20); // the band is on screen
    MoveTo(200, 150, Qt::LeftButton);
    Release(200, 150);
    ASSERT_EQ(tool->LineCount(), 1);
    EXPECT_EQ(newLines, 1);
    const TDrawLine *l = tool->Line(0);
    EXPECT_NEAR(l->X0, bars->XScreenToValue(100), 1e-9);
    EXPECT_NEAR(l->Y0, bars->YScreenToValue(80), 1e-9);
    EXPECT_NEAR(l->X1, bars->XScreenToValue(200), 1e-9);
    EXPECT_NEAR(l->Y1, bars->YScreenToValue(150), 1e-9);
    EXPECT_FALSE(chart->Zoomed()); // the press went to the tool, not to the zoom

    // Hit test along the line and off it.
    EXPECT_EQ(tool->Clicked(150, 115), tool->Line(0));
    EXPECT_EQ(tool->Clicked(150, 130), nullptr);

    // Dragging the whole line by 20 pixels to the right.
    Press(150, 115);
    MoveTo(160, 115, Qt::LeftButton);
    MoveTo(170, 115, Qt::LeftButton);
    Release(170, 115);
    EXPECT_EQ(dragged, 1);
    EXPECT_EQ(tool->LineCount(), 1);
    EXPECT_EQ(bars->CalcXPosValue(tool->Line(0)->X0), 120);
    EXPECT_EQ(bars->CalcXPosValue(tool->Line(0)->X1), 220);
    EXPECT_EQ(bars->CalcYPosValue(tool->Line(0)->Y1), 150);

    // Dragging only the end.
    Press(220, 150);
    MoveTo(240, 160, Qt::LeftButton);
    Release(240, 160);
    EXPECT_EQ(bars->CalcXPosValue(tool->Line(0)->X0), 120);
    EXPECT_EQ(bars->CalcXPosValue(tool->Line(0)->X1), 240);
    EXPECT_EQ(bars->CalcYPosValue(tool->Line(0)->Y1), 160);

    // A click without a drag adds nothing; with drawing off a drag zooms instead.
    QTest::mouseClick(chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 60));
    EXPECT_EQ(tool->LineCount(), 1);
    tool->EnableDraw = false;
    tool->EnableSelect = false;
    Press(60, 40);
    MoveTo(200, 200, Qt::LeftButton);
    Release(200, 200);
    EXPECT_EQ(tool->LineCount(), 1);
    EXPECT_TRUE(chart->Zoomed());

    tool->DeleteLine(tool->Line(0));
    EXPECT_EQ(tool->LineCount(), 0);
}

// The lines of a tool bound to a series of a pane (a custom axis in the lower part of the
// chart) stay inside that pane, whatever range its axis has: a line whose values lie beyond
// the pane's range is cut at the pane's edges and is hit only inside the pane.
TEST_F(ToolTest, PaneLinesStayInsideTheirPane)
{
    chart->RightAxis->SetEndPosition(70);
    TChartAxis *pane = chart->AddCustomAxis();
    pane->SetStartPosition(75);
    pane->SetEndPosition(100);
    auto *series = chart->AddSeries<TLineSeries>();
    series->SetVertAxis(pane);
    for (int i = 0; i < 60; ++i)
        series->AddXY(i, 50 + i % 7);
    auto *tool = chart->AddTool<TDrawLineTool>();
    tool->Series = series;
    tool->Pen.Color = clBlue;
    tool->EnableDraw = tool->EnableSelect = false;
    Grab();
    const int top = std::min(pane->IStartPos(), pane->IEndPos());
    const int bottom = std::max(pane->IStartPos(), pane->IEndPos());
    // From well above the pane's range to well below it, the range of the window after a pan.
    for (const auto &[lo, hi] :
         {std::pair(0.0, 100.0), std::pair(45.0, 60.0), std::pair(52.0, 53.0)}) {
        SCOPED_TRACE(lo);
        pane->SetMinMax(lo, hi);
        tool->ClearLines();
        tool->AddLine(10, 200, 40, -100);
        const QImage img = Grab();
        int inside = 0, outside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == QColor(0, 0, 255))
                    ++(y >= top && y <= bottom ? inside : outside);
        EXPECT_GT(inside, 5);
        EXPECT_EQ(outside, 0);
        // Hit along the line inside the pane only.
        // The line falls 10 a bar: it crosses the middle of the pane's range here.
        const double y = (lo + hi) / 2, x = 10 + (200 - y) / 10;
        const int px = bars->CalcXPosValue(x), py = pane->CalcYPosValue(y);
        ASSERT_GE(py, top);
        ASSERT_LE(py, bottom);
        EXPECT_EQ(tool->Clicked(px, py), tool->Line(0));
        const int above = pane->CalcYPosValue(200 - (200 + 100) * (12.0 - 10) / 30);
        ASSERT_LT(above, top);
        EXPECT_EQ(tool->Clicked(bars->CalcXPosValue(12), above), nullptr);
    }
}

TEST_F(ToolTest, CursorFollowsTheMouseAndErasesItsOldLines)
{
    auto *cursor = chart->AddTool<TCursorTool>();
    cursor->Series = bars;
    cursor->SetStyle(cssVertical);
    cursor->SetActive(false);
    const QImage clean = Grab();
    cursor->SetActive(true);
    MoveTo(103, 100);
    const QImage first = Grab();
    EXPECT_GT(CountDifferent(clean, first), 50);
    // Snapped to the nearest bar: the line is on its column.
    int nearest = 0;
    for (int i = 0; i < 60; ++i)
        if (std::abs(bars->CalcXPos(i) - 103) < std::abs(bars->CalcXPos(nearest) - 103))
            nearest = i;
    const int col = bars->CalcXPos(nearest);
    const TRect cr = chart->ChartRect();
    EXPECT_NE(first.pixel(col, cr.Top + 5), clean.pixel(col, cr.Top + 5));
    MoveTo(250, 120);
    EXPECT_EQ(first.pixel(col, cr.Top + 5) != Grab().pixel(col, cr.Top + 5), true);
    cursor->SetStyle(cssBoth);
    MoveTo(260, 140);
    cursor->SetActive(false);
    EXPECT_EQ(Grab(), clean);
    // A full repaint while the cursor shows keeps erasing exact.
    cursor->SetActive(true);
    MoveTo(200, 100);
    chart->Repaint();
    MoveTo(210, 110);
    cursor->SetActive(false);
    EXPECT_EQ(Grab(), clean);
}

TEST_F(ToolTest, ZoomUndoZoomAndPanning)
{
    int zooms = 0, undos = 0, scrolls = 0;
    chart->OnZoom = [&] { ++zooms; };
    chart->OnUndoZoom = [&] { ++undos; };
    chart->OnScroll = [&] { ++scrolls; };
    const double x0 = bars->XScreenToValue(100), x1 = bars->XScreenToValue(250);
    const double yTop = bars->YScreenToValue(60), yBottom = bars->YScreenToValue(200);
    Press(100, 60);
    MoveTo(180, 120, Qt::LeftButton);
    EXPECT_TRUE(chart->Zoom->Active());
    MoveTo(250, 200, Qt::LeftButton);
    Release(250, 200);
    EXPECT_FALSE(chart->Zoom->Active());
    EXPECT_EQ(zooms, 1);
    EXPECT_TRUE(chart->Zoomed());
    EXPECT_NEAR(chart->BottomAxis->Minimum(), x0, 1e-9);
    EXPECT_NEAR(chart->BottomAxis->Maximum(), x1, 1e-9);
    EXPECT_NEAR(chart->RightAxis->Minimum(), yBottom, 1e-9);
    EXPECT_NEAR(chart->RightAxis->Maximum(), yTop, 1e-9);

    // Dragging up and left undoes the zoom.
    Press(250, 200);
    MoveTo(100, 60, Qt::LeftButton);
    Release(100, 60);
    EXPECT_EQ(undos, 1);
    EXPECT_FALSE(chart->Zoomed());
    EXPECT_DOUBLE_EQ(chart->BottomAxis->Minimum(), 0);
    EXPECT_DOUBLE_EQ(chart->BottomAxis->Maximum(), 59);

    // Too small a rectangle does nothing; with zooming disallowed nothing starts.
    Press(100, 60);
    MoveTo(105, 65, Qt::LeftButton);
    Release(105, 65);
    EXPECT_EQ(zooms, 1);
    chart->Zoom->Allow = false;
    Press(100, 60);
    MoveTo(250, 200, Qt::LeftButton);
    Release(250, 200);
    EXPECT_EQ(zooms, 1);

    // Cancelling the zoom while dragging removes the rectangle exactly.
    chart->Zoom->Allow = true;
    const QImage clean = Grab();
    Press(100, 60);
    MoveTo(200, 150, Qt::LeftButton);
    EXPECT_NE(Grab(), clean);
    chart->Zoom->SetActive(false);
    EXPECT_EQ(Grab(), clean);
    Release(200, 150);
    EXPECT_EQ(zooms, 1);

    // Panning with the right button moves the window by the dragged pixels.
    chart->AllowPanning = pmHorizontal;
    const double perPixel = 59.0 / chart->ChartRect().Width();
    Press(200, 100, Qt::RightButton);
    MoveTo(180, 100, Qt::RightButton);
    Release(180, 100, Qt::RightButton);
    EXPECT_EQ(scrolls, 1);
    EXPECT_NEAR(chart->BottomAxis->Minimum(), 20 * perPixel, perPixel);
    EXPECT_NEAR(chart->BottomAxis->Maximum(), 59 + 20 * perPixel, perPixel);
    EXPECT_DOUBLE_EQ(chart->RightAxis->Minimum(), 90); // horizontal panning only
}

TEST_F(ToolTest, AxisClicksCarryTheButtonsInShift)
{
    std::vector<std::pair<TChartAxis *, bool>> clicks;
    chart->OnClickAxis = [&](TChartAxis *a, TMouseButton, TShiftState s, int, int) {
        clicks.push_back({a, s.Contains(ssRight)});
    };
    int downs = 0;
    chart->OnMouseDown = [&](TMouseButton, TShiftState, int, int) { ++downs; };
    const TRect cr = chart->ChartRect();
    QTest::mouseClick(chart.get(), Qt::RightButton, Qt::NoModifier,
                      QPoint((cr.Left + cr.Right) / 2, cr.Bottom + 4));
    QTest::mouseClick(chart.get(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cr.Right + 6, (cr.Top + cr.Bottom) / 2));
    QTest::mouseClick(chart.get(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((cr.Left + cr.Right) / 2, (cr.Top + cr.Bottom) / 2));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].first, chart->BottomAxis);
    EXPECT_TRUE(clicks[0].second);
    EXPECT_EQ(clicks[1].first, chart->RightAxis);
    EXPECT_FALSE(clicks[1].second);
    EXPECT_EQ(downs, 3);
}

TEST_F(ToolTest, MouseEventsClickAndDoubleClick)
{
    std::vector<std::string> log;
    chart->OnMouseDown = [&](TMouseButton, TShiftState s, int, int) {
        log.push_back(s.Contains(ssDouble) ? "down double" : "down");
    };
    chart->OnMouseUp = [&](TMouseButton, TShiftState, int, int) { log.push_back("up"); };
    chart->OnClick = [&] { log.push_back("click"); };
    chart->OnDblClick = [&] { log.push_back("dblclick"); };
    // The platform's sequence: press, release, double click, release.
    Press(150, 100);
    Release(150, 100);
    QTest::mouseDClick(chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    Release(150, 100);
    const std::vector<std::string> want{"down",        "up", "click", "dblclick",
                                        "down double", "up", "click"};
    EXPECT_EQ(log, want);
}

TEST_F(ToolTest, AnnotationBoxLinesPositionAndClick)
{
    auto *note = chart->AddTool<TAnnotationTool>();
    note->SetText("Std DEV\r\rClick to remove");
    note->Shape.CustomPosition = true;
    note->Shape.Left = 50;
    note->Shape.Top = 40;
    note->Shape.Brush.Color = clYellow;
    int clicked = 0;
    note->OnClick = [&](TAnnotationTool *t, TMouseButton, TShiftState, int, int) {
        ++clicked;
        t->SetActive(false);
        t->SetText("");
    };
    const QImage img = Grab();
    const TRect b = note->Bounds();
    EXPECT_EQ(b.Left, 50);
    EXPECT_EQ(b.Top, 40);
    chart->Canvas->Font = note->Shape.Font;
    EXPECT_GE(b.Height(), 3 * chart->Canvas->TextHeight("A"));
    EXPECT_EQ(img.pixel(b.Right - 2, b.Bottom - 2) & 0xFFFFFF, 0xFFFF00u);
    QTest::mouseClick(chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(55, 45));
    EXPECT_EQ(clicked, 1);
    EXPECT_NE(Grab().pixel(b.Right - 2, b.Bottom - 2) & 0xFFFFFF, 0xFFFF00u);
}

TEST_F(ToolTest, ColourBandAndDragPoint)
{
    auto *band = chart->AddTool<TColorBandTool>();
    band->Axis = chart->RightAxis;
    band->StartValue = 120;
    band->EndValue = 130;
    band->Color = clAqua;
    const QImage img = Grab();
    const TRect cr = chart->ChartRect();
    const int y = (bars->CalcYPosValue(120) + bars->CalcYPosValue(130)) / 2;
    EXPECT_EQ(img.pixel(cr.Left + 2, y) & 0xFFFFFF, 0x00FFFFu); // aqua 0xFFFF00 as RGB
    EXPECT_NE(img.pixel(cr.Left + 2, bars->CalcYPosValue(140)) & 0xFFFFFF, 0x00FFFFu);

    auto *pts = chart->AddSeries<TPointSeries>();
    pts->SetVertAxis(chart->RightAxis);
    pts->AddXY(10, 100);
    pts->AddXY(20, 110);
    auto *drag = chart->AddTool<TDragPointTool>();
    drag->Series = pts;
    drag->Style = dsY;
    int drags = 0;
    drag->OnDrag = [&](TDragPointTool *, int index) {
        EXPECT_EQ(index, 1);
        ++drags;
    };
    Grab();
    const int x = pts->CalcXPos(1), y0 = pts->CalcYPos(1);
    Press(x, y0);
    MoveTo(x + 30, y0 - 40, Qt::LeftButton);
    Release(x + 30, y0 - 40);
    EXPECT_EQ(drags, 1);
    EXPECT_DOUBLE_EQ(pts->XValue(1), 20); // dsY keeps X
    EXPECT_NEAR(pts->YValue(1), pts->YScreenToValue(y0 - 40), 1e-9);
    EXPECT_FALSE(chart->Zoomed());
}

} // namespace charting::test
