// The pane oscillators with user lines on a chart window: their commands, parameters from the
// two INI files, read-outs, the stored user lines, and their setup dialogs through the modal
// hook (values shown, the right file written, Reset, Line Mode, the line colour).
#include "studies_fixture.h"

#include "chart/view.h"
#include "core/keystate.h"
#include "core/numfmt.h"
#include "shell/command_table.h"
#include "studies/TMyKeyReversalDay.h"
#include "studies/TMyMFI.h"
#include "studies/TMyMOM.h"
#include "studies/TMyPARA.h"
#include "studies/TMySTO.h"
#include "studies/TMyVOLIT.h"
#include "studies/TMyVOLOI.h"
#include "studies/dialogs/line_pane_dialogs.h"
#include "studies/dialogs/stop_setup_dialogs.h"
#include "studies/dialogs/volume_setup_dialog.h"

#include <QColorDialog>
#include <QTest>

#include <cmath>
#include <functional>

using namespace studies_test;

namespace
{
void RunCommand(const char *command, TMainForm &main)
{
    const CommandBinding *c = FindCommand(command);
    ASSERT_NE(c, nullptr) << command;
    c->run(main);
}
} // namespace

TEST_F(StudiesTest, StochasticCommandTogglesThePaneWithItsFirstPointAfterTheWarmUp)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    RunCommand("Stocastic1Click", *form);
    ASSERT_TRUE(c->STOCHASTICOn);
    ASSERT_NE(c->MySTO, nullptr);
    TMySTO &s = *c->MySTO;
    ASSERT_GT(s.KLine->Count(), 0);
    EXPECT_EQ(s.KLine->XValue(0), 10);
    EXPECT_EQ(s.KLine->Count(), s.DLine->Count());
    EXPECT_EQ(s.PointIndex[12], 2);
    EXPECT_EQ(s.NameText(), "Stochastic(A,5,3,3)");
    EXPECT_EQ(s.ValueText(0).substr(0, 24), "Stochastic(A,5,3,3)\r %K ");
    RunCommand("Stocastic1Click", *form);
    EXPECT_FALSE(c->STOCHASTICOn);
    EXPECT_EQ(c->MySTO, nullptr);
}

TEST_F(StudiesTest, StochasticParametersFromSettingsAndChartKeys)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    // An empty type draws the default kind instead of nothing; period 0 is 1.
    Settings("STO", "Type", "");
    Settings("STO", "Period", "0");
    RunCommand("Stocastic1Click", *form);
    ASSERT_NE(c->MySTO, nullptr);
    EXPECT_EQ(c->MySTO->NameText(), "Stochastic(A,1,3,3)");
    EXPECT_GT(c->MySTO->KLine->Count(), 0);

    // Global off: the chart's keys, with the built-in defaults for those missing.
    Settings("STO", "Period", "9");
    ChartKey(c, "STO Global", "0");
    ChartKey(c, "STO Type", "E");
    ChartKey(c, "STO Period2", "4");
    c->MySTO->Clear();
    c->MySTO->Calculate();
    EXPECT_FALSE(c->MySTO->Global);
    EXPECT_EQ(c->MySTO->NameText(), "Stochastic(E,5,3,4)");

    // A letter that names no kind (lower case too) keeps its letter and draws %D at 0.
    for (const char *type : {"a", "Xyz"}) {
        ChartKey(c, "STO Type", type);
        c->MySTO->Clear();
        c->MySTO->Calculate();
        EXPECT_EQ(c->MySTO->NameText(), "Stochastic(" + std::string(1, type[0]) + ",5,3,4)")
            << type;
        ASSERT_GT(c->MySTO->DLine->Count(), 0) << type;
        EXPECT_EQ(c->MySTO->DLine->YValue(0), 0) << type;
    }
}

TEST_F(StudiesTest, StochasticUserLinesAreRestoredAndStored)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    ChartKey(c, "STO LineCount", "1");
    ChartKey(c, "STO Line0", "3,20,12,80");
    RunCommand("Stocastic1Click", *form);
    ASSERT_NE(c->MySTO, nullptr);
    ASSERT_EQ(c->MySTO->LineTool->LineCount(), 1);
    EXPECT_EQ(c->MySTO->LineTool->Line(0)->X1, 12);
    c->MySTO->LineTool->AddLine(1, 2, 3, 4);
    RunCommand("Stocastic1Click", *form);
    EXPECT_EQ(ChartValue(c, "STO LineCount"), "2");
    EXPECT_EQ(ChartValue(c, "STO Line1"), "1,2,3,4");
}

