// Opening chart windows from their chart INI files: identities and file fallbacks, every kind
// of stored object, the one-time trend-line conversion, damaged counts and unsafe names.
#include "chart/TMyCandleSeries.h"
#include "chart/chart_names.h"
#include "chart/kinds.h"
#include "chart_test_support.h"
#include "ui/mru.h"

#include <QDir>
#include <algorithm>
#include <map>

using namespace charting;

namespace
{
// The body has to end each of its lines with CR LF itself: the tests join several sections into
// one file, and a body left open would run into the next section's header.
std::string Section(const std::string &name, const std::string &body)
{
    return "[" + name + "]\r\n" + body;
}

// One opening and what it must give. The table fills it by position, and a row may stop early and
// take the defaults for the rest, so a new member belongs at the end: put in the middle, it would
// shift the values of each row that reaches that far. The defaults describe the plain daily chart
// of ES, which is why many rows stop at the page marker.
struct IdentityCase {
    const char *label;
    const char *portfolio;
    std::string line;
    std::vector<std::pair<std::string, std::string>> files;
    const char *pending = "";
    int dataType = 0;
    bool templateBusy = false;
    bool tciReport = false;
    // Expected results.
    int pass1Reference = -1;    // tells which file pass 1 read
    const char *pass2File = ""; // ChartIniName after opening
    // Holds the marker, not the page itself: 12 here means a page of 120 bars on the chart. 0
    // means that pass 2 found no page to read.
    int pass2MaxP = 0;          // tells which file pass 2 read
    const char *suffix = "";
    const char *periodCode = "~D";
    const char *symbolFile = "ES";
    const char *section = "EMINI SP";
};

// The item's name becomes the section inside the INI file, its symbol becomes the file name. So
// this line leads to the section EMINI SP in ES.INI.
const std::string kLine = ItemLine("EMINI SP", "ES");
const std::string S = "EMINI SP";

// Each file's marker n is stored as the page of 10 n bars, within the range of a chart's own
// page (50 to 500), which the opening holds a stored page to.
std::string OwnPage(int n)
{
    // The markers in the table run from 11 to 22, giving pages of 110 to 220 bars. A marker under
    // 5 or over 50 would be moved to an end of the range and no longer tell its file from another.
    return "ThisMaxP=" + std::to_string(10 * n) + "\r\n";
}
// Leaves out the Reference on purpose: when a row expects Reference 2 beside a per-period file,
// the 2 can only have come from the file without a period.
std::string PerPeriod(int n)
{
    return Section(S, OwnPage(n));
}
// Marks one file for both passes at once: the Reference shows that pass 1 read it, the page that
// pass 2 did. The text in `more` continues the same section, so plain keys go there; a row that
// needs another section adds it after the call.
std::string Both(int ref, int maxp, const std::string &more = "")
{
    return Section(S, "Reference=" + std::to_string(ref) + "\r\n" + OwnPage(maxp) + more);
}
} // namespace

