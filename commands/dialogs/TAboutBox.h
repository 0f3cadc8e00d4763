#pragma once
// The about box: the program's icon, name, version and the maker's lines.
#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog
{
  public:
    explicit TAboutBox(QWidget *owner = nullptr);

    // FormShow, then the box modally; its result.
    int ShowModal();

    // The icon, the product name and the version line from the program's file version.
    void FormShow();
    // A right-button press on the icon shows the developers' credit line.
    void ProgramIconMouseDown(Qt::MouseButton button);

    // "Version: 2.0   (Build  3.5)" of the file version "2.0.3.5".
    static std::string VersionText(const std::string &fileVersion);

    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *Telephone = nullptr;
    QLabel *HomePage = nullptr;
    QLabel *MembersPage = nullptr;
    QPushButton *OKButton = nullptr;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
