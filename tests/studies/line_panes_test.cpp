// The pane oscillators with user lines on a chart window: their commands, parameters from the
// two INI files, read-outs, the stored user lines, and their setup dialogs through the modal
// hook (values shown, the right file written, Reset, Line Mode, the line colour).
#include "studies_fixture.h"

#include "shell/command_table.h"
#include "studies/TMySTO.h"
#include "studies/dialogs/line_pane_dialogs.h"

#include <QColorDialog>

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
    EXPECT_EQ(boxes[0].text, "'x' is not a valid integer value");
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
