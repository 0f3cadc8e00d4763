// The chart-side systems and the library systems' lines and boxes on a chart window that loads
// its bars through a fake reader and runs the real tradesys.so: what is drawn, bar for bar,
// against the systems' own records, the boxes of a click, and the grabbed pixels.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/chart_titles.h"
#include "chart/contract_price.h"
#include "chart/kinds.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/library.h"
#include "core/numfmt.h"
#include "core/stringlist.h"
#include "shell/command_table.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "studies/TMyVOLIT.h"
#include "sysview/TMySWING.h"
#include "sysview/TMyTCIsystem.h"
#include "sysview/swing_compute.h"
#include "sysview/system_boxes.h"
#include "sysview/tci_compute.h"
#include "tests/support/fake_bars.h"
#include "tests/support/program_test.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace charting;

namespace
{
using fake_bars::gBars;
// Prices in hundredths, as a two-decimal market stores them.
int FakeRconv(int, double price)
{
    return static_cast<int>(std::lround(price * 100));
}

ReaderBar Bar(TDateTime day, float open, float high, float low, float close)
{
    ReaderBar b{};
    int y, m, d;
    DecodeDate(day, y, m, d);
    b.year = y;
    b.month = m;
    b.day = d;
    b.date = y * 10000 + m * 100 + d;
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    b.volume = 1000;
    return b;
}

// n weekday bars from 2004-01-05 on a slow wave, so every system takes trades.
std::vector<ReaderBar> WaveBars(int n)
{
    std::vector<ReaderBar> out;
    TDateTime day = EncodeDate(2004, 1, 5);
    for (int k = 0; k < n; ++k) {
        const double mid = 50 + 8 * std::sin(k / 9.0) + 0.3 * std::sin(k * 1.7);
        const double open = mid + 0.4 * std::sin(k * 2.3);
        const double close = mid - 0.4 * std::sin(k * 2.3 + 1);
        out.push_back(
            Bar(day, static_cast<float>(open), static_cast<float>(std::max(open, close) + 0.6),
                static_cast<float>(std::min(open, close) - 0.6), static_cast<float>(close)));
        day += 1;
        if (DayOfWeek(day) == 7)
            day += 2;
    }
    return out;
}

std::string gSymbol;
const char *FakeSymbol(int)
{
    return gSymbol.c_str();
}

QColor Colour(int colorref)
{
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

struct SystemChart : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    TMDIChild *chart = nullptr;
    std::vector<MessageBoxRequest> boxes;
    HMODULE lib = nullptr;
    const std::string line = "Light Crude Oil      CL";

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString() + "/");
        SetMenuStateUpdater(nullptr);
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            return IDOK;
        });
        DataType = 1;
        DataFolder = dir.path().toStdString();
        ReaderTable = TReaderTable{};
        fake_bars::Bind(ReaderTable);
        ReaderTable.Rconv = FakeRconv;
        lib = LoadLibrary(std::string(VARNAK_BIN_DIR) + "/tradesys.so");
        ASSERT_NE(lib, nullptr) << LastLibraryError();
        auto &t = TradesysEntries;
        t.InitTheSystem = reinterpret_cast<InitTheSystemFn>(GetProcAddress(lib, "InitTheSystem"));
        t.RunTheSystem = reinterpret_cast<RunTheSystemFn>(GetProcAddress(lib, "RunTheSystem"));
        t.CloseTheSystem =
            reinterpret_cast<CloseTheSystemFn>(GetProcAddress(lib, "CloseTheSystem"));
        t.InitZarvoPlus = reinterpret_cast<InitZarvoPlusFn>(GetProcAddress(lib, "InitZarvoPlus"));
        t.RunZarvoPlus = reinterpret_cast<RunZarvoPlusFn>(GetProcAddress(lib, "RunZarvoPlus"));
        t.CloseZarvoPlus =
            reinterpret_cast<CloseZarvoPlusFn>(GetProcAddress(lib, "CloseZarvoPlus"));
        form = std::make_unique<TMainForm>();
        MaxP = 400;
        MaxS = 20;
        form->BackgroundColor = 0;
        form->UpBarColor = 0x00FF00;
        form->DownBarColor = 0x00FF00;
        form->JolvProColor = 0x00FF00;
        TciUpColor = 0xFF0000;
        TciDownColor = 0x0000FF;
        if (!form->ItemList)
            form->ItemList = std::make_unique<TStringList>();
        form->ItemList->Add(line);
        form->ComboBox1->addItem(QString::fromStdString(line));
        form->ComboBox1->setCurrentIndex(0);
    }
    void TearDown() override
    {
        if (chart) {
            chart->close();
            delete chart;
        }
        form.reset();
        ReaderTable = TReaderTable{};
        TradesysEntries = {};
        SetMessageBoxHook(nullptr);
        SetModalDialogHook(nullptr);
        if (lib)
            FreeLibrary(lib);
    }

    void Open(std::vector<ReaderBar> bars)
    {
        gBars = std::move(bars);
        chart = new TMDIChild(form.get());
        chart->setWindowTitle(QString::fromStdString(line));
        chart->resize(1000, 600);
        chart->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(chart->Bars);
    }
    void Recalc()
    {
        chart->RecalcChart(nullptr);
        QCoreApplication::processEvents();
    }
    QImage Grab()
    {
        for (int i = 0; i < 2; ++i) {
            chart->Chart1->Repaint();
            QCoreApplication::processEvents();
        }
        return chart->Chart1->grab().toImage();
    }
    std::string ChartIni() const
    {
        return chart->ChartFilePath(chart->SymbolFile, chart->PeriodSuffix);
    }
    int LastRealBar() const
    {
        int last = -1;
        for (int i = 0; i < chart->Bars->Count(); ++i)
            if (chart->Bars->CloseValues[i] > 0)
                last = i;
        return last;
    }
    std::vector<int> Days() const
    {
        std::vector<int> days;
        for (int i = 0; i < chart->Bars->Count(); ++i)
            days.push_back(std::atoi(chart->Bars->XLabel(i).c_str()));
        return days;
    }
};

