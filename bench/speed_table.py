#!/usr/bin/env python3
"""The README's Speed table from the JSON reports of one scripts/bench run.

    speed_table.py RESULTS [--readme README.md]

RESULTS holds one Google Benchmark JSON report per group (<group>.json), <group>.failed for a
program that failed, <group>.skipped for one left out, and load-start and load-end (the load
averages at the run's start and end). Each figure is the median over the repetitions of a
benchmark; a ratio is taken between the medians of its two sides. A row whose group did not
run is left out; a row whose benchmark is missing from its report says so and fails the run.
With --readme the table replaces the one between the markers in README.md.
"""
import json
import os
import platform
import re
import statistics
import sys
from datetime import datetime, timezone

BEGIN = "<!-- speed-table: begin (scripts/bench --readme writes this part) -->"
END = "<!-- speed-table: end -->"
MISSED = "✗"

# The parts of a run name that set how a benchmark runs, not what it measures.
RUN_SETTINGS = re.compile(
    r"^(iterations|repetitions|min_time|min_warmup_time|threads):|^(manual_time|real_time|process_time)$"
)
TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


class Missing(Exception):
    pass


class Report:
    """The repetitions of every benchmark of one group, by name without its run settings."""

    def __init__(self, path):
        with open(path) as f:
            data = json.load(f)
        self.runs = {}
        self.errors = []
        for run in data.get("benchmarks", []):
            if run.get("run_type", "iteration") != "iteration":
                continue
            name = "/".join(p for p in run["run_name"].split("/") if not RUN_SETTINGS.match(p))
            if run.get("error_occurred"):
                self.errors.append(f"{name}: {run.get('error_message', '')}")
                continue
            self.runs.setdefault(name, []).append(run)

    def median(self, name, field=None):
        """The median over the repetitions of `field` (a counter) or of the time in ms: the
        manual time where the benchmark times itself, else the processor time."""
        runs = self.runs.get(name)
        if not runs:
            raise Missing(name)
        values = []
        for run in runs:
            if field is not None:
                if field not in run:
                    raise Missing(f"{name} {field}")
                values.append(float(run[field]))
            else:
                manual = "/manual_time" in run["name"]
                t = run["real_time"] if manual else run["cpu_time"]
                values.append(t * TO_MS[run.get("time_unit", "ns")])
        return statistics.median(values)


def ms(v):
    """A time in ms, three significant digits, in the unit that suits it."""
    if v >= 1000:
        return f"{v / 1000:.3g} s"
    if v >= 1:
        return f"{v:.3g} ms"
    return f"{v * 1000:.3g} µs"


def rate(v):
    """Bars a second in millions."""
    m = v / 1e6
    return f"{m:,.0f} M" if m >= 1000 else f"{m:.3g} M"


def ratio(x, goal=None):
    """A ratio to two decimals, to three where two would hide which side of its goal it is."""
    return f"{x:.3f}" if goal is not None and round(x, 2) == goal and x != goal else f"{x:.2f}"


class Row:
    def __init__(self, group, what, bench, make, goal=""):
        self.group, self.what, self.bench, self.make, self.goal = group, what, bench, make, goal


class Cell:
    """One figure of a row and whether it meets its goal."""

    def __init__(self):
        self.parts = []
        self.missed = False

    def add(self, text, missed=False):
        self.parts.append(text + (" " + MISSED if missed else ""))
        self.missed |= missed
        return self

    def text(self, sep=", "):
        return sep.join(self.parts)


def share(r, pairs, field):
    """Each reader's rate over its block read's rate: the share of the least a reader of the
    file can take that the reader takes (no goal: 1.0 is the bound)."""
    c = Cell()
    for label, reader, block, reader_field in pairs:
        x = r.median(reader, reader_field or field) / r.median(block, field)
        c.add(f"{label} {x:.2f}")
    return c.text()


