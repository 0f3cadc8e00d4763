/*
 * Builds, loads, saves and resets the setup dialogs of five pane studies: RSI, ADX, DMI, MACD and
 * CCI. FormShow reads the program settings first and the chart's own section second, so that a
 * chart with local values can override what was just loaded. Button1Click goes the other way, from
 * the widgets to the fields and then to the two stores. Colours are kept in the settings alone,
 * while periods and display options go to the settings when Global is set and to the chart section
 * otherwise. Button2Click puts the defaults into fields and widgets without writing them, so they
 * are stored only by a following OK.
 */
#include "pane_setup_dialogs.h"

#include "core/ini.h"
#include "studies/study_common.h"

#include <cmath>
#include <string>

namespace studies
{
namespace
{
// Cuts the fraction off towards zero rather than rounding: 14.9 gives "14" and -0.5 gives "0".
// Periods held as double need this because std::to_string on a double would print "14.000000". The
// value must be finite and fit in a long long, or the cast is undefined.
std::string Whole(double v)
{
    return std::to_string(static_cast<long long>(std::trunc(v)));
}

// The width is fixed at 17; only the height varies, and the CCI dialog passes 15 for it.
TColorPanel *Panel(QWidget *parent, int x, int y, int height = 17)
{
    auto *p = new TColorPanel(parent, 17, height);
    p->move(x, y);
    return p;
}

// Makes a 60 by 22 number box at (x, y), with its caption 18 pixels higher: the RSI box at y = 90
// has its label at y = 72. Leave that room free above the box when moving things around.
TNumberEdit *Edit(QWidget *parent, const std::string &label, int x, int y)
{
    auto *e = new TNumberEdit(parent, label);
    // Every number of these dialogs is a period.
    e->SetMaximum(MaxStudyPeriod);
    e->setGeometry(x, y, 60, 22);
    // The label is moved only if the edit has one; the pointer may be null.
    if (e->AttachedLabel())
        e->AttachedLabel()->move(x, y - 18);
    return e;
}

// Places the spinner from the edit's present geometry, 2 pixels to its right, so the edit must
// already be positioned. For an edit at x = 24 with width 60 the spinner lands at 24 + 60 + 2 =
// 86. Moving the edit later does not take the spinner along.
TFlatSpinner *Spinner(QWidget *parent, TNumberEdit *edit)
{
    auto *s = new TFlatSpinner(parent, edit);
    s->move(edit->x() + edit->width() + 2, edit->y());
    return s;
}
} // namespace

// ---- RSI -----------------------------------------------------------------------------------

TfrmRSIsetup::TfrmRSIsetup(QWidget *Owner) : StudySetupDialog(Owner, "RSI Setup", 420, 269)
{
    MakeLabel("RSI  Color", 24, 24);
    Panel1 = Panel(this, 120, 24);
    Panel1->OnClick = [this] { Panel1Click(); };
    MakeGlobalBox(24, 160);
    OvcNumberEdit1 = Edit(this, "RSI period", 24, 90);
    OvcFlatSpinner1 = Spinner(this, OvcNumberEdit1);
    // Saving comes before accept(), so the values are stored by the time the dialog reports
    // acceptance. Button1Click itself does not close the dialog, whereas this button does both.
    Button1 = MakeButton("OK", 300, 200, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Reset", 300, 160, [this] { Button2Click(); });
}

void TfrmRSIsetup::FormShow()
{
    // The settings period is loaded even if the chart turns out to have its own; it is what
    // remains in the field when Global is true.
    ReadSettings([this](TCustomIniFile &ini) {
        StudyColor = ini.ReadInteger("RSI", "Color", 65280);
        Period = ReadPeriod(ini, "RSI", "Period", 14);
    });
    ReadChart([this](TCustomIniFile &ini, const std::string &s) {
        // The chart's flag is read on the first show only. Later shows keep the Global this dialog
        // object already holds, and the test below then works with that value.
        if (FirstShow)
            Global = ini.ReadBool(s, "RSI Global", true);
        // A local chart replaces the period just read from the settings. If its key is missing the
        // fallback is 14, not the settings period: with 21 in the settings and no "RSI Period" on
        // the chart, the dialog shows 14.
        if (!Global)
            Period = ReadPeriod(ini, s, "RSI Period", 14);
    });
    Panel1->SetColor(StudyColor);
    OvcNumberEdit1->SetText(Whole(Period));
    SetGlobalBox(Global);
}

void TfrmRSIsetup::Button1Click()
{
    // The fields are filled before either write, because both callbacks read them. Global in
    // particular must be settled first: it decides which of the two stores receives the period,
    // and exactly one of them does.
    RunOk([this] {
        StudyColor = Panel1->Color();
        Period = OvcNumberEdit1->AsInteger();
        // Puts the parsed number back into the box, so the text shown agrees with the value being
        // stored.
        OvcNumberEdit1->SetText(Whole(Period));
        Global = CheckBox3->isChecked();
        WriteSettings([this](TCustomIniFile &ini) {
            ini.WriteInteger("RSI", "Color", StudyColor);
            if (Global)
                ini.WriteInteger("RSI", "Period", static_cast<int>(Period));
        });
        WriteChart([this](TCustomIniFile &ini, const std::string &s) {
            // The flag is written in both cases, since FormShow needs it to choose between the
            // stores. When it is true, an older "RSI Period" stays in the chart section but is not
            // read while the flag remains true.
            ini.WriteBool(s, "RSI Global", Global);
            if (!Global)
                ini.WriteInteger(s, "RSI Period", static_cast<int>(Period));
        });
    });
}

// The numbers here repeat the fallbacks in FormShow; change both together, or a reset will differ
// from a first start. The Global field is not assigned here, as OK takes it from CheckBox3.
void TfrmRSIsetup::Button2Click()
{
    SetGlobalBox(true);
    StudyColor = 65280;
    Period = 14;
    Panel1->SetColor(StudyColor);
    OvcNumberEdit1->SetText("14");
}

void TfrmRSIsetup::Panel1Click()
{
    ColourPanelClick(*Panel1, StudyColor);
}

// ---- ADX -----------------------------------------------------------------------------------

TfrmADXsetup::TfrmADXsetup(QWidget *Owner) : StudySetupDialog(Owner, "ADXsetup", 456, 205)
{
    MakeLabel("ADX color", 24, 24);
    Panel3 = Panel(this, 120, 24);
    Panel3->OnClick = [this] { Panel3Click(); };
    // Although labelled "DMI period", this value is stored under ADX and is independent of the
    // period in the DMI dialog: the defaults are 9 here and 14 there.
    OvcNumberEdit1 = Edit(this, "DMI period", 24, 90);
    OvcFlatSpinner1 = Spinner(this, OvcNumberEdit1);
    MakeGlobalBox(24, 140);
    Button1 = MakeButton("OK", 340, 150, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Reset", 340, 110, [this] { Button2Click(); });
}

void TfrmADXsetup::FormShow()
{
    ReadSettings([this](TCustomIniFile &ini) {
        // The key is "Color3" although this dialog has a single colour. The name must match the
        // one in Button1Click, or a saved colour would not be found again.
        StudyColor = ini.ReadInteger("ADX", "Color3", 255);
        Period = ReadPeriod(ini, "ADX", "Period", 9);
    });
    ReadChart([this](TCustomIniFile &ini, const std::string &s) {
        if (FirstShow)
            Global = ini.ReadBool(s, "ADX Global", true);
        if (!Global)
            Period = ReadPeriod(ini, s, "ADX Period", 9);
    });
    Panel3->SetColor(StudyColor);
    OvcNumberEdit1->SetText(Whole(Period));
    SetGlobalBox(Global);
}

void TfrmADXsetup::Button1Click()
{
    RunOk([this] {
        StudyColor = Panel3->Color();
        Period = OvcNumberEdit1->AsInteger();
        OvcNumberEdit1->SetText(Whole(Period));
        Global = CheckBox3->isChecked();
        WriteSettings([this](TCustomIniFile &ini) {
            ini.WriteInteger("ADX", "Color3", StudyColor);
            if (Global)
                ini.WriteInteger("ADX", "Period", static_cast<int>(Period));
        });
        // Chart keys carry the study's name in front, unlike those in the settings, where the
        // section already names the study. Keep the prefix so that keys of different studies stay
        // distinct within a chart section.
        WriteChart([this](TCustomIniFile &ini, const std::string &s) {
            ini.WriteBool(s, "ADX Global", Global);
            if (!Global)
                ini.WriteInteger(s, "ADX Period", static_cast<int>(Period));
        });
    });
}

// 255 and 9 are the same defaults that FormShow falls back on and have to stay equal to them.
void TfrmADXsetup::Button2Click()
{
    SetGlobalBox(true);
    StudyColor = 255;
    Period = 9;
    Panel3->SetColor(StudyColor);
    OvcNumberEdit1->SetText("9");
}

void TfrmADXsetup::Panel3Click()
{
    ColourPanelClick(*Panel3, StudyColor);
}

// ---- DMI -----------------------------------------------------------------------------------

TfrmDMIsetup::TfrmDMIsetup(QWidget *Owner) : StudySetupDialog(Owner, "DMI setup", 452, 287)
{
    MakeLabel("DMI Plus color", 24, 16);
    Panel1 = Panel(this, 150, 16);
    MakeLabel("DMI Minus color", 24, 40);
    Panel2 = Panel(this, 150, 40);
    MakeLabel("ADX color", 24, 64);
    Panel3 = Panel(this, 150, 64);
    MakeLabel("ADXR color", 24, 88);
    Panel4 = Panel(this, 150, 88);
    Panel1->OnClick = [this] { ColourPanelClick(*Panel1, PlusColor); };
    Panel2->OnClick = [this] { ColourPanelClick(*Panel2, MinusColor); };
    Panel3->OnClick = [this] { ColourPanelClick(*Panel3, AdxColor); };
    Panel4->OnClick = [this] { ColourPanelClick(*Panel4, AdxrColor); };
    MakeGlobalBox(24, 230);
    OvcNumberEdit1 = Edit(this, "DMI period", 24, 140);
    OvcFlatSpinner1 = Spinner(this, OvcNumberEdit1);
    auto *group = new QGroupBox(" Options ", this);
    group->setGeometry(220, 120, 200, 80);
    CheckBox1 = new QCheckBox("Include ADX line", group);
    CheckBox1->move(10, 22);
    CheckBox2 = new QCheckBox("Include ADXR  line", group);
    CheckBox2->move(10, 48);
    // The two boxes act as a pair of which at most one is ticked, yet both may be clear, which
    // radio buttons would not offer. The handlers hang on toggled, so they also run when
    // ShowSwitch or the reset sets a box from code.
    QObject::connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    QObject::connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    Button1 = MakeButton("OK", 340, 240, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Reset", 340, 210, [this] { Button2Click(); });
}

// Turns the stored number into the two boxes: 0 clears both, 1 ticks ADX, 2 ticks ADXR. Any other
// number leaves the boxes as they are.
void TfrmDMIsetup::ShowSwitch()
{
    if (Switch == 0) {
        CheckBox1->setChecked(false);
        CheckBox2->setChecked(false);
    } else if (Switch == 1) {
        CheckBox1->setChecked(true);
        CheckBox2->setChecked(false);
    } else if (Switch == 2) {
        CheckBox1->setChecked(false);
        CheckBox2->setChecked(true);
    }
}

void TfrmDMIsetup::FormShow()
{
    ReadSettings([this](TCustomIniFile &ini) {
        PlusColor = ini.ReadInteger("DMI", "Color1", 65280);
        MinusColor = ini.ReadInteger("DMI", "Color2", 65535);
        AdxColor = ini.ReadInteger("DMI", "Color3", 255);
        AdxrColor = ini.ReadInteger("DMI", "Color4", 16777215);
        Period = ReadPeriod(ini, "DMI", "Period", 14);
        Switch = ini.ReadInteger("DMI", "Switch", 0);
    });
    ReadChart([this](TCustomIniFile &ini, const std::string &s) {
        if (FirstShow)
            Global = ini.ReadBool(s, "DMI Global", true);
        // Period and Switch move together: a local chart takes both from its own section, each
        // with its own fallback, and never mixes one of them with the settings.
        if (!Global) {
            Period = ReadPeriod(ini, s, "DMI Period", 14);
            Switch = ini.ReadInteger(s, "DMI Switch", 0);
        }
    });
    Panel1->SetColor(PlusColor);
    Panel2->SetColor(MinusColor);
    Panel3->SetColor(AdxColor);
    Panel4->SetColor(AdxrColor);
    OvcNumberEdit1->SetText(Whole(Period));
    ShowSwitch();
    SetGlobalBox(Global);
}

// Ticking this box clears the other. That clearing fires the other handler, which finds its box
// unticked and does nothing, so the two do not call each other endlessly.
void TfrmDMIsetup::CheckBox1Click()
{
    if (CheckBox1->isChecked())
        CheckBox2->setChecked(false);
}

void TfrmDMIsetup::CheckBox2Click()
{
    if (CheckBox2->isChecked())
        CheckBox1->setChecked(false);
}

void TfrmDMIsetup::Button1Click()
{
    RunOk([this] {
        PlusColor = Panel1->Color();
        MinusColor = Panel2->Color();
        AdxColor = Panel3->Color();
        AdxrColor = Panel4->Color();
        Period = OvcNumberEdit1->AsInteger();
        Global = CheckBox3->isChecked();
        // Starts from 0 so that two clear boxes mean neither line. With only ADXR ticked the first
        // test is skipped and the second gives 2, the number ShowSwitch turns back into the same
        // box.
        Switch = 0;
        if (CheckBox1->isChecked())
            Switch = 1;
        if (CheckBox2->isChecked())
            Switch = 2;
        WriteSettings([this](TCustomIniFile &ini) {
            ini.WriteInteger("DMI", "Color1", PlusColor);
            ini.WriteInteger("DMI", "Color2", MinusColor);
            ini.WriteInteger("DMI", "Color3", AdxColor);
            ini.WriteInteger("DMI", "Color4", AdxrColor);
            if (Global) {
                ini.WriteInteger("DMI", "Period", static_cast<int>(Period));
                // Stored as decimal text, here and in the chart section, and read back with
                // ReadInteger in FormShow.
                ini.WriteString("DMI", "Switch", std::to_string(Switch));
            }
        });
        WriteChart([this](TCustomIniFile &ini, const std::string &s) {
            ini.WriteBool(s, "DMI Global", Global);
            if (!Global) {
                ini.WriteString(s, "DMI Switch", std::to_string(Switch));
                ini.WriteInteger(s, "DMI Period", static_cast<int>(Period));
            }
        });
    });
}

void TfrmDMIsetup::Button2Click()
{
    SetGlobalBox(true);
    PlusColor = 65280;
    MinusColor = 65535;
    AdxColor = 255;
    AdxrColor = 16777215;
    Switch = 0;
    Period = 14;
    Panel1->SetColor(PlusColor);
    Panel2->SetColor(MinusColor);
    Panel3->SetColor(AdxColor);
    Panel4->SetColor(AdxrColor);
    // Both boxes are cleared directly, which is the state ShowSwitch gives for the Switch of 0 set
    // above.
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    OvcNumberEdit1->SetText("14");
}

// ---- MACD ----------------------------------------------------------------------------------

TfrmMACDsetup::TfrmMACDsetup(QWidget *Owner) : StudySetupDialog(Owner, "MACD setup", 431, 316)
{
    MakeLabel("Osc color", 24, 16);
    Panel1 = Panel(this, 120, 16);
    MakeLabel("Avg color", 24, 40);
    Panel2 = Panel(this, 120, 40);
    Panel1->OnClick = [this] { ColourPanelClick(*Panel1, OscColor); };
    Panel2->OnClick = [this] { ColourPanelClick(*Panel2, AvgColor); };
    MakeGlobalBox(24, 260);
    OvcNumberEdit1 = Edit(this, "Fast MA", 24, 100);
    OvcFlatSpinner1 = Spinner(this, OvcNumberEdit1);
    OvcNumberEdit2 = Edit(this, "Slow MA", 24, 160);
    OvcFlatSpinner2 = Spinner(this, OvcNumberEdit2);
    auto *group = new QGroupBox(" Options ", this);
    group->setGeometry(200, 90, 200, 110);
    // The three buttons share one group box as parent, and Qt lets only one radio button among
    // such siblings be checked. ShowDisplay relies on this: checking one releases the previous
    // one.
    RadioButtonOsc = new QRadioButton("Oscillator/ Average", group);
    RadioButtonOsc->move(10, 22);
    RadioButtonHist = new QRadioButton("Histogram", group);
    RadioButtonHist->move(10, 48);
    RadioButtonBoth = new QRadioButton("Both", group);
    RadioButtonBoth->move(10, 74);
    Button1 = MakeButton("OK", 320, 270, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Reset", 320, 235, [this] { Button2Click(); });
}

// Oscillator/average has no flag of its own; it is the case where Hist and Both are false, hence
// it is checked first as the base.
void TfrmMACDsetup::ShowDisplay()
{
    // The later flag wins: with both set the dialog shows "Both".
    RadioButtonOsc->setChecked(true);
    if (Hist)
        RadioButtonHist->setChecked(true);
    if (Both)
        RadioButtonBoth->setChecked(true);
}

void TfrmMACDsetup::FormShow()
{
    ReadSettings([this](TCustomIniFile &ini) {
        OscColor = ini.ReadInteger("MACD", "Color1", 65535);
        AvgColor = ini.ReadInteger("MACD", "Color2", 65280);
        Per1 = ReadPeriod(ini, "MACD", "Per1", 7);
        Per2 = ReadPeriod(ini, "MACD", "Per2", 14);
        Hist = ini.ReadBool("MACD", "Hist", false);
        Both = ini.ReadBool("MACD", "Both", false);
    });
    ReadChart([this](TCustomIniFile &ini, const std::string &s) {
        if (FirstShow)
            Global = ini.ReadBool(s, "MACD Global", true);
        if (!Global) {
            Per1 = ReadPeriod(ini, s, "MACD Per1", 7);
            Per2 = ReadPeriod(ini, s, "MACD Per2", 14);
            Hist = ini.ReadBool(s, "MACD Hist", false);
            Both = ini.ReadBool(s, "MACD Both", false);
        }
    });
    Panel1->SetColor(OscColor);
    Panel2->SetColor(AvgColor);
    // Uses std::to_string without Whole, which suits integer periods only; a double would appear
    // as "7.000000".
    OvcNumberEdit1->SetText(std::to_string(Per1));
    OvcNumberEdit2->SetText(std::to_string(Per2));
    ShowDisplay();
    SetGlobalBox(Global);
}

void TfrmMACDsetup::Button1Click()
{
    RunOk([this] {
        OscColor = Panel1->Color();
        AvgColor = Panel2->Color();
        Per1 = OvcNumberEdit1->AsInteger();
        Per2 = OvcNumberEdit2->AsInteger();
        Global = CheckBox3->isChecked();
        // At most one of these can come out true, since the buttons exclude each other. Stored
        // flags that were both true are shown as "Both", and a global OK then writes Hist = false
        // and Both = true.
        Hist = RadioButtonHist->isChecked();
        Both = RadioButtonBoth->isChecked();
        WriteSettings([this](TCustomIniFile &ini) {
            ini.WriteInteger("MACD", "Color1", OscColor);
            ini.WriteInteger("MACD", "Color2", AvgColor);
            if (Global) {
                ini.WriteInteger("MACD", "Per1", Per1);
                ini.WriteInteger("MACD", "Per2", Per2);
                ini.WriteBool("MACD", "Hist", Hist);
                ini.WriteBool("MACD", "Both", Both);
            }
        });
        WriteChart([this](TCustomIniFile &ini, const std::string &s) {
            ini.WriteBool(s, "MACD Global", Global);
            if (!Global) {
                ini.WriteInteger(s, "MACD Per1", Per1);
                ini.WriteInteger(s, "MACD Per2", Per2);
                ini.WriteBool(s, "MACD Hist", Hist);
                ini.WriteBool(s, "MACD Both", Both);
            }
        });
    });
}

void TfrmMACDsetup::Button2Click()
{
    SetGlobalBox(true);
    OscColor = 65535;
    AvgColor = 65280;
    Hist = Both = false;
    Per1 = 7;
    Per2 = 14;
    Panel1->SetColor(OscColor);
    Panel2->SetColor(AvgColor);
    // Must follow the clearing of Hist and Both, because it draws the choice from those fields.
    ShowDisplay();
    OvcNumberEdit1->SetText("7");
    OvcNumberEdit2->SetText("14");
}

// ---- CCI -----------------------------------------------------------------------------------

TfrmCCIsetup::TfrmCCIsetup(QWidget *Owner) : StudySetupDialog(Owner, "CCI Setup", 431, 302)
{
    MakeLabel("CCI Color", 24, 16);
    Panel1 = Panel(this, 120, 16, 15);
    MakeLabel("MA Color", 24, 40);
    Panel2 = Panel(this, 120, 40, 15);
    Panel1->OnClick = [this] { ColourPanelClick(*Panel1, CciColor); };
    Panel2->OnClick = [this] { ColourPanelClick(*Panel2, MaColor); };
    MakeGlobalBox(24, 250);
    // These two edits get no spinner, unlike the period boxes of the other dialogs here, so the
    // numbers are typed in.
    OvcNumberEdit1 = Edit(this, "CCI period", 24, 100);
    OvcNumberEdit2 = Edit(this, "MA Period", 24, 160);
    auto *group = new QGroupBox(" Options ", this);
    group->setGeometry(200, 90, 200, 60);
    CheckBox1 = new QCheckBox("Include MA line", group);
    CheckBox1->move(10, 24);
    Button1 = MakeButton("OK", 320, 260, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Reset", 320, 225, [this] { Button2Click(); });
}

void TfrmCCIsetup::FormShow()
{
    ReadSettings([this](TCustomIniFile &ini) {
        CciColor = ini.ReadInteger("CCI", "Color1", 65280);
        MaColor = ini.ReadInteger("CCI", "Color2", 65535);
        Period = ReadPeriod(ini, "CCI", "Period", 20);
        // The average's period has the key "maCCI" in the settings and "CCI maCCI" on the chart.
        // It is loaded and saved even when the MA line is switched off, so the number survives
        // until the line is wanted again.
        MaPeriod = ReadPeriod(ini, "CCI", "maCCI", 20);
        // Here "Switch" is a yes/no value read as a bool, unlike the DMI key of the same name,
        // which holds 0 to 2.
        Switch = ini.ReadBool("CCI", "Switch", false);
    });
    ReadChart([this](TCustomIniFile &ini, const std::string &s) {
        if (FirstShow)
            Global = ini.ReadBool(s, "CCI Global", true);
        if (!Global) {
            Period = ReadPeriod(ini, s, "CCI Period", 20);
            MaPeriod = ReadPeriod(ini, s, "CCI maCCI", 20);
            Switch = ini.ReadBool(s, "CCI Switch", false);
        }
    });
    Panel1->SetColor(CciColor);
    Panel2->SetColor(MaColor);
    OvcNumberEdit1->SetText(Whole(Period));
    OvcNumberEdit2->SetText(Whole(MaPeriod));
    CheckBox1->setChecked(Switch);
    SetGlobalBox(Global);
}

void TfrmCCIsetup::Button1Click()
{
    RunOk([this] {
        CciColor = Panel1->Color();
        MaColor = Panel2->Color();
        Period = OvcNumberEdit1->AsInteger();
        MaPeriod = OvcNumberEdit2->AsInteger();
        Global = CheckBox3->isChecked();
        Switch = CheckBox1->isChecked();
        WriteSettings([this](TCustomIniFile &ini) {
            ini.WriteInteger("CCI", "Color1", CciColor);
            ini.WriteInteger("CCI", "Color2", MaColor);
            // With Global off, the periods and the MA switch in the settings stay untouched; just
            // the two colours above are updated there.
            if (Global) {
                ini.WriteInteger("CCI", "Period", static_cast<int>(Period));
                ini.WriteInteger("CCI", "maCCI", static_cast<int>(MaPeriod));
                ini.WriteBool("CCI", "Switch", Switch);
            }
        });
        WriteChart([this](TCustomIniFile &ini, const std::string &s) {
            ini.WriteBool(s, "CCI Global", Global);
            if (!Global) {
                ini.WriteBool(s, "CCI Switch", Switch);
                ini.WriteInteger(s, "CCI Period", static_cast<int>(Period));
                ini.WriteInteger(s, "CCI maCCI", static_cast<int>(MaPeriod));
            }
        });
    });
}

// Both periods return to 20 and the MA line goes off, matching the fallbacks in FormShow. The
// texts are literals, so a new default has to be changed in the field and in the box.
void TfrmCCIsetup::Button2Click()
{
    SetGlobalBox(true);
    CciColor = 65280;
    MaColor = 65535;
    Switch = false;
    Period = 20;
    MaPeriod = 20;
    Panel1->SetColor(CciColor);
    Panel2->SetColor(MaColor);
    CheckBox1->setChecked(false);
    OvcNumberEdit1->SetText("20");
    OvcNumberEdit2->SetText("20");
}

} // namespace studies
