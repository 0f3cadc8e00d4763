#pragma once
// The Fibonacci retracement setup dialog: the colour of the retracement lines and the snap of
// its picked points to a bar's high or low, both for every chart ([FIB] of the settings INI).
#include "study_dialog.h"

class TfrmFIBsetup : public QDialog
{
  public:
    explicit TfrmFIBsetup(QWidget *Owner);
    void FormShow();
    void Button1Click(); // OK
    void Button2Click(); // Default
    void Panel1Click();

    QPushButton *Button1;
    QPushButton *Button2;
    studies::TColorPanel *Panel1;
    QLabel *Label1;
    QCheckBox *CheckBox1;

    int FibColor = 255;
};

namespace studies
{
// Loads the dialog and runs it modally.
int ShowFibSetupDialog(TfrmFIBsetup &dialog);
} // namespace studies
