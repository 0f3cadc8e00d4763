// Opening a chart window from an item line.
#include "main_form.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

void TMainForm::OpenChartWindow(const std::string &itemText)
{
    // The chart window class arrives with the chart document; until then no window opens.
    (void)itemText;
}

QMdiSubWindow *TMainForm::FirstChart()
{
    QApplication::processEvents();
    std::vector<QMdiSubWindow *> children = MDIChildren();
    return children.empty() ? nullptr : children.front();
}
