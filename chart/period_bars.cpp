// Period keys and label dates, the merging of reader bars into weekly, monthly, quarterly and
// yearly bars, and the completion of such charts after the last reader bar.
#include "period_bars.h"

#include "core/large_lists.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace chart
{

void BarStore::Clear()
{
    open.clear();
    high.clear();
    low.clear();
    close.clear();
    day.clear();
    volume.clear();
    openInterest.clear();
    barTimes.clear();
    timed_ = false;
}

void BarStore::Reserve(size_t bars)
{
    large_lists::Reserve(open, bars);
    large_lists::Reserve(high, bars);
    large_lists::Reserve(low, bars);
    large_lists::Reserve(close, bars);
    large_lists::Reserve(day, bars);
    large_lists::Reserve(volume, bars);
    large_lists::Reserve(openInterest, bars);
    if (timed_ || !barTimes.empty())
        large_lists::Reserve(barTimes, bars);
}

void BarStore::KeepTimes()
{
    timed_ = true;
    large_lists::Reserve(barTimes, close.capacity());
}

void BarStore::Grow()
{
    // Four times the room, and from 65,536 bars on room for a million at once: a long load
    // copies its bars a few times over only, and the room it does not fill costs address
    // space, not memory (it is handed back when the load ends).
    const size_t room = close.capacity();
    const size_t step = room >= 65536 && room < 1048576 ? 16 : 4;
    Reserve(std::max<size_t>(room * step, 4096));
}

void BarStore::ReleaseUnused()
{
    large_lists::ReleaseUnused(open);
    large_lists::ReleaseUnused(high);
    large_lists::ReleaseUnused(low);
    large_lists::ReleaseUnused(close);
    large_lists::ReleaseUnused(day);
    large_lists::ReleaseUnused(volume);
    large_lists::ReleaseUnused(openInterest);
    large_lists::ReleaseUnused(barTimes);
}

int IsoWeekOfDate(TDateTime date, int &isoYear)
{
    const double d = std::trunc(date);
    const int isoDay = (DayOfWeek(d) + 5) % 7 + 1; // Monday 1 ... Sunday 7
    const double thursday = d - isoDay + 4;
    int y, m, dd;
    DecodeDate(thursday, y, m, dd);
    isoYear = y;
    TDateTime jan1 = 0;
    if (!TryEncodeDate(y, 1, 1, jan1))
        return 0;
    return static_cast<int>((thursday - jan1) / 7) + 1;
}

int QuarterOfDate(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    if (m < 1)
        return 0;
    if (m <= 3)
        return 1;
    if (m <= 6)
        return 2;
    if (m <= 9)
        return 3;
    if (m <= 12)
        return 4;
    return 0;
}

TDateTime WeekLabelDate(TDateTime lastDate)
{
    return std::trunc(lastDate) + (6 - DayOfWeek(lastDate));
}

TDateTime MonthEndDate(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, m, DaysInAMonth(y, m));
}

TDateTime QuarterEndDate(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    const int endMonth = QuarterOfDate(date) * 3;
    return EncodeDate(y, endMonth, DaysInAMonth(y, endMonth));
}

TDateTime YearEndDate(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, 12, 31);
}

namespace
{

// The key of a date in the chart's period; `keyYear` is the year beside it.
int PeriodKey(ChartPeriod period, TDateTime date, int &keyYear)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    switch (period) {
    case ChartPeriod::Weekly:
        return IsoWeekOfDate(date, keyYear);
    case ChartPeriod::Monthly:
        keyYear = y;
        return m;
    case ChartPeriod::Quarterly:
        keyYear = y;
        return QuarterOfDate(date);
    default:
        keyYear = 0;
        return y;
    }
}

} // namespace

TDateTime BarLoadEngine::PeriodLabel(const OpenPeriod &p) const
{
    switch (set_.period) {
    case ChartPeriod::Weekly:
        return WeekLabelDate(p.lastDate);
    case ChartPeriod::Monthly:
        return MonthEndDate(p.lastDate);
    case ChartPeriod::Quarterly:
        return QuarterEndDate(p.lastDate);
    default:
        return YearEndDate(p.lastDate);
    }
}

void BarLoadEngine::AppendOpenPeriod()
{
    const TDateTime label = PeriodLabel(period_);
    Append(period_.o, period_.h, period_.l, period_.c, period_.volume, period_.openInterest, label);
    lastPeriodLabel_ = label;
}

void BarLoadEngine::PeriodStep()
{
    const ReaderBar &b = s_.Buffer;
    int keyYear = 0;
    const int key = PeriodKey(set_.period, s_.LastBarDate, keyYear);
    if (period_.open && key == period_.key && keyYear == period_.keyYear) {
        period_.h = std::max<double>(period_.h, b.high);
        period_.l = std::min<double>(period_.l, b.low);
        period_.c = b.close;
        period_.lastDate = s_.LastBarDate;
        period_.volume += b.volume;
        // Open interest is a level, not a flow: the period's is that of its last day.
        period_.openInterest = b.openInterest;
        return;
    }
    if (period_.open)
        AppendOpenPeriod();
    period_.open = true;
    period_.key = key;
    period_.keyYear = keyYear;
    period_.o = b.open;
    period_.h = b.high;
    period_.l = b.low;
    period_.c = b.close;
    period_.lastDate = s_.LastBarDate;
    period_.volume = b.volume;
    period_.openInterest = b.openInterest;
}

void BarLoadEngine::CompletePeriod()
{
    if (period_.open) {
        AppendOpenPeriod();
        period_.open = false;
    }
    const TDateTime label = lastPeriodLabel_;
    if (std::trunc(s_.CutDate) > 0) {
        switch (set_.period) {
        case ChartPeriod::Weekly:
            s_.CutDate = label + 7;
            break;
        case ChartPeriod::Monthly:
            s_.CutDate = MonthEndDate(s_.LastBarDate);
            break;
        case ChartPeriod::Quarterly:
            s_.CutDate = QuarterEndDate(s_.LastBarDate);
            break;
        default:
            s_.CutDate = YearEndDate(s_.LastBarDate);
            break;
        }
    }

    // Blank future bars, one period each from the last bar's label.
    const int blanks = std::max(set_.maxS, 1);
    TDateTime blank = label;
    int y, m, d;
    DecodeDate(label, y, m, d);
    const TDateTime monthStart = EncodeDate(y, m, 1);
    for (int k = 1; k <= blanks; ++k) {
        switch (set_.period) {
        case ChartPeriod::Weekly:
            blank = label + 7.0 * k;
            break;
        case ChartPeriod::Monthly:
            blank = MonthEndDate(IncMonth(monthStart, k));
            break;
        case ChartPeriod::Quarterly:
            blank = QuarterEndDate(blank + 1);
            break;
        default:
            blank = EncodeDate(y + k, 12, 31);
            break;
        }
        bars_.AddCandle(0, 0, 0, 0, blank);
        ++s_.BarCount;
    }

    // Where scrolling goes on appending blank bars.
    switch (set_.period) {
    case ChartPeriod::Weekly:
        s_.LastBarDate = blank + 7;
        break;
    case ChartPeriod::Monthly:
        s_.LastBarDate = MonthEndDate(blank + 1) + 1;
        break;
    case ChartPeriod::Quarterly:
        s_.LastBarDate = QuarterEndDate(blank + 1);
        break;
    default:
        s_.LastBarDate = YearEndDate(blank + 1);
        break;
    }
}

} // namespace chart
