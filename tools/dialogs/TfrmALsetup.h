#pragma once
// The pitchfork dialog: the three line colours (for every pitchfork, in the settings INI), and
// the widths, warning lines and median kind of the current pitchfork of the chart it is
// opened for; "Remove" deletes that pitchfork. The caller computes the pitchforks again.
#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QFrame;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TMDIChild;
class TMyAL;

namespace tools
{

// What the dialog works on; it outlives a single dialog.
struct ALsetupValues {
    std::int32_t ALColor = 255, ALColorHL = 255, ALColorW = 255;
    std::int32_t ALWarnNum = 0;
    bool ALWarnBoth = true, ALWarnHigh = false, ALWarnLow = false;
    std::int32_t ALWidthC = 1, ALWidthHL = 1, ALWidthWarn = 1;
    bool ALRegML = true, ALSchiffML = false, ALModSchiff = false;
};
ALsetupValues &ALsetupWorkingValues();

class TfrmALsetup : public QDialog
{
  public:
    explicit TfrmALsetup(TMDIChild &chart, QWidget *parent = nullptr);

    void FormShow();
    void Button1Click(); // OK
    void Button2Click(); // Default
    void Button3Click(); // Remove
    void Panel1Click();
    void Panel2Click();
    void Panel3Click();

    QFrame *Panel1, *Panel2, *Panel3;
    // Widths of the median, the parallels and the warning lines, and the number of warning
    // lines: 0 to 10 each.
    QSpinBox *OvcNumericField1, *OvcNumericField3, *OvcNumericField4, *OvcNumericField2;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QRadioButton *RadioButton4, *RadioButton5, *RadioButton6;
    QPushButton *Button1, *Button2, *Button3;

  private:
    TMyAL *Pitchfork() const;
    void ShowValues();
    TMDIChild &chart_;
};

// Runs the dialog modally on the chart's current pitchfork.
void OpenAndrewsSetupDialog(TMDIChild &chart);

} // namespace tools
