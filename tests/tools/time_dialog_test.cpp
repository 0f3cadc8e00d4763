// The level-table dialogs of the time tools, opened by a right click on a placed tool and
// answered through the modal-dialog hook: whole-bar tables for the three Fibonacci time
// families, percent tables for the projection and the extension; good and bad tables, the
// kind's defaults and removal.
#include "commands/tool_commands.h"
#include "core/ini.h"
#include "tests/tools/tool_chart_fixture.h"
#include "tools/dialogs/level_table_dialog.h"
#include "tools/tool_fields.h"
#include "tools/tool_view.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using namespace tool_test;

namespace
{
// The fixture places a tool with simulated clicks, right-clicks its base line and lets a script
// work the dialog inside the hook. `opened` grows over every right click of a test until the test
// clears it, while `loaded` describes only the latest dialog.
struct TimeDialog : ToolChart {
    std::vector<std::string> loaded; // the rows' texts when a dialog opened
    std::vector<std::string> opened; // the captions of the dialogs opened, in order

    void SetUp() override
    {
        ToolChart::SetUp();
        // Set Default writes to this file and Settings() reads it back, so the two names must stay
        // the same.
        form->SettingsIniName = "ZV175.ini";
    }
    // Fractions count from the top of the plot: in a plot 400 px high, 0.05 is 20 px below the top
    // edge and 0.95 is near the bottom.
    int Py(double fraction) const
    {
        const charting::TRect r = chart->Chart1->ChartRect();
        return r.Top + static_cast<int>(fraction * r.Height());
    }
    // Bars count from the first bar in view, so 20 means twenty bars right of it and not bar 20 of
    // the chart.
    int Px(double bars) const { return XOf(FirstBar() + bars); }

    // Rows count from 1 while the tools' arrays count from 0, so row 5 edits Levels[4]. A row
    // without such a field gives null, which the callers do not check.
    static QLineEdit *Edit(QDialog &d, int row)
    {
        return d.findChild<QLineEdit *>(QString("Edit%1").arg(row));
    }
    static QCheckBox *Check(QDialog &d, int row)
    {
        return d.findChild<QCheckBox *>(QString("CheckBox%1").arg(row));
    }
    // click() runs the button's handlers before it returns, so a script can read the dialog's
    // result or press the next button straight after.
    static void Press(QDialog &d, const char *name) { d.findChild<QPushButton *>(name)->click(); }

    // A right click at (x, y): every dialog it opens runs `script`.
    void RightClick(int x, int y, const std::function<void(QDialog &)> &script)
    {
        // The hook stands in for the modal loop and its return value is the dialog's answer. It
        // holds references to this call's arguments, so it has to be taken out again before the
        // function returns.
        SetModalDialogHook([&](QDialog &d) -> int {
            opened.push_back(d.windowTitle().toStdString());
            // When one click opens several dialogs, only the rows of the last remain here, though
            // `opened` keeps every caption. The rows are read before the script runs, so they show
            // what the dialog loaded and not what the test typed.
            loaded.clear();
            for (int row = 1; row <= 15; ++row)
                loaded.push_back(Edit(d, row)->text().toStdString());
            script(d);
            return d.result();
        });
        chart->Chart1MouseUp(charting::mbRight, {}, x, y);
        SetModalDialogHook(nullptr);
    }
    // Placed tools; each returns a point on its base line.
    QPoint Time(void (*command)(TMDIChild &), const char *countKey, double bar, double y)
    {
        command(*chart);
        Click(Kind(countKey), Px(bar), Py(y));
        // The press and release share one height, so the base line lies at that height; 40 px to
        // the right keeps the point on it but clear of the anchor.
        return {Px(bar) + 40, Py(y)};
    }
    // The third click sets the begin point, and the base line starts there. The returned point
    // therefore uses that click's bar and height and not those of the swing's first two points.
    QPoint Projection(double bar)
    {
        commands::FibonacciTime2Click(*chart);
        const ToolKind &k = Kind("FIBATPCOUNT");
        Click(k, Px(bar), Py(0.1));
        Click(k, Px(bar + 10), Py(0.2));
        Click(k, Px(bar + 20), Py(0.05));
        return {Px(bar + 20) + 40, Py(0.05)};
    }
    // An extension has no separate begin point: its base line starts at the second click, so the
    // returned point is taken from that one.
    QPoint Extension(double bar)
    {
        commands::FibonacciTimeExtension1Click(*chart);
        const ToolKind &k = Kind("FIBEXTCOUNT");
        Click(k, Px(bar), Py(0.9));
        Click(k, Px(bar + 10), Py(0.95));
        return {Px(bar + 10) + 40, Py(0.95)};
    }
    TIniFile Settings() const { return TIniFile(ProgramFile("ZV175.ini")); }
};
} // namespace