// Opens one chart per row and finds out which files were read from the values that arrive on the
// chart, since each candidate file carries its own numbers.
TEST_F(ChartWindowTest, IdentitiesFileNamesSectionsAndFallbacks)
{
    // How to read a row: with P1ES.INI marked 2 and 12 and ES.INI marked 1 and 11, Reference 2 and
    // page 120 prove that both passes took the portfolio's file. With ES.INI alone, Reference 1
    // shows that pass 1 fell back to it, while page 0 and the name P1ES.INI show that pass 2 did
    // not.
    const std::vector<IdentityCase> cases = {
        {"default portfolio, daily",
         "",
         kLine,
         {{"ES.INI", Both(1, 11)}},
         "",
         0,
         false,
         false,
         1,
         "ES.INI",
         11},
        {"portfolio, daily: both passes read the portfolio's file",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12)}, {"ES.INI", Both(1, 11)}},
         "",
         0,
         false,
         false,
         2,
         "P1ES.INI",
         12},
        {"portfolio file missing: pass 1 falls back, pass 2 never does",
         "P1",
         kLine,
         {{"ES.INI", Both(1, 11)}},
         "",
         0,
         false,
         false,
         1,
         "P1ES.INI",
         0},
        {"symbol with a leading @",
         "P1",
         ItemLine("EMINI SP", "@ES"),
         {{"P1ES.INI", Both(2, 12)}},
         "",
         0,
         false,
         false,
         2,
         "P1ES.INI",
         12},
        {"weekly from the stored flags",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12, "Daily=0\r\nWeekly=1\r\n")}, {"P1ES~W.INI", PerPeriod(13)}},
         "",
         0,
         false,
         false,
         2,
         "P1ES~W.INI",
         13,
         "~W",
         "~W"},
        {"pending weekly without its file falls back to the period-free file",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12)}},
         "~W",
         0,
         false,
         false,
         2,
         "P1ES.INI",
         12,
         "~W",
         "~W"},
        {"pending daily gives the empty suffix",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12, "Daily=0\r\nMonthly=1\r\n")}},
         "~D",
         0,
         false,
         false,
         2,
         "P1ES.INI",
         12},
        {"pending monthly",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12)}, {"P1ES~M.INI", PerPeriod(14)}},
         "~M",
         0,
         false,
         false,
         2,
         "P1ES~M.INI",
         14,
         "~M",
         "~M"},
        {"quarterly from the stored flags",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12, "Daily=0\r\nQuarterly=1\r\n")}, {"P1ES~Q.INI", PerPeriod(15)}},
         "",
         0,
         false,
         false,
         2,
         "P1ES~Q.INI",
         15,
         "~Q",
         "~Q"},
        {"yearly from the stored flags",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12, "Daily=0\r\nYearly=1\r\n")}, {"P1ES~Y.INI", PerPeriod(16)}},
         "",
         0,
         false,
         false,
         2,
         "P1ES~Y.INI",
         16,
         "~Y",
         "~Y"},
        {"five-minute bars",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12, "Daily=0\r\nIntraDay=1\r\nIntraDayTimePeriod=5\r\n")},
          {"P1ES~I5.INI", Section(S, "IntraDay=1\r\nIntraDayTimePeriod=5\r\n" + OwnPage(17))}},
         "",
         0,
         false,
         false,
         2,
         "P1ES~I5.INI",
         17,
         "~I5",
         "~I5"},
        {"template: its own files and section, the carried reference",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12)},
          {"P1template.INI", Section("template", "Daily=0\r\nWeekly=1\r\nReference=9\r\n")},
          {"P1template~W.INI", Section("template", OwnPage(18))}},
         "",
         0,
         true,
         false,
         33,
         "P1template~W.INI",
         18,
         "~W",
         "~W"},
        {"template without its period file reads the chart's own period-free file",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12) + Section("template", OwnPage(19))},
          {"P1template.INI", Section("template", "Daily=0\r\nWeekly=1\r\n")}},
         "",
         0,
         true,
         false,
         33,
         "P1ES.INI",
         19,
         "~W",
         "~W"},
        {"report run: the emptied dummy file, daily",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12, "Daily=0\r\nWeekly=1\r\n")},
          {"P1dummy.ini", Both(3, 20, "Daily=0\r\nWeekly=1\r\n")}},
         "~W",
         0,
         false,
         true,
         -1,
         "P1dummy.ini",
         0},
        {"eSignal: a stored period that is no menu period keeps the pending one",
         "P1",
         ItemLine("EMINI SP", "ES"),
         {{"P1ES.INI", Both(2, 12, "IntraDayTimePeriod=7\r\n")}, {"P1ES~W.INI", PerPeriod(21)}},
         "~W",
         12,
         false,
         false,
         2,
         "P1ES~W.INI",
         21,
         "~W",
         "~W"},
        {"eSignal: a stored daily period replaces the pending one",
         "P1",
         kLine,
         {{"P1ES.INI", Both(2, 12)}, {"P1ES~W.INI", PerPeriod(21)}},
         "~W",
         12,
         false,
         false,
         2,
         "P1ES.INI",
         12},
        {"blank symbol and blank name: empty symbol part and section",
         "P1",
         std::string(20, ' ') + " " + std::string(6, ' '),
         {{"P1.INI", Section("", "Reference=5\r\n" + OwnPage(22))}},
         "",
         0,
         false,
         false,
         5,
         "P1.INI",
         22,
         "",
         "~D",
         "",
         ""},
    };

    int n = 0;
    for (const IdentityCase &c : cases) {
        SCOPED_TRACE(c.label);
        // A folder for each row: in a shared one, a file left by an earlier row could serve as the
        // fallback that a later row expects to be missing.
        const std::string folder = dir.path().toStdString() + "/case" + std::to_string(n++) + "/";
        QDir().mkpath(QString::fromStdString(folder));
        // Has to come before the files are put and the chart is opened, as the expected names are
        // built from the program folder in force.
        SetProgramFolder(folder);
        for (const auto &[name, text] : c.files)
            Put(name, text);
        form->PortfolioName = c.portfolio;
        form->PendingPeriod = c.pending;
        form->TemplateBusy = c.templateBusy;
        // The carried values differ from each Reference in the table. The template row stores
        // Reference=9 in its own file and still expects 33, so the carried number must win over
        // the stored one; 34 tells the short value from the reference.
        form->CarryReference = 33;
        form->CarryUseShort = 34;
        TciReportRunning = c.tciReport;
        DataType = c.dataType;

        TMDIChild *chart = Open(c.line);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->Reference, c.pass1Reference);
        EXPECT_EQ(chart->ChartIniName, ProgramFile(c.pass2File));
        // A row without a page marker expects 0, so a page read from a file that should have been
        // passed over fails here.
        EXPECT_EQ(chart->ThisMaxP, 10 * c.pass2MaxP);
        EXPECT_EQ(chart->PeriodSuffix, c.suffix);
        EXPECT_EQ(chart->ChildrenPeriodCode(), c.periodCode);
        EXPECT_EQ(chart->SymbolFile, c.symbolFile);
        // The template rows expect the chart's own section here too, although their values were
        // read from the section named template: the name is put back by the time the opening ends.
        EXPECT_EQ(chart->IniSection, c.section);
        EXPECT_EQ(chart->ChartName, c.line);
        // The pending period serves one opening. If it stayed set, the next chart would open in
        // this one's period.
        EXPECT_EQ(form->PendingPeriod, "");
        if (c.templateBusy) {
            EXPECT_EQ(chart->UseShort, 34);
            EXPECT_EQ(chart->SavedSection, "EMINI SP");
        }
        // The dummy file was put with Reference 3 and the weekly flag, yet the row expects -1 and
        // a daily chart: a report starts from the defaults, and the file is gone after the
        // opening.
        if (c.tciReport) {
            EXPECT_FALSE(FileExists(P("P1dummy.ini")));
            EXPECT_TRUE(chart->TCIsystemOn);
            EXPECT_FALSE(chart->DDSOn);
            EXPECT_FALSE(chart->FormStateActive);
        }
        EXPECT_TRUE(boxes.empty());
        // Closed while the row's folder and flags still hold, because a close writes the chart's
        // file.
        Close(chart);
        // This flag is a global and the form is shared by the rows, so what a row turned on is
        // turned off again before the next one.
        TciReportRunning = false;
        form->TemplateBusy = false;
    }
}

