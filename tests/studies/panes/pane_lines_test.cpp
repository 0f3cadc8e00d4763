// The stored form of the user lines of a study pane: parsing, formatting, restore and store.
#include "core/ini.h"
#include "studies/pane_lines.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace charting;
using studies::ParsePaneLine;

TEST(PaneLines, ParsingTakesFourNumbersFromCommaSeparatedWords)
{
    struct Case {
        const char *text;
        double x0, y0, x1, y1;
    } cases[] = {
        {"12.5,,80,30,70", 12.5, 80, 30, 70}, // a run of commas is one separator
        {",,1,2,3,4", 1, 2, 3, 4},            // leading commas are skipped
        {"1,2", 1, 2, 0, 0},                  // missing words are 0
        {"abc,5x,-2.5e1,7", 0, 5, -25, 7},    // the leading number of each word
        {"", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const TDrawLine l = ParsePaneLine(c.text);
        EXPECT_EQ(l.X0, c.x0) << c.text;
        EXPECT_EQ(l.Y0, c.y0) << c.text;
        EXPECT_EQ(l.X1, c.x1) << c.text;
        EXPECT_EQ(l.Y1, c.y1) << c.text;
    }
}

TEST(PaneLines, StoreAndRestoreKeepEveryLineIncludingOneStartingAtBarZero)
{
    QTemporaryDir dir;
    TIniFile ini(dir.path().toStdString() + "/chart.INI");
    ini.WriteInteger("S", "STO LineCount", 4);
    ini.WriteString("S", "STO Line0", "3,10,5,20");
    ini.WriteString("S", "STO Line1", "0,0,0,0");   // no line
    ini.WriteString("S", "STO Line2", "0,10,5,20"); // starts at bar 0: kept
    ini.WriteString("S", "STO Line3", "1e-3,0.1,123456.789012345,-7");
    ini.WriteString("S", "STO Line4", "9,9,9,9"); // beyond the count: never read

    TDrawLineTool tool;
    studies::RestorePaneLines(tool, ini, "S", "STO LineCount", "STO Line");
    ASSERT_EQ(tool.LineCount(), 3);
    EXPECT_EQ(tool.Line(0)->X0, 3);
    EXPECT_EQ(tool.Line(1)->X0, 0);
    EXPECT_EQ(tool.Line(1)->Y1, 20);
    EXPECT_EQ(tool.Line(2)->X1, 123456.789012345);

    studies::StorePaneLines(tool, ini, "S", "STO LineCount", "STO Line");
    EXPECT_EQ(ini.ReadInteger("S", "STO LineCount", 0), 3);
    EXPECT_EQ(ini.ReadString("S", "STO Line1", ""), "0,10,5,20");
    EXPECT_EQ(ini.ReadString("S", "STO Line3", ""), "1e-3,0.1,123456.789012345,-7"); // left
    TDrawLineTool again;
    studies::RestorePaneLines(again, ini, "S", "STO LineCount", "STO Line");
    ASSERT_EQ(again.LineCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again.Line(i)->X0, tool.Line(i)->X0);
        EXPECT_EQ(again.Line(i)->Y0, tool.Line(i)->Y0);
        EXPECT_EQ(again.Line(i)->X1, tool.Line(i)->X1);
        EXPECT_EQ(again.Line(i)->Y1, tool.Line(i)->Y1);
    }

    // A negative or missing count restores nothing.
    ini.WriteInteger("S", "MFI LineCount", -2);
    TDrawLineTool none;
    studies::RestorePaneLines(none, ini, "S", "MFI LineCount", "MFI Line");
    studies::RestorePaneLines(none, ini, "S", "MOMENTUM LineCount", "MOMENTUM Line");
    EXPECT_EQ(none.LineCount(), 0);

    // A count up to the largest int in a damaged file takes the lines there are, at once.
    ini.WriteInteger("S", "STO LineCount", 2147483647);
    TDrawLineTool all;
    studies::RestorePaneLines(all, ini, "S", "STO LineCount", "STO Line");
    EXPECT_EQ(all.LineCount(), 5); // the three stored, the one left and the one beyond
}
