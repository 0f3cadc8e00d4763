// Sessions on the longest charts of the bundled sample (Corn and Wheat, daily, weekly and
// monthly bars through the real CSI reader): trend lines, notes and every kind of drawing tool
// at the first bar, in the middle, at the last bar and past the last blank bar, dated and
// undated, placed with the mouse where the user places them, with studies and systems shown. Each
// session is closed and reopened by a new start on the same program folder and by a period change
// there and back; every object comes back drawn where it was, and from the second save on the
// chart's files are written byte for byte the same.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/kinds.h"
#include "chart/view.h"
#include "commands/note_editor.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "studies/TMyFIB.h"
#include "studies/TMyMOM.h"
#include "studies/dialogs/line_pane_dialogs.h"
#include "sysview/TMyDDSsystem.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/window_input.h"
#include "tests/support/x11_desktop.h"
#include "tests/tools/tool_window_fixture.h"
#include "tools/TMyAL.h"
#include "tools/TMyELLIOTTWAVE.h"
#include "tools/TMyFIBPRICE.h"
#include "tools/TMyFIBTIME.h"
#include "tools/tool_view.h"
#include "vendor_files.h"

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace charting;

namespace
{
namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// A line or a note as the chart holds it: its place in bars and prices.
struct Placed {
    double x0, y0, x1, y1;
};

struct LongChartReopen : fixture::MainWindowTest {
    std::map<std::string, std::string> items; // name -> item line of the sample folder
    // The data type and folder a start reads: the sample's CSI folder unless a test says.
    int dataType = 0;
    std::string dataFolder = VARNAK_BIN_DIR "/Data/";

    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        for (const char *lib : {"rdqmast.so", "rdsymf.so", "ZarvoDll.so", "tradesys.so"})
            fs::copy_file(std::string(VARNAK_BIN_DIR) + "/" + lib, ProgramFile(lib));
        Restart("");
        ASSERT_TRUE(form->ItemList);
        for (const std::string &line : form->ItemList->Lines())
            for (const char *name : {"Corn", "Wheat"})
                if (line.compare(0, std::string(name).size() + 1, std::string(name) + " ") == 0)
                    items[name] = line;
        ASSERT_EQ(items.size(), 2u);
        TStringList list;
        for (const std::string &line : form->ItemList->Lines())
            list.Add(line);
        list.SaveToFile(ProgramFile(form->ListFileName(DataFolder)));
        form.reset();
        boxes.clear();
    }
    // A per-symbol folder of the program folder holding one file of hourly bars, 7 a weekday
    // over 70 weekdays from 2026-01-05, and its chart's files saying it is shown in 60-minute
    // bars: a start reads that folder from now on. The item's line.
    std::string UseIntradayFolder()
    {
        using namespace varnak::vendorfiles;
        dataType = 11;
        dataFolder = ProgramFile("ensign/");
        fs::create_directories(dataFolder);
        std::string file;
        int k = 0;
        for (TDateTime day = EncodeDate(2026, 1, 5); k < 70 * 7; day += 1) {
            if (DayOfWeek(day) == 1 || DayOfWeek(day) == 7)
                continue;
            for (int hour = 10; hour <= 16; ++hour, ++k) {
                const float close = float(2000 + 40 * std::sin(k / 23.0) + (k % 7) * 1.5);
                const auto seconds = int32_t(std::lround((day - 25569.0) * 86400)) + hour * 3600;
                file += SymfRecord(seconds, close - 2, close + 4, close - 5, close, 100 + k % 50);
            }
        }
        WriteFile(dataFolder + "ES.60", file);
        const std::string head = "[ES]\r\nIntraDay=1\r\nIntraDayTimePeriod=60\r\n";
        AtomicWriteFile(ProgramFile("ES.INI"), head);
        AtomicWriteFile(ProgramFile("ES~I60.INI"), head);
        TIniFile(ProgramFile("ZV175.INI")).EraseSection("Children");
        Restart("");
        EXPECT_TRUE(form->ItemList && form->ItemList->Count() == 1);
        const std::string line = form->ItemList ? form->ItemList->Lines().at(0) : "";
        StoreItemList({line});
        form.reset();
        boxes.clear();
        return line;
    }
    void TearDown() override
    {
        fixture::MainWindowTest::TearDown();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }

