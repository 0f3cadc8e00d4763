// Saving a chart window: the exact sections it writes, the tool-list renumbering, the naming
// modes, a full round trip through the opening, Escape, and failed writes that must leave the
// previous files whole.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/live_symbol_stop.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/numfmt.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/program_test.h"
#include "tools/all_tools.h"
#include "ui/messagebox.h"
#include "ui/mru.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{

// The result of ReadWholeFile is dropped, so for a file that cannot be read the caller gets
// whatever the call left in s, which starts empty. Tests that care whether a file exists ask
// FileExists separately.
std::string Slurp(const std::string &path)
{
    std::string s;
    ReadWholeFile(path, s);
    return s;
}

// The lines of one section as the file holds them, header included, up to its blank line.
std::string SectionText(const std::string &fileText, const std::string &section)
{
    // The closing bracket and the line break are part of the search text, so a section name cannot
    // match a longer one that begins with it: looking for "XYZ" does not stop at "[XYZ
    // ElliottWave00]".
    const std::string header = "[" + section + "]\r\n";
    const size_t start = fileText.find(header);
    // A missing section gives an empty string, which a test can compare with "" to show that the
    // section was not written.
    if (start == std::string::npos)
        return {};
    const size_t end = fileText.find("\r\n\r\n", start);
    // The search stops at the line break of the section's last line, and the 2 added keeps that
    // break while dropping the blank line. For "[A]", "K=1" and a blank line, start is 0 and end
    // is 8, so 10 characters come back: two whole lines. Without a blank line the section runs to
    // the end of the file.
    return fileText.substr(start, end == std::string::npos ? std::string::npos : end + 2 - start);
}

// An item line: the name in columns 1 to 20, a blank, then the symbol.
std::string ItemLine(const std::string &name, const std::string &symbol)
{
    std::string line = name;
    // resize both pads and cuts: "WHEAT" gets 15 blanks, which puts its symbol in column 22, and a
    // name over 20 characters loses its tail. An empty name gives 21 blanks before the symbol.
    line.resize(20, ' ');
    return line + " " + symbol;
}

// Fixture for the save tests: a temporary program folder, a main window, the chart windows opened
// so far and the message boxes raised. A test opens a chart with Open, changes its fields
// directly, runs the save with Close and then reads the files back through P.
struct ChartSaveTest : ::testing::Test {
    QTemporaryDir dir;
    std::vector<MessageBoxRequest> boxes;
    std::unique_ptr<TMainForm> main;
    std::vector<std::unique_ptr<TMDIChild>> charts;

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString());
        DataType = -1;
        ResetLevelTables();
        // The hook records the request and answers IDOK, so a test can count the boxes and read
        // their texts. It captures this fixture, so TearDown has to take it out again before the
        // fixture is destroyed.
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            return IDOK;
        });
        main = std::make_unique<TMainForm>();
        DataType = 4;
        // Colours that new tools start with. The Elliott wave test relies on this: it sets no
        // colour on its wave and expects ElliottWaveColor=65535 in the file.
        main->ElliottWaveColor = 65535;
        main->FibTimeColor = main->FibTime2Color = main->FibTime3Color = 255;
        main->FibPriceColor = main->FibPriceExtColor = 255;
        main->FibAppColor = main->FibAtpColor = main->FibExtColor = 255;
        // An opened chart takes its WorM from this mode, whatever its file holds: the round trip
        // stores 2 and expects 1 after the opening.
        main->ColorLinesMode = 1;
    }
    // The charts go before the main window because they were built with a pointer to it. The rest
    // is program-wide state that would leak into the next test. It is reset here and not in the
    // test bodies because a failed ASSERT leaves a body early, while TearDown still runs.
    void TearDown() override
    {
        charts.clear();
        main.reset();
        SetMessageBoxHook(nullptr);
        SetLiveSymbolStopHandler(nullptr);
        ClearKeyOverrides();
        SetAtomicWriteFailureForTesting(-1);
        JolvReportRunning = TciReportRunning = ZarvoPlusReportRunning = false;
        DataType = -1;
    }
    // Adds no separator of its own, so it counts on ProgramFolder ending in one.
    std::string P(const std::string &name) const { return ProgramFolder() + name; }

    // A chart window opened from its chart INI files, as the main window opens one.
    TMDIChild &Open(const std::string &line, const std::string &period = "")
    {
        // The line is an item of the item list, as every combo box line is (the load finds it).
        if (!main->ItemList)
            main->ItemList = std::make_unique<TStringList>();
        // Tests open the same line more than once, and this check keeps it a single entry in the
        // item list.
        if (main->ItemList->IndexOf(line) < 0)
            main->ItemList->Add(line);
        // The item and the period reach the chart through the main window, not as constructor
        // arguments, so the combo box selection and PendingPeriod must be in place before the
        // window is built and shown.
        main->ComboBox1->clear();
        main->ComboBox1->addItem(ToQString(line));
        main->ComboBox1->setCurrentIndex(0);
        main->PendingPeriod = period;
        // The vector owns the windows through pointers, so the returned reference stays good when
        // later calls make the vector grow. The round trip needs this, as it compares an earlier
        // chart with a later one. The reference ends with pop_back or clear.
        charts.push_back(std::make_unique<TMDIChild>(main.get()));
        TMDIChild &c = *charts.back();
        c.setWindowTitle(ToQString(line));
        c.FormShow(&c);
        return c;
    }
    // Runs the close query, where the save happens, and returns its verdict: false means that the
    // window has to stay open. The window object is not destroyed, so its fields can still be
    // examined afterwards.
    static bool Close(TMDIChild &c)
    {
        bool canClose = true;
        c.FormCloseQuery(&c, canClose);
        return canClose;
    }
    // The list holds whole item lines, so pass the same text that was given to Open, padding
    // included.
    bool InWindowList(const std::string &name) const
    {
        const auto &items = main->OvcMenuMRU1->Items();
        return std::find(items.begin(), items.end(), name) != items.end();
    }
};

// Builds the expected level rows from..to, both ends included, as two keys per row: {1, "50"} at
// index 1 becomes UseThisOne1=1 and UseThisValue1=50. rows needs at least to + 1 entries, since
// the index is not checked.
std::string Rows(int from, int to, const std::vector<std::pair<int, std::string>> &rows)
{
    std::string out;
    for (int i = from; i <= to; ++i) {
        const auto &r = rows[static_cast<size_t>(i)];
        out += "UseThisOne" + std::to_string(i) + "=" + std::to_string(r.first) + "\r\n";
        out += "UseThisValue" + std::to_string(i) + "=" + r.second + "\r\n";
    }
    return out;
}

