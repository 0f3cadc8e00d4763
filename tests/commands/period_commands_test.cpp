// The period commands, printing and the re-zoom through the main window's own menu actions,
// buttons and keys; printouts go to PDF files read back by an outside PDF reader.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/live_symbol_stop.h"
#include "chart/printing.h"
#include "core/files.h"
#include "core/ini.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/window_input.h"
#include "ui/menu.h"
#include "ui/mru.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace charting;

namespace
{
using fixture::Line;

struct PeriodCommands : fixture::MainWindowTest {
    PeriodCommands()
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
    // The next printer set-up dialog is confirmed with output to this PDF file.
    void PrintTo(const std::string &pdf)
    {
        dialogs.push_back([pdf](QDialog &d) {
            auto *dialog = qobject_cast<QPrintDialog *>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
            // Portrait chosen in the dialog still prints landscape.
            dialog->printer()->setPageOrientation(QPageLayout::Portrait);
            return int(QDialog::Accepted);
        });
    }
    static std::string Run(const QString &program, const QStringList &args)
    {
        return pdf_pages::Run(program, args);
    }
    static int PageCount(const std::string &pdf) { return pdf_pages::PageCount(pdf); }
    static std::string PageText(const std::string &pdf, int page)
    {
        return pdf_pages::PageText(pdf, page);
    }
    struct Word {
        double xMin, yMin, xMax, yMax;
        std::string text;
    };
    // The words of one page with their boxes, in points.
    static std::vector<Word> PageWords(const std::string &pdf, int page)
    {
        const std::string html =
            Run("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page),
                              QString::fromStdString(pdf), "-"});
        std::vector<Word> words;
        QRegularExpression re(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        auto it = re.globalMatch(QString::fromStdString(html));
        while (it.hasNext()) {
            auto m = it.next();
            words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4).toDouble(),
                             m.captured(5).toStdString()});
        }
        return words;
    }
    std::string Pdf(const char *name) { return dir.filePath(name).toStdString(); }
};

// --- Period commands ---

TEST_F(PeriodCommands, EveryPeriodCommandReopensTheChartInThatPeriodAndStoresIt)
{
    struct Case {
        const char *item, *button, *suffix, *flag;
    } cases[] = {
        {"Weekly1", "OvcSpeedButton8", "~W", "Weekly"},
        {"Monthly1", "OvcSpeedButton9", "~M", "Monthly"},
        {"Quarterly1", "OvcSpeedButton10", "~Q", "Quarterly"},
        {"Yearly1", "OvcSpeedButton11", "~Y", "Yearly"},
        {"Daily1", "OvcSpeedButton7", "", "Daily"},
    };
    const std::string line = Line("Test Item", "TST");
    ASSERT_TRUE(Open(line));
    for (bool byButton : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.item) + (byButton ? " button" : " menu"));
            TMDIChild *before = Front();
            ASSERT_TRUE(before);
            const std::string periodFree = before->ChartFilePath(before->SymbolFile, "");
            if (byButton)
                form->Button(c.button)->Click();
            else
                Trigger(c.item);
            QCoreApplication::processEvents();
            ASSERT_EQ(form->MDIChildCount(), 1);
            TMDIChild *after = Front();
            ASSERT_TRUE(after);
            EXPECT_EQ(after->PeriodSuffix, c.suffix);
            for (const char *flag : {"Daily", "Weekly", "Monthly", "Quarterly", "Yearly"}) {
                const bool on = std::string(flag) == c.flag;
                EXPECT_EQ(on, flag == std::string("Daily")       ? after->Daily
                              : flag == std::string("Weekly")    ? after->Weekly
                              : flag == std::string("Monthly")   ? after->Monthly
                              : flag == std::string("Quarterly") ? after->Quarterly
                                                                 : after->Yearly)
                    << flag;
                // The closed chart wrote the new period into its period-free file.
                TIniFile ini(periodFree);
                EXPECT_EQ(ini.ReadBool(after->IniSection, flag, !on), on) << flag;
            }
            EXPECT_EQ(form->PendingPeriod, "");
        }
    }
    // Closing the chart writes the file of its own period under its section.
    TMDIChild *last = Front();
    const std::string weekly = last->ChartFilePath(last->SymbolFile, "~W");
    ASSERT_TRUE(FileExists(weekly));
    TIniFile ini(weekly);
    EXPECT_TRUE(ini.SectionExists(last->IniSection));
}

