/*
 * Finds a five-point configuration from the day picked on a daily chart, draws it in two series
 * and passes the resulting trade to the stop system. Run drives it all: it looks for the bar of
 * the picked day, and Analyze hands that bar, the prices and the screen geometry to Analysis and
 * copies the findings into members. RunStopSystem later feeds on those members, so it needs a
 * successful Analyze before it. The picked day, the mode and the on/off switches live in the
 * owning chart, which Run also changes. Mark texts are not stored with the arrows but worked out
 * from arrow index and shape at each draw.
 */
#include "TMyDDSsystem.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "chart/contract_price.h"
#include "chart/kinds.h"
#include "core/error.h"
#include "core/numfmt.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "sysview/dds_feed.h"
#include "sysview/system_boxes.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>

using namespace charting;

namespace
{
constexpr int kWhite = 0x00FFFFFF;
constexpr int kLightBlue = 0x00FF8080;

// The hourglass while the engine runs.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each push needs exactly one pop. Tying the pop to
    // the destructor keeps the pair whole on an early return or an exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

bool IsDailyChart(const TMDIChild &c)
{
    return c.Period() == chart::ChartPeriod::Daily;
}

// The font the marks are measured in: the chosen chart font when that option is on, else the
// chart title's.
TChartFont MarkFont(const TMDIChild &c)
{
    if (MainForm && MainForm->OstrelFont && MainForm->FontDialog1) {
        const QFont f = MainForm->FontDialog1->currentFont();
        TChartFont font;
        font.Name = f.family().toStdString();
        // A QFont whose size was set in pixels reports a point size of -1, so 8 stands in for
        // sizes that are not positive.
        font.Size = f.pointSize() > 0 ? f.pointSize() : 8;
        font.Bold = f.bold();
        font.Italic = f.italic();
        font.Underline = f.underline();
        return font;
    }
    return c.Chart1->Title.Font;
}

// Turns a missing bar or a label that is not a number into day 0. With a positive picked day, such
// a bar is neither the match nor past it, so the scan in Run steps over it instead of stopping.
int BarDateOrZero(TMDIChild *c, int bar)
{
    try {
        return TMyDDSsystem::BarDateNumber(c, bar);
    } catch (const std::exception &) {
        return 0;
    }
}

} // namespace

TMyDDSsystem::TMyDDSsystem(TMDIChild *owner) : Owner(owner)
{
    TChart *chart = owner->Chart1;
    arrows_ = std::make_unique<TArrowSeries>();
    Arrows = arrows_.get();
    Arrows->SetName("DDSarrows");
    Arrows->SetParentChart(chart);
    Arrows->SetHorizAxis(chart->BottomAxis);
    Arrows->SetVertAxis(chart->RightAxis);
    // The point labels are drawn by the series' after-draw step, in the marks' colour.
    Arrows->Marks.Visible = false;
    Arrows->Marks.Transparent = true;
    Arrows->Marks.Font.Color = kWhite;
    Arrows->ShowInLegend = false;
    Arrows->XValues.DateTime = true;
    Arrows->Pen.Visible = true;
    Arrows->Pen.Width = 5;
    Arrows->ArrowWidth = Arrows->ArrowHeight = 8;
    Arrows->Cursor = Qt::PointingHandCursor;
    Arrows->OnClick = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x, int y) {
        SeriesClick(s, i, b, sh, x, y);
    };
    // The handlers hold the bare owner pointer, and the arrows' own hook also holds this object,
    // so both must outlive the hooks. The destructor takes the hooks off.
    Arrows->OnBeforeDrawValues = [owner](TChartSeries *s) { owner->AllBeforeDrawValues(s); };
    Arrows->OnAfterDrawValues = [this, owner](TChartSeries *s) {
        DrawMarkTexts();
        owner->AllAfterDrawValues(s);
    };

    stops_ = std::make_unique<TPointSeries>();
    Stops = stops_.get();
    Stops->SetName("DDSstops");
    Stops->SetParentChart(chart);
    Stops->SetHorizAxis(chart->BottomAxis);
    Stops->SetVertAxis(chart->RightAxis);
    Stops->Marks.Visible = false;
    Stops->ShowInLegend = false;
    Stops->XValues.DateTime = true;
    Stops->Pointer.Visible = true;
    Stops->Pointer.Draw3D = false;
    Stops->Pointer.HorizSize = Stops->Pointer.VertSize = 2;
    Stops->Cursor = Qt::PointingHandCursor;
    Stops->OnClick = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x, int y) {
        SeriesClick(s, i, b, sh, x, y);
    };
    Stops->OnBeforeDrawValues = [owner](TChartSeries *s) { owner->AllBeforeDrawValues(s); };
    Stops->OnAfterDrawValues = [owner](TChartSeries *s) { owner->AllAfterDrawValues(s); };
    StartDate = 0;
    ShowSummary = false;
    FirstRun = true;
}

