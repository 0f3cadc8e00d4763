// The main window's small windows through their menu items, each answered through the modal
// hook: what they show from the settings, the chart in front and the program folder's files,
// and what they write back.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "charting/Chart.h"
#include "commands/dialogs/TAboutBox.h"
#include "commands/dialogs/TfrmBars.h"
#include "commands/dialogs/TfrmCalcu.h"
#include "commands/dialogs/TfrmList.h"
#include "commands/dialogs/TfrmMyCal.h"
#include "commands/dialogs/TfrmWhatIf.h"
#include "commands/update_check.h"
#include "core/datetime.h"
#include "core/error.h"
#include "core/files.h"
#include "core/numfmt.h"
#include "core/shell_open.h"
#include "core/text.h"
#include "shell/command_table.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/support/main_window_fixture.h"
#include "ui/application.h"
#include "ui/calculator.h"
#include "ui/spin_edit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

// Drives the program's dialogs as a user would and compares what they show, store and print with
// expected values. A test queues its handlers first, with Answer for a dialog of a known type and
// PrintTo for a printer set-up, and then starts the command; the handlers run while the dialogs
// are open, so their checks come before the code after the command. Names of opened dialogs gather
// in shown and message boxes in boxes, which the tests read back. Handlers are used up in the
// order queued, so a dialog opened from inside another needs its handler queued second. The plain
// TEST cases need no window and check the list-line parser and the colour cycle alone.
struct UtilityDialogs : fixture::MainWindowTest {
    UtilityDialogs() { barCount = 200; }
    // Answers the next printer set-up by printing to a PDF file.
    void PrintTo(const std::string &pdf)
    {
        // The path is captured by value because the handler runs after PrintTo has returned. A
        // dialog of another kind is rejected, so nothing is printed and the caller's check of the
        // PDF fails.
        dialogs.push_back([pdf](QDialog &d) {
            auto *setup = dynamic_cast<QPrintDialog *>(&d);
            if (!setup)
                return int(QDialog::Rejected);
            setup->printer()->setOutputFormat(QPrinter::PdfFormat);
            setup->printer()->setOutputFileName(QString::fromStdString(pdf));
            return int(QDialog::Accepted);
        });
    }
    static std::string PdfText(const std::string &pdf)
    {
        // The "-" makes pdftotext write to standard output instead of a file. The wait must come
        // before the read, or the output may be incomplete. If the tool cannot be started the
        // result is empty, and a search for any tape line in it fails.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
        p.waitForFinished();
        return p.readAllStandardOutput().toStdString();
    }
};

// --- Stock list ---

TEST(StockList, LinesOfTheListFile)
{
    // The three texts are compared only when stock is true; the heading line leaves them empty as
    // fillers.
    struct Case {
        const char *line;
        bool stock;
        const char *symbol, *name, *group;
    };
    // The first row is the heading, which is no stock. A quoted name keeps its comma, and its
    // closing quote becomes a space: "Alpha, Beta" ends in one space, and with " Corp" behind it
    // there are two. Lengths are cut at 10 characters for the symbol, 50 for the name and 11 for
    // the group, so ABCDEFGHIJKL becomes ABCDEFGHIJ. The line end is dropped, and fields that are
    // not there come back empty.
    const Case cases[] = {
        {"\"Symbol\",\"Name\",\"Group\"", false, "", "", ""},
        {"IBM,International Business Machines,123\r\n", true, "IBM",
         "International Business Machines", "123"},
        {"ABC,\"Alpha, Beta\",77", true, "ABC", "Alpha, Beta ", "77"},
        {"ABC,\"Alpha, Beta\" Corp,77", true, "ABC", "Alpha, Beta  Corp", "77"},
        {"ABCDEFGHIJKL,A name that runs on far beyond the fifty characters a name keeps,"
         "123456789012345x",
         true, "ABCDEFGHIJ", "A name that runs on far beyond the fifty character", "12345678901"},
        {"XYZ,No group,", true, "XYZ", "No group", ""},
        {"LONE", true, "LONE", "", ""},
    };
    for (const Case &c : cases) {
        // A fresh Stock for each line, so that no field left from the line before can satisfy a
        // check.
        stock_list::Stock s;
        ASSERT_EQ(stock_list::ParseLine(c.line, s), c.stock) << c.line;
        if (!c.stock)
            continue;
        EXPECT_EQ(s.symbol, c.symbol) << c.line;
        EXPECT_EQ(s.name, c.name) << c.line;
        EXPECT_EQ(s.group, c.group) << c.line;
    }
}

