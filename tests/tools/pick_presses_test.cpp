// Every pick and mode takes its own presses first. On a chart whose studies and systems all
// show, a press on each of their lines is made while each pick or mode runs: a tool being
// placed, the pitchfork's pivots, the retracement's corners, the DDS start, notes (a left press
// and a right press on a note), trend lines and a pane's line mode. The pick takes the press;
// no line's click runs, so no study message or setup dialog opens.
#include "chart/pick.h"
#include "core/keystate.h"
#include "studies/TMySTO.h"
#include "studies/dialogs/line_pane_dialogs.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A spot on a line that takes clicks.
struct Spot {
    std::string series;
    QPoint at;
};

// A pick or mode: started, given one press (and release) at a spot, checked for having taken
// it, and ended again.
struct PickCase {
    const char *name;
    std::function<void()> start;
    std::function<void(QPoint)> press;
    std::function<bool()> took;
    std::function<void()> end;
    // Presses only where the price pane shows: what the pick works on is drawn there only.
    bool pricePaneOnly = false;
};

struct PickPresses : tool_window::ToolWindow {
    // Clicks that reached a line's own click handler.
    std::shared_ptr<int> lineClicks = std::make_shared<int>(0);

    void SetUp() override
    {
        ToolWindow::SetUp();
        OpenChart();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        chart->Chart1->setFocus();
        QTest::keyClick(chart->Chart1, key, modifiers);
        QCoreApplication::processEvents();
    }
    void SetupThrough(const char *menu)
    {
        SetKeyOverrideForTesting(HeldKey::Shift, true);
        Trigger(menu);
        SetKeyOverrideForTesting(HeldKey::Shift, false);
    }
    void Drag(QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton)
    {
        Move(from.x(), from.y());
        Press(from.x(), from.y(), b);
        Move((from.x() + to.x()) / 2, (from.y() + to.y()) / 2,
             b == Qt::LeftButton ? Qt::LeftButton : Qt::RightButton);
        Move(to.x(), to.y(), b == Qt::LeftButton ? Qt::LeftButton : Qt::RightButton);
        Release(to.x(), to.y(), b);
    }

    // The menu items given, each chosen once: the studies on.
    void Show(std::initializer_list<const char *> menus)
    {
        for (const char *menu : menus)
            Trigger(menu);
        Settle();
    }

    // One spot on each shown line that takes clicks, inside the window of bars and the plot,
    // where the line itself is hit; each line's click counted as it runs.
    std::vector<Spot> Spots()
    {
        std::vector<Spot> spots;
        const charting::TRect plot = chart->Chart1->ChartRect();
        const double lo = chart->Chart1->BottomAxis->Minimum() + 8;
        const double hi = chart->Chart1->BottomAxis->Maximum() - 30;
        for (int s = 0; s < chart->Chart1->SeriesCount(); ++s) {
            charting::TChartSeries *series = chart->Chart1->Series(s);
            if (!series->OnClick || !series->Active() || series->Count() == 0 ||
                series->Name() == "BarSeries")
                continue;
            for (int i = series->Count() - 1; i >= 0; --i) {
                const double x = series->XValue(i);
                const QPoint p(series->CalcXPos(i), series->CalcYPos(i));
                if (x < lo || x > hi || !plot.Contains(p.x(), p.y()) ||
                    series->Clicked(p.x(), p.y()) < 0)
                    continue;
                spots.push_back(
                    {series->Name().empty() ? "series " + std::to_string(s) : series->Name(), p});
                break;
            }
            auto counted = series->OnClick;
            series->OnClick = [count = lineClicks,
                               counted](charting::TChartSeries *x, int i, charting::TMouseButton b,
                                        charting::TShiftState sh, int px, int py) {
                ++*count;
                counted(x, i, b, sh, px, py);
            };
        }
        return spots;
    }

