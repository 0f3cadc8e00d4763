// The chart the user never left keeps its state: a refresh, a what-if bar, a study setup's OK
// or a period change leaves the chart in front in front, its scroll bar usable, a tool being
// placed, a pane's line mode and a pick going on, and the stack of windows as it was; no
// chart is deactivated on the way. A right click on a tool lying on a study's or a system's
// line opens the tool's setup alone.
#include "chart/kinds.h"
#include "commands/dialogs/TfrmWhatIf.h"
#include "shell/command_table.h"
#include "studies/TMyVOLOI.h"
#include "studies/dialogs/TfrmMAsetup.h"
#include "studies/dialogs/line_pane_dialogs.h"
#include "studies/dialogs/pane_setup_dialogs.h"
#include "studies/dialogs/volume_setup_dialog.h"
#include "sysview/TMySWING.h"
#include "tests/tools/tool_kind_cases.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"
#include "tools/TMyFIBPRICE.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace tool_cases;

enum class Layout { One, Two, TwoMaximised };
enum class Doing { Nothing, HalfPlaced, LineMode, Pick };

const char *NameOf(Layout l)
{
    return l == Layout::One   ? "one chart"
           : l == Layout::Two ? "two charts"
                              : "two, front maximised";
}
const char *NameOf(Doing d)
{
    switch (d) {
    case Doing::HalfPlaced:
        return "a tool half placed";
    case Doing::LineMode:
        return "a pane's line mode on";
    case Doing::Pick:
        return "a pick running";
    default:
        return "nothing under way";
    }
}

struct FrontChartKept : tool_window::ToolWindow {
    TMDIChild *behind = nullptr;

    void SetUp() override
    {
        ToolWindow::SetUp();
        form->FibPriceColor = form->ElliottWaveColor = kToolRef;
    }
    QPoint P(At a) const { return {Px(a.bar), Py(a.height)}; }
    QMdiSubWindow *Sub(TMDIChild *c) const
    {
        return qobject_cast<QMdiSubWindow *>(c->parentWidget());
    }
    TMDIChild *Front() const
    {
        QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
        return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
    }
    std::vector<QString> Stack() const
    {
        std::vector<QString> titles;
        for (QMdiSubWindow *w : form->MdiArea->subWindowList(QMdiArea::StackingOrder))
            titles.push_back(w->windowTitle());
        return titles;
    }
    void SetupThrough(const char *menu)
    {
        SetKeyOverrideForTesting(HeldKey::Shift, true);
        Trigger(menu);
        SetKeyOverrideForTesting(HeldKey::Shift, false);
    }
    void Arrange(Layout layout)
    {
        if (layout == Layout::One) {
            ASSERT_TRUE(M("SingleCharts1").Checked());
            OpenChart();
            return;
        }
        Trigger("SingleCharts1");
        ASSERT_FALSE(M("SingleCharts1").Checked());
        behind = Open(fixture::Line("Gold Item", "GLD"));
        ASSERT_TRUE(behind);
        OpenChart();
        if (layout == Layout::TwoMaximised)
            Sub(chart)->showMaximized();
        Settle();
        ASSERT_EQ(Front(), chart);
    }
    // Momentum on, for its pane's line mode.
    void MomentumLineMode()
    {
        Answer<studies::TfrmMOMsetup>([](studies::TfrmMOMsetup &d) {
            if (!d.CheckBox1->isChecked())
                QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
            QTest::mouseClick(d.Button1, Qt::LeftButton);
            return d.result();
        });
        SetupThrough("momentumindex1");
    }
    void Begin(Doing doing)
    {
        switch (doing) {
        case Doing::Nothing:
            break;
        case Doing::HalfPlaced: {
            Trigger("FibonacciPriceindevelopment1");
            const QPoint p = P({10, 0.2});
            Move(p.x(), p.y());
            Press(p.x(), p.y());
            Release(p.x(), p.y());
            ASSERT_EQ(chart->ChartTool2->Text(), "Fibonacci Price Setup  Pt 2 ");
            break;
        }
        case Doing::LineMode:
            MomentumLineMode();
            ASSERT_EQ(chart->ChartTool2->Text(), "Momentum Draw Trend Lines    ");
            break;
        case Doing::Pick:
            Trigger("FibonacciSR1");
            ASSERT_TRUE(chart->FibPickState);
            break;
        }
        ASSERT_EQ(doing != Doing::Nothing, chart->ChartTool2->Active());
    }
    // What was under way goes on with its prompt, and ends as it would have.
    void ExpectGoesOn(Doing doing)
    {
        switch (doing) {
        case Doing::Nothing:
            EXPECT_FALSE(chart->ChartTool2->Active());
            return;
        case Doing::HalfPlaced: {
            EXPECT_TRUE(chart->ChartTool2->Active());
            EXPECT_EQ(chart->ChartTool2->Text(), "Fibonacci Price Setup  Pt 2 ");
            const QPoint p = P({30, 0.6});
            Move(p.x(), p.y());
            Press(p.x(), p.y());
            Release(p.x(), p.y());
            ASSERT_EQ(chart->FibPrices.size(), 1u);
            ASSERT_TRUE(chart->FibPrices[0]);
            EXPECT_EQ(chart->FibPrices[0]->Point, 2);
            EXPECT_FALSE(chart->ChartTool2->Active());
            return;
        }
        case Doing::LineMode:
            EXPECT_TRUE(chart->ChartTool2->Active());
            EXPECT_EQ(chart->ChartTool2->Text(), "Momentum Draw Trend Lines    ");
            return;
        case Doing::Pick:
            EXPECT_TRUE(chart->FibPickState);
            EXPECT_TRUE(chart->ChartTool2->Active());
            return;
        }
    }
};

