// The chart's mouse handlers driven by real mouse events over a loaded chart: the read-out and
// cursor of a move, the order of tests of a press, the completion by a release, and the
// retracement's rubber band erased exactly.
#include "chart/chart_titles.h"
#include "chart/kinds.h"
#include "chart/pick.h"
#include "chart/rubber_band.h"
#include "chart/view.h"
#include "interact_support.h"

#include <QMenu>

#include <cmath>
#include <cstdio>

using namespace charting;
using namespace interact_test;

namespace
{

struct Mouse : ChartFixture {
    // What a fake study and a fake tool list were asked.
    std::vector<std::string> calls;

    void SetUp() override
    {
        // Both cursor switches live outside the fixture and outlast a test, so they are turned off
        // before each one.
        ChartFixture::SetUp();
        VerticalCursorOn = HorizontalCursorOn = false;
    }

    // A study row with a read-out and pane values, computed whatever the flags.
    void InstallReadOutStudy()
    {
        StudyKind k;
        k.name = "ReadOutProbe";
        k.order = 1000;
        k.readOut = [this](TMDIChild &, int bar, bool units) {
            calls.push_back("readOut " + std::to_string(bar));
            return std::string(units ? "  P %d" : "  P ") + std::to_string(bar);
        };
        k.showValue = [this](TMDIChild &, int x) { calls.push_back("show " + std::to_string(x)); };
        k.completePick = [this](TMDIChild &, int x, int) {
            calls.push_back("complete " + std::to_string(x));
        };
        InstallStudyKind(std::move(k));
    }

    // A tool list with two slots that takes presses, moves and releases while `placing`.
    bool placing = false;
    std::vector<TRect> toolBoxes;
    void InstallProbeTool(const std::string &name = "Probe")
    {
        // Probes installed under different names share toolBoxes, placing and the slot index, so
        // they answer alike and only the name in calls tells them apart.
        ToolKind k;
        k.name = name;
        k.countKey = name + "COUNT";
        k.slotCount = [this](const TMDIChild &) { return toolBoxes.size(); };
        k.present = [](const TMDIChild &, size_t) { return true; };
        // A static needs no capture: the chart writes the chosen slot through the reference that
        // index returns, and setup logs the same variable, so slot 2 gives "Probe setup 2".
        static int index = 0;
        k.index = [](TMDIChild &) -> int & { return index; };
        k.place = [this, name](TMDIChild &, const ChartMouse &m) {
            if (!placing)
                return false;
            // The phase is used as an array index, so its values must run 0 for down, 1 for move
            // and 2 for up.
            const char *phase[] = {"down", "move", "up"};
            calls.push_back(name + " " + phase[m.phase]);
            return true;
        };
        k.hitsSlot = [this](TMDIChild &, size_t slot, int x, int y) {
            return toolBoxes[slot].Contains(x, y);
        };
        k.hitTest = [this](TMDIChild &, int x, int y) {
            // The first box that contains the point wins, so a later slot overlapping it is found
            // only through hitsSlot.
            for (size_t i = 0; i < toolBoxes.size(); ++i)
                if (toolBoxes[i].Contains(x, y))
                    return static_cast<int>(i);
            return -1;
        };
        k.setup = [this, name](TMDIChild &) {
            calls.push_back(name + " setup " + std::to_string(index));
        };
        InstallToolKind(std::move(k));
    }

    // A point inside the price pane over bar `bar`, at price `price`.
    QPoint At(int bar, double price) const { return {BarX(bar), PriceY(price)}; }

