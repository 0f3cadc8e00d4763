// Study setup dialogs and line modes as the user meets them in the main window: each dialog
// opened by its study's menu item with Shift held, a bad number typed and OK clicked; a pane
// study switched off while its line mode shows the prompt.
#include "studies/TMyMOM.h"
#include "studies/dialogs/TfrmBollsetup.h"
#include "studies/dialogs/TfrmMAsetup.h"
#include "studies/dialogs/line_pane_dialogs.h"
#include "studies/dialogs/pane_setup_dialogs.h"
#include "studies/dialogs/stop_setup_dialogs.h"
#include "sysview/system_dialogs.h"
#include "tests/support/main_window_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <utility>

namespace
{
using fixture::Line;

struct SetupInWindow : fixture::MainWindowTest {
    const std::string line = Line("Test Item", "TST");
    SetupInWindow() { barCount = 120; }

    // The menu item chosen with Shift held: the setup path of a study command.
    void SetupThrough(const char *menu)
    {
        SetKeyOverrideForTesting(HeldKey::Shift, true);
        Trigger(menu);
        SetKeyOverrideForTesting(HeldKey::Shift, false);
    }
};

// The number field a row types into and the dialog's OK button.
using Controls = std::pair<QLineEdit *, QPushButton *>;
struct Row {
    const char *menu;
    std::function<Controls(QDialog &)> controls;
};
template <class T, class F> Row Of(const char *menu, F *T::*field)
{
    return {menu, [field](QDialog &d) -> Controls {
                auto *t = dynamic_cast<T *>(&d);
                if (!t)
                    return {nullptr, nullptr};
                return {t->*field, t->Button1};
            }};
}

TEST_F(SetupInWindow, ABadNumberKeepsTheDialogOpenWithWhatWasTypedUntilOkSucceeds)
{
    ASSERT_TRUE(Open(line));
    const Row rows[] = {
        Of("RSI1", &studies::TfrmRSIsetup::OvcNumberEdit1),
        Of("ADX1", &studies::TfrmADXsetup::OvcNumberEdit1),
        Of("DMI1", &studies::TfrmDMIsetup::OvcNumberEdit1),
        Of("MACD1", &studies::TfrmMACDsetup::OvcNumberEdit2),
        Of("CCI2", &studies::TfrmCCIsetup::OvcNumberEdit1),
        Of("Stocastic1", &studies::TfrmSTOsetup::OvcNumberEdit3),
        Of("momentumindex1", &studies::TfrmMOMsetup::OvcNumberEdit1),
        Of("MoneyFlowIndicator1", &studies::TfrmMFIsetup::OvcNumberEdit1),
        Of("Parabolic1", &studies::TfrmPARAsetup::OvcPictureField1),
        Of("Volitility1", &studies::TfrmVOLITsetup::OvcSimpleField2),
        Of("MovingAverage11", &TfrmMAsetup::OvcNumberEdit1),
        Of("BollingerBands1", &TfrmBollsetup::OvcNumberEdit1),
        Of("SwingSystem1", &TfrmSWINGSetup::Edit1),
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.menu);
        bool answered = false;
        dialogs.push_back([&](QDialog &d) {
            const auto [field, ok] = row.controls(d);
            if (!field || !ok) {
                ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            answered = true;
            d.show();
            QCoreApplication::processEvents();
            const QString good = field->text();
            boxes.clear();
            field->setText(QStringLiteral("4x"));
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(boxes.size(), 1u);
            if (!boxes.empty()) {
                EXPECT_NE(boxes[0].text.find("'4x' is not a valid"), std::string::npos)
                    << boxes[0].text;
            }
            EXPECT_TRUE(d.isVisible());
            EXPECT_NE(d.result(), int(QDialog::Accepted));
            EXPECT_EQ(field->text(), QStringLiteral("4x"));
            // Corrected, the same OK stores and closes.
            field->setText(good);
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_FALSE(d.isVisible());
            return d.result();
        });
        SetupThrough(row.menu);
        EXPECT_TRUE(answered);
        dialogs.clear();
    }
}

TEST_F(SetupInWindow, SwitchingThePaneStudyOffTakesItsLineModePromptAlong)
{
    TMDIChild *c = Open(line);
    ASSERT_TRUE(c);
    Trigger("momentumindex1");
    ASSERT_TRUE(c->MomentumOn && c->MyMOM);
    Answer<studies::TfrmMOMsetup>([](studies::TfrmMOMsetup &d) {
        QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        return d.result();
    });
    SetupThrough("momentumindex1");
    ASSERT_TRUE(c->ChartTool2->Active());
    EXPECT_EQ(c->ChartTool2->Text(), "Momentum Draw Trend Lines    ");

    Trigger("momentumindex1");
    EXPECT_FALSE(c->MomentumOn);
    EXPECT_FALSE(c->ChartTool2->Active());
    // The chart takes the other modes again: the trend-line command is not refused.
    boxes.clear();
    Trigger("TrendLines1");
    EXPECT_TRUE(c->TrendLinesOn);
    EXPECT_EQ(c->ChartTool2->Text(), "Draw Trend Lines    ");
}

} // namespace