TMyDDSsystem::~TMyDDSsystem()
{
    // The hooks go first, so that no draw during the teardown calls into an object half destroyed.
    // The series then leave the chart while they still exist, because the unique_ptr members free
    // them only after this body has ended.
    Arrows->OnBeforeDrawValues = nullptr;
    Arrows->OnAfterDrawValues = nullptr;
    Stops->OnBeforeDrawValues = nullptr;
    Stops->OnAfterDrawValues = nullptr;
    Arrows->SetParentChart(nullptr);
    Stops->SetParentChart(nullptr);
    FirstRun = false;
}

void TMyDDSsystem::Clear()
{
    Arrows->Clear();
    Stops->Clear();
}

int TMyDDSsystem::BarDateNumber(TMDIChild *chart, int bar)
{
    // An index without a bar is reported by an exception, as a bad label is, so callers need a
    // single catch for both. The number returned is a day count on the TDateTime scale;
    // RunStopSystem compares it directly with a truncated date.
    if (!chart || !chart->Bars || bar < 0 || bar >= chart->Bars->Count())
        throw EConvertError("'' is not a valid integer value");
    return StrToInt(chart->Bars->XLabel(bar));
}

void TMyDDSsystem::Run()
{
    TMDIChild &c = *Owner;
    // 1.
    if (!c.DDSOn)
        return;
    // 2.
    if (!IsDailyChart(c)) {
        if (FirstRun)
            MessageBox("Must be in daily bars", "DDS System Error ", MB_OK);
        // The system switches itself off on a chart that is not daily. The message is tied to
        // FirstRun, which is cleared here too, so switching on again does not repeat it while this
        // object lives.
        c.DDSOn = false;
        FirstRun = false;
        return;
    }
    if (!c.Bars)
        return;
    // 3.
    const int background = MainForm ? MainForm->BackgroundColor : 0;
    Arrows->Marks.BackColor = background;
    Arrows->Marks.ShadowColor = background;
    SummaryText = " ";
    c.DDSTopValue = c.DDSBottomValue = 0;
    Baseline = 0;
    // A fresh analysis keeps points and marks of an earlier pick out of this run. SummaryText is
    // reset above for the same reason: Analyze passes it in as the starting text.
    Analysis = sysview::DdsAnalysis{};
    Analysis.MovingPoint = 0;
    // 5.
    MarkColour = c.Chart1->BackWall.Color == 0 ? kWhite : 0;
    const TMyCandleSeries &bars = *c.Bars;
    const int count = bars.Count();
    bool reached = false;
    // Every bar can be point 5, the last one too.
    for (ScanBar = 0; ScanBar < count; ++ScanBar) {
        // Written as a negation so that a NaN close is skipped along with zero and negative ones.
        if (!(bars.CloseValues[ScanBar] > 0))
            continue;
        BarDate = BarDateOrZero(&c, ScanBar);
        // DDSOn was true on entry, so finding it false after the loop means just one thing: the
        // analysis failed and ErrorText has the reason.
        if (BarDate == c.DDSX1) {
            if (Analyze(ScanBar, c.DDSY1) == 0)
                c.DDSOn = false;
            reached = true;
            break;
        }
        // Relies on days that ascend. With bars on days 101, 102 and 105 and day 103 picked, the
        // scan gives up at 105; nothing is drawn and DDSOn stays on.
        if (BarDate > c.DDSX1)
            return;
    }
    if (!reached)
        return;
    // 6.
    QPointer<TMDIChild> chart(&c);
    if (!c.DDSOn) {
        MessageBox(ErrorText, "DDS System Error ", MB_OK);
        if (!chart)
            return;
        Clear();
        if (MainForm)
            MainForm->UpdateMenuItems();
        return;
    }
    if (ShowSummary && c.DDSZ1 != "S") {
        // Cleared before the box opens, so that a Run started from the box's event loop does not
        // show the summary a second time.
        ShowSummary = false;
        MessageBox(SummaryText, "DDS System ", MB_OK);
        if (!chart)
            return;
    }
    ShowSummary = false;
    // 7.
    if (c.DDSOn && FirstRun) {
        // Cleared before the calls below, so that a Run reached from inside them would not enter
        // this block again.
        FirstRun = false;
        c.RescalePriceAxis();
        // These flags record only what this block switches on itself. A study that was already on
        // keeps its flag false, which tells it apart from one brought in by the DDS system.
        c.DdsBroughtVolatility = c.DdsBroughtZarvoPlus = false;
        if (!c.VOLITOn) {
            const StudyKind *volatility = FindStudyKind("VOLIT");
            if (volatility && volatility->create) {
                c.VOLITOn = true;
                c.DdsBroughtVolatility = true;
                volatility->create(c);
            }
        }
        if (!c.ZarvoPlusOn) {
            c.ZarvoPlusOn = true;
            c.DdsBroughtZarvoPlus = true;
        }
    }
    // 8.
    if (c.VOLITOn)
        RefreshVolatility();
    // Comes after the volatility refresh because the feed takes its stop-out day from that study.
    if (c.ZarvoPlusOn)
        RunStopSystem();
    if (c.DDSthirdOn)
        ShowYearThirdsBand(&c);
}