// The comparison covers key order and number format as well as values, so reordering the writes
// fails here even if the file would still load.
TEST_F(ChartSaveTest, PriceToolSectionsComeOutByteForByte)
{
    TMDIChild &c = Open(ItemLine("WHEAT", "W"));
    auto retracement = MakeKind<TMyFIBPRICE>(&c);
    retracement->X1 = 38061.3125;
    retracement->Y1 = 312.25;
    retracement->X2 = 38090.5;
    retracement->Y2 = 287.75;
    retracement->Point = 2;
    retracement->Color = 255;
    // Three values are given for fifteen rows. The other twelve come out as 0 in both keys, which
    // is why the expected rows start from {0, "0"}.
    retracement->Use = {true, true, true};
    retracement->Levels = {38.2f, 50, 61.8f};
    auto extension = MakeKind<TMyFIBPRICEext>(&c);
    extension->X1 = retracement->X1;
    extension->Y1 = retracement->Y1;
    extension->X2 = retracement->X2;
    extension->Y2 = retracement->Y2;
    extension->Point = 2;
    extension->Color = 255;
    extension->Use = retracement->Use;
    extension->Levels = retracement->Levels;
    c.FibPrices.Items.push_back(std::move(retracement));
    c.FibPriceExts.Items.push_back(std::move(extension));
    ASSERT_TRUE(Close(c));

    std::vector<std::pair<int, std::string>> rows(15, {0, "0"});
    // Levels are floats and are written with 15 significant digits, so the nearest float to 38.2
    // shows as 38.2000007629395 and that to 61.8 as 61.7999992370605. 50 is exact in binary and
    // stays short.
    rows[0] = {1, "38.2000007629395"};
    rows[1] = {1, "50"};
    rows[2] = {1, "61.7999992370605"};
    const std::string text = Slurp(P("W.INI"));
    EXPECT_EQ(SectionText(text, "WHEAT FP00"), "[WHEAT FP00]\r\n"
                                               "FIBPRICEX1=38061.3125\r\n"
                                               "FIBPRICEY1=312.25\r\n"
                                               "FIBPRICEX2=38090.5\r\n"
                                               "FIBPRICEY2=287.75\r\n"
                                               "UseFibPricePoint=2\r\n"
                                               "FIBPRICEColor=255\r\n" +
                                                   Rows(0, 14, rows));
    // The extension section has its colour before its point, the reverse of the FP section above,
    // and its point key is spelled UseFibPriceExtPoint.
    EXPECT_EQ(SectionText(text, "WHEAT FPext00"), "[WHEAT FPext00]\r\n"
                                                  "FIBPRICEextX1=38061.3125\r\n"
                                                  "FIBPRICEextY1=312.25\r\n"
                                                  "FIBPRICEextX2=38090.5\r\n"
                                                  "FIBPRICEextY2=287.75\r\n"
                                                  "FIBPRICEextColor=255\r\n"
                                                  "UseFibPriceExtPoint=2\r\n" +
                                                      Rows(0, 14, rows));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChartSaveTest, ElliottWaveSectionComesOutByteForByte)
{
    TMDIChild &c = Open(ItemLine("XYZ", "XYZ"));
    auto wave = MakeKind<TMyELLIOTTWAVE>(&c);
    // The last date and the last price already have 15 significant digits, the most the writer
    // puts out, so they show that nothing is cut or rounded. The values before them are exact in
    // binary.
    const double x[] = {37991, 38006.25, 38019.5, 38035, 38047.75, 38061.2147239264};
    const double y[] = {100.5, 112.875, 105.25, 131.4375, 122, 138.363636363636};
    for (size_t k = 0; k < 6; ++k) {
        wave->X[k] = x[k];
        wave->Y[k] = y[k];
    }
    c.ElliottWaves.Items.push_back(std::move(wave));
    ASSERT_TRUE(Close(c));

    const std::string text = Slurp(P("XYZ.INI"));
    EXPECT_EQ(SectionText(text, "XYZ ElliottWave00"), "[XYZ ElliottWave00]\r\n"
                                                      "ElliottWaveColor=65535\r\n"
                                                      "ElliottWaveX0=37991\r\n"
                                                      "ElliottWaveY0=100.5\r\n"
                                                      "ElliottWaveX1=38006.25\r\n"
                                                      "ElliottWaveY1=112.875\r\n"
                                                      "ElliottWaveX2=38019.5\r\n"
                                                      "ElliottWaveY2=105.25\r\n"
                                                      "ElliottWaveX3=38035\r\n"
                                                      "ElliottWaveY3=131.4375\r\n"
                                                      "ElliottWaveX4=38047.75\r\n"
                                                      "ElliottWaveY4=122\r\n"
                                                      "ElliottWaveX5=38061.2147239264\r\n"
                                                      "ElliottWaveY5=138.363636363636\r\n");
    // The count of a list is kept in the chart's main section, not in the tool's own. Here the
    // name and the symbol are both XYZ; in general the section follows the name and the file
    // follows the symbol.
    TMemIniFile ini(P("XYZ.INI"));
    EXPECT_EQ(ini.ReadString("XYZ", "ELLIOTTWAVECount", ""), "1");
}

TEST_F(ChartSaveTest, TimeToolSectionsOfBothListsHoldTheSameLines)
{
    TMDIChild &c = Open(ItemLine("SP", "SP"));
    // Both lists get identical tools, so a single expected body serves for the two sections and
    // just the headers differ, 2FT against 3FT.
    for (auto *list : {&c.FibTimes2, &c.FibTimes3}) {
        auto tool = MakeKind<TMyFIBTIME>(&c, 255, FIBtime2.use, FIBtime2.level);
        tool->X1 = tool->X2 = 38061.4381944444;
        tool->Y1 = 1234.5;
        tool->Y2 = 1220.25;
        // A row that is switched off but still has a level: the file must keep the -3 beside the
        // 0, so that switching the row on later finds its value.
        tool->Use[14] = false;
        tool->Levels[14] = -3;
        list->Items.push_back(std::move(tool));
    }
    ASSERT_TRUE(Close(c));

    std::vector<std::pair<int, std::string>> rows(15, {0, "0"});
    const char *levels[] = {"5", "8", "13", "21", "34", "55", "89", "144", "233"};
    // The first nine rows are the defaults taken from FIBtime2, all switched on. Rows 9 to 13 stay
    // at 0.
    for (size_t i = 0; i < 9; ++i)
        rows[i] = {1, levels[i]};
    rows[14] = {0, "-3"};
    const std::string body = "FIBTIMEX1=38061.4381944444\r\n"
                             "FIBTIMEY1=1234.5\r\n"
                             "FIBTIMEX2=38061.4381944444\r\n"
                             "FIBTIMEY2=1220.25\r\n"
                             "FIBTIMEColor=255\r\n" +
                             Rows(0, 14, rows);
    const std::string text = Slurp(P("SP.INI"));
    EXPECT_EQ(SectionText(text, "SP 2FT00"), "[SP 2FT00]\r\n" + body);
    EXPECT_EQ(SectionText(text, "SP 3FT00"), "[SP 3FT00]\r\n" + body);
    // The FibTimes list was left empty, so it has no section. The search cannot mistake "[SP
    // 2FT00]" for this one, because it includes the opening bracket and the blank.
    EXPECT_EQ(SectionText(text, "SP FT00"), "");
}

