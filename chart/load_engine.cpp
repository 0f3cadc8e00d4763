// The read loop of a chart load: checks of each reader bar, the report and cut stops, the
// progress meter, the intraday and daily period steps, the feeding of the library trading
// systems, and the completion of intraday and daily charts.
#include "period_bars.h"

#include "ui/messagebox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace chart
{

namespace
{
// Minutes since midnight of an HHMM time.
int MinutesOf(int hhmm)
{
    return hhmm / 100 * 60 + hhmm % 100;
}

bool IsWeekend(TDateTime date)
{
    const int dow = DayOfWeek(date);
    return dow == 1 || dow == 7;
}
} // namespace

void FillFillerBar(ReaderBar &bar, TDateTime date)
{
    std::memset(&bar, 0, sizeof bar);
    int y, m, d;
    DecodeDate(date, y, m, d);
    bar.year = y;
    bar.month = m;
    bar.day = d;
    bar.date = y * 10000 + m * 100 + d;
}

BarLoadEngine::BarLoadEngine(LoadState &state, BarStore &bars, const LoadSettings &settings,
                             const LoadHooks &hooks)
    : s_(state), bars_(bars), set_(settings), hooks_(hooks)
{
}

void BarLoadEngine::StartLoad()
{
    bars_.Clear();
    s_.BarCount = 0;
    s_.LastReadDate = 0;
    s_.ExpectedDate = 0;
    s_.LastBarDate = 0;
    s_.FirstDataDate = 0;
    // A load that reads nothing must not show the closes of the load before.
    s_.LastClose = 0;
    s_.PrevClose = 0;
    period_ = OpenPeriod{};
    anyIntradayBar_ = false;
    stoppedAtCut_ = false;
    prevTime_ = 0;
    lastReaderTime_ = 0;
    lastPeriodLabel_ = 0;
}

void BarLoadEngine::Message(const std::string &text, const std::string &caption, unsigned flags)
{
    if (hooks_.message)
        hooks_.message(text, caption, flags);
}

BarLoadEngine::ReadEnd BarLoadEngine::ReadBars(const std::function<int(ReaderBar *)> &readComm)
{
    invalidDates_ = 0;
    const ReadEnd end = ReadLoop(readComm);
    if (end != ReadEnd::Closing && invalidDates_ > 0)
        Message("Invalid Date in data", "Data Error", MB_OK);
    return end;
}

BarLoadEngine::ReadEnd BarLoadEngine::ReadLoop(const std::function<int(ReaderBar *)> &readComm)
{
    if (set_.period == ChartPeriod::IntraDay) {
        bars_.KeepTimes();
        s_.SessionOpenTime = 0;
        s_.BarStep = 0;
        s_.SessionCloseTime = 1600;
    }
    int lastPercent = -1;
    // The meter runs from the first bar's date to today, the day the load started.
    const bool meter = hooks_.progress && hooks_.today;
    const long today = meter ? static_cast<long>(std::trunc(hooks_.today())) : 0;
    // The bars of a day share its date: it is encoded once for the first of them, and the
    // meter looks again only when the day changes.
    int lastYear = -1, lastMonth = -1, lastDay = -1;
    bool lastDateOk = false;
    TDateTime lastDate = 0;
    long meterFirst = 0, meterDay = 0;
    bool meterLooked = false;
    while (readComm(&s_.Buffer) == 1) {
        if (hooks_.pump)
            hooks_.pump();
        if (hooks_.closing && hooks_.closing())
            return ReadEnd::Closing;
        const ReaderBar &b = s_.Buffer;
        if (set_.dataType != 12 && (b.close <= 0 || b.high <= 0 || b.low <= 0))
            continue;

        const int year = b.year & 0xFFFF, month = b.month & 0xFFFF, day = b.day & 0xFFFF;
        if (year != lastYear || month != lastMonth || day != lastDay) {
            lastDate = 0;
            lastDateOk = TryEncodeDate(year, month, day, lastDate);
            lastYear = year;
            lastMonth = month;
            lastDay = day;
        }
        const TDateTime date = lastDate;
        const bool dateOk = lastDateOk;
        // A bar whose date does not encode is not tested here; it gets the box below.
        if (dateOk && ((set_.tciReport && date > set_.tciReportDate) ||
                       (set_.zarvoPlusReport && date > set_.zarvoPlusReportDate) ||
                       (set_.jolvReport && date > set_.jolvReportDate)))
            return ReadEnd::Stopped;

        if (b.close > 0) {
            if (!dateOk) {
                // Told once a load, after the reading: a damaged file must not raise a box for
                // every one of its bad records.
                ++invalidDates_;
                continue;
            }
            s_.LastBarDate = date;
            if (std::trunc(s_.CutDate) > 0) {
                if (set_.period == ChartPeriod::IntraDay) {
                    if (s_.BarCount > s_.CutDate)
                        return ReadEnd::Stopped;
                    if (set_.menuRebuild && s_.BarCount >= s_.PrevLoadEnd)
                        return ReadEnd::Stopped;
                } else {
                    // LastBarDate is now the first bar the cut leaves out.
                    stoppedAtCut_ = true;
                    if (s_.LastBarDate > s_.CutDate)
                        return ReadEnd::Stopped;
                    if (set_.menuRebuild && s_.LastBarDate >= s_.PrevLoadEnd)
                        return ReadEnd::Stopped;
                    stoppedAtCut_ = false;
                }
            }
        }

        if (std::trunc(s_.FirstDataDate) == 0)
            s_.FirstDataDate = s_.LastBarDate;

        if (meter) {
            const long first = static_cast<long>(std::trunc(s_.FirstDataDate));
            const long now = static_cast<long>(std::trunc(s_.LastBarDate));
            if (today != first && (!meterLooked || now != meterDay || first != meterFirst)) {
                meterLooked = true;
                meterFirst = first;
                meterDay = now;
                const int percent =
                    static_cast<int>(std::clamp((now - first) * 100 / (today - first), 0L, 100L));
                // The meter moves only when the percent does.
                if (percent != lastPercent) {
                    lastPercent = percent;
                    hooks_.progress(percent);
                }
            }
        }

        s_.LastReadDate = s_.LastBarDate;
        s_.PrevClose = s_.LastClose;
        s_.LastClose = b.close;

        switch (set_.period) {
        case ChartPeriod::IntraDay:
            IntradayStep();
            break;
        case ChartPeriod::Daily:
            DailyStep();
            break;
        default:
            PeriodStep();
            break;
        }
        if (set_.period != ChartPeriod::IntraDay)
            Feed(s_.Buffer, s_.LastBarDate);
    }
    return ReadEnd::Ended;
}

bool BarLoadEngine::HasBars() const
{
    return s_.BarCount > 0 || period_.open;
}

void BarLoadEngine::IntradayStep()
{
    const ReaderBar &b = s_.Buffer;
    const int t = b.time;
    Append(b.open, b.high, b.low, b.close, b.volume, b.openInterest, s_.LastBarDate);
    bars_.barTimes.push_back(t);
    if (s_.SessionOpenTime == 0 || s_.SessionOpenTime > t)
        s_.SessionOpenTime = t;
    if (s_.SessionCloseTime == 0 || s_.SessionCloseTime < t)
        s_.SessionCloseTime = t;
    if (s_.BarStep == 0)
        s_.BarStep = t;
    if (anyIntradayBar_) {
        // The step is counted in minutes and kept as HHMM: 0940 to 1000 is 0020, not the 60
        // that the difference of the two HHMM numbers gives.
        const int d = MinutesOf(t) - MinutesOf(prevTime_);
        if (d > 0 && d < MinutesOf(s_.BarStep))
            s_.BarStep = d / 60 * 100 + d % 60;
        if (d == 0)
            s_.BarStep = 100; // two bars at one time: an hour
    }
    anyIntradayBar_ = true;
    prevTime_ = t;
    lastReaderTime_ = t;
}

void BarLoadEngine::DailyStep()
{
    if (s_.ExpectedDate == 0)
        s_.ExpectedDate = s_.LastBarDate;
    while (s_.LastBarDate > s_.ExpectedDate) {
        if (!set_.weekends && IsWeekend(s_.ExpectedDate)) {
            s_.ExpectedDate += 1;
            continue;
        }
        bars_.AddCandle(0, 0, 0, 0, s_.ExpectedDate);
        bars_.volume.push_back(0);
        bars_.openInterest.push_back(0);
        FillFillerBar(s_.FillerBar, s_.ExpectedDate);
        Feed(s_.FillerBar, s_.ExpectedDate);
        s_.ExpectedDate += 1;
        ++s_.BarCount;
    }
    s_.ExpectedDate = s_.LastBarDate + 1;
    const ReaderBar &b = s_.Buffer;
    // Bars that carry a time (intraday bars opened as daily) keep it, one for each bar from the
    // first such bar on (0 for the bars before it and the blank ones): the chart's file written
    // back out holds them, so that it reads back as these bars. Daily bars carry none, and
    // their loads keep no list of times.
    if (b.time != 0 || !bars_.barTimes.empty()) {
        bars_.barTimes.resize(static_cast<size_t>(bars_.Count()), 0);
        bars_.barTimes.push_back(b.time);
    }
    Append(b.open, b.high, b.low, b.close, b.volume, b.openInterest, s_.LastBarDate);
}

void BarLoadEngine::Complete()
{
    s_.PrevLoadEnd = s_.LastBarDate;
    switch (set_.period) {
    case ChartPeriod::IntraDay:
        CompleteIntraday();
        break;
    case ChartPeriod::Daily:
        CompleteDaily();
        break;
    default:
        CompletePeriod();
        break;
    }
}

void BarLoadEngine::CompleteIntraday()
{
    if (std::trunc(s_.CutDate) > 0)
        s_.CutDate = s_.BarCount;
    s_.Buffer.time = lastReaderTime_;
    const int stepMinutes = MinutesOf(s_.BarStep);
    const int blanks = std::max(set_.maxS, 1);
    for (int k = 0; k < blanks; ++k) {
        bars_.open.push_back(0);
        bars_.high.push_back(0);
        bars_.low.push_back(0);
        bars_.close.push_back(0);
        const int t = s_.Buffer.time;
        const int h = t / 100, m = t % 100;
        if (h >= 0 && h < 24 && m >= 0 && m < 60) {
            const long total = h * 60L + m + stepMinutes;
            const long days = total / 1440;
            const long rest = total % 1440;
            s_.LastBarDate = std::trunc(s_.LastBarDate) + static_cast<double>(days);
            s_.Buffer.time = static_cast<int32_t>(rest / 60 * 100 + rest % 60);
        }
        bars_.barTimes.push_back(s_.Buffer.time);
        bars_.day.push_back(static_cast<int>(std::trunc(s_.LastBarDate)));
        ++s_.BarCount;
    }
    s_.PrevLoadEnd = s_.BarCount;
}

void BarLoadEngine::CompleteDaily()
{
    // The running date starts on the first bar the cut left out, or else on the day after the
    // last bar read: a cut past the end of the data must not date a blank bar on a real one.
    TDateTime running = stoppedAtCut_ ? s_.LastBarDate : s_.LastBarDate + 1;
    if (std::trunc(s_.CutDate) > 0) {
        const int dow = DayOfWeek(s_.LastBarDate);
        s_.CutDate = s_.LastBarDate + (dow == 1 ? 1 : dow == 7 ? 2 : 0);
    }
    while (IsWeekend(running))
        running += 1;
    if (std::trunc(set_.whatIf[0]) == std::trunc(running)) {
        bars_.AddCandle(set_.whatIf[1], set_.whatIf[2], set_.whatIf[3], set_.whatIf[4],
                        set_.whatIf[0]);
        ++s_.BarCount;
        running += 1;
    }
    const int blanks = std::max(set_.maxS, 1);
    for (int k = 0; k < blanks; ++k) {
        while (IsWeekend(running))
            running += 1;
        bars_.AddCandle(0, 0, 0, 0, running);
        ++s_.BarCount;
        running += 1;
    }
    s_.LastBarDate = running;
}

} // namespace chart
