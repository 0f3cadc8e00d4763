#pragma once
// Portfolios (named sets of the program's settings, item list and chart files) and templates
// (one chart's settings applied to another): the File menu's Portfolio Manager, Remove
// Portfolio, Get Template and Save Template.
#include <QDialog>

class QListWidget;
class QPushButton;
class TMainForm;

namespace commands
{
void InstallPortfolios();

// The Remove Portfolio dialog: the portfolio list, most recent first, the first selected.
// OK with a name selected puts it into PortfolioToRemove and ends with the OK result; OK with
// none selected says "No Item Selected" and ends as Cancel does, so that nothing is removed.
class TfrmDelPortfolio : public QDialog
{
  public:
    explicit TfrmDelPortfolio(TMainForm &main);
    void Button1Click();
    QListWidget *ListBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
};
} // namespace commands
