#pragma once
// Keeps the windows alive while a long step runs on the GUI thread (a load of millions of
// bars): Tick, called for every record, lets them repaint and take their timers and posted
// messages every few tens of milliseconds. Input for the main window is not delivered
// meanwhile, since its commands would act on what the step is still building, except a request
// to quit (a click on the quit button, on the quit item of the window's menu (the menus open),
// the quit key, or the window's close button) and a click on a chart window's close box, in
// its title bar or among the controls a maximised chart puts into the menu bar. The modal
// dialog in front (one that started the step, or a box the step shows) gets its input as
// usual.
#include <QElapsedTimer>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QMouseEvent;
class QWidget;

class LongStepPump : public QObject
{
  public:
    struct Quit {
        QWidget *button = nullptr;
        QAction *action = nullptr; // the menu item
        QKeySequence key;
        // Whether a request may quit now; a request that may not is dropped.
        std::function<bool()> allowed;
        // Called for each request; the step sees it and ends.
        std::function<void()> request;
        // Called with the chart window (the MDI subwindow) whose close box was clicked; without
        // it such a click is a request to quit.
        std::function<void(QWidget *)> closeWindow;
    };
    LongStepPump(QWidget &window, Quit quit);
    ~LongStepPump() override;
    LongStepPump(const LongStepPump &) = delete;
    LongStepPump &operator=(const LongStepPump &) = delete;

    void Tick();
    // A tick that looks at the clock at once: for a step whose ticks come far apart (a reader
    // passing over thousands of records between two).
    void TickNow();
    // Kept from painting from the first pump to the end of the step: what the step is still
    // building is drawn once it is whole.
    void Freeze(QWidget *w);
    // The same for a widget that holds its own picture: `hold` is called with true at the
    // first pump and with false at the end of the step.
    void Hold(std::function<void(bool)> hold);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void Request();
    // A mouse event that came to the window: it would go on to `under`.
    bool FilterMouse(QWidget *under, QMouseEvent *mouse);
    // An event for a menu opened from the window's menu bar.
    bool FilterMenu(QWidget *menu, QEvent *event);
    QPointer<QWidget> window_;
    Quit quit_;
    QList<QPointer<QWidget>> frozen_;
    std::vector<std::function<void(bool)>> held_;
    bool pumped_ = false;
    QElapsedTimer sincePump_;
    unsigned ticks_ = 0;
};
