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
#include "ui/date_entry.h"
#include "ui/field_error.h"
#include "ui/messagebox.h"
#include "ui/spin_edit.h"
#include "ui/statusbar.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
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

// The contract counts a report takes for a chart. 0 (or less) would print a position of no
// contracts worth nothing; a stored count outside the range is the count's default.
constexpr int kFewestContracts = 1;
constexpr int kMostContracts = 1000000;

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

// The chart area and the item box as the user left them. Each chart a run opens and closes
// makes the chart area un-maximise, restack and deactivate the user's charts, and the item box
// follows the run's items; all of it is put back once the run is over, so that the next exit
// stores the user's session and not the run's traces.
class SessionAsFound
{
  public:
    explicit SessionAsFound(TMainForm &main) : main_(main)
    {
        if (main.MdiArea) {
            for (QMdiSubWindow *w : main.MdiArea->subWindowList(QMdiArea::StackingOrder))
                windows_.push_back({w, w->windowState(), Placement(*w)});
            active_ = main.MdiArea->activeSubWindow();
        }
        if (main.ComboBox1) {
            item_ = main.ComboBox1->currentIndex();
            itemText_ = main.ComboBox1->currentText();
        }
    }
    void Restore()
    {
        // The chart in front is made active first: activating a window restacks others of the
        // area, so the stack is put back after it.
        if (main_.MdiArea && active_ && main_.MdiArea->activeSubWindow() != active_)
            main_.MdiArea->setActiveSubWindow(active_);
        // Back to front, each window on top of those before it.
        for (const Window &w : windows_) {
            if (!w.window)
                continue;
            const Qt::WindowStates now = w.window->windowState();
            const Qt::WindowStates shape = Qt::WindowMinimized | Qt::WindowMaximized;
            if ((now & shape) != (w.state & shape) || Placement(*w.window) != w.normal) {
                if (now & shape)
                    w.window->showNormal();
                w.window->setGeometry(w.normal);
                if (w.state & Qt::WindowMinimized)
                    w.window->showMinimized();
                else if (w.state & Qt::WindowMaximized)
                    w.window->showMaximized();
            }
            w.window->raise();
        }
        if (QComboBox *combo = main_.ComboBox1) {
            int index = item_;
            if (index >= combo->count() || combo->itemText(index) != itemText_)
                index = combo->findText(itemText_);
            if (index >= 0 && combo->currentIndex() != index)
                combo->setCurrentIndex(index);
        }
    }

  private:
    struct Window {
        QPointer<QMdiSubWindow> window;
        Qt::WindowStates state;
        QRect normal;
    };
    static QRect Placement(const QMdiSubWindow &w)
    {
        const QRect normal = w.normalGeometry();
        return (w.isMaximized() || w.isMinimized()) && normal.isValid() ? normal : w.geometry();
    }
    TMainForm &main_;
    std::vector<Window> windows_;
    QPointer<QMdiSubWindow> active_;
    int item_ = -1;
    QString itemText_;
};

} // namespace

SystemReportDriver::SystemReportDriver(TMainForm &main, ReportKind kind)
    : QDialog(&main), main_(main), kind_(kind)
{
    setObjectName("SystemReport");
    setWindowTitle(QString::fromStdString(Caption(kind)));
    qApp->installEventFilter(this);
    resize(kind == ReportKind::Tci ? QSize(497, 254) : QSize(473, 211));
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel("No Contracts to Trade"));
    // The field keeps what is typed, so that a count the report cannot use (0, "2x") is
    // refused by name rather than put back or cut short without a word.
    EsNumberEdit1 = new TSpinEdit;
    EsNumberEdit1->setObjectName("EsNumberEdit1");
    EsNumberEdit1->setRange(kFewestContracts, kMostContracts);
    left->addWidget(EsNumberEdit1);
    left->addWidget(new QLabel("Data End Date"));
    EsDateEdit1 = new TDateEntry;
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
    connect(EsDateEdit1, &QLineEdit::textChanged, this, [this] { EsDateEdit1Change(); });
    // A count is taken when it is a whole entry: when the field is left (or Return pressed)
    // and at Print, never while it is typed ("1000001" passes through 100000 on its way).
    connect(EsNumberEdit1->findChild<QLineEdit *>(), &QLineEdit::textChanged, this, [this] {
        if (!showingContracts_)
            contractsTyped_ = true;
    });
    connect(EsNumberEdit1, &QAbstractSpinBox::editingFinished, this,
            [this] { EsNumberEdit1Change(); });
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
    EsDateEdit1->SetDate(Date());
    EsDateEdit1Change();
    Button3->setEnabled(false);
    RunningTotal = 0;
    TMDIChild *active = ActiveChart(main_);
    Panel1->setText(QString::fromStdString(
        "Active Chart: " + (active ? active->windowTitle().toStdString() : std::string())));
    ReadChartFlags();
    if (ReportChart)
        ShowContracts(ContractCount(*ReportChart, kind_));
}

