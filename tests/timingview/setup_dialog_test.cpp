// The Zarvo Setup dialog through the modal hook, run by the main window's command as the user
// runs it, on a commodity and on a stock item; and the term commands.
#include "timingview/TfrmZarvo.h"
#include "timingview_fixture.h"

#include "core/files.h"
#include "core/numfmt.h"
#include "shell/command_table.h"
#include "shell/main_form.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWindow>

namespace
{
using namespace tvtest;

struct SetupDialogTest : TimingViewTest {
    int shown = 0;
    // What the script does with the dialog before it is closed (by OK unless it says so).
    std::function<void(TfrmZarvo &)> script;
    int pickedColor = 0x123456;

    void SetUp() override
    {
        TimingViewTest::SetUp();
        SetModalDialogHook([this](QDialog &d) {
            if (auto *colors = dynamic_cast<QColorDialog *>(&d)) {
                colors->setCurrentColor(Rgb(pickedColor));
                return int(QDialog::Accepted);
            }
            auto *z = dynamic_cast<TfrmZarvo *>(&d);
            if (!z)
                return int(QDialog::Rejected);
            ++shown;
            if (script)
                script(*z);
            return z->result();
        });
    }

    void RunSetup() { FindCommand("ZarvoSetup1Click")->run(*form); }
    static std::string Selected(const TfrmZarvo &z)
    {
        const int row = z.SelectedRow();
        return row < 0 ? std::string() : FromQString(z.OvcVirtualListBox1->item(row)->text());
    }
    static void Ok(TfrmZarvo &z) { QTest::mouseClick(z.Button1, Qt::LeftButton); }
};

TEST_F(SetupDialogTest, TheLookUpChoosesTheCommodityRowBeforeOk)
{
    Put("clist.csv", "Symbol,Name,Number\r\nCL,CRUDE OIL,9\r\n  gc,GOLD,20\r\n");
    form->LastComm = true;
    form->LastStock = false;
    TMDIChild *c = OpenMarket("Gold", -1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->LNGseries->Count(), 0);
    script = [&](TfrmZarvo &z) {
        EXPECT_EQ(FromQString(z.windowTitle()),
                  "Zarvo Setup for  " + Format("%-20.20s", c->ChartName));
        EXPECT_TRUE(z.RadioButton1->isChecked());
        EXPECT_FALSE(z.RadioButton2->isChecked());
        EXPECT_EQ(FromQString(z.ListHeader->text()), "Commodities");
        EXPECT_EQ(z.OvcVirtualListBox1->count(), 46);
        EXPECT_EQ(FromQString(z.OvcVirtualListBox1->item(0)->text()), "30. AUSTRALIAN DOLLAR");
        EXPECT_EQ(Selected(z), "20. GOLD");
        EXPECT_EQ(c->Reference, 12); // written before OK
        EXPECT_FALSE(z.CheckBox6->isEnabled());
        EXPECT_TRUE(z.CheckBox4->isVisibleTo(&z));
        EXPECT_FALSE(form->LiveUpdates);
        Ok(z);
    };
    RunSetup();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(form->LiveUpdates);
    EXPECT_TRUE(c->ShowLNG && c->ShowMDM && c->ShowIMT);
    EXPECT_TRUE(c->Comm);
    EXPECT_FALSE(c->Forex);
    EXPECT_EQ(c->Reference, 12);
    // The command repainted the chart: the points are there.
    EXPECT_GT(c->LNGseries->Count(), 0);
    EXPECT_GT(c->IMTseries->Count(), 0);

    // The choice is kept with the chart.
    const std::string line = c->ChartName;
    Close(c);
    TMDIChild *again = Open(line);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Reference, 12);
    EXPECT_TRUE(again->Comm);
}

