// Para Zarvo Plus on charts of the main window with the real tradesys.so: the parabolic points
// gated by the Zarvo Plus position, the per-bar records the recalculation derives the trade
// from, the derived trade bar by bar, the caption, the price box, the parabolic report, and the
// Zarvo Plus line of the DDS mode. The expected figures are worked out by hand below.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "chart/contract_price.h"
#include "chart/parabolic_zarvo.h"
#include "core/ini.h"
#include "studies/TMyPARA.h"
#include "sysview/system_boxes.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/report_run.h"
#include "tests/support/tradesys_library.h"

#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using chart::MoneyText;

// Prices in hundredths, as a two-decimal market stores them.
int Units(int, double price)
{
    return static_cast<int>(std::lround(price * 100));
}
const char *Symbol(int)
{
    return "GC";
}

// Weekdays from Monday 5 January 2004. Bars 0 to 3 open the parabolic's range (HH 103, LL 99);
// it starts long on bar 4. Zarvo Plus, whose first bars only serve as earlier bars, breaks out
// above the high of bar 1 (102) on bar 8 and stays long to the end (its bias counter only
// rises, so it never sets a stop). Bar 13 dips through the parabolic's stop with an open
// below it; bar 14 turns the parabolic long again.
struct Ohlc {
    float o, h, l, c;
};
const std::vector<Ohlc> kPrices = {
    {100, 101, 99, 100},  {100, 102, 99, 101},  {101, 102, 100, 101}, {101, 103, 100, 102},
    {102, 104, 101, 103}, {103, 106, 102, 105}, {105, 109, 104, 108}, {108, 112, 107, 111},
    {111, 115, 110, 114}, {114, 118, 113, 117}, {117, 121, 116, 120}, {120, 124, 119, 123},
    {123, 127, 122, 126}, {118, 128, 110, 127}, {127, 131, 126, 130}, {130, 133, 129, 132},
};

std::vector<ReaderBar> PriceBars(size_t count)
{
    return fake_bars::WeekdayBars(static_cast<int>(count), EncodeDate(2004, 1, 5),
                                  [](int k, ReaderBar &b) {
                                      const Ohlc &p = kPrices[static_cast<size_t>(k)];
                                      b.open = p.o;
                                      b.high = p.h;
                                      b.low = p.l;
                                      b.close = p.c;
                                      b.volume = 1000;
                                  });
}

// The day serial of bar k (weekdays from 5 January 2004).
int DayOf(int k)
{
    return static_cast<int>(EncodeDate(2004, 1, 5)) + k / 5 * 7 + k % 5;
}

constexpr int kLong = 0xFF0000;  // the parabolic's long colour here (blue)
constexpr int kShort = 0x00FF00; // and its short colour (green): nothing else red is drawn

struct ParaZarvoChart : fixture::MainWindowTest {
    HMODULE lib = nullptr;

    ParaZarvoChart()
    {
        chartSize = {900, 600};
        soleComboItem = true;
    }
    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        ReaderTable.Rconv = Units;
        ReaderTable.GetSymbolA = Symbol;
        lib = fixture::BindTradesys();
        ASSERT_NE(lib, nullptr);
        form->UpBarColor = form->DownBarColor = 0xFFFFFF;
        // A factor of 0.5 throughout, so that the stops can be followed by hand; the colours
        // keep red for the caption.
        TIniFile ini(ProgramFile("ZV175.INI"));
        ini.WriteString("PARA", "INIT", ".5");
        ini.WriteString("PARA", "INC", ".5");
        ini.WriteString("PARA", "MAX", ".5");
        ini.WriteInteger("PARA", "Color1", kLong);
        ini.WriteInteger("PARA", "Color2", kShort);
        fixture::Bars() = PriceBars(kPrices.size());
    }
    void TearDown() override
    {
        fixture::MainWindowTest::TearDown();
        TradesysEntries = {};
        if (lib)
            FreeLibrary(lib);
    }
    // A chart of the market with Para Zarvo Plus switched on through the menu.
    TMDIChild *OpenParaZarvo(const std::string &name)
    {
        TMDIChild *c = Open(fixture::Line(name, "GC"));
        if (!c)
            return nullptr;
        Trigger("ParabolicZarvo1");
        EXPECT_TRUE(c->UseParaZarvoP && c->PARAOn && c->ZarvoPlusOn && c->MyPARA);
        return c;
    }
    QImage Grab(TMDIChild &c)
    {
        for (int i = 0; i < 2; ++i) {
            c.Chart1->Repaint();
            QCoreApplication::processEvents();
        }
        return c.Chart1->grab().toImage();
    }
};

