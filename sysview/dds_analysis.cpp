/*
 * Finds a five-point price pattern that ends at a chosen bar, then the entry after it and a stop
 * line beyond it. Analyze drives everything in passes: SearchPattern places the points, AddMarks
 * and CountDays report them, Entry and LayBaseline work forward from P5. Each granted move request
 * starts another pass, which repeats the search from the start bar with all moves granted so far.
 * The methods share the P1 to P5 fields and low_, which must be set before A, B or any search is
 * used. Lower-case modes skip the pattern and lay only the entry and the stop line.
 */
#include "dds_analysis.h"

#include "core/numfmt.h"

#include <cctype>
#include <cmath>
#include <optional>

namespace sysview
{
namespace
{
// The search's restarts walk back over at most 45 bars each, but a run of restarts has no
// bound of its own; past this many steps the configuration counts as not found.
constexpr int kStepLimit = 200000;
} // namespace

bool DdsAnalysis::IsEmptyBar(int bar) const
{
    // Indexes outside the data count as empty, so loops may probe any bar through Valid before
    // reading its prices. The open is not tested.
    if (bar < 0 || bar >= bars.Count())
        return true;
    const auto k = static_cast<size_t>(bar);
    return bars.close[k] == 0 || bars.low[k] == 0 || bars.high[k] == 0;
}

// The price on the side of P1, P3 and P5. A bar with high 12 and low 10 gives A 10 and B 12 for a
// low start, A -12 and B -10 for a high start, so A stays below B either way.
double DdsAnalysis::A(int b) const
{
    const auto k = static_cast<size_t>(b);
    return low_ ? bars.low[k] : -bars.high[k];
}

double DdsAnalysis::B(int b) const
{
    const auto k = static_cast<size_t>(b);
    return low_ ? bars.high[k] : -bars.low[k];
}

// The nearest swing high of the values before `bar`: its neighbours are the nearest valid
// bars whose value differs, and the window reaches at most 45 bars before P5.
int DdsAnalysis::SwingHighOf(int bar, const std::function<double(int)> &v) const
{
    // -1 means there is nothing to search and 0 that no swing was found; callers treat both as
    // failure by testing for <= 0.
    if (bar < 1)
        return -1;
    // Candidates run backwards from the bar before `bar`, never below bar 2. With P5 at 100 the
    // earliest candidate is bar 55.
    for (int a = bar - 1; a > 1 && a > P5 - 46; --a) {
        if (!Valid(a))
            continue;
        std::optional<double> left, right;
        // Equal values are skipped, so a flat top counts as one swing and its latest bar is
        // returned: values 5, 7, 7, 6 on bars 1 to 4 give bar 3.
        for (int k = a - 1; k >= 1; --k)
            if (Valid(k) && v(k) != v(a)) {
                left = v(k);
                break;
            }
        if (!left)
            continue;
        // The right neighbour may lie at or after `bar`, but has to come before P5. While P5 is
        // still 0 no neighbour is found and the result is 0.
        for (int k = a + 1; k < P5; ++k)
            if (Valid(k) && v(k) != v(a)) {
                right = v(k);
                break;
            }
        if (right && *left < v(a) && *right < v(a))
            return a;
    }
    return 0;
}

// Whether the bar's value is at least that of its nearest valid neighbours (equal ones pass).
int DdsAnalysis::LocalHighOf(int bar, const std::function<double(int)> &v) const
{
    std::optional<double> left, right;
    // Unlike SwingHighOf, this takes the nearest valid bar whatever its value and is not limited
    // by P5. Bars 0 and 1 and the last bar never serve as neighbours; a missing neighbour on
    // either side gives 0.
    for (int k = bar - 1; k >= 2; --k)
        if (Valid(k)) {
            left = v(k);
            break;
        }
    for (int k = bar + 1; k <= bars.Count() - 2; ++k)
        if (Valid(k)) {
            right = v(k);
            break;
        }
    if (!left || !right)
        return 0;
    return v(bar) >= *left && v(bar) >= *right ? 1 : 0;
}

double DdsAnalysis::High(int b) const
{
    return bars.high[static_cast<size_t>(b)];
}

double DdsAnalysis::NegLow(int b) const
{
    return -bars.low[static_cast<size_t>(b)];
}

int DdsAnalysis::PriorSwingHigh(int bar) const
{
    return SwingHighOf(bar, [this](int b) { return High(b); });
}

int DdsAnalysis::PriorSwingLow(int bar) const
{
    return SwingHighOf(bar, [this](int b) { return NegLow(b); });
}

int DdsAnalysis::IsLocalHigh(int bar) const
{
    return LocalHighOf(bar, [this](int b) { return High(b); });
}

int DdsAnalysis::IsLocalLow(int bar) const
{
    return LocalHighOf(bar, [this](int b) { return NegLow(b); });
}

// Pixel distance from the middle of the close's row to the row one PriceStep higher: rows 200 and
// 190 give 200.5 - 190 = 10.5. The fallback serves bars without a positive close.
double DdsAnalysis::StepPixelsAt(int bar, double fallback) const
{
    if (bar < 0 || bar >= bars.Count() || !(bars.close[static_cast<size_t>(bar)] > 0))
        return fallback;
    const double c = bars.close[static_cast<size_t>(bar)];
    return (geometry.rowOf(c) + 0.5) - geometry.rowOf(c + PriceStep);
}

std::string DdsAnalysis::PriceText(const char *label, int value) const
{
    if (units.text)
        return Format(" %s = %s", label, units.text(value));
    return Format(" %s = %d", label, value);
}

int DdsAnalysis::Analyze(int startBar, const std::string &modeText)
{
    // 1.
    const char first = modeText.empty() ? ' ' : modeText[0];
    // The letter's case selects the kind of run: lower case for stops only, upper case for the
    // full pattern search.
    Mode = static_cast<char>(stopsOnly ? std::tolower(static_cast<unsigned char>(first))
                                       : std::toupper(static_cast<unsigned char>(first)));
    MovePass = 0;
    MoveRequests = moveFlags;
    Passes = 0;
    steps_ = 0;
    int start = startBar;
    for (;;) {
        // 2.
        ++Passes;
        // Marks, arrow and texts belong to one pass, so the last pass wins. BaselinePoints is left
        // alone and collects the points of all passes.
        Marks.clear();
        EntryArrowBar = -1;
        for (auto &line : InfoLines)
            line.clear();
        const int n = bars.Count();
        if (MovePass == 0) {
            // 3.
            if (IsEmptyBar(start)) {
                ErrorText = "Not on a valid day";
                return 0;
            }
            if (bars.day[static_cast<size_t>(start)] <= 0) {
                ErrorText = "Prior to valid data";
                return 0;
            }
            if (start > n) {
                ErrorText = "Past end of valid data";
                return 0;
            }
            // Set ahead of the search so that a later return of 0 already carries a message. It
            // also remains after a success, so only the return value tells the two apart.
            ErrorText = "DDS Configuration Not Found";
            WorkMode = Mode;
            StartDay = bars.day[static_cast<size_t>(start)];
            StartMode = WorkMode;
            MoveCounts = {};
            PriceStep = geometry.priceStep;
            const double c = bars.close[static_cast<size_t>(start)];
            StepPixels = (geometry.rowOf(c) + 0.5) - geometry.rowOf(c + PriceStep);
        } else {
            // 4. The start bar again, by its date.
            int found = -1;
            // Takes the latest valid bar with the start day. Bars without a date cannot match.
            for (int b = n - 1; b >= 2; --b) {
                if (!Valid(b) || bars.day[static_cast<size_t>(b)] == 0)
                    continue;
                if (bars.day[static_cast<size_t>(b)] != StartDay) {
                    ErrorText = "RPW active, but not found on this screen";
                    continue;
                }
                found = b;
                break;
            }
            if (found < 0)
                return 0;
            start = found;
            WorkMode = StartMode;
        }
        // 5.
        MovesLeft = MoveCounts;
        // MovesLeft is used up by the search, while MoveCounts keeps the total for the next pass.
        if (stopsOnly) {
            WorkMode = static_cast<char>(std::tolower(static_cast<unsigned char>(WorkMode)));
            StartDay = bars.day[static_cast<size_t>(start)];
            StartMode = WorkMode;
        }
        // 6.
        if (WorkMode == 'l' || WorkMode == 'h') {
            // No pattern is searched here, but Entry and LayBaseline still need P5 and low_, so
            // both are set first.
            SavedP1 = SavedP2 = SavedP3 = SavedP4 = SavedP5 = 0;
            P5 = StartBar = start;
            P4 = 0;
            EntryBar = ActualEntryBar = EntryBarCopy = 0;
            ActualEntry = EntryPriceCopy = 0;
            low_ = WorkMode == 'l';
            Entry();
            LayBaseline();
            return 1;
        }
        if (WorkMode == 'L' || WorkMode == 'H') {
            low_ = WorkMode == 'L';
            StartBar = start;
            if (!SearchPattern())
                return 0;
            // Counted on the first pass only, so the summary keeps describing the points before
            // any move.
            if (MovePass == 0)
                CountDays();
            AddMarks();
            EntryBar = ActualEntryBar = EntryBarCopy = 0;
            ActualEntry = EntryPriceCopy = 0;
            Entry();
            LayBaseline();
        }
        // 7. The next move request, in the order P4, P3, P2, P1.
        int taken = -1;
        // Requests of {1, 0, 2, 0} grant P4 one move, then P2 two moves in separate passes, making
        // four passes in all if each search succeeds. A count that drops below zero is harmless,
        // since only a value above 0 before the decrement is taken.
        for (int k = 0; k < 4 && taken < 0; ++k) {
            const int before = MoveRequests[static_cast<size_t>(k)];
            --MoveRequests[static_cast<size_t>(k)];
            if (before > 0)
                taken = k;
        }
        if (taken < 0)
            return 1;
        const int point = 4 - taken; // P4 first
        // MoveCounts runs from P1 to P4, the reverse of MoveRequests, hence the index point - 1.
        ++MoveCounts[static_cast<size_t>(point - 1)];
        MovePass = 1;
    }
}

// A state machine in which steps A to D place P4, P3, P2 and P1, E judges a moved point, F checks
// the whole shape and G starts the next move or ends. The shape wanted is A(P1) > A(P3) > A(P5)
// with B(P2) < B(P4); for a low start, lows of 50, 45 and 40 with highs of 60 and 65 fit. A failed
// check goes back to an earlier step with a search position further back.
bool DdsAnalysis::SearchPattern()
{
    enum Step { StepA, StepB, StepC, StepD, StepE, StepF, StepG, Found };
    P1 = P2 = P3 = P4 = 0;
    SavedP1 = SavedP2 = SavedP3 = SavedP4 = SavedP5 = 0;
    P5 = StartBar;
    SearchFrom = StartBar;
    const bool low = low_;
    // The swing and local-extreme searches on the two kinds of point: B-points are swing highs
    // of B, A-points swing highs of -A.
    const std::function<double(int)> vb = [this](int b) { return B(b); };
    const std::function<double(int)> va = [this](int b) { return -A(b); };
    auto swingB = [&](int b) { return SwingHighOf(b, vb); };
    auto swingA = [&](int b) { return SwingHighOf(b, va); };
    // The range includes `from` and excludes `to`. Only a strictly higher local high replaces the
    // starting bar, so ties keep it, and it is returned when nothing beats it.
    auto bestB = [&](int from, int to, int startAt) {
        int best = startAt;
        for (int c = from; c < to; ++c)
            if (Valid(c) && B(c) > B(best) && LocalHighOf(c, vb))
                best = c;
        return best;
    };
    auto bestA = [&](int from, int to, int startAt) {
        int best = startAt;
        for (int c = from; c < to; ++c)
            if (Valid(c) && A(c) < A(best) && LocalHighOf(c, va))
                best = c;
        return best;
    };
    // Refinement steps that a low start takes only towards an earlier saved point.
    auto takeTowards = [&](int c, int saved) { return !low || saved == 0 || c < saved; };

    Step step = StepA;
    while (step != Found) {
        // steps_ is reset only in Analyze, so the limit covers all passes together.
        if (++steps_ > kStepLimit)
            return false;
        switch (step) {
        case StepA:
            P4 = swingB(SearchFrom);
            if (P4 <= 0)
                return false;
            P3From = P4;
            step = StepB;
            break;
        case StepB: {
            int r = P3From, candidate = 0;
            // Walks back over A-swings and keeps the lowest one still above P5. The walk ends when
            // a B-swing lies between two of them, or at a swing that is not above P5. The first
            // swing found is taken unchecked, which is why P3 is compared with P5 afterwards.
            for (;;) {
                const int u = r;
                r = swingA(u);
                if (r <= 0)
                    break;
                if (candidate != 0 && swingB(u) > r)
                    break;
                if (candidate == 0)
                    candidate = r;
                if (A(r) < A(candidate) && A(r) > A(P5))
                    candidate = r;
                if (!(A(r) > A(P5)))
                    break;
            }
            if (candidate == 0)
                return false;
            P3 = candidate;
            P2From = P3;
            step = StepC;
            if (MovingPoint == 0) {
                P4 = bestB(P3, P5, P4);
                if (A(P3) <= A(P5)) {
                    --SearchFrom;
                    step = StepA;
                }
            }
            break;
        }
        case StepC: {
            int x = P2From, candidate = 0;
            // The mirror of the P3 walk: the highest B-swing still below P4. Here an equal value
            // replaces the candidate, so a tie goes to the earlier bar.
            for (;;) {
                const int y = x;
                x = swingB(y);
                if (x <= 0)
                    break;
                if (candidate != 0 && swingA(y) > x)
                    break;
                if (candidate == 0)
                    candidate = x;
                if (B(x) >= B(candidate) && B(x) < B(P4))
                    candidate = x;
                if (!(B(x) < B(P4)))
                    break;
            }
            if (candidate == 0)
                return false;
            P2 = candidate;
            P1From = P2;
            step = StepD;
            if (MovingPoint == 0 && B(P2) >= B(P4)) {
                --SearchFrom;
                step = StepA;
            }
            break;
        }
        case StepD: {
            P1 = swingA(P1From);
            if (P1 <= 0)
                return false;
            step = StepE;
            // A moved point must stay where the search put it, so the refinements below run only
            // while no point is being moved.
            if (MovingPoint != 0)
                break;
            auto restart = [&] {
                --SearchFrom;
                step = StepA;
            };
            // 1.
            P2 = bestB(P1, P3, P2);
            // 2.
            if (A(P1) <= A(P3) || A(P1) >= B(P2)) {
                restart();
                break;
            }
            // 3.
            int c = bestB(P4, P5, P4);
            if (takeTowards(c, SavedP4))
                P4 = c;
            // 4.
            c = bestA(P3, P4, P3);
            if (takeTowards(c, SavedP3))
                P3 = c;
            // 5.
            c = bestB(P3, P5, P4);
            if (takeTowards(c, SavedP4))
                P4 = c;
            // 6.
            P3 = bestA(P2, P4, P3);
            // 7.
            for (int k = P4; k < P5; ++k)
                if (Valid(k) && A(k) < A(P5))
                    return false;
            // 8.
            c = bestB(P1, P3, P2);
            if (takeTowards(c, SavedP2))
                P2 = c;
            // 9.
            P1 = swingA(P2);
            if (P1 <= 0)
                return false;
            // 10.
            if (A(P1) <= A(P3) || A(P1) >= B(P2)) {
                restart();
                break;
            }
            // 11.
            SavedP1 = P1;
            SavedP2 = P2;
            SavedP3 = P3;
            SavedP4 = P4;
            SavedP5 = P5;
            break;
        }
        case StepE:
            step = StepF;
            // A moved point counts only if it is more extreme than its saved position: higher in B
            // for P4 and P2, lower in A for P3 and P1. Otherwise the search goes on. Once accepted
            // it becomes the saved point, so a second move has to beat the first.
            if (MovingPoint == 4) {
                if (B(P4) <= B(SavedP4) || B(P2) >= B(P4)) {
                    SearchFrom = P2 + 1;
                    step = StepA;
                } else if (A(P3) <= A(P5)) {
                    P3From = P3 - 1;
                    step = StepB;
                } else if (A(P1) <= A(P3)) {
                    P3From = P1 + 1;
                    step = StepB;
                } else {
                    SavedP4 = P4;
                }
            } else if (MovingPoint == 3) {
                if (A(P3) >= A(SavedP3) || B(P2) >= B(P4)) {
                    P3From = P1 + 1;
                    step = StepB;
                } else if (A(P3) <= A(P5)) {
                    return false;
                } else if (A(P1) <= A(P3)) {
                    P3From = P1 + 1;
                    step = StepB;
                } else {
                    SavedP3 = P3;
                    // With P3 further back, a higher B may now lie between it and P5; P4 moves to
                    // the highest one, up to two bars before P5.
                    int best = -1;
                    for (int k = P3 + 1; k <= P5 - 2; ++k)
                        if (Valid(k) && B(k) > B(P4) && (best < 0 || B(k) > B(best)))
                            best = k;
                    if (best >= 0)
                        P4 = best;
                }
            } else if (MovingPoint == 2) {
                if (B(P2) <= B(SavedP2) || B(P2) >= B(P4) || A(P1) <= A(P3) || A(P3) <= A(P5)) {
                    P2From = P2 - 1;
                    step = StepC;
                } else {
                    SavedP2 = P2;
                }
            } else if (MovingPoint == 1) {
                if (A(P1) >= A(SavedP1) || B(P2) >= B(P4) || A(P1) <= A(P3) || A(P3) <= A(P5)) {
                    P1From = P1 - 1;
                    step = StepD;
                } else {
                    SavedP1 = P1;
                }
            }
            break;
        case StepF:
            step = StepG;
            if (B(P2) >= B(P4) || A(P1) <= A(P3) || A(P3) <= A(P5)) {
                --SearchFrom;
                step = StepA;
            }
            break;
        case StepG:
            step = Found;
            if (MovePass == 0)
                break;
            // Moves are replayed from P4 down to P1. Each re-enters at the step that finds its
            // point, so the points before it are searched again: moving P4 renews P3, P2 and P1,
            // while moving P1 renews only itself.
            if (MovesLeft[3] > 0) {
                --MovesLeft[3];
                MovingPoint = 4;
                P4 = P4 - 1;
                SearchFrom = P4;
                step = StepA;
            } else if (MovesLeft[2] > 0) {
                --MovesLeft[2];
                MovingPoint = 3;
                P3 = P3 - 1;
                P3From = P3;
                step = StepB;
            } else if (MovesLeft[1] > 0) {
                --MovesLeft[1];
                MovingPoint = 2;
                P2 = P2 - 1;
                P2From = P2;
                step = StepC;
            } else if (MovesLeft[0] > 0) {
                --MovesLeft[0];
                MovingPoint = 1;
                P1 = P1 - 1;
                P1From = P1;
                step = StepD;
            }
            break;
        case Found:
            break;
        }
    }
    return true;
}

void DdsAnalysis::AddMarks()
{
    // A-points of a low start are lows: marked from below, unless the axis is inverted.
    const bool aAbove = (!low_) != geometry.inverted;
    const int points[] = {P1, P2, P3, P4, P5};
    for (int k = 0; k < 5; ++k) {
        const bool isA = k % 2 == 0;
        Marks.push_back({points[k], isA ? aAbove : !aAbove, std::to_string(k + 1)});
    }
}

void DdsAnalysis::CountDays()
{
    DaysP1P5 = 0;
    // Both ends count, and bars without a close do not.
    for (int b = P1; b <= P5; ++b)
        if (bars.close[static_cast<size_t>(b)] != 0)
            ++DaysP1P5;
    SummaryText = Format("%d Days from P1 to P5", DaysP1P5);
    // With P3 at 45 and P4 at 65 the limit is 20: P5 at 40 lies 5 below P3 and is in range, P5 at
    // 20 lies 25 below and is not.
    OutOfRange = A(P3) - A(P5) > B(P4) - A(P3);
    if (OutOfRange)
        SummaryText += " - P5 OUT OF RANGE";
}

void DdsAnalysis::Entry()
{
    const int n = bars.Count();
    // 1. The first bar wholly beyond the most extreme bar since P5.
    double lo = A(P5);
    int loBar = P5;
    int q = P5;
    bool stopped = false;
    // With a lowest bar of 10 to 12, a bar of 11 to 13 still overlaps it, while one of 12.5 to 14
    // is clear and stops the scan. A new extreme becomes the bar to clear. The last bar of the
    // data is not examined.
    for (; q < n - 1; ++q) {
        if (!Valid(q))
            continue;
        if (A(q) < lo) {
            lo = A(q);
            loBar = q;
        } else if (A(q) > B(loBar)) {
            stopped = true;
            break;
        }
    }
    // Without such a bar there is no entry, and EntryArrowBar stays at -1.
    if (!stopped)
        return;
    // 2.
    int e = q;
    // An earlier bar that also clears the extreme and reaches further than q takes over. The walk
    // runs backwards and overwrites e, so the earliest one wins.
    for (int r = q; r > P5 && r > 0; --r)
        if (Valid(r) && B(r) > B(q) && A(r) > B(loBar))
            e = r;
    // 3.
    q = e;
    double hh = B(q);
    // Next, a bar that exceeds q on both sides takes over. hh rises with each find, so the one
    // reaching furthest is kept. P5 itself is never chosen.
    for (int r = q; r > P5 && r > 0; --r)
        if (Valid(r) && B(r) > hh && B(r) > B(q) && A(r) < A(q)) {
            hh = B(r);
            e = r;
        }
    // 4.
    const double price =
        low_ ? bars.high[static_cast<size_t>(e)] : bars.low[static_cast<size_t>(e)];
    EntryArrowBar = e;
    EntryArrowPrice = price;
    EntryTexts(e);
}

void DdsAnalysis::EntryTexts(int e)
{
    EntryBar = e;
    const double point =
        low_ ? bars.high[static_cast<size_t>(e)] : bars.low[static_cast<size_t>(e)];
    const int v = units.units(point);
    InfoLines[0] = PriceText(low_ ? "Entry Point" : "Entry point", v);
    std::string actual = PriceText("Actual Entry", v);
    // Until a later bar passes the entry point, the actual entry shows that point with bar 0, and
    // the two copies stay 0.
    ActualEntry = point;
    ActualEntryBar = 0;
    const int n = bars.Count();
    for (int c = e + 1; c < n - 1; ++c) {
        if (!Valid(c) || !(B(c) > B(e)))
            continue;
        const double open = bars.open[static_cast<size_t>(c)];
        double entry = point;
        // A bar that opens beyond the entry point enters at its open.
        if (low_ ? open > point : open < point) {
            entry = open;
            actual = PriceText("Actual Entry", units.units(open));
        }
        ActualEntry = EntryPriceCopy = entry;
        ActualEntryBar = EntryBarCopy = c;
        break;
    }
    InfoLines[6] = actual;
}

void DdsAnalysis::LayBaseline()
{
    const double p5 = low_ ? bars.low[static_cast<size_t>(P5)] : bars.high[static_cast<size_t>(P5)];
    const int y0 = geometry.rowOf(p5);
    const double s = StepPixelsAt(P5, StepPixels);
    // The offset is made in pixels and cut to a whole row before it is turned back into a price,
    // so the stop depends on the chart's scale. A low at row 300 with a step of 10.5 gives row
    // 310.
    const double row = low_ ? y0 + s : y0 - s;
    Baseline = geometry.priceAt(static_cast<int>(std::trunc(row)));
    const int n = bars.Count();
    // At most 20 points from P5 on, stopping short of the last bar: P5 at 95 of 100 bars gives
    // bars 95 to 98.
    for (int b = P5; b <= P5 + 19 && b < n - 1; ++b)
        BaselinePoints.emplace_back(b, Baseline);
}

std::string DdsMarkText(int valueIndex, bool horizontal)
{
    if (horizontal)
        return "E";
    return valueIndex <= 4 ? std::to_string(valueIndex + 1) : std::string("5");
}

void ApplyDdsEndDay(int stopOutDay, int barDay, double barClose, int &endDay,
                    double &referencePrice)
{
    // With a stop-out day of 100, a bar of day 100 sets only the reference price; the next later
    // bar sets the end day, to 100 and not to its own day. 0 means not yet set in both.
    if (endDay == 0 && barDay > stopOutDay)
        endDay = stopOutDay;
    if (referencePrice == 0 && barDay >= stopOutDay)
        referencePrice = barClose;
}

} // namespace sysview