    std::string ExpectedLine(int bar, int y, bool units)
    {
        // The mouse price is taken back from pixel y further down, since turning a price into a
        // pixel loses part of it.
        const TMyCandleSeries &b = *chart->Bars;
        double change = 0;
        // The change is measured from the nearest earlier bar with a close above 0; bar 0 is never
        // looked at, and without such a bar the change stays 0. Bar 150 closes at 108 and bar 149
        // at 111, which gives -3.
        for (int k = bar - 1; k >= 1; --k)
            if (b.CloseValues[k] > 0) {
                change = b.CloseValues[bar] - b.CloseValues[k];
                break;
            }
        // The bar number counts from the left edge of the visible range: with a minimum of 100,
        // bar 150 is number 50.
        const int barNum = bar - static_cast<int>(chart->Chart1->BottomAxis->Minimum());
        char line[300];
        // The change goes through integer hundredths in both formats: -3 becomes -300, shown as it
        // is in units or turned back to -3.000.
        if (units)
            std::snprintf(line, sizeof line,
                          "%g  Open %d  High %d  Low %d  Close %d (%+d)  Bar Num %d",
                          b.YScreenToValue(y), FakeRconv(0, b.OpenValues[bar]),
                          FakeRconv(0, b.HighValues[bar]), FakeRconv(0, b.LowValues[bar]),
                          FakeRconv(0, b.CloseValues[bar]), FakeRconv(0, change), barNum);
        else // hundredths: three decimals, the fewest the title writes, the mouse's price too
            std::snprintf(line, sizeof line,
                          "%s  Open %.3f  High %.3f  Low %.3f  Close %.3f (%+.3f)  Bar Num %d",
                          chart::TitleNumber(b.YScreenToValue(y), 3).c_str(), b.OpenValues[bar],
                          b.HighValues[bar], b.LowValues[bar], b.CloseValues[bar],
                          FakeDconv(0, FakeRconv(0, change)), barNum);
        return line;
    }
    std::string DateOf(int bar) { return DateToStr(std::stod(chart->Bars->XLabel(bar))); }
};

} // namespace

TEST_F(Mouse, DailyReadOutOfTheBarUnderTheMouse)
{
    Open(DailyBars(200));
    const int bar = 150;
    const QPoint p = At(bar, 105);
    Move(p.x(), p.y());
    EXPECT_EQ(Panel1(), DateOf(bar) + "  " + ExpectedLine(bar, p.y(), false) + "   ");
    // Any value from 150 to 151 passes, since the pixel of a bar converts back to a value only
    // roughly.
    EXPECT_NEAR(chart->MouseBarValue, bar + 0.5, 0.5);
    // Bar 150 closes 2 below its open, bar 149 two above: the change is the difference.
    EXPECT_NE(Panel1().find("(-"), std::string::npos) << Panel1();

    form->DisplayFormat = 1;
    Move(p.x(), p.y());
    EXPECT_EQ(Panel1(), DateOf(bar) + "  " + ExpectedLine(bar, p.y(), true) + "   ");
    EXPECT_NE(Panel1().find("Open 11000"), std::string::npos);
}

TEST_F(Mouse, IntradayAndWeeklyReadOuts)
{
    Open(DailyBars(200));
    // Daily bars are turned into an intraday chart by hand: the flag and one time per bar are
    // enough for the read-out to print 930 as 09:30.
    chart->IntraDay = true;
    chart->BarTimes = std::make_unique<std::vector<int>>(chart->Bars->Count(), 930);
    const QPoint p = At(160, 110);
    Move(p.x(), p.y());
    EXPECT_EQ(Panel1(), DateOf(160) + "  09:30  " + ExpectedLine(160, p.y(), false) + "   ");
    // A bar without a time entry shows three blanks.
    chart->BarTimes->resize(100);
    Move(p.x(), p.y());
    EXPECT_EQ(Panel1(), "   ");
    // The first chart goes before the period is set for the next, which reads "~W" as it opens.
    chart.reset();

    form->PendingPeriod = "~W";
    // 600 weekdays from a Monday make 120 weeks, so bar 150 would not exist; the bar is taken 10
    // past the left edge instead.
    Open(DailyBars(600));
    ASSERT_TRUE(chart->Weekly);
    const int bar = static_cast<int>(chart->Chart1->BottomAxis->Minimum()) + 10;
    const QPoint q = At(bar, 105);
    Move(q.x(), q.y());
    EXPECT_EQ(Panel1(), DateOf(bar) + "  " + ExpectedLine(bar, q.y(), false) + "   ");
    // The weekly bar carries its week's date.
    EXPECT_EQ(DayOfWeek(std::stod(chart->Bars->XLabel(bar))), 6) << chart->Bars->XLabel(bar);
}

