// The real tradesys.so, loaded by name from the program folder and fed bar by bar through its
// six exports, the way a chart window drives it.
#include "tradesys_api.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" size_t tradesys_c_shown_text(const char *text, long value, char *out, size_t outSize);

namespace
{

using namespace std::chrono;

struct TradesysLibrary {
    void *handle = nullptr;
    std::string error;
    InitTheSystemFn initTheSystem = nullptr;
    RunTheSystemFn runTheSystem = nullptr;
    CloseTheSystemFn closeTheSystem = nullptr;
    InitZarvoPlusFn initZarvoPlus = nullptr;
    RunZarvoPlusFn runZarvoPlus = nullptr;
    CloseZarvoPlusFn closeZarvoPlus = nullptr;
};

const TradesysLibrary &library()
{
    static const TradesysLibrary lib = [] {
        TradesysLibrary l;
        l.handle = dlopen(VARNAK_BIN_DIR "/tradesys.so", RTLD_NOW | RTLD_LOCAL);
        if (l.handle == nullptr) {
            l.error = dlerror();
            return l;
        }
        auto bind = [&](const char *name) { return dlsym(l.handle, name); };
        l.initTheSystem = reinterpret_cast<InitTheSystemFn>(bind("InitTheSystem"));
        l.runTheSystem = reinterpret_cast<RunTheSystemFn>(bind("RunTheSystem"));
        l.closeTheSystem = reinterpret_cast<CloseTheSystemFn>(bind("CloseTheSystem"));
        l.initZarvoPlus = reinterpret_cast<InitZarvoPlusFn>(bind("InitZarvoPlus"));
        l.runZarvoPlus = reinterpret_cast<RunZarvoPlusFn>(bind("RunZarvoPlus"));
        l.closeZarvoPlus = reinterpret_cast<CloseZarvoPlusFn>(bind("CloseZarvoPlus"));
        return l;
    }();
    return lib;
}

int yyyymmdd(sys_days day)
{
    const year_month_day ymd{day};
    return int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
}

// Whole days since 1899-12-30, as the chart's TDateTime.
double tdatetime(int date)
{
    const year_month_day ymd{year{date / 10000}, month{unsigned(date / 100 % 100)},
                             day{unsigned(date % 100)}};
    return double((sys_days{ymd} - sys_days{year{1899} / December / 30}).count());
}

ReaderBar makeBar(int date, double o, double h, double l, double c)
{
    ReaderBar b{};
    b.year = date / 10000;
    b.month = date / 100 % 100;
    b.day = date % 100;
    b.date = date;
    b.open = float(o);
    b.high = float(h);
    b.low = float(l);
    b.close = float(c);
    return b;
}

// Daily bars on weekdays from Monday 2001-01-01.
class BarSeries
{
  public:
    explicit BarSeries(sys_days start = sys_days{year{2001} / January / 1}) : next_(start) {}
    ReaderBar &add(double o, double h, double l, double c)
    {
        while (weekday{next_} == Saturday || weekday{next_} == Sunday)
            next_ += days{1};
        bars_.push_back(makeBar(yyyymmdd(next_), o, h, l, c));
        next_ += days{1};
        return bars_.back();
    }
    void addDated(const ReaderBar &bar) { bars_.push_back(bar); }
    const std::vector<ReaderBar> &bars() const { return bars_; }
    size_t size() const { return bars_.size(); }
    const ReaderBar &operator[](size_t i) const { return bars_[i]; }
    ReaderBar &back() { return bars_.back(); }

  private:
    sys_days next_;
    std::vector<ReaderBar> bars_;
};

class TradesysModule : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const TradesysLibrary &l = library();
        ASSERT_NE(l.handle, nullptr) << l.error;
        ASSERT_NE(l.initTheSystem, nullptr);
        ASSERT_NE(l.runTheSystem, nullptr);
        ASSERT_NE(l.closeTheSystem, nullptr);
        ASSERT_NE(l.initZarvoPlus, nullptr);
        ASSERT_NE(l.runZarvoPlus, nullptr);
        ASSERT_NE(l.closeZarvoPlus, nullptr);
    }
    const TradesysLibrary &lib() const { return library(); }

    // One Jolv run over the first `count` bars (all of them when count is npos).
    SystemSummary jolv(const char *name, const char *symbol, const std::vector<ReaderBar> &bars,
                       size_t count = std::string::npos)
    {
        SystemResult result{};
        SystemSummary summary{};
        EXPECT_EQ(lib().initTheSystem(500, name, symbol, &result), 1);
        const size_t n = std::min(count, bars.size());
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(lib().runTheSystem(&bars[i], &result), 0);
        lib().closeTheSystem(&summary);
        return summary;
    }
};