// Gives the price change that looks as tall as five units of the bottom axis look wide, corrected
// for the screen's shape. If five units span 50 pixels on a 1280 by 1024 screen, dx * h / w is 40,
// so the result is the price 40 rows above the axis middle less the middle price. On an inverted
// axis it is negative.
double TMyDDSsystem::PriceStepOnScreen() const
{
    const TChart &chart = *Owner->Chart1;
    const TChartAxis &axis = *chart.RightAxis;
    const double half = (axis.Maximum() - axis.Minimum()) * 0.5;
    const double mid = axis.Maximum() - half;
    int w = 1280, h = 1024;
    // Without a screen the default size stays, and the lower bound of 1 keeps the division by w
    // valid.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        w = std::max(1, screen->geometry().width());
        h = std::max(1, screen->geometry().height());
    }
    const TChartAxis &bottom = *chart.BottomAxis;
    const double dx =
        bottom.CalcXPosValue(bottom.Maximum()) - bottom.CalcXPosValue(bottom.Maximum() - 5.0);
    const int row = static_cast<int>(axis.CalcYPosValue(mid) - dx * h / w);
    return axis.CalcPosPoint(row) - mid;
}

int TMyDDSsystem::Analyze(int startBar, const std::string &modeText)
{
    TMDIChild &c = *Owner;
    const TMyCandleSeries &bars = *c.Bars;
    const int n = bars.Count();
    open_.assign(bars.OpenValues.Values().begin(), bars.OpenValues.Values().end());
    high_.assign(bars.HighValues.Values().begin(), bars.HighValues.Values().end());
    low_.assign(bars.LowValues.Values().begin(), bars.LowValues.Values().end());
    close_.assign(bars.CloseValues.Values().begin(), bars.CloseValues.Values().end());
    days_.assign(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k)
        days_[static_cast<size_t>(k)] = BarDateOrZero(&c, k);

    sysview::DdsAnalysis &a = Analysis;
    a.bars = {open_, high_, low_, close_, days_};
    TChartAxis *axis = c.Chart1->RightAxis;
    // rowOf and priceAt ask the axis at each call and so follow a later rescale, while priceStep
    // is measured once, here. These functions stay in Analysis after the return and hold pointers
    // to the chart, so they must not be called once it is gone.
    a.geometry.rowOf = [axis](double price) { return axis->CalcYPosValue(price); };
    a.geometry.priceAt = [axis](int row) { return axis->CalcPosPoint(row); };
    a.geometry.priceStep = PriceStepOnScreen();
    a.geometry.inverted = axis->Inverted();
    a.units.units = [&c](double price) {
        // Without a converter the price is rounded to the nearest whole number, halves away from
        // zero: 12.5 becomes 13 and -12.5 becomes -13.
        return ReaderTable.Rconv ? ReaderTable.Rconv(c.DataIndex, price)
                                 : static_cast<int>(std::lround(price));
    };
    a.units.text = [&c](int value) { return chart::FormatContractPrice(c, value); };
    a.stopsOnly = c.DDSZ1 == "S";
    a.moveFlags = c.DDSMoveFlags;
    a.SummaryText = SummaryText;

    const int result = a.Analyze(startBar, modeText);

    Mode = a.Mode;
    ErrorText = a.ErrorText;
    // A failure hands over only Mode and ErrorText. The trade members keep their former values,
    // and Run leaves before it would feed them to the stop system.
    if (result == 0)
        return 0;
    // Must be set before the marks are added, because AddMark reads StartMode to decide which mark
    // bounds the chart's range. MarkColour is settled before them for the same reason.
    StartMode = a.StartMode;
    StartDate = a.StartDay;
    StartBar = a.StartBar;
    EntryBar = a.EntryBar;
    ActualEntry = a.ActualEntry;
    ActualEntryBar = a.ActualEntryBar;
    EntryBarCopy = a.EntryBarCopy;
    EntryPriceCopy = a.EntryPriceCopy;
    Baseline = a.Baseline;
    SummaryText = a.SummaryText;
    InfoLines = a.InfoLines;
    if (a.OutOfRange)
        MarkColour = kLightBlue;

    // What the last pass found: its point marks, then its entry arrow; the baseline points of
    // every pass.
    Arrows->Clear();
    // The order counts: GetMarkText derives a label from the arrow's index, so the point marks go
    // in first, in the order of the analysis, and the entry arrow last.
    for (const sysview::DdsMark &m : a.Marks)
        AddMark(m.bar, m.label.c_str(), m.above);
    if (a.EntryArrowBar >= 0) {
        Arrows->Marks.Font.Color = MarkColour;
        TChartCanvas &canvas = *c.Chart1->Canvas;
        const TChartAxis &bottom = *c.Chart1->BottomAxis;
        const double x1 = bars.XValue(a.EntryArrowBar);
        // The arrow is made as long as its text by going through pixels: with the entry bar at
        // pixel 400 and a text 30 wide, the tail lies at 370. Equal prices at both ends make it
        // horizontal, which is how the drawing code recognises it.
        const double x0 = bottom.CalcPosPoint(bottom.CalcXPosValue(x1) - canvas.TextWidth("E >"));
        Arrows->AddArrow(x0, a.EntryArrowPrice, x1, a.EntryArrowPrice, "", MarkColour);
    }
    for (const auto &[bar, price] : a.BaselinePoints)
        Stops->AddXY(bars.XValue(bar), price, "", MarkColour);
    return 1;
}

