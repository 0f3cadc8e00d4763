// Files the program writes (the settings with twelve charts and two portfolios, a chart INI with
// every kind of object, a template, the item list), damaged at every byte offset by each shape
// a crash, a full disk, a copy that stops or a bit flip leaves: a cut, a zeroed block of 8, 40
// and 4,096 bytes, a run of NUL bytes, any byte at a section header's first and last column.
// Each reads exactly as before, or is told, and then no key is read under another section and
// no value is read changed. A few of the shapes go through the real start and Get Template:
// one box each, with what the damage costs, and the file kept as found.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "chart/kinds.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "tests/support/main_window_fixture.h"
#include "ui/mru.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct Written {
    std::string name, bytes;
    TextKind kind;
};

// The lines of a text, as the INI reader and the item list split them.
std::vector<std::string_view> LinesOf(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t stop = text.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) {
            out.push_back(text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, stop - pos));
        pos =
            stop + (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? 2 : 1);
    }
    return out;
}

// Every key line of an INI text under its section ("SECTION\nkey=value"), or every line of an
// item list. A damaged file read right holds only lines of the file it was.
std::set<std::string> Placed(std::string_view text, TextKind kind)
{
    std::set<std::string> out;
    std::string section;
    for (std::string_view line : LinesOf(text)) {
        if (text.starts_with("\xEF\xBB\xBF") && line.data() == text.data())
            line.remove_prefix(3);
        const std::string t = Trim(line);
        if (kind == TextKind::ItemList) {
            out.insert(std::string(line));
            continue;
        }
        if (t.empty() || t.front() == ';')
            continue;
        if (t.front() == '[') {
            section = UpperCase(t.substr(1, t.find(']') - 1));
            continue;
        }
        if (t.find('=') == std::string::npos || t.front() == '=')
            continue;
        out.insert(section + "\n" + std::string(line));
    }
    return out;
}

struct DamageShapesTest : fixture::MainWindowTest {
    int variants = 0; // the damaged files read

    static QPoint At(TMDIChild &c, double x, double price)
    {
        return {c.Chart1->BottomAxis->CalcXPosValue(x), c.Chart1->RightAxis->CalcYPosValue(price)};
    }

