// One paint: the order of its events, what it draws, drawing outside a paint in exclusive-or
// modes, and band changes made by the paint hooks.
#include "ChartFixture.h"

#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace charting::test
{

namespace
{

// A candle series that records each DrawValue call, as a derived bar series would override it.
class RecordingCandles : public TCandleSeries
{
  public:
    explicit RecordingCandles(std::vector<std::string> *log) : log_(log) {}
    void DrawValue(int ValueIndex) override
    {
        log_->push_back("value " + std::to_string(ValueIndex));
        TCandleSeries::DrawValue(ValueIndex);
    }

  private:
    std::vector<std::string> *log_;
};

class RecordingTool : public TChartTool
{
  public:
    explicit RecordingTool(std::vector<std::string> *log) : log_(log) {}
    void Draw(Stage s) override
    {
        log_->push_back(s == BehindSeries ? "tool behind"
                                          : (s == AfterSeries ? "tool after" : "tool overlay"));
    }

  private:
    std::vector<std::string> *log_;
};

int IndexOf(const std::vector<std::string> &log, const std::string &entry)
{
    auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : static_cast<int>(it - log.begin());
}

int LastIndexOf(const std::vector<std::string> &log, const std::string &prefix)
{
    int last = -1;
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind(prefix, 0) == 0)
            last = static_cast<int>(i);
    return last;
}

int FirstIndexOf(const std::vector<std::string> &log, const std::string &prefix)
{
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind(prefix, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

class PaintTest : public ChartTest
{
};

TEST_F(PaintTest, EventsOfOnePaintComeInOrder)
{
    std::vector<std::string> log;
    auto *bars = chart->AddSeries<RecordingCandles>(&log);
    bars->SetVertAxis(chart->RightAxis);
    for (int i = 0; i < 30; ++i)
        bars->AddCandle(i, 10 + i, 12 + i, 9 + i, 11 + i, std::to_string(38000 + i));
    auto *study = chart->AddSeries<TLineSeries>();
    TChartAxis *pane = chart->AddCustomAxis();
    pane->SetStartPosition(85);
    pane->SetEndPosition(100);
    study->SetVertAxis(pane);
    for (int i = 0; i < 30; ++i)
        study->AddXY(i, i % 7);
    chart->AddTool<RecordingTool>(&log);
    chart->BottomAxis->SetMinMax(10, 20);

    chart->OnBeforeDrawAxes = [&] { log.push_back("before axes"); };
    chart->OnGetNextAxisLabel = [&](TChartAxis *a, int, double &, bool &) {
        log.push_back(a == pane ? "next label pane" : "next label");
    };
    chart->OnGetAxisLabel = [&](TChartAxis *a, TChartSeries *s, int index, std::string &text) {
        if (a == chart->BottomAxis) {
            EXPECT_EQ(s, bars);
            EXPECT_EQ(text, std::to_string(38000 + index));
            log.push_back("bar label");
        } else {
            EXPECT_EQ(index, -1);
            log.push_back("axis value label");
        }
    };
    chart->OnBeforeDrawSeries = [&] { log.push_back("before series"); };
    bars->OnBeforeDrawValues = [&](TChartSeries *s) {
        EXPECT_EQ(s, bars);
        log.push_back("bars before values");
    };
    bars->OnAfterDrawValues = [&](TChartSeries *) { log.push_back("bars after values"); };
    study->OnBeforeDrawValues = [&](TChartSeries *) { log.push_back("study before values"); };
    study->OnAfterDrawValues = [&](TChartSeries *) { log.push_back("study after values"); };
    chart->OnAfterDraw = [&] { log.push_back("after draw"); };

    Grab();

    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "before axes");
    const int beforeSeries = IndexOf(log, "before series");
    ASSERT_GT(beforeSeries, 0);
    EXPECT_LT(LastIndexOf(log, "bar label"), beforeSeries);
    EXPECT_LT(LastIndexOf(log, "axis value label"), beforeSeries);
    EXPECT_LT(LastIndexOf(log, "next label pane"), beforeSeries);
    EXPECT_GT(FirstIndexOf(log, "bar label"), 0);
    EXPECT_LT(IndexOf(log, "tool behind"), beforeSeries);
    const int barsBefore = IndexOf(log, "bars before values");
    const int barsAfter = IndexOf(log, "bars after values");
    EXPECT_LT(beforeSeries, barsBefore);
    EXPECT_EQ(FirstIndexOf(log, "value "), barsBefore + 1);
    EXPECT_EQ(LastIndexOf(log, "value "), barsAfter - 1);
    // Only the bars of the window are drawn, in increasing order.
    std::vector<std::string> values;
    for (const auto &e : log)
        if (e.rfind("value ", 0) == 0)
            values.push_back(e);
    std::vector<std::string> expected;
    for (int i = 10; i <= 20; ++i)
        expected.push_back("value " + std::to_string(i));
    EXPECT_EQ(values, expected);
    EXPECT_LT(barsAfter, IndexOf(log, "study before values"));
    EXPECT_LT(IndexOf(log, "study after values"), IndexOf(log, "tool after"));
    EXPECT_LT(IndexOf(log, "tool after"), IndexOf(log, "after draw"));
    EXPECT_LT(IndexOf(log, "after draw"), IndexOf(log, "tool overlay"));
    EXPECT_EQ(log.back(), "tool overlay");

    // A series with no point in the window raises neither of its hooks.
    log.clear();
    chart->BottomAxis->SetMinMax(40, 50);
    Grab();
    EXPECT_EQ(IndexOf(log, "bars before values"), -1);
    EXPECT_EQ(IndexOf(log, "study after values"), -1);
    EXPECT_NE(IndexOf(log, "after draw"), -1);
}

TEST_F(PaintTest, FixedLabelsFromNextLabelEvent)
{
    auto *rsi = chart->AddSeries<TLineSeries>();
    TChartAxis *pane = chart->AddCustomAxis();
    pane->SetOtherSide(true);
    pane->SetMinMax(0, 100);
    rsi->SetVertAxis(pane);
    for (int i = 0; i < 10; ++i)
        rsi->AddXY(i, 40 + i);
    std::vector<double> shown;
    chart->OnGetNextAxisLabel = [&](TChartAxis *a, int index, double &value, bool &stop) {
        if (a != pane)
            return;
        const double fixed[] = {30, 50, 70};
        if (index < 3) {
            value = fixed[index];
            stop = false;
        } else {
            stop = true;
        }
    };
    chart->OnGetAxisLabel = [&](TChartAxis *a, TChartSeries *, int, std::string &text) {
        if (a == pane)
            shown.push_back(std::stod(text));
    };
    Grab();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<double>{30, 50, 70}));
}

