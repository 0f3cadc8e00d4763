#include "report_commands.h"

#include "chart/TMDIChild.h"
#include "chart/contract_price.h"
#include "chart_windows.h"
#include "core/error.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "shell/command_table.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/messagebox.h"
#include "ui/statusbar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <vector>

namespace commands
{
namespace
{
using sysview::ReportKind;

const std::string kOpenError = "Error opening data";

struct Keys {
    const char *remove, *add, *contracts;
};

Keys KeysOf(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Tci:
        return {"TCIReportDeleteFromTop17", "TCIReportAddToTop17", "TCIReportMF"};
    case ReportKind::ZarvoPlus:
        return {"ZarvoPReportDeleteFromTop16", "ZarvoPReportAddToTop16", "ZarvoPReportMF"};
    case ReportKind::ParabolicZarvoPlus:
        return {"PZarvoPReportDeleteFromTop16", "PZarvoPReportAddToTop16", "PZarvoPReportMF"};
    case ReportKind::Jolv:
        return {nullptr, nullptr, "JOLVReportMF"};
    }
    return {};
}

bool *RemoveFlag(TMDIChild &c, ReportKind kind)
{
    if (kind == ReportKind::Tci)
        return &c.TciReportDelete;
    if (kind == ReportKind::Jolv)
        return nullptr;
    return &c.ZarvoPlusReportDelete;
}

bool *AddFlag(TMDIChild &c, ReportKind kind)
{
    if (kind == ReportKind::Tci)
        return &c.TciReportAdd;
    if (kind == ReportKind::Jolv)
        return nullptr;
    return &c.ZarvoPlusReportAdd;
}

int &ContractCount(TMDIChild &c, ReportKind kind)
{
    if (kind == ReportKind::Tci)
        return c.TciReportMF;
    if (kind == ReportKind::Jolv)
        return c.JolvReportMF;
    return c.ZarvoPlusReportMF;
}

ReportKind ZarvoKind(const TMainForm &main)
{
    return main.ParabolicReport ? ReportKind::ParabolicZarvoPlus : ReportKind::ZarvoPlus;
}

std::string Caption(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Tci:
        return "TCI System Report";
    case ReportKind::ZarvoPlus:
        return "Print Zarvo Plus Report";
    case ReportKind::ParabolicZarvoPlus:
        return "Print Parabloic Zarvo Plus Report";
    case ReportKind::Jolv:
        return "Print Jolv System Report";
    }
    return {};
}

// Closes a chart window of the report and lets it go. Its close writes only the run's
// throw-away file; a window that still refuses (that file could not be written) goes without
// it, so that no chart of the run outlives it.
void CloseChart(TMDIChild *c)
{
    if (!c)
        return;
    QPointer<TMDIChild> chart(c);
    QPointer<QWidget> window = c;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(c->parentWidget()))
        window = sub;
    window->close();
    QCoreApplication::processEvents();
    if (chart && window && !window->isHidden()) {
        chart->CloseWithoutSaving();
        QCoreApplication::processEvents();
    }
}

// Keeps a widget and its children from being drawn while it lives.
class FrozenArea
{
  public:
    explicit FrozenArea(QWidget *w) : w_(w)
    {
        if (w_)
            w_->setUpdatesEnabled(false);
    }
    ~FrozenArea()
    {
        if (w_)
            w_->setUpdatesEnabled(true);
    }
    FrozenArea(const FrozenArea &) = delete;
    FrozenArea &operator=(const FrozenArea &) = delete;

  private:
    QPointer<QWidget> w_;
};

} // namespace

