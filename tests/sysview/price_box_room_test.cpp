// The price box with a system's lines and a study pane below the prices, on a chart of the main
// window with the real tradesys.so, driven by the buttons and keys the user presses: in a small
// window the box keeps to the price pane and leaves the pane and its label as they are without
// the box; in a large one it shows all its lines at the top left of the plotting area.
#include "chart/TMDIChild.h"
#include "chart/kinds.h"
#include "core/ini.h"
#include "studies/TMyDMI.h"
#include "studies/TMyMACD.h"
#include "studies/TMyRSI.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/tradesys_library.h"
#include "tests/support/window_input.h"
#include "tools/TMyFIBPRICE.h"

#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using charting::TRect;

int Units(int, double price)
{
    return static_cast<int>(std::lround(price * 100));
}
const char *Symbol(int)
{
    return "GC"; // a market with a target, so the parabolic variant writes its caption
}

std::vector<std::string> Lines(const std::string &text)
{
    return charting::SplitLines(text);
}

struct PriceBoxRoom : fixture::MainWindowTest {
    HMODULE lib = nullptr;
    const QSize large{900, 600};
    const QSize small{420, 270};

    PriceBoxRoom()
    {
        chartSize = large;
        barCount = 120;
    }
    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        ReaderTable.Rconv = Units;
        ReaderTable.GetSymbolA = Symbol;
        lib = fixture::BindTradesys();
        ASSERT_NE(lib, nullptr);
        // Nothing red is drawn but the parabolic caption.
        form->UpBarColor = form->DownBarColor = 0xFFFFFF;
        TIniFile ini(ProgramFile("ZV175.INI"));
        ini.WriteInteger("PARA", "Color1", 0xFF0000);
        ini.WriteInteger("PARA", "Color2", 0x00FF00);
    }
    void TearDown() override
    {
        fixture::MainWindowTest::TearDown();
        TradesysEntries = {};
        if (lib)
            FreeLibrary(lib);
    }
    QImage Grab(TMDIChild &c)
    {
        for (int i = 0; i < 2; ++i) {
            c.Chart1->Repaint();
            QCoreApplication::processEvents();
        }
        return c.Chart1->grab().toImage();
    }
    void Press(TMDIChild &c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        c.Chart1->setFocus();
        QTest::keyClick(c.Chart1, key, mods);
        QCoreApplication::processEvents();
    }
    void Resize(TMDIChild &c, QSize size)
    {
        c.parentWidget()->resize(size);
        QCoreApplication::processEvents();
    }
    // The top pixel row of the MACD pane, where its separator and its label are drawn.
    static int PaneTop(const TMDIChild &c)
    {
        const charting::TChartAxis *axis = c.MyMACD->PaneAxis;
        return axis->CalcYPosValue(axis->Maximum());
    }
};

// The pixels of `a` and `b` that differ in the rows from `top` to `bottom` and the columns from
// `left` to `right`, leaving out the columns of the price-box cursor line around `cursorX`.
int Differing(const QImage &a, const QImage &b, int left, int top, int right, int bottom,
              int cursorX)
{
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (std::abs(x - cursorX) > 3 && a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

// The rows from `top` to `bottom` (exclusive) in which `a` and `b` are the same in every column
// from `left` to `right`.
int SameRows(const QImage &a, const QImage &b, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        bool same = true;
        for (int x = left; x <= right && same; ++x)
            same = a.pixel(x, y) == b.pixel(x, y);
        n += same;
    }
    return n;
}

int RedPixels(const QImage &img, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, img.height() - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, img.width() - 1); ++x) {
            const QColor px = img.pixelColor(x, y);
            n += px.red() > 200 && px.green() < 80 && px.blue() < 80;
        }
    return n;
}

struct Case {
    const char *name;
    std::vector<const char *> buttons; // of the "Studies" page, clicked in turn
    const char *header;                // the start of the system's line in the box
    bool caption;                      // the parabolic caption under the box
};

struct PriceBoxRoomCase : PriceBoxRoom, ::testing::WithParamInterface<Case> {
};

} // namespace