// The dialog opens with the focus on Look Up: Enter looks the symbol up again and neither
// opens a colour dialog nor closes the setup.
TEST_F(SetupDialogTest, EnterAtTheStartLooksUpTheSymbol)
{
    Put("clist.csv", "Symbol,Name,Number\r\nGC,GOLD,20\r\n");
    TMDIChild *c = OpenMarket("Gold", 12);
    ASSERT_NE(c, nullptr);
    int colourDialogs = 0;
    SetModalDialogHook([&](QDialog &d) {
        if (dynamic_cast<QColorDialog *>(&d)) {
            ++colourDialogs;
            return int(QDialog::Rejected);
        }
        auto *z = dynamic_cast<TfrmZarvo *>(&d);
        if (!z)
            return int(QDialog::Rejected);
        ++shown;
        z->show();
        z->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(z));
        EXPECT_EQ(z->focusWidget(), z->Button2);
        z->OvcVirtualListBox1->clearSelection();
        QTest::keyClick(z->windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(z->isVisible());
        EXPECT_EQ(Selected(*z), "20. GOLD");
        Ok(*z);
        z->hide();
        return z->result();
    });
    form->Menu("ZarvoSetup1")->Action()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(colourDialogs, 0);
    EXPECT_EQ(form->ImtColor, kImtColor);
}

// OK with a table of the chosen market missing: its repaint raises the "ZARVO I/O ERROR" box
// over the dialog. Box and dialog gone, the chart in front has the keyboard again: the next key
// moves its price box, without a click first.
TEST_F(SetupDialogTest, TheChartTakesTheKeyboardBackAfterTheIoErrorBoxOfOk)
{
    Put("clist.csv", "Symbol,Name,Number\r\nGC,GOLD,20\r\n");
    fs::remove(P("zarvo/FILE20.LNG"));
    TMDIChild *c = OpenMarket("Gold", -1);
    ASSERT_NE(c, nullptr);
    if (!form->Menu("PriceBox1")->Checked())
        form->Menu("PriceBox1")->Action()->trigger();
    // The box stands for the window system's: shown over the dialog, it takes the keyboard,
    // and as it goes no window is left with it.
    SetMessageBoxHook([this](const MessageBoxRequest &r) {
        boxes.push_back(r);
        QWidget box;
        box.setWindowTitle(ToQString(r.caption));
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        return IDOK;
    });
    script = [&](TfrmZarvo &z) {
        z.show();
        z.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&z));
        Ok(z);
        z.hide();
        QCoreApplication::processEvents();
    };
    RunSetup();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].text.find("ZARVO I/O ERROR"), std::string::npos);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == c || c->isAncestorOf(focus)));
    const int bar = c->PriceBoxBar;
    ASSERT_GT(bar, 0);
    QWindow *keyboard = QGuiApplication::focusWindow();
    ASSERT_TRUE(keyboard) << "no window has the keyboard";
    QTest::keyClick(keyboard, Qt::Key_Left);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->PriceBoxBar, bar - 1);
}

TEST_F(SetupDialogTest, TheStockGroupPathWithAStockItem)
{
    // Stock-group tables for group 42, made from the bundled commodity tables.
    for (const auto &[from, to] :
         std::vector<std::pair<std::string, std::string>>{{"FILE0.IMT", "I00.IMT"},
                                                          {"FILE0.MDM", "M00.MDM"},
                                                          {"FILE0.LNG", "S00.LNG"},
                                                          {"FILE20.IMT", "I42.IMT"},
                                                          {"FILE20.MDM", "M42.MDM"},
                                                          {"FILE20.LNG", "S42.LNG"}})
        fs::copy_file(P("zarvo/" + from), P("zarvo/" + to));
    // The symbol in another case, a quoted name holding a comma.
    Put("list.csv", "Symbol,Name,Number\r\nKSFT,Kestrel,17\r\n  nfrl,\"RAILROADS, INC\",42\r\n");
    form->LastComm = false;
    form->LastStock = true;
    TMDIChild *c = OpenMarket("Northfield Rail", -1, true);
    ASSERT_NE(c, nullptr);
    script = [&](TfrmZarvo &z) {
        EXPECT_TRUE(z.RadioButton2->isChecked());
        EXPECT_FALSE(z.RadioButton1->isChecked());
        EXPECT_EQ(FromQString(z.ListHeader->text()), "Stock Groups");
        EXPECT_EQ(z.OvcVirtualListBox1->count(), 69);
        EXPECT_EQ(Selected(z), "42. RAILROADS");
        Ok(z);
    };
    RunSetup();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_TRUE(c->Stock);
    EXPECT_FALSE(c->Comm);
    EXPECT_EQ(c->Reference, 42);
    EXPECT_EQ(c->CommodityNumber(), 142);
    EXPECT_TRUE(form->LastStock);
    EXPECT_FALSE(form->LastComm);
    // The points come from the group's tables.
    const auto mdm = Ask<MdmPoint>("MDM", 142, "142");
    ASSERT_EQ(mdm.status, 1);
    EXPECT_EQ(PlacedBars(c->MDMseries), ExpectedBars(c, mdm));
    EXPECT_FALSE(PlacedBars(c->MDMseries).empty());
    const auto lng = Ask<LngPoint>("LNG", 142, "142");
    EXPECT_EQ(PlacedBars(c->LNGseries), ExpectedBars(c, lng));
}