// A chart's own page as stored: 0 (or less) is the program's number, a page from 1 to 49 bars
// (which an earlier build stored, and which showed nothing but blank bars) comes back as the
// least page, one past the most as the most. The close stores what the chart holds.
TEST_F(ChartWindowTest, AStoredOwnPageIsHeldToTheRangeOfAChartsPage)
{
    // The pairs 49 and 50, and 500 and 501, stand on either side of the two limits; 135 shows that
    // a page inside the range passes unchanged.
    const struct {
        const char *stored;
        int page;
    } cases[] = {{"-5", 0},    {"0", 0},     {"1", 50},    {"2", 50},      {"49", 50}, {"50", 50},
                 {"135", 135}, {"500", 500}, {"501", 500}, {"99999", 500}, {"", 0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.stored);
        // Replaces the file that the close of the round before has written, so that each round
        // starts from its own stored text.
        Put("ES.INI", std::string("[EMINI SP]\r\nThisMaxP=") + k.stored + "\r\n");
        TMDIChild *chart = Open(kLine);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->ThisMaxP, k.page);
        Close(chart);
        TIniFile stored(P("ES.INI"));
        // The default of -1 is none of the expected pages, so a close that left the key out would
        // not pass for a stored 0.
        EXPECT_EQ(stored.ReadInteger("EMINI SP", "ThisMaxP", -1), k.page);
    }
}

// No file is put, so each value below is the one a chart has when its key is absent. A changed
// default shows up here first.
TEST_F(ChartWindowTest, MissingFilesOpenDailyWithEveryDefault)
{
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->Daily);
    EXPECT_FALSE(chart->IntraDay || chart->Weekly || chart->Monthly || chart->Quarterly ||
                 chart->Yearly);
    EXPECT_EQ(chart->BarMinutes, 1440);
    // -1 stands for no stored reference; the report row of the identities test relies on the same
    // value.
    EXPECT_EQ(chart->Reference, -1);
    EXPECT_EQ(chart->UseShort, -1);
    EXPECT_TRUE(chart->Comm && chart->ShowIMT && chart->ShowMDM && chart->ShowLNG &&
                chart->IMTlines);
    EXPECT_EQ(chart->Bars->CandleStyle, csCandleBar);
    EXPECT_FALSE(chart->Chart1->RightAxis->Logarithmic());
    EXPECT_FALSE(chart->Chart1->RightAxis->Inverted());
    EXPECT_FALSE(chart->MA1On || chart->MA2On || chart->MA3On || chart->BOLLOn ||
                 chart->KELTNEROn || chart->FIBOn || chart->JolvProjectionOn);
    // A single space, not an empty string.
    EXPECT_EQ(chart->DDSY1, " ");
    EXPECT_EQ(chart->DDSZ1, " ");
    EXPECT_EQ(chart->WhatIfValues, (std::array<double, 5>{}));
    EXPECT_EQ(chart->Chart1->Series(0), chart->Bars.get());
    EXPECT_EQ(chart->CursorBar, -1);
    EXPECT_TRUE(chart->SkipNextMouseMove);
    // The volumes object must exist even with nothing in it; the check ends the test here because
    // the next line reads through the pointer.
    ASSERT_NE(chart->Volumes, nullptr);
    EXPECT_TRUE(chart->Volumes->empty());
    EXPECT_NE(chart->YearThirdsBand, nullptr);
    // The INI object belongs to the opening alone and is gone when it ends. The test of a failed
    // reading checks the same, so the failing path has to release it too.
    EXPECT_EQ(chart->ChartIni, nullptr);
    EXPECT_TRUE(boxes.empty());
}

