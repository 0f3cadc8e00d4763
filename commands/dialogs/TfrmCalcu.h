#pragma once
// The calculator window: the calculator with its result line, the choice of decimals, fixed
// entry, the tape and separate percent, and the printing of the tape.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TCalculator;

class TfrmCalcu : public QDialog
{
  public:
    explicit TfrmCalcu(QWidget *owner = nullptr);

    // "=" shows the display in the result line.
    void CalculatorButtonPressed(const QString &button);
    // Decimals of item `index` ("Float", "1", "2", "3"), negative with fixed entry; any other
    // index throws "Illegal Radio Button Click".
    void DecimalRadioGroupClick(int index);
    void cbFixedEntryClick();
    void cbShowTapeClick();
    void cbSeparateClick();
    // "&Print": the printer set-up, then the tape lines in Courier New, one page.
    void PrintSpeedButtonClick();

    TCalculator *Calculator = nullptr;
    QLabel *ResultLbl = nullptr;
    QButtonGroup *DecimalRadioGroup = nullptr;
    QCheckBox *cbFixedEntry = nullptr;
    QCheckBox *cbShowTape = nullptr;
    QCheckBox *cbSeparate = nullptr;
    QPushButton *PrintSpeedButton = nullptr;
    QPushButton *SeparateButton = nullptr;
    QPushButton *Button1 = nullptr; // Exit
};