void TMyDDSsystem::AddMark(int bar, const char *label, bool above)
{
    TMDIChild &c = *Owner;
    TChartCanvas &canvas = *c.Chart1->Canvas;
    canvas.Font = MarkFont(c);
    const int h = canvas.TextHeight("X");
    const TChartAxis &axis = *c.Chart1->RightAxis;
    const TMyCandleSeries &bars = *c.Bars;
    const double x = bars.XValue(bar);
    Arrows->Marks.Font.Color = MarkColour;
    const std::string text = label;
    if (above) {
        const int y = axis.CalcYPosValue(bars.HighValues[bar]);
        Arrows->AddArrow(x, axis.CalcPosPoint(y - 2 * h), x, axis.CalcPosPoint(y - h), "",
                         MarkColour);
        // Offsets are counted in text heights and turned back into prices at the present scale.
        // With h = 12 and the high at row 200, the tail is at row 176, the tip at 188 and this
        // bound at 152, which leaves room for the label. Below a bar the same distances run
        // downwards.
        const double bound = axis.CalcPosPoint(y - h - 3 * h);
        if ((StartMode == 'H' && text == "5") || (StartMode == 'L' && text == "4"))
            c.DDSTopValue = bound;
    } else {
        const int y = axis.CalcYPosValue(bars.LowValues[bar]);
        Arrows->AddArrow(x, axis.CalcPosPoint(y + 2 * h), x, axis.CalcPosPoint(y + h), "",
                         MarkColour);
        const double bound = axis.CalcPosPoint(y + 2 * h + 2 * h);
        if ((StartMode == 'L' && text == "5") || (StartMode == 'H' && text == "4"))
            c.DDSBottomValue = bound;
    }
}

