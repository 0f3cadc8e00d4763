#pragma once
// The setup dialogs of the stop-and-reverse studies of the price pane: the parabolic (two
// colours, the acceleration maximum, increment and start as decimal texts) and the volatility
// stop (two colours, the constant, the period and the kind of reversal).
#include "study_dialog.h"

#include <QRadioButton>

namespace studies
{

// "PARABOLIC setup".
class TfrmPARAsetup : public StudySetupDialog
{
  public:
    explicit TfrmPARAsetup(QWidget *Owner);
    void FormShow() override;
    void Button1Click(); // OK
    void Button2Click(); // Reset
    void Panel1Click();
    void Panel2Click();

    TColorPanel *Panel1, *Panel2;
    // Decimal fractions from 0.01 to 99.99, at most two digits each side of the point, each
    // with a spinner that steps it by 0.01.
    TNumberEdit *OvcPictureField1; // "Maximum"
    TNumberEdit *OvcPictureField2; // "Increment"
    TNumberEdit *OvcPictureField3; // "Initial"
    TFlatSpinner *OvcFlatSpinner2; // on "Maximum"
    TFlatSpinner *OvcFlatSpinner1; // on "Increment"
    TFlatSpinner *OvcFlatSpinner3; // on "Initial"
    QPushButton *Button1;
    QPushButton *Button2;
    int LowStopColor = 0, HighStopColor = 0;
    double Maximum = 0, Increment = 0, Initial = 0;
};

// The volatility stop's dialog; its caption is blank.
class TfrmVOLITsetup : public StudySetupDialog
{
  public:
    explicit TfrmVOLITsetup(QWidget *Owner);
    void FormShow() override;
    void Button1Click(); // OK
    void Button2Click(); // Reset
    void Panel1Click();
    void Panel2Click();

    TColorPanel *Panel1, *Panel2;
    TNumberEdit *OvcSimpleField1; // "Constant  "
    TNumberEdit *OvcSimpleField2; // "Period  "
    TFlatSpinner *OvcFlatSpinner1, *OvcFlatSpinner2;
    QRadioButton *RadioButton1; // reverse on close
    QRadioButton *RadioButton2; // reverse on penetration
    QPushButton *Button1;
    QPushButton *Button2;
    int Color1 = 0, Color2 = 0;
    int Period = 0;
    double Constant = 0;
    std::string Type;
    char TypeLetter = 'C';
};

// A decimal parameter as it is stored: general format, up to 15 significant digits ("0.2").
std::string DecimalText(double v);

} // namespace studies