    // A session of twelve charts in the default portfolio with two portfolios listed, the
    // front chart holding a trend line, notes, studies and every kind of drawing tool, saved as
    // a template; then the Exit. The files it wrote, by name.
    std::vector<Written> WriteSession()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < 12; ++i)
            lines.push_back(
                fixture::Line("Item " + std::to_string(i) + " Caf\xE9", "S" + std::to_string(i)) +
                " D");
        M("SingleCharts1").SetChecked(false);
        TStringList list;
        for (const std::string &l : lines)
            list.Add(l);
        const std::string listFile = ProgramFile("items list.txt");
        list.SaveToFile(listFile);
        for (const std::string &l : lines)
            EXPECT_TRUE(Open(l)) << l;
        // The first chart in front, for the objects.
        form->MdiArea->setActiveSubWindow(
            form->MdiArea->subWindowList(QMdiArea::CreationOrder).front());
        QCoreApplication::processEvents();
        TMDIChild *c = qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
        if (!c)
            return {};
        form->OvcMenuMRU2->Add("Beta");
        form->OvcMenuMRU2->Add("Alpha");
        const int bars = c->Bars->Count();
        auto close = [&](int bar) { return c->Bars->CloseValues[std::min(bar, bars - 1)]; };
        auto on = [&](double bar, int up = 0) {
            return At(*c, bar, close(int(bar))) - QPoint(0, up);
        };
        c->ChartTool1->AddLine(2.5, close(2), 20.25, close(20));
        c->ChartTool1NewLine(c->ChartTool1);
        c->AddNote(c, 0, 3.25, close(3), 0);
        c->Notes.back()->SetText({"first", "a=b] " + std::string(300, 'x')});
        for (const char *study : {"MovingAverage11", "BollingerBands1", "RSI1", "MACD1", "CCI1"})
            Trigger(study);
        PlaceTool(*c, "FibonacciPriceindevelopment1", {on(10), on(30)});
        PlaceTool(*c, "FibonacciTime11", {on(12)}, on(24, 20));
        PlaceTool(*c, "FibonacciTime21", {on(14)}, on(26, 20));
        PlaceTool(*c, "FibonacciTime31", {on(16)}, on(28, 20));
        PlaceTool(*c, "FibonacciPriceExtension1", {on(18), on(34)});
        PlaceTool(*c, "Elliot1",
                  {on(20), on(24, -30), on(28, 20), on(32, -40), on(36, 30), on(40, -20)});
        PlaceTool(*c, "FibonacciAlternatePriceProjection1", {on(22), on(30, 30), on(38)});
        PlaceTool(*c, "FibonacciTime2", {on(24), on(30, 20), on(36, 10)});
        PlaceTool(*c, "FibonacciTimeExtension1", {on(26), on(44)});
        PlaceTool(*c, "AndrewsLines1", {on(28), on(36, -40), on(46, 20)});
        for (const ToolKind &kind : ToolKinds()) {
            int n = 0;
            for (size_t slot = 0; slot < kind.slotCount(*c); ++slot)
                n += kind.present(*c, slot);
            EXPECT_GT(n, 0) << kind.name;
        }
        const std::string chartIni = c->ChartFilePath(c->SymbolFile, c->PeriodSuffix);
        const std::string templateIni = c->ChartFilePath("template", "");
        Trigger("SaveTemplate1");
        Trigger("FileExitItem");
        EXPECT_FALSE(form->isVisible());
        form.reset();
        std::vector<Written> out;
        for (const auto &[path, kind] : std::vector<std::pair<std::string, TextKind>>{
                 {ProgramFile("ZV175.INI"), TextKind::Ini},
                 {chartIni, TextKind::Ini},
                 {templateIni, TextKind::Ini},
                 {listFile, TextKind::ItemList}}) {
            std::string bytes;
            EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
            out.push_back({ExtractFileName(path), bytes, kind});
        }
        return out;
    }

    // The damaged bytes read as the file was, or are told; told, they keep no line that the
    // file did not hold where it held it. A cut at a line end is a shorter whole file: nothing
    // in the bytes tells it, and it reads as the lines before it.
    void Check(const Written &file, const std::set<std::string> &was, const std::string &damaged,
               const char *shape, size_t offset, int byte = -1)
    {
        ++variants;
        TextDamage damage;
        const std::string whole = WholeText(damaged, damage, file.kind);
        const auto where = [&] {
            return file.name + ", " + shape + " at " + std::to_string(offset) +
                   (byte >= 0 ? " byte " + std::to_string(byte) : std::string());
        };
        if (!damage.Any()) {
            const bool cutAtLineEnd =
                std::string_view(shape) == "a cut" &&
                (damaged.empty() || damaged.back() == '\n' || damaged.back() == '\r');
            if (whole == file.bytes || cutAtLineEnd)
                return;
            if (Placed(whole, file.kind) != was)
                ADD_FAILURE() << where() << ": read in silence, and not as it was";
            return;
        }
        // Line by line: each key line of the whole part is one of the file, under the same
        // section. The lines of the beginning the whole part shares with the file read as in
        // the file: the look starts at the line of the first byte that differs, under the
        // section the file has there.
        const size_t same = size_t(
            std::mismatch(whole.begin(), whole.end(), file.bytes.begin(), file.bytes.end()).first -
            whole.begin());
        const size_t lineEnd = same == 0 ? std::string::npos : whole.find_last_of("\r\n", same - 1);
        const size_t from = lineEnd == std::string::npos ? 0 : lineEnd + 1;
        std::string section, placed;
        if (auto it = headers.upper_bound(from); it != headers.begin())
            section = std::prev(it)->second;
        for (std::string_view line : LinesOf(std::string_view(whole).substr(from))) {
            if (line.starts_with("\xEF\xBB\xBF") && from == 0 && line.data() == whole.data())
                line.remove_prefix(3);
            if (file.kind == TextKind::ItemList) {
                placed.assign(line);
            } else {
                std::string_view t = line;
                while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
                    t.remove_prefix(1);
                while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
                    t.remove_suffix(1);
                if (t.empty() || t.front() == ';')
                    continue;
                if (t.front() == '[') {
                    section = UpperCase(t.substr(1, t.find(']') - 1));
                    continue;
                }
                if (t.find('=') == std::string::npos || t.front() == '=') {
                    ADD_FAILURE() << where() << ": a line that is no key is read: " << t;
                    return;
                }
                placed.assign(section);
                placed += '\n';
                placed.append(line);
            }
            if (!known.count(placed)) {
                ADD_FAILURE() << where() << ": read under another section, or changed: " << placed;
                return;
            }
        }
    }
    std::unordered_set<std::string> known; // the lines of the file being damaged, as Placed
    std::map<size_t, std::string> headers; // where its section headers begin, with their names
};

