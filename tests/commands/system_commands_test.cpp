// The Systems commands and the two system dialogs, driven through the main window's menu
// actions on charts it opened, the dialogs answered through the modal hook.
#include "chart/TMDIChild.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/keystate.h"
#include "core/stringlist.h"
#include "shell/data_types.h"
#include "shell/globals.h"
#include "shell/main_form.h"
#include "sysview/TMySWING.h"
#include "sysview/TMyTCIsystem.h"
#include "sysview/system_dialogs.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/program_test.h"
#include "ui/menu.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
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
    ClearKeyOverrides();

    // Without Shift the command switches the system: on with the stored limit, then off.
    Trigger("SwingSystem1");
    EXPECT_TRUE(c->SWINGOn);
    ASSERT_TRUE(c->MySWING);
    EXPECT_FLOAT_EQ(static_cast<float>(c->MySWING->SwingLimit), 0.1f);
    Trigger("SwingSystem1");
    EXPECT_FALSE(c->SWINGOn || c->MySWING);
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

} // namespace