// Reads one file that holds every kind of object, among them damaged and incomplete entries, and
// checks what each becomes. The program's settings are changed before the opening, so that a value
// taken from them can be told from a stored one.
TEST_F(ChartWindowTest, StoredChartOpensWithEveryObjectAsStored)
{
    CopyFixture("ES.INI", "ES.INI");
    CopyFixture("ESNote1.TXT", "ESNote1.TXT");
    form->ColorLinesMode = 1;
    // The five tool colours all differ, so the colour of a tool stored without one names the
    // setting it came from.
    form->FibTimeColor = 0x654321;
    form->FibTime2Color = 0x123456;
    form->FibPriceColor = 0x0000AA;
    form->FibPriceExtColor = 0x00BB00;
    form->FibAtpColor = 0xCC0000;
    // On this black background the bars' pen is expected to come out white at the end of the test.
    form->BackgroundColor = 0;
    form->DownBarColor = 0x0000FF;
    FIBtime2.level[0] = 99; // a changed default table does not reach stored tools

    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(boxes.empty());

    // Pass 1 and display keys.
    EXPECT_EQ(chart->ChartIniName, ProgramFile("ES.INI"));
    EXPECT_TRUE(chart->Daily);
    EXPECT_TRUE(chart->TCIOn && chart->JolvOn);
    EXPECT_FALSE(chart->ShowMDM);
    EXPECT_EQ(chart->Reference, 21);
    EXPECT_EQ(chart->UseShort, 21);
    EXPECT_FALSE(chart->Inverted); // stored as 1
    EXPECT_FALSE(chart->IMTlines);
    EXPECT_EQ(chart->CommodityCaption(false), "S & P  6 pt. LTD");
    EXPECT_EQ(chart->WorM, 1); // the program setting, not the stored 3
    EXPECT_TRUE(chart->Chart1->RightAxis->Logarithmic());
    // The inversion is found on the axis, while the chart's own Inverted member stays false; code
    // that needs to know how the prices are drawn has to ask the axis.
    EXPECT_TRUE(chart->Chart1->RightAxis->Inverted());
    EXPECT_EQ(chart->Bars->CandleStyle, csCandleStick);
    EXPECT_TRUE(chart->JolvProjectionOn && chart->MA1On && chart->MA3On && chart->BOLLOn &&
                chart->FIBOn && chart->KELTNEROn);
    EXPECT_FALSE(chart->MA2On);

    // Fibonacci time lists.
    ASSERT_EQ(chart->FibTimes.size(), 1u);
    const TMyFIBTIME &t = *chart->FibTimes[0];
    EXPECT_EQ(t.Owner, chart);
    EXPECT_EQ(t.X1, 44900.5);
    EXPECT_EQ(t.Y1, 4000.25);
    EXPECT_EQ(t.X2, 44900.5);
    EXPECT_EQ(t.Y2, 3990);
    EXPECT_EQ(t.Color, 255); // "0xFF"
    EXPECT_FALSE(t.Use[0]);
    EXPECT_EQ(t.Levels[0], 3);
    EXPECT_TRUE(t.Use[1]);
    EXPECT_EQ(t.Levels[1], 8); // "5.5" is no integer: the row's default
    EXPECT_TRUE(t.Use[9]);
    EXPECT_EQ(t.Levels[9], 0);
    EXPECT_FALSE(t.Placing || t.FirstPointPending);
    ASSERT_EQ(chart->FibTimes2.size(), 2u);
    // Count is kept beside the list's own size, and the two must agree after reading.
    EXPECT_EQ(chart->FibTimes2.Count, 2);
    EXPECT_EQ(chart->FibTimes2[0]->Color, 65280);
    // Without a colour key: the first family's colour, in every family.
    EXPECT_EQ(chart->FibTimes2[1]->Color, 0x654321);
    // This tool has a first point and no second: the missing date reads as 0 and the tool is kept.
    EXPECT_EQ(chart->FibTimes2[1]->X1, 44920);
    EXPECT_EQ(chart->FibTimes2[1]->Y1, 4200);
    EXPECT_EQ(chart->FibTimes2[1]->X2, 0);
    // 5, and not the 99 written into the default table before the opening.
    EXPECT_EQ(chart->FibTimes2[1]->Levels[0], 5);
    ASSERT_EQ(chart->FibTimes3.size(), 1u);
    EXPECT_TRUE(chart->FibTimes3[0]->Use[2]); // "2"
    EXPECT_TRUE(chart->FibTimes3[0]->Use[3]); // a word: the row's default

    // Price retracements: three counted, two stored: the two are read.
    ASSERT_EQ(chart->FibPrices.size(), 2u);
    // Count follows the tools that were read, not the 3 in the file.
    EXPECT_EQ(chart->FibPrices.Count, 2);
    const TMyFIBPRICE &p0 = *chart->FibPrices[0];
    EXPECT_EQ(p0.X1, 44800);
    EXPECT_EQ(p0.Y1, 3800.5);
    EXPECT_EQ(p0.X2, 44850);
    EXPECT_EQ(p0.Y2, 4100.75);
    EXPECT_EQ(p0.Point, 2);
    EXPECT_EQ(p0.Color, 16711680);
    EXPECT_EQ(p0.Levels[0], 38.25f);
    EXPECT_FALSE(p0.Use[8]);
    EXPECT_EQ(chart->FibPrices[1]->Point, 1);
    ASSERT_EQ(chart->FibPriceExts.size(), 1u);
    EXPECT_EQ(chart->FibPriceExts[0]->Color, 0x0000AA); // no colour key: the retracement's
    EXPECT_EQ(chart->FibPriceExts[0]->Point, 2);
    EXPECT_EQ(chart->FibPriceExts[0]->Y2, 3900);

    // Elliott wave: stored with two points, it comes back with them (one segment), not as a
    // complete wave; the unstored points at 0.
    ASSERT_EQ(chart->ElliottWaves.size(), 1u);
    const TMyELLIOTTWAVE &w = *chart->ElliottWaves[0];
    // For two points PointCount is 1: it is the index of the last point, which is also the number
    // of segments.
    EXPECT_EQ(w.PointCount, 1);
    EXPECT_EQ(w.Color, 255);
    EXPECT_EQ(w.X[0], 44600);
    EXPECT_EQ(w.X[1], 44610.25);
    EXPECT_EQ(w.Y[1], 3650);
    EXPECT_EQ(w.X[2], 0);
    // Reading goes on past an absent point: the date of point 2 is 0, yet the price of point 5 is
    // here.
    EXPECT_EQ(w.Y[5], 3750);
    // An incomplete wave that comes from the file is not taken for one still being placed.
    EXPECT_FALSE(w.Placing);

    // Projections and the time extension.
    ASSERT_EQ(chart->FibAPPs.size(), 1u);
    const TMyFibAPP &a = *chart->FibAPPs[0];
    EXPECT_EQ(a.Point, 2); // 2.9 truncated
    EXPECT_EQ(a.Color, 12345);
    EXPECT_EQ(a.X3, 44520);
    EXPECT_EQ(a.Y3, 3550);
    // The f suffix matters: 100.62 has no exact binary form, and its nearest float differs from
    // its nearest double, so a plain literal would not compare equal to a value held as a float.
    EXPECT_EQ(a.Levels[2], 100.62f);
    EXPECT_EQ(a.Levels[5], 162.0f);
    EXPECT_EQ(a.Levels[6], 500.0f);
    EXPECT_TRUE(a.Use[6]);
    EXPECT_FALSE(a.Use[7]);
    ASSERT_EQ(chart->FibATPs.size(), 1u);
    // This is the value that tells truncation from rounding down: 2.9 gives 2 either way, but -1.5
    // rounded down would be -2.
    EXPECT_EQ(chart->FibATPs[0]->Point, -1); // -1.5 truncated toward zero
    EXPECT_EQ(chart->FibATPs[0]->Color, 0xCC0000);
    EXPECT_EQ(chart->FibATPs[0]->X4, 44420);
    EXPECT_EQ(chart->FibATPs[0]->Y4, 3430);
    ASSERT_EQ(chart->FibEXTs.size(), 1u);
    EXPECT_EQ(chart->FibEXTs[0]->Point, 3);
    EXPECT_EQ(chart->FibEXTs[0]->Color, 4210752);
    EXPECT_EQ(chart->FibEXTs[0]->Y4, 3340);
    // The fourth point has a price and no date: the date reads as 0 and the price is kept.
    EXPECT_EQ(chart->FibEXTs[0]->X4, 0);

    // Andrews lines: two counted, one stored: the one is read.
    ASSERT_EQ(chart->AndrewsLines.size(), 1u);
    EXPECT_EQ(chart->AndrewsLines.Count, 1);
    const TMyAL &al = *chart->AndrewsLines[0];
    EXPECT_EQ(al.DateA, 44200.5);
    // The digits at the start of the text count and the rest is dropped; text that starts with no
    // number, as for PriceB, gives 0.
    EXPECT_EQ(al.PriceA, 1234.5); // "1234.5abc"
    EXPECT_EQ(al.DateB, 44210);
    EXPECT_EQ(al.PriceB, 0); // "abc"
    EXPECT_EQ(al.DateC, 44190);
    EXPECT_EQ(al.PriceC, 3200.25);
    EXPECT_EQ(al.WarnNum, 2);
    EXPECT_FALSE(al.WarnBoth);
    EXPECT_TRUE(al.WarnHigh);
    EXPECT_FALSE(al.WarnLow);
    EXPECT_EQ(al.WidthC, 3);
    EXPECT_EQ(al.WidthHL, 2);
    EXPECT_EQ(al.WidthWarn, 4);
    EXPECT_FALSE(al.RegML);
    EXPECT_TRUE(al.SchiffML);
    EXPECT_FALSE(al.ModSchiff);
    EXPECT_EQ(chart->AndrewsLines.Index, 0);

    // Pane studies, page settings, DDS state.
    EXPECT_TRUE(chart->STOCHASTICOn && chart->VOLOIOn && chart->RSIOn && chart->MACDOn &&
                chart->CCIOn && chart->ADXOn && chart->MomentumOn && chart->SWINGOn &&
                chart->MFIOn && chart->KeyReversalDayOn);
    // The two stop studies come back as stored, also both on together.
    EXPECT_TRUE(chart->VOLITOn && chart->MyVOLIT && chart->PARAOn && chart->MyPARA);
    EXPECT_FALSE(chart->DMIOn);
    // 80 lies inside the range from 50 to 500 and so comes back as stored.
    EXPECT_EQ(chart->ThisMaxP, 80);
    EXPECT_EQ(chart->ThisMaxS, 5);
    EXPECT_TRUE(chart->DDSOn);
    EXPECT_FALSE(chart->DDSthirdOn);
    EXPECT_EQ(chart->DDSX1, 7);
    EXPECT_EQ(chart->DDSY1, "H");
    EXPECT_EQ(chart->DDSZ1, "L");
    EXPECT_EQ(chart->DDSMoveFlags, (std::array<int, 4>{2, 16, 0, 3}));

    // Old trend lines, converted into the current section and shown as dated lines.
    ASSERT_EQ(chart->ChartTool1->LineCount(), 2);
    const TDrawLine &l0 = *chart->ChartTool1->Line(0);
    // X0 holds the stored date itself here, the same number as in LineStartDates.
    EXPECT_EQ(l0.X0, 39001);
    EXPECT_EQ(l0.Y0, 0.6523); // every digit of the price
    EXPECT_EQ(l0.X1, 39011);
    EXPECT_EQ(l0.Y1, 2.5);
    EXPECT_EQ(chart->LineStartDates, (std::vector<TDateTime>{39001, 39021}));
    EXPECT_EQ(chart->LineEndDates, (std::vector<TDateTime>{39011, 39031}));
    {
        // Read from the disk while the chart is still open, which shows that the conversion is
        // written during the opening and does not wait for the close.
        TIniFile ini(P("ES.INI"));
        // -1 in the old section is the mark that its lines were converted; later openings go by
        // it.
        EXPECT_EQ(ini.ReadInteger("EMINI SP TrLines", "Count", 0), -1);
        EXPECT_EQ(ini.ReadInteger("EMINI SP TrLines279", "Count", 0), 2);
        // The fifth field tells how the X values are meant: 1 for dates, as here, 0 for plain bar
        // positions.
        EXPECT_EQ(ini.ReadString("EMINI SP TrLines279", "Line0", ""), "39001,0.6523,39011,2.5,1");
        EXPECT_EQ(ini.ReadString("EMINI SP TrLines279", "Line1", ""), "39021,3.25,39031,1.125,1");
    }

    // Notes: Note0 has no position; Note1 is dated with its text file; Note2 has two fields.
    ASSERT_EQ(chart->Notes.size(), 2u);
    ASSERT_EQ(chart->NoteDates.size(), 2u);
    const TChartShape &n0 = *chart->Notes[0];
    // The name follows the place on the chart, not the number in the file: the stored Note1 is
    // NoteSeries0, while its text still comes from ESNote1.TXT.
    EXPECT_EQ(n0.Name(), "NoteSeries0");
    EXPECT_EQ(n0.X0(), 44950);
    EXPECT_EQ(n0.Y0(), 4050.5);
    EXPECT_EQ(n0.X1(), 44970);
    EXPECT_EQ(n0.Y1(), 4040.5);
    EXPECT_EQ(n0.Style(), chasTriangle);
    EXPECT_EQ(n0.Tag, 1);
    EXPECT_EQ(n0.Text(), (std::vector<std::string>{"First line of the note", "Second line"}));
    EXPECT_EQ(chart->NoteDates[0], 44950);
    const TChartShape &n1 = *chart->Notes[1];
    EXPECT_EQ(n1.Name(), "NoteSeries1");
    EXPECT_EQ(n1.X0(), 12);
    EXPECT_EQ(n1.Y0(), 3400);
    EXPECT_EQ(n1.Style(), chasRectangle);
    // Tag 0 marks a note without a date, and its entry in NoteDates is 0 as well; X0 is then a bar
    // position, here 12.
    EXPECT_EQ(n1.Tag, 0);
    // No text file was put for Note2, so the note stays on the chart with this text in place of
    // its own.
    EXPECT_EQ(n1.Text(), (std::vector<std::string>{"No Note Found"}));
    EXPECT_EQ(chart->NoteDates[1], 0);
    EXPECT_EQ(n1.ParentChart(), chart->Chart1);

    EXPECT_EQ(chart->WhatIfValues,
              (std::array<double, 5>{45000.5, 4010.25, 4020.5, 4001, 4015.75}));

    // Completion.
    EXPECT_EQ(chart->ChartIni, nullptr);
    EXPECT_EQ(chart->Chart1->BackWall.Color, 0);
    EXPECT_EQ(chart->Bars->Pen.Color, clWhite);
    EXPECT_EQ(chart->Bars->DownCloseColor, 0x0000FF);
    EXPECT_EQ(chart->Bars->SeriesColor(), 0x0000FF);
    const auto &recent = form->OvcMenuMRU1->Items();
    // Opening a chart also enters its item line in the list of recent charts.
    EXPECT_NE(std::find(recent.begin(), recent.end(), kLine), recent.end());
}