def readers(r):
    return share(
        r,
        [
            ("rdqmast DTA", "ReadThroughPlugin/rdqmast_dta", "BlockDta", None),
            ("DT2", "ReadThroughPlugin/rdqmast_dt2", "BlockDt2", None),
            ("rdmaster", "ReadThroughPlugin/rdmaster_dat", "BlockDat", None),
            ("rdmsexp", "ReadThroughPlugin/rdmsexp_dat", "BlockDat", None),
            ("DTA with years repeating", "ReadRepeatingYears", "BlockDtaRepeatingYears",
             "records_per_second"),
        ],
        "bars_per_second",
    )


def formats(r):
    return share(
        r,
        [
            (name, f"ReadThroughPlugin/{name}", plain, None)
            for name, plain in [
                ("rdflink", "BlockFlink"),
                ("rdplain", "BlockAscii"),
                ("rdkrlst", "BlockKr"),
                ("rdsymf", "BlockSymf"),
                ("rdndx", "BlockNdx"),
                ("rddta", "BlockAiq"),
            ]
        ],
        "bars_per_second",
    )


def tc2000(r):
    return share(r, [("rdcomlist", "ReadThroughPlugin", "BlockReadAndParse", None)],
                 "bars_per_second")


def chart_open_million(r):
    window = r.median("BM_OpenChartWindowIntraday/1000000")
    read = r.median("BM_OpenChartWindowIntraday/1000000", "read_ms")
    x = r.median("BM_OpenChartWindowIntraday/1000000", "x_read")
    recalc = r.median("BM_RecalcChartWindowIntraday/1000000")
    return (Cell().add(f"x_read {ratio(x, 3)} ({ms(window)} against {ms(read)})", x > 3)
            .add(f"a recalculation {ms(recalc)}").text("; "))


def chart_memory(r):
    b = r.median("BM_ChartWindowMemoryIntraday", "bytes_per_bar")
    small = r.median("BM_ChartWindowMemoryIntraday", "rss_10k_MB")
    large = r.median("BM_ChartWindowMemoryIntraday", "rss_1M_MB")
    return Cell().add(f"{b:.0f} bytes a bar", b > 64).add(
        f"{small:.0f} MB with 10,000 bars, {large:.0f} MB with 1,000,000").text("; ")


def chart_open_daily(r):
    def both(name):
        return f"{ms(r.median(name + '/10000'))} / {ms(r.median(name + '/1000000'))}"

    return (f"window {both('BM_OpenChartWindow')}; the load alone {both('BM_LoadDailyBars')}")


def window_pair(r, name, label=None, limit=None, field=None):
    """A window command on the sample data without and with the grid lines."""
    off = r.median(f"{name}/sample", field)
    on = r.median(f"{name}/sample/grid_lines", field)
    text = f"{ms(off)} / {ms(on)}"
    missed = limit is not None and max(off, on) > limit
    return (f"{label} " if label else "") + text + (" " + MISSED if missed else ""), missed


def open_all(r):
    return window_pair(r, "BM_OpenAllCharts", limit=1500)[0]


def tilings(r):
    return ", ".join(window_pair(r, n, label, 200)[0] for n, label in [
        ("BM_Cascade", "Cascade"), ("BM_TileHorizontally", "Tile Horizontally"),
        ("BM_TileVertically", "Tile Vertically")])


def period_change(r):
    return ", ".join(window_pair(r, "BM_PeriodChangeByKey", label, 100, field)[0]
                     for label, field in [("to weekly", "to_weekly_ms"), ("to daily", "to_daily_ms")])


def print_pages(r):
    pages = r.median("BM_PrintAllPages/sample", "pages")
    return f"{pages:.0f} sheets: " + window_pair(r, "BM_PrintAllPages", limit=5000)[0]


def close_and_restart(r):
    return ", ".join(window_pair(r, n, label)[0] for n, label in [
        ("BM_CloseTwelveCharts", "closing the twelve"),
        ("BM_FirstChartAfterStart", "the first chart after a start")])


