#pragma once
// The data-source dialogs: the Data Type list, the ASCII options and the Select Items check
// list. Each is built in code; the command that shows it runs it through ExecModal, so a test
// finds the controls by object name and answers for the user.
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QRadioButton;
class TMainForm;

// "Select data Type": the rows of DataTypeTable; OK makes the selected row's code the data type.
class TfrmDataType : public QDialog
{
    Q_OBJECT
  public:
    explicit TfrmDataType(QWidget *owner);
    void BitBtn1Click();
    QListWidget *ListBox1 = nullptr;
};

// "ASCII setup": the [ASCII] keys of the settings INI, written whenever the dialog closes.
class TfrmASCII : public QDialog
{
    Q_OBJECT
  public:
    TfrmASCII(QWidget *owner, std::string settingsIniPath);
    void done(int result) override;
    QRadioButton *DateFormat[6] = {};
    QRadioButton *Extension[5] = {};
    QCheckBox *SymInRecord = nullptr;
    QCheckBox *OpenNotInRecord = nullptr;
    QCheckBox *TimeInRecord = nullptr;
    QCheckBox *IntraDay = nullptr;

  private:
    std::string iniPath_;
};

// "Setup": the Select Items check list over the main window's item list.
class TfrmSetup : public QDialog
{
    Q_OBJECT
  public:
    TfrmSetup(TMainForm &mainForm);
    // What the dialog does as it is shown: reloads the combo box from the folder's list file,
    // lists the items and ticks those already in the combo box.
    void FormShow();
    void Button1Click(); // All
    void Button2Click(); // None
    void BitBtn1Click(); // OK
    QListWidget *CheckListBox = nullptr;

  private:
    TMainForm &main_;
};

// The check-list lines to tick for the combo box lines. Data type 0 merges the two lists in
// their stored order on the name and symbol columns, then the period letter and month; every
// other data type looks each combo line up in the whole check list, ignoring letter case.
std::vector<bool> PreselectItems(const std::vector<std::string> &comboLines,
                                 const std::vector<std::string> &checkLines, int dataType);