// One bar: its parabolic point (none when y is 0), the record the study hands to the
// derivation, and the trade the derivation has made of the bars up to it.
struct BarRow {
    int bar;
    double pointY;
    int pointColour;
    bool signal;
    int direction, startBar;
    double entryPrice, sar;
    // derived: direction, entry day (bar), entry price, SAR, previous trade and open equity
    int tradeDirection, tradeEntryBar;
    double tradeEntry, tradeSar, prevTradeEquity, openEquity;
};

// The points, the records and the trade after each bar, the chart's own derivation after the
// last. Zarvo Plus is long from bar 8 at 102 (the high of bar 1), 100 dollars a point, with a
// 2100 dollar threshold: reached at the close of bar 11 (123). From then on each point stands
// at the stop in force on its bar.
void ExpectBars(TMDIChild &c, const std::vector<BarRow> &rows)
{
    const TMyPARA &p = *c.MyPARA;
    const std::vector<ParaSarRecord> &r = c.ParaSarRecords;
    ASSERT_GE(r.size(), rows.size());
    chart::ZarvoSummaryView sum;
    sum.entryDate = c.ZarvoPlusSummary.SignalDate;
    sum.sarChanged = c.ZarvoPlusSummary.StopChanged != 0;
    sum.position = c.ZarvoPlusSummary.Position;
    sum.prevTradeEquity = c.ZarvoPlusSummary.PrevTradeEquity;
    sum.openEquity = c.ZarvoPlusSummary.OpenEquity;
    sum.sar = c.ZarvoPlusSummary.DatedStop;
    sum.entryPrice = c.ZarvoPlusSummary.EntryPrice;
    int points = 0;
    for (const BarRow &row : rows) {
        SCOPED_TRACE(row.bar);
        const size_t b = static_cast<size_t>(row.bar);
        if (row.pointY > 0) {
            ASSERT_LT(points, p.Series->Count());
            EXPECT_EQ(p.Series->XValue(points), row.bar);
            EXPECT_DOUBLE_EQ(p.Series->YValue(points), row.pointY);
            EXPECT_EQ(p.Series->ValueColor(points), static_cast<charting::TColor>(row.pointColour));
            EXPECT_EQ(p.PointIndex[b], points);
            ++points;
        }
        EXPECT_EQ(r[b].Signal, row.signal);
        EXPECT_EQ(r[b].Direction, row.direction);
        EXPECT_EQ(r[b].StartBar, row.startBar);
        EXPECT_DOUBLE_EQ(r[b].EntryPrice, row.entryPrice);
        EXPECT_DOUBLE_EQ(r[b].Sar, row.sar);

        if (row.bar >= c.Bars->Count() || !(c.Bars->CloseValues[b] > 0))
            continue;
        // The derivation over the bars up to this one.
        chart::ParaBarsView view;
        view.count = row.bar + 1;
        view.day = [&c](int i, long long &day) {
            return chart::LabelToDay(c.Bars->XLabel(i), day);
        };
        view.open = [&c](int i) { return c.Bars->OpenValues[i]; };
        view.close = [&c](int i) { return c.Bars->CloseValues[i]; };
        ParaZarvoPlusState st{};
        chart::DeriveParaZarvoPlus(sum, r.data(), r.size(), view, c.ZarvoPlusBlock.PointValue, st);
        EXPECT_EQ(st.Direction, row.tradeDirection);
        EXPECT_EQ(st.EntryDate, row.tradeEntryBar < 0 ? 0 : DayOf(row.tradeEntryBar));
        EXPECT_DOUBLE_EQ(st.EntryPrice, row.tradeEntry);
        EXPECT_DOUBLE_EQ(st.Sar, row.tradeSar);
        EXPECT_DOUBLE_EQ(st.PrevTradeEquity, row.prevTradeEquity);
        EXPECT_DOUBLE_EQ(st.OpenEquity, row.openEquity);
    }
    EXPECT_EQ(p.Series->Count(), points);
}