TEST_F(UtilityDialogs, StockListSortsByAHeadingClickAndSearchesAsTheUserTypes)
{
    // The rows are out of order and share groups, so that each sort has something to move and ties
    // to break: MSFT, AAPL and ZZZ are in 20, IBMX and IBM in 10. ZZZ has the name that sorts
    // first, which tells the order by name from the order by symbol.
    AtomicWriteFile(ProgramFile("list.csv"), "\"Symbol\",\"Name\",\"Group\"\r\n"
                                             "MSFT,Microsoft,20\r\n"
                                             "IBMX,Ibex Mining,10\r\n"
                                             "AAPL,Apple,20\r\n"
                                             "IBM,\"Business, Machines\",10\r\n"
                                             "ZZZ,Aardvark,20\r\n");
    // Reads one column from top to bottom as displayed, so the result shows the current sort
    // order.
    auto column = [](TfrmList &d, int c) {
        std::vector<std::string> out;
        for (int r = 0; r < d.OvcTable1->rowCount(); ++r)
            out.push_back(d.OvcTable1->item(r, c)->text().toStdString());
        return out;
    };
    // The click goes to the header's viewport, where its sections are, and to the middle of the
    // section, away from the edges that are used to resize it.
    auto clickHeading = [](TfrmList &d, int c, Qt::MouseButton button) {
        QHeaderView *h = d.OvcTable1->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), button, {}, at);
    };
    using V = std::vector<std::string>;
    Answer<TfrmList>([&](TfrmList &d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Stock List");
        // The list opens sorted by symbol, although the file starts with MSFT.
        EXPECT_EQ(column(d, 1), (V{"AAPL", "IBM", "IBMX", "MSFT", "ZZZ"}));
        EXPECT_EQ(column(d, 2)[1], "Business, Machines ");
        EXPECT_EQ(d.OvcTable1->horizontalHeaderItem(3)->text().toStdString(), "Group");
        clickHeading(d, 2, Qt::LeftButton);
        // By name the order is Aardvark, Apple, Business, Ibex, Microsoft.
        EXPECT_EQ(column(d, 1), (V{"ZZZ", "AAPL", "IBM", "IBMX", "MSFT"}));
        clickHeading(d, 3, Qt::LeftButton);
        // Equal groups are ordered by symbol. The order before the click had ZZZ ahead of AAPL, so
        // a sort that only kept the earlier order among ties would fail here.
        EXPECT_EQ(column(d, 1), (V{"IBM", "IBMX", "AAPL", "MSFT", "ZZZ"}));
        clickHeading(d, 3, Qt::RightButton);
        // The right button also sorts by group but breaks ties by name: in group 20 Aardvark,
        // Apple and Microsoft give ZZZ, AAPL, MSFT.
        EXPECT_EQ(column(d, 1), (V{"IBM", "IBMX", "ZZZ", "AAPL", "MSFT"}));
        // Back to the order by symbol, on which the row numbers expected from the search below
        // depend.
        clickHeading(d, 1, Qt::LeftButton);
        EXPECT_EQ(column(d, 1), (V{"AAPL", "IBM", "IBMX", "MSFT", "ZZZ"}));
        // Type-ahead: the first symbol not below the search text, case ignored; every key
        // press, also one that changes nothing, shows the search text in the caption.
        d.OvcTable1->setFocus();
        QTest::keyClicks(d.OvcTable1, "ib");
        // AAPL is below IB and IBM is not, so the search stops at row 1.
        EXPECT_EQ(d.OvcTable1->currentRow(), 1);
        EXPECT_EQ(d.windowTitle().toStdString(), "Stock List - Search = ib");
        QTest::keyClick(d.OvcTable1, Qt::Key_X);
        EXPECT_EQ(d.OvcTable1->currentRow(), 3) << "IBM and IBMX are below IBX";
        QTest::keyClicks(d.OvcTable1, "#");
        EXPECT_EQ(d.windowTitle().toStdString(), "Stock List - Search = ibx");
        QTest::keyClick(d.OvcTable1, Qt::Key_Backspace);
        QTest::keyClick(d.OvcTable1, Qt::Key_Backspace);
        QTest::keyClick(d.OvcTable1, Qt::Key_Backspace);
        // The three backspaces took away x, b and i. With no search text left no symbol is below
        // it, and the first row is chosen.
        EXPECT_EQ(d.OvcTable1->currentRow(), 0);
        EXPECT_EQ(d.windowTitle().toStdString(), "Stock List - Search = ");
        QTest::keyClicks(d.OvcTable1, "zzzz");
        EXPECT_EQ(d.OvcTable1->currentRow(), 4) << "past every symbol: the last row";
        // The marker column marks the active row only.
        EXPECT_FALSE(d.OvcTable1->item(4, 0)->text().isEmpty());
        EXPECT_TRUE(d.OvcTable1->item(0, 0)->text().isEmpty());
        d.OK->click();
        return d.result();
    });
    Trigger("StockView1");
    EXPECT_EQ(shown, std::vector<std::string>{"frmList"});
    // Each showing shows the file as it is then: changed, it shows the new stocks; gone, it
    // shows none, with no message; back, its stocks again.
    AtomicWriteFile(ProgramFile("list.csv"), "KSFT,Kestrel Software,7\r\nBWEN,Brightwater,36\r\n");
    Answer<TfrmList>([&](TfrmList &d) {
        EXPECT_EQ(column(d, 1), (V{"BWEN", "KSFT"}));
        EXPECT_EQ(column(d, 3), (V{"36", "7"}));
        return int(QDialog::Accepted);
    });
    Trigger("StockView1");
    DeleteFile(ProgramFile("list.csv"));
    Answer<TfrmList>([&](TfrmList &d) {
        EXPECT_EQ(d.OvcTable1->rowCount(), 0);
        // The shared list of stocks is emptied too, not just the table. The search text starts
        // empty again, although the first showing ended with "zzzz".
        EXPECT_TRUE(TfrmList::Stocks().empty());
        EXPECT_EQ(d.SearchText(), "");
        // Typing in the empty list searches nothing and still shows the search text.
        d.OvcTable1->setFocus();
        QTest::keyClicks(d.OvcTable1, "ib");
        EXPECT_EQ(d.windowTitle().toStdString(), "Stock List - Search = ib");
        return int(QDialog::Accepted);
    });
    Trigger("StockView1");
    EXPECT_TRUE(boxes.empty());
    AtomicWriteFile(ProgramFile("list.csv"), "IBM,Machines,10\r\n");
    Answer<TfrmList>([&](TfrmList &d) {
        EXPECT_EQ(column(d, 1), (V{"IBM"}));
        return int(QDialog::Accepted);
    });
    Trigger("StockView1");
    // One showing each for the first file, the changed one, the missing one and the restored one.
    EXPECT_EQ(shown.size(), 4u);
}

