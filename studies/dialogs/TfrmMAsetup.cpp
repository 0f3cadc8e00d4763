/*
 * Edits whichever moving average MainForm->MaNumber selects, one form serving three studies.
 * FormShow turns the number into a section name such as MA2, loads the settings, lets the chart's
 * values override them when Global is off, and fills the controls. OK goes the other way: it reads
 * the fields, then writes the parameters either to the settings or to the chart, while the colour
 * goes to the settings in both cases. Reset changes only members and controls, so nothing is
 * stored until OK.
 */
#include "TfrmMAsetup.h"

#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "shell/main_form.h"
#include "studies/TMyMA1.h"
#include "studies/TMyMA2.h"
#include "studies/TMyMA3.h"
#include "studies/study_common.h"

#include <QButtonGroup>
#include <cmath>

using namespace studies;

namespace
{
// A number other than 2 or 3 falls to the first average, in line with the fallback in Number.
const MovingAverageKind &KindOf(int n)
{
    return n == 2 ? TMyMA2::Kind : n == 3 ? TMyMA3::Kind : TMyMA1::Kind;
}
} // namespace

TfrmMAsetup::TfrmMAsetup(QWidget *Owner) : StudySetupDialog(Owner, "Moving Average Setup", 452, 287)
{
    Button1 = MakeButton("OK", 350, 240, [this] {
        Button1Click();
        accept(); // the button's modal result closes the dialog after its handler
    });
    Label1 = MakeLabel("Line Color", 16, 18);
    Panel1 = new TColorPanel(this);
    Panel1->move(90, 16);
    Panel1->OnClick = [this] { Panel1Click(); };
    GroupBox1 = new QGroupBox(QStringLiteral(" Options "), this);
    GroupBox1->setGeometry(16, 50, 190, 90);
    RadioButton3 = new QRadioButton(QStringLiteral("Exponential"), GroupBox1);
    RadioButton3->move(10, 22);
    RadioButton4 = new QRadioButton(QStringLiteral("Simple"), GroupBox1);
    RadioButton4->move(10, 50);
    RadioButton4->setChecked(true);
    OvcNumberEdit1 = new TNumberEdit(this, "MA Period");
    // An average over no bar is none: the study would quietly take one bar instead.
    OvcNumberEdit1->SetRange(1, MaxStudyPeriod);
    OvcNumberEdit1->setGeometry(90, 160, 60, 22);
    OvcNumberEdit1->AttachedLabel()->move(16, 163);
    OvcFlatSpinner1 = new TFlatSpinner(this, OvcNumberEdit1);
    OvcFlatSpinner1->move(152, 160);
    GroupBox2 = new QGroupBox(QStringLiteral(" Value "), this);
    GroupBox2->setGeometry(230, 16, 200, 190);
    RadioButton5 = new QRadioButton(QStringLiteral("Close"), GroupBox2);
    RadioButton6 = new QRadioButton(QStringLiteral("Low"), GroupBox2);
    RadioButton7 = new QRadioButton(QStringLiteral("High"), GroupBox2);
    RadioButton1 = new QRadioButton(QStringLiteral("Open"), GroupBox2);
    RadioButton8 = new QRadioButton(QStringLiteral("(H + L + C) / 3"), GroupBox2);
    RadioButton9 = new QRadioButton(QStringLiteral("(H + L) / 2"), GroupBox2);
    // The buttons go down in screen order, 27 pixels apart: Close at 22, Low at 49, and so on to
    // (H + L) / 2 at 157.
    int y = 22;
    for (QRadioButton *b :
         {RadioButton5, RadioButton6, RadioButton7, RadioButton1, RadioButton8, RadioButton9}) {
        b->move(10, y);
        y += 27;
    }
    RadioButton5->setChecked(true);
    Button2 = MakeButton("&Reset", 250, 240, [this] { Button2Click(); });
    CheckBox1 = new QCheckBox(QStringLiteral("Band Width %"), this);
    CheckBox1->move(16, 195);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(16, 218, 60, 22);
    CheckBox2 = new QCheckBox(QStringLiteral("Displacement"), this);
    CheckBox2->move(120, 195);
    OvcNumberEdit3 = new TNumberEdit(this, "");
    OvcNumberEdit3->SetName("Displacement");
    OvcNumberEdit3->SetRange(-MaxDisplacement, MaxDisplacement);
    OvcNumberEdit3->setGeometry(120, 218, 60, 22);
    MakeGlobalBox(16, 255);
    FirstShow = true;
}

int TfrmMAsetup::Number() const
{
    // Without a main form, or with a number out of range, this is 1, so Section can only become
    // MA1, MA2 or MA3.
    const int n = MainForm ? MainForm->MaNumber : 1;
    return n >= 1 && n <= 3 ? n : 1;
}

QRadioButton *TfrmMAsetup::PriceButton(int code) const
{
    // These codes are what the files hold, and they do not follow the screen order: Open is the
    // fourth button but code 6. Renumbering them would change the meaning of stored settings.
    switch (code) {
    case 1:
        return RadioButton5;
    case 2:
        return RadioButton6;
    case 3:
        return RadioButton7;
    case 4:
        return RadioButton8;
    case 5:
        return RadioButton9;
    case 6:
        return RadioButton1;
    default:
        return nullptr;
    }
}

