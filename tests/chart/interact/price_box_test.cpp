// The price box and the DDS callout on a loaded chart: the text for the price-box bar, its
// movement with the keys, what the picture shows, and the callout from the DDS entry on.
#include "chart/contract_price.h"
#include "chart/kinds.h"
#include "interact_support.h"

using namespace charting;
using namespace interact_test;

namespace
{

// Fixture for the price box and DDS tests. Its Expected rebuilds the box text from the bar series
// without calling the window's own code, so comparing the two is a real check, and Key moves the
// box the way a user would.
struct PriceBox : ChartFixture {
    // Goes back from the given bar to the nearest earlier one with a close above zero, so blank
    // bars are skipped, and appends the change between the two closes. The walk ends at bar 1 and
    // never reads bar 0, so bar 1 itself gets no change line. It does not look at whether the
    // given bar is blank, so use it only for bars that have a close.
    std::string Expected(int bar)
    {
        const TMyCandleSeries &b = *chart->Bars;
        auto r = [](double v) { return std::to_string(FakeRconv(0, v)); };
        std::string t = DateToStr(std::stod(b.XLabel(bar))) + "\rO = " + r(b.OpenValues[bar]) +
                        "\rH = " + r(b.HighValues[bar]) + "\rL = " + r(b.LowValues[bar]) +
                        "\rC = " + r(b.CloseValues[bar]);
        for (int k = bar - 1; k >= 1; --k)
            if (b.CloseValues[k] > 0) {
                t += "\r    " +
                     std::to_string(FakeRconv(0, b.CloseValues[bar]) -
                                    FakeRconv(0, b.CloseValues[k])) +
                     " ";
                break;
            }
        return t;
    }
    // Sends the key to the chart widget itself, then runs the event loop and settles, so the
    // caller reads PriceBoxBar and the text after the move has taken effect.
    void Key(int key)
    {
        QTest::keyClick(chart->Chart1, static_cast<Qt::Key>(key));
        QCoreApplication::processEvents();
        Settle();
    }
};

} // namespace

TEST_F(PriceBox, ShowsThePriceBoxBarAndFollowsTheKeys)
{
    Open(DailyBars(200));
    const int last = chart->PriceBoxBar;
    // Bar 199 is the last one with prices, not the last slot: blank future bars follow it in the
    // series. The check is fatal because the lines below index the series with this number.
    ASSERT_EQ(last, 199);
    EXPECT_EQ(chart->ChartTool5->Text(), Expected(last));
    EXPECT_TRUE(chart->ChartTool5->Active());
    const TRect r = chart->Chart1->ChartRect();
    EXPECT_EQ(chart->ChartTool5->Shape.Left, r.Left);
    EXPECT_EQ(chart->ChartTool5->Shape.Top, r.Top);

    Key(Qt::Key_Left);
    EXPECT_EQ(chart->PriceBoxBar, last - 1);
    EXPECT_EQ(chart->ChartTool5->Text(), Expected(last - 1));
    // The change is the difference of the two integer forms: bar 198 closes 2 below its open
    // (118 - 2), bar 197 at 117 + 2.
    EXPECT_NE(chart->ChartTool5->Text().find("\r    -300 "), std::string::npos)
        << chart->ChartTool5->Text();
}

