// Opening a chart window from an item line.
#include "command_table.h"
#include "main_form.h"
#include "ui/application.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

void TMainForm::OpenChartWindow(const std::string &itemText)
{
    const ChartWindowFactory &open = InstalledChartWindowFactory();
    if (!open)
        return;
    // Every caller goes on with its next step whatever happened here.
    try {
        open(*this, itemText);
    } catch (const std::exception &) {
        if (MdiArea)
            MdiArea->setUpdatesEnabled(true);
    }
    PostMenuUpdate();
}

QMdiSubWindow *TMainForm::FirstChart()
{
    ProcessMessages();
    std::vector<QMdiSubWindow *> children = MDIChildren();
    return children.empty() ? nullptr : children.front();
}