void TfrmMAsetup::FormShow()
{
    const int n = Number();
    const MovingAverageKind &kind = KindOf(n);
    setWindowTitle(ToQString(Format("Moving Average %d setup", n)));
    Section = Format("MA%d", n);
    // The prefix lets one reader serve both layouts: the settings keep the key Width in section
    // MA2, while the chart keeps MA2 Width in a section that the averages share.
    auto readKeys = [&](TCustomIniFile &ini, const std::string &section, const std::string &p) {
        PriceCode = ini.ReadInteger(section, p + "Value", 1);
        BandWidth = StoredBandPercent(ini, section, p + "Width");
        DispX = ReadDisplacement(ini, section, p + "DispX");
        Band = ini.ReadBool(section, p + "Band", false);
        Disp = ini.ReadBool(section, p + "Disp", false);
        Expon = ini.ReadBool(section, p + "Expon", false);
    };
    ReadSettings([&](TCustomIniFile &ini) {
        StudyColor = ini.ReadInteger(Section, "Color", kind.defaultColor);
        Period = ReadPeriod(ini, Section, "Period", kind.defaultPeriod, 1);
        readKeys(ini, Section, "");
    });
    ReadChart([&](TCustomIniFile &ini, const std::string &s) {
        // The chart's flag is read only while FirstShow is set; otherwise the Global already held
        // stays in force.
        if (FirstShow)
            Global = ini.ReadBool(s, Section + " Global", true);
        // Runs after the settings were read, so a chart with its own values overrides them and a
        // global one leaves them alone.
        if (!Global) {
            Period = ReadPeriod(ini, s, Section + " Period", kind.defaultPeriod, 1);
            readKeys(ini, s, Section + " ");
        }
    });
    Panel1->SetColor(StudyColor);
    // Close and Simple are set first to clear what an earlier show left checked. A price code
    // without a button then leaves Close in place.
    RadioButton5->setChecked(true);
    RadioButton4->setChecked(true);
    CheckBox1->setChecked(Band);
    CheckBox2->setChecked(Disp);
    if (Expon)
        RadioButton3->setChecked(true);
    OvcNumberEdit1->SetText(IntToStr(static_cast<long long>(std::trunc(Period))));
    // The width is held as a fraction and shown in percent, so 0.025 reads 2.5.
    Edit1->setText(ToQString(FloatToStr(BandWidth * 100)));
    OvcNumberEdit3->SetText(IntToStr(DispX));
    SetGlobalBox(Global);
    if (QRadioButton *b = PriceButton(PriceCode))
        b->setChecked(true);
}

void TfrmMAsetup::Button1Click()
{
    RunOk([&] {
        // Every field is read before either file is opened, so a bad number writes nothing.
        const int period = OvcNumberEdit1->AsInteger();
        const double width =
            FloatField(*Edit1, "Band Width %", -MaxBandPercent, MaxBandPercent) * 0.01;
        const int dispX = OvcNumberEdit3->AsInteger();
        // The members change only from here on, after all three fields were read, so a failed read
        // leaves them as they were.
        StudyColor = Panel1->Color();
        Band = CheckBox1->isChecked();
        Disp = CheckBox2->isChecked();
        Expon = RadioButton3->isChecked();
        Period = period;
        BandWidth = width;
        DispX = dispX;
        Global = CheckBox3->isChecked();
        // The buttons exclude one another, so at most one code matches, and 1 covers the case of
        // none. Each code in the loop must have a button, as the result is used without a null
        // test.
        PriceCode = 1;
        for (int code = 1; code <= 6; ++code)
            if (PriceButton(code)->isChecked())
                PriceCode = code;
        auto writeKeys = [&](TCustomIniFile &ini, const std::string &section,
                             const std::string &p) {
            ini.WriteInteger(section, p + "Period", static_cast<int>(std::trunc(Period)));
            ini.WriteInteger(section, p + "Value", PriceCode);
            // Stored in thousandths: 2.5 percent is held as 0.025 and written as 25. The product
            // can come out just under a whole number, where truncation would lose a step, so it is
            // rounded. Anything finer than a tenth of a percent is dropped: 2.54 also becomes 25.
            ini.WriteInteger(section, p + "Width", static_cast<int>(std::lround(BandWidth * 1000)));
            ini.WriteInteger(section, p + "DispX", DispX);
            ini.WriteBool(section, p + "Band", Band);
            ini.WriteBool(section, p + "Disp", Disp);
            ini.WriteBool(section, p + "Expon", Expon);
        };
        WriteSettings([&](TCustomIniFile &ini) {
            ini.WriteInteger(Section, "Color", StudyColor);
            // With Global off, the parameters in the settings stay untouched, so the other charts
            // keep theirs.
            if (Global)
                writeKeys(ini, Section, "");
        });
        WriteChart([&](TCustomIniFile &ini, const std::string &s) {
            // The flag is written in both cases, since FormShow needs it to know where to look.
            // Values the chart stored earlier are not removed here, only passed over while the
            // flag is on.
            ini.WriteBool(s, Section + " Global", Global);
            if (!Global)
                writeKeys(ini, s, Section + " ");
        });
    });
}

void TfrmMAsetup::Button2Click()
{
    // Reset also ticks the global box, but the chart's stored flag changes only on OK.
    SetGlobalBox(true);
    const MovingAverageKind &kind = KindOf(Number());
    StudyColor = kind.defaultColor;
    Period = kind.defaultPeriod;
    PriceCode = 1;
    BandWidth = 0;
    DispX = 0;
    Band = Disp = Expon = false;
    Panel1->SetColor(StudyColor);
    RadioButton4->setChecked(true);
    RadioButton5->setChecked(true);
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    OvcNumberEdit1->SetText(IntToStr(kind.defaultPeriod));
    Edit1->setText(QStringLiteral("0"));
    OvcNumberEdit3->SetText("0");
}

void TfrmMAsetup::Panel1Click()
{
    ColourPanelClick(*Panel1, StudyColor);
}
