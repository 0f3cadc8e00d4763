// The report's progress: the value its need-data handler sets for each group (the rows taken
// over all rows, rounded down; 100 once the rows are done), and the preview, which opens first
// and then shows that value while it makes the pages, again for every run of the report.
#include "reporting/report.h"
#include "sysview/report_items.h"
#include "sysview/report_pages.h"
#include "ui/messagebox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace sysview;

ReportPageData Items(int n)
{
    ReportPageData data;
    data.kind = ReportKind::Tci;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        ReportChartValues v;
        v.comboLine = "Item " + std::to_string(i);
        v.units = [](double p) { return static_cast<int>(p); };
        v.contractPrice = [](int value) { return std::to_string(value); };
        data.items.push_back(FormatTciItem(v, TciSystemResult{}, total));
    }
    return data;
}

TEST(ReportProgressTest, EachGroupSetsTheRowsTakenOverAllRows)
{
    const struct {
        int items;
        std::vector<int> progress;
    } cases[] = {
        {3, {33, 66, 100, 100}},
        {1, {100, 100}},
        {0, {100}},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        const ReportPageData data = Items(c.items);
        auto report = MakeReportPage(data);
        for (int run = 0; run < 2; ++run) {
            std::vector<int> seen;
            QPdfWriter pdf(dir.filePath("p.pdf"));
            reporting::Print(*report, pdf, [&](int v) { seen.push_back(v); });
            EXPECT_EQ(seen, c.progress) << "run " << run;
        }
    }
}

TEST(ReportProgressTest, PreviewShowsTheProgressWhileItMakesThePages)
{
    const ReportPageData data = Items(4);
    auto report = MakeReportPage(data);
    struct Step {
        int value;
        bool visible;
    };
    std::vector<Step> steps;
    int pages = -1, finalValue = -1;
    bool previewed = false;
    SetModalDialogHook([&](QDialog &d) {
        auto *preview = dynamic_cast<QPrintPreviewDialog *>(&d);
        if (!preview)
            return 0;
        previewed = true;
        auto *bar = d.findChild<QProgressBar *>("ReportProgress");
        auto *widget = d.findChild<QPrintPreviewWidget *>();
        if (!bar || !widget)
            return 0;
        QObject::connect(bar, &QProgressBar::valueChanged, [&, bar](int v) {
            steps.push_back({v, bar->isVisible()});
        });
        // Nothing is made before the preview is on screen.
        EXPECT_EQ(widget->pageCount(), 0);
        d.show();
        QCoreApplication::processEvents();
        pages = widget->pageCount();
        // A second run (as for a printing) starts again at the first row.
        widget->updatePreview();
        finalValue = bar->value();
        d.hide();
        return 0;
    });
    reporting::Preview(*report);
    SetModalDialogHook([](QDialog &) { return 0; });

    ASSERT_TRUE(previewed);
    EXPECT_EQ(pages, 1);
    std::vector<int> values;
    for (const Step &s : steps) {
        values.push_back(s.value);
        EXPECT_TRUE(s.visible) << s.value;
    }
    EXPECT_EQ(values, (std::vector<int>{25, 50, 75, 100, 0, 25, 50, 75, 100}));
    EXPECT_EQ(finalValue, 100);
}

TEST(ReportProgressTest, PreviewOpensOverMostOfTheScreenWithThePageFittedToItsWidth)
{
    const ReportPageData data = Items(2);
    auto report = MakeReportPage(data);
    QSize size;
    double zoom = 0;
    int pages = 0;
    SetModalDialogHook([&](QDialog &d) {
        auto *widget = d.findChild<QPrintPreviewWidget *>();
        if (!widget)
            return 0;
        d.show();
        QCoreApplication::processEvents();
        size = d.size();
        zoom = widget->zoomFactor();
        pages = widget->pageCount();
        d.hide();
        return 0;
    });
    reporting::Preview(*report);
    SetModalDialogHook([](QDialog &) { return 0; });

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(size.height(), area.height() * 8 / 10) << size.width() << "x" << size.height();
    EXPECT_LE(size.height(), area.height());
    EXPECT_GE(size.width(), area.height() * 3 / 4 * 8 / 10);
    EXPECT_EQ(pages, 1);
    // A Letter page as wide as the view: at least half its size on a screen of 96 dots per
    // inch, where the preview's own size showed it at a few per cent.
    EXPECT_GE(zoom, 0.4);
}

} // namespace
