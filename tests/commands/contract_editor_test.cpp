// The contract price editor of Manual Update and Create a Contract: on charts the main window
// opened through the ASCII reader, the dialog answered through the modal hook and driven by
// keys and mouse, the file it writes read back by the same reader.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "charting/Series.h"
#include "commands/contract_file.h"
#include "commands/dialogs/TfrmManualUpdate.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/stringlist.h"
#include "shell/command_table.h"
#include "shell/data_source_dialogs.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/commands/ascii_data_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

const char *const kHeading = "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n";
const char *const kTwoBars = "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n"
                             "20040312,1.10,1.20,1.00,1.15,100,50\n"
                             "20040315,1.15,1.30,1.10,1.25,120,55\n";

struct ContractEditor : AsciiDataTest {
    TMDIChild *OpenFirstItem() { return Open(form->ItemList->Lines().front()); }
    static std::string Cell(TfrmManualUpdate &e, int row, int column)
    {
        QTableWidgetItem *item = e.OvcTable1->item(row, column);
        return item ? item->text().toStdString() : "<none>";
    }
    static int Update(TfrmManualUpdate &e)
    {
        e.Button1Click();
        return e.result();
    }
    // The bars the ASCII reader reads from the item file `name`.
    std::vector<ReaderBar> ReadBack(const std::string &name)
    {
        std::vector<ReaderBar> bars;
        const int count = ReaderTable.ReadMaster(data.c_str(), ReaderErrorBox);
        for (int n = 0; n < count; ++n) {
            if (ExtractFileName(ReaderTable.GetFileName(n)) != name)
                continue;
            if (ReaderTable.OpenComm(data.c_str(), n) != 1)
                break;
            ReaderBar bar{};
            while (ReaderTable.ReadComm(&bar) == 1)
                bars.push_back(bar);
            ReaderTable.CloseComm();
        }
        return bars;
    }
};

TEST_F(ContractEditor, ManualUpdateShowsTheFrontChartsFileAndWritesItBackByteForByte)
{
    AtomicWriteFile(Item("GCJ04.CSV"), kTwoBars);
    UseAsciiReader();
    TMDIChild *c = OpenFirstItem();
    ASSERT_TRUE(c);
    std::vector<std::string> seen;
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        seen.push_back(e.windowTitle().toStdString());
        for (int col = 0; col < e.OvcTable1->columnCount(); ++col)
            seen.push_back(e.OvcTable1->horizontalHeaderItem(col)->text().toStdString());
        for (int col = 0; col < 8; ++col)
            seen.push_back(Cell(e, 0, col));
        seen.push_back(std::to_string(e.OvcTable1->rowCount()));
        seen.push_back(std::to_string(e.OvcTable1->currentRow()) + "," +
                       std::to_string(e.OvcTable1->currentColumn()));
        return Update(e);
    });
    Trigger("ManualUpdate1");
    const std::vector<std::string> expected = {"Manual Data Update for " + Item("GCJ04.CSV"),
                                               "Record",
                                               "Date",
                                               "Open",
                                               "High",
                                               "Low",
                                               "Close",
                                               "Volume",
                                               "OI",
                                               "1",
                                               "20040312",
                                               "1.10",
                                               "1.20",
                                               "1.00",
                                               "1.15",
                                               "100",
                                               "50",
                                               "2",
                                               "1,1"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(shown, std::vector<std::string>{"frmManualUpdate"});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Read("data/GCJ04.CSV"), kTwoBars);
    // The refresh after OK read the file again: the chart still shows both bars.
    ASSERT_GE(c->Bars->Count(), 2);
    const std::vector<ReaderBar> bars = ReadBack("GCJ04.CSV");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1].date, 20040315);
    EXPECT_FLOAT_EQ(bars[1].close, 1.25f);
    EXPECT_EQ(bars[1].openInterest, 55);
}

