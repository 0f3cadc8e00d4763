#include "live_updates.h"

#include "TMDIChild.h"
#include "TMyCandleSeries.h"
#include "chart_names.h"
#include "core/datetime.h"
#include "core/error.h"
#include "core/ini.h"
#include "live_symbol_stop.h"
#include "readers/live/esignal_client.h"
#include "readers/live/esignal_reader.h"
#include "readers/live/live_values.h"
#include "readers/live/symbol_list_editor.h"
#include "reopen.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/live_data.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/menu.h"
#include "ui/messagebox.h"
#include "ui/messages.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr unsigned kRefreshMessage = WM_APP + 9;

std::function<TDateTime()> &Clock()
{
    static std::function<TDateTime()> clock;
    return clock;
}

bool ValidSlot(int s)
{
    return s >= 0 && s <= EsignalItemCount && s < kEsignalSlots;
}

void AskForReload(EsignalSlot &slot)
{
    slot.LivePending = false;
    slot.ReloadRequested = true;
    slot.AppliedTime = 0;
    slot.AppliedPrice = 0;
    if (MainForm)
        PostMessage(MainForm, kRefreshMessage);
}

// Seconds since 1970 as the moment of a bar would show them.
TDateTime ExchangeMoment(int64_t seconds)
{
    const ExchangeFields f = ExchangeTime(seconds);
    TDateTime day = 0;
    if (!TryEncodeDate(f.year, f.month, f.day, day))
        return 0;
    return day + (f.hour * 60 + f.minute) / 1440.0 + f.second / 86400.0;
}

// The moment of bar k of a chart: its day (the X label) at the hour and minute of its time.
TDateTime BarMoment(const TMDIChild &chart, int k)
{
    const double day = std::atof(chart.Bars->XLabel(k).c_str());
    int hhmm = 0;
    if (chart.BarTimes && k < int(chart.BarTimes->size()))
        hhmm = (*chart.BarTimes)[size_t(k)];
    return day + (hhmm / 100) / 24.0 + (hhmm % 100) / 1440.0;
}

// One chart of the slot's symbol takes the live value; false when the slot asked for a reload.
void UpdateChart(TMDIChild &chart, EsignalSlot &slot)
{
    if (slot.LiveTime == 0)
        slot.LiveTime = static_cast<int32_t>(EsignalNow());
    if (slot.LiveTime == 0 || !chart.Bars)
        return;
    int k = std::min(chart.BarCount, chart.Bars->Count()) - 1;
    // The bars' moments are exchange time, with the daylight-saving hour when the main window
    // uses it: the value's own moment is taken the same way, not from the local clock, which
    // differs from it by an hour whenever the machine's zone and that setting disagree.
    const TDateTime now = Clock() ? Clock()() : ExchangeMoment(slot.LiveTime);
    while (k > 0 && BarMoment(chart, k) > now)
        --k;
    if (k <= 0)
        return;
    EsignalStatusText(0, chart.SymbolFile);
    if (slot.AppliedTime == 0) {
        slot.AppliedTime = slot.LiveTime;
        slot.AppliedPrice = slot.LivePrice;
    }
    TMyCandleSeries &bars = *chart.Bars;
    const double price = slot.LivePrice;
    if (bars.CloseValues[k] == 0) {
        // An empty bar the time has reached: it is filled by a reload, not in place.
        bars.OpenValues.SetValue(k, price);
        bars.HighValues.SetValue(k, price);
        bars.LowValues.SetValue(k, price);
        if (!slot.Loading)
            AskForReload(slot);
        return;
    }
    bars.CloseValues.SetValue(k, price);
    if (price > bars.HighValues[k])
        bars.HighValues.SetValue(k, price);
    if (price < bars.LowValues[k])
        bars.LowValues.SetValue(k, price);
    charting::TChartAxis &axis = *chart.Chart1->RightAxis;
    if (price > axis.Maximum())
        axis.SetMinMax(axis.Minimum(), price);
    else if (price < axis.Minimum())
        axis.SetMinMax(price, axis.Maximum());
    // The title's close follows the latest bar, so the two never disagree.
    bool latest = true;
    for (int j = k + 1; j < chart.BarCount && latest; ++j)
        latest = bars.CloseValues[j] == 0;
    if (latest) {
        chart.LastClose = price;
        chart.UpdateChartTitles();
    }
    chart.Chart1->Repaint();
    slot.AppliedTime = slot.LiveTime;
    slot.AppliedPrice = slot.LivePrice;
}

TMDIChild *ChartOf(QMdiSubWindow *sub)
{
    return sub ? dynamic_cast<TMDIChild *>(sub->widget()) : nullptr;
}

bool Closing()
{
    return MainForm && MainForm->Closing;
}

void CopyRequestSymbol(const std::string &symbol)
{
    if (MainForm)
        std::snprintf(MainForm->RequestSymbol, sizeof MainForm->RequestSymbol, "%s",
                      symbol.c_str());
}
} // namespace

