#pragma once
// "Volume Oi Setup": the colours of the volume bars, the open-interest line and the pane's user
// lines, contract or total figures, and Line Mode. Everything goes to the settings INI; the
// figures button changes the program's volume type at once.
#include "line_pane_dialogs.h"

namespace studies
{

class TfrmVOLOIsetup : public LinePaneSetupDialog
{
  public:
    explicit TfrmVOLOIsetup(QWidget *Owner);
    void FormShow() override;
    void Button1Click(); // "&OK"
    void Button2Click(); // "&Default"
    void RadioButton1Click();
    void RadioButton2Click();
    void Panel1Click();
    void Panel2Click();
    void Panel3Click();

    TColorPanel *Panel1, *Panel2, *Panel3;
    QGroupBox *GroupBox1;
    QRadioButton *RadioButton1; // "Contract Volume/OI "
    QRadioButton *RadioButton2; // "Total Volume/OI "
    QPushButton *Button1;
    QPushButton *Button2;
    int Color1 = 0, Color2 = 0, LineColor = 0;
};

} // namespace studies