TEST_F(Mouse, BlankReadOutAtTheWindowEdgesAndOutsideThePlot)
{
    Open(DailyBars(200));
    const QPoint p = At(150, 105);
    Move(p.x(), p.y());
    ASSERT_NE(Panel1(), "   ");
    const int minBar = static_cast<int>(chart->Chart1->BottomAxis->Minimum());
    Move(BarX(minBar), p.y());
    EXPECT_EQ(Panel1(), "   ");

    // The read-out is filled again, or the blanks left by the edge would hide a failure of the
    // move outside.
    Move(p.x(), p.y());
    chart->DDSAnnotationCallout->SetActive(true);
    const TRect r = chart->Chart1->ChartRect();
    Move(r.Right + 5, p.y());
    EXPECT_EQ(Panel1(), "   ");
    EXPECT_FALSE(chart->DDSAnnotationCallout->Active());
}

TEST_F(Mouse, OverlayAndPaneValuesOnlyWithoutButtonsOrPitchforkPick)
{
    InstallReadOutStudy();
    Open(DailyBars(200));
    const QPoint p = At(150, 105);
    const std::string line = DateOf(150) + "  " + ExpectedLine(150, p.y(), false) + "   ";
    struct Case {
        Qt::MouseButtons buttons;
        bool andrewsPick;
        int studyValues;
        bool priceBox;
        bool overlay, pane;
    };
    const Case cases[] = {
        {Qt::NoButton, false, 0, true, true, true},
        {Qt::LeftButton, false, 0, true, false, false},
        {Qt::RightButton, false, 0, true, false, false},
        {Qt::NoButton, true, 0, true, false, false},
        // Follow the cursor: the pane values stay on the price-box bar while the box is on.
        {Qt::NoButton, false, 1, true, true, false},
        {Qt::NoButton, false, 1, false, true, true},
    };
    // Every row sets all inputs, so rows do not depend on each other. The two flags added together
    // give the number of calls expected, and the pane call must come last, after the overlay's
    // read-out. A failure prints the row's index.
    for (const Case &c : cases) {
        calls.clear();
        chart->AndrewsPick = c.andrewsPick;
        form->StudyValues = c.studyValues;
        form->Menu("PriceBox1")->SetChecked(c.priceBox);
        Move(p.x(), p.y(), c.buttons);
        EXPECT_EQ(Panel1(), c.overlay ? line + "  P 150" : line) << &c - cases;
        EXPECT_EQ(calls.size(), size_t(c.overlay) + size_t(c.pane)) << &c - cases;
        if (c.pane) {
            EXPECT_EQ(calls.back(), "show " + std::to_string(p.x()));
        }
    }
}

TEST_F(Mouse, MovesThatDoNothing)
{
    Open(DailyBars(200));
    const QPoint p = At(150, 105);
    form->StatusBar->SetText(1, "before");
    chart->SkipNextMouseMove = true;
    Move(p.x(), p.y());
    EXPECT_EQ(Panel1(), "before");
    EXPECT_FALSE(chart->SkipNextMouseMove);

    // 7 lies far from bar 150: if it survives, the handler returned before it worked out the bar
    // under the mouse. The trend-line mode below ends later, with the bar value updated and only
    // the panel left alone.
    chart->MouseBarValue = 7;
    TciReportRunning = true;
    Move(p.x(), p.y());
    EXPECT_EQ(Panel1(), "before");
    EXPECT_EQ(chart->MouseBarValue, 7);
    TciReportRunning = false;

    chart->TrendLinesOn = true;
    Move(p.x(), p.y());
    EXPECT_EQ(Panel1(), "before");
    EXPECT_NEAR(chart->MouseBarValue, 150.5, 0.5);
}