TEST_F(UtilityDialogs, TheBundledStockListShowsTheFourSampleStocksWithTheirGroups)
{
    std::string bundled;
    // The test reads the list under VARNAK_BIN_DIR itself, not a copy of its text, so an edit to
    // that file must be matched by the rows expected below.
    ASSERT_TRUE(ReadWholeFile(VARNAK_BIN_DIR "/list.csv", bundled));
    AtomicWriteFile(ProgramFile("list.csv"), bundled);
    std::vector<std::string> rows;
    // The rows are collected while the dialog is open and compared after the command has returned.
    Answer<TfrmList>([&](TfrmList &d) {
        for (int r = 0; r < d.OvcTable1->rowCount(); ++r)
            rows.push_back(d.OvcTable1->item(r, 1)->text().toStdString() + "|" +
                           d.OvcTable1->item(r, 2)->text().toStdString() + "|" +
                           d.OvcTable1->item(r, 3)->text().toStdString());
        return int(QDialog::Accepted);
    });
    Trigger("StockView1");
    EXPECT_EQ(rows,
              (std::vector<std::string>{"BWEN|Brightwater Energy|36", "CALM|Calder Mining|32",
                                        "KSFT|Kestrel Software|7", "NFRL|Northfield Rail|42"}));
    EXPECT_TRUE(boxes.empty());
}

// --- Number of bars ---

TEST_F(UtilityDialogs, NumberOfBarsShowsAndStoresTheProgramsAndTheChartsValues)
{
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_TRUE(c);
    // The chart's numbers differ from the program's 100 and 20, so a field filled from the wrong
    // source shows up.
    c->ThisMaxP = 80;
    c->ThisMaxS = 10;
    std::vector<std::string> seen;
    Answer<TfrmBars>([&](TfrmBars &d) {
        seen = {d.windowTitle().toStdString(), d.GroupBox1->title().toStdString(),
                d.GroupBox2->title().toStdString()};
        EXPECT_EQ(d.SpinEdit1->value(), 100);
        EXPECT_EQ(d.SpinEdit2->value(), 20);
        EXPECT_EQ(d.SpinEdit3->value(), 80);
        EXPECT_EQ(d.SpinEdit4->value(), 10);
        // Selecting the text first makes 60 replace the 80; without it the digits would be added
        // to those already there.
        d.SpinEdit3->setFocus();
        d.SpinEdit3->selectAll();
        QTest::keyClicks(d.SpinEdit3, "60");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        return d.result();
    });
    Trigger("NumberofBars1");
    EXPECT_EQ(seen, (std::vector<std::string>{"Number of bars per page", " Global Values ",
                                              " " + fixture::Line("Gold", "GC") + " "}));
    EXPECT_EQ(c->ThisMaxP, 60);
    EXPECT_EQ(c->ThisMaxS, 10);
    // Every chart was rebuilt with its new page.
    EXPECT_EQ(c->Chart1->MaxPointsPerPage(), 60);

    // Reset, then OK: the program's defaults, the chart following them.
    Answer<TfrmBars>([&](TfrmBars &d) {
        QTest::mouseClick(d.Button2, Qt::LeftButton);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        return d.result();
    });
    Trigger("NumberofBars1");
    // The page was 100 bars before, so 135 shows that OK stored what Reset had put in the fields.
    // The chart's own 80 and 10 have given way to 0, and its page follows the program's number.
    EXPECT_EQ(MaxP, 135);
    EXPECT_EQ(MaxS, 20);
    EXPECT_EQ(c->ThisMaxP, 0);
    EXPECT_EQ(c->ThisMaxS, 0);
    EXPECT_EQ(c->Chart1->MaxPointsPerPage(), 135);
}

