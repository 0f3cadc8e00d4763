// The level-table dialog on a placed tool, answered through the modal-dialog hook: a good
// table, a bad row, an empty table, the kind's defaults, removal and the colour panels.
#include "commands/tool_commands.h"
#include "core/ini.h"
#include "tests/tools/tool_chart_fixture.h"
#include "tools/dialogs/level_table_dialog.h"
#include "ui/custom_colors.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace tool_test;

namespace
{
struct LevelDialog : ToolChart {
    std::vector<std::string> loaded; // the rows' texts when the dialog opened
    TMyFIBPRICE *tool = nullptr;

    void SetUp() override
    {
        ToolChart::SetUp();
        form->SettingsIniName = "ZV175.ini";
        commands::FibonacciPriceindevelopment1Click(*chart);
        const ToolKind &k = Kind("FIBPRICECOUNT");
        const TRect r = chart->Chart1->ChartRect();
        Click(k, XOf(FirstBar() + 10), r.Top + r.Height() * 6 / 10);
        Click(k, XOf(FirstBar() + 30), r.Top + r.Height() * 3 / 10);
        tool = chart->FibPrices[0];
        boxes.clear();
    }
    using TRect = charting::TRect;

    static QLineEdit *Edit(QDialog &d, int row)
    {
        return d.findChild<QLineEdit *>(QString("Edit%1").arg(row));
    }
    static QCheckBox *Check(QDialog &d, int row)
    {
        return d.findChild<QCheckBox *>(QString("CheckBox%1").arg(row));
    }
    static void Press(QDialog &d, const char *name) { d.findChild<QPushButton *>(name)->click(); }
    // Opens the tool's dialog through its row; `script` works the dialog. A colour chooser
    // opened meanwhile takes `chosen` (or is cancelled when it is negative).
    void Run(const std::function<void(QDialog &)> &script, int chosen = -1)
    {
        SetModalDialogHook([&](QDialog &d) -> int {
            if (auto *c = dynamic_cast<QColorDialog *>(&d)) {
                if (chosen < 0)
                    return QDialog::Rejected;
                c->setCurrentColor(charting::ToQColor(chosen));
                return QDialog::Accepted;
            }
            loaded.clear();
            for (int row = 1; row <= 15; ++row)
                loaded.push_back(Edit(d, row)->text().toStdString());
            script(d);
            return d.result();
        });
        chart->FibPrices.Index = 0;
        Kind("FIBPRICECOUNT").setup(*chart);
        SetModalDialogHook(nullptr);
    }
    std::string Settings() const
    {
        std::string s;
        ReadWholeFile(ProgramFile("ZV175.ini"), s);
        return s;
    }
};
} // namespace