TEST_F(Mouse, VerticalCursorSnapsToTheNearestBarAndTiesGoLeft)
{
    Open(DailyBars(200));
    const int x0 = BarX(150), x1 = BarX(151);
    VerticalCursorOn = true;
    // CursorBar is compared with x0, a pixel: it holds the snapped bar's x, not its index. One
    // pixel to the right of bar 150 still snaps back to it.
    Move(x0 + 1, PriceY(105));
    EXPECT_TRUE(chart->ChartTool3->Active());
    EXPECT_EQ(chart->ChartTool3->Style(), cssVertical);
    EXPECT_EQ(chart->CursorBar, x0);
    // Only an even gap has a pixel exactly halfway: between 100 and 104 it is 102, and the tie
    // must go to 100. NearestBarIndex answers in pixels too.
    if ((x1 - x0) % 2 == 0) {
        EXPECT_EQ(chart->NearestBarIndex((x0 + x1) / 2), x0);
    }
    HorizontalCursorOn = true;
    Move(x1, PriceY(105));
    EXPECT_EQ(chart->ChartTool3->Style(), cssBoth);
    VerticalCursorOn = HorizontalCursorOn = false;
    Move(x1, PriceY(105));
    EXPECT_FALSE(chart->ChartTool3->Active());
    // Leaving the plot spends the held position once.
    const TRect r = chart->Chart1->ChartRect();
    Move(r.Right + 3, r.Top + 10);
    EXPECT_EQ(chart->CursorBar, -1);
}

TEST_F(Mouse, SplitCursorsOverTheAxes)
{
    Open(DailyBars(200));
    const TRect r = chart->Chart1->ChartRect();
    Move(r.Left + 50, r.Bottom + 4);
    EXPECT_EQ(chart->Chart1->cursor().shape(), Qt::SplitHCursor);
    Move(r.Right + 6, r.Top + 50);
    EXPECT_EQ(chart->Chart1->cursor().shape(), Qt::SplitVCursor);
}

