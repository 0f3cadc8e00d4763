// Every price the program writes for an item, read back as a trader reads it: the sample items
// of the CSI and ASCII readers (bonds in thirty-seconds and quarters, notes in sixty-fourths,
// the Yen, corn in eighths, gold, a stock), each opened once in the real main window, its
// systems switched on by their commands and keys; each text found in the price box, the system
// boxes and click messages, the status bar, the axis labels and the system reports parses to
// the price it stands for within half the market's tick.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "core/ini.h"
#include "core/library.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "studies/TMyPARA.h"
#include "studies/TMyVOLIT.h"
#include "sysview/TMyTCIsystem.h"
#include "sysview/report_pages.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/report_run.h"
#include "tests/support/tradesys_library.h"
#include "ui/menu.h"
#include "ui/statusbar.h"
#include "vendor_files.h"

#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace
{

enum class Source { Csi, CsiNotes, Ascii };

// How a trader reads the item's integer-form prices: the plain units of the item, or whole
// points, a dash and a count of fractions of a point.
struct Row {
    const char *line; // the start of the item's line in the item list
    Source source;
    double tick;               // the market's tick
    int fractionDigits = 0;    // 0: plain units
    double denominator = 0;    // fractions per point
    bool quarterDigit = false; // the last digit counts quarters of a fraction (0, 2, 5, 7)
    // A futures market: the systems run on it, and its data ends in a five-point low of the
    // DDS system.
    bool futures = true;
};

const Row kRows[] = {
    {"Treasury Bonds", Source::Csi, 1.0 / 32, 3, 32, true},
    {"Treasury Notes", Source::CsiNotes, 1.0 / 64, 2, 64, false},
    {"Japanese Yen", Source::Csi, 0.0001},
    {"Corn", Source::Csi, 0.25},
    {"Gold", Source::Csi, 0.1},
    {"Northfield Rail", Source::Csi, 0.01, 0, 0, false, false},
    {"USG27", Source::Ascii, 1.0 / 32, 3, 32, true},
    {"GCG27", Source::Ascii, 0.1},
};

std::optional<double> Decimal(std::string text)
{
    std::string digits;
    for (char ch : text)
        if (ch != ',')
            digits += ch;
    if (digits.empty())
        return std::nullopt;
    char *end = nullptr;
    const double v = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size())
        return std::nullopt;
    return v;
}