    // A new main window on the folder: a start, which reopens the chart `item` with period
    // `period` (or, when empty, those the last Exit stored).
    void Restart(const std::string &item, const std::string &period = "")
    {
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
        TIniFile settings(ProgramFile("ZV175.INI"));
        settings.WriteInteger("Params", "DataType", dataType);
        settings.WriteInteger("Params", "SingleChart", 0);
        settings.WriteString("Params", "Dir", dataFolder);
        settings.WriteInteger("CkUpdate", "AutoUpdateCheck", 0);
        if (!item.empty()) {
            settings.EraseSection("Children");
            settings.WriteInteger("Children", "Count", 1);
            settings.WriteString("Children", "Item0", item);
            settings.WriteString("Children", "Per0", period);
        }
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void Exit()
    {
        Trigger("FileExitItem");
        EXPECT_FALSE(form->isVisible());
        form.reset();
    }
    TMDIChild *Front() const
    {
        QMdiSubWindow *sub = form ? form->MdiArea->activeSubWindow() : nullptr;
        return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
    }
    // The chart's files in the program folder: its INIs and note texts.
    Files ChartFiles(const std::string &symbol) const
    {
        Files files;
        for (const auto &e : fs::directory_iterator(ProgramFolder())) {
            const std::string name = e.path().filename().string();
            if (name.compare(0, symbol.size(), symbol) == 0 &&
                (name.size() == symbol.size() + 4 || name[symbol.size()] == '~' ||
                 name.compare(symbol.size(), 4, "Note") == 0))
                ReadWholeFile(e.path().string(), files[name]);
        }
        return files;
    }

    // Every settings, chart and note file of the program folder.
    Files WrittenFiles() const
    {
        Files files;
        for (const auto &e : fs::directory_iterator(ProgramFolder()))
            if (e.path().extension() == ".INI" || e.path().extension() == ".TXT")
                ReadWholeFile(e.path().string(), files[e.path().filename().string()]);
        return files;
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
    static void Drag(TMDIChild &c, QPoint from, QPoint to)
    {
        QTest::mousePress(c.Chart1, Qt::LeftButton, {}, from);
        QTest::mouseMove(c.Chart1, (from + to) / 2);
        QTest::mouseMove(c.Chart1, to);
        QTest::mouseRelease(c.Chart1, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
    static std::vector<Placed> Lines(TMDIChild &c)
    {
        std::vector<Placed> out;
        for (int i = 0; i < c.ChartTool1->LineCount(); ++i) {
            const TDrawLine &l = *c.ChartTool1->Line(i);
            out.push_back({l.X0, l.Y0, l.X1, l.Y1});
        }
        return out;
    }
    // The anchors of the chart's price retracements and time tools, dates and prices.
    static std::vector<Placed> Tools(TMDIChild &c)
    {
        std::vector<Placed> out;
        for (const auto &t : c.FibPrices.Items)
            if (t)
                out.push_back({t->X1, t->Y1, t->X2, t->Y2});
        for (const auto &t : c.FibTimes.Items)
            if (t)
                out.push_back({t->X1, t->Y1, t->X2, t->Y2});
        return out;
    }
    // Every drawing tool of the chart as it is stored: its kind, its number among the kind's
    // tools, and the keys it writes. Two charts show the same tools in the same places when
    // these are the same.
    std::string StoredTools(TMDIChild &c) const
    {
        TMemIniFile ini(ProgramFile("tools snapshot.ini"));
        std::string out;
        for (const ToolKind &kind : ToolKinds()) {
            int n = 0;
            for (size_t slot = 0; slot < kind.slotCount(c); ++slot) {
                if (!kind.present(c, slot))
                    continue;
                const std::string section = kind.name + " " + std::to_string(n++);
                kind.writeOne(c, slot, ini, section);
                for (const std::string &v : ini.ReadSectionValues(section))
                    out += section + ": " + v + "\n";
            }
        }
        return out;
    }
    // How many tools of each kind the chart holds.
    static std::map<std::string, int> ToolCounts(TMDIChild &c)
    {
        std::map<std::string, int> out;
        for (const ToolKind &kind : ToolKinds())
            for (size_t slot = 0; slot < kind.slotCount(c); ++slot)
                out[kind.name] += kind.present(c, slot);
        return out;
    }
    // The studies and systems shown, and the DDS points where the system found them.
    static std::string Studies(TMDIChild &c)
    {
        std::string out;
        for (bool on : {c.MA1On, c.BOLLOn, c.RSIOn, c.MACDOn, c.SWINGOn, c.TCIsystemOn, c.DDSOn})
            out += on ? '1' : '0';
        if (c.DDSOn && c.MyDDSsystem)
            for (int k = 0; k < c.MyDDSsystem->Arrows->Count(); ++k)
                out += " " + std::to_string(c.MyDDSsystem->Arrows->EndXValues[k]);
        return out;
    }
    static std::vector<Placed> Notes(TMDIChild &c)
    {
        std::vector<Placed> out;
        for (const auto &n : c.Notes)
            if (n)
                out.push_back({n->X0(), n->Y0(), 0, 0});
        return out;
    }
    // Objects in the same places: lines to the precision of their stored dates, notes to the
    // two decimals a note keeps.
    static void ExpectSame(const std::vector<Placed> &was, const std::vector<Placed> &now,
                           double tolerance, const char *what)
    {
        ASSERT_EQ(now.size(), was.size()) << what;
        for (size_t i = 0; i < was.size(); ++i) {
            EXPECT_NEAR(now[i].x0, was[i].x0, tolerance) << what << " " << i;
            EXPECT_NEAR(now[i].y0, was[i].y0, tolerance) << what << " " << i;
            EXPECT_NEAR(now[i].x1, was[i].x1, tolerance) << what << " " << i;
            EXPECT_NEAR(now[i].y1, was[i].y1, tolerance) << what << " " << i;
        }
    }

    // The chart panned by the right-button drag, `drags` times across the plot from its right
    // edge to its left, along the top of the plot where nothing is placed.
    static void Pan(TMDIChild &c, int drags)
    {
        const TRect plot = c.Chart1->ChartRect();
        const QPoint from(plot.Right - 3, plot.Top + 4), to(plot.Left + 3, plot.Top + 4);
        for (int k = 0; k < drags; ++k) {
            Move(c, from);
            QTest::mousePress(c.Chart1, Qt::RightButton, {}, from);
            for (int step = 1; step <= 4; ++step)
                Move(c, from + (to - from) * step / 4, Qt::RightButton);
            QTest::mouseRelease(c.Chart1, Qt::RightButton, {}, to);
            QCoreApplication::processEvents();
        }
    }
    // A point of the plot by its share of the width and the height.
    static QPoint Share(TMDIChild &c, double u, double v)
    {
        const TRect r = c.Chart1->ChartRect();
        return {r.Left + static_cast<int>(u * (r.Right - r.Left)),
                r.Top + static_cast<int>(v * (r.Bottom - r.Top))};
    }
    static std::vector<std::pair<double, double>> DatePositions(TMDIChild &c)
    {
        return tool_window::DatePositions(c);
    }
    // A tool of every kind placed with the mouse on the page shown, `lower` (a share of the
    // plot's height) lower than the first page's: each kind's command, its presses (shares of
    // the plot's width and height) and where its last press is dragged to. With `squeeze`
    // below 1 the presses right of the page's first 30 % are drawn closer to them.
    static double Squeezed(double u, double squeeze)
    {
        return u <= .30 ? u : .30 + (u - .30) * squeeze;
    }
    void PlaceEveryTool(TMDIChild &c, double lower, double squeeze = 1)
    {
        struct Placement {
            const char *menu;
            std::vector<std::pair<double, double>> presses;
            std::optional<std::pair<double, double>> drag;
        };
        const Placement placements[] = {
            {"FibonacciPriceindevelopment1", {{.05, .45}, {.20, .55}}, {{.30, .55}}},
            {"FibonacciTime11", {{.10, .60}}, {{.25, .50}}},
            {"FibonacciTime21", {{.15, .42}}, {{.22, .47}}},
            {"FibonacciTime31", {{.18, .58}}, {{.28, .52}}},
            {"FibonacciPriceExtension1", {{.30, .48}, {.40, .52}}, {}},
            {"Elliot1",
             {{.35, .55}, {.42, .45}, {.48, .50}, {.56, .40}, {.62, .46}, {.70, .38}},
             {}},
            {"FibonacciAlternatePriceProjection1",
             {{.45, .52}, {.52, .46}, {.60, .50}},
             {{.66, .50}}},
            {"FibonacciTime2", {{.50, .56}, {.58, .44}, {.64, .52}}, {}},
            {"FibonacciTimeExtension1", {{.66, .48}, {.74, .54}}, {}},
            {"AndrewsLines1", {{.72, .50}, {.80, .46}, {.88, .53}}, {}},
        };
        for (const Placement &t : placements) {
            std::vector<QPoint> presses;
            for (const auto &[u, v] : t.presses)
                presses.push_back(Share(c, Squeezed(u, squeeze), v + lower));
            std::optional<QPoint> drag;
            if (t.drag)
                drag = Share(c, Squeezed(t.drag->first, squeeze), t.drag->second + lower);
            PlaceTool(c, t.menu, presses, drag);
        }
    }
    // The Fibonacci retracement picked by its key (Ctrl+F) and a drag between two points of
    // the plot, given as shares of its width and height.
    void PickRetracement(TMDIChild &c, std::pair<double, double> from, std::pair<double, double> to)
    {
        const QKeySequence keys = M("FibonacciSR1").Action()->shortcut();
        ASSERT_EQ(keys, QKeySequence("Ctrl+F"));
        // Typed on the main window, as the user types it there.
        Activate();
        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.FibPickState)
            << "prompt " << c.ChartTool2->Active() << " " << c.ChartTool2->Text();
        const QPoint a = Share(c, from.first, from.second), b = Share(c, to.first, to.second);
        Move(c, a);
        QTest::mousePress(c.Chart1, Qt::LeftButton, {}, a);
        for (int step = 1; step <= 4; ++step)
            Move(c, a + (b - a) * step / 4, Qt::LeftButton);
        QTest::mouseRelease(c.Chart1, Qt::LeftButton, {}, b);
        QCoreApplication::processEvents();
        ASSERT_FALSE(c.FibPickState);
        ASSERT_TRUE(c.FIBOn && c.MyFIB);
    }
    // A command of the trend-line menu, opened by a right click on the middle of line `i`
    // while the trend-line mode is on.
    static void LineMenuCommand(TMDIChild &c, int i, TMenuItem *TMDIChild::*command)
    {
        const TDrawLine &line = *c.ChartTool1->Line(i);
        const QPoint on = At(c, (line.X0 + line.X1) / 2, (line.Y0 + line.Y1) / 2);
        Move(c, on);
        QTest::mousePress(c.Chart1, Qt::RightButton, {}, on);
        QTest::mouseRelease(c.Chart1, Qt::RightButton, {}, on);
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.TrendLinesPopupMenu1->isVisible());
        (c.*command)->Action()->trigger();
        c.TrendLinesPopupMenu1->hide();
        QCoreApplication::processEvents();
    }
    // The colour of the momentum pane's user lines in the tests that draw one, as its setting
    // holds it and as a picture shows it.
    static constexpr int kPaneLineColor = 0x123456;
    static QRgb PaneLineRgb() { return qRgb(0x56, 0x34, 0x12); }
    // The momentum study's Line Mode switched by its setup dialog, opened as the user opens it
    // (its command with Shift held).
    void MomentumLineMode(bool on)
    {
        Answer<studies::TfrmMOMsetup>([on](studies::TfrmMOMsetup &d) {
            if (d.CheckBox1->isChecked() != on)
                QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
            QTest::mouseClick(d.Button1, Qt::LeftButton);
            return d.result();
        });
        SetKeyOverrideForTesting(HeldKey::Shift, true);
        Trigger("momentumindex1");
        SetKeyOverrideForTesting(HeldKey::Shift, false);
    }
    // Pixels of the momentum pane's line colour above and below the pane, and inside it.
    static std::pair<int, int> PaneLinePixels(TMDIChild &c, const QImage &picture)
    {
        const charting::TChartAxis *pane = c.MyMOM ? c.MyMOM->PaneAxis : nullptr;
        if (!pane)
            return {-1, -1};
        const int top = std::min(pane->IStartPos(), pane->IEndPos());
        const int bottom = std::max(pane->IStartPos(), pane->IEndPos());
        const TRect plot = c.Chart1->ChartRect();
        std::pair<int, int> out{0, 0};
        for (int y = plot.Top; y <= plot.Bottom; ++y)
            for (int x = plot.Left; x <= plot.Right; ++x)
                if ((picture.pixel(x, y) & 0xFFFFFF) == (PaneLineRgb() & 0xFFFFFF))
                    ++(y >= top && y <= bottom ? out.second : out.first);
        return out;
    }
    // The scroll bar's thumb dragged by the mouse past the bar's right end.
    static void DragThumbToEnd(QScrollBar &bar)
    {
        QStyleOptionSlider opt;
        opt.initFrom(&bar);
        opt.subControls = QStyle::SC_All;
        opt.orientation = bar.orientation();
        opt.state |= QStyle::State_Horizontal;
        opt.minimum = bar.minimum();
        opt.maximum = bar.maximum();
        opt.sliderPosition = bar.sliderPosition();
        opt.sliderValue = bar.value();
        opt.singleStep = bar.singleStep();
        opt.pageStep = bar.pageStep();
        const QRect thumb = bar.style()->subControlRect(QStyle::CC_ScrollBar, &opt,
                                                        QStyle::SC_ScrollBarSlider, &bar);
        const QPoint from = thumb.center(), to(bar.width() + 40, from.y());
        QTest::mousePress(&bar, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 6; ++step) {
            const QPoint at = from + (to - from) * step / 6;
            QMouseEvent e(QEvent::MouseMove, QPointF(at), bar.mapToGlobal(QPointF(at)),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&bar, &e);
        }
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
    // The next print dialog answered: the chart is printed to the PDF file `pdf`.
    void PrintTo(const std::string &pdf)
    {
        dialogs.push_back([pdf](QDialog &d) {
            auto *dialog = qobject_cast<QPrintDialog *>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
            return int(QDialog::Accepted);
        });
    }
    // Where each pitchfork stands: the start and the slope of its median and its parallels,
    // and whether each runs on from its start (1), as it does on every page, or back (0).
    static std::vector<double> Forks(TMDIChild &c)
    {
        std::vector<double> out;
        for (const auto &fork : c.AndrewsLines.Items) {
            if (!fork)
                continue;
            for (const TLineSeries *s :
                 {fork->Median.get(), fork->LateParallel.get(), fork->EarlyParallel.get()}) {
                if (!s || s->Count() < 2) {
                    out.push_back(std::nan(""));
                    continue;
                }
                out.push_back(s->XValue(0));
                out.push_back(s->YValue(0));
                out.push_back((s->YValue(1) - s->YValue(0)) / (s->XValue(1) - s->XValue(0)));
                out.push_back(s->XValue(1) > s->XValue(0));
            }
        }
        return out;
    }
};

// Every stored object of a long chart comes back where it was: after a start, and after a
// period change there and back; the saves after the first write the same bytes.
TEST_F(LongChartReopen, LinesAndNotesAtEveryBarOfTheLongestChartsComeBackWhereTheyWere)
{
    struct Case {
        const char *item;
        const char *period;      // as [Children] stores it
        const char *suffix;      // of the chart's file
        const char *away, *back; // the period change there and back
    } cases[] = {
        {"Corn", "~D", "", "Weekly1", "Daily1"},     {"Wheat", "~D", "", "Weekly1", "Daily1"},
        {"Corn", "~W", "~W", "Daily1", "Weekly1"},   {"Wheat", "~W", "~W", "Monthly1", "Weekly1"},
        {"Corn", "~M", "~M", "Weekly1", "Monthly1"}, {"Wheat", "~M", "~M", "Daily1", "Monthly1"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.item) + k.period);
        for (const char *symbol : {"C", "W"})
            for (const auto &[name, text] : ChartFiles(symbol))
                DeleteFile(ProgramFile(name));
        Restart(items[k.item], k.period);
        TMDIChild *c = Front();
        ASSERT_TRUE(c);
        ASSERT_EQ(c->PeriodSuffix, k.suffix);
        const std::string symbol = c->SymbolFile;
        const int last = c->Bars->Count() - 1; // the last blank bar
        int bars = last + 1;                   // the bars that have prices
        while (bars > 0 && !(c->Bars->CloseValues[bars - 1] > 0))
            --bars;
        ASSERT_GT(last, bars);
        ASSERT_GT(bars, 300);
        auto close = [&](int bar) { return c->Bars->CloseValues[bar]; };
        const TRect plot = c->Chart1->ChartRect();

        // Placed by the program's own line handler: a line over the first bars, one in the
        // middle, one from the last bar into the blank bars (all dated) and one from the last
        // bar past the last blank bar (undated).
        const int mid = bars / 2;
        const double past = last + 3.25;
        for (const Placed &p :
             {Placed{0.25, close(0), 10.5, close(10)},
              Placed{mid + 0.5, close(mid), mid + 40.75, close(mid + 40)},
              Placed{bars - 1.0, close(bars - 1), last - 0.5, close(bars - 1) + 5},
              Placed{bars - 1.5, close(bars - 1) - 5, past, close(bars - 1)}}) {
            c->ChartTool1->AddLine(p.x0, p.y0, p.x1, p.y1);
            c->ChartTool1NewLine(c->ChartTool1);
        }
        // Drawn with the mouse on the page shown: from the middle of the chart to its right
        // edge, past the last blank bar.
        Activate();
        Trigger("TrendLines1");
        ASSERT_TRUE(c->TrendLinesOn);
        const QPoint from = At(*c, bars - 30.5, close(bars - 30));
        // The pointer goes on over the price axis, past the last blank bar.
        const QPoint to(At(*c, last + 4.5, 0).x(), from.y() - 40);
        ASSERT_GT(to.x(), plot.Right);
        ASSERT_LT(to.x(), c->Chart1->width());
        ASSERT_GT(c->Bars->XScreenToValue(to.x()), last + 1);
        Drag(*c, from, to);
        ASSERT_EQ(c->ChartTool1->LineCount(), 5);
        Trigger("TrendLines1");

        // Notes: one on the first bar and one in the middle by the program's note maker, one
        // on the last bar and one past the last blank bar clicked on the chart.
        c->AddNote(c, 0, 0.0 + 1e-9, close(0), 0);
        c->Notes.back()->SetText({"first bar"});
        c->AddNote(c, 4, mid + 0.25, close(mid), 0);
        c->Notes.back()->SetText({"middle", "two lines"});
        Trigger("Notes1");
        ASSERT_TRUE(c->NotesOn);
        AnswerEditor("last bar");
        QTest::mouseClick(c->Chart1, Qt::LeftButton, {}, At(*c, bars - 1, close(bars - 1) + 3));
        QCoreApplication::processEvents();
        AnswerEditor("past the blank bars");
        QTest::mouseClick(c->Chart1, Qt::LeftButton, {},
                          QPoint(plot.Right - 2, At(*c, 0, close(bars - 1) - 3).y()));
        QCoreApplication::processEvents();
        Trigger("Notes1");
        ASSERT_FALSE(c->NotesOn);
        ASSERT_EQ(Notes(*c).size(), 4u);

        // A price retracement: its first anchor pressed on a bar, its second dragged from the
        // last bars over the price axis, past the last blank bar.
        Trigger("FibonacciPriceindevelopment1");
        const QPoint a = At(*c, bars - 40.5, close(bars - 40)),
                     b = At(*c, bars - 3.5, close(bars - 3));
        Move(*c, a);
        QTest::mousePress(c->Chart1, Qt::LeftButton, {}, a);
        QTest::mouseRelease(c->Chart1, Qt::LeftButton, {}, a);
        Move(*c, b);
        QTest::mousePress(c->Chart1, Qt::LeftButton, {}, b);
        Move(*c, QPoint(to.x(), b.y()), Qt::LeftButton);
        QTest::mouseRelease(c->Chart1, Qt::LeftButton, {}, QPoint(to.x(), b.y()));
        QCoreApplication::processEvents();
        ASSERT_EQ(c->FibPrices.size(), 1u);
        ASSERT_FALSE(c->FibPrices[0]->Placing);
        // A time tool pressed on a bar and dragged over the price axis, past the blank bars.
        Trigger("FibonacciTime11");
        const QPoint t = At(*c, bars - 20.5, close(bars - 20));
        Move(*c, t);
        QTest::mousePress(c->Chart1, Qt::LeftButton, {}, t);
        Move(*c, QPoint(to.x(), t.y() - 30), Qt::LeftButton);
        QTest::mouseRelease(c->Chart1, Qt::LeftButton, {}, QPoint(to.x(), t.y() - 30));
        QCoreApplication::processEvents();
        ASSERT_EQ(c->FibTimes.size(), 1u);
        ASSERT_FALSE(c->FibTimes[0]->Placing);
        const std::vector<Placed> tools = Tools(*c);
        ASSERT_EQ(tools.size(), 2u);
        EXPECT_GT(tools[0].x1, tools[0].x0);
        EXPECT_GT(tools[1].x0, 0);

        // The other tool kinds, placed with the mouse on the last page: from the middle of the
        // page to the last bar, on the last blank bar, and dragged over the price axis past it.
        auto on = [&](double bar, int up = 0) {
            return At(*c, bar, close(std::min(int(bar), bars - 1))) - QPoint(0, up);
        };
        const int edge = to.x();
        PlaceTool(*c, "FibonacciTime21", {on(bars - 60)}, QPoint(edge, on(bars - 60).y() - 20));
        PlaceTool(*c, "FibonacciTime31", {on(last, 25)}, QPoint(edge, on(last, 25).y()));
        PlaceTool(*c, "FibonacciPriceExtension1", {on(bars - 50), on(bars - 1)});
        PlaceTool(*c, "Elliot1",
                  {on(bars - 48), on(bars - 40, -30), on(bars - 32, 20), on(bars - 24, -40),
                   on(bars - 12, 30), on(last, -20)});
        PlaceTool(*c, "FibonacciAlternatePriceProjection1",
                  {on(bars - 36), on(bars - 26, 30), on(bars - 1)}, QPoint(edge, on(bars - 1).y()));
        PlaceTool(*c, "FibonacciTime2", {on(bars - 75), on(bars - 65, 20), on(bars - 55, 10)});
        PlaceTool(*c, "FibonacciTimeExtension1", {on(bars - 30), on(last)});
        PlaceTool(*c, "AndrewsLines1", {on(bars - 90), on(bars - 70, -40), on(bars - 1, 20)});
        // On the first page: tools from the first bar.
        c->ScrollBar1->setValue(c->ScrollBar1->minimum());
        QCoreApplication::processEvents();
        ASSERT_LT(c->Chart1->BottomAxis->Minimum(), 1);
        PlaceTool(*c, "FibonacciPriceExtension1", {on(0), on(15, 30)});
        PlaceTool(*c, "FibonacciTime2", {on(0), on(8, 20), on(16, 10)});
        PlaceTool(*c, "AndrewsLines1", {on(0), on(12, -40), on(24, 20)});
        c->ScrollBar1->setValue(c->ScrollBar1->maximum());
        QCoreApplication::processEvents();
        const std::map<std::string, int> kinds = {
            {"AndrewsLines", 2}, {"ElliottWaves", 1}, {"FibAPPs", 1},   {"FibATPs", 2},
            {"FibEXTs", 1},      {"FibPriceExts", 2}, {"FibPrices", 1}, {"FibTimes", 1},
            {"FibTimes2", 1},    {"FibTimes3", 1},
        };
        ASSERT_EQ(ToolCounts(*c), kinds);
        // Studies and systems, through their commands; the DDS system from point 5 on the
        // last low of the sample's daily bars, then its first point moved once. On Corn its
        // labels lie above the bars of the page: the price axis makes room for them by their
        // pixel offsets, which a period change and back measures in the same panes as a start.
        // They are shown on the daily bars, the most a chart of the sample holds (they cost
        // the most time at every load).
        const bool daily = std::string(k.period) == "~D";
        if (daily)
            for (const char *study : {"MovingAverage11", "BollingerBands1", "RSI1", "MACD1",
                                      "SwingSystem1", "TCISystem1"})
                Trigger(study);
        if (daily) {
            int five = -1;
            const int day = int(EncodeDate(2026, 12, 3));
            for (int i = 0; i < bars; ++i)
                if (!c->Bars->XLabel(i).empty() && std::stoi(c->Bars->XLabel(i)) == day)
                    five = i;
            ASSERT_GT(five, bars - 30);
            Trigger("SelectPoint51");
            ASSERT_TRUE(c->DDSPick);
            const double low = c->Bars->LowValues[five], high = c->Bars->HighValues[five];
            const QPoint p(c->Chart1->BottomAxis->CalcXPosValue(five),
                           c->Chart1->RightAxis->CalcYPosValue(low + (high - low) / 4));
            QTest::mouseClick(c->Chart1, Qt::LeftButton, {}, p);
            QCoreApplication::processEvents();
            ASSERT_TRUE(c->DDSOn);
            Trigger("MovePoint11");
            EXPECT_EQ(c->DDSMoveFlags[3], 1);
        }
        const std::string studies = Studies(*c);
        EXPECT_EQ(studies.substr(0, 6), daily ? "111111" : "000000");
        const std::string stored = StoredTools(*c);

        QImage reference;
        const std::vector<Placed> lines = Lines(*c), notes = Notes(*c);
        // Undated where an end has no bar: the fourth line and the one drawn to the edge.
        EXPECT_EQ(c->LineStartDates[3], 0);
        EXPECT_EQ(c->LineStartDates[4], 0);
        EXPECT_GT(c->LineStartDates[0], 0);
        EXPECT_GT(c->LineEndDates[2], 0);
        Exit();
        const std::string ini = symbol + k.suffix + ".INI";
        EXPECT_EQ(
            TMemIniFile(ProgramFile(ini))
                .ReadInteger(TrimRight(items[k.item].substr(0, 20)) + " TrLines279", "Count", -1),
            5)
            << Read(ini);

        // Reopened by a start, twice: drawn as it was, and the second save writes the bytes of
        // the first.
        Files saved = ChartFiles(symbol);
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start + 1));
            Restart("");
            c = Front();
            ASSERT_TRUE(c);
            EXPECT_EQ(c->PeriodSuffix, k.suffix);
            const QImage again = Picture(*c);
            if (daily && std::string(k.item) == "Corn") {
                double highest = 0;
                const charting::TChartAxis &x = *c->Chart1->BottomAxis;
                for (int i = std::max(0, int(std::ceil(x.Minimum())));
                     i <= std::min(bars - 1, int(std::floor(x.Maximum()))); ++i)
                    highest = std::max(highest, c->Bars->HighValues[i]);
                EXPECT_GT(c->Chart1->RightAxis->Maximum(), highest + 10) << "no room for labels";
            }
            ExpectSame(lines, Lines(*c), 1e-6, "lines");
            ExpectSame(notes, Notes(*c), 0.006, "notes");
            ExpectSame(tools, Tools(*c), 1e-9, "tools");
            EXPECT_EQ(StoredTools(*c), stored);
            EXPECT_EQ(Studies(*c), studies);
            // The first picture of a start is the one every later one must match: the session
            // that placed the objects shows the retracement's placement drawing besides.
            if (reference.isNull())
                reference = again;
            ASSERT_EQ(again.size(), reference.size());
            EXPECT_TRUE(again == reference);
            ASSERT_TRUE(c->Notes.size() == 4 && c->Notes[3]);
            EXPECT_EQ(c->Notes[3]->Text(), std::vector<std::string>{"past the blank bars"});
            Exit();
            const Files now = ChartFiles(symbol);
            if (start > 0) {
                EXPECT_EQ(now, saved);
            }
            saved = now;
        }