TEST_F(StudiesTest, StochasticDialogShowsAndWritesTheRightFile)
{
    Fake().bars = RisingDays(10);
    TMDIChild *c = Open();
    {
        studies::TfrmSTOsetup d(form.get());
        d.FormShow();
        EXPECT_EQ(d.windowTitle(), "Stochastic Setup");
        EXPECT_EQ(d.Panel1->Color(), 65280);
        EXPECT_EQ(d.Panel2->Color(), 65535);
        EXPECT_EQ(d.Panel3->Color(), 255);
        EXPECT_TRUE(d.RadioButton3->isChecked());
        EXPECT_EQ(d.OvcNumberEdit1->Text(), "5");
        EXPECT_TRUE(d.CheckBox3->isChecked());
        EXPECT_FALSE(d.CheckBox1->isChecked());
        d.Button1Click();
    }
    EXPECT_EQ(ChartValue(c, "STO Global"), "1");
    EXPECT_EQ(ChartValue(c, "STO Period"), "<none>");
    EXPECT_EQ(SettingsValue("STO", "Type"), "A");

    // Global off: periods (0 and -4 kept as 1) and the type go to the chart, colours to the
    // settings.
    {
        studies::TfrmSTOsetup d(form.get());
        d.FormShow();
        d.CheckBox3->setChecked(false);
        d.RadioButton2->setChecked(true);
        d.OvcNumberEdit1->SetText("0");
        d.OvcNumberEdit2->SetText("-4");
        d.OvcNumberEdit3->SetText("7");
        d.Button1Click();
        EXPECT_EQ(d.OvcNumberEdit2->Text(), "1");
    }
    EXPECT_EQ(ChartValue(c, "STO Global"), "0");
    EXPECT_EQ(ChartValue(c, "STO Type"), "E");
    EXPECT_EQ(ChartValue(c, "STO Period"), "1");
    EXPECT_EQ(ChartValue(c, "STO Period1"), "1");
    EXPECT_EQ(ChartValue(c, "STO Period2"), "7");
    EXPECT_EQ(SettingsValue("STO", "Period"), "5");
    EXPECT_EQ(SettingsValue("STO", "Color1"), "65280");

    // The chart's values show on the next opening; Reset checks the box and shows the defaults
    // without writing.
    studies::TfrmSTOsetup d(form.get());
    d.FormShow();
    EXPECT_FALSE(d.CheckBox3->isChecked());
    EXPECT_TRUE(d.RadioButton2->isChecked());
    EXPECT_EQ(d.OvcNumberEdit3->Text(), "7");
    d.Button2Click();
    EXPECT_TRUE(d.CheckBox3->isChecked());
    EXPECT_TRUE(d.RadioButton3->isChecked());
    EXPECT_EQ(d.OvcNumberEdit3->Text(), "3");
    EXPECT_EQ(ChartValue(c, "STO Period2"), "7");
}

TEST_F(StudiesTest, StochasticDialogUnknownTypeAndBadNumber)
{
    Fake().bars = RisingDays(10);
    Open();
    Settings("STO", "Type", "q");
    studies::TfrmSTOsetup d(form.get());
    d.FormShow();
    EXPECT_TRUE(d.RadioButton4->isChecked());
    d.OvcNumberEdit1->SetText("x");
    d.Button1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Period: 'x' is not a valid integer value");
    EXPECT_EQ(SettingsValue("STO", "Color1"), "<none>");
    d.OvcNumberEdit1->SetText("5");
    d.Button1Click();
    EXPECT_EQ(SettingsValue("STO", "Type"), "F");
}

TEST_F(StudiesTest, StochasticLineModeAndLineColourActOnTheChartAtOnce)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    RunCommand("Stocastic1Click", *form);
    ASSERT_NE(c->MySTO, nullptr);
    {
        studies::TfrmSTOsetup d(form.get());
        d.FormShow();
        d.CheckBox1->setChecked(true);
        EXPECT_TRUE(c->MySTO->LineTool->EnableDraw);
        EXPECT_TRUE(c->MySTO->LineTool->EnableSelect);
        EXPECT_TRUE(c->ChartTool2->Active());
        EXPECT_EQ(c->ChartTool2->Text(), "Stochastic Draw Trend Lines    ");
        SetModalDialogHook([](QDialog &dlg) {
            dynamic_cast<QColorDialog &>(dlg).setCurrentColor(QColor(0, 0, 255));
            return QDialog::Accepted;
        });
        d.Panel3Click();
        EXPECT_EQ(c->MySTO->LineTool->Pen.Color, static_cast<charting::TColor>(0xFF0000));
    }
    // Line mode lives with the study: the next opening shows it; unticking ends it.
    studies::TfrmSTOsetup d(form.get());
    d.FormShow();
    EXPECT_TRUE(d.CheckBox1->isChecked());
    d.CheckBox1->setChecked(false);
    EXPECT_FALSE(c->MySTO->LineTool->EnableDraw);
    EXPECT_FALSE(c->ChartTool2->Active());
    // The stored colour comes back with the next computation.
    c->MySTO->Clear();
    c->MySTO->Calculate();
    EXPECT_EQ(c->MySTO->LineTool->Pen.Color, static_cast<charting::TColor>(255));
}

