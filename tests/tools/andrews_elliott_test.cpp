// Pitchforks and Elliott waves on a chart of the main window, worked by mouse events: the
// picks, what the lines look like on the picture, dragging a pivot, the dialogs through the
// modal hook, removal, and what comes back from the chart INI.
#include "chart/TMyCandleSeries.h"
#include "chart/kinds.h"
#include "core/ini.h"
#include "studies/TMySTO.h"
#include "studies/dialogs/line_pane_dialogs.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"
#include "tools/dialogs/TfrmALsetup.h"
#include "tools/dialogs/TfrmElliottWaveSetup.h"

#include <QColorDialog>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace charting;

namespace
{
// Line colours that the bars never use.
constexpr int kMedianRef = 0xFF00FF;   // magenta
constexpr int kParallelRef = 0xFFFF00; // cyan
constexpr int kWarningRef = 0x0080FF;  // orange
const QColor kMedian(255, 0, 255), kParallel(0, 255, 255), kWarning(255, 128, 0);
const QColor kWave(255, 0, 255);

struct Tools : tool_window::ToolWindow {
    void SetUp() override
    {
        ToolWindow::SetUp();
        TIniFile ini(form->SettingsIniPath());
        ini.WriteInteger("AndrewsLines", "Color", kMedianRef);
        ini.WriteInteger("AndrewsLines", "ColorHL", kParallelRef);
        ini.WriteInteger("AndrewsLines", "ColorW", kWarningRef);
        ini.UpdateFile();
        form->ElliottWaveColor = kMedianRef;
        OpenChart();
    }

