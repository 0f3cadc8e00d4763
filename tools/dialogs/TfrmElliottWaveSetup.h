#pragma once
// The Elliott wave dialog: the wave's colour, the default colour of new waves, and "Remove".
// It edits the current wave of the chart it is opened for.
#include <QDialog>

#include <cstdint>

class QFrame;
class QPushButton;
class TMDIChild;
class TMyELLIOTTWAVE;

namespace tools
{

class TfrmElliottWaveSetup : public QDialog
{
  public:
    explicit TfrmElliottWaveSetup(TMDIChild &chart, QWidget *parent = nullptr);

    void Button1Click(); // OK
    void Button2Click(); // Remove
    void Button3Click(); // Cancel
    void Panel2Click();  // the wave's colour
    void Panel3Click();  // the default colour of new waves

    std::int32_t LineColor = 0;
    std::int32_t DefaultColor = 0;

  protected:
    QPushButton *Button1, *Button2, *Button3;
    QFrame *Panel2, *Panel3;

  private:
    // The chart's current wave, looked up again by each handler (null when its slot is empty).
    TMyELLIOTTWAVE *Wave() const;
    TMDIChild &chart_;
};

// Runs the dialog modally on the chart's current wave.
void OpenElliottWaveDialog(TMDIChild &chart);

} // namespace tools