TEST_F(ParaZarvoChart, PointsRecordsAndTradeFollowTheZarvoPlusPosition)
{
    TMDIChild *c = OpenParaZarvo("Gold");
    ASSERT_NE(c, nullptr);
    // What the library left: long from bar 8 at 102, no stop of its own, 2100 dollars to reach.
    EXPECT_EQ(+c->ZarvoPlusBlock.FirstDate, 20040105);
    EXPECT_EQ(+c->ZarvoPlusBlock.SignalDay, DayOf(8));
    EXPECT_EQ(+c->ZarvoPlusBlock.MoneyStop, 2100.0f);
    EXPECT_EQ(+c->ZarvoPlusSummary.Position, 1);
    EXPECT_DOUBLE_EQ(+c->ZarvoPlusSummary.EntryPrice, 102);
    EXPECT_DOUBLE_EQ(+c->ZarvoPlusSummary.DatedStop, 0);
    EXPECT_DOUBLE_EQ(+c->ZarvoPlusSummary.OpenEquity, 3000);

    // The stops by hand (factor 0.5): from LL 99 on bar 4 each next stop is the stop plus half
    // its distance to the highest high, held at or below the low of the bar and of the bar
    // before (100, 101, 102, 104, ...). Bar 13's low 110 is below its stop 119: short at its
    // open 118; the stop becomes the long side's highest high 127 less half the way to the low
    // 110 (118.5), raised to the high 128. Bar 14's high 131 is above 128: long at 128; the
    // stop becomes 110 plus half the way to 131 (120.5), held at the low of bar 13 (110). Bar
    // 15: 110 + (133 - 110) / 2 = 121.5. The trade: the Zarvo Plus trade until the SAR
    // turns; bar 13 stops it at its open 118 (below the SAR 119), (118 - 102) x 100 = 1600;
    // bar 14 enters again at the turn's 128, dated bar 14; bar 15 closes at 132: 400.
    ExpectBars(*c, {
                       {0, 0, 0, false, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0},
                       {3, 0, 0, false, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0},
                       {4, 0, 0, false, 1, 4, 103, 100, 0, -1, 0, 0, 0, 0},
                       {7, 0, 0, false, 1, 4, 103, 104, 0, -1, 0, 0, 0, 0},
                       {8, 0, 0, false, 1, 4, 103, 107, 1, 8, 102, 0, 0, 3000},
                       {10, 0, 0, false, 1, 4, 103, 113, 1, 8, 102, 0, 0, 3000},
                       {11, 113, kLong, true, 1, 4, 103, 116, 1, 8, 102, 116, 0, 2100},
                       {12, 116, kLong, true, 1, 4, 103, 119, 1, 8, 102, 119, 0, 2400},
                       {13, 119, kLong, true, -1, 13, 118, 128, 0, 8, 102, 0, 1600, 0},
                       {14, 128, kShort, true, 1, 14, 128, 110, 1, 14, 128, 110, 1600, 200},
                       {15, 110, kLong, true, 1, 14, 128, 121.5, 1, 14, 128, 121.5, 1600, 400},
                       // The first blank bar: the point for the next bar.
                       {16, 121.5, kLong, false, 0, 0, 128, 121.5, 0, -1, 0, 0, 0, 0},
                   });
    const ParaZarvoPlusState &t = c->ParaZarvoPlus;
    EXPECT_EQ(t.Direction, 1);
    EXPECT_EQ(t.EntryDate, DayOf(14));
    EXPECT_DOUBLE_EQ(t.EntryPrice, 128);
    EXPECT_DOUBLE_EQ(t.Sar, 121.5);
    EXPECT_DOUBLE_EQ(t.PrevTradeEquity, 1600);
    EXPECT_DOUBLE_EQ(t.OpenEquity, 400);
    EXPECT_FALSE(t.Fresh);
    EXPECT_TRUE(t.SarMoved);
    EXPECT_TRUE(c->MyPARA->ThresholdReached);
}

