// The chart recalculation: starts the library trading systems for the chart's item, reloads the
// bars, lets every enabled study, tool and chart-side system compute over them, fits the price
// axis, points the price box at the last bar and derives the parabolic Zarvo Plus state.
#include "TMDIChild.h"

#include "TMyCandleSeries.h"
#include "kinds.h"
#include "view.h"

#include "bar_dates.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/messagebox.h"
#include "ui/statusbar.h"
#include <algorithm>

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace
{

// Recalculations running now (a nested one would run inside the outer one's load).
int runningRecalcs = 0;

TMainForm *MainOf(TMainForm *owner)
{
    return owner ? owner : MainForm;
}

// The hourglass over the whole application while a recalculation runs.
class HourGlass
{
  public:
    void Show()
    {
        if (!shown_) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            shown_ = true;
        }
    }
    void Hide()
    {
        if (shown_) {
            QApplication::restoreOverrideCursor();
            shown_ = false;
        }
    }
    // A run that leaves at once while the program closes keeps the hourglass.
    void Keep() { shown_ = false; }

  private:
    bool shown_ = false;
};

} // namespace

chart::ChartPeriod TMDIChild::Period() const
{
    using chart::ChartPeriod;
    if (IntraDay)
        return ChartPeriod::IntraDay;
    if (Daily)
        return ChartPeriod::Daily;
    if (Weekly)
        return ChartPeriod::Weekly;
    if (Monthly)
        return ChartPeriod::Monthly;
    if (Quarterly)
        return ChartPeriod::Quarterly;
    if (Yearly)
        return ChartPeriod::Yearly;
    return ChartPeriod::Daily;
}

int TMDIChild::QuarterOfDate(TDateTime date)
{
    return chart::QuarterOfDate(date);
}

void TMDIChild::RecalcChart(QObject *Sender)
{
    // Asked for while a recalculation runs (a command handled while the reader waits for its
    // data, or a dialog a study opens): run it once that one has ended, not inside it.
    if (runningRecalcs > 0) {
        if (!recalcDeferred_) {
            recalcDeferred_ = true;
            deferredMenuRebuild_ = MenuRebuild;
            QTimer::singleShot(0, this, [this] {
                recalcDeferred_ = false;
                const bool saved = MenuRebuild;
                MenuRebuild = deferredMenuRebuild_;
                RecalcChart(nullptr);
                MenuRebuild = saved;
            });
        }
        return;
    }
    ++runningRecalcs;
    try {
        RunRecalc(Sender);
    } catch (...) {
        --runningRecalcs;
        throw;
    }
    --runningRecalcs;
}