// The lines of a text split at carriage returns or line feeds, trailing blanks removed.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> out;
    std::string line;
    for (char ch : text + "\r") {
        if (ch == '\r' || ch == '\n') {
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            out.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    return out;
}

// What an item's own chart computed, for the report rows of the same item.
struct Seen {
    std::string file, section; // the chart's file and section
    int item = 0;
    double close = 0;
    ::SystemSummary jolv{};
    ::ZarvoPlusSummary zarvo{};
    TciSystemResult tci{};
};

struct PriceNotation : fixture::MainWindowTest {
    HMODULE lib = nullptr;
    std::map<std::string, Seen> seen; // by item line
    TMDIChild *c = nullptr;
    const Row *row = nullptr;
    int item = 0; // the reader's item of the prices read
    std::string notes;

    PriceNotation() { chartSize = {1100, 650}; }
    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        for (const char *plugin : {"rdqmast.so", "rdplain.so"})
            QFile::copy(QString::fromStdString(std::string(VARNAK_BIN_DIR) + "/" + plugin),
                        QString::fromStdString(ProgramFile(plugin)));
        TIniFile ini(form->SettingsIniPath());
        ini.WriteInteger("ASCII", "Format", 1);
        ini.WriteInteger("ASCII", "Extension", 1);
        ini.WriteInteger("ASCII", "Type", 1);
        ini.WriteInteger("ASCII", "Time", 0);
        ini.WriteBool("ASCII", "Sym", false);
        lib = fixture::BindTradesys();
        ASSERT_NE(lib, nullptr);
        if (!form->Menu("PriceBox1")->Checked())
            Trigger("PriceBox1");
        WriteNotes();
    }
    void TearDown() override
    {
        fixture::MainWindowTest::TearDown();
        TradesysEntries = {};
        if (lib)
            FreeLibrary(lib);
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
    }
    void Use(Source s)
    {
        DataType = s == Source::Ascii ? 6 : 0;
        form->BindReader();
        ASSERT_NE(ReaderTable.ReadMaster, nullptr);
        DataFolder = s == Source::Csi     ? VARNAK_BIN_DIR "/Data/"
                     : s == Source::Ascii ? VARNAK_BIN_DIR "/Data/ASCII"
                                          : notes + "/";
        form->LoadItemList();
        form->UpdateMenuItems();
        ASSERT_TRUE(form->ItemList);
    }
    std::string LineOf(const char *start)
    {
        for (const std::string &l : form->ItemList->Lines())
            if (l.rfind(start, 0) == 0)
                return l;
        return {};
    }
    // A CSI folder of one note future in sixty-fourths ("TU", code -4): the sample bonds' bars
    // (all on thirty-seconds) in whole points and two digits of sixty-fourths.
    void WriteNotes()
    {
        using namespace varnak::vendorfiles;
        notes = ProgramFile("notes");
        std::filesystem::create_directories(notes);
        Use(Source::Csi);
        int item = -1;
        for (int i = 0; i < form->ItemList->Count(); ++i)
            if (std::string(ReaderTable.GetSymbolA(i)).rfind("US", 0) == 0)
                item = i;
        ASSERT_GE(item, 0);
        ASSERT_EQ(ReaderTable.OpenComm(DataFolder.c_str(), item), 1);
        std::string file = DtaHeader(true);
        auto raw = [](float price) {
            const double whole = std::floor(price);
            return uint32_t(whole * 100 + std::lround((price - whole) * 64));
        };
        ReaderBar b{};
        while (ReaderTable.ReadComm(&b) == 1) {
            DtaBar d;
            d.date = b.date;
            d.open = raw(b.open);
            d.high = raw(b.high);
            d.low = raw(b.low);
            d.close = raw(b.close);
            d.totalVolume = b.volume;
            d.totalOpenInterest = b.openInterest;
            file += DtaRecord(d, true);
        }
        ReaderTable.CloseComm();
        QmasterEntry entry;
        entry.vendor = "0301";
        entry.name = "Treasury Notes";
        entry.month = "03";
        entry.year = "27";
        entry.code = "-4";
        entry.symbol = "TU";
        AtomicWriteFile(notes + "/QMASTER", QmasterRecord(entry));
        AtomicWriteFile(notes + "/F001.DTA", file);
    }

    void Paint()
    {
        for (int i = 0; i < 2; ++i) {
            c->Chart1->Repaint();
            QCoreApplication::processEvents();
        }
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        c->Chart1->setFocus();
        QTest::keyClick(c->Chart1, key, mods);
        QCoreApplication::processEvents();
        Paint();
    }
    // The one message a click at p showed (empty and a failure for none).
    std::string ClickMessage(QPoint p)
    {
        boxes.clear();
        QTest::mouseClick(c->Chart1, Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
        if (boxes.size() != 1) {
            ADD_FAILURE() << boxes.size() << " messages for a click at " << p.x() << ", " << p.y();
            return {};
        }
        return boxes[0].text;
    }
    // A click on the middle of a system's level line.
    std::string LineClick(const charting::TChartSeries &line)
    {
        if (line.Count() < 2) {
            ADD_FAILURE() << "no level line";
            return {};
        }
        return ClickMessage(QPoint((line.CalcXPos(0) + line.CalcXPos(1)) / 2, line.CalcYPos(0)));
    }

    // --- Reading ---
    // A price in the item's integer form, as the trader reads it.
    // The price box's bar lines write the plain units of every item, bonds included.
    std::optional<double> Units(const std::string &text, bool plainBond = false)
    {
        static const std::regex split(R"((-?)(\d+)-(\d+))"), plain(R"(-?\d+)");
        std::smatch m;
        if (row->fractionDigits > 0 && std::regex_match(text, m, split)) {
            if (m[3].length() != row->fractionDigits)
                return std::nullopt;
            const int f = std::stoi(m[3]);
            double fraction = f;
            if (row->quarterDigit) {
                const int q = f % 10;
                if (q != 0 && q != 2 && q != 5 && q != 7)
                    return std::nullopt;
                fraction = f / 10 + (q == 0 ? 0 : q == 2 ? 0.25 : q == 5 ? 0.5 : 0.75);
            }
            if (fraction >= row->denominator)
                return std::nullopt;
            const double v = std::stod(m[2]) + fraction / row->denominator;
            return m[1].length() ? -v : v;
        }
        // Every other item reads its plain units; a bond only in the bar lines.
        if ((row->fractionDigits > 0 && !plainBond) || !std::regex_match(text, plain))
            return std::nullopt;
        return ReaderTable.Dconv(item, std::stod(text));
    }
    template <class Read>
    void Expect(const std::string &place, const std::string &text, double price, Read read)
    {
        const std::optional<double> v = read(text);
        if (!v) {
            ADD_FAILURE() << place << ": \"" << text << "\" does not read as a price";
            return;
        }
        EXPECT_LE(std::fabs(*v - price), row->tick / 2 + 1e-7)
            << place << ": \"" << text << "\" reads " << *v << " for " << price;
    }
    void ExpectUnits(const std::string &place, const std::string &text, double price)
    {
        Expect(place, text, price, [this](const std::string &t) { return Units(t); });
    }
    void ExpectDecimal(const std::string &place, const std::string &text, double price)
    {
        Expect(place, text, price, [](const std::string &t) { return Decimal(t); });
    }
    // The text after `label` on the first line of `text` from the line `header` on that starts
    // with it; empty and a failure when there is none.
    std::string After(const std::string &text, const std::string &header, const std::string &label)
    {
        const std::vector<std::string> lines = Lines(text);
        size_t k = 0;
        while (k < lines.size() && lines[k].find(header) == std::string::npos)
            ++k;
        for (; k < lines.size(); ++k)
            if (lines[k].rfind(label, 0) == 0)
                return lines[k].substr(label.size());
        ADD_FAILURE() << "no \"" << label << "\" after \"" << header << "\" in: " << text;
        return {};
    }
    // The entry line of a system record ("Entry = X", "ReEntry = X", "Entry = None").
    void ExpectEntry(const std::string &place, const std::string &text, const std::string &header,
                     double price)
    {
        const std::vector<std::string> lines = Lines(text);
        static const std::regex entry(R"(\s*(Re)?Entry\s*[=:]\s*(.*))");
        size_t k = 0;
        while (k < lines.size() && lines[k].find(header) == std::string::npos)
            ++k;
        for (; k < lines.size(); ++k) {
            std::smatch m;
            if (std::regex_match(lines[k], m, entry)) {
                if (m[2] != "None")
                    ExpectUnits(place, m[2], price);
                return;
            }
        }
        ADD_FAILURE() << place << ": no entry line in: " << text;
    }
    const std::string &Box() const { return c->ChartTool5->Text(); }

    // --- Places ---
    // The bar lines of the price box and the status bar over the same bar.
    void BarPlaces()
    {
        const TMyCandleSeries &b = *c->Bars;
        const int bar = c->PriceBoxBar;
        ASSERT_GT(bar, 0);
        const double prices[] = {b.OpenValues[bar], b.HighValues[bar], b.LowValues[bar],
                                 b.CloseValues[bar]};
        const char *labels[] = {"O = ", "H = ", "L = ", "C = "};
        for (int k = 0; k < 4; ++k)
            Expect("price box", After(Box(), "", labels[k]), prices[k],
                   [this](const std::string &t) { return Units(t, true); });

        // The mouse over a bar a few before, moved as the user moves it (the first move after
        // an activation is passed over).
        const int under = bar - 3;
        const double barPrices[] = {b.OpenValues[under], b.HighValues[under], b.LowValues[under],
                                    b.CloseValues[under]};
        const QPointF at(c->Chart1->BottomAxis->CalcXPosValue(under),
                         c->Chart1->RightAxis->CalcYPosValue(barPrices[2]));
        for (int i = 0; i < 2; ++i) {
            QMouseEvent e(QEvent::MouseMove, at, c->Chart1->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(c->Chart1, &e);
        }
        QCoreApplication::processEvents();
        const std::string status = form->StatusBar->Text(1);
        static const std::regex read(
            R"(Open (\S+)  High (\S+)  Low (\S+)  Close (\S+) \(([-+]\S+)\))");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(status, m, read)) << status;
        for (int k = 0; k < 4; ++k)
            ExpectDecimal("status bar", m[k + 1], barPrices[k]);
        ExpectDecimal("status bar change", m[5], barPrices[3] - b.CloseValues[under - 1]);
    }
    // The price axis' labels: present, on the item's tick, inside the axis, ordered and apart.
    void AxisPlaces(const std::string &place)
    {
        const charting::TChartAxis &axis = *c->Chart1->RightAxis;
        const auto &labels = axis.LabelBoxes();
        EXPECT_GE(labels.size(), 4u) << place;
        for (size_t k = 0; k < labels.size(); ++k) {
            const std::optional<double> v = Decimal(labels[k].Text);
            ASSERT_TRUE(v) << place << ": " << labels[k].Text;
            EXPECT_GE(*v, axis.Minimum()) << place;
            EXPECT_LE(*v, axis.Maximum()) << place;
            const double ticks = *v / row->tick;
            EXPECT_NEAR(ticks, std::round(ticks), 1e-6) << place << ": " << labels[k].Text;
            if (k > 0) {
                EXPECT_LT(*v, *Decimal(labels[k - 1].Text)) << place;
                EXPECT_GE(labels[k].Rect.Top, labels[k - 1].Rect.Bottom) << place;
            }
        }
    }
    // The DDS on the low of 3 December 2026: its stop lines, the box of its stop line and the
    // volatility stop's click message.
    void Dds()
    {
        Key(Qt::Key_R);
        ASSERT_TRUE(c->DDSPick);
        int bar = -1;
        for (int i = 0; i < c->Bars->Count(); ++i)
            if (!c->Bars->XLabel(i).empty() &&
                std::stoi(c->Bars->XLabel(i)) == int(EncodeDate(2026, 12, 3)))
                bar = i;
        ASSERT_GT(bar, 9);
        const double low = c->Bars->LowValues[bar], high = c->Bars->HighValues[bar];
        boxes.clear();
        QTest::mouseClick(c->Chart1, Qt::LeftButton, {},
                          QPoint(c->Chart1->BottomAxis->CalcXPosValue(bar),
                                 c->Chart1->RightAxis->CalcYPosValue(low + (high - low) / 4)));
        QCoreApplication::processEvents();
        Paint();
        ASSERT_TRUE(c->DDSOn && c->MyVOLIT);
        {
            const ::ZarvoPlusSummary &z = c->ZarvoPlusSummary;
            const std::string &box = Box();
            const std::string entry = After(box, "DDS Stop", "Entry");
            if (entry.rfind("=", 0) == 0)
                ExpectUnits("DDS entry", entry.substr(1), z.EntryPrice);
            else
                ExpectEntry("DDS entry", box, "DDS Stop", z.EntryPrice);
            ExpectUnits("DDS STOP", After(box, "DDS Stop", "STOP="), z.Stop);
            ExpectUnits("DDS VOLA", After(box, "DDS Stop", "VOLA="), c->MyVOLIT->LastStop);
            ExpectUnits("DDS stop box", After(LineClick(*c->ZPSeries), "", "  STOP="), z.DatedStop);
        }
        {
            const charting::TChartSeries &s = *c->MyVOLIT->Series;
            const int i = s.Count() - 2;
            ASSERT_GT(i, 0);
            const std::string message = ClickMessage(QPoint(s.CalcXPos(i), s.CalcYPos(i)));
            ExpectDecimal("volatility value", After(message, "", "Value  "), s.YValue(i));
            ExpectDecimal("volatility next", After(message, "", "Next   "), s.YValue(i + 1));
        }
        Key(Qt::Key_E);
        ASSERT_FALSE(c->DDSOn);
    }
    // The DDS, the Jolv system, Zarvo Plus, Para Zarvo Plus and the TCI system in turn.
    void Systems(const std::string &line)
    {
        Dds();
        if (HasFatalFailure())
            return;
        // The Jolv system: its price-box lines and its line's box.
        Trigger("JolvSystem1");
        Paint();
        ASSERT_TRUE(c->JolvOn);
        {
            const ::SystemSummary &s = c->SystemSummary;
            seen[line].jolv = s;
            ExpectEntry("Jolv entry", Box(), "JOLV", s.ShownPrice);
            ExpectUnits("Jolv stop", After(Box(), "JOLV", "Stop="), s.Stop);
            const std::string message = LineClick(*c->JOLVSeries);
            ExpectEntry("Jolv box entry", message, "JOLV", s.ShownPrice);
            ExpectUnits("Jolv box stop", After(message, "", "  Stop  = "), s.Stop);
        }

        // Zarvo Plus by its button, then its parabolic variant by P.
        QTest::mouseClick(B("OvcSpeedButton24").Button(), Qt::LeftButton);
        Paint();
        ASSERT_TRUE(c->ZarvoPlusOn && !c->JolvOn);
        {
            const ::ZarvoPlusSummary &z = c->ZarvoPlusSummary;
            seen[line].zarvo = z;
            ExpectEntry("Zarvo Plus entry", Box(), "ZARVO +", z.EntryPrice);
            ExpectUnits("Zarvo Plus SAR", After(Box(), "ZARVO +", "SAR="), z.Stop);
            const std::string message = LineClick(*c->ZPSeries);
            ExpectEntry("Zarvo Plus box entry", message, "ZarvoPlus", z.EntryPrice);
            ExpectUnits("Zarvo Plus box SAR", After(message, "", "  SAR   = "), z.DatedStop);
        }
        QTest::mouseClick(B("OvcSpeedButton24").Button(), Qt::LeftButton);
        Key(Qt::Key_P);
        ASSERT_TRUE(c->UseParaZarvoP && c->MyPARA);
        {
            const ParaZarvoPlusState &p = c->ParaZarvoPlus;
            ExpectUnits("Para entry", After(Box(), "PARA ZARVO +", " Entry "), p.EntryPrice);
            ExpectUnits("Para SAR", After(Box(), "PARA ZARVO +", " SAR "), p.Sar);
        }
        Key(Qt::Key_P);
        // The TCI system.
        Trigger("TCISystem1");
        Paint();
        ASSERT_TRUE(c->TCIsystemOn);
        {
            const ::TciSystemResult &t = c->TciSystemResult;
            seen[line].tci = t;
            ExpectEntry("TCI entry", Box(), "TCI System", t.EntryPrice);
            const std::string sar = After(Box(), "TCI System", "SAR=");
            if (sar != "None")
                ExpectUnits("TCI SAR", sar, t.TurnStop);
            // The box of a clicked turn mark: the last one the chart shows (one off the price
            // scale is drawn nowhere, and no click finds it).
            ASSERT_TRUE(c->MyTCIsystem);
            const charting::TChartSeries &marks = *c->MyTCIsystem->Series;
            const charting::TRect plot = c->Chart1->ChartRect();
            int i = marks.Count() - 1;
            while (i >= 0 && !plot.Contains(marks.CalcXPos(i), marks.CalcYPos(i)))
                --i;
            ASSERT_GE(i, 0) << "no turn mark shows";
            const std::string message = ClickMessage(QPoint(marks.CalcXPos(i), marks.CalcYPos(i)));
            ExpectUnits("TCI mark box", After(message, "", "SAR  "), marks.YValue(i));
        }
    }
    // The Jolv, Zarvo Plus and TCI reports over the futures of a source, every item listed: each
    // row's prices against what the item's own chart computed.
    void Reports(Source source)
    {
        std::vector<std::string> lines;
        for (const Row &r : kRows)
            if (r.source == source && r.futures)
                lines.push_back(LineOf(r.line));
        form->ComboBox1->clear();
        for (const std::string &l : lines) {
            const Seen &e = seen[l];
            TIniFile ini(e.file);
            ini.WriteBool(e.section, "ZarvoPReportAddToTop16", true);
            ini.WriteBool(e.section, "TCIReportAddToTop17", true);
            form->ComboBox1->addItem(QString::fromStdString(l));
        }
        c = Open(lines[0]); // the reports run from a chart
        ASSERT_NE(c, nullptr);
        for (const char *command : {"JolvSystem2", "ZarvoPlusReport1", "TCISystemReport1"}) {
            SCOPED_TRACE(command);
            sysview::ReportPageData page;
            dialogs.push_back(fixture::CollectReport(page));
            Trigger(command);
            ASSERT_EQ(page.items.size(), lines.size()) << page.incomplete;
            for (size_t i = 0; i < lines.size(); ++i) {
                const Seen &e = seen[lines[i]];
                for (const Row &r : kRows)
                    if (lines[i].rfind(r.line, 0) == 0)
                        row = &r;
                item = e.item;
                const sysview::ReportItem &it = page.items[i];
                const std::string place = std::string(command) + " " + lines[i];
                ExpectUnits(place + " close", After(it.CloseText, "", " Close : "), e.close);
                const std::string command_ = command;
                if (command_ == "JolvSystem2") {
                    ExpectEntry(place + " entry", it.EntryText, "", e.jolv.ShownPrice);
                    ExpectUnits(place + " stop", After(it.StopText, "", " Stop: "), e.jolv.Stop);
                    continue;
                }
                if (it.Flat)
                    continue;
                const bool zarvo = command_ == "ZarvoPlusReport1";
                ExpectUnits(place + " entry", After(it.EntryText, "", " Entry : "),
                            zarvo ? e.zarvo.EntryPrice : e.tci.EntryPrice);
                static const std::regex stop(R"( (Sell|Buy) Stop ?: (.*))");
                std::smatch m;
                if (std::regex_match(it.StopText, m, stop))
                    ExpectUnits(place + " stop", m[2],
                                zarvo ? e.zarvo.StopIfSet : e.tci.ReportStop);
            }
        }
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
    }
};

TEST_F(PriceNotation, EveryPlaceAPriceIsWrittenReadsBackAsThatPrice)
{
    for (const Source source : {Source::Csi, Source::CsiNotes, Source::Ascii}) {
        Use(source);
        for (const Row &r : kRows) {
            if (r.source != source)
                continue;
            row = &r;
            SCOPED_TRACE(r.line);
            const std::string line = LineOf(r.line);
            ASSERT_FALSE(line.empty()) << r.line;
            c = Open(line);
            ASSERT_NE(c, nullptr);
            item = c->DataIndex;
            Paint();
            BarPlaces();
            AxisPlaces("price axis");

            seen[line] = {c->ChartFilePath(c->SymbolFile, ""), c->IniSection, item, c->LastClose};
            if (r.futures)
                Systems(line);
            ASSERT_FALSE(HasFatalFailure());
            // The parabolic study by itself, with a point on every bar.
            Key(Qt::Key_P, Qt::ControlModifier);
            ASSERT_TRUE(c->PARAOn && c->MyPARA);
            {
                const charting::TChartSeries &s = *c->MyPARA->Series;
                ASSERT_GT(s.Count(), 2);
                const int i = s.Count() - 2;
                const std::string message = ClickMessage(QPoint(s.CalcXPos(i), s.CalcYPos(i)));
                ExpectDecimal("parabolic value", After(message, "", "Value  "), s.YValue(i));
                ExpectDecimal("parabolic next", After(message, "", "Next   "), s.YValue(i + 1));
            }
            Key(Qt::Key_P, Qt::ControlModifier);
            form->MdiArea->closeAllSubWindows();
            QCoreApplication::processEvents();
        }
        Reports(source);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// View > Log Scale on Gold, the bonds and the Yen, in a small, a middle and a large window: the
// price axis carries about as many labels as the linear axis of the same window, each a round
// price on the item's tick, in order and apart.
TEST_F(PriceNotation, TheLogScaleAxisIsLabelledAsRichlyAsTheLinearOne)
{
    Use(Source::Csi);
    for (const Row &r : kRows) {
        const std::string name = r.line;
        if (name != "Gold" && name != "Treasury Bonds" && name != "Japanese Yen")
            continue;
        row = &r;
        SCOPED_TRACE(name);
        c = Open(LineOf(r.line));
        ASSERT_NE(c, nullptr);
        auto *window = qobject_cast<QMdiSubWindow *>(c->parentWidget());
        ASSERT_NE(window, nullptr);
        for (const QSize size : {QSize(420, 300), QSize(800, 500), QSize(1400, 900)}) {
            SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
            window->resize(size);
            QCoreApplication::processEvents();
            ASSERT_FALSE(c->Chart1->RightAxis->Logarithmic());
            Paint();
            const size_t linear = c->Chart1->RightAxis->LabelBoxes().size();
            Trigger("LogScale1");
            ASSERT_TRUE(c->Chart1->RightAxis->Logarithmic());
            Paint();
            AxisPlaces("log axis");
            const auto &labels = c->Chart1->RightAxis->LabelBoxes();
            EXPECT_GE(labels.size() * 4, linear * 3) << linear << " labels on the linear axis";
            // Round: each a multiple of a step of 1, 2 or 5 times a power of ten that is at
            // least a fiftieth of the axis' range.
            const charting::TChartAxis &axis = *c->Chart1->RightAxis;
            const double least = (axis.Maximum() - axis.Minimum()) / 50;
            for (const auto &label : labels) {
                const double v = *Decimal(label.Text);
                bool round = false;
                for (double step = std::pow(10.0, std::ceil(std::log10(least)) - 1);
                     step <= v && !round; step *= 10)
                    for (double m : {1.0, 2.0, 5.0})
                        round = round ||
                                (m * step >= least &&
                                 std::fabs(v / (m * step) - std::round(v / (m * step))) < 1e-6);
                EXPECT_TRUE(round) << label.Text;
            }
            Trigger("LogScale1");
        }
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
    }
}

} // namespace