TEST_F(SystemChart, TciMarksAndRecordFollowTheRunBarForBar)
{
    Open(WaveBars(300));
    chart->TCIsystemOn = true;
    Recalc();
    ASSERT_TRUE(chart->MyTCIsystem);
    const TMyCandleSeries &b = *chart->Bars;
    const std::vector<int> days = Days();
    std::vector<sysview::TciMark> marks;
    bool matched = false;
    const sysview::TciState expected =
        sysview::RunTciSystem({b.OpenValues.Values(), b.HighValues.Values(), b.LowValues.Values(),
                               b.CloseValues.Values(), days},
                              sysview::LookupTciMarket(chart->ChartName, matched), marks);
    EXPECT_TRUE(matched); // "L-Crude"
    ASSERT_GT(marks.size(), 3u);

    TPointSeries &s = *chart->MyTCIsystem->Series;
    ASSERT_EQ(s.Count(), static_cast<int>(marks.size()));
    for (int k = 0; k < s.Count(); ++k) {
        EXPECT_EQ(s.XValue(k), marks[k].bar) << k;
        EXPECT_EQ(s.YValue(k), marks[k].value) << k;
        EXPECT_EQ(s.ValueColor(k), marks[k].longPosition ? TciUpColor : TciDownColor) << k;
    }
    // Rank 22 is outside the top group: circles.
    EXPECT_EQ(s.Pointer.Style, psCircle);

    const TciSystemResult &r = chart->TciSystemResult;
    EXPECT_EQ(r.Rank, 22);
    EXPECT_EQ(r.Position, expected.Position);
    EXPECT_EQ(r.EntryPrice, expected.EntryPrice);
    EXPECT_EQ(r.EntryDate, expected.EntryDate);
    EXPECT_EQ(r.TurnStop, expected.TurnStop);
    EXPECT_EQ(r.TradeEquity, expected.TradeEquity);
    EXPECT_DOUBLE_EQ(r.OpenEquity, (expected.EntryPrice - expected.LastClose) * r.ValuePerPoint *
                                       (expected.Position == 1 ? -1 : 1));
    EXPECT_STREQ(r.EntryFormat, "Entry = %d ");

    // The box of a clicked mark: the stop in the item's units, no rank line for rank 22.
    boxes.clear();
    s.OnClick(&s, 0, mbLeft, {}, 0, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Format("TCI System \r \rSAR  %d", FakeRconv(0, marks[0].value)));

    // Switched off, the next recalculation leaves no marks.
    chart->TCIsystemOn = false;
    chart->MyTCIsystem.reset();
    Recalc();
    for (int i = 0; i < chart->Chart1->SeriesCount(); ++i)
        EXPECT_NE(chart->Chart1->Series(i)->Name(), "TCIsystem");
}

