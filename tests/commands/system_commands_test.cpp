// The Systems commands and the two system dialogs, driven through the main window's menu
// actions on charts it opened, the dialogs answered through the modal hook.
#include "chart/TMDIChild.h"
#include "chart/TMyCandleSeries.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "sysview/TMyDDSsystem.h"
#include "sysview/TMySWING.h"
#include "sysview/TMyTCIsystem.h"
#include "sysview/system_dialogs.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/program_test.h"
#include "tests/support/tradesys_library.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using fixture::Line;

template <class T> T *Child(QDialog &d, const char *name)
{
    return d.findChild<T *>(QString::fromLatin1(name));
}

struct SystemCommands : fixture::MainWindowTest {
    SystemCommands()
    {
        barCount = 120;
        chartSize = {900, 500};
        soleComboItem = true;
    }
    std::string Read(const TMDIChild &c, const char *key)
    {
        TIniFile ini(c.ChartFilePath(c.SymbolFile, c.PeriodSuffix));
        return ini.ReadString(c.IniSection, key, "<none>");
    }
    static int SetLimitAndOk(QDialog &d, const char *text)
    {
        Child<QLineEdit>(d, "Edit1")->setText(QString::fromLatin1(text));
        QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
        return d.result();
    }
};

TEST_F(SystemCommands, SystemTogglesKeepTheLibrarySystemsApart)
{
    TMDIChild *c = Open(Line("Light Crude Oil", "CL"));
    ASSERT_NE(c, nullptr);
    struct Step {
        const char *item;
        bool jolv, zarvo, para, tci;
    };
    // Each library system turns the other off and the TCI colouring on; turning one off leaves
    // the colouring on. The parabolic variant brings Zarvo Plus and the parabolic study with
    // it, and takes both away again.
    const Step steps[] = {
        {"JolvSystem1", true, false, false, true},
        {"ZarvoPlus2", false, true, false, true},
        {"JolvSystem1", true, false, false, true},
        {"JolvSystem1", false, false, false, true},
        {"ParabolicZarvo1", false, true, true, true},
        {"ParabolicZarvo1", false, false, false, true},
        {"TCI2", false, false, false, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.item);
        Trigger(s.item);
        EXPECT_EQ(c->JolvOn, s.jolv);
        EXPECT_EQ(c->ZarvoPlusOn, s.zarvo);
        EXPECT_EQ(c->UseParaZarvoP, s.para);
        EXPECT_EQ(c->PARAOn, s.para);
        EXPECT_EQ(c->TCIOn, s.tci);
        EXPECT_EQ(c->CursorBar, -1);
    }
    // The TCI system switches the colouring on with it and leaves it on when switched off.
    Trigger("TCISystem1");
    EXPECT_TRUE(c->TCIsystemOn && c->MyTCIsystem && c->TCIOn);
    EXPECT_EQ(c->TciSystemResult.Rank, 22);
    Trigger("TCISystem1");
    EXPECT_FALSE(c->TCIsystemOn || c->MyTCIsystem);
    EXPECT_TRUE(c->TCIOn);

    // The projection builds its candles at once and drops them when switched off.
    Trigger("JolvProjection2");
    EXPECT_TRUE(c->JolvProjectionOn);
    EXPECT_GT(c->JolvPro->Count(), 0);
    Trigger("JolvProjection2");
    EXPECT_FALSE(c->JolvProjectionOn);
    EXPECT_EQ(c->JolvPro->Count(), 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(SystemCommands, TciColourDialogChangesTheColoursAtOnce)
{
    TMDIChild *c = Open(Line("Light Crude Oil", "CL"));
    ASSERT_NE(c, nullptr);
    TciUpColor = 0x123456;
    TciDownColor = 0x654321;
    // Up panel: a colour chosen in the colour dialog (shown from inside the TCI dialog); then
    // "&Default"; then the window's close box.
    dialogs.push_back([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "TCI setup");
        QTest::mouseClick(Child<QPushButton>(d, "Panel1"), Qt::LeftButton);
        EXPECT_EQ(TciUpColor, 0x00FF00);
        QTest::mouseClick(Child<QPushButton>(d, "Button2"), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    dialogs.push_back([](QDialog &d) {
        auto *colours = qobject_cast<QColorDialog *>(&d);
        EXPECT_NE(colours, nullptr);
        if (colours)
            colours->setCurrentColor(QColor(0, 255, 0));
        return int(QDialog::Accepted);
    });
    SetKeyOverrideForTesting(HeldKey::Shift, true);
    Trigger("TCI2");
    ClearKeyOverrides();
    EXPECT_EQ((std::vector<std::string>{"frmTCIsetup", "ColorDialog"}), shown);
    EXPECT_EQ(TciUpColor, 16711680);
    EXPECT_EQ(TciDownColor, 255);
    // With Shift the colouring itself stays as it was.
    EXPECT_FALSE(c->TCIOn);
}

TEST_F(SystemCommands, SwingDialogWritesTheChartBeingCalculated)
{
    TMDIChild *a = Open(Line("Alpha Market", "AA"));
    TMDIChild *b = Open(Line("Beta Market", "BB"));
    ASSERT_TRUE(a && b);
    // B is in front; A is calculated without a limit and asks for it.
    dialogs.push_back([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "SWING System Setup");
        EXPECT_EQ(Child<QLineEdit>(d, "Edit1")->text(), "1.0000");
        return SetLimitAndOk(d, "2.5");
    });
    a->SWINGOn = true;
    a->RecalcChart(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"frmSWINGSetup"});
    EXPECT_EQ(Read(*a, "SwingLIMIT"), "2.5");
    EXPECT_EQ(Read(*b, "SwingLIMIT"), "<none>");
    ASSERT_TRUE(a->MySWING);
    EXPECT_EQ(a->MySWING->SwingLimit, 2.5);
    // With its limit stored the next calculation asks nothing.
    a->RecalcChart(nullptr);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(SystemCommands, SwingSetupThroughTheCommand)
{
    TMDIChild *c = Open(Line("Beta Market", "BB"));
    ASSERT_NE(c, nullptr);
    SetKeyOverrideForTesting(HeldKey::Shift, true);

    // The limit goes through a 32-bit float; the colours and the box to the settings file.
    dialogs.push_back([](QDialog &d) {
        Child<QCheckBox>(d, "CheckBox1")->click();
        return SetLimitAndOk(d, "0.1");
    });
    Trigger("SwingSystem1");
    EXPECT_EQ(Read(*c, "SwingLIMIT"), "0.100000001490116");
    {
        TIniFile settings(ProgramFile(form->SettingsIniName));
        EXPECT_EQ(settings.ReadString("SWING", "Color1", ""), "65280");
        EXPECT_EQ(settings.ReadString("SWING", "Color3", ""), "16777215");
        EXPECT_FALSE(settings.ReadBool("SWING", "DispEntryLine", true));
    }

    // Shown again as 0.1000; "&Reset" gives back the three colours only.
    dialogs.push_back([](QDialog &d) {
        EXPECT_EQ(Child<QLineEdit>(d, "Edit1")->text(), "0.1000");
        EXPECT_FALSE(Child<QCheckBox>(d, "CheckBox1")->isChecked());
        auto *dialog = dynamic_cast<TfrmSWINGSetup *>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->Panel1->SetColor(1);
        dialog->Panel3->SetColor(3);
        Child<QLineEdit>(d, "Edit1")->setText("7");
        QTest::mouseClick(Child<QPushButton>(d, "Button2"), Qt::LeftButton);
        EXPECT_EQ(dialog->Panel1->Color(), 65280);
        EXPECT_EQ(dialog->Panel3->Color(), 16777215);
        EXPECT_EQ(Child<QLineEdit>(d, "Edit1")->text(), "7");
        return int(QDialog::Rejected);
    });
    Trigger("SwingSystem1");
    EXPECT_EQ(Read(*c, "SwingLIMIT"), "0.100000001490116");

    // A limit that is not a number: an error box, nothing written.
    dialogs.push_back([](QDialog &d) { return SetLimitAndOk(d, "abc"); });
    boxes.clear();
    Trigger("SwingSystem1");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Read(*c, "SwingLIMIT"), "0.100000001490116");
    // A limit move is a size: one below 0 is refused by name, the dialog kept open with it.
    for (const char *negative : {"-5", "-0.0001"}) {
        SCOPED_TRACE(negative);
        bool stillOpen = false;
        dialogs.push_back([&](QDialog &d) {
            d.show();
            SetLimitAndOk(d, negative);
            stillOpen = d.isVisible();
            EXPECT_EQ(Child<QLineEdit>(d, "Edit1")->text().toStdString(), negative);
            return int(QDialog::Rejected);
        });
        boxes.clear();
        Trigger("SwingSystem1");
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("LIMIT in points: ", 0), 0u) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("between 0 and"), std::string::npos) << boxes[0].text;
        EXPECT_EQ(Read(*c, "SwingLIMIT"), "0.100000001490116");
    }
    ClearKeyOverrides();

    // Without Shift the command switches the system: on with the stored limit, then off.
    Trigger("SwingSystem1");
    EXPECT_TRUE(c->SWINGOn);
    ASSERT_TRUE(c->MySWING);
    EXPECT_FLOAT_EQ(static_cast<float>(c->MySWING->SwingLimit), 0.1f);
    Trigger("SwingSystem1");
    EXPECT_FALSE(c->SWINGOn || c->MySWING);

    // A negative limit left in the file by hand is no limit: the system asks for one, the
    // dialog proposing 1.
    TIniFile(c->ChartFilePath(c->SymbolFile, c->PeriodSuffix))
        .WriteString(c->IniSection, "SwingLIMIT", "-5");
    std::string proposed;
    dialogs.push_back([&](QDialog &d) {
        proposed = Child<QLineEdit>(d, "Edit1")->text().toStdString();
        return SetLimitAndOk(d, "5");
    });
    shown.clear();
    Trigger("SwingSystem1");
    EXPECT_EQ(shown, std::vector<std::string>{"frmSWINGSetup"});
    EXPECT_EQ(proposed, "1.0000");
    ASSERT_TRUE(c->SWINGOn && c->MySWING);
    EXPECT_EQ(c->MySWING->SwingLimit, 5);
}

