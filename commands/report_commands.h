#pragma once
// The three system reports: each dialog runs its system over every item of the item combo box
// (each item's chart opened in report mode, its record read, the chart closed), collects one
// line per item that qualifies and shows the report pages in a print preview. The dialog also
// keeps, per chart, whether the chart is forced into or kept out of the report and how many
// contracts the report assumes for it.
#include "sysview/report_pages.h"

#include <QDialog>

#include <functional>
#include <string>

class TDateEntry;
class QLabel;
class QPushButton;
class TSpinEdit;
class TMainForm;
class TMDIChild;

namespace commands
{

class SystemReportDriver : public QDialog
{
  public:
    SystemReportDriver(TMainForm &main, sysview::ReportKind kind);

    void FormShow();
    void Button1Click(); // run the report
    void Button2Click(); // close
    void Button3Click(); // cancel
    void Button4Click(); // add to the top list
    void Button5Click(); // delete from the top list
    void EsNumberEdit1Change();
    void EsDateEdit1Change();
    void RunReport();
    void ReadChartFlags();
    void FormatReportItem();

    TSpinEdit *EsNumberEdit1 = nullptr;
    TDateEntry *EsDateEdit1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr,
                *Button5 = nullptr;
    QLabel *Panel1 = nullptr;

    bool Cancelled = false;
    double RunningTotal = 0;
    double Contracts = 0;
    TDateTime EndDate = 0;
    // The collected items and the page's dates; kept after the run.
    sysview::ReportPageData Page;
    TMDIChild *ReportChart = nullptr;
    // Shows the report pages; the print preview unless replaced.
    std::function<void(const reporting::Report &)> ShowReport;

    // While a run goes, Escape and the window's close button stop the run, as Cancel does;
    // they never close the dialog under it.
    void reject() override;

  protected:
    void showEvent(QShowEvent *e) override;
    // A held Escape repeats: only a fresh press closes the dialog, so that the key held to
    // stop a run neither closes the dialog once the run has stopped nor reaches the main
    // window's Exit after it. Seen before the dialog's fields, which take the key themselves.
    bool eventFilter(QObject *watched, QEvent *e) override;

  private:
    bool Qualifies(const TMDIChild &c) const;
    void WriteKey(TMDIChild &c, const std::string &key, int value) const;
    void SetRunning(bool on);
    // The contract count typed, when it is one the report can use.
    bool EnteredContracts(int &count) const;
    // Shows a chart's count in the number field without taking it as typed.
    void ShowContracts(int count);
    TMainForm &main_;
    sysview::ReportKind kind_;
    std::string line_;
    bool shown_ = false;
    bool running_ = false;
    bool showingContracts_ = false;
    // The field's text was changed by the user since a count was last shown or taken.
    bool contractsTyped_ = false;
    // When Escape was let go last (the key events' own clock), 0 before.
    unsigned long escapeReleased_ = 0;
};

// The dialogs of the TCI, Zarvo Plus (plain or parabolic, by the main window's ParabolicReport)
// and Jolv reports.
class TrptTCIpreview : public SystemReportDriver
{
  public:
    explicit TrptTCIpreview(TMainForm &main);
};
class TfrmZarvoPpreview : public SystemReportDriver
{
  public:
    explicit TfrmZarvoPpreview(TMainForm &main);
};
class TfrmJolvPpreview : public SystemReportDriver
{
  public:
    explicit TfrmJolvPpreview(TMainForm &main);
};

void InstallReportCommands();

} // namespace commands
