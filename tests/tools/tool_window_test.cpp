// Drawing tools of every kind worked through the main window's commands and real mouse events
// on the chart: every tool under the pointer opens its dialog, a placement ends with the prompt
// gone and the menus brought up to date (also when its tool is removed on the way), and tools
// stored half-placed come back as far as they went without taking the chart's clicks.
#include "chart/kinds.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyELLIOTTWAVE.h"
#include "tools/TMyFIBPRICE.h"
#include "tools/TMyFibATP.h"
#include "tools/tool_fields.h"

#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr int kToolRef = 0xFF00FF; // magenta: no bar is drawn in it
const QColor kTool(255, 0, 255);

// A point of the plot: bars from the first in view and height as a fraction of the plot.
struct At {
    double bar, height;
};

// One kind as the user meets it: its command, its presses (each released where it was pressed,
// except a drag that ends at `dragTo`), a spot where a right click hits the placed tool, and
// its dialog.
struct KindCase {
    const char *menu;
    const char *countKey;
    const char *dialog;
    std::vector<At> presses;
    At hit;
    std::optional<At> dragTo = std::nullopt;
};

const std::vector<KindCase> &Kinds()
{
    static const std::vector<KindCase> kinds = {
        {"FibonacciTime11", "FIBTIMECOUNT", "frmFibTimeSetup", {{20, 0.2}}, {40, 0.7}, At{20, 0.7}},
        {"FibonacciTime21",
         "FIBTIME2COUNT",
         "frmFibTime2Setup",
         {{20, 0.2}},
         {40, 0.7},
         At{20, 0.7}},
        {"FibonacciTime31",
         "FIBTIME3COUNT",
         "frmFibTime3Setup",
         {{20, 0.2}},
         {40, 0.7},
         At{20, 0.7}},
        {"FibonacciPriceindevelopment1",
         "FIBPRICECOUNT",
         "frmFibPriceSetup",
         {{10, 0.2}, {30, 0.6}},
         {40, 0.2}},
        {"FibonacciPriceExtension1",
         "FIBPRICEextCOUNT",
         "frmFibPriceExtSetup",
         {{10, 0.2}, {30, 0.6}},
         {40, 0.2}},
        {"Elliot1",
         "ELLIOTTWAVECount",
         "frmElliottWaveSetup",
         {{5, 0.8}, {10, 0.4}, {15, 0.6}, {20, 0.2}, {25, 0.45}, {30, 0.1}},
         {40, 0.8}},
        {"FibonacciAlternatePriceProjection1",
         "FIBAPPCOUNT",
         "frmFibAPPSetup",
         {{10, 0.2}, {20, 0.5}, {30, 0.4}},
         {40, 0.4}},
        {"FibonacciTime2",
         "FIBATPCOUNT",
         "frmFibATPSetup",
         {{10, 0.1}, {20, 0.2}, {30, 0.05}},
         {40, 0.05}},
        {"FibonacciTimeExtension1",
         "FIBEXTCOUNT",
         "frmFibEXTSetup",
         {{10, 0.1}, {20, 0.05}},
         {40, 0.05}},
    };
    return kinds;
}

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
    EXPECT_EQ(w.PointCount, 3);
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
    EXPECT_EQ(chart->ElliottWaves[0]->PointCount, 3);
    Trigger("Notes1");
    ASSERT_FALSE(chart->NotesOn);

    // A new projection takes the presses; the one read back keeps its single point.
    Place(projection);
    ASSERT_EQ(chart->FibATPs.size(), 2u);
    EXPECT_EQ(chart->FibATPs[1]->Point, 3);
    EXPECT_EQ(chart->FibATPs[0]->Point, 1);
    EXPECT_EQ(chart->FibATPs[0]->X2, 0);
}