TEST_F(PaintTest, DrawingOutsideAPaintInExclusiveModesErasesExactly)
{
    AddBars(40);
    chart->BottomAxis->SetMinMax(0, 39);
    const QImage before = Grab();
    for (TPenMode mode : {pmXor, pmNotXor, pmNot}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TChartCanvas *c = chart->Canvas;
        c->Pen.Mode = mode;
        c->Pen.Color = clRed;
        c->Pen.Width = 1;
        c->MoveTo(20, 30);
        c->LineTo(300, 200);
        const QImage once = Grab();
        const QRect box(QPoint(20, 30), QPoint(300, 200));
        EXPECT_GT(CountDifferent(before, once, box), 200);
        // Nothing outside the line's box is touched.
        EXPECT_EQ(CountDifferent(before, once) - CountDifferent(before, once, box), 0);
        c->MoveTo(20, 30);
        c->LineTo(300, 200);
        EXPECT_EQ(Grab(), before);
        c->Brush.Style = bsClear;
        c->Rectangle(50, 50, 150, 120);
        c->Rectangle(50, 50, 150, 120);
        EXPECT_EQ(Grab(), before);
        // A line running far off the picture (a fork line of a steep median), a wide and a
        // dashed pen, and a polyline whose segments meet.
        c->Line(100, 100, 10000000, -4000000);
        EXPECT_NE(Grab(), before);
        c->Line(100, 100, 10000000, -4000000);
        c->Pen.Width = 3;
        c->Line(30, 250, 350, 20);
        c->Line(30, 250, 350, 20);
        c->Pen.Width = 1;
        c->Pen.Style = psDash;
        c->Line(30, 20, 350, 250);
        c->Line(30, 20, 350, 250);
        c->Pen.Style = psSolid;
        const std::vector<TPoint> fork{{40, 200}, {120, 60}, {200, 220}, {330, 70}};
        c->Polyline(fork);
        c->Polyline(fork);
        EXPECT_EQ(Grab(), before);
    }
    chart->Canvas->Pen.Mode = pmCopy;
}