struct Command {
    const char *name;
    std::function<void(FrontChartKept &)> run;
};

const std::vector<Command> &Commands()
{
    static const std::vector<Command> commands = {
        {"Refresh All", [](FrontChartKept &t) { t.Trigger("RefreshAllOpenWindows1"); }},
        {"What If OK",
         [](FrontChartKept &t) {
             t.Answer<TfrmWhatIf>([](TfrmWhatIf &d) {
                 QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
                 return d.result();
             });
             FindCommand("WhatIf1Click")->run(*t.form);
         }},
        {"Volume and OI setup OK",
         [](FrontChartKept &t) {
             t.Answer<studies::TfrmVOLOIsetup>([](studies::TfrmVOLOIsetup &d) {
                 QTest::mouseClick(d.Button1, Qt::LeftButton);
                 return d.result();
             });
             t.SetupThrough("VolumeandOI1");
         }},
        {"RSI setup OK",
         [](FrontChartKept &t) {
             t.Answer<studies::TfrmRSIsetup>([](studies::TfrmRSIsetup &d) {
                 QTest::mouseClick(d.Button1, Qt::LeftButton);
                 return d.result();
             });
             t.SetupThrough("RSI1");
         }},
        {"Moving average setup OK",
         [](FrontChartKept &t) {
             t.Answer<TfrmMAsetup>([](TfrmMAsetup &d) {
                 QTest::mouseClick(d.Button1, Qt::LeftButton);
                 return d.result();
             });
             t.SetupThrough("MovingAverage11");
         }},
    };
    return commands;
}

// Every command that is not about which chart is in front, on every layout and with every
// kind of work under way: the chart stays in front and is never deactivated, its scroll bar
// works, the stack keeps its order, and the work goes on.
TEST_F(FrontChartKept, CommandsLeaveTheChartInFrontAsItWas)
{
    for (const Layout layout : {Layout::One, Layout::Two, Layout::TwoMaximised})
        for (const Command &command : Commands())
            for (const Doing doing :
                 {Doing::Nothing, Doing::HalfPlaced, Doing::LineMode, Doing::Pick}) {
                SCOPED_TRACE(std::string(command.name) + ", " + NameOf(layout) + ", " +
                             NameOf(doing));
                Arrange(layout);
                if (HasFatalFailure())
                    return;
                Begin(doing);
                if (HasFatalFailure())
                    return;
                const std::vector<QString> stack = Stack();
                QSignalSpy activations(form->MdiArea, &QMdiArea::subWindowActivated);
                command.run(*this);
                Settle();
                for (const QList<QVariant> &signal : activations)
                    EXPECT_EQ(signal.at(0).value<QMdiSubWindow *>(), Sub(chart))
                        << "another chart activated: the one in front was deactivated";
                EXPECT_EQ(Front(), chart);
                EXPECT_TRUE(chart->ScrollBar1->isEnabled());
                if (behind) {
                    EXPECT_FALSE(behind->ScrollBar1->isEnabled());
                }
                EXPECT_EQ(Stack(), stack);
                ExpectGoesOn(doing);
                // Each case starts from nothing: the charts close without their state.
                dialogs.clear();
                form->MdiArea->closeAllSubWindows();
                QCoreApplication::processEvents();
                for (const char *file : {"TST.INI", "GLD.INI"})
                    DeleteFile(ProgramFile(file));
                if (layout != Layout::One)
                    Trigger("SingleCharts1");
                behind = nullptr;
            }
}