std::string shownText(const char *text, long value)
{
    char out[64];
    tradesys_shown_text(text, value, out, sizeof out);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Exports and records

TEST_F(TradesysModule, ExportsExactlyTheSixEntryPoints)
{
    EXPECT_EQ(dlsym(lib().handle, "_ZN8tradesys10JolvSystem3runERK9ReaderBar"), nullptr);
    EXPECT_EQ(dlsym(lib().handle, "matchMarketAlias"), nullptr);
}

TEST_F(TradesysModule, JolvInitClearsTheResultAndRefusesAnUnknownMarket)
{
    SystemResult result;
    std::memset(&result, 0xAB, sizeof result);
    EXPECT_EQ(lib().initTheSystem(500, "NO SUCH MARKET", "XYZ", &result), 0);
    const SystemResult zero{};
    EXPECT_EQ(std::memcmp(&result, &zero, sizeof result), 0);

    std::memset(&result, 0xAB, sizeof result);
    char name[] = "C-DOLLAR";
    char symbol[] = "CD";
    EXPECT_EQ(lib().initTheSystem(500, name, symbol, &result), 1);
    EXPECT_EQ(std::memcmp(&result, &zero, sizeof result), 0);
    EXPECT_STREQ(name, "C-DOLLAR"); // the chart's texts are left as they were
    EXPECT_EQ(lib().initTheSystem(500, "", "GC", &result), 1);
    EXPECT_EQ(lib().initTheSystem(500, "", "GCZ", &result), 0);
}

TEST_F(TradesysModule, EntryTextsArePlainTextsWithOneNumberMarker)
{
    EXPECT_EQ(shownText("Entry = %ld ", 12345), "Entry = 12345 ");
    EXPECT_EQ(shownText("ReEntry = %ld ", -7), "ReEntry = -7 ");
    EXPECT_EQ(shownText("Entry = None ", 99), "Entry = None ");
    EXPECT_EQ(shownText("%s%n%x %ld %ld", 5), "%s%n%x 5 %ld");
    char fromC[32];
    tradesys_c_shown_text("ReEntry = %ld ", 42, fromC, sizeof fromC);
    EXPECT_STREQ(fromC, "ReEntry = 42 ");
    char small[8];
    EXPECT_EQ(tradesys_shown_text("Entry = %ld ", 123456, small, sizeof small), 7u);
    EXPECT_STREQ(small, "Entry =");
    // A field without its NUL is read no further than its 50 bytes.
    char unterminated[TRADESYS_SHOWN_TEXT_LEN + 8];
    std::memset(unterminated, 'A', sizeof unterminated);
    char out[128];
    EXPECT_EQ(tradesys_shown_text(unterminated, 0, out, sizeof out),
              size_t(TRADESYS_SHOWN_TEXT_LEN));
}

// ---------------------------------------------------------------------------------------------
// The Jolv system

// A market that rises with a gap every day: the weekly tables and the rising-bar count give a
// buy signal after a few weeks.
BarSeries risingWithGaps(int count)
{
    BarSeries s;
    for (int i = 0; i < count; ++i) {
        const double low = 100 + 2.0 * i;
        s.add(low + 0.2, low + 1.5, low, low + 1.2);
    }
    return s;
}

TEST_F(TradesysModule, JolvWithoutSignalShowsEntryNone)
{
    BarSeries s;
    for (int i = 0; i < 40; ++i)
        s.add(100, 101, 99, 100);
    const SystemSummary sum = jolv("CORN", "C", s.bars());
    EXPECT_EQ(+sum.StateLetter, 'Y');
    EXPECT_EQ(+sum.StateColour, 0x00FFFF);
    EXPECT_EQ(+sum.Position, 0);
    EXPECT_EQ(+sum.EntryPrice, 0);
    EXPECT_EQ(+sum.OpenProfit, 0);
    EXPECT_EQ(+sum.StopIfSet, 0);
    EXPECT_STREQ(sum.ShownText, "Entry = None ");
    EXPECT_EQ(shownText(+sum.ShownText, 1234), "Entry = None ");
}

TEST_F(TradesysModule, JolvWeeklyBuyFilledAtTheOpenThenStoppedAndBackToWaiting)
{
    const char *market = "LUMBER"; // point value 110, money stop 500
    const double pointValue = 110;
    const double moneyStop = 500;
    BarSeries s = risingWithGaps(0);

    // Rise until the weekly buy signal shows.
    size_t signalBar = 0;
    SystemSummary atSignal{};
    for (int i = 0; i < 200 && signalBar == 0; ++i) {
        const double low = 100 + 2.0 * i;
        s.add(low + 0.2, low + 1.5, low, low + 1.2);
        atSignal = jolv(market, "LB", s.bars());
        if (atSignal.StateLetter == 'G')
            signalBar = s.size() - 1;
    }
    ASSERT_NE(signalBar, 0u) << "no buy signal on a steadily rising market";
    EXPECT_EQ(+atSignal.Position, 0);
    EXPECT_EQ(+atSignal.StateColour, 0x00FF00);
    EXPECT_STREQ(atSignal.ShownText, "Entry = %ld ");
    // The entry level is the highest high of the last ten bars.
    EXPECT_DOUBLE_EQ(atSignal.ShownPrice, s[signalBar].high);
    const double entryLevel = atSignal.ShownPrice;

    // A bar whose high equals its low never fills, even above the entry level.
    {
        std::vector<ReaderBar> doji = s.bars();
        BarSeries next = s;
        const ReaderBar &d =
            next.add(entryLevel + 3, entryLevel + 3, entryLevel + 3, entryLevel + 3);
        doji.push_back(d);
        EXPECT_EQ(+jolv(market, "LB", doji).Position, 0);
    }

    // The next bar opens above the entry level: filled at the open. Its low lies far below the
    // new stop, but a position is never stopped out on the bar of its entry.
    const double fillOpen = entryLevel + 3;
    s.add(fillOpen, fillOpen + 1, fillOpen - 8, fillOpen - 0.5);
    SystemSummary filled = jolv(market, "LB", s.bars());
    EXPECT_EQ(+filled.Position, 1);
    EXPECT_DOUBLE_EQ(filled.EntryPrice, fillOpen);
    const double stop = fillOpen - moneyStop / pointValue;
    EXPECT_NEAR(filled.Stop, stop, 1e-9);
    EXPECT_NEAR(filled.StopIfSet, stop, 1e-9);
    EXPECT_EQ(+filled.StopYear * 10000 + +filled.StopMonth * 100 + +filled.StopDay, s.back().date);
    EXPECT_NEAR(filled.OpenProfit, (s.back().close - fillOpen) * pointValue, 1e-6);
    EXPECT_EQ(+filled.LastTradeProfit, 0);

    // An inside bar above the stop keeps the position.
    const double inside = fillOpen - 0.5;
    s.add(inside, inside + 0.5, inside - 1, inside);
    const SystemSummary held = jolv(market, "LB", s.bars());
    EXPECT_EQ(+held.Position, 1);
    EXPECT_NEAR(held.OpenProfit, (inside - fillOpen) * pointValue, 1e-6);

    // A bar that opens below the stop exits at its open.
    const double gapOpen = std::floor(stop) - 1;
    s.add(gapOpen, gapOpen + 0.5, gapOpen - 0.5, gapOpen);
    const SystemSummary stopped = jolv(market, "LB", s.bars());
    EXPECT_EQ(+stopped.Position, 0);
    EXPECT_EQ(+stopped.EntryPrice, 0);
    EXPECT_EQ(+stopped.OpenProfit, 0);
    EXPECT_NEAR(stopped.LastTradeProfit, (gapOpen - fillOpen) * pointValue, 1e-6);
    EXPECT_EQ(+stopped.ReEntryDirection, 1);
    EXPECT_EQ(+stopped.StateLetter, 'G');
    EXPECT_STREQ(stopped.ShownText, "ReEntry = %ld ");
    EXPECT_DOUBLE_EQ(stopped.ShownPrice, stopped.LongReEntryLevel);

    // Within the re-entry window a bar that trades above the stop re-enters long, here at its
    // open, and the entry line reads as a re-entry.
    {
        BarSeries again = s;
        again.add(gapOpen, gapOpen + 0.5, gapOpen - 0.5, gapOpen);
        const double reOpen = std::ceil(stopped.Stop) + 1;
        again.add(reOpen, reOpen + 1, reOpen - 0.5, reOpen + 0.5);
        const SystemSummary re = jolv(market, "LB", again.bars());
        EXPECT_EQ(+re.Position, 1);
        EXPECT_DOUBLE_EQ(re.EntryPrice, reOpen);
        EXPECT_EQ(+re.ReEntryFlag, 1);
        EXPECT_EQ(+re.ReEntryDirection, 0);
        EXPECT_STREQ(re.ShownText, "ReEntry = %ld ");
        EXPECT_NEAR(re.LastTradeProfit, (gapOpen - fillOpen) * pointValue, 1e-6);
    }

    // Sideways below the last high: the re-entry stays possible for 20 bars from the last new
    // high (the fill bar), then the system is back to waiting.
    const size_t fillBar = signalBar + 1;
    for (int i = 0; i < 25; ++i)
        s.add(gapOpen, gapOpen + 0.5, gapOpen - 0.5, gapOpen);
    for (size_t bar = fillBar + 3; bar < s.size(); ++bar) {
        SCOPED_TRACE("bar " + std::to_string(bar - fillBar) + " after the fill");
        const SystemSummary sum = jolv(market, "LB", s.bars(), bar + 1);
        EXPECT_EQ(+sum.Position, 0);
        EXPECT_NEAR(sum.LastTradeProfit, (gapOpen - fillOpen) * pointValue, 1e-6);
        if (bar < fillBar + 20) {
            EXPECT_EQ(+sum.StateLetter, 'G');
            EXPECT_EQ(+sum.ReEntryDirection, 1);
        } else {
            EXPECT_EQ(+sum.StateLetter, 'Y');
            EXPECT_EQ(+sum.StateColour, 0x00FFFF);
            EXPECT_EQ(+sum.ReEntryDirection, 0);
            EXPECT_EQ(+sum.ReEntryFlag, 0);
            EXPECT_STREQ(sum.ShownText, "Entry = None ");
        }
    }
}

TEST_F(TradesysModule, JolvSecondCloseShiftsTheProfits)
{
    // A second Close without a bar in between reports the first Close's open profit as the
    // last trade's profit: the chart closes each run once.
    BarSeries s = risingWithGaps(0);
    SystemSummary sum{};
    for (int i = 0; i < 200 && sum.StateLetter != 'G'; ++i) {
        const double low = 100 + 2.0 * i;
        s.add(low + 0.2, low + 1.5, low, low + 1.2);
        sum = jolv("LUMBER", "LB", s.bars());
    }
    ASSERT_EQ(+sum.StateLetter, 'G');
    const double open = sum.ShownPrice + 1;
    s.add(open, open + 2, open - 1, open + 1.5);
    SystemResult result{};
    ASSERT_EQ(lib().initTheSystem(500, "LUMBER", "LB", &result), 1);
    for (const ReaderBar &bar : s.bars())
        lib().runTheSystem(&bar, &result);
    SystemSummary first{};
    SystemSummary second{};
    lib().closeTheSystem(&first);
    lib().closeTheSystem(&second);
    EXPECT_EQ(+first.Position, 1);
    EXPECT_NEAR(first.OpenProfit, 1.5 * 110, 1e-6);
    EXPECT_EQ(+first.LastTradeProfit, 0);
    EXPECT_NEAR(second.LastTradeProfit, first.OpenProfit, 1e-9);
}

TEST_F(TradesysModule, JolvIgnoresBarsBeforeAugust1995AndUndatedBars)
{
    // The first two bars count whatever their date; later bars before 1995-08-01 and bars
    // without a date leave no trace.
    BarSeries early(sys_days{year{1995} / July / 3});
    early.add(50, 51, 49, 50);
    early.add(50, 51, 49, 50);
    const BarSeries rising = risingWithGaps(60);

    std::vector<ReaderBar> plain = early.bars();
    plain.insert(plain.end(), rising.bars().begin(), rising.bars().end());

    BarSeries noise(sys_days{year{1995} / July / 5});
    for (int i = 0; i < 15; ++i)
        noise.add(10 + i, 200 + i, 5, 150);
    std::vector<ReaderBar> withNoise = early.bars();
    withNoise.insert(withNoise.end(), noise.bars().begin(), noise.bars().end());
    for (size_t i = 0; i < rising.size(); ++i) {
        withNoise.push_back(rising[i]);
        if (i % 7 == 3)
            withNoise.push_back(makeBar(0, 999, 999, 1, 500));
    }

    const SystemSummary a = jolv("LUMBER", "LB", plain);
    const SystemSummary b = jolv("LUMBER", "LB", withNoise);
    EXPECT_EQ(a.StateLetter, 'G'); // the rising market did give its signal
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST_F(TradesysModule, JolvTakesMoreBarsThanTheChartStoreHolds)
{
    const BarSeries s = risingWithGaps(25000);
    SystemResult result{};
    ASSERT_EQ(lib().initTheSystem(500, "GOLD", "GC", &result), 1);
    for (const ReaderBar &bar : s.bars())
        ASSERT_EQ(lib().runTheSystem(&bar, &result), 0);
    SystemSummary sum{};
    lib().closeTheSystem(&sum);
    EXPECT_NE(+sum.StateLetter, 0);
}

TEST_F(TradesysModule, JolvEachInitStartsFromNothing)
{
    const BarSeries a = risingWithGaps(80);
    BarSeries b;
    for (int i = 0; i < 60; ++i)
        b.add(100 - i, 101 - i, 99 - i, 99.5 - i);
    const SystemSummary first = jolv("LUMBER", "LB", a.bars());
    jolv("SILVER", "SI", b.bars());
    const SystemSummary again = jolv("LUMBER", "LB", a.bars());
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
}

// ---------------------------------------------------------------------------------------------
// Zarvo Plus

std::vector<std::pair<double, double>> gRoundCalls;

double roundToQuarter(double price)
{
    const double rounded = std::floor(price * 4 + 0.5) / 4;
    gRoundCalls.emplace_back(price, rounded);
    return rounded;
}

struct ZarvoRun {
    ZarvoPlusSummary summary{};
    std::vector<int> results;
};

class ZarvoPlusModule : public TradesysModule
{
  protected:
    void SetUp() override
    {
        TradesysModule::SetUp();
        block = std::make_unique<ZarvoPlusBlock>();
        gRoundCalls.clear();
    }

    // One run over the first `count` bars; the block keeps the chart's inputs between runs.
    ZarvoRun zarvo(const char *name, const char *symbol, const std::vector<ReaderBar> &bars,
                   size_t count = std::string::npos)
    {
        ZarvoRun run;
        SystemResult result{};
        gRoundCalls.clear();
        EXPECT_EQ(lib().initZarvoPlus(500, name, symbol, &result, block.get(), roundToQuarter), 1);
        const size_t n = std::min(count, bars.size());
        for (size_t i = 0; i < n; ++i)
            run.results.push_back(lib().runZarvoPlus(&bars[i], &result, int(n)));
        lib().closeZarvoPlus(&run.summary);
        return run;
    }

    std::unique_ptr<ZarvoPlusBlock> block;
};

// Twenty quiet bars (high 101, low 99, close 100), then an outside bar that breaks out of the
// widened range on both sides, a down bar, an up bar that turns the bias counter (a trough),
// and a bar that gaps above the short's stop.
BarSeries outsideBarMarket()
{
    BarSeries s;
    for (int i = 0; i < 20; ++i)
        s.add(100, 101, 99, 100);
    s.add(100, 104, 96, 100);         // 20: outside bar
    s.add(95, 96, 93, 94);            // 21: down
    s.add(97.5, 101, 97, 100.5);      // 22: up: the short's first stop
    s.add(106.5, 107, 105.5, 106.75); // 23: opens above the stop
    return s;
}

TEST_F(ZarvoPlusModule, FlatRunReportsNoPositionAndTheMarketParameters)
{
    BarSeries s;
    for (int i = 0; i < 20; ++i)
        s.add(100, 101, 99, 100);
    const ZarvoRun run = zarvo("CORN", "C", s.bars());
    for (int r : run.results)
        EXPECT_EQ(r, 0);
    const ZarvoPlusSummary &z = run.summary;
    EXPECT_EQ(+z.Position, 0);
    EXPECT_EQ(+z.OpenEquity, 0);
    EXPECT_EQ(+z.SignalDate, 0);
    EXPECT_EQ(+z.Stop, 0);
    EXPECT_EQ(+z.StopIfSet, 0);
    EXPECT_EQ(+z.DatedStop, 0);
    EXPECT_EQ(+z.MarketId, 16);
    EXPECT_EQ(+z.PointValue, 50);
    EXPECT_FLOAT_EQ(z.Factor1, 0.12f);
    EXPECT_FLOAT_EQ(z.Factor2, 0.26f);
    EXPECT_EQ(+z.MoneyStop, 0.0f);
    EXPECT_STREQ(z.ShownText, "Entry = %ld ");
    EXPECT_EQ(+block->PointValue, 50);
    EXPECT_EQ(+block->FirstDate, s[0].date);
    EXPECT_EQ(+block->SignalDay, 0);
    EXPECT_TRUE(gRoundCalls.empty());
}

TEST_F(ZarvoPlusModule, UnknownMarketRunsWithDefaults)
{
    BarSeries s;
    s.add(100, 101, 99, 100);
    block->Mode = 1;
    ZarvoRun run = zarvo("NO SUCH MARKET", "CU2", s.bars());
    EXPECT_EQ(+run.summary.MarketId, 99);
    EXPECT_EQ(+run.summary.PointValue, 1250);
    EXPECT_EQ(+run.summary.MoneyStop, -1.0f);
    EXPECT_EQ(+block->MoneyStop, -1.0f);
    EXPECT_FLOAT_EQ(run.summary.Factor1, 0.10f);
    EXPECT_FLOAT_EQ(run.summary.Factor2, 0.20f);
    block->Mode = 0;
    run = zarvo("NO SUCH MARKET", "ZZ", s.bars());
    EXPECT_EQ(+run.summary.PointValue, 1.0);
    EXPECT_FLOAT_EQ(run.summary.Factor1, 0.16f);
    EXPECT_FLOAT_EQ(run.summary.Factor2, 0.11f);
}

TEST_F(ZarvoPlusModule, OutsideBarFirstEntryIsShort)
{
    const BarSeries s = outsideBarMarket();
    // Before the outside bar the system is not in the market.
    EXPECT_EQ(+zarvo("CORN", "C", s.bars(), 20).summary.Position, 0);

    const ZarvoRun run = zarvo("CORN", "C", s.bars(), 21);
    const ZarvoPlusSummary &z = run.summary;
    EXPECT_EQ(+z.Position, -1);
    // Entry: the low of the reference bar (seven closes back) less one volatility unit, seven
    // true ranges of 2 times 12 %.
    EXPECT_NEAR(z.EntryPrice, 99 - 14 * 0.12, 1e-9);
    EXPECT_EQ(+z.NewSignal, 1);
    EXPECT_EQ(+z.SignalDate, tdatetime(s[20].date));
    EXPECT_EQ(+block->SignalDay, int(tdatetime(s[20].date)));
    EXPECT_NEAR(z.OpenEquity, (z.EntryPrice - 100) * 50, 1e-9);
    EXPECT_EQ(+z.Stop, 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(+block->Position[i], 0);
    EXPECT_EQ(+block->Position[20], -1);
    EXPECT_NEAR(block->OpenEquity[20], z.OpenEquity, 1e-9);
}

TEST_F(ZarvoPlusModule, EveryRuleStopGoesThroughTheRoundingAndAGapReversesAtTheOpen)
{
    const BarSeries s = outsideBarMarket();
    const double shortEntry = zarvo("CORN", "C", s.bars(), 21).summary.EntryPrice;

    // The up bar after the down bar is a trough of the bias counter: the short's first stop,
    // the bar's high plus one volatility unit, rounded by the chart.
    ZarvoRun run = zarvo("CORN", "C", s.bars(), 23);
    ASSERT_FALSE(gRoundCalls.empty());
    EXPECT_EQ(+run.summary.Position, -1);
    EXPECT_EQ(+run.summary.Stop, gRoundCalls.back().second);
    EXPECT_NEAR(gRoundCalls.back().first, 101 + 30 * 0.12, 1e-9);
    EXPECT_EQ(+run.summary.StopChanged, 1);
    EXPECT_EQ(+run.summary.DatedStop, +run.summary.Stop);
    EXPECT_EQ(+run.summary.StopYear * 10000 + +run.summary.StopMonth * 100 + +run.summary.StopDay,
              s[22].date);
    EXPECT_EQ(+run.summary.StateColour, 0xFFFFFF);
    const double shortStop = run.summary.Stop;
    ASSERT_GT(s[23].open, shortStop);

    // The next bar opens above the stop: the short is closed at the open and the system goes
    // long there.
    run = zarvo("CORN", "C", s.bars());
    const ZarvoPlusSummary &z = run.summary;
    EXPECT_EQ(+z.Position, 1);
    EXPECT_EQ(+z.EntryPrice, s[23].open);
    EXPECT_NEAR(z.PrevTradeEquity, (shortEntry - s[23].open) * 50, 1e-9);
    // On the bar of the reversal the last price is the exit price, so the new position is even.
    EXPECT_EQ(+z.OpenEquity, 0);
    EXPECT_EQ(+z.NewSignal, 1);
    EXPECT_EQ(+z.SignalDate, tdatetime(s[23].date));
    // The new long's stop is the short's trailing low, rounded like every other stop.
    EXPECT_EQ(+z.Stop, gRoundCalls.back().second);
    EXPECT_NEAR(gRoundCalls.back().first, 93 - 25 * 0.12, 1e-9);
    EXPECT_EQ(+z.StopChanged, 1);
    for (const auto &[raw, rounded] : gRoundCalls)
        EXPECT_EQ(rounded * 4, std::floor(rounded * 4)) << raw;
}

TEST_F(ZarvoPlusModule, DdsEndDayEndsTheRunInsteadOfReversing)
{
    const BarSeries s = outsideBarMarket();
    block->Mode = 1; // DDS table: CORN 17 % and 21 %
    block->EndDay = int(tdatetime(s[22].date));
    block->ReferencePrice = 99.0;
    const ZarvoRun run = zarvo("CORN", "C", s.bars(), 23);
    ASSERT_EQ(+run.summary.Position, -1);
    const double stop = run.summary.Stop;
    ASSERT_GT(s[23].high, stop);

    BarSeries more = s;
    more.add(120, 121, 119, 120);
    more.add(90, 91, 89, 90);
    const ZarvoRun ended = zarvo("CORN", "C", more.bars());
    EXPECT_EQ(ended.results[22], 0);
    EXPECT_EQ(ended.results[23], -1); // the exit after the end day ends the run
    EXPECT_EQ(ended.results[24], -1);
    EXPECT_EQ(ended.results[25], -1);
    EXPECT_EQ(+block->FinishDay, int(tdatetime(s[23].date)));
    EXPECT_EQ(+block->Position[23], -1); // not reversed
    EXPECT_EQ(+block->Position[24], 0);  // later bars write nothing
    const ZarvoPlusSummary &z = ended.summary;
    EXPECT_EQ(+z.Position, -1);
    // The reported entry and open equity use the reference price; the last price is the exit
    // at the open above the stop.
    EXPECT_EQ(+z.EntryPrice, 99.0);
    EXPECT_NEAR(z.OpenEquity, (99.0 - s[23].open) * 50, 1e-9);
    EXPECT_EQ(+z.PointValue, 50);
}

TEST_F(ZarvoPlusModule, DdsTradeStartsAtTheStartBarWithAnUnroundedStop)
{
    BarSeries s = outsideBarMarket();
    block->Mode = 1;
    block->StartBar = 21;
    block->ExtremeBar = 20;
    block->DdsSide = 'l';
    block->DdsEntryPrice = 95.0;
    block->DdsStartDate = s[21].date;
    block->DdsEndDate = s[22].date;

    ZarvoRun run = zarvo("CORN", "C", s.bars(), 22);
    EXPECT_EQ(+run.summary.Position, 1);
    EXPECT_EQ(+run.summary.EntryPrice, 95.0);
    // The low of the extreme bar less its volatility (seven true ranges summing to 20 at 17 %).
    EXPECT_NEAR(run.summary.Stop, 96 - 20 * 0.17, 1e-9);
    EXPECT_TRUE(gRoundCalls.empty());
    EXPECT_EQ(+run.summary.SignalDate, tdatetime(s[21].date));
    EXPECT_EQ(+run.summary.NewSignal, 1);
    EXPECT_EQ(+run.summary.PrevTradeEquity, 0);
    EXPECT_EQ(+block->TradeCount, 0);

    // A later exit of the DDS trade is recorded among the trade equities.
    BarSeries more;
    for (size_t i = 0; i < 23; ++i)
        more.addDated(s[i]);
    more.addDated(makeBar(s[23].date, 92, 93, 91, 91.5));
    run = zarvo("CORN", "C", more.bars());
    EXPECT_EQ(+block->TradeCount, 1);
    EXPECT_NEAR(block->TradeEquities[0], (92 - 95.0) * 50, 1e-9);
    EXPECT_EQ(+run.summary.Position, -1);
    EXPECT_NEAR(run.summary.PrevTradeEquity, (92 - 95.0) * 50, 1e-9);
}

TEST_F(ZarvoPlusModule, SymbolPbTakesNoRulesBelowOneUnit)
{
    // The same prices scaled below 1.0: under the symbol PB the bars take no volatility and
    // no rules, so the outside bar opens nothing.
    const BarSeries s = outsideBarMarket();
    std::vector<ReaderBar> small = s.bars();
    for (ReaderBar &b : small) {
        b.open /= 200;
        b.high /= 200;
        b.low /= 200;
        b.close /= 200;
    }
    EXPECT_EQ(+zarvo("NO SUCH MARKET", "XX", small, 21).summary.Position, -1);
    const ZarvoRun pb = zarvo("NO SUCH MARKET", "PB", small, 21);
    EXPECT_EQ(+pb.summary.Position, 0);
    EXPECT_EQ(+pb.summary.OpenEquity, 0);
}

TEST_F(ZarvoPlusModule, BarsWithoutPricesStillWriteTheirOutputs)
{
    BarSeries s = outsideBarMarket();
    std::vector<ReaderBar> bars(s.bars().begin(), s.bars().begin() + 21);
    bars.push_back(makeBar(s[21].date, 0, 0, 0, 0));
    const ZarvoRun run = zarvo("CORN", "C", bars);
    EXPECT_EQ(run.results.back(), 0);
    EXPECT_EQ(+block->Position[21], -1);
    EXPECT_NEAR(block->OpenEquity[21], block->OpenEquity[20], 1e-12);
    EXPECT_EQ(+run.summary.Position, -1);
}

TEST_F(ZarvoPlusModule, BarsPastTheBlockCapacityAreRefused)
{
    BarSeries s;
    for (int i = 0; i < TRADESYS_BLOCK_BARS + 5; ++i)
        s.add(100 + i % 7, 102 + i % 7, 98 + i % 5, 100 + i % 3);
    const ZarvoRun run = zarvo("GOLD", "GC", s.bars());
    for (int i = 0; i < TRADESYS_BLOCK_BARS; ++i)
        ASSERT_EQ(run.results[i], 0) << i;
    for (size_t i = TRADESYS_BLOCK_BARS; i < run.results.size(); ++i)
        EXPECT_EQ(run.results[i], TRADESYS_BAR_REFUSED);
}

TEST_F(ZarvoPlusModule, EachInitStartsFromNothing)
{
    const BarSeries s = outsideBarMarket();
    const ZarvoRun first = zarvo("CORN", "C", s.bars());
    BarSeries other;
    for (int i = 0; i < 50; ++i)
        other.add(200 - i, 203 - i, 197 - i, 199 - i);
    zarvo("GOLD", "GC", other.bars());
    const ZarvoRun again = zarvo("CORN", "C", s.bars());
    EXPECT_EQ(std::memcmp(&first.summary, &again.summary, sizeof first.summary), 0);
}

} // namespace
