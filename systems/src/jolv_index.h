// The searches of the Jolv system over its bar store, answered from indexes that grow with the
// bars: the nearest earlier bar with a close, the last true ranges and the weighted count of
// rising or falling bars between two dates. Each costs a few binary searches, so a bar costs
// the same however many bars came before it, also when the dates are out of order or few bars
// have a close.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tradesys
{

struct JolvBar {
    std::int32_t date;
    double open, high, low, close;
};

class JolvIndex
{
  public:
    enum class Side { Up, Down };

    // Forgets every bar; the memory stays for the next run.
    void clear();
    // Bar k is about to be written again: forgets it and every bar after it.
    void forget(int k);
    // Bar k (the bars before it are known) with its final bias.
    void add(std::span<const JolvBar> bars, std::span<const std::int32_t> bias, int k);

    // The nearest bar before k with a close above 0 and above floor, else floor.
    int previousWithClose(int k, int floor) const;
    // The bars with a close from bar 1 on, ascending.
    const std::vector<int> &closes() const { return closes_; }
    // How many of them come before bar k.
    size_t closesBefore(int k) const;

    // The count over the bars from bar 1 while their date is not above toDate, taking those
    // with a close dated fromDate or later: 2 for a gap beyond the previous counted bar, else 1
    // for a bias of the side. True when it reaches need. Bars 1 to n must have been added.
    bool countReached(Side side, std::span<const JolvBar> bars, std::span<const std::int32_t> bias,
                      std::int32_t fromDate, std::int32_t toDate, int n, int need) const;

  private:
    std::vector<int> closes_;
    // Per position in closes_: the sum of the counts each close adds after its predecessor in
    // closes_, from the start.
    // (At most 2 a bar, so 32 bits hold the sums of any store.)
    std::vector<std::int32_t> upSum_, downSum_;
    // Per bar: the latest date of bars 1 to k.
    std::vector<std::int32_t> maxDate_;
    // The bars from 2 on dated before the bar ahead of them, ascending; usually none.
    std::vector<int> descents_;
};

} // namespace tradesys