        // A period change there and back in one session, by the period keys.
        Restart("");
        c = Front();
        ASSERT_TRUE(c);
        Activate();
        // Typed as the user types them: the period's key with Shift held, then Shift let go
        // (a start with Shift held starts from the first settings).
        auto type = [&](const char *command) {
            const QKeySequence keys = M(command).Action()->shortcut();
            ASSERT_EQ(keys.count(), 1) << command;
            const QKeyCombination key = keys[0];
            ASSERT_EQ(key.keyboardModifiers(), Qt::ShiftModifier) << command;
            QTest::keyPress(form.get(), Qt::Key_Shift);
            QTest::keyClick(form.get(), key.key(), Qt::ShiftModifier);
            QTest::keyRelease(form.get(), Qt::Key_Shift);
            QCoreApplication::processEvents();
            ASSERT_FALSE(IsKeyDown(HeldKey::Shift));
        };
        type(k.away);
        ASSERT_TRUE(Front());
        ASSERT_NE(Front()->PeriodSuffix, k.suffix);
        type(k.back);
        c = Front();
        ASSERT_TRUE(c);
        ASSERT_EQ(c->PeriodSuffix, k.suffix);
        ExpectSame(lines, Lines(*c), 1e-6, "lines after the period change");
        ExpectSame(notes, Notes(*c), 0.006, "notes after the period change");
        EXPECT_TRUE(Picture(*c) == reference);
        ExpectSame(tools, Tools(*c), 1e-9, "tools after the period change");
        EXPECT_EQ(StoredTools(*c), stored);
        EXPECT_EQ(Studies(*c), studies);
        Exit();
        Files after = ChartFiles(symbol);
        EXPECT_EQ(after[ini], saved[ini]);
        for (int n = 0; n < 4; ++n) {
            const std::string text = symbol + k.suffix + "Note" + std::to_string(n) + ".TXT";
            EXPECT_EQ(after[text], saved[text]) << text;
        }
    }
}