// A text that is no whole number in its field's range is named, its field focused and nothing
// stored: the dialog stays until it is mended ("2x" used to be taken as 2, and a page of 2 bars
// showed blank bars only). 0 in the chart's field is the program's number.
TEST_F(UtilityDialogs, NumberOfBarsRefusesWhatIsNoNumberInRange)
{
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_TRUE(c);
    c->ThisMaxP = 80;
    // "2x", the empty text and "1e2" are no whole numbers; 2, 501, 49, 51 and -1 are whole numbers
    // outside their field's range. 99999999999 does not even fit a 32-bit int, so it must be
    // refused without first being cut down to a value that might pass.
    const struct Case {
        const char *field, *text;
    } cases[] = {{"SpinEdit3", "2x"},  {"SpinEdit3", "2"},  {"SpinEdit3", ""},
                 {"SpinEdit3", "501"}, {"SpinEdit1", "49"}, {"SpinEdit1", "1e2"},
                 {"SpinEdit2", "51"},  {"SpinEdit4", "-1"}, {"SpinEdit1", "99999999999"}};
    // The two groups' fields share their labels; the refusal tells them apart.
    const std::map<std::string, std::string> names = {
        {"SpinEdit1", "Bars per page: "},
        {"SpinEdit2", "Blank bars per page: "},
        {"SpinEdit3", "Bars per page of this chart: "},
        {"SpinEdit4", "Blank bars per page of this chart: "}};
    Answer<TfrmBars>([&](TfrmBars &d) {
        // Each field shows the widest number of its range whole, however the dialog lays out.
        for (TSpinEdit *field : {d.SpinEdit1, d.SpinEdit2, d.SpinEdit3, d.SpinEdit4}) {
            auto *text = field->findChild<QLineEdit *>();
            // An ASSERT macro returns without a value and so cannot stand in a handler that
            // returns an int. Pointers are therefore expected and then tested by hand, here and in
            // the loop below.
            EXPECT_TRUE(text);
            if (!text)
                continue;
            const QString widest = QString::number(field->maximum());
            EXPECT_GE(text->contentsRect().width(),
                      QFontMetrics(text->font()).horizontalAdvance(widest))
                << field->objectName().toStdString();
        }
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.field) + " " + k.text);
            auto *field = d.findChild<TSpinEdit *>(k.field);
            EXPECT_TRUE(field);
            if (!field)
                continue;
            // Kept so that the field can be restored at the end of the round. A bad text left
            // behind would make the next case fail on this field instead of its own.
            const int before = field->value();
            d.SpinEdit1->setFocus();
            field->setFocus();
            field->selectAll();
            // The selection is deleted explicitly because the case with the empty text types
            // nothing that would replace it.
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromLatin1(k.text));
            // Emptied right before the click, so that the count below covers this refusal alone.
            boxes.clear();
            QTest::mouseClick(d.Button1, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(boxes.size(), 1u);
            if (!boxes.empty()) {
                EXPECT_NE(boxes[0].text.find('"' + std::string(k.text) + '"'), std::string::npos)
                    << boxes[0].text;
                // Searching backwards from position 0 finds the label only at the very start, so
                // this checks that the message begins with the field's name.
                EXPECT_EQ(boxes[0].text.rfind(names.at(k.field), 0), 0u) << boxes[0].text;
                EXPECT_EQ(boxes[0].caption, ApplicationTitle());
            }
            QWidget *focus = d.focusWidget();
            // The focus may be on the spin edit itself or on the line edit inside it; both count.
            EXPECT_TRUE(focus == field || field->isAncestorOf(focus));
            EXPECT_EQ(MaxP, 100);
            EXPECT_EQ(MaxS, 20);
            EXPECT_EQ(c->ThisMaxP, 80);
            field->setValue(before);
        }
        // In the same field where 2 was refused, 0 is accepted, and OK closes the dialog without a
        // message.
        d.SpinEdit3->setFocus();
        d.SpinEdit3->selectAll();
        QTest::keyClicks(d.SpinEdit3, "0");
        boxes.clear();
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(boxes.empty());
        return d.result();
    });
    Trigger("NumberofBars1");
    EXPECT_EQ(c->ThisMaxP, 0);
    EXPECT_EQ(c->Chart1->MaxPointsPerPage(), 100);
}