TEST_F(Mouse, PressServesOneFeatureByTheOrderOfTests)
{
    InstallProbeTool();
    Open(DailyBars(200));
    const QPoint p = At(150, 105);
    // The note and the trend line stay for all rows; the layout is settled after each addition,
    // since the pixels taken next depend on it.
    chart->AddNote(chart.get(), 0, 125, 116, 0);
    Settle();
    const TRect note = chart->Notes[0]->Bounds();
    const QPoint onNote(note.Left + 2, note.Top + 2);
    chart->ChartTool1->AddLine(140, 104, 160, 104);
    Settle();
    const QPoint onLine = At(150, 104);
    ASSERT_TRUE(chart->ChartTool1->Clicked(onLine.x(), onLine.y()));

    // Each value but None stands for one trace that a press leaves. After every row all traces are
    // compared in both directions, so serving a second feature fails as surely as missing the
    // right one.
    enum Feature {
        None,
        NoteGrab,
        PriceBoxOpen,
        LineMenu,
        DdsStart,
        FibCorner,
        ToolPoint,
        NewNote
    };
    struct Case {
        const char *name;
        std::function<void()> state;
        Qt::MouseButton button;
        QPoint at;
        Feature feature;
    };
    auto menu = [this](const char *n, bool on) { form->Menu(n)->SetChecked(on); };
    // Rows that turn on two things show which is tested first. A note grab beats the clickable
    // box, a prompt blocks that box, a DDS pick keeps the press from the tool, and a tool being
    // placed keeps it from a new note. The retracement is different: it sets its corner and the
    // tool still gets the press.
    const Case cases[] = {
        {"notes mode, right on a note",
         [&] {
             chart->NotesOn = true;
             menu("ClickablePricebox1", true);
         },
         Qt::RightButton, onNote, NoteGrab},
        {"clickable box, right", [&] { menu("ClickablePricebox1", true); }, Qt::RightButton, p,
         PriceBoxOpen},
        {"clickable box but a prompt",
         [&] {
             menu("ClickablePricebox1", true);
             chart->ChartTool2->SetActive(true);
         },
         Qt::RightButton, p, None},
        {"prompt, right on a trend line", [&] { chart->ChartTool2->SetActive(true); },
         Qt::RightButton, onLine, LineMenu},
        {"DDS pick",
         [&] {
             chart->DDSPick = true;
             placing = true;
         },
         Qt::LeftButton, p, DdsStart},
        {"DDS pick, right", [&] { chart->DDSPick = true; }, Qt::RightButton, p, None},
        {"retracement and a tool",
         [&] {
             chart->FibPickState = true;
             placing = true;
         },
         Qt::LeftButton, p, FibCorner},
        {"tool being placed",
         [&] {
             placing = true;
             chart->NotesOn = true;
         },
         Qt::LeftButton, p, ToolPoint},
        {"pitchfork pick and notes",
         [&] {
             chart->AndrewsPick = true;
             chart->NotesOn = true;
         },
         Qt::LeftButton, p, None},
        {"notes mode, left", [&] { chart->NotesOn = true; }, Qt::LeftButton, p, NewNote},
        {"middle", [&] { chart->NotesOn = true; }, Qt::MiddleButton, p, None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every state a row may set is cleared first. RubberX0 of 0 means that no corner was set,
        // which works because the pressed points lie away from pixel 0.
        chart->NotesOn = chart->DDSPick = chart->FibPickState = chart->AndrewsPick = false;
        chart->NoteMouseDown = false;
        chart->ChartTool2->SetActive(false);
        chart->MouseMovement->SetActive(false);
        chart->TrendLinesPopupMenu1->hide();
        chart->RubberX0 = chart->RubberY0 = 0;
        chart->DDSY1.clear();
        placing = false;
        calls.clear();
        menu("ClickablePricebox1", false);
        const size_t notes = chart->Notes.size();
        c.state();
        Press(c.at.x(), c.at.y(), c.button);
        EXPECT_EQ(chart->NoteMouseDown, c.feature == NoteGrab);
        EXPECT_EQ(chart->MouseMovement->Active(), c.feature == PriceBoxOpen);
        EXPECT_EQ(chart->TrendLinesPopupMenu1->isVisible(), c.feature == LineMenu);
        EXPECT_EQ(!chart->DDSY1.empty(), c.feature == DdsStart);
        EXPECT_EQ(chart->RubberX0 != 0, c.feature == FibCorner);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Probe down") == 1,
                  c.feature == ToolPoint || c.feature == FibCorner);
        EXPECT_EQ(chart->Notes.size() == notes + 1, c.feature == NewNote);
        // The press is ended with its own button, so that the next row does not start with one
        // held down.
        Release(c.at.x(), c.at.y(), c.button);
    }
    chart->TrendLinesPopupMenu1->hide();
}

TEST_F(Mouse, ClickablePriceBoxShowsTheBarAndToggles)
{
    Open(DailyBars(200));
    form->Menu("ClickablePricebox1")->SetChecked(true);
    const QPoint p = At(150, 105);
    Press(p.x(), p.y(), Qt::RightButton);
    Release(p.x(), p.y(), Qt::RightButton);
    ASSERT_TRUE(chart->MouseMovement->Active());
    const TMyCandleSeries &b = *chart->Bars;
    char values[200];
    std::snprintf(values, sizeof values, "\rOpen %.3f\rHigh %.3f\rLow %.3f\rClose %.3f",
                  b.OpenValues[150], b.HighValues[150], b.LowValues[150], b.CloseValues[150]);
    EXPECT_EQ(chart->MouseMovement->Text(), "Test Item\rDate " + DateOf(150) + values);
    EXPECT_EQ(chart->MouseMovement->Shape.Left, p.x());
    EXPECT_NEAR(chart->MouseMarkerX, 150, 0.5);
    // The next right press anywhere hides it.
    Press(p.x() - 40, p.y() + 20, Qt::RightButton);
    EXPECT_FALSE(chart->MouseMovement->Active());
}

