#pragma once
// Conversion between a chart position (a bar index, fractional between bars) and a date, over
// the chart's bar date labels and, on intraday charts, its bar times. Placed objects store
// dates with these so that they keep their day when the chart is reloaded, scrolled or given
// another period.
#include "core/datetime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chart
{

// A bar's X label as its whole-day date serial; false when it is not a decimal integer.
inline bool LabelToDay(std::string_view label, long long &day)
{
    if (label.empty())
        return false;
    const char *first = label.data();
    const char *last = first + label.size();
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, day);
    return ec == std::errc() && ptr == last;
}

// An HHMM bar time (read as an unsigned 16-bit value) as a time of day; false when the hours
// are 24 or more or the minutes 60 or more.
inline bool BarTimeOfDay(int32_t hhmm, TDateTime &time)
{
    const unsigned t = static_cast<uint16_t>(hhmm);
    return TryEncodeTime(static_cast<int>(t / 100), static_cast<int>(t % 100), 0, 0, time);
}

// The source: Count() bars, Label(i) the X label text of bar i, Time(i) the HHMM of bar i
// (intraday only; return false when the bar has none). A source may also give Day(i, day),
// what LabelToDay makes of Label(i), without the text.
//   struct Source { int Count() const; std::string Label(int) const;
//                   bool Time(int, int32_t &) const; };

// A chart's bars as the conversions read them: the X labels of its bar series (whole day
// numbers, read without text while the series holds them as numbers) and, on intraday charts,
// the bar times. Series: any chart series.
template <class Series> struct SeriesBarDates {
    const Series *bars;
    const std::vector<int> *times;
    int Count() const { return bars ? bars->Count() : 0; }
    std::string Label(int i) const { return bars->XLabel(i); }
    bool Day(int i, long long &day) const
    {
        return bars->NumberLabel(i, day) || LabelToDay(bars->XLabel(i), day);
    }
    bool Time(int i, int32_t &t) const
    {
        if (times == nullptr || i < 0 || static_cast<size_t>(i) >= times->size())
            return false;
        t = (*times)[static_cast<size_t>(i)];
        return true;
    }
};

namespace detail
{
template <class Source> bool BarDay(const Source &src, int i, long long &day)
{
    if constexpr (requires { src.Day(i, day); })
        return src.Day(i, day);
    else
        return LabelToDay(src.Label(i), day);
}

template <class Source> bool BarMoment(const Source &src, int i, bool intraday, TDateTime &moment)
{
    long long day = 0;
    if (!BarDay(src, i, day))
        return false;
    moment = static_cast<double>(day);
    if (!intraday)
        return true;
    int32_t hhmm = 0;
    TDateTime time = 0;
    if (!src.Time(i, hhmm) || !BarTimeOfDay(hhmm, time))
        return false;
    moment += time;
    return true;
}
} // namespace detail

// The date at position x: daily and longer periods the date of the first bar at or after
// trunc(x) plus the fraction of x; intraday the date and time of the first bar at or after the
// nearest bar. 0 when no bar answers.
template <class Source> TDateTime PositionToDate(const Source &src, double x, bool intraday)
{
    const double cut = std::trunc(intraday ? x + 0.5 : x);
    const int count = src.Count();
    if (!(cut < count))
        return 0;
    const int start = cut < 0 ? 0 : static_cast<int>(cut);
    for (int i = start; i < count; ++i) {
        TDateTime moment = 0;
        if (!detail::BarMoment(src, i, intraday, moment))
            continue;
        return intraday ? moment : moment + (x - std::trunc(x));
    }
    return 0;
}

// The position of date t; std::nullopt when t is not above 0 or no bar answers (t beyond the
// last bar). Intraday: the index of the first bar at or after t. Daily and longer periods: the
// index before the first bar dated at or after t, plus the fraction of t.
namespace detail
{
// Intraday moments are compared to the whole millisecond, as stored dates carry.
inline TDateTime LookedUpMoment(TDateTime t, bool intraday)
{
    if (!intraday)
        return t;
    const double day = std::trunc(t);
    const double ms = std::round((t - day) * 86400000.0);
    return day + ms / 86400000.0;
}
} // namespace detail

template <class Source>
std::optional<double> DateToPosition(const Source &src, TDateTime t, bool intraday)
{
    if (!(t > 0))
        return std::nullopt;
    t = detail::LookedUpMoment(t, intraday);
    const int count = src.Count();
    for (int i = 0; i < count; ++i) {
        TDateTime moment = 0;
        if (!detail::BarMoment(src, i, intraday, moment))
            continue;
        if (moment >= t)
            return intraday ? static_cast<double>(i) : (i - 1) + (t - std::trunc(t));
    }
    // On daily and longer bars a date within the last bar's day has no bar after it to be
    // found by: it lies on the last bar, as PositionToDate dated it (a note or a line end on
    // the last blank bar, at a chart's right edge).
    if (!intraday)
        for (int i = count - 1; i >= 0; --i) {
            TDateTime moment = 0;
            if (!detail::BarMoment(src, i, intraday, moment))
                continue;
            if (moment == std::trunc(t))
                return i + (t - std::trunc(t));
            break;
        }
    return std::nullopt;
}

// The bars' moments read once, for many look-ups over the same bars (every trend line and note
// at each paint): Position gives what DateToPosition gives, by a binary search while the
// moments run in order (bars whose label is no date are left out of both).
class BarMoments
{
  public:
    template <class Source> BarMoments(const Source &src, bool intraday) : intraday_(intraday)
    {
        const int count = src.Count();
        for (int i = 0; i < count; ++i) {
            TDateTime moment = 0;
            if (!detail::BarMoment(src, i, intraday, moment))
                continue;
            if (!moments_.empty() && moment < moments_.back())
                inOrder_ = false;
            moments_.push_back(moment);
            bars_.push_back(i);
        }
    }

    std::optional<double> Position(TDateTime t) const
    {
        if (!(t > 0))
            return std::nullopt;
        t = detail::LookedUpMoment(t, intraday_);
        size_t k = 0;
        if (inOrder_) {
            k = static_cast<size_t>(std::lower_bound(moments_.begin(), moments_.end(), t) -
                                    moments_.begin());
        } else {
            while (k < moments_.size() && !(moments_[k] >= t))
                ++k;
        }
        if (k == moments_.size()) {
            // Within the last bar's day (daily and longer bars): on the last bar.
            if (!intraday_ && !moments_.empty() && moments_.back() == std::trunc(t))
                return bars_.back() + (t - std::trunc(t));
            return std::nullopt;
        }
        const int i = bars_[k];
        return intraday_ ? static_cast<double>(i) : (i - 1) + (t - std::trunc(t));
    }

  private:
    bool intraday_;
    bool inOrder_ = true;
    std::vector<TDateTime> moments_;
    std::vector<int> bars_;
};

} // namespace chart
