#pragma once
// The bar dates of a chart in a form that answers TMDIChild::DateTimeToBar by a binary search,
// so that drawing many tools costs the same whatever the bars loaded. It is built again
// whenever the bar series changes (another series, another count, other dates at the ends or
// at sampled bars).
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

    const void *series_ = nullptr;
    int count_ = -1;
    bool intraday_ = false;
    bool sorted_ = true;
    std::vector<std::string> samples_;
    std::vector<std::pair<double, int>> moments_; // (moment, bar) of every dated bar
};

} // namespace tools