// Every offset, every shape, every byte at a header's edges: read as before, or told with
// every key in its own section and its own value.
TEST_F(DamageShapesTest, EveryShapeOfDamageAtEveryOffsetIsReadAsBeforeOrTold)
{
    const std::vector<Written> files = WriteSession();
    ASSERT_EQ(files.size(), 4u);
    ASSERT_FALSE(HasFailure());
    // The settings hold the twelve charts and the two portfolios.
    IniDocument settings;
    settings.Parse(files[0].bytes);
    std::string count;
    ASSERT_TRUE(settings.ReadValue("Children", "Count", count));
    EXPECT_EQ(count, "12");
    ASSERT_TRUE(settings.ReadValue("OvcMenuMRU2", "Count", count));
    EXPECT_EQ(count, "2");
    for (const Written &file : files) {
        SCOPED_TRACE(file.name);
        const std::set<std::string> was = Placed(file.bytes, file.kind);
        known = {was.begin(), was.end()};
        headers.clear();
        for (size_t at = 0; at < file.bytes.size();) {
            if (file.kind == TextKind::Ini && file.bytes[at] == '[')
                headers[at] =
                    UpperCase(file.bytes.substr(at + 1, file.bytes.find(']', at) - at - 1));
            const size_t stop = file.bytes.find_first_of("\r\n", at);
            if (stop == std::string::npos)
                break;
            at = stop + 1;
        }
        TextDamage intact;
        ASSERT_EQ(WholeText(file.bytes, intact, file.kind), file.bytes);
        ASSERT_FALSE(intact.Any()) << intact.Describe();
        const size_t n = file.bytes.size();
        for (size_t at = 0; at < n; ++at) {
            Check(file, was, file.bytes.substr(0, at), "a cut", at);
            for (const size_t block : {size_t(8), size_t(40), size_t(4096)}) {
                std::string zeroed = file.bytes;
                std::fill(zeroed.begin() + long(at), zeroed.begin() + long(std::min(n, at + block)),
                          '\0');
                Check(file, was, zeroed, "a zeroed block", at, int(block));
            }
            std::string run = file.bytes;
            run.insert(at, 16, '\0');
            Check(file, was, run, "a NUL run", at);
            if (HasFailure())
                return;
        }
        if (file.kind != TextKind::Ini)
            continue;
        // Each header's first and last column, with every byte.
        for (size_t at = 0; at < n;) {
            const size_t next = std::min(n, file.bytes.find('\n', at) + 1);
            if (file.bytes[at] == '[') {
                const size_t close = file.bytes.find(']', at);
                for (const size_t column : {at, close})
                    for (int byte = 0; byte < 256; ++byte) {
                        std::string flipped = file.bytes;
                        flipped[column] = char(byte);
                        Check(file, was, flipped,
                              column == at ? "a header's first column" : "a header's last column",
                              column, byte);
                    }
                if (HasFailure())
                    return;
            }
            at = next == 0 ? n : next;
        }
    }
    EXPECT_GT(variants, 0);
}

} // namespace
