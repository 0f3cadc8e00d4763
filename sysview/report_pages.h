#pragma once
// The printed page of a system report: a boxed pair of lines per item in four columns under a
// header with the report's title, the dates and the page number, and the total open equity.
#include "reporting/report.h"
#include "sysview/report_items.h"

#include <memory>
#include <string>
#include <vector>

namespace sysview
{

struct ReportPageData {
    ReportKind kind = ReportKind::Tci;
    std::vector<ReportItem> items; // the collected items, in combo-box order
    TDateTime today = 0;
    TDateTime reportDate = 0;
    // Empty for a complete run; else why collecting stopped and which items were skipped,
    // printed at the top of every page.
    std::string incomplete;
};

// The report over `data` (kept by reference: it must outlive the report). Every run of the
// report starts again at the first item.
std::unique_ptr<reporting::Report> MakeReportPage(const ReportPageData &data);

// The page's title line and the report's print-job name.
std::string ReportHeading(ReportKind kind);
std::string ReportJobName(ReportKind kind);

} // namespace sysview
