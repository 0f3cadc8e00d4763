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
#include "ui/application.h"

#include <QApplication>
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

// A field of a setup dialog, by the name its message gives it, and a bad text for it with the
// end of the message it gives.
struct FieldRow {
    const char *menu;
    std::function<Controls(QDialog &)> controls;
    std::string name;
    std::string bad = "4x";
    std::string reason = "";
};
template <class T, class F>
FieldRow FieldOf(const char *menu, F *T::*field, std::string name, std::string bad = "4x",
                 std::string reason = "")
{
    return {menu, Of(menu, field).controls, std::move(name), std::move(bad), std::move(reason)};
}

// Every number field of every setup dialog: a bad value is named by the field's label in an
// error box under the program's title, and the field takes the focus with its text selected;
// the dialog stays open with what was typed until a corrected OK stores and closes it. The
// moving-average period of 0 and a parabolic increment or initial value above the maximum are
// refused as bad values too.
TEST_F(SetupInWindow, ABadNumberNamesItsFieldAndKeepsTheDialogOpenUntilOkSucceeds)
{
    ASSERT_TRUE(Open(line));
    const std::string ceiling = "Value must not exceed the Maximum (0.2)";
    const FieldRow rows[] = {
        FieldOf("RSI1", &studies::TfrmRSIsetup::OvcNumberEdit1, "RSI period"),
        FieldOf("ADX1", &studies::TfrmADXsetup::OvcNumberEdit1, "DMI period"),
        FieldOf("DMI1", &studies::TfrmDMIsetup::OvcNumberEdit1, "DMI period"),
        FieldOf("MACD1", &studies::TfrmMACDsetup::OvcNumberEdit1, "Fast MA"),
        FieldOf("MACD1", &studies::TfrmMACDsetup::OvcNumberEdit2, "Slow MA"),
        FieldOf("CCI2", &studies::TfrmCCIsetup::OvcNumberEdit1, "CCI period"),
        FieldOf("CCI2", &studies::TfrmCCIsetup::OvcNumberEdit2, "MA Period"),
        FieldOf("Stocastic1", &studies::TfrmSTOsetup::OvcNumberEdit1, "Period", ""),
        FieldOf("Stocastic1", &studies::TfrmSTOsetup::OvcNumberEdit2, "%K Smoothing Period"),
        FieldOf("Stocastic1", &studies::TfrmSTOsetup::OvcNumberEdit3, "%D Smoothing Period"),
        FieldOf("momentumindex1", &studies::TfrmMOMsetup::OvcNumberEdit1, "Momentum  period"),
        FieldOf("MoneyFlowIndicator1", &studies::TfrmMFIsetup::OvcNumberEdit1, "MFI period"),
        FieldOf("Parabolic1", &studies::TfrmPARAsetup::OvcPictureField1, "Maximum", ""),
        FieldOf("Parabolic1", &studies::TfrmPARAsetup::OvcPictureField2, "Increment", "2",
                ceiling),
        FieldOf("Parabolic1", &studies::TfrmPARAsetup::OvcPictureField3, "Initial", "0.5",
                ceiling),
        FieldOf("Parabolic1", &studies::TfrmPARAsetup::OvcPictureField2, "Increment", "100",
                "Value must be between 0.01 and 99.99"),
        FieldOf("Volitility1", &studies::TfrmVOLITsetup::OvcSimpleField1, "Constant"),
        FieldOf("Volitility1", &studies::TfrmVOLITsetup::OvcSimpleField2, "Period"),
        FieldOf("MovingAverage11", &TfrmMAsetup::OvcNumberEdit1, "MA Period"),
        FieldOf("MovingAverage31", &TfrmMAsetup::OvcNumberEdit1, "MA Period", "0",
                "Value must be between 1 and 9999"),
        FieldOf("MovingAverage11", &TfrmMAsetup::Edit1, "Band Width %"),
        FieldOf("MovingAverage11", &TfrmMAsetup::OvcNumberEdit3, "Displacement"),
        FieldOf("BollingerBands1", &TfrmBollsetup::OvcNumberEdit1, "Bollinger Period"),
        FieldOf("BollingerBands1", &TfrmBollsetup::OvcNumberEdit2, "Bollinger Width"),
        FieldOf("KeltnerChannel1", &TfrmKeltnersetup::OvcNumberEdit1, "Keltner Period"),
        FieldOf("KeltnerChannel1", &TfrmKeltnersetup::OvcNumberEdit2, "Keltner Width"),
        FieldOf("SwingSystem1", &TfrmSWINGSetup::Edit1, "LIMIT in points"),
    };
    for (const FieldRow &row : rows) {
        SCOPED_TRACE(std::string(row.menu) + " " + row.name + " '" + row.bad + "'");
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
            ok->setFocus();
            boxes.clear();
            field->setText(QString::fromStdString(row.bad));
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(boxes.size(), 1u);
            if (!boxes.empty()) {
                const std::string reason =
                    row.reason.empty() ? "'" + row.bad + "' is not a valid" : row.reason;
                EXPECT_EQ(boxes[0].text.rfind(row.name + ": " + reason, 0), 0u) << boxes[0].text;
                EXPECT_EQ(boxes[0].caption, ApplicationTitle());
            }
            EXPECT_EQ(d.focusWidget(), field);
            EXPECT_EQ(field->selectedText(), QString::fromStdString(row.bad));
            EXPECT_TRUE(d.isVisible());
            EXPECT_NE(d.result(), int(QDialog::Accepted));
            EXPECT_EQ(field->text(), QString::fromStdString(row.bad));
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