// A tool chosen and never placed has no point: it is not written, and the count keys say so.
// One of each list with its first point only is written, so that only the pointless ones go.
TEST_F(ChartSaveTest, ToolsNeverPlacedAreNotWritten)
{
    TMDIChild &c = Open(ItemLine("XYZ", "XYZ"));
    c.ElliottWaves.Items.push_back(MakeKind<TMyELLIOTTWAVE>(&c));
    c.FibAPPs.Items.push_back(MakeKind<TMyFibAPP>(&c));
    c.FibATPs.Items.push_back(MakeKind<TMyFibATP>(&c));
    c.AndrewsLines.Items.push_back(MakeKind<TMyAL>(&c));
    c.FibPrices.Items.push_back(MakeKind<TMyFIBPRICE>(&c));
    // For the price tool the state of waiting for its first point is set through these flags. The
    // other unplaced tools here are left just as MakeKind returns them.
    c.FibPrices.Items.back()->Placing = c.FibPrices.Items.back()->FirstPointPending = true;
    // This tool stands second in its list, after one without a point. It must still be written as
    // FATP00 with a count of 1, because a skipped tool uses up no number.
    auto placed = MakeKind<TMyFibATP>(&c);
    placed->X1 = 38000;
    placed->Y1 = 12.5;
    c.FibATPs.Items.push_back(std::move(placed));
    ASSERT_TRUE(Close(c));
    TMemIniFile ini(P("XYZ.INI"));
    for (const char *count :
         {"ELLIOTTWAVECount", "FIBAPPCOUNT", "ANDREWSLINESCOUNT", "FIBPRICECOUNT"})
        EXPECT_EQ(ini.ReadString("XYZ", count, "?"), "0") << count;
    for (const char *section : {"XYZ ElliottWave00", "XYZ FAPP00", "XYZ AL00", "XYZ FP00"})
        EXPECT_FALSE(ini.SectionExists(section)) << section;
    EXPECT_EQ(ini.ReadString("XYZ", "FIBATPCOUNT", "?"), "1");
    EXPECT_EQ(ini.ReadString("XYZ FATP00", "FibATPX1", "?"), "38000");
    EXPECT_FALSE(ini.SectionExists("XYZ FATP01"));
}

// A list of three tools, the middle one removed, written over a file that held three
// sections of the list and a hand-made one above its count.
TEST_F(ChartSaveTest, RemovedToolsRenumberFromZeroAndStaleSectionsGo)
{
    {
        TMDIChild &first = Open(ItemLine("CORN", "C"));
        // Each tool has its first point (a wave its first segment): a tool without one is not
        // written.
        for (int i = 0; i < 3; ++i) {
            auto wave = MakeKind<TMyELLIOTTWAVE>(&first);
            // The colours serve as name tags. With 100, 101 and 102 in the three waves, the file
            // shows which tools survived the removal and in what order; the other two lists do the
            // same from 200 and 300.
            wave->Color = 100 + i;
            wave->X[0] = 38000;
            wave->X[1] = 38010;
            first.ElliottWaves.Items.push_back(std::move(wave));
            auto time = MakeKind<TMyFIBTIME>(&first, 200 + i, FIBtime.use, FIBtime.level);
            time->X1 = 38000;
            first.FibTimes.Items.push_back(std::move(time));
            auto app = MakeKind<TMyFibAPP>(&first);
            app->Color = 300 + i;
            app->X1 = 38000;
            first.FibAPPs.Items.push_back(std::move(app));
        }
        ASSERT_TRUE(Close(first));
    }
    {
        // The count key is left at 3, so the section numbered 07 belongs to no tool that the next
        // opening loads. The inner block ends the edit before the chart is opened again.
        TIniFile edit(P("C.INI"));
        edit.WriteString("CORN FAPP07", "FibAPPColor", "777");
    }

    TMDIChild &c = Open(ItemLine("CORN", "C"));
    ASSERT_EQ(c.ElliottWaves.size(), 3u);
    // A removed tool leaves a null slot and the list keeps its size of 3. The save has to step
    // over the slot and number the tools by what it writes, not by their index.
    c.ElliottWaves.Items[1].reset();
    c.FibTimes.Items[1].reset();
    c.FibAPPs.Items[1].reset();
    ASSERT_TRUE(Close(c));

    TMemIniFile ini(P("C.INI"));
    struct Case {
        const char *countKey, *format, *colorKey;
        int first, third;
    };
    // With the middle tool gone, section 00 must hold the first colour and section 01 the third,
    // 100 and 102 for the waves. Section 02, which the earlier save wrote, must have disappeared.
    for (const Case &k :
         {Case{"ELLIOTTWAVECount", "CORN ElliottWave%02d", "ElliottWaveColor", 100, 102},
          Case{"FIBTIMECOUNT", "CORN FT%02d", "FIBTIMEColor", 200, 202},
          Case{"FIBAPPCOUNT", "CORN FAPP%02d", "FibAPPColor", 300, 302}}) {
        EXPECT_EQ(ini.ReadInteger("CORN", k.countKey, -1), 2) << k.countKey;
        EXPECT_EQ(ini.ReadInteger(Format(k.format, 0), k.colorKey, -1), k.first) << k.format;
        EXPECT_EQ(ini.ReadInteger(Format(k.format, 1), k.colorKey, -1), k.third) << k.format;
        EXPECT_FALSE(ini.SectionExists(Format(k.format, 2))) << k.format;
    }
    // A section of the list past its count is the file's too, and goes with the others.
    EXPECT_FALSE(ini.SectionExists("CORN FAPP07"));
    // An empty list still writes its count. The fallback of -1 tells a stored 0 from a missing
    // key.
    EXPECT_EQ(ini.ReadInteger("CORN", "FIBPRICECOUNT", -1), 0);
    EXPECT_EQ(ini.ReadInteger("CORN", "ANDREWSLINESCOUNT", -1), 0);
}