// Objects placed with the mouse on the blank bars that panning appends, one, two and five pages
// past the last bar, beside objects on real bars: a start, Refresh All while panned, a period
// change there and back and a template saved and got each bring every object back on the bars
// of its dates, drawn the same, with the page shown still the last one of the bars loaded. A
// line dragged, another removed and a tool removed through its dialog change nothing else the
// files hold.
TEST_F(LongChartReopen, ObjectsOnBlankBarsMadeByPanningComeBackWhereTheyWere)
{
    struct Case {
        const char *item, *period, *suffix, *away, *back;
    } cases[] = {
        {"Corn", "~D", "", "Weekly1", "Daily1"},
        {"Wheat", "~D", "", "Weekly1", "Daily1"},
        {"Wheat", "~W", "~W", "Daily1", "Weekly1"},
        // Hourly bars of a per-symbol file; no period key leads back to an intraday chart.
        {"ES", "~I", "~I60", nullptr, nullptr},
    };
    const int pages[] = {1, 2, 5};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.item) + k.period);
        for (const char *symbol : {"C", "W", "ES", "template"})
            for (const auto &[name, text] : ChartFiles(symbol))
                DeleteFile(ProgramFile(name));
        if (std::string(k.item) == "ES")
            items[k.item] = UseIntradayFolder();
        TIniFile(ProgramFile("ZV175.INI")).WriteInteger("MOMENTUM", "LineColor", kPaneLineColor);
        Restart(items[k.item], k.period);
        TMDIChild *c = Front();
        ASSERT_TRUE(c);
        ASSERT_EQ(c->PeriodSuffix, k.suffix);
        auto *window = qobject_cast<QMdiSubWindow *>(c->parentWidget());
        ASSERT_TRUE(window);
        window->showMaximized();
        QCoreApplication::processEvents();
        Activate();
        const std::string symbol = c->SymbolFile;
        const std::string ini = symbol + k.suffix + ".INI";
        int bars = c->Bars->Count();
        while (bars > 0 && !(c->Bars->CloseValues[bars - 1] > 0))
            --bars;
        ASSERT_GT(bars, 300);
        const int loaded = c->Bars->Count();
        const double firstShown = c->Chart1->BottomAxis->Minimum();
        const double lastShown = c->Chart1->BottomAxis->Maximum();
        const std::pair<double, double> prices(c->Chart1->RightAxis->Minimum(),
                                               c->Chart1->RightAxis->Maximum());
        auto close = [&](int bar) { return c->Bars->CloseValues[bar]; };

        // The momentum study with a line of the user's across its pane, from its top to its
        // bottom, on the last bars.
        Trigger("momentumindex1");
        ASSERT_TRUE(c->MomentumOn && c->MyMOM);
        MomentumLineMode(true);
        ASSERT_TRUE(c->MyMOM->LineTool->EnableDraw);
        {
            c->Chart1->Repaint();
            const charting::TChartAxis &pane = *c->MyMOM->PaneAxis;
            const int top = std::min(pane.IStartPos(), pane.IEndPos());
            const int bottom = std::max(pane.IStartPos(), pane.IEndPos());
            Drag(*c, QPoint(Share(*c, .60, 0).x(), top + 3),
                 QPoint(Share(*c, .80, 0).x(), bottom - 3));
        }
        ASSERT_EQ(c->MyMOM->LineTool->LineCount(), 1);
        MomentumLineMode(false);
        ASSERT_FALSE(c->MyMOM->LineTool->EnableDraw);
        const TDrawLine paneLine = *c->MyMOM->LineTool->Line(0);
        EXPECT_GT(PaneLinePixels(*c, Picture(*c)).second, 20);

        // On real bars: a line and a price extension.
        Trigger("TrendLines1");
        Drag(*c, At(*c, bars - 30.5, close(bars - 30)), At(*c, bars - 5.5, close(bars - 5)));
        Trigger("TrendLines1");
        PlaceTool(*c, "FibonacciPriceExtension1",
                  {At(*c, bars - 40, close(bars - 40)), At(*c, bars - 10, close(bars - 10))});
        ASSERT_EQ(c->ChartTool1->LineCount(), 1);

        // On each page panned to: a line, a note and a tool of every kind; on the last page a
        // line dragged over the price axis past the last blank bar besides, left undated.
        for (int page : pages) {
            SCOPED_TRACE("page " + std::to_string(page));
            // Each page's objects a little lower than the last page's: the bands of one page's
            // lines, which run on to the right edge, pass clear of the next page's points.
            const double lower = 0.03 * (page == 1 ? 0 : page == 2 ? 1 : 2);
            // Panned from the last page of the data, as a reopened chart is: the page has the
            // price axis of that page (a pitchfork's completion fitted the page before to its
            // objects).
            Trigger("LastDate1");
            Pan(*c, page);

            ASSERT_GT(c->Chart1->BottomAxis->Minimum(), bars + (page - 1) * 100);
            ASSERT_GE(c->Bars->Count(), std::ceil(c->Chart1->BottomAxis->Maximum()));
            Trigger("TrendLines1");
            Drag(*c, Share(*c, .05, .25), Share(*c, .35, .30));
            if (page == 5) {
                const QPoint edge(c->Chart1->ChartRect().Right + 25, Share(*c, 0, .22).y());
                ASSERT_LT(edge.x(), c->Chart1->width());
                ASSERT_GT(c->Bars->XScreenToValue(edge.x()), c->Bars->Count());
                Drag(*c, Share(*c, .40, .20), edge);
            }
            Trigger("TrendLines1");
            // On the farthest page every dated object stands left of the page's last 30 %: the
            // spare blank bars the farthest date gets end before the page's edge, and the line
            // dragged past it stays undated.
            const double squeeze = page == 5 ? .66 : 1;
            Trigger("Notes1");
            AnswerEditor("page " + std::to_string(page));
            QTest::mouseClick(c->Chart1, Qt::LeftButton, {},
                              Share(*c, Squeezed(.90, squeeze), .30));
            QCoreApplication::processEvents();
            Trigger("Notes1");
            PlaceEveryTool(*c, lower, squeeze);
            // The pitchfork's completion fits the price axis of this page of blank bars to the
            // objects on it: every line and note of the page stays in view.
            const double lo = c->Chart1->RightAxis->Minimum(), hi = c->Chart1->RightAxis->Maximum();
            EXPECT_LT(lo, hi);
            EXPECT_GE(lo, prices.first);
            EXPECT_LE(hi, prices.second);
            const double min = c->Chart1->BottomAxis->Minimum(),
                         max = c->Chart1->BottomAxis->Maximum();
            for (const Placed &n : Notes(*c))
                if (n.x0 >= min && n.x0 <= max) {
                    EXPECT_GE(n.y0, lo);
                    EXPECT_LE(n.y0, hi);
                }
            // On the farthest page the Ctrl+F retracement, over the page's upper edge.
            if (page == 5)
                PickRetracement(*c, {.50, .08}, {.54, .12});
        }
        // The retracement's levels run from its anchor on.
        ASSERT_TRUE(c->MyFIB && c->MyFIB->HighLine->Count() == 2);
        const double fibAnchor = c->MyFIB->HighLine->XValue(0);
        const std::vector<double> fibLevels = {c->MyFIB->HighLine->YValue(0),
                                               c->MyFIB->LowLine->YValue(0)};
        EXPECT_GT(fibAnchor, bars + 4 * 100);
        ASSERT_EQ(c->ChartTool1->LineCount(), 5);
        ASSERT_EQ(Notes(*c).size(), 3u);
        const std::map<std::string, int> kinds = {
            {"AndrewsLines", 3}, {"ElliottWaves", 3}, {"FibAPPs", 3},   {"FibATPs", 3},
            {"FibEXTs", 3},      {"FibPriceExts", 4}, {"FibPrices", 3}, {"FibTimes", 3},
            {"FibTimes2", 3},    {"FibTimes3", 3},
        };
        ASSERT_EQ(ToolCounts(*c), kinds);
        EXPECT_EQ(c->LineStartDates[4], 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_GT(c->LineStartDates[size_t(i)], 0) << i;

        // What the objects are in the session that placed them.
        const std::vector<std::pair<double, double>> positions = DatePositions(*c);
        for (const auto &[date, position] : positions)
            EXPECT_FALSE(std::isnan(position)) << date;
        const std::vector<double> forks = Forks(*c);
        const std::vector<Placed> lines = Lines(*c), notes = Notes(*c);
        const std::string stored = StoredTools(*c);
        const std::vector<TDateTime> starts = c->LineStartDates, ends = c->LineEndDates;
        Exit();

        std::vector<QImage> reference;
        // A reopened chart: its objects on the bars of their dates, the page shown the load's
        // last one, and then the pages panned to drawn as at the first start.
        auto expectAsPlaced = [&](const char *how) {
            SCOPED_TRACE(how);
            TMDIChild *ch = Front();
            ASSERT_TRUE(ch);
            EXPECT_EQ(ch->Chart1->BottomAxis->Minimum(), firstShown);
            EXPECT_EQ(ch->Chart1->BottomAxis->Maximum(), lastShown);
            EXPECT_GT(ch->Bars->Count(), loaded);
            const std::vector<std::pair<double, double>> now = DatePositions(*ch);
            auto list = [](const std::vector<std::pair<double, double>> &v) {
                std::string out;
                for (const auto &[d, x] : v)
                    out += Format("%g@%g ", d, x);
                return out;
            };
            ASSERT_EQ(now.size(), positions.size()) << list(now) << "\n" << list(positions);
            for (size_t i = 0; i < now.size(); ++i) {
                EXPECT_NEAR(now[i].first, positions[i].first, 1e-9) << i;
                EXPECT_NEAR(now[i].second, positions[i].second, 1e-9) << i;
            }
            const std::vector<double> f = Forks(*ch);
            ASSERT_EQ(f.size(), forks.size());
            for (size_t i = 0; i < f.size(); ++i)
                EXPECT_NEAR(f[i], forks[i], 1e-9) << "pitchfork value " << i;
            ExpectSame(lines, Lines(*ch), 1e-6, "lines");
            ExpectSame(notes, Notes(*ch), 0.006, "notes");
            EXPECT_EQ(StoredTools(*ch), stored);
            ASSERT_EQ(ch->LineStartDates.size(), starts.size());
            for (size_t i = 0; i < starts.size(); ++i) {
                EXPECT_NEAR(ch->LineStartDates[i], starts[i], 1e-9) << i;
                EXPECT_NEAR(ch->LineEndDates[i], ends[i], 1e-9) << i;
            }
            // The retracement where it was picked, its levels running on from there.
            EXPECT_TRUE(ch->FIBOn);
            ASSERT_TRUE(ch->MyFIB && ch->MyFIB->HighLine->Count() == 2);
            EXPECT_EQ(ch->MyFIB->HighLine->XValue(0), fibAnchor);
            EXPECT_GT(ch->MyFIB->HighLine->XValue(1), fibAnchor);
            EXPECT_DOUBLE_EQ(ch->MyFIB->HighLine->YValue(0), fibLevels[0]);
            EXPECT_DOUBLE_EQ(ch->MyFIB->LowLine->YValue(0), fibLevels[1]);
            // The momentum pane's line, and its pixels only inside its pane, on the page
            // shown and after a pan of a third of a page.
            ASSERT_TRUE(ch->MyMOM && ch->MyMOM->LineTool->LineCount() == 1);
            const TDrawLine &onPane = *ch->MyMOM->LineTool->Line(0);
            // To the 15 digits the file keeps.
            EXPECT_NEAR(onPane.X0, paneLine.X0, 1e-6);
            EXPECT_NEAR(onPane.Y0, paneLine.Y0, 1e-6);
            EXPECT_NEAR(onPane.X1, paneLine.X1, 1e-6);
            EXPECT_NEAR(onPane.Y1, paneLine.Y1, 1e-6);
            std::vector<QImage> shown{Picture(*ch)};
            const std::pair<int, int> drawn = PaneLinePixels(*ch, shown[0]);
            EXPECT_EQ(drawn.first, 0);
            EXPECT_GT(drawn.second, 20);
            {
                const TRect plot = ch->Chart1->ChartRect();
                const QPoint from(plot.Right - 3, plot.Top + 4);
                const QPoint to(plot.Right - 3 - (plot.Right - plot.Left) / 3, plot.Top + 4);
                Move(*ch, from);
                QTest::mousePress(ch->Chart1, Qt::RightButton, {}, from);
                Move(*ch, (from + to) / 2, Qt::RightButton);
                Move(*ch, to, Qt::RightButton);
                QTest::mouseRelease(ch->Chart1, Qt::RightButton, {}, to);
                QCoreApplication::processEvents();
                const std::pair<int, int> panned = PaneLinePixels(*ch, Picture(*ch));
                EXPECT_EQ(panned.first, 0) << "pane line pixels outside its pane";
                EXPECT_GT(panned.second, 0);
                Trigger("LastDate1");
                EXPECT_TRUE(Picture(*ch) == shown[0]);
            }
            int done = 0;
            for (int page : pages) {
                Pan(*ch, page - done);
                done = page;
                shown.push_back(Picture(*ch));
            }
            if (reference.empty())
                reference = shown;
            ASSERT_EQ(shown.size(), reference.size());
            for (size_t i = 0; i < shown.size(); ++i)
                EXPECT_TRUE(shown[i] == reference[i]) << "picture " << i;
        };

        Restart("");
        expectAsPlaced("start 1");
        Exit();
        const Files first = ChartFiles(symbol);
        Restart("");
        expectAsPlaced("start 2");
        // Panned five pages: the reload goes back to the last page.
        Trigger("RefreshAllOpenWindows1");
        expectAsPlaced("Refresh All");
        auto type = [&](const char *command) {
            const QKeySequence keys = M(command).Action()->shortcut();
            ASSERT_EQ(keys.count(), 1) << command;
            const QKeyCombination key = keys[0];
            QTest::keyPress(form.get(), Qt::Key_Shift);
            QTest::keyClick(form.get(), key.key(), Qt::ShiftModifier);
            QTest::keyRelease(form.get(), Qt::Key_Shift);
            QCoreApplication::processEvents();
        };
        Activate();
        if (k.away) {
            type(k.away);
            ASSERT_TRUE(Front());
            ASSERT_NE(Front()->PeriodSuffix, k.suffix);
            type(k.back);
            ASSERT_TRUE(Front());
            ASSERT_EQ(Front()->PeriodSuffix, k.suffix);
            expectAsPlaced("period there and back");
        }
        Trigger("SaveTemplate1");
        expectAsPlaced("template saved");
        Trigger("GetTemplate1");
        expectAsPlaced("template got");
        Exit();
        // The chart's own file and its notes (the period changed to writes its own).
        auto own = [&](const std::string &name) {
            return name == ini || name.rfind(symbol + k.suffix + "Note", 0) == 0;
        };
        const Files second = ChartFiles(symbol);
        for (const auto &[name, text] : first) {
            if (own(name)) {
                EXPECT_EQ(second.count(name) ? second.at(name) : "(none)", text) << name;
            }
        }

        // A line dragged on the real bars; on the fifth page a line removed by its menu and
        // the price retracement removed through its dialog, opened by a right click on it.
        Restart("");
        c = Front();
        ASSERT_TRUE(c);
        Activate();
        Trigger("TrendLines1");
        const TDrawLine &line = *c->ChartTool1->Line(0);
        const QPoint middle = At(*c, (line.X0 + line.X1) / 2, (line.Y0 + line.Y1) / 2);
        Drag(*c, middle, middle + QPoint(0, 25));
        Trigger("TrendLines1");
        EXPECT_NE(c->ChartTool1->Line(0)->Y0, lines[0].y0);
        Pan(*c, 5);
        Trigger("TrendLines1");
        LineMenuCommand(*c, 3, &TMDIChild::RemoveLine1);
        Trigger("TrendLines1");
        ASSERT_EQ(c->ChartTool1->LineCount(), 4);
        // Every line neither dragged nor removed keeps its stored dates.
        ASSERT_EQ(c->LineStartDates.size(), 4u);
        for (size_t was : {1u, 2u, 4u}) {
            const size_t i = was == 4 ? 3 : was;
            EXPECT_NEAR(c->LineStartDates[i], starts[was], 1e-9) << was;
            EXPECT_NEAR(c->LineEndDates[i], ends[was], 1e-9) << was;
        }
        const TMyFIBPRICE &retracement = *c->FibPrices.Items.back();
        const tools::ToolView view(*c);
        ASSERT_TRUE(view.Dated(retracement.X2));
        const QPoint onRetracement(view.XExact(retracement.X2) + 3, view.Y(retracement.Y2));
        const size_t before = shown.size();
        dialogs.push_back([](QDialog &d) {
            auto *remove = d.findChild<QPushButton *>("Button2");
            if (!remove)
                return int(QDialog::Rejected);
            remove->click();
            return d.result();
        });
        Move(*c, onRetracement);
        QTest::mousePress(c->Chart1, Qt::RightButton, {}, onRetracement);
        QTest::mouseRelease(c->Chart1, Qt::RightButton, {}, onRetracement);
        QCoreApplication::processEvents();
        // The retracement's dialog first, which removes it; a pitchfork's line may pass there
        // too (a reload ends its lines at the right edge of the last page), whose dialog is
        // cancelled.
        ASSERT_GT(shown.size(), before);
        EXPECT_EQ(shown[before], "frmFibPriceSetup");
        for (size_t i = before + 1; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], "frmALsetup");
        EXPECT_TRUE(dialogs.empty());
        dialogs.clear();
        std::map<std::string, int> fewer = kinds;
        fewer["FibPrices"] = 2;
        EXPECT_EQ(ToolCounts(*c), fewer);
        const std::vector<std::pair<double, double>> left = DatePositions(*c);
        const std::string storedLeft = StoredTools(*c);
        Exit();

        // The files: the trend-line section holds the dragged line anew and no more the one
        // removed, the retracement's section is gone; everything else is as it was.
        const Files third = ChartFiles(symbol);
        for (const auto &[name, text] : first) {
            if (own(name) && name != ini) {
                EXPECT_EQ(third.count(name) ? third.at(name) : "(none)", text) << name;
            }
        }
        AtomicWriteFile(ProgramFile("was.ini"), first.at(ini));
        TMemIniFile was(ProgramFile("was.ini")), now(ProgramFile(ini));
        const std::string base = TrimRight(items[k.item].substr(0, 20));
        const std::string lineSection = base + " TrLines279";
        const std::string gone = base + " FP02";
        ASSERT_TRUE(was.SectionExists(gone));
        EXPECT_FALSE(now.SectionExists(gone));
        for (const std::string &section : was.ReadSections()) {
            if (section == lineSection || section == gone)
                continue;
            std::vector<std::string> a = was.ReadSectionValues(section),
                                     b = now.ReadSectionValues(section);
            if (section == base) {
                auto count = [](std::vector<std::string> &v) {
                    v.erase(std::remove_if(v.begin(), v.end(),
                                           [](const std::string &kv) {
                                               return kv.rfind("FIBPRICECOUNT=", 0) == 0;
                                           }),
                            v.end());
                };
                count(a);
                count(b);
            }
            EXPECT_EQ(b, a) << section;
        }
        EXPECT_EQ(now.ReadInteger(lineSection, "Count", 0), 4);
        for (int i : {1, 2, 4})
            EXPECT_EQ(now.ReadString(lineSection, "Line" + std::to_string(i == 4 ? 3 : i), ""),
                      was.ReadString(lineSection, "Line" + std::to_string(i), ""))
                << "line " << i;
        Restart("");
        c = Front();
        ASSERT_TRUE(c);
        const std::vector<std::pair<double, double>> again = DatePositions(*c);
        ASSERT_EQ(again.size(), left.size());
        for (size_t i = 0; i < again.size(); ++i)
            EXPECT_NEAR(again[i].second, left[i].second, 1e-9) << i;
        EXPECT_EQ(StoredTools(*c), storedLeft);
        Exit();
    }
}

