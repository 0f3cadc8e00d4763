#pragma once
// The parabolic Zarvo Plus trade state: the Zarvo Plus position at the end of the data, followed
// bar by bar with the parabolic SAR as its stop.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// The parabolic study's record of one bar (and of the bar beyond the last), rewritten by its
// every pass; the parabolic Zarvo Plus derivation follows the trade by them.
struct ParaSarRecord {
    bool Signal = false;   // the Zarvo Plus variant drew a point for the bar
    int32_t Direction = 0; // SAR side after the bar: +1 long, -1 short, 0 not computed
    int32_t StartBar = 0;  // bar where that side began
    double EntryPrice = 0; // price at which it began
    double Sar = 0;        // the stop computed at the bar's close: the stop for the next bar
};

// The chart's parabolic Zarvo Plus trade state.
struct ParaZarvoPlusState {
    bool Fresh = false;    // still the Zarvo Plus trade itself (no stop by the SAR since)
    bool SarMoved = false; // the SAR changed on the last bar taken in
    int32_t Direction = 0; // +1 long, -1 short, 0 flat
    int32_t EntryDate = 0; // day serial of the entry
    double EntryPrice = 0;
    double Sar = 0;
    double PrevTradeEquity = 0; // profit of the last trade closed by the SAR, in money
    double OpenEquity = 0;      // open profit at the last bar's close, in money
};

namespace chart
{

// The fields of the Zarvo Plus summary the derivation reads.
struct ZarvoSummaryView {
    double entryDate = 0; // TDateTime, 0 when there is none
    bool sarChanged = false;
    int position = 0; // +1 long, -1 short, 0 flat
    double prevTradeEquity = 0;
    double openEquity = 0;
    double sar = 0;
    double entryPrice = 0;
};

// The bars the derivation walks: count, and per bar its day serial (the X label; false when the
// label is not a number), open and close.
struct ParaBarsView {
    int count = 0;
    std::function<bool(int i, long long &day)> day;
    std::function<double(int i)> open;
    std::function<double(int i)> close;
};

// The last bar with a close above 0, searched down from the last bar; bar 0 itself is not
// tested, so 0 when no later bar has a close.
inline int LastBarWithClose(int count, const std::function<double(int)> &close)
{
    int i = count - 1;
    while (i > 0 && !(close(i) > 0))
        --i;
    return i < 0 ? 0 : i;
}

// Record and state types are the chart window's (fields Signal, Direction, StartBar,
// EntryPrice, Sar and Fresh, SarMoved, Direction, EntryDate, EntryPrice, Sar, PrevTradeEquity,
// OpenEquity); bars without a record (past the records) are skipped.
template <class Record, class State>
void DeriveParaZarvoPlus(const ZarvoSummaryView &sum, const Record *records, size_t recordCount,
                         const ParaBarsView &bars, double pointValue, State &st)
{
    const int last = LastBarWithClose(bars.count, bars.close);
    st.Fresh = true;
    st.SarMoved = false;
    const int entryDay = static_cast<int>(std::trunc(sum.entryDate));
    for (int i = 0; i <= last && i < bars.count; ++i) {
        long long day = 0;
        if (!bars.day(i, day))
            continue;
        const double close = bars.close(i);
        if (static_cast<double>(day) < sum.entryDate || !(close > 0))
            continue;
        if (static_cast<size_t>(i) >= recordCount)
            continue;
        const Record &r = records[i];
        if (!r.Signal) {
            st.EntryDate = entryDay;
            st.Sar = sum.sar;
            st.Direction = sum.position;
            st.EntryPrice = sum.entryPrice;
            st.Fresh = true;
            st.PrevTradeEquity = sum.prevTradeEquity;
            st.OpenEquity = sum.openEquity;
            st.SarMoved = sum.sarChanged;
        } else if (r.Direction == sum.position) {
            if (st.Fresh) {
                st.EntryDate = entryDay;
                st.EntryPrice = sum.entryPrice;
            } else {
                const int k = r.StartBar;
                long long startDay = 0;
                if (k >= 0 && static_cast<size_t>(k) < recordCount && k < bars.count &&
                    bars.day(k, startDay)) {
                    st.EntryDate = static_cast<int>(startDay);
                    st.EntryPrice = records[k].EntryPrice;
                }
            }
            st.SarMoved = st.Sar != r.Sar;
            st.Direction = sum.position;
            // The system's own stop tightens the SAR; a system without a stop (0) has none to
            // give, which for a short trade must not pull its buy stop down to 0.
            if (st.Direction > 0) {
                st.OpenEquity = (close - st.EntryPrice) * pointValue;
                st.Sar = sum.sar > 0 ? std::fmax(sum.sar, r.Sar) : r.Sar;
            } else if (st.Direction < 0) {
                st.OpenEquity = (st.EntryPrice - close) * pointValue;
                st.Sar = sum.sar > 0 ? std::fmin(sum.sar, r.Sar) : r.Sar;
            }
        } else {
            if (st.Direction != 0) {
                const double open = bars.open(i);
                if (st.Direction > 0) {
                    const double exit = open >= st.Sar ? st.Sar : open;
                    st.PrevTradeEquity = (exit - st.EntryPrice) * pointValue;
                } else {
                    const double exit = open <= st.Sar ? st.Sar : open;
                    st.PrevTradeEquity = (st.EntryPrice - exit) * pointValue;
                }
                st.OpenEquity = 0;
            }
            st.Direction = 0;
            st.Sar = sum.sar;
            st.Fresh = false;
            st.SarMoved = false;
        }
    }
}

} // namespace chart