SystemReportDriver::SystemReportDriver(TMainForm &main, ReportKind kind)
    : QDialog(&main), main_(main), kind_(kind)
{
    setObjectName("SystemReport");
    setWindowTitle(QString::fromStdString(Caption(kind)));
    resize(kind == ReportKind::Tci ? QSize(497, 254) : QSize(473, 211));
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel("No Contracts to Trade"));
    EsNumberEdit1 = new QSpinBox;
    EsNumberEdit1->setRange(0, 1000000);
    left->addWidget(EsNumberEdit1);
    left->addWidget(new QLabel("Data End Date"));
    EsDateEdit1 = new QDateEdit;
    EsDateEdit1->setDisplayFormat("MM/dd/yy");
    left->addWidget(EsDateEdit1);
    left->addStretch();
    auto *buttons = new QVBoxLayout;
    Button1 = new QPushButton(kind == ReportKind::Jolv ? "Print " : "Print Top 17");
    Button4 = new QPushButton("Add to Top 17");
    Button5 = new QPushButton("Delete From Top 17");
    Button3 = new QPushButton("Cancel");
    Button2 = new QPushButton("Close");
    for (QPushButton *b : {Button1, Button4, Button5, Button3, Button2})
        buttons->addWidget(b);
    Button3->setEnabled(false);
    if (kind == ReportKind::Jolv) {
        Button4->setVisible(false);
        Button4->setEnabled(false);
        Button5->setVisible(false);
        Button5->setEnabled(false);
    }
    auto *row = new QHBoxLayout;
    row->addLayout(left);
    row->addLayout(buttons);
    auto *all = new QVBoxLayout(this);
    all->addLayout(row);
    Panel1 = new QLabel;
    Panel1->setTextFormat(Qt::PlainText);
    all->addWidget(Panel1);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(EsDateEdit1, &QDateEdit::dateChanged, this, [this] { EsDateEdit1Change(); });
    connect(EsNumberEdit1, &QSpinBox::valueChanged, this, [this] { EsNumberEdit1Change(); });
    ShowReport = [](const reporting::Report &r) { reporting::Preview(r); };
}

void SystemReportDriver::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void SystemReportDriver::FormShow()
{
    EsDateEdit1->setDate(QDate::currentDate());
    EsDateEdit1Change();
    Button3->setEnabled(false);
    RunningTotal = 0;
    TMDIChild *active = ActiveChart(main_);
    Panel1->setText(QString::fromStdString(
        "Active Chart: " + (active ? active->windowTitle().toStdString() : std::string())));
    ReadChartFlags();
    QSignalBlocker block(EsNumberEdit1);
    if (ReportChart)
        EsNumberEdit1->setValue(ContractCount(*ReportChart, kind_));
}

void SystemReportDriver::EsDateEdit1Change()
{
    const QDate d = EsDateEdit1->date();
    EndDate = EncodeDate(d.year(), d.month(), d.day());
}

void SystemReportDriver::ReadChartFlags()
{
    ReportChart = ActiveChart(main_);
    if (!ReportChart)
        return;
    TMDIChild &c = *ReportChart;
    TIniFile ini(c.ChartFilePath(c.SymbolFile, c.PeriodSuffix));
    const Keys k = KeysOf(kind_);
    if (bool *remove = RemoveFlag(c, kind_))
        *remove = ini.ReadBool(c.IniSection, k.remove, false);
    if (bool *add = AddFlag(c, kind_))
        *add = ini.ReadBool(c.IniSection, k.add, false);
    int fallback = 1;
    const std::string symbol = TrimRight(c.SymbolFile);
    if (kind_ == ReportKind::ParabolicZarvoPlus && (symbol == "ED" || symbol == "ED2"))
        fallback = 3;
    ContractCount(c, kind_) = ini.ReadInteger(c.IniSection, k.contracts, fallback);
}

void SystemReportDriver::WriteKey(TMDIChild &c, const std::string &key, int value) const
{
    // The chart's own section of its period-free file, under the name its reads use.
    TIniFile ini(c.ChartFilePath(c.SymbolFile, ""));
    ini.WriteInteger(c.IniSection, key, value);
}

void SystemReportDriver::EsNumberEdit1Change()
{
    TMDIChild *c = ReportChart ? ReportChart : ActiveChart(main_);
    if (!c)
        return;
    ContractCount(*c, kind_) = EsNumberEdit1->value();
    WriteKey(*c, KeysOf(kind_).contracts, EsNumberEdit1->value());
}

void SystemReportDriver::Button4Click()
{
    TMDIChild *c = ActiveChart(main_);
    if (!c || kind_ == ReportKind::Jolv)
        return;
    *AddFlag(*c, kind_) = true;
    *RemoveFlag(*c, kind_) = false;
    WriteKey(*c, KeysOf(kind_).add, 1);
    WriteKey(*c, KeysOf(kind_).remove, 0);
    MessageBox(c->windowTitle().toStdString(), "Add to Top 17", MB_OK);
}

void SystemReportDriver::Button5Click()
{
    TMDIChild *c = ActiveChart(main_);
    if (!c || kind_ == ReportKind::Jolv)
        return;
    *AddFlag(*c, kind_) = false;
    *RemoveFlag(*c, kind_) = true;
    WriteKey(*c, KeysOf(kind_).add, 0);
    WriteKey(*c, KeysOf(kind_).remove, 1);
    MessageBox(c->windowTitle().toStdString(), "Delete From Top 17", MB_OK);
}

void SystemReportDriver::Button1Click()
{
    RunningTotal = 0;
    Page.reportDate = 0;
    RunReport();
}