TEST_F(Mouse, DdsPressRecordsTheBarAndTheHalfOfItsRange)
{
    Open(DailyBars(200));
    const TMyCandleSeries &b = *chart->Bars;
    // Bar 150 runs from 107 to 111, so the middle is 109: a press at 109.6 must record H and one
    // at 108.4 L.
    const double mid = (b.HighValues[150] + b.LowValues[150]) / 2;
    chart->DDSPick = true;
    Press(BarX(150), PriceY(mid + 0.6));
    EXPECT_EQ(chart->DDSY1, "H");
    // DDSX1 keeps the day number from the bar's label, not the bar index.
    EXPECT_EQ(chart->DDSX1, std::stoi(b.XLabel(150)));
    Press(BarX(150), PriceY(mid - 0.6));
    EXPECT_EQ(chart->DDSY1, "L");
    // Zoom stays off while the pick runs, so that dragging is not taken for a zoom.
    EXPECT_FALSE(chart->Chart1->Zoom->Allow);
}

TEST_F(Mouse, RetracementCornerSnapsToHighOrLow)
{
    Open(DailyBars(200));
    const TMyCandleSeries &b = *chart->Bars;
    chart->FibPickState = true;
    form->FibSnap = true;
    // With the high at 111 the press at 110.8 must move up to it, and the press at 107.2 down to
    // the low of 107; with snapping off the pixel pressed is kept.
    Press(BarX(150), PriceY(b.HighValues[150] - 0.2));
    EXPECT_EQ(chart->RubberY0, PriceY(b.HighValues[150]));
    Press(BarX(150), PriceY(b.LowValues[150] + 0.2));
    EXPECT_EQ(chart->RubberY0, PriceY(b.LowValues[150]));
    form->FibSnap = false;
    Press(BarX(150), PriceY(b.LowValues[150] + 0.2));
    EXPECT_EQ(chart->RubberY0, PriceY(b.LowValues[150] + 0.2));
}

TEST_F(Mouse, RetracementBandFollowsTheMouseAndErasesExactly)
{
    Open(DailyBars(200));
    const QImage before = Picture();
    chart->FibPickState = true;
    // Armed without a press: no band, the read-out goes on.
    Move(BarX(130), PriceY(110));
    EXPECT_NE(Panel1(), "   ");
    EXPECT_EQ(Picture(), before);

    const QPoint a = At(130, 110), m1 = At(150, 104), m2 = At(170, 100);
    Press(a.x(), a.y());
    Move(m1.x(), m1.y(), Qt::LeftButton);
    EXPECT_NE(Picture(), before);
    Move(m2.x(), m2.y(), Qt::LeftButton);
    EXPECT_EQ(chart->RubberX1, m2.x());
    // One band is on screen: drawing it once more gives back the picture bit for bit.
    TChartCanvas &canvas = *chart->Chart1->Canvas;
    // Not-xor drawing undoes itself when repeated with the same pixels and colour. The picture
    // comes back only if the move to m2 erased the band drawn to m1 and left exactly one, and if
    // the colour, the corners and the right edge used here match the handler's.
    canvas.Pen.Mode = pmNotXor;
    canvas.Pen.Color = chart::RubberBandColor(*chart);
    const int xR = chart->Chart1->BottomAxis->CalcXPosValue(chart->Chart1->BottomAxis->Maximum());
    chart::DrawRetracementBand(canvas, a.x(), a.y(), m2.x(), m2.y(), xR);
    EXPECT_EQ(Picture(), before);
}