TEST_F(PeriodCommands, KeypadPlusAndMinusStepThroughDailyWeeklyMonthly)
{
    ASSERT_TRUE(Open(Line("Test Item", "TST")));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    struct Step {
        Qt::Key key;
        const char *suffix;
    } steps[] = {{Qt::Key_Plus, "~W"},  {Qt::Key_Plus, "~M"},  {Qt::Key_Plus, ""},
                 {Qt::Key_Minus, "~M"}, {Qt::Key_Minus, "~W"}, {Qt::Key_Minus, ""}};
    for (const Step &s : steps) {
        TMDIChild *c = Front();
        ASSERT_TRUE(c);
        c->Chart1->setFocus();
        QTest::keyClick(c->Chart1, s.key, Qt::KeypadModifier);
        QCoreApplication::processEvents();
        ASSERT_TRUE(Front());
        EXPECT_EQ(Front()->PeriodSuffix, s.suffix);
    }
}

// A chart at a place and size of its own, weekly and intraday (60-minute bars), keeps them
// through Save Template and Get Template, and the daily chart that Shift+D opens in its place
// takes them, while the daily chart's own stored place is elsewhere. The intraday chart's file
// names its one period after the template as after a start.
TEST_F(PeriodCommands, AChartsPlaceGoesWithItThroughATemplateAndThePeriodKeys)
{
    const std::string line = Line("Test Item", "TST");
    const QRect daily(300, 150, 420, 280), own(37, 41, 520, 330);
    auto geometry = [&] {
        QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
        return sub ? sub->geometry() : QRect();
    };
    // Charts side by side: with one chart at a time each is shown maximised.
    if (M("SingleCharts1").Checked())
        Trigger("SingleCharts1");
    ASSERT_FALSE(M("SingleCharts1").Checked());
    for (bool intraday : {false, true}) {
        SCOPED_TRACE(intraday ? "intraday" : "weekly");
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        std::string head = "[Test Item]\r\n";
        if (intraday) {
            std::vector<ReaderBar> bars;
            for (const ReaderBar &d : fixture::DailyBars(50))
                for (int h = 0; h < 6; ++h) {
                    ReaderBar b = d;
                    b.time = 1000 + 100 * h;
                    bars.push_back(b);
                }
            fixture::Bars() = bars;
            head += "IntraDay=1\r\nIntraDayTimePeriod=60\r\n";
            AtomicWriteFile(ProgramFile("TST~I60.INI"), head);
        } else {
            fixture::Bars() = fixture::DailyBars(300);
            head += "Daily=0\r\nWeekly=1\r\n";
        }
        const std::string store =
            "[Test Item FormState]\r\nLeft=" + std::to_string(daily.x()) +
            "\r\nTop=" + std::to_string(daily.y()) + "\r\nWidth=" + std::to_string(daily.width()) +
            "\r\nHeight=" + std::to_string(daily.height()) + "\r\nShowCmd=1\r\n";
        AtomicWriteFile(ProgramFile("TST.INI"), head + store);
        DeleteFile(ProgramFile("TST~W.INI"));
        TMDIChild *c = Open(line);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->PeriodSuffix, intraday ? "~I60" : "~W");
        auto *window = qobject_cast<QMdiSubWindow *>(c->parentWidget());
        ASSERT_TRUE(window);
        window->showNormal();
        window->setGeometry(own);
        QCoreApplication::processEvents();
        QRect placed = geometry();
        for (const char *command : {"SaveTemplate1", "GetTemplate1"}) {
            SCOPED_TRACE(command);
            Trigger(command);
            ASSERT_EQ(form->MDIChildCount(), 1);
            ASSERT_TRUE(Front());
            EXPECT_EQ(Front()->PeriodSuffix, intraday ? "~I60" : "~W");
            EXPECT_EQ(geometry(), placed);
        }
        EXPECT_FALSE(form->PeriodChange);
        EXPECT_TRUE(boxes.empty());
        if (intraday) {
            EXPECT_FALSE(Front()->Daily);
            form->MdiArea->closeAllSubWindows();
            QCoreApplication::processEvents();
            TIniFile file(ProgramFile("TST~I60.INI"));
            EXPECT_TRUE(file.ReadBool("Test Item", "IntraDay", false));
            EXPECT_FALSE(file.ReadBool("Test Item", "Daily", true));
            // Opened again and placed anew.
            ASSERT_TRUE(Open(line));
            ASSERT_TRUE(Front());
            Front()->parentWidget()->showNormal();
            Front()->parentWidget()->setGeometry(own);
            QCoreApplication::processEvents();
            placed = geometry();
        }
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        window_input::Key(form.get(), Qt::Key_D, Qt::ShiftModifier);
        ASSERT_EQ(form->MDIChildCount(), 1);
        ASSERT_TRUE(Front());
        EXPECT_EQ(Front()->PeriodSuffix, "");
        EXPECT_EQ(geometry(), placed);
    }
}