// A stop that falls between two ticks of the item (a yen contract in ten-thousandths, whose
// reader truncates) shows as one price: the tick nearest to it, in the price box's units and in
// the click message's decimals alike, for the parabolic and the volatility stop.
TEST_F(StudiesTest, AStopBetweenTicksShowsAsItsNearestTickInTheBoxAndTheClickMessage)
{
    std::vector<ReaderBar> bars;
    for (int i = 0; i < 40; ++i) {
        const TDateTime d = EncodeDate(2004, 1, 1) + i;
        const float c = 0.93f + 0.00037f * float(i % 17) + 0.00011f * float(i);
        bars.push_back(MakeBar(DateToYmd(d), c - 0.0003f, c + 0.0009f, c - 0.0011f, c));
    }
    Fake().bars = bars;
    TMDIChild *c = Open();
    ReaderTable.Rconv = [](int, double price) { return static_cast<int>(price * 10000); };
    ReaderTable.Dconv = [](int, double units) { return units / 10000; };
    RunCommand("Parabolic1Click", *form);
    RunCommand("Volitility1Click", *form);
    ASSERT_TRUE(c->MyPARA && c->MyVOLIT);
    int betweenTicks = 0;
    struct Stop {
        const char *name;
        charting::TChartSeries *series;
        const std::vector<int> *index;
        std::function<std::string(int)> box, message;
    };
    const Stop stops[] = {
        {"PARABOLIC", c->MyPARA->Series.get(), &c->MyPARA->PointIndex,
         [&](int bar) { return c->MyPARA->PriceBoxText(bar); },
         [&](int point) { return c->MyPARA->ClickMessage(point); }},
        {"VOLATILITY", c->MyVOLIT->Series.get(), &c->MyVOLIT->PointIndex,
         [&](int bar) { return c->MyVOLIT->PriceBoxText(bar); },
         [&](int point) { return c->MyVOLIT->ClickMessage(point); }},
    };
    for (const Stop &stop : stops) {
        SCOPED_TRACE(stop.name);
        const int points = stop.series->Count();
        ASSERT_GT(points, 10);
        for (int bar = 0; bar < int(stop.index->size()); ++bar) {
            const int n = (*stop.index)[size_t(bar)];
            if (n <= 0 || n + 1 >= points)
                continue;
            const double value = stop.series->YValue(n), next = stop.series->YValue(n + 1);
            const long units = std::lround(value * 10000), nextUnits = std::lround(next * 10000);
            if (units != static_cast<int>(value * 10000))
                ++betweenTicks;
            const std::string box = stop.box(bar);
            EXPECT_NE(box.find(Format("Value %ld\r  Next   %ld", units, nextUnits)),
                      std::string::npos)
                << box;
            const std::string message = stop.message(n);
            EXPECT_NE(message.find(
                          Format("Value  %.4f\rNext   %.4f", units / 10000.0, nextUnits / 10000.0)),
                      std::string::npos)
                << message;
        }
    }
    EXPECT_GT(betweenTicks, 0) << "no stop fell nearer the tick above it";
}

TEST_F(StudiesTest, MomentumInPriceUnitsWithAPaneSymmetricAboutZero)
{
    Fake().bars = RisingDays(40);
    TMDIChild *c = Open();
    // The reader's units: hundredths.
    ReaderTable.Rconv = [](int, double price) { return static_cast<int>(price * 100); };
    Settings("MOMENTUM", "Period", "4");
    RunCommand("momentumindex1Click", *form);
    ASSERT_TRUE(c->MomentumOn);
    ASSERT_NE(c->MyMOM, nullptr);
    TMyMOM &m = *c->MyMOM;
    ASSERT_GT(m.MomentumLine->Count(), 10);
    // Bars 0 to 4 show 0; later bars rise by one a bar, four bars back.
    EXPECT_EQ(m.MomentumLine->YValue(4), 0);
    EXPECT_EQ(m.MomentumLine->YValue(5), 400);
    EXPECT_EQ(m.ValueText(400), " Momentum (4)  400");
    EXPECT_EQ(m.NameText(), " Momentum (4) ");
    EXPECT_EQ(m.AxisMax, 400);
    EXPECT_EQ(m.AxisMin, -400);
    EXPECT_EQ(m.PaneAxis->Minimum(), -400);
    // Global off without a period key: the built-in 13.
    ChartKey(c, "MOMENTUM Global", "0");
    m.Clear();
    m.Calculate();
    EXPECT_EQ(m.Period, 13);
    RunCommand("momentumindex1Click", *form);
    EXPECT_EQ(c->MyMOM, nullptr);
}

TEST_F(StudiesTest, MoneyFlowOnAChartWithItsFixedPane)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    RunCommand("MoneyFlowIndicator1Click", *form);
    ASSERT_TRUE(c->MFIOn);
    ASSERT_NE(c->MyMFI, nullptr);
    TMyMFI &f = *c->MyMFI;
    // Bar 0 gets no point; a market that only rose shows 100.
    ASSERT_GT(f.MFILine->Count(), 0);
    EXPECT_EQ(f.MFILine->XValue(0), 1);
    EXPECT_EQ(f.MFILine->YValue(5), 100);
    EXPECT_EQ(f.ValueText(63.24), "MFI (14)  63.2");
    EXPECT_EQ(f.NameText(), "MFI (14) ");
    EXPECT_EQ(f.PaneAxis->Maximum(), 100);
    RunCommand("MoneyFlowIndicator1Click", *form);
    EXPECT_EQ(c->MyMFI, nullptr);
}

