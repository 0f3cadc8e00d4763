/*
 * Hands bars from a static vector to a chart through replaced reader functions, then works the
 * chart with mouse events and reads the outcome from the status bar or the picture. SetUp fills
 * the reader table and builds the main form with one item line; Open, which needs both, stores the
 * bars, creates and activates the chart and settles its painting. The read position is shared
 * state too: opening rewinds it and each read moves it on until the bars run out.
 */
#pragma once
// A chart window on the offscreen platform, loaded through a fake reader, with helpers that
// drive it by real mouse events and look at the picture on screen.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/program_test.h"
#include "ui/messagebox.h"
#include "ui/statusbar.h"

#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace interact_test
{

// The static inside an inline function is one vector for the whole program, so bars stay in it
// from test to test until they are replaced.
inline std::vector<ReaderBar> &FakeBars()
{
    static std::vector<ReaderBar> bars;
    return bars;
}
inline size_t &FakeNext()
{
    static size_t next = 0;
    return next;
}
inline int FakeOpen(const char *, int item)
{
    // The rewind comes before the item check, so an open that is refused, for any item but 0,
    // starts the bars over as well.
    FakeNext() = 0;
    return item == 0 ? 1 : 0;
}
inline int FakeRead(ReaderBar *bar)
{
    if (FakeNext() >= FakeBars().size())
        return 0;
    *bar = FakeBars()[FakeNext()++];
    return 1;
}
inline void FakeClose() {}
// Prices kept in hundredths.
inline int FakeRconv(int, double price)
{
    // The cast cuts towards zero, so half a unit is added on the number's own side: -2.0 gives
    // -200.5 and then -200.
    return static_cast<int>(price * 100 + (price < 0 ? -0.5 : 0.5));
}
inline double FakeDconv(int, double raw)
{
    return raw / 100;
}
inline std::string &FakeSymbol()
{
    static std::string symbol = "TST";
    return symbol;
}
inline const char *FakeGetSymbol(int)
{
    return FakeSymbol().c_str();
}
inline const char *FakeGetName(int)
{
    return "Test Item";
}

inline ReaderBar Bar(TDateTime day, float open, float high, float low, float close, int time = 0)
{
    ReaderBar b{};
    int y, m, d;
    DecodeDate(day, y, m, d);
    b.year = y;
    b.month = m;
    b.day = d;
    b.date = y * 10000 + m * 100 + d;
    b.time = time;
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    b.volume = 1000;
    return b;
}

// n weekday bars from Monday 2004-01-05; bar k opens at 100 + k % 20 and closes 2 above (odd
// k) or below (even k).
inline std::vector<ReaderBar> DailyBars(int n)
{
    std::vector<ReaderBar> out;
    TDateTime day = EncodeDate(2004, 1, 5);
    for (int k = 0; k < n; ++k) {
        const float open = 100.0f + static_cast<float>(k % 20);
        const float close = k % 2 ? open + 2 : open - 2;
        out.push_back(Bar(day, open, std::max(open, close) + 1, std::min(open, close) - 1, close));
        day += 1;
        // Day 7 is Saturday: after Friday 2004-01-09 the day becomes Saturday the 10th and is
        // moved on to Monday the 12th.
        if (DayOfWeek(day) == 7)
            day += 2;
    }
    return out;
}

struct ChartFixture : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMDIChild> chart;
    std::vector<std::string> boxes;
    std::string line = "Test Item            TST";

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString());
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        DataType = 1;
        DataFolder = dir.path().toStdString();
        FakeSymbol() = "TST";
        ReaderTable = TReaderTable{};
        ReaderTable.OpenComm = FakeOpen;
        ReaderTable.ReadComm = FakeRead;
        ReaderTable.CloseComm = FakeClose;
        ReaderTable.Rconv = FakeRconv;
        ReaderTable.Dconv = FakeDconv;
        ReaderTable.GetSymbolA = FakeGetSymbol;
        ReaderTable.GetName = FakeGetName;
        form = std::make_unique<TMainForm>();
        MaxP = 100;
        MaxS = 20;
        form->BackgroundColor = 0;
        form->UpBarColor = 0x00FF00;
        form->DownBarColor = 0x0000FF;
        form->BarWidth = 1;
        form->Menu("PriceBox1")->SetChecked(true);
        if (!form->ItemList)
            form->ItemList = std::make_unique<TStringList>();
        form->ItemList->Add(line);
        form->ComboBox1->addItem(QString::fromStdString(line));
        form->ComboBox1->setCurrentIndex(0);
    }
    void TearDown() override
    {
        // The chart was built on a pointer to the form, so it goes first; it is null when a test
        // has reset it or never called Open.
        if (chart)
            chart->close();
        chart.reset();
        form.reset();
        ReaderTable = TReaderTable{};
        ReleaseProgram();
    }

    void Open(std::vector<ReaderBar> bars)
    {
        FakeBars() = std::move(bars);
        // The new chart is built before the assignment destroys an old one, so a test that opens
        // twice resets chart first.
        chart = std::make_unique<TMDIChild>(form.get());
        chart->setWindowTitle(QString::fromStdString(line));
        chart->resize(900, 500);
        chart->show();
        QCoreApplication::processEvents();
        chart->FormActivate(chart.get());
        ASSERT_TRUE(chart->Bars);
        Settle();
    }

    // Paints until the layout is stable and the picture on screen is current.
    void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            chart->Chart1->Repaint();
            QCoreApplication::processEvents();
        }
        // While the flag is set the chart ignores one mouse move, which would swallow a test's
        // first Move.
        chart->SkipNextMouseMove = false;
    }
    // The deep copy keeps the pixels of this moment, whatever is painted later.
    QImage Picture() const { return chart->Chart1->Picture()->copy(); }

    int BarX(int bar) const { return chart->Chart1->BottomAxis->CalcXPosValue(bar); }
    int PriceY(double price) const { return chart->Chart1->RightAxis->CalcYPosValue(price); }
    std::string Panel1() const { return form->StatusBar->Text(1); }

    void Move(int x, int y, Qt::MouseButtons buttons = Qt::NoButton,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A move names no button of its own; the held ones go in the buttons argument, and
        // sendEvent has the handler finished before it returns.
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), chart->Chart1->mapToGlobal(QPointF(x, y)),
                      Qt::NoButton, buttons, mods);
        QCoreApplication::sendEvent(chart->Chart1, &e);
    }
    void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(chart->Chart1, b, mods, QPoint(x, y));
    }
    void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(chart->Chart1, b, mods, QPoint(x, y));
    }
};

} // namespace interact_test
