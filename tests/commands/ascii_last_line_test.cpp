// ASCII price files whose last line has no line end, as many scripts and exports end a file,
// through the real program: the charts of the session reopened by its start, then reloaded by
// Refresh All (Ctrl+Alt+R) and by a period change (Shift+W). A last line that holds every field
// the file's lines hold is a bar like any other, and nothing is told, in a file read from its
// start and in one read from its end back (newest first). A last line cut inside (fewer fields)
// is left out and told once for the file as it stands, again only once the file has changed.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/library.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/commands/ascii_data_fixture.h"
#include "tests/support/window_input.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr int kBars = 30;

// kBars daily bars up to 13 August 2021, oldest first, without their line ends; the last is
// "20210813,1010.00,1015.00,1005.00,1011.50,220,5120".
std::vector<std::string> BarLines()
{
    std::vector<std::string> lines;
    const TDateTime last = EncodeDate(2021, 8, 13);
    for (int k = kBars - 1; k >= 0; --k) {
        int y, m, d;
        DecodeDate(last - k, y, m, d);
        const double close = 1011.5 - k;
        char line[96];
        std::snprintf(line, sizeof line, "%04d%02d%02d,%.2f,%.2f,%.2f,%.2f,%d,%d", y, m, d,
                      close - 1.5, close + 3.5, close - 6.5, close, 220 - k, 5120 - k);
        lines.push_back(line);
    }
    return lines;
}

std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (size_t k = 0; k < lines.size(); ++k)
        text += lines[k] + (k + 1 < lines.size() ? "\r\n" : "");
    return text;
}

struct AsciiLastLine : AsciiDataTest {
    std::vector<std::string> items; // the item lines, in the listing's order
    std::string cut;                // the cut file's path

