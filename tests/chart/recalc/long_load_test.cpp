// A load of millions of records on the real main window: while it runs, the window takes its
// events (the meter in the status bar is drawn as the load goes on) and Exit, by its button,
// its menu item, its key or the window's close box, each delivered to the window as the window
// system delivers it, stops the load and quits once the load has returned. The loading chart's
// own close box stops the load and closes that chart alone.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/library.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/window_input.h"
#include "ui/menu.h"
#include "ui/quit_request.h"
#include "ui/statusbar.h"
#include "vendor_files.h"

#include <QImage>
#include <QMdiArea>
#include <QMenuBar>
#include <QStyleOptionComplex>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using fixture::Line;

// Real bars first, then records without prices, which the loader leaves out at no cost, up to
// `cap` records in all: a file far larger than any test could hold in bars.
std::vector<ReaderBar> gReal;
long gRead = 0;
long gCap = 0;
long gTrigger = 0;
std::function<void()> gAtTrigger;

int ReadMany(ReaderBar *bar)
{
    if (gRead >= gCap)
        return 0;
    *bar = gRead < long(gReal.size()) ? gReal[size_t(gRead)] : ReaderBar{};
    if (++gRead == gTrigger)
        // Runs only when the load lets the window take its events.
        QTimer::singleShot(0, [] { gAtTrigger(); });
    return 1;
}

// Counts what the meter draws.
struct Paints : QObject {
    QWidget *watched = nullptr;
    int count = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == watched && e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

struct LongLoad : fixture::MainWindowTest {
    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        // 12,000 weekdays from 1950: the load is some way into the years up to today when the
        // real bars end.
        gReal = fake_bars::WeekdayBars(12000, EncodeDate(1950, 1, 2), [](int k, ReaderBar &b) {
            b.open = 100.0f + float(k % 20);
            b.close = b.open + 1;
            b.high = b.open + 2;
            b.low = b.open - 1;
            b.volume = 1000;
        });
        gRead = 0;
        gCap = 50'000'000;
        gTrigger = long(gReal.size());
        ReaderTable.ReadComm = ReadMany;
    }
    void TearDown() override
    {
        gAtTrigger = nullptr;
        fixture::MainWindowTest::TearDown();
    }
};

// The chart a stopped load leaves until the program ends shows one page of the bars read, as
// any loaded chart does: a window over all of them would draw every bar at each repaint.
void ExpectOnePageShown(QMdiArea *area)
{
    const QList<QMdiSubWindow *> subs = area->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto *c = qobject_cast<TMDIChild *>(subs.front()->widget());
    ASSERT_NE(c, nullptr);
    ASSERT_GT(c->Bars->Count(), 10 * MaxP) << "the load stopped before the test could tell";
    EXPECT_EQ(c->Chart1->MaxPointsPerPage(), MaxP);
    EXPECT_EQ(c->Bars->LastValueIndex() - c->Bars->FirstValueIndex() + 1, MaxP);
}