// A chart with a trend line, a note, a Ctrl+F retracement and a tool of every kind placed one,
// two and five pages past its last bar, and reopened by a start (the stored dates make their
// blank bars): Print all Pages prints the sheets the chart printed without them, holding the
// same, and leaves the chart on the last page of the data with that page's price axis; the scroll
// bar's thumb dragged to its end, from Home and from End, shows the same page, every object on it
// inside its price axis and every study pane with a range; the last page of the data is drawn as
// it was without the objects, its last column with no colour of a tool; and Extend line grows
// the farthest line each time, across a start as well.
TEST_F(LongChartReopen, ObjectsPastTheLastBarLeaveTheDataItsPrintAndItsAxesAsTheyWere)
{
    for (const auto &[name, text] : ChartFiles("C"))
        DeleteFile(ProgramFile(name));
    Restart(items["Corn"], "~D");
    TMDIChild *c = Front();
    ASSERT_TRUE(c);
    qobject_cast<QMdiSubWindow *>(c->parentWidget())->showMaximized();
    QCoreApplication::processEvents();
    Activate();
    // The pane studies that fit their own axes to the bars shown.
    for (const char *study : {"momentumindex1", "MACD1", "VolumeandOI1"})
        Trigger(study);
    ASSERT_TRUE(c->MomentumOn && c->MACDOn && c->VOLOIOn);
    Exit();

    // The chart without the objects: its last page, its price axis there and its print.
    Restart("");
    c = Front();
    ASSERT_TRUE(c);
    const int dataEnd = c->Bars->Count();
    const int mpp = c->Chart1->MaxPointsPerPage();
    ASSERT_GT(mpp, 40);
    ASSERT_EQ(c->Chart1->BottomAxis->Maximum(), dataEnd);
    const std::pair<double, double> lastPrices(c->Chart1->RightAxis->Minimum(),
                                               c->Chart1->RightAxis->Maximum());
    const QImage lastPage = Picture(*c);
    const std::string plain = ProgramFile("without objects.pdf");
    PrintTo(plain);
    Trigger("PrintallPages1");
    const int sheets = pdf_pages::PageCount(plain);
    ASSERT_GT(sheets, 3);
    std::vector<std::string> sheetTexts;
    for (int k = 1; k <= sheets; ++k)
        sheetTexts.push_back(pdf_pages::PageText(plain, k));

    // The objects, placed with the mouse on the pages panned to; on the last of them a short
    // line beyond every other object: its end is the farthest date the chart stores.
    Activate();
    int panned = 0;
    for (int page : {1, 2, 5}) {
        SCOPED_TRACE("page " + std::to_string(page));
        Pan(*c, page - panned);
        panned = page;
        // A drag across the plot pans a little less than a page: the page's objects lie past
        // the last bar of the data all the same.
        ASSERT_GT(c->Chart1->BottomAxis->Minimum() + 0.04 * mpp, dataEnd);
        Trigger("TrendLines1");
        Drag(*c, Share(*c, .05, .25), Share(*c, .35, .30));
        if (page == 5)
            Drag(*c, Share(*c, .93, .36), Share(*c, .97, .34));
        Trigger("TrendLines1");
        Trigger("Notes1");
        AnswerEditor("page " + std::to_string(page));
        QTest::mouseClick(c->Chart1, Qt::LeftButton, {}, Share(*c, .90, .30));
        QCoreApplication::processEvents();
        Trigger("Notes1");
        PlaceEveryTool(*c, 0.03 * (page == 1 ? 0 : page == 2 ? 1 : 2));
        if (page == 2)
            PickRetracement(*c, {.45, .08}, {.50, .12});
    }
    ASSERT_EQ(c->ChartTool1->LineCount(), 4);
    ASSERT_EQ(Notes(*c).size(), 3u);
    const TDateTime farthest = c->LineEndDates[3];
    ASSERT_GT(farthest, 0);
    for (TDateTime d : c->LineEndDates)
        EXPECT_LE(d, farthest);
    Exit();

    Restart("");
    c = Front();
    ASSERT_TRUE(c);
    Activate();
    ASSERT_GT(c->Bars->Count(), dataEnd + 4 * mpp);
    ASSERT_TRUE(c->FIBOn && c->MyFIB);
    auto expectLastPageOfData = [&](const char *how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(c->Chart1->BottomAxis->Minimum(), dataEnd - mpp);
        EXPECT_EQ(c->Chart1->BottomAxis->Maximum(), dataEnd);
        EXPECT_EQ(c->Chart1->RightAxis->Minimum(), lastPrices.first);
        EXPECT_EQ(c->Chart1->RightAxis->Maximum(), lastPrices.second);
        const QImage now = Picture(*c);
        ASSERT_EQ(now.size(), lastPage.size());
        EXPECT_TRUE(now == lastPage);
        // The plot's last columns in particular: no tool draws a line back to the edge from a
        // point beyond it.
        const TRect plot = c->Chart1->ChartRect();
        const int edge = c->Chart1->BottomAxis->CalcXPosValue(dataEnd);
        int differ = 0;
        for (int x = edge - 1; x <= plot.Right; ++x)
            for (int y = plot.Top; y <= plot.Bottom; ++y)
                differ += now.pixel(x, y) != lastPage.pixel(x, y);
        EXPECT_EQ(differ, 0) << "pixels of the last columns";
    };
    expectLastPageOfData("start");
    Trigger("LastDate1");
    expectLastPageOfData("End");

    // The print: as many sheets, each as it was, and the chart back on the last page.
    Pan(*c, 2);
    const std::string printed = ProgramFile("with objects.pdf");
    PrintTo(printed);
    Trigger("PrintallPages1");
    ASSERT_EQ(pdf_pages::PageCount(printed), sheets);
    for (int k = 1; k <= sheets; ++k)
        EXPECT_EQ(pdf_pages::PageText(printed, k), sheetTexts[size_t(k - 1)]) << "sheet " << k;
    expectLastPageOfData("after the print");

    // The scroll bar's end, reached from the first page and from the last.
    std::vector<QImage> ends;
    for (const char *from : {"FirstDate1", "LastDate1"}) {
        SCOPED_TRACE(from);
        Trigger(from);
        DragThumbToEnd(*c->ScrollBar1);
        ASSERT_EQ(c->ScrollBar1->value(), c->ScrollBar1->maximum());
        const double min = c->Chart1->BottomAxis->Minimum(), max = c->Chart1->BottomAxis->Maximum();
        EXPECT_EQ(max, c->Bars->Count());
        const double lo = c->Chart1->RightAxis->Minimum(), hi = c->Chart1->RightAxis->Maximum();
        EXPECT_LT(lo, hi);
        EXPECT_GT(lo, 0);
        int shown = 0;
        auto inside = [&](double price, const std::string &what) {
            ++shown;
            EXPECT_GE(price, lo - 1e-9) << what;
            EXPECT_LE(price, hi + 1e-9) << what;
        };
        for (int i = 0; i < c->ChartTool1->LineCount(); ++i) {
            const TDrawLine &l = *c->ChartTool1->Line(i);
            for (const auto &[x, y] : {std::pair(l.X0, l.Y0), std::pair(l.X1, l.Y1)})
                if (x >= min && x <= max)
                    inside(y, "line " + std::to_string(i));
        }
        for (const Placed &n : Notes(*c))
            if (n.x0 >= min && n.x0 <= max)
                inside(n.y0, "note");
        EXPECT_GT(shown, 2) << "the objects of the farthest page";
        const auto panes = chart::ShownPaneAxes(*c);
        EXPECT_EQ(panes.size(), 3u);
        for (const auto &pane : panes)
            for (const charting::TChartAxis *axis : pane)
                EXPECT_LT(axis->Minimum(), axis->Maximum());
        ends.push_back(Picture(*c));
    }
    EXPECT_TRUE(ends[0] == ends[1]);

    // Extend line on the farthest line, three times, and once more after a start.
    auto extend = [&] {
        Trigger("TrendLines1");
        LineMenuCommand(*c, 3, &TMDIChild::Extendline1);
        Trigger("TrendLines1");
    };
    Trigger("LastDate1");
    Pan(*c, 5);
    TDateTime end = c->LineEndDates[3];
    EXPECT_NEAR(end, farthest, 1e-6);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE("extension " + std::to_string(k));
        const double x1 = c->ChartTool1->Line(3)->X1;
        extend();
        EXPECT_GT(c->ChartTool1->Line(3)->X1, x1 + 0.5);
        EXPECT_GT(c->LineEndDates[3], end);
        end = c->LineEndDates[3];
    }
    Exit();
    Restart("");
    c = Front();
    ASSERT_TRUE(c);
    Activate();
    EXPECT_NEAR(c->LineEndDates[3], end, 1e-6);
    Pan(*c, 5);
    extend();
    EXPECT_GT(c->LineEndDates[3], end);
    Exit();
}

