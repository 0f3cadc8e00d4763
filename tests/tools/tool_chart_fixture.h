#pragma once
// A chart window off screen with daily bars from a fake reader, for placing, drawing and
// storing drawing tools: pixels of prices and bars, mouse events for the tool rows, a grab of
// what the chart shows, and a close and reopen that goes through the chart INI.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/kinds.h"
#include "core/datetime.h"
#include "core/files.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/fake_bars.h"
#include "tests/support/program_test.h"
#include "tools/all_tools.h"
#include "ui/messagebox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tool_test
{
using fake_bars::gBars;
// n weekday bars from 2004-01-05, prices rising from 100 to 100 + n / 2 and back.
inline std::vector<ReaderBar> DailyBars(int n)
{
    std::vector<ReaderBar> out;
    TDateTime day = EncodeDate(2004, 1, 5);
    for (int k = 0; k < n; ++k) {
        ReaderBar b{};
        int y, m, d;
        DecodeDate(day, y, m, d);
        b.year = y;
        b.month = m;
        b.day = d;
        b.date = y * 10000 + m * 100 + d;
        const float mid = 100.0f + static_cast<float>(k < n / 2 ? k : n - k) * 0.5f;
        b.open = mid;
        b.high = mid + 1;
        b.low = mid - 1;
        b.close = mid + (k % 2 ? 0.5f : -0.5f);
        b.volume = 1000;
        out.push_back(b);
        day += 1;
        if (DayOfWeek(day) == 7)
            day += 2;
    }
    return out;
}

inline const QColor kToolColour(0, 255, 255); // clAqua as the tools' colour
inline constexpr int kToolColourRef = 0xFFFF00;

struct ToolChart : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMDIChild> chart;
    std::vector<MessageBoxRequest> boxes;
    const std::string line = "Test Item            TST";
    int bars = 200;

    void SetUp() override
    {
        PrepareProgram(dir.path().toStdString());
        ResetLevelTables();
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            boxes.push_back(r);
            return IDOK;
        });
        DataType = 1;
        DataFolder = dir.path().toStdString();
        ReaderTable = TReaderTable{};
        fake_bars::Bind(ReaderTable);
        form = std::make_unique<TMainForm>();
        MaxP = 100;
        MaxS = 20;
        form->BackgroundColor = 0;
        form->FibPriceColor = form->FibPriceExtColor = form->FibAppColor = kToolColourRef;
        if (!form->ItemList)
            form->ItemList = std::make_unique<TStringList>();
        form->ItemList->Add(line);
        form->ComboBox1->addItem(QString::fromStdString(line));
        form->ComboBox1->setCurrentIndex(0);
        TciReportRunning = ZarvoPlusReportRunning = JolvReportRunning = false;
        Open();
    }
    void TearDown() override
    {
        if (chart)
            chart->close();
        chart.reset();
        form.reset();
        ReaderTable = TReaderTable{};
        SetModalDialogHook(nullptr);
        ReleaseProgram();
    }

    void Open() { OpenOn(DailyBars(bars)); }
    // Opens the chart on `barsOf`, in `period` when one is given ("~W", "~D").
    void OpenOn(std::vector<ReaderBar> barsOf, std::optional<std::string> period = std::nullopt)
    {
        if (period)
            form->PendingPeriod = *period;
        gBars = std::move(barsOf);
        chart = std::make_unique<TMDIChild>(form.get());
        chart->setWindowTitle(QString::fromStdString(line));
        chart->resize(900, 500);
        chart->show();
        QCoreApplication::processEvents();
        chart->FormActivate(chart.get());
        ASSERT_TRUE(chart->Bars);
        Paint();
    }
    // Closes the chart (which writes its chart INI) and opens it again.
    void Reopen() { ReopenOn(DailyBars(bars)); }
    void ReopenOn(std::vector<ReaderBar> barsOf, std::optional<std::string> period = std::nullopt)
    {
        chart->close();
        chart.reset();
        QCoreApplication::processEvents();
        OpenOn(std::move(barsOf), std::move(period));
    }

    void Paint()
    {
        for (int i = 0; i < 3; ++i) {
            chart->Chart1->Repaint();
            QCoreApplication::processEvents();
        }
    }
    QImage Grab()
    {
        Paint();
        return chart->Chart1->grab().toImage();
    }

    const ToolKind &Kind(const char *countKey)
    {
        const ToolKind *k = FindToolKind(countKey);
        EXPECT_TRUE(k);
        return *k;
    }
    // Pixels of a bar position and a price.
    int XOf(double bar) const { return chart->Chart1->BottomAxis->CalcXPosValue(bar); }
    int YOf(double price) const { return chart->Chart1->RightAxis->CalcYPosValue(price); }
    int Right() const
    {
        return chart->Chart1->BottomAxis->CalcXPosValue(chart->Chart1->BottomAxis->Maximum());
    }
    double FirstBar() const { return chart->Chart1->BottomAxis->Minimum(); }

    bool Mouse(const ToolKind &k, ChartMouse::Phase phase, int x, int y,
               charting::TMouseButton button = charting::mbLeft)
    {
        ChartMouse m;
        m.phase = phase;
        m.button = button;
        m.x = x;
        m.y = y;
        return k.place(*chart, m);
    }
    // One point placed: press, drag by (dx, dy), release there.
    void Click(const ToolKind &k, int x, int y, int dx = 0, int dy = 0)
    {
        EXPECT_TRUE(Mouse(k, ChartMouse::Down, x, y));
        if (dx || dy) {
            EXPECT_TRUE(Mouse(k, ChartMouse::Move, x + dx, y + dy));
        }
        EXPECT_TRUE(Mouse(k, ChartMouse::Up, x + dx, y + dy));
    }

    // The number of pixels of the tools' colour along row y from x0 to x1 (exclusive).
    static int Run(const QImage &img, int y, int x0, int x1)
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            if (img.pixelColor(x, y) == kToolColour)
                ++n;
        return n;
    }
};
} // namespace tool_test
