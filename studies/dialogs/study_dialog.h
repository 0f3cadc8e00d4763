#pragma once
// The frame every study setup dialog is built on, and the controls they share:
//   TColorPanel        the small bordered panel that shows a colour and opens the colour
//                      chooser with the custom colours of "CustomColor.txt" (ColourPanelClick)
//   TNumberEdit        a number entry field with its attached label
//   TFlatSpinner       the up/down buttons that step a number edit (by 1 unless told)
//   StudySetupDialog   the dialog frame: the "Set As Global Values" box with its FirstShow and
//                      Global protocol, the loading (FormShow) run again on every click of the
//                      box, the OK step whose bad numbers are refused before any file is
//                      touched, and the two INI files (studies/study_common.h) each opened,
//                      used and freed in turn
//   ShowSetupDialog    how a study command shows a dialog: its loading, then modally.
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <string>

class TCustomIniFile;
class TMDIChild;

namespace studies
{

class TColorPanel : public QFrame
{
  public:
    explicit TColorPanel(QWidget *parent, int width = 17, int height = 17);
    int Color() const { return color_; }
    void SetColor(int colour); // a COLORREF (0x00BBGGRR)
    std::function<void()> OnClick;

  protected:
    void mousePressEvent(QMouseEvent *e) override;

  private:
    int color_ = 0;
};

// A colour panel's click: the chooser starts on `held`; on OK the panel shows the choice and
// `held` takes the panel's colour. True after OK.
bool ColourPanelClick(TColorPanel &panel, int &held);

class TNumberEdit : public QLineEdit
{
  public:
    TNumberEdit(QWidget *parent, const std::string &label);
    QLabel *AttachedLabel() const { return label_; }
    std::string Text() const;
    void SetText(const std::string &text);
    // The text as an integer or a float; throws EFieldError naming the field ("Period: '%s' is
    // not a valid integer value", "... floating point value") for text that is not one.
    int AsInteger() const;
    double AsFloat() const;
    // The field's range: a number outside it is refused as AsInteger and AsFloat read it
    // ("Value must be between %s and %s").
    void SetRange(double min, double max);
    // A range with only a top: a number above it is refused ("Value must be at most %s").
    void SetMaximum(double max);
    // The name the field goes by in messages: its label's, unless one is given (a field whose
    // label is a check box beside it).
    std::string Name() const;
    void SetName(const std::string &name) { name_ = name; }
    // Refuses the field's value for `reason`: throws EFieldError.
    [[noreturn]] void Refuse(const std::string &reason) const;
    // v brought into the field's range (v itself for a field without one).
    double Clamped(double v) const;

  private:
    void CheckRange(double v) const;
    QLabel *label_;
    std::string name_;
    bool ranged_ = false;
    double min_ = 0, max_ = 0;
};

class TFlatSpinner : public QWidget
{
  public:
    // Each button steps the number by `step` (a whole step keeps the field whole), within the
    // field's range.
    TFlatSpinner(QWidget *parent, TNumberEdit *edit, double step = 1);
    QToolButton *Up() const { return up_; }
    QToolButton *Down() const { return down_; }

  private:
    void Step(int by);
    TNumberEdit *edit_;
    double step_;
    QToolButton *up_, *down_;
};

class StudySetupDialog : public QDialog
{
  public:
    // The loading: reads both INI files into the fields and fills the controls.
    virtual void FormShow() = 0;
    // The "Set As Global Values" box was clicked (or its state changed by the loading).
    void CheckBox3Click();

    bool Global = false;
    bool FirstShow = true;
    QCheckBox *CheckBox3 = nullptr; // "Set As Global Values"

  protected:
    StudySetupDialog(QWidget *owner, const std::string &caption, int width, int height);
    // Makes the "Set As Global Values" box (ticked) at (x, y).
    QCheckBox *MakeGlobalBox(int x, int y);
    QLabel *MakeLabel(const std::string &text, int x, int y);
    QPushButton *MakeButton(const std::string &text, int x, int y, std::function<void()> onClick);

    // Sets the box without letting its click handling run again when the state is unchanged;
    // a change runs CheckBox3Click, as a click does.
    void SetGlobalBox(bool checked);

    // The chart in front and its two files.
    TMDIChild *Chart() const;
    void ReadSettings(const std::function<void(TCustomIniFile &)> &read) const;
    void WriteSettings(const std::function<void(TCustomIniFile &)> &write) const;
    // The chart's section is passed in; nothing happens without a chart in front.
    void ReadChart(const std::function<void(TCustomIniFile &, const std::string &)> &read) const;
    void WriteChart(const std::function<void(TCustomIniFile &, const std::string &)> &write) const;

    // Runs an OK step; a refused field (EFieldError: a number field that holds no number or a
    // value out of its range) is named in an error box and takes the focus with its text
    // selected, and the step returns false before any file is touched, as long as `step` reads
    // every field before it writes. The dialog then stays open with what was typed: the OK
    // button's own closing is refused once.
    bool RunOk(const std::function<void()> &step);

    // OK closes the dialog unless its step has just refused a bad number.
    void accept() override;

  private:
    bool okRefused_ = false;
};

// A plain entry field read as a number; text that is not one throws EFieldError under `name`,
// and so does a number outside min..max ("Value must be between %s and %s").
double FloatField(const QLineEdit &field, const std::string &name);
double FloatField(const QLineEdit &field, const std::string &name, double min, double max);

// Loads the dialog (FormShow) and runs it modally; returns the modal result.
int ShowSetupDialog(StudySetupDialog &dialog);

// A stored integer scaled for the dialog and back: shown as value x scale, written as the shown
// number / scale rounded to the nearest integer, so an unchanged dialog writes back what it read.
int ScaledToStored(double shown, double scale);

} // namespace studies