// A period code in the session list that the program does not know (a hand edit, another
// version's) opens the daily chart, which is saved and listed as daily: the next start
// reopens it.
TEST_F(LongChartReopen, AnUnknownPeriodCodeOfTheSessionReadsAndIsWrittenAsDaily)
{
    for (const char *code : {"~X", "~", "~W2", "W"}) {
        SCOPED_TRACE(code);
        for (const auto &[name, text] : ChartFiles("C"))
            DeleteFile(ProgramFile(name));
        Restart(items["Corn"], code);
        TMDIChild *c = Front();
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->Daily);
        EXPECT_FALSE(c->Weekly);
        EXPECT_EQ(c->PeriodSuffix, "");
        EXPECT_EQ(c->ChildrenPeriodCode(), "~D");
        Exit();
        TIniFile settings(ProgramFile("ZV175.INI"));
        EXPECT_EQ(settings.ReadString("Children", "Item0", ""), items["Corn"]);
        EXPECT_EQ(settings.ReadString("Children", "Per0", ""), "~D");
        const Files files = ChartFiles("C");
        EXPECT_EQ(files.count("C.INI"), 1u);
        EXPECT_EQ(files.size(), 1u) << files.rbegin()->first;
        Restart("");
        ASSERT_TRUE(Front());
        EXPECT_EQ(Front()->windowTitle().toStdString(), items["Corn"]);
        EXPECT_TRUE(Front()->Daily);
        Exit();
    }
}