// Every stored field of a chart set away from its default.
void Populate(TMDIChild &c)
{
    c.TCIOn = c.JolvOn = c.ZarvoPlusOn = c.TCIsystemOn = true;
    c.ShowIMT = c.ShowMDM = c.ShowLNG = c.Comm = false;
    c.Stock = c.Forex = true;
    c.IMTlines = false;
    c.Reference = 7;
    c.UseShort = 3;
    c.WorM = 2;
    c.Chart1->RightAxis->SetLogarithmic(true);
    c.Chart1->RightAxis->SetInverted(true);
    c.Bars->CandleStyle = charting::csCandleStick;
    c.JolvProjectionOn = c.MA1On = c.MA2On = c.MA3On = c.BOLLOn = c.FIBOn = true;
    c.KELTNEROn = c.STOCHASTICOn = c.VOLOIOn = c.VOLITOn = c.RSIOn = c.DMIOn = true;
    c.MACDOn = c.CCIOn = c.ADXOn = c.MomentumOn = c.KeyReversalDayOn = true;
    c.SWINGOn = c.MFIOn = true;
    c.ThisMaxP = 120;
    c.ThisMaxS = 30;
    c.DDSOn = true;
    c.DDSX1 = 38100;
    c.DDSY1 = "H";
    c.DDSZ1 = "S";
    c.DDSMoveFlags = {4, 3, 2, 7};

    // Each time tool departs from the default rows in two places, a row switched off and another
    // level, so a load that just fell back on the defaults would be noticed.
    auto time = [&c](int color, double x) {
        auto t = MakeKind<TMyFIBTIME>(&c, color, FIBtime.use, FIBtime.level);
        t->X1 = x;
        t->Y1 = 1234.5;
        t->X2 = x;
        t->Y2 = 1200.125;
        t->Use[3] = false;
        t->Levels[10] = 400;
        return t;
    };
    c.FibTimes.Items.push_back(time(111, 38000.5));
    // Stands for a tool the user removed. The save must close the gap, and the comparison later
    // pairs the reopened tool 1 with slot 2 here.
    c.FibTimes.Items.push_back(nullptr);
    c.FibTimes.Items.push_back(time(112, 38001.25));
    c.FibTimes2.Items.push_back(time(113, 38002));
    c.FibTimes3.Items.push_back(time(114, 38003.75));

    auto price = MakeKind<TMyFIBPRICE>(&c);
    price->X1 = 38010.3125;
    price->Y1 = 1.2345;
    price->X2 = 38020;
    price->Y2 = 1.1875;
    price->Point = 1;
    price->Color = 0x123456;
    price->Levels[9] = 23.6f;
    price->Use[9] = true;
    c.FibPrices.Items.push_back(std::move(price));
    auto ext = MakeKind<TMyFIBPRICEext>(&c);
    ext->X1 = 38011;
    ext->Y1 = 99.5;
    ext->X2 = 38012.5;
    ext->Y2 = 101.0625;
    ext->Point = 2;
    ext->Color = 0x654321;
    ext->Use[0] = false;
    c.FibPriceExts.Items.push_back(std::move(ext));

    auto wave = MakeKind<TMyELLIOTTWAVE>(&c);
    for (size_t k = 0; k < 6; ++k) {
        wave->X[k] = 38030 + 2.5 * static_cast<double>(k);
        wave->Y[k] = 500 + 10.25 * static_cast<double>(k);
    }
    wave->Color = 255;
    wave->PointCount = 3; // still being placed when the chart closes
    c.ElliottWaves.Items.push_back(std::move(wave));

    auto app = MakeKind<TMyFibAPP>(&c);
    app->X1 = 38040;
    app->Y1 = 10;
    app->X2 = 38041.5;
    app->Y2 = 12.75;
    app->X3 = 38043;
    app->Y3 = 11.5;
    app->Point = 3;
    app->Color = 77;
    app->Levels[2] = 100.62f;
    app->Levels[8] = 61.8f;
    app->Use[8] = true;
    c.FibAPPs.Items.push_back(std::move(app));
    auto atp = MakeKind<TMyFibATP>(&c);
    atp->X1 = 38050;
    atp->Y1 = 20;
    atp->X2 = 38051;
    atp->Y2 = 21;
    atp->X3 = 38052;
    atp->Y3 = 22;
    atp->X4 = 38053.5;
    atp->Y4 = 23.25;
    atp->Point = 2;
    atp->Color = 88;
    c.FibATPs.Items.push_back(std::move(atp));
    auto fext = MakeKind<TMyFibEXT>(&c);
    fext->X1 = 38060;
    fext->Y1 = 30;
    fext->X2 = 38061;
    fext->Y2 = 31;
    fext->X3 = 38061;
    fext->Y3 = 31;
    fext->X4 = 38064.25;
    fext->Y4 = 29.5;
    fext->Point = 3;
    fext->Color = 99;
    fext->Use[1] = false;
    c.FibEXTs.Items.push_back(std::move(fext));

    auto al = MakeKind<TMyAL>(&c);
    al->DateA = 38353.5;
    al->PriceA = 1234.25;
    // Dates count days, with the time as the fraction: .0416666667 is 1/24, or 01:00. Fifteen
    // digits are needed to bring such a value back unchanged.
    al->DateB = 38360.0416666667;
    al->PriceB = 1250.0625;
    al->DateC = 38370;
    al->PriceC = 1240.5;
    al->WarnNum = 2;
    al->WarnBoth = false;
    al->WarnHigh = al->WarnLow = true;
    al->WidthC = 2;
    al->WidthHL = 3;
    al->WidthWarn = 4;
    al->RegML = false;
    al->SchiffML = al->ModSchiff = true;
    c.AndrewsLines.Items.push_back(std::move(al));

    // Lines and their two date lists run in parallel, so an AddLine needs a push onto both lists.
    // A date of 0 means undated: the second line keeps its bar positions 5.5 and 8.25, while the
    // first comes back with its dates in place of 10 and 20.
    c.ChartTool1->AddLine(10, 1200.25, 20, 1300.5);
    c.LineStartDates.push_back(38000.25);
    c.LineEndDates.push_back(38010.75);
    c.ChartTool1->AddLine(5.5, 1100.125, 8.25, 1150.0625);
    c.LineStartDates.push_back(0);
    c.LineEndDates.push_back(0);

    // A dated intraday note, a removed one, and an undated one at a price below 0.005.
    c.AddNote(&c, 1, 38100.5416666667, 1234.5678, 1);
    // AddNote makes the entry in NoteDates; the test then fills in the date. The fraction
    // .5416666667 is 13/24, or 13:00.
    c.NoteDates.back() = 38100.5416666667;
    // The empty middle line checks that a blank line inside a note survives the text file.
    c.Notes.back()->SetText({"first line", "", "third line"});
    c.AddNote(&c, 4, 12, 1300, 0);
    // The null slot sits between two live notes, so the last one must be saved as Note1 and not as
    // Note2.
    c.Notes.back().reset();
    c.AddNote(&c, 7, 12.25, 0.0042, 0);
    c.Notes.back()->SetText({"tiny"});

    c.WhatIfValues = {38120, 1234.5625, 1240.0625, 1230.1875, 1238.4375};
}

// A template because the tool kinds are separate classes that share these three member names.
// Exact equality is right for the float levels: 9 significant digits are enough to identify a
// float, and the file holds up to 15. The label names the section in a failure message.
template <class A, class B> void ExpectRows(const A &a, const B &b, const char *what)
{
    EXPECT_EQ(a.Use, b.Use) << what;
    EXPECT_EQ(a.Levels, b.Levels) << what;
    EXPECT_EQ(a.Color, b.Color) << what;
}