TEST_F(ChartWindowTest, OldTrendLinesAreConvertedOnlyOnce)
{
    CopyFixture("ES.INI", "ES.INI");
    // The first opening does the conversion, so that the second one meets a file already marked as
    // converted.
    Close(Open(kLine));
    {
        // A line the user moved after the conversion must survive the next opening.
        TIniFile ini(P("ES.INI"));
        ini.WriteString("EMINI SP TrLines279", "Line0", "50000,1,50010,2,1");
    }
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    // Still two lines: converting again would add the two old ones after those already there.
    ASSERT_EQ(chart->ChartTool1->LineCount(), 2);
    EXPECT_EQ(chart->ChartTool1->Line(0)->X0, 50000);
    EXPECT_EQ(chart->LineStartDates, (std::vector<TDateTime>{50000, 39021}));
    TIniFile ini(P("ES.INI"));
    EXPECT_EQ(ini.ReadInteger("EMINI SP TrLines", "Count", 0), -1);
    EXPECT_EQ(ini.ReadString("EMINI SP TrLines279", "Line0", ""), "50000,1,50010,2,1");
}

TEST_F(ChartWindowTest, ConvertingOldTrendLinesKeepsEveryLineTheFileHolds)
{
    // More lines than a damaged count could ever make the opening read.
    std::string lines = "Count=1500\r\n";
    // Line0 becomes 100,10,105,20 and Line1499 becomes 1599,10,1604,20. No date is 0, because an
    // entry that starts at 0 is skipped as empty.
    for (int i = 0; i < 1500; ++i)
        lines += "Line" + std::to_string(i) + "=" + std::to_string(100 + i) + ",10," +
                 std::to_string(105 + i) + ",20\r\n";
    Put("ES.INI", Section("EMINI SP TrLines", lines));
    TMDIChild *chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->ChartTool1->LineCount(), 1500);
    Close(chart);
    TIniFile ini(P("ES.INI"));
    EXPECT_EQ(ini.ReadInteger("EMINI SP TrLines279", "Count", 0), 1500);
    // Numbering starts at 0, so Line1499 is the last of the 1500; its presence shows that the end
    // of the list was not cut off.
    EXPECT_FALSE(ini.ReadString("EMINI SP TrLines279", "Line1499", "").empty());

    // A damaged count converts the lines there are, no more.
    Put("ES.INI", Section("EMINI SP TrLines", "Count=2147483647\r\nLine0=5,1,6,2\r\n"
                                              "Line3=7,1,8,2\r\n"));
    chart = Open(kLine);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->ChartTool1->LineCount(), 2);
    // The count is 4 for two lines because the converted lines keep their numbers: Line3 stays
    // Line3, and the count has to reach past it. The empty numbers 1 and 2 are skipped when the
    // lines are read.
    EXPECT_EQ(TIniFile(P("ES.INI")).ReadInteger("EMINI SP TrLines279", "Count", 0), 4);
}