bool SystemReportDriver::EnteredContracts(int &count) const
{
    return EsNumberEdit1->Entered(count) && count >= kFewestContracts && count <= kMostContracts;
}

void SystemReportDriver::ShowContracts(int count)
{
    showingContracts_ = true;
    EsNumberEdit1->setValue(count);
    showingContracts_ = false;
    contractsTyped_ = false;
}

void SystemReportDriver::EsDateEdit1Change()
{
    // A text that is no date (yet) leaves the end date as it was; Print refuses it.
    TDateTime day = 0;
    if (EsDateEdit1->Date(day))
        EndDate = day;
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
    const int count = ini.ReadInteger(c.IniSection, k.contracts, fallback);
    ContractCount(c, kind_) =
        count >= kFewestContracts && count <= kMostContracts ? count : fallback;
}

void SystemReportDriver::WriteKey(TMDIChild &c, const std::string &key, int value) const
{
    // The chart's own section of its period-free file, under the name its reads use.
    TIniFile ini(c.ChartFilePath(c.SymbolFile, ""));
    ini.WriteInteger(c.IniSection, key, value);
}

void SystemReportDriver::EsNumberEdit1Change()
{
    // Only a count the user typed or stepped to is taken: one the field shows for a chart is
    // that chart's already.
    if (showingContracts_ || !contractsTyped_)
        return;
    TMDIChild *c = ReportChart ? ReportChart : ActiveChart(main_);
    if (!c)
        return;
    // A count the report cannot use is not taken; Print names it.
    int count = 0;
    if (!EnteredContracts(count))
        return;
    contractsTyped_ = false;
    ContractCount(*c, kind_) = count;
    WriteKey(*c, KeysOf(kind_).contracts, count);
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
    TDateTime day = 0;
    if (!EsDateEdit1->Date(day)) {
        EsDateEdit1->setFocus();
        EsDateEdit1->selectAll();
        MessageBox("The Data End Date \"" + Trim(FromQString(EsDateEdit1->text())) +
                       "\" is not a date. Type it as month/day/year, for example 12/11/26.",
                   "ERROR", MB_OK | MB_ICONERROR);
        return;
    }
    int count = 0;
    if (!EnteredContracts(count)) {
        RefuseField(*EsNumberEdit1, "No Contracts to Trade",
                    Format("\"%s\" is no number of contracts: type a whole number from %d to %d.",
                           Trim(FromQString(EsNumberEdit1->Text())), kFewestContracts,
                           kMostContracts));
        return;
    }
    EsNumberEdit1Change();
    EndDate = day;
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

bool SystemReportDriver::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, e);
    auto *key = static_cast<QKeyEvent *>(e);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (key->key() != Qt::Key_Escape || !widget || (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(watched, e);
    if (e->type() == QEvent::KeyRelease) {
        escapeReleased_ = key->timestamp();
        return QDialog::eventFilter(watched, e);
    }
    // The window system repeats a held key as a release and a press at the same moment; the
    // toolkit marks such a press as a repeat only when it sees both together, which a busy run
    // does not leave it time to.
    constexpr unsigned long kRepeatGapMs = 10;
    const bool repeated =
        key->isAutoRepeat() ||
        (escapeReleased_ != 0 && key->timestamp() - escapeReleased_ <= kRepeatGapMs);
    if (!repeated)
        return QDialog::eventFilter(watched, e);
    if (running_)
        Button3Click();
    return true;
}

void SystemReportDriver::reject()
{
    if (running_) {
        Button3Click();
        return;
    }
    QDialog::reject();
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
    v.units = [&c](double price) { return chart::NearestUnits(c, price); };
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

namespace
{
void SetReportRunning(ReportKind kind, bool on, TDateTime end)
{
    switch (kind) {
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

// Clears a report's running flag however its run ends, also when the dialog went during it:
// a flag left set would put every chart opened afterwards in report mode.
class RunningFlag
{
  public:
    explicit RunningFlag(ReportKind kind) : kind_(kind) {}
    ~RunningFlag() { SetReportRunning(kind_, false, 0); }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

  private:
    ReportKind kind_;
};
} // namespace

void SystemReportDriver::SetRunning(bool on)
{
    SetReportRunning(kind_, on, on ? EndDate : 0);
}

void SystemReportDriver::RunReport()
{
    // 1.
    Cancelled = false;
    running_ = true;
    SetRunning(true);
    const RunningFlag clearFlag(kind_);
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
    SessionAsFound session(main_);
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
            // Only a chart whose reader said so is named unreadable; a chart that is gone
            // for another reason gives no line, as one without bars does.
            const bool unreadable = main_.StatusBar && main_.StatusBar->Text(1) == kOpenError;
            if (!ReportChart || unreadable) {
                if (unreadable)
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
            if (kind_ != ReportKind::Tci)
                ShowContracts(ContractCount(*ReportChart, kind_));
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
    session.Restore();
    frozen.reset();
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
    running_ = false;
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
