// Two charts of the ASCII reader on the real main window, each showing its prices in its own
// item's units, while Create a Contract lists the data folder again under them.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "commands/dialogs/TfrmManualUpdate.h"
#include "core/files.h"
#include "core/ini.h"
#include "shell/data_source_dialogs.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "tests/commands/ascii_data_fixture.h"
#include "ui/menu.h"
#include "ui/statusbar.h"

#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace
{

struct AsciiPriceUnits : AsciiDataTest {
    TMDIChild *OpenItem(const std::string &file)
    {
        for (const std::string &line : form->ItemList->Lines())
            if (line.rfind(file.substr(0, 5), 0) == 0)
                return Open(line);
        ADD_FAILURE() << file << " is not listed";
        return nullptr;
    }
    // Create a Contract as the user runs it: the file named in the save dialog, the editor's
    // Update, then the item selection accepted.
    void CreateContract(const std::string &file)
    {
        dialogs.push_back([&](QDialog &d) {
            auto *save = dynamic_cast<QFileDialog *>(&d);
            if (!save)
                return int(QDialog::Rejected);
            save->selectFile(QString::fromStdString(Item(file)));
            return int(QDialog::Accepted);
        });
        Answer<TfrmManualUpdate>([](TfrmManualUpdate &e) {
            e.Button1Click();
            return e.result();
        });
        Answer<TfrmSetup>([](TfrmSetup &) { return int(QDialog::Accepted); });
        Trigger("CreateaContract1");
    }
    // The chart brought to the front, its price box moved from the last bar to the one before
    // and back by key, as the user reads it; the box's close line.
    std::string CloseLine(TMDIChild *c)
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(c->parentWidget());
        form->MdiArea->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        QTest::keyClick(c->Chart1, Qt::Key_Left);
        QTest::keyClick(c->Chart1, Qt::Key_Right);
        QCoreApplication::processEvents();
        const std::string text = c->ChartTool5->Text();
        const std::size_t at = text.find("\rC = ");
        return at == std::string::npos ? text
                                       : text.substr(at + 1, text.find('\r', at + 1) - at - 1);
    }
};

const char *const kGold = "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n"
                          "20261207,1380.10,1385.20,1378.00,1382.40,100,50\n"
                          "20261208,1382.40,1389.80,1381.10,1388.50,120,55\n"
                          "20261209,1388.50,1392.20,1386.00,1389.40,100,50\n"
                          "20261210,1390.10,1395.20,1388.00,1390.40,100,50\n"
                          "20261211,1390.40,1393.80,1389.10,1391.50,120,55\n";
const char *const kSilver = "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n"
                            "20261207,17.015,17.130,16.900,17.050,100,50\n"
                            "20261208,17.050,17.230,17.000,17.180,120,55\n"
                            "20261209,17.180,17.300,17.100,17.215,100,50\n"
                            "20261210,17.215,17.330,17.100,17.250,100,50\n"
                            "20261211,17.250,17.400,17.200,17.385,120,55\n";

// Gold is open, a contract is created and opened, and each chart's box shows its own units:
// the listing under them starts the items again, and may move the open one.
void ShowBothBoxes(AsciiPriceUnits &t, const std::string &created)
{
    AtomicWriteFile(t.Item("GCG27.CSV"), kGold);
    t.UseAsciiReader();
    TMDIChild *gold = t.OpenItem("GCG27");
    ASSERT_TRUE(gold);
    EXPECT_EQ(t.CloseLine(gold), "C = 139150");

    t.CreateContract(created);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(t.Item(created))));
    // Its prices, as a manual update writes them.
    AtomicWriteFile(t.Item(created), kSilver);
    TMDIChild *silver = t.OpenItem(created);
    ASSERT_TRUE(silver);
    EXPECT_EQ(t.CloseLine(silver), "C = 17385");
    EXPECT_EQ(t.CloseLine(gold), "C = 139150");
    EXPECT_EQ(t.CloseLine(silver), "C = 17385");
    EXPECT_TRUE(t.boxes.empty());
}

} // namespace

TEST_F(AsciiPriceUnits, ANewContractListedAfterTheOpenItem)
{
    ShowBothBoxes(*this, "SIG27.CSV");
}

