// The kind tables: a study, a tool list and a command that the chart window and the main window
// have never heard of are created, computed, drawn, saved, freed and run through their rows
// alone.
#include "chart/kinds.h"
#include "chart_test_support.h"
#include "shell/command_table.h"
#include "shell/data_types.h"

#include <QAction>

#include <string>
#include <vector>

namespace
{
const std::string kLine = ItemLine("EMINI SP", "ES");

// A reader of ten weekday bars for any item.
int barsHandedOut = 0;
int FakeOpen(const char *, int)
{
    barsHandedOut = 0;
    return 1;
}
int FakeRead(ReaderBar *bar)
{
    if (barsHandedOut >= 10)
        return 0;
    *bar = ReaderBar{};
    bar->year = 2004;
    bar->month = 1;
    bar->day = 5 + barsHandedOut % 5 + 7 * (barsHandedOut / 5);
    bar->date = bar->year * 10000 + bar->month * 100 + bar->day;
    bar->open = bar->low = 100;
    bar->high = bar->close = 101;
    ++barsHandedOut;
    return 1;
}
void FakeClose() {}

// What the throwaway rows were asked to do, in order.
std::vector<std::string> calls;
bool extraFlag = false;

StudyKind ExtraStudy(const std::string &key, double order)
{
    StudyKind k;
    k.key = key;
    k.order = order;
    k.flag = [](TMDIChild &) -> bool & { return extraFlag; };
    k.create = [key](TMDIChild &) { calls.push_back("create " + key); };
    k.calculate = [key](TMDIChild &) { calls.push_back("calculate " + key); };
    k.clear = [key](TMDIChild &) { calls.push_back("clear " + key); };
    k.fitPriceAxis = [](TMDIChild &, int, int, double &, double &high) { high = 1e6; };
    k.afterDraw = [key](TMDIChild &) { calls.push_back("draw " + key); };
    return k;
}

struct KindTablesTest : ChartWindowTest {
    void SetUp() override
    {
        ChartWindowTest::SetUp();
        ReaderTable = TReaderTable{};
        ReaderTable.OpenComm = FakeOpen;
        ReaderTable.ReadComm = FakeRead;
        ReaderTable.CloseComm = FakeClose;
        calls.clear();
        extraFlag = false;
    }
    void TearDown() override
    {
        ChartWindowTest::TearDown();
        ReaderTable = TReaderTable{};
        InstallProgram(); // the program's own tables again, without the throwaway rows
    }
    std::string Chart(const std::string &keys)
    {
        return "[EMINI SP]\r\n" + keys;
    }
    static void Paint(TMDIChild *chart)
    {
        chart->resize(800, 500);
        chart->Chart1->Repaint();
        QCoreApplication::processEvents();
        (void)chart->Chart1->grab();
    }
};

std::vector<std::string> Matching(const std::string &prefix)
{
    std::vector<std::string> out;
    for (const auto &c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}
} // namespace

TEST_F(KindTablesTest, NewStudyKindIsReadCreatedComputedDrawnSavedAndFreed)
{
    InstallStudyKind(ExtraStudy("ZZSTUDY", kind_order::MA1 + 1));
    Put("ES.INI", Chart("ZZSTUDY=1\r\n"));
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(extraFlag);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "create ZZSTUDY");
    EXPECT_FALSE(Matching("calculate ZZSTUDY").empty());
    // Its price-axis fit was asked for: the axis reaches what it drew.
    EXPECT_GE(chart->Chart1->RightAxis->Maximum(), 1e6);
    Paint(chart);
    EXPECT_FALSE(Matching("draw ZZSTUDY").empty());

    // Written anew, the key stands after the study keys the file format places by hand.
    DeleteFile(P("ES.INI"));
    Close(chart);
    EXPECT_EQ(calls.back(), "clear ZZSTUDY");
    const std::string saved = Slurp("ES.INI");
    const size_t mfi = saved.find("MFI=");
    const size_t extra = saved.find("ZZSTUDY=1");
    ASSERT_NE(extra, std::string::npos);
    EXPECT_LT(mfi, extra);
    EXPECT_LT(extra, saved.find("ThisMaxP="));
    // Each flag once: the placed ones at their place only, the new one after them only.
    for (const char *key : {"\nRSI=", "\nMFI=", "\nZZSTUDY="}) {
        SCOPED_TRACE(key);
        const size_t at = saved.find(key);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(saved.find(key, at + 1), std::string::npos);
    }
}