// Files whose lines begin with a symbol field, or have no open column: the grid shows the
// fields the lines hold, Update checks and writes them so, and the reader reads every bar.
TEST_F(ContractEditor, ManualUpdateSavesEveryLayoutTheAsciiOptionsDescribe)
{
    struct Case {
        const char *name;
        bool symbol;
        int type;
        int time;
        std::string file;
        std::vector<std::string> headings;
        int closeColumn;
        std::string written;
    } cases[] = {
        {"symbol field",
         true,
         3,
         0,
         "CL,20260105,60.10,61.20,59.80,60.50,1000,200\n"
         "CL,20260106,60.50,62.00,60.00,61.75,1100,210\n",
         {"Record", "Symbol", "Date", "Open", "High", "Low", "Close", "Volume", "OI"},
         6,
         "CL,20260105,60.10,61.20,59.80,60.50,1000,200\n"
         "CL,20260106,60.50,62.00,60.00,61.5,1100,210\n"},
        {"symbol and time fields under a heading",
         true,
         3,
         1,
         "\"Sym\",\"Date\",\"Time\"\n"
         "CL,20260105,0930,60.10,61.20,59.80,60.50,1000,200\n"
         "CL,20260106,0930,60.50,62.00,60.00,61.75,1100,210\n",
         {"Record", "Symbol", "Date", "Time", "Open", "High", "Low", "Close", "Volume", "OI"},
         7,
         "\"Sym\",\"Date\",\"Time\"\n"
         "CL,20260105,0930,60.10,61.20,59.80,60.50,1000,200\n"
         "CL,20260106,0930,60.50,62.00,60.00,61.5,1100,210\n"},
        {"no open column",
         false,
         2,
         0,
         "20260105,61.20,59.80,60.50,1000,200\n"
         "20260106,62.00,60.00,61.75,1100,210\n",
         {"Record", "Date", "High", "Low", "Close", "Volume", "OI"},
         4,
         "20260105,61.20,59.80,60.50,1000,200\n"
         "20260106,62.00,60.00,61.5,1100,210\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        AtomicWriteFile(Item("CLG26.CSV"), c.file);
        UseAsciiReader(c.time, 5, 4, c.symbol, c.type);
        ASSERT_TRUE(OpenFirstItem());
        std::vector<std::string> headings;
        std::string firstDate;
        Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
            for (int col = 0; col < e.OvcTable1->columnCount(); ++col)
                headings.push_back(e.OvcTable1->horizontalHeaderItem(col)->text().toStdString());
            firstDate = Cell(e, 0, c.symbol ? 2 : 1);
            Type(e, 1, c.closeColumn, "61.5");
            return Update(e);
        });
        Trigger("ManualUpdate1");
        EXPECT_EQ(headings, c.headings);
        EXPECT_EQ(firstDate, "20260105");
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front().text);
        boxes.clear();
        EXPECT_EQ(Read("data/CLG26.CSV"), c.written);
        const std::vector<ReaderBar> bars = ReadBack("CLG26.CSV");
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[0].date, 20260105);
        EXPECT_FLOAT_EQ(bars[1].close, 61.5f);
        EXPECT_FLOAT_EQ(bars[1].high, 62.0f);
        EXPECT_EQ(bars[1].openInterest, 210);
    }
}

TEST(ContractFile, TheSymbolFieldIsCheckedAsTheReaderPassesItOver)
{
    contract_file::Layout layout;
    layout.symbol = true;
    using R = contract_file::Row;
    const R good{"20040312", " ", "1.1", "1.2", "1", "1.15", "", "", "SI"};
    struct Case {
        std::string symbol;
        bool good;
    } cases[] = {{"SI", true},   {"", false},     {" SI", false},
                 {"S,I", false}, {"\"SI", false}, {"<SI", false}};
    for (const Case &c : cases) {
        contract_file::Contents contents;
        R row = good;
        row[contract_file::kSymbolCell] = c.symbol;
        contents.rows = {row};
        const auto fault = contract_file::FindFault(contents, layout);
        EXPECT_EQ(!fault, c.good) << "'" << c.symbol << "'";
        if (fault) {
            EXPECT_EQ(fault->cell, contract_file::kSymbolCell);
        }
    }
    // The symbol's own line is no heading; a heading after the symbol's comma is.
    const auto rows = contract_file::Parse("Sym,Date,Open\nSI,20040312,1,2,3,4\n", layout);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][contract_file::kSymbolCell], "SI");
    EXPECT_EQ(rows.rows[0][0], "20040312");
    EXPECT_EQ(rows.rows[0][5], "4");
}