TEST_F(PeriodCommands, LiveSourceHasNoQuarterlyOrYearlyBars)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    DataType = 12;
    Trigger("Quarterly1");
    Trigger("Yearly1");
    DataType = 1;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Quarterly Data not available from eSignal");
    EXPECT_EQ(boxes[1].text, "Yearly Data not available from eSignal");
    EXPECT_EQ(boxes[0].caption, "WARNING");
    EXPECT_EQ(Front(), c);
    EXPECT_FALSE(c->Quarterly || c->Yearly);
}

TEST_F(PeriodCommands, AChartThatRefusesToCloseKeepsItsPeriod)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    SetKeyOverrideForTesting(HeldKey::Escape, true);
    Trigger("Weekly1");
    SetKeyOverrideForTesting(HeldKey::Escape, false);
    ASSERT_EQ(form->MDIChildCount(), 1);
    ASSERT_EQ(Front(), c);
    EXPECT_TRUE(c->Daily);
    EXPECT_FALSE(c->Weekly);
    EXPECT_FALSE(form->PeriodChange);
    EXPECT_EQ(form->PendingPeriod, "");
}

// --- Re-zoom ---

TEST_F(PeriodCommands, DoubleClickEndsTheChartAtTheBarUnderTheMouse)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    const int x = c->Chart1->BottomAxis->CalcXPosValue(250);
    const int y = c->Chart1->ChartRect().Top + 40;
    QTest::mouseMove(c->Chart1, QPoint(x, y));
    const int bar = static_cast<int>(c->Bars->XScreenToValue(x) + 0.5);
    const std::string label = c->Bars->XLabel(bar);
    QTest::mouseDClick(c->Chart1, Qt::LeftButton, {}, QPoint(x, y));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GT(c->CutDate, 0);
    // The last real bar is the double-clicked one.
    int lastReal = c->Bars->Count() - 1;
    while (lastReal > 0 && !(c->Bars->CloseValues[lastReal] > 0))
        --lastReal;
    EXPECT_EQ(c->Bars->XLabel(lastReal), label);
    EXPECT_TRUE(c->Chart1->Zoom->Allow);
}

// --- Printing ---