void SetLiveUpdateClock(std::function<TDateTime()> clock)
{
    Clock() = std::move(clock);
}

void EsignalDataArrived(int s)
{
    if (!ValidSlot(s))
        return;
    EsignalSlot &slot = EsignalSymbolTable[s];
    TMainForm *main = MainForm;
    if (!main || main->Recalculating || main->MDIChildCount() == 0 || CurrentRequest >= 0 ||
        slot.Stopped || slot.Loading || slot.ReloadRequested || !slot.LivePending ||
        (slot.AppliedTime == slot.LiveTime && slot.AppliedPrice == slot.LivePrice)) {
        slot.LivePending = false;
        return;
    }
    const std::vector<QMdiSubWindow *> children = main->MDIChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TMDIChild *chart = ChartOf(*it);
        if (!chart)
            continue;
        if (slot.TimedOut) {
            if (!slot.Loading)
                AskForReload(slot);
            return;
        }
        if (chart->SymbolFile != slot.Symbol)
            continue;
        UpdateChart(*chart, slot);
        if (slot.ReloadRequested)
            continue; // the other charts of the symbol still show the value up to here
    }
    slot.LivePending = false;
}

void OnEsignalRefresh()
{
    if (RefreshRunning || Closing() || !MainForm)
        return;
    RefreshRunning = true;
    for (int i = 0; i <= EsignalItemCount && i < kEsignalSlots; ++i) {
        EsignalSlot &slot = EsignalSymbolTable[i];
        if (!slot.Bars || !slot.ReloadRequested)
            continue;
        if (slot.Loading) {
            slot.Loading = false;
            slot.ReloadRequested = false;
            RefreshRunning = false;
            return;
        }
        // The slot's own charts are reloaded; the last window of the symbol is taken.
        QPointer<TMDIChild> chart;
        const std::vector<QMdiSubWindow *> children = MainForm->MDIChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (TMDIChild *c = ChartOf(*it); c && c->SymbolFile == slot.Symbol) {
                chart = c;
                break;
            }
        if (!chart)
            continue;
        chart->setFocus();
        EsignalStopSymbol(chart->SymbolFile);
        ProcessMessages();
        if (!chart || Closing())
            return;
        chart->MenuRebuild = false;
        chart->CutDate = 0;
        CopyRequestSymbol(chart->SymbolFile);
        chart->RecalcChart(qApp);
        if (Closing())
            return;
        if (chart)
            chart->MenuRebuild = false;
        slot.ReloadRequested = false;
        while (slot.Loading) {
            if (Closing())
                return;
            ProcessMessages();
            if (slot.Loading)
                QThread::msleep(1);
        }
    }
    RefreshRunning = false;
}

int LiveOpeningLoadStarts(const TMDIChild &chart)
{
    TMainForm *main = MainForm;
    if (DataType != 12 || !main || !main->ItemList)
        return -1;
    // The slot of the item the load will read: the chart's line in the item list.
    const int slot = main->ItemList->IndexOf(chart.ChartName);
    if (!ValidSlot(slot))
        return -1;
    EsignalSymbolTable[slot].ReloadRequested = true;
    return slot;
}

void LiveOpeningLoadEnds(int slot)
{
    if (!ValidSlot(slot))
        return;
    EsignalSlot &s = EsignalSymbolTable[slot];
    // A data manager that went away ends no load any more: the wait ends with it.
    while (s.Loading && !Closing() && !RealtimeLost && !LocalLost) {
        ProcessMessages();
        if (s.Loading)
            QThread::msleep(1);
    }
    s.ReloadRequested = false;
}

namespace
{
const char *LiveCode(int minutes, std::string &intraday)
{
    switch (minutes) {
    case 1440:
        return "~D";
    case 10080:
        return "~W";
    case 43200:
        return "~M";
    default:
        intraday = "~I" + std::to_string(minutes);
        return intraday.c_str();
    }
}

// A live chart's new period is a chart of its own: its lines, notes and tools are in the new
// period's file and stay out of the old one's. The chart closes in the period it shows, which
// writes that period's file, and opens again in the new one, which reads the new period's file,
// at the same place. Its period-free file names the bar length a live chart opens in; it is
// given the new one between the close and the opening.
void ReopenInPeriod(TMainForm &main, TMDIChild &chart, int minutes)
{
    const std::string periodFree = chart.ChartFilePath(chart.SymbolFile, "");
    const std::string section = ChartSectionName(chart.ChartName, chart.SymbolFile);
    std::string intraday;
    chart::ReopenRequest request;
    request.period = LiveCode(minutes, intraday);
    request.afterClose = [&] {
        try {
            TMemIniFile ini(periodFree);
            if (const std::string why = ini.Unreadable(); !why.empty())
                throw Exception("The chart file " + periodFree + " cannot be read: " + why);
            ini.WriteInteger(section, "IntraDayTimePeriod", minutes);
            ini.WriteBool(section, "IntraDay", minutes < 1440);
            if (minutes >= 1440) {
                ini.WriteBool(section, "Daily", minutes == 1440);
                ini.WriteBool(section, "Weekly", minutes == 10080);
                ini.WriteBool(section, "Monthly", minutes == 43200);
            }
            ini.UpdateFile();
        } catch (const std::exception &e) {
            // The chart opens again in the period it had.
            ShowException(e);
        }
    };
    chart::ReopenChart(main, chart, request);
}
} // namespace

