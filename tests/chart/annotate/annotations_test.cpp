// Trend lines and notes on charts the main window opened: placed by mouse events, kept on the
// dates of their bars through period changes and reloads over other bars (checked on the
// grabbed picture), stored in the chart INI with the note text files, and the trend-line and
// note menus.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/annotations.h"
#include "commands/note_editor.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/stringlist.h"
#include "tests/support/main_window_fixture.h"
#include "ui/menu.h"

#include <QColorDialog>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace charting;

namespace
{
using fixture::Line;

struct Annotations : fixture::MainWindowTest {
    std::string line = Line("Test Item", "TST");
    Annotations()
    {
        barCount = 300;
        chartSize = {900, 500};
        soleComboItem = true;
    }
    TMDIChild *Front()
    {
        QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
        return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
    }
    // The chart closed (saving it) and opened again.
    TMDIChild *Reopen(TMDIChild *c)
    {
        c->parentWidget()->close();
        QCoreApplication::processEvents();
        return Open(line);
    }
    static QImage Picture(TMDIChild &c)
    {
        c.Chart1->Repaint();
        return c.Chart1->grab().toImage();
    }
    static QPoint At(TMDIChild &c, double x, double price)
    {
        return {c.Chart1->BottomAxis->CalcXPosValue(x), c.Chart1->RightAxis->CalcYPosValue(price)};
    }
    static QColor Colour(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
    // Whether the line's colour is drawn within two pixels of the point.
    static bool DrawnNear(const QImage &img, QPoint p, const QColor &colour)
    {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const QPoint q = p + QPoint(dx, dy);
                if (img.rect().contains(q) && img.pixelColor(q) == colour)
                    return true;
            }
        return false;
    }
    // The middle of trend line i on the screen is drawn in the line colour.
    static void ExpectLineDrawn(TMDIChild &c, int i)
    {
        const QImage img = Picture(c);
        const TDrawLine &l = *c.ChartTool1->Line(i);
        const QPoint a = At(c, l.X0, l.Y0), b = At(c, l.X1, l.Y1);
        EXPECT_TRUE(DrawnNear(img, (a + b) / 2, Colour(c.ChartTool1->Pen.Color)))
            << "line " << i << " at " << l.X0 << ".." << l.X1;
    }
    static void DragLine(TMDIChild &c, QPoint from, QPoint to)
    {
        QTest::mousePress(c.Chart1, Qt::LeftButton, {}, from);
        QTest::mouseMove(c.Chart1, (from + to) / 2);
        QTest::mouseMove(c.Chart1, to);
        QTest::mouseRelease(c.Chart1, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
    static TDateTime Day(TMDIChild &c, int bar) { return std::stod(c.Bars->XLabel(bar)); }
    // The next note editor gets this text and OK (or Delete).
    void AnswerEditor(const std::string &text, bool remove = false)
    {
        dialogs.push_back([text, remove](QDialog &d) {
            auto *editor = dynamic_cast<commands::TNoteEdit *>(&d);
            if (!editor)
                return int(QDialog::Rejected);
            if (remove) {
                editor->Button2->click();
            } else {
                editor->Memo1->setPlainText(QString::fromStdString(text));
                editor->Button1->click();
            }
            return d.result();
        });
    }
    void PlaceNote(TMDIChild &c, QPoint at, const std::string &text)
    {
        AnswerEditor(text);
        QTest::mouseClick(c.Chart1, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
};

// --- Trend lines ---

TEST_F(Annotations, TrendLineKeepsItsDatesThroughAPeriodChangeAndAReloadOverOtherBars)
{
    TMDIChild *c = Open(line);
    ASSERT_TRUE(c);
    Trigger("TrendLines1");
    ASSERT_TRUE(c->TrendLinesOn);
    EXPECT_TRUE(c->ChartTool1->EnableDraw);
    DragLine(*c, At(*c, 240.3, 105), At(*c, 280.6, 118));
    ASSERT_EQ(c->ChartTool1->LineCount(), 1);
    ASSERT_EQ(c->LineStartDates.size(), 1u);
    const TDrawLine drawn = *c->ChartTool1->Line(0);
    const TDateTime start = c->LineStartDates[0], end = c->LineEndDates[0];
    EXPECT_NEAR(start, Day(*c, static_cast<int>(drawn.X0)) + (drawn.X0 - std::trunc(drawn.X0)),
                1e-9);
    EXPECT_GT(end, start);
    ExpectLineDrawn(*c, 0);

    // Weekly bars (a first weekly chart starts from the daily chart's objects): the line
    // lies on the weeks of its dates.
    Trigger("Weekly1");
    TMDIChild *w = Front();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->ChartTool1->LineCount(), 1);
    w->Chart1->Repaint();
    EXPECT_EQ(w->LineStartDates[0], start);
    EXPECT_NEAR(w->BarToDateTime(w->ChartTool1->Line(0)->X0), start, 7);
    EXPECT_NEAR(w->BarToDateTime(w->ChartTool1->Line(0)->X1), end, 7);
    EXPECT_LT(w->ChartTool1->Line(0)->X1, drawn.X1 / 4);
    ExpectLineDrawn(*w, 0);
    // And back: the daily chart finds its line on the same bars.
    Trigger("Daily1");
    c = Front();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->ChartTool1->LineCount(), 1);
    c->Chart1->Repaint();
    EXPECT_NEAR(c->ChartTool1->Line(0)->X0, drawn.X0, 1e-6);
    EXPECT_NEAR(c->ChartTool1->Line(0)->X1, drawn.X1, 1e-6);
    EXPECT_EQ(c->LineStartDates[0], start);

    // Reopened over bars that begin 10 bars later: the line moves 10 bars to the left.
    fixture::Bars().erase(fixture::Bars().begin(), fixture::Bars().begin() + 10);
    c = Reopen(c);
    ASSERT_TRUE(c);
    c->Chart1->Repaint();
    ASSERT_EQ(c->ChartTool1->LineCount(), 1);
    EXPECT_NEAR(c->ChartTool1->Line(0)->X0, drawn.X0 - 10, 1e-6);
    EXPECT_NEAR(c->ChartTool1->Line(0)->X1, drawn.X1 - 10, 1e-6);
    EXPECT_NEAR(c->ChartTool1->Line(0)->Y0, drawn.Y0, 1e-9);
    ExpectLineDrawn(*c, 0);
}

TEST_F(Annotations, AnchoredLineWhoseDateTheBarsDoNotReachStaysAndAnEndPastTheBarsFloats)
{
    TMDIChild *c = Open(line);
    ASSERT_TRUE(c);
    const int count = c->Bars->Count();
    // One line on real bars, one ending right of every bar (no date: it floats).
    c->ChartTool1->AddLine(250.5, 105, 280.5, 110);
    c->ChartTool1NewLine(c->ChartTool1);
    c->ChartTool1->AddLine(250.5, 105, count + 5.5, 110);
    c->ChartTool1NewLine(c->ChartTool1);
    EXPECT_GT(c->LineStartDates[0], 0);
    EXPECT_EQ(c->LineStartDates[1], 0);
    EXPECT_EQ(c->LineEndDates[1], 0);
    // Bars that end before the first line's end date: that line keeps its place and dates.
    const TDateTime start = c->LineStartDates[0];
    fixture::Bars().resize(260);
    c = Reopen(c);
    ASSERT_TRUE(c);
    c->Chart1->Repaint();
    ASSERT_EQ(c->ChartTool1->LineCount(), 2);
    EXPECT_EQ(c->LineStartDates[0], start);
    EXPECT_NEAR(c->ChartTool1->Line(1)->X1, count + 5.5, 1e-9);
}

TEST_F(Annotations, TrendLineMenuRemovesDoublesAndExtendsTheLineItWasOpenedOn)
{
    TMDIChild *c = Open(line);
    ASSERT_TRUE(c);
    const double y = 110;
    c->ChartTool1->AddLine(240.5, y, 250.5, y);
    c->ChartTool1NewLine(c->ChartTool1);
    c->Chart1->Repaint();
    // The menu opens on a right press over the line while the mode is on.
    Trigger("TrendLines1");
    QTimer::singleShot(0, [c] { c->TrendLinesPopupMenu1->close(); });
    QTest::mousePress(c->Chart1, Qt::RightButton, {}, At(*c, 245.5, y));
    QCoreApplication::processEvents();
    ASSERT_EQ(c->SelectedLine, c->ChartTool1->Line(0));

    // Draw Parallel of a horizontal line: 10 pixels lower, dated like its original.
    c->DrawParallel1->Action()->trigger();
    ASSERT_EQ(c->ChartTool1->LineCount(), 2);
    ASSERT_EQ(c->LineStartDates.size(), 2u);
    const TDrawLine &copy = *c->ChartTool1->Line(1);
    EXPECT_EQ(c->Chart1->RightAxis->CalcYPosValue(copy.Y0),
              c->Chart1->RightAxis->CalcYPosValue(y) + 10);
    EXPECT_GT(c->LineStartDates[1], 0);
    ExpectLineDrawn(*c, 1);

    // Extend: the right end moves right by the line's own width, the left end stays.
    const int left = c->Chart1->BottomAxis->CalcXPosValue(240.5);
    const int right = c->Chart1->BottomAxis->CalcXPosValue(250.5);
    c->Extendline1->Action()->trigger();
    const TDrawLine &longer = *c->ChartTool1->Line(0);
    EXPECT_EQ(c->Chart1->BottomAxis->CalcXPosValue(longer.X0), left);
    EXPECT_NEAR(c->Chart1->BottomAxis->CalcXPosValue(longer.X1), right + (right - left), 1);
    EXPECT_NEAR(c->LineEndDates[0], c->BarToDateTime(longer.X1), 1e-9);
    // Extending stops at the second-to-last point of the series.
    for (int k = 0; k < 6; ++k)
        c->Extendline1->Action()->trigger();
    EXPECT_LE(c->Chart1->BottomAxis->CalcXPosValue(c->ChartTool1->Line(0)->X1),
              c->Chart1->BottomAxis->CalcXPosValue(c->Bars->Count() - 2));

    // Remove: the clicked line goes, the other keeps its dates.
    const TDateTime copyStart = c->LineStartDates[1];
    c->RemoveLine1->Action()->trigger();
    ASSERT_EQ(c->ChartTool1->LineCount(), 1);
    ASSERT_EQ(c->LineStartDates.size(), 1u);
    EXPECT_EQ(c->LineStartDates[0], copyStart);
    // A second Remove finds no clicked line and changes nothing.
    c->RemoveLine1->Action()->trigger();
    EXPECT_EQ(c->ChartTool1->LineCount(), 1);
}

TEST_F(Annotations, LinesColourGoesToEveryChartAndTheSettingsEvenWhenCancelled)
{
    TMDIChild *a = Open(line);
    ASSERT_TRUE(a);
    soleComboItem = false;
    TMDIChild *b = Open(Line("Other Item", "OTH"));
    ASSERT_TRUE(b);
    dialogs.push_back([](QDialog &d) {
        auto *cd = dynamic_cast<QColorDialog *>(&d);
        if (!cd)
            return int(QDialog::Rejected);
        cd->setCurrentColor(QColor(0, 128, 255));
        return int(QDialog::Accepted);
    });
    b->LinesColor1->Action()->trigger();
    const int chosen = 0xFF8000;
    EXPECT_EQ(form->TrendLineColor, chosen);
    EXPECT_EQ(a->ChartTool1->Pen.Color, chosen);
    EXPECT_EQ(b->ChartTool1->Pen.Color, chosen);
    EXPECT_EQ(TIniFile(form->SettingsIniPath()).ReadInteger("COLORS", "TrendLineColor", 0), chosen);
    // Cancelled: the stored colour is applied to every chart again.
    a->ChartTool1->Pen.Color = clGreen;
    b->LinesColor1->Action()->trigger();
    EXPECT_EQ(a->ChartTool1->Pen.Color, chosen);
}

// --- Notes ---

TEST_F(Annotations, NotePlacedByAClickKeepsItsTextAndBarThroughPeriodChangeAndReload)
{
    TMDIChild *c = Open(line);
    ASSERT_TRUE(c);
    Trigger("Notes1");
    ASSERT_TRUE(c->NotesOn);
    const double x = 250.3, price = 115;
    PlaceNote(*c, At(*c, x, price), "Buy here\nstop 101");
    ASSERT_EQ(c->Notes.size(), 1u);
    ASSERT_TRUE(c->Notes[0]);
    EXPECT_EQ(c->Notes[0]->Text(), (std::vector<std::string>{"Buy here", "stop 101"}));
    EXPECT_EQ(c->Notes[0]->Name(), "NoteSeries0");
    EXPECT_FALSE(c->NewNote);
    TStringList transfer;
    transfer.LoadFromFile(ProgramFile("Notes.txt"));
    EXPECT_EQ(transfer.Lines(), c->Notes[0]->Text());
    // The paint dates it and fits the box to two lines of text.
    c->Chart1->Repaint();
    EXPECT_EQ(c->Notes[0]->Tag, 1);
    const TDateTime date = c->NoteDates[0];
    EXPECT_NEAR(date, c->BarToDateTime(c->Notes[0]->X0()), 1e-9);
    const TRect box = c->Notes[0]->Bounds();
    c->Chart1->Canvas->Font = c->Notes[0]->Font;
    EXPECT_NEAR(box.Height(), 2 * c->Chart1->Canvas->TextHeight("X"), 1);
    EXPECT_GT(box.Width(), c->Chart1->Canvas->TextWidth("Buy here"));

    // Weekly and back, then reopened over bars beginning 10 bars later.
    Trigger("Weekly1");
    Trigger("Daily1");
    c = Front();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Notes.size(), 1u);
    EXPECT_EQ(c->Notes[0]->Text(), (std::vector<std::string>{"Buy here", "stop 101"}));
    fixture::Bars().erase(fixture::Bars().begin(), fixture::Bars().begin() + 10);
    c = Reopen(c);
    ASSERT_TRUE(c);
    const QImage img = Picture(*c);
    ASSERT_EQ(c->Notes.size(), 1u);
    // Stored to two decimals of a day.
    EXPECT_NEAR(c->Notes[0]->X0(), x - 10, 0.011);
    EXPECT_NEAR(c->NoteDates[0], date, 0.006);
    // The box is drawn where its date is now.
    const TRect r = c->Notes[0]->Bounds();
    EXPECT_EQ(r.Left, c->Chart1->BottomAxis->CalcXPosValue(c->Notes[0]->X0()));
    const int mid = (r.Top + r.Bottom) / 2;
    EXPECT_NE(img.pixelColor(r.Right - 2, mid), img.pixelColor(r.Left - 4, mid));
    // The text file of the note.
    TStringList stored;
    stored.LoadFromFile(c->NoteFilePath(0));
    EXPECT_EQ(stored.Lines(), (std::vector<std::string>{"Buy here", "stop 101"}));
}

// A period without a file of its own starts from the daily chart's notes, each with its own
// text; it keeps them, with their texts, under its own name once it has closed.
TEST_F(Annotations, ANoteShowsItsOwnTextInEveryPeriod)
{
    TMDIChild *c = Open(line);
    ASSERT_TRUE(c);
    Trigger("Notes1");
    PlaceNote(*c, At(*c, 250.3, 115), "Rain in May");
    ASSERT_EQ(c->Notes.size(), 1u);
    const std::vector<std::string> text{"Rain in May"};
    for (const char *period : {"Monthly1", "Weekly1", "Monthly1", "Daily1"}) {
        SCOPED_TRACE(period);
        Trigger(period);
        c = Front();
        ASSERT_TRUE(c);
        ASSERT_EQ(c->Notes.size(), 1u);
        ASSERT_TRUE(c->Notes[0]);
        EXPECT_EQ(c->Notes[0]->Text(), text);
    }
    // The monthly chart keeps the note under its own name.
    TStringList monthly;
    monthly.LoadFromFile(c->NoteFilePath(0, "~M"));
    EXPECT_EQ(monthly.Lines(), text);
}

TEST_F(Annotations, DeletedNotesLeaveSlotsThatTheSavedChartRenumbers)
{
    TMDIChild *c = Open(line);
    ASSERT_TRUE(c);
    Trigger("Notes1");
    for (int k = 0; k < 3; ++k)
        PlaceNote(*c, At(*c, 225.5 + 20 * k, 112), "note " + std::to_string(k));
    ASSERT_EQ(c->Notes.size(), 3u);
    // The second note opened by a left click: its menu; Delete Note.
    QTimer::singleShot(0, [c] { c->NotePopupMenu1->close(); });
    QTest::mouseClick(c->Chart1, Qt::LeftButton, {}, At(*c, 245.5, 112) + QPoint(3, 3));
    QCoreApplication::processEvents();
    ASSERT_EQ(c->CurrentNote, 1);
    c->DeleteNote1->Action()->trigger();
    EXPECT_FALSE(c->Notes[1]);
    PlaceNote(*c, At(*c, 285.5, 112), "note 3");
    ASSERT_EQ(c->Notes.size(), 4u);
    EXPECT_EQ(c->Notes[3]->Name(), "NoteSeries3");
    // The editor's Delete removes the note it was opened for.
    AnswerEditor("", true);
    QTest::mouseClick(c->Chart1, Qt::LeftButton, {}, At(*c, 300.5, 108));
    QCoreApplication::processEvents();
    ASSERT_EQ(c->Notes.size(), 5u);
    EXPECT_FALSE(c->Notes[4]);

    c = Reopen(c);
    ASSERT_TRUE(c);
    TIniFile stored(c->ChartIniName);
    EXPECT_EQ(stored.ReadInteger(c->IniSection + " Notes", "Count", 0), 3);
    ASSERT_EQ(c->Notes.size(), 3u);
    const std::vector<std::string> texts = {"note 0", "note 2", "note 3"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c->Notes[i]->Name(), "NoteSeries" + std::to_string(i));
        EXPECT_EQ(c->Notes[i]->Text(), std::vector<std::string>{texts[i]});
    }
}

TEST_F(Annotations, ANoteChangesNothingElseOnTheChartNotEvenTheToolLabels)
{
    TMDIChild *c = Open(line);
    ASSERT_TRUE(c);
    // A retracement with its level labels, stored in the chart INI and read back with it.
    const std::string file = c->ChartFilePath(c->SymbolFile, c->PeriodSuffix);
    const std::string s = c->IniSection;
    const TDateTime from = Day(*c, 150), to = Day(*c, 250);
    c->parentWidget()->close();
    QCoreApplication::processEvents();
    {
        TIniFile ini(file);
        ini.WriteInteger(s, "FIBPRICECOUNT", 1);
        ini.WriteFloat(s + " FP00", "FIBPRICEX1", from);
        ini.WriteFloat(s + " FP00", "FIBPRICEY1", 100);
        ini.WriteFloat(s + " FP00", "FIBPRICEX2", to);
        ini.WriteFloat(s + " FP00", "FIBPRICEY2", 120);
        ini.WriteInteger(s + " FP00", "UseFibPricePoint", 2);
    }
    c = Open(line);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->FibPrices.size(), 1u);
    const QImage before = Picture(*c);

