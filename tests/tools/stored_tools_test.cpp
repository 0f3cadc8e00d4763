// What a chart stores of its drawing tools when it closes: a tool that can never be drawn (a
// wave of one point, placed or read back so) is dropped like a tool never placed; a tool that
// waits for bars not yet loaded (a pitchfork pivot after the last bar) is kept as it was and
// draws once those bars are there; a tool read with a point that no bar could carry is left out
// whole; an anchor clicked past the last blank bar is never stored as date 0. Worked through
// real chart windows and their chart INI.
#include "core/files.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "tests/tools/tool_kind_cases.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"

#include <QPushButton>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace tool_cases;

struct StoredTools : tool_window::ToolWindow {
    void SetUp() override
    {
        ToolWindow::SetUp();
        form->ElliottWaveColor = kToolRef;
        TIniFile settings(ProgramFile("ZV175.INI"));
        for (const char *key : {"Color", "ColorHL", "ColorW"})
            settings.WriteInteger("AndrewsLines", key, kToolRef);
    }
    QPoint P(At a) const { return {Px(a.bar), Py(a.height)}; }
    void Put(const std::string &text) { AtomicWriteFile(ProgramFile("TST.INI"), text); }
    std::string Key(const std::string &section, const std::string &key)
    {
        TIniFile ini(ProgramFile("TST.INI"));
        return ini.ReadString(section, key, "(none)");
    }
    bool HasSection(const std::string &section)
    {
        return Read("TST.INI").find("[" + section + "]") != std::string::npos;
    }
};

// The wave's clicks, as many as given, then the chart closed and opened again.
TEST_F(StoredTools, AWaveIsStoredOnlyWithASegment)
{
    const KindCase &wave = Kinds()[5];
    for (size_t clicks : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(clicks) + " clicks");
        OpenChart();
        Trigger(wave.menu);
        for (size_t i = 0; i < clicks; ++i) {
            const QPoint p = P(wave.presses[i]);
            Click(p.x(), p.y());
        }
        ASSERT_EQ(chart->ElliottWaves.size(), 1u);
        ReopenChart();
        if (clicks == 1) {
            // Nothing could show it, nor a right click find it: it is gone for good.
            EXPECT_EQ(Key("Test Item", "ELLIOTTWAVECount"), "0");
            EXPECT_FALSE(HasSection("Test Item ElliottWave00"));
            EXPECT_TRUE(chart->ElliottWaves.empty());
            EXPECT_EQ(Count(Grab(), kTool), 0);
        } else {
            EXPECT_EQ(Key("Test Item", "ELLIOTTWAVECount"), "1");
            ASSERT_EQ(chart->ElliottWaves.size(), 1u);
            EXPECT_GT(Count(Grab(), kTool), 20);
            // Its segment is hit: its dialog opens and removes it.
            dialogs.push_back([](QDialog &d) {
                d.findChild<QPushButton *>("Button2")->click();
                return d.result();
            });
            shown.clear();
            const QPoint first = P(wave.presses[0]);
            Click(first.x() + 5, first.y(), Qt::RightButton);
            EXPECT_EQ(shown, std::vector<std::string>{wave.dialog});
            ReopenChart();
            EXPECT_EQ(Key("Test Item", "ELLIOTTWAVECount"), "0");
        }
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
    }
}

// A wave read back with one point, as a file written before holds it, is dropped at the next
// close; the wave with two points beside it stays.
TEST_F(StoredTools, AStoredWaveOfOnePointIsDroppedAtTheClose)
{
    Put("[Test Item]\r\nELLIOTTWAVECount=2\r\n"
        "[Test Item ElliottWave00]\r\nElliottWaveColor=16711935\r\n"
        "ElliottWaveX0=38100\r\nElliottWaveY0=105\r\n"
        "[Test Item ElliottWave01]\r\nElliottWaveColor=16711935\r\n"
        "ElliottWaveX0=38100\r\nElliottWaveY0=105\r\nElliottWaveX1=38110\r\n"
        "ElliottWaveY1=110\r\n");
    OpenChart();
    ASSERT_EQ(chart->ElliottWaves.size(), 2u);
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    EXPECT_EQ(Key("Test Item", "ELLIOTTWAVECount"), "1");
    EXPECT_EQ(Key("Test Item ElliottWave00", "ElliottWaveX1"), "38110");
    EXPECT_FALSE(HasSection("Test Item ElliottWave01"));
}

