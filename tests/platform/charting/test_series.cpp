// Series data, hit tests, paging and the series list.
#include "ChartFixture.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace charting::test
{

class SeriesTest : public ChartTest
{
};

TEST_F(SeriesTest, HitTestsFindThePointUnderThePixel)
{
    auto *bars = AddBars(30);
    auto *line = chart->AddSeries<TLineSeries>();
    auto *points = chart->AddSeries<TPointSeries>();
    points->Pointer.HorizSize = 4;
    points->Pointer.VertSize = 4;
    auto *arrows = chart->AddSeries<TArrowSeries>();
    for (TChartSeries *s : {static_cast<TChartSeries *>(line), static_cast<TChartSeries *>(points),
                            static_cast<TChartSeries *>(arrows)})
        s->SetVertAxis(chart->RightAxis);
    for (int i = 0; i < 30; ++i)
        line->AddXY(i, 150);
    points->AddXY(12, 120);
    arrows->AddArrow(20, 160, 25, 170);
    chart->BottomAxis->SetMinMax(0, 29);
    chart->RightAxis->SetMinMax(90, 180);
    Grab();

    struct Case {
        const char *name;
        TChartSeries *series;
        int x, y;
        int index;
    };
    const int x10 = bars->CalcXPos(10);
    const int midBar =
        (bars->CalcYPosValue(bars->HighValues[10]) + bars->CalcYPosValue(bars->LowValues[10])) / 2;
    const Case cases[] = {
        {"bar body", bars, x10, midBar, 10},
        {"bar, a pixel beside", bars, x10 + 1, midBar, 10},
        {"bar, above its high", bars, x10, bars->CalcYPosValue(bars->HighValues[10]) - 8, -1},
        {"between bars", bars, (x10 + bars->CalcXPos(11)) / 2 + 1, midBar, -1},
        {"line point", line, line->CalcXPos(5), line->CalcYPosValue(150), 5},
        {"line segment near 6", line, line->CalcXPos(6) + 2, line->CalcYPosValue(150) + 2, 6},
        {"off the line", line, line->CalcXPos(6), line->CalcYPosValue(150) + 10, -1},
        {"pointer", points, points->CalcXPos(0) + 3, points->CalcYPos(0) - 3, 0},
        {"beside pointer", points, points->CalcXPos(0) + 6, points->CalcYPos(0), -1},
        {"arrow middle", arrows, (arrows->CalcXPos(0) + arrows->CalcXPosValue(25)) / 2,
         (arrows->CalcYPos(0) + arrows->CalcYPosValue(170)) / 2, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.series->Clicked(c.x, c.y), c.index) << c.name;

    // A click raises the series' click event and the chart's, with the point's index.
    int seriesClicks = 0, chartClicks = 0, clickedIndex = -1;
    points->OnClick = [&](TChartSeries *s, int idx, TMouseButton b, TShiftState, int, int) {
        EXPECT_EQ(s, points);
        EXPECT_EQ(b, mbLeft);
        ++seriesClicks;
        clickedIndex = idx;
    };
    chart->OnClickSeries = [&](TChartSeries *s, int, TMouseButton, TShiftState, int, int) {
        EXPECT_EQ(s, points);
        ++chartClicks;
    };
    QTest::mouseClick(chart.get(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(points->CalcXPos(0), points->CalcYPos(0)));
    EXPECT_EQ(seriesClicks, 1);
    EXPECT_EQ(chartClicks, 1);
    EXPECT_EQ(clickedIndex, 0);
}

TEST_F(SeriesTest, ShapeNoteHitTestAndText)
{
    AddBars(30);
    chart->BottomAxis->SetMinMax(0, 29);
    chart->RightAxis->SetMinMax(90, 180);
    auto *note = chart->AddSeries<TChartShape>();
    note->SetName("NoteSeries0");
    note->SetVertAxis(chart->RightAxis);
    note->SetX0(5);
    note->SetY0(150);
    note->SetX1(10);
    note->SetY1(140);
    note->SetText({"Note "});
    note->Alignment = taLeftJustify;
    note->VertAlign = vaTop;
    Grab();
    const TRect b = note->Bounds();
    EXPECT_EQ(b.Left, note->CalcXPosValue(5));
    EXPECT_EQ(b.Top, note->CalcYPosValue(150));
    EXPECT_EQ(note->Clicked(b.Left + 2, b.Top + 2), 0);
    EXPECT_EQ(note->Clicked(b.Right + 3, b.Top + 2), -1);
    // Its hooks run on every paint, though a shape has no points of its own.
    int hooks = 0;
    note->OnBeforeDrawValues = [&](TChartSeries *) { ++hooks; };
    note->OnAfterDrawValues = [&](TChartSeries *) { ++hooks; };
    chart->BottomAxis->SetMinMax(100, 130);
    Grab();
    EXPECT_EQ(hooks, 2);
}

// A finished load hands its lists over: the prices move into the candles without a copy, the
// day serials stay numbers until a label's text is asked for, and later points, label changes
// and deletions behave as on labels given as text.
TEST_F(SeriesTest, BarsTakenOverKeepTheirListsAndNumberLabels)
{
    auto *c = chart->AddSeries<TCandleSeries>();
    c->AddCandle(0, 9, 9, 9, 9, "old");
    std::vector<double> open{1, 2, 3}, high{4, 5, 6}, low{0.5, 1.5, 2.5}, close{2, 3, 4};
    const double *closeData = close.data();
    c->TakeBars(std::move(open), std::move(high), std::move(low), std::move(close),
                {38000, 38001, -5});
    ASSERT_EQ(c->Count(), 3);
    EXPECT_EQ(c->CloseValues.Values().data(), closeData); // moved, not copied
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(c->XValue(i), i);
    EXPECT_DOUBLE_EQ(c->OpenValues[2], 3);
    EXPECT_DOUBLE_EQ(c->HighValues[1], 5);
    EXPECT_DOUBLE_EQ(c->LowValues[0], 0.5);
    EXPECT_TRUE(c->HasLabels());
    EXPECT_EQ(c->XLabel(0), "38000");
    EXPECT_EQ(c->XLabel(2), "-5");
    EXPECT_EQ(c->XLabel(3), "");
    EXPECT_FALSE(c->IsNull(1));

    // While the labels are numbers NumberLabel gives each one as XLabel's text reads; once
    // they are text it gives none.
    const auto numbersAsText = [&](const char *what) {
        std::vector<std::string> numbers;
        for (int i = -1; i <= c->Count(); ++i) {
            long long v = 0;
            if (c->NumberLabel(i, v)) {
                EXPECT_EQ(std::to_string(v), c->XLabel(i)) << what << " point " << i;
                numbers.push_back(std::to_string(v));
            }
        }
        return numbers;
    };
    EXPECT_EQ(numbersAsText("taken over"), (std::vector<std::string>{"38000", "38001", "-5"}));

    struct Step {
        const char *what;
        std::function<void()> run;
        std::vector<std::string> labels;
        bool numbers; // the labels still held as numbers
    } steps[] = {
        {"a dated point joins the numbers",
         [&] { c->AddCandle(3, 1, 1, 1, 1, "38003"); },
         {"38000", "38001", "-5", "38003"},
         true},
        {"a number label changed",
         [&] { c->SetXLabel(2, "38002"); },
         {"38000", "38001", "38002", "38003"},
         true},
        {"a deletion", [&] { c->Delete(0); }, {"38001", "38002", "38003"}, true},
        {"a text that is no canonical number",
         [&] { c->SetXLabel(0, "007"); },
         {"007", "38002", "38003"},
         false},
        {"a point without label after text",
         [&] { c->AddCandle(4, 1, 1, 1, 1); },
         {"007", "38002", "38003", ""},
         false},
    };
    for (const Step &step : steps) {
        step.run();
        std::vector<std::string> labels;
        for (int i = 0; i < c->Count(); ++i)
            labels.push_back(c->XLabel(i));
        EXPECT_EQ(labels, step.labels) << step.what;
        EXPECT_EQ(numbersAsText(step.what), step.numbers ? labels : std::vector<std::string>{})
            << step.what;
        // The whole list of numbers is there exactly while every label is held as a number.
        const std::span<const int> all = c->NumberLabels();
        EXPECT_EQ(all.size(), step.numbers ? labels.size() : 0u) << step.what;
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(std::to_string(all[i]), labels[i]) << step.what;
    }

    // Bars taken over without labels have none.
    c->TakeBars({1}, {2}, {0.5}, {1.5}, {});
    EXPECT_FALSE(c->HasLabels());
    EXPECT_EQ(c->XLabel(0), "");
    c->AddCandle(1, 1, 1, 1, 1, "38010");
    EXPECT_EQ(c->XLabel(1), "38010");
    EXPECT_EQ(c->XLabel(0), "");
}

// Bars taken over hold their X positions 0 to n - 1 without a stored list; every way a series
// reads or changes its X values must see the same positions as a stored list would give.
TEST_F(SeriesTest, BarsTakenOverKeepTheirXPositionsThroughEveryChange)
{
    const auto xs = [](const TChartSeries &s) {
        std::vector<double> v;
        for (int i = 0; i < s.Count(); ++i)
            v.push_back(s.XValue(i));
        return v;
    };
    auto *c = chart->AddSeries<TCandleSeries>();
    c->AddCandle(4, 9, 9, 9, 9);
    c->AddCandle(7, 9, 9, 9, 9);
    c->TakeBars({1, 2, 3, 4}, {2, 3, 4, 5}, {0, 1, 2, 3}, {1.5, 2.5, 3.5, 4.5}, {});
    // A reload replaces the old X values, it does not keep them.
    EXPECT_EQ(xs(*c), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(c->XValues.Values(), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(c->XValues.Count(), 4);
    EXPECT_DOUBLE_EQ(c->XValues.Value(3), 3);
    EXPECT_THROW((void)c->XValues.Value(4), std::out_of_range);
    EXPECT_THROW((void)c->XValues.Value(-1), std::out_of_range);
    EXPECT_DOUBLE_EQ(c->MinXValue(), 0);
    EXPECT_DOUBLE_EQ(c->MaxXValue(), 3);

    // The window of the bottom axis picks the bars whose positions lie inside it.
    chart->BottomAxis->SetMinMax(0.5, 2.5);
    EXPECT_EQ(c->FirstValueIndex(), 1);
    EXPECT_EQ(c->LastValueIndex(), 2);
    chart->BottomAxis->SetMinMax(3.5, 9);
    EXPECT_EQ(c->FirstValueIndex(), -1);
    chart->BottomAxis->SetMinMax(-9, 0);
    EXPECT_EQ(c->FirstValueIndex(), 0);
    EXPECT_EQ(c->LastValueIndex(), 0);

    // Bars added after the taken ones: the next position and one off the run.
    c->AddCandle(4, 5, 6, 4, 5);
    EXPECT_EQ(xs(*c), (std::vector<double>{0, 1, 2, 3, 4}));
    c->AddCandle(6.5, 5, 6, 4, 5);
    EXPECT_EQ(xs(*c), (std::vector<double>{0, 1, 2, 3, 4, 6.5}));
    EXPECT_DOUBLE_EQ(c->MaxXValue(), 6.5);
    EXPECT_DOUBLE_EQ(c->OpenValues[5], 5);
    EXPECT_DOUBLE_EQ(c->CloseValues[3], 4.5);

    // A point moved and a point deleted after a take-over.
    c->TakeBars({1, 2, 3}, {2, 3, 4}, {0, 1, 2}, {1.5, 2.5, 3.5}, {});
    c->XValues.SetValue(1, 10);
    EXPECT_EQ(xs(*c), (std::vector<double>{0, 10, 2}));
    c->TakeBars({1, 2, 3}, {2, 3, 4}, {0, 1, 2}, {1.5, 2.5, 3.5}, {});
    c->Delete(1);
    EXPECT_EQ(xs(*c), (std::vector<double>{0, 2}));
    EXPECT_DOUBLE_EQ(c->CloseValues[1], 3.5);

    // A negative zero is not taken for the first index.
    c->TakeBars({}, {}, {}, {}, {});
    EXPECT_EQ(c->Count(), 0);
    c->AddCandle(-0.0, 1, 1, 1, 1);
    EXPECT_TRUE(std::signbit(c->XValue(0)));

    // Cleared after a take-over: nothing left, and new points hold their own positions.
    c->TakeBars({1, 2}, {2, 3}, {0, 1}, {1.5, 2.5}, {});
    c->Clear();
    EXPECT_EQ(c->Count(), 0);
    EXPECT_TRUE(c->XValues.Values().empty());
    c->AddCandle(1, 1, 1, 1, 1);
    EXPECT_EQ(xs(*c), (std::vector<double>{1}));

    // Points appended as a block after bars taken over.
    auto *line = chart->AddSeries<TCandleSeries>();
    line->TakeBars({1, 2}, {2, 3}, {0, 1}, {1.5, 2.5}, {});
    const std::vector<double> x{2, 3}, y{7, 8};
    line->AddXYs(x, y);
    EXPECT_EQ(xs(*line), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(line->CloseValues[3], 8);
}

TEST_F(SeriesTest, NullPointsDefaultColoursAndDeletion)
{
    auto *s = chart->AddSeries<TLineSeries>();
    s->AddXY(0, 1, "a");
    s->AddNullXY(1, 2, "b");
    s->AddXY(2, 3, "", clBlue);
    EXPECT_FALSE(s->IsNull(0));
    EXPECT_TRUE(s->IsNull(1));
    EXPECT_EQ(s->ValueColor(0), clDefault);
    EXPECT_EQ(s->ValueColor(2), clBlue);
    EXPECT_EQ(s->XLabel(1), "b");
    EXPECT_EQ(s->XLabel(2), "");
    s->Delete(1);
    ASSERT_EQ(s->Count(), 2);
    EXPECT_DOUBLE_EQ(s->XValue(1), 2);
    EXPECT_EQ(s->ValueColor(1), clBlue);
    EXPECT_EQ(s->XLabel(1), "");
    auto *c = chart->AddSeries<TCandleSeries>();
    c->AddCandle(0, 1, 4, 0.5, 2, "38000");
    c->AddCandle(1, 2, 5, 1.5, 3, "38001");
    c->Delete(0);
    ASSERT_EQ(c->Count(), 1);
    EXPECT_DOUBLE_EQ(c->OpenValues[0], 2);
    EXPECT_DOUBLE_EQ(c->HighValues[0], 5);
    EXPECT_DOUBLE_EQ(c->LowValues[0], 1.5);
    EXPECT_DOUBLE_EQ(c->CloseValues[0], 3);
    EXPECT_EQ(c->XLabel(0), "38001");
    c->Clear();
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(c->OpenValues.Count(), 0);
}

// Colours given to points in any order, and points added and deleted around them, read back
// as a colour per point would hold them.
TEST_F(SeriesTest, PointColoursReadBackAsSetInAnyOrder)
{
    auto *c = chart->AddSeries<TCandleSeries>();
    c->TakeBars({1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {});
    std::vector<TColor> model(6, clDefault);
    struct Step {
        const char *what;
        std::function<void()> run;
    } steps[] = {
        {"a default colour sets nothing", [&] { c->SetValueColor(2, clDefault); }},
        {"the last bars null",
         [&] {
             c->SetValueColor(5, clNone);
             c->SetValueColor(4, clNone);
             model[5] = model[4] = clNone;
         }},
        {"a colour before them",
         [&] {
             c->SetValueColor(1, clBlue);
             model[1] = clBlue;
         }},
        {"a point added with and one without a colour",
         [&] {
             c->AddXY(6, 7, "", clRed);
             c->AddXY(7, 8);
             model.push_back(clRed);
             model.push_back(clDefault);
         }},
        {"a point deleted before the colours",
         [&] {
             c->Delete(0);
             model.erase(model.begin());
         }},
        {"a point deleted among them",
         [&] {
             c->Delete(2);
             model.erase(model.begin() + 2);
         }},
        {"the first point coloured, a coloured one back to the default",
         [&] {
             c->SetValueColor(0, clGreen);
             c->SetValueColor(0, clYellow);
             c->SetValueColor(3, clDefault);
             model[0] = clYellow;
             model[3] = clDefault;
         }},
        {"points past the ends",
         [&] {
             c->SetValueColor(-1, clRed);
             c->SetValueColor(c->Count(), clRed);
         }},
    };
    for (const Step &step : steps) {
        step.run();
        ASSERT_EQ(c->Count(), static_cast<int>(model.size())) << step.what;
        EXPECT_EQ(c->ValueColor(-1), clDefault) << step.what;
        EXPECT_EQ(c->ValueColor(c->Count()), clDefault) << step.what;
        for (int i = 0; i < c->Count(); ++i) {
            EXPECT_EQ(c->ValueColor(i), model[static_cast<size_t>(i)]) << step.what << " " << i;
            EXPECT_EQ(c->IsNull(i), model[static_cast<size_t>(i)] == clNone) << step.what;
        }
    }
    c->Clear();
    c->AddXY(0, 1);
    EXPECT_EQ(c->ValueColor(0), clDefault);
}

// Points added in one step read back as the same points added one by one: after labelled and
// coloured points or after bars labelled by day numbers, with and without colours of their own,
// on a series with more value lists.
TEST_F(SeriesTest, PointsAddedInOneStepEqualPointsAddedOneByOne)
{
    const std::vector<double> x{3, 4, 6}, y{10, 11, 12};
    const std::vector<TColor> colours{clBlue, clDefault, clRed};
    for (const bool ownColours : {true, false})
        for (const bool numberLabels : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "own colours " << ownColours << " numbers " << numberLabels);
            auto *one = chart->AddSeries<TCandleSeries>();
            auto *bulk = chart->AddSeries<TCandleSeries>();
            for (TCandleSeries *s : {one, bulk}) {
                if (numberLabels) {
                    s->TakeBars({1, 2}, {4, 5}, {0.5, 1.5}, {2, 3}, {38000, 38001});
                } else {
                    s->AddCandle(0, 1, 4, 0.5, 2, "38000");
                    s->AddNullXY(1, 2, "b");
                }
            }
            for (size_t i = 0; i < x.size(); ++i)
                one->AddXY(x[i], y[i], "", ownColours ? colours[i] : clDefault);
            bulk->AddXYs(x, y,
                         ownColours ? std::span<const TColor>(colours) : std::span<const TColor>());
            // A labelled point after them keeps its own label.
            for (TCandleSeries *s : {one, bulk})
                s->AddXY(7, 13, "z");
            ASSERT_EQ(bulk->Count(), one->Count());
            for (int i = 0; i < one->Count(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(bulk->XValue(i), one->XValue(i));
                EXPECT_EQ(bulk->YValue(i), one->YValue(i));
                EXPECT_EQ(bulk->OpenValues[i], one->OpenValues[i]);
                EXPECT_EQ(bulk->HighValues[i], one->HighValues[i]);
                EXPECT_EQ(bulk->LowValues[i], one->LowValues[i]);
                EXPECT_EQ(bulk->XLabel(i), one->XLabel(i));
                EXPECT_EQ(bulk->ValueColor(i), one->ValueColor(i));
                EXPECT_EQ(bulk->IsNull(i), one->IsNull(i));
            }
            EXPECT_EQ(bulk->MaxXValue(), one->MaxXValue());
        }
}

TEST_F(SeriesTest, PagingAndSetMinMaxWindows)
{
    auto *bars = AddBars(500);
    chart->SetMaxPointsPerPage(135);
    EXPECT_EQ(chart->NumPages(), 4);
    struct Case {
        int page;
        bool scaleLast;
        double min, max;
    } cases[] = {
        {1, true, 0, 134},   {2, true, 135, 269},  {3, true, 270, 404},
        {4, true, 365, 499}, {4, false, 405, 499}, {9, true, 365, 499}, // clamped to the last
    };
    for (const auto &c : cases) {
        chart->SetScaleLastPage(c.scaleLast);
        chart->SetPage(c.page);
        EXPECT_DOUBLE_EQ(chart->BottomAxis->Minimum(), c.min) << c.page;
        EXPECT_DOUBLE_EQ(chart->BottomAxis->Maximum(), c.max) << c.page;
        EXPECT_EQ(bars->FirstValueIndex(), static_cast<int>(c.min));
        EXPECT_EQ(bars->LastValueIndex(), static_cast<int>(c.max));
    }
    chart->SetPage(2);
    chart->NextPage();
    EXPECT_EQ(chart->Page(), 3);
    chart->PreviousPage();
    chart->PreviousPage();
    chart->PreviousPage();
    EXPECT_EQ(chart->Page(), 1);

    // A window set by the program overrides paging; it may start left of the first bar.
    chart->BottomAxis->SetMinMax(-50, 49);
    EXPECT_EQ(bars->FirstValueIndex(), 0);
    EXPECT_EQ(bars->LastValueIndex(), 49);
    chart->BottomAxis->SetMinMax(365, 500);
    EXPECT_EQ(bars->FirstValueIndex(), 365);
    EXPECT_EQ(bars->LastValueIndex(), 499);
    chart->BottomAxis->SetMinMax(100.5, 102.5);
    EXPECT_EQ(bars->FirstValueIndex(), 101);
    EXPECT_EQ(bars->LastValueIndex(), 102);
    EXPECT_DOUBLE_EQ(chart->MinXValue(chart->BottomAxis), 0);
    EXPECT_DOUBLE_EQ(chart->MaxXValue(chart->BottomAxis), 499);
}

TEST_F(SeriesTest, SeriesListOrderAndLifetimes)
{
    auto *a = chart->AddSeries<TLineSeries>();
    auto *b = chart->AddSeries<TLineSeries>();
    auto own = std::make_unique<TPointSeries>();
    own->SetParentChart(chart.get());
    ASSERT_EQ(chart->SeriesCount(), 3);
    chart->ExchangeSeries(0, 2);
    EXPECT_EQ(chart->Series(0), own.get());
    EXPECT_EQ(chart->Series(2), a);
    chart->SeriesDown(own.get());
    EXPECT_EQ(chart->Series(1), own.get());
    chart->SeriesUp(a); // a was last
    EXPECT_EQ(chart->Series(1), a);
    // A series freed by its owner leaves the list.
    own.reset();
    EXPECT_EQ(chart->SeriesCount(), 2);
    EXPECT_EQ(chart->SeriesIndexOf(b), 0);
    chart->FreeSeries(b);
    EXPECT_EQ(chart->SeriesCount(), 1);
    // A series that outlives its chart is left detached, not dangling.
    auto survivor = std::make_unique<TLineSeries>();
    survivor->SetParentChart(chart.get());
    survivor->AddXY(0, 1);
    chart.reset();
    EXPECT_EQ(survivor->ParentChart(), nullptr);
    EXPECT_EQ(survivor->HorizAxis(), nullptr);
    EXPECT_EQ(survivor->CalcXPos(0), 0);
}

} // namespace charting::test
