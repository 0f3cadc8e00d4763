// What a chart stores of its drawing tools when it closes: a tool that can never be drawn (a
// wave of one point, placed or read back so) is dropped like a tool never placed; a tool that
// waits for bars not yet loaded (a pitchfork pivot after the last bar) is kept as it was and
// draws once those bars are there. Worked through real chart windows and their chart INI.
#include "core/files.h"
#include "core/ini.h"
#include "tests/tools/tool_kind_cases.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"

#include <QPushButton>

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

// A pitchfork whose third pivot lies after the last bar (and after the blank bars that follow
// it) is not drawn and is stored as it was; once the data reaches its date it draws.
TEST_F(StoredTools, APitchforkWaitsForTheBarsOfItsPivots)
{
    const std::string fork = "[Test Item AL00]\r\n"
                             "AndrewsLinesA Date=38300.5\r\nAndrewsLinesA Value=112\r\n"
                             "AndrewsLinesB Date=38131.5\r\nAndrewsLinesB Value=104\r\n"
                             "AndrewsLinesC Date=38100.5\r\nAndrewsLinesC Value=110\r\n";
    Put("[Test Item]\r\nANDREWSLINESCOUNT=1\r\n" + fork);
    OpenChart();
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    ASSERT_LT(chart->Bars->XLabel(chart->Bars->Count() - 1), "38300");
    EXPECT_EQ(Count(Grab(), kTool), 0);
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    EXPECT_EQ(Key("Test Item", "ANDREWSLINESCOUNT"), "1");
    for (const char *key : {"AndrewsLinesA Date", "AndrewsLinesB Date", "AndrewsLinesC Date"})
        EXPECT_NE(Key("Test Item AL00", key), "0") << key;
    EXPECT_EQ(Key("Test Item AL00", "AndrewsLinesA Date"), "38300.5");

    // A year of bars reaches the pivot: the pitchfork draws, and its lines are hit.
    fixture::Bars() = fixture::DailyBars(260);
    OpenChart();
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    const TMyAL &al = *chart->AndrewsLines[0];
    ASSERT_GT(al.Median->Count(), 0);
    EXPECT_GT(Count(Grab(), kTool), 50);
}

} // namespace