    // Answers the pitchfork dialog: `work` sets the controls, then `button` is pressed.
    void AnswerPitchfork(std::function<void(tools::TfrmALsetup &)> work, const char *button)
    {
        dialogs.push_back([work, button](QDialog &d) {
            auto &al = dynamic_cast<tools::TfrmALsetup &>(d);
            if (work)
                work(al);
            if (button)
                d.findChild<QPushButton *>(button)->click();
            return d.result();
        });
    }
    // Places a pitchfork from its handle C, then B, then A, answering its dialog with OK.
    TMyAL &PlacePitchfork(QPoint c, QPoint b, QPoint a,
                          std::function<void(tools::TfrmALsetup &)> work = nullptr)
    {
        AnswerPitchfork(work, "Button1");
        Trigger("AndrewsLines1");
        Click(c.x(), c.y());
        Move((c.x() + b.x()) / 2, (c.y() + b.y()) / 2);
        Click(b.x(), b.y());
        Move((b.x() + a.x()) / 2, (b.y() + a.y()) / 2);
        Click(a.x(), a.y());
        EXPECT_FALSE(chart->AndrewsPick);
        EXPECT_TRUE(dialogs.empty());
        return *chart->AndrewsLines.Items.back();
    }
};

// --- Pitchforks ---

TEST_F(Tools, PitchforkTakesThreePivotsAndDrawsItsLines)
{
    const QPoint c(Px(10), Py(0.8)), b(Px(30), Py(0.3)), a(Px(50), Py(0.6));
    std::vector<std::string> prompts;
    std::string loaded;
    dialogs.push_back([&](QDialog &d) {
        auto &al = dynamic_cast<tools::TfrmALsetup &>(d);
        // A new pitchfork opens its dialog with the plain options.
        loaded = std::to_string(al.OvcNumericField2->value()) +
                 std::to_string(al.OvcNumericField1->value()) +
                 (al.RadioButton1->isChecked() ? "B" : "") +
                 (al.RadioButton4->isChecked() ? "R" : "");
        al.Button1->click();
        return d.result();
    });
    Trigger("AndrewsLines1");
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    EXPECT_TRUE(chart->AndrewsPick);
    EXPECT_FALSE(form->Menu("Notes1")->Enabled());
    prompts.push_back(chart->ChartTool2->Text());
    // While the pick runs the command refuses another pitchfork.
    Trigger("AndrewsLines1");
    EXPECT_EQ(chart->AndrewsLines.size(), 1u);

    Click(c.x(), c.y());
    prompts.push_back(chart->ChartTool2->Text());
    Click(c.x(), c.y()); // the first pivot again is no pivot
    EXPECT_EQ(chart->AndrewsLines[0]->PickStep, 1);
    Move(b.x(), b.y());
    Click(b.x(), b.y());
    prompts.push_back(chart->ChartTool2->Text());
    Move(a.x(), a.y());
    Click(a.x(), a.y());
    EXPECT_EQ(prompts, (std::vector<std::string>{"Andrews Lines Setup - Select first pivot ",
                                                 "Andrews Lines Setup - Select second pivot ",
                                                 "Andrews Lines Setup - Select third pivot "}));
    EXPECT_EQ(shown, std::vector<std::string>{"frmALsetup"});
    EXPECT_EQ(loaded, "01BR");
    EXPECT_FALSE(chart->AndrewsPick);
    EXPECT_FALSE(chart->ChartTool2->Active());
    EXPECT_TRUE(form->Menu("Notes1")->Enabled());

    const TMyAL &t = *chart->AndrewsLines[0];
    // C is the handle (first click), B the second pivot, A the third.
    EXPECT_DOUBLE_EQ(t.DateC, PivotDate(c.x()));
    EXPECT_DOUBLE_EQ(t.DateB, PivotDate(b.x()));
    EXPECT_DOUBLE_EQ(t.DateA, PivotDate(a.x()));
    EXPECT_DOUBLE_EQ(t.PriceC, chart->Bars->YScreenToValue(c.y()));
    EXPECT_DOUBLE_EQ(t.PriceA, chart->Bars->YScreenToValue(a.y()));
    // The lines start at the handle and at the earlier (B) and later (A) pivots.
    ASSERT_EQ(t.Median->Count(), 2);
    EXPECT_EQ(t.Median->XValue(0), t.BarC);
    EXPECT_EQ(t.EarlyParallel->XValue(0), t.BarB);
    EXPECT_EQ(t.LateParallel->XValue(0), t.BarA);
    EXPECT_EQ(t.Median->XValue(1), chart->Chart1->BottomAxis->Maximum());
    EXPECT_EQ(t.HighWarnings->Count() + t.LowWarnings->Count(), 0);

    const QImage img = Grab();
    EXPECT_GT(Along(img, Start(*t.Median), Start(*t.Median, 1), kMedian), 0.9);
    // The parallels are dashed: well over a third of each shows.
    EXPECT_GT(Along(img, Start(*t.EarlyParallel), Start(*t.EarlyParallel, 1), kParallel), 0.35);
    EXPECT_GT(Along(img, Start(*t.LateParallel), Start(*t.LateParallel, 1), kParallel), 0.35);
    // The median passes through the middle of the two reaction pivots.
    const double midBar = (t.BarA + t.BarB) / 2.0, midPrice = (t.PriceA + t.PriceB) / 2;
    const double s = (midBar - t.BarC) / (midPrice - t.PriceC);
    EXPECT_NEAR(t.Median->YValue(1), t.PriceC + (chart->Chart1->BottomAxis->Maximum() - t.BarC) / s,
                1e-9);
}

TEST_F(Tools, PickDrawsARubberBandOnScreenAndErasesIt)
{
    Trigger("AndrewsLines1");
    const QPoint c(Px(10), Py(0.7)), b1(Px(30), Py(0.3)), b2(Px(34), Py(0.55));
    Click(c.x(), c.y());
    Settle();
    const QImage before = chart->Chart1->Picture()->copy();
    auto changed = [&](const QImage &now, QPoint a, QPoint b, double t0, double t1) {
        int n = 0, diff = 0;
        for (double t = t0; t <= t1; t += 0.02, ++n) {
            const QPoint p(static_cast<int>(std::lround(a.x() + (b.x() - a.x()) * t)),
                           static_cast<int>(std::lround(a.y() + (b.y() - a.y()) * t)));
            bool any = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    any = any || now.pixel(p + QPoint(dx, dy)) != before.pixel(p + QPoint(dx, dy));
            diff += any;
        }
        return double(diff) / n;
    };
    // Left of the first pivot nothing is drawn.
    Move(c.x() - 20, c.y() - 30);
    EXPECT_EQ(chart->AndrewsLines[0]->Pick2X, 0);
    Move(b1.x(), b1.y());
    EXPECT_GT(changed(chart->Chart1->Picture()->copy(), c, b1, 0.1, 0.9), 0.9);
    // The next move erases that segment and draws the new one.
    Move(b2.x(), b2.y());
    const QImage moved = chart->Chart1->Picture()->copy();
    EXPECT_EQ(changed(moved, c, b1, 0.5, 0.9), 0);
    EXPECT_GT(changed(moved, c, b2, 0.1, 0.9), 0.9);
    // After the second pivot the fork follows the pointer out to the right edge.
    Press(b2.x(), b2.y());
    Release(b2.x(), b2.y());
    const QImage second = chart->Chart1->Picture()->copy();
    Move(Px(50), Py(0.4));
    const QImage fork = chart->Chart1->Picture()->copy();
    int diff = 0;
    for (int x = Px(52); x < Px(80); ++x)
        for (int y = 0; y < fork.height(); ++y)
            diff += fork.pixel(x, y) != second.pixel(x, y);
    EXPECT_GE(diff, 3 * (Px(80) - Px(52)) * 9 / 10);
    Move(Px(55), Py(0.6));
    Move(Px(50), Py(0.4));
    EXPECT_EQ(chart->Chart1->Picture()->copy(), fork);
}

TEST_F(Tools, PitchforkLinesFollowTheirOptions)
{
    TMyAL &t = PlacePitchfork({Px(10), Py(0.5)}, {Px(30), Py(0.3)}, {Px(40), Py(0.6)});
    const double mx = chart->Chart1->BottomAxis->Maximum();
    struct Case {
        const char *name;
        double priceA, priceB;
        int barA, barB;
        bool schiff, modSchiff;
        int warnNum;
        double originBar, originPrice; // the median's start
        int highPoints, lowPoints;
        double highStartBar; // start of the outer high warning line
    };
    // Pivot C at bar 10, price 100.
    const Case cases[] = {
        // Rising B to A: the high side lies beyond A, the later pivot.
        {"regular", 110, 90, 40, 30, false, false, 0, 10, 100, 0, 0, 0},
        {"two warnings", 110, 90, 40, 30, false, false, 2, 10, 100, 5, 5, 50},
        {"none with zero", 110, 90, 40, 30, false, false, 0, 10, 100, 0, 0, 0},
        // Median rises (s >= 0): half-way to the higher pivot in price (and in time).
        {"Schiff", 110, 90, 40, 30, true, false, 0, 10, 105, 0, 0, 0},
        {"modified Schiff", 110, 90, 40, 30, false, true, 0, 25, 105, 0, 0, 0},
        // Equal prices: the high side beyond the earlier pivot; Schiff ties go to it too.
        {"equal prices", 95, 95, 40, 30, false, false, 1, 10, 100, 2, 2, 25},
        {"equal prices Schiff", 95, 95, 40, 30, false, true, 0, 20, 97.5, 0, 0, 0},
        // A and B on one bar: B is the earlier pivot.
        {"same bar", 110, 90, 30, 30, false, false, 0, 10, 100, 0, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        t.DateC = chart->BarToDateTime(10.5);
        t.PriceC = 100;
        t.DateA = chart->BarToDateTime(k.barA + 0.5);
        t.DateB = chart->BarToDateTime(k.barB + 0.5);
        t.PriceA = k.priceA;
        t.PriceB = k.priceB;
        t.WarnNum = k.warnNum;
        t.WarnBoth = true;
        t.RegML = !k.schiff && !k.modSchiff;
        t.SchiffML = k.schiff;
        t.ModSchiff = k.modSchiff;
        t.Clear();
        t.Calculate();
        EXPECT_EQ(t.BarA, k.barA);
        EXPECT_DOUBLE_EQ(t.Median->XValue(0), k.originBar);
        EXPECT_DOUBLE_EQ(t.Median->YValue(0), k.originPrice);
        EXPECT_EQ(t.HighWarnings->Count(), k.highPoints);
        EXPECT_EQ(t.LowWarnings->Count(), k.lowPoints);
        if (k.highPoints) {
            EXPECT_DOUBLE_EQ(t.HighWarnings->XValue(0), k.highStartBar);
        }
        // Every line is parallel to the median and ends at the right edge.
        const double slope = (t.Median->YValue(1) - t.Median->YValue(0)) /
                             (t.Median->XValue(1) - t.Median->XValue(0));
        for (const TLineSeries *s : {t.LateParallel.get(), t.EarlyParallel.get(),
                                     t.HighWarnings.get(), t.LowWarnings.get()})
            for (int i = 0; i + 1 < s->Count(); i += 3) {
                EXPECT_DOUBLE_EQ(s->XValue(i + 1), mx);
                EXPECT_NEAR((s->YValue(i + 1) - s->YValue(i)) / (mx - s->XValue(i)), slope, 1e-9);
            }
        // Lines of a warning series are not joined to each other.
        for (const TLineSeries *s : {t.HighWarnings.get(), t.LowWarnings.get()})
            for (int i = 2; i < s->Count(); i += 3)
                EXPECT_TRUE(s->IsNull(i));
    }
    // A level midpoint at the handle's price: every line horizontal.
    t.PriceA = 110;
    t.PriceB = 90;
    t.SchiffML = t.ModSchiff = false;
    t.WarnNum = 0;
    t.Clear();
    t.Calculate();
    EXPECT_DOUBLE_EQ(t.Median->YValue(1), 100);
    EXPECT_DOUBLE_EQ(t.LateParallel->YValue(1), 110);
}

TEST_F(Tools, WarningLinesShowBeyondTheOuterPivots)
{
    TMyAL &t = PlacePitchfork({Px(5), Py(0.55)}, {Px(20), Py(0.35)}, {Px(30), Py(0.65)},
                              [](tools::TfrmALsetup &d) {
                                  d.OvcNumericField2->setValue(1);
                                  d.OvcNumericField4->setValue(2);
                              });
    EXPECT_EQ(t.WarnNum, 1);
    EXPECT_EQ(t.WidthWarn, 2);
    ASSERT_EQ(t.HighWarnings->Count(), 2);
    ASSERT_EQ(t.LowWarnings->Count(), 2);
    const QImage img = Grab();
    EXPECT_GT(Along(img, Start(*t.HighWarnings), Start(*t.HighWarnings, 1), kWarning, 0.2, 0.8),
              0.35);
    EXPECT_GT(Along(img, Start(*t.LowWarnings), Start(*t.LowWarnings, 1), kWarning, 0.2, 0.8),
              0.35);
}

TEST_F(Tools, DraggingAPivotMovesThePitchfork)
{
    TMyAL &t = PlacePitchfork({Px(10), Py(0.7)}, {Px(30), Py(0.3)}, {Px(45), Py(0.6)});
    const TDateTime b = t.DateB, a = t.DateA;
    // A click on the middle of the median arms its drag handles; its release leaves them.
    const QPoint c0 = Start(*t.Median), end = Start(*t.Median, 1);
    const QPoint mid((c0.x() + end.x()) / 2, (c0.y() + end.y()) / 2);
    Click(mid.x(), mid.y());
    EXPECT_TRUE(t.Armed());
    EXPECT_TRUE(t.Median->Pointer.Visible);
    EXPECT_TRUE(chart->AndrewsClickReleased);
    // Drag the handle down and to the right.
    const QPoint to(c0.x() + XOf(4) - XOf(0), Py(0.85));
    Press(c0.x(), c0.y());
    Move((c0.x() + to.x()) / 2, (c0.y() + to.y()) / 2, Qt::LeftButton);
    Move(to.x(), to.y(), Qt::LeftButton);
    EXPECT_TRUE(chart->AndrewsDragged);
    Release(to.x(), to.y());
    EXPECT_FALSE(t.Armed());
    EXPECT_FALSE(t.Median->Pointer.Visible);
    EXPECT_FALSE(chart->AndrewsDragged);
    EXPECT_DOUBLE_EQ(t.DateC, PivotDate(to.x()));
    EXPECT_NEAR(t.PriceC, chart->Bars->YScreenToValue(to.y()), 1e-9);
    // The other pivots stay on their bars; after a drag B is the later one.
    EXPECT_EQ(std::trunc(chart->DateTimeToBar(t.DateB)), std::trunc(chart->DateTimeToBar(a)));
    EXPECT_EQ(std::trunc(chart->DateTimeToBar(t.DateA)), std::trunc(chart->DateTimeToBar(b)));
    const QImage img = Grab();
    EXPECT_EQ(Start(*t.Median), QPoint(XOf(t.BarC), YOf(t.PriceC)));
    EXPECT_GT(Along(img, Start(*t.Median), Start(*t.Median, 1), kMedian), 0.9);

    // A click that drags nothing disarms on its release.
    const QPoint on = Start(*t.Median) + (Start(*t.Median, 1) - Start(*t.Median)) / 4;
    Click(on.x(), on.y());
    ASSERT_TRUE(t.Armed());
    Click(Px(80), Py(0.1));
    EXPECT_FALSE(t.Armed());
}

TEST_F(Tools, RightClickOnALineOpensTheDialogAndRemoveFreesThePitchforkAfterTheClick)
{
    TMyAL &t = PlacePitchfork({Px(10), Py(0.7)}, {Px(30), Py(0.3)}, {Px(45), Py(0.6)});
    const int series = chart->Chart1->SeriesCount();
    const QPoint c0 = Start(*t.Median), end = Start(*t.Median, 1);
    const QPoint mid((c0.x() + end.x()) / 2, (c0.y() + end.y()) / 2);
    AnswerPitchfork(nullptr, "Button3");
    Click(mid.x(), mid.y(), Qt::RightButton);
    EXPECT_EQ(shown.back(), "frmALsetup");
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    EXPECT_EQ(chart->AndrewsLines[0], nullptr);
    EXPECT_EQ(form->SetupFlag, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chart->AndrewsRemoved.empty());
    EXPECT_EQ(chart->Chart1->SeriesCount(), series - 5);
    EXPECT_EQ(Count(Grab(), kMedian), 0);
    // The empty slot is skipped by a recalculation and by the chart INI.
    chart->RecalcChart(chart);
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    chart = Open(fixture::Line("Test Item", "TST"));
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->AndrewsLines.empty());
}

TEST_F(Tools, PitchforkDialogOptionsAndDefaults)
{
    TMyAL &t = PlacePitchfork({Px(10), Py(0.7)}, {Px(30), Py(0.3)}, {Px(45), Py(0.6)},
                              [](tools::TfrmALsetup &d) {
                                  d.RadioButton5->setChecked(true);
                                  d.OvcNumericField1->setValue(3);
                              });
    EXPECT_TRUE(t.SchiffML);
    EXPECT_FALSE(t.RegML || t.ModSchiff);
    EXPECT_EQ(t.WidthC, 3);
    // The Schiff median starts half-way to a reaction pivot in price, on the handle's bar.
    EXPECT_EQ(t.Median->XValue(0), t.BarC);
    EXPECT_NE(t.Median->YValue(0), t.PriceC);
    const std::string before = Read("ZV175.INI");
    // A left click on a Schiff pitchfork opens its dialog instead of arming a drag. Default,
    // then the close box: nothing changes.
    dialogs.push_back([](QDialog &d) {
        d.findChild<QPushButton *>("Button2")->click();
        return int(QDialog::Rejected);
    });
    const QPoint c0 = Start(*t.Median), end = Start(*t.Median, 1);
    const QPoint mid((c0.x() + end.x()) / 2, (c0.y() + end.y()) / 2);
    Click(mid.x(), mid.y());
    EXPECT_EQ(shown.back(), "frmALsetup");
    EXPECT_FALSE(t.Armed());
    EXPECT_TRUE(t.SchiffML);
    EXPECT_EQ(Read("ZV175.INI"), before);
    // Default, then OK: red lines of width 1, no warning lines, a regular median.
    AnswerPitchfork([](tools::TfrmALsetup &d) { d.Button2->click(); }, "Button1");
    Click(mid.x(), mid.y());
    EXPECT_TRUE(t.RegML);
    EXPECT_FALSE(t.SchiffML);
    EXPECT_EQ(t.WidthC, 1);
    TIniFile ini(form->SettingsIniPath());
    EXPECT_EQ(ini.ReadInteger("AndrewsLines", "Color", 0), 255);
    EXPECT_EQ(ini.ReadInteger("AndrewsLines", "ColorW", 0), 255);
    EXPECT_EQ(t.MedianColor, 255); // every pitchfork was computed again
    EXPECT_EQ(t.Median->XValue(0), t.BarC);
    EXPECT_EQ(t.Median->YValue(0), t.PriceC);
}

TEST_F(Tools, RemoveInTheDialogAfterPlacementLeavesNoPitchforkAndNoPick)
{
    AnswerPitchfork(nullptr, "Button3");
    Trigger("AndrewsLines1");
    for (const QPoint p :
         {QPoint(Px(10), Py(0.7)), QPoint(Px(30), Py(0.3)), QPoint(Px(45), Py(0.6))})
        Click(p.x(), p.y());
    EXPECT_EQ(chart->AndrewsLines[0], nullptr);
    EXPECT_FALSE(chart->AndrewsPick);
    EXPECT_FALSE(chart->ChartTool2->Active());
    QCoreApplication::processEvents();
    EXPECT_EQ(Count(Grab(), kMedian), 0);
    // In note mode the command only beeps.
    chart->NotesOn = true;
    Trigger("AndrewsLines1");
    EXPECT_EQ(chart->AndrewsLines.size(), 1u);
}

// A falling pitchfork's median runs on below the price pane, clipped, through the stochastic's
// pane. Where it runs unseen it is not under the mouse: a right click on %K there opens the
// stochastic's setup and a left click arms no drag, while on the price pane the same line
// still opens the pitchfork's setup.
TEST_F(Tools, APitchforkLineIsHitOnlyWhereItIsDrawn)
{
    Trigger("Stocastic1");
    Settle();
    ASSERT_TRUE(chart->STOCHASTICOn && chart->MySTO);
    TMyAL &t = PlacePitchfork({Px(4), Py(0.05)}, {Px(12), Py(0.5)}, {Px(18), Py(0.4)});
    const QImage img = Grab();
    const int paneBottom =
        chart->Chart1->LeftAxis->CalcYPosValue(chart->Chart1->LeftAxis->Minimum());
    const TRect plot = chart->Chart1->ChartRect();
    ASSERT_LT(paneBottom, plot.Bottom - 40) << "no stochastic pane below the prices";
    const QPoint m0 = Start(*t.Median), m1 = Start(*t.Median, 1);
    ASSERT_GT(m1.y(), plot.Bottom) << "the median does not leave the price pane at its bottom";
    auto medianY = [&](int x) {
        return m0.y() + double(m1.y() - m0.y()) * (x - m0.x()) / (m1.x() - m0.x());
    };
    // Where the hidden median crosses %K inside the stochastic's pane.
    const TLineSeries &k = *chart->MySTO->KLine;
    auto kY = [&](int x) {
        for (int i = 0; i + 1 < k.Count(); ++i) {
            const int x0 = k.CalcXPos(i), x1 = k.CalcXPos(i + 1);
            if (x >= x0 && x < x1)
                return k.CalcYPos(i) +
                       double(k.CalcYPos(i + 1) - k.CalcYPos(i)) * (x - x0) / (x1 - x0);
        }
        return -1e9;
    };
    QPoint cross(-1, -1);
    for (int x = plot.Left + 2; x < plot.Right - 2 && cross.x() < 0; ++x) {
        const double my = medianY(x), ky = kY(x), ky1 = kY(x + 1);
        if (my < paneBottom + 6 || my > plot.Bottom - 6 || ky < 0 || ky1 < 0)
            continue;
        // The median passes %K between x and x + 1.
        if ((ky - my) * (ky1 - medianY(x + 1)) <= 0)
            cross = QPoint(x, static_cast<int>(std::lround(ky)));
    }
    ASSERT_GE(cross.x(), 0) << "the median's run below the prices meets no %K";
    // Nothing of the pitchfork shows there.
    EXPECT_EQ(Count(img.copy(plot.Left, paneBottom + 2, plot.Width(), plot.Bottom - paneBottom - 2),
                    kMedian),
              0);

    bool stochastic = false;
    dialogs.push_back([&](QDialog &d) {
        stochastic = dynamic_cast<studies::TfrmSTOsetup *>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    shown.clear();
    Click(cross.x(), cross.y(), Qt::RightButton);
    EXPECT_TRUE(stochastic);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "frmALsetup"), 0);
    dialogs.clear();

    Click(cross.x(), cross.y());
    EXPECT_FALSE(t.Armed());

    // On the price pane the median is hit as before.
    const int x = (m0.x() + Px(15)) / 2;
    const int y = static_cast<int>(std::lround(medianY(x)));
    ASSERT_LT(y, paneBottom - 4);
    shown.clear();
    Click(x, y, Qt::RightButton);
    EXPECT_EQ(shown, std::vector<std::string>{"frmALsetup"});
}

TEST_F(Tools, PitchforkComesBackFromTheChartIniOnItsDates)
{
    TMyAL &t = PlacePitchfork({Px(10), Py(0.7)}, {Px(30), Py(0.3)}, {Px(45), Py(0.6)},
                              [](tools::TfrmALsetup &d) {
                                  d.RadioButton6->setChecked(true);
                                  d.RadioButton2->setChecked(true);
                                  d.OvcNumericField2->setValue(2);
                              });
    const TDateTime a = t.DateA, b = t.DateB, c = t.DateC;
    const double pc = t.PriceC;
    const int barC = t.BarC;
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    chart = Open(fixture::Line("Test Item", "TST"));
    ASSERT_TRUE(chart);
    Settle();
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    const TMyAL &r = *chart->AndrewsLines[0];
    // "%g" text keeps six digits: the dates stay on their bars.
    EXPECT_NEAR(r.DateA, a, 0.5);
    EXPECT_NEAR(r.DateB, b, 0.5);
    EXPECT_NEAR(r.DateC, c, 0.5);
    EXPECT_NEAR(r.PriceC, pc, 0.01);
    EXPECT_EQ(r.BarC, barC);
    EXPECT_TRUE(r.ModSchiff && r.WarnHigh && !r.WarnBoth);
    EXPECT_EQ(r.WarnNum, 2);
    EXPECT_EQ(r.LowWarnings->Count(), 0);
    EXPECT_EQ(r.HighWarnings->Count(), 5);
    const QImage img = Grab();
    EXPECT_GT(Along(img, Start(*r.Median), Start(*r.Median, 1), kMedian), 0.9);
}

// --- Elliott waves ---

TEST_F(Tools, ElliottWaveTakesSixPointsAndNumbersItsWaves)
{
    Trigger("Elliot1");
    ASSERT_EQ(chart->ElliottWaves.size(), 1u);
    TMyELLIOTTWAVE &w = *chart->ElliottWaves[0];
    EXPECT_EQ(chart->ChartTool2->Text(), "Elliott Wave Setup - Click on Beginning Point ");
    // Another tool's command while the prompt shows does nothing.
    Trigger("Elliot1");
    EXPECT_EQ(chart->ElliottWaves.size(), 1u);
    const double heights[6] = {0.8, 0.4, 0.6, 0.2, 0.45, 0.1};
    std::vector<QPoint> points;
    for (int k = 0; k < 6; ++k) {
        const QPoint p(Px(8 + 10 * k), Py(heights[k]));
        points.push_back(p);
        Click(p.x(), p.y());
        Move(p.x() + 3, p.y() + 2);
        Move(p.x(), p.y());
        if (k < 5) {
            EXPECT_EQ(chart->ChartTool2->Text(),
                      "Elliott Wave Setup - Click on Point " + std::to_string(k + 1) + " ");
        }
    }
    EXPECT_FALSE(w.Placing);
    EXPECT_EQ(w.PointCount, 6);
    EXPECT_FALSE(chart->ChartTool2->Active());
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(w.X[static_cast<size_t>(k)],
                         chart->BarToDateTime(chart->Bars->XScreenToValue(points[size_t(k)].x())))
            << k;
    const QImage img = Grab();
    for (int k = 1; k < 6; ++k)
        EXPECT_GT(Along(img, points[size_t(k - 1)], points[size_t(k)], kWave), 0.9) << k;
    // Numbers: above the end of a rising wave, below a falling one.
    auto inkIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += img.valid(x, y) && img.pixelColor(x, y).red() > 120 &&
                     img.pixelColor(x, y).blue() > 120 && img.pixelColor(x, y).green() < 80;
        return n;
    };
    EXPECT_GT(inkIn(points[1].x() + 2, points[1].y() - 14, points[1].x() + 10, points[1].y() - 2),
              3); // wave 1 rises
    EXPECT_GT(inkIn(points[2].x() + 2, points[2].y() + 3, points[2].x() + 10, points[2].y() + 15),
              3); // wave 2 falls
    // Bands from each point to the right edge.
    const ToolKind &kind = *FindToolKind("ELLIOTTWAVECount");
    EXPECT_EQ(kind.hitTest(*chart, points[0].x() + 200, points[0].y() + 3), 0);
    EXPECT_EQ(kind.hitTest(*chart, points[0].x() - 3, points[0].y()), -1);
    EXPECT_EQ(kind.hitTest(*chart, points[3].x() + 1, points[3].y() - 4), 0);
    EXPECT_EQ(kind.hitTest(*chart, points[3].x() + 1, points[3].y() + 4), -1);
}

