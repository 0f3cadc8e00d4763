#pragma once
// Turning the reader's bar stream into the bars of a chart: one bar per reader bar on intraday
// and daily charts (daily charts with gap bars for the days the data lack), merged bars on
// weekly, monthly, quarterly and yearly charts, then the completion after the last reader bar
// (the step-forward cut, the what-if bar and the blank future bars).
//
// Everything here is plain code over a small bar store; the chart window copies the store into
// its series when the load is done. The read loop itself (checks, cut tests, progress, feeding
// the trading systems) is BarLoadEngine.
#include "core/datetime.h"
#include "readers/include/varnak_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace chart
{

enum class ChartPeriod { IntraDay, Daily, Weekly, Monthly, Quarterly, Yearly };

// The bars built by one load, in the order the chart shows them. `day` is the whole-day date
// serial that becomes the bar's X label. Volumes and open interests exist only for bars made
// from reader bars and for daily gap bars, so they may be shorter than the bars; `barTimes`
// (intraday only) has one entry per bar.
struct BarStore {
    std::vector<double> open, high, low, close;
    std::vector<int> day;
    std::vector<int32_t> volume, openInterest;
    std::vector<int32_t> barTimes;

    int Count() const { return static_cast<int>(close.size()); }
    void Clear();
    // Room for `bars` bars in every list (the bar times only on intraday loads, which have
    // them), each list in one buffer: a long load grows its lists a few times, not bar by bar.
    void Reserve(size_t bars);
    // The bars of this load carry times: the time list gets the room the others have (a
    // reload reserves before the period is known) and grows with them from now on.
    void KeepTimes();
    // The room the lists have beyond their bars handed back to the system (kept as room).
    void ReleaseUnused();
    // Inlined into the read loop: it runs for every bar of a load.
    [[gnu::always_inline]] void AddCandle(double o, double h, double l, double c, TDateTime date)
    {
        if (close.size() == close.capacity())
            Grow();
        open.push_back(o);
        high.push_back(h);
        low.push_back(l);
        close.push_back(c);
        day.push_back(static_cast<int>(std::trunc(date)));
    }

  private:
    void Grow();
    bool timed_ = false;
};

// ISO 8601 week of a date: week 1 holds the year's first Thursday. `isoYear` is the year the
// week belongs to (31 December 2007 is in week 1 of 2008).
int IsoWeekOfDate(TDateTime date, int &isoYear);
// 1 for January to March ... 4 for October to December; 0 for a month outside 1..12.
int QuarterOfDate(TDateTime date);
// Label dates of period bars.
TDateTime WeekLabelDate(TDateTime lastDate); // the Friday of its Sunday-to-Saturday week
TDateTime MonthEndDate(TDateTime date);
TDateTime QuarterEndDate(TDateTime date);
TDateTime YearEndDate(TDateTime date);
// A 64-bit sum narrowed to the 32-bit lists: clamped, never wrapped.
inline int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The open weekly, monthly, quarterly or yearly bar while a load runs. The keys carry the year,
// so two reader bars a year apart never merge.
struct OpenPeriod {
    bool open = false;
    int key = 0;     // week, month, quarter or year
    int keyYear = 0; // the (ISO) year beside week, month and quarter
    TDateTime lastDate = 0;
    double o = 0, h = 0, l = 0, c = 0;
    int64_t volume = 0, openInterest = 0;
};

// The chart members a load reads and writes (named as the chart window names them).
struct LoadState {
    int BarCount = 0;
    TDateTime LastBarDate = 0;
    TDateTime FirstDataDate = 0;
    TDateTime ExpectedDate = 0;
    TDateTime LastReadDate = 0;
    double LastClose = 0;
    double PrevClose = 0;
    double CutDate = 0;
    double PrevLoadEnd = 0;
    int SessionOpenTime = 0;
    int SessionCloseTime = 1600;
    int BarStep = 0;
    // The program's one reader-bar buffer: ReadComm fills it; after an intraday completion
    // its time field holds the running time from which scrolling continues blank bars.
    ReaderBar Buffer{};
    ReaderBar FillerBar{};
};

// Everything else a load takes from the chart, the settings and the main window.
struct LoadSettings {
    ChartPeriod period = ChartPeriod::Daily;
    int dataType = 0;
    bool weekends = false; // Weekends1 ticked: daily gap bars on Saturdays and Sundays too
    int maxS = 20;         // blank future bars (at least one is added)
    bool menuRebuild = false;
    std::array<double, 5> whatIf{}; // date, open, high, low, close
    bool tciReport = false, zarvoPlusReport = false, jolvReport = false;
    TDateTime tciReportDate = 0, zarvoPlusReportDate = 0, jolvReportDate = 0;
};

// What the loop needs of the outside while it runs.
struct LoadHooks {
    std::function<bool()> closing;             // the main window's Closing flag
    std::function<void(int percent)> progress; // the progress meter
    std::function<void(const std::string &text, const std::string &caption, unsigned flags)>
        message; // a message box
    // A bar for the library trading systems, dated after 1 January 1989: the reader's own bar
    // or a daily gap bar's FillerBar, with the bar count at that moment.
    std::function<void(const ReaderBar &bar, TDateTime date, int barCount)> feed;
    std::function<TDateTime()> today;
    // Called for every record read, before it is looked at: keeps the windows alive during a
    // long load (and may set the Closing flag).
    std::function<void()> pump;
};

class BarLoadEngine
{
  public:
    enum class ReadEnd { Ended, Stopped, Closing };

    BarLoadEngine(LoadState &state, BarStore &bars, const LoadSettings &settings,
                  const LoadHooks &hooks);

    // Resets what one load starts from (BarCount, the dates, the open period).
    void StartLoad();
    // The read loop: ReadComm while it returns 1, each bar checked and built into the store.
    ReadEnd ReadBars(const std::function<int(ReaderBar *)> &readComm);
    // A reader bar passed the checks: a bar was appended or a period is open.
    bool HasBars() const;
    // After the reader is closed and the titles are made: the last period bar, the cut step,
    // the what-if bar and the blank future bars.
    void Complete();

    const OpenPeriod &Period() const { return period_; }

  private:
    // The library systems take no bar dated on or before 1 January 1989.
    static constexpr TDateTime kFirstSystemDay = 32509; // EncodeDate(1989, 1, 1)

    ReadEnd ReadLoop(const std::function<int(ReaderBar *)> &readComm);
    // Both run for every bar of a load: inlined into its steps.
    [[gnu::always_inline]] void Append(double o, double h, double l, double c, int64_t v,
                                       int64_t oi, TDateTime date)
    {
        bars_.AddCandle(o, h, l, c, date);
        bars_.volume.push_back(ClampToInt32(v));
        bars_.openInterest.push_back(ClampToInt32(oi));
        ++s_.BarCount;
    }
    [[gnu::always_inline]] void Feed(const ReaderBar &bar, TDateTime date)
    {
        if (hooks_.feed && date > kFirstSystemDay)
            hooks_.feed(bar, date, s_.BarCount);
    }
    void IntradayStep();
    void DailyStep();
    void PeriodStep();
    void AppendOpenPeriod();
    TDateTime PeriodLabel(const OpenPeriod &p) const;
    void CompleteIntraday();
    void CompleteDaily();
    void CompletePeriod();
    void Message(const std::string &text, const std::string &caption, unsigned flags);

    LoadState &s_;
    BarStore &bars_;
    const LoadSettings &set_;
    const LoadHooks &hooks_;
    OpenPeriod period_;
    bool anyIntradayBar_ = false;
    bool stoppedAtCut_ = false; // the read ended at a cut, not at the end of the data
    int invalidDates_ = 0;      // bars of this load whose dates do not encode
    int prevTime_ = 0;
    int lastReaderTime_ = 0;
    TDateTime lastPeriodLabel_ = 0;
};

// The daily gap bar's record for the library systems: the day, zero prices.
void FillFillerBar(ReaderBar &bar, TDateTime date);

} // namespace chart
