// Drawing tools of every kind worked through the main window's commands and real mouse events
// on the chart: every tool under the pointer opens its dialog, a placement ends with the prompt
// gone and the menus brought up to date (also when its tool is removed on the way), and tools
// stored half-placed come back as far as they went without taking the chart's clicks.
#include "chart/kinds.h"
#include "sysview/TMySWING.h"
#include "tests/tools/tool_kind_cases.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"
#include "tools/TMyFIBPRICE.h"
#include "tools/TMyFibAPP.h"
#include "tools/TMyFibATP.h"
#include "tools/tool_fields.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace tool_cases;

struct ToolKinds : tool_window::ToolWindow {
    void SetUp() override
    {
        ToolWindow::SetUp();
        form->FibTimeColor = form->FibTime2Color = form->FibTime3Color = kToolRef;
        form->FibPriceColor = form->FibPriceExtColor = form->ElliottWaveColor = kToolRef;
        form->FibAppColor = form->FibAtpColor = form->FibExtColor = kToolRef;
        OpenChart();
    }

    QPoint P(At a) const { return {Px(a.bar), Py(a.height)}; }
    const ToolKind &Kind(const KindCase &k) const { return *FindToolKind(k.countKey); }
    size_t Tools(const KindCase &k) const { return Kind(k).slotCount(*chart); }
    bool Present(const KindCase &k, size_t slot) const { return Kind(k).present(*chart, slot); }

    // One press of a placement, dragged when the kind is placed by a drag.
    void PlacePress(const KindCase &k, At a)
    {
        const QPoint p = P(a);
        Move(p.x(), p.y());
        Press(p.x(), p.y());
        QPoint end = p;
        if (k.dragTo) {
            end = P(*k.dragTo);
            Move((p.x() + end.x()) / 2, (p.y() + end.y()) / 2, Qt::LeftButton);
            Move(end.x(), end.y(), Qt::LeftButton);
        }
        Release(end.x(), end.y());
    }
    // The kind's command, then its presses; the menus are set wrong before the last release,
    // so that the end of the placement shows whether it brought them up to date.
    void Place(const KindCase &k)
    {
        Trigger(k.menu);
        ASSERT_TRUE(chart->ChartTool2->Active()) << k.menu;
        for (size_t i = 0; i < k.presses.size(); ++i) {
            if (i + 1 == k.presses.size())
                M("UseDST1").SetChecked(!form->IsDST);
            PlacePress(k, k.presses[i]);
        }
        EXPECT_FALSE(chart->ChartTool2->Active()) << k.menu;
        EXPECT_EQ(M("UseDST1").Checked(), form->IsDST) << k.menu << ": menus not updated";
        Settle();
    }
    void RightClick(At a)
    {
        const QPoint p = P(a);
        Click(p.x(), p.y(), Qt::RightButton);
    }
    // The chart brought to the front through the main window's Window menu.
    void SwitchTo(TMDIChild &c)
    {
        const QString title = c.parentWidget()->windowTitle();
        QAction *item = nullptr;
        for (QAction *a : M("Window1").Submenu()->actions())
            if (a->text().endsWith(QLatin1Char(' ') + title))
                item = a;
        ASSERT_NE(item, nullptr) << title.toStdString();
        item->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(form->MdiArea->activeSubWindow()->widget(), &c);
        chart = &c;
        Settle();
    }
    size_t Placing() const
    {
        size_t n = 0;
        for (const ToolKind &kind : ::ToolKinds())
            n += kind.placing && kind.placing(*chart);
        return n;
    }
    // Answers the next dialog with its "Remove" button, noting the slot it was opened on.
    void AnswerRemove(const KindCase &k, std::vector<int> &opened)
    {
        dialogs.push_back([this, &k, &opened](QDialog &d) {
            opened.push_back(Kind(k).index(*chart));
            d.findChild<QPushButton *>("Button2")->click();
            return d.result();
        });
    }
};

} // namespace