TEST_F(KindTablesTest, StudiesAndComputingToolListsRunInTheirOrder)
{
    InstallStudyKind(ExtraStudy("ZZLATE", kind_order::MoneyFlow + 1));
    InstallStudyKind(ExtraStudy("ZZEARLY", kind_order::JolvProjection - 1));
    ToolKind tool = *FindToolKind("ANDREWSLINESCOUNT");
    tool.calculate = [](TMDIChild &) { calls.push_back("calculate pitchforks"); };
    InstallToolKind(tool);
    Put("ES.INI", Chart("ZZLATE=1\r\nZZEARLY=1\r\n"));
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(Matching("calculate"),
              (std::vector<std::string>{"calculate ZZEARLY", "calculate pitchforks",
                                        "calculate ZZLATE"}));
    EXPECT_EQ(Matching("create"), (std::vector<std::string>{"create ZZEARLY", "create ZZLATE"}));
    Close(chart);
}

TEST_F(KindTablesTest, NewToolListIsReadSavedAndFreedThroughItsRow)
{
    // A list row of its own over the pitchfork list, under another count key and section name.
    ToolKind tool = *FindToolKind("ANDREWSLINESCOUNT");
    tool.name = "Extra";
    tool.countKey = "ZZTOOLCOUNT";
    tool.sectionFormat = "%s ZZ%02d";
    int drawn = 0;
    tool.draw = [&drawn](TMDIChild &) { ++drawn; };
    InstallToolKind(tool);
    Put("ES.INI", Chart("ZZTOOLCOUNT=1\r\n") +
                      "[EMINI SP ZZ00]\r\nAndrewsLinesA Date=38000\r\nAndrewsLinesB Date=38010\r\n"
                      "AndrewsLinesC Date=38020\r\nAndrewsLines WarnNum=2\r\n");
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    EXPECT_EQ(chart->AndrewsLines[0]->WarnNum, 2);
    Paint(chart);
    EXPECT_GT(drawn, 0);
    // Written anew: its count and its section come from its row, its count after the lists
    // the file format places by hand.
    DeleteFile(P("ES.INI"));
    Close(chart);
    const std::string saved = Slurp("ES.INI");
    const size_t count = saved.find("ZZTOOLCOUNT=1");
    ASSERT_NE(count, std::string::npos) << saved;
    EXPECT_LT(saved.find("ANDREWSLINESCOUNT="), count);
    EXPECT_LT(count, saved.find("STOCHASTIC="));
    EXPECT_EQ(saved.find("ZZTOOLCOUNT=", count + 1), std::string::npos);
    const size_t section = saved.find("[EMINI SP ZZ00]");
    ASSERT_NE(section, std::string::npos) << saved;
    EXPECT_NE(saved.find("AndrewsLinesA Date=38000", section), std::string::npos) << saved;
}

TEST_F(KindTablesTest, InstalledCommandRunsFromItsMenuItemAndButton)
{
    int runs = 0;
    InstallCommand({"TestCascade", {"WindowCascadeItem"}, {"ToolButton8"},
                    [&runs](TMainForm &) { ++runs; }});
    form->BindInstalledCommands();
    form->Menu("WindowCascadeItem")->Action()->trigger();
    form->Button("ToolButton8")->Click();
    EXPECT_EQ(runs, 2);
    // A failing command reaches the application's error box and leaves the window usable.
    InstallCommand({"TestCascade", {"WindowCascadeItem"}, {}, [](TMainForm &) {
                        throw std::runtime_error("Cascade failed");
                    }});
    form->Menu("WindowCascadeItem")->Action()->trigger();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("Cascade failed"), std::string::npos);
    ClearCommands();
}
