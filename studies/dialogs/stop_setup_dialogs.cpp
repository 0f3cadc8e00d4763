#include "stop_setup_dialogs.h"

#include "core/ini.h"
#include "core/numfmt.h"
#include "core/text.h"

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
    MakeGlobalBox(200, 110);
    Button1 = MakeButton("OK", 320, 250, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Reset", 320, 210, [this] { Button2Click(); });
}

void TfrmPARAsetup::FormShow()
{
    ReadSettings([this](TCustomIniFile &ini) {
        LowStopColor = ini.ReadInteger("PARA", "Color1", 255);
        HighStopColor = ini.ReadInteger("PARA", "Color2", 65280);
        Maximum = StrToFloat(Trim(ini.ReadString("PARA", "MAX", "0.2")));
        Increment = StrToFloat(Trim(ini.ReadString("PARA", "INC", "0.02")));
        Initial = StrToFloat(Trim(ini.ReadString("PARA", "INIT", "0.02")));
    });
    ReadChart([this](TCustomIniFile &ini, const std::string &s) {
        if (FirstShow)
            Global = ini.ReadBool(s, "PARA Global", true);
        if (!Global) {
            Maximum = StrToFloat(Trim(ini.ReadString(s, "PARA MAX", "0.2")));
            Increment = StrToFloat(Trim(ini.ReadString(s, "PARA INC", "0.02")));
            Initial = StrToFloat(Trim(ini.ReadString(s, "PARA INIT", "0.02")));
        }
    });
    Panel1->SetColor(LowStopColor);
    Panel2->SetColor(HighStopColor);
    SetGlobalBox(Global);
    OvcPictureField1->SetText(DecimalText(Maximum));
    OvcPictureField2->SetText(DecimalText(Increment));
    OvcPictureField3->SetText(DecimalText(Initial));
}

void TfrmPARAsetup::Button1Click()
{
    RunOk([this] {
        LowStopColor = Panel1->Color();
        HighStopColor = Panel2->Color();
        Maximum = OvcPictureField1->AsFloat();
        Increment = OvcPictureField2->AsFloat();
        Initial = OvcPictureField3->AsFloat();
        Global = CheckBox3->isChecked();
        WriteSettings([this](TCustomIniFile &ini) {
            ini.WriteInteger("PARA", "Color1", LowStopColor);
            ini.WriteInteger("PARA", "Color2", HighStopColor);
            if (Global) {
                ini.WriteString("PARA", "MAX", DecimalText(Maximum));
                ini.WriteString("PARA", "INC", DecimalText(Increment));
                ini.WriteString("PARA", "INIT", DecimalText(Initial));
            }
        });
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

} // namespace studies