    void SetUp() override
    {
        AsciiDataTest::SetUp();
        ASSERT_FALSE(HasFailure());
        for (const char *lib : {"ZarvoDll.so", "tradesys.so"})
            std::filesystem::copy_file(std::string(VARNAK_BIN_DIR) + "/" + lib, ProgramFile(lib));
        const std::vector<std::string> lines = BarLines();
        std::vector<std::string> newestFirst(lines.rbegin(), lines.rend());
        std::vector<std::string> cutShort = lines;
        cutShort.back() = "20210813,1010.00,1015.00";
        AtomicWriteFile(Item("GCX.TXT"), Joined(lines));
        AtomicWriteFile(Item("SIX.TXT"), Joined(newestFirst));
        cut = Item("CLX.TXT");
        AtomicWriteFile(cut, Joined(cutShort));
        UseAsciiReader(0, 5, 2, false, 3);
        items = form->ItemList->Lines();
        ASSERT_EQ(items.size(), 3u);
        StoreItemList(items);
    }
    void TearDown() override
    {
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        AsciiDataTest::TearDown();
    }
    // A start of the program whose session holds a daily chart of every item.
    void Start()
    {
        form.reset();
        FreeLibrary(ReaderLibrary);
        ReaderLibrary = nullptr;
        ReaderTable = TReaderTable{};
        {
            TIniFile settings(ProgramFile("ZV175.INI"));
            settings.WriteInteger("Params", "DataType", 6);
            settings.WriteInteger("Params", "SingleChart", 0);
            settings.WriteBool("Params", "ExitOK", true);
            settings.WriteString("Params", "Dir", data + "/");
            settings.EraseSection("Children");
            settings.WriteInteger("Children", "Count", int(items.size()));
            for (size_t k = 0; k < items.size(); ++k) {
                settings.WriteString("Children", "Item" + std::to_string(k), items[k]);
                settings.WriteString("Children", "Per" + std::to_string(k), "~D");
            }
        }
        SetKeyOverrideForTesting(HeldKey::Shift, false);
        boxes.clear();
        form = std::make_unique<TMainForm>();
        form->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ClearKeyOverrides();
    }
    TMDIChild *Chart(const std::string &line) const
    {
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            if (w->windowTitle().toStdString() == line)
                return qobject_cast<TMDIChild *>(w->widget());
        return nullptr;
    }
    const std::string &ItemOf(const char *name) const
    {
        for (const std::string &line : items)
            if (line.starts_with(name))
                return line;
        return items.front();
    }
    // The real bars of a chart (the blank bars after them aside): their dates.
    static std::vector<double> Dates(const TMDIChild &c)
    {
        std::vector<double> dates;
        for (int i = 0; i < c.Bars->Count(); ++i)
            if (c.Bars->CloseValues[i] > 0)
                dates.push_back(std::strtod(c.Bars->XLabel(i).c_str(), nullptr));
        return dates;
    }
    // Every box of the reload shown so far names the cut file, once, as cut short; `told`: one
    // box was due.
    void ExpectTheCutTold(bool told)
    {
        int named = 0;
        for (const MessageBoxRequest &b : boxes) {
            if (b.text.find(cut) == std::string::npos) {
                ADD_FAILURE() << "a box: " << b.text;
                continue;
            }
            ++named;
            EXPECT_NE(b.text.find("the file's last line is cut short"), std::string::npos)
                << b.text;
        }
        EXPECT_EQ(named, told ? 1 : 0);
        boxes.clear();
    }
    void RefreshAll()
    {
        window_input::Key(form.get(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::processEvents();
    }
};

TEST_F(AsciiLastLine, AWholeLastLineIsABarAndACutOneIsToldOnce)
{
    Start();
    ASSERT_EQ(form->MDIChildCount(), 3);
    // The whole last line is the last bar of its file, and the first of the file newest first.
    const double last = EncodeDate(2021, 8, 13), first = last - (kBars - 1);
    for (const char *name : {"GCX", "SIX"}) {
        SCOPED_TRACE(name);
        TMDIChild *c = Chart(ItemOf(name));
        ASSERT_TRUE(c);
        const std::vector<double> dates = Dates(*c);
        ASSERT_EQ(dates.size(), std::size_t(kBars));
        EXPECT_EQ(dates.front(), first);
        EXPECT_EQ(dates.back(), last);
    }
    TMDIChild *gold = Chart(ItemOf("GCX"));
    EXPECT_FLOAT_EQ(float(gold->Bars->CloseValues[kBars - 1]), 1011.5f);
    EXPECT_EQ((*gold->Volumes)[kBars - 1], 220);
    EXPECT_EQ((*gold->OpenInterests)[kBars - 1], 5120);
    // The cut one is left out, and told at the start.
    TMDIChild *crude = Chart(ItemOf("CLX"));
    ASSERT_TRUE(crude);
    EXPECT_EQ(Dates(*crude).size(), std::size_t(kBars - 1));
    ExpectTheCutTold(true);

    // Reloaded, each chart shows the same bars and nothing is told: by Refresh All, twice, and
    // by a period change of each chart in front.
    RefreshAll();
    ExpectTheCutTold(false);
    RefreshAll();
    ExpectTheCutTold(false);
    EXPECT_EQ(Dates(*Chart(ItemOf("GCX"))).back(), last);
    for (const char *name : {"GCX", "CLX", "SIX"}) {
        SCOPED_TRACE(name);
        form->MdiArea->setActiveSubWindow(
            qobject_cast<QMdiSubWindow *>(Chart(ItemOf(name))->parentWidget()));
        QCoreApplication::processEvents();
        window_input::Key(form.get(), Qt::Key_W, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        ExpectTheCutTold(false);
    }

    // The cut file changed (an updater writing it, cut again): told once more, then not.
    std::string text;
    ASSERT_TRUE(ReadWholeFile(cut, text));
    AtomicWriteFile(cut, text + ",1005");
    RefreshAll();
    ExpectTheCutTold(true);
    RefreshAll();
    ExpectTheCutTold(false);
    // Written whole, without its line end still: its last bar is there, and nothing is told.
    AtomicWriteFile(cut, text + ",1005.00,1011.50,220,5120");
    RefreshAll();
    ExpectTheCutTold(false);
    form->MdiArea->setActiveSubWindow(
        qobject_cast<QMdiSubWindow *>(Chart(ItemOf("CLX"))->parentWidget()));
    QCoreApplication::processEvents();
    window_input::Key(form.get(), Qt::Key_D, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ExpectTheCutTold(false);
    const std::vector<double> dates = Dates(*Chart(ItemOf("CLX")));
    ASSERT_FALSE(dates.empty());
    EXPECT_EQ(dates.size(), std::size_t(kBars));
    EXPECT_EQ(dates.back(), last);
}

} // namespace
