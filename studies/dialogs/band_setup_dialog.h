#pragma once
// The setup dialog of the two band studies (TfrmBollsetup, TfrmKeltnersetup): line colour,
// period and width (shown as the stored hundredths / 100), for the portfolio or the chart in
// front. OK stores and closes; a bad number is refused and the dialog stays open.
#include "study_dialog.h"

struct BandDialogKind {
    const char *caption;     // while shown
    const char *section;     // "BOLL"
    const char *periodKey;   // in both files
    const char *widthKey;    // hundredths, in both files
    const char *periodLabel; // "Bollinger Period"
    const char *widthLabel;
    int defaultPeriod;
    bool spinner;
};

class BandSetupDialog : public studies::StudySetupDialog
{
  public:
    void FormShow() override;
    void Button1Click(); // OK
    void Button2Click(); // Reset
    void Panel1Click();

    QLabel *Label1;
    studies::TColorPanel *Panel1;
    studies::TNumberEdit *OvcNumberEdit1;
    studies::TFlatSpinner *OvcFlatSpinner1 = nullptr;
    studies::TNumberEdit *OvcNumberEdit2;
    QPushButton *Button1;
    QPushButton *Button2;

    int StudyColor = 0;
    double Period = 0;
    double Width = 0;

  protected:
    BandSetupDialog(QWidget *Owner, const BandDialogKind &kind, const char *designCaption);

  private:
    BandDialogKind kind_;
};

class TfrmBollsetup : public BandSetupDialog
{
  public:
    explicit TfrmBollsetup(QWidget *Owner);
};

class TfrmKeltnersetup : public BandSetupDialog
{
  public:
    explicit TfrmKeltnersetup(QWidget *Owner);
};
