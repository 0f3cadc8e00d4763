#pragma once
// The setup dialog of the three moving averages; TMainForm::MaNumber (1 to 3) says which one.
#include "study_dialog.h"

#include <QGroupBox>
#include <QRadioButton>

class TfrmMAsetup : public studies::StudySetupDialog
{
  public:
    explicit TfrmMAsetup(QWidget *Owner);
    void FormShow() override;
    void Button1Click(); // OK
    void Button2Click(); // Reset
    void Panel1Click();

    QPushButton *Button1;
    QLabel *Label1;
    studies::TColorPanel *Panel1;
    QGroupBox *GroupBox1;
    QRadioButton *RadioButton3; // Exponential
    studies::TNumberEdit *OvcNumberEdit1;
    studies::TFlatSpinner *OvcFlatSpinner1;
    QRadioButton *RadioButton4; // Simple
    QGroupBox *GroupBox2;
    QRadioButton *RadioButton5; // Close
    QRadioButton *RadioButton6; // Low
    QRadioButton *RadioButton7; // High
    QRadioButton *RadioButton8; // (H + L + C) / 3
    QPushButton *Button2;
    QRadioButton *RadioButton9; // (H + L) / 2
    studies::TNumberEdit *OvcNumberEdit3;
    QCheckBox *CheckBox1; // Band Width %
    QCheckBox *CheckBox2; // Displacement
    QLineEdit *Edit1;
    QRadioButton *RadioButton1; // Open

    int StudyColor = 0;
    double Period = 0;
    double BandWidth = 0;
    bool Band = false;
    bool Expon = false;
    bool Disp = false;
    int PriceCode = 1;
    int DispX = 0;
    std::string Section;

  private:
    int Number() const;
    QRadioButton *PriceButton(int code) const;
};