// Covers three states of the file: current lines with empty entries among them, an old section
// without lines, and old lines beside current ones.
TEST_F(ChartWindowTest, CurrentTrendLinesSkipEmptyEntriesWithoutGaps)
{
    Put("ES.INI", Section("EMINI SP TrLines279", "Count=4\r\nLine0=0,10,5,20,1\r\n"
                                                 "Line1=44000,10,44010,20,1\r\n"
                                                 "Line2=0,0,0,0,0\r\nLine3=12,30.5,15,40,0\r\n"));
    TMDIChild *chart = Open(kLine);
    // Line0 and Line2 start at 0 and count as empty, even though Line0 has its other fields
    // filled. Line1 and Line3 move up to places 0 and 1, so the numbers on the chart are not those
    // in the file.
    ASSERT_EQ(chart->ChartTool1->LineCount(), 2);
    EXPECT_EQ(chart->ChartTool1->Line(0)->X0, 44000);
    EXPECT_EQ(chart->ChartTool1->Line(1)->X0, 12);
    EXPECT_EQ(chart->ChartTool1->Line(1)->Y0, 30.5);
    EXPECT_EQ(chart->ChartTool1->Line(1)->X1, 15);
    EXPECT_EQ(chart->ChartTool1->Line(1)->Y1, 40);
    // The second line ends in 0 in the file, so it has no dates: both its entries are 0 and X0
    // stays the bar position 12. The entry must still exist, as the date lists run parallel to the
    // lines.
    EXPECT_EQ(chart->LineStartDates, (std::vector<TDateTime>{44000, 0}));
    EXPECT_EQ(chart->LineEndDates, (std::vector<TDateTime>{44010, 0}));
    Close(chart);

    // An old section with no lines converts nothing and hides none of the current lines.
    Put("ES.INI", Section("EMINI SP TrLines", "Count=0\r\n") +
                      Section("EMINI SP TrLines279", "Count=1\r\nLine0=44000,10,44010,20,1\r\n"));
    chart = Open(kLine);
    EXPECT_EQ(chart->ChartTool1->LineCount(), 1);
    Close(chart);
    {
        TIniFile ini(P("ES.INI"));
        // The default of 9 is neither of the expected values, so a missing key fails both checks.
        EXPECT_EQ(ini.ReadInteger("EMINI SP TrLines279", "Count", 9), 1);
        EXPECT_EQ(ini.ReadInteger("EMINI SP TrLines", "Count", 9), -1);
    }

    // Fewer old lines than current ones: they are added after them, replacing none.
    Put("ES.INI", Section("EMINI SP TrLines", "Count=1\r\nLine0=38999,0.8368,39009,0.84\r\n") +
                      Section("EMINI SP TrLines279", "Count=2\r\nLine0=44000,10,44010,20,1\r\n"
                                                     "Line1=44020,11,44030,21,1\r\n"));
    chart = Open(kLine);
    ASSERT_EQ(chart->ChartTool1->LineCount(), 3);
    // The conversion moves both ends one day later: 38999 and 39009 become 39000 and 39010, with
    // the prices unchanged. The line takes the first free number, 2, behind the two current ones.
    EXPECT_EQ(chart->LineStartDates, (std::vector<TDateTime>{44000, 44020, 39000}));
    EXPECT_EQ(chart->ChartTool1->Line(2)->Y0, 0.8368);
    TIniFile ini(P("ES.INI"));
    EXPECT_EQ(ini.ReadInteger("EMINI SP TrLines279", "Count", 0), 3);
    EXPECT_EQ(ini.ReadString("EMINI SP TrLines279", "Line2", ""), "39000,0.8368,39010,0.84,1");
}