TEST_F(PaintTest, ChangesMadeByThePaintHooksDoNotWipeRubberBands)
{
    auto *bars = AddBars(40);
    chart->BottomAxis->SetMinMax(0, 39);
    auto *marks = chart->AddSeries<TPointSeries>();
    marks->SetVertAxis(chart->RightAxis);
    int paints = 0;
    chart->OnBeforeDrawAxes = [&] { ++paints; };
    // As the turning-point pass does: the mark series is refilled on every paint, and a bar's
    // colour and open are changed while it is drawn.
    bars->OnAfterDrawValues = [&](TChartSeries *) {
        marks->Clear();
        marks->AddXY(5, 120);
        bars->SetValueColor(3, clBlue);
        bars->OpenValues.SetValue(4, bars->CloseValues[4]);
    };
    chart->Repaint();
    QApplication::processEvents();
    const QImage clean = Grab();
    const int settled = paints;
    TChartCanvas *c = chart->Canvas;
    c->Pen.Mode = pmXor;
    c->Pen.Color = clRed;
    c->MoveTo(30, 40);
    c->LineTo(250, 160);
    QApplication::processEvents(); // the partial refresh of the line's box
    EXPECT_EQ(paints, settled);
    EXPECT_NE(Grab(), clean);
    c->MoveTo(30, 40);
    c->LineTo(250, 160);
    QApplication::processEvents();
    EXPECT_EQ(Grab(), clean);
    EXPECT_EQ(paints, settled);
}

TEST_F(PaintTest, AHandlerMayUnbindAndRebindItselfWhileItRuns)
{
    auto *bars = AddBars(20);
    chart->BottomAxis->SetMinMax(0, 19);
    std::vector<std::string> seen;
    // As the price series' after-draw pass does around a study computation that repaints.
    std::function<void(TChartSeries *)> pass;
    const std::string name(200, 'x'); // a capture too big to live inside the handler object
    pass = [&, name](TChartSeries *s) {
        bars->OnAfterDrawValues = nullptr;
        bars->OnAfterDrawValues = pass;
        seen.push_back(name.substr(0, 3) + std::to_string(s == bars));
    };
    bars->OnAfterDrawValues = pass;
    Grab();
    chart->Repaint();
    EXPECT_EQ(seen, (std::vector<std::string>{"xxx1", "xxx1"}));
}

namespace
{
// Colours bars one by one the way the chart window's bar series does: every third bar in its
// own colour, blank bars (close 0) right of the window's left edge not drawn.
class ColouringCandles : public TCandleSeries
{
  public:
    void DrawValue(int i) override
    {
        auto *axis = ParentChart()->BottomAxis;
        if (CloseValues[i] <= 0 && i > axis->Minimum()) {
            SetValueColor(i, clNone);
            return;
        }
        SetValueColor(i, i % 3 == 0 ? clFuchsia : clDefault);
        UpCloseColor = clBlue;
        DownCloseColor = clBlue;
        const int width = CandleWidth;
        TCandleSeries::DrawValue(i);
        CandleWidth = width;
    }
};
} // namespace