TEST_F(StudiesTest, MomentumAndMoneyFlowDialogs)
{
    Fake().bars = RisingDays(10);
    TMDIChild *c = Open();
    struct Case {
        std::function<std::unique_ptr<studies::PeriodPaneSetupDialog>()> make;
        const char *caption, *section, *colourKey, *prompt;
        int period;
    };
    const Case cases[] = {
        {[this] { return std::make_unique<studies::TfrmMOMsetup>(form.get()); }, "MOMENTUM SETUP",
         "MOMENTUM", "Color1", "Momentum Draw Trend Lines    ", 13},
        {[this] { return std::make_unique<studies::TfrmMFIsetup>(form.get()); }, "MFI Setup", "MFI",
         "Color", "MFI Draw Trend Lines    ", 14},
    };
    for (const Case &k : cases) {
        {
            auto d = k.make();
            d->FormShow();
            EXPECT_EQ(d->windowTitle().toStdString(), k.caption);
            EXPECT_EQ(d->Panel1->Color(), 65280) << k.section;
            EXPECT_EQ(d->Panel2->Color(), 255) << k.section;
            EXPECT_EQ(d->OvcNumberEdit1->Text(), std::to_string(k.period)) << k.section;
            // Line mode on a chart without the study still shows its prompt.
            d->CheckBox1->setChecked(true);
            EXPECT_TRUE(c->ChartTool2->Active());
            EXPECT_EQ(c->ChartTool2->Text(), k.prompt);
            d->CheckBox1->setChecked(false);
            EXPECT_FALSE(c->ChartTool2->Active());
            d->CheckBox3->setChecked(false);
            d->OvcNumberEdit1->SetText("21");
            d->Button1Click();
        }
        EXPECT_EQ(ChartValue(c, std::string(k.section) + " Period"), "21");
        EXPECT_EQ(ChartValue(c, std::string(k.section) + " Global"), "0");
        EXPECT_EQ(SettingsValue(k.section, "Period"), "<none>");
        EXPECT_EQ(SettingsValue(k.section, k.colourKey), "65280");
        EXPECT_EQ(SettingsValue(k.section, "LineColor"), "255");
        auto d = k.make();
        d->FormShow();
        EXPECT_EQ(d->OvcNumberEdit1->Text(), "21");
        d->Button2Click();
        EXPECT_TRUE(d->CheckBox3->isChecked());
        EXPECT_EQ(d->OvcNumberEdit1->Text(), std::to_string(k.period));
    }
}

TEST_F(StudiesTest, CancelledLineColourStillRecolorsTheMomentumLines)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    RunCommand("momentumindex1Click", *form);
    ASSERT_NE(c->MyMOM, nullptr);
    Settings("MOMENTUM", "LineColor", "4660");
    studies::TfrmMOMsetup d(form.get());
    d.FormShow();
    SetModalDialogHook([](QDialog &) { return QDialog::Rejected; });
    d.Panel2Click();
    EXPECT_EQ(c->MyMOM->LineTool->Pen.Color, static_cast<charting::TColor>(4660));
}

namespace
{
// Volumes 1000 + 200 i and open interest 50000 + 500 i.
std::vector<ReaderBar> VolumeDays(int n)
{
    std::vector<ReaderBar> bars = RisingDays(n);
    for (int i = 0; i < n; ++i) {
        bars[static_cast<size_t>(i)].volume = 1000 + 200 * i;
        bars[static_cast<size_t>(i)].openInterest = 50000 + 500 * i;
    }
    return bars;
}
} // namespace

TEST_F(StudiesTest, VolumeAndOpenInterestFitTheirAxesToTheBarsInView)
{
    Fake().bars = VolumeDays(20);
    TMDIChild *c = Open();
    RunCommand("VolumeandOI1Click", *form);
    ASSERT_TRUE(c->VOLOIOn);
    ASSERT_NE(c->MyVOLOI, nullptr);
    TMyVOLOI &v = *c->MyVOLOI;
    // One point per priced bar; the blank bar after the data has none.
    ASSERT_EQ(v.VolumeBars->Count(), 20);
    ASSERT_EQ(v.OILine->Count(), 20);
    EXPECT_EQ(v.OILine->YValue(3), 51500);
    c->Chart1->BottomAxis->SetMinMax(5, 10);
    v.Rescale();
    EXPECT_EQ(v.VolumeMin, 2000);
    EXPECT_EQ(v.VolumeMax, 3000);
    EXPECT_EQ(v.OIAxis->Minimum(), 52500);
    EXPECT_EQ(v.OIAxis->Maximum(), 55000);
    EXPECT_EQ(v.PaneAxis->Minimum(), 2000);
    // The read-out of a bar in view, and of a bar without a point.
    const int x7 = c->Chart1->BottomAxis->CalcXPosValue(7);
    v.ShowValue(x7);
    EXPECT_EQ(v.Annotation->Text(), " Vol = 2400\r OI   = 53500");
    v.ShowValue(c->Chart1->BottomAxis->CalcXPosValue(20));
    EXPECT_EQ(v.Annotation->Text(), " Vol = 0\r OI   = 0");
    // Both axes share the pane; the volume axis is labelled in K and M.
    const auto panes = chart::ShownPaneAxes(*c);
    ASSERT_EQ(panes.size(), 1u);
    EXPECT_EQ(panes[0].size(), 2u);
    std::string label = "2400";
    c->Chart1GetAxisLabel(v.PaneAxis, nullptr, -1, label);
    EXPECT_EQ(label, "2.4K");
    label = "2400";
    c->Chart1GetAxisLabel(c->Chart1->RightAxis, nullptr, -1, label);
    EXPECT_EQ(label, "2400");
    RunCommand("VolumeandOI1Click", *form);
    EXPECT_EQ(c->MyVOLOI, nullptr);
}

