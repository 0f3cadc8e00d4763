// Manual Update over ASCII files in every form the ASCII reader takes: each layout of the
// ASCII options, with and without a heading, with LF, CR LF, CR-only and mixed line ends,
// oldest or newest bar first. The real main window's menu command on a chart the reader opened,
// the grid, and the dialog's Update button; the file compared byte for byte and read back
// through the reader plug-in.
#include "chart/TMDIChild.h"
#include "commands/dialogs/TfrmManualUpdate.h"
#include "core/files.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/commands/ascii_data_fixture.h"
#include "vendor_files.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using varnak::vendorfiles::AsciiBar;
using varnak::vendorfiles::AsciiLayout;
using varnak::vendorfiles::AsciiLine;

namespace
{

struct Form {
    const char *what;
    AsciiLayout layout;
    const char *heading; // without its line end
};

const Form kForms[] = {
    {"YYMMDD with an open",
     {1, false, false, true, 2},
     "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\""},
    {"MMDDYY without an open", {2, false, false, false, 2}, "Date,High,Low,Close,Vol,OI"},
    {"MM/DD/YY with an open", {3, false, false, true, 2}, "Date,Open,High,Low,Close,Vol,OI"},
    {"MM/DD/YYYY with a time, without an open",
     {4, false, true, false, 2},
     "\"Date\",\"Time\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\""},
    {"symbol, YYYYMMDD, a time and an open",
     {5, true, true, true, 2},
     "Sym,Date,Time,Open,High,Low,Close,Vol,OI"},
    {"symbol, MMDDYYYY without an open",
     {6, true, false, false, 2},
     "\"Sym\",\"Date\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\""},
};

void PrintTo(const Form &form, std::ostream *os)
{
    *os << form.what;
}

// The line ends a file is written with: one kind throughout, or the three in turn.
const char *const kEnds[] = {"\n", "\r\n", "\r", "mixed"};
std::string EndOf(const std::string &ends, std::size_t n)
{
    if (ends != "mixed")
        return ends;
    const char *const turn[] = {"\r", "\n", "\r\n"};
    return turn[n % 3];
}

struct File {
    std::string text;
    std::vector<std::string> lines; // the bar lines in file order, without their line ends
    std::vector<int32_t> dates;     // their dates, in the same order
};

// `count` daily bars from 5 January 2026 (the closes rising a cent a day) as the form lays them
// out, oldest or newest first, under the form's heading or none; bar `change` (in file order)
// with the close `close`.
File MakeFile(const Form &form, const std::string &ends, bool heading, bool newestFirst, int count,
              int change = -1, double close = 0)
{
    File f;
    std::size_t n = 0;
    if (heading)
        f.text += form.heading + EndOf(ends, n++);
    for (int k = 0; k < count; ++k) {
        const int day = newestFirst ? count - 1 - k : k;
        // Consecutive calendar days from 5 January (at most to the end of February).
        int32_t month = 1, dayOfMonth = 5 + day;
        if (dayOfMonth > 31) {
            dayOfMonth -= 31;
            month = 2;
        }
        AsciiBar bar{"ES",
                     20260000 + month * 100 + dayOfMonth,
                     1435,
                     52.5 + day * 0.01,
                     53.75 + day * 0.01,
                     52.25,
                     52.5 + day * 0.01,
                     650000 + day,
                     1700000 + day};
        if (k == change)
            bar.close = close;
        std::string line = AsciiLine(form.layout, bar);
        line.erase(line.find_last_not_of("\r\n") + 1);
        f.lines.push_back(line);
        f.dates.push_back(bar.date);
        f.text += line + EndOf(ends, n++);
    }
    return f;
}

struct AsciiManualUpdate : AsciiDataTest {
    // The ASCII options of the form, the data folder listed, and the chart of its one item
    // opened.
    TMDIChild *OpenFile(const Form &f, const std::string &text)
    {
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        AtomicWriteFile(Item("ESH26.CSV"), text);
        UseAsciiReader(f.layout.time ? 1 : 0, f.layout.dateFormat, 4, f.layout.symbol,
                       f.layout.open ? 3 : 2);
        return Open(form->ItemList->Lines().front());
    }
    // The bars the ASCII reader gives from the item file.
    std::vector<ReaderBar> ReadBack()
    {
        std::vector<ReaderBar> bars;
        if (ReaderTable.ReadMaster(data.c_str(), ReaderErrorBox) < 1 ||
            ReaderTable.OpenComm(data.c_str(), 0) != 1)
            return bars;
        ReaderBar bar{};
        while (ReaderTable.ReadComm(&bar) == 1)
            bars.push_back(bar);
        ReaderTable.CloseComm();
        return bars;
    }
    // The grid's rows, each as its cells joined by commas.
    static std::vector<std::string> GridLines(TfrmManualUpdate &e)
    {
        std::vector<std::string> lines;
        for (int r = 0; r < e.OvcTable1->rowCount(); ++r) {
            std::string line;
            for (int c = 1; c < e.OvcTable1->columnCount(); ++c) {
                QTableWidgetItem *item = e.OvcTable1->item(r, c);
                line += (c > 1 ? "," : "") + (item ? item->text().toStdString() : "");
            }
            lines.push_back(line);
        }
        return lines;
    }
    static int ColumnOf(TfrmManualUpdate &e, const char *heading)
    {
        for (int c = 0; c < e.OvcTable1->columnCount(); ++c)
            if (e.OvcTable1->horizontalHeaderItem(c)->text() == QLatin1String(heading))
                return c;
        return -1;
    }
    // The next save dialog chooses `path`.
    void ChooseFile(const std::string &path)
    {
        dialogs.push_back([path](QDialog &d) {
            auto *save = dynamic_cast<QFileDialog *>(&d);
            if (!save)
                return int(QDialog::Rejected);
            save->selectFile(QString::fromStdString(path));
            return int(QDialog::Accepted);
        });
    }
    static int ClickUpdate(TfrmManualUpdate &e)
    {
        QTest::mouseClick(e.Button1, Qt::LeftButton);
        QCoreApplication::processEvents();
        return e.result();
    }
};

struct AsciiManualUpdateOfEachLayout : AsciiManualUpdate, ::testing::WithParamInterface<Form> {
};

TEST_P(AsciiManualUpdateOfEachLayout, TheGridShowsEveryBarAndUpdateChangesOnlyTheEditedRow)
{
    const Form &f = GetParam();
    constexpr int kBars = 30;
    for (const std::string ends : kEnds) {
        for (const bool heading : {false, true}) {
            for (const bool newestFirst : {false, true}) {
                SCOPED_TRACE(std::string(f.what) + ", line ends " +
                             (ends == "\r"     ? "CR"
                              : ends == "\n"   ? "LF"
                              : ends == "\r\n" ? "CR LF"
                                               : ends) +
                             (heading ? ", a heading" : "") +
                             (newestFirst ? ", newest first" : ""));
                const File file = MakeFile(f, ends, heading, newestFirst, kBars);
                TMDIChild *chart = OpenFile(f, file.text);
                ASSERT_TRUE(chart);
                // The reader gives every bar, oldest first.
                const std::vector<ReaderBar> bars = ReadBack();
                ASSERT_EQ(bars.size(), std::size_t(kBars));
                std::vector<int32_t> oldestFirst = file.dates;
                std::sort(oldestFirst.begin(), oldestFirst.end());
                for (int k = 0; k < kBars; ++k)
                    EXPECT_EQ(bars[std::size_t(k)].date, oldestFirst[std::size_t(k)]);

                // Update with no edit: every bar in the grid, in the file's order, and the file
                // as it was.
                std::vector<std::string> shown;
                int result = -1;
                Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
                    shown = GridLines(e);
                    result = ClickUpdate(e);
                    return result;
                });
                Trigger("ManualUpdate1");
                EXPECT_EQ(result, int(QDialog::Accepted));
                EXPECT_EQ(shown, file.lines);
                EXPECT_TRUE(boxes.empty()) << boxes.front().text;
                boxes.clear();
                EXPECT_TRUE(Read("data/ESH26.CSV") == file.text) << "the file changed";

                // The close of one bar typed over: only its line changes, with its own line end.
                const int row = kBars / 2 + 1;
                Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
                    Type(e, row, ColumnOf(e, "Close"), QStringLiteral("60.25"));
                    result = ClickUpdate(e);
                    return result;
                });
                Trigger("ManualUpdate1");
                EXPECT_EQ(result, int(QDialog::Accepted));
                EXPECT_TRUE(boxes.empty()) << boxes.front().text;
                boxes.clear();
                const File edited = MakeFile(f, ends, heading, newestFirst, kBars, row, 60.25);
                EXPECT_TRUE(Read("data/ESH26.CSV") == edited.text)
                    << Read("data/ESH26.CSV").substr(0, 400);
                const std::vector<ReaderBar> after = ReadBack();
                ASSERT_EQ(after.size(), std::size_t(kBars));
                const auto changed = std::find_if(after.begin(), after.end(), [&](const auto &b) {
                    return b.date == file.dates[std::size_t(row)];
                });
                ASSERT_NE(changed, after.end());
                EXPECT_FLOAT_EQ(changed->close, 60.25f);
            }
        }
    }
}