TEST_F(ContractEditor, TheBundledAsciiSampleIsWrittenBackAsItWasWithItsHeadingAndLineEnds)
{
    std::string sample;
    ASSERT_TRUE(ReadWholeFile(VARNAK_BIN_DIR "/Data/ASCII/GCG27.AC9", sample));
    ASSERT_EQ(sample.rfind("Date,", 0), 0u) << "the sample begins with its unquoted heading";
    ASSERT_NE(sample.find("\r\n"), std::string::npos);
    AtomicWriteFile(Item("GCG27.AC9"), sample);
    // The ASCII options as they first stand: YYMMDD dates, *.AC9 files, an open column.
    UseAsciiReader(0, 1, 1);
    ASSERT_TRUE(OpenFirstItem());
    std::string firstDate;
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        firstDate = Cell(e, 0, 1);
        return Update(e);
    });
    Trigger("ManualUpdate1");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(firstDate, sample.substr(sample.find("\r\n") + 2, 6)) << "the heading is no row";
    EXPECT_TRUE(Read("data/GCG27.AC9") == sample) << "the file changed";
}

TEST_F(ContractEditor, EditsAddedAndDeletedRowsReachTheFileAndTheChart)
{
    AtomicWriteFile(Item("GCJ04.CSV"), kTwoBars);
    UseAsciiReader();
    TMDIChild *c = OpenFirstItem();
    ASSERT_TRUE(c);
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        // The close of the first bar typed over.
        Type(e, 0, 5, "1.17");
        EXPECT_EQ(e.OvcTable1->currentRow(), 1) << "Enter moves down a row";
        // A row added after the last one through the grid's pop-up menu, then filled in.
        e.OvcTable1->setCurrentCell(1, 1);
        const QRect cell = e.OvcTable1->visualItemRect(e.OvcTable1->item(1, 1));
        QTest::mouseClick(e.OvcTable1->viewport(), Qt::RightButton, {}, cell.center());
        QCoreApplication::processEvents();
        EXPECT_TRUE(e.PopupMenu1->isVisible());
        e.PopupMenu1->hide();
        e.AddaRow1->trigger();
        EXPECT_EQ(e.OvcTable1->rowCount(), 3);
        EXPECT_EQ(Cell(e, 2, 0), "3");
        const char *cells[] = {"20040316", "1.25", "1.40", "1.20", "1.35", "90", "60"};
        for (int col = 1; col <= 7; ++col)
            Type(e, 2, col, QString::fromLatin1(cells[col - 1]));
        // A row added between the first two by the dialog's own button and deleted again;
        // then the first deleted.
        e.OvcTable1->setCurrentCell(0, 1);
        EXPECT_TRUE(e.Button3->isVisible());
        EXPECT_EQ(e.Button3->text().toStdString(), "Add a Row");
        QTest::mouseClick(e.Button3, Qt::LeftButton);
        EXPECT_EQ(e.focusWidget(), e.OvcTable1); // typing goes into the new row
        EXPECT_EQ(e.OvcTable1->currentRow(), 1);
        EXPECT_EQ(Cell(e, 1, 1), "");
        EXPECT_EQ(Cell(e, 2, 1), "20040315");
        e.DeletethisRow1->trigger();
        e.OvcTable1->setCurrentCell(0, 1);
        e.DeletethisRow1->trigger();
        EXPECT_EQ(Cell(e, 0, 0), "1");
        EXPECT_EQ(Cell(e, 0, 1), "20040315");
        return Update(e);
    });
    Trigger("ManualUpdate1");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Read("data/GCJ04.CSV"), std::string(kHeading) +
                                          "20040315,1.15,1.30,1.10,1.25,120,55\n"
                                          "20040316,1.25,1.40,1.20,1.35,90,60\n");
    ASSERT_EQ(ReadBack("GCJ04.CSV").size(), 2u);
    // The chart read the new bars in the refresh after OK.
    ASSERT_TRUE(c->Bars);
    bool found = false;
    for (int i = 0; i < c->Bars->Count(); ++i)
        found = found || std::abs(c->Bars->CloseValues[i] - 1.35) < 1e-6;
    EXPECT_TRUE(found);
}

