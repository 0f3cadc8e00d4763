#pragma once
// The setup dialogs of the oscillators in panes of their own: RSI, ADX, DMI, MACD and CCI.
// Each edits its study's colours (settings INI only) and parameters, for every chart of the
// portfolio ("Set As Global Values" ticked: the settings INI) or for the chart in front (its
// chart INI), on the frame of study_dialog.h.
#include "study_dialog.h"

#include <QGroupBox>
#include <QRadioButton>

namespace studies
{

// "RSI Setup": colour and period.
class TfrmRSIsetup : public StudySetupDialog
{
  public:
    explicit TfrmRSIsetup(QWidget *Owner);
    void FormShow() override;
    void Button1Click(); // OK
    void Button2Click(); // Reset
    void Panel1Click();

    TColorPanel *Panel1;
    TNumberEdit *OvcNumberEdit1;
    TFlatSpinner *OvcFlatSpinner1;
    QPushButton *Button1;
    QPushButton *Button2;
    int StudyColor = 0;
    double Period = 0;
};

// "ADXsetup": colour and period.
class TfrmADXsetup : public StudySetupDialog
{
  public:
    explicit TfrmADXsetup(QWidget *Owner);
    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Panel3Click();

    TColorPanel *Panel3;
    TNumberEdit *OvcNumberEdit1;
    TFlatSpinner *OvcFlatSpinner1;
    QPushButton *Button1;
    QPushButton *Button2;
    int StudyColor = 0;
    double Period = 0;
};

// "DMI setup": four colours, the period and at most one of the ADX and ADXR lines.
class TfrmDMIsetup : public StudySetupDialog
{
  public:
    explicit TfrmDMIsetup(QWidget *Owner);
    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void CheckBox1Click();
    void CheckBox2Click();

    TColorPanel *Panel1, *Panel2, *Panel3, *Panel4;
    TNumberEdit *OvcNumberEdit1;
    TFlatSpinner *OvcFlatSpinner1;
    QCheckBox *CheckBox1; // "Include ADX line"
    QCheckBox *CheckBox2; // "Include ADXR  line"
    QPushButton *Button1;
    QPushButton *Button2;
    int PlusColor = 0, MinusColor = 0, AdxColor = 0, AdxrColor = 0;
    double Period = 0;
    int Switch = 0;

  private:
    void ShowSwitch();
};

// "MACD setup": two colours, the fast and slow periods and the display.
class TfrmMACDsetup : public StudySetupDialog
{
  public:
    explicit TfrmMACDsetup(QWidget *Owner);
    void FormShow() override;
    void Button1Click();
    void Button2Click();

    TColorPanel *Panel1, *Panel2;
    TNumberEdit *OvcNumberEdit1, *OvcNumberEdit2;
    TFlatSpinner *OvcFlatSpinner1, *OvcFlatSpinner2;
    QRadioButton *RadioButtonOsc, *RadioButtonHist, *RadioButtonBoth;
    QPushButton *Button1;
    QPushButton *Button2;
    int OscColor = 0, AvgColor = 0;
    int Per1 = 0, Per2 = 0;
    bool Hist = false, Both = false;

  private:
    void ShowDisplay();
};

// "CCI Setup": two colours, the CCI period, the average's period and whether it is drawn.
class TfrmCCIsetup : public StudySetupDialog
{
  public:
    explicit TfrmCCIsetup(QWidget *Owner);
    void FormShow() override;
    void Button1Click();
    void Button2Click();

    TColorPanel *Panel1, *Panel2;
    TNumberEdit *OvcNumberEdit1, *OvcNumberEdit2;
    QCheckBox *CheckBox1; // "Include MA line"
    QPushButton *Button1;
    QPushButton *Button2;
    int CciColor = 0, MaColor = 0;
    double Period = 0, MaPeriod = 0;
    bool Switch = false;
};

} // namespace studies
