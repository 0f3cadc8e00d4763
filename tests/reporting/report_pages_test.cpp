// The system report lines formatted from system records, and the report pages written to PDF
// and read back with pdftotext: title, columns, every line, page numbers, the total, and the
// notice of a run that stopped early.
#include "core/datetime.h"
#include "core/files.h"
#include "reporting/report.h"
#include "sysview/report_items.h"
#include "sysview/report_pages.h"
#include "tests/reporting/pdf_text.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
using namespace sysview;

// Builds the chart side of a report line without a real chart. The default of one contract makes a
// line's equity equal to the raw OpenEquity, and passing 2 shows the multiplication.
ReportChartValues Values(const std::string &symbol, double contracts = 1)
{
    ReportChartValues v;
    v.comboLine = "Light Crude Oil      CL";
    v.lastClose = 42.5;
    v.contracts = contracts;
    // Prices become integers in thousandths, rounded rather than truncated, so 39.5 gives 39500
    // and a product landing just under a whole number is not cut down by one.
    v.units = [](double p) { return static_cast<int>(std::lround(p * 1000)); };
    v.contractPrice = [symbol](int value) {
        // Whole points and thousandths are split by a dash, and the fraction is padded to three
        // digits: 101500 gives 101-500 and 100005 gives 100-005. Other symbols show the plain
        // integer.
        if (symbol == "US")
            return std::to_string(value / 1000) + "-" +
                   (value % 1000 < 100 ? std::string("0") : "") +
                   (value % 1000 < 10 ? std::string("0") : "") + std::to_string(value % 1000);
        return std::to_string(value);
    };
    return v;
}

// One running total goes through the calls in order, so the expected sums depend on the order of
// the items. The zeroed record stands for a system with no position.
TEST(ReportItemsTest, TciTextsFlagsAndTotals)
{
    double total = 0;
    TciSystemResult flat{};
    flat.EntryDate = EncodeDate(2004, 3, 1);
    flat.OpenEquity = 100;
    ReportItem a = FormatTciItem(Values("CL", 2), flat, total);
    EXPECT_EQ(a.LineText, " Light Crude Oil      CL");
    EXPECT_EQ(a.PositionText, " Position   : None");
    EXPECT_EQ(a.EntryText, " Buy/Sell : None");
    EXPECT_EQ(a.StopText, " ");
    EXPECT_EQ(a.EntryDateText, " Entry Date : " + DateToStr(flat.EntryDate));
    EXPECT_EQ(a.CloseText, " Close : 42500");
    EXPECT_TRUE(a.Flat);
    // The formatter adds to the caller's total: 100 of open equity times 2 contracts.
    EXPECT_EQ(total, 200);

    TciSystemResult held{};
    held.Position = 1;
    held.EntryPrice = 40;
    held.Sar = 39;
    held.ReportStop = 39.5;
    held.OpenEquity = 1250.5;
    held.TrendResumed = true;
    ReportItem b = FormatTciItem(Values("CL", 2), held, total);
    EXPECT_EQ(b.PositionText, " Position   : Long  2");
    EXPECT_EQ(b.EntryText, " Entry : 40000");
    // TrendResumed takes precedence: the cancel text replaces the stop price although Sar and
    // ReportStop are both set.
    EXPECT_EQ(b.StopText, " Cancel Stop");
    EXPECT_EQ(b.TradeEqText, " Trade EQ : $2,501.00");
    // Total is the running sum after this item, not its own share: 200 from the flat item plus
    // 1250.5 * 2 = 2501.
    EXPECT_EQ(b.Total, 2701);
    held.TrendResumed = false;
    held.Position = -1;
    // A short position is closed by buying, hence the Buy Stop wording. The price comes from
    // ReportStop (39.5), not from Sar (39).
    EXPECT_EQ(FormatTciItem(Values("CL"), held, total).StopText, " Buy Stop : 39500");
    // A zero Sar means there is no stop to show, even though ReportStop still holds 39.5.
    held.Sar = 0;
    EXPECT_EQ(FormatTciItem(Values("CL"), held, total).StopText, " ");
}