TEST_F(SystemCommands, ARightClickOnASwingPointOpensTheSwingSetup)
{
    TMDIChild *c = Open(Line("Beta Market", "BB"));
    ASSERT_NE(c, nullptr);
    dialogs.push_back([](QDialog &d) { return SetLimitAndOk(d, "0.5"); });
    Trigger("SwingSystem1");
    ASSERT_TRUE(c->SWINGOn && c->MySWING);
    const TMySWING &sw = *c->MySWING;
    ASSERT_GT(sw.SarPoints->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        c->Chart1->Repaint();
        QCoreApplication::processEvents();
    }
    const int p = sw.SarPoints->Count() / 2;
    const QPoint at(sw.SarPoints->CalcXPos(p), sw.SarPoints->CalcYPos(p));

    // The setup opens with the setup flag raised, so that it edits and does not switch the
    // system; the flag is lowered after, and the system stays on.
    int flagWhileOpen = -1;
    dialogs.push_back([&](QDialog &) {
        flagWhileOpen = form->SetupFlag;
        return int(QDialog::Rejected);
    });
    shown.clear();
    boxes.clear();
    QTest::mouseClick(c->Chart1, Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, std::vector<std::string>{"frmSWINGSetup"});
    EXPECT_EQ(flagWhileOpen, 1);
    EXPECT_EQ(form->SetupFlag, 0);
    EXPECT_TRUE(c->SWINGOn && c->MySWING);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SystemCommands, ProjectionColourIsStoredAndRebuildsTheProjections)
{
    TMDIChild *c = Open(Line("Light Crude Oil", "CL"));
    ASSERT_NE(c, nullptr);
    Trigger("JolvProjection2");
    ASSERT_GT(c->JolvPro->Count(), 0);
    dialogs.push_back([](QDialog &d) {
        if (auto *colours = qobject_cast<QColorDialog *>(&d))
            colours->setCurrentColor(QColor(0, 0, 255));
        return int(QDialog::Accepted);
    });
    SetKeyOverrideForTesting(HeldKey::Shift, true);
    Trigger("JolvProjection2");
    ClearKeyOverrides();
    EXPECT_EQ(form->JolvProColor, 0xFF0000);
    EXPECT_TRUE(c->JolvProjectionOn);
    EXPECT_EQ(c->JolvPro->SeriesColor(), 0xFF0000);
    TIniFile settings(ProgramFile(form->SettingsIniName));
    EXPECT_EQ(settings.ReadInteger("COLORS", "JolvProColor", 0), 0xFF0000);
}

