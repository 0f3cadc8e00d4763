// The after-draw pass of the bar series and the turning points it asks the library for: the
// rows of each term, the request, the placing of the records on the bars, the date windows drawn
// while points are placed, and the numbers drawn over the point series.
#include "turning_points.h"

#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/bar_dates.h"
#include "chart/kinds.h"
#include "core/files.h"
#include "core/numfmt.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"

#include <QFontDialog>

#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>

using namespace charting;

namespace timingview
{

namespace
{
TDateTime g_horizon = 0;

constexpr int kDefaultImtColor = 255, kDefaultMdmColor = 65280, kDefaultLngColor = 0xFFFF;

// Everything the pass and the placers need to tell the three terms apart.
struct TermView {
    Term term;
    const char *name;
    TPointSeries *series;
    bool *shown;
    int *topValue;
    int *bottomValue;
    int *count;
    int color;
    int unsignedY; // the row of a point placed before any signed one
};

TermView View(TMDIChild &c, Term t)
{
    switch (t) {
    case Lng:
        return {Lng,
                "LNG",
                c.LNGseries,
                &c.ShowLNG,
                &c.LngTopValue,
                &c.LngBottomValue,
                &c.LngPointCount,
                MainForm ? MainForm->LngColor : kDefaultLngColor,
                600};
    case Mdm:
        return {Mdm,
                "MDM",
                c.MDMseries,
                &c.ShowMDM,
                &c.MdmTopValue,
                &c.MdmBottomValue,
                &c.MdmPointCount,
                MainForm ? MainForm->MdmColor : kDefaultMdmColor,
                400};
    case Imt:
    default:
        return {Imt,
                "IMT",
                c.IMTseries,
                &c.ShowIMT,
                &c.ImtTopValue,
                &c.ImtBottomValue,
                &c.ImtPointCount,
                MainForm ? MainForm->ImtColor : kDefaultImtColor,
                500};
    }
}

void *ArrayOf(TMDIChild &c, Term t)
{
    switch (t) {
    case Lng:
        return c.LngPoints.data();
    case Mdm:
        return c.MdmPoints.data();
    case Imt:
    default:
        return c.ImtPoints.data();
    }
}

// The bar's date label as its whole-day serial; false for a label that is not one.
bool BarDay(TMDIChild &c, int k, double &day)
{
    long long d = 0;
    if (!chart::LabelToDay(c.Bars->XLabel(k), d))
        return false;
    day = static_cast<double>(d);
    return true;
}

// Takes the bar series' after-draw handler off for the guard's lifetime, so a repaint that a
// step causes cannot run the pass again inside itself.
class DetachedPass
{
  public:
    explicit DetachedPass(TMDIChild &c) : c_(c), saved_(c.Bars->OnAfterDrawValues)
    {
        c.Bars->OnAfterDrawValues = nullptr;
    }
    ~DetachedPass() { c_.Bars->OnAfterDrawValues = saved_; }
    DetachedPass(const DetachedPass &) = delete;
    DetachedPass &operator=(const DetachedPass &) = delete;