    std::vector<PickCase> Picks(bool paneLines)
    {
        std::vector<PickCase> picks;
        auto click = [this](QPoint p) { Click(p.x(), p.y()); };
        picks.push_back({"a tool being placed", [this] { Trigger("Elliot1"); }, click,
                         [this] {
                             return !chart->ElliottWaves.empty() &&
                                    chart->ElliottWaves.Items.back() &&
                                    chart->ElliottWaves.Items.back()->PointCount == 1;
                         },
                         [this] {
                             chart::CancelPick(*chart);
                             chart->ElliottWaves.Clear();
                         }});
        picks.push_back({"the pitchfork's pivots", [this] { Trigger("AndrewsLines1"); }, click,
                         [this] {
                             return chart->AndrewsPick && chart->AndrewsLines.Items.back() &&
                                    chart->AndrewsLines.Items.back()->PickStep == 1;
                         },
                         [this] { chart::CancelPick(*chart); }});
        picks.push_back({"the retracement's corners", [this] { Key(Qt::Key_F); }, click,
                         [this] { return chart->FIBOn && !chart->FibPickState; },
                         [this] {
                             if (chart->FIBOn)
                                 Key(Qt::Key_F);
                         }});
        picks.push_back({"the DDS start", [this] { Trigger("SelectPoint51"); }, click,
                         // Its start bar taken (the system itself may find no configuration
                         // for the item and say so).
                         [this] { return !chart->DDSPick && chart->DDSX1 > 0; },
                         [this] {
                             if (chart->DDSOn)
                                 Trigger("SelectPoint51");
                         }});
        picks.push_back({"notes mode, left press", [this] { Trigger("Notes1"); }, click,
                         [this] {
                             return chart->Notes.size() == 1 &&
                                    shown == std::vector<std::string>{"NoteEdit"};
                         },
                         [this] {
                             Trigger("Notes1");
                             chart->Notes.clear();
                         }});
        picks.push_back({"notes mode, right press on a note", [this] { Trigger("Notes1"); },
                         [this](QPoint p) {
                             chart->AddNote(chart, 0, chart->Bars->XScreenToValue(p.x()),
                                            chart->Bars->YScreenToValue(p.y()), 0);
                             Settle();
                             Click(p.x(), p.y(), Qt::RightButton);
                         },
                         [this] { return shown.empty() && chart->Notes.size() == 1; },
                         [this] {
                             Trigger("Notes1");
                             chart->Notes.clear();
                         },
                         // A note shows over the price pane only, and is hit only there.
                         true});
        picks.push_back({"trend lines", [this] { Trigger("TrendLines1"); },
                         [this](QPoint p) { Drag(p, p + QPoint(40, 20)); },
                         [this] { return chart->ChartTool1->LineCount() == 1; },
                         [this] {
                             Trigger("TrendLines1");
                             chart->ChartTool1->ClearLines();
                         }});
        if (paneLines)
            picks.push_back({"the stochastic pane's line mode",
                             [this] {
                                 Answer<studies::TfrmSTOsetup>([](studies::TfrmSTOsetup &d) {
                                     QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
                                     return int(QDialog::Rejected);
                                 });
                                 SetupThrough("Stocastic1");
                             },
                             [this](QPoint p) { Drag(p, p + QPoint(40, 20)); },
                             [this] { return chart->MySTO->LineTool->LineCount() == 1; },
                             [this] {
                                 Answer<studies::TfrmSTOsetup>([](studies::TfrmSTOsetup &d) {
                                     QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
                                     return int(QDialog::Rejected);
                                 });
                                 SetupThrough("Stocastic1");
                                 chart->MySTO->LineTool->ClearLines();
                             }});
        return picks;
    }

    void PressEveryLineDuringEveryPick(bool paneLines)
    {
        const std::vector<Spot> spots = Spots();
        ASSERT_GE(spots.size(), 6u);
        // Without a pick, each spot's press goes to a line.
        for (const Spot &spot : spots) {
            const int before = *lineClicks;
            Click(spot.at.x(), spot.at.y());
            EXPECT_GT(*lineClicks, before) << spot.series;
        }
        boxes.clear();
        dialogs.clear();
        const int pricePaneBottom =
            chart->Chart1->LeftAxis->CalcYPosValue(chart->Chart1->LeftAxis->Minimum());
        for (const PickCase &pick : Picks(paneLines)) {
            for (const Spot &spot : spots) {
                if (pick.pricePaneOnly && spot.at.y() > pricePaneBottom)
                    continue;
                SCOPED_TRACE(std::string(pick.name) + " on " + spot.series);
                pick.start();
                ASSERT_TRUE(chart->ChartTool2->Active());
                shown.clear();
                boxes.clear();
                const int before = *lineClicks;
                pick.press(spot.at);
                EXPECT_EQ(*lineClicks, before);
                EXPECT_TRUE(pick.took());
                // No line's message (the DDS system may show its own).
                if (std::string(pick.name) != "the DDS start") {
                    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front().text);
                }
                pick.end();
                dialogs.clear();
                Settle();
                EXPECT_FALSE(chart::PickRunning(*chart));
            }
        }
    }
};

TEST_F(PickPresses, PriceStudiesSystemsAndThreePanes)
{
    dialogs.push_back([](QDialog &d) {
        d.findChild<QLineEdit *>("Edit1")->setText(QStringLiteral("0.5"));
        QTest::mouseClick(d.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        return d.result();
    });
    Show({"SwingSystem1", "MovingAverage11", "MovingAverage21", "BollingerBands1",
          "KeltnerChannel1", "Parabolic1", "Stocastic1", "VolumeandOI1", "RSI1"});
    ASSERT_TRUE(chart->SWINGOn && chart->PARAOn && chart->STOCHASTICOn && chart->RSIOn);
    PressEveryLineDuringEveryPick(true);
}

TEST_F(PickPresses, TheOtherPanesAndTheVolatilityStop)
{
    Show({"Volitility1", "DMI1", "MACD1", "CCI2", "ADX1", "momentumindex1", "MoneyFlowIndicator1"});
    ASSERT_TRUE(chart->VOLITOn && chart->DMIOn && chart->MACDOn && chart->MFIOn);
    PressEveryLineDuringEveryPick(false);
}

} // namespace