TEST_F(ContractEditor, ABadRowIsNamedAndNothingIsWrittenUntilEveryRowIsGood)
{
    AtomicWriteFile(Item("GCJ04.CSV"), kTwoBars);
    UseAsciiReader();
    ASSERT_TRUE(OpenFirstItem());
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        Type(e, 1, 1, "20040231");
        EXPECT_NE(Update(e), QDialog::Accepted);
        Type(e, 1, 1, "20040316");
        Type(e, 0, 3, "1.2x");
        EXPECT_NE(Update(e), QDialog::Accepted);
        // The bad cell is the active one, for the user to mend.
        EXPECT_EQ(e.OvcTable1->currentRow(), 0);
        EXPECT_EQ(e.OvcTable1->currentColumn(), 3);
        EXPECT_EQ(Read("data/GCJ04.CSV"), kTwoBars);
        // Update pressed while the edit is still open takes the edit.
        Type(e, 0, 3, "1.21", false);
        return Update(e);
    });
    Trigger("ManualUpdate1");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_ICONERROR));
    EXPECT_NE(boxes[0].text.find("Row 2: \"20040231\" is not a date."), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("Row 1: the high \"1.2x\" is not a number."), std::string::npos)
        << boxes[1].text;
    EXPECT_EQ(Read("data/GCJ04.CSV"), std::string(kHeading) +
                                          "20040312,1.10,1.21,1.00,1.15,100,50\n"
                                          "20040316,1.15,1.30,1.10,1.25,120,55\n");
}

TEST_F(ContractEditor, CancelAndAFailedWriteLeaveTheFileAsItWas)
{
    AtomicWriteFile(Item("GCJ04.CSV"), kTwoBars);
    UseAsciiReader();
    ASSERT_TRUE(OpenFirstItem());
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        Type(e, 0, 5, "9.99");
        e.Button2->click();
        return e.result();
    });
    Trigger("ManualUpdate1");
    EXPECT_EQ(Read("data/GCJ04.CSV"), kTwoBars);
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        // The edit of the cancelled showing is gone.
        EXPECT_EQ(Cell(e, 0, 5), "1.15");
        Type(e, 0, 5, "9.99");
        SetAtomicWriteFailureForTesting(10);
        const int result = Update(e);
        SetAtomicWriteFailureForTesting(-1);
        return result;
    });
    Trigger("ManualUpdate1");
    EXPECT_EQ(Read("data/GCJ04.CSV"), kTwoBars);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
}

TEST_F(ContractEditor, CreateAContractMakesAFileWithTheHeadingOnlyAndOpensTheSelection)
{
    AtomicWriteFile(Item("GCJ04.CSV"), kTwoBars);
    UseAsciiReader(1);
    const std::string path = Item("SIK05.CSV");
    std::string folder;
    dialogs.push_back([&](QDialog &d) {
        auto *save = dynamic_cast<QFileDialog *>(&d);
        EXPECT_TRUE(save);
        if (!save)
            return int(QDialog::Rejected);
        EXPECT_EQ(save->windowTitle().toStdString(), "Spreadsheet (CSV) save");
        EXPECT_EQ(save->defaultSuffix().toStdString(), "CSV");
        folder = save->directory().absolutePath().toStdString();
        save->selectFile(QString::fromStdString(path));
        return int(QDialog::Accepted);
    });
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        EXPECT_EQ(e.OvcTable1->rowCount(), 0);
        EXPECT_EQ(e.OvcTable1->columnCount(), 9);
        EXPECT_EQ(e.OvcTable1->horizontalHeaderItem(2)->text().toStdString(), "Time");
        EXPECT_EQ(Read("data/SIK05.CSV"),
                  "\"Date\",\"Time\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n");
        return Update(e);
    });
    Trigger("CreateaContract1");
    EXPECT_EQ(QDir(QString::fromStdString(folder)).canonicalPath(),
              QDir(QString::fromStdString(data)).canonicalPath());
    EXPECT_EQ(Read("data/SIK05.CSV"),
              "\"Date\",\"Time\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n");
    EXPECT_EQ(ContractFileName, path);
    // The save dialog, the editor, then the item selection so that the file can be added.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], "frmManualUpdate");
    EXPECT_TRUE(boxes.empty());
}