  private:
    TMDIChild &c_;
    TSeriesNotify saved_;
};

TChartFont FontOf(const QFont &f)
{
    TChartFont font;
    font.Name = FromQString(f.family());
    font.Size = f.pointSize() > 0 ? f.pointSize() : 8;
    font.Bold = f.bold();
    font.Italic = f.italic();
    font.Underline = f.underline();
    return font;
}

// The font of the numbers: the main window's chosen font with its option set, else the chart
// title's.
TChartFont NumberFont(TMDIChild &c)
{
    if (MainForm && MainForm->OstrelFont && MainForm->FontDialog1)
        return FontOf(MainForm->FontDialog1->currentFont());
    return c.Chart1->Title.Font;
}

// --- Date windows -------------------------------------------------------------------------

// The first date window of a long- or medium-term point placed on bar k, as a thick line
// through the point with a tick at each end that lies inside the chart.
template <class P> void DrawPointSpans(TMDIChild &c, const TermView &v, const P &record, int k)
{
    TChartAxis *bottom = c.Chart1->BottomAxis;
    if (!(MainForm && MainForm->StdDevBars) || record.Sign == 0 ||
        !(k > bottom->Minimum() && k < bottom->Maximum()))
        return;
    TChartCanvas &canvas = *c.Chart1->Canvas;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = v.series->SeriesColor();
    canvas.Pen.Width = 3;
    const int y = c.Chart1->LeftAxis->CalcYPosValue(record.Sign > 0 ? *v.topValue : *v.bottomValue);
    const int x0 = bottom->CalcXPosValue(k);
    const int half = v.series->Pointer.VertSize / 2;
    const int minX = bottom->CalcXPosValue(bottom->Minimum());
    const int maxX = bottom->CalcXPosValue(bottom->Maximum());

    int left = minX;
    for (int b = k; b >= 0; --b) {
        double day = 0;
        if (!BarDay(c, b, day))
            continue;
        if (day == record.StdDevStart) {
            left = bottom->CalcXPosValue(b);
            break;
        }
        if (day < record.StdDevStart) {
            left = bottom->CalcXPosValue(b + 1);
            break;
        }
    }
    int right = maxX;
    for (int b = k; b < c.Bars->Count() && b < bottom->Maximum(); ++b) {
        double day = 0;
        if (BarDay(c, b, day) && day >= record.StdDevEnd) {
            right = bottom->CalcXPosValue(b);
            break;
        }
    }
    if (left > minX) {
        canvas.Line(left, y - half, left, y + half);
        canvas.Line(left, y, x0, y);
    } else {
        canvas.Line(minX, y, x0, y);
    }
    if (right < maxX) {
        canvas.Line(right, y - half, right, y + half);
        canvas.Line(x0, y, right, y);
    } else {
        canvas.Line(x0, y, maxX, y);
    }
}

// --- Placing ------------------------------------------------------------------------------

int LngVariantOf(TMDIChild &c)
{
    return c.LngPoints[0].LngVariant;
}

// The record's date as the placer compares it with bar k.
double AdjustedDate(TMDIChild &c, Term t, double recordDate, double barDay)
{
    if (t == Mdm && c.Weekly)
        return recordDate + 2;
    if (t == Lng) {
        const int variant = LngVariantOf(c);
        if (variant == 1 || variant == 2) {
            if (c.Weekly)
                return recordDate + 2;
            if (c.Monthly) {
                int ry, rm, rd, by, bm, bd;
                DecodeDate(recordDate, ry, rm, rd);
                DecodeDate(barDay, by, bm, bd);
                if (ry == by && rm == bm)
                    return barDay;
            }
        }
    }
    return recordDate;
}

bool Matches(TMDIChild &c, Term t, double recordDate, double barDay)
{
    if (c.Daily)
        return t == Lng ? recordDate == barDay : std::trunc(recordDate) == std::trunc(barDay);
    return std::fabs(recordDate - barDay) < 3;
}

template <class P>
void PlaceOnBar(TMDIChild &c, const TermView &v, P *records, int q, int k, int &side)
{
    const P &record = records[q];
    double y = v.unsignedY;
    bool windows = true;
    if (record.Sign < 0) {
        side = -1;
        y = *v.bottomValue;
    } else if (record.Sign > 0) {
        side = +1;
        y = *v.topValue;
    } else if (side == 0) {
        windows = false;
    } else if (side > 0) {
        y = *v.topValue;
        side = -1;
    } else {
        y = *v.bottomValue;
        side = +1;
    }
    v.series->AddXY(k, y, "", clDefault);
    if constexpr (!std::is_same_v<P, ImtPoint>)
        if (windows)
            DrawPointSpans(c, v, record, k);
    // The series' point p maps to record q; p never passes q, so no record still to be
    // placed is overwritten.
    const int p = v.series->Count() - 1;
    if (p >= 0 && p < ZARVO_POINT_RECORDS)
        records[p].PointToRecord = q;
}

template <class P> void PlaceRecords(TMDIChild &c, const TermView &v, P *records, int count)
{
    count = std::min(count, ZARVO_POINT_RECORDS);
    int q = 1, side = 0;
    const TDateTime horizon = records[0].Date;
    for (int k = 0; k < c.Bars->Count(); ++k) {
        double barDay = 0;
        if (!BarDay(c, k, barDay))
            continue;
        if (barDay > horizon)
            break;
        while (q < count) {
            const double rd = AdjustedDate(c, v.term, records[q].Date, barDay);
            if (Matches(c, v.term, rd, barDay)) {
                PlaceOnBar(c, v, records, q, k, side);
                ++q;
                break;
            }
            if (rd > barDay)
                break;
            ++q; // before the bar, or the same day without a match
        }
    }
}

// Canvas and pointer set-up of a placer.
void PreparePlacer(TMDIChild &c, const TermView &v)
{
    TChartCanvas &canvas = *c.Chart1->Canvas;
    canvas.Font = c.Chart1->Title.Font;
    const TColor back = c.Chart1->BackWall.Color;
    if (v.term == Imt) {
        canvas.Brush.Style = bsClear;
        canvas.Brush.Color = back;
        v.series->Pointer.Brush.Color = back;
        v.series->Pointer.Pen.Color = back;
        v.series->Marks.BackColor = back;
    } else {
        canvas.Font.Color = v.series->Marks.Font.Color;
        v.series->Pointer.Brush.Color = back;
    }
}

void Place(TMDIChild &c, const TermView &v, int count)
{
    switch (v.term) {
    case Lng:
        if (c.ShowLNG && (c.Daily || c.Weekly || c.Monthly)) {
            PreparePlacer(c, v);
            PlaceRecords(c, v, c.LngPoints.data(), count);
        }
        break;
    case Mdm:
        if (c.Daily || c.Weekly) {
            PreparePlacer(c, v);
            PlaceRecords(c, v, c.MdmPoints.data(), count);
        }
        break;
    case Imt:
        if (c.Daily) {
            PreparePlacer(c, v);
            PlaceRecords(c, v, c.ImtPoints.data(), count);
        }
        break;
    }
}

// The horizon goes into the first 8 bytes of record 0, where the library reads it.
void StampHorizon(void *array)
{
    const double horizon = ProjectionHorizon();
    std::memcpy(array, &horizon, sizeof horizon);
}

// Puts back what the pass switched off for its duration, also when a step throws.
class PassGuard
{
  public:
    explicit PassGuard(TMDIChild &c)
        : c_(c), mouseMove_(c.Chart1->OnMouseMove), autoRepaint_(c.Chart1->AutoRepaint())
    {
        c.Chart1->OnMouseMove = nullptr;
        c.Chart1->SetAutoRepaint(false);
    }
    ~PassGuard()
    {
        c_.Chart1->SetAutoRepaint(autoRepaint_);
        c_.Chart1->OnMouseMove = mouseMove_;
    }
    PassGuard(const PassGuard &) = delete;
    PassGuard &operator=(const PassGuard &) = delete;

