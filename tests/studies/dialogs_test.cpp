// The setup dialogs of the price studies driven through the modal hook (values shown from the
// two INI files, edits written back to the right file and section, Global on and off, bad
// numbers refused), and the study commands on a chart window.
#include "studies_fixture.h"

#include "shell/command_table.h"
#include "studies/TMyBoll.h"
#include "studies/TMyFIB.h"
#include "studies/TMyMA1.h"
#include "studies/TMyMA2.h"
#include "studies/dialogs/TfrmBollsetup.h"
#include "studies/dialogs/TfrmFIBsetup.h"
#include "studies/dialogs/TfrmKeltnersetup.h"
#include "studies/dialogs/TfrmMAsetup.h"
#include "ui/application.h"

#include <QColorDialog>

using namespace studies_test;

namespace
{
// Drives the study setup dialogs and study commands against a chart of made-up rising bars and
// checks the controls, the settings INI, the chart INI and the chart's study objects. Dialogs are
// mostly built directly and their handlers called in the order a user would cause: FormShow()
// loads the values, the test edits them, Button1Click() checks and stores them. Command tests go
// through RunCommand(), which looks the name up in the command table and runs it on the main form.
// An unknown name fails the test but only leaves RunCommand(), so the caller carries on.
void RunCommand(const char *command, TMainForm &main)
{
    const CommandBinding *c = FindCommand(command);
    ASSERT_NE(c, nullptr) << command;
    c->run(main);
}
} // namespace

TEST_F(StudiesTest, MovingAverageDialogShowsTheDefaultsOfTheAverageItEdits)
{
    Fake().bars = RisingDays(10);
    Open();
    // MaNumber selects which average the dialog edits, so it has to be set before the dialog is
    // built and shown.
    form->MaNumber = 2;
    TfrmMAsetup d(form.get());
    d.FormShow();
    EXPECT_EQ(d.windowTitle(), "Moving Average 2 setup");
    // 16777215 is 0xFFFFFF, white.
    EXPECT_EQ(d.Panel1->Color(), 16777215);
    EXPECT_EQ(d.OvcNumberEdit1->Text(), "14");
    EXPECT_TRUE(d.RadioButton4->isChecked());
    EXPECT_TRUE(d.RadioButton5->isChecked());
    EXPECT_EQ(d.Edit1->text(), "0");
    EXPECT_EQ(d.OvcNumberEdit3->Text(), "0");
    // With no "MA2 Global" key in the chart INI the box starts ticked.
    EXPECT_TRUE(d.CheckBox3->isChecked());
}

TEST_F(StudiesTest, MovingAverageDialogWritesTheRightFileForGlobalOnAndOff)
{
    Fake().bars = RisingDays(10);
    TMDIChild *c = Open();
    form->MaNumber = 1;
    Settings("MA1", "Width", "25");
    Settings("MA1", "Value", "7");
    // Global is not set yet, so this 33 must be neither shown nor overwritten while the
    // portfolio's values are in use.
    ChartKey(c, "MA1 Period", "33");
    {
        TfrmMAsetup d(form.get());
        d.FormShow();
        // The width is stored in tenths of a per cent: 25 is shown as 2.5.
        EXPECT_EQ(d.Edit1->text(), "2.5");
        EXPECT_TRUE(d.RadioButton5->isChecked()); // an unknown price code shows Close
        d.Edit1->setText("12.34");
        d.RadioButton3->setChecked(true);
        d.Button1Click();
    }
    // 12.34 per cent is 123.4 tenths, stored as the whole number 123.
    EXPECT_EQ(SettingsValue("MA1", "Width"), "123");
    EXPECT_EQ(SettingsValue("MA1", "Value"), "1");
    EXPECT_EQ(SettingsValue("MA1", "Expon"), "1");
    // The settings held no period, so the default 7 was shown and is now written, not the chart's
    // 33.
    EXPECT_EQ(SettingsValue("MA1", "Period"), "7");
    EXPECT_EQ(ChartValue(c, "MA1 Global"), "1");
    EXPECT_EQ(ChartValue(c, "MA1 Period"), "33"); // the chart's own key stays

    // The chart's own values: shown with the box clear, written to the chart only.
    ChartKey(c, "MA1 Global", "0");
    TfrmMAsetup d(form.get());
    d.FormShow();
    EXPECT_FALSE(d.CheckBox3->isChecked());
    EXPECT_EQ(d.OvcNumberEdit1->Text(), "33");
    // The chart has no width of its own, so the default 0 appears rather than the portfolio's
    // 12.3.
    EXPECT_EQ(d.Edit1->text(), "0");
    d.OvcNumberEdit1->SetText("9");
    d.Button1Click();
    EXPECT_EQ(ChartValue(c, "MA1 Period"), "9");
    EXPECT_EQ(ChartValue(c, "MA1 Global"), "0");
    EXPECT_EQ(SettingsValue("MA1", "Period"), "7");
    // Ticking the box shows the portfolio's values again.
    d.CheckBox3->setChecked(true);
    EXPECT_EQ(d.OvcNumberEdit1->Text(), "7");
    EXPECT_EQ(d.Edit1->text(), "12.3");
}