TEST_F(StudiesTest, VolumeWordingFollowsTheDataTypeAndVolumeType)
{
    Fake().bars = VolumeDays(10);
    TMDIChild *c = Open();
    Settings("VOLOI", "Type", "2");
    RunCommand("VolumeandOI1Click", *form);
    ASSERT_NE(c->MyVOLOI, nullptr);
    EXPECT_EQ(VoloiType, 2);
    EXPECT_EQ(c->MyVOLOI->ValueText(1, 2), " Vol = 1\r OI   = 2");
    DataType = 0;
    c->MyVOLOI->Clear();
    c->MyVOLOI->Calculate();
    EXPECT_EQ(c->MyVOLOI->ValueText(1, 2), " Total Vol = 1\r Total OI   = 2");
    DataType = 1;
}

TEST_F(StudiesTest, VolumeDialogTypeButtonsAndDefault)
{
    Fake().bars = VolumeDays(10);
    Open();
    Settings("VOLOI", "Type", "2");
    {
        // Another data type has contract figures only.
        studies::TfrmVOLOIsetup d(form.get());
        d.FormShow();
        EXPECT_EQ(d.windowTitle(), "Volume Oi Setup");
        EXPECT_TRUE(d.RadioButton1->isChecked());
        EXPECT_FALSE(d.RadioButton1->isEnabled());
        EXPECT_FALSE(d.RadioButton2->isEnabled());
        d.Button1Click();
        EXPECT_EQ(SettingsValue("VOLOI", "Type"), "1");
        EXPECT_EQ(SettingsValue("VOLOI", "Color2"), "65535");
    }
    DataType = 0;
    Settings("VOLOI", "Type", "7");
    studies::TfrmVOLOIsetup d(form.get());
    d.FormShow();
    EXPECT_TRUE(d.RadioButton2->isChecked());
    EXPECT_TRUE(d.RadioButton2->isEnabled());
    EXPECT_EQ(VoloiType, 2);
    // Default checks the contract figures, at once for the whole program, and writes nothing.
    d.Button2Click();
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_EQ(VoloiType, 1);
    EXPECT_EQ(SettingsValue("VOLOI", "Type"), "7");
    d.RadioButton2->setChecked(true);
    d.Button1Click();
    EXPECT_EQ(SettingsValue("VOLOI", "Type"), "2");
    DataType = 1;
}

TEST_F(StudiesTest, ParabolicPointsPriceBoxAndClickMessage)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    RunCommand("Parabolic1Click", *form);
    ASSERT_TRUE(c->PARAOn);
    ASSERT_NE(c->MyPARA, nullptr);
    TMyPARA &p = *c->MyPARA;
    // Bars 0 to 3 open the range; every bar after them and the blank bar get a point.
    ASSERT_EQ(p.Series->Count(), 27);
    EXPECT_EQ(p.Series->XValue(0), 4);
    EXPECT_EQ(p.Series->XValue(26), 30);
    EXPECT_EQ(p.PointIndex[30], 26);
    // Records for every bar and the one beyond, growing with the bars loaded.
    ASSERT_EQ(c->ParaSarRecords.size(), p.PointIndex.size());
    EXPECT_EQ(c->ParaSarRecords[10].Direction, 1);
    EXPECT_EQ(c->ParaSarRecords[30].Sar, p.Series->YValue(26));
    // Long all the way: the points take the long colour.
    EXPECT_EQ(p.Series->ValueColor(5), static_cast<charting::TColor>(255));
    // The stops with the item's decimals: three for a reader without a price conversion.
    EXPECT_EQ(p.ClickMessage(5), Format("PARABOLIC [0.20, 0.02, 0.02]\r \rValue  %.3f\rNext   %.3f",
                                        p.Series->YValue(5), p.Series->YValue(6)));
    // In the box the nearest whole units: without a price conversion, the nearest integer.
    EXPECT_EQ(p.PriceBoxText(9),
              Format("\r \rPARABOLIC \r  Value %ld\r  Next   %ld", std::lround(p.Series->YValue(5)),
                     std::lround(p.Series->YValue(6))));
    EXPECT_EQ(p.PriceBoxText(2), "");
    // Global off: the chart's own maximum.
    ChartKey(c, "PARA Global", "0");
    ChartKey(c, "PARA MAX", " 0.3 ");
    p.Clear();
    p.Calculate();
    EXPECT_DOUBLE_EQ(p.Max, 0.3);
    RunCommand("Parabolic1Click", *form);
    EXPECT_EQ(c->MyPARA, nullptr);
}