// Two tools of one kind on the same spot each get their dialog, the earlier first, and each
// can be removed in its own.
TEST_F(ToolKinds, TwoToolsOfAKindOnOneSpotEachOpenTheirDialog)
{
    for (const KindCase &k : Kinds()) {
        SCOPED_TRACE(k.menu);
        Place(k);
        Place(k);
        ASSERT_EQ(Tools(k), 2u);
        ASSERT_GT(Count(Grab(), kTool), 50);
        shown.clear();
        std::vector<int> opened;
        AnswerRemove(k, opened);
        AnswerRemove(k, opened);
        RightClick(k.hit);
        EXPECT_EQ(shown, (std::vector<std::string>{k.dialog, k.dialog}));
        EXPECT_EQ(opened, (std::vector<int>{0, 1}));
        EXPECT_FALSE(Present(k, 0) || Present(k, 1));
        EXPECT_EQ(Count(Grab(), kTool), 0);
        dialogs.clear();
    }
}

// The pitchfork's pick ends with its dialog; the menus follow as after every placement.
TEST_F(ToolKinds, PitchforkPickEndsWithTheMenusUpToDate)
{
    dialogs.push_back([](QDialog &d) {
        d.findChild<QPushButton *>("Button1")->click();
        return d.result();
    });
    Trigger("AndrewsLines1");
    ASSERT_TRUE(chart->AndrewsPick);
    M("UseDST1").SetChecked(!form->IsDST);
    for (At a : {At{10, 0.7}, At{30, 0.3}, At{45, 0.6}}) {
        const QPoint p = P(a);
        Click(p.x(), p.y());
    }
    EXPECT_FALSE(chart->AndrewsPick);
    EXPECT_EQ(shown, (std::vector<std::string>{"frmALsetup"}));
    EXPECT_EQ(M("UseDST1").Checked(), form->IsDST);
}

// A tool removed in its dialog while it is being placed takes its placement with it: the
// prompt goes, zooming comes back, and the next tool command places a new tool.
TEST_F(ToolKinds, RemovingAToolBeingPlacedEndsThePlacement)
{
    // The two-point price kinds and the Elliott wave, hit on their first point.
    for (size_t n : {3u, 4u, 5u}) {
        const KindCase &k = Kinds()[n];
        SCOPED_TRACE(k.menu);
        Trigger(k.menu);
        PlacePress(k, k.presses[0]);
        ASSERT_TRUE(chart->ChartTool2->Active());
        std::vector<int> opened;
        AnswerRemove(k, opened);
        RightClick({k.presses[0].bar + 10, k.presses[0].height});
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_FALSE(Present(k, 0));
        EXPECT_FALSE(chart->ChartTool2->Active());
        EXPECT_TRUE(chart->Chart1->Zoom->Allow);

        Place(k);
        ASSERT_EQ(Tools(k), 2u);
        EXPECT_TRUE(Present(k, 1));
        Kind(k).clear(*chart); // out of the way of the next kind's right click
    }
}