TEST_F(LongLoad, ShowsItsProgressAndAnswersExitByButtonMenuKeyAndCloseBox)
{
    enum class Way { Button, Menu, Key, CloseBox };
    for (Way way : {Way::Button, Way::Menu, Way::Key, Way::CloseBox}) {
        SCOPED_TRACE(int(way));
        const std::string line = Line("Long History", "LH");
        form->ItemList->Add(line);
        form->ComboBox1->addItem(QString::fromStdString(line));
        form->ComboBox1->setCurrentIndex(form->ComboBox1->count() - 1);
        Activate();
        QProgressBar *meter = form->ProgressMeter->Widget();
        Paints paints;
        paints.watched = meter;
        int percent = -1;
        int paintsByThen = 0;
        bool blueLeft = false, blueRight = true;
        bool reached = false, delivered = true;
        gAtTrigger = [&] {
            reached = true;
            percent = meter->isVisible() ? meter->value() : -1;
            paintsByThen = paints.count;
            const QImage shot = meter->grab().toImage();
            auto blue = [&](double at) {
                const QColor c = shot.pixelColor(int(shot.width() * at), shot.height() / 2);
                return c.blue() > 150 && c.red() < 100 && c.green() < 100;
            };
            blueLeft = blue(0.1);
            blueRight = blue(0.95);
            switch (way) {
            case Way::Button:
                window_input::Click(form->Button("ToolButton5")->Button());
                break;
            case Way::Menu:
                delivered =
                    window_input::ChooseFromMenuBar(form->menuBar(), M("FileExitItem").Action());
                break;
            case Way::Key:
                window_input::Key(form.get(), Qt::Key_Escape);
                break;
            case Way::CloseBox:
                window_input::CloseBox(form.get());
                break;
            }
        };
        qApp->installEventFilter(&paints);
        form->OpenChartWindow(line);
        qApp->removeEventFilter(&paints);
        ASSERT_TRUE(reached) << "the window took no event during the load";
        ASSERT_TRUE(delivered) << "the way to exit was not there";
        EXPECT_LT(gRead, gCap) << "the load went on to the end";
        ExpectOnePageShown(form->MdiArea);
        // The meter stood where the load was and had been drawn on the way.
        EXPECT_GT(percent, 40);
        EXPECT_LT(percent, 80);
        EXPECT_GT(paintsByThen, 0);
        EXPECT_TRUE(blueLeft);
        EXPECT_FALSE(blueRight);
        // The exit runs once the load has returned: every chart saved, the session stored.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->isHidden(); }, 60000));
        EXPECT_EQ(form->MDIChildCount(), 0);
        TIniFile settings(form->SettingsIniPath());
        EXPECT_EQ(settings.ReadInteger("Children", "Count", 0), 1);
        EXPECT_EQ(settings.ReadString("Children", "Item0", ""), line);

        TearDown();
        SetUp();
    }
}

// The place the test clicks as the chart's close box is the one the chart window itself takes
// as its close box: outside a load the click closes the chart.
TEST_F(LongLoad, TheChartsCloseBoxIsWhereTheWindowTakesIt)
{
    gCap = long(gReal.size());
    TMDIChild *c = Open(Line("Short History", "SH"));
    ASSERT_NE(c, nullptr);
    Activate();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(c->parentWidget());
    ASSERT_NE(sub, nullptr);
    window_input::Click(sub, window_input::CloseBoxOf(sub));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sub || sub->isHidden(); }, 60000));
    EXPECT_TRUE(form->isVisible());
}

// The close box of the loading chart, in its title bar or, the chart maximised, among its
// controls at the menu bar's right end, clicked during the load: the load stops, that chart
// closes as a close does at any other time, and the program runs on with the chart opened
// before it; the Exit then stores only what is still open.
TEST_F(LongLoad, TheLoadingChartsCloseBoxClosesThatChartAlone)
{
    struct Case {
        const char *name;
        bool otherChart;
        bool maximised;
    };
    for (const Case &k : {Case{"title bar, one chart", false, false},
                          Case{"title bar, two charts", true, false},
                          Case{"maximised close control, two charts", true, true}}) {
        SCOPED_TRACE(k.name);
        const std::string other = Line("Short History", "SH");
        // Both charts come up maximised, as their stored placements say.
        if (k.maximised)
            for (const auto &[file, name] : {std::pair<const char *, const char *>{
                                                 "SH.INI", "Short History"},
                                             {"LH.INI", "Long History"}})
                AtomicWriteFile(ProgramFile(file),
                                std::string("[") + name +
                                    " FormState]\r\nLeft=0\r\nTop=0\r\nWidth=600\r\n"
                                    "Height=400\r\nShowCmd=3\r\n");
        if (k.otherChart) {
            gCap = 200;
            ASSERT_NE(Open(other), nullptr);
        }
        gRead = 0;
        gCap = 50'000'000;
        const std::string line = Line("Long History", "LH");
        form->ItemList->Add(line);
        form->ComboBox1->addItem(QString::fromStdString(line));
        form->ComboBox1->setCurrentIndex(form->ComboBox1->count() - 1);
        Activate();
        QPointer<QMdiSubWindow> loading;
        bool clicked = false;
        gAtTrigger = [&] {
            for (QMdiSubWindow *sub : form->MdiArea->subWindowList())
                if (sub->windowTitle().toStdString() == line)
                    loading = sub;
            if (!loading || !loading->isVisible())
                return;
            if (!k.maximised) {
                clicked = true;
                window_input::Click(loading, window_input::CloseBoxOf(loading));
                return;
            }
            // The controls a maximised chart puts at the menu bar's right end.
            QWidget *controls = form->menuBar()->cornerWidget(Qt::TopRightCorner);
            if (!loading->isMaximized() || !controls || !controls->isVisible())
                return;
            QStyleOptionComplex opt;
            opt.initFrom(controls);
            opt.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton |
                              QStyle::SC_MdiCloseButton;
            const QRect box = controls->style()->subControlRect(QStyle::CC_MdiControls, &opt,
                                                                QStyle::SC_MdiCloseButton, controls);
            clicked = true;
            window_input::Click(controls, box.center());
        };
        form->OpenChartWindow(line);
        ASSERT_TRUE(clicked) << "the close box was not there during the load";
        EXPECT_LT(gRead, gCap) << "the load went on to the end";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !loading || loading->isHidden(); }, 10000));
        QTest::qWait(100);
        EXPECT_TRUE(form->isVisible()) << "the program ended";
        EXPECT_FALSE(QuitRequested());
        const QList<QMdiSubWindow *> open = form->MdiArea->subWindowList();
        ASSERT_EQ(open.size(), k.otherChart ? 1 : 0);
        if (k.otherChart) {
            EXPECT_EQ(open.front()->windowTitle().toStdString(), other);
        }
        // The chart closed with its save, as at any other time.
        EXPECT_NE(Read("LH.INI").find("[Long History]"), std::string::npos);
        window_input::Click(form->Button("ToolButton5")->Button());
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->isHidden(); }, 10000));
        TIniFile settings(form->SettingsIniPath());
        EXPECT_EQ(settings.ReadInteger("Children", "Count", -1), k.otherChart ? 1 : 0);
        EXPECT_EQ(settings.ReadString("Children", "Item0", ""), k.otherChart ? other : "");

        TearDown();
        SetUp();
    }
}