TEST_F(PaintTest, DerivedSeriesColoursEachBarAndHooksClipIt)
{
    chart->BackWall.Color = clWhite;
    chart->RightAxis->Grid.Visible = false;
    auto *bars = chart->AddSeries<ColouringCandles>();
    bars->SetVertAxis(chart->RightAxis);
    for (int i = 0; i < 12; ++i)
        bars->AddCandle(i, 10, 20, 5, 15);
    for (int i = 12; i < 15; ++i)
        bars->AddCandle(i, 0, 0, 0, 0); // blank future bars
    chart->BottomAxis->SetMinMax(-1, 15);
    chart->RightAxis->SetMinMax(0, 25);
    // The window's clip handler: only the left half of the plotting rectangle.
    bars->OnBeforeDrawValues = [&](TChartSeries *) {
        TRect r = chart->ChartRect();
        r.Right = bars->CalcXPosValue(7.5);
        chart->Canvas->ClipRectangle(r);
    };
    bars->OnAfterDrawValues = [&](TChartSeries *) { chart->Canvas->UnClipRectangle(); };
    const QImage img = Grab();
    const int y = bars->CalcYPosValue(17); // on the stem, above the body
    for (int i = 0; i < 12; ++i) {
        const QRgb got = img.pixel(bars->CalcXPos(i), y) & 0xFFFFFF;
        if (i > 7)
            EXPECT_EQ(got, 0xFFFFFFu) << "bar " << i << " is outside the clip";
        else
            EXPECT_EQ(got, i % 3 == 0 ? 0xFF00FFu : 0x0000FFu) << "bar " << i;
    }
    EXPECT_EQ(bars->ValueColor(13), clNone);
    EXPECT_EQ(bars->ValueColor(3), clFuchsia);
}

TEST_F(PaintTest, SmallCandleChartMatchesTheExpectedPicture)
{
    chart->resize(300, 200);
    chart->Color = clWhite;
    chart->BackWall.Color = clWhite;
    chart->RightAxis->Grid.Visible = false;
    auto *bars = chart->AddSeries<TCandleSeries>();
    bars->SetVertAxis(chart->RightAxis);
    bars->UpCloseColor = clBlue;
    bars->DownCloseColor = clRed;
    bars->CandleWidth = 6;
    struct Bar {
        double o, h, l, c;
    } data[] = {
        {10, 14, 8, 13}, {13, 15, 11, 12}, {12, 16, 12, 15}, {15, 18, 13, 14}, {14, 17, 10, 16}};
    for (int i = 0; i < 5; ++i)
        bars->AddCandle(i, data[i].o, data[i].h, data[i].l, data[i].c);
    chart->BottomAxis->SetMinMax(-0.5, 4.5);
    chart->RightAxis->SetMinMax(6, 20);
    const QImage got = Grab();

    // The expected picture, built pixel by pixel from the axis formulas.
    const TRect cr = chart->ChartRect();
    const int top = chart->RightAxis->IStartPos(), bottom = chart->RightAxis->IEndPos();
    auto px = [&](double v) {
        return static_cast<int>(std::lround(cr.Left + (v + 0.5) / 5.0 * cr.Width()));
    };
    auto py = [&](double v) {
        return static_cast<int>(std::lround(bottom - (v - 6) / 14.0 * (bottom - top)));
    };
    QImage want(got.size(), QImage::Format_RGB32);
    want.fill(Qt::white);
    int inked = 0;
    for (int i = 0; i < 5; ++i) {
        const QRgb col = data[i].c >= data[i].o ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
        const int x = px(i);
        for (int y = py(data[i].h); y <= py(data[i].l); ++y, ++inked)
            want.setPixel(x, y, col);
        for (int k = x - 3; k < x; ++k, ++inked)
            want.setPixel(k, py(data[i].o), col);
        for (int k = x + 1; k <= x + 3; ++k, ++inked)
            want.setPixel(k, py(data[i].c), col);
    }
    const QRect plot(cr.Left, cr.Top, cr.Width(), cr.Height());
    const int different = CountDifferent(got, want, plot);
    // A few end pixels may differ; a missing bar, a wrong colour or a shifted axis cannot hide.
    EXPECT_LE(different, inked / 20) << different << " of " << inked;

    // The same chart with one bar in the wrong colour or the axis shifted by a pixel fails.
    bars->SetValueColor(2, clGreen);
    EXPECT_GT(CountDifferent(Grab(), want, plot), inked / 20);
    bars->SetValueColor(2, clDefault);
    chart->BottomAxis->SetMinMax(-0.6, 4.4);
    EXPECT_GT(CountDifferent(Grab(), want, plot), inked / 20);
    chart->BottomAxis->SetMinMax(-0.5, 4.5);
    bars->SetValueColor(4, clNone); // a null bar is not drawn
    EXPECT_GT(CountDifferent(Grab(), want, plot), inked / 20);
}

