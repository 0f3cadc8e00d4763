/*
 * Computes the two stochastic lines and draws them in one pane on a fixed scale. Calculate reads
 * the kind and three periods, brings them into a usable form and adds the points of both lines in
 * step, so PointIndex, filled from KLine, also serves DLine. The read-outs therefore pass a point
 * number to ValueText, not a value. Clear empties both lines and the index and has to precede a
 * repeated Calculate, which only adds points.
 */
#include "TMySTO.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "core/numfmt.h"
#include "indicators/range_oscillators.h"
#include "study_common.h"

using namespace charting;

TMySTO::TMySTO(TMDIChild *Owner) : OwnerChart(Owner), pane_(*Owner)
{
    KLine = std::make_unique<TLineSeries>();
    DLine = std::make_unique<TLineSeries>();
    PaneAxis = pane_.MakeAxis(0, 100, 25);
    const auto click = [this](TChartSeries *s, int i, TMouseButton b, TShiftState sh, int x,
                              int y) { SeriesClick(s, i, b, sh, x, y); };
    pane_.SetUpSeries(*KLine, click);
    // One hook is enough for the pane, as the text it writes covers both lines.
    KLine->OnAfterDrawValues = [this](TChartSeries *s) { SeriesAfterDrawValues(s); };
    pane_.SetUpSeries(*DLine, click);
    DLine->LinePen.Style = psDot;
    Annotation = pane_.MakeAnnotation("Stochastic ");
    // The user lines are tied to DLine through a raw pointer, and LineTool is borrowed from this
    // set, so neither may be used after the set is gone.
    lines_ = std::make_unique<studies::PaneLineSet>(*Owner, DLine.get(), "STO");
    LineTool = lines_->Tool();
}

TMySTO::~TMySTO()
{
    // The set goes first, while the DLine it was given still exists.
    lines_.reset();
    KLine->OnAfterDrawValues = nullptr;
}

void TMySTO::Calculate()
{
    Global = studies::ReadStudyParameters(
        *OwnerChart, "STO Global",
        [this](TCustomIniFile &ini) {
            Color1 = ini.ReadInteger("STO", "Color1", 65280);
            Color2 = ini.ReadInteger("STO", "Color2", 65535);
            LineColor = ini.ReadInteger("STO", "LineColor", 255);
            Type = ini.ReadString("STO", "Type", "A");
            Period = studies::ReadPeriod(ini, "STO", "Period", 5);
            Period1 = studies::ReadPeriod(ini, "STO", "Period1", 3);
            Period2 = studies::ReadPeriod(ini, "STO", "Period2", 3);
        },
        [this](TCustomIniFile &ini, const std::string &section) {
            Type = ini.ReadString(section, "STO Type", "A");
            Period = studies::ReadPeriod(ini, section, "STO Period", 5);
            Period1 = studies::ReadPeriod(ini, section, "STO Period1", 3);
            Period2 = studies::ReadPeriod(ini, section, "STO Period2", 3);
        });
    // The label shows the letter as stored, also one that names no kind.
    Type = Type.empty() ? std::string("A") : Type.substr(0, 1);
    // The kind comes from the shortened text, so a stored "Slow" is looked up as "S" and an empty
    // text as "A".
    const indicators::StochasticKind kind = indicators::StochasticKindOf(Type);
    KLine->SetSeriesColor(static_cast<TColor>(Color1));
    DLine->SetSeriesColor(static_cast<TColor>(Color2));
    LineTool->Pen.Color = static_cast<TColor>(LineColor);
    const studies::ChartBars bars = studies::BarsOf(*OwnerChart);
    PointIndex.assign(bars.close.size(), 0);
    // The periods are raised to at least 1 before the computation and stay so in the members, so
    // the labels show the values used.
    Period = std::max(Period, 1.0);
    Period1 = std::max(Period1, 1.0);
    Period2 = std::max(Period2, 1.0);
    std::vector<double> k(bars.close.size()), d(bars.close.size());
    indicators::Stochastic(bars.high, bars.low, bars.close,
                           indicators::LastBarWithClose(bars.close), Period, Period1, Period2, kind,
                           {k, d});
    for (size_t b = 0; b < k.size(); ++b) {
        if (!indicators::HasPoint(k[b]))
            continue;
        PointIndex[b] = studies::AddPoint(*KLine, static_cast<double>(b), k[b]);
        // D is added for exactly the bars that got a K point. Skipping one here would shift the
        // numbering, and ValueText would pair values of different bars.
        studies::AddPoint(*DLine, static_cast<double>(b), d[b]);
    }
}

void TMySTO::Clear()
{
    KLine->Clear();
    DLine->Clear();
    PointIndex.clear();
}

void TMySTO::SeriesClick(TChartSeries *, int, TMouseButton Button, TShiftState, int, int)
{
    studies::StudySeriesClick(*OwnerChart, Button, "Stocastic1Click");
}

void TMySTO::SeriesAfterDrawValues(TChartSeries *)
{
    if (pane_.PaneMoved() && KLine->Count() > 0)
        pane_.ShowText(ValueText(KLine->Count() - 1));
}

void TMySTO::ShowValue(int X)
{
    const int point = studies::PanePart::PointAt(PointIndex, pane_.BarAt(X));
    pane_.SetText(point > 0 && point < KLine->Count() ? ValueText(point) : NameText());
}

std::string TMySTO::ValueText(int point) const
{
    const double d = point < DLine->Count() ? DLine->YValue(point) : 0;
    // The percent names go in as arguments, because inside the format text they would be read as
    // conversions.
    return "Stochastic" + Format("(%s,%.0f,%.0f,%.0f)\r %s %.1f, %s %.1f", Type.c_str(), Period,
                                 Period1, Period2, "%K", KLine->YValue(point), "%D", d);
}

std::string TMySTO::NameText() const
{
    return "Stochastic" + Format("(%s,%.0f,%.0f,%.0f)", Type.c_str(), Period, Period1, Period2);
}