// A file whose last line has no line end and fewer fields than the line before it, as a file
// cut while it was written ends: the reader leaves that line out and tells it. The editor shows
// it, writes it back as it stands, and gives it no line end that would make it a bar.
TEST_F(AsciiManualUpdate, ACutLastLineIsNeitherDroppedNorMadeABar)
{
    const Form &f = kForms[0];
    for (const std::string ends : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(ends == "\n" ? "LF" : ends == "\r" ? "CR" : "CR LF");
        const File whole = MakeFile(f, ends, false, false, 6);
        const std::string &last = whole.lines.back();
        const std::string cut = last.substr(0, last.find(',', last.find(',') + 1)); // date, open
        const std::string text =
            whole.text.substr(0, whole.text.size() - last.size() - ends.size()) + cut;
        ASSERT_TRUE(OpenFile(f, text));
        EXPECT_EQ(ReadBack().size(), 5u);
        boxes.clear();

        // Untouched, and an edit of another row: the cut line stays as it stands.
        std::size_t rows = 0;
        Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
            rows = std::size_t(e.OvcTable1->rowCount());
            return ClickUpdate(e);
        });
        Trigger("ManualUpdate1");
        EXPECT_EQ(rows, 6u);
        EXPECT_TRUE(Read("data/ESH26.CSV") == text);
        Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
            Type(e, 1, ColumnOf(e, "Close"), QStringLiteral("60.25"));
            return ClickUpdate(e);
        });
        Trigger("ManualUpdate1");
        const File edited = MakeFile(f, ends, false, false, 6, 1, 60.25);
        EXPECT_TRUE(Read("data/ESH26.CSV") ==
                    edited.text.substr(0, edited.text.size() - last.size() - ends.size()) + cut)
            << Read("data/ESH26.CSV");
        // The only boxes are the reader's, telling the cut line of the file as each edit left
        // it.
        for (const auto &box : boxes)
            EXPECT_NE(box.text.find("the file's last line is cut short"), std::string::npos)
                << box.text;
        boxes.clear();

        // A row added after it would give it a line end: refused, the file left as it was; with
        // the cut line deleted the new row is written.
        const std::string before = Read("data/ESH26.CSV");
        int refused = -1, accepted = -1;
        Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
            e.OvcTable1->setCurrentCell(5, 1);
            QTest::mouseClick(e.Button3, Qt::LeftButton);
            const QStringList cells = QString::fromStdString(whole.lines.back()).split(',');
            for (int c = 0; c < cells.size(); ++c)
                Type(e, 6, c + 1, cells[c]);
            refused = ClickUpdate(e);
            EXPECT_TRUE(Read("data/ESH26.CSV") == before);
            e.OvcTable1->setCurrentCell(5, 1);
            e.DeletethisRow1->trigger();
            accepted = ClickUpdate(e);
            return accepted;
        });
        Trigger("ManualUpdate1");
        EXPECT_NE(refused, int(QDialog::Accepted));
        EXPECT_EQ(accepted, int(QDialog::Accepted));
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "ERROR");
        EXPECT_NE(boxes[0].text.find("Row 6: the file's last line has fewer fields"),
                  std::string::npos)
            << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("Nothing was written"), std::string::npos);
        boxes.clear();
        EXPECT_TRUE(Read("data/ESH26.CSV") ==
                    edited.text.substr(0, edited.text.size() - last.size() - ends.size()) + last +
                        ends)
            << Read("data/ESH26.CSV");
        EXPECT_EQ(ReadBack().size(), 6u);
    }
}

