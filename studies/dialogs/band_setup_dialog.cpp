/*
 * Runs one form for two band studies, with a BandDialogKind supplying the captions, keys, default
 * period and the choice of a spinner. FormShow loads colour, period and width from the settings
 * section and, with Global off, replaces period and width by the chart's. OK takes both numbers
 * from the edits before it writes, and closes the dialog only when RunOk reports success. Reset
 * fills in defaults without storing them.
 */
#include "band_setup_dialog.h"

#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "studies/study_common.h"

#include <cmath>

using namespace studies;

namespace
{
// The section and key texts name stored entries, so changing one would cut the dialog off from
// values already saved.
const BandDialogKind kBoll{
    "Bollinger Bands setup", "BOLL", "Boll Period", "Boll Width", "Bollinger Period",
    "Bollinger Width",       20,     true};
const BandDialogKind kKeltner{"Keltner Channel setup",
                              "KELTNER",
                              "Keltner Period",
                              "Keltner Width",
                              "Keltner Period",
                              "Keltner Width",
                              9,
                              false};
} // namespace

// The kind is copied but its strings are not, so they must live as long as the dialog; the
// literals above do.
BandSetupDialog::BandSetupDialog(QWidget *Owner, const BandDialogKind &kind,
                                 const char *designCaption)
    : StudySetupDialog(Owner, designCaption, 384, 205), kind_(kind)
{
    Label1 = MakeLabel("Line Color", 16, 18);
    Panel1 = new TColorPanel(this);
    Panel1->move(100, 16);
    Panel1->OnClick = [this] { Panel1Click(); };
    OvcNumberEdit1 = new TNumberEdit(this, kind.periodLabel);
    OvcNumberEdit1->SetMaximum(MaxStudyPeriod);
    OvcNumberEdit1->setGeometry(130, 56, 60, 22);
    OvcNumberEdit1->AttachedLabel()->move(16, 59);
    // The Keltner form has no spinner and its pointer stays null, so code that uses it must test
    // it first.
    if (kind.spinner) {
        OvcFlatSpinner1 = new TFlatSpinner(this, OvcNumberEdit1);
        OvcFlatSpinner1->move(192, 56);
    }
    OvcNumberEdit2 = new TNumberEdit(this, kind.widthLabel);
    OvcNumberEdit2->SetRange(-MaxBandWidth, MaxBandWidth);
    OvcNumberEdit2->setGeometry(130, 90, 60, 22);
    OvcNumberEdit2->AttachedLabel()->move(16, 93);
    MakeGlobalBox(16, 130);
    // OK has no modal result: it closes the dialog itself, and only when the values were good.
    Button1 = MakeButton("&OK", 280, 160, [this] { Button1Click(); });
    Button2 = MakeButton("&Reset", 180, 160, [this] { Button2Click(); });
    FirstShow = true;
}

void BandSetupDialog::FormShow()
{
    // Replaces the caption given to the constructor, which differs slightly in its capitals.
    setWindowTitle(ToQString(kind_.caption));
    ReadSettings([&](TCustomIniFile &ini) {
        StudyColor = ini.ReadInteger(kind_.section, "Color", 65280);
        Period = ReadPeriod(ini, kind_.section, kind_.periodKey, kind_.defaultPeriod);
        Width = StoredWidth(ini, kind_.section, kind_.widthKey);
    });
    ReadChart([&](TCustomIniFile &ini, const std::string &s) {
        if (FirstShow)
            Global = ini.ReadBool(s, std::string(kind_.section) + " Global", true);
        // The colour is not read again here, as it is shared by all charts.
        if (!Global) {
            Period = ReadPeriod(ini, s, kind_.periodKey, kind_.defaultPeriod);
            Width = StoredWidth(ini, s, kind_.widthKey);
        }
    });
    Panel1->SetColor(StudyColor);
    OvcNumberEdit1->SetText(IntToStr(static_cast<long long>(std::trunc(Period))));
    // Two decimals show a width kept in hundredths in full: a stored 250 reads 2.50.
    OvcNumberEdit2->SetText(Format("%.2f", Width));
    SetGlobalBox(Global);
}

void BandSetupDialog::Button1Click()
{
    const bool ok = RunOk([&] {
        // Both edits are read into locals first, so a bad width does not leave a new period behind
        // in the members.
        const int period = OvcNumberEdit1->AsInteger();
        const double width = OvcNumberEdit2->AsFloat();
        StudyColor = Panel1->Color();
        Period = period;
        Width = width;
        // Worked out before either file is opened; a width of 2.5 becomes 250.
        const int storedWidth = ScaledToStored(Width, 0.01);
        auto writeKeys = [&](TCustomIniFile &ini, const std::string &section) {
            ini.WriteInteger(section, kind_.periodKey, static_cast<int>(std::trunc(Period)));
            ini.WriteInteger(section, kind_.widthKey, storedWidth);
        };
        WriteSettings([&](TCustomIniFile &ini) {
            ini.WriteInteger(kind_.section, "Color", StudyColor);
            if (Global)
                writeKeys(ini, kind_.section);
        });
        WriteChart([&](TCustomIniFile &ini, const std::string &s) {
            ini.WriteBool(s, std::string(kind_.section) + " Global", Global);
            if (!Global)
                writeKeys(ini, s);
        });
    });
    if (ok)
        accept();
}

void BandSetupDialog::Button2Click()
{
    // Members and controls get the same values, because OK reads the controls and would otherwise
    // bring the old ones back.
    StudyColor = 65280;
    Period = kind_.defaultPeriod;
    Width = 2.0;
    Panel1->SetColor(StudyColor);
    OvcNumberEdit1->SetText(IntToStr(kind_.defaultPeriod));
    OvcNumberEdit2->SetText("2.00");
}

void BandSetupDialog::Panel1Click()
{
    ColourPanelClick(*Panel1, StudyColor);
}

TfrmBollsetup::TfrmBollsetup(QWidget *Owner)
    : BandSetupDialog(Owner, kBoll, "Bollinger Bands Setup")
{
}

TfrmKeltnersetup::TfrmKeltnersetup(QWidget *Owner)
    : BandSetupDialog(Owner, kKeltner, "Keltner Channel Setup")
{
}