TEST_F(StudiesTest, VolatilityStopPointsPriceBoxClickAndDrawing)
{
    // Every true range is 2: with period 7 and constant 3 the stop trails the close by 6.
    Fake().bars = RisingDays(30, 100);
    TMDIChild *c = Open();
    RunCommand("Volitility1Click", *form);
    ASSERT_TRUE(c->VOLITOn);
    ASSERT_NE(c->MyVOLIT, nullptr);
    TMyVOLIT &v = *c->MyVOLIT;
    // Bars 0 to 6 average, bar 7 opens long, bars 8 to 29 and the blank bar 30 get points.
    ASSERT_EQ(v.Series->Count(), 23);
    EXPECT_EQ(v.Series->XValue(0), 8);
    EXPECT_DOUBLE_EQ(v.Series->YValue(0), 107 - 6);
    EXPECT_EQ(v.PointIndex[30], 22);
    EXPECT_DOUBLE_EQ(v.Series->YValue(22), 129 - 6);
    EXPECT_DOUBLE_EQ(v.LastStop, 129 - 6);
    EXPECT_EQ(v.Series->ValueColor(5), static_cast<charting::TColor>(255));
    EXPECT_EQ(v.ClickMessage(0), "VOLATILITY  [7, 3.0, C]\r \rValue  101.000\rNext   102.000");
    // The last point is itself the next stop.
    EXPECT_EQ(v.ClickMessage(22), "VOLATILITY  [7, 3.0, C]\r \rValue  123.000\rNext   123.000");
    EXPECT_EQ(v.PriceBoxText(9), "\r \rVOLATILITY\r  Value 102\r  Next   103");
    EXPECT_EQ(v.PriceBoxText(3), "");
    // The long stops are drawn red: in the column of a bar with a point, none in the warm-up.
    const QImage image = c->Chart1->grab().toImage();
    const auto redInColumn = [&](int bar) {
        const int x = c->Chart1->BottomAxis->CalcXPosValue(bar);
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x + dx, y) == QColor(255, 0, 0))
                    return true;
        return false;
    };
    EXPECT_TRUE(redInColumn(20));
    EXPECT_TRUE(redInColumn(8));
    EXPECT_FALSE(redInColumn(3));
    // The chart's own parameters; a type that is neither C nor P reverses on the close.
    ChartKey(c, "VOLIT Global", "0");
    ChartKey(c, "VOLIT Period", "3");
    ChartKey(c, "VOLIT Type", "penetration");
    v.Clear();
    v.Calculate();
    EXPECT_DOUBLE_EQ(v.Period, 3);
    EXPECT_EQ(v.StopType, 'C');
    EXPECT_EQ(v.Series->XValue(0), 4);
    RunCommand("Volitility1Click", *form);
    EXPECT_FALSE(c->VOLITOn);
    EXPECT_EQ(c->MyVOLIT, nullptr);
}

TEST_F(StudiesTest, VolatilityStopDialogStoresTheConstantAsGeneralText)
{
    Fake().bars = RisingDays(20, 100);
    TMDIChild *c = Open();
    {
        studies::TfrmVOLITsetup d(form.get());
        d.FormShow();
        EXPECT_EQ(d.windowTitle(), QString(17, ' '));
        EXPECT_EQ(d.Panel1->Color(), 255);
        EXPECT_EQ(d.Panel2->Color(), 32768);
        EXPECT_EQ(d.OvcSimpleField1->Text(), "3");
        EXPECT_EQ(d.OvcSimpleField2->Text(), "7");
        EXPECT_TRUE(d.RadioButton1->isChecked());
        d.OvcSimpleField1->SetText("2.5");
        d.RadioButton2->setChecked(true);
        d.Button1Click();
    }
    EXPECT_EQ(SettingsValue("VOLIT", "Color2"), "32768");
    EXPECT_EQ(SettingsValue("VOLIT", "Con"), "2.5");
    EXPECT_EQ(SettingsValue("VOLIT", "Type"), "P");
    EXPECT_EQ(ChartValue(c, "VOLIT Global"), "1");
    {
        // Not global: period, constant and type go to the chart; the colours still to the
        // settings.
        studies::TfrmVOLITsetup d(form.get());
        d.FormShow();
        EXPECT_EQ(d.OvcSimpleField1->Text(), "2.5");
        EXPECT_TRUE(d.RadioButton2->isChecked());
        d.CheckBox3->setChecked(false);
        d.OvcSimpleField1->SetText("3.0");
        d.OvcSimpleField2->SetText("9");
        d.Button1Click();
    }
    EXPECT_EQ(ChartValue(c, "VOLIT Global"), "0");
    EXPECT_EQ(ChartValue(c, "VOLIT Con"), "3");
    EXPECT_EQ(ChartValue(c, "VOLIT Period"), "9");
    EXPECT_EQ(SettingsValue("VOLIT", "Period"), "7");
    EXPECT_EQ(SettingsValue("VOLIT", "Con"), "2.5");
    // A constant outside the field's range, or no number, writes nothing.
    studies::TfrmVOLITsetup d(form.get());
    d.FormShow();
    EXPECT_FALSE(d.CheckBox3->isChecked());
    EXPECT_EQ(d.OvcSimpleField2->Text(), "9");
    d.OvcSimpleField1->SetText("4.5");
    d.Button1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ChartValue(c, "VOLIT Con"), "3");
    d.OvcSimpleField1->SetText("x");
    d.Button1Click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Constant: 'x' is not a valid floating point value");
    // The spinner steps the constant by a tenth; Reset restores the defaults, writing nothing.
    d.OvcSimpleField1->SetText("2.9");
    d.OvcFlatSpinner2->Up()->click();
    EXPECT_EQ(d.OvcSimpleField1->Text(), "3");
    d.Button2Click();
    EXPECT_TRUE(d.CheckBox3->isChecked());
    EXPECT_EQ(d.Panel2->Color(), 32768);
    EXPECT_EQ(d.OvcSimpleField2->Text(), "7");
    EXPECT_EQ(ChartValue(c, "VOLIT Period"), "9");
}

