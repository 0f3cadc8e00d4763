#pragma once
// The two TC2000 data types, whose items are the symbols of a chart list of the TC2000
// automation server: the binding of the plug-in (data type 10) and of the reader built into the
// program (data type 13), the chart-list picker of the Select command, and the "Working" form
// the plug-in shows while the server works.
#include <QDialog>
#include <QWidget>

class QListWidget;
class TMainForm;
struct TReaderTable;

// Data type 13: attaches the built-in reader, fills its slots and connects it to the server
// (a failing server leaves the slots filled and throws its Exception).
void BindBuiltInTc2000Reader(TReaderTable &table);
// Data type 13 is left or the program ends: the built-in reader lets its lists and the server
// go. Nothing happens when it is not attached.
void DetachBuiltInTc2000Reader();
// Data type 10, after the plug-in's exports are bound: the slots that reach the server are
// replaced by ones that raise the server's failure, which the plug-in hands to the program by
// name, as an Exception of the call.
void WrapTc2000Plugin(TReaderTable &table);

// "TC2000   All Chart Lists": the chart lists of the bound reader; a click on one makes it the
// main window's chart list and closes the picker.
class TfrmTC4select : public QDialog
{
    Q_OBJECT
  public:
    explicit TfrmTC4select(TMainForm &mainForm);
    // Each time the window becomes active: lists the chart lists again and selects the one
    // last chosen.
    void FormActivate();
    void FormShow() {}
    void ListBox1Click();
    QListWidget *ListBox1 = nullptr;

  protected:
    void changeEvent(QEvent *e) override;

  private:
    TMainForm &main_;
};

// "Working": the borderless wait form, on top and centred on the main window.
class TForm2 : public QWidget
{
    Q_OBJECT
  public:
    TForm2();
};

extern "C" {
// The plug-in's failure of the server, kept until the call that caused it returns.
void VarnakAutomationFailure(const char *text);
// The vendors' settings folder, as the plug-ins ask for it.
const char *VarnakVendorSettingsFolder();
// Shows (1) or frees (0) the wait form.
void VarnakWaitForm(int show);
}