// Create a Contract over a file that is there (the save dialog's replace answered yes): the
// grid starts empty as for a new file, but the file is replaced by Update alone; Cancel leaves
// it, and the chart of it beside another, as they were.
TEST_F(ContractEditor, CreateAContractOverAFileThatIsThereReplacesItOnlyWithUpdate)
{
    AtomicWriteFile(Item("GCJ04.CSV"), kTwoBars);
    AtomicWriteFile(Item("SIK05.CSV"), kHeading + std::string("20050301,7,8,6,7.5,1,2\n"));
    UseAsciiReader();
    ASSERT_EQ(form->ItemList->Lines().size(), 2u);
    ASSERT_TRUE(Open(form->ItemList->Lines()[0]) && Open(form->ItemList->Lines()[1]));
    const auto choose = [&] {
        dialogs.push_back([&](QDialog &d) {
            auto *save = dynamic_cast<QFileDialog *>(&d);
            if (!save)
                return int(QDialog::Rejected);
            save->selectFile(QString::fromStdString(Item("GCJ04.CSV")));
            return int(QDialog::Accepted);
        });
    };
    int rows = -1;
    choose();
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        rows = e.OvcTable1->rowCount();
        EXPECT_EQ(Read("data/GCJ04.CSV"), kTwoBars);
        QTest::mouseClick(e.Button2, Qt::LeftButton);
        return e.result();
    });
    Trigger("CreateaContract1");
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(Read("data/GCJ04.CSV"), kTwoBars);
    Trigger("RefreshAllOpenWindows1");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(ReadBack("GCJ04.CSV").size(), 2u);

    choose();
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        QTest::mouseClick(e.Button3, Qt::LeftButton);
        const char *const cells[] = {"20050301", "1.10", "1.20", "1.00", "1.15", "100", "50"};
        for (int c = 0; c < 7; ++c)
            Type(e, 0, c + 1, cells[c]);
        QTest::mouseClick(e.Button1, Qt::LeftButton);
        return e.result();
    });
    // The item selection that follows Update.
    Answer<TfrmSetup>([](TfrmSetup &) { return int(QDialog::Rejected); });
    Trigger("CreateaContract1");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(Read("data/GCJ04.CSV"),
              kHeading + std::string("20050301,1.10,1.20,1.00,1.15,100,50\n"));
    EXPECT_EQ(Read("data/SIK05.CSV"), kHeading + std::string("20050301,7,8,6,7.5,1,2\n"));
}

TEST_F(ContractEditor, ACreatedContractTakesTheListedExtensionAndAppearsInSelectItems)
{
    AtomicWriteFile(Item("GCG27.AC9"), "Date,Open,High,Low,Close,Volume,OpenInt\r\n"
                                       "261210,1.10,1.20,1.00,1.15,100,50\r\n");
    UseAsciiReader(0, 1, 1);
    dialogs.push_back([&](QDialog &d) {
        auto *save = dynamic_cast<QFileDialog *>(&d);
        EXPECT_TRUE(save);
        if (!save)
            return int(QDialog::Rejected);
        EXPECT_EQ(save->defaultSuffix().toStdString(), "AC9");
        EXPECT_EQ(save->nameFilters().join(';').toStdString(), "ASCII files (*.AC9)");
        EXPECT_EQ(save->windowTitle().toStdString(), "ASCII (AC9) save");
        // A name typed without an extension.
        save->selectFile(QString::fromStdString(Item("SIK27")));
        return int(QDialog::Accepted);
    });
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) { return Update(e); });
    std::vector<std::string> listed;
    Answer<TfrmSetup>([&](TfrmSetup &setup) {
        for (int k = 0; k < setup.CheckListBox->count(); ++k)
            listed.push_back(setup.CheckListBox->item(k)->text().toStdString());
        return int(QDialog::Accepted);
    });
    Trigger("CreateaContract1");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Read("data/SIK27.AC9"), contract_file::NewFileHeading(false));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_NE(listed[0].find("GCG27"), std::string::npos) << listed[0];
    EXPECT_NE(listed[1].find("SIK27"), std::string::npos) << listed[1];
}