TEST_F(StudiesTest, ABadNumberIsRefusedWithAMessageAndNothingIsWritten)
{
    Fake().bars = RisingDays(10);
    TMDIChild *c = Open();
    form->MaNumber = 1;
    TfrmMAsetup ma(form.get());
    ma.FormShow();
    ma.OvcNumberEdit1->SetText("");
    ma.Button1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "MA Period: '' is not a valid integer value");
    EXPECT_EQ(boxes[0].caption, ApplicationTitle());
    EXPECT_EQ(SettingsValue("MA1", "Color"), "<none>");
    EXPECT_EQ(ChartValue(c, "MA1 Global"), "<none>");

    boxes.clear();
    TfrmBollsetup b(form.get());
    b.FormShow();
    // A period must be whole, so 7.5 is refused although it is a number.
    b.OvcNumberEdit1->SetText("7.5");
    b.Button1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Bollinger Period: '7.5' is not a valid integer value");
    EXPECT_NE(b.result(), QDialog::Accepted); // stays open for a corrected OK
    EXPECT_EQ(SettingsValue("BOLL", "Color"), "<none>");
    // The period is now good and only the width is bad, which shows that one bad field holds back
    // the valid ones too.
    b.OvcNumberEdit1->SetText("15");
    b.OvcNumberEdit2->SetText("x");
    b.Button1Click();
    EXPECT_EQ(boxes.back().text, "Bollinger Width: 'x' is not a valid floating point value");
    EXPECT_EQ(SettingsValue("BOLL", "Boll Period"), "<none>");
}

TEST_F(StudiesTest, BandDialogsShowHundredthsAndWriteThemBack)
{
    Fake().bars = RisingDays(10);
    TMDIChild *c = Open();
    Settings("BOLL", "Boll Width", "250");
    TfrmBollsetup b(form.get());
    b.FormShow();
    EXPECT_EQ(b.windowTitle(), "Bollinger Bands setup");
    EXPECT_EQ(b.OvcNumberEdit1->Text(), "20");
    EXPECT_EQ(b.OvcNumberEdit2->Text(), "2.50");
    // In double arithmetic 2.3 times 100 falls just below 230, so cutting off the fraction would
    // store 229; the 230 expected below needs rounding.
    b.OvcNumberEdit2->SetText("2.3");
    b.Button1Click();
    EXPECT_EQ(b.result(), QDialog::Accepted);
    EXPECT_EQ(SettingsValue("BOLL", "Boll Width"), "230");
    EXPECT_EQ(SettingsValue("BOLL", "Color"), "65280");
    EXPECT_EQ(ChartValue(c, "BOLL Global"), "1");
    // Unchanged values go back exactly as they were read, up to the widest band.
    for (int stored : {0, 1, 230, 999, 1000, -1000}) {
        Settings("BOLL", "Boll Width", std::to_string(stored));
        TfrmBollsetup again(form.get());
        again.FormShow();
        again.Button1Click();
        EXPECT_EQ(SettingsValue("BOLL", "Boll Width"), std::to_string(stored));
    }

    // Keltner with the chart's own values; Reset keeps the box clear.
    ChartKey(c, "KELTNER Global", "0");
    ChartKey(c, "Keltner Period", "12");
    TfrmKeltnersetup k(form.get());
    k.FormShow();
    EXPECT_EQ(k.windowTitle(), "Keltner Channel setup");
    EXPECT_FALSE(k.CheckBox3->isChecked());
    EXPECT_EQ(k.OvcNumberEdit1->Text(), "12");
    // This dialog leaves the spinner pointer null, so code shared with other dialogs must test it
    // before use.
    EXPECT_EQ(k.OvcFlatSpinner1, nullptr);
    k.Button2Click();
    EXPECT_FALSE(k.CheckBox3->isChecked());
    EXPECT_EQ(k.OvcNumberEdit1->Text(), "9");
    EXPECT_EQ(k.OvcNumberEdit2->Text(), "2.00");
    k.Button1Click();
    EXPECT_EQ(ChartValue(c, "Keltner Period"), "9");
    EXPECT_EQ(ChartValue(c, "Keltner Width"), "200");
    EXPECT_EQ(ChartValue(c, "KELTNER Global"), "0");
    // With Global off the period goes to the chart alone, while the colour still goes to the
    // settings INI.
    EXPECT_EQ(SettingsValue("KELTNER", "Keltner Period"), "<none>");
    EXPECT_EQ(SettingsValue("KELTNER", "Color"), "65280");
}

