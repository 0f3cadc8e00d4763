// Every period, displacement and width field of every study and system setup dialog at the ends
// of its range and beyond, and every number field that no number beyond its type or no number
// at all may reach: typed into the dialog the study's menu item opens with Shift held (refused
// by name, the dialog staying open until Esc closes it, or taken and stored), and stored in the
// settings INI and in the chart INI before the chart opens (the chart opens with its bars on a
// normal price scale, the study on, and a number the dialog would refuse read as the field's
// default).
#include "chart/TMyCandleSeries.h"
#include "studies/TMyADX.h"
#include "studies/TMyBoll.h"
#include "studies/TMyCCI.h"
#include "studies/TMyDMI.h"
#include "studies/TMyKeltner.h"
#include "studies/TMyMA1.h"
#include "studies/TMyMACD.h"
#include "studies/TMyMFI.h"
#include "studies/TMyMOM.h"
#include "studies/TMyPARA.h"
#include "studies/TMyRSI.h"
#include "studies/TMySTO.h"
#include "studies/TMyVOLIT.h"
#include "studies/dialogs/TfrmBollsetup.h"
#include "studies/dialogs/TfrmKeltnersetup.h"
#include "studies/dialogs/TfrmMAsetup.h"
#include "studies/dialogs/line_pane_dialogs.h"
#include "studies/dialogs/pane_setup_dialogs.h"
#include "studies/dialogs/stop_setup_dialogs.h"
#include "studies/study_common.h"
#include "sysview/TMySWING.h"
#include "sysview/system_dialogs.h"
#include "tests/support/main_window_fixture.h"
#include "ui/application.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace
{
using fixture::Line;

// The field a row types into and the dialog's OK button; both null for another dialog.
using Controls = std::pair<QLineEdit *, QPushButton *>;
template <class T, class F> std::function<Controls(QDialog &)> Of(F *T::*field)
{
    return [field](QDialog &d) -> Controls {
        auto *t = dynamic_cast<T *>(&d);
        if (!t)
            return {nullptr, nullptr};
        return {t->*field, t->Button1};
    };
}

// One field: how it is reached, what it is called, where it is stored, the numbers it takes
// (typed as whole numbers; a stored number is typed x `stored`), and what its study uses.
struct Field {
    const char *menu;
    std::function<Controls(QDialog &)> controls;
    std::string name;
    std::string section, key, chartKey, global;
    long long min, max;
    double stored = 1;          // the stored number per typed one (tenths of a per cent: 10)
    bool belowOneIsOne = false; // a typed number below 1 is taken as 1
    std::function<double(TMDIChild &)> used; // the number the study computes with, as stored
    double fallback = 0;                     // what it uses when the file holds none it takes
};

constexpr long long AnyLow = INT_MIN;
constexpr long long P = studies::MaxStudyPeriod;

template <class C, class T>
std::function<double(TMDIChild &)> Use(KindPtr<T> C::*study, double (*get)(T &))
{
    return [study, get](TMDIChild &c) { return (c.*study) ? get(*(c.*study)) : NAN; };
}
#define USE(member, field)                                                                         \
    Use(                                                                                           \
        &TMDIChild::member,                                                                        \
        +[](std::remove_reference_t<decltype(*std::declval<TMDIChild &>().member)> &s) {           \
            return double(s.field);                                                                \
        })

std::vector<Field> Fields()
{
    using namespace studies;
    return {
        {"RSI1", Of(&TfrmRSIsetup::OvcNumberEdit1), "RSI period", "RSI", "Period", "RSI Period",
         "RSI Global", AnyLow, P, 1, false, USE(MyRSI, Period), 14},
        {"ADX1", Of(&TfrmADXsetup::OvcNumberEdit1), "DMI period", "ADX", "Period", "ADX Period",
         "ADX Global", AnyLow, P, 1, false, USE(MyADX, Period), 9},
        {"DMI1", Of(&TfrmDMIsetup::OvcNumberEdit1), "DMI period", "DMI", "Period", "DMI Period",
         "DMI Global", AnyLow, P, 1, false, USE(MyDMI, Period), 14},
        {"MACD1", Of(&TfrmMACDsetup::OvcNumberEdit1), "Fast MA", "MACD", "Per1", "MACD Per1",
         "MACD Global", AnyLow, P, 1, false, USE(MyMACD, Per1), 7},
        {"MACD1", Of(&TfrmMACDsetup::OvcNumberEdit2), "Slow MA", "MACD", "Per2", "MACD Per2",
         "MACD Global", AnyLow, P, 1, false, USE(MyMACD, Per2), 14},
        {"CCI2", Of(&TfrmCCIsetup::OvcNumberEdit1), "CCI period", "CCI", "Period", "CCI Period",
         "CCI Global", AnyLow, P, 1, false, USE(MyCCI, Period), 20},
        {"CCI2", Of(&TfrmCCIsetup::OvcNumberEdit2), "MA Period", "CCI", "maCCI", "CCI maCCI",
         "CCI Global", AnyLow, P, 1, false, USE(MyCCI, maCCI), 20},
        {"Stocastic1", Of(&TfrmSTOsetup::OvcNumberEdit1), "Period", "STO", "Period", "STO Period",
         "STO Global", AnyLow, P, 1, true, USE(MySTO, Period), 5},
        {"Stocastic1", Of(&TfrmSTOsetup::OvcNumberEdit2), "%K Smoothing Period", "STO", "Period1",
         "STO Period1", "STO Global", AnyLow, P, 1, true, USE(MySTO, Period1), 3},
        {"Stocastic1", Of(&TfrmSTOsetup::OvcNumberEdit3), "%D Smoothing Period", "STO", "Period2",
         "STO Period2", "STO Global", AnyLow, P, 1, true, USE(MySTO, Period2), 3},
        {"momentumindex1", Of(&TfrmMOMsetup::OvcNumberEdit1), "Momentum  period", "MOMENTUM",
         "Period", "MOMENTUM Period", "MOMENTUM Global", AnyLow, P, 1, false, USE(MyMOM, Period),
         13},
        {"MoneyFlowIndicator1", Of(&TfrmMFIsetup::OvcNumberEdit1), "MFI period", "MFI", "Period",
         "MFI Period", "MFI Global", AnyLow, P, 1, false, USE(MyMFI, Period), 14},
        {"MovingAverage11", Of(&TfrmMAsetup::OvcNumberEdit1), "MA Period", "MA1", "Period",
         "MA1 Period", "MA1 Global", 1, P, 1, false, USE(MyMA1, Period), 7},
        {"MovingAverage11", Of(&TfrmMAsetup::OvcNumberEdit3), "Displacement", "MA1", "DispX",
         "MA1 DispX", "MA1 Global", -MaxDisplacement, MaxDisplacement, 1, false, USE(MyMA1, DispX),
         0},
        {"MovingAverage11", Of(&TfrmMAsetup::Edit1), "Band Width %", "MA1", "Width", "MA1 Width",
         "MA1 Global", -MaxBandPercent, MaxBandPercent, 10, false,
         Use(
             &TMDIChild::MyMA1, +[](TMyMA1 &s) { return s.Width * 1000; }),
         0},
        {"BollingerBands1", Of(&TfrmBollsetup::OvcNumberEdit1), "Bollinger Period", "BOLL",
         "Boll Period", "Boll Period", "BOLL Global", AnyLow, P, 1, false, USE(MyBoll, Period), 20},
        {"BollingerBands1", Of(&TfrmBollsetup::OvcNumberEdit2), "Bollinger Width", "BOLL",
         "Boll Width", "Boll Width", "BOLL Global", -MaxBandWidth, MaxBandWidth, 100, false,
         Use(
             &TMDIChild::MyBoll, +[](TMyBoll &s) { return std::round(s.Width * 100); }),
         200},
        {"KeltnerChannel1", Of(&TfrmKeltnersetup::OvcNumberEdit1), "Keltner Period", "KELTNER",
         "Keltner Period", "Keltner Period", "KELTNER Global", AnyLow, P, 1, false,
         USE(MyKeltner, Period), 9},
        {"KeltnerChannel1", Of(&TfrmKeltnersetup::OvcNumberEdit2), "Keltner Width", "KELTNER",
         "Keltner Width", "Keltner Width", "KELTNER Global", -MaxBandWidth, MaxBandWidth, 100,
         false,
         Use(
             &TMDIChild::MyKeltner, +[](TMyKeltner &s) { return std::round(s.Width * 100); }),
         200},
        {"Volitility1", Of(&TfrmVOLITsetup::OvcSimpleField2), "Period", "VOLIT", "Period",
         "VOLIT Period", "VOLIT Global", 1, MaxVolatilityPeriod, 1, false, USE(MyVOLIT, Period), 7},
    };
}
#undef USE

// A field that takes fractions, and the study's number for it.
struct FloatField {
    const char *menu;
    std::function<Controls(QDialog &)> controls;
    std::string name;
    std::string section, key, chartKey, global; // section empty: the chart INI only
    std::function<double(TMDIChild &)> used;
    double fallback;
};

std::vector<FloatField> FloatFields()
{
    using namespace studies;
    const auto swing = [](TMDIChild &c) { return c.MySWING ? c.MySWING->SwingLimit : NAN; };
    return {
        {"MovingAverage11", Of(&TfrmMAsetup::Edit1), "Band Width %", "MA1", "Width", "MA1 Width",
         "MA1 Global", [](TMDIChild &c) { return c.MyMA1 ? c.MyMA1->Width : NAN; }, 0},
        {"BollingerBands1", Of(&TfrmBollsetup::OvcNumberEdit2), "Bollinger Width", "BOLL",
         "Boll Width", "Boll Width", "BOLL Global",
         [](TMDIChild &c) { return c.MyBoll ? c.MyBoll->Width : NAN; }, 2},
        {"KeltnerChannel1", Of(&TfrmKeltnersetup::OvcNumberEdit2), "Keltner Width", "KELTNER",
         "Keltner Width", "Keltner Width", "KELTNER Global",
         [](TMDIChild &c) { return c.MyKeltner ? c.MyKeltner->Width : NAN; }, 2},
        {"Volitility1", Of(&TfrmVOLITsetup::OvcSimpleField1), "Constant", "VOLIT", "Con",
         "VOLIT Con", "VOLIT Global", [](TMDIChild &c) { return c.MyVOLIT ? c.MyVOLIT->Con : NAN; },
         3},
        {"Parabolic1", Of(&TfrmPARAsetup::OvcPictureField1), "Maximum", "PARA", "MAX", "PARA MAX",
         "PARA Global", [](TMDIChild &c) { return c.MyPARA ? c.MyPARA->Max : NAN; }, 0.2},
        {"Parabolic1", Of(&TfrmPARAsetup::OvcPictureField2), "Increment", "PARA", "INC", "PARA INC",
         "PARA Global", [](TMDIChild &c) { return c.MyPARA ? c.MyPARA->Inc : NAN; }, 0.02},
        {"Parabolic1", Of(&TfrmPARAsetup::OvcPictureField3), "Initial", "PARA", "INIT", "PARA INIT",
         "PARA Global", [](TMDIChild &c) { return c.MyPARA ? c.MyPARA->Init : NAN; }, 0.02},
        // No limit yet: the system asks for one (its dialog is cancelled here).
        {"SwingSystem1", Of(&TfrmSWINGSetup::Edit1), "LIMIT in points", "", "", "SwingLIMIT", "",
         swing, 0},
    };
}

struct FieldRanges : fixture::MainWindowTest {
    const std::string line = Line("Test Item", "TST");
    std::string chartIni, chartSection;
    FieldRanges() { barCount = 120; }

    void SetupThrough(const char *menu)
    {
        SetKeyOverrideForTesting(HeldKey::Shift, true);
        Trigger(menu);
        SetKeyOverrideForTesting(HeldKey::Shift, false);
    }
    // Opens the chart, switches the study of `menu` on unless it is (`used` tells) and closes
    // the chart again, so that it opens with the study from then on; the chart's own file is
    // known from then on.
    void SwitchOn(const char *menu, const std::function<double(TMDIChild &)> &used)
    {
        TMDIChild *c = Open(line);
        ASSERT_TRUE(c);
        chartIni = studies::ChartIniPath(*c);
        chartSection = c->IniSection;
        // The two stop studies take turns: one on keeps the other's item disabled.
        const std::string m = menu;
        if (m == "Parabolic1" && c->VOLITOn)
            Trigger("Volitility1");
        if (m == "Volitility1" && c->PARAOn)
            Trigger("Parabolic1");
        if (std::isnan(used(*c)))
            Trigger(menu);
        EXPECT_FALSE(std::isnan(used(*c)));
        Close(c);
    }
    void Close(TMDIChild *c)
    {
        c->parentWidget()->close();
        QCoreApplication::processEvents();
    }
    void Store(const std::string &file, const std::string &section, const std::string &key,
               const std::string &value)
    {
        TIniFile(file).WriteString(section, key, value);
    }
    void Forget(const std::string &file, const std::string &section, const std::string &key)
    {
        TIniFile(file).DeleteKey(section, key);
    }
    std::string Stored(const std::string &section, const std::string &key)
    {
        return TIniFile(studies::SettingsIniPath()).ReadString(section, key, "<none>");
    }
    // The chart opens with its bars on a scale that shows them and the study on; returns what the
    // study uses, after the chart has closed again.
    double OpenAndUse(const std::function<double(TMDIChild &)> &used)
    {
        TMDIChild *c = Open(line);
        EXPECT_TRUE(c);
        if (!c)
            return NAN;
        EXPECT_GE(c->Bars->Count(), barCount);
        // The bars (97 to 122) take a fair part of the price axis.
        const double top = c->Chart1->RightAxis->Maximum(),
                     bottom = c->Chart1->RightAxis->Minimum();
        EXPECT_TRUE(bottom <= 97 && top >= 122 && (122 - 97) / (top - bottom) > 0.1)
            << bottom << " to " << top;
        const double v = used(*c);
        EXPECT_FALSE(std::isnan(v)) << "the study is off";
        Close(c);
        return v;
    }

    // Types `text` into the field and clicks OK: true when the dialog took it (and closed);
    // a refusal names the field in an error box and leaves the dialog open, and Esc then
    // closes it.
    bool Type(const char *menu, const std::function<Controls(QDialog &)> &controls,
              const std::string &name, const std::string &text)
    {
        bool answered = false, taken = false;
        dialogs.push_back([&](QDialog &d) {
            const auto [field, ok] = controls(d);
            if (!field || !ok) {
                ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            answered = true;
            d.show();
            QCoreApplication::processEvents();
            boxes.clear();
            field->setText(QString::fromStdString(text));
            QTest::mouseClick(ok, Qt::LeftButton);
            taken = boxes.empty();
            if (taken) {
                EXPECT_FALSE(d.isVisible());
                return d.result();
            }
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.rfind(name + ": ", 0), 0u) << boxes[0].text;
            EXPECT_EQ(boxes[0].caption, ApplicationTitle());
            EXPECT_TRUE(d.isVisible());
            QTest::keyClick(&d, Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), int(QDialog::Rejected));
            return d.result();
        });
        SetupThrough(menu);
        dialogs.clear();
        EXPECT_TRUE(answered);
        return taken;
    }
};