TEST_F(SetupDialogTest, OkWithoutARowTurnsTheTermsOff)
{
    Put("clist.csv", "Symbol,Name,Number\r\n");
    form->LastComm = true;
    TMDIChild *c = OpenMarket("Gold", -1);
    ASSERT_NE(c, nullptr);
    script = [&](TfrmZarvo &z) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Commodity Symbol  *GC*  not found");
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_LT(z.SelectedRow(), 0);
        boxes.clear();
        Ok(z);
    };
    RunSetup();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, " No Commodity or Stock Selected ");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_FALSE(c->ShowLNG || c->ShowMDM || c->ShowIMT);
    EXPECT_EQ(c->Reference, -1);
    EXPECT_EQ(c->UseShort, -1);
}

TEST_F(SetupDialogTest, ACurrencyRowAndTheColourPanels)
{
    TMDIChild *c = OpenMarket("Gold", 12);
    ASSERT_NE(c, nullptr);
    pickedColor = 0x00A0B0C0;
    script = [&](TfrmZarvo &z) {
        EXPECT_EQ(Selected(z), "20. GOLD"); // the chart's row
        EXPECT_EQ(z.PanelColor(z.LNGpanel), kLngColor);
        for (int i = 0; i < z.OvcVirtualListBox1->count(); ++i)
            if (FromQString(z.OvcVirtualListBox1->item(i)->text()) == "34. FOREX EU-US")
                z.OvcVirtualListBox1->setCurrentRow(i);
        QTest::mouseClick(z.IMTpanel, Qt::LeftButton);
        EXPECT_EQ(z.PanelColor(z.IMTpanel), pickedColor);
        EXPECT_EQ(form->ImtColor, kImtColor); // only OK hands the colours on
        z.CheckBox4->setChecked(true);
        Ok(z);
    };
    RunSetup();
    EXPECT_TRUE(c->Forex);
    // The bundled tables hold no currency pair: the repaint's request turns the terms off.
    EXPECT_EQ(c->Reference, -1);
    EXPECT_FALSE(c->ShowLNG);
    EXPECT_EQ(form->ImtColor, pickedColor);
    EXPECT_EQ(form->LngColor, kLngColor);
    EXPECT_TRUE(form->StdDevBars);
}

TEST_F(SetupDialogTest, TermCommandsSwitchOrAskForAMarket)
{
    TMDIChild *c = OpenMarket("Gold", 12);
    ASSERT_NE(c, nullptr);
    ASSERT_GT(c->LNGseries->Count(), 0);
    FindCommand("LongTerm1Click")->run(*form);
    EXPECT_FALSE(c->ShowLNG);
    EXPECT_EQ(c->LNGseries->Count(), 0);
    EXPECT_FALSE(form->Menu("LongTerm1")->Checked());
    FindCommand("LongTerm1Click")->run(*form);
    EXPECT_TRUE(c->ShowLNG);
    EXPECT_GT(c->LNGseries->Count(), 0);
    EXPECT_EQ(shown, 0);
    // Without a market the command opens the setup dialog instead of switching the term off.
    c->Reference = -1;
    script = [](TfrmZarvo &z) { z.reject(); };
    FindCommand("MediumTerm1Click")->run(*form);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(c->ShowMDM);
    // STD DEV bars for every chart.
    const bool before = form->StdDevBars;
    FindCommand("ShowSTDDEVBars1Click")->run(*form);
    EXPECT_NE(form->StdDevBars, before);
    EXPECT_EQ(form->Menu("ShowSTDDEVBars1")->Checked(), form->StdDevBars);
}