TEST_F(PeriodCommands, PrintPutsTheVisibleChartOnOneLandscapePageWithItsTitleAndLabels)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    const double min0 = c->Chart1->BottomAxis->Minimum(), max0 = c->Chart1->BottomAxis->Maximum();
    c->Chart1->BackWall.Color = clBlack;
    const std::string pdf = Pdf("one.pdf");
    PrintTo(pdf);
    Trigger("FileCloseItem");
    ASSERT_EQ(shown, std::vector<std::string>{"PrinterSetupDialog1"});
    ASSERT_EQ(PageCount(pdf), 1);
    const std::string text = PageText(pdf, 1);
    EXPECT_NE(text.find("DAILY Bars"), std::string::npos) << text;
    // The price labels of the right axis.
    EXPECT_TRUE(QRegularExpression(R"(\b1[01]\d\b)").match(QString::fromStdString(text)).hasMatch())
        << text;

    // Landscape whatever the dialog said, and labels at their point size on the page.
    const std::string info = Run("pdfinfo", {QString::fromStdString(pdf)});
    QRegularExpressionMatch size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))")
                                       .match(QString::fromStdString(info));
    ASSERT_TRUE(size.hasMatch()) << info;
    const double pageW = size.captured(1).toDouble(), pageH = size.captured(2).toDouble();
    EXPECT_GT(pageW, pageH);
    const std::vector<Word> words = PageWords(pdf, 1);
    ASSERT_FALSE(words.empty());
    for (const Word &w : words) {
        SCOPED_TRACE(w.text);
        const double h = w.yMax - w.yMin;
        EXPECT_GT(h, 5.0);
        EXPECT_LT(h, 20.0);
        EXPECT_GE(w.xMin, pageW * 0.05 - 1);
        EXPECT_LE(w.xMax, pageW + 1);
        EXPECT_GE(w.yMin, pageH * 0.05 - 1);
        EXPECT_LE(w.yMax, pageH * 0.95 + 1);
    }
    // Labels of one row do not run into each other.
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j) {
            const Word &a = words[i], &b = words[j];
            const bool sameRow = std::abs(a.yMin - b.yMin) < 1;
            if (sameRow) {
                EXPECT_TRUE(a.xMax <= b.xMin + 0.5 || b.xMax <= a.xMin + 0.5)
                    << a.text << " / " << b.text;
            }
        }

    // The screen chart is as it was: same window, own colours.
    EXPECT_EQ(c->Chart1->BottomAxis->Minimum(), min0);
    EXPECT_EQ(c->Chart1->BottomAxis->Maximum(), max0);
    EXPECT_EQ(c->Chart1->BackWall.Color, clBlack);
    EXPECT_EQ(c->Bars->Pen.Color, clWhite);
    EXPECT_EQ(c->Bars->CandleWidth, 4);
    EXPECT_FALSE(chart::PrintBusy());
}

TEST_F(PeriodCommands, PrintAllPagesPrintsWholePagesMostRecentFirstAndShowsTheLastPage)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    const int mpp = c->Chart1->MaxPointsPerPage();
    const int count = c->Bars->Count();
    ASSERT_GT(mpp, 0);
    c->Chart1->BottomAxis->SetMinMax(0, mpp); // another page shown before
    const std::string pdf = Pdf("all.pdf");
    PrintTo(pdf);
    Trigger("PrintallPages1");
    // Every bar is printed: a count that is no whole number of pages takes one sheet more.
    const int sheets = std::max(1, (count + mpp - 1) / mpp);
    ASSERT_NE(count % mpp, 0) << "the bars must not fill whole pages for this test";
    EXPECT_EQ(PageCount(pdf), sheets);
    EXPECT_EQ(c->Chart1->BottomAxis->Minimum(), count - mpp);
    EXPECT_EQ(c->Chart1->BottomAxis->Maximum(), count);
    // The first sheet has dates of the latest year of the bars on its axis, the last sheet
    // none (the title names the last bar's date on every sheet).
    auto count2005 = [](const std::string &text) {
        int n = 0;
        for (size_t at = text.find("/2005"); at != std::string::npos;
             at = text.find("/2005", at + 1))
            ++n;
        return n;
    };
    const std::string first = PageText(pdf, 1), last = PageText(pdf, sheets);
    EXPECT_GT(count2005(first), 1) << first;
    EXPECT_EQ(count2005(last), 1) << last;
    // The last sheet starts at the first bar (5 January 2004): its axis has January's dates,
    // which the sheet before it does not reach.
    const QRegularExpression january(R"((^|\s)1/\d{1,2}/2004)");
    EXPECT_TRUE(january.match(QString::fromStdString(last)).hasMatch()) << last;
    EXPECT_FALSE(january.match(QString::fromStdString(PageText(pdf, sheets - 1))).hasMatch());
}