TEST_F(SystemChart, TciColoursOnTheGrabbedBarsAndMarks)
{
    Open(WaveBars(120));
    chart->TCIOn = true;
    chart->TCIsystemOn = true;
    Recalc();
    const QImage img = Grab();
    const TPointSeries &s = *chart->MyTCIsystem->Series;
    int checked = 0;
    for (int k = 0; k < s.Count(); ++k) {
        const double x = s.XValue(k);
        if (x < chart->Chart1->BottomAxis->Minimum() || x > chart->Chart1->BottomAxis->Maximum())
            continue;
        const int px = chart->Chart1->BottomAxis->CalcXPosValue(x);
        const int py = chart->Chart1->RightAxis->CalcYPosValue(s.YValue(k));
        EXPECT_EQ(img.pixelColor(px, py), Colour(s.ValueColor(k))) << k;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // Every bar the trend colours is drawn in one of the two TCI colours and nothing else.
    const QColor up = Colour(TciUpColor), down = Colour(TciDownColor);
    int ups = 0, downs = 0;
    for (int i = 20; i <= LastRealBar(); ++i) {
        const int px = chart->Chart1->BottomAxis->CalcXPosValue(i);
        const int py = chart->Chart1->RightAxis->CalcYPosValue(
            (chart->Bars->HighValues[i] + chart->Bars->LowValues[i]) / 2);
        const QColor c = img.pixelColor(px, py);
        if (c == up)
            ++ups;
        else if (c == down)
            ++downs;
    }
    EXPECT_GT(ups, 10);
    EXPECT_GT(downs, 10);
}

TEST_F(SystemChart, JolvAndZarvoPlusLinesAndBoxesFromTheLibraryRecords)
{
    Open(WaveBars(300));
    chart->JolvOn = true;
    Recalc();
    ASSERT_TRUE(chart->JolvOn);
    Grab();
    const ::SystemSummary &j = chart->SystemSummary;
    ASSERT_NE(+j.StateLetter, ' ');
    const int lineDay = static_cast<int>(EncodeDate(j.StopYear, j.StopMonth, j.StopDay));
    const std::vector<int> days = Days();
    int k = 0;
    while (k < static_cast<int>(days.size()) && days[k] < lineDay)
        ++k;
    const TFastLineSeries &jl = *chart->JOLVSeries;
    ASSERT_EQ(jl.Count(), 2);
    EXPECT_EQ(jl.XValue(0), k);
    EXPECT_EQ(jl.XValue(1), chart->Chart1->BottomAxis->Maximum());
    EXPECT_EQ(jl.YValue(0), +j.Stop);
    EXPECT_EQ(jl.YValue(1), +j.Stop);
    EXPECT_EQ(jl.SeriesColor(), +j.StateColour);
    // Painting again places the same line, not a second one.
    Grab();
    EXPECT_EQ(jl.Count(), 2);

    // The box of a click on the line: the entry text with the price in the item's units.
    boxes.clear();
    chart->JOLVSeriesClick(chart->JOLVSeries, 0, mbLeft, {}, 0, 0);
    ASSERT_EQ(boxes.size(), 1u);
    char entry[80];
    tradesys_shown_text(j.ShownText, FakeRconv(0, j.ShownPrice), entry, sizeof entry);
    EXPECT_EQ(boxes[0].text, std::string("JOLV Theory System\n\nLight Crude Oil\n\n  ") + entry +
                                 "\n\n" + Format("  Stop  = %d\n\n", FakeRconv(0, j.Stop)) +
                                 "  Equity = " + chart::MoneyText(j.OpenProfit) + "\n\n" +
                                 "  Prev Trade Profit = " + chart::MoneyText(j.LastTradeProfit) +
                                 "\n\n");
    EXPECT_EQ(boxes[0].flags & MB_ICONINFORMATION, unsigned(MB_ICONINFORMATION));
    // A click beside the points shows nothing.
    boxes.clear();
    chart->JOLVSeriesClick(chart->JOLVSeries, -1, mbLeft, {}, 0, 0);
    EXPECT_TRUE(boxes.empty());

    // Zarvo Plus in place of the Jolv system: its line in yellow at the dated stop.
    chart->JolvOn = false;
    chart->ZarvoPlusOn = true;
    Recalc();
    Grab();
    const ::ZarvoPlusSummary &z = chart->ZarvoPlusSummary;
    ASSERT_NE(+z.DatedStop, 0);
    const TFastLineSeries &zl = *chart->ZPSeries;
    ASSERT_EQ(zl.Count(), 2);
    EXPECT_EQ(zl.YValue(0), +z.DatedStop);
    EXPECT_EQ(zl.SeriesColor(), 0x00FFFF);
    EXPECT_EQ(zl.LinePen.Width, z.MarketId > 17 ? 1 : 3);
    boxes.clear();
    chart->ZPSeriesClick(chart->ZPSeries, 0, mbLeft, {}, 0, 0);
    ASSERT_EQ(boxes.size(), 1u);
    char zentry[80];
    tradesys_shown_text(z.ShownText, FakeRconv(0, z.EntryPrice), zentry, sizeof zentry);
    EXPECT_EQ(boxes[0].text, "ZarvoPlus System\r \rLight Crude Oil\r \r Dollar/Point=" +
                                 chart::MoneyText(z.PointValue) + "  \r \r  " + zentry + "\r \r" +
                                 Format("  SAR   = %d\r \r", FakeRconv(0, z.DatedStop)) +
                                 "  Equity = " + chart::MoneyText(z.OpenEquity) + "\r \r" +
                                 "  Prev Trade Equity = " + chart::MoneyText(z.PrevTradeEquity) +
                                 "\r \r");
}

TEST_F(SystemChart, APressOnOrBesideTheZarvoPlusLineOpensItsBoxOnce)
{
    Open(WaveBars(200));
    chart->ZarvoPlusOn = true;
    Recalc();
    Grab();
    const TFastLineSeries &zl = *chart->ZPSeries;
    ASSERT_EQ(zl.Count(), 2);
    const int x = (zl.CalcXPos(0) + zl.CalcXPos(1)) / 2;
    const int y = zl.CalcYPos(0);
    // On the line, a few pixels above and below it; far from it nothing opens.
    const std::pair<int, size_t> presses[] = {{0, 1}, {-6, 1}, {5, 1}, {-40, 0}};
    for (const auto &[dy, expected] : presses) {
        boxes.clear();
        QTest::mouseClick(chart->Chart1, Qt::LeftButton, {}, QPoint(x, y + dy));
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.size(), expected) << "press " << dy << " pixels from the line";
        if (expected) {
            EXPECT_EQ(boxes[0].text.rfind("ZarvoPlus System\r \r", 0), 0u) << boxes[0].text;
        }
    }
}