TEST_F(ChartWindowTest, FailureInsideThePerPeriodFileEndsItsReadingOnly)
{
    CopyFixture("ES.INI", "ES.INI");
    CopyFixture("ESNote1.TXT", "ESNote1.TXT");
    // The old trend lines cannot be converted when the file cannot be written.
    SetAtomicWriteFailureForTesting(0);
    TMDIChild *chart = Open(kLine);
    // Turned off straight after the opening, so that the close and the second opening further down
    // can write again.
    SetAtomicWriteFailureForTesting(-1);
    ASSERT_NE(chart, nullptr);
    // One failure gives one message, although the opening goes on to its end after it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.back(), '.');
    EXPECT_EQ(boxes[0].flags & MB_ICONSTOP, static_cast<unsigned>(MB_ICONSTOP));
    // What was read before the failure stands; what follows it is unread.
    EXPECT_EQ(chart->FibPrices.size(), 2u);
    EXPECT_EQ(chart->AndrewsLines.size(), 1u);
    EXPECT_TRUE(chart->DDSOn);
    EXPECT_EQ(chart->ChartTool1->LineCount(), 0);
    EXPECT_TRUE(chart->Notes.empty());
    EXPECT_EQ(chart->WhatIfValues, (std::array<double, 5>{}));
    // The opening still completed.
    EXPECT_EQ(chart->ChartIni, nullptr);
    EXPECT_NE(chart->Volumes, nullptr);
    EXPECT_EQ(chart->Bars->DownCloseColor, form->DownBarColor);
    // The file was not touched, so the next opening converts the lines.
    Close(chart);
    // The close before this stored a chart showing no lines. It must leave the unconverted old
    // section as it is, or the lines would be lost; that two come back here proves it.
    chart = Open(kLine);
    EXPECT_EQ(chart->ChartTool1->LineCount(), 2);
}

TEST_F(ChartWindowTest, StudyAndSystemOverrides)
{
    // Filled by position: the first four flags say which report is running, the eight after them
    // are the expected states of the chart. A new flag has to be added in the same place in each
    // row.
    struct Case {
        const char *label;
        std::string keys;
        bool zarvoReport, tciReport, jolvReport, parabolic;
        bool volit, para, zarvoPlus, useParaZarvoP, tciSystem, jolv, tci, dds;
    } cases[] = {
        {"parabolic Zarvo Plus wins over the volatility stop",
         "VOLIT=1\r\nPARA=1\r\nUseParaZarvoP=1\r\nDDS=1\r\n", false, false, false, false, false,
         true, true, true, false, false, false, true},
        // A report run reads the emptied dummy file, so the stored keys never count.
        {"TCI report", "ZARVOPLUS=1\r\nUseParaZarvoP=1\r\nDDS=1\r\n", false, true, false, false,
         false, false, false, false, true, false, false, false},
        {"parabolic Zarvo Plus report", "TCIsystem=1\r\n", true, false, false, true, false, true,
         true, true, false, false, false, false},
        {"Jolv report", "", false, false, true, false, false, false, false, false, false, true,
         true, false},
    };
    int n = 0;
    // In the first row UseParaZarvoP alone also turns Zarvo Plus on, and the volatility stop gives
    // way although VOLIT=1 is stored; without that key both stops stay on, as the stored-chart
    // test shows. In the Zarvo Plus report row the stored TCIsystem=1 is overruled, and the Jolv
    // report turns on TCI along with Jolv.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = dir.path().toStdString() + "/o" + std::to_string(n++) + "/";
        QDir().mkpath(QString::fromStdString(folder));
        SetProgramFolder(folder);
        Put("ES.INI", Section(S, c.keys));
        ZarvoPlusReportRunning = c.zarvoReport;
        TciReportRunning = c.tciReport;
        JolvReportRunning = c.jolvReport;
        form->ParabolicReport = c.parabolic;
        TMDIChild *chart = Open(kLine);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->VOLITOn, c.volit);
        EXPECT_EQ(chart->PARAOn, c.para);
        EXPECT_EQ(chart->ZarvoPlusOn, c.zarvoPlus);
        EXPECT_EQ(chart->UseParaZarvoP, c.useParaZarvoP);
        EXPECT_EQ(chart->TCIsystemOn, c.tciSystem);
        EXPECT_EQ(chart->JolvOn, c.jolv);
        EXPECT_EQ(chart->TCIOn, c.tci);
        EXPECT_EQ(chart->DDSOn, c.dds);
        Close(chart);
        // The three report flags are globals and would otherwise carry over into the next case;
        // the parabolic flag is set anew in each round.
        ZarvoPlusReportRunning = TciReportRunning = JolvReportRunning = false;
    }
}