TEST_F(ParaZarvoChart, NoPointsBelowTheThresholdOrForAMarketWithout)
{
    // Up to bar 10 the position's best is 1800 dollars: no point on a bar, only the stop for
    // the next bar beyond the last; every record unsignalled, so the trade is Zarvo Plus's.
    fixture::Bars() = PriceBars(11);
    TMDIChild *c = OpenParaZarvo("Gold");
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(+c->ZarvoPlusSummary.OpenEquity, 1800);
    ExpectBars(*c, {
                       {8, 0, 0, false, 1, 4, 103, 107, 1, 8, 102, 0, 0, 1800},
                       {10, 0, 0, false, 1, 4, 103, 113, 1, 8, 102, 0, 0, 1800},
                       {11, 113, kLong, false, 0, 0, 103, 113, 0, -1, 0, 0, 0, 0},
                   });
    EXPECT_FALSE(c->MyPARA->ThresholdReached);
    EXPECT_EQ(c->ParaZarvoPlus.Direction, 1);
    EXPECT_TRUE(c->ParaZarvoPlus.Fresh);

    // Corn has no threshold (0): the same records, no point at all, not even beyond the last
    // bar; the trade is Zarvo Plus's, at 50 dollars a point.
    fixture::Bars() = PriceBars(kPrices.size());
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    c = OpenParaZarvo("Corn");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(+c->ZarvoPlusBlock.MoneyStop, 0.0f);
    ExpectBars(*c, {
                       {12, 0, 0, false, 1, 4, 103, 119, 1, 8, 102, 0, 0, 1500},
                       {13, 0, 0, false, -1, 13, 118, 128, 1, 8, 102, 0, 0, 1500},
                       {15, 0, 0, false, 1, 14, 128, 121.5, 1, 8, 102, 0, 0, 1500},
                       // No point beyond the last bar either, so no stop recorded for it.
                       {16, 0, 0, false, 0, 0, 128, 0, 0, -1, 0, 0, 0, 0},
                   });
}