// A pitchfork whose third pivot lies after the last bar and its spare blank bars: the chart
// makes the blank bars its date needs, the pitchfork draws on them and is stored as it was.
// One whose pivot lies further out than the blank bars a chart makes for stored dates is not
// drawn and is stored as it was; once the data reaches its date it draws.
TEST_F(StoredTools, APitchforkWaitsForTheBarsOfItsPivots)
{
    for (const char *pivot : {"38300.5", "60000.5"}) {
        SCOPED_TRACE(pivot);
        const bool withinReach = std::string(pivot) == "38300.5";
        const std::string fork = std::string("[Test Item AL00]\r\n") +
                                 "AndrewsLinesA Date=" + pivot +
                                 "\r\nAndrewsLinesA Value=112\r\n"
                                 "AndrewsLinesB Date=38131.5\r\nAndrewsLinesB Value=104\r\n"
                                 "AndrewsLinesC Date=38100.5\r\nAndrewsLinesC Value=110\r\n";
        Put("[Test Item]\r\nANDREWSLINESCOUNT=1\r\n" + fork);
        fixture::Bars() = fixture::DailyBars(120);
        OpenChart();
        ASSERT_EQ(chart->AndrewsLines.size(), 1u);
        const int count = chart->Bars->Count();
        if (withinReach) {
            // The blank bars reach the pivot's day and go on by the spare bars a load gives
            // its last bar.
            ASSERT_GT(count, 21);
            EXPECT_EQ(chart->Bars->XLabel(count - 21), "38300");
            ASSERT_GT(chart->AndrewsLines[0]->Median->Count(), 0);
            EXPECT_GT(Count(Grab(), kTool), 50);
        } else {
            EXPECT_EQ(chart->Bars->Count(), 140);
            EXPECT_EQ(Count(Grab(), kTool), 0);
        }
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        EXPECT_EQ(Key("Test Item", "ANDREWSLINESCOUNT"), "1");
        EXPECT_EQ(Key("Test Item AL00", "AndrewsLinesA Date"), pivot);
        EXPECT_EQ(Key("Test Item AL00", "AndrewsLinesB Date"), "38131.5");
        EXPECT_EQ(Key("Test Item AL00", "AndrewsLinesC Date"), "38100.5");
    }

    // A year of bars reaches the nearer pivot: the pitchfork draws, and its lines are hit.
    Put("[Test Item]\r\nANDREWSLINESCOUNT=1\r\n[Test Item AL00]\r\n"
        "AndrewsLinesA Date=38300.5\r\nAndrewsLinesA Value=112\r\n"
        "AndrewsLinesB Date=38131.5\r\nAndrewsLinesB Value=104\r\n"
        "AndrewsLinesC Date=38100.5\r\nAndrewsLinesC Value=110\r\n");
    fixture::Bars() = fixture::DailyBars(260);
    OpenChart();
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    const TMyAL &al = *chart->AndrewsLines[0];
    ASSERT_GT(al.Median->Count(), 0);
    EXPECT_GT(Count(Grab(), kTool), 50);
}