// A close box clicked during the load while Escape is held: the close is refused as at any
// other time, the chart stays with what was read, and its next load runs to its end.
TEST_F(LongLoad, ACloseRefusedByAHeldEscapeStopsNoLaterLoad)
{
    const std::string line = Line("Long History", "LH");
    form->ItemList->Add(line);
    form->ComboBox1->addItem(QString::fromStdString(line));
    form->ComboBox1->setCurrentIndex(form->ComboBox1->count() - 1);
    Activate();
    bool clicked = false;
    gAtTrigger = [&] {
        const QList<QMdiSubWindow *> subs = form->MdiArea->subWindowList();
        if (subs.size() != 1 || !subs.front()->isVisible())
            return;
        clicked = true;
        SetKeyOverrideForTesting(HeldKey::Escape, true);
        window_input::Click(subs.front(), window_input::CloseBoxOf(subs.front()));
    };
    form->OpenChartWindow(line);
    ASSERT_TRUE(clicked);
    EXPECT_LT(gRead, gCap) << "the load went on to the end";
    QTest::qWait(300);
    ClearKeyOverrides();
    const QList<QMdiSubWindow *> subs = form->MdiArea->subWindowList();
    ASSERT_EQ(subs.size(), 1) << "the close was not refused";
    auto *c = qobject_cast<TMDIChild *>(subs.front()->widget());
    ASSERT_NE(c, nullptr);
    gAtTrigger = [] {};
    gRead = 0;
    gCap = 3'000'000;
    c->Reload();
    EXPECT_EQ(gRead, gCap);
    EXPECT_TRUE(form->isVisible());
}

