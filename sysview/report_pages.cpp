/*
 * Builds a report whose headers and summary are filled at once and whose item lines are produced
 * on demand while it prints. A callback delivers one item per call as two bands, and a row counter
 * shared with the reset callback tells which item is next. The items are reached through a pointer
 * to the caller's data, while the counter lives as long as the callbacks that hold it.
 */
#include "report_pages.h"

#include "chart/contract_price.h"

namespace sysview
{
namespace
{
const QColor kRed(255, 0, 0), kBlack(0, 0, 0), kGreen(0, 128, 0);

// Width, alignment, weight and colour keep the cell's defaults; callers change what they need
// afterwards.
reporting::Cell At(double x, const std::string &text, bool rule = false)
{
    reporting::Cell c;
    c.x = x;
    c.text = text;
    c.leftRule = rule;
    return c;
}

struct PageState {
    const ReportPageData *data = nullptr;
    size_t row = 0;
};
} // namespace

std::string ReportHeading(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Tci:
        return "THE TCI TRADING SYSTEM";
    case ReportKind::ZarvoPlus:
        return "THE ZARVO PLUS TRADING SYSTEM";
    case ReportKind::ParabolicZarvoPlus:
        return "THE PARABOLIC ZARVO PLUS TRADING SYSTEM";
    case ReportKind::Jolv:
        return "THE JOLV Theory System TRADING SYSTEM";
    }
    // Reached by a value outside the enumerators; the same holds for the job name below.
    return {};
}

std::string ReportJobName(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Tci:
        return "TCI Trading System";
    // Both Zarvo Plus kinds print under one job name, and the heading on the page tells them
    // apart.
    case ReportKind::ZarvoPlus:
    case ReportKind::ParabolicZarvoPlus:
        return "Zarvo Plus Trading System";
    case ReportKind::Jolv:
        return "Jolv Trading System";
    }
    return {};
}

std::unique_ptr<reporting::Report> MakeReportPage(const ReportPageData &data)
{
    auto report = std::make_unique<reporting::Report>();
    report->title = ReportJobName(data.kind);

    reporting::Band &header = report->pageHeader;
    header.height = 15.6;
    header.frameTop = header.frameBottom = header.frameLeft = header.frameRight = true;
    header.frameWidth = 0.5;
    reporting::Cell title = At(0, ReportHeading(data.kind));
    title.points = 10;
    title.bold = true;
    title.align = reporting::Cell::Centre;
    header.cells.push_back(title);
    // The cells are given no vertical position, so leading line breaks move the text down: two put
    // the dates under the title, four put the notice under the dates.
    reporting::Cell dates = At(0, "\n\nTodays Date " + DateToStr(data.today) +
                                      "   -   Report Date " + DateToStr(data.reportDate));
    dates.bold = true;
    dates.align = reporting::Cell::Centre;
    header.cells.push_back(dates);
    reporting::Cell pageLabel = At(158.2, "Page No:");
    pageLabel.bold = true;
    pageLabel.width = 17;
    header.cells.push_back(pageLabel);
    // The text stays empty because the pageNumber flag marks the cell for the number of the page.
    reporting::Cell page = At(175.4, "");
    page.pageNumber = true;
    page.bold = true;
    page.align = reporting::Cell::Right;
    page.width = 12;
    header.cells.push_back(page);
    if (!data.incomplete.empty()) {
        // In the page header, so that no page of the report reads as complete.
        reporting::Cell notice = At(0, "\n\n\n\n" + data.incomplete);
        notice.bold = true;
        notice.colour = kRed;
        notice.width = 150;
        header.cells.push_back(notice);
    }

    reporting::Band &columns = report->columnHeader;
    columns.height = 5.3;
    // The first element names its type and the others follow it, as the list's element type is
    // deduced from that one.
    for (auto [x, text] : {std::pair{28.3, "(1)"}, {79.4, "(2)"}, {125.4, "(3)"}, {159.0, "(4)"}}) {
        reporting::Cell c = At(x, text);
        c.bold = true;
        columns.cells.push_back(c);
    }

    // Totals are cumulative, so the last one is the whole sum: items worth 300 and -100 carry 300
    // and 200. Calling back() on an empty list is undefined, hence the test.
    const double total = data.items.empty() ? 0 : data.items.back().Total;
    reporting::Band &summary = report->summary;
    summary.frameTop = true;
    reporting::Cell sum = At(0, "Current Open EQ : " + chart::MoneyText(total));
    sum.align = reporting::Cell::Right;
    sum.width = 190.5;
    summary.cells.push_back(sum);

    // Held by shared_ptr because the callbacks capture by copy: with a plain counter, resetting
    // one copy would not rewind the other.
    auto state = std::make_shared<PageState>();
    state->data = &data;
    report->beforePrint = [state] { state->row = 0; };
    const ReportKind kind = data.kind;
    report->needData = [state, kind](std::vector<reporting::Band> &group, int &progress) {
        const ReportPageData &d = *state->data;
        // Past the last item the callback returns false and adds no bands, which also covers an
        // empty list.
        if (state->row >= d.items.size()) {
            progress = 100;
            return false;
        }
        // The counter moves on here, so the progress below includes this item: three items give
        // 33, 66 and 100.
        const ReportItem &item = d.items[state->row++];
        progress = static_cast<int>(state->row * 100 / d.items.size());
        reporting::Band detail;
        // This band has no bottom frame and the next has no top one, so the two print as one box.
        detail.frameTop = detail.frameLeft = detail.frameRight = true;
        detail.cells = {At(0, item.LineText), At(68.8, item.EntryDateText, true),
                        At(116.9, item.CloseText, true), At(146.3, item.TradeEqText, true)};
        reporting::Band child;
        child.frameBottom = child.frameLeft = child.frameRight = true;
        reporting::Cell position = At(68.8, item.PositionText, true);
        // Jolv entry texts come without the leading space that the other formatters put in theirs.
        reporting::Cell entry =
            At(116.9, kind == ReportKind::Jolv ? " " + item.EntryText : item.EntryText, true);
        reporting::Cell stop = At(146.3, item.StopText, true);
        if (kind == ReportKind::Tci) {
            // A flat item turns its position red but not its entry.
            position.colour = item.Entered || item.Flat ? kRed : kBlack;
            entry.colour = item.Entered ? kRed : kBlack;
            stop.colour = item.StopSet || item.TrendResumed ? kRed : kBlack;
            child.cells.push_back(At(1.1, " "));
        } else if (kind != ReportKind::Jolv) {
            // Jolv items pass both branches by and keep the default colours.
            position.colour = item.NewSignal ? kRed : kBlack;
            entry.colour = item.NewSignal ? kRed : kBlack;
            // Green wins when the stop both differs and has changed.
            stop.colour = item.StopDiffers ? kGreen : item.StopChanged ? kRed : kBlack;
        }
        child.cells.push_back(position);
        child.cells.push_back(entry);
        child.cells.push_back(stop);
        // Both halves go into the group in one call, the upper one first, so the box stays in
        // order.
        group.push_back(std::move(detail));
        group.push_back(std::move(child));
        return true;
    };
    return report;
}

} // namespace sysview
