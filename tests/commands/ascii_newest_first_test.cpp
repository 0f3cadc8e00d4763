// An ASCII export written newest first, picked from the real main window's item box: the chart
// shows every bar of the file, oldest at the left, and no message.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "core/files.h"
#include "shell/data_source_dialogs.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/commands/ascii_data_fixture.h"

#include <QComboBox>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

struct AsciiNewestFirst : AsciiDataTest {
    // The item box's first line picked with the keyboard, as the user picks it; the chart it
    // opened.
    TMDIChild *PickFirstItem()
    {
        form->ComboBox1->setCurrentIndex(-1);
        form->ComboBox1->setFocus();
        QTest::keyClick(form->ComboBox1, Qt::Key_Down);
        QCoreApplication::processEvents();
        QMdiSubWindow *sub = form->MdiArea->activeSubWindow();
        return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
    }
};

// The pixels of the bars drawn in the up-bar colour (yellow on the black chart): the mean height
// of those in the leftmost and in the rightmost column that holds any.
struct BarEnds {
    double left = 0, right = 0;
    int columns = 0;
};
BarEnds EndsOfBars(const QImage &image)
{
    const auto isBar = [&image](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 150 && c.green() > 150 && c.blue() < 100;
    };
    const auto meanHeight = [&](int x) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            if (isBar(x, y)) {
                sum += y;
                ++n;
            }
        return n > 0 ? sum / n : -1.0;
    };
    BarEnds ends;
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (meanHeight(x) >= 0) {
            first = first < 0 ? x : first;
            last = x;
            ++ends.columns;
        }
    if (first >= 0) {
        ends.left = meanHeight(first);
        ends.right = meanHeight(last);
    }
    return ends;
}

} // namespace

TEST_F(AsciiNewestFirst, OpensWithEveryBarOldestAtTheLeft)
{
    // 40 weekdays from Monday 5 January 2026, each closing a dollar above the day before,
    // written from the newest down.
    constexpr int kBars = 40;
    std::vector<std::string> lines;
    TDateTime day = EncodeDate(2026, 1, 5);
    for (int k = 0; k < kBars; ++k, day += 1) {
        while (DayOfWeek(day) == 1 || DayOfWeek(day) == 7)
            day += 1;
        int y, m, d;
        DecodeDate(day, y, m, d);
        char line[96];
        const double close = 100.0 + k;
        std::snprintf(line, sizeof line, "%04d%02d%02d,%.2f,%.2f,%.2f,%.2f,1000,50\n", y, m, d,
                      close - 0.5, close + 0.75, close - 0.75, close);
        lines.insert(lines.begin(), line);
    }
    std::string file = "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n";
    for (const std::string &l : lines)
        file += l;
    AtomicWriteFile(Item("GCG27.CSV"), file);
    UseAsciiReader();
    // Select: every item ticked with All, then OK.
    Answer<TfrmSetup>([](TfrmSetup &setup) {
        QTest::mouseClick(setup.findChild<QPushButton *>(QStringLiteral("Button1")),
                          Qt::LeftButton);
        QTest::mouseClick(setup.findChild<QPushButton *>(QStringLiteral("BitBtn1")),
                          Qt::LeftButton);
        return setup.result();
    });
    Trigger("FileOpenItem");
    ASSERT_EQ(form->ComboBox1->count(), 1);

    TMDIChild *c = PickFirstItem();
    ASSERT_TRUE(c);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    // Every bar, oldest first (the closes rise from bar to bar), then the blank bars the chart
    // keeps to the right of the last.
    ASSERT_EQ(c->BarCount, kBars + MaxS);
    for (int k = 0; k < kBars; ++k)
        EXPECT_FLOAT_EQ(float(c->Bars->CloseValues[k]), float(100 + k)) << k;
    EXPECT_EQ(c->Bars->CloseValues[kBars], 0.0);

    // Drawn so: the bars climb from the left of the chart to the right.
    c->Chart1->Repaint();
    const QImage image = c->Chart1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const BarEnds ends = EndsOfBars(image);
    EXPECT_GT(ends.columns, kBars);
    EXPECT_GT(ends.left, ends.right + image.height() / 2.0)
        << "left " << ends.left << ", right " << ends.right;
}