TEST_F(PaintTest, PaneBandsSetByThePaintHooksShowFromTheFollowingPaint)
{
    AddBars(50);
    chart->BottomAxis->SetMinMax(0, 49);
    TChartAxis *pane1 = chart->AddCustomAxis();
    TChartAxis *pane2 = chart->AddCustomAxis();
    auto *s1 = chart->AddSeries<TLineSeries>();
    auto *s2 = chart->AddSeries<TLineSeries>();
    s1->SetVertAxis(pane1);
    s2->SetVertAxis(pane2);
    for (int i = 0; i < 50; ++i) {
        s1->AddXY(i, i);
        s2->AddXY(i, -i);
    }
    int paints = 0;
    chart->OnBeforeDrawAxes = [&] {
        ++paints;
        chart->RightAxis->SetStartPosition(1);
        chart->RightAxis->SetEndPosition(99);
        chart->LeftAxis->SetStartPosition(0);
        chart->LeftAxis->SetEndPosition(100);
    };
    chart->OnAfterDraw = [&] {
        for (TChartAxis *p : {pane1, pane2}) {
            chart->RightAxis->SetEndPosition(chart->RightAxis->EndPosition() - 15);
            chart->LeftAxis->SetEndPosition(chart->LeftAxis->EndPosition() - 15);
            p->SetStartPosition(chart->LeftAxis->EndPosition());
            p->SetEndPosition(chart->LeftAxis->EndPosition() + 15);
        }
    };
    chart->Repaint();
    QTest::qWait(50);
    const int settled = paints;
    EXPECT_GE(settled, 2);
    EXPECT_LE(settled, 3);
    const TRect cr = chart->ChartRect();
    auto at = [&](double pct) {
        return cr.Top + static_cast<int>(std::lround(cr.Height() * pct / 100.0));
    };
    EXPECT_EQ(chart->RightAxis->IEndPos(), at(69));
    EXPECT_EQ(pane1->IStartPos(), at(85));
    EXPECT_EQ(pane1->IEndPos(), at(100));
    EXPECT_EQ(pane2->IStartPos(), at(70));
    EXPECT_EQ(s2->CalcYPosValue(0), pane2->IStartPos());
    // Stable: a further paint schedules no other.
    chart->Repaint();
    QTest::qWait(50);
    EXPECT_EQ(paints, settled + 1);
}