// Show STD DEV Bars switched on through its menu item over a chart that cannot show them says
// why and still switches; over a chart with long- and medium-term points that carry signs it
// draws and says nothing.
TEST_F(SetupDialogTest, ShowStdDevBarsSaysWhyAChartShowsNone)
{
    form->StdDevBars = false;
    TMDIChild *stock = OpenMarket("Brightwater Energy", -1, true);
    ASSERT_NE(stock, nullptr);
    QAction *item = form->Menu("ShowSTDDEVBars1")->Action();
    boxes.clear();
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->StdDevBars);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Show STD DEV Bars");
    EXPECT_NE(boxes[0].text.find("Brightwater Energy"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("industry group"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Zarvo Setup"), std::string::npos) << boxes[0].text;
    // Switching off says nothing.
    boxes.clear();
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->StdDevBars);
    EXPECT_TRUE(boxes.empty());

    Close(stock);

    // A chart with its market but neither term on is told to switch one on.
    TMDIChild *gold = OpenMarket("Gold", 12);
    ASSERT_NE(gold, nullptr);
    ASSERT_GT(gold->LNGseries->Count() + gold->MDMseries->Count(), 0);
    gold->ShowLNG = gold->ShowMDM = false;
    item->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Long Term or Medium Term"), std::string::npos) << boxes[0].text;
    item->trigger();
    gold->ShowLNG = gold->ShowMDM = true;
    const QImage plain = Paint(gold);

    // Its points carry no sign until an inversion mark is set: no window is drawn, and the
    // switch says why and how to give one.
    boxes.clear();
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->StdDevBars);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Show STD DEV Bars");
    EXPECT_NE(boxes[0].text.find("high or a low"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Set Point to High"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(Paint(gold), plain);
    item->trigger();
    EXPECT_FALSE(form->StdDevBars);

    // A long-term point set to a high through its pop-up menu gives the points signs.
    charting::TPointSeries *lng = gold->LNGseries;
    int p = -1;
    for (int i = 0; i < lng->Count() && p < 0; ++i)
        if (lng->XValue(i) > gold->Chart1->BottomAxis->Minimum() + 2 &&
            lng->XValue(i) < gold->Chart1->BottomAxis->Maximum() - 2)
            p = i;
    ASSERT_GE(p, 0);
    QTest::mouseClick(gold->Chart1, Qt::RightButton, {},
                      QPoint(lng->CalcXPos(p), lng->CalcYPos(p)));
    ASSERT_TRUE(gold->MyPopUpMenu->isVisible());
    gold->MyPopUpMenu->hide();
    gold->PointUp1->Click();
    const QImage marked = Paint(gold);

    // Now the Zarvo page's button draws the windows and says nothing.
    boxes.clear();
    QTest::mouseClick(form->Button("OvcSpeedButton37")->Button(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->StdDevBars);
    EXPECT_TRUE(form->Menu("ShowSTDDEVBars1")->Checked());
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_NE(Paint(gold), marked);
}

// A monthly chart places no medium-term points: a medium-term point set to a high on the daily
// chart gives the monthly one no STD DEV bars, and the switch says why.
TEST_F(SetupDialogTest, ShowStdDevBarsOnAMonthlyChartCountsOnlyItsLongTermPoints)
{
    form->StdDevBars = false;
    TMDIChild *gold = OpenMarket("Gold", 12);
    ASSERT_NE(gold, nullptr);
    gold->ShowLNG = gold->ShowMDM = true;
    Paint(gold);
    charting::TPointSeries *mdm = gold->MDMseries;
    int p = -1;
    for (int i = 0; i < mdm->Count() && p < 0; ++i)
        if (mdm->XValue(i) > gold->Chart1->BottomAxis->Minimum() + 2 &&
            mdm->XValue(i) < gold->Chart1->BottomAxis->Maximum() - 2)
            p = i;
    ASSERT_GE(p, 0);
    QTest::mouseClick(gold->Chart1, Qt::RightButton, {},
                      QPoint(mdm->CalcXPos(p), mdm->CalcYPos(p)));
    ASSERT_TRUE(gold->MyPopUpMenu->isVisible());
    gold->MyPopUpMenu->hide();
    gold->PointUp1->Click();
    ASSERT_EQ(gold->TpMenuTerm, timingview::Mdm);

    form->Menu("Monthly1")->Action()->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->MdiArea->activeSubWindow());
    auto *monthly = qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(monthly, nullptr);
    ASSERT_TRUE(monthly->Monthly);
    ASSERT_EQ(monthly->Reference, 12);
    Paint(monthly);
    EXPECT_EQ(monthly->MDMseries->Count(), 0);
    boxes.clear();
    form->Menu("ShowSTDDEVBars1")->Action()->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->StdDevBars);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Show STD DEV Bars");
    EXPECT_NE(boxes[0].text.find("monthly chart shows no medium-term points"), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Set Point to High"), std::string::npos) << boxes[0].text;

    // With its long-term points off as well, it is told which term a monthly chart shows.
    form->Menu("ShowSTDDEVBars1")->Action()->trigger();
    monthly->ShowLNG = false;
    boxes.clear();
    form->Menu("ShowSTDDEVBars1")->Action()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("monthly chart, which shows no medium-term"), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Long Term"), std::string::npos) << boxes[0].text;
}

} // namespace

TEST_F(SetupDialogTest, TheBundledLookUpFindsEverySampleFuturesMarket)
{
    // The program folder's own look-up table, as a trader starts with it.
    std::string bundled;
    ASSERT_TRUE(ReadWholeFile(VARNAK_BIN_DIR "/clist.csv", bundled));
    Put("clist.csv", bundled);
    form->LastComm = true;
    form->LastStock = false;
    for (const char *market : {"Soybeans", "Corn", "Wheat", "Gold", "Crude Oil", "S&P 500 Index",
                               "Treasury Bonds", "Japanese Yen"}) {
        TMDIChild *c = OpenMarket(market, -1);
        ASSERT_NE(c, nullptr) << market;
        script = [&](TfrmZarvo &z) {
            EXPECT_FALSE(Selected(z).empty()) << market;
            Ok(z);
        };
        RunSetup();
        EXPECT_TRUE(boxes.empty()) << market << ": " << (boxes.empty() ? "" : boxes[0].text);
        boxes.clear();
        // The row chosen has its rotation tables: the long-term points are placed.
        EXPECT_GT(c->LNGseries->Count(), 0) << market;
        Close(c);
    }
}

TEST_F(SetupDialogTest, TheBundledLookUpFindsEverySampleStocksIndustryGroup)
{
    std::string bundled;
    ASSERT_TRUE(ReadWholeFile(VARNAK_BIN_DIR "/list.csv", bundled));
    Put("list.csv", bundled);
    form->LastComm = false;
    form->LastStock = true;
    const std::pair<const char *, const char *> stocks[] = {
        {"Northfield Rail", "42. RAILROADS"},
        {"Brightwater Energy", "36. OIL, NAT GAS PROD"},
        {"Calder Mining", "32. METALS NONF-COAL"},
        {"Kestrel Software", " 7. BUSINESS DATA PROC"}};
    for (const auto &[stock, group] : stocks) {
        TMDIChild *c = OpenMarket(stock, -1, true);
        ASSERT_NE(c, nullptr) << stock;
        std::string selected;
        script = [&](TfrmZarvo &z) {
            selected = Selected(z);
            z.reject();
        };
        RunSetup();
        EXPECT_EQ(selected, group) << stock;
        boxes.clear();
        Close(c);
    }
}