TEST_F(PriceBox, IsVisibleWithAContrastingCursorLine)
{
    Open(DailyBars(200));
    // Counting 40 bars from the axis minimum places the box relative to the visible range,
    // whichever bar that range starts at.
    chart->PriceBoxBar = static_cast<int>(chart->Chart1->BottomAxis->Minimum()) + 40;
    Settle();
    const QImage img = Picture();
    const TRect box = chart->ChartTool5->Bounds();
    ASSERT_GT(box.Width(), 10);
    ASSERT_GT(box.Height(), 40);
    // The box shows on the black background: white ground with black text.
    int white = 0, black = 0;
    // One pixel is left out on each side so that the frame of the box cannot be counted as ground
    // or text.
    for (int y = box.Top + 1; y < box.Bottom - 1; ++y)
        for (int x = box.Left + 1; x < box.Right - 1; ++x) {
            // The mask drops the alpha byte. Opaque black is 0xFF000000 as a QRgb and would not
            // compare equal to 0 without it.
            const QRgb c = img.pixel(x, y) & 0xFFFFFF;
            white += c == 0xFFFFFF;
            black += c == 0;
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
    // The cursor line is white below the box, where nothing else is drawn.
    const int x = chart->Chart1->BottomAxis->CalcXPosValue(chart->PriceBoxBar);
    const TRect r = chart->Chart1->ChartRect();
    int lit = 0;
    for (int y = box.Bottom + 2; y < r.Bottom; ++y)
        lit += (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(lit, 0);
}

TEST_F(PriceBox, NothingChangesWhenOffOrAtBarZeroAndNoChangeLineForBarOne)
{
    Open(DailyBars(200));
    // A text that UpdatePriceBox would not produce: if it is still there after the call, the call
    // left the box alone.
    chart->ChartTool5->SetText("kept");
    form->Menu("PriceBox1")->SetChecked(false);
    chart->UpdatePriceBox();
    EXPECT_EQ(chart->ChartTool5->Text(), "kept");
    // Switched on again first, so that bar zero is the only reason left for the text to stay.
    form->Menu("PriceBox1")->SetChecked(true);
    chart->PriceBoxBar = 0;
    chart->UpdatePriceBox();
    EXPECT_EQ(chart->ChartTool5->Text(), "kept");
    chart->PriceBoxBar = 1;
    chart->UpdatePriceBox();
    EXPECT_EQ(chart->ChartTool5->Text(), Expected(1));
    // Checked apart from Expected, so the two cannot agree on a wrong line. A return followed by
    // four spaces marks the change line; the price lines have a letter straight after the return.
    EXPECT_EQ(chart->ChartTool5->Text().find("\r    "), std::string::npos);
    // A blank future bar gets its O, H, L, C lines but no change.
    chart->PriceBoxBar = chart->Bars->Count() - 1;
    chart->UpdatePriceBox();
    EXPECT_EQ(chart->ChartTool5->Text().find("\r    "), std::string::npos);
    EXPECT_NE(chart->ChartTool5->Text().find("\rC = 0"), std::string::npos);
}

TEST_F(PriceBox, IntradayTimeAndStudyAndSystemLinesInTheirOrder)
{
    // The rows go in out of order, and Stop2 has a lower order than Stop1 (110 against 150) but a
    // box order of 160. The text expected below has Stop1 before Stop2, so a box order other than
    // zero takes the place of the order, while zero falls back to it: MA 20, Stop1 150, Stop2 160.
    for (auto [name, order, boxOrder] :
         {std::tuple{"Stop2", 110.0, 160.0}, std::tuple{"MA", 20.0, 0.0},
          std::tuple{"Stop1", 150.0, 0.0}, std::tuple{"Failing", 30.0, 0.0}}) {
        StudyKind k;
        k.name = name;
        k.order = order;
        k.priceBoxOrder = boxOrder;
        const std::string n = name;
        // The name is captured by value because the row outlives this pass of the loop.
        k.priceBox = [n](TMDIChild &, int) -> std::string {
            if (n == "Failing")
                throw std::runtime_error("no value");
            return "\r" + n;
        };
        InstallStudyKind(std::move(k));
    }
    InstalledChartHandlers().PriceBoxSystemLines = [](TMDIChild &, int) {
        return std::string("\r \r TCI System");
    };
    Open(DailyBars(200));
    chart->IntraDay = true;
    // One time per slot of the series, so that any bar number is a valid index. The value is hours
    // times 100 plus minutes: 930 shows as 09:30.
    chart->BarTimes = std::make_unique<std::vector<int>>(chart->Bars->Count(), 930);
    chart->PriceBoxBar = 150;
    chart->UpdatePriceBox();
    const std::string text = chart->ChartTool5->Text();
    const std::string date = DateToStr(std::stod(chart->Bars->XLabel(150)));
    // The time line is 10 characters long: the return, four for "T = " and five for "09:30".
    EXPECT_EQ(text.substr(0, date.size() + 10), date + "\rT = 09:30");
    // Searching for one unbroken string proves the order and also that the throwing study added
    // nothing between MA and Stop1 and did not stop the lines after it.
    EXPECT_NE(text.find("\rMA\rStop1\rStop2\r \r TCI System"), std::string::npos) << text;
    // The handler table is shared by the whole program, so these lines would otherwise turn up in
    // the boxes of later tests.
    InstalledChartHandlers().PriceBoxSystemLines = nullptr;
}

TEST_F(PriceBox, DdsCalloutFromTheEntryBarOnInTheColourOfTheEquity)
{
    int entryBar = 150;
    InstalledChartHandlers().DDSEntry = [&](TMDIChild &, double &price, int &bar) {
        price = 101.5;
        bar = entryBar;
        return true;
    };
    Open(DailyBars(200));
    chart->DDSOn = true;
    // Zero is the edge of the colour rule: it still gives green, and one cent below it gives red
    // further down.
    chart->ZarvoPlusSummary.OpenEquity = 0;
    TAnnotationTool &callout = *chart->DDSAnnotationCallout;
    chart->PriceBoxBar = 150;
    chart->UpdatePriceBox();
    ASSERT_TRUE(callout.Active());
    const std::string date = DateToStr(std::stod(chart->Bars->XLabel(150)));
    EXPECT_EQ(callout.Text(), "DDS  " + date + "\rEq   $0.00  ");
    EXPECT_EQ(callout.Shape.Font.Color, RGB(0, 128, 0));
    // The box as drawn, in the callout's own font, with its right and bottom edges on the
    // price pane's, at every size of the window and with the chart's font changed.
    for (const QSize size : {QSize(1600, 1000), QSize(900, 600), QSize(620, 380), QSize(420, 300)})
        for (const int canvasSize : {8, 14}) {
            SCOPED_TRACE(std::to_string(size.width()) + " " + std::to_string(canvasSize));
            chart->resize(size);
            Settle();
            // Set after Settle and directly before the update, so the callout is measured while
            // the canvas holds this foreign size.
            chart->Chart1->Canvas->Font.Size = canvasSize;
            chart->UpdatePriceBox();
            ASSERT_TRUE(callout.Active());
            const TRect r = chart->Chart1->ChartRect();
            const TRect box = callout.CalcBounds();
            EXPECT_EQ(box.Right, r.Right);
            EXPECT_EQ(box.Bottom,
                      chart->Chart1->LeftAxis->CalcYPosValue(chart->Chart1->LeftAxis->Minimum()));
        }
    chart->resize(900, 500);
    Settle();

    chart->ZarvoPlusSummary.OpenEquity = -0.01;
    chart->UpdatePriceBox();
    EXPECT_EQ(callout.Shape.Font.Color, RGB(255, 0, 0));
    EXPECT_EQ(callout.Text(), "DDS  " + date + "\rEq   ($0.01)  ");

    // One bar before the entry at 150. Hiding covers three things: the tool is inactive, its text
    // is empty and its pointer is invisible.
    chart->PriceBoxBar = 149;
    chart->UpdatePriceBox();
    EXPECT_FALSE(callout.Active());
    EXPECT_EQ(callout.Text(), "");
    EXPECT_FALSE(callout.Callout.Visible);
    // Without the DDS system the callout stays hidden.
    chart->DDSOn = false;
    // Bar 160 lies after the entry, so only the DDSOn flag can keep the callout hidden here.
    chart->PriceBoxBar = 160;
    chart->UpdatePriceBox();
    EXPECT_FALSE(callout.Active());
    // The lambda refers to the local entryBar, so it must not stay installed beyond this test.
    InstalledChartHandlers().DDSEntry = nullptr;
}

TEST(MoneyText, Amounts)
{
    EXPECT_EQ(chart::MoneyText(0), "$0.00");
    EXPECT_EQ(chart::MoneyText(1234.5), "$1,234.50");
    EXPECT_EQ(chart::MoneyText(-12), "($12.00)");
    EXPECT_EQ(chart::MoneyText(1234567.891), "$1,234,567.89");
    // The sign is judged after rounding to cents: -0.001 becomes zero and gets no parentheses.
    EXPECT_EQ(chart::MoneyText(-0.001), "$0.00");
}

// In a window too narrow for the whole title, the title is cut from its end: its start, the
// item's name, shows at the left edge.
TEST_F(PriceBox, ANarrowWindowCutsTheTitleFromItsEnd)
{
    Open(DailyBars(200));
    ASSERT_FALSE(chart->Chart1->Title.Text.empty());
    EXPECT_EQ(chart->Chart1->Title.Text[0].rfind("Test Item", 0), 0u);
    for (const int width : {900, 300}) {
        SCOPED_TRACE(width);
        chart->resize(width, 400);
        Settle();
        const QImage img = Picture();
        const TRect r = chart->Chart1->ChartRect();
        // Taken from the middle of the second pixel row, as the colour that counts as empty in the
        // scan below.
        const QRgb ground = img.pixel(img.width() / 2, 1) & 0xFFFFFF;
        int left = img.width();
        // Finds the leftmost pixel that differs from the ground, looking only at rows above the
        // chart pane so that axes and candles do not count.
        for (int y = 0; y < r.Top - 2; ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != ground)
                    left = std::min(left, x);
        if (width == 300)
            EXPECT_LT(left, 8) << "the title's start is cut";
        else
            EXPECT_GT(left, 20) << "a title that fits stays centred";
    }
}