// Tools stored while they were being placed (the chart closed, or its period switched) come
// back with the points they had, drawn as far as those go; they take no presses, so notes mode
// and a new tool of the kind get them.
TEST_F(ToolKinds, HalfPlacedToolsComeBackAsFarAsTheyWentAndLeaveTheClicksAlone)
{
    const KindCase &wave = Kinds()[5], &projection = Kinds()[7], &extension = Kinds()[8];
    Trigger(wave.menu);
    for (size_t i = 0; i < 3; ++i)
        PlacePress(wave, wave.presses[i]);
    ASSERT_EQ(chart->ElliottWaves[0]->PointCount, 3);
    const std::string waveFields = tool_fields::Describe(*chart->ElliottWaves[0]);
    ReopenChart();
    Trigger(projection.menu);
    PlacePress(projection, {60, 0.1});
    Trigger("Weekly1");
    Trigger("Daily1");
    chart = qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
    ASSERT_TRUE(chart);
    Settle();
    Trigger(extension.menu);
    PlacePress(extension, {70, 0.9});
    ReopenChart();

    EXPECT_FALSE(chart->ChartTool2->Active());
    ASSERT_EQ(chart->ElliottWaves.size(), 1u);
    const TMyELLIOTTWAVE &w = *chart->ElliottWaves[0];
    EXPECT_EQ(tool_fields::Describe(w), waveFields);
    // Its three clicked points, joined by two segments: the point that followed the mouse
    // was not stored.
    EXPECT_EQ(w.PointCount, 2);
    EXPECT_FALSE(w.Placing);
    ASSERT_EQ(chart->FibATPs.size(), 1u);
    EXPECT_EQ(chart->FibATPs[0]->Point, 1);
    EXPECT_FALSE(chart->FibATPs[0]->Placing);
    ASSERT_EQ(chart->FibEXTs.size(), 1u);
    EXPECT_EQ(chart->FibEXTs[0]->Point, 1);

    // The wave's segments and nothing past its last point: no segment toward date 0 and
    // price 0, which would run down to the plot's bottom left of the last point.
    const QImage img = Grab();
    for (size_t i = 1; i < 3; ++i)
        EXPECT_GT(Along(img, P(wave.presses[i - 1]), P(wave.presses[i]), kTool), 0.9) << i;
    const charting::TRect plot = chart->Chart1->ChartRect();
    int bottom = 0;
    for (int y = plot.Bottom - 30; y < plot.Bottom - 2; ++y)
        for (int x = plot.Left + 2; x < P(wave.presses[2]).x(); ++x)
            bottom += img.pixelColor(x, y) == kTool;
    EXPECT_EQ(bottom, 0);

    // Notes mode gets the next left press: a note, not a point of a half-placed tool.
    Trigger("Notes1");
    ASSERT_TRUE(chart->NotesOn);
    const QPoint spot = P({80, 0.5});
    Click(spot.x(), spot.y());
    EXPECT_EQ(chart->Notes.size(), 1u);
    EXPECT_EQ(chart->FibATPs[0]->X2, 0);
    EXPECT_EQ(chart->FibEXTs[0]->X2, 0);
    EXPECT_EQ(chart->ElliottWaves[0]->PointCount, 2);
    Trigger("Notes1");
    ASSERT_FALSE(chart->NotesOn);

    // A new projection takes the presses; the one read back keeps its single point.
    Place(projection);
    ASSERT_EQ(chart->FibATPs.size(), 2u);
    EXPECT_EQ(chart->FibATPs[1]->Point, 3);
    EXPECT_EQ(chart->FibATPs[0]->Point, 1);
    EXPECT_EQ(chart->FibATPs[0]->X2, 0);
}