// Escape and the window's close box close the dialog and store nothing, also after a refused
// value (its error used to come back at every try, and only Reset got out).
TEST_F(UtilityDialogs, NumberOfBarsCancelsAfterARefusedValue)
{
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_TRUE(c);
    c->ThisMaxP = 80;
    // Setting ThisMaxP does not by itself change the page. The chart is rebuilt here so that it
    // really shows 80 bars, and the same 80 after the dialog proves that cancelling left it alone.
    c->RecalcChart(nullptr);
    ASSERT_EQ(c->Chart1->MaxPointsPerPage(), 80);
    auto type = [](TSpinEdit *field, const char *text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QString::fromLatin1(text));
    };
    for (const bool escape : {true, false}) {
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(std::string(escape ? "Escape" : "close box") +
                         (refused ? " after a refused value" : ""));
            bool closed = false;
            // Both results are taken inside the handler, at the moment the dialog closes, and
            // checked after the command has returned.
            std::vector<MessageBoxRequest> shownBoxes;
            Answer<TfrmBars>([&](TfrmBars &d) {
                // 250 is a valid number for the program's field. It is typed in all four rounds so
                // that a cancel which stored the valid fields would show as a MaxP other than 100.
                type(d.SpinEdit1, "250");
                type(d.SpinEdit3, refused ? "2x" : "60");
                boxes.clear();
                if (refused) {
                    QTest::mouseClick(d.Button1, Qt::LeftButton);
                    EXPECT_EQ(boxes.size(), 1u);
                    EXPECT_TRUE(d.isVisible());
                }
                if (escape)
                    QTest::keyClick(d.SpinEdit3, Qt::Key_Escape);
                else
                    d.close(); // what the window manager's close box sends
                closed = !d.isVisible();
                shownBoxes = boxes;
                return d.result();
            });
            Trigger("NumberofBars1");
            EXPECT_TRUE(closed);
            EXPECT_EQ(shownBoxes.size(), refused ? 1u : 0u);
            EXPECT_EQ(MaxP, 100);
            EXPECT_EQ(MaxS, 20);
            EXPECT_EQ(c->ThisMaxP, 80);
            EXPECT_EQ(c->Chart1->MaxPointsPerPage(), 80);
        }
    }
}

TEST_F(UtilityDialogs, NumberOfBarsWithoutAChartSetsTheProgramsValuesOnly)
{
    // With no chart open the second group is disabled, yet its field can still be set from code.
    // The 300 put there must neither raise a message nor keep the program's 250 from being stored.
    Answer<TfrmBars>([&](TfrmBars &d) {
        EXPECT_FALSE(d.GroupBox2->isEnabled());
        d.SpinEdit1->setValue(250);
        d.SpinEdit3->setValue(300);
        d.accept();
        return d.result();
    });
    Trigger("NumberofBars1");
    EXPECT_EQ(MaxP, 250);
    EXPECT_TRUE(boxes.empty());
}

// --- What if ---

TEST_F(UtilityDialogs, WhatIfShowsTheLastRealBarAndStoresTheNextOne)
{
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_TRUE(c);
    // The last bar with a close: the blank future bars after it have none.
    int last = c->Bars->Count() - 1;
    // Steps back over bars whose close is zero, negative or not a number: the negated comparison
    // is also true for NaN, which "<= 0" would let through. It stops at index 0 at the latest.
    while (last > 0 && !(c->Bars->CloseValues[last] > 0))
        --last;
    ASSERT_LT(last + 1, c->Bars->Count()) << "the chart has blank future bars";
    // The bar's label holds its date as a day number in text, which TDateTime takes directly. The
    // first blank bar gives the date the dialog is to offer as the next one.
    const auto day = [&](int i) { return std::stoll(c->Bars->XLabel(i)); };
    const long long next = day(last + 1);
    const std::string lastClose = Format("%.8g", c->Bars->CloseValues[last]);
    auto type = [](QLineEdit *field, const char *text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
    };
    Answer<TfrmWhatIf>([&](TfrmWhatIf &d) {
        EXPECT_EQ(d.Label1->text().toStdString(), "What If the Next BAR has the following values:");
        EXPECT_EQ(d.LastDate->text().toStdString(), "Date:  " + DateToStr(TDateTime(day(last))));
        EXPECT_EQ(d.LastClose->text().toStdString(), "Close: " + lastClose);
        EXPECT_EQ(d.NextDate->text().toStdString(), "       " + DateToStr(TDateTime(next)));
        for (QLineEdit *f : {d.NextOpen, d.NextHigh, d.NextLow, d.NextClose})
            EXPECT_EQ(f->text().toStdString(), "0");
        type(d.NextOpen, "101.5");
        // A letter o stands in place of the zero. The first click must leave the dialog open, so
        // that the corrected values can go in and the second click can accept them; only the first
        // click may produce a message.
        type(d.NextHigh, "1o5");
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        EXPECT_NE(d.result(), QDialog::Accepted);
        type(d.NextHigh, "105");
        type(d.NextLow, "99");
        type(d.NextClose, "103.25");
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        return d.result();
    });
    FindCommand("WhatIf1Click")->run(*form);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("1o5"), std::string::npos) << boxes[0].text;
    // The order is date, open, high, low, close. The date is the day number of the first blank
    // bar, kept as a double.
    EXPECT_EQ(c->WhatIfValues, (std::array<double, 5>{double(next), 101.5, 105, 99, 103.25}));
    // The rebuilt chart shows the bar, and, still in front, keeps its scroll bar.
    ASSERT_GT(c->Bars->Count(), last + 1);
    EXPECT_DOUBLE_EQ(c->Bars->CloseValues[last + 1], 103.25);
    EXPECT_TRUE(c->ScrollBar1->isEnabled());

    // Shown again: the same last real bar, the stored values in the fields; new ones replace
    // them.
    Answer<TfrmWhatIf>([&](TfrmWhatIf &d) {
        // The bar after the last real one now has a close of 103.25, yet it is not taken for a
        // real bar. Otherwise each showing would move the offered date one bar further.
        EXPECT_EQ(d.LastBar(), last);
        EXPECT_EQ(d.NextDate->text().toStdString(), "       " + DateToStr(TDateTime(next)));
        EXPECT_EQ(d.NextClose->text().toStdString(), "103.25");
        EXPECT_EQ(d.NextOpen->text().toStdString(), "101.5");
        type(d.NextClose, "104");
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        return d.result();
    });
    FindCommand("WhatIf1Click")->run(*form);
    // Only the close was typed anew; index 4 holds it, and the date at index 0 stays.
    EXPECT_EQ(c->WhatIfValues[4], 104);
    EXPECT_EQ(c->WhatIfValues[0], double(next));
}