TEST_F(ContractEditor, OtherDataTypesAndAMissingFileOrChart)
{
    AtomicWriteFile(Item("GCJ04.CSV"), kTwoBars);
    UseAsciiReader();
    // No chart: nothing to edit, and the user is told.
    FindCommand("ManualUpdate1Click")->run(*form);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(boxes.size(), 1u);
    boxes.clear();
    ASSERT_TRUE(OpenFirstItem());
    // The item file gone: "File Not Found" and an empty grid; Cancel writes nothing.
    DeleteFile(Item("GCJ04.CSV"));
    Answer<TfrmManualUpdate>([&](TfrmManualUpdate &e) {
        EXPECT_EQ(e.OvcTable1->rowCount(), 0);
        return int(QDialog::Rejected);
    });
    Trigger("ManualUpdate1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File Not Found");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_FALSE(FileExists(Item("GCJ04.CSV")));
    // Another data type: both commands do nothing.
    DataType = 1;
    shown.clear();
    FindCommand("ManualUpdate1Click")->run(*form);
    FindCommand("CreateaContract1Click")->run(*form);
    EXPECT_TRUE(shown.empty());
}

// --- The file's rows ---

// Every line the reader takes for a bar line is a row; every other line, and every row left as
// it was, is written back as the file held it.
TEST(ContractFile, LinesBecomeRowsAndRowsBecomeLines)
{
    struct Case {
        const char *name;
        bool time;
        std::string text;
        std::vector<contract_file::Row> rows;
    };
    const std::vector<Case> cases = {
        {"no time column",
         false,
         "20040312,1.10,1.20,1.00,1.15,100,50\n",
         {{"20040312", " ", "1.10", "1.20", "1.00", "1.15", "100", "50"}}},
        {"time column, CR LF",
         true,
         "\"D\",\"T\"\r\n20040312,0930,1,2,0.5,1.5,7,8\r\n",
         {{"20040312", "0930", "1", "2", "0.5", "1.5", "7", "8"}}},
        {"a first line the reader takes for a heading",
         false,
         "Date,Open,High,Low,Close,Volume,OpenInt\r\n040312,1.1,1.2,1,1.15,100,50\r\n",
         {{"040312", " ", "1.1", "1.2", "1", "1.15", "100", "50"}}},
        {"a line of letters after a bar line is passed over as the reader passes it",
         false,
         "040312,1,2,3,4,5,6\nx,1\n040313,1,2,3,4,5,6\n",
         {{"040312", " ", "1", "2", "3", "4", "5", "6"},
          {"040313", " ", "1", "2", "3", "4", "5", "6"}}},
        {"an empty field shifts the rest left",
         false,
         "20040312,1.10,,1.00,1.15,100,50\n",
         {{"20040312", " ", "1.10", "1.00", "1.15", "100", "50", ""}}},
        {"CR alone, a comment, a second blank line and a date 0 row, no line end at the last",
         false,
         "\"A\"\r,1,2\r\r\r0,1,2,3,4,5,6\r<B>\r20040312,1,2,3,4,5,6",
         {{"1", " ", "2", "", "", "", "", ""},
          {"", " ", "", "", "", "", "", ""},
          {"0", " ", "1", "2", "3", "4", "5", "6"},
          {"20040312", " ", "1", "2", "3", "4", "5", "6"}}},
    };
    for (const Case &c : cases) {
        const contract_file::Contents contents = contract_file::Parse(c.text, c.time);
        EXPECT_EQ(contents.rows, c.rows) << c.name;
        EXPECT_EQ(contract_file::Compose(contents, c.time), c.text) << c.name;
    }
    // A row added below a heading that ended the file without a line end starts a line.
    contract_file::Contents headingOnly = contract_file::Parse("\"D\"", false);
    headingOnly.InsertRow(0, contract_file::Layout{});
    headingOnly.rows[0] = {"20040312", " ", "1", "2", "3", "4", "5", "6"};
    EXPECT_EQ(contract_file::Compose(headingOnly, false), "\"D\"\n20040312,1,2,3,4,5,6\n");
    // An edited row takes its own line end, an added one that of the row above it; a row set to
    // date 0 or emptied is left out.
    contract_file::Contents mixed = contract_file::Parse(
        "\"H\"\r\n040312,1,2,3,4,5,6\r040313,1,2,3,4,5,6\n040314,1,2,3,4,5,6\r\n", false);
    ASSERT_EQ(mixed.rows.size(), 3u);
    mixed.rows[0][5] = "4.5";
    mixed.InsertRow(1, contract_file::Layout{});
    mixed.rows[1] = {"040312", " ", "1", "2", "3", "4", "5", "7"};
    mixed.rows[2][0] = "0";
    mixed.rows[3][0] = "";
    EXPECT_EQ(contract_file::Compose(mixed, false),
              "\"H\"\r\n040312,1,2,3,4.5,5,6\r040312,1,2,3,4,5,7\r");
}