// Print all Pages of a chart paged back by the user ends on the last page, the scroll bar on it
// as Last Date puts it: a click on its forward arrow moves the chart no page back. The Windows
// menu lists the charts as before; with one, two and twelve charts open.
TEST_F(PeriodCommands, PrintAllPagesLeavesTheScrollBarOnThePageShownAndTheWindowList)
{
    Trigger("SingleCharts1");
    ASSERT_FALSE(M("SingleCharts1").Checked());
    soleComboItem = false;
    for (const int charts : {1, 2, 12}) {
        SCOPED_TRACE(std::to_string(charts) + " charts");
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        TMDIChild *c = nullptr;
        for (int k = 0; k < charts; ++k)
            c = Open(Line("Item " + std::to_string(k), "I" + std::to_string(k)));
        ASSERT_TRUE(c);
        ASSERT_EQ(Front(), c);
        const int mpp = c->Chart1->MaxPointsPerPage();
        const int count = c->Bars->Count();
        ASSERT_GT(count, 2 * mpp);
        // Where Last Date leaves the scroll bar.
        Trigger("LastDate1");
        const int last = c->ScrollBar1->value();
        // The user pages back twice.
        Trigger("PageDown1");
        Trigger("PageDown1");
        ASSERT_LT(c->Chart1->BottomAxis->Maximum(), count - mpp);
        ASSERT_LT(c->ScrollBar1->value(), last);
        const std::vector<std::string> windowList = form->OvcMenuMRU1->Items();
        ASSERT_EQ(windowList.size(), size_t(charts));

        PrintTo(Pdf("pages.pdf"));
        Trigger("PrintallPages1");
        EXPECT_EQ(c->Chart1->BottomAxis->Maximum(), count);
        EXPECT_EQ(c->ScrollBar1->value(), last);
        EXPECT_EQ(form->OvcMenuMRU1->Items(), windowList);
        c->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCoreApplication::processEvents();
        EXPECT_GE(c->Chart1->BottomAxis->Maximum(), count - 1);
    }
}

TEST_F(PeriodCommands, CancelledSetupPrintsNothingAndBusyPrintingIgnoresCommands)
{
    TMDIChild *c = Open(Line("Test Item", "TST"));
    ASSERT_TRUE(c);
    Trigger("FileCloseItem"); // no answer: the dialog is cancelled
    Trigger("PrintallPages1");
    EXPECT_EQ(shown.size(), 2u);
    chart::PrintBusy() = true;
    Trigger("FileCloseItem");
    Trigger("PrintallPages1");
    chart::PrintBusy() = false;
    EXPECT_EQ(shown.size(), 2u);
}

} // namespace

namespace
{
using fixture::Line;

// Several charts open at once, each item a line of the item box.
// Bars of a shape of its own for every item, so that no two charts look alike.
std::vector<std::vector<ReaderBar>> gItemBars;
int OpenItemOfItsOwn(const char *, int item)
{
    if (item < 0 || item >= int(gItemBars.size()))
        return 0;
    fixture::Bars() = gItemBars[size_t(item)];
    fake_bars::gNext = 0;
    return 1;
}

struct PeriodChangeAmongCharts : fixture::MainWindowTest {
    PeriodChangeAmongCharts()
    {
        barCount = 300;
        chartSize = {700, 420};
    }
    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        gItemBars.clear();
        for (int item = 0; item < 6; ++item)
            gItemBars.push_back(fake_bars::WeekdayBars(
                barCount, EncodeDate(2004, 1, 5), [item](int k, ReaderBar &b) {
                    b.open = 100.0f + float((k * (item + 3)) % (17 + 6 * item));
                    b.close = k % 2 ? b.open + 2 : b.open - 2;
                    b.high = std::max(b.open, b.close) + 1 + float(item);
                    b.low = std::min(b.open, b.close) - 1;
                    b.volume = 1000;
                }));
        ReaderTable.OpenComm = OpenItemOfItsOwn;
    }
};

// What the screen shows of a widget: the main window's pixels under it, read from the
// window's own store of pixels rather than painted again.
QImage Shown(QWidget &w)
{
    QWidget *top = w.window();
    const QPoint at = w.mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), w.width(), w.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

double SameShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    long same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            same += a.pixel(x, y) == b.pixel(x, y);
    return double(same) / (double(a.width()) * a.height());
}

