// The chart's bar series.
#include "TMyCandleSeries.h"

#include "TMDIChild.h"
#include "shell/globals.h"
#include "shell/main_form.h"

#include <algorithm>
#include <cmath>

using namespace charting;

TMyCandleSeries::TMyCandleSeries(TMDIChild *chart) : OwnerChart(chart)
{
    ShowInLegend = false;
    XValues.DateTime = true;
    CandleWidth = 4;
    Pen.Width = MainForm ? MainForm->BarWidth : 1;
    UpCloseColor = clWhite;
    DownCloseColor = clRed;
    CandleStyle = csCandleBar;
    ShowOpenTick = true;
    ShowCloseTick = true;
    Marks.Visible = false;
    Pen.Mode = pmCopy;
}

void TMyCandleSeries::DrawAllValues()
{
    // What every bar of this paint reads, looked up once.
    background_ = MainForm ? MainForm->BackgroundColor : 0;
    up_ = MainForm ? MainForm->UpBarColor : clYellow;
    down_ = MainForm ? MainForm->DownBarColor : clYellow;
    hollow_ = false;
    if (MainForm)
        if (TMenuItem *item = MainForm->Menus().Find("HollowUpCandlestick1"))
            hollow_ = item->Checked();
    tciUp_ = TciUpColor;
    tciDown_ = TciDownColor;
    tciOn_ = OwnerChart && OwnerChart->TCIOn;
    lastTciBar_ = -2;
    TCandleSeries::DrawAllValues();
}

int TMyCandleSeries::TciRule(int i, bool &formed)
{
    formed = false;
    if (!(CloseValues[i] > 0) || i <= 5)
        return 0;
    // The three valid bars before i; each search stops at bar 1 without testing it.
    auto previous = [&](int from) {
        int k = from;
        while (k > 1 && !(CloseValues[k] > 0))
            --k;
        return k;
    };
    const int d = previous(i - 1);
    const int e = previous(d - 1);
    const int n = d == 1 ? -1 : previous(e - 1);
    if (n < 0)
        return 0;
    formed = true;
    TciHigh = HighValues[i];
    TciLow = LowValues[i];
    for (int k : {d, e, n}) {
        if (HighValues[k] > TciHigh)
            TciHigh = HighValues[k];
        if (LowValues[k] < TciLow)
            TciLow = LowValues[k];
    }
    const double middle = std::abs(TciHigh + TciLow) * 0.5;
    const double barMiddle = (LowValues[i] + HighValues[i]) * 0.5;
    const double close = CloseValues[i];
    if (close > middle && barMiddle > middle && close > HighValues[d])
        return 1;
    if (close < middle && barMiddle < middle && close < LowValues[d])
        return -1;
    return 0;
}

int TMyCandleSeries::TciStateBefore(int i)
{
    // The state is that of the last bar before i at which a rule fired.
    const double high = TciHigh, low = TciLow;
    int state = 0;
    for (int k = std::min(i, Count()) - 1; k > 5; --k) {
        bool formed;
        if (const int r = TciRule(k, formed)) {
            state = r;
            break;
        }
    }
    TciHigh = high;
    TciLow = low;
    return state;
}

void TMyCandleSeries::DrawValue(int i)
{
    if (i < 0 || i >= Count())
        return;
    // 1. Empty bars right of the window's left edge are left out.
    const TChartAxis *axis = HorizAxis();
    const double axisMin = axis ? axis->Minimum() : 0;
    if (tciOn_) {
        // Empty bars leave the TCI state as it is, so the running state stays valid.
        if (lastTciBar_ != i - 1)
            TciState = TciStateBefore(i);
        lastTciBar_ = i;
    }
    if (!(CloseValues[i] > 0) && static_cast<double>(i) > axisMin) {
        SetValueColor(i, clNone);
        return;
    }
    // 2. The colours of the style.
    if (CandleStyle == csCandleStick) {
        UpCloseColor = hollow_ ? background_ : up_;
        DownCloseColor = down_;
        SetSeriesColor(background_);
        if (OpenValues[i] == 0)
            OpenValues.SetValue(i, CloseValues[i]);
    } else {
        DownCloseColor = down_;
        UpCloseColor = up_;
        SetSeriesColor(up_);
    }
    // 3. TCI colouring: the whole bar in the colour of its state.
    if (tciOn_) {
        TColor colour = up_;
        if (CloseValues[i] > 0 && i > 5) {
            bool formed;
            const int r = TciRule(i, formed);
            if (r != 0)
                TciState = r;
            if (formed) {
                if (TciState > 0)
                    colour = tciUp_;
                else if (TciState < 0)
                    colour = tciDown_;
            }
        }
        SetValueColor(i, colour);
        DownCloseColor = UpCloseColor = colour;
        SetSeriesColor(colour);
    } else if (ValueColor(i) != clDefault) {
        // A colour left from TCI colouring or from an earlier empty state goes.
        SetValueColor(i, clDefault);
    }
    // 4. The bar itself, with the candle width in force kept.
    const int width = CandleWidth;
    TCandleSeries::DrawValue(i);
    Pen.Visible = true;
    CandleWidth = width;
}