// o is the chart that was saved and r the one opened from its files. Numbers are compared exactly,
// without a tolerance, so the values in Populate must be ones that 15 digits can carry.
void ExpectSameObjects(const TMDIChild &o, const TMDIChild &r)
{
    EXPECT_TRUE(r.Weekly);
    EXPECT_FALSE(r.Daily || r.IntraDay || r.Monthly);
    EXPECT_EQ(r.BarMinutes, 1440);
    EXPECT_TRUE(r.TCIOn && r.JolvOn && r.ZarvoPlusOn && r.TCIsystemOn);
    EXPECT_FALSE(r.ShowIMT || r.ShowMDM || r.ShowLNG || r.Comm || r.IMTlines);
    EXPECT_TRUE(r.Stock && r.Forex);
    EXPECT_EQ(r.Reference, 7);
    EXPECT_EQ(r.UseShort, 3);
    EXPECT_EQ(r.WorM, 1); // always the main window's mode
    EXPECT_TRUE(r.Chart1->RightAxis->Logarithmic());
    EXPECT_TRUE(r.Chart1->RightAxis->Inverted());
    EXPECT_EQ(r.Bars->CandleStyle, charting::csCandleStick);
    EXPECT_TRUE(r.JolvProjectionOn && r.MA1On && r.MA2On && r.MA3On && r.BOLLOn && r.FIBOn);
    EXPECT_TRUE(r.KELTNEROn && r.STOCHASTICOn && r.VOLOIOn && r.VOLITOn && r.RSIOn && r.DMIOn);
    EXPECT_TRUE(r.MACDOn && r.CCIOn && r.ADXOn && r.MomentumOn && r.KeyReversalDayOn);
    EXPECT_TRUE(r.SWINGOn && r.MFIOn);
    // Populate leaves these two alone, so they must come back off. The parabolic variant has its
    // own test because it changes how other flags are stored.
    EXPECT_FALSE(r.PARAOn || r.UseParaZarvoP);
    EXPECT_EQ(r.ThisMaxP, 120);
    EXPECT_EQ(r.ThisMaxS, 30);
    EXPECT_TRUE(r.DDSOn);
    EXPECT_EQ(r.DDSX1, 38100);
    EXPECT_EQ(r.DDSY1, "H");
    EXPECT_EQ(r.DDSZ1, "S");
    EXPECT_EQ(r.DDSMoveFlags, (std::array<int, 4>{4, 3, 2, 7}));

    // The removed slot is gone: the third time tool is now the second.
    ASSERT_EQ(r.FibTimes.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Slot 1 of the original is null, so the reopened index 1 is compared with the original
        // index 2.
        const TMyFIBTIME &a = *o.FibTimes[i == 0 ? 0 : 2], &b = *r.FibTimes[i];
        EXPECT_EQ(b.X1, a.X1);
        EXPECT_EQ(b.Y1, a.Y1);
        EXPECT_EQ(b.X2, a.X2);
        EXPECT_EQ(b.Y2, a.Y2);
        ExpectRows(a, b, "FT");
    }
    ASSERT_EQ(r.FibTimes2.size(), 1u);
    EXPECT_EQ(r.FibTimes2[0]->X1, o.FibTimes2[0]->X1);
    ExpectRows(*o.FibTimes2[0], *r.FibTimes2[0], "2FT");
    ASSERT_EQ(r.FibTimes3.size(), 1u);
    EXPECT_EQ(r.FibTimes3[0]->X1, o.FibTimes3[0]->X1);
    ExpectRows(*o.FibTimes3[0], *r.FibTimes3[0], "3FT");

    ASSERT_EQ(r.FibPrices.size(), 1u);
    const auto &p = *o.FibPrices[0], &rp = *r.FibPrices[0];
    EXPECT_EQ(rp.X1, p.X1);
    EXPECT_EQ(rp.Y1, p.Y1);
    EXPECT_EQ(rp.X2, p.X2);
    EXPECT_EQ(rp.Y2, p.Y2);
    EXPECT_EQ(rp.Point, 1);
    ExpectRows(p, rp, "FP");
    ASSERT_EQ(r.FibPriceExts.size(), 1u);
    const auto &e = *o.FibPriceExts[0], &re = *r.FibPriceExts[0];
    EXPECT_EQ(re.X2, e.X2);
    EXPECT_EQ(re.Y2, e.Y2);
    EXPECT_EQ(re.Point, 2);
    ExpectRows(e, re, "FPext");

    ASSERT_EQ(r.ElliottWaves.size(), 1u);
    const auto &w = *o.ElliottWaves[0], &rw = *r.ElliottWaves[0];
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(rw.X[k], w.X[k]);
        EXPECT_EQ(rw.Y[k], w.Y[k]);
    }
    EXPECT_EQ(rw.Color, w.Color);
    EXPECT_EQ(rw.PointCount, 6); // a stored wave comes back complete

    ASSERT_EQ(r.FibAPPs.size(), 1u);
    const auto &a = *o.FibAPPs[0], &ra = *r.FibAPPs[0];
    EXPECT_EQ(ra.X3, a.X3);
    EXPECT_EQ(ra.Y3, a.Y3);
    EXPECT_EQ(ra.Point, 3);
    ExpectRows(a, ra, "FAPP");
    ASSERT_EQ(r.FibATPs.size(), 1u);
    const auto &t = *o.FibATPs[0], &rt = *r.FibATPs[0];
    EXPECT_EQ(rt.X4, t.X4);
    EXPECT_EQ(rt.Y4, t.Y4);
    EXPECT_EQ(rt.Point, 2);
    ExpectRows(t, rt, "FATP");
    ASSERT_EQ(r.FibEXTs.size(), 1u);
    const auto &x = *o.FibEXTs[0], &rx = *r.FibEXTs[0];
    EXPECT_EQ(rx.X1, x.X1);
    EXPECT_EQ(rx.X4, x.X4);
    EXPECT_EQ(rx.Y4, x.Y4);
    EXPECT_EQ(rx.Point, 3);
    ExpectRows(x, rx, "FEXT");

    ASSERT_EQ(r.AndrewsLines.size(), 1u);
    const auto &l = *o.AndrewsLines[0], &rl = *r.AndrewsLines[0];
    EXPECT_EQ(rl.DateA, l.DateA);
    EXPECT_EQ(rl.PriceA, l.PriceA);
    EXPECT_EQ(rl.DateB, l.DateB);
    EXPECT_EQ(rl.PriceB, l.PriceB);
    EXPECT_EQ(rl.DateC, l.DateC);
    EXPECT_EQ(rl.PriceC, l.PriceC);
    EXPECT_EQ(rl.WarnNum, 2);
    EXPECT_EQ(std::tie(rl.WarnBoth, rl.WarnHigh, rl.WarnLow), std::make_tuple(false, true, true));
    EXPECT_EQ(std::tie(rl.WidthC, rl.WidthHL, rl.WidthWarn), std::make_tuple(2, 3, 4));
    EXPECT_EQ(std::tie(rl.RegML, rl.SchiffML, rl.ModSchiff), std::make_tuple(false, true, true));

    // Trend lines: the dated one by its dates, the other by its bar positions.
    ASSERT_EQ(r.ChartTool1->LineCount(), 2);
    EXPECT_EQ(r.ChartTool1->Line(0)->X0, 38000.25);
    EXPECT_EQ(r.ChartTool1->Line(0)->Y0, 1200.25);
    EXPECT_EQ(r.ChartTool1->Line(0)->X1, 38010.75);
    EXPECT_EQ(r.ChartTool1->Line(0)->Y1, 1300.5);
    EXPECT_EQ(r.LineStartDates, (std::vector<TDateTime>{38000.25, 0}));
    EXPECT_EQ(r.LineEndDates, (std::vector<TDateTime>{38010.75, 0}));
    EXPECT_EQ(r.ChartTool1->Line(1)->X0, 5.5);
    EXPECT_EQ(r.ChartTool1->Line(1)->Y1, 1150.0625);

    // Notes: renumbered without the removed one; the intraday date and the tiny price keep
    // their digits.
    ASSERT_EQ(r.Notes.size(), 2u);
    // A dated note has its date as its horizontal position and Tag 1. The undated one below has a
    // chart position, 12.25, with Tag 0 and a note date of 0.
    EXPECT_EQ(r.Notes[0]->X0(), 38100.5416666667);
    EXPECT_EQ(r.Notes[0]->Y0(), 1234.5678);
    EXPECT_EQ(r.Notes[0]->Tag, 1);
    EXPECT_EQ(r.Notes[0]->Style(), 1);
    EXPECT_EQ(r.Notes[0]->Text(), (std::vector<std::string>{"first line", "", "third line"}));
    EXPECT_EQ(r.NoteDates[0], 38100.5416666667);
    EXPECT_EQ(r.Notes[1]->X0(), 12.25);
    EXPECT_EQ(r.Notes[1]->Y0(), 0.0042);
    EXPECT_EQ(r.Notes[1]->Tag, 0);
    EXPECT_EQ(r.Notes[1]->Style(), 7);
    EXPECT_EQ(r.Notes[1]->Text(), (std::vector<std::string>{"tiny"}));
    EXPECT_EQ(r.NoteDates[1], 0);

    EXPECT_EQ(r.WhatIfValues,
              (std::array<double, 5>{38120, 1234.5625, 1240.0625, 1230.1875, 1238.4375}));
}