// A period change replaces the chart in front by its item in the new period: the chart closes
// as it closes alone (a tool half placed is stored with its point), no other chart comes to the
// front or is activated, no paint shows another window on top, and the stack keeps its order.
TEST_F(FrontChartKept, APeriodChangeClosesTheChartAsIfAloneAndNoOtherComesForward)
{
    for (const Layout layout : {Layout::One, Layout::Two, Layout::TwoMaximised}) {
        SCOPED_TRACE(NameOf(layout));
        Arrange(layout);
        ASSERT_FALSE(HasFatalFailure());
        Begin(Doing::HalfPlaced);
        ASSERT_FALSE(HasFatalFailure());
        const QString title = Sub(chart)->windowTitle();
        std::vector<QString> stack = Stack();
        QSignalSpy activations(form->MdiArea, &QMdiArea::subWindowActivated);
        // After every paint anywhere in the window, the window on top is the chart's.
        struct TopWatch : QObject {
            QMdiArea *area;
            QString title;
            std::vector<QString> foreign;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                auto *w = qobject_cast<QWidget *>(o);
                if (e->type() == QEvent::Paint && w && (w == area || area->isAncestorOf(w))) {
                    QMdiSubWindow *top = nullptr;
                    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::StackingOrder))
                        if (w->isVisible())
                            top = w;
                    if (top && top->windowTitle() != title)
                        foreign.push_back(top->windowTitle() + " over " + o->objectName() + " " +
                                          o->metaObject()->className());
                }
                return false;
            }
        } watch;
        watch.area = form->MdiArea;
        watch.title = title;
        qApp->installEventFilter(&watch);
        Trigger("Weekly1");
        qApp->removeEventFilter(&watch);
        EXPECT_TRUE(watch.foreign.empty())
            << watch.foreign.size() << " paints, first: " << watch.foreign.front().toStdString();
        TMDIChild *weekly = Front();
        ASSERT_TRUE(weekly);
        ASSERT_NE(weekly, chart);
        EXPECT_TRUE(weekly->Weekly);
        EXPECT_EQ(Sub(weekly)->windowTitle(), title);
        for (const QList<QVariant> &signal : activations)
            EXPECT_EQ(signal.at(0).value<QMdiSubWindow *>(), Sub(weekly));
        EXPECT_EQ(Stack(), stack);
        EXPECT_TRUE(weekly->ScrollBar1->isEnabled());
        const std::string daily = Read("TST.INI");
        EXPECT_NE(daily.find("FIBPRICECOUNT=1"), std::string::npos) << daily;
        chart = weekly;
        dialogs.clear();
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        for (const char *file : {"TST.INI", "TST~W.INI", "GLD.INI"})
            DeleteFile(ProgramFile(file));
        if (layout != Layout::One)
            Trigger("SingleCharts1");
        behind = nullptr;
    }
}