TEST(ReportItemsTest, ZarvoPlusPlainAndParabolicAndJolv)
{
    double total = 0;
    ZarvoPlusSummary z{};
    z.Position = -1;
    z.Stop = 101.5;
    z.StopIfSet = 101.5;
    z.EntryPrice = 100.25;
    z.NewSignal = 1;
    ParaZarvoPlusState para{};
    ReportItem a = FormatZarvoPlusItem(Values("US"), z, para, false, total);
    EXPECT_EQ(a.PositionText, " Position : Short 1");
    EXPECT_EQ(a.StopText, " Buy Stop : 101-500");
    EXPECT_EQ(a.EntryText, " Entry : 100-250");
    EXPECT_TRUE(a.NewSignal);
    EXPECT_TRUE(a.StopDiffers); // the empty parabolic state has no stop
    // Parabolic: flat by the SAR while Zarvo Plus is long, the pending order is the SAR.
    z.Position = 1;
    para.Direction = 0;
    para.Sar = 99;
    // With the flag set, the position comes from para.Direction, so the line is flat although
    // z.Position is 1, and the entry text offers Sar 99 as a buy at 99000.
    ReportItem b = FormatZarvoPlusItem(Values("CL"), z, para, true, total);
    EXPECT_EQ(b.PositionText, " Position : None");
    EXPECT_EQ(b.EntryText, " Buy  : 99000");
    EXPECT_TRUE(b.Flat);
    // The same records with the flag off follow z.Position again, which shows that the flag alone
    // picks the source.
    EXPECT_EQ(FormatZarvoPlusItem(Values("CL"), z, para, false, total).PositionText,
              " Position : Long  1");

    SystemSummary s{};
    // ShownText is a printf-style pattern whose number is ShownPrice in chart units, so 1 appears
    // as 1000. It is used only once there is a position; until then the entry reads None.
    std::strcpy(s.ShownText, "Entry = %ld ");
    s.ShownPrice = 1;
    s.Stop = 2;
    ReportItem j = FormatJolvItem(Values("CL"), s, total);
    EXPECT_EQ(j.EntryDateText, " Entry Date : None");
    EXPECT_EQ(j.PositionText, " Position : None");
    EXPECT_EQ(j.EntryText, "Entry : None");
    EXPECT_EQ(j.StopText, " Stop: 2000");
    s.Position = 1;
    s.StopYear = 2004;
    s.StopMonth = 2;
    s.StopDay = 30;
    // February 30 does not exist, so building the entry date from the StopYear, StopMonth and
    // StopDay fields throws. The flat call above got by with those fields at zero because its date
    // text is just None.
    EXPECT_THROW(FormatJolvItem(Values("CL"), s, total), std::exception);
    s.StopDay = 27;
    ReportItem k = FormatJolvItem(Values("CL"), s, total);
    EXPECT_EQ(k.EntryText, "Entry = 1000 ");
    EXPECT_EQ(k.PositionText, " Position : Long 1");
    EXPECT_EQ(k.EntryDateText, " Entry Date : " + DateToStr(EncodeDate(2004, 2, 27)));
}