TEST_F(ChartSaveTest, RoundTripThroughTheOpeningGivesTheSameObjectsAndFiles)
{
    const std::string line = ItemLine("CORN", "C");
    TMDIChild &original = Open(line, "~W");
    Populate(original);
    ASSERT_TRUE(Close(original));
    EXPECT_TRUE(original.Saved);
    EXPECT_FALSE(InWindowList(line));
    // Count becomes the number of tools written, while the list itself keeps its three slots with
    // the null one; the comparison below still reads slot 2.
    EXPECT_EQ(original.FibTimes.Count, 2);

    std::map<std::string, std::string> first;
    for (const char *name : {"C.INI", "C~W.INI", "C~WNote0.TXT", "C~WNote1.TXT"})
        first[name] = Slurp(P(name));
    // Populate made three notes and removed one, so the texts are numbered 0 and 1. The text files
    // carry the period suffix, as notes belong to a single period.
    EXPECT_FALSE(FileExists(P("C~WNote2.TXT")));
    EXPECT_EQ(first["C~WNote0.TXT"], "first line\r\n\r\nthird line\r\n");
    // The period-free file holds the keys every period shares, not the per-period ones.
    TMemIniFile periodFree(P("C.INI"));
    EXPECT_EQ(periodFree.ReadString("CORN", "TCI", ""), "1");
    EXPECT_EQ(periodFree.ReadString("CORN", "Weekly", ""), "1");
    EXPECT_FALSE(periodFree.ValueExists("CORN", "MA1"));

    // The first chart is still held by the fixture, since its objects are the reference for the
    // comparison.
    TMDIChild &reopened = Open(line, "~W");
    ASSERT_TRUE(boxes.empty());
    ExpectSameObjects(original, reopened);
    reopened.WorM = 2; // as the main window's mode would have it for an exact copy
    // The first save stored the 2 set in Populate, and the opening replaced it with the main
    // window's 1. Without putting 2 back, the files could not match byte for byte.
    main->ColorLinesMode = 2;
    ASSERT_TRUE(Close(reopened));
    for (const auto &[name, text] : first)
        EXPECT_EQ(Slurp(P(name)), text) << name;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChartSaveTest, ParabolicVariantIsStoredWithItsImpliedFlagsOff)
{
    TMDIChild &c = Open(ItemLine("GOLD", "GC"));
    c.UseParaZarvoP = c.PARAOn = c.ZarvoPlusOn = true;
    // Switched on by hand to show that the variant overrides it: it is stored as 0 and comes back
    // off.
    c.VOLITOn = true;
    ASSERT_TRUE(Close(c));
    TMemIniFile ini(P("GC.INI"));
    EXPECT_EQ(ini.ReadString("GOLD", "UseParaZarvoP", ""), "1");
    for (const char *key : {"PARA", "VOLIT", "ZARVOPLUS"})
        EXPECT_EQ(ini.ReadString("GOLD", key, ""), "0") << key;

    // The one key UseParaZarvoP is enough for the opening to switch PARAOn and ZarvoPlusOn back
    // on, though both were stored as 0. VOLITOn is not restored this way.
    TMDIChild &r = Open(ItemLine("GOLD", "GC"));
    EXPECT_TRUE(r.UseParaZarvoP && r.PARAOn && r.ZarvoPlusOn);
    EXPECT_FALSE(r.VOLITOn);
}