TEST_F(SystemChart, SwingPointsFollowTheRunAndTheClickShowsTheBar)
{
    Open(WaveBars(200));
    {
        TIniFile ini(ChartIni());
        ini.WriteFloat(chart->IniSection, "SwingLIMIT", 2);
    }
    chart->SWINGOn = true;
    Recalc();
    ASSERT_TRUE(chart->MySWING);
    const TMyCandleSeries &b = *chart->Bars;
    const sysview::SwingRun run =
        sysview::RunSwingSystem({b.OpenValues.Values(), b.HighValues.Values(), b.LowValues.Values(),
                                 b.CloseValues.Values()},
                                2);
    const TMySWING &sw = *chart->MySWING;
    EXPECT_EQ(sw.SwingLimit, 2);
    int p = 0, e = 0;
    for (size_t i = 0; i < run.sarByBar.size(); ++i) {
        if (run.sarByBar[i] > 0) {
            ASSERT_LT(p, sw.SarPoints->Count());
            EXPECT_EQ(sw.SarPoints->XValue(p), static_cast<double>(i));
            EXPECT_EQ(sw.SarPoints->YValue(p), run.sarByBar[i]);
            EXPECT_EQ(sw.SarPoints->ValueColor(p), run.position[i] > 0 ? 65280 : 255);
            ++p;
        }
        if (run.entryByBar[i] > 0) {
            ASSERT_LT(e, sw.EntryLine->Count());
            EXPECT_EQ(sw.EntryLine->YValue(e), run.entryByBar[i]);
            ++e;
        }
    }
    EXPECT_EQ(p, sw.SarPoints->Count());
    EXPECT_EQ(e, sw.EntryLine->Count());
    EXPECT_GT(p, 20);

    // A left click on a stop point names the bar under the mouse by its date (a daily bar has
    // no time of day to show).
    Grab();
    const int bar = static_cast<int>(sw.SarPoints->XValue(p / 2));
    const QPoint at(sw.SarPoints->CalcXPos(p / 2), sw.SarPoints->CalcYPos(p / 2));
    boxes.clear();
    QTest::mouseClick(chart->Chart1, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    int y, m, d;
    DecodeDate(chart->BarToDateTime(bar), y, m, d);
    EXPECT_EQ(boxes[0].text,
              Format("SWING SYSTEM \rLimit Pts. %.2f\r\r%d/%d/%d\r\r Entry =  %s\r SAR   =  %s",
                     2.0, m, d, y, chart::TitleNumber(run.entryByBar[bar], 3),
                     chart::TitleNumber(run.sarByBar[bar], 3)));
    // A click left of every bar names none and shows nothing.
    boxes.clear();
    chart->MySWING->SeriesClick(sw.SarPoints, 0, mbLeft, {}, -5000, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SystemChart, ProjectionMirrorsTheBarsBeforeTheLast)
{
    // Bars 0 to 4, then the last bar with high 110 and low 100; bar 4 has high 108, low 101.
    std::vector<ReaderBar> bars;
    TDateTime day = EncodeDate(2004, 1, 5);
    const float highs[] = {104, 105, 106, 107, 108, 110};
    const float lows[] = {96, 97, 98, 99, 101, 100};
    for (int k = 0; k < 6; ++k) {
        bars.push_back(Bar(day, lows[k] + 1, highs[k], lows[k], lows[k] + 2));
        day += DayOfWeek(day) == 6 ? 3 : 1;
    }
    Open(bars);
    chart->JolvProjectionOn = true;
    Recalc();
    const TCandleSeries &pro = *chart->JolvPro;
    // Bar 0 is never mirrored: four candles at positions 6 to 9.
    ASSERT_EQ(pro.Count(), 4);
    for (int k = 0; k < 4; ++k) {
        const int j = 4 - k;
        EXPECT_EQ(pro.XValue(k), 6 + k);
        EXPECT_EQ(pro.HighValues[k], 210 - lows[j]);
        EXPECT_EQ(pro.OpenValues[k], 210 - lows[j]);
        EXPECT_EQ(pro.LowValues[k], 210 - highs[j]);
        EXPECT_EQ(pro.CloseValues[k], 210 - highs[j]);
    }
    EXPECT_EQ(pro.HighValues[0], 109);
    EXPECT_EQ(pro.LowValues[0], 102);
    EXPECT_EQ(pro.SeriesColor(), 0x00FF00);

    // Widest line: runs of carriage returns are one break.
    int lines = 0;
    const int w = sysview::WidestLineWidth(*chart, "A\rBB\r\rCCC", lines);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(w, chart->Chart1->Canvas->TextWidth("CCC"));
    EXPECT_EQ(sysview::WidestLineWidth(*chart, "", lines), 0);
    EXPECT_EQ(lines, 0);
}

TEST_F(SystemChart, RecordTextsAreNeverFormats)
{
    // A record text with conversions of its own is shown as it stands, the price in place of
    // its one marker.
    const char text[] = "Entry = %ld %s%n%x ";
    EXPECT_EQ(sysview::ShownEntryText(text, sizeof text, 4250), "Entry = 4250 %s%n%x ");
    const char tci[] = "Entry = %d %s";
    EXPECT_EQ(sysview::ShownEntryText(tci, sizeof tci, -7), "Entry = -7 %s");
    const char none[] = "Entry = None ";
    EXPECT_EQ(sysview::ShownEntryText(none, sizeof none, 12), "Entry = None ");
    // A text that fills its buffer without an end is read no further than the buffer.
    char full[TRADESYS_SHOWN_TEXT_LEN];
    std::fill(std::begin(full), std::end(full), 'x');
    EXPECT_EQ(sysview::ShownEntryText(full, sizeof full, 1).size(),
              static_cast<size_t>(TRADESYS_SHOWN_TEXT_LEN - 1));
}

// The DDS Stop lines of the price box: Zarvo Plus running the DDS system's trade, from the
// chart's summary, its block and the volatility study's last stop. Every price is in the
// contract notation: a reader without a price conversion splits the bonds at three digits and
// the notes at two, every fraction part padded.
TEST_F(SystemChart, DdsStopLinesOfThePriceBox)
{
    Open(WaveBars(60));
    ReaderTable.GetSymbolA = FakeSymbol;
    form->Menu("PriceBox1")->SetChecked(true);
    chart->PriceBoxBar = LastRealBar();
    const StudyKind *volatility = FindStudyKind("VOLIT");
    ASSERT_NE(volatility, nullptr);

    const std::string head = "\r \r   DDS Stop";
    const std::string date = "\rDate=3/1/2004";
    const std::string money = "\rEq=$1,250.00\rPT Eq=($300.00)";
    const std::string split = head + date + "\rEntry=97-05\rSTOP=96-05";
    const std::string bond = head + date + "\rEntry=9-705\rSTOP=9-605";
    const std::string plain = head + date + "\rEntry = 9705 \rSTOP=9605";
    struct Case {
        const char *symbol;
        int startBar, entryBar;
        bool study;
        double signalDate; // 0: 1 March 2004
        std::string lines;
    };
    const Case cases[] = {
        {"US", 12, 16, true, 0, bond + "\rVOLA=9-550" + money},
        {"US2", 12, 16, true, 0, bond + "\rVOLA=9-550" + money},
        {"TU", 12, 16, true, 0, split + "\rVOLA=95-50" + money},
        {"TU2", 12, 16, true, 0, split + "\rVOLA=95-50" + money},
        {"TY", 12, 16, true, 0, split + "\rVOLA=95-50" + money},
        {"TY2", 12, 16, true, 0, split + "\rVOLA=95-50" + money},
        // Trailing blanks and control characters do not count; case does.
        {"US ", 12, 16, true, 0, bond + "\rVOLA=9-550" + money},
        {"TY\t", 12, 16, true, 0, split + "\rVOLA=95-50" + money},
        {"us", 12, 16, true, 0, plain + "\rVOLA=9550" + money},
        {"CL", 12, 16, true, 0, plain + "\rVOLA=9550" + money},
        // Not entered yet: the header, the date and the entry only.
        {"US ", 12, 0, true, 0, head + date + "\rEntry=9-705"},
        {"TY ", 12, 0, true, 0, head + date + "\rEntry=97-05"},
        {"CL", 12, 0, true, 0, head + date + "\rEntry = 9705 "},
        // No trade fed by the DDS system: no Zarvo Plus lines at all.
        {"US", 0, 16, true, 0, ""},
        {"CL", 0, 0, true, 0, ""},
        // Without the volatility study there is no VOLA line.
        {"TY", 12, 16, false, 0, split + money},
        {"CL", 12, 16, false, 0, plain + money},
        // A date that is no day leaves its line out, and only that line.
        {"CL", 12, 16, true, 1e12, head + "\rEntry = 9705 \rSTOP=9605\rVOLA=9550" + money},
        {"CL", 12, 16, true, std::nan(""), head + "\rEntry = 9705 \rSTOP=9605\rVOLA=9550" + money},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.symbol) + " start " + std::to_string(k.startBar) + " entry " +
                     std::to_string(k.entryBar) + (k.study ? " with study" : " without study"));
        gSymbol = k.symbol;
        chart->DDSOn = true;
        if (k.study && !chart->MyVOLIT) {
            chart->VOLITOn = true;
            volatility->create(*chart);
        } else if (!k.study && chart->MyVOLIT) {
            volatility->clear(*chart);
            chart->VOLITOn = false;
        }
        ASSERT_EQ(static_cast<bool>(chart->MyVOLIT), k.study);
        if (chart->MyVOLIT)
            chart->MyVOLIT->LastStop = 95.5;
        ::ZarvoPlusSummary &z = chart->ZarvoPlusSummary;
        z = {};
        z.SignalDate = k.signalDate != 0 ? k.signalDate : EncodeDate(2004, 3, 1);
        z.EntryPrice = 97.05;
        z.Stop = 96.05;
        z.DatedStop = 96.05;
        z.OpenEquity = 1250;
        z.PrevTradeEquity = -300;
        z.MarketId = 5;
        std::strcpy(z.ShownText, "Entry = %ld ");
        chart->ZarvoPlusBlock.ExtremeBar = k.startBar;
        chart->ZarvoPlusBlock.reserved56 = k.entryBar;

        // What the box shows without Zarvo Plus, then with it.
        chart->ZarvoPlusOn = false;
        chart->UpdatePriceBox();
        const std::string base = chart->ChartTool5->Text();
        ASSERT_EQ(base.find("\r \r"), std::string::npos) << base;
        chart->ZarvoPlusOn = true;
        chart->UpdatePriceBox();
        EXPECT_EQ(chart->ChartTool5->Text(), base + k.lines);
    }
}

} // namespace