// Of the pixels that `picture` draws (those not of the background), the share that `shown`
// has the same: near 1 only when `shown` is that picture.
double DrawnShare(const QImage &shown, const QImage &picture, QRgb background)
{
    if (shown.size() != picture.size() || shown.isNull())
        return 0;
    long drawn = 0, same = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if ((p & 0xFFFFFF) == (background & 0xFFFFFF))
                continue;
            ++drawn;
            same += shown.pixel(x, y) == p;
        }
    return drawn ? double(same) / double(drawn) : 0;
}

// Watches the screen while a chart window of one item is closed and opened again: whenever
// the window's frame is up, what the screen shows in its chart is the chart's own picture (or
// its bare background before its first picture), checked after every paint of the chart and
// at the end of every repaint of the main window; and no picture the chart has is one of the
// other charts'.
struct OwnPixelsWatch : QObject {
    QMdiArea *area = nullptr;
    QString title;
    std::map<std::string, QImage> others;
    int checks = 0;
    std::vector<std::string> faults;
    QPointer<QMdiSubWindow> framed; // the item's window, once its frame was painted
    bool afterChartPaint = false;

    void Check(const char *when)
    {
        if (!framed || framed->isHidden())
            return;
        auto *c = qobject_cast<TMDIChild *>(framed->widget());
        if (!c || !c->Chart1->isVisible())
            return;
        ++checks;
        charting::TChart &chart = *c->Chart1;
        const QImage shown = Shown(chart);
        const QImage *own = chart.Picture();
        bool ok;
        if (own && own->size() == shown.size()) {
            ok = SameShare(shown, *own) == 1;
        } else {
            QImage bare(shown.size(), QImage::Format_RGB32);
            bare.fill(charting::ToQColor(chart.Color));
            ok = SameShare(shown, bare) == 1;
        }
        if (!ok)
            faults.push_back(std::string("not its own pixels ") + when);
        const QRgb background = charting::ToQColor(chart.Color).rgb();
        for (const auto &[name, picture] : others)
            if ((own && DrawnShare(*own, picture, background) > 0.97) ||
                DrawnShare(shown, picture, background) > 0.97)
                faults.push_back("shows " + name + " " + when);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (afterChartPaint) {
            afterChartPaint = false;
            Check("after a paint of the chart");
        }
        if (e->type() == QEvent::UpdateRequest && o == area->window())
            Check("after a repaint of the window");
        if (e->type() == QEvent::Paint) {
            auto *sub = qobject_cast<QMdiSubWindow *>(o);
            if (sub && sub->windowTitle() == title)
                framed = sub;
            if (framed && framed->widget())
                if (o == static_cast<TMDIChild *>(framed->widget())->Chart1)
                    afterChartPaint = true;
        }
        return false;
    }
};

// A period change closes the chart in front and opens its item again: the windows behind keep
// their order, and no moment of it shows another chart's pixels in the chart's frame.
TEST_F(PeriodChangeAmongCharts, APeriodChangeShowsOnlyTheChartsOwnPixelsAndKeepsTheWindowOrder)
{
    Trigger("SingleCharts1"); // several charts side by side
    ASSERT_FALSE(M("SingleCharts1").Checked());
    const char *names[] = {"Brightwater Energy", "Corn", "Soybeans", "Wheat"};
    for (const char *name : names)
        ASSERT_TRUE(Open(Line(name, name)));
    auto order = [&] {
        std::vector<std::string> titles;
        for (QMdiSubWindow *w : form->MdiArea->subWindowList(QMdiArea::StackingOrder))
            titles.push_back(TrimRight(::FromQString(w->windowTitle())).substr(0, 8));
        return titles;
    };
    for (const char *arrange : {"WindowCascadeItem", "WindowTileItem"}) {
        SCOPED_TRACE(arrange);
        Trigger(arrange);
        QMdiSubWindow *front = form->MdiArea->activeSubWindow();
        ASSERT_TRUE(front && front->windowTitle().startsWith("Wheat"));
        const std::vector<std::string> before = order();
        for (const char *period : {"Weekly1", "Monthly1", "Daily1"}) {
            SCOPED_TRACE(period);
            OwnPixelsWatch watch;
            watch.area = form->MdiArea;
            watch.title = ToQString(Line("Wheat", "Wheat"));
            for (QMdiSubWindow *w : form->MdiArea->subWindowList())
                if (w->windowTitle() != watch.title)
                    watch.others[::FromQString(w->windowTitle())] =
                        Shown(*qobject_cast<TMDIChild *>(w->widget())->Chart1);
            qApp->installEventFilter(&watch);
            Trigger(period);
            QCoreApplication::processEvents();
            watch.Check("at the end");
            qApp->removeEventFilter(&watch);
            EXPECT_GT(watch.checks, 2);
            EXPECT_EQ(watch.faults, std::vector<std::string>{});
            EXPECT_EQ(order(), before);
            ASSERT_TRUE(form->MdiArea->activeSubWindow());
            EXPECT_EQ(form->MdiArea->activeSubWindow()->windowTitle(), watch.title);
        }
    }
}