TEST_F(ChartSaveTest, NumbersOfLinesNotesAndWhatIfKeepFifteenDigits)
{
    TMDIChild &c = Open(ItemLine("EURO", "EC"));
    c.ChartTool1->AddLine(3, 1.23456789, 4, 1.5);
    c.LineStartDates.push_back(0);
    c.LineEndDates.push_back(0);
    // Below 0.0001 a number is written in exponent form.
    c.ChartTool1->AddLine(5, 0.0000625, 6, 0.0001);
    c.LineStartDates.push_back(0);
    c.LineEndDates.push_back(0);
    c.AddNote(&c, 0, 38100.4375, 1.2345, 1);
    c.NoteDates.back() = 38100.4375;
    // 0.00005 and 0.0001 lie on either side of the limit for exponent form, so the stored text has
    // 5E-5 next to a plain 0.0001.
    c.WhatIfValues = {38121, 1.2345, 0.00005, 0.0001, 1.2401};
    ASSERT_TRUE(Close(c));
    TMemIniFile ini(P("EC.INI"));
    EXPECT_EQ(ini.ReadString("EURO TrLines279", "Count", ""), "2");
    EXPECT_EQ(ini.ReadString("EURO TrLines279", "Line0", ""), "3,1.23456789,4,1.5,0");
    EXPECT_EQ(ini.ReadString("EURO TrLines279", "Line1", ""), "5,6.25E-5,6,0.0001,0");
    // A note is stored as two corners followed by its tag and its style. Here the second corner is
    // 20 to the right and 10 below the first: 38100.4375 + 20 = 38120.4375 and 1.2345 - 10 =
    // -8.7655.
    EXPECT_EQ(ini.ReadString("EURO Notes", "Note0", ""),
              "38100.4375,1.2345,38120.4375,-8.7655,1,0");
    // The order matters too: Count comes after the note entries.
    EXPECT_EQ(ini.Document().KeyNames("EURO Notes"), (std::vector<std::string>{"Note0", "Count"}));
    EXPECT_EQ(ini.ReadString("EURO", "WhatIf", ""), "38121,1.2345,5E-5,0.0001,1.2401");
}

TEST_F(ChartSaveTest, EscapeHeldCancelsTheCloseAndTheSave)
{
    TMDIChild &c = Open(ItemLine("CORN", "C"), "~W");
    // The override stands in for a key held down and lasts until it is changed here or cleared in
    // TearDown.
    SetKeyOverrideForTesting(HeldKey::Escape, true);
    EXPECT_FALSE(Close(c));
    // A cancelled close has to leave the chart as if nobody had tried: unsaved, so that the next
    // close does the work, with no file begun and with repainting switched on again.
    EXPECT_FALSE(c.Saved);
    EXPECT_FALSE(FileExists(P("C.INI")));
    EXPECT_FALSE(FileExists(P("C~W.INI")));
    EXPECT_TRUE(c.Chart1->AutoRepaint());

    SetKeyOverrideForTesting(HeldKey::Escape, false);
    EXPECT_TRUE(Close(c));
    EXPECT_TRUE(c.Saved);
    ASSERT_TRUE(FileExists(P("C~W.INI")));

    // A chart once saved closes again without writing.
    DeleteFile(P("C.INI"));
    DeleteFile(P("C~W.INI"));
    EXPECT_TRUE(Close(c));
    EXPECT_FALSE(FileExists(P("C.INI")));
    EXPECT_FALSE(FileExists(P("C~W.INI")));
}

// A save that cannot write one of its files leaves every previous file as it was, tells the
// user once, and keeps the window open, repainting and unsaved; the next close saves.
TEST_F(ChartSaveTest, FailedWriteLeavesThePreviousFilesWhole)
{
    const std::string line = ItemLine("CORN", "C");
    {
        TMDIChild &first = Open(line, "~W");
        Populate(first);
        ASSERT_TRUE(Close(first));
    }
    const std::vector<std::string> names = {"C.INI", "C~W.INI", "C~WNote0.TXT", "C~WNote1.TXT"};
    std::map<std::string, std::string> before;
    for (const auto &name : names)
        before[name] = Slurp(P(name));
    // The injected failure counts bytes over the whole save and C.INI is written first. Its size
    // plus 100 therefore lets that file through and stops the save 100 bytes into C~W.INI, when
    // one new file is ready and the other is not.
    const long long periodFreeSize = static_cast<long long>(before["C.INI"].size());

    struct Case {
        const char *what;
        long long failAfter; // -1: no injected failure
        bool blockNoteFile;
    };
    for (const Case &k : {Case{"disk full at the first byte", 0, false},
                          Case{"per-period file fails in the middle", periodFreeSize + 100, false},
                          Case{"note text file cannot be created", -1, true}}) {
        SCOPED_TRACE(k.what);
        boxes.clear();
        TMDIChild &c = Open(line, "~W");
        ASSERT_EQ(c.Notes.size(), 2u);
        c.MA1On = false;
        c.Notes[0]->SetText({"changed"});
        // A null slot and then a new note: the new one is the third live note and so goes to
        // C~WNote2.TXT, the name that the last case blocks. The names saved before do not include
        // it.
        c.Notes.push_back(nullptr);
        c.AddNote(&c, 0, 20, 1500, 0);
        // A folder of the same name makes it impossible to create the text file, with no need for
        // an injected failure.
        if (k.blockNoteFile)
            QDir().mkpath(QString::fromStdString(P("C~WNote2.TXT")));
        SetAtomicWriteFailureForTesting(k.failAfter);

        EXPECT_FALSE(Close(c));
        // Switched off at once, because the second close and the restoring writes below must
        // succeed.
        SetAtomicWriteFailureForTesting(-1);
        for (const auto &name : names)
            EXPECT_EQ(Slurp(P(name)), before[name]) << name;
        // Exactly one box, however many files the save had still to write.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("Unable to write"), std::string::npos) << boxes[0].text;
        EXPECT_FALSE(c.Saved);
        EXPECT_TRUE(c.Chart1->AutoRepaint());
        EXPECT_TRUE(InWindowList(line));
        EXPECT_EQ(c.IniSection, "CORN");

        // The obstacle has to go before the retry, which is expected to write this very file.
        if (k.blockNoteFile)
            QDir().rmdir(QString::fromStdString(P("C~WNote2.TXT")));
        EXPECT_TRUE(Close(c));
        EXPECT_TRUE(c.Saved);
        EXPECT_FALSE(InWindowList(line));
        // The retry must store the edits that the failed save left in the chart: MA1 off and three
        // notes instead of two.
        TMemIniFile ini(P("C~W.INI"));
        EXPECT_EQ(ini.ReadString("CORN", "MA1", ""), "0");
        EXPECT_EQ(ini.ReadString("CORN Notes", "Count", ""), "3");
        EXPECT_EQ(Slurp(P("C~WNote0.TXT")), "changed\r\n");
        // Back to the first save's files for the next case.
        for (const auto &name : names)
            AtomicWriteFile(P(name), before[name]);
        // Not among the saved names, so the loop above does not deal with it; it has to be deleted
        // to return to the two-note state.
        DeleteFile(P("C~WNote2.TXT"));
        charts.pop_back();
    }
}