void TMyDDSsystem::AddMarkAbove(int bar, const char *label)
{
    AddMark(bar, label, true);
}

void TMyDDSsystem::AddMarkBelow(int bar, const char *label)
{
    AddMark(bar, label, false);
}

std::string TMyDDSsystem::GetMarkText(int valueIndex) const
{
    if (valueIndex < 0 || valueIndex >= Arrows->Count())
        return {};
    // Point marks start and end at the same x; the entry arrow does not, and that difference is
    // passed on to pick its text.
    return sysview::DdsMarkText(valueIndex,
                                Arrows->StartXValues[valueIndex] != Arrows->EndXValues[valueIndex]);
}

// The labels of the arrows: below an arrow that points up from below a bar, above and left of
// the entry arrow, above an arrow that points down.
void TMyDDSsystem::DrawMarkTexts()
{
    TChartCanvas *canvas = Owner->Chart1->Canvas;
    if (!canvas || Arrows->Count() == 0)
        return;
    // Puts the canvas state back on leaving, so the font and brush set here do not leak into what
    // is drawn next.
    TCanvasStateGuard guard(*canvas);
    canvas->Font = MarkFont(*Owner);
    canvas->Font.Color = MarkColour;
    canvas->Brush.Style = bsClear;
    const int h = canvas->TextHeight("X");
    for (int i = 0; i < Arrows->Count(); ++i) {
        const std::string text = GetMarkText(i);
        const int w = canvas->TextWidth(text);
        const int x = Arrows->CalcXPos(i);
        const int y = Arrows->CalcYPos(i);
        const double y0 = Arrows->StartYValues[i], y1 = Arrows->EndYValues[i];
        // An exact comparison is enough, since Analyze gives the entry arrow the very same price
        // at both ends.
        if (y0 == y1)
            canvas->TextOut(x - 5 - w, y - 6 - h, text);
        else if (y0 < y1)
            canvas->TextOut(x - w / 2, y + 4, text);
        else
            canvas->TextOut(x - w / 2, y - 2 - h, text);
    }
}

std::string TMyDDSsystem::EntryPointText() const
{
    std::string text = "DDS System for " + Owner->IniSection + "\n\n";
    if (Owner->DDSZ1 != "S")
        text += SummaryText + "\n\n";
    // InfoLines is filled by a successful Analyze; until then these two entries are empty strings.
    return text + InfoLines[0] + "\n" + InfoLines[6];
}

void TMyDDSsystem::SeriesClick(TChartSeries *, int, TMouseButton, TShiftState, int, int)
{
    MessageBox(EntryPointText(), ApplicationTitle(), MB_OK);
}

void TMyDDSsystem::ShowEntryPoint()
{
    MessageBox(EntryPointText(), ApplicationTitle(), MB_OK);
}

void TMyDDSsystem::AfterDrawHook(const void *) {}

void TMyDDSsystem::ShowYearThirdsBand(TMDIChild *chart)
{
    if (!chart || !chart->Bars || !chart->YearThirdsBand || !IsDailyChart(*chart))
        return;
    const TMyCandleSeries &bars = *chart->Bars;
    if (bars.Count() == 0)
        return;
    // 1.
    int last = 0;
    for (int i = bars.Count() - 1; i >= 1; --i)
        if (bars.CloseValues[i] > 0) {
            // If no bar after the first has a positive close, last stays 0 and the first bar alone
            // gives the range.
            last = i;
            break;
        }
    double highest = bars.HighValues[last], lowest = bars.LowValues[last];
    const int lastDay = BarDateOrZero(chart, last);
    if (lastDay <= 0)
        return;
    // 2.
    const int cut = sysview::YearEarlier(lastDay);
    // 3.
    for (int i = last; i > 0; --i) {
        if (!(bars.CloseValues[i] > 0))
            continue;
        // Bars are walked from newest to oldest, so the first one before the cut ends the search.
        // A bar without a date counts as day 0 and ends it too.
        if (BarDateOrZero(chart, i) < cut)
            break;
        highest = std::max(highest, bars.HighValues[i]);
        lowest = std::min(lowest, bars.LowValues[i]);
    }
    // 4.
    TColorBandTool &band = *chart->YearThirdsBand;
    // Switched off while colour, axis and ends change, so that no draw shows a half-changed band.
    band.SetActive(false);
    band.Color = chart->Chart1->BackWall.Color == 0 ? clWhite : clBlack;
    TChartAxis *axis = chart->Chart1->RightAxis;
    band.Axis = axis;
    const double third = (highest - lowest) * (1.0 / 3.0);
    // With a high of 130 and a low of 100 a third is 10, and the band runs from 120 to 110. The
    // trip through CalcYPosValue snaps each end to the price of a whole pixel row.
    band.StartValue = axis->CalcPosPoint(axis->CalcYPosValue(highest - third));
    band.EndValue = axis->CalcPosPoint(axis->CalcYPosValue(lowest + third));
    band.SetActive(true);
}