TEST_F(StudiesTest, ColourPanelAndFibonacciDialog)
{
    Fake().bars = RisingDays(10);
    Open();
    Settings("FIB", "Snap", "1");
    TfrmFIBsetup f(form.get());
    f.FormShow();
    // FormShow() also copies the stored flag to the main form, so it takes effect before OK.
    EXPECT_TRUE(form->FibSnap);
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_EQ(f.Panel1->Color(), 255);
    SetModalDialogHook([](QDialog &d) {
        // Blue has its byte highest in the stored order, so QColor(0, 0, 255) comes back as
        // 0xFF0000.
        dynamic_cast<QColorDialog &>(d).setCurrentColor(QColor(0, 0, 255));
        return QDialog::Accepted;
    });
    f.Panel1Click();
    EXPECT_EQ(f.FibColor, 0xFF0000);
    // Default turns snapping off at once but writes nothing.
    f.Button2Click();
    EXPECT_FALSE(form->FibSnap);
    EXPECT_EQ(SettingsValue("FIB", "Snap"), "1");
    // The hook is still installed, so this picks blue again after Default, and OK has a known
    // colour to store.
    f.Panel1Click();
    f.CheckBox1->setChecked(true);
    f.Button1Click();
    EXPECT_EQ(SettingsValue("FIB", "Color"), std::to_string(0xFF0000));
    EXPECT_EQ(SettingsValue("FIB", "Snap"), "1");
    EXPECT_TRUE(form->FibSnap);
    // Accepting the colour chooser also saves the custom colours, whatever the study dialog does.
    EXPECT_TRUE(FileExists(ProgramFile("CustomColor.txt")));
}

TEST_F(StudiesTest, StudyCommandsToggleTheStudyOnTheFrontChart)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    RunCommand("MovingAverage11Click", *form);
    EXPECT_TRUE(c->MA1On);
    ASSERT_NE(c->MyMA1, nullptr);
    EXPECT_GT(c->MyMA1->MALine->Count(), 0);
    RunCommand("MovingAverage11Click", *form);
    EXPECT_FALSE(c->MA1On);
    // Switching off removes the study object as well as clearing the flag; flag and pointer have
    // to agree.
    EXPECT_EQ(c->MyMA1, nullptr);
    RunCommand("BollingerBands1Click", *form);
    EXPECT_TRUE(c->BOLLOn && c->MyBoll);
    RunCommand("KeltnerChannel1Click", *form);
    EXPECT_TRUE(c->KELTNEROn && c->MyKeltner);
    RunCommand("BollingerBands1Click", *form);
    EXPECT_FALSE(c->BOLLOn || c->MyBoll);
}

TEST_F(StudiesTest, SetupPathEditsTheAverageOfItsCommandAndRecomputesTheChartsThatShowIt)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    RunCommand("MovingAverage21Click", *form);
    ASSERT_TRUE(c->MA2On);
    // Taken with the default period of 14. An average over 3 bars starts earlier in the same 30
    // bars, so the line must gain points after the edit.
    const int before = c->MyMA2->MALine->Count();
    int shown = 0;
    SetModalDialogHook([&](QDialog &d) {
        ++shown;
        // The cast to a reference throws if any other dialog opens, so a wrong dialog cannot pass
        // unnoticed.
        auto &ma = dynamic_cast<TfrmMAsetup &>(d);
        EXPECT_EQ(ma.Section, "MA2");
        ma.OvcNumberEdit1->SetText("3");
        ma.Button1Click();
        return QDialog::Accepted;
    });
    // With Shift held the same command opens the setup instead of toggling. The override is
    // cleared straight afterwards, so the right click below has to reach the dialog without the
    // key.
    SetKeyOverrideForTesting(HeldKey::Shift, true);
    RunCommand("MovingAverage21Click", *form);
    ClearKeyOverrides();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(form->MaNumber, 2);
    EXPECT_TRUE(c->MA2On); // the setup path does not toggle
    EXPECT_EQ(c->MyMA2->Period, 3);
    EXPECT_GT(c->MyMA2->MALine->Count(), before);
    // A right click on the line opens the same dialog through the command.
    c->MyMA2->SeriesClick(c->MyMA2->MALine, 0, charting::mbRight, {}, 0, 0);
    EXPECT_EQ(shown, 2);
    // The setup request must not outlast the dialog, or the next plain command could be taken for
    // another one.
    EXPECT_EQ(form->SetupFlag, 0);
}