// A price no bar can carry would blank the chart and come back with it: it is refused, named,
// and nothing is stored.
TEST_F(UtilityDialogs, WhatIfRefusesAPriceNoBarCanCarry)
{
    TMDIChild *c = Open(fixture::Line("Gold", "GC"));
    ASSERT_TRUE(c);
    auto type = [](QLineEdit *field, const char *text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
    };
    // All four texts are valid numbers, so it is their size that is refused: too large in either
    // direction, or too close to zero. The other three prices are ordinary, which leaves the high
    // as the only possible cause.
    for (const char *text : {"1e300", "-1e300", "3e9", "1e-300"}) {
        SCOPED_TRACE(text);
        bool stayed = false;
        Answer<TfrmWhatIf>([&](TfrmWhatIf &d) {
            type(d.NextOpen, "101");
            type(d.NextHigh, text);
            type(d.NextLow, "99");
            type(d.NextClose, "100");
            boxes.clear();
            QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
            // Read before reject, which hides the dialog and would make the answer false in any
            // case.
            stayed = d.isVisible();
            EXPECT_TRUE(d.NextHigh->hasFocus());
            d.reject();
            return d.result();
        });
        FindCommand("WhatIf1Click")->run(*form);
        EXPECT_TRUE(stayed);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("The high \"" + std::string(text) + "\" is out of range", 0),
                  0u)
            << boxes[0].text;
        // A value-initialised array is all zeros, so not even the three valid prices or the date
        // were stored.
        EXPECT_EQ(c->WhatIfValues, (std::array<double, 5>{}));
    }
}

// --- About box ---

TEST_F(UtilityDialogs, AboutBoxShowsTheVersionAndTheMakersLines)
{
    // The first two parts form the version and the last two the build. Missing parts stay blank
    // but their dot remains, so "2.0" gives "(Build  .)".
    EXPECT_EQ(TAboutBox::VersionText("2.0.3.5"), "Version: 2.0   (Build  3.5)");
    EXPECT_EQ(TAboutBox::VersionText("2.0"), "Version: 2.0   (Build  .)");
    commands::SetOwnFileVersionForTesting("2.0.3.5");
    // The section names a host and nothing more; with that the members' line has to say "not set
    // up".
    AtomicWriteFile(ProgramFile("ZV175.INI"), "[WebServices]\r\nHost=example.invalid\r\n");
    std::vector<std::string> opened;
    // The hook records the target and returns true in place of opening a browser. It refers to the
    // local vector, so it must be removed before the test ends.
    SetShellOpenHookForTesting([&](const std::string &target) {
        opened.push_back(target);
        return true;
    });
    Answer<TAboutBox>([&](TAboutBox &d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "About");
        EXPECT_EQ(d.Version->text().toStdString(), "Version: 2.0   (Build  3.5)");
        EXPECT_EQ(
            d.ProductName->text().toStdString().rfind(UpperCase(ApplicationTitle()) + "\n", 0), 0u);
        EXPECT_NE(d.MembersPage->text().toStdString().find("not set up"), std::string::npos);
        // The signal is sent directly, which spares the test from finding where the link's text is
        // drawn.
        emit d.HomePage->linkActivated(QStringLiteral("https://example.invalid/"));
        // A left press on the icon does nothing; the right press brings up the one message box.
        QTest::mousePress(d.ProgramIcon, Qt::LeftButton);
        EXPECT_TRUE(boxes.empty());
        QTest::mousePress(d.ProgramIcon, Qt::RightButton);
        EXPECT_EQ(boxes.size(), 1u);
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
        return d.result();
    });
    Trigger("About1");
    // The version and the hook are set for the whole process, so both are put back for the tests
    // that follow.
    commands::SetOwnFileVersionForTesting("");
    SetShellOpenHookForTesting(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"AboutBox"});
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.invalid/"});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags, unsigned(MB_ICONINFORMATION));
}

