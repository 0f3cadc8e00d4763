// The bar loader: empties the chart, finds its item, reads the item's bars through the bound
// reader into bars of the chart's period, feeds the library trading systems, completes the
// chart after the last bar and sets its paging.
#include "TMDIChild.h"

#include "TMyCandleSeries.h"
#include "bar_series_fill.h"
#include "contract_price.h"
#include "core/numfmt.h"
#include "kinds.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "ui/application.h"
#include "ui/long_step.h"
#include "ui/menu.h"
#include "ui/messagebox.h"
#include "ui/quit_request.h"
#include "ui/statusbar.h"
#include "view.h"

#include <QAction>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{

TMainForm *MainOf(TMainForm *owner)
{
    return owner ? owner : MainForm;
}

bool MenuIsChecked(TMainForm *main, const char *name)
{
    if (main == nullptr)
        return false;
    TMenuItem *item = main->Menu(name);
    return item != nullptr && item->Checked();
}

std::string Text(const char *s)
{
    return s ? std::string(s) : std::string();
}

// Loads running now, and whether the user asked for Exit during one of them.
int loadsRunning = 0;
bool exitAsked = false;

// What a reader's turns to the host do while a load runs (none outside a load).
std::function<int(double)> readerTurn;

bool ReportRunning()
{
    return TciReportRunning || ZarvoPlusReportRunning || JolvReportRunning;
}

// Whether the load ends here: the Exit was asked for, or a quit that waits for the load (a
// logout) is. While a system report runs, its dialog is the one that stops the run.
bool LoadEnds(const TMainForm &main)
{
    return main.Closing || (QuitRequested() && !ReportRunning());
}

// The chart windows whose close box was clicked while a load ran: each closes once no step is
// under way, and a load of its own stops at once.
std::vector<QPointer<QWidget>> closesAsked;

bool CloseAsked(const QWidget *window)
{
    return window && std::any_of(closesAsked.begin(), closesAsked.end(),
                                 [window](const QPointer<QWidget> &w) { return w == window; });
}

void AskToClose(QWidget *window)
{
    std::erase_if(closesAsked, [](const QPointer<QWidget> &w) { return w.isNull(); });
    if (!window || CloseAsked(window))
        return;
    closesAsked.emplace_back(window);
    CloseWhenNoStep(window);
}

// While the bars load the windows stay alive: they repaint (the meter shows how far the load
// is) and the program's Exit is answered. The load then stops at once, and the exit runs once
// the outermost load and the step it belongs to have returned, never inside one: it closes
// every chart, this one too. A chart's close box closes that chart alone, at the same moment;
// when it is the loading chart's, its load stops at once too.
class LoadKeepAlive
{
  public:
    // `window` is the loading chart's window; `fileShare` is set once the reader has said how
    // far into its file it is: the meter then shows that share, not the one of the dates.
    LoadKeepAlive(TMainForm *main, charting::TChart *chart, QWidget *window, bool &fileShare)
        : main_(main), window_(window), fileShare_(fileShare)
    {
        ++loadsRunning;
        if (!main)
            return;
        LongStepPump::Quit quit;
        try {
            quit.button = main->Button("ToolButton5")->Button();
        } catch (const std::exception &) {
        }
        if (TMenuItem *exit = main->Menus().Find("FileExitItem")) {
            quit.action = exit->Action();
            quit.key = exit->Action()->shortcut();
        }
        quit.allowed = [] { return !ReportRunning(); };
        quit.request = [main] {
            main->Closing = true;
            exitAsked = true;
            // Asked now, so that the start's later steps and the load see it whatever becomes
            // of Closing; it runs once the load and its step have returned.
            RequestQuit([main = QPointer<TMainForm>(main)] {
                if (main)
                    main->FileExit1Execute();
            });
        };
        quit.closeWindow = [](QWidget *window) { AskToClose(window); };
        pump_ = std::make_unique<LongStepPump>(*main, std::move(quit));
        // The chart keeps showing what it showed (or its bare background, when it is new)
        // until its bars are whole.
        pump_->Hold([chart = QPointer<charting::TChart>(chart)](bool on) {
            if (chart)
                chart->HoldPicture(on);
        });
        // A reader that passes over millions of records in one call hands its turns here: the
        // windows stay alive, the meter shows how far into the file the reading is, and an
        // Exit stops the reading at once.
        previousTurn_ = std::move(readerTurn);
        turnInstalled_ = true;
        readerTurn = [this](double done) {
            TMainForm *main = main_.data();
            if (!main)
                return 1;
            if (done >= 0) {
                fileShare_ = true;
                const int percent = int(done * 100);
                if (main->ProgressMeter && percent != main->ProgressMeter->Position())
                    main->ProgressMeter->SetPosition(percent);
            }
            if (pump_)
                pump_->TickNow();
            return LoadEnds(*main) || CloseAsked(window_) ? 1 : 0;
        };
    }
    ~LoadKeepAlive()
    {
        if (turnInstalled_)
            readerTurn = std::move(previousTurn_);
        pump_.reset();
        if (--loadsRunning > 0)
            return;
        // The close boxes clicked have stopped what they had to stop; the closes themselves
        // come once the step is over. A close then refused (Escape held) stops no later load.
        closesAsked.clear();
        if (!exitAsked || !main_)
            return;
        exitAsked = false;
        // The step that started the load (a period change, the start reopening its charts)
        // goes on to its end first.
        RequestQuit([main = main_] {
            if (main)
                main->FileExit1Execute();
        });
    }
    LoadKeepAlive(const LoadKeepAlive &) = delete;
    LoadKeepAlive &operator=(const LoadKeepAlive &) = delete;
    void Tick()
    {
        if (pump_)
            pump_->Tick();
    }