TEST_F(TimeDialog, TimeTableTakesWholeBars)
{
    const QPoint at = Time(commands::FibonacciTime1Click, "FIBTIMECOUNT", 20, 0.5);
    TMyFIBTIME &t = *chart->FibTimes[0];
    RightClick(at.x(), at.y(), [](QDialog &d) {
        EXPECT_EQ(d.findChild<QGroupBox *>("GroupBox1")->title().toStdString(), " Select Values ");
        Edit(d, 5)->setText("34");
        Check(d, 10)->setChecked(true);
        // Row 10 starts unused with the value 0. The minus sign causes the single message checked
        // below, yet -3 is a valid integer and ends up in Levels[9].
        Edit(d, 10)->setText("-3"); // reported, but taken
        Press(d, "Button1");
    });
    ASSERT_EQ(opened, std::vector<std::string>{"Fibonacci Time Setup"});
    EXPECT_EQ(loaded, (std::vector<std::string>{"5", "8", "13", "21", "34", "55", "89", "144",
                                                "233", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(t.Levels[4], 34);
    EXPECT_TRUE(t.Use[9]);
    EXPECT_EQ(t.Levels[9], -3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Must be numeric");
}

TEST_F(TimeDialog, BadTimeTablesChangeNothing)
{
    const QPoint at = Time(commands::FibonacciTime1Click, "FIBTIMECOUNT", 20, 0.5);
    TMyFIBTIME &t = *chart->FibTimes[0];
    // The description of the whole tool serves as a snapshot, so one comparison after each bad
    // table covers its levels and its use flags together.
    const std::string before = tool_fields::Describe(t);
    struct Case {
        const char *text;
        const char *message;
    };
    // Each text fails for its own reason: a fraction, nothing at all, a sign without digits,
    // letters, and a number made of digits only but beyond the 2147483647 a 32-bit integer can
    // hold.
    const Case cases[] = {
        {"12.5", "Row 3: '12.5' is not a valid integer value"},
        {"", "Row 3: '' is not a valid integer value"},
        {"-", "Row 3: '-' is not a valid integer value"},
        {"abc", "Row 3: 'abc' is not a valid integer value"},
        {"99999999999", "Row 3: '99999999999' is not a valid integer value"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        bool stayed = false;
        RightClick(at.x(), at.y(), [&](QDialog &d) {
            // Rows 1 and 2 get valid changes ahead of the bad row 3. If rows were applied one by
            // one before the whole table was checked, these two would show up in the tool.
            Edit(d, 1)->setText("7");
            Check(d, 2)->setChecked(false);
            Edit(d, 3)->setText(c.text);
            Press(d, "Button1");
            Press(d, "Button4"); // Set Default refuses the same way
            // Read before Button3 is pressed, so that closing the dialog cannot alter the result
            // being checked.
            stayed = d.result() != QDialog::Accepted;
            Press(d, "Button3");
        });
        EXPECT_TRUE(stayed) << c.text;
        EXPECT_EQ(tool_fields::Describe(t), before) << c.text;
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, c.message);
        // Exactly two: one refusal for Button1 and one for Button4. Messages raised while typing
        // have another text and are not counted.
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                [&](const MessageBoxRequest &b) { return b.text == c.message; }),
                  2);
    }
    // The point (and anything but a digit) is reported while typing.
    EXPECT_EQ(FIBtime.level[0], 5);
    // The fallback "none" tells a key that was never written from one that holds a value.
    EXPECT_EQ(Settings().ReadString("FIBtime", "VAL00", "none"), "none");
}

TEST_F(TimeDialog, EachFamilyKeepsItsOwnDefaults)
{
    const QPoint one = Time(commands::FibonacciTime1Click, "FIBTIMECOUNT", 20, 0.3);
    // The second tool has another bar and another height, so a right click on its base line does
    // not reach the first tool as well.
    const QPoint two = Time(commands::FibonacciTime21Click, "FIBTIME2COUNT", 40, 0.6);
    RightClick(two.x(), two.y(), [](QDialog &d) {
        Edit(d, 1)->setText("3");
        Check(d, 15)->setChecked(true);
        Edit(d, 15)->setText("377");
        // Button4 does three things that are checked below: it changes the clicked tool, the
        // family's table in memory and the family's section in the settings file.
        Press(d, "Button4");
    });
    ASSERT_EQ(opened, std::vector<std::string>{"Fibonacci Time2 Setup"});
    EXPECT_EQ(FIBtime2.level[0], 3);
    EXPECT_TRUE(FIBtime2.use[14]);
    EXPECT_EQ(FIBtime.level[0], 5);
    EXPECT_EQ(chart->FibTimes2[0]->Levels[14], 377);
    EXPECT_EQ(chart->FibTimes[0]->Levels[0], 5);
    TIniFile ini = Settings();
    EXPECT_EQ(ini.ReadString("FIBtime2", "VAL00", ""), "3");
    EXPECT_EQ(ini.ReadString("FIBtime2", "VAL14", ""), "377");
    EXPECT_TRUE(ini.ReadBool("FIBtime2", "USE14", false));
    EXPECT_EQ(ini.ReadString("FIBtime", "VAL00", "none"), "none");
    // A new tool of the family starts with the new table; the first family's do not.
    commands::FibonacciTime21Click(*chart);
    EXPECT_EQ(chart->FibTimes2.Items.back()->Levels[0], 3);
    // The new tool was never placed. Its slot is emptied and its prompt hidden because a tool
    // command does nothing while a prompt is showing, and the next command would be ignored.
    chart->FibTimes2.Items.back().reset();
    tools::HidePrompt(*chart);
    commands::FibonacciTime1Click(*chart);
    EXPECT_EQ(chart->FibTimes.Items.back()->Levels[0], 5);
    (void)one;
}

TEST_F(TimeDialog, OverlappingToolsOpenTheirDialogsInTurnAndRemoveLeavesEmptySlots)
{
    // Two tools of the first family and one of the third on the same bar at the same price:
    // the first family's two in slot order, then the third's.
    Time(commands::FibonacciTime1Click, "FIBTIMECOUNT", 20, 0.5);
    Time(commands::FibonacciTime1Click, "FIBTIMECOUNT", 20, 0.5);
    const QPoint at = Time(commands::FibonacciTime31Click, "FIBTIME3COUNT", 20, 0.5);
    std::vector<int> current;
    RightClick(at.x(), at.y(), [&](QDialog &d) {
        // Index is read while the dialog is open, when it names the slot being worked on. The
        // expected 0, 1, 0 also shows that removing slot 0 does not keep the click from reaching
        // slot 1.
        current.push_back(d.windowTitle() == "Fibonacci Time Setup" ? chart->FibTimes.Index
                                                                    : chart->FibTimes3.Index);
        Press(d, "Button2");
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"Fibonacci Time Setup", "Fibonacci Time Setup",
                                                "Fibonacci Time3 Setup"}));
    EXPECT_EQ(current, (std::vector<int>{0, 1, 0}));
    // Removal empties a slot without shortening the list, so the other tools keep their indices.
    // The empty slots disappear only when the chart is reopened.
    ASSERT_EQ(chart->FibTimes.size(), 2u);
    EXPECT_EQ(chart->FibTimes[0], nullptr);
    EXPECT_EQ(chart->FibTimes[1], nullptr);
    EXPECT_EQ(chart->FibTimes3[0], nullptr);
    opened.clear();
    RightClick(at.x(), at.y(), [](QDialog &d) { Press(d, "Button3"); });
    EXPECT_TRUE(opened.empty());
    Reopen();
    EXPECT_TRUE(chart->FibTimes.empty() && chart->FibTimes3.empty());
}

TEST_F(TimeDialog, ProjectionAndExtensionTablesInPercent)
{
    const QPoint atp = Projection(10);
    // The projection's base line lies near the top of the plot and the extension's near the
    // bottom, so each right click meets one tool only.
    const QPoint ext = Extension(50);
    TMyFibATP &a = *chart->FibATPs[0];
    RightClick(atp.x(), atp.y(), [](QDialog &d) {
        EXPECT_TRUE(Check(d, 1)->hasFocus() || !d.isVisible());
        // The dialog shows ratios while the tool stores percentages: 1.618 becomes 161.8 and .5
        // becomes 50. In the other direction a stored 38 is loaded as ".380", without a leading
        // zero.
        Edit(d, 1)->setText("1.618");
        Edit(d, 2)->setText(".5");
        Check(d, 9)->setChecked(true);
        Edit(d, 9)->setText("0");
        Press(d, "Button1");
    });
    ASSERT_EQ(opened, std::vector<std::string>{"Fibonacci Alternate Time Projection Setup"});
    EXPECT_EQ(loaded[0], ".380");
    EXPECT_EQ(loaded[3], "1.000");
    EXPECT_EQ(loaded[8], ".000");
    // The f suffix matters: the level is a float, and 161.8f is not equal to the double 161.8.
    EXPECT_EQ(a.Levels[0], 161.8f);
    EXPECT_EQ(a.Levels[1], 50);
    EXPECT_TRUE(a.Use[8]);
    EXPECT_TRUE(boxes.empty());

    // A bad row: nothing applied, the row named.
    const std::string before = tool_fields::Describe(a);
    RightClick(atp.x(), atp.y(), [](QDialog &d) {
        Edit(d, 1)->setText("2");
        Edit(d, 4)->setText("1..2");
        Press(d, "Button1");
        Press(d, "Button3");
    });
    EXPECT_EQ(tool_fields::Describe(a), before);
    // One message in all, from Button1: unlike the whole-bar table, this one reports nothing while
    // the bad text is being typed.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Row 4: '1..2' is not a valid floating point value");

    // Set Default of the extension writes FIBEXT only.
    opened.clear();
    RightClick(ext.x(), ext.y(), [](QDialog &d) {
        Edit(d, 1)->setText(".236");
        Press(d, "Button4");
    });
    ASSERT_EQ(opened, std::vector<std::string>{"Fibonacci Time Extension Setup"});
    EXPECT_EQ(FIBEXT.level[0], 23.6f);
    EXPECT_EQ(FIBATP.level[0], 38);
    EXPECT_EQ(chart->FibEXTs[0]->Levels[0], 23.6f);
    TIniFile ini = Settings();
    // The float is widened before it is written, so the stored text carries its rounding error
    // (about 23.6000003815). Comparing with "23.6" would fail.
    EXPECT_EQ(ini.ReadString("FIBEXT", "VAL00", ""), FloatToStr(static_cast<double>(23.6f)));
    EXPECT_EQ(ini.ReadString("FIBATP", "VAL00", "none"), "none");
    // Remove: the slot stays, empty.
    RightClick(ext.x(), ext.y(), [](QDialog &d) { Press(d, "Button2"); });
    ASSERT_EQ(chart->FibEXTs.size(), 1u);
    EXPECT_EQ(chart->FibEXTs[0], nullptr);
}

// Percent levels are kept in single precision. A level a float cannot hold, typed into a
// retracement's or an extension's rows, is refused by name like any text that is no number (a
// whole-bar table refuses the same texts); read from a chart INI it is the reader's default,
// and nothing of it is written back.
TEST_F(TimeDialog, LevelsNoFloatHoldsAreRefusedAndReadAsTheDefault)
{
    commands::FibonacciPriceindevelopment1Click(*chart);
    const ToolKind &retracement = Kind("FIBPRICECOUNT");
    Click(retracement, Px(10), Py(0.6));
    Click(retracement, Px(30), Py(0.3));
    const QPoint ext = Extension(50);
    const QPoint time = Time(commands::FibonacciTime1Click, "FIBTIMECOUNT", 70, 0.5);
    ASSERT_EQ(chart->FibPrices.size(), 1u);
    ASSERT_EQ(chart->FibEXTs.size(), 1u);
    ASSERT_EQ(chart->FibTimes.size(), 1u);
    // Each tool's dialog, worked by `script`.
    struct Tool {
        const char *name;
        std::function<std::string()> describe;
        std::function<void(const std::function<void(QDialog &)> &)> open;
    };
    const Tool tools[] = {
        {"retracement", [&] { return tool_fields::Describe(*chart->FibPrices[0]); },
         [&](const std::function<void(QDialog &)> &script) {
             SetModalDialogHook([&](QDialog &d) -> int {
                 script(d);
                 return d.result();
             });
             // The retracement's dialog is opened through its kind's setup and not by a right
             // click, so the slot has to be chosen here first. This route does not fill `loaded`
             // or `opened`.
             chart->FibPrices.Index = 0;
             retracement.setup(*chart);
             SetModalDialogHook(nullptr);
         }},
        {"extension", [&] { return tool_fields::Describe(*chart->FibEXTs[0]); },
         [&](const std::function<void(QDialog &)> &script) {
             RightClick(ext.x(), ext.y(), script);
         }},
        {"time", [&] { return tool_fields::Describe(*chart->FibTimes[0]); },
         [&](const std::function<void(QDialog &)> &script) {
             RightClick(time.x(), time.y(), script);
         }},
    };
    // These are copies, so they keep the values from before the dialogs even if a table were
    // changed.
    const PriceLevelTable priceDefaults = FIBprice, extDefaults = FIBEXT;
    const TimeLevelTable timeDefaults = FIBtime;
    // The largest float is about 3.4028e38, so 1e39 overflows it in either direction. INF and NaN
    // are spellings that a number parser may accept.
    const char *texts[] = {"1e39", "-1e39", "INF", "NaN"};
    for (const Tool &tool : tools)
        for (const char *text : texts) {
            SCOPED_TRACE(std::string(tool.name) + " " + text);
            const std::string before = tool.describe();
            boxes.clear();
            bool stayed = false;
            tool.open([&](QDialog &d) {
                Edit(d, 1)->setText(text);
                Press(d, "Button1");
                Press(d, "Button4"); // Set Default refuses the same way
                stayed = d.result() != QDialog::Accepted;
                Press(d, "Button3");
            });
            EXPECT_TRUE(stayed);
            EXPECT_EQ(tool.describe(), before);
            // Only the start of the message is compared, because the ending differs between
            // whole-bar and percent tables.
            const std::string named = std::string("Row 1: '") + text + "' ";
            EXPECT_EQ(std::count_if(
                          boxes.begin(), boxes.end(),
                          [&](const MessageBoxRequest &b) { return b.text.rfind(named, 0) == 0; }),
                      2);
        }
    EXPECT_EQ(FIBprice.level, priceDefaults.level);
    EXPECT_EQ(FIBEXT.level, extDefaults.level);
    EXPECT_EQ(FIBtime.level, timeDefaults.level);
    for (const char *section : {"FIBprice", "FIBEXT", "FIBtime"})
        EXPECT_EQ(Settings().ReadString(section, "VAL00", "none"), "none") << section;
    // The largest ratio a float's percentage holds is taken.
    tools[0].open([](QDialog &d) {
        // The limit applies after the conversion to percent: 3.4e36 times 100 is 3.4e38, which
        // still fits, while 3.5e36 would give 3.5e38 and overflow.
        Edit(d, 1)->setText("3.4e36");
        Press(d, "Button1");
    });
    EXPECT_EQ(chart->FibPrices[0]->Levels[0], 3.4e38f);
    Grab();

    // Stored: each text as row 1's level of the three tools and of the settings' tables.
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // The old chart has to be closed and gone before the file is edited, so that nothing it
        // stores on closing can replace the text written below.
        chart->close();
        chart.reset();
        QCoreApplication::processEvents();
        {
            TIniFile ini(ProgramFile("TST.INI"));
            for (const char *section : {"Test Item FP00", "Test Item FEXT00", "Test Item FT00"})
                ini.WriteString(section, "UseThisValue0", text);
        }
        OpenOn(tool_test::DailyBars(bars));
        ASSERT_EQ(chart->FibPrices.size(), 1u);
        ASSERT_EQ(chart->FibEXTs.size(), 1u);
        ASSERT_EQ(chart->FibTimes.size(), 1u);
        EXPECT_EQ(chart->FibPrices[0]->Levels[0], tool_ini::kPriceLevels[0]);
        EXPECT_EQ(chart->FibEXTs[0]->Levels[0], tool_ini::kProjectionLevels[0]);
        EXPECT_EQ(chart->FibTimes[0]->Levels[0], tool_ini::kTimeLevels[0]);
        Grab();
        boxes.clear();
        // The point computed for the first chart is still good, since the reopened chart shows the
        // same bars and the extension kept its place.
        RightClick(ext.x(), ext.y(), [](QDialog &d) { Press(d, "Button3"); });
        EXPECT_EQ(loaded[0], charting::FormatFloat(".000", tool_ini::kProjectionLevels[0] / 100.0));
        EXPECT_TRUE(boxes.empty());
        Reopen();
        std::string written;
        ReadWholeFile(ProgramFile("TST.INI"), written);
        // Upper case lets one search find every spelling of INF and NAN, and the two exponent
        // searches cover 1e39 written with or without a plus sign.
        const QString upper = QString::fromStdString(written).toUpper();
        EXPECT_FALSE(upper.contains("INF"));
        EXPECT_FALSE(upper.contains("NAN"));
        EXPECT_FALSE(upper.contains("E39"));
        EXPECT_FALSE(upper.contains("E+39"));
    }
}
