#pragma once
// The two dialogs of the chart-side systems: the TCI colours (program-wide, changed at once)
// and the swing system's colours, entry-line choice and the limit of one chart.
#include <QDialog>
#include <QPushButton>


class QCheckBox;
class QLabel;
class QLineEdit;
class TMDIChild;

// A small bordered panel showing a colour; a click opens the colour choice.
class TSystemColorPanel : public QPushButton
{
  public:
    TSystemColorPanel(const char *name, QWidget *parent);
    int Color() const { return color_; }
    void SetColor(int color);
    // Opens the colour choice; true when a colour was chosen.
    bool Choose();

  private:
    int color_ = 0;
};

class TfrmTCIsetup : public QDialog
{
  public:
    explicit TfrmTCIsetup(QWidget *owner = nullptr);
    void FormShow();
    void Panel1Click();
    void Panel2Click();
    void Button2Click();

    QPushButton *Button1;
    TSystemColorPanel *Panel1;
    TSystemColorPanel *Panel2;
    QLabel *Label1, *Label2, *Label3;
    QPushButton *Button2;
};

// Edits the limit of `chart`: the chart whose system asked for it, or the chart in front when
// opened by the command.
class TfrmSWINGSetup : public QDialog
{
  public:
    TfrmSWINGSetup(TMDIChild &chart, QWidget *owner = nullptr);
    void FormShow();
    void Button1Click();
    void Button2Click();

    TSystemColorPanel *Panel1, *Panel2, *Panel3;
    QCheckBox *CheckBox1;
    QLineEdit *Edit1;
    QPushButton *Button1, *Button2;

  private:
    TMDIChild &chart_;
    int Color1 = 65280, Color2 = 255, Color3 = 16777215;
    bool DispEntryLine = true;
    float SwingLimit = 1.0f;
};