// Each kind's stored tool, whole, and then with one point that no bar could carry: a price or
// date beyond a double's range or a word for one, a date past the calendar. Such a tool is left
// out whole (not drawn from price 0, not kept unseen) and the close writes none of it back.
TEST_F(StoredTools, AToolWithAPointThatCannotStandIsLeftOutWholeAndNotWrittenBack)
{
    const std::string colour = std::to_string(kToolRef);
    auto points = [](const std::string &x, const std::string &y, int n) {
        std::string text;
        for (int k = 1; k <= n; ++k)
            text += x + std::to_string(k) + "=" + std::to_string(38010 + 15 * k) + "\r\n" + y +
                    std::to_string(k) + "=" + std::to_string(100 + 4 * k) + "\r\n";
        return text;
    };
    std::string wave = "ElliottWaveColor=" + colour + "\r\n";
    for (int k = 0; k < 6; ++k)
        wave += "ElliottWaveX" + std::to_string(k) + "=" + std::to_string(38010 + 10 * k) +
                "\r\nElliottWaveY" + std::to_string(k) + "=" + std::to_string(100 + 5 * (k % 2)) +
                "\r\n";
    const std::string fork =
        "AndrewsLinesA Date=38040.5\r\nAndrewsLinesA Value=112\r\nAndrewsLinesB Date=38060.5\r\n"
        "AndrewsLinesB Value=104\r\nAndrewsLinesC Date=38080.5\r\nAndrewsLinesC Value=110\r\n";
    struct Case {
        const char *section; // after the chart's own section name
        const char *countKey;
        std::string keys;
        const char *key; // the point spoiled
        const char *value;
        size_t (*count)(const TMDIChild &);
    } cases[] = {
        {"FT00", "FIBTIMECOUNT",
         points("FIBTIMEX", "FIBTIMEY", 2) + "FIBTIMEColor=" + colour + "\r\n", "FIBTIMEY1",
         "1e400", [](const TMDIChild &c) { return c.FibTimes.size(); }},
        {"2FT00", "FIBTIME2COUNT", points("FIBTIMEX", "FIBTIMEY", 2), "FIBTIMEX1", "inf",
         [](const TMDIChild &c) { return c.FibTimes2.size(); }},
        {"3FT00", "FIBTIME3COUNT", points("FIBTIMEX", "FIBTIMEY", 2), "FIBTIMEX2", "2958466",
         [](const TMDIChild &c) { return c.FibTimes3.size(); }},
        {"FP00", "FIBPRICECOUNT",
         points("FIBPRICEX", "FIBPRICEY", 2) + "UseFibPricePoint=2\r\nFIBPRICEColor=" + colour +
             "\r\n",
         "FIBPRICEX2", "99999999", [](const TMDIChild &c) { return c.FibPrices.size(); }},
        {"FPext00", "FIBPRICEextCOUNT",
         points("FIBPRICEextX", "FIBPRICEextY", 2) + "FIBPRICEextColor=" + colour +
             "\r\nUseFibPriceExtPoint=2\r\n",
         "FIBPRICEextY2", "1e300", [](const TMDIChild &c) { return c.FibPriceExts.size(); }},
        {"ElliottWave00", "ELLIOTTWAVECount", wave, "ElliottWaveX3", "nan",
         [](const TMDIChild &c) { return c.ElliottWaves.size(); }},
        {"FAPP00", "FIBAPPCOUNT",
         points("FibAPPX", "FibAPPY", 3) + "FibAPPPoint=3\r\nFibAPPColor=" + colour + "\r\n",
         "FibAPPY2", "-1e309", [](const TMDIChild &c) { return c.FibAPPs.size(); }},
        {"FATP00", "FIBATPCOUNT",
         points("FibATPX", "FibATPY", 4) + "FibATPPoint=3\r\nFibATPColor=" + colour + "\r\n",
         "FibATPX4", "3e9", [](const TMDIChild &c) { return c.FibATPs.size(); }},
        {"FEXT00", "FIBEXTCOUNT",
         points("FibEXTX", "FibEXTY", 4) + "FibEXTPoint=2\r\nFibEXTColor=" + colour + "\r\n",
         "FibEXTY1", "-inf", [](const TMDIChild &c) { return c.FibEXTs.size(); }},
        {"AL00", "ANDREWSLINESCOUNT", fork, "AndrewsLinesA Date", "99999999",
         [](const TMDIChild &c) { return c.AndrewsLines.size(); }},
        // A pivot dated 0 (as a pivot clicked past the bars was once stored) or a word lies on
        // no bar of any chart.
        {"AL00", "ANDREWSLINESCOUNT", fork, "AndrewsLinesB Date", "0",
         [](const TMDIChild &c) { return c.AndrewsLines.size(); }},
        {"AL00", "ANDREWSLINESCOUNT", fork, "AndrewsLinesC Date", "Corn",
         [](const TMDIChild &c) { return c.AndrewsLines.size(); }},
    };
    for (const Case &c : cases) {
        const std::string section = std::string("Test Item ") + c.section;
        for (bool spoiled : {false, true}) {
            SCOPED_TRACE(std::string(c.section) + (spoiled ? " spoiled: " : " whole: ") + c.key +
                         "=" + c.value);
            std::string keys = c.keys;
            if (spoiled) {
                const std::string key = std::string(c.key) + "=";
                const size_t at = keys.find(key);
                ASSERT_NE(at, std::string::npos);
                keys.replace(at + key.size(), keys.find('\r', at) - at - key.size(), c.value);
            }
            Put("[Test Item]\r\n" + std::string(c.countKey) + "=1\r\n[" + section + "]\r\n" + keys);
            OpenChart();
            EXPECT_EQ(c.count(*chart), spoiled ? 0u : 1u);
            if (spoiled) {
                EXPECT_EQ(Count(Grab(), kTool), 0);
            }
            form->MdiArea->closeAllSubWindows();
            QCoreApplication::processEvents();
            EXPECT_EQ(Key("Test Item", c.countKey), spoiled ? "0" : "1");
            EXPECT_EQ(HasSection(section), !spoiled);
            if (!spoiled) {
                EXPECT_NE(Key(section, c.key), "0");
            }
        }
    }
}