// A date typed out of the file's order would make the reader leave a bar out: refused, in a file
// oldest first and in one newest first.
TEST_F(AsciiManualUpdate, ADateOutOfTheFilesOrderIsRefused)
{
    const Form &f = kForms[4];
    for (const bool newestFirst : {false, true}) {
        SCOPED_TRACE(newestFirst ? "newest first" : "oldest first");
        const File file = MakeFile(f, "\r\n", true, newestFirst, 8);
        ASSERT_TRUE(OpenFile(f, file.text));
        Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
            const int date = ColumnOf(e, "Date");
            // Row 3 given the date of row 5, then one between those of rows 2 and 4.
            Type(e, 2, date, QString::number(file.dates[4]));
            EXPECT_NE(ClickUpdate(e), int(QDialog::Accepted));
            EXPECT_TRUE(Read("data/ESH26.CSV") == file.text);
            Type(e, 2, date, QString::number(file.dates[2]));
            return ClickUpdate(e);
        });
        Trigger("ManualUpdate1");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("Row 3: the date"), std::string::npos) << boxes[0].text;
        boxes.clear();
        // The date typed back as it was: the row is as read, and the file as it was.
        EXPECT_TRUE(Read("data/ESH26.CSV") == file.text);
    }
}

// A file the reader reads newest first can be typed so: rows given falling dates, below the one
// row of a file or into a new contract, are read back every one; once a file holds its rows
// newest first, a row typed out of that order is still refused.
TEST_F(AsciiManualUpdate, RowsTypedNewestFirstAreWrittenAndReadBack)
{
    const Form &f = kForms[0];
    const File one = MakeFile(f, "\r\n", true, false, 1);
    // Two bars dated before the file's one (5 January), each typed in a row below the last.
    const std::vector<QStringList> earlier = {
        QStringList{"260104", "52.4", "53.7", "52.2", "52.45", "649999", "1699999"},
        QStringList{"260102", "52.3", "53.6", "52.1", "52.35", "649998", "1699998"},
    };
    const auto addBelow = [&](TfrmManualUpdate &e, const QStringList &cells) {
        e.OvcTable1->setCurrentCell(e.OvcTable1->rowCount() - 1, 1);
        QTest::mouseClick(e.Button3, Qt::LeftButton);
        const int row = e.OvcTable1->rowCount() - 1;
        for (int c = 0; c < cells.size(); ++c)
            Type(e, row, c + 1, cells[c]);
    };
    ASSERT_TRUE(OpenFile(f, one.text));
    int result = -1;
    // The next grid gets `rows` typed below its last row, then Update.
    const auto typeBelow = [&](std::vector<QStringList> rows) {
        Answer<TfrmManualUpdate>([&, rows](TfrmManualUpdate &e) {
            for (const QStringList &cells : rows)
                addBelow(e, cells);
            result = ClickUpdate(e);
            return result;
        });
    };
    typeBelow(earlier);
    Trigger("ManualUpdate1");
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    boxes.clear();
    const std::string newestFirst = one.text + earlier[0].join(',').toStdString() + "\r\n" +
                                    earlier[1].join(',').toStdString() + "\r\n";
    EXPECT_TRUE(Read("data/ESH26.CSV") == newestFirst) << Read("data/ESH26.CSV");
    std::vector<ReaderBar> bars = ReadBack();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].date, 20260102);
    EXPECT_EQ(bars[1].date, 20260104);
    EXPECT_EQ(bars[2].date, one.dates[0]);

    // Newest first now: a row below given a later date than the one above it is refused.
    typeBelow({{"260103", "52.3", "53.6", "52.1", "52.35", "1", "2"}});
    Trigger("ManualUpdate1");
    EXPECT_NE(result, int(QDialog::Accepted));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Row 4: the date \"260103\" is out of the order"),
              std::string::npos)
        << boxes[0].text;
    boxes.clear();
    EXPECT_TRUE(Read("data/ESH26.CSV") == newestFirst);

    // A new contract typed newest first.
    const std::string path = Item("ESM26.CSV");
    ChooseFile(path);
    typeBelow(earlier);
    Trigger("CreateaContract1");
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    boxes.clear();
    std::string created;
    ReadWholeFile(path, created);
    EXPECT_EQ(created, "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n" +
                           earlier[0].join(',').toStdString() + "\n" +
                           earlier[1].join(',').toStdString() + "\n");
}