// The bar the Jolv line starts on is looked up again for the bars of every load: the same bars
// with 30 earlier ones in front put the line's day 30 bars further on.
TEST_F(SystemChart, JolvLineStartsOnItsDayAfterEveryLoad)
{
    std::vector<ReaderBar> bars = WaveBars(330);
    Open(std::vector<ReaderBar>(bars.begin() + 30, bars.end()));
    chart->JolvOn = true;
    auto lineBar = [this] {
        const ::SystemSummary &j = chart->SystemSummary;
        const int lineDay = static_cast<int>(EncodeDate(j.StopYear, j.StopMonth, j.StopDay));
        const std::vector<int> days = Days();
        int k = 0;
        while (k < static_cast<int>(days.size()) && days[k] < lineDay)
            ++k;
        return k;
    };
    Recalc();
    ASSERT_TRUE(chart->JolvOn);
    Grab();
    ASSERT_EQ(chart->JOLVSeries->Count(), 2);
    EXPECT_EQ(chart->JOLVSeries->XValue(0), lineBar());
    const double firstX = chart->JOLVSeries->XValue(0);
    const ::SystemSummary first = chart->SystemSummary;

    gBars = bars;
    Recalc();
    Grab();
    ASSERT_EQ(chart->JOLVSeries->Count(), 2);
    EXPECT_EQ(chart->JOLVSeries->XValue(0), lineBar());
    const ::SystemSummary &again = chart->SystemSummary;
    if (again.StopYear == first.StopYear && again.StopMonth == first.StopMonth &&
        again.StopDay == first.StopDay) {
        EXPECT_EQ(chart->JOLVSeries->XValue(0), firstX + 30);
    }
}
