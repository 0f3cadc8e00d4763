/*
 * Lets the user choose three colours and a volume type, kept in the VOLOI section of the settings.
 * The constructor builds and wires the controls; FormShow then loads the stored values into the
 * members and shows them. Button1Click takes the colours back from the panels and writes
 * everything out, while the radio handlers set VoloiType as soon as a button turns on.
 */
#include "volume_setup_dialog.h"

#include "chart/TMDIChild.h"
#include "core/ini.h"
#include "shell/globals.h"
#include "studies/TMyVOLOI.h"

using namespace charting;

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
} // namespace

TfrmVOLOIsetup::TfrmVOLOIsetup(QWidget *Owner)
    : LinePaneSetupDialog(Owner, "Volume Oi Setup", 400, 240, "VOL/OI Draw Trend Lines    ",
                          [](TMDIChild &c) -> TDrawLineTool * {
                              // With VOLOIOn false or MyVOLOI null the chart yields no line tool,
                              // and the pointer is not followed.
                              return c.VOLOIOn && c.MyVOLOI ? c.MyVOLOI->LineTool : nullptr;
                          })
{
    MakeLabel("Volume Color", 24, 24);
    Panel1 = Panel(this, 130, 24);
    Panel1->OnClick = [this] { Panel1Click(); };
    MakeLabel("OI Color", 24, 52);
    Panel2 = Panel(this, 130, 52);
    Panel2->OnClick = [this] { Panel2Click(); };
    MakeLabel(" Line  Color", 24, 80);
    Panel3 = Panel(this, 130, 80);
    Panel3->OnClick = [this] { Panel3Click(); };
    MakeLineModeBox(24, 120);
    GroupBox1 = new QGroupBox(QStringLiteral(" Volume Type "), this);
    GroupBox1->setGeometry(180, 16, 200, 80);
    RadioButton1 = new QRadioButton(QStringLiteral("Contract Volume/OI "), GroupBox1);
    RadioButton1->move(10, 22);
    RadioButton2 = new QRadioButton(QStringLiteral("Total Volume/OI "), GroupBox1);
    RadioButton2->move(10, 48);
    // toggled fires for the button turned off as well as the one turned on; the test lets only the
    // latter through. It also fires on setChecked, so FormShow and Button2Click change VoloiType
    // by this route.
    QObject::connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton1Click();
    });
    QObject::connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton2Click();
    });
    Button1 = MakeButton("&OK", 290, 190, [this] {
        Button1Click();
        accept();
    });
    Button2 = MakeButton("&Default", 290, 150, [this] { Button2Click(); });
}

void TfrmVOLOIsetup::FormShow()
{
    ShowLineMode();
    ReadSettings([this](TCustomIniFile &ini) {
        Color1 = ini.ReadInteger("VOLOI", "Color1", 65280);
        Color2 = ini.ReadInteger("VOLOI", "Color2", 65535);
        VoloiType = ini.ReadInteger("VOLOI", "Type", 1);
        LineColor = ini.ReadInteger("VOLOI", "LineColor", 255);
    });
    Panel1->SetColor(Color1);
    Panel2->SetColor(Color2);
    Panel3->SetColor(LineColor);
    if (VoloiType == 1)
        RadioButton1->setChecked(true);
    else
        RadioButton2->setChecked(true);
    // Only the first data type has total figures.
    if (DataType != 0)
        RadioButton1->setChecked(true);
    // For another data type, a stored 2 has by now been turned back into 1 by the toggled handler,
    // and OK then saves that 1.
    RadioButton1->setEnabled(DataType == 0);
    RadioButton2->setEnabled(DataType == 0);
}

void TfrmVOLOIsetup::Button1Click()
{
    // VoloiType needs no such pickup, as the radio handlers keep it current.
    Color1 = Panel1->Color();
    Color2 = Panel2->Color();
    LineColor = Panel3->Color();
    WriteSettings([this](TCustomIniFile &ini) {
        ini.WriteInteger("VOLOI", "Color1", Color1);
        ini.WriteInteger("VOLOI", "Color2", Color2);
        ini.WriteInteger("VOLOI", "Type", VoloiType);
        ini.WriteInteger("VOLOI", "LineColor", LineColor);
    });
}

void TfrmVOLOIsetup::Button2Click()
{
    // The same values as the fallbacks in FormShow. They are only shown here; Button1Click writes
    // them.
    Color1 = 65280;
    Color2 = 65535;
    LineColor = 255;
    Panel1->SetColor(Color1);
    Panel2->SetColor(Color2);
    Panel3->SetColor(LineColor);
    RadioButton1->setChecked(true);
}

void TfrmVOLOIsetup::RadioButton1Click()
{
    VoloiType = 1;
}

void TfrmVOLOIsetup::RadioButton2Click()
{
    VoloiType = 2;
}

void TfrmVOLOIsetup::Panel1Click()
{
    ColourPanelClick(*Panel1, Color1);
}

void TfrmVOLOIsetup::Panel2Click()
{
    ColourPanelClick(*Panel2, Color2);
}

void TfrmVOLOIsetup::Panel3Click()
{
    LineColourClick(*Panel3, LineColor);
}

} // namespace studies