  private:
    TMDIChild &c_;
    std::function<void(TShiftState, int, int)> mouseMove_;
    bool autoRepaint_;
};

} // namespace

TDateTime ProjectionHorizon()
{
    if (g_horizon == 0)
        g_horizon = Date() + 730;
    return g_horizon;
}

void SetProjectionHorizon(TDateTime horizon)
{
    g_horizon = horizon;
}

std::string RotationFolder()
{
    std::string folder = ProgramFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "zarvo/";
}

void RequestTurningPoints(TMDIChild &c)
{
    TChartAxis *left = c.Chart1->LeftAxis;
    const int firstSize = c.LNGseries->Pointer.VertSize;
    c.TpTopY = left->CalcYPosValue(left->Maximum()) - firstSize + 2;
    c.TpBottomY = left->CalcYPosValue(left->Minimum()) + firstSize - 2;

    for (Term t : {Lng, Mdm, Imt}) {
        TermView v = View(c, t);
        if (!*v.shown || c.Reference < 0 || c.Reference > 255 || (t == Imt && c.IntraDay))
            continue;
        // Without the library (it failed to load at start, and said so) there is nothing to
        // ask; the chart keeps its choice for the next start.
        if (!ZarvoEntries.ZarvoTPS || !ZarvoEntries.ZLoop)
            continue;
        DetachedPass detached(c);
        v.series->Clear();
        v.series->SetSeriesColor(v.color);
        v.series->Marks.Font.Color = v.color;
        v.series->Pointer.Pen.Color = v.color;

        TChartCanvas &canvas = *c.Chart1->Canvas;
        const int h = canvas.TextHeight("99");
        const int w = canvas.TextWidth("99");
        const bool ownFont = MainForm && MainForm->OstrelFont;
        v.series->Pointer.VertSize = ownFont ? h : h - 4;
        v.series->Pointer.HorizSize = ownFont ? w : w - 3;
        const int size = v.series->Pointer.VertSize;
        c.TpTopY += 2 * size;
        c.TpBottomY -= 2 * size;
        *v.topValue = static_cast<int>(std::trunc(left->CalcPosPoint(c.TpTopY)));
        *v.bottomValue = static_cast<int>(std::trunc(left->CalcPosPoint(c.TpBottomY)));

        void *array = ArrayOf(c, t);
        StampHorizon(array);
        const std::string code = c.CommodityCode();
        const std::string folder = RotationFolder();
        const int r = ZarvoEntries.ZarvoTPS(v.name, array, c.CommodityNumber(), code.c_str(),
                                            c.Inverted ? 1 : 0, folder.c_str(),
                                            t == Lng ? ReaderErrorBox : nullptr);
        if (r >= 1) {
            *v.count = ZarvoEntries.ZLoop(array);
            Place(c, v, *v.count);
        } else {
            // Missing tables: no term asks again until the user chooses a market anew.
            // The points of the terms asked before go too, so that none is left standing.
            c.ShowLNG = c.ShowMDM = c.ShowIMT = false;
            c.Reference = -1;
            for (TPointSeries *s : {c.LNGseries, c.MDMseries, c.IMTseries})
                s->Clear();
        }
    }
}

void Series1AfterDrawValues(TMDIChild &c, TChartSeries *)
{
    if (!c.Bars || !c.Chart1)
        return;
    PassGuard guard(c);
    c.Chart1->Canvas->UnClipRectangle();
    if (MainForm)
        c.WorM = MainForm->ColorLinesMode;
    const ChartHandlers &h = InstalledChartHandlers();
    if (h.ColourGridLines)
        h.ColourGridLines(c);
    // The Jolv and Zarvo Plus lines are placed by the system display before the series are
    // drawn (so they show in the same paint), not here.
    RequestTurningPoints(c);
    if (c.DDSOn) {
        DetachedPass detached(c);
        if (c.DdsRerunPending) {
            c.DdsRerunPending = false;
            if (h.RerunDDSsystem)
                h.RerunDDSsystem(c);
        }
    }
}

namespace
{
// The dotted line of an intermediate-term point with a sign, from just inside its row halfway
// towards the high (a high) or the low (a low) of its bar.
void DrawImtLine(TMDIChild &c, const ImtPoint &record, int x, int y, int &b)
{
    TChartCanvas &canvas = *c.Chart1->Canvas;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psDot;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = MainForm ? MainForm->ImtColor : kDefaultImtColor;
    const int lastBar = c.Bars->Count() - 1;
    while (b < lastBar) {
        double day = 0;
        if (BarDay(c, b, day) && day == record.Date)
            break;
        ++b;
    }
    if (b < 0 || b > lastBar)
        return;
    TChartAxis *prices = c.Chart1->RightAxis;
    TChartAxis *left = c.Chart1->LeftAxis;
    if (record.Sign > 0) {
        canvas.MoveTo(x, y + 12);
        const double high = c.Bars->HighValues[b];
        if (high > 0) {
            const int m = (prices->CalcYPosValue(high) + y) / 2;
            if (y + 12 < m)
                canvas.LineTo(x, m);
        } else {
            canvas.LineTo(x, left->CalcYPosValue(750));
        }
    } else {
        canvas.MoveTo(x, y - 12);
        const double low = c.Bars->LowValues[b];
        if (low > 0) {
            const int m = (prices->CalcYPosValue(low) + y) / 2;
            if (m < y - 12)
                canvas.LineTo(x, m);
        } else {
            canvas.LineTo(x, left->CalcYPosValue(250));
        }
    }
}

template <class P> void PaintNumbers(TMDIChild &c, const TermView &v, const std::vector<P> &records)
{
    TChartCanvas &canvas = *c.Chart1->Canvas;
    canvas.Font = NumberFont(c);
    canvas.Font.Color = v.series->Marks.Font.Color;
    canvas.Brush.Style = bsClear;
    canvas.Brush.Color = c.Chart1->BackWall.Color;
    TChartAxis *bottom = c.Chart1->BottomAxis;
    const double min = bottom->Minimum(), max = bottom->Maximum();
    const int count = std::min(*v.count, ZARVO_POINT_RECORDS);
    int bar = 0;
    for (int p = 0; p < v.series->Count() && p < ZARVO_POINT_RECORDS; ++p) {
        double x = v.series->XValue(p);
        if (v.term == Imt)
            x = std::trunc(x);
        if (x < min || x > max)
            continue;
        const int r = records[p].PointToRecord;
        if (r < 1 || r >= count)
            continue;
        const std::string text = IntToStr(records[r].Row);
        const int px = v.series->CalcXPos(p);
        const int py = v.series->CalcYPos(p);
        canvas.TextOut(px - canvas.TextWidth(text) / 2, py - canvas.TextHeight(text) / 2, text);
        if constexpr (std::is_same_v<P, ImtPoint>) {
            if (c.IMTlines && records[r].Sign != 0) {
                DrawImtLine(c, records[r], px, py, bar);
                canvas.Pen.Style = psSolid;
            }
        }
    }
}
} // namespace

void PaintPointNumbers(TMDIChild &c, TChartSeries *sender, Term term)
{
    const TermView v = View(c, term);
    if (!*v.shown || v.series->Count() == 0 || sender != v.series || !c.Bars)
        return;
    TCanvasStateGuard keep(*c.Chart1->Canvas);
    switch (term) {
    case Lng:
        PaintNumbers(c, v, c.LngPoints);
        break;
    case Mdm:
        PaintNumbers(c, v, c.MdmPoints);
        break;
    case Imt:
        PaintNumbers(c, v, c.ImtPoints);
        break;
    }
}

} // namespace timingview