// An anchor pressed past the last blank bar, where no bar has a date, fixes nothing: the
// prompt stays for it, and the next press on a bar places it. Dragged past the bars, the
// anchor keeps the date of the last bar it was on. No anchor is ever stored as date 0.
TEST_F(StoredTools, AnAnchorPressedPastTheLastBarIsNeverStoredAsZero)
{
    struct Case {
        size_t kind; // in Kinds()
        std::vector<const char *> keys;
        bool drag; // the last point dragged past the bars instead of pressed there
    } cases[] = {
        {3, {"FIBPRICEX1", "FIBPRICEX2"}, false},
        {3, {"FIBPRICEX1", "FIBPRICEX2"}, true},
        {4, {"FIBPRICEextX1", "FIBPRICEextX2"}, false},
        {6, {"FibAPPX1", "FibAPPX2", "FibAPPX3"}, false},
        {5,
         {"ElliottWaveX0", "ElliottWaveX1", "ElliottWaveX2", "ElliottWaveX3", "ElliottWaveX4",
          "ElliottWaveX5"},
         false},
    };
    for (const Case &k : cases) {
        const KindCase &kind = Kinds()[k.kind];
        SCOPED_TRACE(std::string(kind.menu) + (k.drag ? " dragged" : " pressed"));
        OpenChart();
        Trigger(kind.menu);
        const int past = XOf(chart->Bars->Count() + 1.5);
        ASSERT_LT(past, chart->Chart1->width());
        ASSERT_EQ(chart->BarToDateTime(chart->Bars->XScreenToValue(past)), 0);
        for (size_t i = 0; i < kind.presses.size(); ++i) {
            const QPoint p = P(kind.presses[i]);
            const bool last = i + 1 == kind.presses.size();
            if (last && k.drag) {
                Move(p.x(), p.y());
                Press(p.x(), p.y());
                Move((p.x() + past) / 2, p.y(), Qt::LeftButton);
                Move(past, p.y(), Qt::LeftButton);
                Release(past, p.y());
                continue;
            }
            // Every press first past the bars: nothing is fixed, the prompt stays.
            const std::string prompt = chart->ChartTool2->Text();
            Click(past, p.y());
            EXPECT_EQ(chart->ChartTool2->Text(), prompt) << "press " << i;
            Click(p.x(), p.y());
        }
        EXPECT_FALSE(chart->ChartTool2->Active());
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        const std::string section = std::string("Test Item ") + (k.kind == 3   ? "FP00"
                                                                 : k.kind == 4 ? "FPext00"
                                                                 : k.kind == 6 ? "FAPP00"
                                                                               : "ElliottWave00");
        for (const char *key : k.keys) {
            const std::string v = Key(section, key);
            EXPECT_GT(TextToDouble(v), 37990) << key << "=" << v << "\n" << Read("TST.INI");
        }
    }
}