void TMyDDSsystem::RunStopSystem()
{
    TMDIChild &c = *Owner;
    if (!c.Bars)
        return;
    {
        WaitCursor hourglass;
        if (c.ZarvoPlusOn) {
            sysview::DdsFeed feed;
            feed.ddsOn = c.DDSOn;
            feed.startDay = static_cast<int>(std::trunc(StartDate));
            feed.entryBar = EntryBar;
            feed.actualEntry = ActualEntry;
            feed.actualEntryBar = ActualEntryBar;
            feed.extremeBar = StartBar;
            feed.side = StartMode;
            feed.entryBarCopy = EntryBarCopy;
            feed.entryPriceCopy = EntryPriceCopy;
            feed.volatility = c.VOLITOn;
            // Day 0 stands for no stop-out when the volatility study is off.
            feed.stopOutDay = c.VOLITOn ? sysview::VolatilityStopOutDay(c) : 0;
            if (!sysview::FeedDdsStopSystem(c, feed))
                return;
        }
    }
    // 2. The dated stop inside the window widens the price axis.
    const ::ZarvoPlusSummary &z = c.ZarvoPlusSummary;
    TDateTime stopDate = 0;
    // Fails when the summary's year, month and day form no real date, and the axis is then left
    // alone.
    if (TryEncodeDate(z.StopYear, z.StopMonth, z.StopDay, stopDate)) {
        const TChartAxis &bottom = *c.Chart1->BottomAxis;
        const int stopDay = static_cast<int>(std::trunc(stopDate));
        // Both ends are drawn in by one bar and the comparison is strict. With the window from 20
        // to 80, the stop day must lie after the day of bar 21 and before that of bar 79.
        const int right = static_cast<int>(std::trunc(bottom.Maximum() - 1));
        const int left = static_cast<int>(std::trunc(bottom.Minimum() + 1));
        try {
            if (stopDay < BarDateNumber(&c, right) && stopDay > BarDateNumber(&c, left)) {
                TChartAxis &axis = *c.Chart1->RightAxis;
                // The axis is only ever widened here: a stop already between minimum and maximum
                // changes neither.
                if (z.DatedStop < axis.Minimum())
                    axis.SetMinimum(z.DatedStop);
                if (z.DatedStop > axis.Maximum())
                    axis.SetMaximum(z.DatedStop);
            }
        } catch (const std::exception &) {
            // A bar without a date at either end of the window leaves the axis as it is.
        }
    }
    // 3.
    c.UpdatePriceBox();
}

void TMyDDSsystem::RefreshVolatility()
{
    TMDIChild &c = *Owner;
    if (!c.DDSOn || !c.VOLITOn)
        return;
    const StudyKind *volatility = FindStudyKind("VOLIT");
    // Stays 1 through both callbacks and returns to 0 before the repaint, so drawing code finds
    // the study no longer busy. beforeLoad has to precede calculate; either may be absent.
    c.VolitBusy = 1;
    if (volatility) {
        if (volatility->beforeLoad)
            volatility->beforeLoad(c);
        if (volatility->calculate)
            volatility->calculate(c);
    }
    c.VolitBusy = 0;
    c.Chart1->Repaint();
    c.UpdateChartTitles();
}