// --- Calendar ---

TEST(ColorCalendar, DaysCarryTheFourColourCycleFrom1900)
{
    struct Case {
        QDate date;
        const char *word;
    };
    // The cycle is Green, Red, Blue, Orange, counted from 1 January 1900. 12 March 2004 is 38056
    // days later, which is 4 times 9514 with nothing left over, so it is Green again. The day
    // before the start is Red like the day after it, not Orange: the count there goes by distance.
    const Case cases[] = {{QDate(1900, 1, 1), "Green"}, {QDate(1900, 1, 2), "Red"},
                          {QDate(1900, 1, 3), "Blue"},  {QDate(1900, 1, 4), "Orange"},
                          {QDate(1900, 1, 5), "Green"}, {QDate(1899, 12, 31), "Red"},
                          {QDate(2004, 3, 12), "Green"}};
    for (const Case &c : cases)
        EXPECT_STREQ(TColorCalendar::ColorWordOf(c.date).word, c.word)
            << c.date.toString().toStdString();
    EXPECT_EQ(TColorCalendar::ColorWordOf(QDate(1900, 1, 4)).color, QColor(255, 128, 0));
}

TEST_F(UtilityDialogs, CalendarDrawsTheColourWordsAndPrintsItself)
{
    const std::string pdf = ProgramFile("calendar.pdf");
    // Counts the pixels of each exact colour. Smoothed letter edges give mixed shades that are
    // counted elsewhere, so the check below asks for a few pixels only; a colour that was never
    // drawn reads back as 0 and fails.
    std::map<QRgb, int> counts;
    Answer<TfrmMyCal>([&](TfrmMyCal &d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Calendar");
        // A fixed date and window size keep the drawing the same from run to run. The events are
        // processed so that the new size has taken effect before the picture is taken.
        d.Calendar->setSelectedDate(QDate(2004, 3, 12));
        d.resize(640, 480);
        QCoreApplication::processEvents();
        // In this format each pixel is fully opaque, so its value equals QColor's rgb() for the
        // same colour and can serve as the key.
        const QImage image = d.Calendar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        QTest::mouseClick(d.Button2, Qt::LeftButton);
        return d.result();
    });
    // Queued after the calendar's handler because the printer set-up opens while that one is still
    // running.
    PrintTo(pdf);
    // The plain key C of the View menu's item.
    form->activateWindow();
    // A shortcut fires only in the active window, so the key must wait for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_C);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (std::vector<std::string>{"frmMyCal", "PrinterSetupDialog1"}));
    // The four colour words and the grey of the days of other months were drawn.
    for (QColor colour : {QColor(0, 128, 0), QColor(255, 0, 0), QColor(0, 0, 255),
                          QColor(255, 128, 0), QColor(Qt::gray)})
        EXPECT_GT(counts[colour.rgb()], 10) << colour.name().toStdString();
    // A file that does not exist has size 0, so this also fails when nothing was printed at all.
    QFile printed(QString::fromStdString(pdf));
    EXPECT_GT(printed.size(), 1000);
}

TEST_F(UtilityDialogs, CalendarShowsItsMonthAndYearInBlueOnALightBarWithoutAStrayMark)
{
    // The measurements are taken in the handler and judged after it. If the handler gives up early
    // they stay 0, and the checks on the background and the blue pixels fail.
    int background = 0, blueInk = 0, inkSpan = 0, nameWidth = 0;
    Answer<TfrmMyCal>([&](TfrmMyCal &d) {
        d.Calendar->setSelectedDate(QDate(2026, 12, 16));
        QCoreApplication::processEvents();
        // These are the object names Qt gives to the inner parts of its calendar widget, which has
        // no public access to them.
        auto *bar = d.Calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        auto *month =
            d.Calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        EXPECT_TRUE(bar && month);
        if (!bar || !month)
            return int(QDialog::Rejected);
        // The month's button as drawn on its bar.
        const QRect area(month->mapTo(bar, QPoint(0, 0)), month->size());
        const QImage image = bar->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        std::map<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        // The most frequent colour is taken as the background; the comparison goes by the count,
        // and first is the colour.
        const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) {
                                return a.second < b.second;
                            })->first;
        background = QColor(ground).lightness();
        // The columns that hold anything but the bar's colour: the month's name and nothing
        // beside it.
        int first = image.width(), last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor c(image.pixel(x, y));
                if (c.rgb() == ground)
                    continue;
                first = std::min(first, x);
                last = std::max(last, x);
                // The limits are wide enough to count blended shades of the letters' edges as blue
                // too.
                if (c.blue() > 150 && c.red() < 110 && c.green() < 110)
                    ++blueInk;
            }
        // Both end columns belong to the span, hence the 1. If nothing was drawn, first is still
        // the width and last is -1, which gives a negative span that passes the upper limit; the
        // check on blue pixels catches that case.
        inkSpan = last - first + 1;
        // The ampersand marks a shortcut letter and is not drawn, so it must not add to the width.
        // The check below allows two pixels more for the drawing of the letters.
        nameWidth = month->fontMetrics().horizontalAdvance(month->text().remove(u'&'));
        return int(QDialog::Accepted);
    });
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_C);
    QCoreApplication::processEvents();
    ASSERT_EQ(shown, std::vector<std::string>{"frmMyCal"});
    EXPECT_GE(background, 180) << "the month's bar is dark";
    EXPECT_GT(blueInk, 20) << "the month's name is not blue";
    EXPECT_GT(nameWidth, 0);
    EXPECT_LE(inkSpan, nameWidth + 2) << "something is drawn beside the month's name";
}