// The main case of the volume pane: with another chart open, the setup's Line Mode starts the
// pane's line mode, and a drag on the pane draws a line.
TEST_F(FrontChartKept, VolumeLineModeFromItsSetupDrawsWithAnotherChartOpen)
{
    Arrange(Layout::Two);
    ASSERT_FALSE(HasFatalFailure());
    Trigger("VolumeandOI1");
    ASSERT_TRUE(chart->VOLOIOn && chart->MyVOLOI);
    Answer<studies::TfrmVOLOIsetup>([](studies::TfrmVOLOIsetup &d) {
        QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        return d.result();
    });
    SetupThrough("VolumeandOI1");
    Settle();
    EXPECT_EQ(Front(), chart);
    ASSERT_TRUE(chart->ChartTool2->Active());
    EXPECT_EQ(chart->ChartTool2->Text(), "VOL/OI Draw Trend Lines    ");
    charting::TDrawLineTool *lines = chart->MyVOLOI->LineTool;
    ASSERT_TRUE(lines);
    const int before = lines->LineCount();
    const charting::TChartAxis &pane = *chart->MyVOLOI->PaneAxis;
    const int y0 = pane.IStartPos() + (pane.IEndPos() - pane.IStartPos()) / 3;
    const int y1 = pane.IStartPos() + (pane.IEndPos() - pane.IStartPos()) * 2 / 3;
    const QPoint a(Px(10), y0), b(Px(30), y1);
    Move(a.x(), a.y());
    Press(a.x(), a.y());
    Move((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, Qt::LeftButton);
    Move(b.x(), b.y(), Qt::LeftButton);
    Release(b.x(), b.y());
    EXPECT_EQ(lines->LineCount(), before + 1);
}

// Refresh All reloads the charts from the last to the first and leaves the stack of windows
// behind the front one in its order.
TEST_F(FrontChartKept, RefreshAllKeepsTheOrderOfTheChartsBehind)
{
    Trigger("SingleCharts1");
    for (const char *name : {"S and P", "Crude Oil", "Gold Item"})
        ASSERT_TRUE(Open(fixture::Line(name, name)));
    const std::vector<QString> stack = Stack();
    ASSERT_EQ(stack.size(), 3u);
    Trigger("RefreshAllOpenWindows1");
    EXPECT_EQ(Stack(), stack);
    ASSERT_TRUE(Front());
    EXPECT_EQ(Sub(Front())->windowTitle(), stack.back());
}

// A wave point placed right after a click on a tab of the tool strip, with a single move of the
// pointer to the chart, lands where the click was.
TEST_F(FrontChartKept, AWavePointAfterATabClickLandsWhereTheClickIs)
{
    OpenChart();
    Trigger("Elliot1");
    for (At a : {At{5, 0.8}, At{10, 0.4}}) {
        const QPoint p = P(a);
        Move(p.x(), p.y());
        Press(p.x(), p.y());
        Release(p.x(), p.y());
    }
    QTabBar *tabs = form->OvcNotebook1->tabBar();
    int index = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QLatin1String("Studies"))
            index = i;
    ASSERT_GE(index, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(chart->ChartTool2->Active());
    const QPoint p = P({15, 0.6});
    Move(p.x(), p.y());
    Press(p.x(), p.y());
    Release(p.x(), p.y());
    ASSERT_EQ(chart->ElliottWaves.size(), 1u);
    const TMyELLIOTTWAVE &wave = *chart->ElliottWaves[0];
    ASSERT_EQ(wave.PointCount, 3);
    EXPECT_NE(wave.X[2], wave.X[1]);
    EXPECT_NEAR(wave.X[2], PivotDate(p.x()), 1.0);
}

// A right click on a retracement's point that lies on a moving average and on the swing
// system's line opens the retracement's setup alone.
TEST_F(FrontChartKept, ARightClickOnAToolOverStudyAndSystemLinesOpensOnlyTheTool)
{
    OpenChart();
    dialogs.push_back([](QDialog &d) {
        d.findChild<QLineEdit *>("Edit1")->setText(QStringLiteral("0.5"));
        QTest::mouseClick(d.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        return d.result();
    });
    Trigger("SwingSystem1");
    ASSERT_TRUE(chart->SWINGOn && chart->MySWING);
    Trigger("MovingAverage11");
    Settle();
    struct LineCase {
        const char *name;
        const charting::TChartSeries *line;
    };
    std::vector<LineCase> cases = {{"swing system", chart->MySWING->SarPoints}};
    for (int i = 0; i < chart->Chart1->SeriesCount(); ++i) {
        charting::TChartSeries *s = chart->Chart1->Series(i);
        if (s->Active() && s->Name() != "BarSeries" && s != chart->MySWING->SarPoints &&
            s != chart->MySWING->EntryLine && s->Count() > 60 &&
            s->VertAxis() == chart->Chart1->RightAxis && s->Cursor == Qt::PointingHandCursor)
            cases.push_back({"moving average", s});
    }
    ASSERT_GE(cases.size(), 2u);
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        const charting::TChartSeries &line = *c.line;
        int n = line.Count() / 2;
        while (n < line.Count() && !(line.YValue(n) > 0))
            ++n;
        ASSERT_LT(n, line.Count());
        const QPoint first(line.CalcXPos(n), line.CalcYPos(n));
        // The retracement's first point on the line itself.
        Trigger("FibonacciPriceindevelopment1");
        for (const QPoint p : {first, QPoint(first.x() + 120, first.y() - 60)}) {
            Move(p.x(), p.y());
            Press(p.x(), p.y());
            Release(p.x(), p.y());
        }
        ASSERT_FALSE(chart->ChartTool2->Active());
        ASSERT_GE(line.Clicked(first.x(), first.y()), 0) << "the point is not on the line";
        shown.clear();
        boxes.clear();
        Settle();
        Click(first.x(), first.y(), Qt::RightButton);
        EXPECT_EQ(shown, std::vector<std::string>{"frmFibPriceSetup"});
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front().text);
        FindToolKind("FIBPRICECOUNT")->clear(*chart);
        dialogs.clear();
    }
}