TEST_F(Tools, ElliottWaveWithoutAllPointsHasNoNumbersAndHoverHoldsTheNewPoint)
{
    Trigger("Elliot1");
    TMyELLIOTTWAVE &first = *chart->ElliottWaves[0];
    for (int k = 0; k < 6; ++k) {
        Move(Px(5 + 4 * k), Py(0.3));
        Click(Px(5 + 4 * k), Py(0.3));
    }
    ASSERT_FALSE(first.Placing);
    Trigger("Elliot1");
    TMyELLIOTTWAVE &w = *chart->ElliottWaves[1];
    Click(Px(10), Py(0.8));
    Move(Px(40), Py(0.7));
    const TDateTime followed = w.X[1];
    // Through the band of the first wave the point being placed stays where it was.
    Move(Px(45), Py(0.3) + 1);
    EXPECT_EQ(w.X[1], followed);
    EXPECT_EQ(chart->Chart1->cursor().shape(), Qt::PointingHandCursor);
    Move(Px(50), Py(0.75));
    EXPECT_NE(w.X[1], followed);
    Settle();
    // Only the first wave carries numbers: the second's points have none near them.
    EXPECT_EQ(w.PointCount, 1);
}

TEST_F(Tools, ElliottWaveDialogColourDefaultAndRemove)
{
    Trigger("Elliot1");
    for (int k = 0; k < 6; ++k) {
        Move(Px(5 + 8 * k), Py(k % 2 ? 0.3 : 0.6));
        Click(Px(5 + 8 * k), Py(k % 2 ? 0.3 : 0.6));
    }
    TMyELLIOTTWAVE &w = *chart->ElliottWaves[0];
    const QPoint p(Px(5) + 100, Py(0.6));
    // The wave's colour through the chooser, then OK.
    dialogs.push_back([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), " Elliot Wave Setup");
        auto &e = dynamic_cast<tools::TfrmElliottWaveSetup &>(d);
        e.Panel2Click();
        e.findChild<QPushButton *>("Button1")->click();
        return d.result();
    });
    dialogs.push_back([](QDialog &d) {
        dynamic_cast<QColorDialog &>(d).setCurrentColor(QColor(0, 255, 0));
        return int(QDialog::Accepted);
    });
    // The chooser opened from the dialog takes the next answer.
    Click(p.x(), p.y(), Qt::RightButton);
    EXPECT_EQ(w.Color, 0x00FF00);
    // The default colour: Cancel keeps the new default, in the settings as well.
    dialogs.push_back([](QDialog &d) {
        dynamic_cast<tools::TfrmElliottWaveSetup &>(d).Panel3Click();
        d.findChild<QPushButton *>("Button3")->click();
        return d.result();
    });
    dialogs.push_back([](QDialog &d) {
        dynamic_cast<QColorDialog &>(d).setCurrentColor(QColor(0, 0, 255));
        return int(QDialog::Accepted);
    });
    Click(p.x(), p.y(), Qt::RightButton);
    EXPECT_EQ(form->ElliottWaveColor, 0xFF0000);
    EXPECT_EQ(TIniFile(form->SettingsIniPath()).ReadInteger("ELLIOTTWAVECOLOR", "Color", 0),
              0xFF0000);
    EXPECT_EQ(w.Color, 0x00FF00);

    // Closed and opened again: the wave comes back complete.
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    chart = Open(fixture::Line("Test Item", "TST"));
    ASSERT_TRUE(chart);
    Settle();
    ASSERT_EQ(chart->ElliottWaves.size(), 1u);
    EXPECT_EQ(chart->ElliottWaves[0]->PointCount, 6);
    EXPECT_EQ(chart->ElliottWaves[0]->Color, 0x00FF00);
    EXPECT_GT(Count(Grab(), QColor(0, 255, 0)), 100);

    dialogs.push_back([](QDialog &d) {
        d.findChild<QPushButton *>("Button2")->click();
        return d.result();
    });
    Click(p.x(), p.y(), Qt::RightButton);
    EXPECT_EQ(chart->ElliottWaves[0], nullptr);
    EXPECT_LT(Count(Grab(), QColor(0, 255, 0)), 10);
}
} // namespace
