#pragma once
// The turning-point setup dialog: for the chart in front, which terms it shows, whether the
// intermediate-term lines are drawn, whether its symbol is a commodity or a stock and which row
// of the commodity or stock-group table its turning points come from; for every chart, the
// colours of the three terms and the STD DEV bars. One instance lives with the main window.
#include <QDialog>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TMDIChild;
class TMainForm;

namespace chart
{
struct MarketRow;
}

class TfrmZarvo : public QDialog
{
  public:
    explicit TfrmZarvo(QWidget *owner);

    // The one instance of the main window (made at the first call).
    static TfrmZarvo &Instance(TMainForm &main);

    // Shows the dialog modally for the chart in front (FormShow first, FormClose after, also
    // when it is closed without OK) and returns its result.
    int ShowModal();

    void FormShow();
    void FormClose();
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();
    void Button2Click();
    void IMTpanelClick();
    void MDMpanelClick();
    void LNGpanelClick();
    // The list's text of row Index of the table the checked asset type names.
    std::string OvcVirtualListBox1GetItem(int Index) const;

    // The selected row of the list, -1 none.
    int SelectedRow() const;
    int PanelColor(const QPushButton *panel) const;

    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *CheckBox6 = nullptr; // Short Term
    QSpinBox *OvcNumberEdit1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // Intermediate Term
    QCheckBox *CheckBox2 = nullptr; // Medium Term
    QCheckBox *CheckBox3 = nullptr; // Long Term
    QPushButton *IMTpanel = nullptr;
    QPushButton *MDMpanel = nullptr;
    QPushButton *LNGpanel = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // Commodities
    QRadioButton *RadioButton2 = nullptr; // Stocks
    QGroupBox *GroupBox3 = nullptr;
    QLabel *ListHeader = nullptr;
    QListWidget *OvcVirtualListBox1 = nullptr;
    QCheckBox *CheckBox5 = nullptr; // ITD Lines Shown
    QCheckBox *CheckBox4 = nullptr; //  Show STD DEV Bars
    QPushButton *Button1 = nullptr; // OK
    QPushButton *Button2 = nullptr; // Look Up

  private:
    // The table the checked asset type names, or null.
    const chart::MarketRow *CheckedTable() const;
    void FillList(bool commodities);
    void SelectKey(const chart::MarketRow *table, int key);
    void SetPanelColor(QPushButton *panel, int color);
    void PanelClick(QPushButton *panel);
    TMDIChild *FrontChart() const;
};