// Where a pitchfork's line crosses the swing system's line, a right click there opens the
// pitchfork's setup alone.
TEST_F(FrontChartKept, ARightClickWhereAPitchforkCrossesTheSwingLineIsThePitchforks)
{
    OpenChart();
    auto swingOn = [&] {
        dialogs.push_back([](QDialog &d) {
            d.findChild<QLineEdit *>("Edit1")->setText(QStringLiteral("0.5"));
            QTest::mouseClick(d.findChild<QPushButton *>("Button1"), Qt::LeftButton);
            return d.result();
        });
        Trigger("SwingSystem1");
        // Switched on again, the system keeps its settings and asks nothing.
        dialogs.clear();
        ASSERT_TRUE(chart->SWINGOn && chart->MySWING);
        Settle();
    };
    // A point of the swing line in the middle of the plot.
    swingOn();
    const charting::TRect r = chart->Chart1->ChartRect();
    QPoint handle(-1, -1);
    {
        const charting::TChartSeries &swing = *chart->MySWING->SarPoints;
        for (int i = 0; i < swing.Count() && handle.x() < 0; ++i) {
            const QPoint q(swing.CalcXPos(i), swing.CalcYPos(i));
            if (!swing.IsNull(i) && q.x() > Px(10) && q.x() < Px(30) && q.y() > r.Top + 40 &&
                q.y() < r.Bottom - 40)
                handle = q;
        }
    }
    ASSERT_GE(handle.x(), 0);
    // The swing line is switched on again after the pitchfork is placed, so that its line
    // comes above the pitchfork's among the chart's series.
    Trigger("SwingSystem1");
    ASSERT_FALSE(chart->SWINGOn);
    dialogs.push_back([](QDialog &d) {
        d.findChild<QPushButton *>("Button1")->click();
        return d.result();
    });
    Trigger("AndrewsLines1");
    for (const QPoint p : {handle, QPoint(Px(45), Py(0.1)), QPoint(Px(55), Py(0.9))})
        Click(p.x(), p.y());
    ASSERT_FALSE(chart->AndrewsPick);
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    const TMyAL &fork = *chart->AndrewsLines[0];
    swingOn();
    const charting::TChartSeries &swing = *chart->MySWING->SarPoints;
    const QPoint a = Start(*fork.Median), b = Start(*fork.Median, 1);
    QPoint cross(-1, -1);
    for (double t = 0; t <= 1 && cross.x() < 0; t += 0.002) {
        const QPoint q(int(std::lround(a.x() + (b.x() - a.x()) * t)),
                       int(std::lround(a.y() + (b.y() - a.y()) * t)));
        if (swing.Clicked(q.x(), q.y()) >= 0 && fork.Hit(q.x(), q.y()))
            cross = q;
    }
    ASSERT_GE(cross.x(), 0) << "the median does not cross the swing line";
    shown.clear();
    boxes.clear();
    dialogs.push_back([](QDialog &d) {
        d.findChild<QPushButton *>("Button1")->click();
        return d.result();
    });
    Click(cross.x(), cross.y(), Qt::RightButton);
    EXPECT_EQ(shown, std::vector<std::string>{"frmALsetup"});
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front().text);
    EXPECT_NE(chart->AndrewsLines[0], nullptr);
}

} // namespace