def systems(r):
    def bars(name):
        return rate(r.median(name, "bars/s"))

    def span(kind):
        values = [r.median(f"BM_JolvSystemDamaged/{kind}/{n}", "bars/s")
                  for n in (50000, 100000, 200000)]
        return f"{rate(min(values))} to {rate(max(values))}"

    return (f"Jolv {bars('BM_JolvSystem')}, its first run {bars('BM_JolvSystemFirstRun')}, "
            f"Zarvo Plus {bars('BM_ZarvoPlus/0')}, parabolic {bars('BM_ZarvoPlus/2')}; damaged: a "
            f"date out of order {span(1)}, six positive closes {span(2)} bars/s")


def report(r):
    return ms(r.median("BM_TciReport1000Items/1000"))


def paint(r):
    return (f"a page {ms(r.median('BM_PaintCandlePage/1000'))} with 1,000 bars loaded, "
            f"{ms(r.median('BM_PaintCandlePage/1000000'))} with 1,000,000; a full paint "
            f"{ms(r.median('BM_FullChart'))} ({ms(r.median('BM_FullChartWidgetRepaint'))} as a "
            f"widget repaint); a rubber-band step {ms(r.median('BM_RubberBandMove'))}")


def two_sizes(name, small, large):
    def make(r):
        return (f"{ms(r.median(f'{name}/{small}'))} with {small:,} bars, "
                f"{ms(r.median(f'{name}/{large}'))} with {large:,}")

    return make


def arrow_keys(r):
    return (two_sizes("BM_ArrowKeyStep", 10000, 1000000)(r) + "; a page left and back "
            + ms(r.median("BM_PageLeftAndBack/1000000")))


def sysview(r):
    return (f"{ms(r.median('BM_RecalcChart1M/31'))} with every system on, "
            f"{ms(r.median('BM_RecalcChart1M/0'))} with none")


def ini(r):
    return (f"opening {ms(r.median('BM_OpenChartIni/4096'))}, "
            f"saving {ms(r.median('BM_SaveChartIni/4096'))}")


def tools(r):
    c = Cell()
    for name, label, goal in [("BM_PaintPage", "the price tools", 2),
                              ("BM_PaintPageOtherKinds", "the other kinds", None),
                              ("BM_PaintPageTrendLines", "trend lines", None)]:
        x = r.median(f"{name}/1000") / r.median(f"{name}/0")
        c.add(f"{label} {x:.1f}x", goal is not None and x > goal)
    return c.text()


def items(r, pairs):
    return ", ".join(f"{label} {rate(r.median(name, 'items_per_second'))}" for label, name in pairs) + \
        " bars/s"


def price_studies(r):
    return items(r, [("simple average", "BM_MovingAverage/0"), ("exponential", "BM_MovingAverage/1"),
                     ("Bollinger", "BM_Bollinger"), ("Keltner", "BM_Keltner")])


def pane_studies(r):
    return items(r, [("RSI", "BM_Rsi/1000000"), ("MACD", "BM_Macd/1000000"),
                     ("DMI with ADX", "BM_Directional/1000000"), ("CCI 20", "BM_Cci/1000000/20"),
                     ("CCI 100", "BM_Cci/1000000/100")])


def line_studies(r):
    return items(r, [("stochastic", "BM_Stochastic/1000000"), ("momentum", "BM_Momentum/1000000"),
                     ("money flow", "BM_MoneyFlow/1000000"), ("parabolic", "BM_Parabolic/1000000"),
                     ("volatility stop", "BM_VolatilityStop/1000000"),
                     ("key reversals", "BM_KeyReversals/1000000")])