TEST_F(Mouse, ToolsTakeMovesAndShowTheHandOverPlacedTools)
{
    InstallProbeTool();
    Open(DailyBars(200));
    const QPoint p = At(150, 105);
    // The boxes are set after the chart is open, because their pixels come from its layout; 40
    // pixels to the right of p is outside the only one.
    toolBoxes = {TRect{p.x() - 5, p.y() - 5, p.x() + 5, p.y() + 5}};
    form->StatusBar->SetText(1, "before");
    placing = true;
    Move(p.x(), p.y());
    EXPECT_EQ(calls, std::vector<std::string>{"Probe move"});
    EXPECT_EQ(Panel1(), "before"); // the tool's move ends the handler
    placing = false;
    Move(p.x(), p.y());
    EXPECT_EQ(chart->Chart1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NE(Panel1(), "before");
    Move(p.x() + 40, p.y());
    EXPECT_EQ(chart->Chart1->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Mouse, ReleaseCompletesPicksAndRightReleaseOpensEveryDialogUnderThePointer)
{
    // The probes are asked in the order of installation, which the expected lists below rely on.
    InstallReadOutStudy();
    InstallProbeTool("ProbeA");
    InstallProbeTool("ProbeB");
    int ddsStarts = 0;
    // The handler holds a reference to the local counter, so it must be cleared before the test
    // returns. It also checks that DDSOn is set before the system starts.
    InstalledChartHandlers().StartDDSsystem = [&](TMDIChild &c) {
        ++ddsStarts;
        EXPECT_TRUE(c.DDSOn);
    };
    Open(DailyBars(200));
    const QPoint p = At(150, 105);

    // DDS start: the pick ends, the system starts, then the release goes on to the tools.
    chart->DDSPick = true;
    chart::StartPick(*chart, chart::PickKind::DdsStart, "DDS - Click on Point 5  ", {});
    // Zoom is turned off as a press in this pick leaves it; otherwise finding it on after the
    // release would prove nothing.
    chart->Chart1->Zoom->Allow = false;
    placing = true;
    Release(p.x(), p.y());
    EXPECT_FALSE(chart->DDSPick);
    EXPECT_TRUE(chart->DDSOn);
    EXPECT_EQ(ddsStarts, 1);
    EXPECT_FALSE(chart->ChartTool2->Active());
    EXPECT_TRUE(chart->Chart1->Zoom->Allow);
    EXPECT_EQ(calls, (std::vector<std::string>{"ProbeA up"})); // the first list takes it

    // The retracement pick completes through its study row.
    calls.clear();
    placing = false;
    chart->FibPickState = true;
    Release(p.x(), p.y());
    EXPECT_EQ(calls, (std::vector<std::string>{"complete " + std::to_string(p.x())}));
    chart->FibPickState = false;

    // Two overlapping tools in each list: every one opens its dialog, list by list, slot by
    // slot, and the pick does not advance.
    calls.clear();
    const TRect box{p.x() - 5, p.y() - 5, p.x() + 5, p.y() + 5};
    // The middle box lies in the corner, away from the pointer, so slot 1 must be missing from the
    // calls while the slots on both sides of it appear.
    toolBoxes = {box, TRect{0, 0, 1, 1}, box};
    Release(p.x(), p.y(), Qt::RightButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"ProbeA setup 0", "ProbeA setup 2", "ProbeB setup 0",
                                               "ProbeB setup 2"}));

    // While a report runs only the Zarvo Plus flag is cleared.
    calls.clear();
    // A release would otherwise end the DDS pick, as shown above, so the flags still set
    // afterwards prove that the handler stopped early.
    chart->ZPSeriesClickDone = chart->NoteMouseDown = true;
    chart->DDSPick = true;
    JolvReportRunning = true;
    Release(p.x(), p.y());
    JolvReportRunning = false;
    EXPECT_FALSE(chart->ZPSeriesClickDone);
    EXPECT_TRUE(chart->NoteMouseDown);
    EXPECT_TRUE(chart->DDSPick);
    EXPECT_TRUE(calls.empty());
    InstalledChartHandlers().StartDDSsystem = nullptr;
}

TEST_F(Mouse, PickedItemInTheComboBoxTakesTheKeyboard)
{
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    // The form opens the chart here, not the fixture's Open, so the bars are stored directly and
    // the fixture's own chart pointer stays null.
    FakeBars() = DailyBars(200);
    // Focus starts in the combo box, so finding it on a chart shows that the click moved it.
    form->ComboBox1->setFocus();
    form->ComboBox1Click();
    QCoreApplication::processEvents();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_STREQ(focus->metaObject()->className(), "charting::TChart");
    form->close();
}