// A row typed so that the reader would leave its bar out as damaged (its high below its low, a
// price or a year beyond any it takes), or so that the chart would never show it (its high, low
// or close not above 0), is refused and the file left as it was: written, the row would hold a
// bar that no chart of the file shows.
TEST_F(AsciiManualUpdate, ARowWhoseBarNoChartWouldShowIsRefused)
{
    const Form &f = kForms[4];
    constexpr int kBars = 6;
    const File file = MakeFile(f, "\r\n", true, false, kBars);
    ASSERT_TRUE(OpenFile(f, file.text));
    boxes.clear();
    struct Case {
        const char *column;
        const char *text;
        const char *message;
    } const cases[] = {
        {"High", "52", "Row 6: the high \"52\" is below the low"},
        {"Low", "-1", "Row 6: the low \"-1\" is not above 0"},
        {"Close", "0", "Row 6: the close \"0\" is not above 0"},
        {"Open", "1000000000", "Row 6: the open \"1000000000\" is beyond any price"},
        {"High", "2500000000.5", "Row 6: the high \"2500000000.5\" is beyond any price"},
        {"Date", "21260110", "Row 6: the reader takes no bar dated \"21260110\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        int result = -1;
        Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
            Type(e, kBars - 1, ColumnOf(e, c.column), QString::fromLatin1(c.text));
            result = ClickUpdate(e);
            return result;
        });
        Trigger("ManualUpdate1");
        EXPECT_NE(result, int(QDialog::Accepted));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "ERROR");
        EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("Nothing was written"), std::string::npos);
        boxes.clear();
        EXPECT_TRUE(Read("data/ESH26.CSV") == file.text) << Read("data/ESH26.CSV");
    }
    // A fair high and a later year are written, and read back.
    int result = -1;
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        Type(e, kBars - 1, ColumnOf(e, "High"), QStringLiteral("99.5"));
        Type(e, kBars - 1, ColumnOf(e, "Date"), QStringLiteral("20990110"));
        result = ClickUpdate(e);
        return result;
    });
    Trigger("ManualUpdate1");
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    const std::vector<ReaderBar> bars = ReadBack();
    ASSERT_EQ(bars.size(), std::size_t(kBars));
    EXPECT_EQ(bars.back().date, 20990110);
    EXPECT_FLOAT_EQ(bars.back().high, 99.5f);
}