void SystemReportDriver::Button2Click()
{
    reject();
}

void SystemReportDriver::Button3Click()
{
    Cancelled = true;
}

bool SystemReportDriver::Qualifies(const TMDIChild &c) const
{
    if (c.BarCount <= 0)
        return false;
    switch (kind_) {
    case ReportKind::Tci:
        return !c.TciReportDelete && (c.TciSystemResult.Rank < 18 || c.TciReportAdd);
    case ReportKind::ZarvoPlus:
    case ReportKind::ParabolicZarvoPlus:
        return !c.ZarvoPlusReportDelete &&
               (c.ZarvoPlusSummary.MarketId < 18 || c.ZarvoPlusReportAdd);
    case ReportKind::Jolv:
        return c.JolvOn;
    }
    return false;
}

void SystemReportDriver::FormatReportItem()
{
    TMDIChild &c = *ReportChart;
    sysview::ReportChartValues v;
    v.comboLine = line_;
    v.lastClose = c.LastClose;
    v.contracts = Contracts;
    const int item = c.DataIndex;
    v.units = [item](double price) {
        return ReaderTable.Rconv ? ReaderTable.Rconv(item, price)
                                 : static_cast<int>(std::lround(price));
    };
    v.contractPrice = [&c](int value) { return chart::FormatContractPrice(c, value); };
    switch (kind_) {
    case ReportKind::Tci:
        Page.items.push_back(sysview::FormatTciItem(v, c.TciSystemResult, RunningTotal));
        break;
    case ReportKind::ZarvoPlus:
    case ReportKind::ParabolicZarvoPlus:
        Page.items.push_back(sysview::FormatZarvoPlusItem(v, c.ZarvoPlusSummary, c.ParaZarvoPlus,
                                                          kind_ == ReportKind::ParabolicZarvoPlus,
                                                          RunningTotal));
        break;
    case ReportKind::Jolv:
        Page.items.push_back(sysview::FormatJolvItem(v, c.SystemSummary, RunningTotal));
        break;
    }
}

void SystemReportDriver::SetRunning(bool on)
{
    const TDateTime end = on ? EndDate : 0;
    switch (kind_) {
    case ReportKind::Tci:
        TciReportRunning = on;
        TciReportDate = end;
        break;
    case ReportKind::ZarvoPlus:
    case ReportKind::ParabolicZarvoPlus:
        ZarvoPlusReportRunning = on;
        ZarvoPlusReportDate = end;
        break;
    case ReportKind::Jolv:
        JolvReportRunning = on;
        JolvReportDate = end;
        break;
    }
}