namespace
{

// Leaving a chart window during a placement ends the placement: its prompt goes with the window
// and does not come back with it, the tool being placed goes (with the points it had), plain
// clicks on the chart afterwards place nothing, and the kind's command places a new tool, one
// at a time. Each kind is left before its first point and, where it has more than one, one
// point short of its last.
TEST_F(ToolKinds, LeavingTheWindowEndsThePlacementOfEveryKind)
{
    TMDIChild *crude = chart;
    TMDIChild *gold = Open(fixture::Line("Gold Item", "GLD"));
    ASSERT_TRUE(gold);
    SwitchTo(*crude);
    for (const KindCase &k : Kinds()) {
        std::vector<size_t> stops{0};
        if (k.presses.size() > 1)
            stops.push_back(k.presses.size() - 1);
        for (size_t pressed : stops) {
            SCOPED_TRACE(std::string(k.menu) + " after " + std::to_string(pressed) + " points");
            Trigger(k.menu);
            ASSERT_TRUE(chart->ChartTool2->Active());
            for (size_t i = 0; i < pressed; ++i)
                PlacePress(k, k.presses[i]);
            SwitchTo(*gold);
            EXPECT_FALSE(gold->ChartTool2->Active());
            SwitchTo(*crude);
            EXPECT_FALSE(chart->ChartTool2->Active());
            EXPECT_EQ(Placing(), 0u);
            for (At a : k.presses) {
                const QPoint p = P(a);
                Click(p.x(), p.y());
            }
            EXPECT_EQ(Count(Grab(), kTool), 0);
            for (size_t i = 0; i < Tools(k); ++i)
                EXPECT_FALSE(Present(k, i)) << i;

            // A new placement of this kind, and no second one of another kind beside it.
            Trigger(k.menu);
            ASSERT_TRUE(chart->ChartTool2->Active());
            Trigger(&k == &Kinds()[0] ? Kinds()[1].menu : Kinds()[0].menu);
            EXPECT_EQ(Placing(), 1u);
            for (At a : k.presses)
                PlacePress(k, a);
            EXPECT_FALSE(chart->ChartTool2->Active());
            ASSERT_GT(Tools(k), 0u);
            EXPECT_TRUE(Present(k, Tools(k) - 1));
            EXPECT_GT(Count(Grab(), kTool), 50);
            Kind(k).clear(*chart);
            FindToolKind(Kinds()[0].countKey)->clear(*chart);
            FindToolKind(Kinds()[1].countKey)->clear(*chart);
        }
    }
    // The abandoned placements and the ones cleared away leave no section behind.
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    const std::string ini = Read("TST.INI");
    for (const KindCase &k : Kinds())
        EXPECT_NE(ini.find(std::string(k.countKey) + "=0"), std::string::npos) << k.countKey;
    EXPECT_EQ(ini.find("FT00]"), std::string::npos);
}

// The pitchfork, retracement, DDS, trend-line and note picks end with the window as well: back
// in it, nothing is being picked and the clicks on the chart pick nothing; each command starts
// its pick again.
TEST_F(ToolKinds, LeavingTheWindowEndsEveryPick)
{
    TMDIChild *crude = chart;
    TMDIChild *gold = Open(fixture::Line("Gold Item", "GLD"));
    ASSERT_TRUE(gold);
    SwitchTo(*crude);
    struct Pick {
        const char *menu;
        bool (*on)(const TMDIChild &);
    };
    const Pick picks[] = {
        {"AndrewsLines1", [](const TMDIChild &c) { return c.AndrewsPick; }},
        {"FibonacciSR1", [](const TMDIChild &c) { return c.FibPickState; }},
        {"SelectPoint51", [](const TMDIChild &c) { return c.DDSPick; }},
        {"TrendLines1", [](const TMDIChild &c) { return c.TrendLinesOn; }},
        {"Notes1", [](const TMDIChild &c) { return c.NotesOn; }},
    };
    for (const Pick &pick : picks) {
        SCOPED_TRACE(pick.menu);
        Trigger(pick.menu);
        ASSERT_TRUE(pick.on(*chart));
        if (pick.on(*chart) && std::string(pick.menu) == "AndrewsLines1") {
            const QPoint p = P({10, 0.7});
            Click(p.x(), p.y());
        }
        SwitchTo(*gold);
        SwitchTo(*crude);
        EXPECT_FALSE(pick.on(*chart));
        EXPECT_FALSE(chart->ChartTool2->Active());
        EXPECT_EQ(Placing(), 0u);
        shown.clear();
        boxes.clear();
        for (At a : {At{10, 0.7}, At{30, 0.3}, At{45, 0.6}}) {
            const QPoint p = P(a);
            Click(p.x(), p.y());
        }
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(chart->Notes.empty());
        EXPECT_FALSE(chart->DDSOn);
        for (size_t i = 0; i < chart->AndrewsLines.size(); ++i)
            EXPECT_EQ(chart->AndrewsLines[i], nullptr) << i;
        Trigger(pick.menu);
        EXPECT_TRUE(pick.on(*chart));
        SwitchTo(*gold);
        SwitchTo(*crude);
    }
}

// While a tool is being placed, a left click on a system's line places the tool's point: the
// line does not take it (the swing system's box stays shut).
TEST_F(ToolKinds, AClickOnASystemLineDuringAPlacementPlacesThePoint)
{
    dialogs.push_back([](QDialog &d) {
        d.findChild<QLineEdit *>("Edit1")->setText(QStringLiteral("0.5"));
        QTest::mouseClick(d.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        return d.result();
    });
    Trigger("SwingSystem1");
    ASSERT_TRUE(chart->SWINGOn && chart->MySWING);
    Settle();
    const charting::TChartSeries &line = *chart->MySWING->SarPoints;
    ASSERT_GT(line.Count(), 6);
    // The line's own click shows its box while nothing is placed.
    boxes.clear();
    const QPoint first(line.CalcXPos(line.Count() / 3), line.CalcYPos(line.Count() / 3));
    Click(first.x(), first.y());
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_NE(boxes[0].text.find("SWING SYSTEM"), std::string::npos);

    const KindCase &wave = Kinds()[5];
    Trigger(wave.menu);
    boxes.clear();
    for (int i = 0; i < 6; ++i) {
        const int n = line.Count() / 3 + i;
        Click(line.CalcXPos(n), line.CalcYPos(n));
    }
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front().text);
    ASSERT_EQ(chart->ElliottWaves.size(), 1u);
    EXPECT_EQ(chart->ElliottWaves[0]->PointCount, 6);
    EXPECT_FALSE(chart->ChartTool2->Active());
    EXPECT_GT(chart->ElliottWaves[0]->X[0], 0);
}

} // namespace