// Watches every paint of the chart of the window titled `title`: after each, and after each
// repaint of the main window, what the screen shows of the chart's plotting area is measured;
// the brightest share seen is kept.
struct PlotBrightnessWatch : QObject {
    QString title;
    int checks = 0;
    double brightest = 0;
    QPointer<TMDIChild> watched;
    bool afterChartPaint = false;

    void Check()
    {
        if (!watched || !watched->Chart1->isVisible())
            return;
        charting::TChart &chart = *watched->Chart1;
        const charting::TRect r = chart.ChartRect();
        if (r.Right - r.Left < 10 || r.Bottom - r.Top < 10)
            return;
        const QImage shown = Shown(chart);
        double sum = 0;
        long n = 0;
        for (int y = r.Top + 2; y < r.Bottom - 2; y += 2)
            for (int x = r.Left + 2; x < r.Right - 2; x += 2)
                if (shown.valid(x, y)) {
                    sum += qGray(shown.pixel(x, y)) / 255.0;
                    ++n;
                }
        if (n) {
            ++checks;
            brightest = std::max(brightest, sum / double(n));
        }
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (afterChartPaint) {
            afterChartPaint = false;
            Check();
        }
        if (e->type() == QEvent::UpdateRequest && watched && o == watched->window())
            Check();
        if (e->type() == QEvent::Paint)
            if (auto *chart = qobject_cast<charting::TChart *>(o))
                if (auto *c = qobject_cast<TMDIChild *>(chart->parentWidget());
                    c && c->windowTitle() == title) {
                    watched = c;
                    afterChartPaint = true;
                }
        return false;
    }
};

// A period change opens a new chart window; from its first paint on, its plotting area shows
// the chart's own black background, with one chart and with twelve cascaded.
TEST_F(PeriodChangeAmongCharts, TheNewWindowPaintsItsChartInItsOwnColoursFromTheFirstFrame)
{
    ASSERT_EQ(form->BackgroundColor, 0);
    for (size_t i = 6; i < 12; ++i)
        gItemBars.push_back(gItemBars[i - 6]);
    Trigger("SingleCharts1");
    ASSERT_FALSE(M("SingleCharts1").Checked());
    for (const int charts : {1, 12}) {
        SCOPED_TRACE(std::to_string(charts) + " charts");
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        QString title;
        for (int i = 0; i < charts; ++i) {
            const std::string line = Line("Item " + std::to_string(i), "I" + std::to_string(i));
            ASSERT_TRUE(Open(line));
            title = ToQString(line);
        }
        Trigger("WindowCascadeItem");
        Activate();
        for (const Qt::Key key : {Qt::Key_W, Qt::Key_D}) {
            SCOPED_TRACE(key == Qt::Key_W ? "Shift+W" : "Shift+D");
            PlotBrightnessWatch watch;
            watch.title = title;
            qApp->installEventFilter(&watch);
            window_input::Key(form.get(), key, Qt::ShiftModifier);
            QCoreApplication::processEvents();
            qApp->removeEventFilter(&watch);
            QMdiSubWindow *front = form->MdiArea->activeSubWindow();
            ASSERT_TRUE(front);
            EXPECT_EQ(front->windowTitle(), title);
            EXPECT_EQ(qobject_cast<TMDIChild *>(front->widget())->Weekly, key == Qt::Key_W);
            EXPECT_GT(watch.checks, 0);
            EXPECT_LT(watch.brightest, 0.3);
        }
    }
}

} // namespace