// A load that asks for no exit is whole, and leaves the program running.
TEST_F(LongLoad, ALoadThatRunsToItsEndKeepsEveryBar)
{
    gCap = 3'000'000;
    gAtTrigger = [] {};
    TMDIChild *c = Open(Line("Long History", "LH"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(gRead, gCap);
    EXPECT_GE(c->BarCount, int(gReal.size()));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Closing);
    EXPECT_FALSE(form->ProgressMeter->Visible());
}

// The real CSI reader's ReadComm, watched: whether a call is running, and the bars it gave.
ReadCommProc gCsiRead = nullptr;
bool gInsideRead = false;
long gCsiBars = 0;
bool gCsiEnded = false;

int WatchedCsiRead(ReaderBar *bar)
{
    gInsideRead = true;
    const int got = gCsiRead(bar);
    gInsideRead = false;
    if (got == 1)
        ++gCsiBars;
    else
        gCsiEnded = true;
    return got;
}

// A CSI file whose years repeat: after the first run of bars the reader passes over millions of
// records out of date order inside one call. The windows take their events meanwhile, the meter
// follows the reading through the file, and an Exit stops the reading at once: the load ends
// before the file does, without the damage message of a file read to its end, and the program
// quits with the session saved.
TEST_F(LongLoad, AnExitWhileTheReaderPassesOverARepeatingFileStopsTheLoad)
{
    namespace fs = std::filesystem;
    using namespace varnak::vendorfiles;
    const std::string data = ProgramFolder() + "csi/";
    fs::create_directories(data);
    QmasterEntry item;
    item.vendor = "0101";
    item.name = "Repeating Years";
    item.code = " 2";
    item.symbol = "RY";
    WriteFile(data + "QMASTER", QmasterRecord(item));
    // Ten years of days, told over and over.
    std::vector<int32_t> days;
    for (TDateTime d = EncodeDate(1950, 1, 1); d < EncodeDate(1960, 1, 1); d += 1) {
        int y, m, dd;
        DecodeDate(d, y, m, dd);
        days.push_back(y * 10000 + m * 100 + dd);
    }
    constexpr int kRuns = 500;
    std::string run;
    for (int32_t date : days) {
        DtaBar b;
        b.date = date;
        b.open = b.close = 5000;
        b.high = 5100;
        b.low = 4900;
        run += DtaRecord(b, false);
    }
    {
        std::string file = DtaHeader(false);
        file.reserve(file.size() + run.size() * kRuns);
        for (int k = 0; k < kRuns; ++k)
            file += run;
        WriteFile(data + "F001.DTA", file);
    }
    fs::copy_file(std::string(VARNAK_BIN_DIR) + "/rdqmast.so", ProgramFile("rdqmast.so"));
    DataType = 0;
    DataFolder = data;
    form->BindReader();
    form->LoadItemList();
    ASSERT_EQ(form->ItemList->Count(), 1);
    const std::string line = form->ItemList->Lines().front();
    form->ComboBox1->addItem(QString::fromStdString(line));
    gCsiRead = ReaderTable.ReadComm;
    ReaderTable.ReadComm = WatchedCsiRead;
    gInsideRead = gCsiEnded = false;
    gCsiBars = 0;
    Activate();

    // Seen as the meter moves while a reader's call passes over the repeats: its value at two
    // moments, then Exit by a click on its button, delivered to the window.
    QProgressBar *meter = form->ProgressMeter->Widget();
    std::vector<int> meterSeen;
    bool exitClicked = false;
    QObject context;
    QObject::connect(meter, &QProgressBar::valueChanged, &context, [&](int value) {
        if (exitClicked || !gInsideRead)
            return;
        meterSeen.push_back(value);
        if (meterSeen.size() < 2)
            return;
        exitClicked = true;
        window_input::Click(form->Button("ToolButton5")->Button());
    });
    boxes.clear();
    form->OpenChartWindow(line);
    const bool insideAtTheEnd = gInsideRead;
    ASSERT_TRUE(exitClicked) << "no event was taken while the reader passed over the repeats";
    EXPECT_FALSE(insideAtTheEnd);
    // The meter moved with the reading: past the first of the 500 runs of the file it shows
    // about that share, not how far the dates of the first run came.
    EXPECT_GT(meterSeen.back(), meterSeen.front());
    EXPECT_LE(meterSeen.front(), 2);
    EXPECT_LT(meterSeen.back(), 10);
    // The reading stopped where the Exit came: its call ended the bars, and no message told of
    // the damage a reading to the end would have counted.
    EXPECT_TRUE(gCsiEnded);
    EXPECT_LE(gCsiBars, long(days.size()));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    // The exit runs once the load has returned: the session stored.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isHidden(); }, 60000));
    EXPECT_EQ(form->MDIChildCount(), 0);
    TIniFile settings(form->SettingsIniPath());
    EXPECT_EQ(settings.ReadString("Children", "Item0", ""), line);
    FreeLibrary(ReaderLibrary);
    ReaderLibrary = nullptr;
}

} // namespace