TEST_F(StudiesTest, FibonacciCommandArmsThePickAndRemovesTheRetracement)
{
    Fake().bars = RisingDays(30);
    TMDIChild *c = Open();
    RunCommand("FibonacciSR1Click", *form);
    EXPECT_TRUE(c->FibPickState);
    EXPECT_TRUE(c->ChartTool2->Active());
    EXPECT_EQ(c->ChartTool2->Text(), "Fibonacci Retracement Setup - High, 50%, Low  ");
    EXPECT_FALSE(form->Menu("FibonacciSR1")->Enabled());
    EXPECT_FALSE(form->Menu("TrendLines1")->Enabled());
    // While the pick waits the command refuses.
    RunCommand("FibonacciSR1Click", *form);
    // The second call leaves the pick armed and does not switch the study on.
    EXPECT_TRUE(c->FibPickState);
    EXPECT_FALSE(c->FIBOn);

    ChartKey(c, "FIB Date", "1/3/2004");
    ChartKey(c, "FIB High", "10");
    ChartKey(c, "FIB Low", "5");
    // Stands in for a finished pick: the tool is put away, the waiting state cleared and the study
    // built from the three chart keys, so the next command finds a retracement to remove.
    c->ChartTool2->SetActive(false);
    c->FibPickState = false;
    c->FIBOn = true;
    c->MyFIB = MakeKind<TMyFIB>(c);
    c->MyFIB->Calculate();
    RunCommand("FibonacciSR1Click", *form);
    EXPECT_FALSE(c->FIBOn);
    EXPECT_EQ(c->MyFIB, nullptr);
    // The item that was disabled while the pick waited must be usable again.
    EXPECT_TRUE(form->Menu("FibonacciSR1")->Enabled());
}

TEST_F(StudiesTest, StudiesSwitchedOnFromTheirCommandsAreDrawnInTheirColours)
{
    Fake().bars = RisingDays(60);
    Settings("MA1", "Color", std::to_string(0xFF00FF));  // magenta
    // The highest byte is blue and the lowest red, so 0xFFFF00 is full blue and green without red.
    Settings("BOLL", "Color", std::to_string(0xFFFF00)); // cyan (stored blue-green-red)
    TMDIChild *c = Open();
    c->resize(700, 450);
    // The chart gets the size of the picture it is painted into, which keeps the pixel counts
    // below comparable.
    c->Chart1->resize(700, 420);
    // Paints the chart into a new picture and counts the pixels that match the colour exactly;
    // blended edge pixels do not count.
    const auto count = [&](QColor colour) {
        QImage picture(700, 420, QImage::Format_RGB32);
        c->Chart1->PaintTo(&picture, picture.rect());
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                n += picture.pixelColor(x, y) == colour;
        return n;
    };
    const QColor magenta(255, 0, 255), cyan(0, 255, 255);
    // Neither colour may occur before the studies are on, otherwise the later counts would prove
    // nothing.
    EXPECT_EQ(count(magenta), 0);
    EXPECT_EQ(count(cyan), 0);
    RunCommand("MovingAverage11Click", *form);
    RunCommand("BollingerBands1Click", *form);
    // Each line crosses most of the plot: far more pixels than a stray label could give.
    EXPECT_GT(count(magenta), 100);
    EXPECT_GT(count(cyan), 300); // three band lines
    RunCommand("MovingAverage11Click", *form);
    // Removing the average must clear its line completely and leave the bands drawn.
    EXPECT_EQ(count(magenta), 0);
    EXPECT_GT(count(cyan), 300);
}