// The sample Gold market read by the CSI reader, the library systems of the real tradesys.so,
// and the DDS system picked on the low of 3 December 2026, all switched as the user switches
// them: the Studies menu items, their speed buttons and the keys.
struct SystemMenus : fixture::MainWindowTest {
    HMODULE lib = nullptr;
    TMDIChild *c = nullptr;

    SystemMenus() { chartSize = {1100, 650}; }
    void SetUp() override
    {
        fixture::MainWindowTest::SetUp();
        ASSERT_FALSE(HasFailure());
        QFile::copy(QStringLiteral(VARNAK_BIN_DIR "/rdqmast.so"),
                    QString::fromStdString(ProgramFile("rdqmast.so")));
        DataType = 0;
        form->BindReader();
        ASSERT_NE(ReaderTable.ReadMaster, nullptr);
        DataFolder = VARNAK_BIN_DIR "/Data/";
        form->LoadItemList();
        lib = fixture::BindTradesys();
        ASSERT_NE(lib, nullptr);
        std::string gold;
        for (const std::string &l : form->ItemList->Lines())
            if (l.rfind("Gold", 0) == 0)
                gold = l;
        ASSERT_FALSE(gold.empty());
        c = Open(gold);
        ASSERT_NE(c, nullptr);
        if (!M("PriceBox1").Checked())
            Trigger("PriceBox1");
        ASSERT_TRUE(M("PriceBox1").Checked());
        boxes.clear();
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
    void Paint()
    {
        for (int i = 0; i < 2; ++i) {
            c->Chart1->Repaint();
            QCoreApplication::processEvents();
        }
    }
    void Key(Qt::Key key)
    {
        c->Chart1->setFocus();
        QTest::keyClick(c->Chart1, key);
        QCoreApplication::processEvents();
    }
    void DdsAfterPeriodChanges(bool paraBefore);
    void Click(const char *button)
    {
        QTest::mouseClick(B(button).Button(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // R, then a click a quarter up the bar of the 3 December low.
    void PickDds()
    {
        Key(Qt::Key_R);
        ASSERT_TRUE(c->DDSPick);
        Paint();
        int bar = -1;
        const int day = int(EncodeDate(2026, 12, 3));
        for (int i = 0; i < c->Bars->Count(); ++i)
            if (!c->Bars->XLabel(i).empty() && std::stoi(c->Bars->XLabel(i)) == day)
                bar = i;
        ASSERT_GT(bar, 9);
        const double low = c->Bars->LowValues[bar], high = c->Bars->HighValues[bar];
        const QPoint p(c->Chart1->BottomAxis->CalcXPosValue(bar),
                       c->Chart1->RightAxis->CalcYPosValue(low + (high - low) / 4));
        QTest::mouseClick(c->Chart1, Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
    }
    // What the chart computes, read where the user reads it: the systems' lines of the price
    // box, and the DDS points on the chart.
    struct Running {
        bool jolv, zarvo, para, dds;
    };
    Running Computed()
    {
        Paint();
        const std::string box = c->ChartTool5->Text();
        const bool dds = c->MyDDSsystem && c->MyDDSsystem->Arrows->Count() > 0;
        return {box.find("   JOLV") != std::string::npos,
                box.find("   ZARVO +") != std::string::npos,
                box.find("PARA ZARVO +") != std::string::npos,
                dds && box.find("DDS Stop") != std::string::npos};
    }
    // Every item and button of the systems shows what runs, and a live item can act.
    void ExpectMenusShow(const Running &r)
    {
        EXPECT_FALSE(r.jolv && (r.zarvo || r.para)) << "both library systems computed";
        const struct {
            const char *item, *button;
            bool on;
        } shown[] = {{"JolvSystem1", "OvcSpeedButton23", r.jolv},
                     {"ZarvoPlus2", "OvcSpeedButton24", r.zarvo},
                     {"ParabolicZarvo1", "OvcSpeedButton38", r.para},
                     {"DDSSystem1", "OvcSpeedButton35", r.dds}};
        for (const auto &s : shown) {
            EXPECT_EQ(M(s.item).Checked(), s.on) << s.item;
            EXPECT_EQ(B(s.button).Bold(), s.on) << s.button;
        }
        EXPECT_TRUE(M("JolvSystem1").Enabled());
        EXPECT_EQ(M("ZarvoPlus2").Enabled(), !r.dds && !r.para);
        EXPECT_EQ(M("ParabolicZarvo1").Enabled(), !r.dds && !r.zarvo);
        // An item shows as its button does.
        EXPECT_EQ(M("ZarvoPlus2").Enabled(), B("OvcSpeedButton24").Enabled());
        EXPECT_EQ(M("ParabolicZarvo1").Enabled(), B("OvcSpeedButton38").Enabled());
        // Select Point 5 starts the system only while none runs; Clear DDS Points ends it.
        EXPECT_EQ(M("SelectPoint51").Enabled(), !r.dds);
        EXPECT_EQ(M("ClearDDSPoints1").Enabled(), r.dds);
    }
};

enum class Sys { Jolv, Zarvo, Para, Dds };

const char *Name(Sys s)
{
    switch (s) {
    case Sys::Jolv:
        return "Jolv System";
    case Sys::Zarvo:
        return "Zarvo Plus";
    case Sys::Para:
        return "Para Zarvo Plus";
    case Sys::Dds:
        return "DDS";
    }
    return "";
}

// Each pair of the four systems switched in each order, and each switched again: after every
// step the items' checks, looks and enabled states are what the chart computes.
TEST_F(SystemMenus, EveryPairOfSystemsInEachOrderShowsWhatRuns)
{
    // The ways the user switches them: Jolv by its menu item, Zarvo Plus by its speed button,
    // Para Zarvo Plus by its key P, the DDS by R and a click, and off by E.
    auto toggle = [&](Sys s) {
        switch (s) {
        case Sys::Jolv:
            Trigger("JolvSystem1");
            break;
        case Sys::Zarvo:
            Click("OvcSpeedButton24");
            break;
        case Sys::Para:
            Key(Qt::Key_P);
            break;
        case Sys::Dds:
            if (c->DDSOn)
                Key(Qt::Key_E);
            else if (M("SelectPoint51").Enabled())
                PickDds();
            break;
        }
    };
    const Sys all[] = {Sys::Jolv, Sys::Zarvo, Sys::Para, Sys::Dds};
    for (Sys a : all)
        for (Sys b : all) {
            if (a == b)
                continue;
            for (Sys step : {a, b, a, b}) {
                SCOPED_TRACE(std::string(Name(a)) + " and " + Name(b) + ": " + Name(step));
                toggle(step);
                ExpectMenusShow(Computed());
            }
            // Everything off again, by what the menus offer.
            if (c->DDSOn)
                Key(Qt::Key_E);
            if (M("ParabolicZarvo1").Checked())
                Key(Qt::Key_P);
            if (M("ZarvoPlus2").Checked())
                Click("OvcSpeedButton24");
            if (M("JolvSystem1").Checked())
                Trigger("JolvSystem1");
            const Running r = Computed();
            ASSERT_FALSE(r.jolv || r.zarvo || r.para || r.dds)
                << Name(a) << " and " << Name(b) << ": " << c->ChartTool5->Text();
            ExpectMenusShow(r);
        }
}

// Under the DDS system Zarvo Plus is its stop: its item is greyed as its button is, so that the
// stop cannot be taken away from the points it belongs to; E takes both away.
TEST_F(SystemMenus, UnderTheDdsZarvoPlusIsGreyedAndItsStopStays)
{
    PickDds();
    ASSERT_TRUE(c->DDSOn && c->ZarvoPlusOn);
    Running r = Computed();
    ASSERT_TRUE(r.dds);
    EXPECT_FALSE(M("ZarvoPlus2").Checked());
    EXPECT_FALSE(M("ZarvoPlus2").Enabled());
    EXPECT_FALSE(B("OvcSpeedButton24").Enabled());
    Trigger("ZarvoPlus2");
    Key(Qt::Key_P);
    r = Computed();
    EXPECT_TRUE(r.dds) << c->ChartTool5->Text();
    EXPECT_TRUE(c->ZarvoPlusOn);
    // Jolv beside the DDS leaves the DDS stop.
    Trigger("JolvSystem1");
    r = Computed();
    EXPECT_TRUE(r.jolv && r.dds) << c->ChartTool5->Text();
    ExpectMenusShow(r);
    Trigger("JolvSystem1");
    Key(Qt::Key_E);
    r = Computed();
    EXPECT_FALSE(r.dds || r.zarvo || r.para || r.jolv) << c->ChartTool5->Text();
    EXPECT_FALSE(c->ZarvoPlusOn || c->UseParaZarvoP || c->DDSOn);
    ExpectMenusShow(r);
    // Zarvo Plus is the user's again.
    Click("OvcSpeedButton24");
    r = Computed();
    EXPECT_TRUE(r.zarvo) << c->ChartTool5->Text();
    ExpectMenusShow(r);
}

// Para Zarvo Plus after the Jolv system switches it off; Jolv after Para Zarvo Plus switches
// the variant off with its parabolic: one library system at a time, and nothing left checked
// that does not run.
TEST_F(SystemMenus, ParaZarvoPlusAndJolvTakeTurns)
{
    Trigger("JolvSystem1");
    Key(Qt::Key_P);
    Running r = Computed();
    EXPECT_TRUE(r.para && !r.jolv) << c->ChartTool5->Text();
    EXPECT_FALSE(c->JolvOn);
    ExpectMenusShow(r);
    Trigger("JolvSystem1");
    r = Computed();
    EXPECT_TRUE(r.jolv && !r.para && !r.zarvo) << c->ChartTool5->Text();
    EXPECT_FALSE(c->UseParaZarvoP || c->PARAOn || c->ZarvoPlusOn);
    ExpectMenusShow(r);
    Trigger("JolvSystem1");
    r = Computed();
    EXPECT_FALSE(r.jolv || r.para || r.zarvo) << c->ChartTool5->Text();
    ExpectMenusShow(r);
    EXPECT_FALSE(M("ParabolicZarvo1").Checked());
    EXPECT_FALSE(B("OvcSpeedButton38").Bold());
}

} // namespace

// A DDS run on the daily chart brings Zarvo Plus and the volatility study with it, also in
// place of Para Zarvo Plus switched on before it; the weekly and monthly charts that period
// changes open have none of them, in their menus, their buttons or their files, and the daily
// chart comes back with its DDS run.
TEST_F(SystemMenus, APeriodChangeLeavesNoSystemTheDdsBroughtOn)
{
    const std::string gold =
        FromQString(qobject_cast<QMdiSubWindow *>(c->parentWidget())->windowTitle());
    for (const bool paraBefore : {true, false}) {
        SCOPED_TRACE(paraBefore ? "Para Zarvo Plus on before the DDS" : "nothing on before");
        if (!paraBefore) {
            // The Gold chart again, as it was before the first case.
            form->MdiArea->closeAllSubWindows();
            QCoreApplication::processEvents();
            for (const char *file : {"GC.INI", "GC~W.INI", "GC~M.INI"})
                DeleteFile(ProgramFile(file));
            c = Open(gold);
            ASSERT_NE(c, nullptr);
        }
        ASSERT_NO_FATAL_FAILURE(DdsAfterPeriodChanges(paraBefore));
    }
}

void SystemMenus::DdsAfterPeriodChanges(bool paraBefore)
{
    if (paraBefore) {
        Key(Qt::Key_P);
        ASSERT_TRUE(c->UseParaZarvoP && c->ZarvoPlusOn && c->PARAOn);
    }
    PickDds();
    ASSERT_TRUE(c->DDSOn && c->ZarvoPlusOn && c->VOLITOn);
    EXPECT_FALSE(c->UseParaZarvoP || c->PARAOn);
    const std::string symbol = c->SymbolFile, section = c->IniSection;
    auto change = [&](Qt::Key key) {
        boxes.clear();
        c->Chart1->setFocus();
        QTest::keyClick(c->Chart1, key, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        c = qobject_cast<TMDIChild *>(form->MdiArea->activeSubWindow()->widget());
        ASSERT_NE(c, nullptr);
        Paint();
    };
    for (Qt::Key key : {Qt::Key_W, Qt::Key_M}) {
        SCOPED_TRACE(key == Qt::Key_W ? "weekly" : "monthly");
        change(key);
        ASSERT_TRUE(key == Qt::Key_W ? c->Weekly : c->Monthly);
        EXPECT_FALSE(c->DDSOn || c->ZarvoPlusOn || c->VOLITOn || c->MyVOLIT);
        EXPECT_FALSE(c->UseParaZarvoP || c->PARAOn);
        for (const char *item :
             {"ZarvoPlus2", "DDSSystem1", "Volitility1", "Volitility2", "ParabolicZarvo1"})
            EXPECT_FALSE(M(item).Checked()) << item;
        EXPECT_FALSE(B("OvcSpeedButton24").Bold());
        EXPECT_EQ(c->ChartTool5->Text().find("ZARVO"), std::string::npos);
        for (const MessageBoxRequest &b : boxes)
            ADD_FAILURE() << b.caption << ": " << b.text;
    }
    // The weekly chart's file, written by the change to monthly, keeps none of them.
    {
        TIniFile weekly(c->ChartFilePath(symbol, "~W"));
        for (const char *key : {"ZARVOPLUS", "VOLIT", "DDS", "UseParaZarvoP", "PARA"})
            EXPECT_FALSE(weekly.ReadBool(section, key, true)) << key;
    }
    change(Qt::Key_D);
    ASSERT_TRUE(c->Daily);
    EXPECT_TRUE(c->DDSOn && c->ZarvoPlusOn && c->VOLITOn);
}