TEST_F(PaintTest, PaintsOntoAnyDevice)
{
    auto *bars = AddBars(20);
    bars->UpCloseColor = clLime;
    bars->DownCloseColor = clLime;
    chart->BottomAxis->SetMinMax(0, 19);
    int afterDraws = 0;
    chart->OnAfterDraw = [&] { ++afterDraws; };
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::black);
    chart->PaintTo(&img, QRect(0, 0, 800, 600));
    EXPECT_EQ(afterDraws, 1);
    int green = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == 0x00FF00)
                ++green;
    EXPECT_GT(green, 20 * 10);
    // The widget's own layout is untouched by the export.
    EXPECT_LT(chart->ChartRect().Right, 400);
}

} // namespace charting::test

namespace charting::test
{

// Rows of the image that hold a pixel of the colour.
int RowsWith(const QImage &img, QRgb colour)
{
    int rows = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                ++rows;
                break;
            }
    return rows;
}

TEST_F(PaintTest, TextsKeepTheirSizeOnADeviceOfHigherResolutionAndScale)
{
    AddBars(20);
    chart->BottomAxis->SetMinMax(0, 19);
    chart->Title.Text = {"TITLE"};
    chart->Title.Font.Color = clBlue;
    chart->Title.Font.Size = 10;
    int textHeight = 0;
    chart->OnAfterDraw = [&] {
        chart->Canvas->Font = chart->Title.Font;
        textHeight = chart->Canvas->TextHeight("X");
    };
    // At the screen's resolution, 400 by 300.
    QImage screen(400, 300, QImage::Format_RGB32);
    chart->PaintTo(&screen, QRect(0, 0, 400, 300));
    const int screenHeight = textHeight;
    const TRect screenRect = chart->ChartRect();
    // A device of four times the resolution (a printer page): the same picture of 400 by 300
    // units stretched onto 1600 by 1200 pixels, its texts at their own point size.
    QImage page(1600, 1200, QImage::Format_RGB32);
    page.setDotsPerMeterX(screen.dotsPerMeterX() * 4);
    page.setDotsPerMeterY(screen.dotsPerMeterY() * 4);
    {
        QPainter p(&page);
        p.setViewport(0, 0, 1600, 1200);
        p.setWindow(0, 0, 400, 300);
        chart->PaintTo(p, QRect(0, 0, 400, 300));
    }
    EXPECT_NEAR(textHeight, screenHeight, 1);
    const double ratio =
        double(RowsWith(page, qRgb(0, 0, 255))) / RowsWith(screen, qRgb(0, 0, 255));
    EXPECT_GT(ratio, 3.0);
    EXPECT_LT(ratio, 5.0);
    // The layout in units is the screen's.
    chart->OnAfterDraw = [&] { EXPECT_NEAR(chart->ChartRect().Top, screenRect.Top, 1); };
    QImage again(1600, 1200, QImage::Format_RGB32);
    again.setDotsPerMeterX(screen.dotsPerMeterX() * 4);
    again.setDotsPerMeterY(screen.dotsPerMeterY() * 4);
    QPainter p(&again);
    p.setWindow(0, 0, 400, 300);
    chart->PaintTo(p, QRect(0, 0, 400, 300));
}

TEST_F(PaintTest, ResizeRaisesOnResizeAndLaysTheChartOutAgain)
{
    AddBars(20);
    chart->BottomAxis->SetMinMax(0, 19);
    int resizes = 0;
    chart->OnResize = [&] { ++resizes; };
    const TRect before = chart->ChartRect();
    chart->resize(600, 400);
    QApplication::processEvents();
    EXPECT_EQ(resizes, 1);
    const TRect after = chart->ChartRect();
    EXPECT_EQ(after.Right - before.Right, 200);
    EXPECT_EQ(after.Bottom - before.Bottom, 100);
    EXPECT_EQ(Grab().size(), QSize(600, 400));
}

} // namespace charting::test