void SystemReportDriver::RunReport()
{
    // 1.
    Cancelled = false;
    SetRunning(true);
    const bool topList = kind_ != ReportKind::Jolv;
    for (QPushButton *b : {Button1, Button2})
        b->setEnabled(false);
    if (topList) {
        Button4->setEnabled(false);
        Button5->setEnabled(false);
    }
    Button3->setEnabled(true);
    // 2.
    Page = sysview::ReportPageData{};
    Page.kind = kind_;
    Page.today = Date();
    QComboBox &combo = *main_.ComboBox1;
    // 3.
    if (TMDIChild *active = ActiveChart(main_))
        active->FormDeactivate(nullptr);
    // 4.
    QPointer<SystemReportDriver> self(this);
    ReportChart = nullptr;
    // The charts of the run are computed, not drawn: drawing them was most of the run's time.
    // The chart area is drawn again once the run is over, however it ends.
    std::optional<FrozenArea> frozen(std::in_place,
                                     main_.MdiArea ? main_.MdiArea->viewport() : nullptr);
    // Items whose chart could not be read give no line; the page names them.
    std::vector<std::string> skipped;
    for (int i = 0; i < combo.count(); ++i) {
        line_ = combo.itemText(i).toStdString();
        try {
            if (!main_.ItemList || main_.ItemList->IndexOf(line_) < 0)
                continue;
            combo.setCurrentIndex(i);
            Panel1->setText(QString::fromStdString(line_));
            Panel1->repaint();
            if (main_.ProgressMeter)
                main_.ProgressMeter->SetPosition(i * 100 / std::max(1, combo.count()));
            // A chart whose reader cannot open the item says so only in the status bar.
            if (main_.StatusBar)
                main_.StatusBar->SetText(1, "");
            const int before = ChartCount(main_);
            main_.OpenChartWindow(line_);
            QCoreApplication::processEvents();
            if (!self)
                return;
            ReportChart = nullptr;
            if (ChartCount(main_) > before)
                ReportChart = ActiveChart(main_);
            const bool unreadable =
                !ReportChart || (main_.StatusBar && main_.StatusBar->Text(1) == kOpenError);
            if (unreadable) {
                skipped.push_back(TrimRight(line_));
                CloseChart(ReportChart);
                ReportChart = nullptr;
                if (!self)
                    return;
                if (Cancelled)
                    break;
                continue;
            }
            ReadChartFlags();
            if (kind_ != ReportKind::Tci) {
                QSignalBlocker block(EsNumberEdit1);
                EsNumberEdit1->setValue(ContractCount(*ReportChart, kind_));
            }
            if (Qualifies(*ReportChart)) {
                if (ReportChart->LastRecordDate > Page.reportDate)
                    Page.reportDate = ReportChart->LastRecordDate;
                Contracts = ContractCount(*ReportChart, kind_);
                FormatReportItem();
            }
            CloseChart(ReportChart);
            ReportChart = nullptr;
            if (!self)
                return;
        } catch (const std::exception &e) {
            // Collecting stops here; a chart the run opened is closed while the report flag
            // still keeps its settings out of its own chart INI.
            CloseChart(ReportChart);
            ReportChart = nullptr;
            if (!self)
                return;
            Page.incomplete =
                "INCOMPLETE REPORT - collecting stopped at " + TrimRight(line_) + ": " + e.what();
            break;
        }
        if (Cancelled)
            break;
    }
    frozen.reset();
    if (!skipped.empty()) {
        std::string names;
        for (const std::string &name : skipped)
            names += (names.empty() ? "" : ", ") + name;
        const std::string notice = "ITEMS SKIPPED - " + kOpenError + ": " + names;
        Page.incomplete = Page.incomplete.empty() ? notice : Page.incomplete + "\n" + notice;
    }
    if (main_.ProgressMeter)
        main_.ProgressMeter->SetPosition(100);
    SetRunning(false);
    // 5. A run that stopped on an error or skipped items says so before its pages show.
    if (!Page.incomplete.empty())
        MessageBox(Page.incomplete, "ERROR", MB_OK | MB_ICONERROR);
    // 6.
    if (!Cancelled) {
        try {
            std::unique_ptr<reporting::Report> report = sysview::MakeReportPage(Page);
            ShowReport(*report);
        } catch (const std::exception &) {
            MessageBox("Printer Error - Check Printer", "ERROR", MB_OK | MB_ICONERROR);
        }
    }
    if (!self)
        return;
    // 7.
    Panel1->setText("Report Finished");
    for (QPushButton *b : {Button1, Button2})
        b->setEnabled(true);
    if (topList) {
        Button4->setEnabled(true);
        Button5->setEnabled(true);
    }
    Button3->setEnabled(false);
    // The item box names the chart in front again, not the last item the run opened.
    if (TMDIChild *active = ActiveChart(main_)) {
        const int shown = combo.findText(QString::fromStdString(active->ChartName));
        if (shown >= 0)
            combo.setCurrentIndex(shown);
    }
    if (TMDIChild *active = ActiveChart(main_))
        active->FormActivate(nullptr);
}

TrptTCIpreview::TrptTCIpreview(TMainForm &main) : SystemReportDriver(main, ReportKind::Tci) {}
TfrmZarvoPpreview::TfrmZarvoPpreview(TMainForm &main) : SystemReportDriver(main, ZarvoKind(main)) {}
TfrmJolvPpreview::TfrmJolvPpreview(TMainForm &main) : SystemReportDriver(main, ReportKind::Jolv) {}

void InstallReportCommands()
{
    auto add = [](const char *name, const char *menu, void (*run)(TMainForm &)) {
        InstallCommand({name, {menu}, {}, [run](TMainForm &main) {
                            if (ChartCount(main) > 0)
                                run(main);
                        }});
    };
    add("TCISystemReport1Click", "TCISystemReport1", [](TMainForm &main) {
        TrptTCIpreview dialog(main);
        ExecModal(dialog);
    });
    add("ZarvoPlusReport1Click", "ZarvoPlusReport1", [](TMainForm &main) {
        main.ParabolicReport = false;
        TfrmZarvoPpreview dialog(main);
        ExecModal(dialog);
    });
    add("ParabolicZarvoPlusReport1Click", "ParabolicZarvoPlusReport1", [](TMainForm &main) {
        main.ParabolicReport = true;
        TfrmZarvoPpreview dialog(main);
        ExecModal(dialog);
    });
    add("JolvSystem2Click", "JolvSystem2", [](TMainForm &main) {
        TfrmJolvPpreview dialog(main);
        ExecModal(dialog);
    });
}

} // namespace commands