TEST_F(StudiesTest, ParabolicBadNumberEndsTheReadingOfItsFile)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    Settings("PARA", "MAX", ".3");
    Settings("PARA", "INC", "fast");
    Settings("PARA", "INIT", ".05");
    RunCommand("Parabolic1Click", *form);
    ASSERT_NE(c->MyPARA, nullptr);
    EXPECT_DOUBLE_EQ(c->MyPARA->Max, 0.3);
    EXPECT_DOUBLE_EQ(c->MyPARA->Inc, 0.02);
    EXPECT_DOUBLE_EQ(c->MyPARA->Init, 0.02);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StudiesTest, ParabolicDialogWritesDecimalTexts)
{
    Fake().bars = RisingDays(10);
    TMDIChild *c = Open();
    Settings("PARA", "MAX", ".2");
    {
        studies::TfrmPARAsetup d(form.get());
        d.FormShow();
        EXPECT_EQ(d.windowTitle(), "PARABOLIC setup");
        EXPECT_EQ(d.Panel1->Color(), 255);
        EXPECT_EQ(d.Panel2->Color(), 65280);
        EXPECT_EQ(d.OvcPictureField1->Text(), "0.2");
        EXPECT_EQ(d.OvcPictureField3->Text(), "0.02");
        d.Button1Click();
    }
    EXPECT_EQ(SettingsValue("PARA", "MAX"), "0.2");
    EXPECT_EQ(SettingsValue("PARA", "INC"), "0.02");
    EXPECT_EQ(ChartValue(c, "PARA Global"), "1");
    {
        studies::TfrmPARAsetup d(form.get());
        d.FormShow();
        d.CheckBox3->setChecked(false);
        d.OvcPictureField1->SetText("1.5");
        d.Button1Click();
    }
    EXPECT_EQ(ChartValue(c, "PARA MAX"), "1.5");
    EXPECT_EQ(ChartValue(c, "PARA Global"), "0");
    EXPECT_EQ(SettingsValue("PARA", "MAX"), "0.2");
    // A field without a number writes nothing.
    studies::TfrmPARAsetup d(form.get());
    d.FormShow();
    EXPECT_EQ(d.OvcPictureField1->Text(), "1.5");
    d.OvcPictureField2->SetText("");
    d.Button1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Increment: '' is not a valid floating point value");
    d.Button2Click();
    EXPECT_TRUE(d.CheckBox3->isChecked());
    EXPECT_EQ(d.OvcPictureField1->Text(), "0.2");
    EXPECT_EQ(ChartValue(c, "PARA MAX"), "1.5");
}

// The parabolic dialog as the command opens it with Shift held: its spinners step each number
// by 0.01 within the fields' range of 0.01 to 99.99, the picture takes two digits each side of
// the point, and OK refuses a number outside the range, writing nothing.
TEST_F(StudiesTest, ParabolicDialogSpinnersAndLimits)
{
    Fake().bars = RisingDays(10);
    TMDIChild *c = Open();
    RunCommand("Parabolic1Click", *form);
    ASSERT_TRUE(c->PARAOn);
    std::vector<std::string> steps;
    SetModalDialogHook([&](QDialog &dialog) {
        auto &d = dynamic_cast<studies::TfrmPARAsetup &>(dialog);
        d.show();
        d.OvcFlatSpinner2->Up()->click();
        steps.push_back(d.OvcPictureField1->Text());
        d.OvcFlatSpinner1->Down()->click();
        steps.push_back(d.OvcPictureField2->Text());
        d.OvcFlatSpinner1->Down()->click(); // 0.01 is the least
        steps.push_back(d.OvcPictureField2->Text());
        d.OvcFlatSpinner3->Up()->click();
        steps.push_back(d.OvcPictureField3->Text());
        d.OvcPictureField1->SetText("99.99");
        d.OvcFlatSpinner2->Up()->click(); // and 99.99 the most
        steps.push_back(d.OvcPictureField1->Text());
        d.OvcPictureField1->clear();
        QTest::keyClicks(d.OvcPictureField1, "123.456");
        steps.push_back(d.OvcPictureField1->Text());
        for (const char *refused : {"0", "100", "0.001"}) {
            d.OvcPictureField1->SetText(refused);
            d.Button1->click();
        }
        // The least maximum that still holds the initial value of 0.03.
        d.OvcPictureField1->SetText("0.03");
        d.Button1->click();
        d.hide();
        return QDialog::Accepted;
    });
    SetKeyOverrideForTesting(HeldKey::Shift, true);
    RunCommand("Parabolic1Click", *form);
    ClearKeyOverrides();
    EXPECT_EQ(steps, (std::vector<std::string>{"0.21", "0.01", "0.01", "0.03", "99.99", "12.45"}));
    ASSERT_EQ(boxes.size(), 3u);
    for (const MessageBoxRequest &box : boxes)
        EXPECT_EQ(box.text, "Maximum: Value must be between 0.01 and 99.99");
    EXPECT_EQ(SettingsValue("PARA", "MAX"), "0.03");
    EXPECT_EQ(SettingsValue("PARA", "INC"), "0.01");
    EXPECT_EQ(SettingsValue("PARA", "INIT"), "0.03");
    EXPECT_DOUBLE_EQ(c->MyPARA->Max, 0.03);
}