namespace charting::test
{

TEST_F(PaintTest, BottomAxisLabelsMayHaveTwoLines)
{
    chart->Color = clWhite;
    AddBars(30);
    chart->BottomAxis->SetMinMax(0, 29);
    bool twoLines = false;
    chart->OnGetAxisLabel = [&](TChartAxis *a, TChartSeries *s, int index, std::string &text) {
        if (a != chart->BottomAxis || !s || index < 0)
            return;
        chart->SetMarginBottom(twoLines ? 16 : 2);
        text = twoLines ? "09:30\r" + text : text;
    };
    // Rows under the axis that hold ink, counted after the layout settled.
    auto inkedRows = [&] {
        chart->Repaint();
        QApplication::processEvents();
        const QImage img = Grab();
        const TRect cr = chart->ChartRect();
        int rows = 0;
        for (int y = cr.Bottom + 5; y < img.height(); ++y) {
            bool ink = false;
            for (int x = cr.Left; x < cr.Right && !ink; ++x)
                ink = (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            rows += ink;
        }
        return rows;
    };
    const int one = inkedRows();
    twoLines = true;
    const int two = inkedRows();
    EXPECT_GT(one, 3);
    EXPECT_GE(two, 2 * one - 2);
}

} // namespace charting::test

namespace charting::test
{

TEST_F(PaintTest, ValueLabelsOfLogarithmicAndPaneAxes)
{
    auto *price = chart->AddSeries<TLineSeries>();
    price->SetVertAxis(chart->RightAxis);
    auto *study = chart->AddSeries<TLineSeries>();
    TChartAxis *pane = chart->AddCustomAxis();
    pane->SetOtherSide(true);
    pane->SetStartPosition(70);
    pane->SetEndPosition(100);
    pane->SetLabelsOnAxis(false);
    study->SetVertAxis(pane);
    chart->RightAxis->SetEndPosition(70);
    for (int i = 0; i < 10; ++i) {
        price->AddXY(i, 10 + i * 100);
        study->AddXY(i, i * 10);
    }
    chart->RightAxis->SetLogarithmic(true);
    chart->RightAxis->SetMinMax(10, 1000);
    pane->SetMinMax(0, 100);
    std::vector<std::string> priceLabels, paneLabels;
    chart->OnGetAxisLabel = [&](TChartAxis *a, TChartSeries *, int, std::string &text) {
        (a == pane ? paneLabels : priceLabels).push_back(text);
    };
    Grab();
    auto has = [](const std::vector<std::string> &v, const char *t) {
        return std::find(v.begin(), v.end(), t) != v.end();
    };
    // The log axis labels as richly as a linear one: round values in order up the axis, each
    // a label's room from the next, from the bottom decade to the top one.
    const auto &boxes = chart->RightAxis->LabelBoxes();
    ASSERT_GE(boxes.size(), 6u);
    const int room = chart->Canvas->TextHeight("0") + 4;
    std::vector<double> values;
    for (size_t k = 0; k < boxes.size(); ++k) {
        std::string digits;
        for (char ch : boxes[k].Text)
            if (ch != ',')
                digits += ch;
        const double v = std::stod(digits);
        const double step = std::pow(10.0, std::floor(std::log10(v)) - 1);
        EXPECT_NEAR(v / step, std::round(v / step), 1e-9) << boxes[k].Text;
        if (k > 0) {
            EXPECT_LT(v, values.back()) << boxes[k].Text; // painted top to bottom
            EXPECT_GE(boxes[k].Rect.Top - boxes[k - 1].Rect.Bottom, room - boxes[k].Rect.Height())
                << boxes[k].Text;
        }
        values.push_back(v);
    }
    EXPECT_GE(values.front(), 500);
    EXPECT_LE(values.back(), 20);
    EXPECT_TRUE(has(priceLabels, "10"));
    // The pane's end values would reach into the neighbouring bands.
    EXPECT_FALSE(paneLabels.empty());
    EXPECT_FALSE(has(paneLabels, "0"));
    EXPECT_FALSE(has(paneLabels, "100"));
}

} // namespace charting::test

namespace charting::test
{

// The chart's pixels stay in one store across resizes and go to the next chart when it is
// hidden: every size shows what a paint straight onto a fresh image shows, a copy of the
// picture taken earlier keeps its pixels, and a chart taking a store another chart left shows
// none of the other's pixels.
TEST_F(PaintTest, ThePictureKeptAcrossResizesAndHidesShowsWhatAFreshPaintShows)
{
    AddBars(20);
    chart->BottomAxis->SetMinMax(0, 19);
    auto fresh = [](TChart &c) {
        QImage img(c.size(), QImage::Format_RGB32);
        c.PaintTo(&img, QRect(QPoint(0, 0), c.size()));
        return img;
    };
    auto shows = [&](TChart &c) {
        QApplication::processEvents();
        const QImage shot = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = fresh(c);
        return shot.size() == expected.size() && CountDifferent(shot, expected) == 0;
    };
    ASSERT_TRUE(shows(*chart));
    const QImage held = *chart->Picture();
    const QImage heldPixels = held.copy();
    for (QSize size : {QSize(600, 400), QSize(300, 200), QSize(500, 350), QSize(640, 90)}) {
        SCOPED_TRACE(size.width());
        chart->resize(size);
        EXPECT_TRUE(shows(*chart));
    }
    EXPECT_EQ(held, heldPixels);

    chart->hide();
    EXPECT_EQ(chart->Picture(), nullptr);
    // Another chart, of other bars and colours, takes the store the hidden one gave up.
    TChart other;
    other.resize(600, 400);
    other.SetMarginUnits(muPixels);
    other.Color = clNavy;
    auto *bars = other.AddSeries<TCandleSeries>();
    bars->SetVertAxis(other.RightAxis);
    for (int i = 0; i < 5; ++i)
        bars->AddCandle(i, 50 + i, 52 + i, 49 + i, 51 + i, std::to_string(38000 + i));
    other.show();
    EXPECT_TRUE(shows(other));
    chart->show();
    EXPECT_TRUE(shows(*chart));
}

} // namespace charting::test

namespace charting::test
{

// A chart held while its series are rebuilt shows, on the screen, the picture it has or its
// own background before it has one: never the pixels another chart left at its place. A
// repaint while held paints nothing anew; the release paints what changed.
TEST_F(PaintTest, AHeldChartShowsItsOwnPixelsOnly)
{
    QWidget frame;
    frame.resize(300, 200);
    TChart under(&frame);
    under.setGeometry(0, 0, 300, 200);
    under.SetMarginUnits(muPixels);
    under.Color = clYellow;
    under.BackWall.Color = clRed;
    frame.show();
    QApplication::processEvents();
    auto shown = [&](QWidget &w) {
        QApplication::processEvents();
        const QPoint at = w.mapTo(&frame, QPoint(0, 0));
        return frame.screen()
            ->grabWindow(frame.winId(), at.x(), at.y(), w.width(), w.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    TChart over(&frame);
    over.setGeometry(20, 20, 200, 120);
    over.SetMarginUnits(muPixels);
    over.Color = clNavy;
    over.BackWall.Color = clNavy;
    over.HoldPicture(true);
    over.show();
    over.repaint();
    const QImage bare = shown(over);
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            ASSERT_EQ(bare.pixelColor(x, y), ToQColor(clNavy)) << x << "," << y;

    over.HoldPicture(false);
    const QImage first = shown(over);
    ASSERT_NE(over.Picture(), nullptr);
    EXPECT_EQ(CountDifferent(first, *over.Picture()), 0);
    // Held again: a change and a repaint leave the picture as it was until the release.
    over.HoldPicture(true);
    over.BackWall.Color = clGreen;
    over.Repaint();
    EXPECT_EQ(CountDifferent(shown(over), first), 0);
    over.HoldPicture(false);
    EXPECT_GT(CountDifferent(shown(over), first), 0);
}

} // namespace charting::test