// A damaged count makes no tools the file does not hold: the chart takes the stored tools
// below the count (capped), and its close writes those and no empty ones.
TEST_F(ChartWindowTest, DamagedCountsTakeOnlyTheToolsTheFileHolds)
{
    // Each tool section holds what its kind needs to be drawn (a wave its first segment): a
    // tool without it is not written back.
    const std::string kFirstPoints = "Left=1\r\nFIBTIMEX1=38000\r\nFIBPRICEX1=38000\r\n"
                                     "FIBPRICEextX1=38000\r\nElliottWaveX0=38000\r\n"
                                     "ElliottWaveX1=38010\r\n"
                                     "FibAPPX1=38000\r\nFibATPX1=38000\r\nFibEXTX1=38000\r\n"
                                     "AndrewsLinesA Date=38000\r\nAndrewsLinesB Date=38010\r\n"
                                     "AndrewsLinesC Date=38020\r\n";
    // A section is taken when its number is below the count and below the cap of 1000. Count 2
    // with sections 0, 1 and 2 gives two tools, count 3 with section 1 alone gives one, and a
    // negative count gives none. In the last row the count is written in hexadecimal, and of 999
    // and 1000 only 999 is taken.
    struct Case {
        const char *count;
        std::vector<int> sections; // the tool sections the file holds
        int held;                  // tools on the chart and the count written back
    } cases[] = {
        {"2147483647", {}, 0},          {"2000000000", {0, 7}, 2}, {"-1", {0}, 0},
        {"-2147483648", {0}, 0},        {"2", {0, 1, 2}, 2},       {"3", {1}, 1},
        {"0x7FFFFFFF", {999, 1000}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        std::string keys;
        std::string tools;
        // Goes through the program's own table, so a new kind of tool is tested without a change
        // here. It does need its first points added to kFirstPoints, or its tools are not written
        // back and the counts fail.
        for (const ToolKind &kind : ToolKinds()) {
            keys += kind.countKey + "=" + c.count + "\r\n";
            for (int n : c.sections)
                tools += Section(Format(kind.sectionFormat.c_str(), S, n), kFirstPoints);
        }
        Put("ES.INI", Section(S, keys) + tools +
                          Section("EMINI SP TrLines279", "Count=2147483647\r\n") +
                          Section("EMINI SP Notes", "Count=2147483647\r\n") +
                          Section("OTHER FT00", "Left=1\r\n"));
        TMDIChild *chart = Open(kLine);
        ASSERT_NE(chart, nullptr);
        for (const ToolKind &kind : ToolKinds()) {
            EXPECT_EQ(kind.count(*chart), c.held) << kind.countKey;
            // The slots are compared as well as the tools: the numbers that were skipped must not
            // leave empty places in the list.
            EXPECT_EQ(kind.slotCount(*chart), size_t(c.held)) << kind.countKey;
        }
        EXPECT_EQ(chart->ChartTool1->LineCount(), 0);
        EXPECT_TRUE(chart->Notes.empty());
        Close(chart);
        TIniFile ini(P("ES.INI"));
        for (const ToolKind &kind : ToolKinds()) {
            // The default of -5 is not an expected count, so a count key that the close left out
            // is noticed.
            EXPECT_EQ(ini.ReadInteger(S, kind.countKey, -5), c.held) << kind.countKey;
            // The tools are written back numbered from 0 without gaps: sections 0 and 7 become 0
            // and 1, and 999 becomes 0. The loop runs to 1000 to see that the old numbers are gone
            // too, including those that were not read.
            for (int n = 0; n < 1001; ++n)
                EXPECT_EQ(ini.SectionExists(Format(kind.sectionFormat.c_str(), S, n)), n < c.held)
                    << kind.countKey << " " << n;
        }
        // Another chart's sections are kept.
        EXPECT_TRUE(ini.SectionExists("OTHER FT00"));
    }
}

TEST_F(ChartWindowTest, NamesFromTheItemLineStayInTheProgramFolder)
{
    // Portfolio and symbol both go into file names, and each holds a step to a parent folder here,
    // one with a backslash and one with a slash.
    form->PortfolioName = "..\\up";
    TMDIChild *chart = Open(ItemLine("BAD]NAME", "../ETC"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->SymbolFile, "___ETC");
    // A closing bracket would end the section's header early, so it is replaced in the section
    // name.
    EXPECT_EQ(chart->IniSection, "BAD_NAME");
    EXPECT_EQ(ExtractFilePath(chart->ChartIniName), ProgramFolder());
    EXPECT_EQ(ExtractFilePath(chart->NoteFilePath(3)), ProgramFolder());
    // Traced: the portfolio gives ___up, as its two dots and the backslash become one underscore
    // each; the symbol gives ___ETC in the same way; then come Note, the number and the extension.
    EXPECT_EQ(ExtractFileName(chart->NoteFilePath(3)), "___up___ETCNote3.TXT");
    EXPECT_EQ(ExtractFilePath(chart->FormStateFile), ProgramFolder());

    // File names and section names follow different rules. In a file name slashes, control
    // characters and each dot of a run are replaced, while the single dot of BRK.A and a bracket
    // stay. In a section name only the closing bracket and line breaks are replaced, since those
    // would break the INI file's structure.
    struct {
        const char *in, *file, *section;
    } cases[] = {
        {"ES", "ES", "ES"},
        {"BRK.A", "BRK.A", "BRK.A"},
        {"a/b\\c", "a_b_c", "a/b\\c"},
        {"..", "__", ".."},
        {"x...y", "x___y", "x...y"},
        {"tab\there", "tab_here", "tab\there"},
        {"one]\r\ntwo", "one]__two", "one___two"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SafeFileNamePart(c.in), c.file) << c.in;
        EXPECT_EQ(SafeSectionName(c.in), c.section) << c.in;
    }
}
