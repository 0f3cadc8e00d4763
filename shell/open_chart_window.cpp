// Opening a chart window from an item line.
#include "main_form.h"

#include "chart/TMDIChild.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

void TMainForm::OpenChartWindow(const std::string &itemText)
{
    // Every caller goes on with its next step whatever happened here.
    try {
        TMDIChild::Open(*this, itemText);
    } catch (...) {
        if (MdiArea)
            MdiArea->setUpdatesEnabled(true);
    }
}

QMdiSubWindow *TMainForm::FirstChart()
{
    QApplication::processEvents();
    std::vector<QMdiSubWindow *> children = MDIChildren();
    return children.empty() ? nullptr : children.front();
}