  private:
    QPointer<TMainForm> main_;
    QPointer<QWidget> window_;
    bool &fileShare_;
    std::unique_ptr<LongStepPump> pump_;
    std::function<int(double)> previousTurn_;
    bool turnInstalled_ = false;
};

} // namespace

// Called by a reader while one of its calls passes over many records without a bar to hand
// back, with how far into its file it is (0 to 1, -1 when it cannot say); a nonzero answer asks
// it to stop reading.
extern "C" int VarnakReaderKeepAlive(double done)
{
    return readerTurn ? readerTurn(done) : 0;
}

void TMDIChild::EndLoadStep()
{
    // A zoom rectangle being dragged over the old bars is dropped.
    try {
        Chart1->Zoom->SetActive(false);
    } catch (...) {
    }
}

void TMDIChild::ApplyPaging()
{
    const int limit = BarsPerPage > 0 ? BarsPerPage : ThisMaxP > 0 ? ThisMaxP : MaxP;
    Chart1->SetMaxPointsPerPage(std::min(BarCount, limit));
    Chart1->BottomAxis->SetAutomatic(false);
    Chart1->SetScaleLastPage(true);
    if (ScrollBar1) {
        ScrollBar1->setValue(ScrollBar1->maximum());
        ScrollBar1Change();
    }
}

void TMDIChild::FeedSystems(const ReaderBar &bar, int barCount)
{
    if (JolvOn && TradesysEntries.RunTheSystem)
        TradesysEntries.RunTheSystem(&bar, &SystemResult);
    if (!DDSOn && ZarvoPlusOn && TradesysEntries.RunZarvoPlus) {
        const int32_t result = TradesysEntries.RunZarvoPlus(&bar, &SystemResult, barCount);
        // The library's per-bar arrays are full: it takes no more bars. Say so once a load.
        if (result == TRADESYS_BAR_REFUSED && !zarvoRefusedShown_) {
            zarvoRefusedShown_ = true;
            MessageBox("The Zarvo Plus system takes at most " + IntToStr(TRADESYS_BLOCK_BARS) +
                           " bars; the bars after them are not part of its result.",
                       ApplicationTitle(), MB_OK | MB_ICONWARNING);
        }
    }
}