// A file another program rewrote, cut or moved away while the grid was open is left as that
// program left it: Update refuses, whichever of two open charts is in front.
TEST_F(AsciiManualUpdate, AFileChangedOrRemovedMeanwhileIsNotWritten)
{
    const Form &f = kForms[0];
    const File file = MakeFile(f, "\r", true, false, 5);
    const File grown = MakeFile(f, "\r", true, false, 6);
    const File other = MakeFile(f, "\r\n", false, false, 7);
    struct Case {
        const char *what;
        std::function<void(const std::string &path)> meanwhile;
        const char *message;
    } const cases[] = {
        {"rewritten with a bar more",
         [&](const std::string &path) { AtomicWriteFile(path, grown.text); },
         "has changed since it was read"},
        {"cut inside its last line",
         [&](const std::string &path) {
             AtomicWriteFile(path, file.text.substr(0, file.text.size() - 9));
         },
         "has changed since it was read"},
        {"moved away",
         [&](const std::string &path) {
             ASSERT_TRUE(QFile::rename(QString::fromStdString(path),
                                       QString::fromStdString(path + ".old")));
         },
         "has been removed or cannot be read since it was read"},
        {"removed", [&](const std::string &path) { ASSERT_TRUE(DeleteFile(path)); },
         "has been removed or cannot be read since it was read"},
    };
    for (const Case &c : cases) {
        for (const bool secondInFront : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (secondInFront ? ", second chart in front" : ""));
            form->MdiArea->closeAllSubWindows();
            QCoreApplication::processEvents();
            QFile::remove(QString::fromStdString(Item("ESH26.CSV.old")));
            AtomicWriteFile(Item("ESH26.CSV"), file.text);
            AtomicWriteFile(Item("ESM26.CSV"), other.text);
            UseAsciiReader(0, f.layout.dateFormat, 4, f.layout.symbol, 3);
            ASSERT_EQ(form->ItemList->Lines().size(), 2u);
            TMDIChild *first = Open(form->ItemList->Lines()[0]);
            TMDIChild *second = Open(form->ItemList->Lines()[1]);
            ASSERT_TRUE(first && second);
            if (!secondInFront) {
                form->MdiArea->setActiveSubWindow(
                    qobject_cast<QMdiSubWindow *>(first->parentWidget()));
                QCoreApplication::processEvents();
            }
            const std::string edited = Item(secondInFront ? "ESM26.CSV" : "ESH26.CSV");
            const std::string untouched = Item(secondInFront ? "ESH26.CSV" : "ESM26.CSV");
            std::string before, untouchedBefore, caption;
            ReadWholeFile(untouched, untouchedBefore);
            int result = -1;
            boxes.clear();
            Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
                caption = e.windowTitle().toStdString();
                Type(e, 1, ColumnOf(e, "Close"), QStringLiteral("60.25"));
                c.meanwhile(edited);
                ReadWholeFile(edited, before);
                result = ClickUpdate(e);
                return result;
            });
            Trigger("ManualUpdate1");
            EXPECT_EQ(caption, "Manual Data Update for " + edited);
            EXPECT_NE(result, int(QDialog::Accepted));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "ERROR");
            EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
            std::string now;
            EXPECT_EQ(ReadWholeFile(edited, now), !before.empty());
            EXPECT_TRUE(now == before) << "the file was written";
            ReadWholeFile(untouched, now);
            EXPECT_TRUE(now == untouchedBefore);
        }
    }
}