TEST_P(PriceBoxRoomCase, SystemLinesStayInThePricePaneOfASmallWindow)
{
    const Case &k = GetParam();
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_NE(c, nullptr);
    Activate();
    QTabBar *tabs = form->OvcNotebook1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    for (const char *button : k.buttons) {
        ASSERT_TRUE(B(button).Button()->isVisible()) << button;
        QTest::mouseClick(B(button).Button(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    Press(*c, Qt::Key_W, Qt::ControlModifier); // MACD
    ASSERT_TRUE(c->MACDOn);
    ASSERT_TRUE(c->MyMACD);
    ASSERT_TRUE(M("PriceBox1").Checked());

    // A large window: every line, at the top left of the plotting area, above the pane.
    Grab(*c);
    const std::string full = c->ChartTool5->Text();
    const std::vector<std::string> fullLines = Lines(full);
    ASSERT_TRUE(std::any_of(fullLines.begin(), fullLines.end(), [&](const std::string &l) {
        return l.starts_with(k.header);
    })) << full;
    const TRect wide = c->ChartTool5->Bounds();
    TRect r = c->Chart1->ChartRect();
    EXPECT_EQ(wide.Left, r.Left);
    EXPECT_EQ(wide.Top, r.Top);
    EXPECT_LE(wide.Bottom, PaneTop(*c));
    const int lineHeight = wide.Height() / static_cast<int>(fullLines.size());

    // A small window: the box, still at the top left, ends above the pane's top.
    Resize(*c, small);
    const QImage withBox = Grab(*c);
    r = c->Chart1->ChartRect();
    const int paneTop = PaneTop(*c);
    ASSERT_GT(paneTop, r.Top);
    ASSERT_GT(static_cast<int>(fullLines.size()) * lineHeight, paneTop - r.Top)
        << "the window is not small enough for the box at its own size";
    const TRect box = c->ChartTool5->Bounds();
    EXPECT_EQ(box.Left, r.Left);
    EXPECT_EQ(box.Top, r.Top);
    EXPECT_LE(box.Bottom, paneTop);
    // Its lines are the first ones of the full box, in their order, the bar's own among
    // them; the font got smaller before any line was left out, and no group's blank
    // opening line is left at the end.
    const std::vector<std::string> shown = Lines(c->ChartTool5->Text());
    ASSERT_GE(shown.size(), 5u) << c->ChartTool5->Text();
    ASSERT_LE(shown.size(), fullLines.size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), fullLines.begin()));
    EXPECT_GT(static_cast<int>(shown.size()) * lineHeight, paneTop - r.Top);
    EXPECT_NE(shown.back(), " ");

    // The MACD pane and its label, from the pane's top to the bottom of the plotting
    // area, look as they do without the box (Ins), under all the columns the full box and
    // the caption would take.
    ASSERT_TRUE(c->MyMACD->Annotation->Active());
    const TRect label = c->MyMACD->Annotation->Bounds();
    ASSERT_GE(label.Top, paneTop);
    Press(*c, Qt::Key_Insert);
    ASSERT_FALSE(M("PriceBox1").Checked());
    const QImage withoutBox = Grab(*c);
    Press(*c, Qt::Key_Insert);
    ASSERT_TRUE(M("PriceBox1").Checked());
    const int cursorX = c->Chart1->BottomAxis->CalcXPosValue(c->PriceBoxBar);
    const int right = std::min(r.Left + std::max(wide.Width(), 200), r.Right - 1);
    ASSERT_LT(right, cursorX - 3) << "the cursor line runs through the compared columns";
    EXPECT_EQ(Differing(withBox, withoutBox, r.Left, paneTop, std::max(right, label.Right),
                        r.Bottom - 1, cursorX),
              0);
    // And the whole box shows, every row inside its frame: no label drawn over its lines.
    ASSERT_LT(box.Right, cursorX - 3);
    EXPECT_EQ(
        SameRows(withBox, withoutBox, box.Left + 1, box.Top + 1, box.Right - 2, box.Bottom - 1), 0);
    if (k.caption) {
        // The caption is written under the box, in the price pane (without the box it stands
        // at the top).
        auto red = [&](const QImage &img) {
            return RedPixels(img, r.Left, box.Bottom - lineHeight, r.Right, paneTop - 1);
        };
        EXPECT_GT(red(withBox) - red(withoutBox), 20);
    }

    // Large again: the full box where it was.
    Resize(*c, large);
    Grab(*c);
    EXPECT_EQ(c->ChartTool5->Text(), full);
    EXPECT_EQ(c->ChartTool5->Bounds().Left, wide.Left);
    EXPECT_EQ(c->ChartTool5->Bounds().Top, wide.Top);
    EXPECT_EQ(c->ChartTool5->Bounds().Bottom, wide.Bottom);
    EXPECT_EQ(c->ChartTool5->Bounds().Right, wide.Right);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, PriceBoxRoomCase,
    ::testing::Values(Case{"TciSystem", {"OvcSpeedButton34"}, " TCI System", false},
                      Case{"Jolv", {"OvcSpeedButton23"}, "   JOLV", false},
                      Case{"ZarvoPlus", {"OvcSpeedButton24"}, "   ZARVO +", false},
                      Case{"ParaZarvoPlus", {"OvcSpeedButton38"}, " PARA ZARVO +", true},
                      Case{"TciSystemAndZarvoPlus",
                           {"OvcSpeedButton34", "OvcSpeedButton24"},
                           "   ZARVO +",
                           false}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

namespace
{

// The groups of a price box's lines: the bar's own lines, then each group opened by a blank
// line (a study's or a system's heading and its values).
std::vector<std::vector<std::string>> Groups(const std::vector<std::string> &lines)
{
    std::vector<std::vector<std::string>> groups(1);
    for (const std::string &line : lines) {
        if (line.find_first_not_of(' ') == std::string::npos)
            groups.emplace_back();
        groups.back().push_back(line);
    }
    return groups;
}

bool Overlap(const TRect &a, const TRect &b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A retracement whose "1.000" label stands at the top right, where the Notes Mode prompt would
// stand: the prompt keeps below the label in the very paint that follows each page move, also
// when the page before showed no label at all (its prices lay below the level).
TEST_F(PriceBoxRoom, ThePromptKeepsClearOfTheLabelsOfThePaintItIsDrawnIn)
{
    // Rising prices: the older pages lie well below the newest one.
    fixture::Bars() = fake_bars::WeekdayBars(400, EncodeDate(2004, 1, 5), [](int k, ReaderBar &b) {
        b.open = 100.0f + float(k) * 0.5f + float(k % 5);
        b.close = k % 2 ? b.open + 2 : b.open - 2;
        b.high = std::max(b.open, b.close) + 1;
        b.low = std::min(b.open, b.close) - 1;
        b.volume = 1000;
    });
    form->Menu("PriceBox1")->SetChecked(false);
    TMDIChild *c = Open(fixture::Line("Wheat", "W"));
    ASSERT_NE(c, nullptr);
    Activate();
    Grab(*c);
    // The retracement from near the top right of the plot down to the middle.
    const TRect r = c->Chart1->ChartRect();
    Trigger("FibonacciPriceindevelopment1");
    for (const QPoint p : {QPoint(r.Right - 160, r.Top + 18), QPoint(r.Right - 60, r.Top + 200)}) {
        QTest::mouseMove(c->Chart1, p);
        QTest::mousePress(c->Chart1, Qt::LeftButton, {}, p);
        QTest::mouseRelease(c->Chart1, Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(c->FibPrices.size(), 1u);
    ASSERT_FALSE(c->ChartTool2->Active());
    Press(*c, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(c->ChartTool2->Active());
    ASSERT_EQ(c->ChartTool2->Text().substr(0, 10), "Notes Mode");
    Grab(*c);
    ASSERT_FALSE(c->ToolLabelBoxes.empty());
    struct Step {
        const char *name;
        Qt::Key key;
    };
    const Step steps[] = {{"at start", Qt::Key_unknown},
                          {"PgDn", Qt::Key_PageDown},
                          {"PgDn again", Qt::Key_PageDown},
                          {"PgUp", Qt::Key_PageUp},
                          {"PgUp again", Qt::Key_PageUp}};
    bool labelsLeft = false;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.key != Qt::Key_unknown) {
            window_input::Key(form.get(), step.key);
            // One paint, as the page move makes it: no second paint mends what the first drew.
            QCoreApplication::processEvents();
        }
        labelsLeft = labelsLeft || c->ToolLabelBoxes.empty();
        const TRect prompt = c->ChartTool2->Bounds();
        ASSERT_GT(prompt.Width(), 0);
        for (const TRect &label : c->ToolLabelBoxes)
            EXPECT_FALSE(Overlap(prompt, label)) << "prompt " << prompt.Left << "," << prompt.Top
                                                 << " label " << label.Left << "," << label.Top;
    }
    // The pages before showed no label: the last page move is the case that matters.
    EXPECT_TRUE(labelsLeft);
    EXPECT_FALSE(c->ToolLabelBoxes.empty());
}

// In small windows, with two and with three study panes, each pane's label is drawn inside its
// pane: neither below it (over the next pane or the dates) nor past the plot's right edge, and
// it still names its study. In a large window it shows all its lines at its own size.
TEST_F(PriceBoxRoom, PaneLabelsFitTheirPanes)
{
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_NE(c, nullptr);
    Activate();
    struct Pane {
        const char *name;
        charting::TAnnotationTool *label;
        charting::TChartAxis *axis;
    };
    auto panes = [&] {
        std::vector<Pane> shown;
        if (c->MyMACD)
            shown.push_back({"MACD", c->MyMACD->Annotation, c->MyMACD->PaneAxis});
        if (c->MyDMI)
            shown.push_back({"DMI", c->MyDMI->Annotation, c->MyDMI->PaneAxis});
        if (c->MyRSI)
            shown.push_back({"RSI", c->MyRSI->Annotation, c->MyRSI->PaneAxis});
        return shown;
    };
    const std::vector<std::vector<const char *>> added = {{"MACD1", "DMI1"}, {"RSI1"}};
    for (const auto &items : added) {
        for (const char *item : items)
            Trigger(item);
        for (const QSize size : {QSize(900, 600), QSize(620, 380), QSize(420, 300)}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", " +
                         std::to_string(panes().size()) + " panes");
            Resize(*c, size);
            Grab(*c);
            const TRect plot = c->Chart1->ChartRect();
            for (const Pane &p : panes()) {
                SCOPED_TRACE(p.name);
                ASSERT_TRUE(p.label && p.axis);
                ASSERT_TRUE(p.label->Active());
                const TRect b = p.label->Bounds();
                const int top = p.axis->CalcYPosValue(p.axis->Maximum());
                const int bottom = p.axis->CalcYPosValue(p.axis->Minimum());
                EXPECT_GE(b.Top, top - 1);
                EXPECT_LE(b.Bottom, bottom + 1) << "pane " << top << "-" << bottom;
                EXPECT_LE(b.Right, plot.Right);
                EXPECT_GT(b.Height(), 6) << "no line shown";
                EXPECT_EQ(p.label->Text().substr(0, std::string(p.name).size()), p.name);
                if (size.width() == 900 && panes().size() == 2) {
                    EXPECT_EQ(p.label->Shape.Font.Size, 8);
                    EXPECT_EQ(p.label->CalcBounds().Height(), b.Height()) << "lines left out";
                }
            }
        }
    }
}

} // namespace

// With the systems and the parabolic on, in windows from large to small and with no, three or
// six study panes: the price box holds whole groups only and ends above the first pane, and a
// tool's prompt covers neither the box nor the level labels.
TEST_F(PriceBoxRoom, WhatTheChartDrawsFitsWhereItIsDrawnAtEverySize)
{
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_NE(c, nullptr);
    Activate();
    QTabBar *tabs = form->OvcNotebook1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    // The TCI system and Zarvo Plus (Jolv and Zarvo Plus run one at a time).
    for (const char *button : {"OvcSpeedButton34", "OvcSpeedButton24"}) {
        QTest::mouseClick(B(button).Button(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    Trigger("Parabolic1");
    ASSERT_TRUE(c->TCIsystemOn && c->ZarvoPlusOn && c->PARAOn);
    const std::vector<std::vector<const char *>> paneSets = {
        {}, {"RSI1", "MACD1", "CCI2"}, {"Stocastic1", "MoneyFlowIndicator1", "ADX1"}};
    const QSize sizes[] = {{1600, 1000}, {900, 600}, {620, 380}, {420, 300}};
    std::vector<std::string> full;
    int panes = 0;
    for (const auto &set : paneSets) {
        for (const char *pane : set)
            Trigger(pane);
        panes += static_cast<int>(set.size());
        for (const QSize size : sizes) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", " +
                         std::to_string(panes) + " panes");
            Resize(*c, size);
            Grab(*c);
            const std::vector<std::string> lines = Lines(c->ChartTool5->Text());
            if (panes == 0 && size == sizes[0]) {
                full = lines;
                ASSERT_GE(Groups(full).size(), 4u) << c->ChartTool5->Text();
            }
            // A prefix of the full box: of its bar's lines any, of its groups whole ones.
            ASSERT_LE(lines.size(), full.size());
            EXPECT_TRUE(std::equal(lines.begin(), lines.end(), full.begin()));
            const auto groups = Groups(lines), fullGroups = Groups(full);
            for (size_t g = 1; g < groups.size(); ++g)
                EXPECT_EQ(groups[g], fullGroups[g]) << "group " << g << " cut";
            const TRect box = c->ChartTool5->Bounds();
            const TRect r = c->Chart1->ChartRect();
            int paneTop = r.Bottom;
            for (const StudyKind &kind : StudyKinds())
                if (kind.axes && (!kind.flag || kind.flag(*c)))
                    for (const charting::TChartAxis *axis : kind.axes(*c))
                        if (axis)
                            paneTop = std::min(paneTop, axis->CalcYPosValue(axis->Maximum()));
            EXPECT_LE(box.Bottom, paneTop);
            // A retracement's prompt, once drawn, covers neither the box nor a level label.
            Press(*c, Qt::Key_F, Qt::ControlModifier);
            ASSERT_TRUE(c->ChartTool2->Active());
            Grab(*c);
            const TRect prompt = c->ChartTool2->Bounds();
            EXPECT_FALSE(Overlap(prompt, c->ChartTool5->Bounds()));
            for (const TRect &label : c->ToolLabelBoxes)
                EXPECT_FALSE(Overlap(prompt, label));
            // A click on a tab of the tool strip ends the pick.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
            QCoreApplication::processEvents();
            ASSERT_FALSE(c->ChartTool2->Active());
        }
    }
}