TEST_F(ParaZarvoChart, CaptionPriceBoxAndReportShowTheDerivedTrade)
{
    TMDIChild *c = OpenParaZarvo("Gold");
    ASSERT_NE(c, nullptr);
    const std::string caption = std::string(17, ' ') + " Para Zarvo Plus ";
    // Red pixels of the caption's glyphs in the rows of `lines` text lines from `top`.
    auto redIn = [&](const QImage &img, int top, int lines = 1) {
        const charting::TRect r = c->Chart1->ChartRect();
        const int x0 = r.Left + 2 + c->Chart1->Canvas->TextWidth(std::string(18, ' '));
        const int x1 = r.Left + 2 + c->Chart1->Canvas->TextWidth(caption);
        const int y1 = top + lines * c->Chart1->Canvas->TextHeight("A");
        int red = 0;
        for (int y = top; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const QColor px = img.pixelColor(x, y);
                red += px.red() > 200 && px.green() < 80 && px.blue() < 80;
            }
        return red;
    };
    // View > Price Box (on by default) switched off.
    ASSERT_TRUE(M("PriceBox1").Checked());
    Trigger("PriceBox1");
    ASSERT_FALSE(M("PriceBox1").Checked());
    QImage img = Grab(*c);
    const int top = c->Chart1->ChartRect().Top + 2;
    EXPECT_GT(redIn(img, top), 20);

    // With the price box the caption stands under its lines.
    Trigger("PriceBox1");
    img = Grab(*c);
    ASSERT_EQ(c->PriceBoxBar, 15);
    const std::string box = c->ChartTool5->Text();
    EXPECT_EQ(box, DateToStr(DayOf(15)) + "\rO = 13000\rH = 13300\rL = 12900\rC = 13200\r    200 " +
                       "\r \r PARA ZARVO + (7)\r Date " + DateToStr(DayOf(14)) +
                       "\r Entry 12800\r SAR 12150\r Eq=" + MoneyText(400) +
                       "\r PT Eq=" + MoneyText(1600));
    const int lines = 13; // the box's lines, the blank one included
    const int under = lines * c->Chart1->Canvas->TextHeight("A") + c->ChartTool5->Shape.Top + 2;
    EXPECT_GT(redIn(img, under), 20);
    EXPECT_EQ(redIn(img, top), 0);

    // The system box of a click on the Zarvo Plus line.
    boxes.clear();
    c->ZPSeriesClick(c->ZPSeries, 0, charting::mbLeft, {}, 0, 0);
    ASSERT_FALSE(boxes.empty());
    const std::string &sysBox = boxes.back().text;
    EXPECT_NE(sysBox.find("  Entry = 12800\r \r  SAR   = 12150\r \r  Equity = " + MoneyText(400) +
                          "\r \r  Prev Trade Equity = " + MoneyText(1600)),
              std::string::npos)
        << sysBox;

    // The parabolic report over the item: the same trade.
    sysview::ReportPageData page;
    dialogs.push_back(fixture::CollectReport(page));
    Trigger("ParabolicZarvoPlusReport1");
    ASSERT_EQ(page.items.size(), 1u);
    const sysview::ReportItem &item = page.items[0];
    EXPECT_EQ(item.LineText, " " + fixture::Line("Gold", "GC"));
    EXPECT_EQ(item.EntryDateText, " Entry Date : " + DateToStr(DayOf(14)));
    EXPECT_EQ(item.CloseText, " Close : 13200");
    EXPECT_EQ(item.TradeEqText, " Trade EQ : " + MoneyText(400));
    EXPECT_EQ(item.PositionText, " Position : Long  1");
    EXPECT_EQ(item.EntryText, " Entry : 12800");
    EXPECT_EQ(item.StopText, " "); // Zarvo Plus has no stop of its own
    EXPECT_TRUE(item.StopChanged);

    // Corn has no target: no caption.
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    c = OpenParaZarvo("Corn");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(redIn(Grab(*c), c->Chart1->ChartRect().Top, 20), 0);
}

