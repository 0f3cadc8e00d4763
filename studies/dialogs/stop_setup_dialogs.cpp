/*
 * Builds and runs the setup dialogs of the parabolic and volatility stops on the StudySetupDialog
 * frame. Both follow one path: the constructor makes the controls, FormShow fills the members from
 * the INI files and the controls from the members, and OK reads the controls back into the members
 * before it writes. Colours are kept in the settings INI alone, while the parameters go to the
 * settings or to the front chart's section according to Global. Reset writes no file; its defaults
 * are stored only by a later OK.
 */
#include "stop_setup_dialogs.h"

#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"
#include "studies/study_common.h"

#include <QGroupBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <string>

namespace studies
{
namespace
{
TColorPanel *Panel(QWidget *parent, int x, int y)
{
    auto *p = new TColorPanel(parent, 17, 17);
    p->move(x, y);
    return p;
}

// Places the label 18 pixels above its field. The limit of five characters fits a text such as
// 99.99; the volatility dialog replaces it with longer limits for its own fields.
TNumberEdit *Edit(QWidget *parent, const std::string &label, int x, int y)
{
    auto *e = new TNumberEdit(parent, label);
    e->setGeometry(x, y, 60, 22);
    e->setMaxLength(5);
    if (e->AttachedLabel())
        e->AttachedLabel()->move(x, y - 18);
    return e;
}
} // namespace

// Fifteen significant digits hide binary noise and %g drops trailing zeros, so 0.02 becomes "0.02"
// and 3.0 becomes "3".
std::string DecimalText(double v)
{
    return Format("%.15g", v);
}

TfrmPARAsetup::TfrmPARAsetup(QWidget *Owner) : StudySetupDialog(Owner, "PARABOLIC setup", 438, 302)
{
    MakeLabel("Low stop color  ", 24, 24);
    Panel1 = Panel(this, 140, 24);
    Panel1->OnClick = [this] { Panel1Click(); };
    MakeLabel("High stop color   ", 24, 52);
    Panel2 = Panel(this, 140, 52);
    Panel2->OnClick = [this] { Panel2Click(); };
    OvcPictureField1 = Edit(this, "Maximum", 24, 110);
    OvcPictureField2 = Edit(this, "Increment", 24, 160);
    OvcPictureField3 = Edit(this, "Initial", 24, 210);
    // Gives the three fields the same validator, range and step. The validator only restrains
    // typing, so the range is still needed: it bounds the spinner's steps and makes OK refuse a
    // number that fits the picture but is too small.
    auto spinner = [this](TNumberEdit *field) {
        // The picture "99.99": up to two digits before the point and two after it.
        field->setValidator(
            new QRegularExpressionValidator(QRegularExpression(R"(\d{0,2}(\.\d{0,2})?)"), field));
        field->SetRange(MinParabolicFactor, MaxParabolicFactor);
        auto *s = new TFlatSpinner(this, field, 0.01);
        s->move(field->x() + field->width() + 2, field->y());
        return s;
    };
    OvcFlatSpinner2 = spinner(OvcPictureField1);
    OvcFlatSpinner1 = spinner(OvcPictureField2);
    OvcFlatSpinner3 = spinner(OvcPictureField3);
    MakeGlobalBox(200, 110);
    // accept is called even when Button1Click has refused a field, and the frame's override then
    // keeps the dialog open. The order matters, because the refusal has to be recorded before
    // accept looks for it.
    Button1 = MakeButton("OK", 320, 250, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Reset", 320, 210, [this] { Button2Click(); });
}

// The settings are read whatever the scope, since the colours come from there. The chart's
// parameters then overwrite the shared ones only when Global is false.
void TfrmPARAsetup::FormShow()
{
    ReadSettings([this](TCustomIniFile &ini) {
        // Colour numbers hold red in the lowest byte: 255 is full red and 65280 (0x00FF00) is full
        // green.
        LowStopColor = ini.ReadInteger("PARA", "Color1", 255);
        HighStopColor = ini.ReadInteger("PARA", "Color2", 65280);
        Maximum =
            ReadRangedFloatText(ini, "PARA", "MAX", "0.2", MinParabolicFactor, MaxParabolicFactor);
        Increment =
            ReadRangedFloatText(ini, "PARA", "INC", "0.02", MinParabolicFactor, MaxParabolicFactor);
        Initial = ReadRangedFloatText(ini, "PARA", "INIT", "0.02", MinParabolicFactor,
                                      MaxParabolicFactor);
    });
    ReadChart([this](TCustomIniFile &ini, const std::string &s) {
        // The chart's stored flag counts only until the box first changes. Reading it again on the
        // reload that follows a click would undo that click.
        if (FirstShow)
            Global = ini.ReadBool(s, "PARA Global", true);
        if (!Global) {
            Maximum = ReadRangedFloatText(ini, s, "PARA MAX", "0.2", MinParabolicFactor,
                                          MaxParabolicFactor);
            Increment = ReadRangedFloatText(ini, s, "PARA INC", "0.02", MinParabolicFactor,
                                            MaxParabolicFactor);
            Initial = ReadRangedFloatText(ini, s, "PARA INIT", "0.02", MinParabolicFactor,
                                          MaxParabolicFactor);
        }
    });
    Panel1->SetColor(LowStopColor);
    Panel2->SetColor(HighStopColor);
    // If the box differs from Global, this call runs a complete nested FormShow. For a chart
    // stored with PARA Global false, the box starts ticked, so it is unticked here, CheckBox3Click
    // clears FirstShow and reloads, and the nested call finds box and Global equal and goes no
    // deeper. The lines below then set the same texts once more.
    SetGlobalBox(Global);
    OvcPictureField1->SetText(DecimalText(Maximum));
    OvcPictureField2->SetText(DecimalText(Increment));
    OvcPictureField3->SetText(DecimalText(Initial));
}

void TfrmPARAsetup::Button1Click()
{
    // All fields are read and checked before the first write, so a refusal leaves both files as
    // they were, although the members may already hold some of the new values.
    RunOk([this] {
        LowStopColor = Panel1->Color();
        HighStopColor = Panel2->Color();
        Maximum = OvcPictureField1->AsFloat();
        Increment = OvcPictureField2->AsFloat();
        Initial = OvcPictureField3->AsFloat();
        // The acceleration factor starts at the initial value and grows by the increment up to
        // the maximum: neither may pass the ceiling.
        const std::string ceiling = Format("Value must not exceed the Maximum (%s)",
                                           DecimalText(Maximum).c_str());
        // Equal values pass. With a Maximum of 0.2, an Increment of 0.3 is refused with "(0.2)" in
        // the message, and since Refuse throws, nothing below runs.
        if (Increment > Maximum)
            OvcPictureField2->Refuse(ceiling);
        if (Initial > Maximum)
            OvcPictureField3->Refuse(ceiling);
        Global = CheckBox3->isChecked();
        WriteSettings([this](TCustomIniFile &ini) {
            ini.WriteInteger("PARA", "Color1", LowStopColor);
            ini.WriteInteger("PARA", "Color2", HighStopColor);
            // For a chart with its own values the shared parameters must stay untouched, so only
            // the colours are written here.
            if (Global) {
                ini.WriteString("PARA", "MAX", DecimalText(Maximum));
                ini.WriteString("PARA", "INC", DecimalText(Increment));
                ini.WriteString("PARA", "INIT", DecimalText(Initial));
            }
        });
        // The flag is written in either case, because the next first load uses it to choose
        // between the two sets. Turning global does not rewrite the chart's older PARA MAX, PARA
        // INC and PARA INIT entries, so they are read again if the box is cleared later.
        WriteChart([this](TCustomIniFile &ini, const std::string &s) {
            ini.WriteBool(s, "PARA Global", Global);
            if (!Global) {
                ini.WriteString(s, "PARA MAX", DecimalText(Maximum));
                ini.WriteString(s, "PARA INC", DecimalText(Increment));
                ini.WriteString(s, "PARA INIT", DecimalText(Initial));
            }
        });
    });
}

void TfrmPARAsetup::Button2Click()
{
    // Must come first: ticking a clear box runs FormShow, which reloads members and controls from
    // the files and would overwrite defaults set before it.
    SetGlobalBox(true);
    LowStopColor = 255;
    HighStopColor = 65280;
    Maximum = 0.2;
    Increment = 0.02;
    Initial = 0.02;
    Panel1->SetColor(LowStopColor);
    Panel2->SetColor(HighStopColor);
    OvcPictureField1->SetText("0.2");
    OvcPictureField2->SetText("0.02");
    OvcPictureField3->SetText("0.02");
}

void TfrmPARAsetup::Panel1Click()
{
    ColourPanelClick(*Panel1, LowStopColor);
}

void TfrmPARAsetup::Panel2Click()
{
    ColourPanelClick(*Panel2, HighStopColor);
}

TfrmVOLITsetup::TfrmVOLITsetup(QWidget *Owner)
    : StudySetupDialog(Owner, std::string(17, ' '), 360, 300)
{
    setObjectName("frmVOLITsetup");
    MakeLabel("Low stop color  ", 24, 24);
    Panel1 = Panel(this, 140, 24);
    Panel1->OnClick = [this] { Panel1Click(); };
    MakeLabel("High stop color   ", 24, 52);
    Panel2 = Panel(this, 140, 52);
    Panel2->OnClick = [this] { Panel2Click(); };
    OvcSimpleField1 = Edit(this, "Constant  ", 24, 110);
    // Replaces the five-character limit from Edit before any text is set, as QLineEdit cuts text
    // that is longer than its limit.
    OvcSimpleField1->setMaxLength(14);
    OvcSimpleField1->SetRange(MinVolatilityConstant, MaxVolatilityConstant);
    OvcFlatSpinner2 = new TFlatSpinner(this, OvcSimpleField1, 0.1);
    // 86 is the field's left edge of 24 plus its width of 60 and a gap of 2.
    OvcFlatSpinner2->move(86, 110);
    OvcSimpleField2 = Edit(this, "Period  ", 24, 160);
    OvcSimpleField2->setMaxLength(6);
    OvcSimpleField2->SetRange(1, MaxVolatilityPeriod);
    // Without a step argument the spinner uses 1 and keeps the period whole, as AsInteger needs at
    // OK.
    OvcFlatSpinner1 = new TFlatSpinner(this, OvcSimpleField2);
    OvcFlatSpinner1->move(86, 160);
    auto *group = new QGroupBox(" Type ", this);
    group->setGeometry(24, 196, 200, 64);
    RadioButton1 = new QRadioButton("C  - reverse on close", group);
    RadioButton1->setGeometry(8, 16, 186, 20);
    // One button is ticked from the start and the common parent makes the two exclusive, so OK
    // finds a choice.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("P - reverse on penatration", group);
    RadioButton2->setGeometry(8, 38, 186, 20);
    MakeGlobalBox(180, 110);
    Button1 = MakeButton("OK", 250, 250, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Reset", 250, 210, [this] { Button2Click(); });
}

void TfrmVOLITsetup::FormShow()
{
    ReadSettings([this](TCustomIniFile &ini) {
        Color1 = ini.ReadInteger("VOLIT", "Color1", 255);
        // 32768 is 0x008000: green at 128, with no red or blue.
        Color2 = ini.ReadInteger("VOLIT", "Color2", 32768);
        Period = ReadRangedInteger(ini, "VOLIT", "Period", 7, 1, MaxVolatilityPeriod);
        Constant = ReadRangedFloatText(ini, "VOLIT", "Con", "3.0", MinVolatilityConstant,
                                       MaxVolatilityConstant);
        Type = ini.ReadString("VOLIT", "Type", "C");
    });
    ReadChart([this](TCustomIniFile &ini, const std::string &s) {
        if (FirstShow)
            Global = ini.ReadBool(s, "VOLIT Global", true);
        if (!Global) {
            Period = ReadRangedInteger(ini, s, "VOLIT Period", 7, 1, MaxVolatilityPeriod);
            Constant = ReadRangedFloatText(ini, s, "VOLIT Con", "3.0", MinVolatilityConstant,
                                           MaxVolatilityConstant);
            Type = ini.ReadString(s, "VOLIT Type", "C");
        }
    });
    Panel1->SetColor(Color1);
    Panel2->SetColor(Color2);
    // This may run a nested load, as in the parabolic dialog. TypeLetter is derived after it, from
    // the Type that the last load left.
    SetGlobalBox(Global);
    // An empty stored type reads as reverse on close.
    TypeLetter = Type.empty() ? 'C' : Type[0];
    OvcSimpleField1->SetText(DecimalText(Constant));
    OvcSimpleField2->SetText(IntToStr(Period));
    // Only a capital C or P moves the buttons. Another first letter, such as "x", leaves the tick
    // where it was, and OK then stores the letter of the ticked button.
    if (TypeLetter == 'C')
        RadioButton1->setChecked(true);
    else if (TypeLetter == 'P')
        RadioButton2->setChecked(true);
}

void TfrmVOLITsetup::Button1Click()
{
    RunOk([this] {
        Color1 = Panel1->Color();
        Color2 = Panel2->Color();
        Period = OvcSimpleField2->AsInteger();
        Constant = OvcSimpleField1->AsFloat();
        Global = CheckBox3->isChecked();
        if (RadioButton1->isChecked())
            TypeLetter = 'C';
        else if (RadioButton2->isChecked())
            TypeLetter = 'P';
        // Only the first character of the stored type is replaced, so text after it survives: "C1"
        // with the second button ticked becomes "P1". An empty Type is first turned into a
        // one-letter string, so that type[0] exists to be assigned.
        std::string type = Type.empty() ? std::string(1, TypeLetter) : Type;
        type[0] = TypeLetter;
        WriteSettings([this, &type](TCustomIniFile &ini) {
            ini.WriteInteger("VOLIT", "Color1", Color1);
            ini.WriteInteger("VOLIT", "Color2", Color2);
            if (Global) {
                ini.WriteInteger("VOLIT", "Period", Period);
                ini.WriteString("VOLIT", "Con", DecimalText(Constant));
                ini.WriteString("VOLIT", "Type", type);
            }
        });
        WriteChart([this, &type](TCustomIniFile &ini, const std::string &s) {
            ini.WriteBool(s, "VOLIT Global", Global);
            if (!Global) {
                ini.WriteInteger(s, "VOLIT Period", Period);
                ini.WriteString(s, "VOLIT Con", DecimalText(Constant));
                ini.WriteString(s, "VOLIT Type", type);
            }
        });
    });
}

void TfrmVOLITsetup::Button2Click()
{
    SetGlobalBox(true);
    Color1 = 255;
    Color2 = 32768;
    // Replaces the whole text, so anything that followed the first letter of a stored type is
    // dropped at the next OK.
    Type = "C";
    TypeLetter = 'C';
    Period = 7;
    Constant = 3.0;
    Panel1->SetColor(Color1);
    Panel2->SetColor(Color2);
    RadioButton1->setChecked(true);
    // Matches what FormShow displays for 3.0, since DecimalText drops the zero.
    OvcSimpleField1->SetText("3");
    OvcSimpleField2->SetText("7");
}

void TfrmVOLITsetup::Panel1Click()
{
    ColourPanelClick(*Panel1, Color1);
}

void TfrmVOLITsetup::Panel2Click()
{
    ColourPanelClick(*Panel2, Color2);
}

} // namespace studies