TEST(ContractFile, RowsTheReaderCouldNotReadAreFound)
{
    struct Case {
        int format;
        bool time;
        contract_file::Row row;
        int cell; // -1: good
    };
    using R = contract_file::Row;
    const std::vector<Case> cases = {
        {5, false, R{"20040312", " ", "1.1", "1.2", "1", "1.15", "100", "50"}, -1},
        {5, false, R{"20040312", " ", "1.1", "1.2", "1", "1.15", "", ""}, -1},
        {5, false, R{"20040230", " ", "1.1", "1.2", "1", "1.15", "", ""}, 0},
        {5, false, R{"2004-03-12", " ", "1.1", "1.2", "1", "1.15", "", ""}, 0},
        {1, false, R{"040312", " ", "1.1", "1.2", "1", "1.15", "", ""}, -1},
        {2, false, R{"031204", " ", "1.1", "1.2", "1", "1.15", "", ""}, -1},
        {2, false, R{"130404", " ", "1.1", "1.2", "1", "1.15", "", ""}, 0},
        {4, false, R{"03/12/2004", " ", "1.1", "1.2", "1", "1.15", "", ""}, -1},
        {3, false, R{"3/12/04", " ", "1.1", "1.2", "1", "1.15", "", ""}, -1},
        {4, false, R{"20040312", " ", "1.1", "1.2", "1", "1.15", "", ""}, 0},
        {6, false, R{"03122004", " ", "1.1", "1.2", "1", "1.15", "", ""}, -1},
        {5, false, R{"20040312", " ", "1.1", "", "1", "1.15", "", ""}, 3},
        {5, false, R{"20040312", " ", "1.1", "1.2", "1", ".5", "", ""}, -1},
        // No chart shows a bar whose close is not above 0.
        {5, false, R{"20040312", " ", "1.1", "1.2", "1", "-.5", "", ""}, 5},
        {5, false, R{"20040312", " ", "1.1", "1.2", "1", "1.15", "", "50"}, 6},
        {5, false, R{"20040312", " ", "1.1", "1.2", "1", "1.15", "1e3", ""}, 6},
        {5, true, R{"20040312", "930", "1.1", "1.2", "1", "1.15", "", ""}, -1},
        {5, true, R{"20040312", "9:30 PM", "1.1", "1.2", "1", "1.15", "", ""}, -1},
        {5, true, R{"20040312", "2460", "1.1", "1.2", "1", "1.15", "", ""}, 1},
        {5, true, R{"20040312", "", "1.1", "1.2", "1", "1.15", "", ""}, 1},
        // Rows left out of the file are not looked at.
        {5, false, R{"0", " ", "x", "", "", "", "", ""}, -1},
        {5, false, R{"", " ", "x", "", "", "", "", ""}, -1},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case &c = cases[k];
        contract_file::Contents contents;
        // A row left out before the one looked at, so that the fault names the second row.
        contents.rows = {R{"0", " ", "", "", "", "", "", ""}, c.row};
        const auto fault = contract_file::FindFault(contents, c.time, c.format);
        if (c.cell < 0) {
            EXPECT_FALSE(fault) << "case " << k << ": " << fault->message;
            continue;
        }
        ASSERT_TRUE(fault) << "case " << k;
        EXPECT_EQ(fault->row, 1) << "case " << k;
        EXPECT_EQ(fault->cell, c.cell) << "case " << k << ": " << fault->message;
        EXPECT_EQ(fault->message.rfind("Row 2: ", 0), 0u) << fault->message;
    }
}

} // namespace