TEST_F(ChartSaveTest, FilesAndSectionsFollowTheMode)
{
    // One way of naming files: what to open, which files must and must not exist afterwards, and
    // the section expected to hold the settings. The order of files matters, because the check
    // below picks the INI file to read by its place in the list.
    struct Case {
        const char *what;
        std::string line, period, portfolio;
        bool templ, report;
        std::vector<std::string> files, absent;
        std::string section;
    };
    // In the long-name case the name has 19 characters, so column 20 is a blank that the section
    // name drops. The X added at the end of the line lengthens the symbol to LNX and with it the
    // file name.
    const std::vector<Case> cases = {
        {"daily chart: one file",
         ItemLine("CORN", "C"),
         "",
         "",
         false,
         false,
         {"C.INI"},
         {"C~D.INI"},
         "CORN"},
        {"weekly chart of a portfolio",
         ItemLine("CORN", "C"),
         "~W",
         "Grains",
         false,
         false,
         {"GrainsC.INI", "GrainsC~W.INI", "GrainsC~WNote0.TXT"},
         {"C.INI", "C~W.INI"},
         "CORN"},
        {"blank name: the symbol is the section",
         ItemLine("", "ZZ"),
         "",
         "",
         false,
         false,
         {"ZZ.INI"},
         {},
         "ZZ"},
        {"long name: its first 20 characters",
         ItemLine("A VERY LONG NAME OF", "LN") + "X",
         "",
         "",
         false,
         false,
         {"LNX.INI"},
         {},
         "A VERY LONG NAME OF"},
        {"template: the settings go to the template, the notes to the chart's own files",
         ItemLine("CORN", "C"),
         "~W",
         "",
         true,
         false,
         {"C~WNote0.TXT", "template.INI", "template~W.INI"},
         {"C.INI", "template~WNote0.TXT"},
         "template"},
        {"report: dummy.ini",
         ItemLine("CORN", "C"),
         "~W",
         "",
         false,
         true,
         {"dummy.ini"},
         {"C.INI", "C~W.INI"},
         "CORN"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts in an empty folder. A C.INI left by the case before would otherwise
        // meet one list of expected files or break the next list of absent ones.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        main->PortfolioName = k.portfolio;
        // A report's chart is one the run opens.
        TciReportRunning = k.report;
        TMDIChild &c = Open(k.line, k.period);
        c.MA2On = true;
        c.AddNote(&c, 0, 20, 1500, 0);
        // Set after the opening, so the chart loads from its own files and just the save is
        // directed to the template.
        main->TemplateBusy = k.templ;
        ASSERT_TRUE(Close(c));
        main->TemplateBusy = false;
        TciReportRunning = false;
        for (const auto &name : k.files)
            EXPECT_TRUE(FileExists(P(name))) << name;
        for (const auto &name : k.absent)
            EXPECT_FALSE(FileExists(P(name))) << name;
        // Picks the file that holds MA2, a per-period key. If the list ends in a note text, as for
        // the portfolio, that is entry 1, GrainsC~W.INI; otherwise it is the last entry, such as
        // C.INI, template~W.INI or dummy.ini.
        TMemIniFile ini(
            P(k.files.back().find(".TXT") != std::string::npos ? k.files[1] : k.files.back()));
        EXPECT_EQ(ini.ReadString(k.section, "MA2", ""), "1");
        if (k.templ) {
            // A template carries no notes; the chart's own file has them and no settings.
            TMemIniFile perPeriod(P("template~W.INI"));
            EXPECT_FALSE(perPeriod.SectionExists("template Notes"));
            // The chart's own per-period file is written in this mode as well, but for the notes:
            // its section has no MA2 key.
            TMemIniFile own(P("C~W.INI"));
            EXPECT_TRUE(own.SectionExists("CORN Notes"));
            EXPECT_EQ(own.ReadString("CORN", "MA2", ""), "");
        } else {
            EXPECT_TRUE(ini.SectionExists(k.section + " Notes"));
        }
        // Saving to a template uses the section name "template" in the file, yet the chart must
        // have its own section name afterwards.
        EXPECT_EQ(c.IniSection, k.section == "template" ? "CORN" : k.section);
        EXPECT_EQ(c.FormStateActive, !k.report);
        EXPECT_TRUE(boxes.empty());
        charts.pop_back();
    }
    main->PortfolioName.clear();
}

// The chart is opened without a period, so the suffix has to come from the bar length at the time
// of the save: 15 minutes give ~I15. The blank and the # of the symbol stay in the file name.
TEST_F(ChartSaveTest, LiveChartStopsItsSymbolAndNamesItsFileByBarLength)
{
    std::vector<std::string> stopped;
    SetLiveSymbolStopHandler([&](const std::string &s) { stopped.push_back(s); });
    DataType = 12;
    TMDIChild &c = Open(ItemLine("E-MINI", "ES #F"));
    c.BarMinutes = 15;
    c.IntraDay = true;
    c.Daily = false;
    main->Busy = true; // stuck: the save waits a while, then goes on
    ASSERT_TRUE(Close(c));
    main->Busy = false;
    // One stop, for the symbol alone and not the whole item line.
    EXPECT_EQ(stopped, std::vector<std::string>{"ES #F"});
    EXPECT_EQ(c.PeriodSuffix, "~I15");
    TMemIniFile ini(P("ES #F~I15.INI"));
    EXPECT_EQ(ini.ReadString("E-MINI", "IntraDayTimePeriod", ""), "15");
    TMemIniFile periodFree(P("ES #F.INI"));
    EXPECT_EQ(periodFree.ReadString("E-MINI", "IntraDay", ""), "1");
}

} // namespace

namespace
{
// Save Template and Get Template: notes stay with their chart. A template carries none; the
// chart saved into a template brings its own note entries and texts up to date, and a chart
// opened from a template reads its own notes.
TEST_F(ChartSaveTest, TemplatesCarryNoNotes)
{
    const std::string line = ItemLine("CORN", "C");
    TMDIChild &chart = Open(line, "~W");
    chart.AddNote(&chart, 0, 20, 1500, 0);
    chart.Notes.back()->SetText({"the chart's note"});
    ASSERT_TRUE(Close(chart));

    TMDIChild &own = Open(line, "~W");
    ASSERT_EQ(own.Notes.size(), 1u);
    own.Notes.at(0)->SetText({"edited before the template was saved"});
    // Stays on over both the close and the next opening: the close then writes its settings to the
    // template, and the opening reads them from there.
    main->TemplateBusy = true;
    ASSERT_TRUE(Close(own));
    TMDIChild &fromTemplate = Open(line, "~W");
    main->TemplateBusy = false;

    ASSERT_EQ(fromTemplate.Notes.size(), 1u);
    // The edited text, not the first one, shows that saving the template also updated the chart's
    // own note file, and that the opening took the note from there.
    EXPECT_EQ(fromTemplate.Notes[0]->Text(),
              std::vector<std::string>{"edited before the template was saved"});
    EXPECT_EQ(Slurp(P("C~WNote0.TXT")), "edited before the template was saved\r\n");
    EXPECT_FALSE(FileExists(P("template~WNote0.TXT")));
    EXPECT_FALSE(TMemIniFile(P("template~W.INI")).SectionExists("template Notes"));
}
} // namespace