// A file the user made read-only is meant not to be written: Manual Update of it, from the
// chart in front of two, and Create a Contract chosen over it, refuse with a box that names the
// file before the grid opens; one protected while the grid is open is refused at Update. The
// file stays byte for byte as it was, its protection with it, whatever rights the test runs
// with; the other chart's file is not touched either.
TEST_F(AsciiManualUpdate, AReadOnlyFileIsRefusedAndLeftAsItWas)
{
    const Form &f = kForms[0];
    const File file = MakeFile(f, "\r\n", true, false, 5);
    const File other = MakeFile(f, "\n", false, false, 6);
    struct Case {
        const char *what;
        mode_t mode;
        bool meanwhile; // protected while the grid is open
        bool contract;  // chosen as the file of a new contract
    } const cases[] = {
        {"mode 0444", 0444, false, false},
        {"mode 0400", 0400, false, false},
        {"mode 0464: its owner may not write it", 0464, false, false},
        {"protected while the grid is open", 0444, true, false},
        {"chosen as a new contract's file", 0444, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        const std::string path = Item("ESH26.CSV"), untouched = Item("ESM26.CSV");
        ::chmod(path.c_str(), 0644);
        AtomicWriteFile(path, file.text);
        AtomicWriteFile(untouched, other.text);
        UseAsciiReader(0, f.layout.dateFormat, 4, f.layout.symbol, 3);
        ASSERT_EQ(form->ItemList->Lines().size(), 2u);
        ASSERT_TRUE(Open(form->ItemList->Lines()[1]));
        ASSERT_TRUE(Open(form->ItemList->Lines()[0]));
        if (!c.meanwhile) {
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        }
        boxes.clear();
        shown.clear();
        int result = -1;
        if (c.meanwhile) {
            Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
                Type(e, 1, ColumnOf(e, "Close"), QStringLiteral("60.25"));
                EXPECT_EQ(::chmod(path.c_str(), c.mode), 0);
                result = ClickUpdate(e);
                return result;
            });
        }
        if (c.contract) {
            ChooseFile(path);
        }
        Trigger(c.contract ? "CreateaContract1" : "ManualUpdate1");
        if (c.meanwhile) {
            EXPECT_NE(result, int(QDialog::Accepted));
        } else {
            EXPECT_EQ(std::count(shown.begin(), shown.end(), "frmManualUpdate"), 0)
                << "the grid was shown";
        }
        EXPECT_TRUE(dialogs.empty());
        dialogs.clear();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "ERROR");
        EXPECT_EQ(boxes[0].text.find("The file " + path + " is read-only"), 0u) << boxes[0].text;
        EXPECT_TRUE(Read("data/ESH26.CSV") == file.text) << Read("data/ESH26.CSV");
        struct stat st {
        };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_TRUE(Read("data/ESM26.CSV") == other.text);
        ::chmod(path.c_str(), 0644);
    }
    // Writable again, the same edit is written.
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();
    ASSERT_TRUE(OpenFile(f, file.text));
    boxes.clear();
    int result = -1;
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        Type(e, 1, ColumnOf(e, "Close"), QStringLiteral("60.25"));
        result = ClickUpdate(e);
        return result;
    });
    Trigger("ManualUpdate1");
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_TRUE(Read("data/ESH26.CSV") == MakeFile(f, "\r\n", true, false, 5, 1, 60.25).text);
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, AsciiManualUpdateOfEachLayout, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form> &info) {
                             return "Layout" + std::to_string(info.index + 1);
                         });

} // namespace