// The volatility stop and the parabolic study under the Zarvo Plus buttons, driven by the
// keys and the buttons the user presses: the parabolic variant takes the volatility stop away
// with its dots, and the two studies' checks show the studies as they are.
TEST_F(ParaZarvoChart, StopStudiesUnderTheZarvoPlusButtonsShowWhatTheyDraw)
{
    constexpr int kMagenta = 0xFF00FF; // the volatility stop's colour here, drawn by nothing else
    {
        TIniFile ini(ProgramFile("ZV175.INI"));
        ini.WriteInteger("VOLIT", "Color1", kMagenta);
        ini.WriteInteger("VOLIT", "Color2", kMagenta);
    }
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_NE(c, nullptr);
    Activate();
    auto dots = [&] {
        const QImage img = Grab(*c);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == QColor(255, 0, 255);
        return n;
    };
    auto press = [&](Qt::Key key) {
        c->Chart1->setFocus();
        QTest::keyClick(c->Chart1, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    // The buttons of the "Studies" page, shown as the user shows them.
    QTabBar *tabs = form->OvcNotebook1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(form->OvcNotebook1->tabText(form->OvcNotebook1->currentIndex()), "Studies");
    auto click = [&](const char *button) {
        ASSERT_TRUE(B(button).Button()->isVisible()) << button;
        QTest::mouseClick(B(button).Button(), Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    // The parabolic that Para Zarvo Plus brings is the system's: no study of the user's.
    auto checksShowTheStudies = [&] {
        EXPECT_EQ(M("Volitility1").Checked(), c->VOLITOn);
        EXPECT_EQ(M("Volitility2").Checked(), c->VOLITOn);
        EXPECT_EQ(M("Parabolic1").Checked(), c->PARAOn && !c->UseParaZarvoP);
        EXPECT_EQ(M("Parabolic2").Checked(), c->PARAOn && !c->UseParaZarvoP);
    };

    // Ctrl+Q: the volatility stop and its dots.
    press(Qt::Key_Q);
    ASSERT_TRUE(c->VOLITOn);
    ASSERT_TRUE(c->MyVOLIT);
    EXPECT_TRUE(M("Volitility1").Checked());
    EXPECT_GT(dots(), 0);

    // "PARA ZARVO+": the volatility stop goes, dots and object with it; its item greys and
    // shows it off, and the parabolic it brings is the system's, greyed and no study to switch.
    click("OvcSpeedButton38");
    ASSERT_TRUE(c->UseParaZarvoP && c->PARAOn && c->ZarvoPlusOn);
    EXPECT_FALSE(c->VOLITOn);
    EXPECT_EQ(c->MyVOLIT, nullptr);
    EXPECT_EQ(dots(), 0);
    EXPECT_FALSE(M("Volitility1").Enabled());
    EXPECT_FALSE(M("Parabolic1").Enabled());
    checksShowTheStudies();

    // Off again: every system off, and still no dots.
    click("OvcSpeedButton38");
    ASSERT_FALSE(c->UseParaZarvoP || c->PARAOn || c->ZarvoPlusOn);
    EXPECT_FALSE(c->VOLITOn);
    EXPECT_EQ(dots(), 0);
    EXPECT_TRUE(M("Volitility1").Enabled());
    checksShowTheStudies();

    // Ctrl+P, then "ZARVO PLUS": the parabolic study stays on and its check says so; Ctrl+P
    // then switches off what the check shows on, and on again.
    press(Qt::Key_P);
    ASSERT_TRUE(c->PARAOn);
    click("OvcSpeedButton24");
    ASSERT_TRUE(c->ZarvoPlusOn);
    ASSERT_FALSE(c->UseParaZarvoP);
    EXPECT_TRUE(c->PARAOn);
    EXPECT_TRUE(M("Parabolic1").Checked());
    EXPECT_TRUE(M("Parabolic1").Enabled());
    checksShowTheStudies();
    press(Qt::Key_P);
    EXPECT_FALSE(c->PARAOn);
    checksShowTheStudies();
    press(Qt::Key_P);
    EXPECT_TRUE(c->PARAOn);
    EXPECT_TRUE(c->ZarvoPlusOn);
    checksShowTheStudies();
    // With Zarvo Plus on, Ctrl+Q's check shows the volatility stop too.
    press(Qt::Key_P);
    press(Qt::Key_Q);
    EXPECT_TRUE(c->VOLITOn);
    EXPECT_GT(dots(), 0);
    checksShowTheStudies();
}

// The Zarvo Plus line with the DDS system: it starts on the first bar from the DDS trade's
// first bar on that is dated on or after the line's date, among the bars with prices, and ends
// on the first bar after the day of the system's entry.
TEST_F(ParaZarvoChart, ZarvoPlusLineInDdsMode)
{
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_NE(c, nullptr);
    Trigger("ZarvoPlus2");
    ASSERT_TRUE(c->ZarvoPlusOn);
    const double axisMax = c->Chart1->BottomAxis->Maximum();
    ASSERT_GT(axisMax, 30);
    struct Row {
        bool dds;
        int firstBar; // the DDS trade's first bar (0 none)
        int lineBar;  // the bar of the line's date
        int entryBar; // the bar of the system's entry day (-1 none, -2 past every bar)
        int from, to; // drawn range; from -1: no line
    };
    const int end = static_cast<int>(axisMax);
    const Row rows[] = {
        {true, 0, 5, -1, -1, 0},     // no DDS trade: no line
        {true, 3, 5, -1, 5, end},    // from the line's date to the end of the axis
        {true, 8, 5, -1, 8, end},    // not before the DDS trade's first bar
        {true, 3, 5, 10, 5, 11},     // ends on the first bar after the entry day
        {true, 3, 5, 15, 5, 16},     // which may be a blank bar
        {true, 3, 5, -2, 5, end},    // no bar after the entry day: to the end
        {true, 20, 5, -1, -1, 0},    // first bar after the bars with prices: no line
        {false, 0, 18, -1, -1, 0},   // a date after the last price: no line on a blank bar
        {false, 0, 15, 10, 15, end}, // without the DDS system the entry day does not count
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.dds << " " << row.firstBar << " " << row.lineBar
                                        << " " << row.entryBar);
        c->DDSOn = row.dds;
        ::ZarvoPlusSummary &z = c->ZarvoPlusSummary;
        int y, m, d;
        DecodeDate(DayOf(row.lineBar), y, m, d);
        z.StopYear = y;
        z.StopMonth = m;
        z.StopDay = d;
        z.DatedStop = 111;
        c->ZarvoPlusBlock.ExtremeBar = row.firstBar;
        c->ZarvoPlusBlock.SignalDay = row.entryBar == -1   ? 0
                                      : row.entryBar == -2 ? DayOf(200)
                                                           : DayOf(row.entryBar);
        c->ZPSeries->AddXY(1, 1, ""); // what an earlier paint left
        sysview::PlaceSystemLines(*c);
        const charting::TFastLineSeries &zl = *c->ZPSeries;
        if (row.from < 0) {
            EXPECT_EQ(zl.Count(), 0);
            continue;
        }
        ASSERT_EQ(zl.Count(), 2);
        EXPECT_EQ(zl.XValue(0), row.from);
        EXPECT_EQ(zl.XValue(1), row.to);
        EXPECT_EQ(zl.YValue(0), 111);
        EXPECT_EQ(zl.YValue(1), 111);
    }
    c->DDSOn = false;
}

} // namespace

namespace
{
// Both stop studies on beside Zarvo Plus, then Zarvo Plus off: each stays on, checked and live,
// its key switches it off and on, and a period round trip keeps both.
TEST_F(ParaZarvoChart, BothStopStudiesOnStaySwitchableAndSurviveAPeriodRoundTrip)
{
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_NE(c, nullptr);
    Activate();
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        TMDIChild *front = qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
        front->Chart1->setFocus();
        QTest::keyClick(front->Chart1, key, mods);
        QCoreApplication::processEvents();
    };
    press(Qt::Key_P, Qt::ControlModifier);
    Trigger("ZarvoPlus2");
    Trigger("Volitility2"); // Voskar Systems > Volatility
    Trigger("ZarvoPlus2");
    ASSERT_FALSE(c->ZarvoPlusOn);
    ASSERT_TRUE(c->PARAOn && c->VOLITOn);
    auto live = [&](bool para, bool volit) {
        for (const char *item : {"Parabolic1", "Parabolic2"}) {
            EXPECT_EQ(M(item).Checked(), para) << item;
            if (para) {
                EXPECT_TRUE(M(item).Enabled()) << item;
            }
        }
        for (const char *item : {"Volitility1", "Volitility2"}) {
            EXPECT_EQ(M(item).Checked(), volit) << item;
            if (volit) {
                EXPECT_TRUE(M(item).Enabled()) << item;
            }
        }
    };
    live(true, true);
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(c->PARAOn);
    EXPECT_FALSE(c->MyPARA);
    live(false, true);
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(c->VOLITOn);
    EXPECT_FALSE(c->MyVOLIT);
    live(false, false);
    // On again, the volatility stop first now; the parabolic item is greyed beside it, as the
    // menus keep the two apart while neither system runs.
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(M("Parabolic1").Enabled());
    Trigger("ZarvoPlus2");
    press(Qt::Key_P, Qt::ControlModifier);
    Trigger("ZarvoPlus2");
    ASSERT_TRUE(c->PARAOn && c->VOLITOn);

    // Weekly and back to daily by the period commands' keys: the chart comes back with both.
    press(Qt::Key_W, Qt::ShiftModifier);
    ASSERT_TRUE(qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget())->Weekly);
    press(Qt::Key_D, Qt::ShiftModifier);
    TMDIChild *back = qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Daily);
    EXPECT_TRUE(back->PARAOn && back->MyPARA);
    EXPECT_TRUE(back->VOLITOn && back->MyVOLIT);
    live(true, true);
}
} // namespace