// The chart's view ends half a bar right of its last bar's middle, at the price axis's edge. A
// pitchfork pivot pressed or dragged into that last half bar or onto the edge lies on the last
// bar: it is drawn there and stored with that bar's date, and comes back so. A press right of
// the edge, on the price axis, fixes no pivot (the prompt stays); a pivot dragged there keeps
// its date and takes the price. No pivot is ever stored as date 0.
TEST_F(StoredTools, APitchforkPivotAtTheRightEdgeLiesOnTheLastBar)
{
    struct Case {
        const char *name;
        double position; // bar position of the pixel, from the bar count
        bool drag;
    } cases[] = {
        {"pressed in the last half bar", -0.25, false},
        {"pressed on the price axis's edge", 0, false},
        {"dragged into the last half bar", -0.25, true},
        {"dragged onto the price axis's edge", 0, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        OpenChart();
        Trigger("LastDate1");
        Settle();
        const int count = chart->Bars->Count();
        ASSERT_DOUBLE_EQ(chart->Chart1->BottomAxis->Maximum(), count);
        const int edge = XOf(count + k.position);
        ASSERT_LE(edge, chart->Chart1->ChartRect().Right);
        const int beyond = chart->Chart1->ChartRect().Right + 2;
        ASSERT_EQ(chart->BarToDateTime(chart->Bars->XScreenToValue(edge) + 0.5), 0)
            << "the pixel rounds to a bar of the chart";
        const TDateTime last = chart->BarToDateTime(count - 1 + 0.5);
        ASSERT_GT(last, 0);

        dialogs.push_back([](QDialog &d) {
            d.findChild<QPushButton *>("Button1")->click();
            return d.result();
        });
        Trigger("AndrewsLines1");
        Click(Px(10), Py(0.7));
        Click(Px(30), Py(0.3));
        const TMyAL &t = *chart->AndrewsLines.Items.back();
        if (!k.drag) {
            Click(beyond, Py(0.6));
            EXPECT_EQ(t.PickStep, 2);
            EXPECT_EQ(chart->ChartTool2->Text(), "Andrews Lines Setup - Select third pivot ");
            Click(edge, Py(0.6));
            ASSERT_FALSE(chart->AndrewsPick);
            EXPECT_EQ(t.DateA, last);
            EXPECT_EQ(t.BarA, count - 1);
        } else {
            Click(Px(45), Py(0.6));
            ASSERT_FALSE(chart->AndrewsPick);
            // A (the later pivot) starts the later parallel: its handle is dragged to the edge,
            // and then on onto the price axis.
            for (const int to : {edge, beyond}) {
                const QPoint from = Start(*t.LateParallel), end = Start(*t.LateParallel, 1);
                Click((from.x() + end.x()) / 2, (from.y() + end.y()) / 2);
                ASSERT_TRUE(t.Armed());
                Press(from.x(), from.y());
                Move((from.x() + to) / 2, Py(0.55), Qt::LeftButton);
                Move(to, Py(0.5), Qt::LeftButton);
                Release(to, Py(0.5));
                ASSERT_FALSE(t.Armed());
                // After a drag B is the later pivot.
                EXPECT_EQ(t.DateB, last);
                EXPECT_EQ(t.BarB, count - 1);
                EXPECT_NEAR(t.PriceB, chart->Bars->YScreenToValue(Py(0.5)), 1e-9);
            }
        }
        ASSERT_GT(t.Median->Count(), 0);
        EXPECT_GT(Count(Grab(), kTool), 50);

        ReopenChart();
        for (const char *key : {"AndrewsLinesA Date", "AndrewsLinesB Date", "AndrewsLinesC Date"})
            EXPECT_GT(TextToDouble(Key("Test Item AL00", key)), 37990) << key;
        const char *later = k.drag ? "AndrewsLinesB Date" : "AndrewsLinesA Date";
        EXPECT_EQ(std::trunc(TextToDouble(Key("Test Item AL00", later))), std::trunc(last));
        ASSERT_EQ(chart->AndrewsLines.size(), 1u);
        const TMyAL &back = *chart->AndrewsLines[0];
        EXPECT_EQ(k.drag ? back.BarB : back.BarA, count - 1);
        EXPECT_GT(Count(Grab(), kTool), 50);
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        AtomicWriteFile(ProgramFile("TST.INI"), "");
    }
}

} // namespace
