#pragma once
// The setup dialogs of the pane oscillators that carry user lines: stochastic, volume and open
// interest, momentum and money flow. Beyond the frame of study_dialog.h each has the "Line Mode"
// box, which switches drawing and selecting the user lines on the pane of the chart in front
// and shows the study's prompt there, and a line-colour panel that recolours those lines at
// once.
#include "study_dialog.h"

#include <QGroupBox>
#include <QRadioButton>

#include <functional>
#include <string>

namespace charting
{
class TDrawLineTool;
}

namespace studies
{

class LinePaneSetupDialog : public StudySetupDialog
{
  public:
    // "Line Mode" was clicked: the study's line tool on the chart in front (when it shows the
    // study) draws and selects exactly while the box is ticked; the chart's prompt shows the
    // study's text while it is ticked, whether or not the chart shows the study. While the
    // chart runs another placement, pick or mode the box cannot be ticked.
    void CheckBox1Click();

    QCheckBox *CheckBox1 = nullptr; // "Line Mode"
    bool LineMode = false;

  protected:
    // `lineTool` finds the study's line tool on a chart (null when it does not show the study).
    LinePaneSetupDialog(QWidget *owner, const std::string &caption, int width, int height,
                        std::string prompt,
                        std::function<charting::TDrawLineTool *(TMDIChild &)> lineTool);
    QCheckBox *MakeLineModeBox(int x, int y);
    // The first step of the loading: the box shows the line tool's drawing switch.
    void ShowLineMode();
    // The line-colour panel: after the chooser closes, chosen or not, the line tool of the chart
    // in front takes `held`.
    void LineColourClick(TColorPanel &panel, int &held);

  private:
    std::string prompt_;
    std::function<charting::TDrawLineTool *(TMDIChild &)> lineTool_;
};

// "Stochastic Setup": three colours, the kind, the period and the two smoothing periods.
class TfrmSTOsetup : public LinePaneSetupDialog
{
  public:
    explicit TfrmSTOsetup(QWidget *Owner);
    void FormShow() override;
    void Button1Click(); // OK
    void Button2Click(); // Reset
    void Panel1Click();
    void Panel2Click();
    void Panel3Click();

    TColorPanel *Panel1, *Panel2, *Panel3;
    QGroupBox *GroupBox1;
    QRadioButton *RadioButton4; // "(F) Fast"
    QRadioButton *RadioButton3; // "(A) Slowed  %D Simple"
    QRadioButton *RadioButton1; // "(S) Slowed %D Smoothed"
    QRadioButton *RadioButton2; // "(E) Slowed %D Exponential MA"
    TNumberEdit *OvcNumberEdit1, *OvcNumberEdit2, *OvcNumberEdit3;
    TFlatSpinner *OvcFlatSpinner1, *OvcFlatSpinner2, *OvcFlatSpinner3;
    QPushButton *Button1;
    QPushButton *Button2;
    int Color1 = 0, Color2 = 0, LineColor = 0;
    double Period = 0, Period1 = 0, Period2 = 0;
    std::string Type;
};

// The dialog of a pane study with one colour, one period and its user lines (momentum, money
// flow): the keys of its study.
struct PeriodPaneKeys {
    const char *caption;
    int width, height;
    const char *section;   // "MOMENTUM"
    const char *colourKey; // "Color1"
    const char *colourLabel;
    const char *periodLabel;
    int period; // the default period
    const char *prompt;
    bool spinner;
};

class PeriodPaneSetupDialog : public LinePaneSetupDialog
{
  public:
    void FormShow() override;
    void Button1Click(); // OK
    void Button2Click(); // Reset
    void Panel1Click();
    void Panel2Click();

    TColorPanel *Panel1, *Panel2;
    TNumberEdit *OvcNumberEdit1;
    TFlatSpinner *OvcFlatSpinner1 = nullptr;
    QPushButton *Button1;
    QPushButton *Button2;
    int StudyColor = 0, LineColor = 0;
    double Period = 0;

  protected:
    PeriodPaneSetupDialog(QWidget *owner, const PeriodPaneKeys &keys,
                          std::function<charting::TDrawLineTool *(TMDIChild &)> lineTool);

  private:
    std::string Key(const char *name) const;
    const PeriodPaneKeys &keys_;
};

// "MOMENTUM SETUP": colour, period and the user lines of the momentum pane.
class TfrmMOMsetup : public PeriodPaneSetupDialog
{
  public:
    explicit TfrmMOMsetup(QWidget *Owner);
};

// "MFI Setup": colour, period and the user lines of the money-flow pane.
class TfrmMFIsetup : public PeriodPaneSetupDialog
{
  public:
    explicit TfrmMFIsetup(QWidget *Owner);
};

} // namespace studies