TALIB = [("SMA", "BM_SimpleAverage"), ("median SMA", "BM_MedianAverage"),
         ("EMA", "BM_ExponentialAverage"), ("Bollinger", "BM_Bollinger"), ("Keltner", "BM_Keltner"),
         ("RSI", "BM_Rsi"), ("ADX", "BM_Adx"), ("DMI", "BM_Dmi"), ("CCI", "BM_Cci"),
         ("MACD", "BM_Macd"), ("stoch", "BM_Stochastic"), ("momentum", "BM_Momentum"),
         ("MFI", "BM_MoneyFlow"), ("SAR", "BM_Parabolic")]


def talib(series, only=None):
    def make(r):
        c = Cell()
        for label, name in TALIB:
            if only is not None and name not in only:
                continue
            x = r.median(f"{name}/series:{series}", "x_talib")
            c.add(f"{label} {ratio(x, 0.8)}", x < 0.8)
        return c.text()

    return make


ROWS = [
    Row("readers", "CSI and MetaStock readers, 1,000,000 bars, as a share of a block read of the "
        "file with its bars' fields decoded (1.0 is that bound)",
        "`readers_bench`", readers),
    Row("formats", "the other file readers, the same", "`readers_formats_bench`", formats),
    Row("tc2000", "the TC2000 plug-in over the local server, 25,000 bars, against a block read "
        "and parse of its price file", "`readers_tc2000_bench`", tc2000),
    Row("chart", "opening a 1,000,000-bar chart window through the reader, against the reader's read",
        "`chart_open_bench` `Intraday`", chart_open_million, "x_read ≤ 3"),
    Row("chart", "resident memory of an open chart window, per bar",
        "`chart_open_bench` `BM_ChartWindowMemoryIntraday`", chart_memory, "≤ 64 bytes"),
    Row("chart", "opening a chart window of 10,000 / 1,000,000 daily bars from memory",
        "`chart_open_bench` `BM_OpenChartWindow/`", chart_open_daily),
    Row("window", "Open All Charts, twelve sample charts (grid lines off / on)",
        "`main_window_bench` `BM_OpenAllCharts/sample`", open_all, "≤ 1.5 s"),
    Row("window", "Cascade and the tilings of the twelve (off / on)",
        "`main_window_bench` `Cascade|Tile`", tilings, "≤ 200 ms"),
    Row("window", "a period change by keypad + or - (off / on)",
        "`main_window_bench` `BM_PeriodChangeByKey/sample`", period_change, "≤ 100 ms"),
    Row("window", "Print all Pages into a PDF file, a sample chart with its six studies (off / on)",
        "`main_window_bench` `BM_PrintAllPages/sample`", print_pages, "≤ 5 s"),
    Row("window", "closing the twelve, and the first chart after a start (off / on)",
        "`main_window_bench` `Close|FirstChart`", close_and_restart),
    Row("systems", "the library trading systems over 1,000,000 bars; Jolv over damaged series of "
        "50,000 to 200,000 bars",
        "`tradesys_bench`", systems),
    Row("reports", "a system report over 1,000 items of 250 bars, into a PDF file",
        "`report_bench`", report),
    Row("paint", "painting a 135-bar page of candles; a full paint at 1600x1000 (bars, three line "
        "studies, three panes)", "`bench_charting`", paint),
    Row("interact", "a mouse-move step (status bar and cursor lines)", "`chart_interact_bench`",
        two_sizes("BM_MouseMoveStep", 1000, 1000000)),
    Row("view", "an arrow-key scroll step with its repaint", "`chart_view_bench`", arrow_keys),
    Row("live", "one live value into an open live chart", "`live_tick_bench`",
        two_sizes("BM_LiveTick", 1000, 1000000)),
    Row("sysview", "recalculating a 1,000,000-bar chart with the chart systems",
        "`system_chart_bench`", sysview),
    Row("ini", "a chart INI of 4,096 stored tools", "`core_bench` `/4096`", ini),
    Row("tools", "a 135-bar page with 1,000 tools of each kind, against the bare page",
        "`tools_bench`", tools, "price tools ≤ 2x"),
    Row("studies", "price studies over 1,000,000 bars", "`price_studies_bench`", price_studies),
    Row("panes", "pane oscillators over 1,000,000 bars", "`pane_studies_bench`", pane_studies),
    Row("lines", "line-pane and stop studies over 1,000,000 bars", "`line_studies_bench`",
        line_studies),
    Row("talib", "each study's speed over TA-Lib's, prices on a tick", "`talib_bench` `series:0`",
        talib(0), "≥ 0.8 each"),
    Row("talib", "the same with 0.87 % of the bars blank", "`talib_bench` `series:2`", talib(2),
        "≥ 0.8 each"),
]


