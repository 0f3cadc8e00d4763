#pragma once
// The main window's status panels and the progress meter that lies over panel 0.
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <string>
#include <vector>

class QLabel;
class QStatusBar;

class TStatusPanels : public QObject {
    Q_OBJECT
public:
    // widths: fixed pixel widths; the last panel takes the rest.
    TStatusPanels(QStatusBar *bar, const std::vector<int> &widths, QObject *parent);
    void SetText(int panel, const std::string &text);
    std::string Text(int panel) const;
    int PanelWidth(int panel) const;
    QStatusBar *Bar() const { return bar_; }

private:
    QStatusBar *bar_;
    std::vector<QLabel *> panels_;
    std::vector<int> widths_;
};

class TProgressMeter : public QObject {
    Q_OBJECT
public:
    // Placed over the status bar at (left, top) with the given size; hidden at first.
    TProgressMeter(QStatusBar *bar, int left, int top, int width, int height, QObject *parent);
    ~TProgressMeter() override;
    void SetPosition(int percent);
    int Position() const;
    void SetVisible(bool on);
    bool Visible() const;
    QProgressBar *Widget() const { return meter_; }

private:
    QPointer<QProgressBar> meter_;
};