namespace
{

// A tool stored half-way through its placement, by the chart's closing or by a period switch and
// back, comes back drawn as far as it went, is hit there by a right click, and its dialog
// removes it for good: the next store leaves no section of it.
TEST_F(ToolKinds, HalfPlacedToolsOfEveryKindCanBeRemoved)
{
    for (const KindCase &k : Kinds()) {
        if (k.presses.size() < 2)
            continue; // a time tool is placed by one drag: it has no half
        for (const bool periodSwitch : {false, true}) {
            SCOPED_TRACE(std::string(k.menu) + (periodSwitch ? " (period switch)" : " (closed)"));
            Trigger(k.menu);
            for (size_t i = 0; i < k.presses.size() / 2; ++i)
                PlacePress(k, k.presses[i]);
            if (periodSwitch) {
                Trigger("Weekly1");
                Trigger("Daily1");
                chart = qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
                ASSERT_TRUE(chart);
                Settle();
            } else {
                ReopenChart();
            }
            ASSERT_EQ(Tools(k), 1u);
            ASSERT_TRUE(Present(k, 0));
            EXPECT_FALSE(chart->ChartTool2->Active());
            EXPECT_GT(Count(Grab(), kTool), 0);

            // Clicked on what the tool shows, found from its stored point (the period switch
            // may have moved the view): the line from the first point, or the dotted connector
            // from the point down to its bar, a little below the point.
            const auto at = [&](TDateTime date, double price, int dx, int dy) {
                const double bar = chart->DateTimeToBar(date);
                return QPoint(XOf(dy ? std::trunc(bar) : bar) + dx, YOf(price) + dy);
            };
            QPoint spot;
            if (chart->FibPrices.size() == 1)
                spot = at(chart->FibPrices[0]->X1, chart->FibPrices[0]->Y1, 5, 0);
            if (chart->FibPriceExts.size() == 1)
                spot = at(chart->FibPriceExts[0]->X1, chart->FibPriceExts[0]->Y1, 5, 0);
            if (chart->ElliottWaves.size() == 1)
                spot = at(chart->ElliottWaves[0]->X[0], chart->ElliottWaves[0]->Y[0], 5, 0);
            if (chart->FibAPPs.size() == 1)
                spot = at(chart->FibAPPs[0]->X1, chart->FibAPPs[0]->Y1, 5, 0);
            if (chart->FibATPs.size() == 1)
                spot = at(chart->FibATPs[0]->X1, chart->FibATPs[0]->Y1, 0, 3);
            if (chart->FibEXTs.size() == 1)
                spot = at(chart->FibEXTs[0]->X1, chart->FibEXTs[0]->Y1, 0, 3);
            std::vector<int> opened;
            shown.clear();
            AnswerRemove(k, opened);
            Click(spot.x(), spot.y(), Qt::RightButton);
            EXPECT_EQ(shown, std::vector<std::string>{k.dialog});
            EXPECT_FALSE(Present(k, 0));
            EXPECT_EQ(Count(Grab(), kTool), 0);
            dialogs.clear();
            ReopenChart();
            EXPECT_EQ(Tools(k), 0u);
            EXPECT_NE(Read("TST.INI").find(std::string(k.countKey) + "=0"), std::string::npos);
        }
    }
}

} // namespace
