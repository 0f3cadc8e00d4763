#include "utility_dialogs.h"

#include "chart/TMDIChild.h"
#include "chart_export.h"
#include "chart_windows.h"
#include "dialogs/TAboutBox.h"
#include "dialogs/TfrmBars.h"
#include "dialogs/TfrmCalcu.h"
#include "dialogs/TfrmList.h"
#include "dialogs/TfrmManualUpdate.h"
#include "dialogs/TfrmMyCal.h"
#include "dialogs/TfrmWhatIf.h"
#include "shell/command_table.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QScrollBar>

namespace commands
{

namespace
{

constexpr int kAsciiDataType = 6;

// The extension of the files the ASCII reader lists for the options' extension code.
std::string AsciiFileExtension(int code)
{
    static const char *const kExtensions[] = {"AC9", "TXT", "PRN", "CSV", "CSF"};
    return code >= 1 && code <= 5 ? kExtensions[code - 1] : "CSV";
}

void ManualUpdate1Click(TMainForm &main)
{
    if (DataType != kAsciiDataType)
        return;
    ContractFileName.clear();
    // The file edited is the item file of the chart in front.
    if (!FirstChart(main)) {
        MessageBox("Open the chart of the item whose prices you want to edit first.",
                   "Manual Update", MB_ICONINFORMATION);
        return;
    }
    int result = 0;
    {
        TfrmManualUpdate dialog(main);
        result = dialog.ShowModal();
    }
    if (result == QDialog::Accepted)
        main.RefreashallOpenwindows1Click();
}

void CreateaContract1Click(TMainForm &main)
{
    if (DataType != kAsciiDataType)
        return;
    ContractFileName.clear();
    QFileDialog &save = SaveDialog(main);
    // The new file takes the extension of the files the item list was made of, so that the
    // item selection after the editor lists it.
    const QString extension = QString::fromStdString(AsciiFileExtension(main.AsciiExtension));
    save.setNameFilter(extension == QLatin1String("CSV")
                           ? QStringLiteral("Spreadsheet files (*.CSV)")
                           : QStringLiteral("ASCII files (*.%1)").arg(extension));
    // Titled after the kind of file it makes: only a CSV file is a spreadsheet.
    save.setWindowTitle(extension == QLatin1String("CSV")
                            ? QStringLiteral("Spreadsheet (CSV) save")
                            : QStringLiteral("ASCII (%1) save").arg(extension));
    save.setDefaultSuffix(extension);
    save.setDirectory(QFile::decodeName(DataFolder.c_str()));
    if (ExecModal(save) != QDialog::Accepted || save.selectedFiles().isEmpty())
        return;
    ContractFileName = QFile::encodeName(save.selectedFiles().front()).toStdString();
    int result = 0;
    {
        TfrmManualUpdate dialog(main);
        result = dialog.ShowModal();
    }
    // The new file joins the item list through the item selection.
    if (result == QDialog::Accepted)
        main.ToolButton1Click();
}

void StockView1Click(TMainForm &)
{
    TfrmList dialog;
    dialog.ShowModal();
}

void About1Click(TMainForm &)
{
    TAboutBox box;
    box.ShowModal();
}

void NumberofBars1Click(TMainForm &main)
{
    int result = QDialog::Rejected;
    {
        TfrmBars dialog(main);
        result = dialog.ShowModal();
    }
    // A cancelled dialog stored nothing, and the charts stay as they are.
    if (result == QDialog::Accepted)
        ForEveryChart(main, [](TMDIChild &c) { c.RecalcChart(nullptr); });
}

void Calendar1Click(TMainForm &)
{
    TfrmMyCal dialog;
    ExecModal(dialog);
}

void Calculator1Click(TMainForm &)
{
    TfrmCalcu dialog;
    ExecModal(dialog);
}

void WhatIf1Click(TMainForm &main)
{
    QPointer<TMDIChild> chart = ActiveChart(main);
    if (!chart)
        return;
    {
        TfrmWhatIf dialog(*chart);
        dialog.ShowModal();
    }
    ProcessMessages();
    if (!chart)
        return;
    chart->MenuRebuild = false;
    chart->CutDate = 0;
    chart->RecalcChart(nullptr);
    if (!chart)
        return;
    chart->MenuRebuild = false;
    chart->ScrollBarForActivation();
}

} // namespace

void InstallUtilityDialogs()
{
    InstallCommand({"ManualUpdate1Click", {"ManualUpdate1"}, {}, ManualUpdate1Click});
    InstallCommand({"CreateaContract1Click", {"CreateaContract1"}, {}, CreateaContract1Click});
    InstallCommand({"StockView1Click", {"StockView1"}, {}, StockView1Click});
    InstallCommand({"About1Click", {"About1"}, {}, About1Click});
    InstallCommand({"NumberofBars1Click", {"NumberofBars1"}, {}, NumberofBars1Click});
    InstallCommand({"Calendar1Click", {"Calendar1"}, {}, Calendar1Click});
    InstallCommand({"Calculator1Click", {"Calculator1"}, {}, Calculator1Click});
    InstallCommand({"WhatIf1Click", {"WhatIf1"}, {}, WhatIf1Click});
}

} // namespace commands