TEST_F(StudiesTest, KeyReversalMarksAreBuiltByTheNextDrawing)
{
    std::vector<ReaderBar> bars = RisingDays(12, 20);
    // Bar 10 makes a new high and closes below its open and the previous close.
    bars[10].open = 30.5f;
    bars[10].high = 33;
    bars[10].low = 28;
    bars[10].close = 28.5f;
    Fake().bars = bars;
    TMDIChild *c = Open();
    form->KrdColor = 0xFF00FF;
    RunCommand("KeyReversalDay1Click", *form);
    ASSERT_TRUE(c->KeyReversalDayOn);
    ASSERT_NE(c->MyKeyReversalDay, nullptr);
    EXPECT_EQ(c->MyKeyReversalDay->Series->Count(), 0);
    c->Chart1->grab();
    ASSERT_EQ(c->MyKeyReversalDay->Series->Count(), 1);
    // The next drawing shows the mark in the key reversal colour at the bar.
    const QImage image = c->Chart1->grab().toImage();
    const int x = c->Chart1->BottomAxis->CalcXPosValue(10);
    const int y = c->Chart1->RightAxis->CalcYPosValue(32);
    bool found = false;
    for (int dx = -2; dx <= 2 && !found; ++dx)
        found = image.pixelColor(x + dx, y) == QColor(0xFF, 0x00, 0xFF);
    EXPECT_TRUE(found);
    EXPECT_EQ(c->MyKeyReversalDay->Series->XValue(0), 10);
    EXPECT_DOUBLE_EQ(c->MyKeyReversalDay->Series->LowValues[0], 30.5);
    EXPECT_EQ(c->MyKeyReversalDay->Series->SeriesColor(), static_cast<charting::TColor>(0xFF00FF));
    // The recalculation computes nothing; a reload empties the marks until the next drawing.
    c->MyKeyReversalDay->Clear();
    RunCommand("KeyReversalDay1Click", *form);
    EXPECT_FALSE(c->KeyReversalDayOn);
    EXPECT_EQ(c->MyKeyReversalDay, nullptr);
}

namespace studies_test
{

// The momentum pane keeps its axis through a zoom (the zoomed stretch is seen against the swing
// of the whole window); a scroll and the undone zoom fit it to what is in view again.
TEST_F(StudiesTest, AZoomLeavesTheMomentumAxisAsItWas)
{
    // Wild swings in the first half, a calm stretch after them.
    std::vector<ReaderBar> bars;
    for (int i = 0; i < 200; ++i) {
        const TDateTime d = EncodeDate(2004, 1, 1) + i;
        const float c = i < 100 ? 100.0f + static_cast<float>((i % 10) * 5) : 150.0f + (i % 2);
        bars.push_back(MakeBar(DateToYmd(d), c, c + 1, c - 1, c));
    }
    Fake().bars = bars;
    TMDIChild *c = Open();
    ASSERT_TRUE(c);
    // The main window stays hidden, as in the other tests of this fixture: the chart is sized
    // by hand.
    c->parentWidget()->resize(900, 600);
    c->Chart1->resize(880, 560);
    QCoreApplication::processEvents();
    RunCommand("momentumindex1Click", *form);
    ASSERT_NE(c->MyMOM, nullptr);
    for (int i = 0; i < 3; ++i) {
        c->Chart1->Repaint();
        QCoreApplication::processEvents();
    }
    const charting::TChartAxis &axis = *c->MyMOM->PaneAxis;
    const double min0 = axis.Minimum(), max0 = axis.Maximum();
    ASSERT_LT(min0, -10);
    // A zoom box over the calm stretch at the right of the window.
    const charting::TChartAxis &bottom = *c->Chart1->BottomAxis;
    const charting::TRect r = c->Chart1->ChartRect();
    const double lo = bottom.Minimum(), hi = bottom.Maximum();
    ASSERT_LT(lo, 90);
    ASSERT_GT(hi, 160);
    const int x0 = bottom.CalcXPosValue(std::max(130.0, hi - (hi - lo) / 4)),
              x1 = bottom.CalcXPosValue(std::min(195.0, hi - 2));
    const int y0 = r.Top + 10, y1 = r.Top + r.Height() / 2;
    ASSERT_GT(x1, x0 + 20) << lo << " " << hi << " " << r.Left << " " << r.Right << " "
                           << c->Chart1->width();
    QTest::mousePress(c->Chart1, Qt::LeftButton, {}, QPoint(x0, y0));
    QTest::mouseMove(c->Chart1, QPoint(x1, y1));
    QTest::mouseRelease(c->Chart1, Qt::LeftButton, {}, QPoint(x1, y1));
    QCoreApplication::processEvents();
    c->Chart1->Repaint();
    QCoreApplication::processEvents();
    ASSERT_TRUE(c->Chart1->Zoomed());
    EXPECT_EQ(axis.Minimum(), min0);
    EXPECT_EQ(axis.Maximum(), max0);
    // Undone, the zoom leaves the pane fitted to the window again.
    c->Chart1->UndoZoom();
    QCoreApplication::processEvents();
    ASSERT_FALSE(c->Chart1->Zoomed());
    EXPECT_EQ(axis.Minimum(), min0);
    EXPECT_EQ(axis.Maximum(), max0);
}

} // namespace studies_test