void LivePeriodClick(TMDIChild &chart, int minutes)
{
    TMainForm *main = chart.Owner() ? chart.Owner() : MainForm;
    if (!main)
        return;
    if (minutes >= 1440)
        EsignalStopSymbol(std::string(main->RequestSymbol, strnlen(main->RequestSymbol, 20)));
    if (LivePeriodSuffix(minutes, "?") != LivePeriodSuffix(chart.BarMinutes, "?") &&
        !chart.OpenedForReport()) {
        // The chart goes away in the reopening: the menu entry or key that asked for it
        // returns first, and the reopening runs from the event loop.
        QPointer<TMDIChild> guard(&chart);
        QPointer<TMainForm> owner(main);
        QMetaObject::invokeMethod(
            main,
            [guard, owner, minutes] {
                if (guard && owner && !owner->Closing)
                    ReopenInPeriod(*owner, *guard, minutes);
            },
            Qt::QueuedConnection);
        return;
    }
    // The same period asked for again: the chart's bars are asked for again in place.
    chart.BarMinutes = minutes;
    if (minutes >= 1440) {
        // The minute entries leave the flags to the loader, which asks the reader for the
        // format; the daily, weekly and monthly entries set them here.
        chart.IntraDay = false;
        chart.Daily = minutes == 1440;
        chart.Weekly = minutes == 10080;
        chart.Monthly = minutes == 43200;
    }
    CopyRequestSymbol(chart.SymbolFile);
    const std::pair<TMenuItem *, int> items[] = {{chart.N1Minute1, 1},    {chart.N3Minutes1, 3},
                                                 {chart.N5Minutes1, 5},   {chart.N10Minutes1, 10},
                                                 {chart.N15Minutes1, 15}, {chart.N30Minutes1, 30},
                                                 {chart.N60Minutes1, 60}, {chart.Daily1, 1440},
                                                 {chart.Weekly1, 10080},  {chart.Monthly1, 43200}};
    for (const auto &[item, m] : items)
        if (item)
            item->SetChecked(m == minutes);
    if (ReaderTable.SetInterval)
        ReaderTable.SetInterval(chart.DataIndex, minutes);
    const int slot = chart.DataIndex;
    if (ValidSlot(slot) && !EsignalSymbolTable[slot].Loading) {
        QPointer<TMDIChild> guard(&chart);
        EsignalSymbolTable[slot].ReloadRequested = true;
        chart.RecalcChart(&chart);
        EsignalSymbolTable[slot].ReloadRequested = false;
        if (!guard)
            return;
    }
    QPointer<TMainForm> mainGuard(main);
    if (mainGuard)
        mainGuard->UpdateMenuItems();
}

namespace chart
{
void InstallLiveChartUpdates()
{
    LiveDataService service;
    service.bind = [](TReaderTable &table) {
        EsignalStart(0, 1, 0);
        FillEsignalReaderTable(table);
    };
    service.stop = [] { EsignalStart(0, 0, 0); };
    service.handle = [](unsigned message) {
        switch (message) {
        case WM_APP + 6:
            OnEsignalRealtime();
            break;
        case WM_APP + 7:
            OnEsignalLocal();
            break;
        case WM_APP + 8:
            OnEsignalHistory();
            break;
        case WM_APP + 9:
            OnEsignalRefresh();
            break;
        default:
            break;
        }
    };
    // A client without a local link (it could not start, or the link went away) never hears
    // from the data manager: nothing is gained by waiting for it.
    service.ready = [] { return DataManagerReady || LocalConnection == 0 || LocalLost; };
    service.windowCreated = [] {
        CurrentRequest = -1;
        RefreshRunning = false;
    };
    service.editSymbols = [](TMainForm &main) {
        TfrmESIGsym dialog(&main);
        dialog.FormShow();
        ExecModal(dialog);
    };
    service.stopChartSymbol = [](QWidget &window) {
        if (auto *chart = dynamic_cast<TMDIChild *>(&window))
            EsignalStopSymbol(chart->SymbolFile);
    };
    // A slot stays marked as loading after a request the data manager did not take; only a
    // load of the slot that is under way is worth waiting for.
    service.chartLoading = [](QWidget &window) {
        auto *chart = dynamic_cast<TMDIChild *>(&window);
        return chart && ValidSlot(chart->DataIndex) &&
               EsignalSymbolTable[chart->DataIndex].Loading && CurrentRequest == chart->DataIndex;
    };
    InstallLiveDataService(std::move(service));
    SetLiveValueHandler(EsignalDataArrived);
    SetLiveSymbolStopHandler([](const std::string &symbol) { EsignalStopSymbol(symbol); });
}
} // namespace chart