void TMDIChild::RunRecalc(QObject *Sender)
{
    TMainForm *main = MainOf(owner_);
    QPointer<TMDIChild> self(this);
    HourGlass hourglass;

    // 1. Wait for the main window's other long steps (the data pumps).
    while (main && main->Busy) {
        ProcessMessages();
        if (!self)
            return;
        if (main->Busy)
            QThread::msleep(1);
    }
    // 2.
    if (main) {
        main->Busy = true;
        main->Recalculating = true;
    }
    DdsRerunPending = true;
    hourglass.Show();

    // A step that fails must not leave the chart frozen: flags, repainting, meter and cursors
    // are restored before the error goes on to the caller.
    try {
        // 3. Jolv system.
        if (JolvOn && TradesysEntries.InitTheSystem) {
            if (TradesysEntries.InitTheSystem(500, IniSection.c_str(), SymbolFile.c_str(),
                                              &SystemResult) == 0) {
                if (!JolvReportRunning)
                    MessageBox(IniSection + " - Not an JOLV System commodity", "Information",
                               MB_OK | MB_ICONINFORMATION);
                JolvOn = false;
            }
        }
        // 4. Zarvo Plus (with DDSOn the DDS system starts the engine itself, in its stop mode).
        if (!DDSOn && ZarvoPlusOn && TradesysEntries.InitZarvoPlus) {
            ZarvoPlusBlock.ReferencePrice = 0;
            ZarvoPlusBlock.EndDay = 0;
            ZarvoPlusBlock.Mode = 0;
            ZarvoPlusBlock.StartBar = 0;
            ZarvoPlusBlock.reserved24[0] = 0;
            ZarvoPlusBlock.reserved24[1] = 0;
            ZarvoPlusBlock.ExtremeBar = 0;
            ZarvoPlusBlock.DdsStartDate = 0;
            ZarvoPlusBlock.DdsEndDate = 0;
            ZarvoPlusBlock.DdsEntryPrice = 0;
            ZarvoPlusBlock.DdsSide = ' ';
            if (ZPSeries)
                ZPSeries->Clear();
            if (UseParaZarvoP)
                ZarvoPlusBlock.Mode = 2;
            TradesysEntries.InitZarvoPlus(500, IniSection.c_str(), SymbolFile.c_str(),
                                          &SystemResult, &ZarvoPlusBlock, &::RoundToItemUnits);
        }

        // 5.
        Chart1->SetAutoRepaint(false);
        if (main) {
            main->Busy = false;
            if (main->ProgressMeter)
                main->ProgressMeter->SetVisible(true);
        }
        // 6.
        LoadBars();
        if (!self)
            return;
        // 7. The program is shutting down (its Exit, or a quit the desktop asked for, ended
        // the load): leave everything as it is.
        if (main && (main->Closing || loadEndedByQuit_)) {
            hourglass.Keep();
            return;
        }
        // 8.
        if (main) {
            if (main->ProgressMeter)
                main->ProgressMeter->SetVisible(false);
            main->Busy = true;
        }
        // 9. to 14.
        if (BarCount > 0) {
            Chart1->SetAutoRepaint(false);
            // 11. Each enabled study, tool and chart-side system computes over the new bars, in
            // the order of the kind tables.
            CalculateKinds();
            // The first paint over these bars draws the panes of the studies just computed
            // (a system run in that paint, the DDS system's, measures its labels on them).
            chart::PlacePaneBands(*this);
            // 12.
            RescalePriceAxis();
            // 13.
            PriceBoxBar = chart::LastBarWithClose(Bars->Count(),
                                                  [this](int i) { return Bars->CloseValues[i]; });
            // 14.
            if (PARAOn && UseParaZarvoP) {
                chart::ZarvoSummaryView sum;
                sum.entryDate = ZarvoPlusSummary.SignalDate;
                sum.sarChanged = ZarvoPlusSummary.StopChanged != 0;
                sum.position = ZarvoPlusSummary.Position;
                sum.prevTradeEquity = ZarvoPlusSummary.PrevTradeEquity;
                sum.openEquity = ZarvoPlusSummary.OpenEquity;
                sum.sar = ZarvoPlusSummary.DatedStop;
                sum.entryPrice = ZarvoPlusSummary.EntryPrice;
                chart::ParaBarsView bars;
                bars.count = Bars->Count();
                bars.day = [this](int i, long long &day) {
                    return chart::LabelToDay(Bars->XLabel(i), day);
                };
                bars.open = [this](int i) { return Bars->OpenValues[i]; };
                bars.close = [this](int i) { return Bars->CloseValues[i]; };
                chart::DeriveParaZarvoPlus(sum, ParaSarRecords.data(), ParaSarRecords.size(), bars,
                                           ZarvoPlusBlock.PointValue, ParaZarvoPlus);
            }
        }
    } catch (...) {
        if (self) {
            Chart1->SetAutoRepaint(true);
            unsetCursor();
        }
        if (main) {
            if (main->ProgressMeter)
                main->ProgressMeter->SetVisible(false);
            main->Recalculating = false;
            main->Busy = false;
        }
        hourglass.Hide();
        throw;
    }

    // 15. End. The keys go to the chart in front; a chart behind it that takes the focus
    // would come to the front, ending what the one in front was doing.
    if (IsFrontChart())
        Chart1->setFocus();
    Chart1->SetAutoRepaint(true);
    Chart1->Repaint();
    unsetCursor();
    if (main)
        main->OpenPending = false;
    Chart1->Zoom->SetActive(false);
    if (main)
        main->Recalculating = false;
    hourglass.Hide();
    if (main)
        main->Busy = false;
    (void)Sender;
}

void TMDIChild::CalculateKinds()
{
    // Studies and systems by their order; a tool list that computes (the pitchforks) takes its
    // place among them by its own order number.
    std::vector<const ToolKind *> tools;
    for (const ToolKind &kind : ToolKinds())
        if (kind.calculate)
            tools.push_back(&kind);
    std::stable_sort(tools.begin(), tools.end(),
                     [](const ToolKind *a, const ToolKind *b) { return a->order < b->order; });
    auto nextTool = tools.begin();
    for (const StudyKind &kind : StudyKinds()) {
        for (; nextTool != tools.end() && (*nextTool)->order < kind.order; ++nextTool)
            (*nextTool)->calculate(*this);
        if (kind.calculate && (!kind.flag || kind.flag(*this)))
            kind.calculate(*this);
    }
    for (; nextTool != tools.end(); ++nextTool)
        (*nextTool)->calculate(*this);
}
