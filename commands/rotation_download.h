#pragma once
// The rotation tables' download (Update Rotations and its dialog), the members' login page and
// the current newsletter.
#include <QDialog>

#include <atomic>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class TMainForm;

namespace commands
{

// "Rotation Files Update": downloads the rotation archive into the rotation folder, unpacks it
// there and closes. While the transfer runs the dialog stays responsive and Cancel ends it.
class TfrmRF : public QDialog
{
  public:
    explicit TfrmRF(QWidget *owner);
    void FormShow() {}
    void Button1Click();
    void Button2Click();

    QLabel *Label1 = nullptr;
    QProgressBar *AbMeter1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

  protected:
    void reject() override;

  private:
    void SetStatus(const char *text);
    bool busy_ = false;
    std::atomic<bool> cancel_{false};
};

// The rotation folder (program folder + "zarvo\") with its trailing '/'.
std::string RotationFolder();
// The inversion-mark files of that folder ("dx" + anything, in any case): never replaced by a
// download.
bool IsInversionMarkFile(const std::string &name);

void UpdateRotations1Click(TMainForm &main);
// The members' login page and the current newsletter: the address of [WebServices] opened by
// the desktop; an empty or non-web address, or a failure to open it, shows "Error loading file".
void VintrelsPage1Click(TMainForm &main);
void Newsletter1Click(TMainForm &main);

void InstallRotationCommands();

} // namespace commands