// Twelve charts cascaded, each larger than the area's default share and each with a line, a
// note and a tool, and one chart alone maximised: a start brings every chart back at the size
// and place it had (and the maximised one maximised, with its own size to return to) with its
// objects drawn where they were, and from the second Exit on every file is written the same.
TEST_F(LongChartReopen, EveryChartOfAStartComesBackAtItsStoredSizeAndPlace)
{
    Restart("");
    ASSERT_TRUE(form->ItemList);
    std::vector<std::string> all = form->ItemList->Lines();
    ASSERT_GE(all.size(), 12u);
    for (size_t charts : {12u, 1u}) {
        SCOPED_TRACE(std::to_string(charts) + " charts");
        if (!form)
            Restart("");
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        for (size_t i = 0; i < charts; ++i)
            Open(all[i]);
        ASSERT_EQ(form->MDIChildCount(), int(charts));
        Trigger("WindowCascadeItem");
        const QSize area = form->MdiArea->viewport()->size();
        // Larger than the share of the area a cascade gives, the last one reaching its right
        // edge.
        const QSize size(area.width() - 11 * 20, area.height() * 6 / 10);
        std::map<std::string, QRect> placed;
        int k = 0;
        for (QMdiSubWindow *w : form->MdiArea->subWindowList(QMdiArea::CreationOrder)) {
            w->setGeometry(QRect(QPoint(20 * k, 20 * k), size));
            placed[w->windowTitle().toStdString()] = w->geometry();
            ++k;
        }
        const bool maximised = charts == 1;
        if (maximised) {
            QMdiSubWindow *w = form->MdiArea->subWindowList().front();
            w->showMaximized();
            placed[w->windowTitle().toStdString()] = w->geometry();
        }
        // On every chart a line from the last bar past the blank bars, a note on the last bar
        // and a price extension up to the last bar, on the chart brought to the front.
        struct Objects {
            std::vector<Placed> lines, notes;
            std::string tools;
        };
        std::map<std::string, Objects> objects;
        for (QMdiSubWindow *w : form->MdiArea->subWindowList(QMdiArea::CreationOrder)) {
            form->MdiArea->setActiveSubWindow(w);
            QCoreApplication::processEvents();
            TMDIChild *c = Front();
            ASSERT_TRUE(c);
            int bars = c->Bars->Count();
            while (bars > 0 && !(c->Bars->CloseValues[bars - 1] > 0))
                --bars;
            ASSERT_GT(bars, 40);
            const double close = c->Bars->CloseValues[bars - 1];
            c->ChartTool1->AddLine(bars - 21.5, c->Bars->CloseValues[bars - 21],
                                   c->Bars->Count() + 2.5, close);
            c->ChartTool1NewLine(c->ChartTool1);
            c->AddNote(c, 0, bars - 1.0, close, 0);
            c->Notes.back()->SetText({w->windowTitle().toStdString()});
            c->Chart1->Repaint();
            const int before = ToolCounts(*c)["FibPriceExts"];
            PlaceTool(*c, "FibonacciPriceExtension1",
                      {At(*c, bars - 30, c->Bars->LowValues[bars - 30]),
                       At(*c, bars - 1, c->Bars->HighValues[bars - 1])});
            ASSERT_EQ(ToolCounts(*c)["FibPriceExts"], before + 1) << w->windowTitle().toStdString();
            objects[w->windowTitle().toStdString()] = {Lines(*c), Notes(*c), StoredTools(*c)};
        }
        Exit();
        // The first save may order the file's sections otherwise (its chart keys came before
        // the placement); from the second on the bytes are the same.
        Files saved;
        std::map<std::string, QImage> pictures;
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start + 1));
            Restart("");
            ASSERT_EQ(form->MDIChildCount(), int(charts));
            for (QMdiSubWindow *w : form->MdiArea->subWindowList(QMdiArea::CreationOrder)) {
                const std::string title = w->windowTitle().toStdString();
                EXPECT_EQ(w->isMaximized(), maximised) << title;
                EXPECT_EQ(w->geometry(), placed[title]) << title;
                auto *c = qobject_cast<TMDIChild *>(w->widget());
                ASSERT_TRUE(c) << title;
                const Objects &was = objects[title];
                ExpectSame(was.lines, Lines(*c), 1e-6, title.c_str());
                ExpectSame(was.notes, Notes(*c), 0.006, title.c_str());
                EXPECT_EQ(StoredTools(*c), was.tools) << title;
                const QImage picture = Picture(*c);
                if (start > 0) {
                    EXPECT_TRUE(picture == pictures[title]) << title;
                }
                pictures[title] = picture;
            }
            Exit();
            const Files now = WrittenFiles();
            if (start > 0) {
                EXPECT_EQ(now, saved);
            }
            saved = now;
        }
    }
}