    Trigger("Notes1");
    PlaceNote(*c, At(*c, 20, 121), "Watch this");
    Trigger("Notes1");
    ASSERT_FALSE(c->NotesOn);
    ASSERT_EQ(c->Notes.size(), 1u);
    Picture(*c);
    const QImage after = Picture(*c);
    ASSERT_EQ(after.size(), before.size());
    const TRect box = c->Notes[0]->Bounds();
    const QRect note(QPoint(box.Left - 4, box.Top - 4), QPoint(box.Right + 4, box.Bottom + 4));
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (!note.contains(x, y) && after.pixel(x, y) != before.pixel(x, y))
                ++changed;
    EXPECT_EQ(changed, 0) << "pixels changed outside the note";
}

TEST_F(Annotations, ShapeMenuAndDraggingANoteWithTheRightButton)
{
    TMDIChild *c = Open(line);
    ASSERT_TRUE(c);
    Trigger("Notes1");
    PlaceNote(*c, At(*c, 240.5, 112), "drag me");
    c->Chart1->Repaint();
    struct Shape {
        TMenuItem *item;
        int style;
    } shapes[] = {{c->Circle1, chasCircle},
                  {c->Triangle1, chasTriangle},
                  {c->ReverseTriangle1, chasInvertTriangle},
                  {c->Diamond1, chasDiamond},
                  {c->Rectangle1, chasRectangle}};
    c->CurrentNote = 0;
    for (const Shape &s : shapes) {
        s.item->Action()->trigger();
        EXPECT_EQ(c->Notes[0]->Style(), s.style);
    }
    const TDateTime before = c->NoteDates[0];
    const QPoint grab = At(*c, 240.5, 112) + QPoint(3, 3);
    const QPoint to = At(*c, 260.5, 108) + QPoint(3, 3);
    QTest::mousePress(c->Chart1, Qt::RightButton, {}, grab);
    QTest::mouseMove(c->Chart1, to);
    QTest::mouseRelease(c->Chart1, Qt::RightButton, {}, to);
    QCoreApplication::processEvents();
    c->Chart1->Repaint();
    EXPECT_EQ(c->Notes[0]->Tag, 1);
    EXPECT_NEAR(c->NoteDates[0], c->BarToDateTime(c->Notes[0]->X0()), 1e-9);
    EXPECT_GT(c->NoteDates[0], before + 20);
}

} // namespace
