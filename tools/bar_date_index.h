#pragma once
// The bar dates of a chart in a form that answers TMDIChild::DateTimeToBar by a binary search,
// so that drawing many tools costs the same whatever the bars loaded. A daily or longer chart
// whose bar series holds its labels as day numbers is searched in those labels themselves;
// only intraday charts (a moment of day and bar time per bar) and text labels need a list of
// their own. It is built again whenever the bar series changes (another series, another
// count, other dates at the ends or at sampled bars).
#include "core/datetime.h"

#include <string>
#include <utility>
#include <vector>

class TMDIChild;

namespace tools
{

class BarDateIndex
{
  public:
    // Brings the index up to the chart's bars (once per drawing pass or mouse event).
    void Prepare(TMDIChild &chart);
    // The position of a date as TMDIChild::DateTimeToBar gives it.
    double Position(TMDIChild &chart, TDateTime date);
    // True when a bar answers the date (Position gives 0 both for bar 0 and for none).
    bool Has(TMDIChild &chart, TDateTime date);

  private:
    void Build(TMDIChild &chart);
    bool Current(const TMDIChild &chart) const;
    std::vector<std::string> Samples(const TMDIChild &chart) const;

    // The first dated bar at or after moment t while the bars run in order (any = false:
    // none); on daily and longer bars a moment within the last bar's day finds the last bar
    // itself (onLast).
    struct Found {
        bool any = false;
        int bar = 0;
        bool onLast = false;
    };
    Found Search(const TMDIChild &chart, TDateTime t) const;

    const void *series_ = nullptr;
    int count_ = -1;
    bool intraday_ = false;
    bool sorted_ = true;
    bool ownDays_ = false; // searched in the series' day labels, not in moments_
    std::vector<std::string> samples_;
    std::vector<std::pair<double, int>> moments_; // (moment, bar) of every dated bar
};

} // namespace tools