void TMDIChild::LoadBars()
{
    TMainForm *main = MainOf(owner_);
    const TReaderTable &reader = ReaderTable;

    // Start of a load.
    loadEndedByQuit_ = false;
    Chart1->OnMouseMove = nullptr;
    // A reload reads about the bars of the load before: the store is sized for them once
    // (with room for the bars that came since) instead of growing bar by bar. The blank
    // future after the last bar of data is not read.
    const size_t previousBars = static_cast<size_t>(chart::LastDataBar(*this) + 1);
    BarCount = 0;
    Bars->Clear();
    if (JOLVSeries) {
        JOLVSeries->Clear();
        JOLVSeries->LinePen.Width = 3;
    }
    if (ZPSeries) {
        ZPSeries->Clear();
        ZPSeries->LinePen.Width = 3;
    }
    if (JolvPro) {
        JolvPro->Clear();
        JolvPro->Pen.Width = main ? main->BarWidth : 1;
    }
    if (!Volumes)
        Volumes = std::make_unique<std::vector<int>>();
    if (!OpenInterests)
        OpenInterests = std::make_unique<std::vector<int>>();
    if (!BarTimes)
        BarTimes = std::make_unique<std::vector<int>>();
    Volumes->clear();
    OpenInterests->clear();
    BarTimes->clear();
    // Clear of each enabled study, tool and system: MA1, MA2, MA3, Bollinger, Keltner,
    // Fibonacci, every Andrews pitchfork, stochastic, volume and open interest, volatility, RSI,
    // DMI, MACD, parabolic, CCI, ADX, momentum, swing, money flow, TCI system, DDS system, key
    // reversal day: each enabled study empties what it drew.
    for (const StudyKind &kind : StudyKinds())
        if (kind.beforeLoad && (!kind.flag || kind.flag(*this)))
            kind.beforeLoad(*this);
    for (const ToolKind &kind : ToolKinds())
        if (kind.beforeLoad)
            kind.beforeLoad(*this);
    Chart1->SetScaleLastPage(true);
    LastRecordDate = 0;
    ExpectedDate = 0;
    zarvoRefusedShown_ = false;

    // The item.
    const int index = main && main->ItemList ? main->ItemList->IndexOf(ChartName) : -1;
    if (index < 0) {
        MessageBox(ChartName + "\r" + "Not found in data base", "Data Error", MB_ICONERROR);
        BarCount = 0;
        EndLoadStep();
        return;
    }
    DataIndex = index;
    main->CurrentItem = DataIndex;

    chart::LoadState state;
    chart::BarStore store;
    chart::LoadSettings settings;
    chart::LoadHooks hooks;
    state.CutDate = CutDate;
    state.PrevLoadEnd = LastLoadEnd;
    state.Buffer = ReaderBarBuffer;
    chart::BarLoadEngine engine(state, store, settings, hooks);
    engine.StartLoad();
    if (previousBars > 0)
        store.Reserve(previousBars + previousBars / 16 + 64);
    // What the load resets is the chart's at once (titles and reports read it).
    LastBarDate = FirstDataDate = 0;
    LastClose = PrevClose = 0;

    if (DataType == 12) {
        std::snprintf(main->RequestSymbol, sizeof main->RequestSymbol, "%s", SymbolFile.c_str());
        if (reader.SetInterval)
            reader.SetInterval(DataIndex, BarMinutes);
        if (reader.GetFormat && Text(reader.GetFormat(DataIndex)) == "I") {
            IntraDay = true;
            Daily = Weekly = Monthly = Quarterly = Yearly = false;
        } else {
            IntraDay = false;
            if (!Daily && !Weekly && !Monthly && !Quarterly && !Yearly)
                Daily = true;
        }
    }
    std::snprintf(main->RequestSymbol, sizeof main->RequestSymbol, "%s", SymbolFile.c_str());
    if (reader.OpenComm == nullptr || reader.ReadComm == nullptr ||
        reader.OpenComm(DataFolder.c_str(), DataIndex) != 1) {
        if (main->StatusBar) {
            main->StatusBar->SetText(1, "Error opening data");
            if (main->StatusBar->Bar())
                main->StatusBar->Bar()->repaint();
        }
        return;
    }
    if (main->Closing) {
        loadEndedByQuit_ = true;
        return;
    }
    if (DataType == 0) {
        const std::string menuLine =
            reader.GetMenuLine ? Text(reader.GetMenuLine(VoloiType == 1 ? 0 : 1)) : std::string();
        const std::string fileName =
            reader.GetFileName ? Text(reader.GetFileName(DataIndex)) : std::string();
        ChartTitle = Format("%s (%s)", menuLine, fileName);
    }

    settings.period = Period();
    settings.dataType = DataType;
    settings.weekends = MenuIsChecked(main, "Weekends1");
    settings.maxS = MaxS;
    settings.menuRebuild = MenuRebuild;
    settings.whatIf = WhatIfValues;
    settings.tciReport = TciReportRunning;
    settings.tciReportDate = TciReportDate;
    settings.zarvoPlusReport = ZarvoPlusReportRunning;
    settings.zarvoPlusReportDate = ZarvoPlusReportDate;
    settings.jolvReport = JolvReportRunning;
    settings.jolvReportDate = JolvReportDate;
    QWidget *window = parentWidget() ? parentWidget() : this;
    hooks.closing = [main, window] { return LoadEnds(*main) || CloseAsked(window); };
    const TDateTime today = Date();
    hooks.today = [today] { return today; };
    // The dates' share of the way to today, until the reader tells how much of its file it has
    // read: a file whose years repeat reaches the last date long before its end.
    bool fileShare = false;
    hooks.progress = [main, &fileShare](int percent) {
        if (main->ProgressMeter && !fileShare)
            main->ProgressMeter->SetPosition(percent);
    };
    hooks.message = [](const std::string &text, const std::string &caption, unsigned flags) {
        MessageBox(text, caption, flags);
    };
    // The bars go to the library systems only when one of them runs on this chart: the others
    // are spared a call for every bar. Input is held while the bars load, so no system is
    // switched on or off before the load ends.
    if ((JolvOn && TradesysEntries.RunTheSystem) ||
        (!DDSOn && ZarvoPlusOn && TradesysEntries.RunZarvoPlus))
        hooks.feed = [this](const ReaderBar &bar, TDateTime, int barCount) {
            FeedSystems(bar, barCount);
        };

    // Hands the load's state, and then the bars built so far, to the chart.
    auto publishState = [&] {
        BarCount = state.BarCount;
        LastBarDate = state.LastBarDate;
        FirstDataDate = state.FirstDataDate;
        ExpectedDate = state.ExpectedDate;
        LastRecordDate = state.LastReadDate;
        LastClose = state.LastClose;
        PrevClose = state.PrevClose;
        CutDate = state.CutDate;
        LastLoadEnd = state.PrevLoadEnd;
        FirstRecordTime = state.SessionOpenTime;
        LastRecordTime = state.SessionCloseTime;
        BarSpacing = state.BarStep;
        ReaderBarBuffer = state.Buffer;
        FillerBar = state.FillerBar;
    };
    auto publish = [&] {
        publishState();
        // The store's lists become the chart's: moved, never copied.
        store.ReleaseUnused();
        chart::FillBarSeries(std::move(store), *Bars);
        *Volumes = std::move(store.volume);
        *OpenInterests = std::move(store.openInterest);
        *BarTimes = std::move(store.barTimes);
        // The parabolic SAR records are the parabolic study's, made by its calculation over
        // these bars: none are kept for a chart without it.
        if (PARAOn)
            ParaSarRecords.clear();
        else
            ParaSarRecords = {};
    };

    chart::BarLoadEngine::ReadEnd end;
    bool closeAsked = false;
    {
        LoadKeepAlive alive(main, Chart1, window, fileShare);
        hooks.pump = [&alive] { alive.Tick(); };
        end = engine.ReadBars([&](ReaderBar *bar) { return reader.ReadComm(bar); });
        hooks.pump = nullptr;
        closeAsked = CloseAsked(window);
    }
    // A reader stopped by the Exit inside its call ends its bars as at the end of its data.
    const bool quit = LoadEnds(*main);
    closeAsked = closeAsked && !quit;
    if (quit || closeAsked)
        end = chart::BarLoadEngine::ReadEnd::Closing;
    if (end == chart::BarLoadEngine::ReadEnd::Closing) {
        loadEndedByQuit_ = !closeAsked;
        publish();
        // Whatever paints the chart until it closes draws one page of what was read, never
        // every bar of it.
        ApplyPaging();
        // A chart closed by its user while the program runs on lets its item go; at the
        // program's end the reader goes with it.
        if (closeAsked && reader.CloseComm)
            reader.CloseComm();
        return;
    }
    if (reader.CloseComm)
        reader.CloseComm();
    // The item's price units are known once it has been opened.
    chart::ShowPriceDecimals(*this);
    if (!engine.HasBars()) {
        publish();
        EndLoadStep();
        return;
    }
    publishState();
    try {
        UpdateChartTitles();
    } catch (...) {
        publish();
        ApplyPaging();
        EndLoadStep();
        return;
    }
    engine.Complete();
    publish();
    ApplyPaging();
    // The objects placed on blank bars that panning appended find their bars again; the page
    // shown stays the last one of the load's own bars.
    chart::AppendBlankBarsForStoredDates(*this);
    if (ScrollBar1 && BarCount > LastPageEnd)
        chart::SyncScrollBar(*this);
    if (JolvOn && TradesysEntries.CloseTheSystem)
        TradesysEntries.CloseTheSystem(&SystemSummary);
    if (!DDSOn && ZarvoPlusOn && TradesysEntries.CloseZarvoPlus)
        TradesysEntries.CloseZarvoPlus(&ZarvoPlusSummary);
    RescalePriceAxis();
    Chart1->OnMouseMove = [this](charting::TShiftState shift, int x, int y) {
        Chart1MouseMove(shift, x, y);
    };
    EndLoadStep();
}