// A chart maximised by the user from a size of its own, and a second one opened maximised with
// it: every Exit stores each chart's own place and size, never the area it fills, and the one in
// front with its maximised state; every start brings the one in front back maximised, and
// restored, each chart stands at its own size again, which the next Exit stores with the normal
// state.
TEST_F(LongChartReopen, MaximisedChartsKeepTheirOwnSizeThroughRestartsAndARestore)
{
    chartSize = QSize(); // the charts keep the sizes they open with
    Restart("");
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    auto sub = [](TMDIChild *c) { return qobject_cast<QMdiSubWindow *>(c->parentWidget()); };
    // The command of the window's own menu, as the user picks it.
    auto pick = [](QMdiSubWindow &w, const char *command) {
        if (!window_input::PickFromWindowMenu(w, command))
            ADD_FAILURE() << "no " << command << " in the window's menu";
    };
    // The stored placement of the chart named `name` (its file is that of its symbol).
    auto stored = [&](const std::string &name) {
        std::string symbol = items[name].substr(21, 6);
        symbol.erase(symbol.find_last_not_of(' ') + 1);
        TIniFile ini(ProgramFile(symbol + ".INI"));
        const std::string section = name + " FormState";
        return std::pair(
            QRect(ini.ReadInteger(section, "Left", -1), ini.ReadInteger(section, "Top", -1),
                  ini.ReadInteger(section, "Width", -1), ini.ReadInteger(section, "Height", -1)),
            ini.ReadInteger(section, "ShowCmd", -1));
    };

    TMDIChild *corn = Open(items["Corn"]);
    ASSERT_TRUE(corn);
    sub(corn)->showNormal();
    sub(corn)->setGeometry(30, 20, 520, 330);
    std::map<std::string, QRect> own{{"Corn", sub(corn)->geometry()}};
    pick(*sub(corn), "Maximize");
    ASSERT_TRUE(sub(corn)->isMaximized());
    const QSize area = sub(corn)->size();
    ASSERT_GT(area.width(), own["Corn"].width() + 100);
    TMDIChild *wheat = Open(items["Wheat"]);
    ASSERT_TRUE(wheat);
    ASSERT_TRUE(sub(wheat)->isMaximized());
    Exit();
    own["Wheat"] = stored("Wheat").first;
    EXPECT_GT(own["Wheat"].width(), 50);
    EXPECT_LT(own["Wheat"].width(), area.width());
    EXPECT_LT(own["Wheat"].height(), area.height());
    EXPECT_EQ(stored("Wheat").second, 3);
    EXPECT_EQ(stored("Corn").first, own["Corn"]);

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Restart("");
        ASSERT_EQ(form->MDIChildCount(), 2);
        QMdiSubWindow *front = form->MdiArea->activeSubWindow();
        ASSERT_TRUE(front);
        EXPECT_TRUE(front->isMaximized());
        EXPECT_EQ(front->size(), area);
        const std::string frontName = TrimRight(front->windowTitle().toStdString().substr(0, 20));
        Exit();
        for (const char *name : {"Corn", "Wheat"})
            EXPECT_EQ(stored(name).first, own[name]) << name;
        EXPECT_EQ(stored(frontName).second, 3) << frontName;
    }

    Restart("");
    ASSERT_EQ(form->MDIChildCount(), 2);
    for (QMdiSubWindow *w : form->MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        const std::string name = TrimRight(w->windowTitle().toStdString().substr(0, 20));
        SCOPED_TRACE(name);
        form->MdiArea->setActiveSubWindow(w);
        QCoreApplication::processEvents();
        if (w->isMaximized())
            pick(*w, "Restore");
        EXPECT_FALSE(w->isMaximized());
        EXPECT_EQ(w->geometry(), own[name]);
    }
    Exit();
    for (const char *name : {"Corn", "Wheat"})
        EXPECT_EQ(stored(name), std::pair(own[name], 1)) << name;
}

// The same on a real X desktop with a window manager, where the main window reaches its
// maximised size only after the window manager has answered: the program is started as the user
// starts it, reopens the twelve charts of the last session, and is ended by Escape typed on the
// screen. Every chart's stored size and place is written back as it was.
TEST_F(LongChartReopen, OnADesktopEveryChartOfAStartKeepsItsStoredSizeAndPlace)
{
    x11::Desktop desktop(QSize(1280, 1024));
    ASSERT_EQ(desktop.Failure(), "");
    Restart("");
    std::vector<std::string> all = form->ItemList->Lines();
    ASSERT_GE(all.size(), 12u);
    all.resize(12);
    for (const std::string &line : all)
        Open(line);
    ASSERT_EQ(form->MDIChildCount(), 12);
    // Larger than the main window's area before the window manager maximises it, within the
    // area after.
    int k = 0;
    for (QMdiSubWindow *w : form->MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        w->setGeometry(QRect(15 * k, 15 * k, 1000, 600));
        ++k;
    }
    Exit();
    auto placements = [&](const fs::path &in) {
        std::map<std::string, std::string> out;
        for (const auto &e : fs::directory_iterator(in)) {
            if (e.path().extension() != ".INI")
                continue;
            TMemIniFile ini(e.path().string());
            for (const std::string &section : ini.ReadSections())
                if (section.ends_with(" FormState"))
                    for (const char *key : {"Left", "Top", "Width", "Height", "ShowCmd"})
                        out[section] +=
                            std::string(key) + "=" + ini.ReadString(section, key, "") + " ";
        }
        return out;
    };
    const std::map<std::string, std::string> stored = placements(ProgramFolder());
    ASSERT_EQ(stored.size(), 12u);
    EXPECT_NE(stored.begin()->second.find("Width=1000 Height=600"), std::string::npos)
        << stored.begin()->second;

    // The program in a folder of its own, holding the files of that session: this process holds
    // the test's folder as a running copy of the program would.
    QTemporaryDir copy;
    const fs::path folder = copy.path().toStdString();
    for (const auto &e : fs::directory_iterator(ProgramFolder()))
        if (e.is_regular_file())
            fs::copy_file(e.path(), folder / e.path().filename());
    fs::copy_file(VARNAK_EXE, folder / "varnak");
    QProcess program;
    program.setProgram(QString::fromStdString((folder / "varnak").string()));
    program.setProcessEnvironment(desktop.Environment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start();
    ASSERT_TRUE(program.waitForStarted(30000));
    struct Ender {
        QProcess &p;
        ~Ender()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(10000);
            }
        }
    } ender{program};
    const QStringList main = desktop.WaitForWindows("ORVANTA Vintrel");
    if (main.isEmpty())
        for (const QString &w : desktop.Xdo({"search", "--onlyvisible", "--name", "."}).split('\n'))
            ADD_FAILURE() << desktop.Xdo({"getwindowname", w}).toStdString();
    ASSERT_FALSE(main.isEmpty());
    // The start has reopened its charts once the main window is maximised and the program
    // has done all it had to do.
    ASSERT_TRUE(
        x11::WaitFor([&] { return desktop.Geometry(main.front()).width() == 1280; }, 60000, 100))
        << "the main window was not maximised";
    ASSERT_TRUE(desktop.WaitUntilSettled(program.processId())) << "the start did not come to rest";
    ASSERT_TRUE(desktop.Activate(main.front()));
    desktop.Key("Escape");
    const bool ended = program.waitForFinished(120000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "Escape did not end the program";
    const std::map<std::string, std::string> written = placements(folder);
    for (const auto &[section, placement] : stored)
        EXPECT_EQ(written.count(section) ? written.at(section) : "(none)", placement) << section;
}

} // namespace