const long long kTyped[] = {0, 1, 0 /* the top */, 0 /* one above it */, INT_MAX, INT_MIN};

std::vector<long long> Cases(long long top)
{
    std::vector<long long> v(std::begin(kTyped), std::end(kTyped));
    v[2] = top;
    v[3] = top + 1;
    return v;
}

TEST_F(FieldRanges, EveryWholeNumberFieldTakesItsRangeAndRefusesTheRestByName)
{
    for (const Field &f : Fields()) {
        SwitchOn(f.menu, f.used);
        ASSERT_TRUE(Open(line));
        for (long long v : Cases(f.max)) {
            SCOPED_TRACE(f.name + " (" + f.menu + ") typed " + std::to_string(v));
            const bool inRange = v >= f.min && v <= f.max;
            const bool taken = Type(f.menu, f.controls, f.name, std::to_string(v));
            EXPECT_EQ(taken, inRange);
            if (taken) {
                const long long kept = f.belowOneIsOne ? std::max(v, 1LL) : v;
                EXPECT_EQ(Stored(f.section, f.key),
                          std::to_string(std::llround(double(kept) * f.stored)));
            }
        }
        for (QMdiSubWindow *w : form->MDIChildren())
            w->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(FieldRanges, EveryWholeNumberFieldStoredOutsideItsRangeIsReadAsItsDefault)
{
    for (const Field &f : Fields()) {
        SwitchOn(f.menu, f.used);
        const std::string settings = studies::SettingsIniPath();
        // Stored as the file holds it (a width in hundredths, a band in tenths of a per cent).
        const long long top = std::llround(double(f.max) * f.stored);
        for (long long v : Cases(top)) {
            const long long low = std::llround(double(f.min) * f.stored);
            const bool inRange = v >= low && v <= top;
            for (bool own : {false, true}) {
                SCOPED_TRACE(f.name + (own ? " in the chart INI " : " in the settings INI ") +
                             std::to_string(v));
                if (own) {
                    Forget(settings, f.section, f.key);
                    Store(chartIni, chartSection, f.global, "0");
                    Store(chartIni, chartSection, f.chartKey, std::to_string(v));
                } else {
                    Store(chartIni, chartSection, f.global, "1");
                    Store(settings, f.section, f.key, std::to_string(v));
                }
                const double used = OpenAndUse(f.used);
                if (!inRange) {
                    EXPECT_EQ(used, f.fallback);
                } else if (v >= 1) {
                    EXPECT_EQ(used, double(v));
                }
            }
        }
        Forget(settings, f.section, f.key);
        Store(chartIni, chartSection, f.global, "1");
    }
}

TEST_F(FieldRanges, NumbersBeyondTheirTypeOrNoNumberAtAllAreRefusedTypedAndDefaultedStored)
{
    const char *values[] = {"1e39", "-1e39", "INF", "NaN"};
    for (const FloatField &f : FloatFields()) {
        SwitchOn(f.menu, f.used);
        ASSERT_TRUE(Open(line));
        for (const char *v : values) {
            SCOPED_TRACE(f.name + " typed " + v);
            EXPECT_FALSE(Type(f.menu, f.controls, f.name, v));
        }
        for (QMdiSubWindow *w : form->MDIChildren())
            w->close();
        QCoreApplication::processEvents();
        const std::string settings = studies::SettingsIniPath();
        for (const char *v : values) {
            for (bool own : {false, true}) {
                if (!own && f.section.empty())
                    continue;
                SCOPED_TRACE(f.name + (own ? " in the chart INI " : " in the settings INI ") + v);
                if (own) {
                    if (!f.section.empty())
                        Forget(settings, f.section, f.key);
                    if (!f.global.empty())
                        Store(chartIni, chartSection, f.global, "0");
                    Store(chartIni, chartSection, f.chartKey, v);
                } else {
                    Store(chartIni, chartSection, f.global, "1");
                    Store(settings, f.section, f.key, v);
                }
                EXPECT_EQ(OpenAndUse(f.used), f.fallback);
            }
        }
        if (!f.section.empty())
            Forget(settings, f.section, f.key);
        if (!f.global.empty())
            Store(chartIni, chartSection, f.global, "1");
        Forget(chartIni, chartSection, f.chartKey);
    }
}

} // namespace