// The open chart's item moves one place down the list.
TEST_F(AsciiPriceUnits, ANewContractListedBeforeTheOpenItem)
{
    ShowBothBoxes(*this, "AUG27.CSV");
}

namespace
{
// A bond quoted in 128ths (1/128 = 0.0078125, five decimals) beside gold in tenths.
const char *const kBond = "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Vol\",\"Oi\"\n"
                          "20261207,131.5,132.0078125,131.25,131.9375,100,50\n"
                          "20261208,131.9375,132.25,131.5,132.0,120,55\n"
                          "20261209,132.0,132.3125,131.625,132.125,100,50\n"
                          "20261210,132.125,132.40625,131.75,132.1875,100,50\n"
                          "20261211,132.1875,132.46875,131.15625,132.3125,120,55\n";

struct ReadOuts : AsciiPriceUnits {
    // The status bar after the mouse moved through the window onto bar `bar`.
    std::string StatusOver(TMDIChild *c, int bar)
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(c->parentWidget());
        form->MdiArea->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        c->Chart1->Repaint();
        const QPoint at(c->Chart1->BottomAxis->CalcXPosValue(bar),
                        c->Chart1->RightAxis->CalcYPosValue(c->Bars->LowValues[bar]));
        // The first move after the menus were brought up to date only sets the cursor bar.
        for (int dx : {1, 0})
            QTest::mouseMove(c->Chart1, at + QPoint(dx, 0));
        QCoreApplication::processEvents();
        return form->StatusBar->Text(1);
    }
    // The clickable price box opened by a right press on bar `bar`.
    std::string BoxOver(TMDIChild *c, int bar)
    {
        const QPoint at(c->Chart1->BottomAxis->CalcXPosValue(bar),
                        c->Chart1->RightAxis->CalcYPosValue(c->Bars->LowValues[bar]));
        QTest::mouseClick(c->Chart1, Qt::RightButton, {}, at);
        QCoreApplication::processEvents();
        const std::string text = c->MouseMovement->Active() ? c->MouseMovement->Text() : "";
        if (c->MouseMovement->Active())
            QTest::mouseClick(c->Chart1, Qt::RightButton, {}, at);
        return text;
    }
    static int LastBar(TMDIChild *c)
    {
        int last = c->Bars->Count() - 1;
        while (last > 0 && !(c->Bars->CloseValues[last] > 0))
            --last;
        return last;
    }
};
} // namespace

// The status bar and the clickable price box write each chart's prices with its item's
// decimals, as its title does: a 128ths bond all five, gold the title's three.
TEST_F(ReadOuts, StatusBarAndPriceBoxWriteTheItemsDecimals)
{
    AtomicWriteFile(Item("USG27.CSV"), kBond);
    AtomicWriteFile(Item("GCG27.CSV"), kGold);
    UseAsciiReader();
    form->Menu("ClickablePricebox1")->SetChecked(true);
    TMDIChild *bond = OpenItem("USG27");
    TMDIChild *gold = OpenItem("GCG27");
    ASSERT_TRUE(bond && gold);
    const int b = LastBar(bond), g = LastBar(gold);
    ASSERT_FALSE(bond->Chart1->Title.Text.empty());
    EXPECT_NE(bond->Chart1->Title.Text[0].find("Close = 132.31250 (0.12500)"), std::string::npos)
        << bond->Chart1->Title.Text[0];
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const std::string bondLine = StatusOver(bond, b);
        EXPECT_NE(bondLine.find("Open 132.18750  High 132.46875  Low 131.15625  Close 132.31250 "
                                "(+0.12500)"),
                  std::string::npos)
            << bondLine;
        EXPECT_NE(BoxOver(bond, b).find("\rOpen 132.18750\rHigh 132.46875\rLow 131.15625\rClose "
                                        "132.31250"),
                  std::string::npos);
        const std::string goldLine = StatusOver(gold, g);
        EXPECT_NE(goldLine.find("Open 1390.400  High 1393.800  Low 1389.100  Close 1391.500 "
                                "(+1.100)"),
                  std::string::npos)
            << goldLine;
        EXPECT_NE(BoxOver(gold, g).find("\rHigh 1393.800\rLow 1389.100\rClose 1391.500"),
                  std::string::npos);
    }
    EXPECT_TRUE(boxes.empty());
}