namespace
{

// The last guard before a write: a text that the reader would not read back as the grid shows
// it is found, whatever made it so.
TEST(ContractFile, AWriteThatWouldLoseOrChangeABarIsFound)
{
    const contract_file::Layout layout;
    const std::string text = "040312,1,2,0.5,1.5,5,6\r040315,1,2,0.5,1.25,5,6\r";
    const contract_file::Contents contents = contract_file::Parse(text, layout);
    ASSERT_EQ(contents.rows.size(), 2u);
    EXPECT_FALSE(
        contract_file::FindLoss(contents, layout, contract_file::Compose(contents, layout)));
    struct Case {
        const char *what;
        std::string composed;
        int row;
        const char *message;
    } const cases[] = {
        {"the lines split at LF only, as one bar", "040312,1,2,0.5,1.5,5,6\n", 1,
         "Row 2 would not be read back"},
        {"a close changed", "040312,1,2,0.5,1.5,5,6\r040315,1,2,0.5,1.5,5,6\r", 1,
         "Row 2 would not be read back"},
        {"the first line taken for a heading", "x040312,1,2,0.5,1.5,5,6\r040315,1,2,0.5,1.25,5,6\r",
         0, "Row 1 would not be read back"},
        {"a bar more", text + "040316,1,2,0.5,1.5,5,6\r", 2,
         "The file would hold 3 bar lines where the grid keeps 2."},
    };
    for (const Case &c : cases) {
        const auto loss = contract_file::FindLoss(contents, layout, c.composed);
        ASSERT_TRUE(loss) << c.what;
        EXPECT_EQ(loss->row, c.row) << c.what;
        EXPECT_EQ(loss->message.rfind(c.message, 0), 0u) << c.what << ": " << loss->message;
    }
}

} // namespace

namespace
{

// Update with no edit writes back whatever text the file holds, byte for byte, in every layout:
// texts made of the bytes that shape the reader's lines (every kind of line end, the characters
// that make a heading, a comment or the end of the data, digits, separators, a NUL) in lines of
// every length, and the guard finds nothing to refuse in them.
TEST(ContractFile, EveryTextIsWrittenBackAsItWasInEveryLayout)
{
    const std::string alphabet = "0123456789,,,,\r\r\n\n\n \"<x/:.-+\t";
    std::mt19937 random(88);
    std::vector<contract_file::Layout> layouts;
    for (int format : {1, 3, 5, 6})
        for (bool time : {false, true})
            for (bool symbol : {false, true})
                for (bool open : {false, true})
                    layouts.push_back({time, format, symbol, open});
    for (int n = 0; n < 4000; ++n) {
        std::string text;
        const std::size_t length = random() % 120;
        for (std::size_t k = 0; k < length; ++k)
            text += random() % 50 == 0 ? '\0' : alphabet[random() % alphabet.size()];
        // Now and then a run of bar lines, rising or falling, so that a file is read back too.
        if (n % 3 == 0) {
            const bool falling = n % 2 == 0;
            for (int d = 0; d < 6; ++d)
                text += "2004031" + std::to_string(falling ? 9 - d : d + 1) + ",1,2,0.5,1.5,5,6" +
                        (d % 2 ? "\r" : "\n");
        }
        const contract_file::Layout &layout = layouts[std::size_t(n) % layouts.size()];
        const contract_file::Contents contents = contract_file::Parse(text, layout);
        const std::string composed = contract_file::Compose(contents, layout);
        ASSERT_TRUE(composed == text) << "case " << n;
        const auto loss = contract_file::FindLoss(contents, layout, composed);
        EXPECT_FALSE(loss) << "case " << n << ": " << loss->message;
    }
}

} // namespace
