// A load of millions of records on the real main window: while it runs, the window takes its
// events (the meter in the status bar is drawn as the load goes on) and Exit, by its button,
// its key or the window's close button, stops the load and quits once the load has returned.
#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "tests/support/main_window_fixture.h"
#include "ui/menu.h"
#include "ui/statusbar.h"

#include <QImage>
#include <QMdiArea>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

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

TEST_F(LongLoad, ShowsItsProgressAndAnswersExitByButtonKeyAndCloseButton)
{
    enum class Way { Button, Key, CloseButton };
    for (Way way : {Way::Button, Way::Key, Way::CloseButton}) {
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
        bool reached = false;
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
                QTest::mouseClick(form->Button("ToolButton5")->Button(), Qt::LeftButton);
                break;
            case Way::Key:
                QTest::keyClick(form.get(), Qt::Key_Escape);
                break;
            case Way::CloseButton:
                form->close();
                break;
            }
        };
        qApp->installEventFilter(&paints);
        form->OpenChartWindow(line);
        qApp->removeEventFilter(&paints);
        ASSERT_TRUE(reached) << "the window took no event during the load";
        EXPECT_LT(gRead, gCap) << "the load went on to the end";
        // The meter stood where the load was and had been drawn on the way.
        EXPECT_GT(percent, 40);
        EXPECT_LT(percent, 80);
        EXPECT_GT(paintsByThen, 0);
        EXPECT_TRUE(blueLeft);
        EXPECT_FALSE(blueRight);
        // The exit runs once the load has returned: every chart saved, the session stored.
        for (int i = 0; i < 5 && form->isVisible(); ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(form->isHidden());
        EXPECT_EQ(form->MDIChildCount(), 0);
        TIniFile settings(form->SettingsIniPath());
        EXPECT_EQ(settings.ReadInteger("Children", "Count", 0), 1);
        EXPECT_EQ(settings.ReadString("Children", "Item0", ""), line);

        TearDown();
        SetUp();
    }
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

} // namespace