TEST_F(LevelDialog, GoodTableIsAppliedOnOk)
{
    Run([](QDialog &d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Fibonacci Price Retracement Setup");
        Edit(d, 1)->setText("1.618");
        Check(d, 2)->setChecked(false);
        Check(d, 10)->setChecked(true);
        Edit(d, 10)->setText("2.5");
        Press(d, "Button1");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(loaded[0], ".382");
    EXPECT_EQ(loaded[4], "1.270");
    EXPECT_EQ(loaded[9], ".000");
    EXPECT_EQ(tool->Levels[0], 161.8f);
    EXPECT_FALSE(tool->Use[1]);
    EXPECT_EQ(tool->Levels[1], 50); // an unchecked row keeps its level
    EXPECT_TRUE(tool->Use[9]);
    EXPECT_EQ(tool->Levels[9], 250);
    EXPECT_TRUE(boxes.empty());
    // A leading minus sign is reported at every change but taken by OK.
    Run([](QDialog &d) {
        Edit(d, 3)->setText("-5");
        Press(d, "Button1");
    });
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Must be numeric");
    EXPECT_EQ(tool->Levels[2], -500);
}

TEST_F(LevelDialog, BadRowChangesNothingAndNamesTheRow)
{
    const std::string before = tool_fields::Describe(*tool);
    bool stillOpen = false;
    Run([&](QDialog &d) {
        Edit(d, 1)->setText("2");
        Edit(d, 3)->setText("1.2.3");
        Edit(d, 7)->setText("abc");
        Check(d, 1)->setChecked(false);
        Press(d, "Button1");
        stillOpen = d.result() != QDialog::Accepted;
        Press(d, "Button4"); // Set Default refuses the same way
        Press(d, "Button3");
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(tool_fields::Describe(*tool), before);
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Must be numeric"); // typing "abc"
    EXPECT_EQ(boxes[1].text, "Row 3: '1.2.3' is not a valid floating point value");
    EXPECT_EQ(boxes[2].text, "Row 3: '1.2.3' is not a valid floating point value");
    EXPECT_EQ(FIBprice.level[0], 38.2f); // defaults untouched, nothing written
    EXPECT_EQ(Settings().find("FIBprice"), std::string::npos);
}

TEST_F(LevelDialog, EmptyTable)
{
    // Every field emptied: the first row is named and the tool keeps its table.
    const std::string before = tool_fields::Describe(*tool);
    Run([](QDialog &d) {
        for (int row = 1; row <= 15; ++row)
            Edit(d, row)->setText("");
        Press(d, "Button1");
        Press(d, "Button3");
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Row 1: '' is not a valid floating point value");
    EXPECT_EQ(tool_fields::Describe(*tool), before);
    // No row in use: the tool keeps its levels and shows only its two lines.
    Run([](QDialog &d) {
        for (int row = 1; row <= 15; ++row)
            Check(d, row)->setChecked(false);
        Press(d, "Button1");
    });
    for (bool u : tool->Use)
        EXPECT_FALSE(u);
    EXPECT_EQ(tool->Levels[2], 61.8f);
}

TEST_F(LevelDialog, SetDefaultStoresTheKindsTableAndAppliesIt)
{
    Run([](QDialog &d) {
        Edit(d, 1)->setText(".236");
        Check(d, 15)->setChecked(true);
        Edit(d, 15)->setText("4.236");
        Press(d, "Button4");
    });
    EXPECT_EQ(FIBprice.level[0], 23.6f);
    EXPECT_TRUE(FIBprice.use[14]);
    EXPECT_EQ(tool->Levels[0], 23.6f);
    TIniFile ini(ProgramFile("ZV175.ini"));
    EXPECT_EQ(ini.ReadString("FIBprice", "VAL00", ""), FloatToStr(static_cast<double>(23.6f)));
    EXPECT_TRUE(ini.ReadBool("FIBprice", "USE14", false));
    EXPECT_FALSE(ini.ReadBool("FIBprice", "USE13", true));
    // A later tool starts with the new table; another kind's table is untouched.
    commands::FibonacciPriceindevelopment1Click(*chart);
    EXPECT_EQ(chart->FibPrices.Items.back()->Levels[0], 23.6f);
    EXPECT_EQ(FIBpriceExt.level[0], 38.2f);
}

TEST_F(LevelDialog, RemoveLeavesAnEmptySlot)
{
    const TRect r = chart->Chart1->ChartRect();
    const int y = YOf(tool->Y1);
    const int x = XOf(chart->DateTimeToBar(tool->X1)) + 5;
    ASSERT_EQ(Kind("FIBPRICECOUNT").hitTest(*chart, x, y), 0);
    Run([](QDialog &d) { Press(d, "Button2"); });
    ASSERT_EQ(chart->FibPrices.size(), 1u);
    EXPECT_EQ(chart->FibPrices[0], nullptr);
    EXPECT_EQ(Kind("FIBPRICECOUNT").hitTest(*chart, x, y), -1);
    (void)r;
    Reopen();
    EXPECT_TRUE(chart->FibPrices.empty());
}

TEST_F(LevelDialog, ColourPanels)
{
    // The tool's colour goes to the tool on OK only; the default colour at once, also to the
    // settings and the main window, and the custom colours are kept in CustomColor.txt.
    Run(
        [](QDialog &d) {
            QFrame *panel2 = d.findChild<QFrame *>("Panel2");
            QTest::mouseClick(panel2, Qt::LeftButton);
            QFrame *panel3 = d.findChild<QFrame *>("Panel3");
            QTest::mouseClick(panel3, Qt::LeftButton);
            Press(d, "Button3");
        },
        0x00FF00);
    EXPECT_EQ(tool->Color, kToolColourRef); // cancelled
    EXPECT_EQ(form->FibPriceColor, 0x00FF00);
    TIniFile ini(ProgramFile("ZV175.ini"));
    EXPECT_EQ(ini.ReadInteger("FIBPRICECOLOR", "Color", 0), 0x00FF00);
    std::string custom;
    ASSERT_TRUE(ReadWholeFile(ProgramFile("CustomColor.txt"), custom));
    EXPECT_EQ(std::count(custom.begin(), custom.end(), '\n'), 16);
    Run(
        [](QDialog &d) {
            QTest::mouseClick(d.findChild<QFrame *>("Panel2"), Qt::LeftButton);
            Press(d, "Button1");
        },
        0x0000FF);
    EXPECT_EQ(tool->Color, 0x0000FF);
    // A cancelled default-colour choice still writes the main window's colour.
    AtomicWriteFile(ProgramFile("ZV175.ini"), "");
    Run([](QDialog &d) {
        QTest::mouseClick(d.findChild<QFrame *>("Panel3"), Qt::LeftButton);
        Press(d, "Button3");
    });
    TIniFile again(ProgramFile("ZV175.ini"));
    EXPECT_EQ(again.ReadInteger("FIBPRICECOLOR", "Color", 0), 0x00FF00);
}