// --- Calculator ---

TEST_F(UtilityDialogs, CalculatorComputesShowsTheResultAndPrintsItsTape)
{
    const std::string pdf = ProgramFile("tape.pdf");
    Answer<TfrmCalcu>([&](TfrmCalcu &d) {
        TCalculator &calc = *d.Calculator;
        // Presses the buttons by their labels, one after another, as mouse clicks.
        auto press = [&](std::initializer_list<const char *> keys) {
            for (const char *k : keys)
                QTest::mouseClick(calc.Button(QString::fromLatin1(k)), Qt::LeftButton);
        };
        // A check box or radio button is clicked on its indicator.
        auto tick = [](QAbstractButton *b) {
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        };
        EXPECT_EQ(d.ResultLbl->text().toStdString(), "0");
        press({"1", "2", "+", "3", "="});
        EXPECT_EQ(d.ResultLbl->text().toStdString(), "15.00");
        // Keys work as the buttons do; "%" after "+" adds that percent of the total.
        calc.setFocus();
        QTest::keyClicks(&calc, "200+10%");
        // 10 percent of the 200 entered is 20, and 200 + 20 makes 220.
        EXPECT_EQ(calc.DisplayText().toStdString(), "220.00");
        press({"8", "/", "0", "="});
        // Dividing by zero shows a word instead of a number; C clears it before the next sum.
        EXPECT_EQ(calc.DisplayText().toStdString(), "Error");
        press({"C"});
        // The memory: recall is greyed out until something is stored.
        EXPECT_FALSE(calc.Button("MR")->isEnabled());
        // 42 is stored and the display cleared, so the 84 can only come from recalling it twice.
        press({"4", "2", "MS", "C", "MR", "+", "MR", "="});
        EXPECT_EQ(calc.DisplayText().toStdString(), "84.00");
        EXPECT_TRUE(calc.Button("MR")->isEnabled());
        press({"MC", "C"});
        EXPECT_FALSE(calc.Button("MR")->isEnabled());
        // Fixed entry with "Float": no decimals (-0); with "2": typed digits take two.
        tick(d.cbFixedEntry);
        // A negative number of decimals stands for fixed entry: the 2 in force becomes -2, and the
        // last two digits typed are the decimals, so 123 reads 1.23.
        EXPECT_EQ(calc.Decimals(), -2);
        QTest::keyClicks(&calc, "123");
        EXPECT_EQ(calc.DisplayText().toStdString(), "1.23");
        tick(d.DecimalRadioGroup->button(0));
        EXPECT_EQ(calc.Decimals(), 0);
        // Fixed entry is switched off before 3 is chosen, or the expected value would be negative.
        tick(d.cbFixedEntry);
        tick(d.DecimalRadioGroup->button(3));
        EXPECT_EQ(calc.Decimals(), 3);
        EXPECT_THROW(d.DecimalRadioGroupClick(4), Exception);
        // Separate percent divides by 100.
        tick(d.cbSeparate);
        EXPECT_TRUE(calc.SeparatePercent());
        // After C there is no running total to take a percentage of, and 50 divided by 100 is 0.5,
        // shown with the three decimals chosen above.
        press({"C", "5", "0", "%"});
        EXPECT_EQ(calc.DisplayText().toStdString(), "0.500");
        tick(d.cbShowTape);
        EXPECT_TRUE(calc.ShowTape());
        EXPECT_TRUE(calc.findChild<QWidget *>(QStringLiteral("Tape"))->isVisible());
        // Opens the print dialog, which the handler queued by PrintTo answers while this one is
        // still running. It has to come before the click that closes the calculator.
        QTest::mouseClick(d.PrintSpeedButton, Qt::LeftButton);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        return d.result();
    });
    PrintTo(pdf);
    Trigger("Calculator1");
    EXPECT_EQ(shown, (std::vector<std::string>{"frmCalcu", "PrintDialog"}));
    const std::string text = PdfText(pdf);
    // Each tape line holds a number and the sign of the key that followed it; the star marks a
    // result, here 12 + 3 = 15. The entries keep their two decimals although three were chosen
    // before printing.
    for (const char *line : {"12.00 +", "3.00 =", "15.00 *", "200.00 +"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

} // namespace