// Counts occurrences by restarting one character after each hit, so overlapping matches count too:
// "aa" is found twice in "aaa".
size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ReportPagesTest, PdfHoldsTitleColumnsEveryLineAndPageNumbers)
{
    // The directory and the PDFs in it are removed when this object goes out of scope, so it has
    // to outlive every write and read below.
    QTemporaryDir dir;
    ReportPageData data;
    data.kind = ReportKind::Tci;
    data.today = EncodeDate(2005, 6, 1);
    data.reportDate = EncodeDate(2005, 5, 31);
    double total = 0;
    const int lines = 120; // more than one page holds
    for (int i = 0; i < lines; ++i) {
        TciSystemResult r{};
        r.OpenEquity = 10;
        ReportChartValues v = Values("CL");
        // Starting at 1000 keeps all numbers four digits long, so no label is a prefix of another.
        // Counting from 0 would let "Item 1" also match "Item 10" and break the exactly-once
        // check.
        v.comboLine = "Item " + std::to_string(1000 + i);
        data.items.push_back(FormatTciItem(v, r, total));
    }
    auto report = MakeReportPage(data);
    const std::string path = dir.path().toStdString() + "/report.pdf";
    std::string error;
    ASSERT_TRUE(reporting::WritePdf(*report, path, error)) << error;
    const std::string text = PdfText(path);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(Count(text, "THE TCI TRADING SYSTEM"), 2u);
    EXPECT_NE(text.find("Todays Date " + DateToStr(data.today) + " - Report Date " +
                        DateToStr(data.reportDate)),
              std::string::npos);
    for (const char *col : {"(1)", "(2)", "(3)", "(4)"})
        EXPECT_NE(text.find(col), std::string::npos) << col;
    for (int i = 0; i < lines; ++i)
        EXPECT_EQ(Count(text, "Item " + std::to_string(1000 + i)), 1u) << i;
    // FormatTciItem puts three spaces before this colon, so the match relies on runs of spaces
    // being reduced to one in the extracted text.
    EXPECT_EQ(Count(text, "Position : None"), static_cast<size_t>(lines));
    const size_t pages = Count(text, "Page No:");
    EXPECT_GE(pages, 2u);
    // The page count comes from the text itself, and each number from 1 up to it must appear. The
    // newline after the number keeps page 1 from being satisfied by page 10.
    for (size_t p = 1; p <= pages; ++p)
        EXPECT_NE(text.find("Page No: " + std::to_string(p) + "\n"), std::string::npos) << p;
    // 120 items of 10 with one contract each. The page data is given no separate total, so the
    // figure has to come from the items.
    EXPECT_NE(text.find("Current Open EQ : $1,200.00"), std::string::npos);
    EXPECT_EQ(text.find("INCOMPLETE"), std::string::npos);
    // Every run starts again at the first item.
    ASSERT_TRUE(reporting::WritePdf(*report, path, error)) << error;
    // The second run writes to the same path. Resuming after the last item would give 0 here, and
    // appending to the old file would give 2.
    EXPECT_EQ(Count(PdfText(path), "Item 1000"), 1u);
}

TEST(ReportPagesTest, EmptyAndIncompleteReports)
{
    QTemporaryDir dir;
    ReportPageData data;
    data.kind = ReportKind::ParabolicZarvoPlus;
    data.incomplete = "INCOMPLETE REPORT - collecting stopped at Gold: No data found";
    auto report = MakeReportPage(data);
    const std::string path = dir.path().toStdString() + "/empty.pdf";
    std::string error;
    ASSERT_TRUE(reporting::WritePdf(*report, path, error)) << error;
    const std::string text = PdfText(path);
    EXPECT_NE(text.find("THE PARABOLIC ZARVO PLUS TRADING SYSTEM"), std::string::npos);
    // Neither date was set, so the page is expected to print day number 0 instead of failing.
    EXPECT_NE(text.find("Report Date " + DateToStr(0)), std::string::npos);
    EXPECT_NE(text.find("INCOMPLETE REPORT - collecting stopped at Gold: No data found"),
              std::string::npos);
    EXPECT_NE(text.find("Current Open EQ : $0.00"), std::string::npos);
    // With no items there is still exactly one page, carrying the title, the notice and a zero
    // total.
    EXPECT_EQ(Count(text, "Page No:"), 1u);
    // A file that cannot be written is an error, not a report.
    EXPECT_FALSE(reporting::WritePdf(*report, dir.path().toStdString() + "/no/such/x.pdf", error));
    // The parent directories are missing, and the writer must report that through error as well as
    // by returning false.
    EXPECT_FALSE(error.empty());
}

} // namespace
