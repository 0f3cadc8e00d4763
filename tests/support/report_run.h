// A system report run to its end through its dialog, for tests that read what it collected: the
// answer for the modal hook that shows the dialog, presses its Run button and keeps the page
// data; the report pages themselves are not shown.
#pragma once

#include "commands/report_commands.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace fixture
{

inline std::function<int(QDialog &)> CollectReport(sysview::ReportPageData &page)
{
    return [&page](QDialog &d) {
        auto *driver = dynamic_cast<commands::SystemReportDriver *>(&d);
        if (!driver)
            return 0;
        driver->FormShow();
        driver->ShowReport = [](const reporting::Report &) {};
        QTest::mouseClick(driver->Button1, Qt::LeftButton);
        page = driver->Page;
        return 0;
    };
}

} // namespace fixture