def machine():
    model, mhz, virtual = platform.machine(), 0.0, False
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                key, value = key.strip(), value.strip()
                if key == "model name" and model == platform.machine():
                    model = value
                elif key == "cpu MHz" and not mhz:
                    mhz = float(value)
                elif key == "flags":
                    virtual |= "hypervisor" in value.split()
    except (OSError, ValueError):
        pass
    text = model + (f" at {mhz / 1000:.1f} GHz" if mhz else "") + f", {os.cpu_count()} cores"
    # Whether the kernel gives a large area in huge pages moves the share of the reader that
    # holds a whole file (bench/README.md).
    thp = read_text("/sys/kernel/mm/transparent_hugepage/enabled")
    if "[" in thp:
        text += ", transparent huge pages " + thp.split("[", 1)[1].split("]", 1)[0]
    return ("a virtual machine, " if virtual else "") + text


def read_text(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        return "?"


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--readme"):
        print(__doc__, file=sys.stderr)
        return 2
    results = argv[1]
    status = 0
    reports, skipped = {}, {}
    for group in dict.fromkeys(row.group for row in ROWS):
        path = os.path.join(results, group + ".json")
        if os.path.exists(path):
            try:
                reports[group] = Report(path)
            except (OSError, ValueError) as e:
                print(f"{group}: no report ({e})", file=sys.stderr)
                status = 1
        elif os.path.exists(os.path.join(results, group + ".skipped")):
            skipped[group] = read_text(os.path.join(results, group + ".skipped"))
        elif os.path.exists(os.path.join(results, group + ".failed")):
            print(f"{group}: the program failed before its report", file=sys.stderr)
            status = 1
        for error in reports[group].errors if group in reports else []:
            print(f"{group}: stopped with an error: {error}", file=sys.stderr)
            status = 1

    lines = ["| what | figure | goal | benchmark |", "|---|---|---|---|"]
    missed = 0
    for row in ROWS:
        if row.group in skipped:
            figure = "not taken: " + skipped[row.group]
        elif row.group not in reports:
            continue
        else:
            try:
                figure = row.make(reports[row.group])
            except Missing as e:
                figure = f"missing: {e}"
                print(f"{row.group}: no figure for {e}", file=sys.stderr)
                status = 1
        missed += figure.count(MISSED)
        lines.append(f"| {row.what} | {figure} | {row.goal} | {row.bench} |")

    date = datetime.now(timezone.utc).strftime("%Y-%m-%d")
    note = os.environ.get("BENCH_NOTE", "").strip()
    head = (f"Taken by `scripts/bench` on {date} on {machine()}, load average "
            f"{read_text(os.path.join(results, 'load-start'))} at its start and "
            f"{read_text(os.path.join(results, 'load-end'))} at its end"
            + (f", {note}" if note else "") + f". {MISSED} marks a figure that misses its goal"
            + f" ({missed} in this run).")
    table = head + "\n\n" + "\n".join(lines) + "\n"
    print()
    print(table)

    if len(argv) == 4:
        path = argv[3]
        with open(path) as f:
            text = f.read()
        begin, end = text.find(BEGIN), text.find(END)
        if begin < 0 or end < begin:
            print(f"{path}: no markers for the table", file=sys.stderr)
            return 1
        text = text[: begin + len(BEGIN)] + "\n" + table + text[end:]
        with open(path, "w") as f:
            f.write(text)
        print(f"written into {path}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
